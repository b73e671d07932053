#pragma once
// Numbers of business documents ("INV-0001", "BILL-0001"): one rule for every
// kind, so a number is never taken twice even after documents were deleted.

#include <string>
#include <string_view>

#include "core/result.h"
#include "db/connection.h"

namespace bukira::commands {

// Where a kind of document keeps its numbers. Table, column and scope are
// fixed texts from this program, never outside text; `scope`, when given, is
// a condition the rows must also meet.
struct DocumentSeries {
  const char* table;
  const char* column;
  std::string_view prefix;
  const char* scope = nullptr;
};

inline constexpr DocumentSeries kInvoiceNumbers{"invoices", "invoice_number", "INV-"};
inline constexpr DocumentSeries kBillNumbers{"bills", "bill_number", "BILL-"};
// The numbers synchronisation has claimed for each kind (number_claims).
inline constexpr DocumentSeries kClaimedInvoiceNumbers{"number_claims", "number", "INV-", "kind = 'invoice'"};
inline constexpr DocumentSeries kClaimedBillNumbers{"number_claims", "number", "BILL-", "kind = 'bill'"};

// The prefix and 1 + the largest all-digit suffix among the organisation's
// numbers of that series, padded with zeros to at least four digits and never
// cut ("INV-0001" on a fresh organisation, "INV-10000" after "INV-9999").
// Numbers whose suffix is not all digits play no part.
Result<std::string> next_document_number(db::Connection& conn, const DocumentSeries& series,
                                         const std::string& organization_id);

// The decimal text one above `digits` (a run of ASCII digits), at least four
// digits long: "0041" -> "0042", "9999" -> "10000", "" -> "0001".
std::string increment_number_text(std::string_view digits);

}  // namespace bukira::commands
