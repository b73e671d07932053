#include "export/pdf_layout.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <fstream>

#include "support/test_app.h"

namespace bukira::pdf {
namespace {

namespace fs = std::filesystem;

Result<FontFamily> installed_fonts() { return FontFamily::find(report_font_folders()); }

TEST(PdfFonts, FoundAtRunTimeBesideTheExecutable) {
  auto fonts = installed_fonts();
  ASSERT_TRUE(fonts) << fonts.error().message;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  EXPECT_TRUE(fs::exists(exe.parent_path() / "fonts" / "LiberationSans-BoldItalic.ttf"));
}

TEST(PdfFonts, MissingOrUnusableFileIsNamed) {
  const auto dir = testing::make_temp_dir();
  auto folder = installed_fonts();
  ASSERT_TRUE(folder);
  fs::path source;
  for (const auto& f : report_font_folders()) {
    if (fs::exists(f / "LiberationSans-Regular.ttf")) {
      source = f;
      break;
    }
  }
  for (const char* style : {"Regular", "Bold", "Italic"}) {
    const std::string name = std::string("LiberationSans-") + style + ".ttf";
    fs::copy_file(source / name, dir / name);
  }
  auto missing = FontFamily::load(dir);
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message.find("LiberationSans-BoldItalic.ttf"), std::string::npos)
      << missing.error().message;

  { std::ofstream(dir / "LiberationSans-BoldItalic.ttf") << "not a font"; }
  auto unusable = FontFamily::load(dir);
  ASSERT_FALSE(unusable);
  EXPECT_NE(unusable.error().message.find("LiberationSans-BoldItalic.ttf"), std::string::npos);
  fs::remove_all(dir);
}

TEST(PdfTable, RefusesRowsOfTheWrongWidth) {
  Table table({2, 6, 3});
  EXPECT_TRUE(table.add_row({{"a", {}}, {"b", {}}, {"c", {}}}));
  auto refused = table.add_row({{"a", {}}, {"b", {}}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "table row has 2 cells, the table has 3 columns");
  EXPECT_EQ(table.rows().size(), 1u);
}

TEST(PdfDocument, LongTablesRunOverPagesAndCarryTheTitle) {
  auto fonts = installed_fonts();
  ASSERT_TRUE(fonts);
  Document doc(*fonts, "Neraca Saldo");
  doc.paragraph("Judul", {14, true});
  doc.gap(1);
  Table table({2, 5, 3, 3});
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(table.add_row({{std::to_string(i), {8, false}},
                               {"Nama akun yang cukup panjang untuk dibungkus dalam satu sel tabel " +
                                    std::to_string(i),
                                {8, false}},
                               {"1.000", {8, false}},
                               {"-", {8, false}}}));
  }
  doc.table(std::move(table));
  auto bytes = doc.render();
  ASSERT_TRUE(bytes) << bytes.error().message;
  EXPECT_EQ(bytes->substr(0, 5), "%PDF-");
  EXPECT_NE(bytes->find("/Title (Neraca Saldo)"), std::string::npos);
  EXPECT_NE(bytes->find("LiberationSans"), std::string::npos) << "the font is embedded";
  size_t pages = 0;
  for (size_t at = bytes->find("/Type /Page"); at != std::string::npos; at = bytes->find("/Type /Page", at + 1)) {
    if (bytes->compare(at, 12, "/Type /Pages") != 0) ++pages;
  }
  EXPECT_GT(pages, 3u);
}

// Every export loads its fonts afresh; what one export loaded must go with it,
// or a day of exports keeps every report's fonts in memory.
TEST(PdfDocument, RenderingKeepsNoFontsOfEarlierReports) {
  auto render_one = [] {
    auto fonts = installed_fonts();
    ASSERT_TRUE(fonts);
    Document doc(*fonts, "Laba Rugi");
    doc.paragraph("Pendapatan 1.500.000", {10, false});
    doc.paragraph("Laba bersih", {10, true});
    ASSERT_TRUE(doc.render());
  };
  // The first renders fill the libraries' caches of their own.
  for (int i = 0; i < 5; ++i) render_one();
  const size_t before = mallinfo2().uordblks;
  for (int i = 0; i < 100; ++i) render_one();
  const size_t after = mallinfo2().uordblks;
  EXPECT_LT(after, before + 512 * 1024) << "held after 100 renders: " << (after - before) << " bytes";
}

}  // namespace
}  // namespace bukira::pdf
