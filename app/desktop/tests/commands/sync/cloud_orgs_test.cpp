/*
 * Checks how a user's organisations are fetched from the cloud service and turned into a list or
 * an error text. The tests enter at three depths: the whole command through the application, which
 * takes the address from its cloud state; the fetch with an address and limits given directly; and
 * the reader alone on a body of text. Where HTTP is involved, a local stub plays the service and
 * records the requests. Failures are told apart by how their text begins: "Network error" when no
 * answer came, "Server returned" for a status outside success, "Parse error" for a body that
 * cannot be used.
 */
#include "commands/sync/cloud_orgs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/cloud_config.h"
#include "reply/json.h"
#include "shell/http_stub.h"
#include "support/gzip.h"
#include "support/test_app.h"

namespace bukira::commands {
namespace {

using testing::HttpStub;
using testing::StubRequest;
using testing::StubResponse;
using testing::TestApp;

// Covers only the three parts that most replies need. Tests that need headers, a cut body or a
// slow one set those on the returned value before handing it to the stub.
StubResponse answer(int status, std::string reason, std::string body) {
  return StubResponse{status, std::move(reason), std::move(body)};
}

// Each test points its own application at its own stand-in service.
class FetchCloudOrgs : public ::testing::Test {
 protected:
  // Googletest builds a new fixture for each test, so a base_url set in one test never reaches the
  // next. Tests that call fetch_cloud_orgs_from pass the address themselves and leave this
  // application alone.
  TestApp app_;
};

// The reply has its members out of order, an extra role and white space around the array. The
// result is compared as exact text, so it pins the member order and the dropping of role as well
// as the values.
TEST_F(FetchCloudOrgs, ListsOrganisationsInServiceOrderWithFieldsInDeclaredOrder) {
  HttpStub cloud([](const StubRequest&) {
    return answer(200, "OK",
                  "\n\t [{\"business_type\":\"retail\",\"name\":\"Toko A\",\"id\":\"o-1\",\"role\":\"owner\"},"
                  " {\"id\":\"o-2\",\"name\":\"Warung B\",\"business_type\":\"fnb\"}] \r\n");
  });
  // The slash added here must not double up with the path: the request is expected at /org/me, not
  // //org/me.
  app_.state().cloud.base_url = cloud.base_url() + "/";

  auto outcome = app_.call("fetch_cloud_orgs", {{"token", "tok-123"}});

  ASSERT_TRUE(outcome.ok) << outcome.text;
  EXPECT_EQ(outcome.text, R"([{"id":"o-1","name":"Toko A","business_type":"retail"},)"
                          R"({"id":"o-2","name":"Warung B","business_type":"fnb"}])");
  auto requests = cloud.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/org/me");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer tok-123");
  EXPECT_TRUE(requests[0].body.empty());
}

TEST_F(FetchCloudOrgs, EmptyArrayIsAnEmptyList) {
  HttpStub cloud([](const StubRequest&) { return answer(200, "OK", "[]"); });
  app_.state().cloud.base_url = cloud.base_url();
  auto outcome = app_.call("fetch_cloud_orgs", {{"token", "t"}});
  ASSERT_TRUE(outcome.ok) << outcome.text;
  EXPECT_EQ(outcome.text, "[]");
}

// An empty token is not refused on this side. The header still goes out, with the scheme and its
// space but nothing after them, and the service is left to judge it.
TEST_F(FetchCloudOrgs, EmptyTokenIsSentAsBareBearer) {
  HttpStub cloud([](const StubRequest&) { return answer(200, "OK", "[]"); });
  ASSERT_TRUE(fetch_cloud_orgs_from(cloud.base_url(), ""));
  ASSERT_EQ(cloud.requests().size(), 1u);
  EXPECT_TRUE(cloud.requests()[0].has_header("Authorization"));
  EXPECT_EQ(cloud.requests()[0].header("Authorization"), "Bearer ");
}

// The stub sends "Whatever" as its reason each time, yet the expected texts carry the standard
// one, so the reason comes from the status number and not from the reply. A 302 is reported like
// any other failure, and 599, which has no standard reason, gets a placeholder.
TEST_F(FetchCloudOrgs, StatusOutsideSuccessRangeNamesStatusAndReason) {
  struct Case {
    int status;
    std::string expected;
  };
  for (const auto& c : std::vector<Case>{{401, "Server returned 401 Unauthorized"},
                                         {500, "Server returned 500 Internal Server Error"},
                                         {302, "Server returned 302 Found"},
                                         {599, "Server returned 599 <unknown status code>"}}) {
    // The body is a valid list, and still not read.
    HttpStub cloud([&](const StubRequest&) { return answer(c.status, "Whatever", "[]"); });
    EXPECT_EQ(fetch_cloud_orgs_from(cloud.base_url(), "t").error().message, c.expected) << c.status;
  }
}

// One bad element fails the whole call: in the second case the first organisation is complete and
// is still not returned. A 204 counts as success, so its empty body reaches the parser and fails
// there, not as a status error.
TEST_F(FetchCloudOrgs, MalformedRepliesFailWholeCallWithParseError) {
  struct Case {
    std::string name;
    int status;
    std::string body;
  };
  const std::vector<Case> cases{
      {"object wrapping the list", 200, R"({"organizations":[{"id":"a","name":"b","business_type":"c"}]})"},
      {"element without business_type", 200, R"([{"id":"a","name":"b","business_type":"c"},{"id":"x","name":"y"}])"},
      {"name null", 200, R"([{"id":"a","name":null,"business_type":"c"}])"},
      {"id a number", 200, R"([{"id":7,"name":"b","business_type":"c"}])"},
      {"element not an object", 200, R"(["a"])"},
      {"text after the array", 200, R"([] x)"},
      {"not JSON at all", 200, "<html>"},
      {"204 with an empty body", 204, ""},
  };
  for (const auto& c : cases) {
    HttpStub cloud([&](const StubRequest&) { return answer(c.status, "OK", c.body); });
    auto result = fetch_cloud_orgs_from(cloud.base_url(), "t");
    ASSERT_FALSE(result) << c.name;
    EXPECT_TRUE(result.error().message.starts_with("Parse error: ")) << c.name << ": " << result.error().message;
    // The prefix alone would not tell anyone what went wrong, so some detail has to follow it. Its
    // wording is pinned in the ReadCloudOrgs tests below.
    EXPECT_GT(result.error().message.size(), std::string("Parse error: ").size()) << c.name;
  }
}

// The list is read by the argument decoder: the texts after "Parse error: "
// are its own, with the element that failed. Members may come in any order,
// others are ignored, and an organisation is an object, never an array.
TEST(ReadCloudOrgs, ReadsTheListThroughTheArgumentDecoder) {
  struct Case {
    const char* name;
    std::string body;
    std::string refusal;  // empty: the list reads
  };
  // Elements are counted from zero, so "element 1" is the second organisation. In the
  // repeated-member case the id 7 would be refused as a number, but the later "o-1" has replaced
  // it by the time types are checked. The last case opens 300 arrays against a limit of 256.
  const std::vector<Case> cases{
      {"members in any order, others ignored",
       R"([{"role":{"x":[1,2]},"business_type":"jasa","id":"o-1","name":"Toko A"}])", ""},
      {"a later member of a name replaces the earlier",
       R"([{"id":7,"name":"Toko A","business_type":"jasa","id":"o-1"}])", ""},
      {"an object wrapping the list", R"({"organizations":[]})",
       "Parse error: invalid type: map, expected a sequence"},
      {"business_type missing", R"([{"id":"o-1","name":"A","business_type":"jasa"},{"id":"o-2","name":"B"}])",
       "Parse error: element 1: missing field `business_type`"},
      {"name null", R"([{"id":"o-1","name":null,"business_type":"jasa"}])",
       "Parse error: element 0: invalid type: null, expected a string"},
      {"id a number", R"([{"id":7,"name":"A","business_type":"jasa"}])",
       "Parse error: element 0: invalid type: integer `7`, expected a string"},
      {"an organisation as an array", R"([["o-1","A","jasa"]])",
       "Parse error: element 0: invalid type: sequence, expected struct CloudOrg"},
      {"an element a text", R"(["o-1"])", "Parse error: element 0: invalid type: string \"o-1\", expected struct CloudOrg"},
      {"nested past the limit", std::string(300, '[') + std::string(300, ']'),
       "Parse error: jawaban server bersarang lebih dari 256 tingkat"},
  };
  for (const auto& c : cases) {
    auto read = read_cloud_orgs(c.body);
    if (c.refusal.empty()) {
      ASSERT_TRUE(read) << c.name << ": " << read.error().message;
      ASSERT_EQ(read->size(), 1u) << c.name;
      EXPECT_EQ((*read)[0].id, "o-1") << c.name;
      EXPECT_EQ((*read)[0].name, "Toko A") << c.name;
      EXPECT_EQ((*read)[0].business_type, "jasa") << c.name;
    } else {
      ASSERT_FALSE(read) << c.name;
      EXPECT_EQ(read.error().message, c.refusal) << c.name;
    }
  }
}

// A number beyond a double escaped the reader as the library's exception, so
// the call failed with the library's own text instead of a parse error.
TEST(ReadCloudOrgs, NumberBeyondADoubleIsAParseError) {
  // The number sits in a member the list ignores, and the read fails all the same: the whole text
  // has to parse before members are picked out. A double ends near 1.8e308, far below 1e999.
  auto read = read_cloud_orgs(R"([{"id":"o","name":"A","business_type":"jasa","members":1e999}])");
  ASSERT_FALSE(read);
  EXPECT_TRUE(read.error().message.starts_with("Parse error: number overflow")) << read.error().message;
}

TEST_F(FetchCloudOrgs, BodyCutShortIsParseError) {
  HttpStub cloud([](const StubRequest&) {
    StubResponse r = answer(200, "OK", "[{\"id\":\"a\"");
    // The text sent is unfinished JSON as well, so the test asks only for the prefix and not for
    // which of the two was noticed.
    r.cut_body = true;
    return r;
  });
  auto result = fetch_cloud_orgs_from(cloud.base_url(), "t");
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().message.starts_with("Parse error: ")) << result.error().message;
}

