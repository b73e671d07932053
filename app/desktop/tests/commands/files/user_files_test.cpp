/*
 * Checks how commands treat a path the user names: how much is read, and that the app's own data
 * folder is neither read nor written through it. PathBooks supplies a working book plus two
 * snapshots, fingerprint for database rows and data_folder for files. A refusal test sets up its
 * paths, takes a snapshot, runs the commands and compares. Calls that must succeed are made with
 * the same argument builder, so a refusal can be put down to the path or the size and not to the
 * other arguments.
 */
#include "commands/files/user_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/file_paths.h"
#include "support/org_books.h"

namespace bukira::commands {
namespace {

namespace fs = std::filesystem;
using command::Json;

// Passed to read_user_file to word system errors. It keeps the bare error number, so the test can
// compare codes without depending on the platform's message texts.
std::string errno_text(int code) {
  return "os " + std::to_string(code);
}

std::string write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

// A file of `size` bytes that takes no room on the disk.
std::string sparse(const fs::path& path, std::uintmax_t size) {
  // resize_file needs an existing file, so an empty one is made first. Growing it leaves a hole
  // that reads as zeros.
  write(path, "");
  fs::resize_file(path, size);
  return path.string();
}

TEST(UserFile, ReadsUpToTheLimitAndNoFurther) {
  const fs::path dir = testing::make_temp_dir();
  struct Case {
    const char* name;
    std::string bytes;
    bool read;
  };
  const std::vector<Case> cases = {
      {"empty", "", true},
      {"one below the limit", "abc", true},
      {"exactly the limit", "abcd", true},
      {"one over the limit", "abcde", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The last argument sets the limit to 4 bytes, so "abcd" reads and "abcde" does not. Writing
    // truncates the file, which lets the cases share one name.
    auto read = read_user_file(write(dir / "f", c.bytes), {}, &errno_text, 4);
    ASSERT_EQ(read.ok(), c.read);
    if (c.read) {
      EXPECT_EQ(*read, c.bytes);
    } else {
      EXPECT_EQ(read.error().message, kUserFileTooLarge);
    }
  }
  // The limit is left at its default here, since neither path gets as far as having content to
  // measure.
  EXPECT_EQ(read_user_file((dir / "none").string(), {}, &errno_text).error().message, errno_text(ENOENT));
  EXPECT_EQ(read_user_file(dir.string(), {}, &errno_text).error().message, errno_text(EISDIR));
  fs::remove_all(dir);
}

// The books of one organisation with a bank account, and what a refused
// call must leave as it was: every row the path-taking commands could write,
// and the files of the data folder.
struct PathBooks : testing::OrgBooks {
  // The base class is built first, so app, org and the account lookup are ready when this
  // initialiser runs.
  std::string bank_account = app.ok("create_bank_account", {{"input",
                                                             {{"organization_id", org},
                                                              {"account_id", account("1-2000")},
                                                              {"name", "Rekening Usaha"},
                                                              {"bank_name", "Bank Nusantara"},
                                                              {"account_number", nullptr}}}})["id"];

  // Joins the rows of four tables in id order, with a "--" line after each table to keep their
  // rows apart. Bank transactions and journal entries also carry an amount or description, so a
  // change to those shows as well; journal lines and audit rows are compared by id.
  std::string fingerprint() {
    std::string out;
    for (const char* sql : {"SELECT id || amount FROM bank_transactions ORDER BY id",
                            "SELECT id || description FROM journal_entries ORDER BY id",
                            "SELECT id FROM journal_lines ORDER BY id", "SELECT id FROM audit_log ORDER BY id"}) {
      for (const auto& t : app.texts(sql)) out += t + "\n";
      out += "--\n";
    }
    return out;
  }

  // The data folder's names, and the bytes of the database and its log
  // (the shared-memory file changes with every read).
  std::map<std::string, std::string> data_folder() {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(app.dir())) {
      const auto name = fs::relative(entry.path(), app.dir()).string();
      std::string bytes;
      // The shared-memory file and folders keep an empty value, so their names are still compared
      // and one that appears or vanishes makes the maps differ.
      if (!name.ends_with("-shm") && entry.is_regular_file()) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        bytes = content.str();
      }
      files[name] = bytes;
    }
    return files;
  }
};

// Each path-taking command with `path` in the place its file is named.
Json path_args(const std::string& command, const PathBooks& b, const std::string& path) {
  // The reading commands take their path at the top level under camelCase keys, the exports inside
  // "input" under snake_case keys. Exports not named here fall through to the last return, which
  // suits the income statement, trial balance and cash flow: they share the same date range. The
  // balance sheet takes a single date instead.
  if (command == "read_file_bytes" || command == "read_file_text") return {{"path", path}};
  if (command == "import_bank_statement") return {{"bankAccountId", b.bank_account}, {"filePath", path}};
  if (command == "process_document_ocr") return {{"organizationId", b.org}, {"filePath", path}};
  if (command == "export_balance_sheet_csv")
    return {{"input", {{"organization_id", b.org}, {"as_of_date", "2025-03-31"}, {"file_path", path}}}};
  if (command == "export_report_pdf")
    return {{"input",
             {{"organization_id", b.org},
              {"report_type", "balance_sheet"},
              {"start_date", "2025-03-01"},
              {"end_date", "2025-03-31"},
              {"file_path", path},
              {"organization_name", "Toko Maju"}}}};
  return {
      {"input",
       {{"organization_id", b.org}, {"start_date", "2025-03-01"}, {"end_date", "2025-03-31"}, {"file_path", path}}}};
}

const std::vector<std::string> kReaders = {"read_file_bytes", "read_file_text", "import_bank_statement",
                                           "process_document_ocr"};
const std::vector<std::string> kWriters = {"export_income_statement_csv", "export_balance_sheet_csv",
                                           "export_trial_balance_csv", "export_cash_flow_csv", "export_report_pdf"};

TEST(PathTakingCommands, RefuseAFileOverTheLimitBeforeReadingIt) {
  PathBooks b;
  // One byte past the limit, sparse so that the test need not write 20 MB.
  const std::string big = sparse(b.app.user_dir() / "mutasi-besar.csv", kUserFileLimit + 1);
  const std::string before = b.fingerprint();
  // The statement import words its opening differently, "Gagal membuka file" where the others say
  // "Gagal baca file".
  const std::map<std::string, std::string> expected = {
      {"read_file_bytes", "Gagal baca file: ukuran file melebihi batas 20 MB"},
      {"read_file_text", "Gagal baca file: ukuran file melebihi batas 20 MB"},
      {"import_bank_statement", "Gagal membuka file: ukuran file melebihi batas 20 MB"},
      {"process_document_ocr", "Gagal baca file: ukuran file melebihi batas 20 MB"},
  };
  for (const auto& command : kReaders) {
    SCOPED_TRACE(command);
    auto out = b.app.call(command, path_args(command, b, big));
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.text, expected.at(command));
  }
  EXPECT_EQ(b.fingerprint(), before);

