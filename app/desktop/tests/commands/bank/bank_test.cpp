/*
 * Drives the bank account, statement import, listing and reconciliation commands by name through a
 * TestApp, with JSON arguments, and checks their replies and error texts. A test builds its own
 * Bank, which holds a fresh app, an organization and one bank account, so no rows carry over
 * between tests. The import tests write a statement into the app's user directory, pass its path
 * to the command, then compare the reply with the rows read back by SQL or by the listing command.
 * Where a command must change nothing, the app's fingerprint is taken before the call and compared
 * after it.
 */
#include "commands/bank/bank.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/test_app.h"

namespace bukira {
namespace {

using command::Json;
using testing::TestApp;

// The order of the members matters: org is created through app, and the constructor needs both, so
// app has to stay declared first.
struct Bank {
  TestApp app{parse_utc("2025-03-15T08:00:00")};
  std::string org = app.create_org();
  std::string bank_account_id;

  // Links the bank account to ledger account 1-2000, the same account entry() debits; that shared
  // code is what makes the entries show up in the book balance of summary().
  Bank() {
    bank_account_id = app.ok("create_bank_account", {{"input",
                                                      {{"organization_id", org},
                                                       {"account_id", account("1-2000")},
                                                       {"name", "BCA Utama"},
                                                       {"bank_name", "BCA"},
                                                       {"account_number", nullptr}}}})["id"];
  }
  // Looks the code up in the organization's account list. An unknown code records a test failure
  // and returns an empty string, because the ASSERT macros can't be used in a function that
  // returns a value; the caller therefore runs on with an empty id.
  std::string account(const std::string& code) {
    for (const auto& a : app.ok("list_accounts", {{"organizationId", org}})) {
      if (a["code"] == code) return a["id"].get<std::string>();
    }
    ADD_FAILURE() << "no account " << code;
    return {};
  }
  // Binary mode keeps \r\n and NUL bytes exactly as the test wrote them. The temporary stream is
  // closed at the end of its statement, so the file is complete before its path is returned. A
  // name used twice overwrites the earlier file.
  std::string file(const std::string& name, const std::string& bytes) {
    const auto path = app.user_dir() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  // Returns the raw outcome rather than parsed JSON, so that a test can check a refusal as well as
  // a reply. An empty account stands for the fixture's own bank account.
  testing::CallOutcome import(const std::string& path, const std::string& account = {}) {
    return app.call("import_bank_statement",
                    {{"bankAccountId", account.empty() ? bank_account_id : account}, {"filePath", path}});
  }
  // A null argument is left out of the call altogether, so the command's own default for it is
  // what gets tested.
  Json page(const Json& page, const Json& size) {
    Json args = {{"bankAccountId", bank_account_id}};
    if (!page.is_null()) args["page"] = page;
    if (!size.is_null()) args["pageSize"] = size;
    return app.ok("list_bank_transactions", args);
  }
  Json summary() { return app.ok("get_reconciliation_summary", {{"bankAccountId", bank_account_id}}); }
  // Creates a balanced entry dated 2025-03-01: the amount is debited to 1-2000 and credited to
  // 3-1000, so the book balance of the bank account rises by the amount. Returns the id of the
  // entry.
  std::string entry(double amount) {
    return app.ok("create_journal_entry",
                  {{"input",
                    {{"organization_id", org},
                     {"date", "2025-03-01"},
                     {"description", "Setoran modal"},
                     {"lines", Json::array({{{"account_id", account("1-2000")}, {"debit_amount", amount},
                                             {"credit_amount", 0}, {"description", nullptr}},
                                            {{"account_id", account("3-1000")}, {"debit_amount", 0},
                                             {"credit_amount", amount}, {"description", nullptr}}})}}}})["id"];
  }
  // Counts the lines of all bank accounts together, not just those of bank_account_id.
  int64_t lines() { return app.count("SELECT COUNT(*) FROM bank_transactions"); }
};

// Runs statements that return no row on the state's connection.
void run_sql(TestApp& app, const std::string& sql) {
  // A failed ASSERT here returns from this helper only: the test is marked as failed, but the
  // calling test goes on with its next statement.
  auto db = app.db().lock();
  ASSERT_TRUE(db.ok());
  auto done = db->conn().execute_batch(sql);
  ASSERT_TRUE(done.ok()) << done.error().message;
}

// The balances agree with the movements: 985.000 after a debit of 15.000 gives an opening balance
// of 1.000.000, and a credit of 500.000 leads to 1.485.000. Changing an amount means changing its
// balance too, or the import refuses the file. The last line has no date and is there to be
// skipped.
const char* const kSemicolonFile =
    "Tanggal;Keterangan;Debit;Kredit;Saldo\n"
    "02/01/2024;Biaya admin;15.000;;985.000\n"
    "03/01/2024;Transfer masuk;;500.000;1.485.000\n"
    "garbage line\n";

TEST(BankAccounts, CreateAndListKeepOptionalFieldsAsGiven) {
  Bank b;
  // The input may also be an array, read by position: organization, ledger account, name, bank
  // name, account number. The fixture uses the form with named fields.
  const Json second = b.app.ok("create_bank_account", {{"input", Json::array({b.org, b.account("1-1000"), "Kas Kecil",
                                                                               "", "123"})}});
  // An empty bank name is kept as an empty string and not turned into null.
  EXPECT_EQ(second["bank_name"], "");
  const Json listed = b.app.ok("list_bank_accounts", {{"organizationId", b.org}});
  ASSERT_EQ(listed.size(), 2u);
  // The keys are gathered in a vector so that their order is checked as well as their names.
  std::vector<std::string> keys;
  for (const auto& [key, value] : listed[0].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "organization_id", "account_id", "name", "bank_name",
                                            "account_number"}));
  EXPECT_EQ(b.app.ok("list_bank_accounts", {{"organizationId", "other"}}), Json::array());

