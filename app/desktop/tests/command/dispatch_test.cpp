/*
 * Exercises command dispatch from the name lookup to the single answer, with small command tables
 * of its own beside the app's real one. The first tests run on a plain TestApp, where dispatch has
 * answered by the time it returns, so they read the outcome at once. The BookThread tests give the
 * app a book thread; answers may then arrive on another thread, so the bodies and replies share
 * their state under mutexes and a gate decides when a held call goes on. What was written is
 * judged through a separate database connection. The last tests cover finding file arguments,
 * encoding replies and Reply itself.
 */
#include "command/dispatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "db/database.h"
#include "support/test_app.h"

namespace bukira::command {
namespace {

using testing::TestApp;

// Shared by the whole process because table entries are plain functions and cannot capture a
// test's locals; a test sets it to 0 before counting.
int g_body_runs = 0;

Result<Nothing> count_runs(db::DbState&, std::string) {
  ++g_body_runs;
  return Nothing{};
}

// Writes an organisation inside a transaction, then fails abnormally.
Result<Nothing> throw_inside_transaction(db::DbState& state, std::string id) {
  // The guard is declared before the transaction, so when the throw below unwinds the stack the
  // transaction is destroyed first, while the lock is still held.
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(db.conn()));
  BUKIRA_TRY(
      db.conn().execute("INSERT INTO organizations (id, name, business_type, created_at, "
                        "updated_at) VALUES (?1, 'X', 'jasa', 't', 't')",
                        id));
  throw std::runtime_error("body fault");
}

// Writes an organisation with a self-committing statement, then fails abnormally.
Result<Nothing> throw_after_commit(db::DbState& state, std::string id) {
  // No transaction is opened here, so SQLite commits the INSERT as soon as it has run, and the
  // throw that follows comes too late to undo it.
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  BUKIRA_TRY(
      db.conn().execute("INSERT INTO organizations (id, name, business_type, created_at, "
                        "updated_at) VALUES (?1, 'X', 'jasa', 't', 't')",
                        id));
  // An int carries no message, so this can be caught only by a handler that does not depend on
  // what().
  throw 42;  // not even a std::exception
}

// Fails without ever touching the state, which separates answering after an exception from
// anything the lock guard does while unwinding.
Result<Nothing> throw_without_lock(db::DbState&) {
  throw std::logic_error("fault before the lock");
}

// The array deduces one element type, so command() has to give every body the same type whatever
// its signature. The strings after the name are the argument keys, matched to the parameters that
// follow the state; throw_without_lock has none and so lists none.
constexpr std::array kTestTable{
    command<&count_runs, "count_runs", "id">(),
    command<&throw_inside_transaction, "throw_inside_transaction", "id">(),
    command<&throw_after_commit, "throw_after_commit", "id">(),
    command<&throw_without_lock, "throw_without_lock">(),
};

// Has no mutex, so it suits only replies given on the test's own thread. The counts add up when
// one object serves several calls, while text keeps just the latest answer.
struct Answers {
  int resolves = 0;
  int rejects = 0;
  std::string text;
};

Reply counting(Answers& a) {
  // Both callbacks hold a reference to the Answers, so it must outlive the Reply and whatever
  // dispatch does with it.
  return Reply(
      [&a](std::string json) {
        ++a.resolves;
        a.text = std::move(json);
      },
      [&a](std::string error) {
        ++a.rejects;
        a.text = std::move(error);
      });
}

// The ids of the organisations committed to the file, in order.
std::vector<std::string> organization_ids_in_file(const TestApp& app) {
  auto conn = db::Connection::open(app.db_file());
  EXPECT_TRUE(conn);
  // Sorted by id and not by insertion, so expected lists are in text order: "a" comes before
  // "a-2", and both before "b".
  auto stmt = conn->prepare("SELECT id FROM organizations ORDER BY id");
  EXPECT_TRUE(stmt);
  auto ids = db::collect_rows<std::string>(*stmt, [](const db::Statement& row) { return row.text(0); });
  EXPECT_TRUE(ids);
  // A failed read has already been recorded by the check above; the empty list lets the caller's
  // comparison go on.
  return ids ? *ids : std::vector<std::string>{};
}

int64_t organizations_in_file(const TestApp& app) {
  // A second connection sees what was committed, without the (maybe poisoned) lock.
  auto conn = db::Connection::open(app.db_file());
  EXPECT_TRUE(conn);
  auto n = conn->query_int("SELECT COUNT(*) FROM organizations");
  EXPECT_TRUE(n);
  return *n;
}

TEST(DispatchCommand, NameMustMatchWholeAndExactly) {
  TestApp app;
  // Each entry breaks the exact match in one way: letter case, a space or newline at an end, a
  // letter short or extra, nothing at all, or a hyphen. The last, count_runs, is spelt correctly
  // but belongs to kTestTable, which this overload does not search.
  const char* names[] = {"List_accounts", "LIST_ACCOUNTS",  "list_accounts ",  " list_accounts",
                         "list_account",  "list_accountsx", "list_accounts\n", "",
                         "list-accounts", "count_runs"};
  for (const char* name : names) {
    Answers a;
    // The arguments would be valid for list_accounts, so a false result can come only from the
    // name.
    EXPECT_FALSE(dispatch_command(app.state(), CommandCall{name, {{"organizationId", "o"}}, false},
                                  counting(a)))
        << name;
    EXPECT_EQ(a.resolves + a.rejects, 0) << "an unmatched call is left to the bridge: " << name;
    // The name is repeated in the message exactly as sent, spaces and newline included; the empty
    // name leaves two spaces in a row, "Command  not found".
    EXPECT_EQ(app.call(name, Json{{"organizationId", "o"}}).text,
              "Command " + std::string(name) + " not found");
  }
}

TEST(DispatchCommand, TestTableNotFoundAndArgumentFailureSkipsTheBody) {
  TestApp app;
  // Other tests in the same process may have run the body, so the count starts afresh here.
  g_body_runs = 0;
  Answers a;
  EXPECT_FALSE(dispatch_command(kTestTable, app.state(),
                                CommandCall{"Count_runs", {{"id", "x"}}, false}, counting(a)));
  // A real command of the app, but absent from the table passed in, which shows that the table
  // argument replaces the app's own.
  EXPECT_FALSE(dispatch_command(kTestTable, app.state(), CommandCall{"list_accounts", {}, false},
                                counting(a)));
  EXPECT_EQ(a.resolves + a.rejects, 0);

  // True means that the name was found and the reply was used, not that the command succeeded:
  // here the answer is a rejection.
  EXPECT_TRUE(dispatch_command(kTestTable, app.state(),
                               CommandCall{"count_runs", {{"id", 1}}, false}, counting(a)));
  EXPECT_EQ(a.rejects, 1);
  EXPECT_EQ(
      a.text,
      "invalid args `id` for command `count_runs`: invalid type: integer `1`, expected a string");
  EXPECT_EQ(g_body_runs, 0);

  EXPECT_TRUE(dispatch_command(kTestTable, app.state(),
                               CommandCall{"count_runs", {{"id", "x"}}, false}, counting(a)));
  // The same Answers served the failed call too, so resolves is 1 while rejects still stands at 1
  // from before.
  EXPECT_EQ(a.resolves, 1);
  EXPECT_EQ(a.text, "null");
  EXPECT_EQ(g_body_runs, 1);
}

TEST(DispatchCommand, BodyThrowingInsideTransactionRepliesOnceRollsBackAndPoisons) {
  TestApp app;
  // Committed before the fault, so the counts below can tell a rollback of one write from the loss
  // of everything: 2 would mean "half" was kept, 0 that this one went too.
  const std::string kept = app.create_org("Sebelum");

  Answers a;
  EXPECT_TRUE(dispatch_command(kTestTable, app.state(),
                               CommandCall{"throw_inside_transaction", {{"id", "half"}}, false},
                               counting(a)));
  EXPECT_EQ(a.resolves, 0);
  EXPECT_EQ(a.rejects, 1);
  EXPECT_EQ(a.text, "body fault");

  // The half-done write is gone; what was committed before stays.
  EXPECT_EQ(organizations_in_file(app), 1);
  EXPECT_TRUE(app.db().poisoned());

  // Every later command that needs the database fails.
  const char* kPoisoned = "poisoned lock: another task failed inside";
  EXPECT_EQ(app.call("get_organization").text, kPoisoned);
  EXPECT_EQ(app.call("list_accounts", Json{{"organizationId", kept}}).text, kPoisoned);
  EXPECT_EQ(
      app.call("create_organization", Json{{"input", {{"name", "B"}, {"business_type", "jasa"}}}})
          .text,
      kPoisoned);
  EXPECT_EQ(app.call("delete_organization", Json{{"organizationId", kept}}).text, kPoisoned);
  EXPECT_EQ(app.call("list_audit_log", Json{{"organizationId", kept}}).text, kPoisoned);
  EXPECT_EQ(app.call("create_account", Json{{"input",
                                             {{"organization_id", kept},
                                              {"code", "9-9999"},
                                              {"name", "N"},
                                              {"account_type", "asset"}}}})
                .text,
            kPoisoned);
  // Still 1 after the refused commands. A create and a delete that both went through would also
  // leave 1, so the texts checked above are needed as well.
  EXPECT_EQ(organizations_in_file(app), 1);

  // Argument errors are still reported before any lock is needed.
  EXPECT_EQ(app.call("list_accounts").text,
            "invalid args `organizationId` for command `list_accounts`: command list_accounts "
            "missing required key "
            "organizationId");
}

TEST(DispatchCommand, NonStandardExceptionAfterCommitRepliesOnceAndPoisons) {
  TestApp app;
  Answers a;
  EXPECT_TRUE(dispatch_command(kTestTable, app.state(),
                               CommandCall{"throw_after_commit", {{"id", "done"}}, false},
                               counting(a)));
  EXPECT_EQ(a.resolves + a.rejects, 1);
  // The text is left unchecked, because a thrown int offers none to compare with.
  EXPECT_EQ(a.rejects, 1);
  // A self-committed write is not undone, but the lock refuses further work.
  EXPECT_EQ(organizations_in_file(app), 1);
  EXPECT_EQ(app.call("get_organization").text, "poisoned lock: another task failed inside");
}

TEST(DispatchCommand, BodyThrowingWithoutHoldingTheLockStillRepliesOnce) {
  TestApp app;
  Answers a;
  EXPECT_TRUE(dispatch_command(kTestTable, app.state(),
                               CommandCall{"throw_without_lock", {}, false}, counting(a)));
  // The exception's what() is the rejection text, just as for a fault under the lock; only the
  // database side differs.
  EXPECT_EQ(a.rejects, 1);
  EXPECT_EQ(a.resolves, 0);
  EXPECT_EQ(a.text, "fault before the lock");
}

TEST(DispatchCommand, SuccessfulCommandsAnswerOnceWithCompactJson) {
  TestApp app;
  Answers a;
  // The app has no organisation yet, so the command succeeds with nothing to show and its value is
  // written as null.
  EXPECT_TRUE(dispatch_command(app.state(), CommandCall{"get_organization", Json::object(), false},
                               counting(a)));
  EXPECT_EQ(a.resolves, 1);
  EXPECT_EQ(a.rejects, 0);
  EXPECT_EQ(a.text, "null");

  // A command without keys accepts no argument object at all, and a bytes payload.
  Answers b;
  EXPECT_TRUE(
      dispatch_command(app.state(), CommandCall{"get_organization", nullptr, true}, counting(b)));
  EXPECT_EQ(b.resolves, 1);
  EXPECT_EQ(b.text, "null");

  Answers c;
  EXPECT_TRUE(dispatch_command(
      app.state(), CommandCall{"list_accounts", {{"organizationId", "none"}}, false}, counting(c)));
  EXPECT_EQ(c.resolves, 1);
  // An organisation id that matches nothing gives an empty list, not an error.
  EXPECT_EQ(c.text, "[]");
}

// What the book's test bodies did: which ran, in order, on which thread; and
// the gate a body holding the book waits at.
struct BookLog {
  // Guards every field below; bodies write them on the book's thread while the test reads them on
  // its own.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> runs;
  std::set<std::thread::id> threads;
  bool holding = false;
  bool gate_open = false;
  // Set without a notify, so it is meant to be read after close() and not waited for.
  bool held_call_done = false;

