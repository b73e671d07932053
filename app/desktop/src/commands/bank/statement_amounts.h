#pragma once
// A statement's amounts: the number as the file writes it (its notation,
// a currency before or after it, a mark of direction, a minus after it),
// and the amount a line moved the account by, from the columns the layout
// reads (one amount, a debit and credit pair, or a payment report's gross,
// fee, tax and net).

#include <cstddef>
#include <optional>
#include <string_view>

#include "commands/bank/statement_directions.h"
#include "commands/bank/statement_text.h"
#include "core/result.h"
#include "core/values.h"

namespace bukira::bank_statement {

struct Reading;

// A field's amount, signed from the account's side. The number is read by
// read_number_text in the file's notation ("Rp 1.250.000,50", "(75.000)",
// "1.500"; "1,250,000.00", "15000.00"), "Rp 1.500.000,-" writing no sen, a
// minus after the number ("1.500.000,00-") as before it, and a currency
// after it as before ("1.500.000 IDR"); a direction word or mark
// (direction_word) before or after it, in any letter case, gives its
// direction whatever the column ("15.000,00 DB", "DB 15.000", "500.000CR",
// "2,450,000.00 Dr", "500.000,00 C", "K 1.500"); a written sign does the
// same, and a number with neither takes its column's. The empty field is 0.
// Refused with the reason a skipped line names: "angka 1500.50 tidak sesuai
// format angka file ini (1.500.000,00)" for a number in the other notation,
// "jumlah tidak terbaca: {text}" for any other text ("-15.000 DB", "DB"),
// "jumlah melebihi batas: {text}" from kMaxAmount either way, "jumlah lebih
// dari dua angka di belakang koma: {text}" for a fraction of a sen
// (check_sen_amount).
Result<double> parse_statement_amount(std::string_view text, Column column = Column::amount,
                                      NumberNotation notation = NumberNotation::indonesian);

// An amount as parse_statement_amount reads it, and whether its direction
// was written: a sign, a mark, or a column of one direction.
struct ReadAmount {
  double value = 0;
  bool directed = false;
};
Result<ReadAmount> read_amount(std::string_view text, Column column, NumberNotation notation);

// A figure that could be stored only as another amount than the one
// written: in another currency, in the other notation than the file's ("-150,000"
// among "1.250.000"), or finer than a sen ("0,004").
bool another_amount(std::string_view field, NumberNotation notation);

// Why a payment report's line is refused: its net is not its gross less its fees.
inline constexpr std::string_view kNetNotMade = "bersih ";

// Why a line's sign and its mark disagree: "-150.000" marked "K".
inline constexpr std::string_view kSignAgainstMark = "tanda jumlah bertentangan dengan arahnya";

// Whether a field's figure carries its direction: a sign, parentheses, a
// trailing minus or a direction mark.
bool written_with_direction(std::string_view field);

// The figure of a field, in the file's notation: nothing when it holds none.
std::optional<double> figure_in(std::string_view field, NumberNotation notation);

// The notation most of a file's amount fields are written in, where they
// tell: "1.500.000,00" and "1.500" are Indonesian, "1,500,000.00", "1,500" and
// "15000.00" English, "1500" either. Indonesian when they do not tell.
class NotationTally {
 public:
  void add(std::string_view field);
  NumberNotation notation() const;
  bool tells() const { return indonesian_ != english_; }

 private:
  size_t indonesian_ = 0;
  size_t english_ = 0;
};

// The amount a line moved the account by, read by the reading's columns: a
// debit and credit pair where it names one; a payment report's net, which
// must be its gross less its fee and tax where all are written ("bersih Rp
// 99.000 bukan bruto Rp 100.000 dikurangi biaya Rp 700"), or else that
// gross less them; the amount with the direction its mark column gives;
// less the fee and tax beside it where the reading takes them. Refused
// with the reason a skipped line names ("debet dan kredit sama-sama
// terisi").
Result<ReadAmount> line_amount(const Fields& fields, const Reading& reading);

}  // namespace bukira::bank_statement
