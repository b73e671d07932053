#pragma once
// The write-ahead log written in few large writes instead of two small ones
// per page.
//
// SQLite appends each page to the log as two writes, a 24-byte frame header
// and the page: a posting of ten lines makes over a hundred write calls, and
// a whole-book pull tens of thousands, each paying the kernel's fixed cost.
// The application's connections open their files through a VFS that passes
// everything to SQLite's own, except that a log's consecutive writes gather
// in a buffer (up to 124 KiB) and go to the file as one write.
//
// Nothing reaches another connection, or the disk, later than before:
// - the buffer is written before the log is synced, read, measured,
//   truncated, controlled or closed;
// - it is written as soon as it holds the frame that commits a transaction
//   (a frame header that carries the database's size), before SQLite marks
//   the transaction committed in the shared index that readers follow, so
//   a commit without a sync (synchronous below FULL) is in the file as
//   before;
// - frames that are not yet committed are, as before, for no one else.
// A process that stops with frames in the buffer loses only a transaction
// that had not committed. A failed write of the buffer fails the operation
// that wrote it (the sync of the commit, most often): SQLite then treats
// the transaction as not written, as it would a failed write.

namespace bukira::db {

// The name of the VFS, registered on first use (not as the default, so the
// web engine's own SQLite files keep SQLite's). Null when SQLite has no
// default VFS to wrap.
const char* log_writes_vfs();

}  // namespace bukira::db
