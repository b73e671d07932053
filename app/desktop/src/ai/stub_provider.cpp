// The local rule-based provider: keyword groups, thresholds and fixed
// Indonesian texts over figures the commands read from the ledger.

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "ai/provider.h"
#include "core/money.h"
#include "core/tax_rate.h"
#include "core/utf8.h"
#include "db/account_codes.h"

namespace bukira::ai {

namespace {

// A table's words live in arrays of their own: the tables below only point
// at them, so every word outlives every lookup.
using Words = std::span<const std::string_view>;

// Plain substring search, so "tagih" is also found in "tagihan"; an empty word would be found in
// every text.
bool contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

// The text must already be in lower case, because the tables hold lower-case words and nothing
// here folds case. An empty list matches nothing.
bool contains_any(std::string_view text, Words words) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return contains(text, w); });
}

// substr clamps to the text's length, so a text shorter than the prefix compares unequal instead
// of reading past its end.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// ---------------------------------------------------------------------------
// Answers to questions

enum class Topic { revenue, expenses, cash, profit, tax, receivables };

// Ties a topic to the words that select it; answer_question maps the topic to the function that
// writes the text, so a new topic needs a case in its switch as well.
struct KeywordGroup {
  Topic topic;
  Words keywords;
};

// The words of each question topic.
constexpr std::string_view kRevenueTopic[] = {"pendapatan", "revenue", "omzet"};
constexpr std::string_view kExpensesTopic[] = {"beban", "pengeluaran", "biaya", "cost"};
constexpr std::string_view kCashTopic[] = {"kas", "cash", "uang", "likuiditas"};
constexpr std::string_view kProfitTopic[] = {"laba", "rugi", "profit", "untung"};
// Tried after the expense words, so "biaya pajak" gets the expense answer by "biaya" and never
// reaches this group.
constexpr std::string_view kTaxTopic[] = {"pajak", "pph", "tax"};
constexpr std::string_view kReceivablesTopic[] = {"piutang", "tagih", "receivable"};

// Tried in this order; the first group with a keyword anywhere in the
// lower-cased question answers, the summary when none does.
constexpr std::array kQuestionGroups{
    KeywordGroup{Topic::revenue, kRevenueTopic},
    KeywordGroup{Topic::expenses, kExpensesTopic},
    KeywordGroup{Topic::cash, kCashTopic},
    KeywordGroup{Topic::profit, kProfitTopic},
    KeywordGroup{Topic::tax, kTaxTopic},
    KeywordGroup{Topic::receivables, kReceivablesTopic},
};

// The sign follows the currency mark: -1500 gives "Rp -1.500".
std::string rp(double amount) { return "Rp " + format_advisor_amount(amount); }

// The margin is a percentage worked out by the caller. Both limits are strict, so exactly 10 and
// exactly 30 count as moderate: revenue 1000 and expense 800 give 20 and the moderate text.
std::string revenue_answer(const AdvisorContext& c, double margin) {
  const char* assessment = margin < 10   ? "⚠️ Margin laba rendah. Pertimbangkan menaikkan harga atau menekan biaya."
                           : margin > 30 ? "✅ Margin laba sehat. Pertahankan strategi ini."
                                         : "Margin laba moderat. Masih ada ruang untuk optimasi.";
  return "📊 **Analisis Pendapatan " + c.organization_name + "**\n\nTotal pendapatan: " + rp(c.revenue) +
         "\n\nMargin laba: " + format_fixed(margin, 1) + "%\n\n" + assessment;
}

std::string expenses_answer(const AdvisorContext& c) {
  // The test on revenue keeps the division away from zero and from a negative base; the ratio is
  // then 0.
  const double ratio = c.revenue > 0 ? c.expense / c.revenue * 100 : 0;
  // The higher limit must be tested first, as a ratio above 90 is also above 70. Exactly 90 takes
  // the second text and exactly 70 the last.
  const char* assessment = ratio > 90 ? "⚠️ Beban sangat tinggi, hampir menyamai pendapatan. Perlu evaluasi mendesak."
                           : ratio > 70 ? "⚠️ Beban relatif tinggi. Identifikasi pos yang bisa ditekan."
                                        : "✅ Rasio beban masih wajar.";
  return "📊 **Analisis Beban " + c.organization_name + "**\n\nTotal beban: " + rp(c.expense) +
         "\nRasio beban terhadap pendapatan: " + format_fixed(ratio, 1) + "%\n\n" + assessment;
}

