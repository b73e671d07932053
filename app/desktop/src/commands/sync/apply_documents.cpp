// Pulled invoices and bills with their payments.
#include <algorithm>
#include <array>

#include "commands/books/notices.h"
#include "commands/sync/apply_internal.h"
#include "core/report_number.h"
#include "ledger/line_check.h"
#include "ledger/settlement.h"
#include "ledger/voided.h"

namespace bukira::commands::remote_apply {

namespace {

// A document's status as a rank: unpaid, partial, paid; -1 for any other text.
int status_rank(const std::string& status) {
  if (status == "unpaid") return 0;
  if (status == "partial") return 1;
  if (status == "paid") return 2;
  return -1;
}

}  // namespace

Result<std::optional<std::string>> Applier::reference(const char* table, const std::optional<std::string>& id,
                                                      const char* missing, std::optional<db::DeletedKind> restorable) {
  // Callers have two things to test, since the Result may fail and the optional may hold a reason.
  // That is why they write !missing || *missing and hand both cases to refusal_of.
  if (!id) return std::optional<std::string>{};
  BUKIRA_TRY_ASSIGN(auto owner, owner_of(table, *id));
  // Putting back needs an organisation to look under, so without org_ a deleted row simply counts
  // as missing. The owner is read again afterwards because put_back says only whether it restored
  // a row, while the organisation check below needs the owner itself.
  if (!owner && restorable && org_) {
    BUKIRA_TRY_ASSIGN(const bool back, put_back(*restorable, *org_, *id, true));
    if (back) {
      BUKIRA_TRY_ASSIGN(owner, owner_of(table, *id));
    }
  }
  if (!owner) return std::optional<std::string>{missing};
  // Without org_ there is nothing to compare with, and a stored row of whichever organisation is
  // accepted.
  if (org_ && *owner != *org_) return std::optional<std::string>{kOtherOrganization};
  return std::optional<std::string>{};
}

Result<std::optional<std::string>> Applier::claim_document_number(bool bill, const std::string& id, const Json& given) {
  const auto org = organization_of(given);
  // With no organisation there is no claim. upsert_document then leaves the number that
  // read_document took from the record.
  if (!org) return std::optional<std::string>{};
  const auto carried =
      pulled::carried_document_number(given, bill ? kBillTables.number_column : kInvoiceTables.number_column);
  BUKIRA_TRY_ASSIGN(auto number, claims_.claim_document(bill, *org, id, carried));
  return std::optional<std::string>{std::move(number)};
}

Result<Applier::Outcome> Applier::upsert_document(bool bill, const std::string& id, bool stored, const Json& given,
                                                  bool fill_organization, const std::optional<std::string>& claimed) {
  const DocumentTables& t = bill ? kBillTables : kInvoiceTables;
  // completed may return a pointer to this object or to given, so owned has to stay alive for as
  // long as data is read.
  Json owned;
  auto data = bill ? completed<SyncBill>(t.table, id, stored, given, fill_organization, owned)
                   : completed<SyncInvoice>(t.table, id, stored, given, fill_organization, owned);
  if (!data) return unforeseen(std::move(data).error());
  auto doc = pulled::read_document(**data, t.number_column, t.no_value);
  // A value the reader rejects is refused with the reader's own message, unlike a failure of
  // completed just above, which is said in general words.
  if (!doc) return refused(std::move(doc).error().message);
  if (auto missing = missing_organization(doc->organization_id); !missing || *missing) {
    return refusal_of(std::move(missing));
  }
  if (auto missing =
          reference("contacts", doc->contact_id, "kontaknya belum ada di buku ini", db::DeletedKind::contact);
      !missing || *missing) {
    return refusal_of(std::move(missing));
  }
  // No restorable kind is passed here or for the payments below, so a journal entry that was
  // deleted is not put back; only the contact can be. These checks run before write_document, so a
  // missing entry refuses the record before its row or payments are written.
  if (auto missing = reference("journal_entries", doc->journal_entry_id, "jurnalnya belum ada di buku ini");
      !missing || *missing) {
    return refusal_of(std::move(missing));
  }
  for (const auto& payment : doc->payments) {
    if (auto missing =
            reference("journal_entries", payment.journal_entry_id, "jurnal pembayarannya belum ada di buku ini");
        !missing || *missing) {
      return refusal_of(std::move(missing));
    }
  }
  // The claim takes the place of the number the record carried, and it must do so before
  // write_document binds doc->number. Room is made only for a new row, because the update of a
  // stored row leaves the number column alone.
  if (claimed) {
    doc->number = *claimed;
    // A row made here since the claim, while this record waited, may hold it.
    if (!stored) BUKIRA_TRY(claims_.make_room_for_document(bill, doc->organization_id, id, doc->number));
  }
  BUKIRA_TRY_ASSIGN(auto outcome, write_document(t, id, *doc, stored));
  // write_document can still refuse, for example over a payment that another document holds, so
  // the claim is reported as written only when no refusal came back.
  if (!outcome.refusal) claims_.document_written(bill, id);
  return outcome;
}

Result<Applier::Outcome> Applier::write_document(const DocumentTables& t, const std::string& id,
                                                 const pulled::Document& doc, bool stored) {
  // The payments not stored yet, and of all the document's payments those
  // that still count: a payment whose entry is voided here no longer does.
  std::vector<const pulled::Payment*> fresh;
  // Both totals start with the fresh payments alone; the stored ones are added from the database
  // further down. The two sets do not overlap, because the fresh payments are inserted after that
  // query has run.
  int64_t payments = 0;
  double paid = 0;
  bool any_voided = false;
  for (const auto& payment : doc.payments) {
    // When a record lists the same payment id twice, the first one stands. Without this check its
    // amount would be counted twice towards the status.
    if (std::any_of(fresh.begin(), fresh.end(), [&](const pulled::Payment* p) { return p->id == payment.id; })) {
      continue;
    }
    auto holder = first_text(std::string("SELECT ") + t.document_column + " FROM " + t.payment_table + " WHERE id = ?1",
                             payment.id);
    if (!holder) return unforeseen(std::move(holder).error());
    // A payment already stored on this document is skipped here, since the query below counts it
    // from its own row. Its stored amount is therefore the one that counts, not the amount in the
    // record.
    if (*holder) {
      if (**holder != id) return refused("salah satu pembayarannya sudah tercatat pada dokumen lain");
      continue;
    }
    // A voided payment is also kept in fresh and gets its row; it is only left out of the count
    // and the sum.
    fresh.push_back(&payment);
    std::optional<std::string> entry_source;
    if (payment.journal_entry_id) {
      auto source = first_text("SELECT source_type FROM journal_entries WHERE id = ?1", *payment.journal_entry_id);
      if (!source) return refused(std::move(source).error().message);
      entry_source = std::move(*source);
    }
    // A payment without an entry leaves entry_source empty. An empty optional does not equal the
    // voided source, so such a payment counts.
    if (entry_source == ledger::kVoidedSource) {
      any_voided = true;
    } else {
      ++payments;
      paid += payment.amount;
    }
  }

  std::string status = doc.status;
  // A status outside the three known words skips the whole derivation and is written as it was
  // read.
  if (status_rank(status) >= 0) {
    int rank = status_rank(status);
    if (stored) {
      // One condition serves three subqueries: the count and the sum of the payments that still
      // count, and the count of the voided ones. The alias p here must match the one given to
      // entry_voided_sql, and d is the document's row in the outer query.
      const std::string of_document = std::string(" FROM ") + t.payment_table + " p WHERE p." + t.document_column +
                                      " = d.id AND ";
      const std::string voided = ledger::entry_voided_sql("p");
      BUKIRA_TRY_ASSIGN(db::Statement * stmt,
                        conn_.cached("SELECT d.status, (SELECT COUNT(*)" + of_document + "NOT " + voided +
                                     "), (SELECT COALESCE(SUM(p.amount), 0)" + of_document + "NOT " + voided +
                                     "), (SELECT COUNT(*)" + of_document + voided + ") FROM " + t.table +
                                     " d WHERE d.id = ?1"));
      stmt->bind_all(id);
      auto row = stmt->first_row();
      if (row) {
        // An unknown stored status ranks -1, so the larger of the two is still the record's own
        // rank.
        rank = std::max(rank, status_rank(stmt->text_or_empty(0)));
        payments += stmt->integer_or_zero(1);
        paid += stmt->real_or_zero(2);
        any_voided = any_voided || stmt->integer_or_zero(3) > 0;
      }
      // The statement is cached and shared, so it is reset before a failure is returned as well as
      // after a success.
      stmt->reset();
      if (!row) return unforeseen(std::move(row).error());
    }
    if (any_voided) {
      // A void takes its payment's effect back: the status is what the
      // payments still counting give, whatever a record made before the
      // void says.
      status = ledger::status_of_payments(doc.total_amount, payments, paid);
    } else {
      // One counting payment lifts the rank to at least partial. A record saying unpaid (0) over a
      // stored row saying partial (1), with no counting payment, gives rank 1 and stays partial.
      if (payments > 0) rank = std::max(rank, ledger::settles(doc.total_amount, paid) ? 2 : 1);
      static const std::array<std::string, 3> kStatuses{"unpaid", "partial", "paid"};
      // The index stays within 0 to 2: the check above kept -1 out, and each later step takes a
      // maximum with a value no higher than 2.
      status = kStatuses[static_cast<size_t>(rank)];
    }
  }

  // A stored document keeps its number: its claim's. A bill without a
  // category (a record of an older installation, over no stored row) is
  // an expense, as a typed one.
  const bool bill = &t == &kBillTables;
  const std::string number = t.number_column;
  // The column list, the thirteenth placeholder and the extra argument in write all depend on bill
  // and must change together. A conflict on the id updates the row in place.
  const std::string write_row =
      std::string("INSERT INTO ") + t.table + " (id, organization_id, " + number +
      ", contact_id, date, due_date, status, total_amount, journal_entry_id, notes, created_at, updated_at" +
      (bill ? ", category" : "") + ")\nVALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12" +
      (bill ? ", ?13" : "") +
      ") ON CONFLICT(id) DO UPDATE SET organization_id = excluded.organization_id, contact_id = "
      "excluded.contact_id, date = excluded.date, due_date = excluded.due_date, status = excluded.status, "
      "total_amount = excluded.total_amount, journal_entry_id = excluded.journal_entry_id, notes = excluded.notes, "
      "created_at = excluded.created_at, updated_at = excluded.updated_at" +
      (bill ? ", category = excluded.category" : "");
  const std::string category = doc.category.value_or("expense");
  auto write = [&] {
    if (bill) {
      return run(write_row, id, doc.organization_id, doc.number, doc.contact_id, doc.date, doc.due_date, status,
                 doc.total_amount, doc.journal_entry_id, doc.notes, created_of(doc.stamps), updated_of(doc.stamps),
                 category);
    }
    return run(write_row, id, doc.organization_id, doc.number, doc.contact_id, doc.date, doc.due_date, status,
               doc.total_amount, doc.journal_entry_id, doc.notes, created_of(doc.stamps), updated_of(doc.stamps));
  };
  // Without fresh payments there is a single statement to run, and no newly arrived payment to
  // give notice of.
  if (fresh.empty()) {
    if (auto done = write(); !done) return unforeseen(std::move(done).error());
    return Outcome{};
  }
  // The row and its new payments belong together. The release at the end is reached only once
  // every payment is inserted and the notices are stored; each failure returns before it.
  BUKIRA_TRY_ASSIGN(auto savepoint, db::Savepoint::begin(conn_, "remote_record"));
  if (auto done = write(); !done) return unforeseen(std::move(done).error());
  const std::string add_payment = std::string("INSERT INTO ") + t.payment_table + " (id, " + t.document_column +
                                  ", organization_id, amount, date, journal_entry_id, notes, created_at) VALUES "
                                  "(?1, ?2, ?3, ?4, ?5, ?6, NULL, ?7)";
  for (const pulled::Payment* p : fresh) {
    const std::string created = p->created_at.empty() ? db_.timestamp() : p->created_at;
    if (auto done = run(add_payment, p->id, id, doc.organization_id, p->amount, p->date, p->journal_entry_id, created);
        !done) {
      return unforeseen(std::move(done).error());
    }
  }
  // A payment that arrives for a document voided here, and counts, is told
  // once: when it is first stored.
  BUKIRA_TRY_ASSIGN(auto stranded, stranded_payments(conn_, bill ? "bill" : "invoice", id));
  // The list is read after the inserts, so it can hold the new payments along with older ones.
  // Dropping the older ones means that pulling the same record again, with nothing fresh, repeats
  // no notice.
  std::erase_if(stranded, [&](const StrandedPayment& s) {
    return std::none_of(fresh.begin(), fresh.end(), [&](const pulled::Payment* p) { return p->id == s.id; });
  });
  BUKIRA_TRY(tell_stranded(bill, id, stranded, false));
  BUKIRA_TRY(savepoint.release());
  return Outcome{};
}

Result<void> Applier::tell_stranded(bool bill, const std::string& document_id,
                                    const std::vector<StrandedPayment>& payments, bool void_arrived) {
  // An ordinary document arrives here with an empty list and costs no query.
  if (payments.empty()) return {};
  const DocumentTables& t = bill ? kBillTables : kInvoiceTables;
  BUKIRA_TRY_ASSIGN(db::Statement * stmt, conn_.cached(std::string("SELECT organization_id, ") + t.number_column +
                                                       " FROM " + t.table + " WHERE id = ?1"));
  stmt->bind_all(document_id);
  auto found = stmt->first_row();
  const std::string organization_id = found ? stmt->text_or_empty(0) : std::string();
  const std::string number = found ? stmt->text_or_empty(1) : std::string();
  stmt->reset();
  BUKIRA_TRY(found);
  // Said as it happened on this installation: the void came from elsewhere
  // over a payment taken here (or learnt before), or the payment did.
  const std::string what = bill ? "Tagihan " : "Faktur ";
  const char* to_do = bill ? "minta pemasok mengembalikan dananya atau buat tagihan baru."
                           : "kembalikan dananya atau buat faktur baru.";
  for (const StrandedPayment& payment : payments) {
    const std::string amount = "Rp " + format_report_amount(payment.amount);
    Notice notice;
    notice.organization_id = organization_id;
    notice.type = NoticeType::voided_document_paid;
    notice.title = bill ? "Tagihan batal sudah dibayar" : "Faktur batal sudah dibayar";
    notice.message = void_arrived ? what + number + " dibatalkan di perangkat lain, tetapi pembayaran " + amount +
                                        " sudah tercatat: " + to_do
                                  : what + number + " sudah dibatalkan, tetapi pembayaran " + amount +
                                        " tercatat di perangkat lain: " + to_do;
    notice.reference_type = bill ? "bill_payment" : "invoice_payment";
    // The notice points at the payment rather than the document, so two payments stranded on one
    // invoice give two notices with different references.
    notice.reference_id = payment.id;
    BUKIRA_TRY(store_notice(db_, notice));
  }
  return {};
}

}  // namespace bukira::commands::remote_apply
