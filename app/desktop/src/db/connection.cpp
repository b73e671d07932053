/*
 * Runs SQL through the SQLite C API and turns its result codes into Result values. A Connection
 * owns the database handle and compiles text into a Statement; the caller binds parameters, steps,
 * reads columns from the current row, and resets before running it again. Failures of the engine
 * pass through engine_error, which picks the text the user reads. Transaction and Savepoint hold a
 * pointer to the Connection, cleared once they are finished, so that their destructors undo only
 * work still open.
 */
#include "db/connection.h"

#include <sqlite3.h>

#include <chrono>
#include <limits>
#include <thread>

#include "core/log.h"
#include "db/engine.h"

namespace bukira::db {

namespace {

constexpr int kBusyTimeoutMs = 5000;

// The failure of result code `code` (primary or extended) with the engine's
// `message`. A full disk, a book that cannot be written and a book another
// process holds are mended outside the application, which the engine's
// English does not say: the user reads the system's own sentence, and the
// log keeps the engine's.
Error engine_error(int code, std::string message) {
  const char* own = nullptr;
  // The low byte of an extended code is its primary code: 517 (SQLITE_BUSY_SNAPSHOT) & 0xff is 5,
  // SQLITE_BUSY, so the variants of a failure share one text.
  switch (code & 0xff) {
    case SQLITE_FULL: own = kStorageFull; break;
    case SQLITE_READONLY: own = kBookReadOnly; break;
    case SQLITE_BUSY: own = kBookBusy; break;
    default: return Error{std::move(message)};
  }
  log::info("project_kestro_lib::db", message + " (code " + std::to_string(code) + ")");
  return Error{own};
}

const char* type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    case SQLITE_BLOB: return "Blob";
    default: return "Null";
  }
}

}  // namespace

void Statement::Finalizer::operator()(sqlite3_stmt* stmt) const noexcept { sqlite3_finalize(stmt); }

// A Statement handed out by prepare() may outlive its Connection. The v2 close then puts off
// freeing the handle until the last statement is finalised, where sqlite3_close would refuse and
// leave it open.
void Connection::Closer::operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }

Error Statement::error_from_code(int code) const {
  // The connection's message belongs to the latest failing call on it; fall
  // back to the generic text for the code when the two disagree.
  if (sqlite3_extended_errcode(db_) == code || sqlite3_errcode(db_) == (code & 0xff))
    return engine_error(code, sqlite3_errmsg(db_));
  return engine_error(code, sqlite3_errstr(code));
}

Error Statement::column_type_error(int column) const {
  const char* name = sqlite3_column_name(stmt_.get(), column);
  return Error{std::string("Invalid column type ") + type_name(sqlite3_column_type(stmt_.get(), column)) +
               " at index: " + std::to_string(column) + ", name: " + (name ? name : "")};
}

Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes the engine copy the text before the call returns, so a temporary may be
  // passed.
  int rc = sqlite3_bind_text64(stmt_.get(), index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  // Only the first failure is kept, so that calls can be chained without a check after each;
  // step() reports it.
  if (rc != SQLITE_OK && bind_error_ == 0) bind_error_ = rc;
  return *this;
}

