/*
 * Tables of input text and expected result pin down how the dates, times, day and month orders and
 * periods of a bank statement are read. The readers tested here take text and give back an ISO
 * date (year-month-day), a clock time, a DateOrder or a period, or nothing when the text does not
 * read. Two of them find a DateOrder, in a date itself or in a column's name, and others take one
 * as a given. FileDates joins such an order with a period, from which a date without a year gets
 * its year. The tests share no state, so they run in any order.
 */
#include "commands/bank/statement_dates.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace bukira::bank_statement {
namespace {

// The width of the first part picks the layout: "2024-01-15" opens with four characters and reads
// year first, while "24-01-15" reads as day 24, month 1, year 15. Short years land in the 2000s,
// so 24 gives 2024 and even "+3" gives 2003. "0024-01-05" shows both rules at once: four
// characters put the year first, and its value 24 becomes 2024.
TEST(ParseStatementDate, ReadsDayFirstAndYearFirstDates) {
  struct Case {
    const char* text;
    // An empty optional means the text must be refused, which is a different outcome from an empty
    // string.
    std::optional<std::string> date;
  };
  // Eight digits without marks read as year, month and day, but seven are refused, since the split
  // would be unclear. "18991231" is a real day and is refused all the same, so the year has a
  // lower bound as well as an upper one.
  const std::vector<Case> cases = {
      {"15/01/2024", "2024-01-15"},
      {"15-01-2024", "2024-01-15"},
      {"15/1/24", "2024-01-15"},
      {"2024-01-15", "2024-01-15"},
      {"2024/1/15", "2024-01-15"},
      {"24-01-15", "2015-01-24"},  // day first: the first part is not four characters
      {"29/02/2024", "2024-02-29"},
      {"31/02/2024", std::nullopt},  // no such day: read like any date that does not read
      {"29/02/2023", std::nullopt},
      {"2024-04-31", std::nullopt},
      {"+1/+2/+3", "2003-02-01"},
      {"01/01/99999", std::nullopt},  // beyond the year 9999 of every business date
      {"0024-01-05", "2024-01-05"},
      {"01/15/2024", std::nullopt},  // read month first only where the file's dates prove it
      {"15.01.2024", "2024-01-15"},
      {"2024.01.15", "2024-01-15"},
      {"15.01/2024", std::nullopt},  // one kind of mark between the numbers
      {"20240115", "2024-01-15"},
      {"20240230", std::nullopt},
      {"18991231", std::nullopt},
      {"2024011", std::nullopt},
      {"15 / 01 / 2024", std::nullopt},
      {"00/01/2024", std::nullopt},
      {"32/01/2024", std::nullopt},
      {"15/00/2024", std::nullopt},
      {"15/01", std::nullopt},
      {"15/01/2024/1", std::nullopt},
      {"15//2024", std::nullopt},
      {"", std::nullopt},
      {"a/b/c", std::nullopt},
      {"15/01/2147483648", std::nullopt},  // beyond 32 bits
  };
  for (const auto& c : cases) {
    // EXPECT lets the loop go on, so one run reports every row that fails. The quotes around the
    // text make an empty input visible in the failure message.
    EXPECT_EQ(parse_statement_date(c.text), c.date) << '"' << c.text << '"';
  }
}

// A bank that writes its months by name could not be imported at all.
TEST(ParseStatementDate, ReadsMonthsNamedInIndonesianAndEnglish) {
  struct Case {
    const char* text;
    std::optional<std::string> date;
  };
  // A month is matched without regard to case, as a full name or a known short form, and not by
  // any prefix: "Januari" and "Jan" read, "Januar" does not. A leading name takes the day next and
  // the year last, so "Jan 15, 2024" reads and "Jan 2024 15" does not. The year has two or four
  // digits, which refuses "202".
  const std::vector<Case> cases = {
      {"15 Jan 2024", "2024-01-15"},
      {"15-Jan-24", "2024-01-15"},
      {"15 Januari 2024", "2024-01-15"},
      {"03-Mar-24", "2024-03-03"},
      {"3 MARET 2024", "2024-03-03"},
      {"1 apr 2024", "2024-04-01"},
      {"7 Mei 2024", "2024-05-07"},
      {"7 May 2024", "2024-05-07"},
      {"30 Juni 2024", "2024-06-30"},
      {"17 Agu 2024", "2024-08-17"},
      {"17 Agt 2024", "2024-08-17"},
      {"17 Aug 2024", "2024-08-17"},
      {"17 Agustus 2024", "2024-08-17"},
      {"9 Sep 2024", "2024-09-09"},
      {"1-Okt-24", "2024-10-01"},
      {"1 October 2024", "2024-10-01"},
      {"11/Nov/2024", "2024-11-11"},
      {"25 Des 2024", "2024-12-25"},
      {"25 Dec. 2024", "2024-12-25"},
      {"25 desember 2024", "2024-12-25"},
      {"29 Feb 2024", "2024-02-29"},
      {"29 Feb 2023", std::nullopt},  // no such day
      {"31 Apr 2024", std::nullopt},
      {"0 Jan 2024", std::nullopt},
      {"15 Jum 2024", std::nullopt},  // no month of that name
      {"15 Januar 2024", std::nullopt},
      {"Jan 15, 2024", "2024-01-15"},
      {"January 5 2024", "2024-01-05"},
      {"Jan 2024 15", std::nullopt},
      {"15 Jan", std::nullopt},
      {"15 Jan 202", std::nullopt},
      {"115 Jan 2024", std::nullopt},
      {"15 Jan 2024 Jan", std::nullopt},
      {"Januari", std::nullopt},
      {"15Jan2024", "2024-01-15"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_statement_date(c.text), c.date) << '"' << c.text << '"';
  }
}

// Dates with the time of day a bank writes after them were refused: the
// time is kept apart, as part of what tells a movement from another.
TEST(ReadStatementDate, KeepsTheTimeOfDayApart) {
  struct Case {
    const char* text;
    DateOrder order;
    // The date and the time are set together or empty together in each row. A date written without
    // a time expects an empty string as its time, not an empty optional.
    std::optional<std::string> date, time;
  };
  constexpr auto day = DateOrder::day_first, month = DateOrder::month_first;
  // Times come out on the 24-hour clock with a two-digit hour: "8:30" gives 08:30, "2:32 PM" gives
  // 14:32 and "12:05 am" gives 00:05. Fractions of a second are dropped. A known zone is accepted
  // but shifts nothing, so 03:00:00Z stays 03:00:00, while the unknown "XYZ" refuses the whole
  // text.
  const std::vector<Case> cases = {
      {"15/01/2024 14:32:10", day, "2024-01-15", "14:32:10"},
      {"15 Jan 2024, 14:32", day, "2024-01-15", "14:32"},
      {"2024-01-15T08:30:00", day, "2024-01-15", "08:30:00"},
      {"2024-01-15 8:30", day, "2024-01-15", "08:30"},
      {"01/15/2024 2:32 PM", month, "2024-01-15", "14:32"},
      {"01/15/2024 12:05 am", month, "2024-01-15", "00:05"},
      {"15.01.2024 23:59:59.250", day, "2024-01-15", "23:59:59"},
      {"15/01/2024", day, "2024-01-15", ""},
      {"02/01/2024", month, "2024-02-01", ""},
      {"15/01/2024", month, std::nullopt, std::nullopt},  // no month 15
      {"2024-01-15", month, "2024-01-15", ""},             // year first whatever the order
      {"15/01/2024 25:00", day, std::nullopt, std::nullopt},
      // The zone after the time: the day stays the one written.
      {"15/01/2024 10:23 WIB", day, "2024-01-15", "10:23"},
      {"15 Januari 2024 14:05 WITA", day, "2024-01-15", "14:05"},
      {"15/01/2024 23:10 WIT", day, "2024-01-15", "23:10"},
      {"2024-06-12T10:00:00+07:00", day, "2024-06-12", "10:00:00"},
      {"2024-06-12T03:00:00Z", day, "2024-06-12", "03:00:00"},
      {"12/06/2024 10:00 GMT+7", day, "2024-06-12", "10:00"},
      {"12/06/2024 10:00 +0700", day, "2024-06-12", "10:00"},
      {"15/01/2024 14:32 XYZ", day, std::nullopt, std::nullopt},
      // A weekday before the date must be the date's.
      {"Senin, 15 Januari 2024", day, "2024-01-15", ""},
      {"Mon 15/01/2024 09:00", day, "2024-01-15", "09:00"},
      {"Jum'at, 19/01/2024", day, "2024-01-19", ""},
      {"Selasa, 15 Januari 2024", day, std::nullopt, std::nullopt},
      {"Senin, 02/01/2024", day, std::nullopt, std::nullopt},  // a Tuesday; 1 February is a Thursday
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto read = read_statement_date(c.text, c.order);
    // Both sides must agree on whether there is a date before either is dereferenced below. A
    // mismatch ends the whole test here, so later rows are not tried.
    ASSERT_EQ(read.has_value(), c.date.has_value());
    // Here both are empty, the refusal the row asked for, and there is nothing left to compare.
    if (!read) continue;
    EXPECT_EQ(read->date, *c.date);
    EXPECT_EQ(read->time, *c.time);
  }
  // The hour may be one digit and a dot may stand for the colon, so "9.05" gives 09:05, but the
  // minutes need two digits and "10:1" is refused. The last hour is 23, and "13:00 PM" is refused
  // because the 12-hour clock has no 13.
  for (const auto& [text, time] : std::vector<std::pair<const char*, std::optional<std::string>>>{
           {"10:01", "10:01"}, {"9.05", "09:05"}, {"09:05:10", "09:05:10"}, {"13:00 PM", std::nullopt},
           {"10:1", std::nullopt}, {"24:00", std::nullopt}, {"", std::nullopt}, {"Pagi", std::nullopt}}) {
    EXPECT_EQ(read_time_of_day(text), time) << text;
  }
  // A time column may write a clock's four digits, never a date's year for one.
  for (const auto& [text, time] : std::vector<std::pair<const char*, std::optional<std::string>>>{
           {"1432", "14:32"}, {"0815", "08:15"}, {"08:15", "08:15"}, {"2460", std::nullopt}, {"143", std::nullopt},
           {"14320", std::nullopt}}) {
    EXPECT_EQ(read_time_field(text), time) << text;
  }
  // The same four digits that read_time_field takes as 14:32 are refused here. Otherwise a year
  // such as 2024 could pass for 20:24.
  EXPECT_EQ(read_time_of_day("1432"), std::nullopt);
}

// Only a number that cannot be a month settles the order: in "15/01" the 15 must be the day, even
// with no year. "02/01/2024" could be either and "31/31/2024" is neither, so both give no order.
// Dates with the year first or a named month prove nothing about the other dates of a file.
TEST(OrderShown, ADayOrMonthAboveTwelveProvesTheOrder) {
  struct Case {
    const char* text;
    std::optional<DateOrder> order;
  };
  const std::vector<Case> cases = {
      {"15/01/2024", DateOrder::day_first},
      {"01/15/2024", DateOrder::month_first},
      {"01/15/2024 14:32", DateOrder::month_first},
      {"02/01/2024", std::nullopt},
      {"2024-01-15", std::nullopt},
      {"15 Jan 2024", std::nullopt},
      {"31/31/2024", std::nullopt},
      {"15/01", DateOrder::day_first},
      {"01/15", DateOrder::month_first},
      {"Senin, 15/01/2024", DateOrder::day_first},
      {"20240115", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(date_shown(c.text).order, c.order) << c.text;
}

// The order a date column's name states decides it, whatever the dates show.
TEST(OrderNamed, TheHeaderStatesTheOrder) {
  struct Case {
    const char* name;
    std::optional<DateOrder> order;
  };
  // The letters may be Indonesian: HH stands for the day and BB for the month, so "HH/BB/TTTT" is
  // day first. The same hh after a full date pattern is the hour and must not disturb the result.
  // A slash alone is not a pattern, as "D/K" shows.
  const std::vector<Case> cases = {
      {"Date (MM/DD/YYYY)", DateOrder::month_first},
      {"Tanggal (DD/MM/YYYY)", DateOrder::day_first},
      {"Tanggal (dd-mm-yyyy)", DateOrder::day_first},
      {"Tgl (HH/BB/TTTT)", DateOrder::day_first},
      {"Tanggal BB/HH/TTTT", DateOrder::month_first},
      {"Posting Date (M/D/YY)", DateOrder::month_first},
      {"Waktu (dd/mm/yyyy hh:mm)", DateOrder::day_first},
      {"Date (YYYY-MM-DD)", std::nullopt},  // a year first reads alike either way
      {"Tanggal", std::nullopt},
      {"D/K", std::nullopt},
      {"Date (MM/MM/YYYY)", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(order_named(c.name), c.order) << c.name;
}

TEST(PeriodStated, ReadsTheDaysAStatementCovers) {
  struct Case {
    const char* text;
    std::optional<std::pair<std::string, std::string>> period;
  };
  // The two dates may be joined by a dash, "s/d", "to" or "sampai", even where the dash is also
  // the mark inside the dates. The label decides whether the line counts: a print date line
  // holding two dates is no period, nor is one with other text such as "No. 5" before the label.
  const std::vector<Case> cases = {
      {"Periode : 01/01/2024 - 31/01/2024", std::pair{"2024-01-01", "2024-01-31"}},
      {"Periode Mutasi : 15/12/2023 s/d 14/01/2024", std::pair{"2023-12-15", "2024-01-14"}},
      {"Period: 01 Jan 2024 to 31 Jan 2024", std::pair{"2024-01-01", "2024-01-31"}},
      {"Statement Period 01-01-2024-31-01-2024", std::pair{"2024-01-01", "2024-01-31"}},
      {"PERIODE  01/02/2024 sampai 29/02/2024 ", std::pair{"2024-02-01", "2024-02-29"}},
      {"Periode : 31/01/2024 - 01/01/2024", std::nullopt},  // ends before it begins
      {"Periode : Januari 2024", std::nullopt},
      {"Tanggal Cetak : 01/02/2024 - 02/02/2024", std::nullopt},
      {"No. 5 Periode : 01/01/2024 - 31/01/2024", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto period = period_stated(c.text, DateOrder::day_first);
    // The period is turned into a pair of strings so that one comparison covers both ends, and a
    // missing period equals only an empty expectation.
    EXPECT_EQ(period ? std::optional(std::pair{period->from, period->to}) : std::nullopt, c.period) << c.text;
  }
}

// A date without a year takes the one year of the period that holds it.
TEST(ReadLineDate, GivesADateWithoutAYearItsPeriodsYear) {
  const FileDates january{DateOrder::day_first, Period{"2024-01-01", "2024-01-31"}};
  // Each day and month occurs at most once between these ends, so the year is certain: 20/12 can
  // only be 2023 and 05/01 only 2024. 29/02 falls in neither part and is refused.
  const FileDates year_end{DateOrder::day_first, Period{"2023-12-15", "2024-01-14"}};
  // Eighteen months hold some days twice: 05/03 is both 5 March 2023 and 5 March 2024, so no year
  // may be chosen.
  const FileDates two_years{DateOrder::day_first, Period{"2023-01-01", "2024-06-30"}};
  const FileDates none{};
  struct Case {
    const char* text;
    // The rows point at the constants above, which must therefore outlive the table.
    const FileDates* dates;
    // Holds the ISO date when the text reads and the full error message when it does not, so one
    // column serves both outcomes.
    std::string outcome;
  };
  const std::vector<Case> cases = {
      {"02/01", &january, "2024-01-02"},
      {"20/12", &year_end, "2023-12-20"},
      {"05/01", &year_end, "2024-01-05"},
      {"15 Jan", &january, "2024-01-15"},
      {"02/01/2025", &january, "2025-01-02"},  // a year written is the year
      {"29/02", &year_end, "tanggal 29/02 di luar periode file (15/12/2023 \xE2\x80\x93 14/01/2024)"},
      {"05/03", &january, "tanggal 05/03 di luar periode file (01/01/2024 \xE2\x80\x93 31/01/2024)"},
      {"05/03", &two_years, "tanggal 05/03 tanpa tahun, dan periode file (01/01/2023 \xE2\x80\x93 30/06/2024) lebih dari setahun"},
      {"02/01", &none, "tanggal tanpa tahun: 02/01"},
      {"32/01", &january, "tanggal tidak terbaca: 32/01"},
  };
  for (const auto& c : cases) {
    const auto read = read_line_date(c.text, *c.dates);
    // A written year wins even outside the period: "02/01/2025" passes under January 2024. The
    // messages are compared whole, with the period's ends shown day first and an en dash between
    // them.
    EXPECT_EQ(read ? read->date : read.error().message, c.outcome) << c.text;
  }
}

}  // namespace
}  // namespace bukira::bank_statement
