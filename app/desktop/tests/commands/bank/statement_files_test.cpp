// Statement files as banks, cooperatives, wallets, marketplaces, gateways
// and shop owners export them (invented names and figures), each with what
// a bookkeeper stores from it or the line its refusal must name
// (statements/manifest.json): the reader is held against all of them.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "commands/bank/bank_statement_reader.h"
#include "reply/json.h"

namespace bukira::bank_statement {
namespace {

// The manifest lies directly in this folder and the statements it lists lie in its "files"
// subfolder. The path itself is a macro that the build must define as a string.
const std::filesystem::path kDir = BUKIRA_STATEMENTS_DIR;

// What the reader tells the owner of each file it refuses.
const std::map<std::string, std::string> kRefusals = {
      {"44-tanpa-judul-tanpa-arah.csv",
       "Arah mutasi di Baris 1 tidak dapat dipastikan: jumlahnya ditulis tanpa tanda + atau - dan tanpa arah "
       "yang dikenal, dan tidak ada saldo sebelum dan sesudahnya yang menunjukkan arahnya. Tidak ada mutasi "
       "yang diimpor: beri tanda + pada jumlah yang masuk dan - pada yang keluar, atau ekspor ulang mutasi "
       "dengan kolom saldo, lalu impor lagi."},
      {"45-urutan-tanggal-tak-tentu.csv",
       "Urutan hari dan bulan pada tanggal di file ini tidak dapat dipastikan: Baris 2 (03/04/2024) dapat "
       "dibaca 03/04/2024 atau 04/03/2024, dan tidak ada tanggal, periode atau tanggal valuta di file yang "
       "menunjukkan urutannya. Tidak ada mutasi yang diimpor: ekspor ulang mutasi dengan nama bulan atau "
       "tahun lebih dulu (2024-03-04), lalu impor lagi."},
      {"46-saldo-bertentangan.csv",
       "Saldo di file tidak cocok dengan mutasinya di Baris 4: saldo naik Rp 930.000 (dari Rp 3.600.000 "
       "menjadi Rp 4.530.000), sedangkan mutasi yang terbaca di baris itu masuk Rp 750.000; selisih Rp "
       "180.000. Tidak ada mutasi yang diimpor: periksa baris itu di file, lalu impor lagi setelah "
       "diperbaiki."},
      {"47-mata-uang-usd-bercampur.csv",
       "Jumlah di Baris 3 tidak dapat diimpor sebagai rupiah: mata uang USD, bukan rupiah. Tidak ada mutasi "
       "yang diimpor: periksa baris itu di file, lalu impor lagi setelah diperbaiki."},
      {"48-pemisah-ribuan-terbalik-id.csv",
       "Jumlah di Baris 4 tidak dapat diimpor sebagai rupiah: angka 12,500 tidak sesuai format angka file "
       "ini (1.500.000,00). Tidak ada mutasi yang diimpor: periksa baris itu di file, lalu impor lagi "
       "setelah diperbaiki."},
      {"49-pemisah-ribuan-terbalik-en.csv",
       "Jumlah di Baris 4 tidak dapat diimpor sebagai rupiah: angka 2.500.000 tidak sesuai format angka file "
       "ini (1,500,000.00). Tidak ada mutasi yang diimpor: periksa baris itu di file, lalu impor lagi "
       "setelah diperbaiki."},
      {"50-pecahan-sen.csv",
       "Jumlah di Baris 3 tidak dapat diimpor sebagai rupiah: jumlah lebih dari dua angka di belakang koma: "
       "0,075. Tidak ada mutasi yang diimpor: periksa baris itu di file, lalu impor lagi setelah diperbaiki."},
      {"51-total-kredit-tak-cocok.csv",
       "Total di file tidak cocok dengan mutasinya di Baris 7 (Total Kredit): file menulis Rp 3.600.000, "
       "mutasi masuk yang terbaca Rp 3.500.000; selisih Rp 100.000. Tidak ada mutasi yang diimpor: periksa "
       "baris itu di file, lalu impor lagi setelah diperbaiki."},
      {"52-saldo-akhir-tak-cocok.csv",
       "Saldo di file tidak cocok dengan mutasinya di Baris 7: saldo turun Rp 185.000 (dari Rp 5.000.000 "
       "menjadi Rp 4.815.000), sedangkan mutasi yang terbaca di Baris 3\xE2\x80\x93" "7 keluar Rp 815.000; "
       "selisih Rp 630.000. Tidak ada mutasi yang diimpor: periksa baris itu di file, lalu impor lagi "
       "setelah diperbaiki."},
      {"53-pembayaran-dompet-tak-tentu.csv",
       "Kolom Jenis Transaksi berisi arah mutasi yang tidak dikenal: Transfer; jumlah di file ini ditulis "
       "tanpa tanda + atau -, jadi arah mutasinya tidak dapat dipastikan"},
      {"54-buku-kas-debit-kredit-tanpa-saldo.csv",
       "Cara membaca file ini tidak dapat dipastikan: Baris 3 dapat dibaca keluar Rp 250.000 atau masuk Rp "
       "250.000, dan tidak ada saldo atau total di file yang menunjukkan mana yang benar. Tidak ada mutasi "
       "yang diimpor: ekspor ulang mutasi dengan kolom saldo, atau beri tanda - pada jumlah yang keluar, "
       "lalu impor lagi."},
      {"55-tanggal-di-luar-periode.csv",
       "Tanggal di Baris 5 (02/04/2024) di luar periode file (01/03/2024 \xE2\x80\x93 31/03/2024). Tidak ada "
       "mutasi yang diimpor: periksa tanggal di file, lalu impor lagi."},
      {"56-qris-total-diterima-tak-cocok.csv",
       "Total di file tidak cocok dengan mutasinya di Baris 5 (Total Diterima): file menulis Rp 144.985, "
       "mutasi masuk yang terbaca Rp 143.985; selisih Rp 1.000. Tidak ada mutasi yang diimpor: periksa baris "
       "itu di file, lalu impor lagi setelah diperbaiki."},
      {"57-tanda-bertentangan-dk.csv",
       "Jumlah di Baris 4 tidak dapat diimpor sebagai rupiah: tanda jumlah bertentangan dengan arahnya: "
       "-150.000 bertanda K. Tidak ada mutasi yang diimpor: periksa baris itu di file, lalu impor lagi "
       "setelah diperbaiki."},
      {"58-kolom-arah-kosong.csv",
       "Arah mutasi di Baris 4 tidak dapat dipastikan: jumlahnya ditulis tanpa tanda + atau - dan tanpa arah "
       "yang dikenal, dan tidak ada saldo sebelum dan sesudahnya yang menunjukkan arahnya. Tidak ada mutasi "
       "yang diimpor: beri tanda + pada jumlah yang masuk dan - pada yang keluar, atau ekspor ulang mutasi "
       "dengan kolom saldo, lalu impor lagi."},
      {"59-jumlah-dolar-di-kolom.csv",
       "Jumlah di Baris 4 tidak dapat diimpor sebagai rupiah: mata uang USD, bukan rupiah: -USD 4.99. Tidak "
       "ada mutasi yang diimpor: periksa baris itu di file, lalu impor lagi setelah diperbaiki."},
      {"60-tanggal-mustahil.csv",
       "Saldo di file tidak cocok dengan mutasinya di Baris 4: saldo turun Rp 7.500 (dari Rp 2.500.000 "
       "menjadi Rp 2.492.500), sedangkan mutasi yang terbaca di baris itu tidak ada; selisih Rp 7.500. Baris "
       "4 tidak terbaca: tanggal tidak terbaca: 30/02/2024. Tidak ada mutasi yang diimpor: periksa baris itu "
       "di file, lalu impor lagi setelah diperbaiki."},
      {"61-rekening-usd.csv",
       "Mata uang rekening di file ini USD, bukan rupiah: jumlahnya tidak dapat diimpor sebagai rupiah. "
       "Tidak ada mutasi yang diimpor."},
      {"62-tanpa-judul-saldo-putus.csv",
       "Saldo di file tidak cocok dengan mutasinya di Baris 3: saldo naik Rp 170.000 (dari Rp 1.150.000 "
       "menjadi Rp 1.320.000), sedangkan mutasi yang terbaca di baris itu masuk Rp 400.000; selisih Rp "
       "230.000. Tidak ada mutasi yang diimpor: periksa baris itu di file, lalu impor lagi setelah "
       "diperbaiki."},
      {"63-tanggal-tanpa-tahun.csv",
       "Tanggal di file ini ditulis tanpa tahun, misalnya Baris 2 (02/05), dan file tidak menyebut "
       "periodenya. Tidak ada mutasi yang diimpor: ekspor ulang mutasi dengan tahunnya, atau tulis "
       "periodenya di atas tabel (\"Periode : 01/01/2024 - 31/01/2024\"), lalu impor lagi."},
};

// Returns the whole content of a file. One that cannot be opened gives an empty string and no
// exception, so a misspelt name in the manifest shows up as a wrong reading of an empty statement.
std::string bytes_of(const std::filesystem::path& path) {
  // Binary mode hands the reader the exact bytes of the export. In text mode Windows would turn
  // each CR LF into LF, and the test would no longer cover the line ends a bank writes.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// "Baris 4" and not "Baris 41".
bool names_line(const std::string& refusal, int line) {
  const std::string named = "Baris " + std::to_string(line);
  // The search goes on after a hit that turns out to be a longer number, since the right one may
  // follow: in "Baris 41 ... Baris 4" the first hit for 4 is rejected and the second accepted.
  for (size_t at = refusal.find(named); at != std::string::npos; at = refusal.find(named, at + 1)) {
    const size_t end = at + named.size();
    if (end == refusal.size() || refusal[end] < '0' || refusal[end] > '9') return true;
  }
  return false;
}

// Each manifest entry names a file and says whether it is refused or stored. A refused one must
// name its line and match its text in kRefusals word for word; a stored one must match in its rows
// and in the numbers of its skipped lines. Adding a refused file therefore takes both a manifest
// entry and a message in the map.
TEST(StatementFiles, EachStoresWhatTheBookkeeperReadsOrIsRefusedAtItsLine) {
  const auto manifest = command::parse_json(bytes_of(kDir / "manifest.json"));
  // With an empty manifest the loop at the end would check nothing and the test would pass.
  ASSERT_GT(manifest.size(), 0u);
  // Each file on its own: one that fails stops at its own first fault.
  const auto check = [](const command::Json& entry) {
    const std::string file = entry["file"];
    // Puts the file's name and the manifest's reason on each failure reported until the lambda
    // returns, since the checks below print only indexes and values.
    SCOPED_TRACE(file + ": " + std::string(entry["why"]));
    const auto reading = read_statement(bytes_of(kDir / "files" / file));
    if (entry["expect"] == "refused") {
      // A failed ASSERT returns from the lambda and not from the test, so the next file is still
      // checked. The row count is evaluated only on failure, which is when the reading holds rows
      // to count.
      ASSERT_FALSE(reading.ok()) << reading->rows.size() << " rows stored";
      // Some refusals concern the whole file and name no line, such as the one for an account held
      // in USD. A null in the manifest leaves the line check out for them.
      if (!entry["refusal_line"].is_null()) {
        EXPECT_TRUE(names_line(reading.error().message, entry["refusal_line"])) << reading.error().message;
      }
      // Looked up first because at() throws for a name that is not in the map, and an exception
      // would leave the loop and skip all the files after this one.
      ASSERT_TRUE(kRefusals.contains(file));
      // The whole message is compared, so a change of wording, figure or punctuation in the reader
      // has to be made in kRefusals as well. The line check above rests on the manifest alone and
      // still holds when only the wording changes.
      EXPECT_EQ(reading.error().message, kRefusals.at(file));
      return;
    }
    // The rows may be read only from a reading that succeeded; on failure the refusal is printed
    // in their place.
    ASSERT_TRUE(reading.ok()) << reading.error().message;
    const auto& rows = entry["rows"];
    // Equal counts are required before the loop, which indexes both lists with the same i and
    // would otherwise run past the shorter one. The comparison goes by position, so the order of
    // the stored rows matters too.
    ASSERT_EQ(reading->rows.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      const auto& row = reading->rows[i];
      const std::string description = rows[i]["description"];
      EXPECT_EQ(row.date, std::string(rows[i]["date"])) << i;
      // The tolerance absorbs floating-point noise but is half of the smallest step of two
      // decimals: 99300.01 against 99300.00 differs by 0.01 and fails.
      EXPECT_NEAR(row.amount, double(rows[i]["amount"]), 0.005) << i;
      // The key is optional, so its presence is tested before its value is read. Without it, or
      // with any value but true, the description must match exactly.
      if (rows[i].contains("description_loose") && rows[i]["description_loose"] == true) {
        // A loose entry asks only that the expected words occur somewhere in the description, so
        // the reader may store more text around them.
        EXPECT_NE(row.description.find(description), std::string::npos) << i << ": " << row.description;
      } else {
        EXPECT_EQ(row.description, description) << i;
      }
    }
    std::set<uint64_t> skipped, expected;
    for (const auto& line : reading->skipped_lines) skipped.insert(line.line);
    for (const auto& line : entry["skipped_lines"]) expected.insert(uint64_t(line));
    // Fails in both directions, for a line skipped without being expected and for an expected one
    // that was not reported.
    EXPECT_EQ(skipped, expected);
  };
  // Runs through the manifest in its own order. No state passes from one entry to the next, so a
  // file that fails cannot change the result of another.
  for (const auto& entry : manifest) check(entry);
}

}  // namespace
}  // namespace bukira::bank_statement
