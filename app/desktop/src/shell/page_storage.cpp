/*
 * Keeps texts by key in memory and mirrors them to one JSON file from a background thread.
 * parse_storage_change decodes a change, apply puts it into the map under the mutex and wakes
 * write_behind, which writes a copy with the lock released. The flags dirty_, writing_, failed_
 * and closing_ carry the state between the threads, and one condition variable serves both
 * directions. The file is read before the thread starts.
 */
#include "shell/page_storage.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <utility>

#include "export/file_output.h"
#include "reply/json.h"

namespace bukira::shell {

namespace {

using command::Json;

std::optional<Json> parse(std::string_view text) {
  try {
    return command::parse_json(text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// A JSON object whose every member is a text; nullopt for anything else.
std::optional<StorageValues> texts_of(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  StorageValues values;
  for (const auto& [key, value] : object.items()) {
    // One member that is no text rejects the whole object, so no partial set is taken.
    if (!value.is_string()) return std::nullopt;
    values[key] = value.get<std::string>();
  }
  return values;
}

}  // namespace

std::filesystem::path page_storage_file(const std::filesystem::path& data_dir) {
  return data_dir / "page-storage.json";
}

std::optional<StorageValues> read_page_storage(const std::filesystem::path& file) {
  // A read that fails midway (a folder in the file's place) throws from the
  // stream's buffer.
  try {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parse_storage_values(text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<StorageValues> parse_storage_values(std::string_view text) {
  const auto json = parse(text);
  return json ? texts_of(*json) : std::nullopt;
}

std::string page_storage_text(const StorageValues& values) {
  std::string text = "{";
  for (const auto& [key, value] : values) {
    // Only the opening brace is there before the first pair, so the comma starts with the second.
    if (text.size() > 1) text += ',';
    command::append_json_string(text, key);
    text += ':';
    command::append_json_string(text, value);
  }
  text += '}';
  return text;
}

std::optional<StorageChange> parse_storage_change(std::string_view text) {
  // Consumes the prefix only on a match, so a failed try leaves the text whole for the next one.
  const auto word = [&](std::string_view name) {
    if (!text.starts_with(name)) return false;
    text.remove_prefix(name.size());
    return true;
  };
  const auto key_of = [](std::string_view json) -> std::optional<std::string> {
    const auto key = parse(json);
    if (!key || !key->is_string()) return std::nullopt;
    return key->get<std::string>();
  };
  if (word("set ")) {
    // JSON escapes a line break inside a string, so the first raw one ends the key. The rest is
    // the value as it stands, which may be empty or hold more lines: "a" in quotes, a break, then
    // x sets a to x.
    const size_t line_end = text.find('\n');
    if (line_end == std::string_view::npos) return std::nullopt;
    auto key = key_of(text.substr(0, line_end));
    if (!key) return std::nullopt;
    return StorageSet{std::move(*key), std::string(text.substr(line_end + 1))};
  }
  if (word("remove ")) {
    auto key = key_of(text);
    if (!key) return std::nullopt;
    return StorageRemove{std::move(*key)};
  }
  if (text == "clear") return StorageClear{};
  if (word("all ")) {
    if (auto values = parse_storage_values(text)) return StorageChange{std::move(*values)};
  }
  return std::nullopt;
}

void apply_storage_change(StorageValues& values, StorageChange change) {
  if (auto* set = std::get_if<StorageSet>(&change)) {
    values.insert_or_assign(std::move(set->key), std::move(set->value));
  } else if (const auto* removed = std::get_if<StorageRemove>(&change)) {
    values.erase(removed->key);
  } else if (std::holds_alternative<StorageClear>(change)) {
    values.clear();
  } else {
    values = std::move(std::get<StorageValues>(change));
  }
}

PageStorage::PageStorage(std::filesystem::path file) : file_(std::move(file)), values_(read_page_storage(file_)) {
  // A file there that cannot be read keeps nothing: the page's own storage
  // stands, and the file is written anew from it.
  std::error_code error;
  if (!values_ && std::filesystem::exists(file_, error))
    std::fprintf(stderr, "page storage: %s is not readable as texts by key; nothing is taken from it\n", file_.c_str());
  writer_ = std::thread([this] { write_behind(); });
}

PageStorage::~PageStorage() {
  close();
}

void PageStorage::apply(StorageChange change) {
  {
    std::lock_guard lock(mutex_);
    // Even a removal or a clear creates the map here, so it is written out like any other change.
    if (!values_) values_.emplace();
    apply_storage_change(*values_, std::move(change));
    dirty_ = true;
    failed_ = false;
  }
  changed_.notify_all();
}

void PageStorage::flush() {
  std::unique_lock lock(mutex_);
  // A failed write is not retried by itself. Each flush gives it one more attempt and returns
  // after that, whether or not it succeeded.
  if (failed_) {
    failed_ = false;
    dirty_ = true;
    changed_.notify_all();
  }
  // Once closing_ is set no writer may be left to clear dirty_, so a flush after close must not
  // wait for it.
  changed_.wait(lock, [this] { return (!dirty_ || closing_) && !writing_; });
}

void PageStorage::close() {
  // Makes a second close harmless, as when the destructor follows an explicit one.
  if (!writer_.joinable()) return;
  flush();
  {
    std::lock_guard lock(mutex_);
    // Set after the flush, which would otherwise stop waiting for pending changes, and under the
    // mutex, so the writer cannot miss it between its check and its sleep.
    closing_ = true;
  }
  changed_.notify_all();
  writer_.join();
}

void PageStorage::write_behind() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return dirty_ || closing_; });
    // Tests dirty_ rather than closing_, so a change still pending at close is written before the
    // thread ends.
    if (!dirty_) return;
    // The map exists here: dirty_ is set only by apply, which creates it, or by a flush after a
    // failed write. The copy lets apply go on during the disk write, and changes that came before
    // it share one write.
    const StorageValues latest = *values_;
    // Cleared before the lock is released, so a change made during the write sets it again and
    // leads to another round.
    dirty_ = false;
    writing_ = true;
    lock.unlock();
    const bool written =
        static_cast<bool>(exports::replace_file(file_, page_storage_text(latest), exports::FileAccess::owner_only));
    lock.lock();
    writing_ = false;
    // A change meanwhile (dirty_ again) is written next, and clears the failure.
    if (!written && !dirty_) failed_ = true;
    changed_.notify_all();
  }
}

}  // namespace bukira::shell
