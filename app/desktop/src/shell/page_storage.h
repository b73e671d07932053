#pragma once
// The page's browser storage (its theme, signed-in user, sync queue, ...)
// as the window keeps it. WebKit writes the page's localStorage to disk when
// it sees fit, and its documented interface offers no way to have it written
// before the process ends: a value set just before the window closes could
// be lost. So every change the page makes is told to the window, which keeps
// the whole storage in one file in the data folder, written as the export
// files are (whole, flushed to disk, then renamed) and readable by the user
// alone (without a secret store the signed-in token is among the values),
// and gives the page back what it kept at every load. Window-free.

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

namespace bukira::shell {

// Key to value, as localStorage holds them.
using StorageValues = std::map<std::string, std::string>;

// The file in the data folder that keeps the page's storage.
std::filesystem::path page_storage_file(const std::filesystem::path& data_dir);

// What the file keeps; nullopt when it is missing or is not a JSON object of
// texts (nothing kept yet: the page's own storage then stands).
std::optional<StorageValues> read_page_storage(const std::filesystem::path& file);

// The file's text, and the page's whole storage as it hands it over: a JSON
// object of the values, keys in order.
std::string page_storage_text(const StorageValues& values);

// The values of such a text; nullopt for any other text.
std::optional<StorageValues> parse_storage_values(std::string_view text);

// One change the page tells the window, as text; a key is a JSON string,
// a value comes as it is, so that a long one (the sync queue) costs no
// parsing on the window's thread:
//   set "key"\n<value>     a value set
//   remove "key"           a value removed
//   clear                  everything removed
//   all {"key": "value"}   the whole storage, from a page that found nothing
//                          kept
struct StorageSet {
  std::string key;
  std::string value;
};
struct StorageRemove {
  std::string key;
};
struct StorageClear {};
using StorageChange = std::variant<StorageSet, StorageRemove, StorageClear, StorageValues>;

// The change the text describes; nullopt for anything else.
std::optional<StorageChange> parse_storage_change(std::string_view text);

void apply_storage_change(StorageValues& values, StorageChange change);

// The kept storage and the thread that writes it. Changes are applied at once
// and written behind them, the latest values in one write however many
// changes came meanwhile, so the window's thread never waits for the disk.
class PageStorage {
 public:
  // Reads what `file` keeps; a file there that is not texts by key (damaged,
  // or written by someone else) keeps nothing and is named on stderr. A
  // write that failed (a full disk) is tried again with the next change and
  // at flush().
  explicit PageStorage(std::filesystem::path file);
  // close()
  ~PageStorage();
  PageStorage(const PageStorage&) = delete;
  PageStorage& operator=(const PageStorage&) = delete;

  // What is kept; nullopt until the file has been read or written once.
  const std::optional<StorageValues>& values() const { return values_; }

  // Applies a change the page made; the file follows.
  void apply(StorageChange change);

  // Returns once the file holds every change applied before, or a write of
  // it has failed.
  void flush();

  // flush(), then the writing thread ends. A second call does nothing.
  void close();

 private:
  void write_behind();

  std::filesystem::path file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Changed under mutex_ on the owner's thread, which alone may read it
  // without the lock.
  std::optional<StorageValues> values_;
  bool dirty_ = false;    // guarded: values_ is newer than the file
  bool writing_ = false;  // guarded: a write is under way
  bool failed_ = false;   // guarded: the last write failed
  bool closing_ = false;  // guarded
  std::thread writer_;
};

}  // namespace bukira::shell
