/*
 * Exercises the advisor commands end to end: a test posts journal entries, invoices and bank rows
 * into its own report book, calls a command by name and compares the reply. The clock is pinned,
 * to 15 March 2025 unless a test passes another time, because the insight figures depend on the
 * current month. Data stays in the book for the length of a test, so later calls see what earlier
 * steps added. Switching to the cloud provider lasts for the rest of the test as well, so a test
 * that needs both providers asks the local one first.
 */
#include "commands/advisor/ai.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/clock.h"
#include "reply/json.h"
#include "support/report_book.h"

namespace bukira {
namespace {

using command::Json;

// The customer row is added in the constructor because invoice() stores a fixed contact id, which
// has to exist before a test body inserts its first invoice.
struct Books : testing::ReportBook {
  explicit Books(const char* now = "2025-03-15T10:00:00") : ReportBook(now) { add_contact_row("Pelanggan"); }

  // Returns the id of the new entry, which is what unpost() takes when a test wants a draft.
  std::string entry(const std::string& date, const std::string& description,
                    const std::vector<testing::BookLine>& lines) {
    // post() wants the lines before the description, the reverse of this helper's order.
    return post(date, lines, description);
  }
  // A cash sale and a cash expense.
  void sale(const std::string& date, double amount) { entry(date, "Penjualan", {{"1-1000", amount, 0}, {"4-1000", 0, amount}}); }
  // Credits cash with the same amount, so an expense lowers the cash figure as well as the profit.
  void expense(const std::string& date, const std::string& code, double amount) {
    entry(date, "Beban", {{code, amount, 0}, {"1-1000", 0, amount}});
  }
  // The id doubles as the invoice number and the due date as the invoice date, so ids must differ
  // within a test. The status is stored as given; a total of 1000 is enough because the tests look
  // at how many invoices are overdue, not at their amounts.
  void invoice(const std::string& id, const std::string& due, const std::string& status) {
    sql("INSERT INTO invoices (id, organization_id, invoice_number, contact_id, date, due_date, status, total_amount, "
        "created_at, updated_at) VALUES (?1, ?2, ?1, 'c-1', ?3, ?3, ?4, 1000, 'now', 'now')",
        id, org, due, status);
  }
  // Replaces the provider held in the app's state, so each later command of this test runs against
  // the cloud one. The address ends in a slash on purpose: the reply is expected to show it
  // without.
  void use_cloud() { app.state().ai->provider = ai::new_cloud_provider("https://api.example.test/"); }

  Json ask(const std::string& question) { return app.ok("ask_ai_advisor", {{"organizationId", org}, {"question", question}}); }
  Json insight() { return app.ok("get_ai_insight", {{"organizationId", org}}); }
  Json validation(const std::string& start, const std::string& end) {
    return app.ok("get_ai_validation", {{"organizationId", org}, {"periodStart", start}, {"periodEnd", end}});
  }
  Json suggestions(const std::string& description) {
    return app.ok("get_ai_suggestions", {{"organizationId", org}, {"description", description}});
  }
};

// Without a key the items themselves must be strings, as in the highlights; with a key that field
// is read from each object, as with the anomalies. A value of another type makes get() throw,
// which fails the test.
std::vector<std::string> texts(const Json& array, const char* key = nullptr) {
  std::vector<std::string> out;
  for (const auto& item : array) out.push_back(key ? item[key].get<std::string>() : item.get<std::string>());
  return out;
}

// ---------------------------------------------------------------------------
// ask_ai_advisor

TEST(AskAiAdvisor, GreetingOnAnEmptyBookGivesTheSummary) {
  Books b;
  const auto reply = b.app.call("ask_ai_advisor", {{"organizationId", b.org}, {"question", "halo"}});
  ASSERT_TRUE(reply.ok) << reply.text;
  // The whole reply text is compared, so key order and escaping are pinned along with the figures.
  // The last piece needs the delimiter j because the provider's name is followed by a parenthesis
  // and a quote, which would end a plain raw string early.
  EXPECT_EQ(reply.text,
            R"({"message":"📊 **Ringkasan Keuangan Toko Maju**\n\n• Pendapatan: Rp 0\n• Beban: Rp 0\n• Laba: Rp 0\n)"
            R"(• Kas: Rp 0\n• Piutang: Rp 0\n• Utang: Rp 0\n• 0 transaksi tercatat\n\nTanyakan hal spesifik seperti: )"
            R"(\"Bagaimana posisi kas?\", \"Berapa pajak bulan ini?\", atau \"Apakah laba saya sehat?\"",)"
            R"j("data_references":["data lokal"],"ai_available":true,"provider":"Lokal (Offline)"})j");
}

