/*
 * Pins down the exact Indonesian texts, figures and ids the advisor gives, from the local stub and
 * from the cloud provider that answers without a server. Small builders turn a few numbers into
 * the contexts a provider takes, and others cut a reply down to what is compared: its first line,
 * its last line, a list of ids or one text for each suggestion. Topic and threshold tests go
 * through ask, which sets the question and returns the message. No state passes from one test to
 * another.
 */
#include "ai/provider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace bukira::ai {
namespace {

// ---------------------------------------------------------------------------
// Amount and number texts

TEST(FormatAdvisorAmount, WholeRupiahGroupedWithPoints) {
  // The fraction is dropped, not rounded: 999.99 gives 999. The sign comes from the amount itself,
  // so -0.4 reads -0, while negative zero, which is not below zero, reads 0. NaN counts as 0.
  // Beyond the 64-bit range the digits stop at the largest integer and the sign is put before
  // them, so the negative end is one short of the smallest integer.
  const struct {
    double amount;
    const char* text;
  } cases[] = {
      {1234567.89, "1.234.567"}, {999.99, "999"},          {1000, "1.000"},
      {-2500000, "-2.500.000"},  {-0.4, "-0"},             {0, "0"},
      {-0.0, "0"},               {-1500000, "-1.500.000"}, {std::nan(""), "0"},
      {1e300, "9.223.372.036.854.775.807"},                {-1e300, "-9.223.372.036.854.775.807"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_advisor_amount(c.amount), c.text) << c.amount;
}

// 0.5, 2.5 and 3.5 are exact in binary and so are real ties, going to the even neighbours 0, 2 and
// 4. No grouping points are put in, unlike in amounts.
TEST(FormatFixed, RoundsToNearestWithTiesToEven) {
  EXPECT_EQ(format_fixed(0.0, 1), "0.0");
  EXPECT_EQ(format_fixed(12.345, 1), "12.3");
  EXPECT_EQ(format_fixed(-66.66, 1), "-66.7");
  EXPECT_EQ(format_fixed(0.5, 0), "0");
  EXPECT_EQ(format_fixed(2.5, 0), "2");
  EXPECT_EQ(format_fixed(3.5, 0), "4");
  EXPECT_EQ(format_fixed(1234567.0, 0), "1234567");
}

// ---------------------------------------------------------------------------
// Answers to questions

AdvisorContext books(double revenue, double expense, double cash = 0, double receivables = 0, double payables = 0,
                     int64_t entries = 0) {
  // Filled by position, with the question left blank for ask to set. Five doubles stand side by
  // side, so two of them swapped would still compile.
  return {"", "Toko Maju", revenue, expense, cash, receivables, payables, entries};
}

std::string ask(const std::string& question, AdvisorContext context) {
  context.question = question;
  return StubProvider().answer_question(context).message;
}

// The first line names the group that answered.
std::string topic_of(const std::string& message) { return message.substr(0, message.find('\n')); }

TEST(StubAnswer, KeywordGroupsAreTriedInOrderOnTheLowerCasedQuestion) {
  // A question can match several groups, and the earlier one wins: "biaya kas" is answered as an
  // expense question, not a cash one. Words are also found inside longer ones, so "kasir" counts
  // as "kas". A question that matches no group, an empty one included, gets the summary.
  const struct {
    const char* question;
    const char* heading;
  } cases[] = {
      {"Berapa pendapatan dan beban bulan ini?", "📊 **Analisis Pendapatan Toko Maju**"},
      {"biaya kas", "📊 **Analisis Beban Toko Maju**"},
      {"Posisi KAS?", "💰 **Posisi Kas Toko Maju**"},
      {"kasir baru", "💰 **Posisi Kas Toko Maju**"},
      {"Apakah laba saya sehat?", "📈 **Laba Rugi Toko Maju**"},
      {"Berapa PPh saya?", "🧾 **Estimasi Pajak Toko Maju**"},
      {"siapa yang belum ditagih", "📋 **Piutang Toko Maju**"},
      {"halo", "📊 **Ringkasan Keuangan Toko Maju**"},
      {"", "📊 **Ringkasan Keuangan Toko Maju**"},
      {"ÜBERSICHT 😀 مرحبا 你好", "📊 **Ringkasan Keuangan Toko Maju**"},
      {"PENDAPATAN", "📊 **Analisis Pendapatan Toko Maju**"},
  };
  for (const auto& c : cases) EXPECT_EQ(topic_of(ask(c.question, books(0, 0))), c.heading) << c.question;
}

TEST(StubAnswer, SummaryOfAnEmptyBook) {
  const auto answer = StubProvider().answer_question({"halo", "Toko Maju", 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(answer.message,
            "📊 **Ringkasan Keuangan Toko Maju**\n\n• Pendapatan: Rp 0\n• Beban: Rp 0\n• Laba: Rp 0\n• Kas: Rp 0\n"
            "• Piutang: Rp 0\n• Utang: Rp 0\n• 0 transaksi tercatat\n\nTanyakan hal spesifik seperti: \"Bagaimana "
            "posisi kas?\", \"Berapa pajak bulan ini?\", atau \"Apakah laba saya sehat?\"");
  EXPECT_EQ(answer.data_references, std::vector<std::string>{"data lokal"});
}

TEST(StubAnswer, TemplatesCarryTheFiguresAndTheAssessment) {
  // Without revenue the margin is given as 0.0% instead of dividing by zero, and so falls in the
  // lowest class.
  EXPECT_EQ(ask("pendapatan", books(0, 0)),
            "📊 **Analisis Pendapatan Toko Maju**\n\nTotal pendapatan: Rp 0\n\nMargin laba: 0.0%\n\n⚠️ Margin laba "
            "rendah. Pertimbangkan menaikkan harga atau menekan biaya.");
  EXPECT_EQ(ask("beban", books(1000000, 750000)),
            "📊 **Analisis Beban Toko Maju**\n\nTotal beban: Rp 750.000\nRasio beban terhadap pendapatan: 75.0%\n\n⚠️ "
            "Beban relatif tinggi. Identifikasi pos yang bisa ditekan.");
  // The runway is cash over a twelfth of the expense: 1,200,000 / 12 = 100,000 a month, and
  // -500,000 / 100,000 = -5.0. Overdrawn cash keeps its sign in both figures.
  EXPECT_EQ(ask("kas", books(0, 1200000, -500000, 10, 20)),
            "💰 **Posisi Kas Toko Maju**\n\nKas tersedia: Rp -500.000\nPiutang belum terima: Rp 10\nUtang harus "
            "bayar: Rp 20\n\nRunway: ~-5.0 bulan\n\n🚨 Kas rendah! Segera tagih piutang dan tunda pengeluaran "
            "non-esensial.");
  EXPECT_EQ(ask("laba", books(1000000, 2500000)),
            "📈 **Laba Rugi Toko Maju**\n\nPendapatan: Rp 1.000.000\nBeban: Rp 2.500.000\n**Laba bersih: Rp "
            "-1.500.000**\n\nMargin: -150.0%\n\n🚨 Usaha merugi. Evaluasi segera: apakah karena bulan awal operasi "
            "atau ada masalah struktural?");
  // Half a percent of 12,345,678 is 61,728.39, and the amount text drops the fraction.
  EXPECT_EQ(ask("pajak", books(12345678, 0)),
            "🧾 **Estimasi Pajak Toko Maju**\n\nOmzet: Rp 12.345.678\nPPh Final 0,5%: Rp 61.728\n\nPajak ini dibayar "
            "setiap bulan paling lambat tanggal 15 bulan berikutnya.\n\nUMKM dengan omzet < Rp 500 juta/tahun "
            "dikenai tarif final 0,5% dari omzet bruto (PP 55/2022).");
  EXPECT_EQ(ask("piutang", books(0, 0, 1000, 500)),
            "📋 **Piutang Toko Maju**\n\nTotal piutang belum dibayar: Rp 500\n\nPiutang dalam proporsi wajar "
            "terhadap kas.");
}

// The assessment is the message's last line.
std::string assessment(const std::string& message) { return message.substr(message.rfind('\n') + 1); }

TEST(StubAnswer, AssessmentThresholds) {
  // The rows sit on the limits and just past them. Margin: 9% is low, 10% and 30% are moderate,
  // 31% is healthy. Expense ratio: 70% is fine, 90% high, 91% very high. Without revenue the ratio
  // counts as fine, even with an expense of 500. The profit answer judges the margin on a scale of
  // its own: 0% is very thin, 5% already profitable.
  const struct {
    const char* question;
    AdvisorContext context;
    const char* expected;
  } cases[] = {
      {"pendapatan", books(100, 90), "Margin laba moderat. Masih ada ruang untuk optimasi."},
      {"pendapatan", books(100, 70), "Margin laba moderat. Masih ada ruang untuk optimasi."},
      {"pendapatan", books(100, 69), "✅ Margin laba sehat. Pertahankan strategi ini."},
      {"pendapatan", books(100, 91), "⚠️ Margin laba rendah. Pertimbangkan menaikkan harga atau menekan biaya."},
      {"beban", books(100, 90), "⚠️ Beban relatif tinggi. Identifikasi pos yang bisa ditekan."},
      {"beban", books(100, 91), "⚠️ Beban sangat tinggi, hampir menyamai pendapatan. Perlu evaluasi mendesak."},
      {"beban", books(100, 70), "✅ Rasio beban masih wajar."},
      {"beban", books(0, 500), "✅ Rasio beban masih wajar."},
      {"kas", books(0, 1200, 200), "⚠️ Kas cukup untuk beberapa bulan. Monitor ketat."},  // runway exactly 2
      {"kas", books(0, 1200, 400), "✅ Posisi kas sehat."},                                // exactly 4
      {"kas", books(0, 0, -1000), "✅ Posisi kas sehat."},                                 // no expense: 99
      {"laba", books(0, 0), "⚠️ Laba sangat tipis. Satu pengeluaran tak terduga bisa bikin rugi."},
      {"laba", books(100, 95), "✅ Usaha menguntungkan."},
      {"piutang", books(0, 0, 1000, 500), "Piutang dalam proporsi wajar terhadap kas."},  // exactly half
      {"piutang", books(0, 0, 1000, 501), "⚠️ Piutang besar dibanding kas. Prioritaskan penagihan."},
  };
  for (const auto& c : cases) EXPECT_EQ(assessment(ask(c.question, c.context)), c.expected) << c.question;
  // With no expense there is no monthly rate to divide by, so the runway is a fixed 99.0. That is
  // also why the row with -1000 in cash gets the healthy text.
  EXPECT_NE(ask("kas", books(0, 0, 5)).find("Runway: ~99.0 bulan"), std::string::npos);
}

TEST(StubAnswer, VeryLongQuestionStillAnswers) {
  const std::string question(100000, 'x');
  EXPECT_EQ(topic_of(ask(question, books(0, 0))), "📊 **Ringkasan Keuangan Toko Maju**");
  // The keyword stands behind 100,000 other characters and begins with a capital, so the whole
  // question has to be lower-cased and searched, not just its start.
  EXPECT_EQ(topic_of(ask(question + "Omzet", books(0, 0))), "📊 **Analisis Pendapatan Toko Maju**");
}

TEST(CloudProvider, AnswersThatTheServerIsNotConnected) {
  const auto provider = new_cloud_provider("https://api.example.test//");
  EXPECT_EQ(provider->base_url(), "https://api.example.test");
  const auto answer = provider->answer_question(books(1, 2));
  EXPECT_EQ(answer.message,
            "[Server belum terhubung]\n\nPastikan server berjalan di: https://api.example.test\n\nSet KESTRO_API_URL "
            "untuk mengkonfigurasi.");
  EXPECT_TRUE(answer.data_references.empty());
  EXPECT_EQ(new_cloud_provider("/")->base_url(), "");
  EXPECT_EQ(new_cloud_provider("http://a//b/")->base_url(), "http://a//b");
  EXPECT_EQ(provider->generate_insight({}).narrative, "[Menunggu koneksi ke server AI]");
  EXPECT_TRUE(provider->generate_insight({}).highlights.empty());
  EXPECT_TRUE(provider->validate_period({}).empty());
  EXPECT_TRUE(provider->suggest_accounts({"bayar listrik", {{"a", "5-1002", "Beban Listrik", "expense"}}}).empty());
  EXPECT_FALSE(provider->read_document({"/x.jpg", "image/jpeg"}));
  EXPECT_EQ(provider->name(), "Cloud (Bukira Server)");
  EXPECT_EQ(StubProvider().name(), "Lokal (Offline)");
}

// ---------------------------------------------------------------------------
// Monthly insight

InsightContext month(double revenue, double expense, double cash, int64_t entries) {
  return {"Toko Maju", "March 2025", revenue, expense, revenue - expense, cash, entries};
}

TEST(StubInsight, NoEntriesThisMonth) {
  // The entry count decides this answer, not the zero amounts: the row of zeros with 3 entries in
  // the next test gets ordinary highlights.
  const auto result = StubProvider().generate_insight(month(0, 0, 0, 0));
  EXPECT_EQ(result.narrative,
            "Belum ada transaksi tercatat. Mulai catat jurnal atau buat faktur untuk mendapatkan insight.");
  EXPECT_EQ(result.highlights, std::vector<std::string>{"Buat transaksi pertama Anda"});
}

TEST(StubInsight, NarrativeAndHighlights) {
  // Cash is low below 0.3 of the expense: 270,000 against 900,000 is exactly on the limit and
  // passes, 299,999 against 1,000,000 does not, and 0 is not below 0. A margin of 10% is good and
  // one of 0% thin, which is also what zero revenue counts as. Four entries are few, five are not.
  // A loss gets its own warning without the one for a thin margin.
  const struct {
    InsightContext context;
    std::vector<std::string> highlights;
  } cases[] = {
      {month(1000000, 400000, 5000000, 12), {"✅ Laba bersih Rp 600.000 (margin 60%)"}},
      {month(1000000, 900000, 270000, 5), {"✅ Laba bersih Rp 100.000 (margin 10%)"}},  // cash exactly 0.3x
      {month(1000000, 1000000, 299999, 4),
       {"⚠️ Kas rendah — kurang dari 30% beban bulanan", "⚠️ Margin laba tipis (<10%)",
        "📝 Transaksi masih sedikit — pastikan semua sudah dicatat"}},
      {month(100, 400, 1000, 7), {"🚨 Usaha mengalami kerugian periode ini"}},
      {month(0, 0, 0, 3), {"⚠️ Margin laba tipis (<10%)", "📝 Transaksi masih sedikit — pastikan semua sudah dicatat"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StubProvider().generate_insight(c.context).highlights, c.highlights) << c.context.revenue;
  }
  // A loss is put in words and its size written without a minus: 100 - 1,500,400 reads "rugi
  // bersih Rp 1.500.300". Cash has no such wording and keeps its sign.
  EXPECT_EQ(StubProvider().generate_insight(month(100, 1500400, 2500, 7)).narrative,
            "Toko Maju mencatat 7 transaksi pada March 2025. Pendapatan Rp 100, beban Rp 1.500.400, rugi bersih Rp "
            "1.500.300. Kas saat ini Rp 2.500.");
  EXPECT_EQ(StubProvider().generate_insight(month(2000000, 500000, -1000, 7)).narrative,
            "Toko Maju mencatat 7 transaksi pada March 2025. Pendapatan Rp 2.000.000, beban Rp 500.000, laba bersih "
            "Rp 1.500.000. Kas saat ini Rp -1.000.");
}

// ---------------------------------------------------------------------------
// Period validation

std::vector<std::string> ids(const std::vector<ValidationIssue>& issues) {
  std::vector<std::string> out;
  for (const auto& i : issues) out.push_back(i.id);
  return out;
}

TEST(StubValidation, ChecksInOrder) {
  const StubProvider stub;
  // After two texts come the large transactions, the entry count, and the two totals to compare.
  // No entries at all gives "no-entries" alone, without "low-entries" beside it.
  EXPECT_EQ(ids(stub.validate_period({"a", "b", {}, 0, 0, 0})), std::vector<std::string>{"no-entries"});
  // Apart by a sen is apart; binary arithmetic's rest is not.
  EXPECT_EQ(ids(stub.validate_period({"a", "b", {}, 3, 0.01, 0})), std::vector<std::string>{"imbalance"});
  // The sum is 0.30000000000000004 in binary, so comparing with == would report books that
  // balance. The tolerance has to stay below the 0.01 of the case before.
  EXPECT_EQ(ids(stub.validate_period({"a", "b", {}, 3, 0.1 + 0.2, 0.3})), std::vector<std::string>{});
  EXPECT_EQ(ids(stub.validate_period({"a", "b", {"x"}, 2, 100.5, 100})),
            (std::vector<std::string>{"imbalance", "large-txn", "low-entries"}));

  // Large transactions are counted as listed, so "x" given twice makes 2.
  const auto issues = stub.validate_period({"a", "b", {"x", "x"}, 1, 1234567.8, 0});
  ASSERT_EQ(issues.size(), 3u);
  EXPECT_EQ(issues[0].description, "Neraca tidak seimbang — selisih Rp 1.234.567");
  EXPECT_EQ(issues[0].severity, "danger");
  EXPECT_EQ(issues[0].recommendation,
            "Periksa semua jurnal pada periode ini. Setiap entri harus memiliki total debit = kredit.");
  EXPECT_EQ(issues[1].description, "2 transaksi dengan jumlah sangat besar terdeteksi");
  EXPECT_EQ(issues[1].severity, "warning");
  EXPECT_EQ(issues[2].description, "Hanya 1 jurnal dicatat pada periode ini — mungkin ada yang terlewat");
  EXPECT_EQ(issues[2].severity, "info");
  EXPECT_EQ(issues[2].recommendation, "Pastikan beban rutin (gaji, sewa, listrik) sudah dicatat.");
  // A difference of 0.5 is reported although its text is cut to 0, and it comes first even when
  // there are no entries.
  EXPECT_EQ(stub.validate_period({"a", "b", {}, 0, 0.5, 0})[0].description, "Neraca tidak seimbang — selisih Rp 0");
}

// ---------------------------------------------------------------------------
// Account suggestions

// The chart every new organisation receives, in chart order.
std::vector<AccountRow> default_chart() {
  const std::pair<const char*, const char*> chart[] = {
      {"1-1000", "Kas"},          {"1-2000", "Bank"},          {"1-3000", "Piutang Usaha"},
      {"1-4000", "Persediaan"},   {"1-5000", "Perlengkapan"},  {"1-6000", "Aset Hak Guna"},
      {"1-7000", "Aset Tetap"},   {"2-1000", "Utang Usaha"},   {"2-2000", "Utang Bank"},
      {"3-1000", "Modal Pemilik"}, {"3-2000", "Laba Ditahan"}, {"4-1000", "Pendapatan Usaha"},
      {"4-2000", "Pendapatan Lainnya"}, {"5-1000", "Beban Gaji"}, {"5-1001", "Beban Sewa"},
      {"5-1002", "Beban Listrik"}, {"5-1003", "Beban Perlengkapan"}, {"5-1004", "Beban Transportasi"},
      {"5-1005", "Beban Telepon & Internet"}, {"5-2000", "Harga Pokok Penjualan"},
  };
  std::vector<AccountRow> rows;
  for (const auto& [code, name] : chart) rows.push_back({std::string("id-") + code, code, name, ""});
  return rows;
}

// "code confidence reasoning side" per suggestion, confidence to three places.
std::vector<std::string> suggest(const std::string& description, std::vector<AccountRow> accounts = default_chart()) {
  std::vector<std::string> out;
  // The order is kept and so is part of each expectation; a missing reasoning or side shows as
  // "-".
  for (const auto& s : StubProvider().suggest_accounts({description, std::move(accounts)})) {
    out.push_back(s.account_code + " " + format_fixed(s.confidence, 3) + " " + s.reasoning.value_or("-") + " " +
                  s.position.value_or("-"));
  }
  return out;
}

using Lines = std::vector<std::string>;

TEST(StubSuggestions, WorkedExamplesOnTheDefaultChart) {
  // Matches by rule come before matches by name, and the list is not sorted by confidence: "uang
  // masuk penjualan" has 0.700 twice ahead of 0.900. A name match scores 0.7 times the share of
  // the description's words it covers: one of one gives 0.700, one of two 0.350, one of three
  // 0.233. It does not repeat an account a rule gave, though two rules may give the same one, as
  // 1-1000 for "bayar gaji kas". "beban" fits six accounts of the chart but the list stops at
  // five.
  const struct {
    const char* description;
    Lines expected;
  } cases[] = {
      {"bayar listrik",
       {"5-1002 0.920 Beban listrik/air debit", "1-1000 0.700 Pembayaran dari kas kredit",
        "1-2000 0.700 Pembayaran dari bank kredit"}},
      {"Penjualan tunai",
       {"1-1000 0.850 Kas debit", "4-1000 0.900 Pendapatan usaha kredit", "5-2000 0.350 Kemiripan nama akun -"}},
      {"uang masuk penjualan",
       {"1-1000 0.700 Penerimaan ke kas debit", "1-2000 0.700 Penerimaan ke bank debit",
        "4-1000 0.900 Pendapatan usaha kredit", "5-2000 0.233 Kemiripan nama akun -"}},
      {"terima pembayaran penjualan",
       {"4-1000 0.900 Pendapatan usaha kredit", "1-1000 0.700 Penerimaan ke kas kredit",
        "1-2000 0.700 Penerimaan ke bank kredit", "5-2000 0.233 Kemiripan nama akun -"}},
      {"terima pembayaran dari pelanggan", {}},
      {"bayar cicilan pinjaman bank",
       {"2-2000 0.880 Utang bank/pinjaman debit", "1-2000 0.850 Bank kredit"}},
      {"ambil pribadi", {"3-1000 0.880 Prive/penarikan pemilik debit"}},
      {"setoran modal awal", {"3-1000 0.880 Modal pemilik kredit"}},
      {"transfer", {"1-2000 0.850 Bank -"}},
      {"ongkir total", {"5-1004 0.920 Beban transportasi/pengiriman debit"}},
      {"kirim j&t",
       {"5-1004 0.920 Beban transportasi/pengiriman debit", "5-1005 0.350 Kemiripan nama akun -"}},
      {"bayar gaji kas",
       {"5-1000 0.920 Beban gaji/upah karyawan debit", "1-1000 0.850 Kas kredit",
        "1-1000 0.700 Pembayaran dari kas kredit", "1-2000 0.700 Pembayaran dari bank kredit"}},
      {"beban",
       {"5-1000 0.700 Kemiripan nama akun -", "5-1001 0.700 Kemiripan nama akun -",
        "5-1002 0.700 Kemiripan nama akun -", "5-1003 0.700 Kemiripan nama akun -",
        "5-1004 0.700 Kemiripan nama akun -"}},
      {"", {}},
      {"a b c", {}},
      {"BAYAR LISTRIK",
       {"5-1002 0.920 Beban listrik/air debit", "1-1000 0.700 Pembayaran dari kas kredit",
        "1-2000 0.700 Pembayaran dari bank kredit"}},
  };
  // The side follows from the other words: Kas is a debit for "Penjualan tunai" and a credit for
  // "bayar gaji kas", while "transfer" alone settles neither.
  for (const auto& c : cases) EXPECT_EQ(suggest(c.description), c.expected) << c.description;
}

TEST(StubSuggestions, EveryAccountUnderARuleCodeIsSuggested) {
  auto accounts = default_chart();
  // "Lembur Malam" shares no word with "gaji", so only its code, which begins with 5-1000, can
  // bring it in. 5-1001 does not begin so and stays out.
  accounts.push_back({"id-5-10001", "5-10001", "Lembur Malam", ""});
  EXPECT_EQ(suggest("gaji", accounts),
            (Lines{"5-1000 0.920 Beban gaji/upah karyawan debit", "5-10001 0.920 Beban gaji/upah karyawan debit"}));
}

TEST(StubSuggestions, SimilarityMustExceedThreeTenths) {
  // Three of ten words share a name word: exactly 0.3 adds nothing.
  const std::vector<AccountRow> accounts{{"x", "9-0000", "alpha beta gamma", ""}};
  EXPECT_EQ(suggest("alpha beta gamma q w e r t y u", accounts), Lines{});
  // One word fewer makes the share 3 / 9 = 0.333, over the limit, and 0.7 times that is 0.233.
  EXPECT_EQ(suggest("alpha beta gamma q w e r t y", accounts), Lines{"9-0000 0.233 Kemiripan nama akun -"});
  // Words split at any Unicode white space; case folding reaches beyond ASCII.
  EXPECT_EQ(suggest("ÇAY\u00a0ÇAY", {{"x", "9-0000", "Çay", ""}}), Lines{"9-0000 0.700 Kemiripan nama akun -"});
}

}  // namespace
}  // namespace bukira::ai
