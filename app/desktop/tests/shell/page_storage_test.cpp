/*
 * Checks how the page's stored values travel from change messages to memory and from there to a
 * file. parse_storage_change turns a text into a change, apply_storage_change works it into a map,
 * and PageStorage takes the same changes, holds the map and writes it to one file that
 * read_page_storage reads back. The first test stays in memory; the others use a fixture with a
 * folder of their own. They read the file after flush() or after the PageStorage is destroyed, the
 * two points at which they count on it being written.
 */
#include "shell/page_storage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace bukira::shell {
namespace {

namespace fs = std::filesystem;

class PageStorageFile : public ::testing::Test {
 protected:
  // The running test's name is part of the path, so two tests of this fixture do not share a
  // folder. Removing it first clears what an interrupted run left behind, which would otherwise be
  // read as stored values.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("bukira-page-storage-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path file() const { return page_storage_file(dir_); }

  fs::path dir_;
};

// Parses a text that the test expects to be valid. The failure is reported with EXPECT because
// ASSERT needs a void function; the clear returned then is just a valid value to go on with.
StorageChange change(std::string_view text) {
  auto parsed = parse_storage_change(text);
  EXPECT_TRUE(parsed) << text;
  return parsed ? std::move(*parsed) : StorageChange{StorageClear{}};
}

TEST(PageStorageChange, ReadsTheFourChangesThePageTellsAndNothingElse) {
  // One map runs through all the steps, so each `after` is the whole state so far and the order of
  // the steps matters. The second step sets only the theme, yet still expects the d-1 that came
  // from the first.
  StorageValues values;
  const struct {
    std::string text;
    StorageValues after;
  } steps[] = {
      {R"(all {"bukira-theme":"light","bukira-device-id":"d-1"})",
       {{"bukira-theme", "light"}, {"bukira-device-id", "d-1"}}},
      {"set \"bukira-theme\"\ndark", {{"bukira-theme", "dark"}, {"bukira-device-id", "d-1"}}},
      // The value comes as it is, lines and quotes included.
      {"set \"bukira-user\"\n{\"name\":\"Sari\"}\nline \\n",
       {{"bukira-theme", "dark"}, {"bukira-device-id", "d-1"}, {"bukira-user", "{\"name\":\"Sari\"}\nline \\n"}}},
      {"remove \"bukira-device-id\"", {{"bukira-theme", "dark"}, {"bukira-user", "{\"name\":\"Sari\"}\nline \\n"}}},
      {"set \"bukira-user\"\n", {{"bukira-theme", "dark"}, {"bukira-user", ""}}},
      {"remove \"never stored\"", {{"bukira-theme", "dark"}, {"bukira-user", ""}}},
      {"set \"kunci\\nbaris\"\nx", {{"bukira-theme", "dark"}, {"bukira-user", ""}, {"kunci\nbaris", "x"}}},
      {"clear", {}},
  };
  for (const auto& step : steps) {
    apply_storage_change(values, change(step.text));
    EXPECT_EQ(values, step.after) << step.text;
  }

  // Near misses of the valid forms. A set with no line break after its key is refused, whereas the
  // step above with a break and nothing behind it stores an empty text. Keys must be quoted,
  // nothing may follow them on their line, and the word's case and a trailing space count.
  for (const std::string text : {"", "not a change", "set \"bukira-theme\"", "set bukira-theme\ndark",
                                 "set \"a\" \"b\"\nx", "remove 7", "remove \"a\" \"b\"", "clear ", "Clear", "all []",
                                 R"(all {"bukira-theme":null})", "all", R"({"set":"bukira-theme","value":"dark"})"}) {
    EXPECT_EQ(parse_storage_change(text), std::nullopt) << text;
  }
}

TEST_F(PageStorageFile, KeepsWhatThePageStoredAcrossStarts) {
  // Picked for what escaping can damage: quotes, backslashes, a line break written as an escape
  // inside JSON, letters beyond ASCII, and control characters in both a key and a value.
  const StorageValues stored = {
      {"bukira-theme", "dark"},
      {"bukira-user", R"({"name":"Siti Rahayu","email":"siti@contoh.id"})"},
      {"bukira-sync-queue", R"([{"entity_type":"invoice","data":{"notes":"baris\nkedua \"kutip\" \\ é ✓"}}])"},
      {"kunci \x01", "nilai \t"},
  };
  {
    PageStorage storage(file());
    EXPECT_EQ(storage.values(), std::nullopt) << "a fresh folder keeps nothing";
    // The light theme set here is overwritten by the dark one in the loop, so the end state is
    // exactly `stored`.
    storage.apply(StorageValues{{"bukira-theme", "light"}});
    for (const auto& [key, value] : stored) storage.apply(StorageSet{key, value});
    storage.flush();
    EXPECT_EQ(read_page_storage(file()), stored);
  }
  // Opened after the first object is gone, as at the next start of the program, so its values can
  // come from the file alone.
  PageStorage next_start(file());
  EXPECT_EQ(next_start.values(), stored);
  EXPECT_EQ(parse_storage_values(page_storage_text(stored)), stored);
}

