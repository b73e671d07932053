/*
 * Checks the readers that turn the JSON arguments of a plug-in call into a typed request or an
 * error text. A reader is given the arguments and the command name, which argument errors quote
 * back, so the tests need no router, window or network. Several tests walk a table that pairs
 * input with the expected text or verdict. fetch_reply is tested in the other direction, from an
 * HTTP response back to JSON. The tests share no changing state and can run in any order.
 */
#include "shell/plugins/plugin_args.h"

#include <gtest/gtest.h>

namespace bukira::shell {
namespace {

using command::Json;

// The expected texts below spell this name out again, so changing it means changing them as well.
constexpr const char* kMessage = "plugin:dialog|message";

TEST(MessageArgs, ReadsTheQuestionForm) {
  auto request = read_message_args(
      Json{{"message", "Hapus akun ini?"}, {"title", "Konfirmasi"}, {"kind", "warning"}, {"buttons", "YesNo"}},
      kMessage);
  ASSERT_TRUE(request) << request.error().message;
  EXPECT_EQ(request->message, "Hapus akun ini?");
  EXPECT_EQ(request->title, "Konfirmasi");
  EXPECT_EQ(request->kind, MessageKind::warning);
  EXPECT_EQ(request->buttons, MessageButtons::yes_no);

  // A null title counts as absent, whereas `true` for a title is refused in the next test. With
  // kind and buttons left out the request falls back to info and a single OK button.
  auto plain = read_message_args(Json{{"message", "Selesai"}, {"title", nullptr}}, kMessage);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->title, std::nullopt);
  EXPECT_EQ(plain->kind, MessageKind::info);
  EXPECT_EQ(plain->buttons, MessageButtons::ok);
}

TEST(MessageArgs, MalformedCallsGetTheCommandLayersTexts) {
  struct Case {
    Json args;
    std::string error;
  };
  // Whole texts are compared, so wording and order of the listed variants are fixed here. An array
  // is treated like an object without keys and gives the same error as the empty object. Variant
  // names are case-sensitive: `YesNo` is read above, `yesno` is refused.
  const std::vector<Case> cases{
      {Json::object(),
       "invalid args `message` for command `plugin:dialog|message`: command plugin:dialog|message missing required "
       "key message"},
      {Json::array(),
       "invalid args `message` for command `plugin:dialog|message`: command plugin:dialog|message missing required "
       "key message"},
      {Json{{"message", 5}},
       "invalid args `message` for command `plugin:dialog|message`: invalid type: integer `5`, expected a string"},
      {Json{{"message", "x"}, {"title", true}},
       "invalid args `title` for command `plugin:dialog|message`: invalid type: boolean `true`, expected a string"},
      {Json{{"message", "x"}, {"kind", "question"}},
       "invalid args `kind` for command `plugin:dialog|message`: unknown variant `question`, expected one of "
       "`info`, `warning`, `error`"},
      {Json{{"message", "x"}, {"buttons", "yesno"}},
       "invalid args `buttons` for command `plugin:dialog|message`: unknown variant `yesno`, expected one of `Ok`, "
       "`YesNo`, `OkCancel`"},
  };
  for (const auto& c : cases) {
    auto request = read_message_args(c.args, kMessage);
    // ASSERT, because the next line reads the error, which makes sense only for a refusal.
    ASSERT_FALSE(request) << c.args.dump();
    EXPECT_EQ(request.error().message, c.error);
  }
}

TEST(FileDialogArgs, ReadsFiltersFlagsAndProposedName) {
  auto open = read_file_dialog_args(
      FileAction::open,
      Json{{"title", "Pilih berkas"},
           {"filters", Json::array({Json{{"name", "Spreadsheet"}, {"extensions", {"xlsx", "xls", "csv"}}}})},
           {"multiple", true}},
      "plugin:dialog|open");
  ASSERT_TRUE(open) << open.error().message;
  ASSERT_EQ(open->filters.size(), 1u);
  EXPECT_EQ(open->filters[0].name, "Spreadsheet");
  EXPECT_EQ(open->filters[0].extensions, (std::vector<std::string>{"xlsx", "xls", "csv"}));
  EXPECT_TRUE(open->multiple);
  // A flag that is left out reads as false rather than as an error.
  EXPECT_FALSE(open->directory);

  // For a save dialog the proposed name is passed on as given, and absent filters mean an empty
  // list.
  auto save =
      read_file_dialog_args(FileAction::save, Json{{"defaultPath", "laporan-laba-rugi.pdf"}}, "plugin:dialog|save");
  ASSERT_TRUE(save);
  EXPECT_EQ(save->default_path, "laporan-laba-rugi.pdf");
  EXPECT_TRUE(save->filters.empty());
}

TEST(FileDialogArgs, MalformedFiltersAreRefused) {
  struct Case {
    Json args;
    std::string error;
  };
  // The error names the top-level argument even when the fault lies deeper: the integer 1 sits
  // inside the extension list of one filter, yet `filters` is reported. Text is not converted to a
  // flag, so "yes" fails where true would pass.
  const std::vector<Case> cases{
      {Json{{"filters", "csv"}},
       "invalid args `filters` for command `plugin:dialog|open`: invalid type: string \"csv\", expected a sequence"},
      {Json{{"filters", Json::array({Json{{"name", "CSV"}}})}},
       "invalid args `filters` for command `plugin:dialog|open`: missing field `extensions`"},
      {Json{{"filters", Json::array({Json{{"name", "CSV"}, {"extensions", {1}}}})}},
       "invalid args `filters` for command `plugin:dialog|open`: invalid type: integer `1`, expected a string"},
      {Json{{"multiple", "yes"}},
       "invalid args `multiple` for command `plugin:dialog|open`: invalid type: string \"yes\", expected a boolean"},
  };
  for (const auto& c : cases) {
    auto request = read_file_dialog_args(FileAction::open, c.args, "plugin:dialog|open");
    ASSERT_FALSE(request) << c.args.dump();
    EXPECT_EQ(request.error().message, c.error);
  }
}

TEST(ShellOpen, OpensOnlyWebMailAndPhoneTargets) {
  struct Case {
    std::string target;
    bool allowed;
  };
  const std::vector<Case> cases{
      {"https://bukira.id", true},
      {"http://bukira.id/tentang", true},
      {"mailto:halo@bukira.id", true},
      {"tel:+62211234", false},  // "+" is not a word character
      {"tel:0211234", true},
      {"https://x", false},  // a word character and at least one more
      {"https://xy", true},
      {"https:///etc/passwd", false},
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"javascript:alert(1)", false},
      {"HTTPS://bukira.id", false},
      {"smb://server/share", false},
      {"https://a\nb", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_openable_target(c.target), c.allowed) << c.target;
    // The reader must agree with the bare predicate on every row, so that a target refused by one
    // cannot get in through the other.
    auto read = read_shell_open_args(Json{{"path", c.target}}, "plugin:shell|open");
    EXPECT_EQ(static_cast<bool>(read), c.allowed) << c.target;
  }
}