Statement& Statement::bind_in_place(int index, std::string_view text) {
  int rc = sqlite3_bind_text64(stmt_.get(), index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
  if (rc != SQLITE_OK && bind_error_ == 0) bind_error_ = rc;
  return *this;
}

Statement& Statement::bind(int index, int64_t value) {
  int rc = sqlite3_bind_int64(stmt_.get(), index, value);
  if (rc != SQLITE_OK && bind_error_ == 0) bind_error_ = rc;
  return *this;
}

Statement& Statement::bind(int index, double value) {
  int rc = sqlite3_bind_double(stmt_.get(), index, value);
  if (rc != SQLITE_OK && bind_error_ == 0) bind_error_ = rc;
  return *this;
}

Statement& Statement::bind(int index, Null) {
  int rc = sqlite3_bind_null(stmt_.get(), index);
  if (rc != SQLITE_OK && bind_error_ == 0) bind_error_ = rc;
  return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& text) {
  return text ? bind(index, std::string_view(*text)) : bind(index, null);
}

Statement& Statement::bind(int index, const std::optional<double>& value) {
  return value ? bind(index, *value) : bind(index, null);
}

Result<bool> Statement::step() {
  // A statement with a failed bind must not run, since that parameter would be NULL or hold an
  // older value. The error stays until reset().
  if (bind_error_ != 0) return Error{sqlite3_errstr(bind_error_)};
  const int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return error_from_code(rc);
}

Result<void> Statement::run() {
  while (true) {
    BUKIRA_TRY_ASSIGN(bool row, step());
    if (!row) return {};
  }
}

Result<void> Statement::first_row() {
  BUKIRA_TRY_ASSIGN(bool row, step());
  if (!row) return Error{"Query returned no rows"};
  return {};
}

void Statement::reset() {
  // The return value is left alone: it repeats the failure of the last step, which step() has
  // already reported. Resetting keeps the parameters, hence the separate clearing.
  sqlite3_reset(stmt_.get());
  sqlite3_clear_bindings(stmt_.get());
  bind_error_ = 0;
}

bool Statement::is_null(int column) const {
  return sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL;
}

Result<std::string> Statement::text(int column) const {
  // The type is checked before the text is read, because sqlite3_column_text converts other types:
  // an integer 42 would come back as "42" instead of failing.
  if (sqlite3_column_type(stmt_.get(), column) != SQLITE_TEXT) return column_type_error(column);
  return text_or_empty(column);
}

Result<std::optional<std::string>> Statement::optional_text(int column) const {
  const int type = sqlite3_column_type(stmt_.get(), column);
  if (type == SQLITE_NULL) return std::optional<std::string>{};
  if (type != SQLITE_TEXT) return column_type_error(column);
  return std::optional<std::string>{text_or_empty(column)};
}

Result<void> Statement::text_into(int column, std::string& into) const {
  if (sqlite3_column_type(stmt_.get(), column) != SQLITE_TEXT) return column_type_error(column);
  const auto* data = sqlite3_column_text(stmt_.get(), column);
  // The length comes from the engine and is asked for after the text, so zero bytes inside the
  // text are kept and the size matches the encoding just read.
  into.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(sqlite3_column_bytes(stmt_.get(), column)));
  return {};
}

Result<void> Statement::optional_text_into(int column, std::optional<std::string>& into) const {
  const int type = sqlite3_column_type(stmt_.get(), column);
  if (type == SQLITE_NULL) {
    into.reset();
    return {};
  }
  if (type != SQLITE_TEXT) return column_type_error(column);
  // An existing string is kept, so its memory serves the next row too; a new one is made only
  // after a NULL or on first use.
  if (!into) into.emplace();
  return text_into(column, *into);
}

Result<int64_t> Statement::integer(int column) const {
  if (sqlite3_column_type(stmt_.get(), column) != SQLITE_INTEGER) return column_type_error(column);
  return static_cast<int64_t>(sqlite3_column_int64(stmt_.get(), column));
}

Result<int32_t> Statement::int32(int column) const {
  BUKIRA_TRY_ASSIGN(int64_t value, integer(column));
  // SQLite integers have 64 bits. 2147483647 passes, while 2147483648 is an error rather than
  // wrapping round to a negative number.
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    return Error{"Integer " + std::to_string(value) + " out of range at index " + std::to_string(column)};
  return static_cast<int32_t>(value);
}

Result<double> Statement::real(int column) const {
  const int type = sqlite3_column_type(stmt_.get(), column);
  // Whole numbers may be stored as integers, so both numeric types are accepted: a stored 5 reads
  // as 5.0. Text and NULL are refused.
  if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return column_type_error(column);
  return sqlite3_column_double(stmt_.get(), column);
}