std::string cash_answer(const AdvisorContext& c) {
  // Expense is divided by 12 to get a monthly figure, and cash by that to get months. Cash 30 and
  // expense 120 give 10 a month and 3.0 months, the middle text. With no expense, 99 replaces a
  // division by zero and falls in the last band.
  const double runway = c.expense > 0 ? c.cash / (c.expense / 12) : 99;
  const char* assessment = runway < 2   ? "🚨 Kas rendah! Segera tagih piutang dan tunda pengeluaran non-esensial."
                           : runway < 4 ? "⚠️ Kas cukup untuk beberapa bulan. Monitor ketat."
                                        : "✅ Posisi kas sehat.";
  return "💰 **Posisi Kas " + c.organization_name + "**\n\nKas tersedia: " + rp(c.cash) +
         "\nPiutang belum terima: " + rp(c.receivables) + "\nUtang harus bayar: " + rp(c.payables) +
         "\n\nRunway: ~" + format_fixed(runway, 1) + " bulan\n\n" + assessment;
}

std::string profit_answer(const AdvisorContext& c, double margin, double net) {
  // The loss is tested before the margin: a loss without revenue has margin 0 and would otherwise
  // be described as a thin profit.
  const char* assessment =
      net < 0 ? "🚨 Usaha merugi. Evaluasi segera: apakah karena bulan awal operasi atau ada masalah struktural?"
      : margin < 5 ? "⚠️ Laba sangat tipis. Satu pengeluaran tak terduga bisa bikin rugi."
                   : "✅ Usaha menguntungkan.";
  return "📈 **Laba Rugi " + c.organization_name + "**\n\nPendapatan: " + rp(c.revenue) + "\nBeban: " +
         rp(c.expense) + "\n**Laba bersih: " + rp(net) + "**\n\nMargin: " + format_fixed(margin, 1) + "%\n\n" +
         assessment;
}

std::string tax_answer(const AdvisorContext& c) {
  // The amount follows kPphFinalRate, but the 0,5% in the text is written out twice; a change of
  // the rate has to be made in the wording too.
  return "🧾 **Estimasi Pajak " + c.organization_name + "**\n\nOmzet: " + rp(c.revenue) +
         "\nPPh Final 0,5%: " + rp(c.revenue * kPphFinalRate) +
         "\n\nPajak ini dibayar setiap bulan paling lambat tanggal 15 bulan berikutnya.\n\nUMKM dengan omzet < Rp 500 "
         "juta/tahun dikenai tarif final 0,5% dari omzet bruto (PP 55/2022).";
}

std::string receivables_answer(const AdvisorContext& c) {
  // Comparing with half the cash avoids dividing by it, so zero cash needs no special case. With
  // cash 100, receivables of 50 are still in proportion and 51 are not.
  const char* assessment = c.receivables > c.cash * 0.5 ? "⚠️ Piutang besar dibanding kas. Prioritaskan penagihan."
                                                        : "Piutang dalam proporsi wajar terhadap kas.";
  return "📋 **Piutang " + c.organization_name + "**\n\nTotal piutang belum dibayar: " + rp(c.receivables) +
         "\n\n" + assessment;
}

// The closing example questions contain "kas", "pajak" and "laba", so each of them, asked back,
// selects a topic in kQuestionGroups.
std::string summary_answer(const AdvisorContext& c, double net) {
  return "📊 **Ringkasan Keuangan " + c.organization_name + "**\n\n• Pendapatan: " + rp(c.revenue) +
         "\n• Beban: " + rp(c.expense) + "\n• Laba: " + rp(net) + "\n• Kas: " + rp(c.cash) +
         "\n• Piutang: " + rp(c.receivables) + "\n• Utang: " + rp(c.payables) + "\n• " +
         std::to_string(c.entry_count) +
         " transaksi tercatat\n\nTanyakan hal spesifik seperti: \"Bagaimana posisi kas?\", \"Berapa pajak bulan "
         "ini?\", atau \"Apakah laba saya sehat?\"";
}

// ---------------------------------------------------------------------------
// Monthly insight

