// A reset of all data leaves nothing of what it deleted in the book's files,
// read while the book is still open: neither the file nor its write-ahead
// log holds the e-mail, phone or name of a contact it wiped, nor of one
// deleted before it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/clock.h"
#include "reply/json.h"
#include "support/test_app.h"

namespace bukira {
namespace {

using command::Json;
using testing::TestApp;

std::string bytes_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t occurrences(const std::string& bytes, const std::string& text) {
  size_t count = 0;
  for (size_t at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1)) ++count;
  return count;
}

TEST(ResetAllData, LeavesNoDeletedContactInTheBookOrItsLog) {
  struct Person {
    const char* name;
    const char* email;
    const char* phone;
  };
  const Person wiped{"Rahmat Wijayakusuma", "rahmat.wk@contoh.id", "081299887766"};
  const Person deleted{"Sulastri Mangunharjo", "sulastri.m@contoh.id", "081377665544"};

  TestApp app{parse_utc("2026-03-05T08:00:00")};
  const std::string org = app.create_org();
  std::string deleted_id;
  for (const Person* p : {&wiped, &deleted}) {
    deleted_id = app.ok("create_contact", {{"input",
                                            {{"organization_id", org},
                                             {"name", p->name},
                                             {"contact_type", "customer"},
                                             {"email", p->email},
                                             {"phone", p->phone},
                                             {"address", "Jl. Melati 7"}}}})["id"]
                     .get<std::string>();
  }
  // The books went to the cloud: the deletion keeps the contact for other installations.
  app.ok("export_all_for_sync", {{"organizationId", org}});
  app.ok("delete_contact", {{"contactId", deleted_id}});
  ASSERT_EQ(app.count("SELECT COUNT(*) FROM deleted_rows"), 1);
  const std::filesystem::path log = app.db_file().string() + "-wal";
  ASSERT_GT(occurrences(bytes_of(log), wiped.email), 0u) << "the log holds the contacts before the reset";

  app.ok("reset_all_data");
  const std::string files = bytes_of(app.db_file()) + bytes_of(log);
  for (const Person* p : {&wiped, &deleted}) {
    SCOPED_TRACE(p->name);
    EXPECT_EQ(occurrences(files, p->email), 0u);
    EXPECT_EQ(occurrences(files, p->phone), 0u);
    // The activity log, which a reset keeps, says who was added: only there.
    const std::string audit =
        std::string("SELECT COUNT(*) FROM audit_log WHERE description = 'Kontak: ") + p->name + "'";
    EXPECT_EQ(occurrences(files, p->name), static_cast<size_t>(app.count(audit)));
  }
  EXPECT_EQ(bytes_of(log).size(), 0u) << "the log is emptied once the reset is stored";
}

}  // namespace
}  // namespace bukira
