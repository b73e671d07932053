#pragma once
// A small RAII layer over the SQLite C API. No sqlite3 type leaves this header's
// implementation: connections and statements are owned handles, failures come
// back as Result with the engine's own message, except the three the user
// must mend outside the application (below).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "core/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bukira::db {

// The texts of a failure for want of room on the disk (SQLITE_FULL), of a
// book that cannot be written (SQLITE_READONLY) and of a book another
// process holds past the busy timeout (SQLITE_BUSY: its write, or its
// opening, which writes too), with their extended codes, instead of the
// engine's message, which goes to the log.
inline constexpr const char* kStorageFull =
    "Penyimpanan penuh, perubahan tidak dapat disimpan. Kosongkan ruang disk lalu coba lagi.";
inline constexpr const char* kBookReadOnly =
    "File buku hanya dapat dibaca, perubahan tidak dapat disimpan. Periksa izin tulis folder data Bukira.";
inline constexpr const char* kBookBusy =
    "Buku sedang dipakai oleh program lain, misalnya Bukira yang terbuka dua kali. Tutup program itu lalu coba lagi.";

// Marks a NULL parameter.
struct Null {};
inline constexpr Null null{};

// A prepared statement bound to its connection. Parameters are positional, ?1 to ?n.
class Statement {
 public:
  Statement(Statement&&) noexcept = default;
  Statement& operator=(Statement&&) noexcept = default;
  ~Statement() = default;

  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
  Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
  Statement& bind(int index, int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<int64_t>(value)); }
  Statement& bind(int index, double value);
  Statement& bind(int index, Null);
  Statement& bind(int index, const std::optional<std::string>& text);
  Statement& bind(int index, const std::optional<double>& value);

  template <class... Args>
  Statement& bind_all(const Args&... args) {
    int index = 0;
    (bind(++index, args), ...);
    return *this;
  }
  // Like bind_all, but the engine reads texts where they lie instead of
  // copying them: for a statement run very many times. The caller keeps every
  // text alive and unchanged until reset(), which lets go of them.
  template <class... Args>
  Statement& bind_all_in_place(const Args&... args) {
    int index = 0;
    (bind_in_place(++index, args), ...);
    return *this;
  }

  // Advances to the next row: true when a row is available, false when done.
  Result<bool> step();
  // Runs the statement to its end, ignoring rows.
  Result<void> run();
  // Steps to the first row; "Query returned no rows" when there is none.
  Result<void> first_row();
  void reset();

  // Column readers for the current row. The checked forms fail the way a row
  // that cannot be mapped fails ("Invalid column type Null at index: 2, name: code").
  Result<std::string> text(int column) const;
  Result<std::optional<std::string>> optional_text(int column) const;
  Result<int64_t> integer(int column) const;
  Result<int32_t> int32(int column) const;
  Result<double> real(int column) const;
  Result<std::optional<double>> optional_real(int column) const;
  // The same checks as text() and optional_text(), filling the caller's
  // string (whose memory is reused) instead of returning a new one.
  Result<void> text_into(int column, std::string& into) const;
  Result<void> optional_text_into(int column, std::optional<std::string>& into) const;
  // Unchecked readers: NULL reads as an empty text, 0 or 0.0.
  std::string text_or_empty(int column) const;
  int64_t integer_or_zero(int column) const;
  double real_or_zero(int column) const;
  bool is_null(int column) const;

 private:
  friend class Connection;
  struct Finalizer {
    void operator()(sqlite3_stmt* stmt) const noexcept;
  };
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  Statement& bind_in_place(int index, std::string_view text);
  Statement& bind_in_place(int index, const std::string& text) { return bind_in_place(index, std::string_view(text)); }
  Statement& bind_in_place(int index, const std::optional<std::string>& text) {
    return text ? bind_in_place(index, std::string_view(*text)) : bind(index, null);
  }
  template <class T>
  Statement& bind_in_place(int index, const T& value) {
    return bind(index, value);
  }
  Error error_from_code(int code) const;
  Error column_type_error(int column) const;

  sqlite3* db_ = nullptr;
  std::unique_ptr<sqlite3_stmt, Finalizer> stmt_;
  int bind_error_ = 0;  // the first failed bind, reported by the next step
};