std::string insight_narrative(const InsightContext& c) {
  // The word "rugi" or "laba" carries the sign, so the amount is printed without one: a net of
  // -2000000 reads "rugi bersih Rp 2.000.000".
  return c.organization_name + " mencatat " + std::to_string(c.entry_count) + " transaksi pada " + c.period_label +
         ". Pendapatan Rp " + format_advisor_amount(c.revenue) + ", beban Rp " + format_advisor_amount(c.expense) +
         ", " + (c.net < 0 ? "rugi" : "laba") + " bersih Rp " + format_advisor_amount(std::fabs(c.net)) +
         ". Kas saat ini Rp " + format_advisor_amount(c.cash) + ".";
}

// ---------------------------------------------------------------------------
// Account suggestions

struct KeywordRule {
  // Copied unchanged into the suggestion, where it orders accounts that stand on the same side.
  double confidence;
  // A code prefix, not a whole code: every account of the request whose code begins with it is
  // suggested.
  std::string_view code;
  std::string_view reason;
  Words keywords;
};

// These five lie above kCounterConfidence and above the highest similarity score, so on the same
// side a direct keyword match comes before a derived one.
constexpr double kExpense = 0.92;
constexpr double kRevenue = 0.9;
constexpr double kAsset = 0.85;
constexpr double kLiability = 0.88;
constexpr double kEquity = 0.88;

// The words of each account rule.
constexpr std::string_view kSalaryWords[] = {"gaji", "salary", "upah", "honor", "thr", "bonus karyawan", "lembur"};
constexpr std::string_view kRentWords[] = {"sewa", "rent", "kontrak toko", "kontrak kantor", "kontrak ruko"};
constexpr std::string_view kUtilityWords[] = {"listrik", "pln", "token listrik", "air pdam", "pdam"};
constexpr std::string_view kSupplyWords[] = {"atk", "alat tulis", "kertas", "tinta", "perlengkapan"};
constexpr std::string_view kTransportWords[] = {"transport", "bensin", "solar", "parkir", "tol", "grab",
                                                "gojek", "ongkir", "kurir", "jne", "sicepat", "j&t"};
constexpr std::string_view kPhoneWords[] = {"telepon", "internet", "wifi", "telkom", "indihome", "pulsa", "paket data"};
constexpr std::string_view kCostOfGoodsWords[] = {"hpp", "harga pokok", "cogs", "bahan baku", "bahan mentah"};
constexpr std::string_view kSalesWords[] = {"penjualan", "jual", "sale", "jualan", "pendapatan usaha", "omzet"};
constexpr std::string_view kOtherIncomeWords[] = {"pendapatan lain", "bunga bank", "cashback", "diskon diterima"};
constexpr std::string_view kCashWords[] = {"kas", "tunai", "cash", "petty cash", "kas kecil"};
constexpr std::string_view kBankWords[] = {"bank", "transfer", "bca", "mandiri", "bri", "bni", "cimb", "rekening"};
constexpr std::string_view kReceivableWords[] = {"piutang", "tagih", "receivable", "belum bayar pelanggan"};
constexpr std::string_view kInventoryWords[] = {"persediaan", "stok", "inventory", "barang dagangan"};
constexpr std::string_view kPayableWords[] = {"utang usaha", "hutang usaha", "utang dagang", "bayar supplier",
                                              "tagihan supplier"};
// Rules may overlap: "cicilan utang bank" matches this list and, by "bank", kBankWords, so it
// yields both a loan and a bank candidate.
constexpr std::string_view kLoanWords[] = {"utang bank", "cicilan", "kredit", "pinjaman", "angsuran"};
constexpr std::string_view kOwnerCapitalWords[] = {"modal", "setoran modal", "investasi pemilik", "tambah modal"};
// This rule shares its account code with the capital rule and differs in the reason shown; the
// side is turned to debit by kWithdrawalWords, not by this list. A new drawing word may therefore
// be needed in both.
constexpr std::string_view kDrawingWords[] = {"prive", "ambil pribadi", "penarikan pemilik"};