TEST(AskAiAdvisor, AllTimePostedFiguresAndEveryEntryCounted) {
  Books b;
  b.sale("2023-01-05", 2000000);
  b.sale("2025-03-01", 1500000);
  b.expense("2024-06-01", "5-1001", 1500000);
  b.entry("2025-02-01", "Kredit", {{"1-3000", 700000, 0}, {"4-1000", 0, 700000}});
  b.entry("2025-02-02", "Beli kredit", {{"1-4000", 250000, 0}, {"2-1000", 0, 250000}});
  // Unposted: counted as an entry, never in a figure.
  b.unpost(b.entry("2025-03-02", "Draf", {{"1-1000", 999999, 0}, {"4-1000", 0, 999999}}));
  // Revenue is 2000000 + 1500000 + 700000 = 4200000, and less the expense of 1500000 that leaves
  // 2700000. Cash is the two sales less the expense, 2000000. The credit sale and the credit
  // purchase show up as receivable and payable and leave cash alone. The draft makes the sixth
  // entry.
  const std::string figures =
      "• Pendapatan: Rp 4.200.000\n• Beban: Rp 1.500.000\n• Laba: Rp 2.700.000\n• Kas: Rp 2.000.000\n• Piutang: Rp "
      "700.000\n• Utang: Rp 250.000\n• 6 transaksi tercatat";
  const auto message = b.ask("halo")["message"].get<std::string>();
  EXPECT_NE(message.find(figures), std::string::npos) << message;
  // A file without the kept month totals: the same figures from the lines.
  b.sql("DROP TABLE account_month_totals");
  const auto from_lines = b.ask("halo")["message"].get<std::string>();
  EXPECT_NE(from_lines.find(figures), std::string::npos) << from_lines;
}

TEST(AskAiAdvisor, UnknownOrganisationAndOddQuestionsStillAnswer) {
  Books b;
  // An empty question, a very long one and one in several scripts must all be answered, not
  // refused.
  for (const std::string& question : {std::string(), std::string(10000, 'q'), std::string("😀 ПРИБЫЛЬ 利润 LABA")}) {
    const auto reply =
        b.app.call("ask_ai_advisor", {{"organizationId", "tidak-ada"}, {"question", question}});
    ASSERT_TRUE(reply.ok) << reply.text;
    // For an organisation that isn't found the heading ends in this general word, where the
    // greeting test has the organisation's name.
    EXPECT_NE(reply.json()["message"].get<std::string>().find(" Usaha**"), std::string::npos);
  }
  // A missing question is not the same as an empty one: the key is required, and the call fails
  // before the advisor answers.
  EXPECT_EQ(b.app.call("ask_ai_advisor", {{"organizationId", b.org}}).text,
            "invalid args `question` for command `ask_ai_advisor`: command ask_ai_advisor missing required key question");
}

TEST(AskAiAdvisor, CloudProviderAnswersNotConnected) {
  Books b;
  b.use_cloud();
  const auto reply = b.ask("halo");
  // Being unconnected is reported as a normal answer, not as a failed call. It names no data
  // sources, yet still reports the AI as available.
  EXPECT_EQ(reply["message"], "[Server belum terhubung]\n\nPastikan server berjalan di: https://api.example.test\n\n"
                              "Set KESTRO_API_URL untuk mengkonfigurasi.");
  EXPECT_EQ(reply["data_references"], Json::array());
  EXPECT_EQ(reply["ai_available"], true);
  EXPECT_EQ(reply["provider"], "Cloud (Bukira Server)");
}

// ---------------------------------------------------------------------------
// get_ai_insight

TEST(GetAiInsight, NoEntriesThisMonth) {
  Books b;
  // The book isn't empty, but its one entry lies in February while the clock stands in March, so
  // the insight treats the month as having nothing.
  b.sale("2025-02-10", 1000);
  const auto reply = b.app.call("get_ai_insight", {{"organizationId", b.org}});
  ASSERT_TRUE(reply.ok);
  EXPECT_EQ(reply.text,
            R"({"narrative":"Belum ada transaksi tercatat. Mulai catat jurnal atau buat faktur untuk mendapatkan )"
            R"(insight.","highlights":["Buat transaksi pertama Anda"],"ai_available":true})");
}

