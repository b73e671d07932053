// Every line of a statement read by one reading, in file order.

#include "commands/bank/statement_pass.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "commands/bank/statement_amounts.h"
#include "commands/bank/statement_directions.h"
#include "commands/bank/statement_labels.h"
#include "commands/bank/statement_lines.h"
#include "core/money.h"
#include "core/utf8.h"

namespace bukira::bank_statement {

namespace {

void skip(Pass& p, uint64_t line, std::string reason, const char* kind) {
  p.skipped.push_back({line, std::move(reason), kind});
}

// A line states the balance stated before it: it moved nothing. Balances
// a sen apart or more differ at once; nearer ones by the rule of the sen.
bool moved_nothing(const Pass& p, double stated) {
  return p.balances.latest && std::fabs(stated - *p.balances.latest) < 0.01 &&
         !differ_to_the_sen(stated, *p.balances.latest);
}

// A line whose label says it is no movement: true when it is one, its
// figures gathered.
bool labelled(Pass& p, const commands::CsvRow& row, const Reading& reading, size_t lines) {
  std::optional<LineLabel> label;
  size_t label_index = 0;
  const size_t candidates[] = {0, date_index(reading), description_index(reading)};
  for (size_t k = 0; k < std::size(candidates) && !label; ++k) {
    if (std::find(candidates, candidates + k, candidates[k]) != candidates + k) continue;
    label_index = candidates[k];
    label = line_label(field_at(row.fields, label_index));
  }
  if (!label) return false;
  if (label->kind == LabelKind::total) {
    gather_totals(p.totals, row, *label, label_index, reading, true, lines);
    skip(p, row.line, std::string(label->reason), kNoMovement);
    return true;
  }
  if (!states_balance(row.fields, reading)) return false;
  skip(p, row.line, std::string(label->reason), kNoMovement);
  p.balances.add_balance_line(row.line, label->kind, label_figure(row.fields, label_index, reading, true), true);
  return true;
}

// A line above the table: account information, or a balance or a total
// the statement states before its movements.
void above_table(Pass& p, const commands::CsvRow& row, const Reading& reading, size_t lines) {
  const auto label = line_label(field_at(row.fields, 0));
  if (!label) {
    skip(p, row.line, "keterangan di atas tabel, bukan mutasi", kNoMovement);
    return;
  }
  if (label->kind == LabelKind::total) {
    gather_totals(p.totals, row, *label, 0, reading, false, lines);
  } else {
    p.balances.add_balance_line(row.line, label->kind, label_figure(row.fields, 0, reading, false), false);
  }
  skip(p, row.line, std::string(label->reason), kNoMovement);
}

// A line the bank has not booked yet: named, not stored, and counted in the
// balance check as the balances beside it show.
void pending(Pass& p, const commands::CsvRow& row, const Reading& reading, std::string_view said) {
  const auto amount = line_amount(row.fields, reading);
  BalanceStep step{row.line, 0, stated_balance(row.fields, reading)};
  if (amount) {
    step.pending = amount->value;
    p.pending.push_back(amount->value);
  } else {
    step.unread = amount.error().message;
  }
  p.balances.add_step(std::move(step), stated_before(row.fields, reading));
  skip(p, row.line, std::string(kPending) + " (" + quoted(said) + ")", kNoMovement);
}

// "{n} kolom, sedangkan baris judul {w}": a line the delimiter splits into
// more fields than its table has, a delimiter standing inside a field.
std::string misfit_reason(const Fields& row, const Reading& reading) {
  size_t fields = row.size();
  while (fields > 0 && trim_white_space(row[fields - 1]).empty()) --fields;
  const char delimiter = reading.delimiter;
  const std::string shown = delimiter == '\t' ? "tab" : std::string("\"") + delimiter + "\"";
  const bool named = reading.header_line != 0 && reading.width <= reading.names.size();
  return std::to_string(fields) + " kolom, sedangkan " + (named ? "baris judul " : "baris lain ") +
         std::to_string(reading.width) + " kolom: tanda pemisah " + shown + " ada di dalam isi kolom tanpa tanda kutip";
}

// A line that looks like a movement and gave none: named, and a step of the
// balance check, which shows whether it moved the account.
void unread(Pass& p, const commands::CsvRow& row, const Reading& reading, std::string reason) {
  const auto stated = stated_balance(row.fields, reading);
  if (!stated || moved_nothing(p, *stated)) {
    if (auto figured = figured_line(row.fields, reading, row.line)) p.figured.push_back(std::move(*figured));
  }
  p.balances.add_step({row.line, 0, stated, false, reason}, stated_before(row.fields, reading));
  skip(p, row.line, std::move(reason), kMovement);
}

}  // namespace

Pass read_lines(const Reading& reading, size_t limit) {
  Pass p;
  const Rows& rows = *reading.rows;
  const size_t lines = rows.empty() ? 0 : rows.back().line;
  p.rows.reserve(std::min(rows.size(), limit));
  p.balances.steps.reserve(std::min(rows.size(), limit));
  size_t read = 0;
  const auto& c = reading.columns;
  for (const auto& row : rows) {
    const uint64_t line = row.line;
    if (reading.header_line != 0 && line >= reading.header_first && line <= reading.header_line) continue;
    if (line < reading.header_first) {
      above_table(p, row, reading, lines);
      continue;
    }
    if (read++ == limit) {
      p.complete = false;
      break;
    }
    if (numbers_columns(row.fields)) {
      skip(p, line, "judul kolom, bukan mutasi", kNoMovement);
      continue;
    }
    if (labelled(p, row, reading, lines)) continue;
    const auto date_field = field_at(row.fields, c.date);
    if (pending_date(date_field)) {
      pending(p, row, reading, field_text(date_field).value_or(""));
      continue;
    }
    if (c.status) {
      const auto status = field_text(field_at(row.fields, c.status)).value_or("");
      const LineStatus said = line_status(status);
      if (said == LineStatus::pending) {
        pending(p, row, reading, status);
        continue;
      }
      if (said == LineStatus::not_done) {
        skip(p, line, "status " + quoted(status) + ", bukan mutasi", kNoMovement);
        p.balances.add_step({line, 0, stated_balance(row.fields, reading)}, stated_before(row.fields, reading));
        continue;
      }
      if (said == LineStatus::unknown) {
        unread(p, row, reading, "status tidak dikenal: " + quoted(status));
        continue;
      }
    }
    if (reading.width >= 3 && !fits_width(row.fields, reading.width) &&
        reads_as_date(field_text(date_field).value_or(""))) {
      unread(p, row, reading, misfit_reason(row.fields, reading));
      continue;
    }
    auto read_row = read_line(row.fields, reading);
    if (read_row) {
      read_row->row.line = line;
      const auto stated = stated_balance(row.fields, reading);
      if (stated ? moved_nothing(p, *stated) : worded_as_summary(field_at(row.fields, c.description))) {
        p.worded.push_back(p.rows.size());
      }
      BalanceStep step{line, read_row->row.amount, stated, (reading.undirected || c.mark) && !read_row->directed,
                       {},   p.rows.size()};
      step.blank_direction = (c.mark || reading.directions_by_balance) && !read_row->directed;
      if (step.undirected) {
        const Column said = direction_in_words(read_row->row.description);
        if (said != Column::amount) {
          step.worded = true;
          step.amount = said == Column::money_in ? std::fabs(step.amount) : -std::fabs(step.amount);
          read_row->row.amount = step.amount;
        }
      }
      // A pending line moved no balance it states.
      step.marked_pending = (!stated || moved_nothing(p, *stated)) && marked_pending(read_row->row.description);
      p.balances.add_step(std::move(step), stated_before(row.fields, reading));
      p.rows.push_back(std::move(read_row->row));
    } else if (auto doubtful = doubtful_amount(row.fields, reading)) {
      p.refused = Error{"Jumlah di Baris " + std::to_string(line) + " tidak dapat diimpor sebagai rupiah: " +
                        *std::move(doubtful) + "." + std::string(kMendAndRetry)};
      break;
    } else if (looks_like_movement(row.fields, reading)) {
      unread(p, row, reading, std::move(read_row).error().message);
    } else {
      skip(p, line, std::move(read_row).error().message, kNoMovement);
    }
  }
  return p;
}

}  // namespace bukira::bank_statement
