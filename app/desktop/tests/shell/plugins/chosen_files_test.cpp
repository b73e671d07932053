/*
 * Checks the record of files the user picked in a dialog, which decides whether a later read or
 * write of a path is let through. remember() takes a path with the use it was chosen for, and
 * admits() answers for a path and a use. The tests work on real files, because what a path leads
 * to on disk counts as well as how it is spelt.
 */
#include "shell/plugins/chosen_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace bukira::shell {
namespace {

namespace fs = std::filesystem;
using command::FileUse;

struct Folder {
  // The name is random so that runs do not meet. canonical() resolves links in the temporary
  // folder's own path, so that the only links in play are those a test makes.
  fs::path dir = [] {
    std::random_device rd;
    auto dir = fs::temp_directory_path() / ("bukira-chosen-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir);
    return fs::canonical(dir);
  }();
  ~Folder() {
    // With an error code remove_all reports a failure instead of throwing, which a destructor must
    // not do.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // The stream is a temporary that closes at the end of its statement, so the bytes are on file
  // before the path is returned.
  std::string file(const std::string& name, const std::string& bytes = "isi") const {
    std::ofstream(dir / name) << bytes;
    return (dir / name).string();
  }
};

TEST(ChosenFiles, AdmitsOnlyTheFileADialogReturnedForThatUse) {
  Folder f;
  ChosenFiles chosen;
  const std::string statement = f.file("mutasi.csv");
  const std::string report = (f.dir / "laporan.csv").string();  // not written yet
  fs::create_directory(f.dir / "sub");
  chosen.remember(statement, FileUse::read);
  // Remembered before the file exists, as a save dialog may name a new file. It must be admitted
  // both now and after the file is written below.
  chosen.remember(report, FileUse::write);

  struct Case {
    const char* name;
    std::string path;
    FileUse use;
    bool admitted;
  };
  // Each use stands alone: a file opened for reading may not be written, and a saved one may not
  // be read. Another spelling of the same place is accepted, while a changed name or a
  // neighbouring file is not.
  const std::vector<Case> cases = {
      {"the opened file", statement, FileUse::read, true},
      {"the opened file, to write", statement, FileUse::write, false},
      {"the saved file", report, FileUse::write, true},
      {"the saved file, to read", report, FileUse::read, false},
      {"the same file spelt with . and ..", (f.dir / "sub" / ".." / "." / "mutasi.csv").string(), FileUse::read, true},
      {"a name the page altered", statement + ".bak", FileUse::read, false},
      {"a neighbour through ..", (f.dir / "sub" / ".." / "lain.csv").string(), FileUse::read, false},
      {"the folder", f.dir.string(), FileUse::read, false},
      {"a file no dialog returned", "/etc/passwd", FileUse::read, false},
      {"nothing", "", FileUse::read, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(chosen.admits(c.path, c.use), c.admitted) << c.path;
  }

  // Writing the saved file once does not change what it is.
  f.file("laporan.csv", "Neraca\n");
  EXPECT_TRUE(chosen.admits(report, FileUse::write));
}

TEST(ChosenFiles, AChosenNameThatNowLeadsElsewhereIsRefused) {
  Folder f;
  ChosenFiles chosen;
  const std::string photo = f.file("nota.jpg");
  const std::string secret = f.file("rahasia.txt", "kunci");
  chosen.remember(photo, FileUse::read);
  // Shows that the path is admitted at first, so the refusal below comes from the swap and nothing
  // else.
  ASSERT_TRUE(chosen.admits(photo, FileUse::read));

  // Replaced by a link to another file after the dialog.
  fs::remove(photo);
  fs::create_symlink(secret, photo);
  EXPECT_FALSE(chosen.admits(photo, FileUse::read));

  // A link the user chose leads to its file, and that file is what counts.
  const std::string link = (f.dir / "tautan.jpg").string();
  fs::create_symlink(secret, link);
  chosen.remember(link, FileUse::read);
  EXPECT_TRUE(chosen.admits(link, FileUse::read));
  // No dialog returned this path itself; it passes because the remembered link leads to it.
  EXPECT_TRUE(chosen.admits(secret, FileUse::read));
}

}  // namespace
}  // namespace bukira::shell