TEST(GetAiInsight, MonthFiguresAndComparisonWithLastMonth) {
  Books b;  // 15 March 2025
  b.sale("2025-02-10", 1000000);
  b.expense("2025-02-11", "5-1002", 200000);
  b.sale("2025-03-01", 700000);
  b.sale("2025-03-31", 500000);
  b.expense("2025-03-05", "5-1002", 300000);
  b.expense("2025-03-06", "5-1001", 100000);
  b.entry("2025-03-07", "Kredit", {{"1-3000", 3000000, 0}, {"4-2000", 0, 3000000}});
  b.sale("2025-04-01", 9000000);  // next month: not this month's
  b.unpost(b.entry("2025-03-08", "Draf", {{"1-1000", 5, 0}, {"4-1000", 0, 5}}));
  b.invoice("i-1", "2025-03-14", "unpaid");
  b.invoice("i-2", "2025-03-15", "partial");  // due today: not yet overdue
  b.invoice("i-3", "2024-01-01", "paid");

  const auto reply = b.insight();
  // The six entries are those dated in March, the draft and the sale of the 31st included,
  // although the clock stands at the 15th. Revenue is 700000 + 500000 + 3000000. Cash is not
  // limited to the month: it takes in February and also the April sale, which gives 10600000.
  EXPECT_EQ(reply["narrative"],
            "Toko Maju mencatat 6 transaksi pada March 2025. Pendapatan Rp 4.200.000, beban Rp 400.000, laba bersih "
            "Rp 3.800.000. Kas saat ini Rp 10.600.000.");
  // The margin is 3800000 / 4200000, about 90.5 %, shown as 90. Revenue went from 1000000 to
  // 4200000, a rise of 320 %, and expenses from 200000 to 400000. Of the March expenses
  // electricity, at 300000, is larger than the other account's 100000.
  EXPECT_EQ(texts(reply["highlights"]),
            (std::vector<std::string>{"✅ Laba bersih Rp 3.800.000 (margin 90%)", "📈 Pendapatan naik 320% dari bulan lalu",
                                      "⚠️ Beban naik 100% dari bulan lalu — periksa penyebabnya",
                                      "📋 1 faktur sudah jatuh tempo — segera tagih", "💡 Beban terbesar bulan ini: Beban Listrik"}));
}

TEST(GetAiInsight, JanuaryComparesWithDecemberAndReceivablesAgainstCash) {
  // A January clock makes the previous month fall in the previous year, so the comparison has to
  // step back from 2026-01 to 2025-12.
  Books b("2026-01-20T00:00:00");
  b.sale("2025-12-01", 1000000);
  b.sale("2025-11-30", 5000000);  // before the previous month
  b.entry("2026-01-02", "Kredit", {{"1-3000", 850000, 0}, {"4-1000", 0, 850000}});
  b.expense("2026-01-03", "5-1000", 10000);
  const auto highlights = texts(b.insight()["highlights"]);
  // Revenue 850000 against 1000000: a fall of 15 %; receivables below 0.7 x cash.
  EXPECT_EQ(highlights, (std::vector<std::string>{"✅ Laba bersih Rp 840.000 (margin 99%)",
                                                  "📝 Transaksi masih sedikit — pastikan semua sudah dicatat",
                                                  "📉 Pendapatan turun 15% dari bulan lalu",
                                                  "💡 Beban terbesar bulan ini: Beban Gaji"}));
  b.expense("2026-01-04", "5-1000", 5500000);  // cash 490000 now, under the receivables
  // The warning is expected as the fifth line. at() throws when there are fewer, so a missing
  // warning fails the test instead of reading past the end.
  EXPECT_EQ(texts(b.insight()["highlights"]).at(4), "⚠️ Piutang besar dibanding kas — prioritaskan penagihan");
}

TEST(GetAiInsight, TheYearsClosingEntryLeavesDecemberForTheComparison) {
  Books b("2026-01-20T00:00:00");
  b.sale("2025-11-30", 5000000);
  b.sale("2025-12-01", 1000000);
  b.entry("2026-01-02", "Kredit", {{"1-3000", 850000, 0}, {"4-1000", 0, 850000}});
  // If the closing entry's debit were counted, December would come to 1000000 - 6000000 = -5000000
  // and the fall of 15 % could not be found. The search below ignores the line's position, since
  // this test is about that one comparison.
  b.app.ok("generate_annual_closing_entry", {{"organizationId", b.org}, {"fiscalYear", 2025}});
  // The closing entry, dated 31 December, debits the year's revenue of 6000000;
  // December's own revenue is still the 1000000 of its sale.
  const auto highlights = texts(b.insight()["highlights"]);
  EXPECT_NE(std::find(highlights.begin(), highlights.end(), "📉 Pendapatan turun 15% dari bulan lalu"), highlights.end());
}