Result<std::optional<double>> Statement::optional_real(int column) const {
  if (is_null(column)) return std::optional<double>{};
  BUKIRA_TRY_ASSIGN(double value, real(column));
  return std::optional<double>{value};
}

std::string Statement::text_or_empty(int column) const {
  const auto* data = sqlite3_column_text(stmt_.get(), column);
  const int size = sqlite3_column_bytes(stmt_.get(), column);
  return data ? std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
}

int64_t Statement::integer_or_zero(int column) const { return sqlite3_column_int64(stmt_.get(), column); }

double Statement::real_or_zero(int column) const { return sqlite3_column_double(stmt_.get(), column); }

Result<Connection> Connection::open(const std::filesystem::path& file) {
  configure_engine();
  sqlite3* raw = nullptr;
  // NOMUTEX leaves out the engine's own locking of the connection, so two threads must not run
  // calls on it at the same time; interrupt() is the exception.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
  // Ownership is taken before the result is checked, because a failed open usually still returns a
  // handle, which holds the message and has to be closed.
  Connection conn(raw);
  if (rc != SQLITE_OK) return engine_error(rc, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  return conn;
}

Result<Connection> Connection::open_in_memory() { return open(":memory:"); }

Connection::Connection(sqlite3* db) : db_(db) {}
// Moving keeps the same engine handle, so prepared statements stay usable. A Transaction or
// Savepoint points at the Connection object itself, which must therefore stay in place while one
// is open.
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&&) noexcept = default;
Connection::~Connection() = default;

Error Connection::last_error() const {
  return engine_error(sqlite3_extended_errcode(db_.get()), sqlite3_errmsg(db_.get()));
}

Result<void> Connection::execute_batch(const std::string& sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return {};
  // The message is the engine's memory: it is copied before being freed. Statements of the batch
  // that ran before the failing one keep their effect unless a transaction around them is rolled
  // back.
  std::string text = message ? message : sqlite3_errstr(rc);
  sqlite3_free(message);
  return engine_error(rc, std::move(text));
}

Result<void> Connection::enable_wal() {
  // Switching a brand-new file while another process creates it can fail
  // with SQLITE_BUSY at once, without the busy handler being asked; so the
  // switch itself is tried again, for as long as the busy timeout allows.
  constexpr auto kPause = std::chrono::milliseconds(10);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  while (true) {
    auto done = execute_batch("PRAGMA journal_mode=WAL;");
    // The code is read from the handle because the Error carries only a text. Any failure other
    // than busy is returned at once.
    if (done || (sqlite3_errcode(db_.get()) & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= give_up) {
      return done;
    }
    std::this_thread::sleep_for(kPause);
  }
}

Result<void> Connection::truncate_log() {
  if (sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) != SQLITE_OK) {
    return last_error();
  }
  return {};
}

void Connection::interrupt() noexcept { sqlite3_interrupt(db_.get()); }

Result<void> Connection::close() {
  // A statement rather than sqlite3_wal_checkpoint_v2: an interrupt() made
  // once no statement was running is documented to leave the statements
  // started after it alone, which the checkpoint function is not.
  Result<void> copied = [&]() -> Result<void> {
    BUKIRA_TRY_ASSIGN(auto stmt, prepare("PRAGMA wal_checkpoint(TRUNCATE)"));
    BUKIRA_TRY(stmt.first_row());
    if (stmt.integer_or_zero(0) != 0) return Error{"the log could not be copied into the book: another reader holds it"};
    return {};
  }();
  // The cached statements go first, since one still alive would postpone the real close.
  cached_.clear();
  db_.reset();
  return copied;
}