// Tried in this order; each rule adds at most one candidate. Banks, couriers,
// ride services and utilities are outside parties that descriptions name.
constexpr std::array kKeywordRules{
    KeywordRule{kExpense, chart::kSalaries, "Beban gaji/upah karyawan", kSalaryWords},
    KeywordRule{kExpense, chart::kRent, "Beban sewa tempat usaha", kRentWords},
    KeywordRule{kExpense, chart::kElectricity, "Beban listrik/air", kUtilityWords},
    KeywordRule{kExpense, chart::kSuppliesExpense, "Beban perlengkapan", kSupplyWords},
    KeywordRule{kExpense, chart::kTransport, "Beban transportasi/pengiriman", kTransportWords},
    KeywordRule{kExpense, chart::kTelephone, "Beban telepon & internet", kPhoneWords},
    KeywordRule{kExpense, chart::kCostOfGoodsSold, "Harga pokok penjualan", kCostOfGoodsWords},
    KeywordRule{kRevenue, chart::kSalesRevenue, "Pendapatan usaha", kSalesWords},
    KeywordRule{kRevenue, chart::kOtherRevenue, "Pendapatan lainnya", kOtherIncomeWords},
    KeywordRule{kAsset, chart::kCash, "Kas", kCashWords},
    KeywordRule{kAsset, chart::kBank, "Bank", kBankWords},
    KeywordRule{kAsset, chart::kReceivables, "Piutang usaha", kReceivableWords},
    KeywordRule{kAsset, chart::kInventory, "Persediaan", kInventoryWords},
    KeywordRule{kLiability, chart::kTradePayables, "Utang usaha", kPayableWords},
    KeywordRule{kLiability, chart::kBankLoans, "Utang bank/pinjaman", kLoanWords},
    KeywordRule{kEquity, chart::kOwnerCapital, "Modal pemilik", kOwnerCapitalWords},
    KeywordRule{kEquity, chart::kOwnerCapital, "Prive/penarikan pemilik", kDrawingWords},
};

// A trigger word adds its two counter-accounts once, when some candidate so
// far is of the needed class.
struct CounterRule {
  // Any one of these words in the description is enough to try the rule.
  Words triggers;
  // Compared with the codes of the candidates, not with the accounts of the request.
  std::string_view needs_prefix;
  std::string_view cash_reason;
  std::string_view bank_reason;
};

// The same for both counter-accounts, so on equal sides the stable sort keeps cash, which is added
// first, ahead of bank.
constexpr double kCounterConfidence = 0.7;

// "pembayaran" and "dibayar" contain this word and trigger the rule as well.
constexpr std::string_view kPayTriggers[] = {"bayar"};
constexpr std::string_view kReceiveTriggers[] = {"terima", "masuk"};

constexpr std::array kCounterRules{
    CounterRule{kPayTriggers, chart::kExpenseClass, "Pembayaran dari kas", "Pembayaran dari bank"},
    CounterRule{kReceiveTriggers, chart::kRevenueClass, "Penerimaan ke kas", "Penerimaan ke bank"},
};

// Words that tell on which side an account is likely to stand.
constexpr std::string_view kPaymentWords[] = {"bayar", "pembayaran"};
// Sales words are included because a sale brings money in, which puts cash and bank on the debit
// side.
constexpr std::string_view kReceiptWords[] = {"terima", "masuk", "penjualan", "jual"};
constexpr std::string_view kCapitalWords[] = {"setoran modal", "tambah modal", "modal awal"};
constexpr std::string_view kWithdrawalWords[] = {"prive", "ambil pribadi", "penarikan"};
constexpr std::string_view kPurchaseWords[] = {"beli", "pembelian", "bahan"};

// The share of description words that must be exceeded; a score of exactly this value is dropped.
constexpr double kSimilarityThreshold = 0.3;
// Scales a score of at most 1 down to a confidence of at most 0.7, so a name match never outranks
// a keyword rule on confidence.
constexpr double kSimilarityWeight = 0.7;
constexpr std::string_view kSimilarityReason = "Kemiripan nama akun";
// Applied after sorting, so the entries that sort last are the ones cut.
constexpr size_t kMaxSuggestions = 5;

// A match before it is tied to real accounts. The views point at constant tables, so candidates
// can be copied freely; the reason becomes an owned string only in the suggestion.
struct Candidate {
  std::string_view code;
  double confidence;
  std::string_view reason;
};

// Worked out once for each description and shared by all candidates. Several flags can hold at
// once; the order of tests in side_of decides between them.
struct SideWords {
  bool payment, receipt, capital, withdrawal, purchase;
};