  void ran(const std::string& id) {
    std::lock_guard<std::mutex> guard(mutex);
    runs.push_back(id);
    threads.insert(std::this_thread::get_id());
  }
  // Waits, within a bound that only a fault reaches, for `ready`.
  template <class Ready>
  bool wait(Ready ready) {
    // The condition is evaluated with the mutex held, so it may read the fields directly but must
    // not lock the mutex again. The result is the condition's last value: false means that the
    // time ran out.
    std::unique_lock<std::mutex> guard(mutex);
    return changed.wait_for(guard, std::chrono::seconds(60), ready);
  }
  void open_gate() {
    // The flag changes under the mutex, so a body that has just found the gate shut cannot miss
    // the notification before it falls asleep.
    std::lock_guard<std::mutex> guard(mutex);
    gate_open = true;
    changed.notify_all();
  }
};

// Points the table's plain functions at the current test's log. Constructing a WindowBook sets it,
// so two of them must not be in use at once.
BookLog* g_book = nullptr;

// Takes the database already locked by the caller. Inside a transaction the row waits for its
// commit; otherwise the statement commits by itself.
Result<Nothing> insert_organization(db::Db& db, const std::string& id) {
  BUKIRA_TRY(
      db.conn().execute("INSERT INTO organizations (id, name, business_type, created_at, "
                        "updated_at) VALUES (?1, 'X', 'jasa', 't', 't')",
                        id));
  return Nothing{};
}

// Writes two organisations in one transaction and waits at the gate between
// the two writes, holding the book.
Result<Nothing> write_while_held(db::DbState& state, std::string id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(db.conn()));
  // Logged after the lock is taken, so the order of the runs is the order in which the bodies got
  // the book.
  g_book->ran(id);
  BUKIRA_TRY(insert_organization(db, id));
  {
    // This is the log's mutex, not the book's lock. The wait releases it while sleeping, so the
    // test can see `holding` and open the gate, whereas the book and the open transaction stay
    // held. The wait has no time limit: a test that starts this body must open the gate.
    std::unique_lock<std::mutex> guard(g_book->mutex);
    g_book->holding = true;
    g_book->changed.notify_all();
    g_book->changed.wait(guard, [] { return g_book->gate_open; });
  }
  BUKIRA_TRY(insert_organization(db, id + "-2"));
  BUKIRA_TRY(tx.commit());
  // Reached only after the commit, so held_call_done also tells that both rows are in the file.
  std::lock_guard<std::mutex> guard(g_book->mutex);
  g_book->held_call_done = true;
  return Nothing{};
}