TEST(GetAiInsight, CloudProviderLeavesOnlyTheCommandsHighlights) {
  Books b;
  b.use_cloud();
  b.invoice("i-1", "2025-01-01", "unpaid");
  const auto reply = b.insight();
  // The narrative belongs to the provider, while the overdue invoice is reported whichever
  // provider is set, so it is the one highlight left.
  EXPECT_EQ(reply["narrative"], "[Menunggu koneksi ke server AI]");
  EXPECT_EQ(texts(reply["highlights"]), std::vector<std::string>{"📋 1 faktur sudah jatuh tempo — segera tagih"});
}

TEST(PeriodLabel, EnglishMonthNames) {
  // The names stay English even though the insight puts them into an Indonesian sentence. January
  // and December pin both ends of the month table, where an index off by one would show.
  EXPECT_EQ(commands::period_label("2025-03"), "March 2025");
  EXPECT_EQ(commands::period_label("2026-12"), "December 2026");
  EXPECT_EQ(commands::period_label("2024-01"), "January 2024");
}

// ---------------------------------------------------------------------------
// get_ai_validation

TEST(GetAiValidation, EmptyMonth) {
  Books b;
  const auto reply = b.app.call("get_ai_validation",
                                {{"organizationId", b.org}, {"periodStart", "2025-03-01"}, {"periodEnd", "2025-03-31"}});
  ASSERT_TRUE(reply.ok);
  // An empty period gives this single finding; the note about few entries is not added on top of
  // it.
  EXPECT_EQ(reply.text,
            R"({"anomalies":[{"id":"no-entries","description":"Tidak ada jurnal pada periode ini","severity":"warning",)"
            R"("recommendation":"Pastikan semua transaksi sudah dicatat sebelum menutup periode."}],"ai_available":true})");
  b.use_cloud();
  // With the cloud provider the same empty month reports nothing, so the finding above comes from
  // the local provider.
  EXPECT_EQ(b.validation("2025-03-01", "2025-03-31")["anomalies"], Json::array());
}

TEST(GetAiValidation, CommandChecksFollowTheProvidersInOrder) {
  Books b;
  b.sale("2025-03-01", 100);
  b.sale("2025-03-01", 100);
  b.sale("2025-03-01", 100);  // three alike: one group
  b.entry("2025-03-02", "penjualan", {{"1-1000", 5, 0}, {"4-1000", 0, 5}});
  b.entry("2025-03-02", "Penjualan", {{"1-1000", 5, 0}, {"4-1000", 0, 5}});  // case differs: not alike
  b.sale("2025-04-01", 100);
  b.sql("INSERT INTO bank_accounts (id, organization_id, account_id, name, created_at, updated_at) VALUES ('ba', ?1, "
        "?2, 'Rekening', 'now', 'now')",
        b.org, b.accounts.at("1-2000"));
  // The date also serves as the row's id, so the dates must differ. The first and last day of the
  // period count and 1 April does not, which leaves two unreconciled rows.
  for (const char* date : {"2025-03-01", "2025-03-31", "2025-04-01"}) {
    b.sql("INSERT INTO bank_transactions (id, bank_account_id, date, description, amount, created_at) VALUES (?1, "
          "'ba', ?1, 'Mutasi', 10, 'now')",
          std::string(date));
  }
  // Overdue is judged against the end of the validated period, not the clock: this invoice falls
  // due on 30 March, after the pinned 15 March, and still counts. Together with the partly paid
  // one from 2020 that makes two.
  b.invoice("i-1", "2025-03-30", "unpaid");
  b.invoice("i-2", "2020-01-01", "partial");
  b.invoice("i-3", "2025-03-31", "unpaid");  // due on the last day: not yet
  b.invoice("i-4", "2025-01-01", "paid");

  const auto anomalies = b.validation("2025-03-01", "2025-03-31")["anomalies"];
  EXPECT_EQ(texts(anomalies, "id"), (std::vector<std::string>{"duplicates", "unreconciled", "overdue-invoices"}));
  EXPECT_EQ(texts(anomalies, "description"),
            (std::vector<std::string>{"1 jurnal duplikat terdeteksi (tanggal dan keterangan sama)",
                                      "2 transaksi bank belum direkonsiliasi",
                                      "2 faktur sudah jatuh tempo tapi belum dilunasi"}));
  EXPECT_EQ(texts(anomalies, "severity"), (std::vector<std::string>{"warning", "info", "warning"}));
}

