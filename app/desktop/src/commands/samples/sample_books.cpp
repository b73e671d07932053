#include "commands/samples/sample_books.h"

#include <map>
#include <optional>
#include <string>

#include "core/date.h"
#include "core/money.h"
#include "core/values.h"
#include "db/account_codes.h"
#include "ledger/settlement.h"

namespace bukira::commands::sample {

const DocumentKind kInvoiceKind{kInvoiceNumbers, kInvoicePayments,   "invoice", "Faktur ",
                                "faktur",        "piutang (1-3000)", false};
const DocumentKind kBillKind{kBillNumbers, kBillPayments, "bill", "Pembelian ", "tagihan", "utang (2-1000)", true};

namespace {

// A document of the file as its journals find it.
struct Booked {
  const DocumentKind* kind;
  const SampleDocument* document;
  size_t position;  // among the file's documents of its kind
  std::string number;
  std::optional<size_t> entry;  // the journal that is its entry
  bool paid_at_once = false;
  double settled = 0;
};

Error at(size_t line, const std::string& message) {
  return Error{"Baris " + std::to_string(line) + ": " + message};
}

std::string capitalized(std::string word) {
  if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 'a' + 'A');
  return word;
}

// The account of a kind of document: receivables, which an invoice raises
// on the debit and its payment lowers; payables, the other way round.
const char* own_code(const DocumentKind& kind) {
  return kind.payments.money_on_debit ? kind.payments.credit_code : kind.payments.debit_code;
}

// By how much the journal raises the kind's account, to the sen.
double raised(const SampleJournal& journal, const DocumentKind& kind) {
  double sum = 0;
  for (const auto& line : journal.lines) {
    if (line.account != own_code(kind)) continue;
    sum += kind.payments.money_on_debit ? line.debit - line.credit : line.credit - line.debit;
  }
  return round_to_sen(sum);
}

double worth(const SampleJournal& journal) {
  double debit = 0;
  for (const auto& line : journal.lines) debit += line.debit;
  return round_to_sen(debit);
}

struct Payment {
  double amount = 0;
  size_t money_line = 0;
};

// A payment, as the payment flow writes one: the document's account lowered
// on one line, one other account on the other side by as much.
std::optional<Payment> payment_of(const SampleJournal& journal, const DocumentKind& kind) {
  if (journal.lines.size() != 2) return std::nullopt;
  const size_t own = journal.lines[0].account == own_code(kind) ? 0 : 1;
  const auto& own_line = journal.lines[own];
  const auto& money_line = journal.lines[1 - own];
  if (own_line.account != own_code(kind) || money_line.account == own_code(kind)) return std::nullopt;
  const bool lowered_on_credit = kind.payments.money_on_debit;
  const double lowered = lowered_on_credit ? own_line.credit : own_line.debit;
  const double money = lowered_on_credit ? money_line.debit : money_line.credit;
  const double own_other = lowered_on_credit ? own_line.debit : own_line.credit;
  const double money_other = lowered_on_credit ? money_line.credit : money_line.debit;
  if (lowered <= 0 || own_other != 0 || money_other != 0 || differ_to_the_sen(money, lowered)) return std::nullopt;
  return Payment{lowered, 1 - own};
}

// The document's own entry: its total on its account, or, for a bill paid
// at once, none of it there and the entry worth the total.
Result<void> check_entry(const SampleJournal& journal, Booked& booked) {
  const DocumentKind& kind = *booked.kind;
  const double total = *booked.document->total;
  const double own = raised(journal, kind);
  if (own == total) return {};
  if (kind.paid_at_once && own == 0 && booked.document->status == "paid") {
    if (worth(journal) != total) {
      return at(journal.line, "Jurnal " + journal.description + " bernilai " + rupiah_text(worth(journal)) +
                                  ", padahal total " + kind.noun + "nya " + rupiah_text(total));
    }
    booked.paid_at_once = true;
    return {};
  }
  return at(journal.line, "Jurnal " + journal.description + " mencatat " + kind.own_account + " " + rupiah_text(own) +
                              ", padahal total " + kind.noun + "nya " + rupiah_text(total));
}

// The status the document's settlements give it, as the payment flow sets it.
std::string earned_status(const Booked& booked) {
  if (booked.paid_at_once) return "paid";
  if (booked.settled == 0) return "unpaid";
  return ledger::settles(*booked.document->total, booked.settled) ? "paid" : "partial";
}

}  // namespace