Result<Nothing> write_organization(db::DbState& state, std::string id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  g_book->ran(id);
  return insert_organization(db, id);
}

// Needs no book.
Result<std::string> echo(std::string text) {
  // Logged with a prefix so that it stands apart from the ids in the runs: the text "halo" is
  // recorded as "echo halo".
  g_book->ran("echo " + text);
  return text;
}

// Two bodies take the state and one does not, which gives the tests both kinds of call: those for
// the book's thread and those answered on the caller's.
constexpr std::array kBookTable{
    command<&write_while_held, "write_while_held", "id">(),
    command<&write_organization, "write_organization", "id">(),
    command<&echo, "echo", "text">(),
};

// Answers that arrive on any thread, each labelled with its call, in the
// order they arrive.
class Arrivals {
 public:
  // A value is recorded as "a null" and an error as "a ! text", so one list shows the order and
  // the outcome together. The callbacks keep `this`, so the Arrivals must still exist whenever an
  // answer can come; the tests collect the expected answers or close the thread before leaving the
  // scope.
  Reply channel(std::string label) {
    return Reply([this, label](std::string json) { add(label + " " + json); },
                 [this, label](std::string error) { add(label + " ! " + error); });
  }
  std::vector<std::string> now() {
    std::lock_guard<std::mutex> guard(mutex_);
    return list_;
  }
  // The answers once there are `count`, within a bound that only a fault reaches.
  std::vector<std::string> wait_for(size_t count) {
    // The result of the wait is ignored on purpose: when time runs out the shorter list is
    // returned, and the caller's comparison shows which answers are missing.
    std::unique_lock<std::mutex> guard(mutex_);
    changed_.wait_for(guard, std::chrono::seconds(60), [&] { return list_.size() >= count; });
    return list_;
  }

