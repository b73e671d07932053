#pragma once
// The statement reader's tests of whole files: a file, the rows it must
// store and the lines it must name; or the refusal it must give.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/bank/bank_statement_reader.h"

namespace bukira::bank_statement::testing {

struct Row {
  const char* date;
  const char* description;
  double amount;
};

// A statement file, the rows it stores and the lines it skips, each named
// "{line}: {reason}", or "{line} mutasi: {reason}" for a line that looks
// like a movement and was not read.
struct FileCase {
  const char* name;
  std::string file;
  std::vector<Row> rows;
  std::vector<std::string> skipped;
};

inline std::string named(const SkippedLine& line) {
  return std::to_string(line.line) + (line.kind == kMovement ? " mutasi: " : ": ") + line.reason;
}

inline void expect_reading(const FileCase& c) {
  SCOPED_TRACE(c.name);
  const auto reading = read_statement(c.file);
  ASSERT_TRUE(reading.ok()) << reading.error().message;
  std::vector<std::string> skipped;
  size_t movements = 0;
  for (const auto& line : reading->skipped_lines) {
    skipped.push_back(named(line));
    movements += line.kind == kMovement;
  }
  EXPECT_EQ(skipped, c.skipped);
  EXPECT_EQ(reading->skipped, c.skipped.size());
  EXPECT_EQ(reading->unread_movements, movements);
  ASSERT_EQ(reading->rows.size(), c.rows.size());
  for (size_t i = 0; i < c.rows.size(); ++i) {
    EXPECT_EQ(reading->rows[i].date, c.rows[i].date) << i;
    EXPECT_EQ(reading->rows[i].description, c.rows[i].description) << i;
    EXPECT_DOUBLE_EQ(reading->rows[i].amount, c.rows[i].amount) << i;
  }
}

// A file the reader must refuse, and the refusal.
struct RefusedCase {
  const char* name;
  std::string file;
  std::string refusal;
};

inline void expect_refusal(const RefusedCase& c) {
  const auto reading = read_statement(c.file);
  ASSERT_FALSE(reading.ok()) << c.name;
  EXPECT_EQ(reading.error().message, c.refusal) << c.name;
}

// The end of every refusal of figures that disagree.
inline const std::string kRetry =
    " Tidak ada mutasi yang diimpor: periksa baris itu di file, lalu impor lagi setelah diperbaiki.";

}  // namespace bukira::bank_statement::testing
