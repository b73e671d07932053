#include "db/log_writes.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace bukira::db {
namespace {

// SQLite's own Unix VFS writes at most 128 KiB less one byte in one call (it
// masks larger lengths): the buffer stays below that.
constexpr int kBufferBytes = 31 * 4096;
constexpr int kFrameHeaderBytes = 24;

sqlite3_vfs* inner_vfs = nullptr;
sqlite3_vfs outer_vfs{};
bool registered = false;

// A log opened through the VFS. SQLite allocates the VFS's file size and
// hands it to xOpen unconstructed: the fields are set there, and the file of
// the inner VFS lives right after them.
struct LogFile {
  sqlite3_file base;  // its methods: the ones below
  sqlite3_file* inner;
  char* buffer;  // kBufferBytes, allocated with the file
  int used;      // bytes in the buffer, which belong at `start` in the file
  sqlite3_int64 start;
  bool write_after_next;  // the last write was a committing frame's header
};

constexpr size_t kLogFileBytes = (sizeof(LogFile) + 7) & ~size_t{7};

LogFile& log_of(sqlite3_file* file) { return *reinterpret_cast<LogFile*>(file); }
sqlite3_file* inner_of(sqlite3_file* file) { return log_of(file).inner; }

// Writes the buffer to the file; it is empty afterwards, whatever the outcome.
int write_buffer(LogFile& log) {
  if (log.used == 0) return SQLITE_OK;
  const int rc = log.inner->pMethods->xWrite(log.inner, log.buffer, log.used, log.start);
  log.used = 0;
  return rc;
}

int write_buffer(sqlite3_file* file) { return write_buffer(log_of(file)); }

// A frame header whose second field, the database's size in pages after the
// commit, is not zero: the header of a transaction's last frame.
bool commits(const void* data, int amount) {
  if (amount != kFrameHeaderBytes) return false;
  const auto* bytes = static_cast<const unsigned char*>(data);
  return (bytes[4] | bytes[5] | bytes[6] | bytes[7]) != 0;
}

int log_close(sqlite3_file* file) {
  LogFile& log = log_of(file);
  const int written = write_buffer(log);
  std::free(log.buffer);
  log.buffer = nullptr;
  const int closed = log.inner->pMethods->xClose(log.inner);
  return written != SQLITE_OK ? written : closed;
}

int log_read(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
  if (int rc = write_buffer(file); rc != SQLITE_OK) return rc;
  return inner_of(file)->pMethods->xRead(inner_of(file), data, amount, offset);
}

int log_write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
  LogFile& log = log_of(file);
  if (log.used > 0 && (offset != log.start + log.used || log.used + amount > kBufferBytes)) {
    if (int rc = write_buffer(log); rc != SQLITE_OK) return rc;
  }
  if (amount > kBufferBytes) return log.inner->pMethods->xWrite(log.inner, data, amount, offset);
  if (log.used == 0) log.start = offset;
  std::memcpy(log.buffer + log.used, data, static_cast<size_t>(amount));
  log.used += amount;
  // The page after a committing header ends the transaction's frames.
  if (log.write_after_next) {
    log.write_after_next = false;
    return write_buffer(log);
  }
  log.write_after_next = commits(data, amount);
  return SQLITE_OK;
}

int log_truncate(sqlite3_file* file, sqlite3_int64 size) {
  if (int rc = write_buffer(file); rc != SQLITE_OK) return rc;
  return inner_of(file)->pMethods->xTruncate(inner_of(file), size);
}

int log_sync(sqlite3_file* file, int flags) {
  if (int rc = write_buffer(file); rc != SQLITE_OK) return rc;
  return inner_of(file)->pMethods->xSync(inner_of(file), flags);
}

int log_file_size(sqlite3_file* file, sqlite3_int64* size) {
  if (int rc = write_buffer(file); rc != SQLITE_OK) return rc;
  return inner_of(file)->pMethods->xFileSize(inner_of(file), size);
}

int log_lock(sqlite3_file* file, int level) { return inner_of(file)->pMethods->xLock(inner_of(file), level); }

int log_unlock(sqlite3_file* file, int level) { return inner_of(file)->pMethods->xUnlock(inner_of(file), level); }

int log_check_reserved_lock(sqlite3_file* file, int* out) {
  return inner_of(file)->pMethods->xCheckReservedLock(inner_of(file), out);
}

int log_file_control(sqlite3_file* file, int op, void* arg) {
  if (int rc = write_buffer(file); rc != SQLITE_OK) return rc;
  return inner_of(file)->pMethods->xFileControl(inner_of(file), op, arg);
}

int log_sector_size(sqlite3_file* file) { return inner_of(file)->pMethods->xSectorSize(inner_of(file)); }

int log_device_characteristics(sqlite3_file* file) {
  return inner_of(file)->pMethods->xDeviceCharacteristics(inner_of(file));
}