// Resets a (cached) statement on every way out of a scope, so that a read
// stopped after its first row keeps no snapshot open on the connection.
class [[nodiscard]] ResetOnExit {
 public:
  explicit ResetOnExit(Statement& stmt) : stmt_(stmt) {}
  ResetOnExit(const ResetOnExit&) = delete;
  ResetOnExit& operator=(const ResetOnExit&) = delete;
  ~ResetOnExit() { stmt_.reset(); }

 private:
  Statement& stmt_;
};

// Steps through the statement's rows, calling `read(row)` (returning
// Result<void>) on each; the first failing step or read ends the walk with its error.
template <class Read>
Result<void> for_each_row(Statement& stmt, Read&& read) {
  while (true) {
    BUKIRA_TRY_ASSIGN(bool row, stmt.step());
    if (!row) return {};
    BUKIRA_TRY(read(static_cast<const Statement&>(stmt)));
  }
}

// Reads every row with `read` (const Statement& -> Result<T>) into a list; the
// first failing step or read fails the whole list.
template <class T, class Read>
Result<std::vector<T>> collect_rows(Statement& stmt, Read&& read) {
  std::vector<T> rows;
  BUKIRA_TRY(for_each_row(stmt, [&](const Statement& row) -> Result<void> {
    BUKIRA_TRY_ASSIGN(T value, read(row));
    rows.push_back(std::move(value));
    return {};
  }));
  return rows;
}

class Connection {
 public:
  // Opens (creating when missing) the file read-write, with URI names, no
  // engine mutex, extended result codes and a busy timeout of 5000 ms.
  static Result<Connection> open(const std::filesystem::path& file);
  // An in-memory database with the same settings (tests and tools).
  static Result<Connection> open_in_memory();

  Connection(Connection&&) noexcept;
  Connection& operator=(Connection&&) noexcept;
  ~Connection();

  // Runs one or more statements separated by semicolons; rows are ignored.
  Result<void> execute_batch(const std::string& sql);
  // Switches the file to write-ahead logging, waiting (up to the busy
  // timeout) while another process holds the file it needs.
  Result<void> enable_wal();
  // Copies all of the write-ahead log into the file and cuts the log file to
  // nothing (SQLite's TRUNCATE checkpoint), waiting up to the busy timeout
  // for other connections' readers and writer. For the end of a write that
  // sent most of a book through the log: the size limit cuts the log back
  // only at the next write, and a book can stay idle long before that.
  Result<void> truncate_log();
  // Ends the statement running on this connection from another thread: it
  // fails with "interrupted", and the transaction it was part of is rolled
  // back. Nothing while no statement runs. Never after close().
  void interrupt() noexcept;
  // Copies all of the log into the file, cutting it to nothing, and closes
  // the connection; when it was the file's last connection SQLite removes
  // the log and its index. Fails with the engine's message when the copy
  // could not be made whole (another process's reader held on past the
  // busy timeout): the connection is closed all the same, and what the log
  // holds stays in it for the next opening. Nothing can be run afterwards.
  Result<void> close();
  Result<Statement> prepare(std::string_view sql);

  // A statement prepared on its first use and kept for the connection's
  // life, for the few statements run thousands of times in one call (the
  // posting routine's inserts, whose triggers cost more to compile than the
  // insert to run). It comes back reset, its parameters cleared; the pointer
  // stays valid while the connection lives.
  Result<Statement*> cached(const std::string& sql);

  // Prepares, binds ?1..?n in order and runs to the end. Returns the rows changed.
  template <class... Args>
  Result<int64_t> execute(std::string_view sql, const Args&... args) {
    BUKIRA_TRY_ASSIGN(auto stmt, prepare(sql));
    stmt.bind_all(args...);
    BUKIRA_TRY(stmt.run());
    return changes();
  }

