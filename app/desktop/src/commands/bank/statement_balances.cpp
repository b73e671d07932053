// A statement's balances: the lines that state one, and the check that the
// previous balance and the movements read since make the balance each line
// states, or the file is refused. An amount written without a direction
// in a file whose amounts carry none takes the direction its balance step
// shows; a pending line counts where the balances show it moved.

#include "commands/bank/statement_balances.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "commands/bank/statement_amounts.h"
#include "commands/bank/statement_lines.h"
#include "core/money.h"

namespace bukira::bank_statement {

namespace {

using Steps = std::vector<BalanceStep*>;

// The one undirected amount of a group whose turning makes its step, if any.
BalanceStep* turned_to_agree(const Steps& group, double sum, double step) {
  BalanceStep* undirected = nullptr;
  for (auto* s : group) {
    if (!s->undirected || s->amount == 0) continue;
    if (undirected) return nullptr;  // two or more: which one is out is not shown
    undirected = s;
  }
  if (undirected && !differ_to_the_sen(sum - 2 * undirected->amount, step)) return undirected;
  return nullptr;
}

// How a group of lines makes its balance step: as read, with its pending
// lines, or with one undirected amount turned.
struct Made {
  bool made = false;
  BalanceStep* turned = nullptr;
  double pending = 0;  // what the group's pending lines moved, where the step counts them
  bool unbooked = false;  // without its movements marked pending
};

Made makes_step(const Steps& group, double sum, double step) {
  double pending = 0, marked = 0;
  for (const auto* s : group) {
    pending += s->pending;
    if (s->marked_pending) marked += s->amount;
  }
  for (const double moved : {sum, sum + pending}) {
    const double counted = moved == sum ? 0 : pending;
    if (!differ_to_the_sen(moved, step)) return {true, nullptr, counted};
    if (auto* turned = turned_to_agree(group, moved, step)) return {true, turned, counted};
    if (pending == 0) break;
  }
  if (marked != 0 && !differ_to_the_sen(sum - marked, step)) return {true, nullptr, 0, true};
  return {};
}

// How many stated balances the steps, taken in this order, do not make from
// the balance stated before them.
size_t disagreements(const Steps& order) {
  size_t count = 0;
  std::optional<double> balance;
  Steps group;
  double sum = 0;
  for (auto* step : order) {
    group.push_back(step);
    sum += step->amount;
    if (!step->stated) continue;
    if (balance && !makes_step(group, sum, *step->stated - *balance).made) ++count;
    balance = step->stated;
    group.clear();
    sum = 0;
  }
  return count;
}

// "masuk Rp 500.000", "keluar Rp 15.000", "tidak ada".
std::string movement_text(double amount) {
  if (!differ_to_the_sen(amount, 0)) return "tidak ada";
  return (amount > 0 ? "masuk " : "keluar ") + rupiah_text(std::fabs(amount));
}

Error disagreement(const Steps& group, uint64_t line, double before, double stated, double sum) {
  const double step = stated - before;
  std::string text = "Saldo di file tidak cocok dengan mutasinya di Baris " + std::to_string(line) + ": saldo ";
  text += !differ_to_the_sen(step, 0) ? "tetap" : (step > 0 ? "naik " : "turun ") + rupiah_text(std::fabs(step));
  text += " (dari " + rupiah_text(before) + " menjadi " + rupiah_text(stated) + "), sedangkan mutasi yang terbaca ";
  const uint64_t first = group.front()->line;
  text += first == line ? std::string("di baris itu ")
                        : "di Baris " + std::to_string(std::min(first, line)) + "\xE2\x80\x93" +
                              std::to_string(std::max(first, line)) + " ";
  text += movement_text(sum) + "; selisih " + rupiah_text(std::fabs(step - sum)) + ".";
  for (const auto* s : group) {
    if (!s->unread.empty()) text += " Baris " + std::to_string(s->line) + " tidak terbaca: " + s->unread + ".";
    if (s->pending != 0) {
      text += " Baris " + std::to_string(s->line) + " " + std::string(kPending) + " (" + movement_text(s->pending) + ").";
    }
  }
  text += kMendAndRetry;
  return Error{std::move(text)};
}

Error unconfirmed(const BalanceStep& step) {
  return Error{"Arah mutasi di Baris " + std::to_string(step.line) + " tidak dapat dipastikan: jumlahnya (" +
               rupiah_text(std::fabs(step.amount)) +
               ") ditulis tanpa tanda + atau -, saldo di file menunjukkan ada jumlah tanpa tanda yang keluar, dan tidak "
               "ada saldo sebelum atau sesudahnya yang menunjukkan arah baris ini. Tidak ada mutasi yang diimpor: beri "
               "tanda - pada jumlah yang keluar, atau tambahkan baris Saldo Awal, lalu impor lagi."};
}

}  // namespace

namespace {

// The check with the lines in `order`: the turns of undirected amounts it
// makes and the lines it confirms are applied only where every step holds.
Result<std::optional<StatementBalance>> check_in(Steps order, std::optional<StatedBalance> opening,
                                                 std::optional<StatedBalance> closing) {
  BalanceStep closing_step;
  if (closing) {
    closing_step.line = closing->line;
    closing_step.stated = closing->balance;
    order.push_back(&closing_step);
  }
  std::optional<double> balance;
  if (opening) balance = opening->balance;
  std::optional<double> first_balance = balance;
  std::optional<double> last_stated;
  Steps group, unconfirmed_steps, turned, confirmed, unbooked;
  double sum = 0;
  // What pending lines moved the running balance by since the last booked
  // movement: a closing line may state the balance without them.
  double pending_since = 0;
  for (auto* step : order) {
    group.push_back(step);
    sum += step->amount;
    if (!step->stated) continue;
    const double stated = *step->stated;
    if (!balance) {
      // The balance before the first one stated: that one less the rows up
      // to it, whose directions no balance shows.
      first_balance = stated - sum;
      for (auto* s : group) {
        if (s->undirected && !s->worded && s->amount != 0) unconfirmed_steps.push_back(s);
      }
    } else {
      Made made = makes_step(group, sum, stated - *balance);
      if (!made.made && step == &closing_step && pending_since != 0) {
        made = makes_step(group, sum, stated - (*balance - pending_since));
      }
      if (!made.made) return disagreement(group, step->line, *balance, stated, sum);
      const bool booked = std::any_of(group.begin(), group.end(), [](const BalanceStep* s) { return s->amount != 0; });
      pending_since = booked ? made.pending : pending_since + made.pending;
      if (made.turned) turned.push_back(made.turned);
      if (made.unbooked) {
        std::copy_if(group.begin(), group.end(), std::back_inserter(unbooked),
                     [](const BalanceStep* s) { return s->marked_pending; });
      }
      confirmed.insert(confirmed.end(), group.begin(), group.end());
    }
    balance = stated;
    last_stated = stated;
    group.clear();
    sum = 0;
  }
  for (auto* s : group) {
    if (s->undirected && !s->worded && s->amount != 0) unconfirmed_steps.push_back(s);
  }
  // The file proved that an amount without a sign may be money out (a turn,
  // or words of money out its balance step bears out): one whose balance
  // step it does not show, and whose words say nothing, is money in only by
  // a guess.
  const bool out_proved = !turned.empty() || std::any_of(confirmed.begin(), confirmed.end(), [](const BalanceStep* s) {
                            return s->undirected && s->amount < 0;
                          });
  if (out_proved && !unconfirmed_steps.empty()) return unconfirmed(*unconfirmed_steps.front());
  for (auto* s : turned) s->amount = -s->amount;
  for (auto* s : confirmed) s->confirmed = true;
  for (auto* s : unbooked) s->unbooked = true;
  if (!last_stated) return std::optional<StatementBalance>();
  return std::optional<StatementBalance>(
      StatementBalance{round_to_sen(first_balance.value_or(0)), round_to_sen(*last_stated)});
}

}  // namespace

std::optional<double> stated_balance(const Fields& fields, const Reading& reading) {
  if (!reading.columns.balance) return std::nullopt;
  return figure_in(field_at(fields, reading.columns.balance), reading.notation);
}

std::optional<double> stated_before(const Fields& fields, const Reading& reading) {
  if (!reading.columns.balance_before) return std::nullopt;
  return figure_in(field_at(fields, reading.columns.balance_before), reading.notation);
}

std::optional<double> label_figure(const Fields& fields, size_t label, const Reading& reading, bool in_table) {
  if (in_table) {
    if (auto stated = stated_balance(fields, reading)) return stated;
  }
  if (label >= fields.size()) return std::nullopt;
  if (auto figure = figure_after_label(fields[label], reading.notation)) return figure;
  for (size_t i = label + 1; i < fields.size(); ++i) {
    if (auto figure = figure_in(fields[i], reading.notation)) return figure;
  }
  return std::nullopt;
}

void StatedBalances::add_balance_line(uint64_t line, LabelKind kind, std::optional<double> figure, bool in_table) {
  if (!figure) return;
  if (kind == LabelKind::opening || in_table) latest = figure;
  if (kind == LabelKind::opening && !opening) opening = StatedBalance{line, *figure};
  if (kind == LabelKind::closing) closing = StatedBalance{line, *figure};
  if (kind == LabelKind::balance && in_table) steps.push_back({line, 0, figure});
}

void StatedBalances::add_step(BalanceStep step, std::optional<double> before) {
  if (before) steps.push_back({step.line, 0, before});
  if (step.stated) latest = step.stated;
  steps.push_back(std::move(step));
}

bool states_balance(const Fields& fields, const Reading& reading) {
  if (!reading.columns.balance || !moves_a_figure(fields, reading)) return true;
  const auto stated = stated_balance(fields, reading);
  const auto moved = line_amount(fields, reading);
  return stated && moved && !differ_to_the_sen(std::fabs(moved->value), std::fabs(*stated));
}

Result<std::optional<StatementBalance>> check_balances(std::vector<BalanceStep>& steps,
                                                       std::optional<StatedBalance> opening,
                                                       std::optional<StatedBalance> closing) {
  Steps order;
  order.reserve(steps.size() + 1);
  for (auto& step : steps) order.push_back(&step);
  auto checked = check_in(order, opening, closing);
  if (checked) return checked;
  // A bank listing its newest line first: the reverse order, where it makes
  // more of the stated balances.
  const size_t as_written = disagreements(order);
  if (as_written == 0) return checked;
  const Steps reversed(order.rbegin(), order.rend());
  if (disagreements(reversed) >= as_written) return checked;
  return check_in(reversed, opening, closing);
}

}  // namespace bukira::bank_statement
