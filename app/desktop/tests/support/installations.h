#pragma once
// Installations of one organisation ("org-shared") and the cloud between
// them, as the synchronisation's tests drive them: each side writes through
// its commands, and a cycle pushes its records and applies what the cloud
// hands back (or, for `Peers`, what the other exported).

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "reply/json.h"
#include "support/test_app.h"

namespace bukira::testing {

using command::Json;

// One installation of the organisation "org-shared": its own book on its own
// clock, what it writes through its commands, and what it exports and applies.
struct Installation {
  explicit Installation(const std::string& now) : app(parse_utc(now)) {
    app.ok("create_organization", {{"input", {{"id", org}, {"name", "Toko Maju"}, {"business_type", "dagang"}}}});
  }
  // One opened on a book in `folder` that holds the organisation already (a
  // copy of a new one's), its machine in `zone`; the folder stays when it closes.
  Installation(TestApp::ExistingFolder folder, const std::string& now, TimeZone zone = TimeZone::utc())
      : app(std::move(folder), parse_utc(now), zone) {}

  TestApp app;
  std::string org = "org-shared";

  std::string account(const std::string& code) {
    auto ids = app.texts("SELECT id FROM accounts WHERE code = '" + code + "'");
    return ids.empty() ? std::string() : ids.front();
  }

  std::string contact(const std::string& name, const std::string& type = "customer") {
    return app
        .ok("create_contact", {{"input", {{"organization_id", org}, {"name", name}, {"contact_type", type}}}})["id"]
        .get<std::string>();
  }

  // A document of one line; `kind` "invoice" or "bill".
  Json document(const std::string& kind, const std::string& contact_id, double amount,
                const std::optional<std::string>& category = std::nullopt) {
    Json input = {{"organization_id", org},
                  {"contact_id", contact_id},
                  {"date", "2025-03-10"},
                  {"due_date", "2025-04-09"},
                  {"lines", Json::array({{{"description", "Barang"}, {"quantity", 1}, {"unit_price", amount}}})}};
    if (category) input["category"] = *category;
    return app.ok("create_" + kind, {{"input", input}});
  }

  void pay(const std::string& kind, const std::string& id, double amount, const std::string& date) {
    app.ok("record_" + kind + "_payment",
           {{"input", {{kind + "_id", id}, {"amount", amount}, {"date", date}, {"organization_id", org}}}});
  }

  Json entry(const std::string& description, const std::string& debit_code, const std::string& credit_code,
             double amount) {
    Json lines = Json::array({{{"account_id", account(debit_code)}, {"debit_amount", amount}, {"credit_amount", 0}},
                              {{"account_id", account(credit_code)}, {"debit_amount", 0}, {"credit_amount", amount}}});
    return app.ok(
        "create_journal_entry",
        {{"input",
          {{"organization_id", org}, {"date", "2025-03-12"}, {"description", description}, {"lines", lines}}}});
  }

  Json everything() { return app.ok("export_all_for_sync", {{"organizationId", org}}); }

  Json apply(const Json& records) {
    return app.ok("apply_remote_changes", {{"organizationId", org}, {"input", {{"entities", records}}}});
  }

  Json waiting() { return app.ok("get_waiting_remote_changes", {{"organizationId", org}}); }

  Json detail(const std::string& kind, const std::string& id) {
    return app.ok("get_" + kind + "_detail", {{kind + "Id", id}});
  }

  Json trial_balance() {
    return app.ok("generate_trial_balance",
                  {{"organizationId", org}, {"startDate", "2025-01-01"}, {"endDate", "2025-12-31"}});
  }

  // A product of the catalogue, with its opening stock at its cost.
  std::string product(const std::string& name, double quantity, double cost, double selling_price = 0) {
    return app
        .ok("create_product", {{"input",
                                {{"organization_id", org},
                                 {"name", name},
                                 {"unit", "pcs"},
                                 {"initial_quantity", quantity},
                                 {"initial_cost", cost},
                                 {"selling_price", selling_price}}}})["id"]
        .get<std::string>();
  }

  // An invoice of `quantity` of the product, or an inventory bill (`kind`
  // "bill") buying it at `price`, on `date`; the document's reply.
  Json goods(const std::string& kind, const std::string& contact_id, const std::string& product_id, double quantity,
             double price, const std::string& date = "2025-03-10", const std::string& due_date = "2025-04-09") {
    Json input = {{"organization_id", org},
                  {"contact_id", contact_id},
                  {"date", date},
                  {"due_date", due_date},
                  {"lines", Json::array({{{"product_id", product_id},
                                          {"description", "Barang"},
                                          {"quantity", quantity},
                                          {"unit_price", price}}})}};
    if (kind == "bill") input["category"] = "inventory";
    return app.ok("create_" + kind, {{"input", input}});
  }

  Json count(const std::string& product_id, double counted) {
    return app.ok("stock_opname", {{"input",
                                    {{"organization_id", org},
                                     {"items", Json::array({{{"product_id", product_id}, {"physical_count", counted}}})}}}});
  }

  // "quantity average-cost selling-price" of the product as stored.
  std::string figures(const std::string& product_id) {
    return app.texts("SELECT quantity_on_hand || ' ' || average_cost || ' ' || selling_price FROM products WHERE id = '" +
                     product_id + "'")
        .at(0);
  }

  // The record of the journal entry a document posted, as the page queues it.
  Json entry_record(const std::string& source_type, const std::string& source_id) {
    const auto ids = app.texts("SELECT id FROM journal_entries WHERE source_type = '" + source_type +
                               "' AND source_id = '" + source_id + "'");
    return app.ok("get_journal_sync_payload", {{"journalEntryId", ids.at(0)}});
  }

  // Each row of the table by id: "number|status|total" for documents.
  std::map<std::string, std::string> rows(const std::string& sql) {
    std::map<std::string, std::string> out;
    for (const auto& row : app.texts(sql)) out[row.substr(0, row.find('|'))] = row.substr(row.find('|') + 1);
    return out;
  }
};

// The cloud between them: every record pushed, in the order it arrived. A
// pull hands a side everything that arrived since its last pull, its own
// records included.
struct Cloud {
  Json records = Json::array();
  std::map<const Installation*, size_t> pulled;

  void push(const Json& pushed) {
    for (const auto& r : pushed) records.push_back(r);
  }

  Json pull(Installation& side) {
    Json out = Json::array();
    for (size_t& next = pulled[&side]; next < records.size(); ++next) out.push_back(records[next]);
    return side.apply(out);
  }

  // A cycle as the page runs it: the side's records up (here its whole
  // book), then everything since its last pull down.
  Json cycle(Installation& side) {
    push(side.everything());
    return pull(side);
  }
};

// The first installation, and the second taken over from the cloud after
// the first's cycle.
struct Peers {
  Installation here{"2025-03-15T08:00:00"};
  Installation there{"2025-03-15T09:00:00"};
  Cloud cloud;

  Peers() {
    here.contact("Bu Sari");
    EXPECT_EQ(cloud.cycle(here)["errors"], Json::array());
    EXPECT_EQ(cloud.pull(there)["errors"], Json::array());
  }

  // Two cycles of each, one after the other.
  void two_cycles() {
    for (int cycle = 0; cycle < 2; ++cycle) {
      EXPECT_EQ(cloud.cycle(here)["errors"], Json::array());
      EXPECT_EQ(cloud.cycle(there)["errors"], Json::array());
    }
  }
};

inline std::string id_of(const Json& row) {
  return row["id"].get<std::string>();
}

}  // namespace bukira::testing
