#include "support/book_facts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace bukira::testing {

namespace {

std::string short_id(const std::string& id) { return "#" + id.substr(0, 8); }

std::string money(double value) {
  char text[64];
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
  return std::to_string(year) + (number < 10 ? "-0" : "-") + std::to_string(number);
}

std::string last_day(const std::string& month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int year = std::stoi(month.substr(0, 4));
  const int number = std::stoi(month.substr(5, 2));
  int days = kDays[number - 1];
  if (number == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) days = 29;
  return month + "-" + std::to_string(days);
}

// Each row of the query as its columns' texts (NULL as "").
std::vector<std::vector<std::string>> rows(Installation& side, const std::string& sql, size_t columns) {
  std::string joined = "''";
  for (size_t i = 0; i < columns; ++i) joined += " || coalesce(c" + std::to_string(i) + ", '') || char(31)";
  std::vector<std::vector<std::string>> out;
  for (const auto& line : side.app.texts("SELECT " + joined + " FROM (" + sql + ")")) {
    std::vector<std::string> row;
    size_t from = 0;
    for (size_t at = line.find('\x1f'); at != std::string::npos; at = line.find('\x1f', from)) {
      row.push_back(line.substr(from, at - from));
      from = at + 1;
    }
    out.push_back(std::move(row));
  }
  return out;
}

void add_report_lines(BookFacts& facts, const std::string& what, const Json& lines, const char* amount) {
  for (const auto& line : lines) {
    const std::string code = line["account_code"].get<std::string>();
    facts.amounts[what + " | " + (code.empty() ? line["account_name"].get<std::string>() : code)] +=
        line[amount].get<double>();
  }
}

}  // namespace

void read_months(Installation& side, std::string& first, std::string& last) {
  const auto found = rows(side,
                          "SELECT substr(min(date), 1, 7) AS c0, substr(max(date), 1, 7) AS c1 FROM journal_entries "
                          "WHERE organization_id = '" + side.org + "'",
                          2);
  if (found.empty() || found[0][0].empty()) return;
  if (first.empty() || found[0][0] < first) first = found[0][0];
  if (last.empty() || found[0][1] > last) last = found[0][1];
}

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

  // Removed products too: list_products shows the active ones only.
  for (const auto& p : rows(side,
                            "SELECT id AS c0, name AS c1, is_active AS c2, printf('%.9f', quantity_on_hand) AS c3, "
                            "printf('%.9f', average_cost) AS c4 FROM products WHERE organization_id = '" +
                                side.org + "'",
                            5)) {
    const std::string key = "produk " + p[1] + " " + short_id(p[0]);
    const double quantity = std::stod(p[3]);
    const double cost = std::stod(p[4]);
    facts.texts[key + " | aktif"] = p[2];
    facts.amounts[key + " | jumlah"] = quantity;
    facts.amounts[key + " | harga rata-rata"] = cost;
    facts.amounts[key + " | nilai"] = quantity * cost;
  }

  for (const char* kind : {"invoice", "bill"}) {
    for (const auto& d : side.app.ok(std::string("list_") + kind + "s", org)) {
      const std::string id = d["id"];
      const Json detail = side.detail(kind, id);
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
    facts.texts[key + " | ada"] = "ya";
    facts.texts[key + " | nomor"] = e[1];
    facts.texts[key + " | tanggal"] = e[2];
    facts.texts[key + " | sumber"] = e[3];
  }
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
    facts.texts["menunggu " + w[0] + " " + short_id(w[1])] = w[2];
  }
  return facts;
}

std::vector<std::string> differences(const BookFacts& a, const BookFacts& b) {
  std::vector<std::string> out;
  std::set<std::string> keys;
  for (const auto& [key, _] : a.texts) keys.insert(key);
  for (const auto& [key, _] : b.texts) keys.insert(key);
  const auto text = [](const BookFacts& f, const std::string& key) {
    const auto it = f.texts.find(key);
    return it == f.texts.end() ? std::string("(tidak ada)") : it->second;
  };
  for (const auto& key : keys) {
    if (text(a, key) != text(b, key)) out.push_back(key + ": " + text(a, key) + " | " + text(b, key));
  }
  keys.clear();
  for (const auto& [key, _] : a.amounts) keys.insert(key);
  for (const auto& [key, _] : b.amounts) keys.insert(key);
  const auto amount = [](const BookFacts& f, const std::string& key) {
    const auto it = f.amounts.find(key);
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

std::vector<std::string> unsound(const BookFacts& facts) {
  std::vector<std::string> out;
  for (const auto& [key, reason] : facts.texts) {
    if (key.rfind("menunggu ", 0) == 0) out.push_back(key + ": " + reason);
  }
  for (const auto& [key, quantity] : facts.amounts) {
    const size_t at = key.rfind(" | jumlah");
    if (at == std::string::npos || quantity <= 0) continue;
    const auto cost = facts.amounts.find(key.substr(0, at) + " | harga rata-rata");
    if (cost != facts.amounts.end() && cost->second < 0) {
      out.push_back(key.substr(0, at) + ": " + money(quantity) + " pada harga " + money(cost->second));
    }
  }
  return out;
}

}  // namespace bukira::testing
