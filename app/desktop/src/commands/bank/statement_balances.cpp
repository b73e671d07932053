// A statement's rows against the balances it states: the previous balance
// and the movements read since must make the balance each line states, or
// the file is refused. An amount written without a direction in a file whose
// amounts carry none takes the direction its balance step shows.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "commands/bank/bank_statement_reader.h"
#include "commands/bank/statement_text.h"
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
    if (balance && differ_to_the_sen(sum, *step->stated - *balance) &&
        !turned_to_agree(group, sum, *step->stated - *balance)) {
      ++count;
    }
    balance = step->stated;
    group.clear();
    sum = 0;
  }
  return count;
}

// "masuk Rp 500000", "keluar Rp 15000", "tidak ada".
std::string movement_text(double amount) {
  if (!differ_to_the_sen(amount, 0)) return "tidak ada";
  return (amount > 0 ? "masuk " : "keluar ") + rupiah(std::fabs(amount));
}

Error disagreement(const Steps& group, uint64_t line, double before, double stated, double sum) {
  const double step = stated - before;
  std::string text = "Saldo di file tidak cocok dengan mutasinya di Baris " + std::to_string(line) + ": saldo ";
  text += !differ_to_the_sen(step, 0) ? "tetap" : (step > 0 ? "naik " : "turun ") + rupiah(std::fabs(step));
  text += " (dari " + rupiah(before) + " menjadi " + rupiah(stated) + "), sedangkan mutasi yang terbaca ";
  const uint64_t first = group.front()->line;
  text += first == line ? std::string("di baris itu ")
                        : "di Baris " + std::to_string(std::min(first, line)) + "\xE2\x80\x93" +
                              std::to_string(std::max(first, line)) + " ";
  text += movement_text(sum) + "; selisih " + rupiah(std::fabs(step - sum)) + ".";
  for (const auto* s : group) {
    if (!s->unread.empty()) text += " Baris " + std::to_string(s->line) + " tidak terbaca: " + s->unread + ".";
  }
  text += kMendAndRetry;
  return Error{std::move(text)};
}

Error unconfirmed(const BalanceStep& step) {
  return Error{"Arah mutasi di Baris " + std::to_string(step.line) + " tidak dapat dipastikan: jumlahnya (" +
               rupiah(std::fabs(step.amount)) +
               ") ditulis tanpa tanda + atau -, saldo di file menunjukkan ada jumlah tanpa tanda yang keluar, dan tidak "
               "ada saldo sebelum atau sesudahnya yang menunjukkan arah baris ini. Tidak ada mutasi yang diimpor: beri "
               "tanda - pada jumlah yang keluar, atau tambahkan baris Saldo Awal, lalu impor lagi."};
}

}  // namespace

Result<std::optional<StatementBalance>> check_balances(std::vector<BalanceStep>& steps,
                                                       std::optional<StatedBalance> opening,
                                                       std::optional<StatedBalance> closing) {
  Steps order;
  for (auto& step : steps) order.push_back(&step);
  const Steps reversed(order.rbegin(), order.rend());
  if (disagreements(reversed) < disagreements(order)) order = reversed;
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
  Steps group, unconfirmed_steps;
  double sum = 0;
  bool turned_any = false;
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
    } else if (differ_to_the_sen(sum, stated - *balance)) {
      auto* turned = turned_to_agree(group, sum, stated - *balance);
      if (!turned) return disagreement(group, step->line, *balance, stated, sum);
      turned->amount = -turned->amount;
      turned_any = true;
    }
    if (balance) {
      for (auto* s : group) s->confirmed = true;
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
  if (turned_any && !unconfirmed_steps.empty()) return unconfirmed(*unconfirmed_steps.front());
  if (!last_stated) return std::optional<StatementBalance>();
  return std::optional<StatementBalance>(
      StatementBalance{round_to_sen(first_balance.value_or(0)), round_to_sen(*last_stated)});
}

}  // namespace bukira::bank_statement
