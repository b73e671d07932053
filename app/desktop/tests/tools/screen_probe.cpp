// Watches what an X display actually shows of the largest mapped top-level
// window, for start-up measurements: the paint event of a page says when the
// page drew, not when its pixels reached the screen.
//
//   bukira-screen-probe [--timeout-ms N] [--interval-ms N] [--content-pixels N]
//                       [--mark RRGGBB [--mark-pixels N]] [--settle-ms N]
//
// Prints one JSON line per captured frame that differs from the frame before:
//   {"t": <epoch ms>, "width": w, "height": h, "content": n, "light": n, "mark": n, "hash": "..."}
// content: pixels that differ clearly from the window's corner pixel (its
//          background), so an empty window counts 0 and a drawn screen many;
// light:   pixels lighter than 215 in every channel (a light background);
// mark:    pixels of the colour given with --mark (0 without one), which
//          tells one screen from another, e.g. the one with a coloured logo;
// hash:    a digest of every pixel, equal for frames that look the same.
// A capture follows each change the display reports (its Damage extension),
// read while the server holds still, so a screen that stays up only briefly
// is seen even when the probe is slow to be scheduled; without a report a
// capture comes every --interval-ms all the same (default 250). Ends with exit 0 once a
// frame holds at least --content-pixels content pixels (default 400), at
// least --mark-pixels of the mark's colour (default 1000) when a mark is
// given, and the screen has then stayed unchanged for --settle-ms (default 0:
// at once); with exit 1 when --timeout-ms (default 15000) is up.
//
//   bukira-screen-probe --close
//
// Asks that window to close as a window manager's close button does (the
// WM_DELETE_WINDOW message) and ends: exit 0 once asked, 1 when no window is
// shown.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Frame {
  int width = 0;
  int height = 0;
  long content = 0;
  long light = 0;
  long mark = 0;
  uint64_t hash = 0;
  bool operator==(const Frame&) const = default;
};

long long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The largest viewable child of the root, clipped to the screen; false when
// no window is shown yet.
bool largest_window(Display* display, Window root, int screen_width, int screen_height, XRectangle& out,
                    Window* window = nullptr) {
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
    if (window) *window = children[i];
    out = XRectangle{static_cast<short>(x0), static_cast<short>(y0), static_cast<unsigned short>(x1 - x0),
                     static_cast<unsigned short>(y1 - y0)};
  }
  if (children) XFree(children);
  return best > 0;
}

struct Rgb {
  int r, g, b;
};

// Reads pixels of any true-colour image through its channel masks; the
// common 32-bit layout straight from the image's rows, which keeps a full
// window's capture well inside the probe's interval.
class PixelReader {
 public:
  explicit PixelReader(XImage* image)
      : image_(image),
        direct_(image->bits_per_pixel == 32 && image->byte_order == native_byte_order()),
        red_(image->red_mask),
        green_(image->green_mask),
        blue_(image->blue_mask) {}
  unsigned long raw(int x, int y) const {
    if (direct_) {
      uint32_t pixel;
      std::memcpy(&pixel, image_->data + static_cast<long>(y) * image_->bytes_per_line + x * 4L, sizeof pixel);
      return pixel;
    }
    return XGetPixel(image_, x, y);
  }
  Rgb rgb(unsigned long pixel) const { return {red_.read(pixel), green_.read(pixel), blue_.read(pixel)}; }
  // The bits that carry colour; the rest (padding) may hold anything.
  unsigned long colour(unsigned long pixel) const { return pixel & (red_.mask | green_.mask | blue_.mask); }
  Rgb at(int x, int y) const { return rgb(raw(x, y)); }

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
  static int native_byte_order() {
    const uint16_t one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    return first == 1 ? LSBFirst : MSBFirst;
  }
  XImage* image_;
  bool direct_;
  Channel red_, green_, blue_;
};

struct Options {
  long timeout_ms = 15000;
  long interval_ms = 250;
  long enough = 400;
  long settle_ms = 0;
  bool has_mark = false;
  Rgb mark{0, 0, 0};
  long mark_pixels = 1000;
};

Frame measure(XImage* image, int width, int height, const Options& options) {
  Frame frame{width, height, 0, 0, 0, 0};
  const PixelReader pixels(image);
  const Rgb background = pixels.at(0, 0);
  uint64_t hash = 1469598103934665603ULL;  // FNV-1a over the pixel values
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long pixel = pixels.raw(x, y);
      hash = (hash ^ pixels.colour(pixel)) * 1099511628211ULL;
      const Rgb c = pixels.rgb(pixel);
      if (std::abs(c.r - background.r) > 24 || std::abs(c.g - background.g) > 24 || std::abs(c.b - background.b) > 24)
        ++frame.content;
      if (c.r > 215 && c.g > 215 && c.b > 215) ++frame.light;
      if (options.has_mark && std::abs(c.r - options.mark.r) <= 8 && std::abs(c.g - options.mark.g) <= 8 &&
          std::abs(c.b - options.mark.b) <= 8)
        ++frame.mark;
    }
  }
  frame.hash = hash;
  return frame;
}

