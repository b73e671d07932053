/*
 * Turns a list of paragraphs, gaps and tables into PDF bytes, with pango laying out the text and
 * cairo drawing it. Adding to a document just stores the element; render later walks the list in
 * order with a Renderer, which tracks the vertical position and starts a new page when the next
 * piece does not fit. Fonts come from a fontconfig configuration filled from one folder and set on
 * a font map that all renders share, so they run one at a time under its mutex. The first element
 * that cannot be placed ends the render with an error.
 */
#include "export/pdf_layout.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <numeric>
#include <variant>

#include "export/file_output.h"

namespace bukira::pdf {

namespace fs = std::filesystem;

namespace {

// A4 portrait. The 14 mm margins leave 210 - 2 * 14 = 182 mm for the text's width and 297 - 2 * 14
// = 269 mm for its height.
constexpr double kPageWidth = 210 * kMillimetre;
constexpr double kPageHeight = 297 * kMillimetre;
constexpr double kMargin = 14 * kMillimetre;
constexpr double kPadding = 1 * kMillimetre;
constexpr double kFrameLine = 0.5;
constexpr const char* kFamily = "Liberation Sans";
// Middle parts of the file names, as in LiberationSans-Bold.ttf. FontFamily::load fails unless all
// four files are usable.
constexpr const char* kStyles[] = {"Regular", "Bold", "Italic", "BoldItalic"};

// Carries a C library's release function in the pointer's type. T is void for GObjects, since
// their unref takes an untyped pointer.
template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const noexcept {
    if (p) Free(p);
  }
};
void unref_object(void* p) { g_object_unref(p); }
using LayoutPtr = std::unique_ptr<PangoLayout, Deleter<void, unref_object>>;

// The one font map of every report, never finalised: pango matches fonts
// on a thread of its own, which may let go of a map's cached pattern after
// the render that asked for it has ended, looking it up in the map's cache
// then; a map finalised before that crashes that thread. Renders take turns
// on it, each giving it its own family's configuration, which lets go of
// the previous report's fonts (the map holds the one it was last given).
struct SharedFontMap {
  std::mutex mutex;
  PangoFontMap* map = nullptr;  // guarded by mutex
  FcConfig* config = nullptr;   // the configuration the map holds; guarded by mutex
};

// The static is a bare pointer, so program exit destroys neither the mutex nor the map.
SharedFontMap& shared_font_map() {
  static SharedFontMap* shared = new SharedFontMap;
  return *shared;
}

}  // namespace

// --- tables ------------------------------------------------------------------

Result<void> Table::add_row(std::vector<Paragraph> cells) {
  // Renderer::table indexes the column widths by cell position and relies on this check.
  if (cells.size() != weights_.size()) {
    return Error{"table row has " + std::to_string(cells.size()) + " cells, the table has " +
                 std::to_string(weights_.size()) + " columns"};
  }
  rows_.push_back(std::move(cells));
  return {};
}

// --- fonts -------------------------------------------------------------------

Result<FontFamily> FontFamily::load(const fs::path& folder) {
  // A shared_ptr runs its deleter for a null pointer too, hence the test inside it.
  std::shared_ptr<FcConfig> config(FcConfigCreate(), [](FcConfig* c) {
    if (c) FcConfigDestroy(c);
  });
  if (!config) return Error{"cannot create a font configuration"};
  for (const char* style : kStyles) {
    const fs::path file = folder / (std::string("LiberationSans-") + style + ".ttf");
    // Reading one byte tells a missing or unreadable file from one fontconfig cannot use, since
    // the call below reports only success or failure.
    std::ifstream probe(file, std::ios::binary);
    char first = 0;
    if (!probe || !probe.read(&first, 1)) {
      const int error_number = errno != 0 ? errno : EIO;
      return Error{"failed to open font file " + file.string() + ": " + std::strerror(error_number)};
    }
    FcFontSet* before = FcConfigGetFonts(config.get(), FcSetApplication);
    const int count = before ? before->nfont : 0;
    const bool added = FcConfigAppFontAddFile(config.get(), reinterpret_cast<const FcChar8*>(file.c_str()));
    FcFontSet* after = FcConfigGetFonts(config.get(), FcSetApplication);
    // Success alone is not enough: the set must also have grown, or the file gave no font.
    if (!added || !after || after->nfont <= count) {
      return Error{"font file " + file.string() + " is not a usable TrueType font"};
    }
  }
  FontFamily family;
  // Shares ownership with the typed pointer, deleter included. FcConfigDestroy drops one
  // reference, so a configuration the font map still holds outlives the family.
  family.config_ = std::shared_ptr<void>(config, config.get());
  return family;
}