TEST(ShellOpen, RefusesNamingAProgramAndExplainsARefusedTarget) {
  // The address alone would be accepted, as the null case below shows, so the refusal comes from
  // `with` naming a program.
  auto with = read_shell_open_args(Json{{"path", "https://bukira.id"}, {"with", "firefox"}}, "plugin:shell|open");
  ASSERT_FALSE(with);
  EXPECT_NE(with.error().message.find("program"), std::string::npos);
  EXPECT_TRUE(read_shell_open_args(Json{{"path", "https://bukira.id"}, {"with", nullptr}}, "plugin:shell|open"));

  // The text repeats the refused address and lists the accepted prefixes, so adding a prefix
  // changes this expectation too.
  auto refused = read_shell_open_args(Json{{"path", "file:///etc/passwd"}}, "plugin:shell|open");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message,
            "Alamat tidak boleh dibuka: file:///etc/passwd (hanya http://, https://, mailto: dan tel:)");
}

TEST(FetchArgs, ReadsRequestAndRefusesFramingChanges) {
  auto request = read_fetch_args(
      Json{{"url", "https://api.bukira.id/org/me"}, {"method", "POST"}, {"headers", {{"X-A", "1"}}}, {"body", "{}"}},
      "plugin:http|fetch");
  ASSERT_TRUE(request) << request.error().message;
  EXPECT_EQ(request->method, "POST");
  EXPECT_EQ(request->headers, (net::HttpHeaders{{"X-A", "1"}}));
  EXPECT_EQ(request->body, "{}");
  // The page's requests are held to the cloud calls' cap and deadline.
  EXPECT_EQ(request->limits.max_body_bytes, net::kCloudLimits.max_body_bytes);
  EXPECT_EQ(request->limits.deadline, net::kCloudLimits.deadline);

  // The arrays are spelled out because a braced {{"A", "b"}} would build the object {"A": "b"},
  // the header form already used above. "u" is accepted as a URL: whether an address is allowed is
  // not decided by this reader.
  auto pairs =
      read_fetch_args(Json{{"url", "u"}, {"headers", Json::array({Json::array({"A", "b"})})}}, "plugin:http|fetch");
  ASSERT_TRUE(pairs);
  EXPECT_EQ(pairs->method, "GET");
  EXPECT_EQ(pairs->headers, (net::HttpHeaders{{"A", "b"}}));

  // In HTTP/1.1 a line break ends a header or the request line, so a method or value carrying
  // "\r\n" could add a header of its own. Those are refused, as are a missing url, a space in a
  // header name, headers given as plain text and a value that is not text.
  for (const Json& bad :
       {Json{{"method", "GET"}}, Json{{"url", "u"}, {"method", "GET /x HTTP/1.1\r\nHost: y"}},
        Json{{"url", "u"}, {"headers", {{"X-A", "1\r\nX-B: 2"}}}}, Json{{"url", "u"}, {"headers", {{"X A", "1"}}}},
        Json{{"url", "u"}, {"headers", "A: b"}}, Json{{"url", "u"}, {"headers", {{"A", 1}}}}}) {
    auto refused = read_fetch_args(bad, "plugin:http|fetch");
    ASSERT_FALSE(refused) << bad.dump();
    // Just the start is compared, since the argument at fault differs from case to case.
    EXPECT_TRUE(refused.error().message.starts_with("invalid args `")) << refused.error().message;
  }
}

