#pragma once
// The organisation whose books the database holds, and its default chart.

#include <optional>
#include <string>
#include <tuple>

#include "core/result.h"
#include "db/db_state.h"
#include "reply/record.h"

namespace bukira::commands {

using command::field;

struct Organization {
  std::string id;
  std::string name;
  std::string business_type;
  int32_t fiscal_year_start = 1;
  std::string currency;
  std::string tax_regime;
  bool onboarding_complete = false;
  std::string created_at;
  std::string updated_at;

  static constexpr auto fields() {
    return std::tuple{field("id", &Organization::id),
                      field("name", &Organization::name),
                      field("business_type", &Organization::business_type),
                      field("fiscal_year_start", &Organization::fiscal_year_start),
                      field("currency", &Organization::currency),
                      field("tax_regime", &Organization::tax_regime),
                      field("onboarding_complete", &Organization::onboarding_complete),
                      field("created_at", &Organization::created_at),
                      field("updated_at", &Organization::updated_at)};
  }
};

struct CreateOrganizationInput {
  std::string name;
  std::string business_type;
  std::optional<std::string> id;

  static constexpr std::string_view record_name = "CreateOrganizationInput";
  static constexpr auto fields() {
    return std::tuple{field("name", &CreateOrganizationInput::name),
                      field("business_type", &CreateOrganizationInput::business_type),
                      field("id", &CreateOrganizationInput::id)};
  }
};

// The earliest stored organisation, or none.
Result<std::optional<Organization>> get_organization(db::DbState& db);
// Creates the organisation with the twenty default accounts, in one
// transaction; an id that is already stored returns the stored row unchanged.
Result<Organization> create_organization(db::DbState& db, CreateOrganizationInput input);
// Deletes the organisation with every row that belongs to it, in one transaction.
Result<command::Nothing> delete_organization(db::DbState& db, std::string organization_id);

}  // namespace bukira::commands