 private:
  void add(std::string answer) {
    std::lock_guard<std::mutex> guard(mutex_);
    list_.push_back(std::move(answer));
    changed_.notify_all();
  }
  // Guards list_, which answers may reach from the book's thread and from the caller's at the same
  // time.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> list_;
};

// A fresh book with the book's thread the window runs its calls on.
struct WindowBook {
  BookLog log;  // outlives the app, whose book thread ends first
  TestApp app;
  WindowBook() {
    // Set before the book thread exists, so no body can run there without a log to write to.
    g_book = &log;
    // Its presence is what sends book calls to another thread; a plain TestApp in the tests above
    // has them answered before dispatch returns.
    app.state().book_thread = std::make_unique<BookThread>();
  }
  template <class Call>
  bool dispatch(Call call, Reply reply, Admission admit = {}) {
    // Only calls with text arguments are given an admission. For a CommandCall, whose arguments
    // are already parsed, `admit` is not passed on.
    if constexpr (std::is_same_v<Call, CallText>) {
      return dispatch_command(kBookTable, app.state(), std::move(call), std::move(reply), std::move(admit));
    } else {
      return dispatch_command(kBookTable, app.state(), std::move(call), std::move(reply));
    }
  }
};

TEST(BookThread, BookCallsRunInArrivalOrderWhileOtherCallsAnswerAtOnce) {
  WindowBook book;
  Arrivals arrivals;
  ASSERT_TRUE(book.dispatch(CommandCall{"write_while_held", {{"id", "a"}}, false}, arrivals.channel("a")));
  // Text and parsed calls are mixed on purpose: both forms must share one queue for the order to
  // hold.
  ASSERT_TRUE(book.dispatch(CallText{"write_organization", R"({"id":"b"})"}, arrivals.channel("b")));
  ASSERT_TRUE(book.dispatch(CommandCall{"write_organization", {{"id", "c"}}, false}, arrivals.channel("c")));
  // Without this wait the echo could be logged before "a" has begun, and the expected order of the
  // runs would depend on timing.
  ASSERT_TRUE(book.log.wait([&] { return book.log.holding; }));

  // The book is held: a call that needs none is answered here and now.
  ASSERT_TRUE(book.dispatch(CallText{"echo", R"({"text":"halo"})"}, arrivals.channel("echo")));
  // Comparing the whole list also proves that a, b and c are still unanswered.
  EXPECT_EQ(arrivals.now(), std::vector<std::string>{"echo \"halo\""});

  book.log.open_gate();
  EXPECT_EQ(arrivals.wait_for(4), (std::vector<std::string>{"echo \"halo\"", "a null", "b null", "c null"}));
  // Read without the log's mutex: each body logged its run before its answer passed through the
  // mutex in Arrivals, and all four answers are in.
  EXPECT_EQ(book.log.runs, (std::vector<std::string>{"a", "echo halo", "b", "c"}));
  // The three book calls ran on one thread, not the caller's.
  std::set<std::thread::id> book_threads = book.log.threads;
  // The set holds the caller's thread, because of the echo, and those of the book calls. Taking
  // the caller away leaves 1 of the 2, so a, b and c shared a single thread.
  book_threads.erase(std::this_thread::get_id());
  EXPECT_EQ(book_threads.size(), 1u);
  EXPECT_EQ(book.log.threads.size(), 2u);
  EXPECT_EQ(organization_ids_in_file(book.app), (std::vector<std::string>{"a", "a-2", "b", "c"}));
}