TEST(FetchReply, LowerCasesAndJoinsHeadersAndKeepsTheBodyValidText) {
  // The length is given as 6 bytes: three for "ok ", one for \xff, which can never occur in UTF-8,
  // and two for a valid é.
  net::HttpResponse response{200,
                        {{"Content-Type", "text/plain"}, {"Set-Cookie", "a=1"}, {"set-cookie", "b=2"}},
                        std::string("ok \xff\xc3\xa9", 6)};
  // The stray \xff becomes the replacement character EF BF BD while the é after it survives,
  // because JSON text has to be valid UTF-8. The two cookie headers differ only in case, so they
  // fall under one name and are joined in the order received.
  EXPECT_EQ(fetch_reply(response), (Json{{"status", 200},
                                         {"headers", {{"content-type", "text/plain"}, {"set-cookie", "a=1, b=2"}}},
                                         {"body", "ok \xef\xbf\xbd\xc3\xa9"}}));
}

TEST(SecretArgs, KeyMustBeANonEmptyText) {
  EXPECT_EQ(*read_secret_key(Json{{"key", "bukira-token"}}, "plugin:secrets|get"), "bukira-token");
  EXPECT_FALSE(read_secret_key(Json{{"key", ""}}, "plugin:secrets|get"));
  EXPECT_FALSE(read_secret_key(Json::object(), "plugin:secrets|get"));
  // A missing value and a null one are both refused, so neither can reach the store as a secret.
  EXPECT_FALSE(read_secret_value(Json{{"key", "k"}}, "plugin:secrets|set"));
  EXPECT_FALSE(read_secret_value(Json{{"key", "k"}, {"value", nullptr}}, "plugin:secrets|set"));
}

}  // namespace
}  // namespace bukira::shell
