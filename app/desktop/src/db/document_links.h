#pragma once
// The schema step that gives invoices and bills stored by earlier versions of
// the sample-scenario import the links their entries name. Those versions
// posted the file's journals without a source and stored the documents
// without their entry and without payment rows, so a void of such an entry
// did not reach its document. An entry the import wrote names its document by
// its description ("Faktur INV-0001", "Pembelian BILL-0001", "Pelunasan
// INV-0001", "[BATAL] " before any of them once voided) and carries the time
// stamp of the run that wrote the document; nothing else is taken as a link.

#include "core/result.h"
#include "db/connection.h"

namespace bukira::db {

// For every entry without a source document whose description names an
// invoice or a bill of its organisation written in the same run (the same
// created_at), and that no document or payment names yet:
// - "Faktur {number}" / "Pembelian {number}": becomes the document's own
//   entry (source "invoice" / "bill", the document its source; a voided one
//   keeps its source type), unless the document already has one, or the entry
//   is voided while payments of the document count;
// - "Pelunasan {number}": becomes a payment of the document when it is the
//   document's only such entry, the document has no payment yet, and the
//   entry moves exactly the document's total off its receivables (an
//   invoice) or payables (a bill) against one other line. The payment row
//   takes the entry's date and time stamp and an id that follows from the
//   entry's; the document's status becomes "paid", or "unpaid" when the
//   entry is voided.
// A name that more than one document or entry could hold is left alone. Run
// inside the schema's transaction; a second run finds nothing to do.
Result<void> link_named_documents(Connection& conn);

}  // namespace bukira::db
