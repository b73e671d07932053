/*
 * Runs the two file-reading commands on real files in a temporary folder, through the app's call
 * interface or directly. Bytes are answered as a JSON array of numbers and text as a JSON string
 * with its byte order mark and line ends kept. Text must also be valid UTF-8, and both readers
 * refuse paths that are not regular files.
 */
#include "commands/files/read_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/test_app.h"

namespace bukira::commands {
namespace {

namespace fs = std::filesystem;
using testing::TestApp;

struct Folder {
  fs::path dir = testing::make_temp_dir();
  ~Folder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string write(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // its path is returned.
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
  }
};

TEST(ReadFile, ReturnsTheBytesAndTheTextUnchanged) {
  Folder f;
  TestApp app;
  // The length is given because a plain C string would end at the leading zero byte.
  const auto bytes = f.write("tiga.bin", std::string("\x00\x7f\xff", 3));
  EXPECT_EQ(app.call("read_file_bytes", {{"path", bytes}}).text, "[0,127,255]");
  const auto empty = f.write("kosong.csv", "");
  EXPECT_EQ(app.call("read_file_bytes", {{"path", empty}}).text, "[]");
  EXPECT_EQ(app.call("read_file_text", {{"path", empty}}).text, R"("")");
  const auto bom = f.write("bom.csv", "\xEF\xBB\xBFnama\r\nGula");
  EXPECT_EQ(read_file_text(app.db(), bom).value(), "\xEF\xBB\xBFnama\r\nGula");
}

TEST(ReadFile, RefusesWhatCannotBeReadAsAWholeFile) {
  Folder f;
  TestApp app;
  const auto latin1 = f.write("latin1.csv", "caf\xE9");
  ASSERT_EQ(::mkfifo((f.dir / "pipa").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string path;
    // True checks the text reader alone; false expects the same message from read_file_bytes too.
    bool text;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"text in a single-byte code page", latin1, true, "Gagal baca file: stream did not contain valid UTF-8"},
      {"a missing file", (f.dir / "tidak-ada.xlsx").string(), false,
       "Gagal baca file: No such file or directory (os error 2)"},
      {"a folder", f.dir.string(), false, "Gagal baca file: Is a directory (os error 21)"},
      {"a named pipe", (f.dir / "pipa").string(), false, "Gagal baca file: bukan file biasa"},
      {"a device", "/dev/zero", true, "Gagal baca file: bukan file biasa"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto text = read_file_text(app.db(), c.path);
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error().message, c.error);
    if (!c.text) {
      auto bytes = read_file_bytes(app.db(), c.path);
      ASSERT_FALSE(bytes.ok());
      EXPECT_EQ(bytes.error().message, c.error);
    }
  }
  // Not valid UTF-8, yet readable as its four raw bytes.
  auto raw = read_file_bytes(app.db(), latin1);
  ASSERT_TRUE(raw.ok());
  EXPECT_EQ(raw->data.size(), 4u);
}

}  // namespace
}  // namespace bukira::commands