// Picks the side from the account's group or class and the hints in the description. For a cash
// code, "beli kertas" sets only the purchase flag and gives "kredit", since money leaves. A code
// outside the listed groups and classes gets no side.
std::optional<std::string> side_of(std::string_view code, const SideWords& w) {
  if (code.size() >= 3 && (starts_with(code, chart::kCashGroup) || starts_with(code, chart::kBankGroup))) {
    // The order matters when hints overlap: payment beats receipt and capital, and those beat
    // withdrawal and purchase.
    if (w.payment) return "kredit";
    if (w.receipt || w.capital) return "debit";
    if (w.withdrawal || w.purchase) return "kredit";
    // Without a hint, money could move either way, so no side is claimed and the suggestion sorts
    // after those that have one.
    return std::nullopt;
  }
  if (starts_with(code, chart::kReceivablesGroup) || starts_with(code, chart::kInventoryGroup)) return "debit";
  // Debts stand on the credit side, and paying one reduces it, hence debit.
  if (starts_with(code, chart::kLiabilityClass)) return w.payment ? "debit" : "kredit";
  // Equity grows on the credit side; taking money out reduces it, hence debit.
  if (starts_with(code, chart::kEquityClass)) return w.withdrawal ? "debit" : "kredit";
  if (starts_with(code, chart::kRevenueClass)) return "kredit";
  if (starts_with(code, chart::kExpenseClass)) return "debit";
  return std::nullopt;
}

// Decodes one code point's length; a byte that begins no valid sequence counts as one.
size_t step(std::string_view text, size_t i) {
  // The length must never come back as 0, or the loop in split_words would stand still on an
  // invalid byte.
  const size_t length = utf8_sequence_length(text, i);
  return length == 0 ? 1 : length;
}

// The length must be the one step gave for this position, as it decides how many bytes are read.
// An invalid byte arrives with length 1 and, being none of the ASCII spaces, counts as part of a
// word.
bool is_unicode_space(std::string_view text, size_t i, size_t length) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
  if (length == 1) {
    const unsigned char c = b(0);
    // The range runs from tab to carriage return.
    return c == ' ' || (c >= 0x09 && c <= 0x0d);
  }
  // The two-byte spaces are U+0085 (next line) and U+00A0 (no-break space).
  if (length == 2) return (b(0) == 0xc2 && (b(1) == 0x85 || b(1) == 0xa0));
  if (length == 3) {
    // Puts the code point together from 4, 6 and 6 payload bits: the bytes e3 80 80 give 3 << 12,
    // which is 0x3000, the ideographic space.
    const char32_t cp = ((b(0) & 0x0fu) << 12) | ((b(1) & 0x3fu) << 6) | (b(2) & 0x3fu);
    return cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200a) || cp == 0x2028 || cp == 0x2029 || cp == 0x202f ||
           cp == 0x205f || cp == 0x3000;
  }
  // Unicode has no white space that takes four bytes.
  return false;
}

// Returns views into the text, so the caller must keep the string alive and unchanged while it
// uses them. Runs of spaces, and spaces at either end, yield no empty words.
std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  // npos means that no word is open; otherwise this is the byte where the current word began.
  size_t start = std::string_view::npos;
  for (size_t i = 0; i < text.size();) {
    const size_t length = step(text, i);
    if (is_unicode_space(text, i, length)) {
      if (start != std::string_view::npos) words.push_back(text.substr(start, i - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = i;
    }
    i += length;
  }
  // A word that runs to the end of the text has no space after it to close it.
  if (start != std::string_view::npos) words.push_back(text.substr(start));
  return words;
}

// Gives the share of description words, from 0 to 1, that have a counterpart in the account name.
// The description must come in lower case; only the name is lowered here. "bayar sewa toko"
// against "Beban Sewa" matches one word of three, 0.33, which is over the threshold.
double name_similarity(const std::vector<std::string_view>& description_words, std::string_view name) {
  const std::string lowered = utf8_to_lower(name);
  const auto name_words = split_words(lowered);
  // Also keeps the division below from having a zero divisor.
  if (description_words.empty() || name_words.empty()) return 0;
  size_t matched = 0;
  for (auto word : description_words) {
    // Words under three bytes would be found inside too many others; they can't match but still
    // count in the divisor, so they lower the score.
    if (word.size() < 3) continue;
    const bool shared = std::any_of(name_words.begin(), name_words.end(), [&](std::string_view n) {
      // Either word may hold the other, so "sewa" and "sewaan" match whichever side each is on.
      return contains(n, word) || contains(word, n);
    });
    if (shared) ++matched;
  }
  return static_cast<double>(matched) / static_cast<double>(description_words.size());
}

// Gives the sort order: debit, then kredit, then accounts without a side.
int side_rank(const std::optional<std::string>& position) {
  if (position == "debit") return 0;
  if (position == "kredit") return 1;
  return 2;
}

}  // namespace