  // bank_name and account_number are left out here, and the call still gets as far as the foreign
  // key check on the account, so the named form doesn't require them.
  const auto unknown = b.app.call("create_bank_account",
                                  {{"input", {{"organization_id", b.org}, {"account_id", "nope"}, {"name", "X"}}}});
  EXPECT_EQ(unknown.text, "FOREIGN KEY constraint failed");
  // Unlike the named form, the array must have all five elements; two are refused with a message
  // that gives the expected number.
  const auto short_array = b.app.call("create_bank_account", {{"input", Json::array({b.org, "x"})}});
  EXPECT_NE(short_array.text.find("struct CreateBankAccountInput with 5 elements"), std::string::npos);
}

TEST(ImportBankStatement, AppendsTheFileInOneBatch) {
  Bank b;
  const Json result = b.import(b.file("mutasi.csv", kSemicolonFile)).json();
  EXPECT_EQ(result["imported_count"], 2);
  EXPECT_EQ(result["skipped_count"], 1);
  ASSERT_EQ(result["transactions"].size(), 2u);
  const Json& first = result["transactions"][0];
  std::vector<std::string> keys;
  for (const auto& [key, value] : first.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "bank_account_id", "date", "description", "amount", "reconciled",
                                            "import_batch_id"}));
  keys.clear();
  for (const auto& [key, value] : result.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"imported_count", "skipped_count", "transactions", "skipped_lines",
                                            "not_imported_count", "already_imported_count", "balance"}));
  EXPECT_EQ(result["skipped_lines"],
            Json::parse(R"([{"line": 4, "reason": "tanggal tidak terbaca: garbage line", "kind": "no_movement"}])"));
  // The garbage line counts in skipped_count but not here, since its kind is no_movement: no
  // movement was lost with it.
  EXPECT_EQ(result["not_imported_count"], 0);
  EXPECT_EQ(result["already_imported_count"], 0);
  // The opening balance isn't written in the file; it is worked back from the first line, 985.000
  // plus the debit of 15.000.
  EXPECT_EQ(result["balance"], Json::parse(R"({"opening_balance": 1000000.0, "closing_balance": 1485000.0})"));
  EXPECT_EQ(first["date"], "2024-01-02");
  // A dot separates thousands, and a debit is stored as a negative amount.
  EXPECT_EQ(first["amount"], -15000.0);
  EXPECT_EQ(first["reconciled"], false);
  EXPECT_EQ(first["import_batch_id"], result["transactions"][1]["import_batch_id"]);
  // The import reply keeps the order of the file, while the listing puts the newest date first, so
  // the same two lines come back reversed.
  EXPECT_EQ(b.page(nullptr, nullptr), Json::array({result["transactions"][1], first}));
}