TEST(BookThread, ClosingLetsTheCallUnderWayCommitAndBeginsNoOther) {
  WindowBook book;
  Arrivals arrivals;
  BookThread& thread = *book.app.state().book_thread;
  ASSERT_TRUE(book.dispatch(CommandCall{"write_while_held", {{"id", "under-way"}}, false},
                            arrivals.channel("under-way")));
  ASSERT_TRUE(book.dispatch(CommandCall{"write_organization", {{"id", "queued"}}, false}, arrivals.channel("queued")));
  // The first call must have begun before close(), or it could be dropped from the queue like the
  // second.
  ASSERT_TRUE(book.log.wait([&] { return book.log.holding; }));

  // The gate opens only once closing has begun, so close() meets the call
  // still holding the book, half written.
  std::thread opener([&] {
    while (thread.post([] {})) std::this_thread::yield();
    // post() returning false is the sign that closing has begun; until then the loop only queues
    // empty tasks. So close() must refuse new work before it waits for the running call, or the
    // gate would stay shut and both would wait for ever.
    book.log.open_gate();
  });
  thread.close();
  opener.join();

  {
    std::lock_guard<std::mutex> guard(book.log.mutex);
    EXPECT_TRUE(book.log.held_call_done) << "close() returned before the call under way ended";
    EXPECT_EQ(book.log.runs, std::vector<std::string>{"under-way"});
  }
  // The queued call gets neither a value nor an error: its channel is simply never used.
  EXPECT_EQ(arrivals.now(), std::vector<std::string>{"under-way null"});
  // Both writes of the call under way are committed; the queued call wrote nothing.
  EXPECT_EQ(organization_ids_in_file(book.app), (std::vector<std::string>{"under-way", "under-way-2"}));

  // A call handed over once closed is neither run nor answered.
  EXPECT_TRUE(book.dispatch(CallText{"write_organization", R"({"id":"late"})"}, arrivals.channel("late")));
  thread.close();
  EXPECT_EQ(arrivals.now(), std::vector<std::string>{"under-way null"});
  EXPECT_EQ(organization_ids_in_file(book.app), (std::vector<std::string>{"under-way", "under-way-2"}));
}

