// One statement line read by its layout: its date and time, description,
// reference and the amount that moved the account; and the figures a line
// states that are no movement.

#include <algorithm>

#include "commands/bank/statement_amounts.h"
#include "commands/bank/statement_labels.h"
#include "commands/bank/statement_layout.h"
#include "core/text_limits.h"

namespace bukira::bank_statement {

namespace {

struct DatedLine {
  StatementDate date;
  std::string description;
};

Result<DatedLine> read_date_and_description(std::string_view date_field, std::string_view description_field,
                                            const FileDates& dates) {
  const auto date_text = field_text(date_field);
  if (!date_text) return Error{"tanggal tidak terbaca"};
  if (date_text->empty()) return Error{"tanggal kosong"};
  BUKIRA_TRY_ASSIGN(auto date, read_line_date(*date_text, dates));
  auto description = field_text(description_field);
  if (!description) return Error{"keterangan tidak terbaca"};
  if (description->empty()) return Error{"keterangan kosong"};
  if (overlong("description", *description)) {
    return Error{std::string("keterangan lebih dari ") + kShortText.written + " karakter"};
  }
  return DatedLine{std::move(date), std::move(*description)};
}

// Whether a field where the layout keeps a movement's money passes `test`.
template <typename Test>
bool any_money_field(const Fields& fields, const Layout& layout, Test test) {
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

size_t date_index(const Layout& layout) {
  return layout.columns ? *layout.columns->date : 0;
}

size_t description_index(const Layout& layout) {
  return layout.columns ? *layout.columns->description : 1;
}

Result<LineRead> read_line(const Fields& fields, const Layout& layout) {
  const Columns* columns = layout.columns ? &*layout.columns : nullptr;
  if (!columns && fields.size() < 3) return Error{"kurang dari tiga kolom"};
  BUKIRA_TRY_ASSIGN(auto line, read_date_and_description(field_at(fields, date_index(layout)),
                                                         field_at(fields, description_index(layout)), layout.dates));
  BUKIRA_TRY_ASSIGN(const auto amount, line_amount(fields, layout));
  if (amount.value == 0) return Error{"tidak ada jumlah"};
  LineRead read{StatementRow{0, std::move(line.date.date), std::move(line.description), amount.value,
                             std::move(line.date.time), {}},
                amount.directed};
  if (columns && columns->time && read.row.time.empty()) {
    if (const auto text = field_text(field_at(fields, columns->time))) {
      // A time column may write the date before the time.
      auto time = read_time_of_day(*text);
      if (!time) {
        if (auto dated = read_statement_date(*text, layout.dates.order)) time = std::move(dated->time);
      }
      read.row.time = time.value_or("");
    }
  }
  if (columns && columns->reference) {
    const auto text = field_text(field_at(fields, columns->reference));
    if (text && !overlong("description", *text)) read.row.reference = *text;
  }
  return read;
}

bool moves_a_figure(const Fields& fields, const Layout& layout) {
  return any_money_field(fields, layout, [&](std::string_view field) {
    const auto figure = figure_in(field, layout.notation);
    return figure && *figure != 0;
  });
}

bool looks_like_movement(const Fields& fields, const Layout& layout) {
  const auto date = field_text(field_at(fields, date_index(layout)));
  if (date && reads_as_date(*date)) return true;
  return any_money_field(fields, layout, holds_digit);
}

std::optional<double> stated_balance(const Fields& fields, const Layout& layout) {
  if (!layout.columns || !layout.columns->balance) return std::nullopt;
  return figure_in(field_at(fields, layout.columns->balance), layout.notation);
}

std::optional<double> label_figure(const Fields& fields, size_t label, const Layout& layout) {
  if (auto stated = stated_balance(fields, layout)) return stated;
  if (label >= fields.size()) return std::nullopt;
  if (auto figure = figure_after_label(fields[label], layout.notation)) return figure;
  for (size_t i = label + 1; i < fields.size(); ++i) {
    if (auto figure = figure_in(fields[i], layout.notation)) return figure;
  }
  return std::nullopt;
}

}  // namespace bukira::bank_statement
