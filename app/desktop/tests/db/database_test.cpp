/*
 * Opens books with init_database in throwaway folders and checks what it creates, what it keeps
 * and how it fails. A test prepares its folder first, in several cases through a plain Connection
 * or raw bytes instead of init_database. It then opens the book and reads the outcome through a
 * lock on the returned state, through a fresh Connection or from the error. Texts that come from
 * SQLite are compared exactly, and files that must not change are compared byte for byte.
 */
#include "db/database.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/test_app.h"

namespace bukira::db {
namespace {

using testing::make_temp_dir;

// Owns a temporary directory and deletes it with its contents at scope exit. Declare it before any
// state or connection on files inside it: locals are destroyed in reverse order, so those close
// before the folder goes.
struct Folder {
  std::filesystem::path dir = make_temp_dir();
  ~Folder() { std::filesystem::remove_all(dir); }
};

void write_file(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

// A file that cannot be opened reads as an empty string, so one that vanished still differs from
// its earlier non-empty content.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(InitDatabase, CreatesMissingFoldersThenTheFileInWalMode) {
  Folder folder;
  const auto data_dir = folder.dir / "share" / "deeper" / "com.bukira.app";
  auto state = init_database(data_dir);
  ASSERT_TRUE(state) << state.error().message;
  EXPECT_TRUE(std::filesystem::is_directory(data_dir));
  EXPECT_TRUE(std::filesystem::is_regular_file(data_dir / "project_kestro.db"));

  auto db = (*state)->lock();
  ASSERT_TRUE(db);
  auto mode = db->conn().query("PRAGMA journal_mode");
  ASSERT_TRUE(mode);
  ASSERT_TRUE(mode->first_row());
  EXPECT_EQ(mode->text_or_empty(0), "wal");
  // SQLite keeps foreign_keys, busy_timeout and synchronous per connection, not in the file, so
  // they have to be read on the connection init_database set up; a fresh one would show its own
  // values.
  EXPECT_EQ(db->conn().query_int("PRAGMA foreign_keys").value(), 1);
  EXPECT_EQ(db->conn().query_int("PRAGMA busy_timeout").value(), 5000);
  // A save is on the disk when its reply goes out, whatever the library's
  // own default: 2 is FULL.
  EXPECT_EQ(db->conn().query_int("PRAGMA synchronous").value(), 2);
  EXPECT_EQ(db->conn().query_int("PRAGMA journal_size_limit").value(), kLogSizeLimit);
}

TEST(InitDatabase, ExistingFolderAndFileAreNoErrorAndDataStays) {
  Folder folder;
  {
    // The block gives up the lock and then the state before the second opening, so the row found
    // later has come from the file.
    auto state = init_database(folder.dir);
    ASSERT_TRUE(state);
    auto db = (*state)->lock();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->conn().execute(
        "INSERT INTO organizations (id, name, business_type, created_at, updated_at) "
        "VALUES ('o', 'Toko', 'dagang', 't', 't')"));
  }
  auto state = init_database(folder.dir);
  ASSERT_TRUE(state) << state.error().message;
  auto db = (*state)->lock();
  ASSERT_TRUE(db);
  EXPECT_EQ(db->conn().query_int("SELECT COUNT(*) FROM organizations WHERE name = 'Toko'").value(),
            1);
}

// A book another process is writing keeps this one from opening it for the
// busy timeout (5 s), then the opening fails in the system's words.
TEST(InitDatabase, ABookAnotherProcessWritesFailsToOpenInTheSystemsWords) {
  Folder folder;
  ASSERT_TRUE(init_database(folder.dir));
  auto other = Connection::open(folder.dir / kDatabaseFileName);
  ASSERT_TRUE(other);
  // BEGIN IMMEDIATE takes the write lock at once, without changing a row. SQLite's locks are
  // between connections, so a second one in this process blocks like another process would.
  ASSERT_TRUE(other->execute_batch("BEGIN IMMEDIATE"));
  auto state = init_database(folder.dir);
  ASSERT_FALSE(state);
  EXPECT_EQ(state.error().message, kBookBusy);
}

TEST(InitDatabase, FailuresReturnTheUnderlyingTextAndChangeNothing) {
  struct Case {
    const char* name;
    // Prepares the folder; returns the data directory to open.
    std::filesystem::path (*prepare)(const std::filesystem::path& root);
    const char* message;  // nullptr: any non-empty text of the operating system
    // False for the view case, whose fixture is a valid database; its error text is compared here,
    // and its tables and views in FailedSchemaStepLeavesTheFileAsItWas.
    bool files_unchanged;
  } cases[] = {
      {"file_is_not_a_database",
       [](const std::filesystem::path& root) {
         // The content must not start with SQLite's file header. An empty file would not do, as
         // SQLite takes that for a new database.
         write_file(root / "project_kestro.db",
                    std::string(4096, 'x') + "these are not the books you are looking for");
         return root;
       },
       "file is not a database", true},
      {"data_dir_is_a_regular_file",
       [](const std::filesystem::path& root) {
         write_file(root / "com.bukira.app", "a file, not a folder");
         return root / "com.bukira.app";
       },
       nullptr, true},
      {"parent_of_data_dir_is_a_regular_file",
       [](const std::filesystem::path& root) {
         write_file(root / "share", "a file, not a folder");
         return root / "share" / "com.bukira.app";
       },
       nullptr, true},
      {"database_path_is_a_folder",
       [](const std::filesystem::path& root) {
         std::filesystem::create_directory(root / "project_kestro.db");
         return root;
       },
       "unable to open database file", true},
      {"schema_cannot_be_brought_up_to_date",
       [](const std::filesystem::path& root) {
         // A view where the bills table should be: its column cannot be added.
         auto conn = Connection::open(root / "project_kestro.db");
         // ASSERT_TRUE needs a function returning void, and this one returns a path, so a broken
         // fixture is recorded with ADD_FAILURE.
         if (!conn || !conn->execute_batch("CREATE VIEW bills AS SELECT 1 AS id"))
           ADD_FAILURE() << "fixture";
         return root;
       },
       "Cannot add a column to a view", false},
  };
  for (const auto& c : cases) {
    Folder folder;
    const auto data_dir = c.prepare(folder.dir);
    std::map<std::string, std::string> files_before;
    // The walk starts at the root, because data_dir may be a regular file or may not exist, and
    // the iterator would throw on either.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.dir))
      if (entry.is_regular_file()) files_before[entry.path().string()] = read_file(entry.path());

    auto state = init_database(data_dir);
    ASSERT_FALSE(state) << c.name;
    if (c.message) {
      EXPECT_EQ(state.error().message, c.message) << c.name;
    } else {
      EXPECT_FALSE(state.error().message.empty()) << c.name;
    }
    if (!c.files_unchanged) continue;
    for (const auto& [path, content] : files_before)
      EXPECT_EQ(read_file(path), content) << c.name << ": " << path;
  }
}

// The schema step is one transaction: a step that fails leaves no table,
// column or row of the earlier steps behind.
TEST(InitDatabase, FailedSchemaStepLeavesTheFileAsItWas) {
  Folder folder;
  {
    auto conn = Connection::open(folder.dir / kDatabaseFileName);
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->execute_batch("CREATE VIEW bills AS SELECT 1 AS id"));
  }
  ASSERT_FALSE(init_database(folder.dir));
  // A plain connection, so that looking at the file does not run the schema step again.
  auto conn = Connection::open(folder.dir / kDatabaseFileName);
  ASSERT_TRUE(conn);
  // The fixture made only a view, so a single table here would be left over from a schema step
  // before the failing one.
  EXPECT_EQ(conn->query_int("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'").value(), 0);
  EXPECT_EQ(conn->query_int("SELECT COUNT(*) FROM sqlite_master WHERE type = 'view'").value(), 1);
}

TEST(ErrorToString, IsTheMessageItself) {
  EXPECT_EQ(error_to_string(Error{"FOREIGN KEY constraint failed"}),
            "FOREIGN KEY constraint failed");
  EXPECT_EQ(error_to_string(Error{"Query returned no rows"}), "Query returned no rows");
}

}  // namespace
}  // namespace bukira::db
