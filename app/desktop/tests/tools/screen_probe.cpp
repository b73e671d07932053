// Watches what an X display actually shows of the largest mapped top-level
// window, for start-up measurements: the paint event of a page says when the
// page drew, not when its pixels reached the screen.
//
//   bukira-screen-probe [--timeout-ms N] [--interval-ms N]
//
// Prints one JSON line per captured frame that differs from the frame before:
//   {"t": <epoch ms>, "width": w, "height": h, "content": n, "light": n}
// content: pixels that differ clearly from the window's corner pixel (its
//          background), so an empty window counts 0 and a drawn screen many;
// light:   pixels lighter than 215 in every channel (a light background).
// Ends with exit 0 once a frame holds at least --content-pixels content
// pixels (default 400), or with exit 1 when the time is up.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

struct Frame {
  int width = 0;
  int height = 0;
  long content = 0;
  long light = 0;
  bool operator==(const Frame&) const = default;
};

long long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The largest viewable child of the root, clipped to the screen; false when
// no window is shown yet.
bool largest_window(Display* display, Window root, int screen_width, int screen_height, XRectangle& out) {
  Window root_return = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, root, &root_return, &parent, &children, &count)) return false;
  long best = 0;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
    if (attributes.map_state != IsViewable || attributes.c_class != InputOutput) continue;
    const int x0 = std::max(0, attributes.x);
    const int y0 = std::max(0, attributes.y);
    const int x1 = std::min(screen_width, attributes.x + attributes.width);
    const int y1 = std::min(screen_height, attributes.y + attributes.height);
    const long area = static_cast<long>(x1 - x0) * (y1 - y0);
    if (x1 <= x0 || y1 <= y0 || area <= best) continue;
    best = area;
    out = XRectangle{static_cast<short>(x0), static_cast<short>(y0), static_cast<unsigned short>(x1 - x0),
                     static_cast<unsigned short>(y1 - y0)};
  }
  if (children) XFree(children);
  return best > 0;
}

struct Rgb {
  int r, g, b;
};

// Reads pixels of any true-colour image through its channel masks.
class PixelReader {
 public:
  explicit PixelReader(XImage* image)
      : image_(image), red_(image->red_mask), green_(image->green_mask), blue_(image->blue_mask) {}
  Rgb at(int x, int y) const {
    const unsigned long pixel = XGetPixel(image_, x, y);
    return {red_.read(pixel), green_.read(pixel), blue_.read(pixel)};
  }

 private:
  struct Channel {
    explicit Channel(unsigned long mask) : mask(mask) {
      while (mask && !((mask >> shift) & 1)) ++shift;
      max = mask ? mask >> shift : 1;
    }
    int read(unsigned long pixel) const { return static_cast<int>(((pixel & mask) >> shift) * 255 / max); }
    unsigned long mask;
    int shift = 0;
    unsigned long max = 1;
  };
  XImage* image_;
  Channel red_, green_, blue_;
};

Frame measure(XImage* image, int width, int height) {
  Frame frame{width, height, 0, 0};
  const PixelReader pixels(image);
  const Rgb background = pixels.at(0, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = pixels.at(x, y);
      if (std::abs(c.r - background.r) > 24 || std::abs(c.g - background.g) > 24 ||
          std::abs(c.b - background.b) > 24)
        ++frame.content;
      if (c.r > 215 && c.g > 215 && c.b > 215) ++frame.light;
    }
  }
  return frame;
}

long argument(int argc, char** argv, const char* name, long fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return std::strtol(argv[i + 1], nullptr, 10);
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const long timeout_ms = argument(argc, argv, "--timeout-ms", 15000);
  const long interval_ms = argument(argc, argv, "--interval-ms", 10);
  const long enough = argument(argc, argv, "--content-pixels", 400);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "cannot open the display\n");
    return 2;
  }
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  const int screen_width = DisplayWidth(display, screen);
  const int screen_height = DisplayHeight(display, screen);
  // A window that goes away between the listing and the capture is no fault.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

  const long long deadline = now_ms() + timeout_ms;
  Frame last;
  while (now_ms() < deadline) {
    const long long taken = now_ms();
    XRectangle area{};
    if (largest_window(display, root, screen_width, screen_height, area)) {
      XImage* image = XGetImage(display, root, area.x, area.y, area.width, area.height, AllPlanes, ZPixmap);
      if (image) {
        const Frame frame = measure(image, area.width, area.height);
        XDestroyImage(image);
        if (!(frame == last)) {
          std::printf("{\"t\": %lld, \"width\": %d, \"height\": %d, \"content\": %ld, \"light\": %ld}\n", taken,
                      frame.width, frame.height, frame.content, frame.light);
          std::fflush(stdout);
          last = frame;
        }
        if (frame.content >= enough) {
          XCloseDisplay(display);
          return 0;
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
  }
  XCloseDisplay(display);
  return 1;
}
