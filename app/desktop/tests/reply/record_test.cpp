#include "reply/record.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"

namespace bukira::command {
namespace {

struct Line {
  std::string description;
  static constexpr auto fields() { return std::tuple{field("description", &Line::description)}; }
};

// Every kind of field a stored row fills, with a list between the columns.
struct Stored {
  std::string id;
  std::optional<std::string> note;
  std::vector<Line> lines;
  double amount = 0;
  std::optional<double> rate;
  int32_t month = 0;
  int64_t count = 0;
  bool active = false;

  static constexpr auto fields() {
    return std::tuple{field("id", &Stored::id),         field("note", &Stored::note),   field("lines", &Stored::lines),
                      field("amount", &Stored::amount), field("rate", &Stored::rate),   field("month", &Stored::month),
                      field("count", &Stored::count),   field("active", &Stored::active)};
  }
};

// A stored row reads into a record column by column in the order of its
// fields, the list leaving no column of its own; a NULL fails a field that
// cannot hold one with the statement's own message, naming the column.
TEST(ReadRow, FillsTheFieldsInOrderAndRefusesANullOnlyWhereNoneFits) {
  auto conn = db::Connection::open_in_memory();
  ASSERT_TRUE(conn);
  struct Case {
    const char* name;
    const char* select;
    const char* failure;  // nullptr: reads
    std::optional<std::string> note = std::nullopt;
    std::optional<double> rate = std::nullopt;
  };
  const Case cases[] = {
      {"every column set", "SELECT 'a', 'n', 2.5, 0.11, 12, 9000000000, 1", nullptr, "n", 0.11},
      {"NULL into the optional fields", "SELECT 'a', NULL, 2.5, NULL, 12, 9000000000, 1", nullptr},
      {"NULL into a text", "SELECT NULL, 'n', 2.5, 0.11, 12, 9000000000, 1",
       "Invalid column type Null at index: 0, name: NULL"},
      {"NULL into a flag", "SELECT 'a', 'n', 2.5, 0.11, 12, 9000000000, NULL",
       "Invalid column type Null at index: 6, name: NULL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto stmt = conn->query(c.select);
    ASSERT_TRUE(stmt);
    ASSERT_TRUE(stmt->first_row());
    auto read = read_record<Stored>(*stmt);
    if (c.failure) {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().message, c.failure);
      continue;
    }
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->id, "a");
    EXPECT_EQ(read->amount, 2.5);
    EXPECT_EQ(read->month, 12);
    EXPECT_EQ(read->count, 9000000000);
    EXPECT_TRUE(read->active);
    EXPECT_TRUE(read->lines.empty());
    EXPECT_EQ(read->note, c.note);
    EXPECT_EQ(read->rate, c.rate);
  }
}

}  // namespace
}  // namespace bukira::command
