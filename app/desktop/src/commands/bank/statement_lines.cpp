// One statement line read by its layout: its date and time, description,
// reference and the amount that moved the account.

#include <algorithm>
#include <cmath>

#include "commands/bank/statement_layout.h"
#include "commands/bank/statement_text.h"
#include "core/money.h"
#include "core/text_limits.h"

namespace bukira::bank_statement {

namespace {

struct DatedLine {
  StatementDate date;
  std::string description;
};

Result<DatedLine> read_date_and_description(std::string_view date_field, std::string_view description_field,
                                            DateOrder order) {
  const auto date_text = field_text(date_field);
  if (!date_text) return Error{"tanggal tidak terbaca"};
  if (date_text->empty()) return Error{"tanggal kosong"};
  auto date = read_statement_date(*date_text, order);
  if (!date) return Error{"tanggal tidak terbaca: " + quoted(*date_text)};
  auto description = field_text(description_field);
  if (!description) return Error{"keterangan tidak terbaca"};
  if (description->empty()) return Error{"keterangan kosong"};
  if (overlong("description", *description)) {
    return Error{std::string("keterangan lebih dari ") + kShortText.written + " karakter"};
  }
  return DatedLine{std::move(*date), std::move(*description)};
}

// A gateway's line: the net, which must be the gross less the fee where
// all three are written; else the gross less the fee.
Result<ReadAmount> net_amount(const std::vector<std::string>& fields, const Columns& c, NumberNotation notation) {
  const auto read = [&](std::optional<size_t> index) -> Result<std::optional<ReadAmount>> {
    if (!index) return std::optional<ReadAmount>();
    const auto text = field_text(field_at(fields, index));
    if (text && text->empty()) return std::optional<ReadAmount>();
    BUKIRA_TRY_ASSIGN(auto amount, read_amount(field_at(fields, index), Column::amount, notation));
    return std::optional<ReadAmount>(amount);
  };
  BUKIRA_TRY_ASSIGN(const auto net, read(c.net));
  BUKIRA_TRY_ASSIGN(const auto gross, read(c.gross));
  BUKIRA_TRY_ASSIGN(const auto fee, read(c.fee));
  const double kept = fee ? std::fabs(fee->value) : 0;
  if (net) {
    // A fee written with its sign is added as written, one without taken off.
    const bool made = !gross || !fee || !differ_to_the_sen(gross->value - kept, net->value) ||
                      !differ_to_the_sen(gross->value + fee->value, net->value);
    if (!made) {
      return Error{"bersih " + rupiah(net->value) + " bukan bruto " + rupiah(gross->value) + " dikurangi biaya " +
                   rupiah(kept)};
    }
    return *net;
  }
  if (!gross) return ReadAmount{};
  return ReadAmount{gross->value - kept, gross->directed};
}

// A line read by the layout's columns: a debit and credit pair when it
// names one, a gateway's net, else the amount with the mark column's
// direction.
Result<ReadAmount> amount_by_columns(const std::vector<std::string>& fields, const Columns& c,
                                     NumberNotation notation) {
  if (c.money_out || c.money_in) {
    const auto read = [&](std::optional<size_t> index, Column column) -> Result<double> {
      if (!index) return 0.0;
      return parse_statement_amount(field_at(fields, index), column, notation);
    };
    BUKIRA_TRY_ASSIGN(const double out, read(c.money_out, Column::money_out));
    BUKIRA_TRY_ASSIGN(const double in, read(c.money_in, Column::money_in));
    if (out != 0 && in != 0) return Error{"debet dan kredit sama-sama terisi"};
    return ReadAmount{out + in, true};
  }
  if (c.net || c.gross) return net_amount(fields, c, notation);
  Column direction = Column::amount;
  if (c.mark) {
    BUKIRA_TRY_ASSIGN(direction, parse_mark(field_at(fields, c.mark)));
  }
  return read_amount(field_at(fields, c.amount), direction, notation);
}

// A line read by its number of fields n (first field = field 1), a
// delimiter at its end opening an empty last field:
//
//   n    date     description  amount
//   3    field 1  field 2      field 3, a signed amount
//   4    field 1  field 2      fields 3 (money out) and 4 (money in)
//   5    field 1  field 2      fields 3 (money out) and 4 (money in)
//   6    field 1  field 2      fields 4 (money out) and 5 (money in)
//   7+   field 1  field 2      fields 5 (money out) and 6 (money in)
//
// Other fields are never read: the branch code in field 3 of six columns,
// the balance after the pair. A pair gives the one amount it holds. (Four
// fields of an amount and the balance after it are read by columns, the
// layout having seen them.)
Result<ReadAmount> amount_by_count(const std::vector<std::string>& fields, NumberNotation notation) {
  const size_t n = fields.size();
  if (n == 3) return read_amount(fields[2], Column::amount, notation);
  const size_t out_index = first_amount_field(n);
  BUKIRA_TRY_ASSIGN(const double out, parse_statement_amount(fields[out_index], Column::money_out, notation));
  BUKIRA_TRY_ASSIGN(const double in, parse_statement_amount(fields[out_index + 1], Column::money_in, notation));
  if (out != 0 && in != 0) return Error{"debet dan kredit sama-sama terisi"};
  return ReadAmount{out + in, true};
}

}  // namespace

size_t first_amount_field(size_t fields) {
  return fields <= 5 ? 2 : fields == 6 ? 3 : 4;
}

std::optional<double> figure_in(std::string_view field, NumberNotation notation) {
  const auto text = field_text(field);
  if (!text || text->empty()) return std::nullopt;
  const auto figure = parse_statement_amount(*text, Column::amount, notation);
  if (!figure) return std::nullopt;
  return *figure;
}

Result<LineRead> read_line(const std::vector<std::string>& fields, const Layout& layout) {
  const Columns* columns = layout.columns ? &*layout.columns : nullptr;
  if (!columns && fields.size() < 3) return Error{"kurang dari tiga kolom"};
  BUKIRA_TRY_ASSIGN(auto line, read_date_and_description(field_at(fields, date_index(layout)),
                                                         field_at(fields, description_index(layout)),
                                                         layout.date_order));
  BUKIRA_TRY_ASSIGN(const auto amount, columns ? amount_by_columns(fields, *columns, layout.notation)
                                               : amount_by_count(fields, layout.notation));
  if (amount.value == 0) return Error{"tidak ada jumlah"};
  LineRead read{StatementRow{0, std::move(line.date.date), std::move(line.description), amount.value,
                             std::move(line.date.time), {}},
                amount.directed};
  if (columns && columns->time && read.row.time.empty()) {
    if (const auto text = field_text(field_at(fields, columns->time))) read.row.time = read_time_of_day(*text).value_or("");
  }
  if (columns && columns->reference) {
    const auto text = field_text(field_at(fields, columns->reference));
    if (text && !overlong("description", *text)) read.row.reference = *text;
  }
  return read;
}

namespace {

// Whether a field where the layout keeps a movement's money passes `test`.
template <typename Test>
bool any_money_field(const std::vector<std::string>& fields, const Layout& layout, Test test) {
  if (layout.columns) {
    const auto& c = *layout.columns;
    const std::optional<size_t> money[] = {c.amount, c.money_out, c.money_in, c.gross, c.net};
    return std::any_of(std::begin(money), std::end(money),
                       [&](std::optional<size_t> index) { return index && test(field_at(fields, index)); });
  }
  const size_t n = fields.size();
  if (n < 3) return false;
  const size_t first = first_amount_field(n);
  return test(fields[first]) || (n > 3 && test(fields[first + 1]));
}

}  // namespace

bool moves_a_figure(const std::vector<std::string>& fields, const Layout& layout) {
  return any_money_field(fields, layout, [&](std::string_view field) {
    const auto figure = figure_in(field, layout.notation);
    return figure && *figure != 0;
  });
}

bool looks_like_movement(const std::vector<std::string>& fields, const Layout& layout) {
  const auto date = field_text(field_at(fields, date_index(layout)));
  if (date && reads_as_date(*date)) return true;
  return any_money_field(fields, layout, holds_digit);
}

std::optional<double> stated_balance(const std::vector<std::string>& fields, const Layout& layout) {
  if (!layout.columns || !layout.columns->balance) return std::nullopt;
  return figure_in(field_at(fields, layout.columns->balance), layout.notation);
}

std::optional<double> label_figure(const std::vector<std::string>& fields, const Layout& layout) {
  if (auto stated = stated_balance(fields, layout)) return stated;
  for (size_t i = fields.size(); i-- > 0;) {
    if (auto figure = figure_in(fields[i], layout.notation)) return figure;
  }
  return std::nullopt;
}

}  // namespace bukira::bank_statement