// Derives margin and net once, picks the first keyword group that matches, and lets that group's
// function write the text, so the figures agree between the answers that show them.
AdvisorAnswer StubProvider::answer_question(const AdvisorContext& context) const {
  const std::string question = utf8_to_lower(context.question);
  // Without revenue a margin has no meaning; 0 avoids the division and is what the texts then
  // show.
  const double margin = context.revenue > 0 ? (context.revenue - context.expense) / context.revenue * 100 : 0;
  const double net = context.revenue - context.expense;
  std::string message;
  const auto group = std::find_if(kQuestionGroups.begin(), kQuestionGroups.end(),
                                  [&](const KeywordGroup& g) { return contains_any(question, g.keywords); });
  if (group == kQuestionGroups.end()) {
    message = summary_answer(context, net);
  } else {
    switch (group->topic) {
      case Topic::revenue: message = revenue_answer(context, margin); break;
      case Topic::expenses: message = expenses_answer(context); break;
      case Topic::cash: message = cash_answer(context); break;
      case Topic::profit: message = profit_answer(context, margin, net); break;
      case Topic::tax: message = tax_answer(context); break;
      case Topic::receivables: message = receivables_answer(context); break;
    }
  }
  return {std::move(message), {"data lokal"}};
}

// Collects highlights in a fixed order, cash, then result, then number of entries, and writes the
// narrative from the same figures.
InsightResult StubProvider::generate_insight(const InsightContext& context) const {
  // Leaves before any figure is judged; otherwise an empty ledger would be told that its margin is
  // thin.
  if (context.entry_count == 0) {
    return {"Belum ada transaksi tercatat. Mulai catat jurnal atau buat faktur untuk mendapatkan insight.",
            {"Buat transaksi pertama Anda"}};
  }
  InsightResult result;
  const double margin = context.revenue > 0 ? context.net / context.revenue * 100 : 0;
  // With an expense of 10 million the warning starts below 3 million in cash. The comparison is
  // strict, so zero cash with zero expense gives no warning.
  if (0.3 * context.expense > context.cash) {
    result.highlights.push_back("⚠️ Kas rendah — kurang dari 30% beban bulanan");
  }
  // Exactly one of these three is added. The loss comes first because a negative margin would also
  // pass the test for a thin one.
  if (context.net < 0) {
    result.highlights.push_back("🚨 Usaha mengalami kerugian periode ini");
  } else if (margin < 10) {
    result.highlights.push_back("⚠️ Margin laba tipis (<10%)");
  } else {
    result.highlights.push_back("✅ Laba bersih Rp " + format_advisor_amount(context.net) + " (margin " +
                                format_fixed(margin, 0) + "%)");
  }
  // Means one to four entries in practice, as zero has already returned.
  if (context.entry_count < 5) {
    result.highlights.push_back("📝 Transaksi masih sedikit — pastikan semua sudah dicatat");
  }
  result.narrative = insight_narrative(context);
  return result;
}

