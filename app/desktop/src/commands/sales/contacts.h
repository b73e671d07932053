#pragma once
// Customers and suppliers, with what their documents still owe (or hold in
// credit), and their import from CSV text.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "commands/files/csv_import.h"
#include "core/result.h"
#include "db/db_state.h"
#include "reply/record.h"

namespace bukira::commands {

using command::field;

// What a contact is besides its ids and open amounts: what the contact forms
// send, in the order every contact record lists it.
struct ContactDetails {
  std::string name;
  std::string contact_type;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> address;
  std::optional<std::string> tax_id;

  // The fields above, for a record R built on these details.
  template <class R>
  static constexpr auto detail_fields() {
    return std::tuple{field("name", &R::name),   field("contact_type", &R::contact_type), field("email", &R::email),
                      field("phone", &R::phone), field("address", &R::address),           field("tax_id", &R::tax_id)};
  }
};

struct Contact : ContactDetails {
  std::string id;
  std::string organization_id;
  double outstanding_receivable = 0;
  double outstanding_payable = 0;

  static constexpr auto fields() {
    using R = Contact;
    return std::tuple_cat(std::tuple{field("id", &R::id), field("organization_id", &R::organization_id)},
                          detail_fields<R>(),
                          std::tuple{field("outstanding_receivable", &R::outstanding_receivable),
                                     field("outstanding_payable", &R::outstanding_payable)});
  }
};

struct CreateContactInput : ContactDetails {
  std::string organization_id;

  static constexpr std::string_view record_name = "CreateContactInput";
  static constexpr auto fields() {
    using R = CreateContactInput;
    return std::tuple_cat(std::tuple{field("organization_id", &R::organization_id)}, detail_fields<R>());
  }
};

struct UpdateContactInput : ContactDetails {
  std::string id;

  static constexpr std::string_view record_name = "UpdateContactInput";
  static constexpr auto fields() {
    using R = UpdateContactInput;
    return std::tuple_cat(std::tuple{field("id", &R::id)}, detail_fields<R>());
  }
};

struct ImportContactsInput {
  std::string organization_id;
  std::string csv_content;

  static constexpr std::string_view record_name = "ImportContactsInput";
  static constexpr auto fields() {
    return std::tuple{field("organization_id", &ImportContactsInput::organization_id),
                      field("csv_content", &ImportContactsInput::csv_content)};
  }
};

// The reply of the contact and product imports.
inline constexpr const char* kContactHasDocuments =
    "Kontak tidak bisa dihapus karena masih memiliki faktur/tagihan terkait.";

// The organisation's contacts by name (character order). `search` matches
// anywhere in the name with LIKE's own wild cards; `contact_type` keeps that
// type and "both". Each carries what its invoices and its bills still owe
// net of their payments, less what payments put beyond the totals of paid
// ones: below zero, the contact is in credit.
Result<std::vector<Contact>> list_contacts(db::DbState& db, std::string organization_id,
                                           std::optional<std::string> search,
                                           std::optional<std::string> contact_type);

// Stores the contact as given (the table's checks refuse a bad type or an
// unknown organisation) with its audit row.
Result<Contact> create_contact(db::DbState& db, CreateContactInput input);

// Replaces every field but the organisation; an unknown id changes nothing.
Result<command::Nothing> update_contact(db::DbState& db, UpdateContactInput input);

// Refused while any invoice or bill names the contact; an unknown id changes nothing.
Result<command::Nothing> delete_contact(db::DbState& db, std::string contact_id);

// Creates one contact per data line of the CSV text. Lines the database
// refuses are reported as "Baris {n}: {message}" and the others still stored.
Result<CsvImportResult> import_contacts_csv(db::DbState& db, ImportContactsInput input);

}  // namespace bukira::commands