  // Prepares and binds; the caller steps through the rows.
  template <class... Args>
  Result<Statement> query(std::string_view sql, const Args&... args) {
    BUKIRA_TRY_ASSIGN(auto stmt, prepare(sql));
    stmt.bind_all(args...);
    return stmt;
  }

  // A single-row query returning the first column as an integer (COUNT, MAX...).
  // NULL reads as 0; no row is "Query returned no rows".
  template <class... Args>
  Result<int64_t> query_int(std::string_view sql, const Args&... args) {
    BUKIRA_TRY_ASSIGN(auto stmt, query(sql, args...));
    BUKIRA_TRY(stmt.first_row());
    return stmt.integer_or_zero(0);
  }

  // execute and query_int on a statement kept by cached(), for the few run on
  // every posting. The statement is reset again before these return.
  template <class... Args>
  Result<void> execute_cached(const std::string& sql, const Args&... args) {
    BUKIRA_TRY_ASSIGN(Statement * stmt, cached(sql));
    stmt->bind_all(args...);
    auto done = stmt->run();
    stmt->reset();
    return done;
  }
  template <class... Args>
  Result<int64_t> query_int_cached(const std::string& sql, const Args&... args) {
    BUKIRA_TRY_ASSIGN(Statement * stmt, cached(sql));
    stmt->bind_all(args...);
    auto row = stmt->first_row();
    const int64_t value = row ? stmt->integer_or_zero(0) : 0;
    stmt->reset();
    BUKIRA_TRY(std::move(row));
    return value;
  }

  int64_t changes() const;
  // Rows inserted, updated or deleted since the connection opened.
  int64_t total_changes() const;
  // The database file's full path; empty for an in-memory database.
  std::filesystem::path file() const;
  // True while an explicit transaction is open (never once closed).
  bool in_transaction() const;
  // Rolls back an open transaction, if any. Never fails.
  void rollback_if_open() noexcept;

 private:
  struct Closer {
    void operator()(sqlite3* db) const noexcept;
  };
  explicit Connection(sqlite3* db);
  Error last_error() const;

  std::unique_ptr<sqlite3, Closer> db_;
  // Declared after db_, so finalised before the connection closes.
  std::unordered_map<std::string, std::unique_ptr<Statement>> cached_;
};

// A write transaction that rolls back when it goes out of scope uncommitted.
// It holds the file's write lock from its start, so checks made inside it see
// the last committed state of every process and stay true until the commit.
class [[nodiscard]] Transaction {
 public:
  static Result<Transaction> begin(Connection& conn);

  Transaction(Transaction&& other) noexcept : conn_(other.conn_) { other.conn_ = nullptr; }
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  ~Transaction();

  // Commits; when the commit fails the transaction is rolled back and the
  // engine's message returned.
  Result<void> commit();

 private:
  explicit Transaction(Connection& conn) : conn_(&conn) {}
  Connection* conn_;
};

// A savepoint inside the caller's transaction: the writes made after it are
// undone when it goes out of scope unreleased, while what the transaction
// wrote before it stays. `name` is an identifier chosen by the caller's code.
class [[nodiscard]] Savepoint {
 public:
  static Result<Savepoint> begin(Connection& conn, std::string name);

  Savepoint(Savepoint&& other) noexcept : conn_(other.conn_), name_(std::move(other.name_)) { other.conn_ = nullptr; }
  Savepoint& operator=(Savepoint&&) = delete;
  Savepoint(const Savepoint&) = delete;
  ~Savepoint();

  // Keeps the writes made since the savepoint as part of the transaction.
  Result<void> release();

 private:
  Savepoint(Connection& conn, std::string name) : conn_(&conn), name_(std::move(name)) {}
  Connection* conn_;
  std::string name_;
};

}  // namespace bukira::db
