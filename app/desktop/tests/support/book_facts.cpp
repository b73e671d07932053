/*
 * Reads an installation's books into a flat BookFacts, so that two installations can be compared
 * fact by fact. Each fact is a text or an amount under a readable key, and the keys must be
 * spelled alike on both sides, since differences pairs them by name. read_months finds the range
 * of months to report on, read_facts fills the facts from reports and direct queries, and unsound
 * looks for trouble within a single side. Corrections booked in a later month are shifted back to
 * the month they belong to, so the booking date alone does not make two books differ.
 */
#include "support/book_facts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "core/date.h"

namespace bukira::testing {

namespace {

std::string short_id(const std::string& id) { return "#" + id.substr(0, 8); }

std::string money(double value) {
  char text[64];
  // to_chars writes no terminating NUL, so the string is built from the returned end pointer.
  // Unlike printf it ignores the locale: 1234.5 is always "1234.50".
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr;
  return std::string(text, end);
}

std::string next_month(const std::string& month) {
  int year = std::stoi(month.substr(0, 4));
  int number = std::stoi(month.substr(5, 2)) + 1;
  if (number > 12) {
    number = 1;
    ++year;
  }
  // The zero in front of months below ten keeps the text order equal to the date order, which the
  // loops over months rely on. "2025-09" gives "2025-10", and "2024-12" wraps to "2025-01".
  return std::to_string(year) + (number < 10 ? "-0" : "-") + std::to_string(number);
}

std::string last_day(const std::string& month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int year = std::stoi(month.substr(0, 4));
  const int number = std::stoi(month.substr(5, 2));
  int days = kDays[number - 1];
  // The Gregorian leap rule: 2024 and 2000 have 29 days in February, 1900 has 28.
  if (number == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) days = 29;
  return month + "-" + std::to_string(days);
}

// Each row of the query as its columns' texts (NULL as "").
std::vector<std::vector<std::string>> rows(Installation& side, const std::string& sql, size_t columns) {
  // The query must name its columns c0, c1 and so on, because the outer SELECT joins them by those
  // names into one text. Each value is followed by char(31), which the values themselves must not
  // contain.
  std::string joined = "''";
  for (size_t i = 0; i < columns; ++i) joined += " || coalesce(c" + std::to_string(i) + ", '') || char(31)";
  std::vector<std::vector<std::string>> out;
  for (const auto& line : side.app.texts("SELECT " + joined + " FROM (" + sql + ")")) {
    std::vector<std::string> row;
    size_t from = 0;
    // Every column ends with the separator, the last one too, so empty values keep their place:
    // "a" and NULL arrive as "a\x1f\x1f" and are split into "a" and "".
    for (size_t at = line.find('\x1f'); at != std::string::npos; at = line.find('\x1f', from)) {
      row.push_back(line.substr(from, at - from));
      from = at + 1;
    }
    out.push_back(std::move(row));
  }
  return out;
}

// The balance sheet's current earnings, a profit or a loss, under one key.
constexpr const char* kEarnings = "Laba Berjalan";

void add_report_lines(BookFacts& facts, const std::string& what, const Json& lines, const char* amount) {
  for (const auto& line : lines) {
    const std::string code = line["account_code"].get<std::string>();
    // Added rather than assigned, so lines that share a code under one report sum up. A line
    // without an account code goes under kEarnings, the key read_moved_corrections also uses.
    facts.amounts[what + " | " + (code.empty() ? kEarnings : code)] += line[amount].get<double>();
  }
}

// "2025-01" for the month a text names ("Januari 2025"), empty for none.
std::string month_named(const std::string& text) {
  for (unsigned m = 1; m <= 12; ++m) {
    const std::string name(month_name(m));
    // rfind from position 0 is a prefix test. The space is part of it, so the month's name must be
    // a whole word.
    if (text.rfind(name + " ", 0) != 0) continue;
    const std::string year = text.substr(name.size() + 1);
    if (year.size() != 4) return {};
    return year + (m < 10 ? "-0" : "-") + std::to_string(m);
  }
  return {};
}

// The corrections booked outside the month they belong to, as their notices
// name it ("... untuk Januari 2025 dicatat pada 1 Februari 2025 karena ..."):
// each is read into the reports of that month, out of those of the month it
// is booked in, and into the balance sheets between.
void read_moved_corrections(Installation& side, BookFacts& facts) {
  for (const auto& n : rows(side,
                            "SELECT e.id AS c0, e.date AS c1, e.description AS c2, n.message AS c3 FROM "
                            "notifications n JOIN journal_entries e ON e.id = n.reference_id WHERE "
                            "n.notification_type = 'stock_correction_moved' AND n.organization_id = '" +
                                side.org + "'",
                            4)) {
    const std::string& message = n[3];
    // Searched from the end, and " untuk " only before the match, so the same words earlier in the
    // message, such as in a name it quotes, are not taken for the month.
    const size_t booked_at = message.rfind(" dicatat pada ");
    const size_t named_at = message.rfind(" untuk ", booked_at);
    if (booked_at == std::string::npos || named_at == std::string::npos) continue;
    const std::string named = month_named(message.substr(named_at + 7, booked_at - named_at - 7));
    const std::string booked = n[1].substr(0, 7);
    // An unreadable month is skipped, and so is an entry booked in the month it belongs to, which
    // needs no shift.
    if (named.empty() || named == booked) continue;
    // The key must equal the one read_facts builds for the entry's date, or differences would not
    // find the month to compare by.
    facts.moved["jurnal " + short_id(n[0]) + " \"" + n[2] + "\" | tanggal"] = named;
    for (const auto& l : rows(side,
                              "SELECT a.code AS c0, a.account_type AS c1, printf('%.6f', jl.debit_amount - "
                              "jl.credit_amount) AS c2 FROM journal_lines jl JOIN accounts a ON a.id = "
                              "jl.account_id WHERE jl.journal_entry_id = '" + n[0] + "'",
                              3)) {
      const double debit = std::stod(l[2]);
      const bool income = l[1] == "revenue" || l[1] == "expense";
      if (income) {
        // Expenses grow with debits and revenue with credits, hence the sign. A debit of 50 on an
        // expense, named January and booked in February, adds 50 to January's statement and takes
        // 50 from February's.
        const double amount = l[1] == "expense" ? debit : -debit;
        facts.amounts["laba rugi " + named + " | " + l[0]] += amount;
        facts.amounts["laba rugi " + booked + " | " + l[0]] -= amount;
      }
      // A balance sheet shows revenue and expenses only through current earnings. There the same
      // debit of 50 counts as -50, because it lowers the profit.
      const std::string key = income ? kEarnings : l[0];
      const double balance = l[1] == "asset" ? debit : -debit;
      const std::string from = std::max(named, facts.first_month);
      // Sheets from the booking month on already contain the entry, so the loop stops before it.
      // Named 2025-01 and booked 2025-03, the amount is added to the sheets of 31 January and 28
      // February. Months outside the range read are left out, as they have no sheet to adjust.
      for (std::string month = from; month < booked && month <= facts.last_month; month = next_month(month)) {
        facts.amounts["neraca " + last_day(month) + " | " + key] += balance;
      }
    }
  }
}

}  // namespace

// Widens the range already in first and last, so calling it for several installations in turn
// gives the months that cover them all. Empty strings mean no range yet.
void read_months(Installation& side, std::string& first, std::string& last) {
  const auto found = rows(side,
                          "SELECT substr(min(date), 1, 7) AS c0, substr(max(date), 1, 7) AS c1 FROM journal_entries "
                          "WHERE organization_id = '" + side.org + "'",
                          2);
  // min and max over no entries still return one row, of NULLs, which rows turns into empty texts.
  // The range then stays as it was.
  if (found.empty() || found[0][0].empty()) return;
  if (first.empty() || found[0][0] < first) first = found[0][0];
  if (last.empty() || found[0][1] > last) last = found[0][1];
}

// Only the journal facts depend on the corrections argument: unless it is one_by_one, entries that
// correct a stock movement are left out of them. The reports and the product figures include those
// entries either way.
BookFacts read_facts(Installation& side, const std::string& first_month, const std::string& last_month,
                     Corrections corrections) {
  BookFacts facts;
  facts.first_month = first_month;
  facts.last_month = last_month;
  const Json org = {{"organizationId", side.org}};
  // A correction names the stock movement it corrects; a count's own entry names nothing.
  const std::string entries =
      "journal_entries WHERE organization_id = '" + side.org + "'" +
      (corrections == Corrections::one_by_one ? "" : " AND NOT (source_type = 'adjustment' AND source_id IS NOT NULL)");

  // An empty first month means there are no entries, and no report is asked for. Without that test
  // next_month would fail on the empty text.
  for (std::string month = first_month; !month.empty() && month <= last_month; month = next_month(month)) {
    const Json income = side.app.ok("generate_income_statement", {{"organizationId", side.org},
                                                                  {"startDate", month + "-01"},
                                                                  {"endDate", last_day(month)}});
    add_report_lines(facts, "laba rugi " + month, income["revenue_lines"], "amount");
    add_report_lines(facts, "laba rugi " + month, income["expense_lines"], "amount");
    const Json balance =
        side.app.ok("generate_balance_sheet", {{"organizationId", side.org}, {"asOfDate", last_day(month)}});
    for (const char* part : {"asset_lines", "liability_lines", "equity_lines"}) {
      add_report_lines(facts, "neraca " + last_day(month), balance[part], "balance");
    }
  }

  // Needs first_month and last_month set in facts, since they bound the balance sheets it adjusts.
  read_moved_corrections(side, facts);

  // Removed products too: list_products shows the active ones only.
  for (const auto& p : rows(side,
                            "SELECT id AS c0, name AS c1, is_active AS c2, printf('%.9f', quantity_on_hand) AS c3, "
                            "printf('%.9f', average_cost) AS c4 FROM products WHERE organization_id = '" +
                                side.org + "'",
                            5)) {
    // The short id keeps products of the same name apart.
    const std::string key = "produk " + p[1] + " " + short_id(p[0]);
    const double quantity = std::stod(p[3]);
    const double cost = std::stod(p[4]);
    facts.texts[key + " | aktif"] = p[2];
    facts.amounts[key + " | jumlah"] = quantity;
    facts.amounts[key + " | harga rata-rata"] = cost;
    // Kept unrounded and derived from the two figures above: 3 on hand at 1500 gives 4500.
    facts.amounts[key + " | nilai"] = quantity * cost;
  }

  for (const char* kind : {"invoice", "bill"}) {
    for (const auto& d : side.app.ok(std::string("list_") + kind + "s", org)) {
      const std::string id = d["id"];
      const Json detail = side.detail(kind, id);
      // The comparison goes through std::string because two char pointers would be compared by
      // address, not by text.
      const std::string key = std::string(kind == std::string("invoice") ? "faktur " : "tagihan ") + short_id(id);
      const Json& document = detail[kind];
      facts.texts[key + " | nomor dan status"] =
          document[std::string(kind) + "_number"].get<std::string>() + " " + document["status"].get<std::string>();
      facts.amounts[key + " | total"] = document["total_amount"].get<double>();
      facts.amounts[key + " | dibayar"] = detail["total_paid"].get<double>();
      facts.amounts[key + " | sisa"] = detail["remaining"].get<double>();
    }
  }

  for (const auto& e : rows(side,
                            "SELECT id AS c0, entry_number AS c1, date AS c2, source_type AS c3, description AS c4 "
                            "FROM " + entries,
                            5)) {
    const std::string key = "jurnal " + short_id(e[0]) + " \"" + e[4] + "\"";
    // States that the entry exists, so one found on a single side shows up as "ya" against "(tidak
    // ada)".
    facts.texts[key + " | ada"] = "ya";
    facts.texts[key + " | nomor"] = e[1];
    facts.texts[key + " | tanggal"] = e[2];
    facts.texts[key + " | sumber"] = e[3];
  }
  // Summed per entry and account, so the order and splitting of lines do not matter: debits of 30
  // and 20 on one account equal a single debit of 50.
  for (const auto& l : rows(side,
                            "SELECT je.id AS c0, a.code AS c1, printf('%.6f', SUM(jl.debit_amount)) AS c2, "
                            "printf('%.6f', SUM(jl.credit_amount)) AS c3 FROM journal_lines jl "
                            "JOIN (SELECT id FROM " + entries + ") je ON je.id = jl.journal_entry_id "
                            "JOIN accounts a ON a.id = jl.account_id GROUP BY je.id, a.code",
                            4)) {
    const std::string key = "jurnal " + short_id(l[0]) + " | " + l[1];
    facts.amounts[key + " debit"] = std::stod(l[2]);
    facts.amounts[key + " kredit"] = std::stod(l[3]);
  }

  for (const auto& w : rows(side, "SELECT entity_type AS c0, entity_id AS c1, reason AS c2 FROM pending_remote_changes",
                            3)) {
    // unsound recognises these facts by the "menunggu " prefix, so both places must change
    // together.
    facts.texts["menunggu " + w[0] + " " + short_id(w[1])] = w[2];
  }
  return facts;
}

std::vector<std::string> differences(const BookFacts& a, const BookFacts& b) {
  std::vector<std::string> out;
  // The keys of both sides are united, so a fact only one of them has is compared too.
  std::set<std::string> keys;
  for (const auto& [key, _] : a.texts) keys.insert(key);
  for (const auto& [key, _] : b.texts) keys.insert(key);
  const auto text = [](const BookFacts& f, const std::string& key) {
    const auto it = f.texts.find(key);
    return it == f.texts.end() ? std::string("(tidak ada)") : it->second;
  };
  // A moved entry counts under the month its notice names, any other under the first seven
  // characters of its date. An entry moved to "2025-01" thus agrees with one dated 2025-01-31 on
  // the other side. A missing entry yields "(tidak ", which equals no month and is reported.
  const auto month = [&](const BookFacts& f, const std::string& key) {
    const auto moved = f.moved.find(key);
    return moved != f.moved.end() ? moved->second : text(f, key).substr(0, 7);
  };
  for (const auto& key : keys) {
    const bool moved = a.moved.contains(key) || b.moved.contains(key);
    // If either side moved the entry, only the months must agree; the message still prints both
    // actual dates.
    if (moved ? month(a, key) != month(b, key) : text(a, key) != text(b, key)) {
      out.push_back(key + ": " + text(a, key) + " | " + text(b, key));
    }
  }
  keys.clear();
  for (const auto& [key, _] : a.amounts) keys.insert(key);
  for (const auto& [key, _] : b.amounts) keys.insert(key);
  const auto amount = [](const BookFacts& f, const std::string& key) {
    const auto it = f.amounts.find(key);
    // A missing amount counts as zero, so an account that one side lists with 0 and the other
    // omits is no difference.
    return it == f.amounts.end() ? 0.0 : it->second;
  };
  for (const auto& key : keys) {
    if (std::fabs(amount(a, key) - amount(b, key)) > kFactTolerance) {
      out.push_back(key + ": " + money(amount(a, key)) + " | " + money(amount(b, key)));
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Lists what is wrong within one set of facts, without a second side: remote changes still
// waiting, and stock on hand at a negative average cost.
std::vector<std::string> unsound(const BookFacts& facts) {
  std::vector<std::string> out;
  for (const auto& [key, reason] : facts.texts) {
    if (key.rfind("menunggu ", 0) == 0) out.push_back(key + ": " + reason);
  }
  for (const auto& [key, quantity] : facts.amounts) {
    const size_t at = key.rfind(" | jumlah");
    // Only keys of product quantities go on, and a quantity of zero or less is passed over
    // whatever its cost.
    if (at == std::string::npos || quantity <= 0) continue;
    const auto cost = facts.amounts.find(key.substr(0, at) + " | harga rata-rata");
    if (cost != facts.amounts.end() && cost->second < 0) {
      // A quantity of 5 at a cost of -2 reads "5.00 pada harga -2.00" after the product's key.
      out.push_back(key.substr(0, at) + ": " + money(quantity) + " pada harga " + money(cost->second));
    }
  }
  return out;
}

}  // namespace bukira::testing
