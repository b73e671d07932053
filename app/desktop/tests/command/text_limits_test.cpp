/*
 * Exercises the length limits on text given to commands, first by handing records straight to
 * overlong_text, then by making whole calls through TestApp. The direct test expects an empty
 * result or a refusal whose message names the offending field. The call tests expect that same
 * wording as the reply, with the app's fingerprint unchanged after three refusals.
 */
#include "command/text_limits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/clock.h"
#include "support/test_app.h"
#include "support/texts.h"

namespace bukira::command {
namespace {

using testing::repeated;
using testing::TestApp;

TEST(TextLimits, FindTheFirstOverlongTextAnywhereInARecord) {
  struct Line {
    std::optional<std::string> product_id;
    std::string description;
    double quantity = 0;
    // Pairs each member with the name used for it in a refusal, which is why the message says
    // "description" and not "lines".
    static constexpr auto fields() {
      return std::tuple{field("product_id", &Line::product_id), field("description", &Line::description),
                        field("quantity", &Line::quantity)};
    }
  };
  std::vector<Line> lines{{std::nullopt, "Jasa", 1}, {"p-1", repeated("x", 1001), 2}};
  auto refused = overlong_text("lines", lines);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->message, "Teks description terlalu panjang (paling banyak 1.000 karakter)");
  // Shortening this one text clears the refusal, so neither the empty product_id nor the number
  // had caused it.
  lines[1].description = "Barang";
  EXPECT_FALSE(overlong_text("lines", lines).has_value());
  // A bare Json string passes at 5,000 characters, though a description was refused at 1,001.
  EXPECT_FALSE(overlong_text("data", Json(repeated("x", 5000))).has_value());
}

TEST(TextLimits, ACallWithAnOverlongTextIsRefusedBeforeItsBodyRuns) {
  TestApp app(parse_utc("2025-03-15T08:00:00"));
  const std::string org = app.create_org();
  const auto pdf = app.user_dir() / "laporan.pdf";
  // Taken once the organisation exists, so that only the calls below could alter it.
  const std::string before = app.fingerprint();

  // Ten megabytes of organisation name would be laid out into the file page by page.
  auto out = app.call("export_report_pdf", {{"input",
                                             {{"organization_id", org},
                                              {"report_type", "income_statement"},
                                              {"start_date", "2025-01-01"},
                                              {"end_date", "2025-12-31"},
                                              {"file_path", pdf.string()},
                                              {"organization_name", repeated("Toko ", 2 << 20)}}}});
  ASSERT_FALSE(out.ok);
  EXPECT_EQ(out.text, "Teks organization_name terlalu panjang (paling banyak 1.000 karakter)");
  EXPECT_FALSE(std::filesystem::exists(pdf));

  // 12 characters repeated 1,000 times make 12,000, over the address's higher limit of 10,000.
  out = app.call("create_contact", {{"input",
                                     {{"organization_id", org},
                                      {"name", "Pelanggan"},
                                      {"contact_type", "customer"},
                                      {"address", repeated("Jl. Merdeka ", 1000)}}}});
  ASSERT_FALSE(out.ok);
  EXPECT_EQ(out.text, "Teks address terlalu panjang (paling banyak 10.000 karakter)");

  // The question stands outside any "input" record and is still measured: 5 times 2,001 is 10,005,
  // just five too many.
  out = app.call("ask_ai_advisor", {{"organizationId", org}, {"question", repeated("kas? ", 2001)}});
  ASSERT_FALSE(out.ok);
  EXPECT_EQ(out.text, "Teks question terlalu panjang (paling banyak 10.000 karakter)");
  EXPECT_EQ(app.fingerprint(), before);
}

}  // namespace
}  // namespace bukira::command
