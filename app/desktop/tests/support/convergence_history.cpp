// Drawing a history from its seed, shrinking a failing one, and writing it
// out for a developer to replay.
#include <iterator>
#include <random>
#include <sstream>

#include "support/convergence.h"

namespace bukira::testing::convergence {

namespace {

// Taken from the last enumerator, so unqueued_entry has to stay last in Write: a value added after
// it would lie outside kNames and outside the loop in without.
constexpr size_t kWrites = static_cast<size_t>(Write::unqueued_entry) + 1;

// Indexed by the enumerator's value, so the order follows Write. without matches these spellings
// and describe prints them after "Write::", so each must equal its enumerator for a printed
// history to compile.
const char* kNames[kWrites] = {"product", "edit_product", "remove_product", "purchase", "sale",
                               "count",   "payment",      "void_entry",     "double_void", "manual",
                               "close_month", "days",     "skew",           "cycle",       "take_over",
                               "unqueued_entry"};

}  // namespace

// Weights are relative, not percentages: they add up to 73, so a sale comes up 12 times in 73. The
// cycle stands at 0 because make_history puts cycles between the writes itself.
Mix every_write() {
  //       product edit remove purchase sale count payment void double manual close days skew cycle take unqueued
  return {{6, 2, 1, 10, 12, 6, 8, 7, 3, 5, 3, 6, 3, 0, 1, 0}};
}

Mix converging_today() {
  Mix mix = every_write();
  // Set to zero rather than erased, since a weight is found by its position in Write.
  mix.weights[static_cast<size_t>(Write::double_void)] = 0;
  mix.weights[static_cast<size_t>(Write::close_month)] = 0;
  mix.strict = false;
  mix.costless_products = false;
  return mix;
}

Mix without(Mix mix, const std::string& names) {
  for (size_t i = 0; i < kWrites; ++i) {
    const std::string name = kNames[i];
    // A name counts only when commas or the ends of the string enclose it. In "edit_product",
    // "product" is found at 5 behind an underscore, so the weight of product stays. A space after
    // a comma also prevents the match.
    for (size_t at = names.find(name); at != std::string::npos; at = names.find(name, at + 1)) {
      const size_t end = at + name.size();
      if ((at == 0 || names[at - 1] == ',') && (end == names.size() || names[end] == ',')) mix.weights[i] = 0;
    }
  }
  return mix;
}

History make_history(uint64_t seed, int writes, const Mix& mix) {
  // One generator serves every draw, in a fixed sequence. Adding, removing or reordering a draw
  // changes what every seed produces, and since the standard leaves the distributions' algorithms
  // open, a seed repeats its history only with the same standard library.
  std::mt19937_64 random(seed);
  const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const auto chance = [&](int percent) { return uniform(1, 100) <= percent; };
  History history;
  history.seed = seed;
  history.strict = mix.strict;
  history.installations = chance(50) ? 2 : 3;
  std::discrete_distribution<size_t> draw(mix.weights.begin(), mix.weights.end());
  for (int i = 0; i < writes; ++i) {
    // The number of cycles before a write is open: none in 55 of 100 cases, about 0.8 on average.
    // One cycle in five is then given one of the three failures of Step::back.
    while (chance(45)) {
      Step cycle{Write::cycle, uniform(0, history.installations - 1)};
      cycle.back = chance(80) ? 0 : uniform(1, 3);
      history.steps.push_back(cycle);
    }
    // Every field is drawn for every write, needed or not, and the switch below replaces those
    // with a range of their own. The picks may exceed what an installation holds, as they are
    // taken modulo that number.
    Step s{static_cast<Write>(draw(random)), uniform(0, history.installations - 1)};
    s.other = uniform(0, 1);
    s.pick = uniform(0, 99);
    s.pick2 = chance(50) ? -1 : uniform(0, 99);
    s.quantity = uniform(1, 12);
    s.quantity2 = uniform(1, 8);
    s.back = chance(80) ? 0 : uniform(1, 5);
    switch (s.write) {
      case Write::product:
        // As a shop registers a product before it has any: none, at no cost.
        s.quantity = mix.costless_products && chance(30) ? 0 : uniform(1, 12);
        // No stock goes with no price; otherwise 250 times 4 to 80 gives 1,000 to 20,000 rupiah.
        s.price = s.quantity == 0 ? 0 : 250 * uniform(4, 80);
        break;
      case Write::edit_product: s.price = 250 * uniform(8, 120); break;
      case Write::purchase: s.price = 250 * uniform(4, 80); break;
      case Write::sale: s.price = 250 * uniform(8, 120); break;
      case Write::count: s.quantity = uniform(0, 15); break;
      case Write::payment: s.pick2 = uniform(0, 1), s.price = chance(50) ? 100 : uniform(10, 90); break;
      case Write::manual: s.price = 1000 * uniform(1, 200); break;
      case Write::skew: s.quantity = uniform(-12, 12); break;
      default: break;
    }
    history.steps.push_back(s);
  }
  return history;
}

namespace {

// Reduces a failure to the part of the books it concerns, leaving out names and values, so that
// shrink can recognise the same trouble in a shorter history. "A | B: produk Kopi | jumlah: 5" has
// the key "produk Kopi | jumlah: 5", the word "produk" and the field "jumlah", which gives "produk
// jumlah".
std::string kind_of(const std::string& failure) {
  const size_t holds = failure.find(" holds ");
  if (failure.rfind("A | ", 0) != 0) {
    if (holds == std::string::npos) return "error";
    return "unsound " + failure.substr(holds + 7, failure.find(' ', holds + 7) - holds - 7);
  }
  const std::string key = failure.substr(failure.find(": ") + 2);
  const std::string word = key.substr(0, key.find(' '));
  if (word == "laba") return "laba rugi";
  if (word == "neraca" || word == "menunggu") return word;
  const size_t field = key.find(" | ");
  // A " | " behind the key's first ": " belongs to a value, not to a field name, so the word alone
  // is the kind.
  if (field == std::string::npos || field > key.find(": ")) return word;
  // A fact one book lacks: the row itself is missing, whatever else it says.
  if (key.find("(tidak ada)") != std::string::npos && word != "menunggu") return word + " ada";
  const std::string what = key.substr(field + 3, key.find(": ", field) - field - 3);
  // Jurnal fields of more than one word share one kind, so shrink does not tell them apart.
  if (word == "jurnal" && what.find(' ') != std::string::npos) return "jurnal baris";
  return word + " " + what;
}

// The position is the rank, and an entry covers every kind that begins with it: "produk" stands
// for "produk jumlah" too. A kind not listed ranks 13, behind "menunggu" at 12.
constexpr const char* kWeight[] = {"error",   "unsound", "laba rugi",      "neraca",     "produk",
                                   "faktur",  "tagihan", "jurnal tanggal", "jurnal ada", "jurnal baris",
                                   "jurnal sumber", "jurnal nomor", "menunggu"};

size_t weight(const std::string& kind) {
  for (size_t i = 0; i < std::size(kWeight); ++i) {
    if (kind.rfind(kWeight[i], 0) == 0) return i;
  }
  return std::size(kWeight);
}

}  // namespace

std::string failure_kind(const Outcome& outcome) {
  std::string weightiest;
  for (const auto& f : outcome.failures) {
    const std::string kind = kind_of(f);
    // Of equal weights the first failure wins. The full kind is kept, not its rank, and without
    // failures the result is empty.
    if (weightiest.empty() || weight(kind) < weight(weightiest)) weightiest = kind;
  }
  return weightiest;
}

// Drops runs of steps, first half the history at a time, then ever smaller ones: 10 steps are
// tried in chunks of 5, 2 and 1. The outcome must be a failed one, for otherwise the kind is empty
// and every candidate that passes would count as failing alike.
History shrink(const History& history, const Outcome& outcome, int budget) {
  const std::string kind = failure_kind(outcome);
  const auto fails_alike = [&](const History& h) { return failure_kind(run(h)) == kind; };
  History best = history;
  for (size_t chunk = std::max<size_t>(1, best.steps.size() / 2); chunk >= 1 && budget > 0; chunk /= 2) {
    for (size_t from = 0; from < best.steps.size() && budget > 0;) {
      History candidate = best;
      const auto first = candidate.steps.begin() + static_cast<std::ptrdiff_t>(from);
      // The last chunk may be shorter: with 7 steps and chunks of 3, the one from 6 drops a single
      // step.
      candidate.steps.erase(first, first + static_cast<std::ptrdiff_t>(std::min(chunk, best.steps.size() - from)));
      --budget;
      if (fails_alike(candidate)) {
        // `from` stays where it is, because the steps behind the dropped ones have moved up to it.
        best = std::move(candidate);
      } else {
        from += chunk;
      }
    }
    if (chunk == 1) break;
  }
  return best;
}

std::string describe(const History& history, const Outcome& outcome) {
  std::ostringstream out;
  // shrink keeps the seed, so the seed brings back the history before shrinking, while the log and
  // the steps below are those of the history passed in.
  out << "Seed " << history.seed << ", " << history.installations << " installations, " << history.steps.size()
      << " steps" << (history.strict ? "" : ", not strict") << (history.zones.empty() ? "" : ", in zones of their own") << " (the whole history: BUKIRA_CONVERGENCE_SEED="
      << history.seed << "):\n";
  for (const auto& line : outcome.log) out << "  " << line << "\n";
  // Printed as aggregate initialisers, so the values must follow the declared order of the fields
  // in History and Step. The zones come last and can be left out when empty.
  out << "As steps, for a test of its own:\n  History h{" << history.seed << ", " << history.installations << ", {\n";
  for (const auto& s : history.steps) {
    out << "    {Write::" << kNames[static_cast<size_t>(s.write)] << ", " << s.device << ", " << s.other << ", "
        << s.pick << ", " << s.pick2 << ", " << s.quantity << ", " << s.quantity2 << ", " << s.price << ", " << s.back
        << "},\n";
  }
  out << "  }, " << (history.strict ? "true" : "false");
  if (!history.zones.empty()) {
    out << ", {";
    for (size_t i = 0; i < history.zones.size(); ++i) out << (i == 0 ? "" : ", ") << history.zones[i];
    out << "}";
  }
  out << "};\nWhat differs (" << outcome.failures.size() << "):\n";
  size_t shown = 0;
  for (const auto& f : outcome.failures) {
    if (++shown > 40) break;
    out << "  " << f << "\n";
  }
  return out.str();
}

}  // namespace bukira::testing::convergence
