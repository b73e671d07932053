// Statements as banks, digital banks, e-wallets, payment reports and
// hand-made spreadsheets export them (invented accounts, names and
// figures): each stores what a bookkeeper reads in it at a glance, or is
// refused with the line, the difference and what to do.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/bank/statement_cases.h"

namespace bukira::bank_statement {
namespace {

using testing::expect_reading;
using testing::expect_refusal;
using testing::FileCase;
using testing::kRetry;
using testing::RefusedCase;

// Each was refused whole, or stored wrong without a word.
TEST(ReadExports, StoresWhatTheBookkeeperReads) {
  const std::vector<FileCase> cases = {
      // A large bank's own export: dates without a year under the period
      // line, an apostrophe before fields, a pending line the balance
      // already moved by, each footer total followed by its count.
      {"dates without a year, a pending line, totals with their counts",
       "No. rekening : 0123456789\nNama : TOKO UJI SENTOSA\nPeriode : 01/01/2024 - 31/01/2024\n"
       "Kode Mata Uang : Rp\n\nTanggal Transaksi,Keterangan,Cabang,Jumlah,,Saldo\n"
       "'02/01,BIAYA ADM,'0000,\"15,000.00\",DB,\"4,985,000.00\"\n"
       "'03/01,TRSF E-BANKING CR 0301/FTSCY/WS95031 TOKO LANCAR,'0000,\"1,500,000.00\",CR,\"6,485,000.00\"\n"
       "PEND,TARIKAN ATM 05/01,'0000,\"500,000.00\",DB,\"5,985,000.00\"\n"
       "'06/01,SETORAN TUNAI,'0038,\"1,000,000.00\",CR,\"6,985,000.00\"\n\n"
       "Saldo Awal,:,\"5,000,000.00\"\nMutasi Kredit,:,\"2,500,000.00\",2\nMutasi Debet,:,\"515,000.00\",2\n"
       "Saldo Akhir,:,\"6,985,000.00\"\n",
       {{"2024-01-02", "BIAYA ADM", -15000},
        {"2024-01-03", "TRSF E-BANKING CR 0301/FTSCY/WS95031 TOKO LANCAR", 1500000},
        {"2024-01-06", "SETORAN TUNAI", 1000000}},
       {"1: keterangan di atas tabel, bukan mutasi", "2: keterangan di atas tabel, bukan mutasi",
        "3: keterangan di atas tabel, bukan mutasi", "4: keterangan di atas tabel, bukan mutasi",
        "9: tertunda, belum dibukukan bank (PEND)", "12: saldo awal, bukan mutasi", "13: jumlah total, bukan mutasi",
        "14: jumlah total, bukan mutasi", "15: saldo akhir, bukan mutasi"}},
      // Its Indonesian form: "1.500.000,00" unquoted is two fields, the count a third.
      {"a period across a year, labels with their figures, counts after the totals",
       "Periode : 15/12/2023 - 14/01/2024\nTanggal Transaksi,Keterangan,Cabang,Jumlah,,Saldo\n"
       "'20/12,SETORAN TUNAI,'0038,\"1.500.000,00\",CR,\"6.500.000,00\"\n"
       "'05/01,BIAYA ADM,'0000,\"15.000,00\",DB,\"6.485.000,00\"\n\n"
       "Saldo Awal : ,5.000.000,00\nMutasi Kredit : ,1.500.000,00,1\nMutasi Debet : ,15.000,00,1\n"
       "Saldo Akhir : ,6.485.000,00\n",
       {{"2023-12-20", "SETORAN TUNAI", 1500000}, {"2024-01-05", "BIAYA ADM", -15000}},
       {"1: keterangan di atas tabel, bukan mutasi", "6: saldo awal, bukan mutasi", "7: jumlah total, bukan mutasi",
        "8: jumlah total, bukan mutasi", "9: saldo akhir, bukan mutasi"}},
      {"a date outside the period is not given a year",
       "Periode : 01/01/2024 - 31/01/2024\nTanggal;Keterangan;Jumlah\n'02/01;Setoran;1.000\n'05/03;Setoran;2.000\n",
       {{"2024-01-02", "Setoran", 1000}},
       {"1: keterangan di atas tabel, bukan mutasi",
        "4 mutasi: tanggal 05/03 di luar periode file (01/01/2024 \xE2\x80\x93 31/01/2024)"}},
      // Times as written, a weekday first, a zone after.
      {"dates with times, zones and weekdays, under a name of time",
       "Waktu Transaksi;Keterangan;Nominal\n15/01/2024 10:23 WIB;Transfer dari Bu Sari;+250.000\n"
       "Senin, 15 Januari 2024 14:05 WIB;Bayar listrik;-175.000\n"
       "2024-01-16T10:00:00+07:00;QRIS Warung Maju;+45.500\nRabu 17/01/2024;Biaya admin;-2.500\n",
       {{"2024-01-15", "Transfer dari Bu Sari", 250000},
        {"2024-01-15", "Bayar listrik", -175000},
        {"2024-01-16", "QRIS Warung Maju", 45500},
        {"2024-01-17", "Biaya admin", -2500}},
       {}},
      {"a time column of dates, the direction in money columns",
       "Waktu;Deskripsi;Masuk;Keluar;Saldo\n15/07/2024 10:01;Top up;200.000;;250.000\n"
       "16/07/2024 08:30;Bayar pulsa;;25.000;225.000\n",
       {{"2024-07-15", "Top up", 200000}, {"2024-07-16", "Bayar pulsa", -25000}},
       {}},
      {"English names of a time column and details",
       "Transaction Time,Details,Amount\n12/06/2024 10:00:00,Top up from bank,\"250,000.00\"\n"
       "13/06/2024 18:30:00,Payment to Warung Maju,\"-42,500.00\"\n",
       {{"2024-06-12", "Top up from bank", 250000}, {"2024-06-13", "Payment to Warung Maju", -42500}},
       {}},
      // A payout report: the payer's name describes, the income is the amount.
      {"the payer's name and the income, under Created",
       "Created,Order ID,Nama Pembayar,Total Penghasilan\n2024-06-12 10:00:00,ORD-8812,Rina Wati,\"125.000\"\n"
       "2024-06-12 13:45:10,ORD-8813,Budi Santoso,\"98.500\"\n",
       {{"2024-06-12", "Rina Wati", 125000}, {"2024-06-12", "Budi Santoso", 98500}},
       {}},
      {"Debit and Kredit in a second description column",
       "Tanggal;Uraian Transaksi;Keterangan Mutasi;Nominal;Saldo\n"
       "02/01/2024;TRANSFER DARI CV MAJU;Kredit;1.000.000,00;6.000.000,00\n"
       "03/01/2024;BIAYA ADMIN;Debit;15.000,00;5.985.000,00\n",
       {{"2024-01-02", "TRANSFER DARI CV MAJU", 1000000}, {"2024-01-03", "BIAYA ADMIN", -15000}},
       {}},
      {"a mark and a currency after the amount",
       "Tanggal;Keterangan;Jumlah;Saldo\n02/01/2024;SETORAN;500.000,00 C;1.500.000,00\n"
       "03/01/2024;BIAYA;15.000,00 D;1.485.000,00\n04/01/2024;TRANSFER;1.000.000 IDR;2.485.000,00\n",
       {{"2024-01-02", "SETORAN", 500000}, {"2024-01-03", "BIAYA", -15000}, {"2024-01-04", "TRANSFER", 1000000}},
       {}},
      // The opening figure signs the first unsigned movement.
      {"an opening balance and its figure in one field",
       "Rekening : 0123456789\nSaldo Awal : 5.000.000\nTanggal;Keterangan;Nominal;Saldo\n"
       "02/01/2024;Tarik tunai;500.000;4.500.000\n03/01/2024;Setoran;250.000;4.750.000\n",
       {{"2024-01-02", "Tarik tunai", -500000}, {"2024-01-03", "Setoran", 250000}},
       {"1: keterangan di atas tabel, bukan mutasi", "2: saldo awal, bukan mutasi"}},
      // 1 February was stored as 2 January.
      {"a header stating month first over days all up to 12",
       "Date (MM/DD/YYYY),Description,Amount\n02/01/2024,Invoice payment,\"1,500.00\"\n02/03/2024,Card fee,-25.00\n",
       {{"2024-02-01", "Invoice payment", 1500}, {"2024-02-03", "Card fee", -25}},
       {}},
      {"a header stating day first in Indonesian",
       "Tanggal (HH/BB/TTTT);Keterangan;Jumlah\n02/01/2024;Setoran;1.500\n",
       {{"2024-01-02", "Setoran", 1500}},
       {}},
      // The gross was stored: the account received less.
      {"a QRIS report: what was received after the MDR",
       "Tanggal,ID Transaksi,Keterangan,Nominal,MDR,Nominal Diterima\n"
       "15/01/2024,QR-0001,Pembayaran QRIS,100.000,700,99.300\n15/01/2024,QR-0002,Pembayaran QRIS,50.000,350,49.650\n",
       {{"2024-01-15", "Pembayaran QRIS", 99300}, {"2024-01-15", "Pembayaran QRIS", 49650}},
       {}},
      // A consistent file was called wrong line by line.
      {"a gateway's fee and tax between its gross and net",
       "Tanggal;Order ID;Keterangan;Gross;Fee;Tax;Net\n15/01/2024;ORD-1;Pembayaran VA;250.000;4.000;440;245.560\n"
       "16/01/2024;ORD-2;Pembayaran kartu;100.000;2.900;319;96.781\n",
       {{"2024-01-15", "Pembayaran VA", 245560}, {"2024-01-16", "Pembayaran kartu", 96781}},
       {}},
      // A pending line between two balances that did not move.
      {"an e-wallet's line still being processed",
       "Tanggal,Keterangan,Nominal,Status,Saldo\n15/07/2024,Top up,100.000,Berhasil,100.000\n"
       "15/07/2024,Kirim ke Pak Budi,-50.000,Diproses,100.000\n16/07/2024,Bayar parkir,-5.000,Berhasil,95.000\n",
       {{"2024-07-15", "Top up", 100000}, {"2024-07-16", "Bayar parkir", -5000}},
       {"3: tertunda, belum dibukukan bank (Diproses)"}},
  };
  for (const auto& c : cases) expect_reading(c);
}

// What the file does not confirm is refused, in the screen's money.
TEST(ReadExports, RefusesWhatTheFileDoesNotConfirm) {
  const std::vector<RefusedCase> cases = {
      {"dates without a year and no period",
       "Tanggal Transaksi,Keterangan,Cabang,Jumlah,,Saldo\n'02/01,BIAYA ADM,'0000,\"15,000.00\",DB,\"4,985,000.00\"\n",
       "Tanggal di file ini ditulis tanpa tahun, misalnya Baris 2 (02/01), dan file tidak menyebut periodenya. Tidak "
       "ada mutasi yang diimpor: ekspor ulang mutasi dengan tahunnya, atau tulis periodenya di atas tabel (\"Periode : "
       "01/01/2024 - 31/01/2024\"), lalu impor lagi."},
      {"a date against the order its header states",
       "Date (MM/DD/YYYY),Description,Amount\n02/01/2024,Invoice payment,\"1,500.00\"\n15/02/2024,Card fee,-25.00\n",
       "Tanggal di file ini tidak sesuai urutan yang ditulis judul kolom Date (MM/DD/YYYY): Baris 3 (15/02/2024) "
       "menulis hari lebih dulu. Tidak ada mutasi yang diimpor: periksa tanggal di file, lalu impor lagi."},
      // The net is no other amount than its gross less its fees: the file is refused at the line.
      {"a net its gross, fee and tax do not make",
       "Tanggal;Order ID;Keterangan;Gross;Fee;Tax;Net\n15/01/2024;ORD-1;Pembayaran VA;250.000;4.000;440;246.000\n"
       "16/01/2024;ORD-2;Pembayaran kartu;100.000;2.900;319;96.781\n",
       "Jumlah di Baris 2 tidak dapat diimpor sebagai rupiah: bersih Rp 246.000 bukan bruto Rp 250.000 dikurangi biaya "
       "Rp 4.000 dan pajak Rp 440." + kRetry},
      {"a balance that did not move by the movement beside it",
       "Tanggal;Keterangan;Debet;Kredit;Saldo\n01/03/2024;Saldo Awal;;;13.292.500\n"
       "02/03/2024;Pembelian stok;1.021.500;;13.292.500\n",
       "Saldo di file tidak cocok dengan mutasinya di Baris 3: saldo tetap (dari Rp 13.292.500 menjadi Rp 13.292.500), "
       "sedangkan mutasi yang terbaca di baris itu keluar Rp 1.021.500; selisih Rp 1.021.500." + kRetry},
      {"a pending line and a balance that moved by another figure",
       "Tanggal;Keterangan;Nominal;Saldo\n01/03/2024;Setoran;1.000.000;1.000.000\n"
       "PEND;Tarik tunai;-200.000;750.000\n",
       "Saldo di file tidak cocok dengan mutasinya di Baris 3: saldo turun Rp 250.000 (dari Rp 1.000.000 menjadi Rp "
       "750.000), sedangkan mutasi yang terbaca di baris itu tidak ada; selisih Rp 250.000. Baris 3 tertunda, belum "
       "dibukukan bank (keluar Rp 200.000)." + kRetry},
  };
  for (const auto& c : cases) expect_refusal(c);
}

}  // namespace
}  // namespace bukira::bank_statement