TEST_F(PageStorageFile, ClosingWritesTheLastChange) {
  {
    PageStorage storage(file());
    // No flush() here: the inner scope ends and the destructor has to see to the last write. The
    // counter runs from 0 to 199, so 199 is the value expected, and removing a key that was not
    // stored leaves no trace.
    for (int i = 0; i < 200; ++i) storage.apply(StorageSet{"bukira-last-sync", std::to_string(i)});
    storage.apply(StorageRemove{"bukira-user"});
  }
  EXPECT_EQ(read_page_storage(file()), (StorageValues{{"bukira-last-sync", "199"}}));
}

TEST_F(PageStorageFile, AFileThatIsNotTextsByKeyKeepsNothingAndIsNamed) {
  // 100000 objects opened inside each other and not closed, 500000 characters in all. A reader
  // that calls itself for each level could run out of stack here instead of returning nullopt.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += R"({"a":)";
  // Broken JSON, JSON of another shape, and values that are not texts. The length of 24 given for
  // the text with the NUL keeps the bytes after it, since a plain literal would end there.
  const std::string texts[] = {
      "",
      "{",
      "[]",
      "null",
      R"("bukira-theme")",
      R"({"bukira-theme":1})",
      R"({"bukira-theme":null})",
      R"({"bukira-user":{"name":"Sari"}})",
      R"({"bukira-token":["t"]})",
      R"({"bukira-theme":"dark"} trailing)",
      "{\"bukira-theme\":\"\xff\xfe\"}",                 // not UTF-8
      std::string("{\"bukira-theme\":\"da\0rk\"}", 24),  // a raw NUL inside a text
      R"({"bukira-last-sync":1e999999})",
      deep,
  };
  for (const auto& text : texts) {
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << text;
    // The message is cut to 40 characters so that a failure does not print the whole nested text.
    EXPECT_EQ(read_page_storage(file()), std::nullopt) << text.substr(0, 40);
    ::testing::internal::CaptureStderr();
    {
      // The page's own storage then becomes what is kept.
      PageStorage storage(file());
      EXPECT_EQ(storage.values(), std::nullopt);
      storage.apply(StorageValues{{"bukira-theme", "light"}});
    }
    // Read after the scope has closed, so the capture is ended before the next round and the
    // destructor has already replaced the bad file with the light theme.
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(file().string()), std::string::npos) << text.substr(0, 40);
    EXPECT_EQ(read_page_storage(file()), (StorageValues{{"bukira-theme", "light"}}));
  }

  // Something else in the file's place.
  fs::remove(file());
  fs::create_directories(file());
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(PageStorage(file()).values(), std::nullopt);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find(file().string()), std::string::npos);
  fs::remove_all(file());

  // No file is no fault; an empty object is an empty storage.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(PageStorage(file()).values(), std::nullopt);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  std::ofstream(file(), std::ios::binary) << "{}";
  EXPECT_EQ(read_page_storage(file()), StorageValues{});
}

// Without a secret store the signed-in token is stored with the rest.
TEST_F(PageStorageFile, IsReadableByTheUserAlone) {
  // With a umask of 0 the mode seen below is the one the code asked for; a strict umask could hide
  // a mode that is too wide. The old value is put back before the checks.
  const mode_t umask_before = ::umask(0);
  {
    std::ofstream(file()) << "{}";
    // The file starts out readable by group and others, so writing has to narrow the mode of an
    // existing file as well as create new ones narrowly.
    fs::permissions(file(),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    PageStorage storage(file());
    storage.apply(StorageSet{"bukira-token", "rahasia"});
  }
  ::umask(umask_before);
  EXPECT_EQ(fs::status(file()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(read_page_storage(file()), (StorageValues{{"bukira-token", "rahasia"}}));
}

TEST_F(PageStorageFile, AFailedWriteKeepsTheFileBeforeAndIsTriedAgain) {
  PageStorage storage(file());
  storage.apply(StorageSet{"bukira-theme", "light"});
  storage.flush();
  // Something in the file's place: the write fails, and flush() still returns.
  fs::remove(file());
  // A folder that is not empty can be neither removed by a plain delete nor replaced by renaming a
  // file onto it, so the write cannot get through.
  fs::create_directories(file() / "in-the-way");
  storage.apply(StorageSet{"bukira-theme", "dark"});
  storage.flush();
  EXPECT_TRUE(fs::is_directory(file()));
  // The change stays in memory although it did not reach the disk.
  EXPECT_EQ(storage.values(), (StorageValues{{"bukira-theme", "dark"}}));

  fs::remove_all(file());
  // Nothing was applied since the failed write, so this flush must still know that a change is
  // waiting.
  storage.flush();
  EXPECT_EQ(read_page_storage(file()), (StorageValues{{"bukira-theme", "dark"}}));
  int leftovers = 0;
  // Adds 1 for each entry other than the storage file itself.
  for (const auto& entry : fs::directory_iterator(dir_)) leftovers += entry.path() != file();
  EXPECT_EQ(leftovers, 0) << "no temporary file is left behind";
}

}  // namespace
}  // namespace bukira::shell