  // A statement within the limit still comes in.
  const std::string small = write(b.app.user_dir() / "mutasi.csv", "15/03/2025,Setoran tunai,1.500.000\n");
  // Shows that these arguments are accepted with a small file, so the refusal above came from the
  // size.
  EXPECT_TRUE(b.app.call("import_bank_statement", path_args("import_bank_statement", b, small)).ok);
}

struct Target {
  std::string name;
  std::string path;
};

// Every way a path can reach the data folder: its files, a new name in it,
// the folder itself, and through "..", a linked folder or a linked file.
std::vector<Target> data_folder_targets(const PathBooks& b) {
  // This changes both folders: it adds a subfolder to the data folder and two links to the user's.
  // Call it once per PathBooks, since creating a link that already exists throws, and before
  // data_folder(), or the new subfolder would count as a difference.
  const fs::path data = b.app.dir();
  const fs::path outside = b.app.user_dir();
  fs::create_directory(data / "sub");
  fs::create_directory_symlink(data, outside / "tautan-folder");
  // The link has an ordinary .csv name, so the path's text gives no hint that it ends at the
  // database.
  fs::create_symlink(data / "project_kestro.db", outside / "buku.csv");
  // The entry "from outside through .." relies on both folders having the same parent: it climbs
  // out of the user's folder and back down by the data folder's name. Files such as laporan.csv do
  // not exist yet, so the check has to work for a path whose last part is missing.
  return {
      {"the database", (data / "project_kestro.db").string()},
      {"its log", (data / "project_kestro.db-wal").string()},
      {"its shared memory", (data / "project_kestro.db-shm").string()},
      {"a new file beside it", (data / "laporan.csv").string()},
      {"the folder itself", data.string()},
      {"through ..", (data / "sub" / ".." / "project_kestro.db").string()},
      {"from outside through ..", (outside / ".." / data.filename() / "laporan.csv").string()},
      {"through a linked folder", (outside / "tautan-folder" / "laporan.csv").string()},
      {"the database through a linked folder", (outside / "tautan-folder" / "project_kestro.db").string()},
      {"through a linked file", (outside / "buku.csv").string()},
  };
}