// A reply that would fill memory or hold the call for ever is refused at the
// call's limits, in the user's words after the failure's usual prefix.
TEST_F(FetchCloudOrgs, RepliesPastTheCapOrTheDeadlineAreRefused) {
  using namespace std::chrono_literals;
  std::string many = "[";
  for (int i = 0; i < 2000; ++i) many += R"({"id":"o","name":"Toko","business_type":"dagang"},)";
  // Turns the comma after the last element into the closing bracket. Each element takes 50 bytes,
  // so the list comes to 100,001 bytes, past the 65,536 allowed below.
  many.back() = ']';
  // Compressed before the clock runs: on a busy machine compressing 8 MB
  // takes longer than the client's deadline.
  const std::string expanding = testing::gzip("[" + std::string(8 << 20, ' ') + "]");
  struct Case {
    std::string name;
    std::function<StubResponse()> reply;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"a list larger than the cap", [&] { return answer(200, "OK", many); },
       "Parse error: jawaban server melebihi batas 64 KB"},
      {"a small gzip reply that expands past the cap",
       [&] {
         // Compressed, the body is far below the cap, so this case passes only if the cap counts
         // the bytes after expansion. The header is what tells the client to expand them.
         StubResponse r = answer(200, "OK", expanding);
         r.headers = {{"Content-Encoding", "gzip"}};
         return r;
       },
       "Parse error: jawaban server melebihi batas 64 KB"},
      {"a reply trickled past the deadline",
       [] {
         // At 62 bytes the body is nowhere near the cap, which leaves the deadline as the only
         // limit that can refuse it. The answer has begun by then, hence "Parse error", unlike the
         // next case, where nothing arrives in time.
         StubResponse r = answer(200, "OK", "[" + std::string(60, ' ') + "]");
         r.trickle = 100ms;
         return r;
       },
       "Parse error: jawaban server tidak selesai dalam 2 detik"},
      {"no answer before the deadline",
       [] {
         std::this_thread::sleep_for(3s);
         return answer(200, "OK", "[]");
       },
       "Network error: jawaban server tidak selesai dalam 2 detik"},
  };
  // A copy of the cloud limits with only the cap and the deadline tightened, so the cases stay
  // small and quick. The expected texts name both values, 64 KB and 2 detik, and must change with
  // them.
  net::HttpLimits limits = net::kCloudLimits;
  limits.max_body_bytes = 64 << 10;
  limits.deadline = 2s;
  for (const auto& c : cases) {
    HttpStub cloud([&](const StubRequest&) { return c.reply(); });
    auto result = fetch_cloud_orgs_from(cloud.base_url(), "t", limits);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().message, c.expected) << c.name;
  }
}

