// The smallest histories the convergence check found for each way the books
// of installations parted, written out: each must end with the same books
// everywhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/convergence.h"

namespace bukira {
namespace {

using namespace testing::convergence;

struct Case {
  const char* name;
  History history;
};

const std::vector<Case> kCases = {
    // B sells 6 of the 3 there are; C counts 5 on the shelf without knowing
    // of the sale; A and B each void the sale before they hear of the other's
    // void: A ends with 11 on hand, B with 5, and the inventory differences
    // of January read -46,000 on A and -11,500 on B.
    {"one sale voided on two installations around a count",
     {3, 3, {
         {Write::skew, 1, 0, 21, -1, -4, 7, 0, 0},
         {Write::product, 2, 0, 88, 99, 3, 8, 5750, 0},
         {Write::cycle, 2, 0, 0, -1, 0, 0, 0, 2},
         {Write::cycle, 1, 0, 0, -1, 0, 0, 0, 0},
         {Write::sale, 1, 1, 63, -1, 6, 2, 24750, 0},
         {Write::cycle, 1, 0, 0, -1, 0, 0, 0, 0},
         {Write::count, 2, 1, 1, 82, 5, 2, 0, 3},
         {Write::cycle, 0, 0, 0, -1, 0, 0, 0, 0},
         {Write::double_void, 0, 0, 15, 74, 9, 2, 0, 4},
     }, true}},
    // A sells 11 of the 10 there are, then counts 15 while B, not told yet,
    // buys 2: B posts a correction of +500 and another of -500 that A never
    // holds. The months agree; the entries do not.
    {"corrections one installation posts and the other never holds",
     {1, 2, {
         {Write::product, 0, 0, 29, -1, 10, 2, 11000, 0},
         {Write::sale, 0, 0, 63, -1, 11, 6, 15750, 0},
         {Write::cycle, 0, 0, 0, -1, 0, 0, 0, 0},
         {Write::cycle, 1, 0, 0, -1, 0, 0, 0, 0},
         {Write::count, 0, 0, 13, 42, 15, 3, 0, 0},
         {Write::purchase, 1, 0, 69, 76, 2, 6, 10500, 0},
     }, true}},
    // B buys and voids the purchase; A and C then sell what is left without
    // knowing of each other: the same correction (one id) is entry #4 on A
    // and #6 on B and the fresh take-over.
    {"one correction numbered differently on each installation",
     {2, 3, {
         {Write::product, 1, 1, 71, 84, 5, 5, 3000, 0},
         {Write::purchase, 1, 1, 67, -1, 12, 7, 8750, 0},
         {Write::cycle, 1, 0, 0, -1, 0, 0, 0, 0},
         {Write::void_entry, 1, 0, 99, 21, 8, 8, 0, 0},
         {Write::cycle, 0, 0, 0, -1, 0, 0, 0, 0},
         {Write::cycle, 1, 0, 0, -1, 0, 0, 0, 0},
         {Write::sale, 0, 0, 48, 76, 1, 3, 27250, 0},
         {Write::cycle, 0, 0, 0, -1, 0, 0, 0, 0},
         {Write::cycle, 2, 0, 0, -1, 0, 0, 0, 0},
         {Write::sale, 2, 0, 82, -1, 3, 2, 23250, 2},
     }, true}},
    // A new product with no stock and no cost: 10 sold, 20 bought at 1,000,
    // then the sale voided: the books hold 20 at 500 and keep 10,000 of cost
    // of goods, where, had the sale never been made, they hold 20 at 1,000.
    {"a sale made short of stock voided after the purchase that covered it",
     {1, 2, {
         {Write::product, 0, 0, 0, -1, 0, 0, 0, 0},
         {Write::sale, 0, 0, 0, -1, 10, 0, 1500, 0},
         {Write::purchase, 0, 0, 0, -1, 20, 0, 1000, 0},
         {Write::void_entry, 0, 0, 0, -1, 0, 0, 0, 0},
     }, true}},
    // A counts 15 of the 10 there are, B then counts 5, and A voids its own
    // count: every installation ends with none, where, had A's count never
    // been made, B's count still finds 5.
    {"a count voided before a later count takes back what the later one found",
     {20006, 2, {
         {Write::product, 0, 1, 25, 82, 10, 3, 17000, 1},
         {Write::count, 0, 1, 41, -1, 15, 7, 0, 5},
         {Write::cycle, 0, 0, 0, -1, 0, 0, 0, 0},
         {Write::cycle, 1, 0, 0, -1, 0, 0, 0, 0},
         {Write::count, 1, 0, 48, 90, 5, 4, 0, 0},
         {Write::void_entry, 0, 1, 11, -1, 3, 5, 0, 0},
     }, true}},
    // 12 at 15,750 counted down to 1, then 5 bought at 19,000, then the count
    // voided: 17 at 18,458.33, where, had the count never been made, 17 at
    // 16,705.88.
    {"a count voided after a purchase keeps the purchase's weight in the average",
     {20002, 3, {
         {Write::product, 0, 1, 51, -1, 12, 8, 15750, 0},
         {Write::count, 0, 0, 1, 17, 1, 8, 0, 0},
         {Write::cycle, 0, 0, 0, -1, 0, 0, 0, 0},
         {Write::cycle, 2, 0, 0, -1, 0, 0, 0, 0},
         {Write::cycle, 1, 0, 0, -1, 0, 0, 0, 0},
         {Write::purchase, 2, 1, 6, 15, 5, 8, 19000, 0},
         {Write::void_entry, 1, 1, 89, 65, 11, 2, 0, 0},
     }, true}},
    // 9 at 12,750 and 6 bought at 18,000; B sells 11 while A buys 7 at 5,750
    // and voids the purchase of 6: every installation ends with 5 at -1,670.
    {"a purchase voided after a sale leaves stock at a negative cost",
     {7324, 3, {
         {Write::product, 0, 0, 10, 46, 9, 8, 12750, 0},
         {Write::manual, 1, 1, 89, 47, 4, 5, 82000, 0},
         {Write::skew, 2, 0, 70, -1, 2, 2, 0, 0},
         {Write::purchase, 0, 1, 6, 79, 6, 8, 18000, 0},
         {Write::cycle, 0, 0, 0, -1, 0, 0, 0, 0},
         {Write::cycle, 1, 0, 0, -1, 0, 0, 0, 0},
         {Write::sale, 1, 0, 24, -1, 11, 4, 25000, 0},
         {Write::purchase, 0, 0, 3, 40, 7, 8, 5750, 0},
         {Write::void_entry, 0, 0, 22, 92, 12, 4, 0, 0},
     }, true}},
    // Stock at a negative cost, then a count: the count's entry carries a
    // movement at that cost, which every other installation refuses for
    // good; the counting one holds 14 on hand, the others 3.
    {"a count at a negative cost waits for good elsewhere",
     {7062, 2, {
         {Write::manual, 0, 0, 87, 28, 11, 6, 106000, 0},
         {Write::product, 1, 0, 81, -1, 2, 6, 14500, 0},
         {Write::cycle, 1, 0, 0, -1, 0, 0, 0, 0},
         {Write::cycle, 0, 0, 0, -1, 0, 0, 0, 0},
         {Write::purchase, 0, 0, 21, 6, 1, 7, 17750, 0},
         {Write::payment, 0, 0, 82, 1, 9, 2, 100, 2},
         {Write::purchase, 0, 1, 25, -1, 4, 1, 6000, 0},
         {Write::purchase, 0, 1, 36, -1, 5, 3, 10000, 1},
         {Write::purchase, 0, 1, 64, -1, 10, 6, 18000, 0},
         {Write::manual, 1, 0, 82, 5, 10, 8, 129000, 0},
         {Write::sale, 1, 1, 2, -1, 9, 1, 2250, 0},
         {Write::cycle, 0, 0, 0, -1, 0, 0, 0, 0},
         {Write::cycle, 1, 0, 0, -1, 0, 0, 0, 0},
         {Write::void_entry, 1, 0, 29, 20, 9, 2, 0, 0},
         {Write::count, 1, 0, 52, -1, 14, 7, 0, 0},
     }, true}},
    // A sells 6 of the 5 there are while B buys 4; B closes January before
    // it hears of the sale: the sale's correction, dated in January on A, is
    // booked on 1 February on B, which tells its owner so; the check reads it
    // in January there, and every figure agrees.
    {"one correction dated differently where a month is closed",
     {9168, 2, {
         {Write::product, 0, 0, 89, 58, 5, 6, 1500, 0},
         {Write::cycle, 0, 0, 0, -1, 0, 0, 0, 3},
         {Write::cycle, 1, 0, 0, -1, 0, 0, 0, 0},
         {Write::purchase, 1, 0, 94, -1, 4, 4, 12750, 0},
         {Write::sale, 0, 1, 63, 29, 6, 3, 27500, 0},
         {Write::days, 1, 1, 92, 24, 9, 7, 0, 4},
         {Write::close_month, 1, 0, 36, -1, 12, 6, 0, 3},
     }, true}},
    // A new product with no stock at no cost; B counts 15 on the shelf: its
    // count posts an entry of 0, which every installation, B included,
    // refused when it came back ("jurnal harus memiliki nilai") and kept
    // waiting for good; B held 15 of the product, the others none.
    {"a count of a product at no cost is refused everywhere",
     {3, 3, {
         {Write::product, 0, 1, 19, -1, 0, 2, 0, 0},
         {Write::cycle, 0, 0, 0, -1, 0, 0, 0, 0},
         {Write::cycle, 1, 0, 0, -1, 0, 0, 0, 0},
         {Write::count, 1, 1, 60, 11, 15, 5, 0, 4},
     }, true}},
    // A books an expense on 27 January; B voids it that day, and A, ten days
    // later and not told yet, voids it too; C closes January and hears of
    // A's void before B's: A and B date the one reversal 27 January, C on
    // 1 February, so January's expenses read 0 on A and 169,000 on C.
    {"a reversal whose earlier day another installation closed before it heard of it",
     {1658, 3, {
         {Write::manual, 0, 1, 32, 38, 10, 8, 169000, 0},
         {Write::cycle, 0, 0, 0, -1, 0, 0, 0, 0},
         {Write::cycle, 1, 0, 0, -1, 0, 0, 0, 0},
         {Write::void_entry, 1, 0, 57, 4, 6, 7, 0, 0},
         {Write::days, 1, 1, 88, 87, 10, 5, 0, 0},
         {Write::void_entry, 0, 0, 43, -1, 6, 6, 0, 0},
         {Write::close_month, 2, 1, 48, -1, 1, 2, 0, 0},
         {Write::cycle, 0, 0, 0, -1, 0, 0, 0, 0},
     }, true}},
};

void expect_each_ends_alike(const std::vector<Case>& cases) {
  const BooksInMemory in_memory;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run(c.history);
    EXPECT_FALSE(outcome.failed()) << describe(c.history, outcome);
  }
}

TEST(ConvergenceFaults, EachEndsWithTheSameBooks) { expect_each_ends_alike(kCases); }

}  // namespace
}  // namespace bukira