// Importing the same statement twice stored every line twice, for good.
TEST(ImportBankStatement, AStatementImportedAgainStoresOnlyTheLinesTheAccountDoesNotHold) {
  Bank b;
  const std::string other_account = b.app.ok(
      "create_bank_account", {{"input", Json::array({b.org, b.account("1-1000"), "Kas", nullptr, nullptr})}})["id"];
  // Two deposits are alike in date, description and amount. Both are stored on the first import,
  // because likeness within one file doesn't make a line a duplicate.
  const std::string january =
      "Tanggal;Keterangan;Jumlah\n"
      "15/01/2024;Setoran tunai;1.000.000\n"
      "15/01/2024;Setoran tunai;1.000.000\n"
      "16/01/2024;Biaya admin;-15.000\n";
  EXPECT_EQ(b.import(b.file("januari.csv", january)).json()["imported_count"], 3);

  // The same file, with one more deposit alike and a line of its own: a
  // line held twice and written three times adds one.
  const Json again = b.import(b.file("januari-lagi.csv", january +
                                                             "15/01/2024;Setoran tunai;1.000.000\n"
                                                             "17/01/2024;Setoran tunai;1.000.000\n"))
                         .json();
  EXPECT_EQ(again["imported_count"], 2);
  EXPECT_EQ(again["already_imported_count"], 3);
  // Lines already imported are part of skipped_count too, so the two counts are equal when nothing
  // else was skipped.
  EXPECT_EQ(again["skipped_count"], 3);
  EXPECT_EQ(again["skipped_lines"], Json::parse(R"([
      {"line": 2, "reason": "sudah diimpor", "kind": "already_imported"},
      {"line": 3, "reason": "sudah diimpor", "kind": "already_imported"},
      {"line": 4, "reason": "sudah diimpor", "kind": "already_imported"}])"));
  std::vector<std::string> stored;
  for (const auto& line : again["transactions"]) stored.push_back(line["date"].get<std::string>());
  EXPECT_EQ(stored, (std::vector<std::string>{"2024-01-15", "2024-01-17"}));
  EXPECT_EQ(b.lines(), 5);

  // Everything held already: nothing stored, and no refusal.
  const std::string before = b.app.fingerprint();
  const Json nothing_new = b.import(b.file("januari.csv", january)).json();
  EXPECT_EQ(nothing_new["imported_count"], 0);
  EXPECT_EQ(nothing_new["already_imported_count"], 3);
  EXPECT_EQ(b.app.fingerprint(), before);

  // Another account holds none of them; another amount or description is another movement.
  EXPECT_EQ(b.import(b.file("januari.csv", january), other_account).json()["imported_count"], 3);
  // The first line differs from a stored one by 1 rupiah, the second only by a capital T, so
  // descriptions are compared with their case. The total below is 5 lines, plus 3 in the other
  // account, plus these 2.
  const Json changed = b.import(b.file("koreksi.csv",
                                       "15/01/2024,Setoran tunai,1.000.001\n"
                                       "15/01/2024,Setoran Tunai,1.000.000\n"))
                           .json();
  EXPECT_EQ(changed["imported_count"], 2);
  EXPECT_EQ(b.lines(), 10);
}