// The list once shared the cap sized for a whole-book pull, so a list of
// hundreds of megabytes was read whole. It has a cap of its own now: a list
// far larger than any user keeps still arrives, one past a megabyte is
// refused as it arrives.
TEST_F(FetchCloudOrgs, AListIsCappedForWhatAListHoldsNotForAWholeBook) {
  // Needs a count of at least one: with none, the last step would overwrite the opening bracket.
  // Adding i to a twelve-digit number keeps the ids equally long, so an element takes about 110
  // bytes.
  auto list_of = [](int count) {
    std::string list = "[";
    for (int i = 0; i < count; ++i)
      list += R"({"id":"5f0c8a3e-6a1b-4c2d-9e7f-)" + std::to_string(100000000000 + i) +
              R"(","name":"Toko Sumber Rejeki )" + std::to_string(i) + R"(","business_type":"perdagangan"},)";
    list.back() = ']';
    return list;
  };
  const std::string thousands = list_of(2000);
  const std::string too_many = list_of(12000);
  // These two guard the test itself. The lists come to about 217 KB and 1.3 MB; if the element
  // text changed and both fell on one side of a megabyte, the checks below would no longer show
  // where the cap lies.
  ASSERT_LT(thousands.size(), size_t{1} << 20);
  ASSERT_GT(too_many.size(), size_t{1} << 20);
  // One stub serves both calls and picks the list by the token, so the command runs with its own
  // default limits against the same address.
  HttpStub cloud([&](const StubRequest& request) {
    return answer(200, "OK", request.header("Authorization") == "Bearer many" ? too_many : thousands);
  });
  app_.state().cloud.base_url = cloud.base_url();

  auto listed = app_.call("fetch_cloud_orgs", {{"token", "some"}});
  ASSERT_TRUE(listed.ok) << listed.text;
  EXPECT_EQ(command::parse_json(listed.text).size(), 2000u);

  auto refused = app_.call("fetch_cloud_orgs", {{"token", "many"}});
  ASSERT_FALSE(refused.ok);
  EXPECT_EQ(refused.text, "Parse error: jawaban server melebihi batas 1 MB");
}