// Version 1: a log is never memory-mapped and holds no shared memory.
const sqlite3_io_methods kLogMethods{
    1,
    log_close,
    log_read,
    log_write,
    log_truncate,
    log_sync,
    log_file_size,
    log_lock,
    log_unlock,
    log_check_reserved_lock,
    log_file_control,
    log_sector_size,
    log_device_characteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// Every file but a log is the inner VFS's own file, in the same memory.
int open_file(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  if (!(flags & SQLITE_OPEN_WAL)) return inner_vfs->xOpen(inner_vfs, name, file, flags, out_flags);
  LogFile& log = log_of(file);
  log.base.pMethods = nullptr;
  log.inner = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kLogFileBytes);
  log.buffer = nullptr;
  log.used = 0;
  log.start = 0;
  log.write_after_next = false;
  const int rc = inner_vfs->xOpen(inner_vfs, name, log.inner, flags, out_flags);
  if (rc != SQLITE_OK) return rc;
  if (!log.inner->pMethods) return SQLITE_CANTOPEN;
  // Allocated here rather than on the first write, so that every write of
  // the log goes through the buffer and its commit rule.
  log.buffer = static_cast<char*>(std::malloc(kBufferBytes));
  if (!log.buffer) {
    log.inner->pMethods->xClose(log.inner);
    return SQLITE_NOMEM;
  }
  log.base.pMethods = &kLogMethods;
  return SQLITE_OK;
}

int delete_file(sqlite3_vfs*, const char* name, int sync_dir) { return inner_vfs->xDelete(inner_vfs, name, sync_dir); }
int access(sqlite3_vfs*, const char* name, int flags, int* out) { return inner_vfs->xAccess(inner_vfs, name, flags, out); }
int full_pathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return inner_vfs->xFullPathname(inner_vfs, name, size, out);
}
void* dl_open(sqlite3_vfs*, const char* name) { return inner_vfs->xDlOpen(inner_vfs, name); }
void dl_error(sqlite3_vfs*, int size, char* out) { inner_vfs->xDlError(inner_vfs, size, out); }
void (*dl_sym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
  return inner_vfs->xDlSym(inner_vfs, handle, symbol);
}
void dl_close(sqlite3_vfs*, void* handle) { inner_vfs->xDlClose(inner_vfs, handle); }
int randomness(sqlite3_vfs*, int size, char* out) { return inner_vfs->xRandomness(inner_vfs, size, out); }
int sleep(sqlite3_vfs*, int micros) { return inner_vfs->xSleep(inner_vfs, micros); }
int current_time(sqlite3_vfs*, double* out) { return inner_vfs->xCurrentTime(inner_vfs, out); }
int last_error(sqlite3_vfs*, int size, char* out) { return inner_vfs->xGetLastError(inner_vfs, size, out); }
int current_time_int64(sqlite3_vfs*, sqlite3_int64* out) { return inner_vfs->xCurrentTimeInt64(inner_vfs, out); }
int set_system_call(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
  return inner_vfs->xSetSystemCall(inner_vfs, name, call);
}
sqlite3_syscall_ptr get_system_call(sqlite3_vfs*, const char* name) {
  return inner_vfs->xGetSystemCall(inner_vfs, name);
}
const char* next_system_call(sqlite3_vfs*, const char* name) { return inner_vfs->xNextSystemCall(inner_vfs, name); }

}  // namespace

const char* log_writes_vfs() {
  static std::once_flag once;
  std::call_once(once, [] {
    inner_vfs = sqlite3_vfs_find(nullptr);
    // Versions below 3 lack calls this VFS passes on.
    if (!inner_vfs || inner_vfs->iVersion < 3) return;
    outer_vfs.iVersion = 3;
    outer_vfs.szOsFile = static_cast<int>(kLogFileBytes) + inner_vfs->szOsFile;
    outer_vfs.mxPathname = inner_vfs->mxPathname;
    outer_vfs.zName = "bukira-log-writes";
    outer_vfs.xOpen = open_file;
    outer_vfs.xDelete = delete_file;
    outer_vfs.xAccess = access;
    outer_vfs.xFullPathname = full_pathname;
    outer_vfs.xDlOpen = dl_open;
    outer_vfs.xDlError = dl_error;
    outer_vfs.xDlSym = dl_sym;
    outer_vfs.xDlClose = dl_close;
    outer_vfs.xRandomness = randomness;
    outer_vfs.xSleep = sleep;
    outer_vfs.xCurrentTime = current_time;
    outer_vfs.xGetLastError = last_error;
    outer_vfs.xCurrentTimeInt64 = current_time_int64;
    outer_vfs.xSetSystemCall = set_system_call;
    outer_vfs.xGetSystemCall = get_system_call;
    outer_vfs.xNextSystemCall = next_system_call;
    registered = sqlite3_vfs_register(&outer_vfs, 0) == SQLITE_OK;
  });
  return registered ? outer_vfs.zName : nullptr;
}

}  // namespace bukira::db