Result<FontFamily> FontFamily::find(const std::vector<fs::path>& folders) {
  for (const auto& folder : folders) {
    std::error_code ec;
    // The first folder with the regular style decides: if another style is missing there, load's
    // error is returned and later folders are not tried.
    if (fs::is_regular_file(folder / "LiberationSans-Regular.ttf", ec)) return load(folder);
  }
  return Error{"failed to open font file LiberationSans-Regular.ttf: not found in any font folder"};
}

// The order is the priority, because find takes the first match. An executable at /opt/x/bin/app
// gives /opt/x/bin/fonts, then /opt/x/share/bukira/fonts, then the data directories and the
// system's font folders.
std::vector<fs::path> report_font_folders() {
  std::vector<fs::path> folders;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    folders.push_back(exe.parent_path() / "fonts");
    folders.push_back(exe.parent_path().parent_path() / "share" / "bukira" / "fonts");
  }
  const char* data_dirs = std::getenv("XDG_DATA_DIRS");
  std::string dirs = data_dirs && *data_dirs ? data_dirs : "/usr/local/share:/usr/share";
  size_t start = 0;
  // Splits at the colons and skips empty parts: "/a::/b" gives /a/bukira/fonts and
  // /b/bukira/fonts.
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty()) folders.push_back(fs::path(dir) / "bukira" / "fonts");
    if (end == std::string::npos) break;
    start = end + 1;
  }
  folders.push_back("/usr/share/fonts/truetype/liberation2");
  folders.push_back("/usr/share/fonts/truetype/liberation");
  return folders;
}

// --- document ----------------------------------------------------------------

struct Document::Element {
  // render tests for the first two kinds and takes anything else for a Table, so a new kind needs
  // a branch there.
  std::variant<Paragraph, Gap, Table> content;
};

void Document::paragraph(std::string text, TextStyle style) {
  elements_.push_back(std::make_shared<const Element>(Element{Paragraph{std::move(text), style}}));
}
void Document::gap(double lines) { elements_.push_back(std::make_shared<const Element>(Element{Gap{lines}})); }
void Document::table(Table table) {
  elements_.push_back(std::make_shared<const Element>(Element{std::move(table)}));
}

namespace {

// Cairo calls this as it produces output. The closure is render's string, which must outlive the
// surface.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Borrows both contexts. y_ is the top of the free space, measured downwards from the page's upper
// edge; paragraph, gap and table each advance it by the height they use.
class Renderer {
 public:
  Renderer(cairo_t* cr, PangoContext* context) : cr_(cr), context_(context) {}

  LayoutPtr layout(const Paragraph& p, double width) const {
    LayoutPtr layout(pango_layout_new(context_));
    // Names from other devices may not be valid UTF-8; pango needs it to be.
    gchar* valid = g_utf8_make_valid(p.text.c_str(), static_cast<gssize>(p.text.size()));
    pango_layout_set_text(layout.get(), valid, -1);
    g_free(valid);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, kFamily);
    pango_font_description_set_weight(font, p.style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // Pango counts in 1/1024 of a point: 12 pt becomes 12288.
    pango_font_description_set_size(font, static_cast<gint>(p.style.size * PANGO_SCALE));
    pango_layout_set_font_description(layout.get(), font);
    pango_font_description_free(font);
    pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
    // Breaks inside a word when the word alone is wider than the line, so a long one stays within
    // its cell.
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout.get(), PANGO_ALIGN_LEFT);
    return layout;
  }

  static double height(PangoLayout* layout) {
    int w = 0;
    int h = 0;
    pango_layout_get_size(layout, &w, &h);
    return static_cast<double>(h) / PANGO_SCALE;
  }

  void draw(PangoLayout* layout, double x, double y) {
    cairo_move_to(cr_, x, y);
    pango_cairo_show_layout(cr_, layout);
  }

  void new_page() {
    cairo_show_page(cr_);
    y_ = kMargin;
  }
  bool at_top() const { return y_ <= kMargin; }
  double room() const { return kPageHeight - kMargin - y_; }

  Result<void> paragraph(const Paragraph& p) {
    auto l = layout(p, kTextWidth);
    const double h = height(l.get());
    // A paragraph is never split: it moves whole to a new page, and one too tall for that page is
    // an error. new_page changes room(), so the height is tested again.
    if (h > room() && !at_top()) new_page();
    if (h > room()) return Error{"a paragraph does not fit on an empty page"};
    draw(l.get(), kMargin, y_);
    y_ += h;
    return {};
  }

  void gap(double lines) {
    y_ += lines * line_height();
    // A gap that crosses the bottom margin ends the page and its remainder is dropped, so the next
    // element starts at the top margin.
    if (room() < 0) new_page();
  }