Result<Statement*> Connection::cached(const std::string& sql) {
  if (auto it = cached_.find(sql); it != cached_.end()) {
    // There is one statement for each exact SQL text, so asking for it again ends any walk through
    // its rows still going on.
    it->second->reset();
    return it->second.get();
  }
  // Compiling comes before the map is touched: a failure then leaves no empty slot for the next
  // lookup to follow.
  BUKIRA_TRY_ASSIGN(auto stmt, prepare(sql));
  auto& slot = cached_[sql];
  slot = std::make_unique<Statement>(std::move(stmt));
  return slot.get();
}

Result<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  // The length is passed because a string_view need not end in a zero byte. Only the first
  // statement in the text is compiled; execute_batch() takes several.
  const int rc = sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  if (rc != SQLITE_OK) {
    // After a failed prepare this pointer is null and the call does nothing, so the connection's
    // message is still there for last_error().
    sqlite3_finalize(raw);
    return last_error();
  }
  return Statement(db_.get(), raw);
}

// Counts the rows the latest INSERT, UPDATE or DELETE changed directly. Rows changed by triggers
// appear only in total_changes().
int64_t Connection::changes() const { return sqlite3_changes64(db_.get()); }

int64_t Connection::total_changes() const { return sqlite3_total_changes64(db_.get()); }

std::filesystem::path Connection::file() const {
  const char* name = sqlite3_db_filename(db_.get(), "main");
  return name ? std::filesystem::path(name) : std::filesystem::path();
}

// The handle is null after close(); testing it first lets a Transaction that outlives the close
// end without touching the engine.
bool Connection::in_transaction() const { return db_ && sqlite3_get_autocommit(db_.get()) == 0; }

void Connection::rollback_if_open() noexcept {
  // The engine may already have rolled back by itself, on a full disk for example, and a ROLLBACK
  // without a transaction is an error.
  if (in_transaction()) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

Result<Transaction> Transaction::begin(Connection& conn) {
  // IMMEDIATE takes the write lock first, waiting out another process's
  // writer through the busy timeout; a deferred transaction that has read
  // would instead fail at its first write, and its reads could be stale.
  BUKIRA_TRY(conn.execute_batch("BEGIN IMMEDIATE"));
  return Transaction(conn);
}

Transaction::~Transaction() {
  if (conn_) conn_->rollback_if_open();
}

Result<void> Transaction::commit() {
  Connection* conn = conn_;
  // Cleared before the attempt, so the destructor does nothing whether the commit succeeds or
  // fails. It also means commit() may be called only once.
  conn_ = nullptr;
  if (auto done = conn->execute_batch("COMMIT"); !done) {
    // A COMMIT that fails, as when busy, can leave the transaction open with its write lock held.
    conn->rollback_if_open();
    return std::move(done).error();
  }
  return {};
}

Result<Savepoint> Savepoint::begin(Connection& conn, std::string name) {
  // The name goes into the SQL unquoted. When open savepoints share a name, the later statements
  // act on the newest, so nested ones must end in reverse order.
  BUKIRA_TRY(conn.execute_batch("SAVEPOINT " + name));
  return Savepoint(conn, std::move(name));
}

// ROLLBACK TO undoes the writes but leaves the savepoint itself open; RELEASE then removes it.
Savepoint::~Savepoint() {
  if (!conn_) return;
  // Both statements fail harmlessly when the engine has already rolled the
  // whole transaction back (a full disk, for one).
  (void)conn_->execute_batch("ROLLBACK TO " + name_);
  (void)conn_->execute_batch("RELEASE " + name_);
}

Result<void> Savepoint::release() {
  Connection* conn = conn_;
  conn_ = nullptr;
  // The destructor will skip its work now that conn_ is null, so a failed release has to undo the
  // writes here.
  if (auto done = conn->execute_batch("RELEASE " + name_); !done) {
    (void)conn->execute_batch("ROLLBACK TO " + name_);
    (void)conn->execute_batch("RELEASE " + name_);
    return std::move(done).error();
  }
  return {};
}

}  // namespace bukira::db