TEST(PathTakingCommands, NeverWriteIntoTheDataFolder) {
  PathBooks b;
  const auto targets = data_folder_targets(b);
  // Both snapshots are taken after the targets are set up and before the first command runs.
  const std::string rows = b.fingerprint();
  const auto files = b.data_folder();
  // Five exports against ten targets make fifty calls, and the snapshots below are compared once
  // after them.
  for (const auto& command : kWriters) {
    for (const auto& target : targets) {
      SCOPED_TRACE(command + " to " + target.name);
      auto out = b.app.call(command, path_args(command, b, target.path));
      EXPECT_FALSE(out.ok);
      EXPECT_EQ(out.text, kDataFolderRefused);
    }
  }
  // A file created by a refused export would show as an extra name, and a truncated database as
  // different bytes.
  EXPECT_EQ(b.data_folder(), files);
  EXPECT_EQ(b.fingerprint(), rows);
  EXPECT_EQ(b.app.ok("get_organization")["id"], b.org);

  // A folder whose name merely begins like the data folder's is the user's.
  const fs::path sibling = b.app.dir().string() + "-salinan";
  fs::create_directory(sibling);
  for (const auto& command : kWriters) {
    SCOPED_TRACE(command);
    auto out = b.app.call(command, path_args(command, b, (sibling / (command + ".out")).string()));
    EXPECT_TRUE(out.ok) << out.text;
  }
  // The loop above uses EXPECT and not ASSERT, so a refused export still reaches this cleanup.
  fs::remove_all(sibling);
}

// The live book is never handed out (read_file_bytes of the database would
// answer its every row) nor taken in as a statement or a document.
TEST(PathTakingCommands, NeverReadFromTheDataFolder) {
  PathBooks b;
  const auto targets = data_folder_targets(b);
  // The files are not compared in this test, only the rows: the import and the document command
  // could add some if they took in a target.
  const std::string rows = b.fingerprint();
  const std::map<std::string, std::string> expected = {
      {"read_file_bytes", "Gagal baca file: folder data Bukira tidak boleh dibaca"},
      {"read_file_text", "Gagal baca file: folder data Bukira tidak boleh dibaca"},
      {"import_bank_statement", "Gagal membuka file: folder data Bukira tidak boleh dibaca"},
      {"process_document_ocr", "Gagal baca file: folder data Bukira tidak boleh dibaca"},
  };
  for (const auto& command : kReaders) {
    for (const auto& target : targets) {
      SCOPED_TRACE(command + " from " + target.name);
      auto out = b.app.call(command, path_args(command, b, target.path));
      EXPECT_FALSE(out.ok);
      EXPECT_EQ(out.text, expected.at(command));
    }
  }
  EXPECT_EQ(b.fingerprint(), rows);

  // A file in a folder whose name merely begins like the data folder's is the user's.
  const fs::path sibling = b.app.dir().string() + "-salinan";
  fs::create_directory(sibling);
  // One plain CSV serves the four readers: it is valid text, a statement the import understands
  // and a file the document command accepts.
  const std::string statement = write(sibling / "mutasi.csv", "15/03/2025,Setoran tunai,1.500.000\n");
  for (const auto& command : kReaders) {
    SCOPED_TRACE(command);
    auto out = b.app.call(command, path_args(command, b, statement));
    EXPECT_TRUE(out.ok) << out.text;
  }
  fs::remove_all(sibling);
}

}  // namespace
}  // namespace bukira::commands
