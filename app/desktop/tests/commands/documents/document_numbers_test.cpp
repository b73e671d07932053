/*
 * Checks how the next document number is formed, first as pure digit-text arithmetic, then against
 * invoice rows stored in a database. The second test is cumulative: each expected number depends
 * on the rows inserted before it, so reordering the inserts changes the results.
 */
#include "commands/documents/document_numbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/trade_books.h"

namespace bukira::commands {
namespace {

TEST(IncrementNumberText, AddsOneWithAtLeastFourDigitsAndNeverCuts) {
  struct Case {
    const char* digits;
    const char* next;
  };
  // Width follows the value, not the input: "000123" loses its zeros and is padded back to four as
  // "0124". The 23 nines exceed any 64-bit integer, so the sum must be carried out on the text.
  for (const auto& c : std::vector<Case>{{"", "0001"},
                                         {"0000", "0001"},
                                         {"0041", "0042"},
                                         {"0999", "1000"},
                                         {"9999", "10000"},
                                         {"7", "0008"},
                                         {"000123", "0124"},
                                         {"99999999999999999999999", "100000000000000000000000"}}) {
    SCOPED_TRACE(c.digits);
    EXPECT_EQ(increment_number_text(c.digits), c.next);
  }
}

TEST(NextDocumentNumber, FollowsTheLargestAllDigitSuffixOfTheOrganisation) {
  testing::TradeBooks b;
  const auto customer = b.contact("A");
  const auto other = b.app.create_org("Lain");
  auto number = [&](const std::string& org) {
    auto db = b.app.db().lock();
    EXPECT_TRUE(db.ok());
    auto next = next_document_number(db->conn(), kInvoiceNumbers, org);
    EXPECT_TRUE(next.ok()) << next.error().message;
    return next.ok() ? *next : std::string();
  };
  EXPECT_EQ(number(b.org), "INV-0001");

  int n = 0;
  // The counter n is shared by both organisations, so row ids stay distinct: i1, i2 and so on.
  auto stored = [&](const std::string& org, const std::string& invoice_number) {
    b.exec("INSERT INTO invoices (id, organization_id, invoice_number, contact_id, date, due_date, created_at, "
           "updated_at) VALUES ('i" + std::to_string(++n) + "', '" + org + "', '" + invoice_number + "', '" + customer +
           "', '2025-01-01', '2025-01-01', 'x', 'x')");
  };
  stored(b.org, "INV-0007");
  stored(b.org, "INV-12");
  stored(b.org, "INV-0099x");  // not all digits
  // An empty suffix must not disturb the result; 12 stays the largest, giving 0013.
  stored(b.org, "INV-");
  stored(b.org, "FAKTUR-5000");
  stored(other, "INV-4000");
  EXPECT_EQ(number(b.org), "INV-0013");
  EXPECT_EQ(number(other), "INV-4001");
  // Leading zeros drop out, and the remaining 21 digits are still beyond 64 bits.
  stored(b.org, "INV-000000000000000000123456789012345678901");
  EXPECT_EQ(number(b.org), "INV-123456789012345678902");
}

}  // namespace
}  // namespace bukira::commands
