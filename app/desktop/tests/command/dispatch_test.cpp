#include "command/dispatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "db/database.h"
#include "support/test_app.h"

namespace bukira::command {
namespace {

using testing::TestApp;

int g_body_runs = 0;

Result<Nothing> count_runs(db::DbState&, std::string) {
  ++g_body_runs;
  return Nothing{};
}

// Writes an organisation inside a transaction, then fails abnormally.
Result<Nothing> throw_inside_transaction(db::DbState& state, std::string id) {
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
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  BUKIRA_TRY(
      db.conn().execute("INSERT INTO organizations (id, name, business_type, created_at, "
                        "updated_at) VALUES (?1, 'X', 'jasa', 't', 't')",
                        id));
  throw 42;  // not even a std::exception
}

Result<Nothing> throw_without_lock(db::DbState&) {
  throw std::logic_error("fault before the lock");
}

constexpr std::array kTestTable{
    command<&count_runs, "count_runs", "id">(),
    command<&throw_inside_transaction, "throw_inside_transaction", "id">(),
    command<&throw_after_commit, "throw_after_commit", "id">(),
    command<&throw_without_lock, "throw_without_lock">(),
};

struct Answers {
  int resolves = 0;
  int rejects = 0;
  std::string text;
};

Reply counting(Answers& a) {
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
  const char* names[] = {"List_accounts", "LIST_ACCOUNTS",  "list_accounts ",  " list_accounts",
                         "list_account",  "list_accountsx", "list_accounts\n", "",
                         "list-accounts", "count_runs"};
  for (const char* name : names) {
    Answers a;
    EXPECT_FALSE(dispatch_command(app.state(), CommandCall{name, {{"organizationId", "o"}}, false},
                                  counting(a)))
        << name;
    EXPECT_EQ(a.resolves + a.rejects, 0) << "an unmatched call is left to the bridge: " << name;
    EXPECT_EQ(app.call(name, Json{{"organizationId", "o"}}).text,
              "Command " + std::string(name) + " not found");
  }
}

TEST(DispatchCommand, TestTableNotFoundAndArgumentFailureSkipsTheBody) {
  TestApp app;
  g_body_runs = 0;
  Answers a;
  EXPECT_FALSE(dispatch_command(kTestTable, app.state(),
                                CommandCall{"Count_runs", {{"id", "x"}}, false}, counting(a)));
  EXPECT_FALSE(dispatch_command(kTestTable, app.state(), CommandCall{"list_accounts", {}, false},
                                counting(a)));
  EXPECT_EQ(a.resolves + a.rejects, 0);

  EXPECT_TRUE(dispatch_command(kTestTable, app.state(),
                               CommandCall{"count_runs", {{"id", 1}}, false}, counting(a)));
  EXPECT_EQ(a.rejects, 1);
  EXPECT_EQ(
      a.text,
      "invalid args `id` for command `count_runs`: invalid type: integer `1`, expected a string");
  EXPECT_EQ(g_body_runs, 0);

  EXPECT_TRUE(dispatch_command(kTestTable, app.state(),
                               CommandCall{"count_runs", {{"id", "x"}}, false}, counting(a)));
  EXPECT_EQ(a.resolves, 1);
  EXPECT_EQ(a.text, "null");
  EXPECT_EQ(g_body_runs, 1);
}

TEST(DispatchCommand, BodyThrowingInsideTransactionRepliesOnceRollsBackAndPoisons) {
  TestApp app;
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
  EXPECT_EQ(a.rejects, 1);
  EXPECT_EQ(a.resolves, 0);
  EXPECT_EQ(a.text, "fault before the lock");
}

TEST(DispatchCommand, SuccessfulCommandsAnswerOnceWithCompactJson) {
  TestApp app;
  Answers a;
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
  EXPECT_EQ(c.text, "[]");
}

// Large arguments are freed on a task of their own once the call is
// answered, after a refusal or an abnormal end as much as after a reply;
// ordinary ones are freed at once.
TEST(DispatchCommand, LargeArgumentsAreFreedOnATaskAfterTheAnswer) {
  TestApp app;
  std::vector<std::function<void()>> tasks;
  app.state().spawn = [&tasks](std::function<void()> task) { tasks.push_back(std::move(task)); };
  Json rows = Json::array();
  for (int i = 0; i < 20000; ++i) rows.push_back({{"n", i}});
  struct Case {
    const char* name;
    const char* command;
    Json args;
    size_t tasks;
  };
  const std::vector<Case> cases{
      {"ordinary", "count_runs", {{"id", "x"}, {"rows", Json::array({1, 2, 3})}}, 0},
      {"large, answered", "count_runs", {{"id", "x"}, {"rows", rows}}, 1},
      {"large, refused", "count_runs", {{"id", 7}, {"rows", rows}}, 1},
      {"large, ended abnormally", "throw_inside_transaction", {{"id", "o-1"}, {"rows", rows}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tasks.clear();
    Answers a;
    EXPECT_TRUE(dispatch_command(kTestTable, app.state(), CommandCall{c.command, c.args, false}, counting(a)));
    EXPECT_EQ(a.resolves + a.rejects, 1);
    ASSERT_EQ(tasks.size(), c.tasks);
    for (auto& task : tasks) task();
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
    ASSERT_EQ(file.has_value(), c.use.has_value());
    if (!file) continue;
    EXPECT_EQ(file->use, *c.use);
    EXPECT_EQ(file->path, c.path);
  }
}

TEST(EncodeReply, ResolvesValueOrRejectsWithTheTextUnchanged) {
  int answers = 0;
  std::string resolved, rejected;
  Reply reply(
      [&](std::string json) {
        ++answers;
        resolved = std::move(json);
      },
      [&](std::string error) {
        ++answers;
        rejected = std::move(error);
      });
  encode_reply(Result<double>{3.0}, reply);
  EXPECT_EQ(resolved, "3.0");

  Reply failing(
      [&](std::string json) {
        ++answers;
        resolved = std::move(json);
      },
      [&](std::string error) {
        ++answers;
        rejected = std::move(error);
      });
  encode_reply(
      Result<double>{Error{"UNIQUE constraint failed: accounts.organization_id, accounts.code"}},
      failing);
  EXPECT_EQ(rejected, "UNIQUE constraint failed: accounts.organization_id, accounts.code");
  EXPECT_EQ(answers, 2);
}

TEST(Reply, AnswersOnlyOnce) {
  int resolves = 0, rejects = 0;
  Reply reply([&](std::string) { ++resolves; }, [&](std::string) { ++rejects; });
  EXPECT_FALSE(reply.answered());
  reply.reject("first");
  reply.resolve("null");
  reply.reject("again");
  EXPECT_TRUE(reply.answered());
  EXPECT_EQ(rejects, 1);
  EXPECT_EQ(resolves, 0);
}

}  // namespace
}  // namespace bukira::command
