// One statement line read by a reading: its date and time, description,
// reference and the amount that moved the account.

#include "commands/bank/statement_lines.h"

#include <algorithm>
#include <vector>

#include "commands/bank/statement_amounts.h"
#include "core/text_limits.h"

namespace bukira::bank_statement {

namespace {

// Text that can't be read and text that is empty give different reasons, and read_line passes
// either one on as the line's own.
Result<StatementDate> read_date(std::string_view date_field, const FileDates& dates) {
  const auto date_text = field_text(date_field);
  if (!date_text) return Error{"tanggal tidak terbaca"};
  if (date_text->empty()) return Error{"tanggal kosong"};
  return read_line_date(*date_text, dates);
}

// The line's description, or where it is empty what else describes it (its type).
Result<std::string> read_description(const Fields& fields, const Columns& c) {
  auto description = field_text(field_at(fields, c.description));
  if (!description) return Error{"keterangan tidak terbaca"};
  if (description->empty() && c.describes) {
    if (auto other = field_text(field_at(fields, c.describes))) description = std::move(other);
  }
  if (description->empty()) return Error{"keterangan kosong"};
  // Joined before the length check, so the limit holds for description and reference together.
  // read_line still fills the row's reference field on its own.
  if (c.reference_described) {
    const auto reference = field_text(field_at(fields, c.reference));
    if (reference && !reference->empty()) *description += " " + *reference;
  }
  if (overlong("description", *description)) {
    return Error{std::string("keterangan lebih dari ") + kShortText.written + " karakter"};
  }
  return *std::move(description);
}

// A line without a column of text, described by the name of the column its
// money is read from and the count of transactions it sums: "Total
// Diterima (12 transaksi)".
std::string described_by_name(const Fields& fields, const Reading& reading, double amount) {
  const Columns& c = reading.columns;
  // Net comes before gross and gross before a plain amount. Only a pair of money columns is chosen
  // by sign: 50000 takes the name of money_in, -50000 that of money_out.
  std::optional<size_t> money = c.net ? c.net : c.gross ? c.gross : c.amount;
  if (!money) money = amount > 0 ? c.money_in : c.money_out;
  std::string description = field_text(field_at(reading.names, money)).value_or("");
  const auto count = field_text(field_at(fields, c.count));
  // A count of "12" adds " (12 transaksi)"; an empty one, or one holding anything but digits,
  // leaves the column's name alone.
  if (count && !count->empty() && std::all_of(count->begin(), count->end(), is_digit)) {
    description += " (" + *count + " transaksi)";
  }
  return description;
}

// A currency column's rupiah: empty, "IDR", "Rp", "Rupiah".
bool rupiah(std::string_view field) {
  const auto text = field_text(field);
  if (!text) return false;
  const std::string lower = lower_ascii(*text);
  return lower.empty() || lower == "idr" || lower == "rp" || lower == "rupiah";
}

// Whether a field where the reading keeps a movement's money passes `test`.
template <typename Test>
bool any_money_field(const Fields& fields, const Columns& c, Test test) {
  // Fee and tax are not among these, so a figure in one of them alone doesn't make a line a
  // movement.
  const std::optional<size_t> money[] = {c.amount, c.money_out, c.money_in, c.gross, c.net};
  return std::any_of(std::begin(money), std::end(money),
                     [&](std::optional<size_t> index) { return index && test(field_at(fields, index)); });
}

}  // namespace

size_t date_index(const Reading& reading) {
  // Dereferenced unchecked: a reading must have its date column set before it comes here.
  return *reading.columns.date;
}

size_t description_index(const Reading& reading) {
  // Without a description column this repeats the date's index, so callers that try both fields
  // must expect a duplicate.
  return reading.columns.description.value_or(date_index(reading));
}

std::optional<std::string> foreign_line(const Fields& fields, const Reading& reading) {
  const auto& c = reading.columns;
  if (!c.currency || rupiah(field_at(fields, c.currency))) return std::nullopt;
  const auto code = field_text(field_at(fields, c.currency)).value_or("");
  return "mata uang " + quoted(code) + ", bukan rupiah";
}

// The checks run in a fixed order (date, description, currency, amount), and the first that fails
// is the reason given.
Result<LineRead> read_line(const Fields& fields, const Reading& reading) {
  const Columns& columns = reading.columns;
  if (reading.header_line == 0 && fields.size() < 3) return Error{"kurang dari tiga kolom"};
  BUKIRA_TRY_ASSIGN(auto date, read_date(field_at(fields, columns.date), reading.dates));
  std::string description;
  if (!columns.described_by_name) {
    BUKIRA_TRY_ASSIGN(description, read_description(fields, columns));
  }
  // Asked before the amount, so a line in another currency is named for its currency and not for
  // how its figure reads.
  if (auto foreign = foreign_line(fields, reading)) return Error{*std::move(foreign)};
  BUKIRA_TRY_ASSIGN(const auto amount, line_amount(fields, reading));
  if (amount.value == 0) return Error{"tidak ada jumlah"};
  // The name may depend on the amount's sign, so this description has to wait until the amount is
  // known and not 0.
  if (columns.described_by_name) {
    // A name that is no readable text describes nothing.
    description = described_by_name(fields, reading, amount.value);
    if (description.empty()) return Error{"keterangan kosong"};
    if (overlong("description", description)) {
      return Error{std::string("keterangan lebih dari ") + kShortText.written + " karakter"};
    }
  }
  // The line number stays 0 here; read_lines sets it once the row is returned.
  LineRead read{StatementRow{0, std::move(date.date), std::move(description), amount.value, std::move(date.time), {}},
                amount.directed};
  // A time already found in the date field wins over the time column.
  if (columns.time && read.row.time.empty()) {
    if (const auto text = field_text(field_at(fields, columns.time))) {
      // A time column may write the date before the time.
      auto time = read_time_field(*text);
      if (!time) {
        // Only the time is kept from such a field; its date is dropped, and text that gives
        // neither leaves the time empty.
        if (auto dated = read_statement_date(*text, reading.dates.order)) time = std::move(dated->time);
      }
      read.row.time = time.value_or("");
    }
  }
  if (columns.reference) {
    const auto text = field_text(field_at(fields, columns.reference));
    // A reference that is too long is left out and the row kept, whereas a description that is too
    // long fails the line.
    if (text && !overlong("description", *text)) read.row.reference = *text;
  }
  return read;
}

// read_lines asks this only after read_line has failed, and a reason returned here ends the whole
// pass. The currency is checked again because read_line may have stopped earlier, at the date or
// the description.
std::optional<std::string> doubtful_amount(const Fields& fields, const Reading& reading) {
  if (auto foreign = foreign_line(fields, reading)) return foreign;
  const auto& c = reading.columns;
  // Fees and taxes are included here, unlike in any_money_field.
  std::vector<std::optional<size_t>> money{c.amount, c.money_out, c.money_in, c.gross, c.fee, c.tax, c.net};
  money.insert(money.end(), c.more_fees.begin(), c.more_fees.end());
  for (const auto index : money) {
    if (!index || !another_amount(field_at(fields, index), reading.notation)) continue;
    const auto read = read_amount(field_at(fields, index), Column::amount, reading.notation);
    return read ? std::string("jumlah tidak terbaca") : read.error().message;
  }
  const auto read = line_amount(fields, reading);
  // Failures are told apart by how their message begins, so those messages must keep starting with
  // these constants. Any other failure gives nothing, and read_lines goes on to
  // looks_like_movement.
  if (!read && (read.error().message.starts_with(kSignAgainstMark) || read.error().message.starts_with(kNetNotMade))) {
    return read.error().message;
  }
  return std::nullopt;
}

bool moves_a_figure(const Fields& fields, const Reading& reading) {
  // A field of "0" doesn't count, nor does one in which no figure is found.
  return any_money_field(fields, reading.columns, [&](std::string_view field) {
    const auto figure = figure_in(field, reading.notation);
    return figure && *figure != 0;
  });
}

// Decides whether read_lines reports a failed line as an unread movement or passes over it as
// none. A single digit in a money field is enough, even a 0 or a figure that can't be read, so
// this is looser than moves_a_figure.
bool looks_like_movement(const Fields& fields, const Reading& reading) {
  const auto date = field_text(field_at(fields, reading.columns.date));
  if (date && reads_as_date(*date)) return true;
  return any_money_field(fields, reading.columns, holds_digit);
}

}  // namespace bukira::bank_statement
