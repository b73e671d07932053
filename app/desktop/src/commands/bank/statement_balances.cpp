// A statement's rows against the balances and totals it states: the
// previous balance and the movements read since must make the balance each
// line states, or the file is refused. An amount written without a direction
// in a file whose amounts carry none takes the direction its balance step
// shows; a pending line counts where the balances show it moved. A total of
// money in, of money out or of the count of movements that the file states
// once must be what the rows give; a subtotal, a total of both directions in
// one figure, or a total stated on several lines (a page's) is no statement
// of the whole, and is not checked.

#include "commands/bank/statement_balances.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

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
};

Made makes_step(const Steps& group, double sum, double step) {
  double pending = 0;
  for (const auto* s : group) pending += s->pending;
  for (const double moved : {sum, sum + pending}) {
    if (!differ_to_the_sen(moved, step)) return {true, nullptr};
    if (auto* turned = turned_to_agree(group, moved, step)) return {true, turned};
    if (pending == 0) break;
  }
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
  Steps group, unconfirmed_steps, turned, confirmed;
  double sum = 0;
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
        if (s->undirected && s->amount != 0) unconfirmed_steps.push_back(s);
      }
    } else {
      const Made made = makes_step(group, sum, stated - *balance);
      if (!made.made) return disagreement(group, step->line, *balance, stated, sum);
      if (made.turned) turned.push_back(made.turned);
      confirmed.insert(confirmed.end(), group.begin(), group.end());
    }
    balance = stated;
    last_stated = stated;
    group.clear();
    sum = 0;
  }
  for (auto* s : group) {
    if (s->undirected && s->amount != 0) unconfirmed_steps.push_back(s);
  }
  // The file proved that an amount without a sign may be money out: one
  // whose balance step it does not show is money in only by a guess.
  if (!turned.empty() && !unconfirmed_steps.empty()) return unconfirmed(*unconfirmed_steps.front());
  for (auto* s : turned) s->amount = -s->amount;
  for (auto* s : confirmed) s->confirmed = true;
  if (!last_stated) return std::optional<StatementBalance>();
  return std::optional<StatementBalance>(
      StatementBalance{round_to_sen(first_balance.value_or(0)), round_to_sen(*last_stated)});
}

}  // namespace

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

Result<void> check_totals(const std::vector<StatedTotal>& totals, const std::vector<StatementRow>& rows,
                          const std::vector<double>& pending) {
  std::map<TotalOf, size_t> stated;
  for (const auto& total : totals) ++stated[total.of];
  double in = 0, out = 0, pending_in = 0, pending_out = 0;
  for (const auto& row : rows) (row.amount > 0 ? in : out) += std::fabs(row.amount);
  for (const double amount : pending) (amount > 0 ? pending_in : pending_out) += std::fabs(amount);
  for (const auto& total : totals) {
    if (stated[total.of] != 1) continue;
    const std::string at = "Total di file tidak cocok dengan mutasinya di Baris " + std::to_string(total.line) + " (" +
                           total.label + "): file menulis ";
    switch (total.of) {
      case TotalOf::money_in:
      case TotalOf::money_out: {
        const bool is_in = total.of == TotalOf::money_in;
        const double read = is_in ? in : out, with_pending = read + (is_in ? pending_in : pending_out);
        const double figure = std::fabs(total.figure);
        if (!differ_to_the_sen(figure, read) || !differ_to_the_sen(figure, with_pending)) break;
        return Error{at + rupiah_text(figure) + ", mutasi " + (is_in ? "masuk" : "keluar") + " yang terbaca " +
                     rupiah_text(read) + "; selisih " + rupiah_text(std::fabs(figure - read)) + "." +
                     std::string(kMendAndRetry)};
      }
      case TotalOf::count:
        if (total.figure == static_cast<double>(rows.size()) ||
            total.figure == static_cast<double>(rows.size() + pending.size())) {
          break;
        }
        return Error{at + std::to_string(static_cast<uint64_t>(total.figure)) + " transaksi, mutasi yang terbaca " +
                     std::to_string(rows.size()) + " transaksi." + std::string(kMendAndRetry)};
      case TotalOf::unknown:
      case TotalOf::page:
        break;
    }
  }
  return {};
}

}  // namespace bukira::bank_statement
