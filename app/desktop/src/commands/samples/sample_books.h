#pragma once
// What the journals of a sample-data file are to its invoices and bills, and
// the refusal of a file whose journals, documents and products tell
// different stories. A file books each document in its journals under the
// names this program gives those entries: "Faktur INV-0001" (an invoice),
// "Pembelian BILL-0001" (a bill) and "Pelunasan INV-0001" or "Pelunasan
// BILL-0001" (a payment of it), the documents numbered in file order from
// 0001, as the import numbers them after its wipe.

#include <cstddef>
#include <vector>

#include "commands/documents/document_numbers.h"
#include "commands/documents/document_payments.h"
#include "commands/samples/sample_reader.h"
#include "core/result.h"

namespace bukira::commands::sample {

// What tells the file's invoices from its bills.
struct DocumentKind {
  const DocumentSeries& numbers;
  const PaymentBook& payments;
  const char* source_type;        // of its own entry
  const char* entry_description;  // of its own entry, followed by the number
  const char* noun;               // "faktur", in refusals
  const char* own_account;        // "piutang (1-3000)", in refusals
  // A bill may be paid at once, as the bill form's "sudah dibayar": its
  // entry books the purchase against the money, and no payable stays.
  bool paid_at_once;
};

extern const DocumentKind kInvoiceKind;
extern const DocumentKind kBillKind;

// What one journal of the file books.
struct JournalUse {
  enum class Role { plain, document_entry, payment };
  Role role = Role::plain;
  const DocumentKind* kind = nullptr;  // of the document, for the other roles
  size_t document = 0;                 // its place among the file's invoices or bills
  // A payment's amount, and the line of the account the money moves through.
  double amount = 0;
  size_t money_line = 0;
};

// Tells what each journal of a file whose values check_sample_values has
// read books, in file order, or refuses the file where it contradicts
// itself:
// - each document has one entry, named after it, that books its total on
//   its account (receivables for an invoice, payables for a bill); a bill the
//   file calls paid may be paid at once instead, its entry then worth its
//   total and leaving payables alone;
// - a settlement moves its document's account alone, against one other
//   account, by no more than what is left of the document;
// - no other journal moves receivables or payables;
// - each document's status is what its settlements make of it;
// - the products' stock, each at its price, is worth what the journals leave
//   on the inventory account.
// The refusal names the line of the record at fault: "Baris 40: ...".
Result<std::vector<JournalUse>> check_sample_books(const SampleData& data);

}  // namespace bukira::commands::sample
