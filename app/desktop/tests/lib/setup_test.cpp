#include "lib/setup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <future>
#include <vector>

#include "ai/provider.h"
#include "core/log.h"
#include "support/test_app.h"

namespace bukira::app {
namespace {

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
 public:
  void set(const char* name, const char* value) {
    remember(name);
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }

 private:
  void remember(const char* name) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Collects the log lines written while it lives.
class CapturedLog {
 public:
  CapturedLog() {
    log::set_sink([this](std::string_view target, std::string_view message) {
      lines.push_back(std::string(target) + ": " + std::string(message));
    });
  }
  ~CapturedLog() { log::set_sink(nullptr); }
  std::vector<std::string> lines;
};

TEST(NewCloudProvider, RemovesEveryTrailingSlash) {
  struct Case {
    const char* url;
    const char* base;
  } cases[] = {
      {"https://api.bukira.id", "https://api.bukira.id"},
      {"https://api.bukira.id/", "https://api.bukira.id"},
      {"https://api.bukira.id///", "https://api.bukira.id"},
      {"https://api.bukira.id/v1/", "https://api.bukira.id/v1"},
      {"https://api.bukira.id//v1", "https://api.bukira.id//v1"},
      {"///", ""},
      {"/", ""},
      {"", ""},
      {" / ", " / "},
  };
  for (const auto& c : cases) {
    auto provider = ai::new_cloud_provider(c.url);
    EXPECT_EQ(provider->base_url(), c.base) << c.url;
    EXPECT_TRUE(provider->is_remote());
    EXPECT_EQ(provider->name(), "Cloud (Bukira Server)");
  }
}

TEST(ChooseAiProvider, CloudWhenSetWithValidTextOtherwiseStub) {
  struct Case {
    const char* name;
    std::optional<std::string> value;
    bool cloud;
    const char* base;
    const char* log;
  } cases[] = {
      {"absent", std::nullopt, false, nullptr,
       "project_kestro_lib: AI Provider: Local Stub (set KESTRO_API_URL to enable cloud AI)"},
      {"empty_counts_as_set", std::string(""), true, "",
       "project_kestro_lib: AI Provider: Cloud ()"},
      {"slashes_removed_from_provider_not_log", std::string("https://api.bukira.id///"), true,
       "https://api.bukira.id",
       "project_kestro_lib: AI Provider: Cloud (https://api.bukira.id///)"},
      {"credentials_and_query_kept_out_of_log",
       std::string("https://user:secret@api.bukira.id/v1/?key=abc#frag"), true,
       "https://user:secret@api.bukira.id/v1/?key=abc#frag",
       "project_kestro_lib: AI Provider: Cloud (https://api.bukira.id/v1/)"},
      {"non_ascii_utf8_is_valid", std::string("https://bukira.id/\xc3\xa9"), true,
       "https://bukira.id/\xc3\xa9",
       "project_kestro_lib: AI Provider: Cloud (https://bukira.id/\xc3\xa9)"},
      {"invalid_utf8", std::string("https://api.bukira.id/\xff"), false, nullptr,
       "project_kestro_lib: AI Provider: Local Stub (set KESTRO_API_URL to enable cloud AI)"},
      {"truncated_sequence", std::string("https://api.bukira.id/\xc3"), false, nullptr,
       "project_kestro_lib: AI Provider: Local Stub (set KESTRO_API_URL to enable cloud AI)"},
      {"overlong_encoding", std::string("\xc0\xaf"), false, nullptr,
       "project_kestro_lib: AI Provider: Local Stub (set KESTRO_API_URL to enable cloud AI)"},
      {"surrogate", std::string("\xed\xa0\x80"), false, nullptr,
       "project_kestro_lib: AI Provider: Local Stub (set KESTRO_API_URL to enable cloud AI)"},
  };
  for (const auto& c : cases) {
    CapturedLog log;
    auto provider = choose_ai_provider(c.value);
    ASSERT_TRUE(provider) << c.name;
    EXPECT_EQ(provider->is_remote(), c.cloud) << c.name;
    if (c.cloud) {
      EXPECT_EQ(provider->name(), "Cloud (Bukira Server)");
      EXPECT_EQ(static_cast<ai::CloudProvider&>(*provider).base_url(), c.base) << c.name;
    } else {
      EXPECT_EQ(provider->name(), "Lokal (Offline)");
    }
    EXPECT_EQ(log.lines, std::vector<std::string>{c.log}) << c.name;
  }
}

TEST(RedactUrl, DropsUserPasswordQueryAndFragment) {
  struct Case {
    const char* url;
    const char* shown;
  } cases[] = {
      {"https://api.bukira.id", "https://api.bukira.id"},
      {"https://user:pass@api.bukira.id/v1", "https://api.bukira.id/v1"},
      {"https://user@api.bukira.id", "https://api.bukira.id"},
      {"https://api.bukira.id/v1?token=secret&x=1", "https://api.bukira.id/v1"},
      {"https://api.bukira.id#section", "https://api.bukira.id"},
      {"https://u:p@host:8443/a/b?c#d", "https://host:8443/a/b"},
      {"https://api.bukira.id/users/@me", "https://api.bukira.id/users/@me"},
      {"user:pass@host/path", "host/path"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(redact_url(c.url), c.shown) << c.url;
}

TEST(AppDataDir, XdgDataHomeThenHome) {
  struct Case {
    const char* name;
    const char* xdg;
    const char* home;
    const char* dir;  // nullptr: failure
  } cases[] = {
      {"xdg_set", "/srv/data", "/home/budi", "/srv/data/com.bukira.app"},
      {"xdg_unset", nullptr, "/home/budi", "/home/budi/.local/share/com.bukira.app"},
      {"xdg_empty", "", "/home/budi", "/home/budi/.local/share/com.bukira.app"},
      {"xdg_relative_ignored", "relative/data", "/home/budi",
       "/home/budi/.local/share/com.bukira.app"},
      {"xdg_without_home", "/srv/data", nullptr, "/srv/data/com.bukira.app"},
      {"neither", nullptr, nullptr, nullptr},
      {"home_empty", nullptr, "", nullptr},
  };
  for (const auto& c : cases) {
    ScopedEnv env;
    env.set("XDG_DATA_HOME", c.xdg);
    env.set("HOME", c.home);
    auto dir = app_data_dir();
    if (c.dir) {
      ASSERT_TRUE(dir) << c.name << ": " << dir.error().message;
      EXPECT_EQ(dir->string(), c.dir) << c.name;
    } else {
      ASSERT_FALSE(dir) << c.name;
      EXPECT_TRUE(dir.error().message.starts_with("failed to get app data dir"))
          << dir.error().message;
    }
  }
}

TEST(SetupState, OpensTheDatabaseAndChoosesTheProvider) {
  const auto root = testing::make_temp_dir();
  {
    ScopedEnv env;
    env.set("KESTRO_API_URL", "https://api.bukira.id/");
    command::AppState state;
    const auto data_dir = root / "share" / "com.bukira.app";
    auto ready = setup_state(state, data_dir);
    ASSERT_TRUE(ready) << ready.error().message;
    ASSERT_TRUE(state.db);
    ASSERT_TRUE(state.ai && state.ai->provider);
    EXPECT_TRUE(state.ai->provider->is_remote());
    EXPECT_EQ(static_cast<ai::CloudProvider&>(*state.ai->provider).base_url(),
              "https://api.bukira.id");
    EXPECT_TRUE(state.spawn);
    EXPECT_TRUE(state.book_thread) << "without it the book's calls run on the window's thread";
    EXPECT_TRUE(std::filesystem::is_regular_file(data_dir / "project_kestro.db"));
  }
  {
    ScopedEnv env;
    env.set("KESTRO_API_URL", nullptr);
    command::AppState state;
    ASSERT_TRUE(setup_state(state, root / "share" / "com.bukira.app"));
    EXPECT_FALSE(state.ai->provider->is_remote());
  }
  std::filesystem::remove_all(root);
}

TEST(SetupState, DatabaseFailureStopsWithTheStartUpMessage) {
  const auto root = testing::make_temp_dir();
  { std::ofstream(root / "project_kestro.db") << std::string(4096, 'x'); }
  command::AppState state;
  auto ready = setup_state(state, root);
  ASSERT_FALSE(ready);
  EXPECT_EQ(ready.error().message, "failed to initialize database: file is not a database");
  EXPECT_FALSE(state.db);

  std::ofstream(root / "com.bukira.app") << "a file";
  auto on_file = setup_state(state, root / "com.bukira.app");
  ASSERT_FALSE(on_file);
  EXPECT_TRUE(on_file.error().message.starts_with("failed to initialize database: "))
      << on_file.error().message;
  EXPECT_GT(on_file.error().message.size(), std::string("failed to initialize database: ").size());
  std::filesystem::remove_all(root);
}

// The organisations' ids in a copy of the database file alone, in a folder
// of its own, as an owner's backup copy holds them.
std::vector<std::string> organizations_in_copy_of(const std::filesystem::path& data_dir) {
  const auto copy = testing::make_temp_dir();
  std::filesystem::copy_file(data_dir / "project_kestro.db", copy / "project_kestro.db");
  auto ids = [&]() -> Result<std::vector<std::string>> {
    BUKIRA_TRY_ASSIGN(auto conn, db::Connection::open(copy / "project_kestro.db"));
    BUKIRA_TRY_ASSIGN(auto rows, conn.query("SELECT id FROM organizations ORDER BY id"));
    return db::collect_rows<std::string>(rows, [](const db::Statement& row) { return row.text(0); });
  }();
  std::filesystem::remove_all(copy);
  EXPECT_TRUE(ids) << ids.error().message;
  return ids ? *ids : std::vector<std::string>{};
}

Result<void> write_organization(db::Connection& conn, const std::string& id) {
  BUKIRA_TRY(conn.execute(
      "INSERT INTO organizations (id, name, business_type, created_at, updated_at) VALUES (?1, 'Toko', 'jasa', 't', 't')",
      id));
  return {};
}

// What the end of the application leaves: the book's own file holding
// every commit, without its log and index. A call under way ends with its
// commit when it ends within the bound, and is cut short past it, its
// transaction rolled back; the calls not begun never run.
TEST(CloseState, LeavesEveryCommitInTheBooksOneFile) {
  struct Case {
    const char* name;
    std::chrono::milliseconds limit;
    // The call under way: after writing "under-way" in its transaction, a
    // statement that ends at once, or one that would run for hours.
    const char* then;
    std::vector<std::string> kept;
  } cases[] = {
      {"the call under way ends within the bound", std::chrono::seconds(60), "SELECT 1",
       {"committed", "under-way"}},
      {"the call under way is cut short past the bound", std::chrono::milliseconds(100),
       "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1000000000000) SELECT count(*) FROM n",
       {"committed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto data_dir = testing::make_temp_dir() / "com.bukira.app";
    command::AppState state;
    ASSERT_TRUE(setup_state(state, data_dir));
    {
      auto db = state.db->lock();
      ASSERT_TRUE(db);
      ASSERT_TRUE(write_organization(db->conn(), "committed"));
    }
    ASSERT_TRUE(std::filesystem::exists(data_dir / "project_kestro.db-wal"));

    // The call under way has begun, and goes on only once closing has begun.
    std::promise<void> began;
    std::promise<void> closing;
    std::promise<Result<void>> under_way;
    ASSERT_TRUE(state.book_thread->post([&] {
      under_way.set_value([&]() -> Result<void> {
        BUKIRA_TRY_ASSIGN(auto db, state.db->lock());
        BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(db.conn()));
        BUKIRA_TRY(write_organization(db.conn(), "under-way"));
        began.set_value();
        closing.get_future().wait();
        BUKIRA_TRY_ASSIGN(auto stmt, db.conn().prepare(c.then));
        BUKIRA_TRY(stmt.run());
        return tx.commit();
      }());
    }));
    bool queued_ran = false;
    ASSERT_TRUE(state.book_thread->post([&] { queued_ran = true; }));
    began.get_future().wait();
    std::thread opener([&] {
      while (state.book_thread->post([] {})) std::this_thread::yield();
      closing.set_value();
    });

    auto closed = close_state(state, c.limit);
    opener.join();
    ASSERT_TRUE(closed) << closed.error().message;
    const bool cut_short = c.kept.size() == 1;
    auto outcome = under_way.get_future().get();
    EXPECT_EQ(static_cast<bool>(outcome), !cut_short);
    if (cut_short && !outcome) {
      EXPECT_EQ(outcome.error().message, "interrupted");
    }
    EXPECT_FALSE(queued_ran);
    EXPECT_FALSE(state.book_thread->post([] {}));
    auto late = state.db->lock();
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().message, db::kBookClosed);
    EXPECT_TRUE(close_state(state)) << "a second close does nothing";

    EXPECT_FALSE(std::filesystem::exists(data_dir / "project_kestro.db-wal"));
    EXPECT_FALSE(std::filesystem::exists(data_dir / "project_kestro.db-shm"));
    EXPECT_EQ(organizations_in_copy_of(data_dir), c.kept);
    std::filesystem::remove_all(data_dir.parent_path());
  }
}

// The books a call changed after the end began reach the cloud only whole:
// the organisation is named once a row changed past the mark, by a call
// that had not let the book go when the mark was read too; nothing is named
// while no row changed, nor once the book is closed.
TEST(OrganizationChangedSince, NamesTheBooksWrittenPastTheMark) {
  const auto data_dir = testing::make_temp_dir() / "com.bukira.app";
  command::AppState state;
  ASSERT_TRUE(setup_state(state, data_dir));
  {
    auto db = state.db->lock();
    ASSERT_TRUE(db);
    ASSERT_TRUE(write_organization(db->conn(), "toko"));
  }
  const int64_t at_end = state.db->changed_rows();
  EXPECT_EQ(organization_changed_since(state, at_end), std::nullopt) << "nothing written since";
  {
    auto db = state.db->lock();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->conn().execute("UPDATE organizations SET name = 'Toko Baru' WHERE id = 'toko'"));
    EXPECT_EQ(state.db->changed_rows(), at_end) << "a holder's rows count once it lets the book go";
  }
  end_book_calls(state);
  EXPECT_EQ(organization_changed_since(state, at_end), std::optional<std::string>("toko"));
  ASSERT_TRUE(close_state(state));
  EXPECT_EQ(organization_changed_since(state, at_end), std::nullopt);
  std::filesystem::remove_all(data_dir.parent_path());
}

}  // namespace
}  // namespace bukira::app
