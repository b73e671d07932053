#pragma once
// Two installations of one organisation, as the cloud joins them, for the
// tests of what one pulls from the other.

#include <string>

#include "core/clock.h"
#include "reply/json.h"
#include "support/test_app.h"
#include "support/trade_books.h"

namespace bukira::testing {

// Two installations of one organisation, as the cloud joins them: `here`
// keeps the books, and `there` starts from their export.
struct TwoInstallations {
  TradeBooks here;
  TestApp there{parse_utc("2025-03-16T08:00:00")};

  TwoInstallations() {
    there.ok("create_organization",
             {{"input", {{"id", here.org}, {"name", "Toko Maju"}, {"business_type", "dagang"}}}});
  }

  // Applies the records on the second installation (or the first, `back`).
  command::Json pull(const command::Json& records, bool back = false) {
    TestApp& app = back ? here.app : there;
    return app.ok("apply_remote_changes", {{"input", {{"entities", records}, {"organization_id", here.org}}}});
  }

  command::Json everything() { return here.app.ok("export_all_for_sync", {{"organizationId", here.org}}); }

  // What a payment of the document queues: the entry it posted, and the
  // document as the payment left it, with the payment's own members.
  command::Json payment_records(const std::string& kind, const std::string& id, double amount,
                                const std::string& date) {
    auto posted = here.app.texts("SELECT id FROM journal_entries WHERE source_type = 'payment' AND source_id = '" + id +
                                 "' ORDER BY entry_number DESC LIMIT 1");
    command::Json entry = here.app.ok("get_journal_sync_payload", {{"journalEntryId", posted.at(0)}});
    command::Json document = here.app.ok("get_" + kind + "_sync_payload", {{kind + "Id", id}});
    document["data"]["payment_amount"] = amount;
    document["data"]["payment_date"] = date;
    document["action"] = "update";
    return command::Json::array({entry, document});
  }

  command::Json trial_balance(TestApp& app) {
    return app.ok("generate_trial_balance",
                  {{"organizationId", here.org}, {"startDate", "2025-01-01"}, {"endDate", "2025-12-31"}});
  }
};

}  // namespace bukira::testing
