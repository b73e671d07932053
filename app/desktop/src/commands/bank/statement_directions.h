#pragma once
// The direction of a statement's movements: whether an amount is money into
// the account or out of it, where the file says so in words or marks beside
// the figure rather than by its sign or its column. One list of direction
// words serves a direction column ("Masuk"/"Keluar"), a code column
// ("D"/"K", "DB"/"CR"), a mark before or after the amount ("500.000,00 C",
// "DB 15.000"), and the names of money columns and totals.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/bank/statement_text.h"
#include "core/result.h"

namespace bukira::bank_statement {

// What a field's column, word or mark says of an amount written without a
// sign.
enum class Column {
  amount,     // nothing: a signed amount, as written
  money_out,  // the debit column, "D", "Keluar": money out of the account
  money_in,   // the credit column, "K", "Masuk": money into it
};

// The direction one word gives, already lower-cased: a mark ("d", "db",
// "dr", "k", "c", "cr", "kr") or a word in Indonesian or English ("keluar",
// "debet", "pengeluaran", "penarikan", "expense", "withdrawal", "out";
// "masuk", "kredit", "pemasukan", "penerimaan", "setoran", "pendapatan",
// "penghasilan", "income", "deposit", "in"); Column::amount for any other.
Column direction_word(std::string_view word);

// direction_word for a word in a column's name or a total's label, where a
// single letter or a word of purpose ("Pembayaran": what a payment is for)
// says no direction: "Uang Keluar" is a column of money out, "Metode
// Pembayaran" none.
Column named_direction(std::string_view word);

// The direction a direction column's field gives: a mark, a sign ("+", "-",
// "−") or direction words with words that say nothing beside them ("Uang
// Masuk", "Transfer Keluar", "Cash Out"), in any letter case; Column::amount
// for an empty field, a figure, two directions or a word not in the list.
Column direction_of(std::string_view text);

// direction_of for a mark column's field: Column::amount for an empty field;
// refused with "tanda debet/kredit tidak dikenal: {text}".
Result<Column> parse_mark(std::string_view text);

// The one direction the words of a line's description say, among other
// words ("Setoran tunai", "Transfer masuk dari Bu Sari", "Tarik tunai ATM",
// "Penjualan harian"); Column::amount where they say none, or both.
Column direction_in_words(std::string_view text);

// A direction whose meaning depends on whose file it is: "Pembayaran" is a
// payment made from a payer's account and received into a merchant's.
bool ambiguous_direction(std::string_view text);

// What the column's ambiguous words mean among its other words: the other
// direction than the words beside them ("Pembayaran" beside "Top Up" is
// money out, beside "Penarikan" money in). Nothing where the column holds
// no ambiguous word; Column::amount where its other words do not tell.
std::optional<Column> ambiguous_reads_as(size_t column, const Data& data);

// Every filled value of the column is a direction, and one at least is filled.
bool holds_directions(size_t column, const Data& data);

// The refusal of a file whose amounts are written without a sign or a mark
// while the direction beside them is in words the reader does not know: the
// mark column holding one ("D", "K" and "X"), or, without a mark column, a
// column of `others` named for directions ("Arus Kas") or holding a few
// words repeated, some of them directions ("Masuk", "Keluar", "Koreksi").
// "Kolom Arus berisi arah mutasi yang tidak dikenal: Koreksi; jumlah di file
// ini ditulis tanpa tanda + atau -, jadi arah mutasinya tidak dapat
// dipastikan". `names` are the columns' names as the header gives them (none
// for a file without one, whose columns are "ke-4"); `data` the dated lines.
std::optional<Error> refuse_directions(const std::vector<std::string>& names, std::optional<size_t> mark,
                                       const std::vector<size_t>& others, const Data& data);

}  // namespace bukira::bank_statement
