#pragma once
// A book as the figures its owner reads, for comparing installations of one
// organisation: each month's income statement and balance sheet, every
// product's stock, every document's status and what is left of it, every
// entry with its lines, and what waits to be applied. Two installations
// whose facts agree show their owners the same books.

#include <map>
#include <string>
#include <vector>

#include "support/installations.h"

namespace bukira::testing {

struct BookFacts {
  // "what | key" -> value; a missing text reads "(tidak ada)".
  std::map<std::string, std::string> texts;
  // "what | key" -> amount; a missing amount reads 0.
  std::map<std::string, double> amounts;
  // The months its entries fall in, "YYYY-MM".
  std::string first_month, last_month;
  // The stock corrections this installation booked outside the month they
  // belong to, that month being closed here, and told its owner so: the
  // date's key ("jurnal ... | tanggal") -> the month its notice names. Such
  // a correction's date is compared by that month, and the reports read as
  // if it were booked there.
  std::map<std::string, std::string> moved;
};

// Amounts closer than this are equal: half a sen.
inline constexpr double kFactTolerance = 0.005;

// The months of the installation's entries.
void read_months(Installation& side, std::string& first, std::string& last);

// How stock corrections (the entries that bring the ledger's inventory to the
// stock's value) are read: each as an entry, or only through the monthly
// reports they enter.
enum class Corrections { one_by_one, in_the_reports };

// The installation's facts, with the reports of every month from `first_month`
// to `last_month` ("YYYY-MM").
BookFacts read_facts(Installation& side, const std::string& first_month, const std::string& last_month,
                     Corrections corrections = Corrections::one_by_one);

// What differs between two books, one line each ("key: a | b"), sorted by key;
// a moved correction's date differs only when its month does.
std::vector<std::string> differences(const BookFacts& a, const BookFacts& b);

// What a sound book never holds, whatever any other holds: records waiting
// for good, a product with stock at a negative cost.
std::vector<std::string> unsound(const BookFacts& facts);

}  // namespace bukira::testing
