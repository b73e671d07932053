// Draws the product mark, the initial "B" in white strokes on a blue rounded
// square, and writes every form the application uses:
//
//   make_icons DESKTOP_ICONS_DIR WEB_PUBLIC_DIR
//
// DESKTOP_ICONS_DIR: icon.svg, 32x32.png, 128x128.png, 128x128@2x.png,
//   512x512.png and 32x32.rgba (the raw window icon: 32 x 32 straight RGBA,
//   rows from the top, 4096 bytes).
// WEB_PUBLIC_DIR: favicon.svg, icon.svg and icons/icon.png (512 x 512).
//
// The outputs are committed; run `cmake --build <dir> --target icons` after
// changing the drawing.

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The mark on a 48-unit grid.
constexpr double kGrid = 48;
// Grid units. svg() repeats this radius, the stroke width and the blue as literals in its markup,
// so a change to any of them has to be made there too.
constexpr double kCornerRadius = 10;
constexpr double kStroke = 4;
constexpr double kBlue[] = {0x25 / 255.0, 0x63 / 255.0, 0xEB / 255.0};

// The initial: a stem and two bowls, the lower one wider, centred on the grid.
constexpr double kStemX = 15.5, kTop = 12, kMiddle = 24, kBottom = 36;
// Each bowl is a half circle spanning 12 units of height, hence radius 6. With half the stroke
// added, the ink runs from 15.5 - 2 = 13.5 to 26.5 + 6 + 2 = 34.5, leaving 13.5 units free on both
// sides.
constexpr double kUpperBowlX = 24.5, kLowerBowlX = 26.5, kBowlRadius = 6;

// The same stem and bowls as draw() strokes, with the coordinates written out. Nothing derives it
// from the constants above, so the two must be edited together or the SVG and PNG marks will
// differ.
const char kSvgPath[] = "M15.5 12V36M15.5 12H24.5A6 6 0 0 1 24.5 24H15.5M15.5 24H26.5A6 6 0 0 1 26.5 36H15.5";

// Only the width and height depend on side; the fixed viewBox lets the renderer scale the 48-unit
// drawing. snprintf cuts off text that exceeds the buffer without raising an error, so longer
// markup needs a larger buf.
std::string svg(int side) {
  char buf[1024];
  std::snprintf(buf, sizeof buf,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 48 48\">\n"
                "  <rect width=\"48\" height=\"48\" rx=\"10\" ry=\"10\" fill=\"#2563EB\"/>\n"
                "  <path d=\"%s\" fill=\"none\" stroke=\"#FFFFFF\" stroke-width=\"4\" "
                "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n"
                "</svg>\n",
                side, side, kSvgPath);
  return buf;
}

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Renders the mark at side x side pixels; the caller owns the result. Pixels outside the rounded
// corners stay transparent, as a new image surface starts cleared.
Surface draw(int side) {
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side));
  std::unique_ptr<cairo_t, ContextDeleter> owner(cairo_create(surface.get()));
  cairo_t* cr = owner.get();
  // From here on coordinates are grid units: at side 32 one unit is 2/3 pixel, so the 4-unit
  // stroke comes out about 2.7 pixels wide.
  cairo_scale(cr, side / kGrid, side / kGrid);

  const double r = kCornerRadius;
  cairo_new_sub_path(cr);
  // Y points down, so -M_PI / 2 is the top and angles grow clockwise. Cairo joins each arc to the
  // previous one with a straight line, which supplies the edges; closing the path adds the top
  // one.
  cairo_arc(cr, kGrid - r, r, r, -M_PI / 2, 0);
  cairo_arc(cr, kGrid - r, kGrid - r, r, 0, M_PI / 2);
  cairo_arc(cr, r, kGrid - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, kBlue[0], kBlue[1], kBlue[2]);
  // Filling also clears the path, so the strokes below start from an empty one.
  cairo_fill(cr);

  cairo_move_to(cr, kStemX, kTop);
  cairo_line_to(cr, kStemX, kBottom);
  cairo_move_to(cr, kStemX, kTop);
  cairo_line_to(cr, kUpperBowlX, kTop);
  // Centred at y = 18, the arc bulges right from (24.5, 12) to (24.5, 24), ending level with the
  // middle bar.
  cairo_arc(cr, kUpperBowlX, (kTop + kMiddle) / 2, kBowlRadius, -M_PI / 2, M_PI / 2);
  cairo_line_to(cr, kStemX, kMiddle);
  cairo_move_to(cr, kStemX, kMiddle);
  cairo_line_to(cr, kLowerBowlX, kMiddle);
  cairo_arc(cr, kLowerBowlX, (kMiddle + kBottom) / 2, kBowlRadius, -M_PI / 2, M_PI / 2);
  cairo_line_to(cr, kStemX, kBottom);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, kStroke);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  // Finishes pending drawing before write_rgba() reads the pixel memory directly.
  cairo_surface_flush(surface.get());
  return surface;
}

void write_text(const fs::path& path, const std::string& text) {
  // Binary mode matters because write_rgba() sends raw pixels through here, and newline
  // translation would corrupt them.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void write_png(const fs::path& path, int side) {
  const auto surface = draw(side);
  if (cairo_surface_write_to_png(surface.get(), path.c_str()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write " + path.string());
}

// Cairo keeps premultiplied native-endian ARGB; the window icon is straight RGBA.
void write_rgba(const fs::path& path, int side) {
  const auto surface = draw(side);
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  std::vector<unsigned char> rgba;
  rgba.reserve(static_cast<size_t>(side) * side * 4);
  for (int y = 0; y < side; ++y) {
    // Rows are stride bytes apart, which cairo may pad beyond side * 4, so each row is located by
    // stride.
    const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    for (int x = 0; x < side; ++x) {
      const uint32_t p = row[x];
      const unsigned a = p >> 24;
      auto straight = [a](unsigned c) -> unsigned char {
        // Undoes the premultiplication: a stored 118 at alpha 128 gives 118 * 255 / 128, rounded
        // to 235. Fully transparent pixels become 0, avoiding a division by zero.
        return a == 0 ? 0 : static_cast<unsigned char>(std::lround(c * 255.0 / a));
      };
      rgba.push_back(straight((p >> 16) & 0xff));
      rgba.push_back(straight((p >> 8) & 0xff));
      rgba.push_back(straight(p & 0xff));
      rgba.push_back(static_cast<unsigned char>(a));
    }
  }
  write_text(path, std::string(rgba.begin(), rgba.end()));
}

}  // namespace

// Returns 2 for wrong usage and 1 when a step throws; files written before the failure remain in
// place.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_icons DESKTOP_ICONS_DIR WEB_PUBLIC_DIR\n");
    return 2;
  }
  try {
    const fs::path desktop = argv[1], web = argv[2];
    fs::create_directories(desktop);
    fs::create_directories(web / "icons");
    write_text(desktop / "icon.svg", svg(512));
    write_png(desktop / "32x32.png", 32);
    write_png(desktop / "128x128.png", 128);
    write_png(desktop / "128x128@2x.png", 256);
    write_png(desktop / "512x512.png", 512);
    write_rgba(desktop / "32x32.rgba", 32);
    write_text(web / "favicon.svg", svg(48));
    write_text(web / "icon.svg", svg(512));
    write_png(web / "icons" / "icon.png", 512);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_icons: %s\n", e.what());
    return 1;
  }
}