TEST(GetAiValidation, LargeDebitsAgainstTenTimesTheAverage) {
  Books b;
  // The descriptions are numbered so that the duplicate check stays silent and the expected list
  // can be empty.
  for (int i = 0; i < 9; ++i) b.entry("2025-03-05", "Kecil " + std::to_string(i), {{"5-1000", 100, 0}, {"1-1000", 0, 100}});
  b.entry("2025-03-06", "Besar", {{"5-1000", 100000, 0}, {"1-1000", 0, 100000}});
  // Debits: nine of 100, one of 100000 (the credits are no debits): average 10090.
  EXPECT_EQ(texts(b.validation("2025-03-01", "2025-03-31")["anomalies"], "id"), std::vector<std::string>{});
  // Ten more small debits bring the average down to 101900 / 20 = 5095. Ten times that is 50950,
  // which 100000 exceeds; before, the limit was 100900 and the same entry stayed just under it.
  for (int i = 0; i < 10; ++i) b.entry("2025-03-07", "Lagi " + std::to_string(i), {{"5-1000", 100, 0}, {"1-1000", 0, 100}});
  const auto anomalies = b.validation("2025-03-01", "2025-03-31")["anomalies"];
  EXPECT_EQ(texts(anomalies, "description"),
            std::vector<std::string>{"1 transaksi dengan jumlah sangat besar terdeteksi"});
}

TEST(GetAiValidation, ImbalanceAndFewEntries) {
  Books b;
  // The difference is 1234567.8, and the message shows 1.234.567: the fraction is dropped, not
  // rounded up. The period is a single day, so its start and end must both be inclusive for the
  // entry to be found.
  b.entry("2025-03-05", "Timpang", {{"5-1000", 1234667.8, 0}, {"1-1000", 0, 100}});
  const auto anomalies = b.validation("2025-03-05", "2025-03-05")["anomalies"];
  EXPECT_EQ(texts(anomalies, "description"),
            (std::vector<std::string>{"Neraca tidak seimbang — selisih Rp 1.234.567",
                                      "Hanya 1 jurnal dicatat pada periode ini — mungkin ada yang terlewat"}));
  EXPECT_EQ(texts(anomalies, "severity"), (std::vector<std::string>{"danger", "info"}));
}

// ---------------------------------------------------------------------------
// get_ai_suggestions

TEST(GetAiSuggestions, BayarListrikOnTheDefaultChart) {
  Books b;
  const auto reply = b.suggestions("bayar listrik");
  ASSERT_EQ(reply["suggestions"].size(), 3u);
  EXPECT_EQ(command::to_json_text(reply["suggestions"][0]),
            R"({"account_id":")" + b.accounts.at("5-1002") +
                R"(","account_code":"5-1002","account_name":"Beban Listrik","confidence":0.92,)"
                R"("reasoning":"Beban listrik/air","position":"debit"})");
  // The expense that matches the text comes first, followed by the accounts that could have paid
  // for it, cash and then bank.
  EXPECT_EQ(texts(reply["suggestions"], "account_code"), (std::vector<std::string>{"5-1002", "1-1000", "1-2000"}));
  EXPECT_EQ(reply["ai_available"], true);
  EXPECT_EQ(reply["provider"], "Lokal (Offline)");
}

TEST(GetAiSuggestions, InactiveAccountsAndOtherOrganisationsTakeNoPart) {
  Books b;
  b.sql("UPDATE accounts SET is_active = 0 WHERE id = ?1", b.accounts.at("5-1002"));
  // The rule still counts for the counter-accounts; its own account is gone.
  EXPECT_EQ(texts(b.suggestions("bayar listrik")["suggestions"], "account_code"),
            (std::vector<std::string>{"1-1000", "1-2000"}));
  // An organisation without accounts gets an empty list, not an error, even for a word that names
  // an account.
  const auto other = b.app.ok("get_ai_suggestions", {{"organizationId", "tidak-ada"}, {"description", "kas"}});
  EXPECT_EQ(other["suggestions"], Json::array());
  b.use_cloud();
  const auto cloud = b.suggestions("transfer");
  EXPECT_EQ(cloud["suggestions"], Json::array());
  EXPECT_EQ(cloud["provider"], "Cloud (Bukira Server)");
}

// ---------------------------------------------------------------------------
// process_document_ocr

TEST(ProcessDocumentOcr, NothingIsEverRead) {
  Books b;
  // No file exists at this path, yet the call succeeds at the command level and says in its body
  // that nothing was read. Both providers must give the identical reply, and neither claims AI for
  // this command.
  const Json args{{"organizationId", b.org}, {"filePath", "/tidak/ada.jpg"}};
  EXPECT_EQ(b.app.call("process_document_ocr", args).text, R"({"success":false,"ai_available":false,"data":null})");
  b.use_cloud();
  EXPECT_EQ(b.app.call("process_document_ocr", args).text, R"({"success":false,"ai_available":false,"data":null})");
}

}  // namespace
}  // namespace bukira
