/*
 * Checks on a real temporary tree, with links in it, whether a path ends up inside a folder once
 * links, ".." and the working folder are taken into account. Files that do not exist yet must be
 * decided as well.
 */
#include "core/file_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/test_app.h"

namespace bukira {
namespace {

namespace fs = std::filesystem;

TEST(LiesWithin, DecidesOnTheFileThePathReaches) {
  const fs::path root = testing::make_temp_dir();
  const fs::path data = root / "com.bukira.app";
  const fs::path home = root / "home";
  fs::create_directories(data / "sub");
  fs::create_directories(home);
  std::ofstream(data / "project_kestro.db") << "buku";
  // Two of the links lead into the data folder and the third leads out of it, so the written path
  // and the file it reaches disagree in both directions.
  fs::create_directory_symlink(data, home / "ke-data");
  fs::create_symlink(data / "project_kestro.db", home / "laporan.csv");
  fs::create_directory_symlink(home, data / "ke-rumah");

  struct Case {
    const char* name;
    fs::path target;
    bool inside;
  };
  // The sibling's name begins with the folder's whole name, so comparing the paths as plain text
  // would wrongly count it as inside.
  const std::vector<Case> cases = {
      {"the folder", data, true},
      {"the folder with a slash", data.string() + "/", true},
      {"a file in it", data / "project_kestro.db", true},
      {"a file not yet written", data / "baru.csv", true},
      {"deeper, not yet made", data / "a" / "b" / "c.csv", true},
      {"back in through ..", home / ".." / "com.bukira.app" / "x.csv", true},
      {"out and back in", data / "sub" / ".." / "x.csv", true},
      {"a linked folder", home / "ke-data" / "x.csv", true},
      {"a linked file", home / "laporan.csv", true},
      {"out through ..", data / ".." / "home" / "x.csv", false},
      {"out through a link", data / "ke-rumah" / "x.csv", false},
      {"the parent", root, false},
      {"a sibling named alike", root / "com.bukira.app-salinan" / "x.csv", false},
      {"elsewhere", home / "x.csv", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lies_within(c.target, data), c.inside) << c.target;
  }
  // The folder itself named through a link holds the same files.
  EXPECT_TRUE(lies_within(data / "x.csv", home / "ke-data"));
  // An empty folder path contains nothing.
  EXPECT_FALSE(lies_within(data / "x.csv", fs::path()));
  fs::remove_all(root);
}

TEST(LiesWithin, ARelativePathIsTakenFromTheWorkingFolder) {
  // Made canonical because resolved_path is compared with it exactly below, and the temporary
  // folder may itself be reached through a link.
  const fs::path root = fs::canonical(testing::make_temp_dir());
  const fs::path before = fs::current_path();
  fs::current_path(root);
  EXPECT_TRUE(lies_within("x.csv", root));
  EXPECT_TRUE(lies_within("./a/../x.csv", root));
  EXPECT_FALSE(lies_within("../x.csv", root));
  EXPECT_EQ(resolved_path("a/./b/../c.csv"), root / "a" / "c.csv");
  // The working folder belongs to the whole process, so it is put back for later tests, and before
  // the folder it points to is removed.
  fs::current_path(before);
  fs::remove_all(root);
}

}  // namespace
}  // namespace bukira
