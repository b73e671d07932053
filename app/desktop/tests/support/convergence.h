#pragma once
// Randomized histories of two or three installations of one organisation,
// driven as the page's synchronisation service drives them: every write
// queues the records the page queues for it, a cycle pushes the queue to a
// stand-in cloud and applies everything that arrived since shortly before
// the last pull (its own records included, and the last push before that
// pull again), a push or pull may fail and be retried, and a
// take-over is a full pull into a fresh installation. Device clocks are
// skewed by hours, installations may keep their books in time zones of their
// own (each dates by its own day), days pass and months are closed. After the last cycles
// the books of every installation, and of a fresh take-over of the whole
// cloud, are compared as their owners read them (support/book_facts.h), and
// so is their stock with a take-over of the cloud without the voided entries:
// a void leaves the stock as if the voided write had never been made.
//
// A history is generated from a seed and is a plain list of steps: each
// step names what it acts on by position among what its installation holds
// then, so that any part of a history is a history too. A failing one is
// shrunk by dropping steps while it still fails alike, and printed with its
// seed for a developer to replay (BUKIRA_CONVERGENCE_SEED).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bukira::testing::convergence {

enum class Write {
  product,         // a new product with its opening stock
  edit_product,    // its selling price changed
  remove_product,  // removed (made inactive)
  purchase,        // an inventory bill of one or two products
  sale,            // an invoice of one or two products
  count,           // a stock count of one product
  payment,         // part or all of what is left of an invoice or bill
  void_entry,      // a sale, purchase, payment, count or manual entry voided
  double_void,     // one entry voided on two installations between cycles
  manual,          // a manual journal entry
  close_month,     // a past month closed on one installation
  days,            // days pass
  skew,            // one device's clock set hours off
  cycle,           // one installation's push and pull
  take_over,       // one installation replaced by a full pull
  unqueued_entry,  // a manual entry whose record the page never queued:
                   // never generated, the driver's own tests make it
};

// One step of a history. Which product, document or entry it acts on is
// `pick` (and `pick2`) modulo how many its installation holds when it runs.
struct Step {
  Write write = Write::cycle;
  int device = 0;  // the installation that acts
  int other = 0;   // the second installation of a double void
  int pick = 0;
  int pick2 = -1;     // a document's second product, none when negative
  int quantity = 0;   // units (or units counted, days passed, hours of skew)
  int quantity2 = 0;  // units of the second product
  int price = 0;      // rupiah a unit, or a manual entry's amount
  // Days a write is dated before its device's day; for a cycle what fails:
  // 0 nothing, 1 the push, 2 the pull, 3 the pull's time is not stored.
  int back = 0;
};

struct History {
  uint64_t seed = 0;
  int installations = 2;
  std::vector<Step> steps;
  // Not strict: a void takes only a payment's or a manual entry, and stock
  // corrections count only through the monthly reports they enter, not each
  // as an entry (the looser comparison of converging_today).
  bool strict = true;
  // Hours east of UTC of each installation's machine, A first; UTC for one
  // not given (and for the final take-over).
  std::vector<int> zones = {};
};

// How often each write is drawn, by its place in Write, whether the history
// is strict, and whether a new product may come with no stock at no cost.
struct Mix {
  std::vector<int> weights;
  bool strict = true;
  bool costless_products = true;
};

// Every write the page makes.
Mix every_write();
// The writes, and the comparison, that converged before every write did:
// no entry voided on two installations, no month closed, no product at no
// cost, not strict. Its histories differ from every_write's of one seed.
Mix converging_today();

// The mix without the writes named, as Write spells them, comma-separated
// ("double_void,close_month").
Mix without(Mix mix, const std::string& names);

// `writes` writes drawn from the mix, with cycles among them.
History make_history(uint64_t seed, int writes, const Mix& mix);

struct Outcome {
  std::vector<std::string> log;       // each step as it ran
  std::vector<std::string> failures;  // what differs, or is unsound; empty when the books agree

  bool failed() const { return !failures.empty(); }
};

// Runs the history, then cycles every installation three times in a
// seeded order and compares the books.
Outcome run(const History& history);

// The shortest history found by dropping steps of a failing one while it
// still fails in the same part of the books; at most `budget` runs.
History shrink(const History& history, const Outcome& outcome, int budget = 400);

// The failing history as a developer reads it: its seed, every step as it
// ran, and what differs.
std::string describe(const History& history, const Outcome& outcome);

// Many short-lived books, kept where the machine keeps files in memory while
// one lives, when it has such a folder: flushing every commit to disk, which
// this check does not test, would otherwise take most of its time.
class BooksInMemory {
 public:
  BooksInMemory();
  ~BooksInMemory();
  BooksInMemory(const BooksInMemory&) = delete;
  BooksInMemory& operator=(const BooksInMemory&) = delete;

 private:
  std::optional<std::string> before_;
};

// What part of the books a failed outcome concerns, the weightiest first:
// an engine's failure, an unsound book, the monthly reports, stock,
// documents, then entries ("laba rugi", "produk jumlah", "jurnal nomor", ...).
std::string failure_kind(const Outcome& outcome);

}  // namespace bukira::testing::convergence