TEST_F(FetchCloudOrgs, UnreachableOrUnconfiguredServiceIsNetworkError) {
  // Only the prefix is compared, here and for the empty address below, because the rest of the
  // text may differ between systems.
  app_.state().cloud.base_url = HttpStub::unreachable_url();
  auto refused = app_.call("fetch_cloud_orgs", {{"token", "t"}});
  ASSERT_FALSE(refused.ok);
  EXPECT_TRUE(refused.text.starts_with("Network error: ")) << refused.text;

  app_.state().cloud.base_url = "";
  auto unconfigured = app_.call("fetch_cloud_orgs", {{"token", "t"}});
  ASSERT_FALSE(unconfigured.ok);
  EXPECT_TRUE(unconfigured.text.starts_with("Network error: ")) << unconfigured.text;
}

TEST_F(FetchCloudOrgs, TokenWithLineBreakFailsBeforeAnythingIsSent) {
  HttpStub cloud([](const StubRequest&) { return answer(200, "OK", "[]"); });
  app_.state().cloud.base_url = cloud.base_url();
  // A carriage return and line feed end a header line in HTTP, so this token, sent as it stands,
  // would add X-Injected as a header of its own. The error alone is not enough: the stub must also
  // have seen no request.
  auto outcome = app_.call("fetch_cloud_orgs", {{"token", "abc\r\nX-Injected: 1"}});
  ASSERT_FALSE(outcome.ok);
  EXPECT_TRUE(outcome.text.starts_with("Network error: ")) << outcome.text;
  EXPECT_TRUE(cloud.requests().empty());
}

// No service is set up here, since both calls fail while the arguments are read. A missing token
// and one of the wrong type share the opening of the message and differ in the reason after it.
TEST_F(FetchCloudOrgs, TokenIsReadByCommandLayerRules) {
  EXPECT_EQ(app_.call("fetch_cloud_orgs", command::Json::object()).text,
            "invalid args `token` for command `fetch_cloud_orgs`: command fetch_cloud_orgs missing required key token");
  EXPECT_EQ(app_.call("fetch_cloud_orgs", {{"token", 5}}).text,
            "invalid args `token` for command `fetch_cloud_orgs`: invalid type: integer `5`, expected a string");
}

}  // namespace
}  // namespace bukira::commands
