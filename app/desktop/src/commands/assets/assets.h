#pragma once
// Fixed assets (depreciated down to a salvage value) and prepaid rent
// (amortised down to nothing): the register, the monthly straight-line run
// that posts their entries and writes their schedule, and the purchase bills
// that still wait for an asset record.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/result.h"
#include "core/values.h"
#include "db/db_state.h"
#include "reply/record.h"

namespace bukira::commands {

using command::field;

struct FixedAsset {
  std::string id;
  std::string organization_id;
  std::string name;
  std::string asset_code;
  std::string category;
  std::string acquisition_date;
  double acquisition_cost = 0;
  int32_t useful_life_months = 0;
  std::string depreciation_method;
  double salvage_value = 0;
  std::string status;
  std::string asset_type;
  std::optional<std::string> source_bill_id;
  std::optional<std::string> notes;
  std::string created_at;

  static constexpr auto fields() {
    return std::tuple{field("id", &FixedAsset::id),
                      field("organization_id", &FixedAsset::organization_id),
                      field("name", &FixedAsset::name),
                      field("asset_code", &FixedAsset::asset_code),
                      field("category", &FixedAsset::category),
                      field("acquisition_date", &FixedAsset::acquisition_date),
                      field("acquisition_cost", &FixedAsset::acquisition_cost),
                      field("useful_life_months", &FixedAsset::useful_life_months),
                      field("depreciation_method", &FixedAsset::depreciation_method),
                      field("salvage_value", &FixedAsset::salvage_value),
                      field("status", &FixedAsset::status),
                      field("asset_type", &FixedAsset::asset_type),
                      field("source_bill_id", &FixedAsset::source_bill_id),
                      field("notes", &FixedAsset::notes),
                      field("created_at", &FixedAsset::created_at)};
  }
};

struct FixedAssetSummary {
  FixedAsset asset;
  double total_depreciation = 0;
  double book_value = 0;
  double monthly_depreciation = 0;

  static constexpr auto fields() {
    return std::tuple{field("asset", &FixedAssetSummary::asset),
                      field("total_depreciation", &FixedAssetSummary::total_depreciation),
                      field("book_value", &FixedAssetSummary::book_value),
                      field("monthly_depreciation", &FixedAssetSummary::monthly_depreciation)};
  }
};

struct CreateAssetInput {
  std::string organization_id;
  std::string name;
  std::string category;
  std::string acquisition_date;
  EnteredAmount acquisition_cost;
  int32_t useful_life_months = 0;
  std::optional<std::string> depreciation_method;
  std::optional<EnteredAmount> salvage_value;
  std::optional<std::string> asset_type;
  std::optional<std::string> source_bill_id;
  std::optional<std::string> notes;

  static constexpr std::string_view record_name = "CreateAssetInput";
  static constexpr auto fields() {
    return std::tuple{field("organization_id", &CreateAssetInput::organization_id),
                      field("name", &CreateAssetInput::name),
                      field("category", &CreateAssetInput::category),
                      field("acquisition_date", &CreateAssetInput::acquisition_date),
                      field("acquisition_cost", &CreateAssetInput::acquisition_cost),
                      field("useful_life_months", &CreateAssetInput::useful_life_months),
                      field("depreciation_method", &CreateAssetInput::depreciation_method),
                      field("salvage_value", &CreateAssetInput::salvage_value),
                      field("asset_type", &CreateAssetInput::asset_type),
                      field("source_bill_id", &CreateAssetInput::source_bill_id),
                      field("notes", &CreateAssetInput::notes)};
  }
};

struct UpdateAssetInput {
  std::string id;
  std::string name;
  std::string category;
  int32_t useful_life_months = 0;
  std::optional<EnteredAmount> salvage_value;
  std::optional<std::string> notes;

  static constexpr std::string_view record_name = "UpdateAssetInput";
  static constexpr auto fields() {
    return std::tuple{field("id", &UpdateAssetInput::id),
                      field("name", &UpdateAssetInput::name),
                      field("category", &UpdateAssetInput::category),
                      field("useful_life_months", &UpdateAssetInput::useful_life_months),
                      field("salvage_value", &UpdateAssetInput::salvage_value),
                      field("notes", &UpdateAssetInput::notes)};
  }
};

struct AssetDepreciationEntry {
  std::string period_date;
  double amount = 0;
  bool posted = false;

  static constexpr auto fields() {
    return std::tuple{field("period_date", &AssetDepreciationEntry::period_date),
                      field("amount", &AssetDepreciationEntry::amount),
                      field("posted", &AssetDepreciationEntry::posted)};
  }
};

struct BillNeedingAmortization {
  std::string bill_id;
  std::string bill_number;
  std::string date;
  std::string category;
  double total_amount = 0;

  static constexpr auto fields() {
    return std::tuple{field("bill_id", &BillNeedingAmortization::bill_id),
                      field("bill_number", &BillNeedingAmortization::bill_number),
                      field("date", &BillNeedingAmortization::date),
                      field("category", &BillNeedingAmortization::category),
                      field("total_amount", &BillNeedingAmortization::total_amount)};
  }
};

inline constexpr const char* kAssetNotFound = "Aset tidak ditemukan";
// An asset whose cost is worth less than a sen (check_has_value).
inline constexpr const char* kAssetNoValue = "Aset harus memiliki nilai perolehan";

// Every asset of the organisation, newest first, with the sum of its schedule,
// its book value (cost less that sum; the salvage value stays in it) and its
// straight-line monthly amount.
Result<command::JsonText> list_fixed_assets(db::DbState& db, std::string organization_id);

// Registers an active asset under the next code "AST-" + (count + 1), at least
// four digits. Every number passes its reader in core/values.h: the cost is
// whole sen and worth something (kAssetNoValue); a fixed asset's salvage
// value is at most its cost. Prepaid rent always stores a salvage value of 0.
Result<FixedAsset> create_fixed_asset(db::DbState& db, CreateAssetInput input);

// Changes name, category, life, salvage value and notes; an absent salvage
// value or notes store 0 and NULL. A fixed asset's salvage value is held to
// its stored cost.
Result<command::Nothing> update_fixed_asset(db::DbState& db, UpdateAssetInput input);

// Removes the asset with its schedule rows and its depreciation or
// amortisation entries in one transaction; refused while one of those entries
// lies in a closed period.
Result<command::Nothing> delete_fixed_asset(db::DbState& db, std::string asset_id);

// Posts every month due for each active asset, from its acquisition month up
// to the month before that of `up_to_date`, capped at its useful life, each
// in whole sen (the months of its life add up to its base, to the sen). A
// month inside a closed period gets a zero placeholder row and is never
// posted; one whose entry was voided has no row and is posted again, in its
// order (voided_months.h). Each month is written whole or not at all; when a write fails the
// months before it stay and the failure is returned. Each entry posted is
// recorded with its month for the page to take (ledger/run_entries.h, kind
// "depreciation"). Replies "{} jurnal penyusutan berhasil dibuat.".
Result<std::string> run_depreciation(db::DbState& db, std::string organization_id, std::string up_to_date);

// The months the run has handled for the asset, in date order.
Result<std::vector<AssetDepreciationEntry>> list_asset_depreciation(db::DbState& db, std::string asset_id);

// The period's rent and fixed-asset bills that no asset of the organisation
// names as its source bill, by date.
Result<std::vector<BillNeedingAmortization>> list_bills_needing_amortization(db::DbState& db,
                                                                             std::string organization_id,
                                                                             std::string period_start,
                                                                             std::string period_end);

}  // namespace bukira::commands