const char* argument(int argc, char** argv, const char* name) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
  return nullptr;
}

long argument(int argc, char** argv, const char* name, long fallback) {
  const char* text = argument(argc, argv, name);
  return text ? std::strtol(text, nullptr, 10) : fallback;
}

Options read_options(int argc, char** argv) {
  Options options;
  options.timeout_ms = argument(argc, argv, "--timeout-ms", options.timeout_ms);
  options.interval_ms = argument(argc, argv, "--interval-ms", options.interval_ms);
  options.enough = argument(argc, argv, "--content-pixels", options.enough);
  options.settle_ms = argument(argc, argv, "--settle-ms", options.settle_ms);
  options.mark_pixels = argument(argc, argv, "--mark-pixels", options.mark_pixels);
  if (const char* mark = argument(argc, argv, "--mark")) {
    const unsigned long rgb = std::strtoul(mark, nullptr, 16);
    options.has_mark = true;
    options.mark =
        Rgb{static_cast<int>((rgb >> 16) & 0xff), static_cast<int>((rgb >> 8) & 0xff), static_cast<int>(rgb & 0xff)};
  }
  return options;
}

// The screen is complete: drawn, showing the mark when one is asked for, and
// unchanged since long enough.
bool complete(const Frame& frame, long long unchanged_ms, const Options& options) {
  return frame.content >= options.enough && (!options.has_mark || frame.mark >= options.mark_pixels) &&
         unchanged_ms >= options.settle_ms;
}

// The window manager's close button.
int ask_to_close(Display* display, Window root, int screen_width, int screen_height) {
  XRectangle area{};
  Window window = 0;
  if (!largest_window(display, root, screen_width, screen_height, area, &window)) return 1;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  return 0;
}

// Waits until the display reports a change (an event of type `reported`) or
// `until` (epoch ms) has come.
void wait_for_change(Display* display, int reported, long long until) {
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == reported) {
        while (XPending(display) > 0) XNextEvent(display, &event);  // one capture answers them all
        return;
      }
    }
    const long long left = until - now_ms();
    if (left <= 0) return;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    if (poll(&connection, 1, static_cast<int>(left)) <= 0) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = read_options(argc, argv);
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
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--close") != 0) continue;
    const int asked = ask_to_close(display, root, screen_width, screen_height);
    XCloseDisplay(display);
    return asked;
  }

  // Each change drawn after a capture is reported once; the capture clears
  // what was reported before it.
  int damage_event = 0;
  int damage_error = 0;
  const Damage damage = XDamageQueryExtension(display, &damage_event, &damage_error)
                            ? XDamageCreate(display, root, XDamageReportNonEmpty)
                            : 0;
  const long long deadline = now_ms() + options.timeout_ms;
  Frame last;
  long long changed = 0;
  while (now_ms() < deadline) {
    // Nothing is drawn between clearing the reports and reading the pixels.
    XGrabServer(display);
    if (damage) XDamageSubtract(display, damage, None, None);
    const long long taken = now_ms();
    XRectangle area{};
    XImage* image = largest_window(display, root, screen_width, screen_height, area)
                        ? XGetImage(display, root, area.x, area.y, area.width, area.height, AllPlanes, ZPixmap)
                        : nullptr;
    XUngrabServer(display);
    XFlush(display);
    if (image) {
      const Frame frame = measure(image, area.width, area.height, options);
      XDestroyImage(image);
      if (!(frame == last)) {
        std::printf(
            "{\"t\": %lld, \"width\": %d, \"height\": %d, \"content\": %ld, \"light\": %ld, \"mark\": %ld, "
            "\"hash\": \"%016llx\"}\n",
            taken, frame.width, frame.height, frame.content, frame.light, frame.mark,
            static_cast<unsigned long long>(frame.hash));
        std::fflush(stdout);
        last = frame;
        changed = taken;
      }
      if (complete(frame, taken - changed, options)) {
        XCloseDisplay(display);
        return 0;
      }
    }
    wait_for_change(display, damage ? damage_event + XDamageNotify : -1,
                    std::min(deadline, taken + options.interval_ms));
  }
  XCloseDisplay(display);
  return 1;
}