// A statement whose balances the lines read from it do not make was stored
// all the same, less the movement the reader could not read: the account
// then lacked it for good, with nothing to say which.
TEST(ImportBankStatement, AFileWhoseBalancesItsMovementsDoNotMakeIsRefusedAndStoresNothing) {
  Bank b;
  const std::string before = b.app.fingerprint();
  const auto outcome = b.import(b.file("mutasi.csv",
                                       "Tanggal;Keterangan;Debet;Kredit;Saldo\n"
                                       "01/05/2024;Saldo Awal;;;70.000.000,40\n"
                                       "02/05/2024;Penjualan tunai;;2.485.000,00;72.485.000,40\n"
                                       "03/05/2024;Transfer ke CV Sumber Rejeki;1.000.000,00;;71.385.000,40\n"
                                       "04/05/2024;Setoran;;1.000.000,00;72.385.000,40\n"));
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.text,
            "Saldo di file tidak cocok dengan mutasinya di Baris 4: saldo turun Rp 1.100.000 (dari Rp 72.485.000,40 menjadi "
            "Rp 71.385.000,40), sedangkan mutasi yang terbaca di baris itu keluar Rp 1.000.000; selisih Rp 100.000. Tidak "
            "ada mutasi yang diimpor: periksa baris itu di file, lalu impor lagi setelah diperbaiki.");
  EXPECT_EQ(b.app.fingerprint(), before);
}

// Overlapping statements of one account store their overlap once; a
// purchase made again the same day, under its own reference and time, was
// told "sudah diimpor" and lost.
TEST(ImportBankStatement, AMovementIsKnownByItsReferenceAndTimeWhereTheFileGivesThem) {
  Bank b;
  const std::string header = "Tanggal,Waktu,Keterangan,No. Referensi,Nominal\n";
  const Json morning = b.import(b.file("pagi.csv", header +
                                                       "15/01/2024,09:15,Setoran tunai,TRX-7000,1.000.000\n"
                                                       "15/01/2024,10:01,Bayar Toko Maju,TRX-7001,-50.000\n"))
                           .json();
  EXPECT_EQ(morning["imported_count"], 2);

  // The day's second export holds the morning's lines and a purchase made again.
  const Json day = b.import(b.file("hari.csv", header +
                                                   "15/01/2024,09:15,Setoran tunai,TRX-7000,1.000.000\n"
                                                   "15/01/2024,10:01,Bayar Toko Maju,TRX-7001,-50.000\n"
                                                   "15/01/2024,14:40,Bayar Toko Maju,TRX-7002,-50.000\n"
                                                   "16/01/2024,08:00,Biaya admin,TRX-7003,-6.500\n"))
                       .json();
  // The 14:40 purchase has the same date, description and amount as the one of 10:01; only its
  // time and reference tell them apart. It is stored together with the fee, while the two morning
  // lines are recognised.
  EXPECT_EQ(day["imported_count"], 2);
  EXPECT_EQ(day["already_imported_count"], 2);
  // In SQL, joining text with a NULL gives NULL, so these strings also prove that reference and
  // time were stored for all four lines.
  EXPECT_EQ(b.app.texts("SELECT description || '|' || amount || '|' || reference || '|' || time_of_day FROM "
                        "bank_transactions ORDER BY reference"),
            (std::vector<std::string>{"Setoran tunai|1000000.0|TRX-7000|09:15", "Bayar Toko Maju|-50000.0|TRX-7001|10:01",
                                      "Bayar Toko Maju|-50000.0|TRX-7002|14:40", "Biaya admin|-6500.0|TRX-7003|08:00"}));

  // A line stored without a reference (before references were kept) is the
  // file's line alike; the purchase made again is still another.
  run_sql(b.app, "UPDATE bank_transactions SET reference = NULL, time_of_day = NULL WHERE reference = 'TRX-7001'");
  // TRX-7002 comes first on purpose. If it were matched to the stored line that now has no
  // reference, TRX-7001 would find only a line with another reference and be stored again. A line
  // with the same reference must therefore be preferred over one without.
  const Json again = b.import(b.file("hari.csv", header +
                                                     "15/01/2024,14:40,Bayar Toko Maju,TRX-7002,-50.000\n"
                                                     "15/01/2024,10:01,Bayar Toko Maju,TRX-7001,-50.000\n"))
                         .json();
  EXPECT_EQ(again["imported_count"], 0);
  EXPECT_EQ(again["already_imported_count"], 2);
  EXPECT_EQ(b.lines(), 4);
}

