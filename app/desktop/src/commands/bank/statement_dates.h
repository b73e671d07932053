#pragma once
// A statement's dates: in numbers (day first, month first or year first) or
// with the month named, with a weekday before them and a time of day and
// its zone after them; the order of day and month a file's dates prove or
// its header states; the year of dates written without one, from the
// period the statement states above its table.

#include <optional>
#include <string>
#include <string_view>

#include "commands/bank/statement_text.h"
#include "core/result.h"

namespace bukira::bank_statement {

// Which of two leading numbers of a date is the day.
enum class DateOrder { day_first, month_first };

// A statement's date with the time of day it may carry.
struct StatementDate {
  std::string date;  // "YYYY-MM-DD"
  std::string time;  // "HH:MM" or "HH:MM:SS", or empty
};

// "15/01/2024", "15-1-24", "15.01.2024", "2024/01/15", "20240115" ->
// "2024-01-15": day first unless the first part has four characters, or
// `order` says month first ("01/15/2024"). A month may also be named, after a
// day or before it, in Indonesian or English, whole or short, in any letter
// case: "15 Jan 2024", "15-Jan-24", "15 Januari 2024", "3 Agt 2024", "Jan 15,
// 2024". A weekday may come first, and must be the date's ("Senin, 15
// Januari 2024", "Mon 15/01/2024"). A time of day may follow, with its zone
// ("15/01/2024 14:32:10", "15 Jan 2024, 14:32", "2024-01-15T08:30:00",
// "01/15/2024 2:32 PM", "15/01/2024 10:23 WIB", "2024-06-12T10:00:00+07:00"):
// the date is the one written, whatever the zone. Two-digit years are 20xx.
// Nothing when the text does not read or check_date refuses what it names
// ("31/02/2024", year 0).
std::optional<StatementDate> read_statement_date(std::string_view text, DateOrder order = DateOrder::day_first);
std::optional<std::string> parse_statement_date(std::string_view text, DateOrder order = DateOrder::day_first);

// What a field shows of a file's dates.
struct DateShown {
  // A date as read_statement_date reads it in either order, or a day and a
  // month without a year ("02/01", "15 Jan"): the field dates its line.
  bool dated = false;
  // The order a date written in numbers proves: a first number above 12
  // that can only be a day, or a second one that can only be.
  std::optional<DateOrder> order;
  bool yearless = false;  // a day and a month, and no year
};
DateShown date_shown(std::string_view text);

// Whether the field dates its line (date_shown).
bool reads_as_date(std::string_view text);

// The order a date column's name states: "Date (MM/DD/YYYY)", "Tanggal
// (DD-MM-YYYY)", "Tgl (HH/BB/TTTT)", "Tanggal (BB/HH/TTTT)". Nothing where it
// states none.
std::optional<DateOrder> order_named(std::string_view name);

// The days a statement covers, as its period line states them.
struct Period {
  std::string from, to;  // "YYYY-MM-DD", from <= to
};

// The period a line above the table states: a label "Periode" or "Period"
// (or "Periode Mutasi", "Statement Period", "Tanggal") followed by two
// dates apart by "-", "s/d", "sd", "s.d.", "to", "sampai", "hingga" or
// "until": "Periode : 01/01/2024 - 31/01/2024", "Period: 01 Jan 2024 to 31
// Jan 2024". `text` is the line's fields joined by spaces.
std::optional<Period> period_stated(std::string_view text, DateOrder order);

// How a file writes its dates: the order of day and month, and the period
// that gives a year to a date written without one.
struct FileDates {
  DateOrder order = DateOrder::day_first;
  std::optional<Period> period;
};

// A line's date as the file writes them. A day and a month without a year
// take the year within the period that holds them. Refused with the reason
// a skipped line names: "tanggal tidak terbaca: 15/13/2024"; "tanggal 05/03
// di luar periode file (01/01/2024 – 31/01/2024)"; "tanggal 05/03 tanpa
// tahun, dan periode file lebih dari setahun".
Result<StatementDate> read_line_date(std::string_view text, const FileDates& dates);

// "14:32", "9:05:10", "14.32", "2:32 PM" -> "14:32", "09:05:10", "14:32",
// "14:32"; nothing for any other text.
std::optional<std::string> read_time_of_day(std::string_view text);

// A time column's field: a time of day (read_time_of_day), or the four
// digits of a 24-hour clock ("1432" -> "14:32", "0815" -> "08:15"), which
// only a column of times writes so; nothing for any other text.
std::optional<std::string> read_time_field(std::string_view text);

// "01/01/2024": a date "YYYY-MM-DD" as Indonesians write it, for a reason.
std::string written_date(std::string_view date);

}  // namespace bukira::bank_statement