  Result<void> table(const Table& t) {
    const double total = std::accumulate(t.weights().begin(), t.weights().end(), 0.0);
    if (total <= 0) return Error{"a table needs column weights above zero"};
    std::vector<double> widths;
    // Weights 1, 2 and 1 share the 182 mm as 45.5, 91 and 45.5 mm.
    for (int w : t.weights()) widths.push_back(kTextWidth * w / total);
    cairo_set_line_width(cr_, kFrameLine);
    for (const auto& row : t.rows()) {
      std::vector<LayoutPtr> cells;
      double content = 0;
      // The whole row is laid out before anything is drawn, because the tallest cell sets the
      // height of all its frames and decides the page break.
      for (size_t i = 0; i < row.size(); ++i) {
        // A column narrower than its padding would give a negative width, which pango takes as no
        // wrapping; the floor of one point keeps wrapping on.
        cells.push_back(layout(row[i], std::max(widths[i] - 2 * kPadding, 1.0)));
        content = std::max(content, height(cells.back().get()));
      }
      const double h = content + 2 * kPadding;
      if (h > room() && !at_top()) new_page();
      if (h > room()) return Error{"a table row does not fit on an empty page"};
      double x = kMargin;
      for (size_t i = 0; i < cells.size(); ++i) {
        draw(cells[i].get(), x + kPadding, y_ + kPadding);
        // Strokes are centred on the path, so neighbouring cells draw their common border in the
        // same place.
        cairo_rectangle(cr_, x, y_, widths[i], h);
        cairo_stroke(cr_);
        x += widths[i];
      }
      y_ += h;
    }
    return {};
  }

  // One line of the document's default text: regular 12 pt.
  double line_height() {
    // Measured on first use; zero means not measured yet.
    if (line_height_ == 0) line_height_ = height(layout(Paragraph{"X", TextStyle{}}, kTextWidth).get());
    return line_height_;
  }

  static constexpr double kTextWidth = kPageWidth - 2 * kMargin;

 private:
  cairo_t* cr_;
  PangoContext* context_;
  double y_ = kMargin;
  double line_height_ = 0;
};

}  // namespace

Result<std::string> Document::render() const {
  auto& font_map = shared_font_map();
  std::lock_guard turn(font_map.mutex);
  // Declared before the surface, so that on an early return the surface, which may still write to
  // it, is destroyed first.
  std::string bytes;
  std::unique_ptr<cairo_surface_t, Deleter<cairo_surface_t, cairo_surface_destroy>> surface(
      cairo_pdf_surface_create_for_stream(append_bytes, &bytes, kPageWidth, kPageHeight));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    return Error{cairo_status_to_string(cairo_surface_status(surface.get()))};
  }
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title_.c_str());
  std::unique_ptr<cairo_t, Deleter<cairo_t, cairo_destroy>> cr(cairo_create(surface.get()));

  if (!font_map.map) font_map.map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (!font_map.map) return Error{"no FreeType font map"};
  // The map holds a reference to the configuration it was given, so a new
  // family's configuration is never at the address of the one it holds.
  auto* config = static_cast<FcConfig*>(fonts_.config().get());
  if (font_map.config != config) {
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(font_map.map), config);
    font_map.config = config;
  }
  std::unique_ptr<PangoContext, Deleter<void, unref_object>> context(pango_font_map_create_context(font_map.map));
  // Sizes are points and the page is measured in points.
  pango_cairo_context_set_resolution(context.get(), 72);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context.get(), options);
  cairo_font_options_destroy(options);

  cairo_set_source_rgb(cr.get(), 0, 0, 0);
  Renderer page(cr.get(), context.get());
  for (const auto& element : elements_) {
    // Stays a success for a gap, which cannot fail.
    Result<void> placed;
    if (const auto* p = std::get_if<Paragraph>(&element->content)) {
      placed = page.paragraph(*p);
    } else if (const auto* g = std::get_if<Gap>(&element->content)) {
      page.gap(g->lines);
    } else {
      placed = page.table(std::get<Table>(element->content));
    }
    if (!placed) return std::move(placed).error();
  }
  // Emits the page in progress; a document without elements gives one blank page.
  cairo_show_page(cr.get());
  cr.reset();
  // Finishing writes the rest of the PDF through append_bytes, so the status and the bytes are
  // final only after it.
  cairo_surface_finish(surface.get());
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    return Error{cairo_status_to_string(cairo_surface_status(surface.get()))};
  }
  surface.reset();
  return bytes;
}

Result<void> Document::write(const fs::path& path) const {
  // Rendering ends before the file is touched, so a failed render leaves the target as it was.
  BUKIRA_TRY_ASSIGN(auto bytes, render());
  return exports::replace_file(path, bytes);
}

}  // namespace bukira::pdf
