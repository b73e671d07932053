#pragma once
// Receivables or payables read three ways, for the tests that check they
// agree: the dashboard's figure, the open documents' rests added up, and the
// ledger's balance of the account.

#include <string>
#include <vector>

#include "support/test_app.h"

namespace bukira::testing {

// "dashboard X open Y ledger Z" in whole rupiah, for `kind` "invoice"
// (receivables, 1-3000) or "bill" (payables, 2-1000), the ledger read up to
// `as_of`.
std::string document_figures(TestApp& app, const std::string& org, const std::string& kind,
                             const std::string& as_of = "2099-12-31");

// The same line with the dashboard's figure in all three places: what
// document_figures reads when the three agree.
std::string agreed_figures(TestApp& app, const std::string& org, const std::string& kind);

// Each document of the kind as its readers show it, one line each, sorted:
// "{number} {status} rest {rest}", then " | {description}" of its own entry
// and " | paid by {description} {amount} {date}" for each payment row (those
// that no longer count included).
std::vector<std::string> shown_documents(TestApp& app, const std::string& org, const std::string& kind);

}  // namespace bukira::testing