Result<std::vector<JournalUse>> check_sample_books(const SampleData& data) {
  std::vector<Booked> documents;
  std::map<std::string, size_t> entries;      // an entry's description -> its document
  std::map<std::string, size_t> settlements;  // a settlement's description -> its document
  auto add = [&](const std::vector<SampleDocument>& kind_documents, const DocumentKind& kind) {
    for (size_t i = 0; i < kind_documents.size(); ++i) {
      std::string number = std::string(kind.numbers.prefix) + zero_padded(static_cast<int64_t>(i) + 1, 4);
      entries.emplace(kind.entry_description + number, documents.size());
      settlements.emplace(kSettlementDescription + number, documents.size());
      documents.push_back({&kind, &kind_documents[i], i, std::move(number)});
    }
  };
  add(data.invoices, kInvoiceKind);
  add(data.bills, kBillKind);

  // Each journal's role by its name, with the entries checked; a settlement
  // takes what is left once every document knows its entry, wherever in the
  // file that stands.
  std::vector<JournalUse> uses(data.journals.size());
  for (size_t j = 0; j < data.journals.size(); ++j) {
    const SampleJournal& journal = data.journals[j];
    JournalUse& use = uses[j];
    if (auto named = entries.find(journal.description); named != entries.end()) {
      Booked& booked = documents[named->second];
      if (booked.entry) {
        return at(journal.line, journal.description + " sudah dicatat di jurnal baris " +
                                    std::to_string(data.journals[*booked.entry].line));
      }
      BUKIRA_TRY(check_entry(journal, booked));
      booked.entry = j;
      use = {JournalUse::Role::document_entry, booked.kind, booked.position};
    } else if (auto settles = settlements.find(journal.description); settles != settlements.end()) {
      const Booked& booked = documents[settles->second];
      const auto payment = payment_of(journal, *booked.kind);
      if (!payment) {
        return at(journal.line, journal.description + " harus berisi dua baris: pengurangan " +
                                    booked.kind->own_account + " dan akun pembayarannya, sebesar yang sama");
      }
      use = {JournalUse::Role::payment, booked.kind, booked.position, payment->amount, payment->money_line};
    }
    // Receivables and payables move with their documents alone.
    for (const DocumentKind* kind : {&kInvoiceKind, &kBillKind}) {
      if (use.kind != kind && raised(journal, *kind) != 0) {
        return at(journal.line, "Jurnal \"" + journal.description + "\" mengubah " + kind->own_account + " di luar " +
                                    kind->noun + " dan pelunasannya");
      }
    }
  }

  for (size_t j = 0; j < data.journals.size(); ++j) {
    if (uses[j].role != JournalUse::Role::payment) continue;
    const SampleJournal& journal = data.journals[j];
    Booked& booked = documents[settlements.at(journal.description)];
    const double paid = uses[j].amount;
    const double left = booked.paid_at_once ? 0 : round_to_sen(*booked.document->total - booked.settled);
    if (exceeds_to_the_sen(paid, left)) {
      return at(journal.line, journal.description + " (" + rupiah_text(paid) + ") melebihi sisa " + booked.kind->noun +
                                  "nya (" + rupiah_text(left) + ")");
    }
    booked.settled = round_to_sen(booked.settled + paid);
  }

  for (const Booked& booked : documents) {
    const SampleDocument& document = *booked.document;
    if (!booked.entry) {
      return at(document.line, capitalized(booked.kind->noun) + " " + booked.number + " tidak punya jurnal \"" +
                                   booked.kind->entry_description + booked.number + "\"");
    }
    if (const std::string status = earned_status(booked); document.status != status) {
      return at(document.line, "Status " + std::string(booked.kind->noun) + " " + booked.number + " tertulis \"" +
                                   document.status + "\", padahal pelunasannya membuatnya \"" + status + "\"");
    }
  }

  // The stock is what the inventory account holds, to the sen.
  double stock = 0;
  for (const auto& product : data.products) stock += round_to_sen(product.price * product.stock.value_or(0));
  double inventory = 0;
  std::optional<size_t> first_inventory_line;
  for (const auto& journal : data.journals) {
    for (const auto& line : journal.lines) {
      if (line.account != chart::kInventory) continue;
      inventory += line.debit - line.credit;
      if (!first_inventory_line) first_inventory_line = journal.line;
    }
  }
  if (differ_to_the_sen(stock, inventory)) {
    const size_t line = data.products.empty() ? *first_inventory_line : data.products.front().line;
    return at(line, "Nilai stok produk (" + rupiah_text(stock) +
                        ") tidak sama dengan saldo persediaan (1-4000) dari jurnal (" + rupiah_text(inventory) + ")");
  }
  return uses;
}

}  // namespace bukira::commands::sample
