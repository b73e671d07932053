#include "export/csv.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "export/file_output.h"
#include "support/test_app.h"

namespace bukira::exports {
namespace {

TEST(CsvField, QuotesAndDefusesOnlyWhereNeeded) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"Kas", "Kas"},
      {"", ""},
      {"Beban Telepon & Internet", "Beban Telepon & Internet"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {"=SUM(A1)", "'=SUM(A1)"},
      {"+62", "'+62"},
      {"-x", "'-x"},
      {"@cmd", "'@cmd"},
      {"=1,2", "\"'=1,2\""},
      {"a=b", "a=b"},
  };
  for (const auto& c : cases) EXPECT_EQ(csv_text_field(c.in), c.out) << c.in;
}

TEST(CsvDocument, LinesEndWithLineFeedAndAmountsAreNeverPrefixed) {
  CsvDocument csv;
  csv.row({text("Kode"), text("Jumlah")});
  csv.blank_line();
  csv.row({text(""), text("Total"), amount(-5)});
  EXPECT_EQ(csv.bytes(), "Kode,Jumlah\n\n,Total,-5.00\n");
}

TEST(ReplaceFile, WritesWholeFilesAndReportsTheSystemsText) {
  const auto dir = testing::make_temp_dir();
  const auto file = dir / "a.csv";
  ASSERT_TRUE(replace_file(file, "first"));
  ASSERT_TRUE(replace_file(file, "2nd"));
  std::ifstream in(file);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), "2nd");

  auto missing = replace_file(dir / "none" / "a.csv", "x");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "No such file or directory (os error 2)");
  auto onto_folder = replace_file(dir, "x");
  EXPECT_FALSE(onto_folder);
  // Only the written file remains: temporary files are removed on failure.
  size_t count = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++count;
  EXPECT_EQ(count, 1u);
  std::filesystem::remove_all(dir);
}

TEST(ReplaceFile, GivesTheFileTheAccessAskedWhateverItReplaces) {
  namespace fs = std::filesystem;
  const auto dir = testing::make_temp_dir();
  const auto file = dir / "a.json";
  const mode_t umask_before = ::umask(0);
  const struct {
    FileAccess access;
    fs::perms perms;
  } cases[] = {
      {FileAccess::owner_only, fs::perms::owner_read | fs::perms::owner_write},
      {FileAccess::shared, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::group_write | fs::perms::others_read | fs::perms::others_write},
      {FileAccess::owner_only, fs::perms::owner_read | fs::perms::owner_write},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(replace_file(file, "{}", c.access));
    EXPECT_EQ(fs::status(file).permissions(), c.perms) << static_cast<int>(c.access);
  }
  ::umask(umask_before);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace bukira::exports
