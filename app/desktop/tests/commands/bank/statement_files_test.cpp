// Statement files as banks, cooperatives, wallets, marketplaces, gateways
// and shop owners export them (invented names and figures), each with what
// a bookkeeper stores from it or the line its refusal must name
// (statements/manifest.json): the reader is held against all of them.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "commands/bank/bank_statement_reader.h"
#include "reply/json.h"

namespace bukira::bank_statement {
namespace {

const std::filesystem::path kDir = BUKIRA_STATEMENTS_DIR;

std::string bytes_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// "Baris 4" and not "Baris 41".
bool names_line(const std::string& refusal, int line) {
  const std::string named = "Baris " + std::to_string(line);
  for (size_t at = refusal.find(named); at != std::string::npos; at = refusal.find(named, at + 1)) {
    const size_t end = at + named.size();
    if (end == refusal.size() || refusal[end] < '0' || refusal[end] > '9') return true;
  }
  return false;
}

TEST(StatementFiles, EachStoresWhatTheBookkeeperReadsOrIsRefusedAtItsLine) {
  const auto manifest = command::parse_json(bytes_of(kDir / "manifest.json"));
  ASSERT_GT(manifest.size(), 0u);
  // Each file on its own: one that fails stops at its own first fault.
  const auto check = [](const command::Json& entry) {
    const std::string file = entry["file"];
    SCOPED_TRACE(file + ": " + std::string(entry["why"]));
    const auto reading = read_statement(bytes_of(kDir / "files" / file));
    if (entry["expect"] == "refused") {
      ASSERT_FALSE(reading.ok()) << reading->rows.size() << " rows stored";
      if (!entry["refusal_line"].is_null()) {
        EXPECT_TRUE(names_line(reading.error().message, entry["refusal_line"])) << reading.error().message;
      }
      return;
    }
    ASSERT_TRUE(reading.ok()) << reading.error().message;
    const auto& rows = entry["rows"];
    ASSERT_EQ(reading->rows.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      const auto& row = reading->rows[i];
      const std::string description = rows[i]["description"];
      EXPECT_EQ(row.date, std::string(rows[i]["date"])) << i;
      EXPECT_NEAR(row.amount, double(rows[i]["amount"]), 0.005) << i;
      if (rows[i].contains("description_loose") && rows[i]["description_loose"] == true) {
        EXPECT_NE(row.description.find(description), std::string::npos) << i << ": " << row.description;
      } else {
        EXPECT_EQ(row.description, description) << i;
      }
    }
    std::set<uint64_t> skipped, expected;
    for (const auto& line : reading->skipped_lines) skipped.insert(line.line);
    for (const auto& line : entry["skipped_lines"]) expected.insert(uint64_t(line));
    EXPECT_EQ(skipped, expected);
  };
  for (const auto& entry : manifest) check(entry);
}

}  // namespace
}  // namespace bukira::bank_statement