// The checks are independent, so one period can yield several issues; their order here is the
// order returned, and an empty list means none was raised.
std::vector<ValidationIssue> StubProvider::validate_period(const ValidationContext& context) const {
  std::vector<ValidationIssue> issues;
  const double difference = std::fabs(context.total_debit - context.total_credit);
  // Sums of doubles can differ by a tiny remainder, so the totals are not compared for plain
  // equality.
  if (differ_to_the_sen(difference, 0)) {
    issues.push_back({"imbalance", "Neraca tidak seimbang — selisih Rp " + format_advisor_amount(difference), "danger",
                      "Periksa semua jurnal pada periode ini. Setiap entri harus memiliki total debit = kredit."});
  }
  if (context.entry_count == 0) {
    issues.push_back({"no-entries", "Tidak ada jurnal pada periode ini", "warning",
                      "Pastikan semua transaksi sudah dicatat sebelum menutup periode."});
  }
  if (!context.large_debits.empty()) {
    issues.push_back({"large-txn",
                      std::to_string(context.large_debits.size()) + " transaksi dengan jumlah sangat besar terdeteksi",
                      "warning", "Verifikasi transaksi besar untuk memastikan bukan kesalahan input."});
  }
  // Zero entries are left out because "no-entries" already reports them.
  if (context.entry_count == 1 || context.entry_count == 2) {
    issues.push_back({"low-entries",
                      "Hanya " + std::to_string(context.entry_count) +
                          " jurnal dicatat pada periode ini — mungkin ada yang terlewat",
                      "info", "Pastikan beban rutin (gaji, sewa, listrik) sudah dicatat."});
  }
  return issues;
}

// Works in stages: keyword rules give candidate codes, counter rules add cash and bank, each
// candidate is matched to the caller's accounts, name similarity fills in, and the list is sorted
// and cut. For "bayar listrik" the electricity rule fires first; if its code lies in
// kExpenseClass, "bayar" then adds cash and bank on the credit side.
std::vector<AccountSuggestion> StubProvider::suggest_accounts(const SuggestionRequest& request) const {
  const std::string d = utf8_to_lower(request.description);

  std::vector<Candidate> candidates;
  for (const auto& rule : kKeywordRules) {
    if (contains_any(d, rule.keywords)) candidates.push_back({rule.code, rule.confidence, rule.reason});
  }
  for (const auto& rule : kCounterRules) {
    if (!contains_any(d, rule.triggers)) continue;
    // Must run after the keyword rules, since it looks at the candidates they left. A trigger word
    // alone adds nothing.
    const bool has_class = std::any_of(candidates.begin(), candidates.end(), [&](const Candidate& c) {
      return c.code.size() >= 2 && starts_with(c.code, rule.needs_prefix);
    });
    if (has_class) {
      candidates.push_back({chart::kCash, kCounterConfidence, rule.cash_reason});
      candidates.push_back({chart::kBank, kCounterConfidence, rule.bank_reason});
    }
  }

  const SideWords sides{contains_any(d, kPaymentWords), contains_any(d, kReceiptWords),
                        contains_any(d, kCapitalWords), contains_any(d, kWithdrawalWords),
                        contains_any(d, kPurchaseWords)};

  std::vector<AccountSuggestion> suggestions;
  for (const auto& candidate : candidates) {
    const auto position = side_of(candidate.code, sides);
    for (const auto& account : request.accounts) {
      // An account is added for each candidate whose code begins its own, so it can appear again
      // with another reason; a candidate with no such account yields nothing.
      if (!starts_with(account.code, candidate.code)) continue;
      suggestions.push_back({account.id, account.code, account.name, candidate.confidence,
                             std::string(candidate.reason), position});
    }
  }

  // The words are views into d, which therefore has to stay unchanged until the loop ends.
  const auto description_words = split_words(d);
  for (const auto& account : request.accounts) {
    const double score = name_similarity(description_words, account.name);
    if (!(score > kSimilarityThreshold)) continue;
    // Keeps an account that a rule already found with its higher confidence and its side. Accounts
    // added by this loop are seen too, so a repeated id is added here only once.
    const bool known = std::any_of(suggestions.begin(), suggestions.end(),
                                   [&](const AccountSuggestion& s) { return s.account_id == account.id; });
    if (!known) {
      suggestions.push_back({account.id, account.code, account.name, score * kSimilarityWeight,
                             std::string(kSimilarityReason), std::nullopt});
    }
  }

  // The side weighs more than confidence: a debit entry at 0.7 comes before a kredit entry at
  // 0.92. Being stable, the sort leaves equals in the order they were added, which is the order of
  // the rules and then of the request's accounts.
  std::stable_sort(suggestions.begin(), suggestions.end(), [](const AccountSuggestion& a, const AccountSuggestion& b) {
    const int ra = side_rank(a.position);
    const int rb = side_rank(b.position);
    if (ra != rb) return ra < rb;
    return a.confidence > b.confidence;
  });
  if (suggestions.size() > kMaxSuggestions) suggestions.resize(kMaxSuggestions);
  return suggestions;
}

}  // namespace bukira::ai