TEST(ImportBankStatement, AFileThatGivesNoMovementIsRefusedAndStoresNothing) {
  Bank b;
  // Opening a pipe that has no writer blocks, so an import that opened the path before checking
  // its type would hang here instead of failing.
  mkfifo((b.app.user_dir() / "pipe.csv").c_str(), 0600);
  struct Case {
    const char* name;
    std::string path;
    std::string error;
  };
  // The statements are written while this list is built, so each needs a file name of its own. The
  // picture is given an explicit length of 20 because its NUL bytes would otherwise end the string
  // early.
  const std::vector<Case> cases = {
      {"missing file", (b.app.user_dir() / "none.csv").string(), "Gagal membuka file: file tidak ditemukan"},
      {"a folder", b.app.user_dir().string(), "Gagal membuka file: bukan file biasa"},
      {"a device", "/dev/zero", "Gagal membuka file: bukan file biasa"},
      {"a pipe nobody writes", (b.app.user_dir() / "pipe.csv").string(), "Gagal membuka file: bukan file biasa"},
      {"empty file", b.file("empty.csv", ""), "File kosong"},
      {"only blank lines", b.file("blank.csv", "\n \n"), "File kosong"},
      // Gave 444 skipped lines of garbage.
      {"a picture renamed", b.file("foto.csv", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe\x00\x01", 20)),
       "File CSV tidak valid: isinya bukan teks"},
      {"unknown layout", b.file("odd.csv", "a|b|c\nd|e|f\n"),
       "Tidak ada mutasi yang dapat diimpor dari file ini: Baris 1: tanggal tidak terbaca: a; Baris 2: tanggal tidak "
       "terbaca: d"},
      // Imported as three deposits.
      {"a list of goods",
       b.file("barang.csv",
              "Tanggal Beli;Nama Barang;Harga Beli;Qty\n02/01/2024;Gula;15.000;3\n03/01/2024;Kopi;25.000;2\n"
              "04/01/2024;Teh;8.000;5\n"),
       "Kolom jumlah tidak ditemukan pada baris judul: Tanggal Beli;Nama Barang;Harga Beli;Qty"},
      {"a header whose description it cannot name",
       b.file("ewallet.csv", "Tanggal,Waktu,Nama,Nominal\n02/01/2024,08:15,Bu Sari,500.000\n"),
       "Kolom keterangan tidak ditemukan pada baris judul: Tanggal,Waktu,Nama,Nominal"},
  };
  const std::string before = b.app.fingerprint();
  for (const auto& c : cases) {
    const auto outcome = b.import(c.path);
    EXPECT_FALSE(outcome.ok) << c.name;
    EXPECT_EQ(outcome.text, c.error) << c.name;
    EXPECT_EQ(b.app.fingerprint(), before) << c.name;
  }
}

// A line of 1e308 was stored, and the summary's sums of it then answered
// null; a description of 100,000 characters was stored where every other
// text is capped at 1,000. Such lines are skipped, as lines that do not read.
TEST(ImportBankStatement, AnAmountOrDescriptionNoCommandWouldStoreWasImported) {
  Bank b;
  const std::string file = "Tanggal,Keterangan,Jumlah\n"
                           "15/01/2024,Setoran besar,1e308\n"
                           "16/01/2024," + std::string(100000, 'x') + ",5.000\n"
                           "17/01/2024,Setoran tunai,1.500.000\n"
                           "18/01/2024,Transfer,1e308,5.000\n"
                           "19/01/2024,Koreksi,-10.000.000.000.000,5.000\n"
                           "20/01/2024," + std::string(1000, 'y') + ",9.999.999.999.999\n";
  const Json result = b.import(b.file("mutasi.csv", file)).json();
  EXPECT_EQ(result["imported_count"], 2);
  EXPECT_EQ(result["skipped_count"], 4);
  EXPECT_EQ(b.app.texts("SELECT date || '|' || length(description) || '|' || amount FROM bank_transactions "
                        "ORDER BY date"),
            (std::vector<std::string>{"2024-01-17|13|1500000.0", "2024-01-20|1000|9999999999999.0"}));
  // The statement balance is 1,500,000 + 9,999,999,999,999 = 10,000,001,499,999. With no journal
  // entries the book balance is 0, and since the difference is book less statement, it is
  // negative.
  EXPECT_EQ(b.summary(), (Json{{"statement_balance", 10000001499999.0}, {"book_balance", 0.0},
                               {"difference", -10000001499999.0}, {"reconciled_count", 0},
                               {"outstanding_count", 2}, {"outstanding_amount", 10000001499999.0}}));
}

// Seen in exports of the common shapes: a quoted amount split at its decimal
// comma stored the balance (+7.000.000 for a transfer of -1.000.000); in six
// columns a marked or prefixed amount read as 0 and the branch code (38) was
// stored instead; a line in Windows-1252 vanished from both counts.
TEST(ImportBankStatement, StoresTheAmountTheBankWroteNotAnotherColumn) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> stored;  // date|description|amount, in file order
    int skipped;
  };
  // In the six-column case the SALDO AKHIR line has neither debit nor credit and is the one
  // skipped. In the last case the bytes E9 and A0 have a meaning in Windows-1252 and are stored as
  // two-byte UTF-8, whereas 9D is unassigned there, so its line is skipped.
  const std::vector<Case> cases = {
      {"quoted amounts with a balance",
       "\"Tanggal\",\"Keterangan\",\"Jumlah\",\"Saldo\"\r\n"
       "\"14/12/2026\",\"SETORAN TUNAI\",\"8.000.000,00\",\"8.000.000,00\"\r\n"
       "\"15/12/2026\",\"TRSF KE PT SUMBER GROSIR\",\"-1.000.000,00\",\"7.000.000,00\"\r\n"
       "\"16/12/2026\",\"BUNGA\",\"12.500,50\",\"7.012.500,50\"\r\n",
       {"2026-12-14|SETORAN TUNAI|8000000.0", "2026-12-15|TRSF KE PT SUMBER GROSIR|-1000000.0",
        "2026-12-16|BUNGA|12500.5"},
       0},
      {"six columns with a branch",
       "Tanggal;Keterangan;Cabang;Mutasi Debet;Mutasi Kredit;Saldo\n"
       "15/12/2026;BIAYA ADM;38;15.000,00 DB;;985.000,00\n"
       "16/12/2026;TRSF MASUK;38;;Rp 250.000;1.235.000,00\n"
       "17/12/2026;SETORAN;38;;500.000,00 CR;1.735.000,00\n"
       "18/12/2026;SALDO AKHIR;38;;;1.735.000,00\n",
       {"2026-12-15|BIAYA ADM|-15000.0", "2026-12-16|TRSF MASUK|250000.0", "2026-12-17|SETORAN|500000.0"}, 1},
      {"Windows-1252 stored as UTF-8",
       "15/12/2026,Caf\xE9 Kenanga,150.000\n16/12/2026,Toko\xA0Maju,-25.000\n17/12/2026,Bad \x9D,1.000\n",
       {"2026-12-15|Caf\xC3\xA9 Kenanga|150000.0", "2026-12-16|Toko\xC2\xA0Maju|-25000.0"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new app for each case, since the query below reads the whole table and would also return
    // the lines of earlier cases.
    Bank b;
    const Json result = b.import(b.file("mutasi.csv", c.file)).json();
    EXPECT_EQ(result["imported_count"], c.stored.size());
    EXPECT_EQ(result["skipped_count"], c.skipped);
    // Sorting by rowid gives the order of insertion, which is the order of the file.
    EXPECT_EQ(b.app.texts("SELECT date || '|' || description || '|' || amount FROM bank_transactions ORDER BY rowid"),
              c.stored);
  }
}

TEST(ImportBankStatement, AFailurePartWayLeavesNoLineSoARetryCannotDuplicate) {
  Bank b;
  const auto path = b.file("mutasi.csv", kSemicolonFile);
  const auto unknown = b.import(path, "no-such-account");
  EXPECT_EQ(unknown.text, "FOREIGN KEY constraint failed");
  EXPECT_EQ(b.lines(), 0);

  // The second row fails (a trigger stands in for a failing disk).
  run_sql(b.app, "CREATE TRIGGER fail_second BEFORE INSERT ON bank_transactions WHEN "
              "(SELECT COUNT(*) FROM bank_transactions) >= 1 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  // The trigger lets the first row in and stops the second. RAISE(ABORT) undoes only the failing
  // statement, so the count of 0 below shows that the import itself rolled back the first row.
  EXPECT_EQ(b.import(path).text, "disk full");
  EXPECT_EQ(b.lines(), 0);
  run_sql(b.app, "DROP TRIGGER fail_second");
  EXPECT_EQ(b.import(path).json()["imported_count"], 2);
  EXPECT_EQ(b.lines(), 2);
}

TEST(ListBankTransactions, PagesNewestFirst) {
  Bank b;
  std::string file;
  // There is no header line, and the days below 10 have a single digit; both are accepted.
  for (int day = 1; day <= 25; ++day) file += std::to_string(day) + "/01/2024,Baris " + std::to_string(day) + ",+1.000\n";
  b.import(b.file("a.csv", file));
  // One hour later than the fixture's clock, so that the two imports have different times and the
  // tie on 25/01 can be settled.
  b.app.set_now(parse_utc("2025-03-15T09:00:00"));
  b.import(b.file("b.csv", "25/01/2024,Impor kedua,+2.000\n"));

  const Json first = b.page(nullptr, nullptr);
  ASSERT_EQ(first.size(), 20u);
  EXPECT_EQ(first[0]["description"], "Impor kedua");  // same date: the later import first
  EXPECT_EQ(first[1]["description"], "Baris 25");
  struct Case {
    const char* name;
    Json page, size;
    size_t count;
    std::string first;
  };
  // Of the 26 lines, the newest is Impor kedua and row n after it is Baris 27 - n. Page 2 of 20
  // starts at row 21, Baris 6, and has 6 rows; page 2 of 5 starts at row 6, Baris 21. The huge
  // page times 20 exceeds 64 bits, and must give an empty page rather than wrap round to some
  // other row.
  const std::vector<Case> cases = {
      {"page 2", 2, nullptr, 6, "Baris 6"},
      {"page 0 is the first", 0, nullptr, 20, "Impor kedua"},
      {"negative page is the first", -3, nullptr, 20, "Impor kedua"},
      {"page size 0", nullptr, 0, 0, ""},
      {"negative size: every line", nullptr, -1, 26, "Impor kedua"},
      {"page 2 of 5", 2, 5, 5, "Baris 21"},
      {"huge page", int64_t{1} << 62, 20, 0, ""},
  };
  for (const auto& c : cases) {
    const Json rows = b.page(c.page, c.size);
    EXPECT_EQ(rows.size(), c.count) << c.name;
    // Indexing an empty constant array is undefined, so the first row is looked at only when there
    // is one.
    if (!rows.empty()) {
      EXPECT_EQ(rows[0]["description"], c.first) << c.name;
    }
  }
  EXPECT_FALSE(b.app.call("list_bank_transactions", {{"bankAccountId", b.bank_account_id}, {"page", 1.5}}).ok);
  // Listing an unknown account gives an empty array, whereas the reconciliation summary refuses
  // one.
  EXPECT_EQ(b.app.ok("list_bank_transactions", {{"bankAccountId", "nope"}}), Json::array());
}

TEST(Reconciliation, LinksAndSummaryAgree) {
  Bank b;
  // With no lines and no entries the sums must be 0, not null, which is what SQL gives for a SUM
  // over no rows.
  Json empty = b.summary();
  EXPECT_EQ(empty, (Json{{"statement_balance", 0.0}, {"book_balance", 0.0}, {"difference", 0.0},
                         {"reconciled_count", 0}, {"outstanding_count", 0}, {"outstanding_amount", 0.0}}));
  std::vector<std::string> keys;
  for (const auto& [key, value] : empty.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"statement_balance", "book_balance", "difference", "reconciled_count",
                                            "outstanding_count", "outstanding_amount"}));

  const Json lines = b.import(b.file("m.csv", kSemicolonFile)).json()["transactions"];
  const std::string out_line = lines[0]["id"], in_line = lines[1]["id"];
  const std::string deposit = b.entry(500000);
  const std::string other = b.entry(1000);

  EXPECT_EQ(b.app.call("reconcile_transaction", {{"bankTransactionId", in_line}, {"journalEntryId", "nope"}}).text,
            "FOREIGN KEY constraint failed");
  // The entry of 1,000 is linked to a line of 500,000 without complaint, so amounts aren't
  // compared. The next call replaces the link directly, with no unreconcile in between.
  b.app.ok("reconcile_transaction", {{"bankTransactionId", in_line}, {"journalEntryId", other}});
  b.app.ok("reconcile_transaction", {{"bankTransactionId", in_line}, {"journalEntryId", deposit}});
  EXPECT_EQ(b.app.texts("SELECT reconciled_journal_entry_id FROM bank_transactions WHERE id = '" + in_line + "'"),
            std::vector<std::string>{deposit});
  // An unknown line is refused rather than answered with a success that changed nothing.
  const std::string before = b.app.fingerprint();
  // Both calls run while the list is built, before the first pass of the loop, so the fingerprint
  // below covers the two together.
  for (const auto& out : {b.app.call("reconcile_transaction", {{"bankTransactionId", "nope"}, {"journalEntryId", deposit}}),
                          b.app.call("unreconcile_transaction", {{"bankTransactionId", "nope"}})}) {
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.text, "Mutasi bank tidak ditemukan");
  }
  EXPECT_EQ(b.app.fingerprint(), before);

  Json s = b.summary();
  // Statement: -15,000 + 500,000 = 485,000. Book: 500,000 + 1,000 = 501,000. The difference is
  // 16,000, and the unlinked fee of -15,000 is all that is outstanding.
  EXPECT_EQ(s["statement_balance"], 485000.0);
  EXPECT_EQ(s["book_balance"], 501000.0);
  EXPECT_EQ(s["difference"], 16000.0);
  EXPECT_EQ(s["reconciled_count"], 1);
  EXPECT_EQ(s["outstanding_count"], 1);
  EXPECT_EQ(s["outstanding_amount"], -15000.0);
  EXPECT_EQ(b.page(nullptr, nullptr)[0]["reconciled"], true);

  // Unposted entries do not count in the book balance.
  run_sql(b.app, "UPDATE journal_entries SET is_posted = 0 WHERE id = '" + other + "'");
  // Without the entry of 1,000 the book balance falls from 501,000 to 500,000.
  EXPECT_EQ(b.summary()["book_balance"], 500000.0);

  b.app.ok("unreconcile_transaction", {{"bankTransactionId", in_line}});
  // Removing a link that is already gone succeeds, unlike the same call on an unknown line.
  b.app.ok("unreconcile_transaction", {{"bankTransactionId", in_line}});
  s = b.summary();
  EXPECT_EQ(s["reconciled_count"], 0);
  // Both lines are outstanding again: -15,000 + 500,000.
  EXPECT_EQ(s["outstanding_amount"], 485000.0);
  (void)out_line;

  EXPECT_EQ(b.app.call("get_reconciliation_summary", {{"bankAccountId", "nope"}}).text,
            "Rekening bank tidak ditemukan");
}

}  // namespace
}  // namespace bukira
