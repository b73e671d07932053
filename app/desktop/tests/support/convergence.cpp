// The installations of a history, the stand-in cloud between them, and each
// write with the records the page queues for it (services/*.ts).
#include "support/convergence.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <utility>

#include "core/clock.h"
#include "support/book_facts.h"
#include "support/installations.h"

namespace bukira::testing::convergence {

namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::minutes;

// The blank book is made, each installation opened and now_ started at this instant, which
// parse_utc reads as UTC. A wait of five days from here already reaches 1 February, a new month.
constexpr const char* kStart = "2025-01-27T09:00:00";

// A folder of its own, removed with everything in it when it ends.
class Folder {
 public:
  // An empty path means the object owns nothing; a default or moved-from Folder is in that state
  // and its destructor removes nothing.
  Folder() = default;
  explicit Folder(std::filesystem::path path) : path_(std::move(path)) {}
  Folder(Folder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  // Swapping hands the old path to `other`, so the folder held until now is removed when `other`
  // ends, at once if `other` is a temporary.
  Folder& operator=(Folder&& other) noexcept {
    std::swap(path_, other.path_);
    return *this;
  }
  ~Folder() {
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A new installation's book: a copy of one made once, with the organisation
// and its chart, closed. Making the schema and the chart anew for each of
// the thousands of installations a run makes took a third of its time.
std::unique_ptr<Installation> new_installation(Folder& folder, hours east) {
  // Built on the first call and kept until the program ends. The Installation is a temporary that
  // ends with its statement, so the book is closed before its files are first copied.
  static const Folder blank = [] {
    Folder made(make_temp_dir());
    Installation(TestApp::ExistingFolder{made.path()}, kStart)
        .app.ok("create_organization",
                {{"input", {{"id", "org-shared"}, {"name", "Toko Maju"}, {"business_type", "dagang"}}}});
    return made;
  }();
  // The folder held before passes into the temporary and is removed on this line, so a book still
  // living in it must be closed first, as take_over does.
  folder = Folder(make_temp_dir());
  for (const auto& file : std::filesystem::directory_iterator(blank.path())) {
    std::filesystem::copy(file.path(), folder.path() / file.path().filename(),
                          std::filesystem::copy_options::recursive);
  }
  return std::make_unique<Installation>(TestApp::ExistingFolder{folder.path()}, kStart, TimeZone::offset(east));
}

// Member order matters twice: members are destroyed in reverse, which closes the book before its
// folder goes, and the World fills the first three by position.
struct Device {
  std::string name;
  Folder folder;  // its book's, removed after the book closes
  std::unique_ptr<Installation> book;
  // Holds at most one record for each entity type and id, since queue() replaces an earlier one.
  Json queue = Json::array();  // what the page queued since its last push
  // Where its next pull starts: the page asks from a minute before its last
  // pull, which here brings the last push the cloud took before it again.
  size_t asks_from = 0;
  // Shifts the device's clock, and with it the timestamps of its queued records, against the
  // shared now_.
  minutes skew{0};
  hours east{0};  // its machine's time zone
};

// Manual entries as an owner books them: debit, credit.
const std::pair<const char*, const char*> kManualEntries[] = {
    {"5-1002", "1-1000"}, {"1-1000", "4-2000"}, {"1-2000", "3-1000"}, {"5-1001", "1-2000"}};

// Keeps the "YYYY-MM-DD" part: "2025-01-27T09:00:00" gives "2025-01-27".
std::string date_of(TimePoint t) { return format_timestamp(t).substr(0, 10); }

// Texts the engine writes itself: a refusal that reads like one is a fault
// however the write was meant to end.
bool engine_text(const std::string& text) {
  // Matched anywhere in the text and with case, so "no such table" counts as the engine's own text
  // while "Database" with a capital does not.
  for (const char* word : {"constraint", "poisoned", "no such", "SQL", "syntax", "database"}) {
    if (text.find(word) != std::string::npos) return true;
  }
  return false;
}

// Plays one history. A write runs as a command on one device's book, its records wait in that
// device's queue, cycle() appends them to cloud_, and apply() brings them into the other books.
// The constructor must have shared the contacts before step() runs, and finish() comes last. Each
// entry point sets prefix_ before logging, since note() puts it before every line. The history and
// the outcome are held by reference and must outlive the object.
class World {
 public:
  // Needs at least one installation. The first makes the two contacts and pushes them, the rest
  // start from a take-over, so customer_ and supplier_ name the same rows in every book. Devices
  // beyond the listed zones stay at offset 0.
  World(const History& history, Outcome& outcome) : history_(history), out_(outcome) {
    for (int i = 0; i < history.installations; ++i) {
      devices_.push_back(Device{std::string(1, static_cast<char>('A' + i)), Folder(), nullptr});
      const auto at = static_cast<size_t>(i);
      if (at < history.zones.size()) devices_.back().east = hours(history.zones[at]);
    }
    // Taken after the loop, because push_back may move the devices and leave an earlier reference
    // dangling.
    Device& first = devices_[0];
    prefix_ = "start: A ";
    first.book = new_installation(first.folder, first.east);
    customer_ = queued_contact(first, "Pelanggan Sejahtera", "customer");
    supplier_ = queued_contact(first, "Pemasok Makmur", "supplier");
    // Without this push the cloud would be empty and the take-overs below would bring no contacts
    // for document() to name.
    cycle(first, 0);
    for (size_t i = 1; i < devices_.size(); ++i) {
      prefix_ = "start: " + devices_[i].name + " ";
      take_over(devices_[i]);
    }
  }

  // Time moves seven minutes before each write, whichever device acts. The device number is
  // reduced by the number of devices: 4 among three installations is index 1, "B".
  void step(const Step& s, size_t index) {
    now_ += minutes(7);
    Device& d = devices_[static_cast<size_t>(s.device) % devices_.size()];
    prefix_ = std::to_string(index + 1) + ". " + d.name + " ";
    // Only the acting device's clock is set; the others keep theirs until they next act, so code
    // that writes on another device must set that one itself.
    d.book->app.set_now(clock(d));
    switch (s.write) {
      case Write::product: return product(d, s);
      case Write::edit_product: return edit_product(d, s);
      case Write::remove_product: return remove_product(d, s);
      case Write::purchase: return document(d, s, "bill");
      case Write::sale: return document(d, s, "invoice");
      case Write::count: return count(d, s);
      case Write::payment: return payment(d, s);
      case Write::void_entry: return void_entry(d, s);
      case Write::double_void: return double_void(d, s);
      case Write::manual:
      case Write::unqueued_entry: return manual(d, s);
      case Write::close_month: return close_month(d, s);
      case Write::days:
        // Moves the time shared by all devices, unlike a skew, which moves one.
        now_ += days(s.quantity);
        return note("waits " + std::to_string(s.quantity) + " days: " + format_timestamp(now_));
      case Write::skew:
        d.skew = hours(s.quantity);
        return note("sets its clock " + std::to_string(s.quantity) + " hours off");
      case Write::cycle: return cycle(d, s.back);
      case Write::take_over:
        // The queue goes up first, since take_over discards it together with the old book.
        cycle(d, 0);
        return take_over(d);
    }
  }

  // Every installation cycles three times, in an order drawn from the seed;
  // then every book, and a fresh take-over of the whole cloud, are compared.
  void finish() {
    // Seeded from the history, so running the same history again draws the same orders.
    std::mt19937_64 random(history_.seed ^ 0x5eed);
    prefix_ = "end: ";
    // After the first round every queue has gone up, but a device early in the order has not seen
    // what later ones pushed; the second brings it. Corrections posted while a pull is applied go
    // up only with that device's next cycle, which the further rounds allow for.
    for (int round = 0; round < 3; ++round) {
      std::vector<Device*> order;
      for (auto& d : devices_) order.push_back(&d);
      std::shuffle(order.begin(), order.end(), random);
      for (Device* d : order) {
        prefix_ = "end: " + d->name + " ";
        cycle(*d, 0);
      }
    }
    // Added after the rounds, when no Device pointer is left in use, as push_back may move the
    // devices.
    devices_.push_back(Device{"Z", Folder(), nullptr});
    prefix_ = "end: Z ";
    take_over(devices_.back());

    // One range of months serves all books; with a range for each, a month that one book lacks
    // would show as a difference in the reports.
    std::string first, last;
    for (auto& d : devices_) read_months(*d.book, first, last);
    std::vector<BookFacts> facts;
    const auto corrections = history_.strict ? Corrections::one_by_one : Corrections::in_the_reports;
    for (auto& d : devices_) facts.push_back(read_facts(*d.book, first, last, corrections));
    // facts[i] belongs to devices_[i], Z included, so both lists must keep the same order.
    for (size_t i = 0; i < devices_.size(); ++i) {
      for (const auto& line : unsound(facts[i])) out_.failures.push_back(devices_[i].name + " holds " + line);
    }
    // Every book is held against A's alone, so a fault in A itself shows up once for each other
    // book.
    for (size_t i = 1; i < devices_.size(); ++i) {
      for (const auto& line : differences(facts[0], facts[i])) {
        out_.failures.push_back("A | " + devices_[i].name + ": " + line);
      }
    }
    stock_without_voids(facts[0]);
  }

 private:
  // The instant is in UTC; today() adds the zone only to find the date. At 20:00 UTC a device with
  // an offset of 7 hours is at 03:00 and proposes the next day.
  TimePoint clock(const Device& d) const { return now_ + d.skew; }
  // The day of the device's own calendar, as its page proposes it.
  std::string today(const Device& d, int back = 0) const { return date_of(clock(d) + d.east - days(back)); }

  void note(const std::string& text) { out_.log.push_back(prefix_ + text); }

  // The command's reply, or none when it refused (noted, and a failure when
  // the refusal is the engine's own text).
  std::optional<Json> call(Device& d, const std::string& name, const Json& args, const std::string& what) {
    // An ordinary refusal is a valid end of a write: it is logged and the empty result makes the
    // caller return before it queues anything.
    const CallOutcome done = d.book->app.call(name, args);
    if (done.ok) return done.json();
    note(what + ": refused: " + done.text);
    if (engine_text(done.text)) out_.failures.push_back(prefix_ + what + ": " + name + " failed: " + done.text);
    return std::nullopt;
  }

  // Adds the record as the page's queue does: it replaces the row's earlier
  // record and moves to the end, an update folded into the earlier record.
  void queue(Device& d, const std::string& type, const std::string& id, const std::string& action, Json data) {
    // The timestamp follows the device's own skewed clock, so records can reach the cloud in
    // another order than their timestamps suggest.
    Json record = {{"entity_type", type},
                   {"entity_id", id},
                   {"action", action},
                   {"data", std::move(data)},
                   {"timestamp", format_timestamp(clock(d))}};
    auto& q = d.queue;
    for (auto it = q.begin(); it != q.end(); ++it) {
      if ((*it)["entity_type"] != type || (*it)["entity_id"] != id) continue;
      // Copied because the erase destroys the original, and its fields and action are still needed
      // for the merge.
      const Json earlier = *it;
      q.erase(it);
      // A product created and then repriced before a push stays one "create" with all its fields
      // and the new selling_price. After a queued "delete", or when the new action is not
      // "update", the new record stands alone.
      if (action == "update" && earlier["action"] != "delete" && earlier["data"].is_object() &&
          record["data"].is_object()) {
        Json merged = earlier["data"];
        for (const auto& [key, value] : record["data"].items()) merged[key] = value;
        record["data"] = std::move(merged);
        record["action"] = earlier["action"];
      }
      // The erase made the iterator invalid, and no second record of this row can exist, so the
      // search must end here.
      break;
    }
    q.push_back(std::move(record));
  }

  // Does nothing when a reply names no entry. The payload is read now, so an entry queued again
  // after a void goes up as it then stands, still as a "create".
  void queue_entry(Device& d, const Json& entry_id) {
    if (!entry_id.is_string()) return;
    const CallOutcome payload = d.book->app.call("get_journal_sync_payload", {{"journalEntryId", entry_id}});
    if (!payload.ok || payload.json().is_null()) return;
    queue(d, "journal_entry", entry_id, "create", payload.json()["data"]);
  }

  // Fields in `extra` win over those of the payload. Queued as an "update", it folds into a
  // "create" of the same document still waiting, which then goes up once in its latest state.
  void queue_document(Device& d, const std::string& kind, const std::string& id, Json extra = Json::object()) {
    const CallOutcome payload = d.book->app.call("get_" + kind + "_sync_payload", {{kind + "Id", id}});
    if (!payload.ok || payload.json().is_null()) return;
    Json data = payload.json()["data"];
    for (const auto& [key, value] : extra.items()) data[key] = value;
    queue(d, kind, id, "update", std::move(data));
  }

  std::string queued_contact(Device& d, const std::string& name, const std::string& type) {
    const Json contact = d.book->app.ok(
        "create_contact", {{"input", {{"organization_id", d.book->org}, {"name", name}, {"contact_type", type}}}});
    queue(d, "contact", contact["id"], "create", contact);
    return contact["id"];
  }

  std::vector<std::string> ids(Device& d, const std::string& sql) { return d.book->app.texts(sql); }

  // The row at `pick` among `rows`, none when there are none.
  static std::optional<std::string> at(const std::vector<std::string>& rows, int pick) {
    if (rows.empty()) return std::nullopt;
    // The remainder makes any pick usable: 7 among 3 rows takes index 1. The same pick may give
    // different rows on two devices whose books differ.
    return rows[static_cast<size_t>(pick) % rows.size()];
  }

  // Names are unique within a history, so the order, and with it what a pick means, does not hang
  // on the ids. It is text order: "Barang 10" comes before "Barang 2".
  std::vector<std::string> active_products(Device& d) {
    return ids(d, "SELECT id FROM products WHERE is_active = 1 ORDER BY name, id");
  }

  std::string product_name(Device& d, const std::string& id) {
    return d.book->app.texts("SELECT name FROM products WHERE id = '" + id + "'").at(0);
  }

  void product(Device& d, const Step& s) {
    // The counter is shared by all devices, so two of them cannot make products of the same name;
    // a refused creation still uses up its number.
    const std::string name = "Barang " + std::to_string(++products_made_);
    const std::string what = "adds " + name + ": " + std::to_string(s.quantity) + " at " + std::to_string(s.price);
    const auto made = call(d, "create_product",
                           {{"input",
                             {{"organization_id", d.book->org},
                              {"name", name},
                              {"unit", "pcs"},
                              {"initial_quantity", s.quantity},
                              {"initial_cost", s.price},
                              {"selling_price", s.price * 3 / 2}}}},
                           what);
    if (!made) return;
    const Json record = d.book->app.ok("get_product_sync_payload", {{"productId", (*made)["id"]}});
    queue(d, "product", (*made)["id"], "create", record["data"]);
    note(what);
  }

  void edit_product(Device& d, const Step& s) {
    const auto id = at(active_products(d), s.pick);
    if (!id) return note("has no product to edit");
    const std::string name = product_name(d, *id);
    const std::string what = "prices " + name + " at " + std::to_string(s.price);
    if (!call(d, "update_product",
              {{"input", {{"id", *id}, {"name", name}, {"unit", "pcs"}, {"selling_price", s.price}}}}, what)) {
      return;
    }
    // Only the changed field is queued, although the command takes name and unit too, so the
    // record does not carry this device's copy of them to the others.
    queue(d, "product", *id, "update", {{"selling_price", s.price}});
    note(what);
  }

  void remove_product(Device& d, const Step& s) {
    const auto id = at(active_products(d), s.pick);
    if (!id) return note("has no product to remove");
    const std::string what = "removes " + product_name(d, *id);
    if (!call(d, "delete_product", {{"productId", *id}}, what)) return;
    // A removal travels as an update that clears is_active, not as a "delete", so a "create" still
    // in the queue survives it and keeps its other fields.
    queue(d, "product", *id, "update", {{"is_active", 0}});
    note(what);
  }

  // An invoice (a sale) or an inventory bill (a purchase) of one or two products.
  void document(Device& d, const Step& s, const std::string& kind) {
    const auto products = active_products(d);
    const auto first = at(products, s.pick);
    if (!first) return note("has no product to " + std::string(kind == "bill" ? "buy" : "sell"));
    // With `back` the date may fall in an earlier month, even one this device has closed; a
    // refusal is then handled by call().
    const std::string date = today(d, s.back);
    std::string what = (kind == "bill" ? "buys " : "sells ") + std::to_string(s.quantity) + " " +
                       product_name(d, *first) + " at " + std::to_string(s.price);
    Json lines = Json::array(
        {{{"product_id", *first}, {"description", "Barang"}, {"quantity", s.quantity}, {"unit_price", s.price}}});
    // A negative pick2 asks for a single line, and so in effect does a pick2 that lands on the
    // first product again.
    const auto second = s.pick2 < 0 ? std::nullopt : at(products, s.pick2);
    if (second && *second != *first) {
      lines.push_back(
          {{"product_id", *second}, {"description", "Barang"}, {"quantity", s.quantity2}, {"unit_price", s.price}});
      what += " and " + std::to_string(s.quantity2) + " " + product_name(d, *second);
    }
    what += " on " + date;
    // The due date is 30 days on: 2025-01-27 gives 2025-02-26.
    Json input = {{"organization_id", d.book->org},
                  {"contact_id", kind == "bill" ? supplier_ : customer_},
                  {"date", date},
                  {"due_date", date_of(parse_utc(date + "T00:00:00") + days(30))},
                  {"lines", lines}};
    if (kind == "bill") input["category"] = "inventory";
    const auto made = call(d, "create_" + kind, {{"input", input}}, what);
    if (!made) return;
    // The document is queued ahead of its entry, and both reach the cloud in that order.
    queue(d, kind, (*made)["id"], "create", *made);
    queue_entry(d, (*made)["journal_entry_id"]);
    note(what + ": " + (*made)[kind + "_number"].get<std::string>());
  }

  void count(Device& d, const Step& s) {
    const auto id = at(active_products(d), s.pick);
    if (!id) return note("has no product to count");
    const std::string what = "counts " + std::to_string(s.quantity) + " " + product_name(d, *id);
    const Json org = {{"organizationId", d.book->org}};
    // A count may add accounts to the chart. Comparing the lists before and after finds them, and
    // they are queued ahead of the entry, so that its lines can name accounts the other books
    // already have.
    const Json before = d.book->app.ok("list_accounts", org);
    const auto done = call(
        d, "stock_opname",
        {{"input",
          {{"organization_id", d.book->org},
           {"items", Json::array({{{"product_id", *id}, {"physical_count", s.quantity}}})}}}},
        what);
    if (!done) return;
    for (const auto& account : d.book->app.ok("list_accounts", org)) {
      if (std::none_of(before.begin(), before.end(), [&](const Json& a) { return a["id"] == account["id"]; })) {
        queue(d, "account", account["id"], "create", account);
      }
    }
    queue_entry(d, (*done)["journal_entry_id"]);
    note(what);
  }

  // pick2 chooses the kind, even for invoices and odd for bills, and pick the document among those
  // still open.
  void payment(Device& d, const Step& s) {
    const std::string kind = s.pick2 % 2 == 0 ? "invoice" : "bill";
    const auto id = at(ids(d, "SELECT id FROM " + kind + "s WHERE status IN ('unpaid', 'partial') ORDER BY created_at, id"),
                       s.pick);
    if (!id) return note("has no " + kind + " to pay");
    const Json detail = d.book->detail(kind, *id);
    const double left = std::round(detail["remaining"].get<double>() * 100) / 100;
    // The price serves as a percentage here: 40 of a remaining 150000 pays 60000, and 100 or more
    // pays the rest exactly. The lower bound of 1 keeps a small share from rounding to zero.
    const double amount = s.price >= 100 ? left : std::max(1.0, std::round(left * s.price / 100));
    const std::string date = today(d);
    const std::string what = "pays " + std::to_string(amount) + " of " +
                             detail[kind][kind + "_number"].get<std::string>() + " on " + date;
    // Payments are compared as dumped text; one that was absent before the command is the new one,
    // and it leads to the entry to queue. The first reading must therefore come before the
    // command.
    const auto payments = [&] {
      std::vector<std::string> out;
      const Json record = d.book->app.ok("get_" + kind + "_sync_payload", {{kind + "Id", *id}});
      for (const auto& p : record["data"].value("payments", Json::array())) out.push_back(p.dump());
      return out;
    };
    const auto before = payments();
    if (!call(d, "record_" + kind + "_payment",
              {{"input", {{kind + "_id", *id}, {"amount", amount}, {"date", date}, {"organization_id", d.book->org}}}},
              what)) {
      return;
    }
    queue_document(d, kind, *id, {{"payment_amount", amount}, {"payment_date", date}});
    for (const auto& p : payments()) {
      if (std::find(before.begin(), before.end(), p) == before.end()) queue_entry(d, Json::parse(p)["journal_entry_id"]);
    }
    note(what);
  }

  // Entries a user may void: a sale's, a purchase's, a payment's, a count's
  // or a manual one (only the last two kinds unless the history is strict).
  std::vector<std::string> voidable(Device& d) {
    // Entries already voided, and the reversals, carry source types of their own ("voided",
    // "reversal"), so they are not offered again.
    return ids(d, history_.strict ? "SELECT id FROM journal_entries WHERE source_type IN ('invoice', 'bill', "
                                    "'payment', 'manual') OR (source_type = 'adjustment' AND source_id IS NULL) "
                                    "ORDER BY created_at, id"
                                  : "SELECT id FROM journal_entries WHERE source_type IN ('payment', 'manual') "
                                    "ORDER BY created_at, id");
  }

  std::string entry_text(Device& d, const std::string& id) {
    return d.book->app.texts("SELECT '#' || entry_number || ' ' || description FROM journal_entries WHERE id = '" + id +
                             "'")
        .at(0);
  }

  // Voids the entry and queues what the page queues: the entry, its reversal
  // and the document the void changed.
  void void_on(Device& d, const std::string& id) {
    const std::string what = "voids " + entry_text(d, id);
    // Needed for double_void, whose second device is not the one step() set the clock of.
    d.book->app.set_now(clock(d));
    const auto voided = call(d, "delete_journal_entry", {{"journalEntryId", id}}, what);
    if (!voided) return;
    queue_entry(d, id);
    queue_entry(d, (*voided)["reversal_entry_id"]);
    // The document is queued only if the reply names one; a void of a manual entry may change
    // none.
    if ((*voided)["document_type"].is_string() && (*voided)["document_id"].is_string()) {
      queue_document(d, (*voided)["document_type"], (*voided)["document_id"]);
    }
    note(what);
  }

  void void_entry(Device& d, const Step& s) {
    const auto id = at(voidable(d), s.pick);
    if (!id) return note("has no entry to void");
    void_on(d, *id);
  }

  void double_void(Device& d, const Step& s) {
    // The offset lies between 1 and the number of devices less one, so the other is a different
    // device: with three, device 0 and other 1 give index 2, "C". At least two installations are
    // needed, or the remainder divides by zero.
    Device& other = devices_[(static_cast<size_t>(s.device) + 1 + static_cast<size_t>(s.other) % (devices_.size() - 1)) %
                             devices_.size()];
    const auto theirs = voidable(other);
    std::vector<std::string> both;
    // Only entries that both books still offer qualify, so each device can void the same one
    // without having heard of the other's void.
    for (const auto& id : voidable(d)) {
      if (std::find(theirs.begin(), theirs.end(), id) != theirs.end()) both.push_back(id);
    }
    const auto id = at(both, s.pick);
    if (!id) return note("holds no entry to void with " + other.name);
    void_on(d, *id);
    // Swaps the name at the end of the prefix: "5. A " becomes "5. B too ".
    prefix_ = prefix_.substr(0, prefix_.size() - d.name.size() - 1) + other.name + " too ";
    void_on(other, *id);
  }

  void manual(Device& d, const Step& s) {
    const auto& [debit, credit] = kManualEntries[static_cast<size_t>(s.pick) % std::size(kManualEntries)];
    const std::string date = today(d, s.back);
    // An unqueued entry goes into this book, but no record of it joins the queue here.
    const bool queued = s.write == Write::manual;
    const std::string what = std::string(queued ? "books " : "books, unqueued, ") + std::to_string(s.price) + " " +
                             debit + " / " + credit + " on " + date;
    // Both lines carry the same price on opposite sides, which keeps the entry balanced.
    Json lines = Json::array({{{"account_id", d.book->account(debit)}, {"debit_amount", s.price}, {"credit_amount", 0}},
                              {{"account_id", d.book->account(credit)}, {"debit_amount", 0}, {"credit_amount", s.price}}});
    const auto made =
        call(d, "create_journal_entry",
             {{"input", {{"organization_id", d.book->org}, {"date", date}, {"description", "Catatan kas"}, {"lines", lines}}}},
             what);
    if (!made) return;
    if (queued) queue_entry(d, (*made)["id"]);
    note(what);
  }

  void close_month(Device& d, const Step& s) {
    // The month before the device's own, or the one before that.
    std::string month = today(d).substr(0, 7);
    // Runs once for an even pick and twice for an odd one: in January 2025 that gives 2024-12 or
    // 2024-11.
    for (int i = 0; i <= s.pick % 2; ++i) month = date_of(parse_utc(month + "-01T00:00:00") - days(1)).substr(0, 7);
    // Forty days after the first of a month fall in the next month whatever its length: 2024-12-01
    // leads to 2025-01-10, cut to 2025-01-01, and the day before is the period's last, 2024-12-31.
    const std::string end = date_of(parse_utc(month + "-01T00:00:00") + days(40)).substr(0, 7) + "-01";
    const std::string last = date_of(parse_utc(end + "T00:00:00") - days(1));
    const std::string what = "closes " + month;
    if (!call(d, "finalize_closing",
              {{"organizationId", d.book->org}, {"periodStart", month + "-01"}, {"periodEnd", last}, {"periodType", "monthly"}},
              what)) {
      return;
    }
    // No record is queued for a closing, so the other devices may still have this month open.
    note(what);
  }

  // A void takes what it voided out of the stock's history: a take-over of
  // the cloud without the voided entries and their reversals ("Y") holds
  // every product at the quantity and average cost the books hold.
  void stock_without_voids(const BookFacts& books) {
    const auto voided = devices_[0].book->app.texts(
        "SELECT id FROM journal_entries WHERE source_type IN ('voided', 'reversal')");
    if (voided.empty()) return;
    Json kept = Json::array();
    // The cloud can hold several records of one entry, as a void queues it again; each of them is
    // left out.
    for (const auto& r : cloud_) {
      if (r["entity_type"] == "journal_entry" &&
          std::find(voided.begin(), voided.end(), r["entity_id"].get<std::string>()) != voided.end()) {
        continue;
      }
      kept.push_back(r);
    }
    // Kept out of devices_, so it takes no part in the comparison of whole books.
    Device never{"Y", Folder(), nullptr};
    never.book = new_installation(never.folder, never.east);
    prefix_ = "end: Y ";
    note("takes the books over without the voided entries");
    apply(never, kept);
    // The entries differ by design, since some were withheld. Only lines that start with "produk "
    // and concern the quantity or the average cost count as failures.
    for (const auto& line : differences(books, read_facts(*never.book, "", ""))) {
      const bool stock = line.find(" | jumlah: ") != std::string::npos ||
                         line.find(" | harga rata-rata: ") != std::string::npos;
      if (line.rfind("produk ", 0) == 0 && stock) out_.failures.push_back("A | Y: " + line);
    }
  }

  // The clock is set first because a new installation opens at kStart. Unlike a refused write, a
  // pull that cannot be applied is always a failure.
  void apply(Device& d, const Json& records) {
    d.book->app.set_now(clock(d));
    const CallOutcome done = d.book->app.call(
        "apply_remote_changes", {{"organizationId", d.book->org}, {"input", {{"entities", records}}}});
    if (!done.ok) out_.failures.push_back(prefix_ + d.name + " could not apply a pull: " + done.text);
  }

  // The page's cycle: the stock corrections posted since the last one
  // queued, the engine told which rows go up, the queue pushed, then
  // everything since the last pull applied (or, when nothing came, what
  // waits tried again).
  void cycle(Device& d, int failing) {
    // `failing` indexes this list, so it must be 0 to 3; each value above 0 cuts the cycle short
    // at a later point.
    static const char* kWhat[] = {"cycles", "cycles: the push fails", "cycles: the pull fails",
                                  "cycles: the pull's time is not stored"};
    note(kWhat[failing]);
    // Corrections join the queue before the keys are gathered, so they are announced and pushed in
    // this same cycle.
    for (const auto& id : d.book->app.ok("take_run_entries", {{"organizationId", d.book->org}, {"kind", "correction"}})) {
      queue_entry(d, id);
    }
    Json keys = Json::array();
    for (const auto& r : d.queue) keys.push_back({{"entity_type", r["entity_type"]}, {"entity_id", r["entity_id"]}});
    if (!keys.empty()) d.book->app.ok("mark_records_pushed", {{"organizationId", d.book->org}, {"records", keys}});
    // The queue stays whole although the engine was told of its rows; the next cycle announces and
    // pushes them again.
    if (failing == 1) return;
    // Set before the append, and only when there is something to push: with 10 records in the
    // cloud and 3 queued, the last push begins at 10. An empty push would otherwise point past the
    // end.
    if (!d.queue.empty()) last_push_ = cloud_.size();
    for (auto& r : d.queue) cloud_.push_back(std::move(r));
    d.queue = Json::array();
    if (failing == 2) return;
    Json fresh = Json::array();
    // The pull includes what this device has just pushed and may repeat records it has already
    // applied, so applying a record twice must do no harm.
    for (size_t i = d.asks_from; i < cloud_.size(); ++i) fresh.push_back(cloud_[i]);
    if (!fresh.empty() || d.book->app.count("SELECT COUNT(*) FROM pending_remote_changes") > 0) apply(d, fresh);
    // If the pull's time is not stored, asks_from stays put and the next cycle brings the same
    // records again.
    if (failing != 3) pulled_all(d);
  }

  void pulled_all(Device& d) { d.asks_from = last_push_; }

  // A fresh installation takes the organisation over with a full pull.
  void take_over(Device& d) {
    // Closed before new_installation removes the old folder, which holds this book's files. The
    // device keeps its skew and zone.
    d.book.reset();
    d.book = new_installation(d.folder, d.east);
    d.queue = Json::array();
    note("takes the books over");
    apply(d, cloud_);
    pulled_all(d);
  }

  const History& history_;
  Outcome& out_;
  std::vector<Device> devices_;
  Json cloud_ = Json::array();
  size_t last_push_ = 0;  // where the cloud's last push begins
  // The true time of the history; each device's clock is this plus its skew.
  TimePoint now_ = parse_utc(kStart);
  std::string customer_, supplier_, prefix_;
  int products_made_ = 0;
};

}  // namespace

BooksInMemory::BooksInMemory() {
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  if (const char* before = std::getenv("TMPDIR")) before_ = before;
  std::error_code ec;
  // Applies to the whole process. Where /dev/shm does not exist, TMPDIR stays as it was.
  if (std::filesystem::is_directory("/dev/shm", ec)) setenv("TMPDIR", "/dev/shm", 1);
}

BooksInMemory::~BooksInMemory() {
  // An unset variable is told apart from an empty one, so the environment ends as it began.
  if (before_) {
    setenv("TMPDIR", before_->c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

// A refused write does not end the run: the remaining steps and the final comparison still follow,
// and the outcome gathers the log and the failures of them all.
Outcome run(const History& history) {
  Outcome outcome;
  World world(history, outcome);
  for (size_t i = 0; i < history.steps.size(); ++i) world.step(history.steps[i], i);
  world.finish();
  return outcome;
}

}  // namespace bukira::testing::convergence