// Arguments sent as text are read, and admitted, where the command runs: a
// book call's on the book's thread. A refusal at either step runs nothing.
TEST(BookThread, ArgumentsAsTextAreReadAndAdmittedWhereTheCommandRuns) {
  // The brackets alone nest one level deeper than the limit, and the object they are placed in
  // adds another.
  std::string deep;
  for (int i = 0; i < kMaxArgumentDepth + 1; ++i) deep += "[";
  for (int i = 0; i < kMaxArgumentDepth + 1; ++i) deep += "]";
  // `answer` is what follows the label in Arrivals, so a rejection starts with "! ". `written` is
  // the complete list of ids expected in the file.
  struct Case {
    const char* name;
    const char* command;
    std::string args;
    std::string answer;
    std::vector<std::string> written;
  };
  const std::vector<Case> cases{
      {"admitted", "write_organization", R"({"id":"ok","extra":[1,2]})", "null", {"ok"}},
      {"empty arguments", "echo", R"({"text":""})", R"("")", {}},
      {"not JSON", "write_organization", R"({"id":)", "! " + std::string(kArgumentsNotJson), {}},
      {"not JSON, needing no book", "echo", "teks", "! " + std::string(kArgumentsNotJson), {}},
      {"nested too deeply", "write_organization", R"({"id":"x","d":)" + deep + "}",
       "! Argumen bersarang terlalu dalam: lebih dari 256 tingkat.", {}},
      {"an argument of the wrong type", "write_organization", R"({"id":7})",
       "! invalid args `id` for command `write_organization`: invalid type: integer `7`, expected a string", {}},
      {"refused by the admission", "write_organization", R"({"id":"refused"})", "! Ditolak.", {}},
      {"the admission failing", "write_organization", R"({"id":"fault"})", "! Pemeriksaan gagal.", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new book for each case, so that rows, or a fault, from one case cannot affect the next.
    WindowBook book;
    Arrivals arrivals;
    // Stays empty when the arguments cannot be read, since the admission is then never asked.
    std::optional<std::thread::id> admitted_on;
    // Compared as a string_view so that the characters count and not the pointers.
    const bool needs_book = std::string_view(c.command) != "echo";
    ASSERT_TRUE(book.dispatch(CallText{c.command, c.args}, arrivals.channel("call"),
                              [&](const CommandCall& call) -> std::optional<std::string> {
                                admitted_on = std::this_thread::get_id();
                                // echo has no id; the null value used instead equals neither word
                                // below, so the call is admitted.
                                const Json id = call.args.contains("id") ? call.args["id"] : Json();
                                // A returned text refuses the call and becomes its error, nullopt
                                // admits it, and an exception must end as a rejection with its
                                // what().
                                if (id == "refused") return "Ditolak.";
                                if (id == "fault") throw std::runtime_error("Pemeriksaan gagal.");
                                return std::nullopt;
                              }));
    EXPECT_EQ(arrivals.wait_for(1), std::vector<std::string>{"call " + c.answer});
    // Ends the work on the book's thread before the file and admitted_on are examined here.
    book.app.state().book_thread->close();
    EXPECT_EQ(organization_ids_in_file(book.app), c.written);
    if (admitted_on) {
      // Both sides are booleans: a book call must be admitted on another thread, and echo on this
      // very one.
      EXPECT_EQ(*admitted_on != std::this_thread::get_id(), needs_book);
    }
  }
}

// The path the bridge admits must be the path the body gets, whatever form
// the arguments take: the same decoder reads both.
TEST(FileArgument, NamesThePathEveryPathTakingCommandWouldUse) {
  struct Case {
    const char* name;
    const char* command;
    const char* args;
    std::optional<FileUse> use;
    const char* path;
  };
  // Records sent as arrays are read by position, so the path's place depends on the record: fourth
  // in ["o","a","b","/i.csv"], third for the balance sheet with its single date, fifth of six for
  // the pdf. With the sixth value missing there is no path at all, although "/r.pdf" is present.
  // Paths come back as written: "../b.xlsx" stays relative.
  const Case cases[] = {
      {"text argument", "read_file_text", R"({"path":"/home/u/a.csv"})", FileUse::read, "/home/u/a.csv"},
      {"bytes", "read_file_bytes", R"({"path":"../b.xlsx"})", FileUse::read, "../b.xlsx"},
      {"statement", "import_bank_statement", R"({"bankAccountId":"ba","filePath":"/m.csv"})", FileUse::read, "/m.csv"},
      {"document", "process_document_ocr", R"({"organizationId":"o","filePath":"/n.jpg"})", FileUse::read, "/n.jpg"},
      {"record", "export_trial_balance_csv",
       R"({"input":{"organization_id":"o","start_date":"a","end_date":"b","file_path":"/t.csv"}})", FileUse::write,
       "/t.csv"},
      {"record as an array", "export_income_statement_csv", R"({"input":["o","a","b","/i.csv"]})", FileUse::write,
       "/i.csv"},
      {"balance sheet", "export_balance_sheet_csv", R"({"input":["o","2025-01-31","/n.csv"]})", FileUse::write,
       "/n.csv"},
      {"cash flow", "export_cash_flow_csv",
       R"({"input":{"file_path":"/k.csv","organization_id":"o","start_date":"a","end_date":"b","x":1}})",
       FileUse::write, "/k.csv"},
      {"pdf", "export_report_pdf", R"({"input":["o","cash_flow","a","b","/r.pdf","Toko"]})", FileUse::write, "/r.pdf"},
      // No path: the command fails on the argument before its body runs.
      {"path of the wrong type", "read_file_text", R"({"path":7})", std::nullopt, ""},
      {"record missing a field", "export_report_pdf", R"({"input":["o","cash_flow","a","b","/r.pdf"]})", std::nullopt,
       ""},
      {"a command without a file", "list_accounts", R"({"organizationId":"o"})", std::nullopt, ""},
      {"an unknown command", "read_file", R"({"path":"/a"})", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = file_argument(CommandCall{c.command, parse_json(c.args), false});
    // ASSERT rather than EXPECT, because the lines below dereference both optionals.
    ASSERT_EQ(file.has_value(), c.use.has_value());
    if (!file) continue;
    EXPECT_EQ(file->use, *c.use);
    EXPECT_EQ(file->path, c.path);
  }
}

TEST(EncodeReply, ResolvesValueOrRejectsWithTheTextUnchanged) {
  int answers = 0;
  std::string resolved, rejected;
  // Makes a new Reply for each use, as one takes a single answer; all of them share the same
  // counter and strings.
  const auto recording = [&] {
    return Reply(
        [&](std::string json) {
          ++answers;
          resolved = std::move(json);
        },
        [&](std::string error) {
          ++answers;
          rejected = std::move(error);
        });
  };
  Reply reply = recording();
  encode_reply(Result<double>{3.0}, reply);
  // A whole number held in a double keeps its ".0", so 3.0 does not turn into the integer form
  // "3".
  EXPECT_EQ(resolved, "3.0");

  Reply failing = recording();
  encode_reply(
      Result<double>{Error{"UNIQUE constraint failed: accounts.organization_id, accounts.code"}},
      failing);
  EXPECT_EQ(rejected, "UNIQUE constraint failed: accounts.organization_id, accounts.code");
  // One answer for each of the two replies, so neither encoding called both callbacks.
  EXPECT_EQ(answers, 2);
}

// A reply that is a list, written from its records or from its rows, comes
// with where each item ends, for the bridge to cut it between its items;
// any other reply comes without.
TEST(EncodeReply, AListTellsWhereEachOfItsItemsEnds) {
  TestApp app;
  const std::string org = app.create_org();
  struct Case {
    const char* command;
    Json args;
    bool list;
  };
  const std::vector<Case> cases = {
      {"list_accounts", {{"organizationId", org}}, true},        // a list of records
      {"export_all_for_sync", {{"organizationId", org}}, true},  // written from its rows
      {"get_organization", Json::object(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    std::string text;
    std::vector<std::size_t> ends;
    Reply reply(Reply::ResolveItems([&](std::string json, std::vector<std::size_t> item_ends) {
                  text = std::move(json);
                  ends = std::move(item_ends);
                }),
                [](std::string error) { ADD_FAILURE() << error; });
    ASSERT_TRUE(dispatch_command(app.state(), CommandCall{c.command, c.args, false}, reply));
    const Json value = parse_json(text);
    if (!c.list) {
      EXPECT_TRUE(ends.empty());
      continue;
    }
    // With at least two items, the step over a comma is tested too.
    ASSERT_GT(value.size(), 1u);
    ASSERT_EQ(ends.size(), value.size());
    // Starts after the opening bracket. Each end is the offset just past its item, and the extra 1
    // steps over the comma. For "[10,200]" the ends are 3 and 7: the items are read from 1 and 4,
    // and begin finishes at 8, the text's length, having stepped over the closing bracket.
    std::size_t begin = 1;
    for (std::size_t i = 0; i < ends.size(); ++i) {
      EXPECT_EQ(parse_json(std::string_view(text).substr(begin, ends[i] - begin)), value[i]) << i;
      begin = ends[i] + 1;
    }
    EXPECT_EQ(begin, text.size()) << "the last item ends before the closing bracket";
  }
}

TEST(Reply, AnswersOnlyOnce) {
  int resolves = 0, rejects = 0;
  Reply reply([&](std::string) { ++resolves; }, [&](std::string) { ++rejects; });
  EXPECT_FALSE(reply.answered());
  reply.reject("first");
  // The first answer wins whatever its kind: a later value cannot replace an error, and a second
  // error is dropped as well.
  reply.resolve("null");
  reply.reject("again");
  EXPECT_TRUE(reply.answered());
  EXPECT_EQ(rejects, 1);
  EXPECT_EQ(resolves, 0);
}

}  // namespace
}  // namespace bukira::command
