// The floor of start-up measurements: the least a GTK 3 window with a WebKit
// view can do before a page is on the screen. A window of the application's
// size, a web view and a tiny page given as text, nothing else: no data
// folder, no bridge, no script. The start-up benchmark starts it in turn with
// the application and compares when each one's screen is complete.
//
//   bukira-screen-floor
//
// Compositing is chosen as the application chooses it (off without a GPU
// render node), so the two differ only in what the application adds.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/compositing.h"

namespace {

constexpr const char* kPage = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>Floor</title></head>
<body style="margin:0;height:100vh;display:flex;align-items:center;justify-content:center;background:#f9fafb;font-family:sans-serif">
<div style="text-align:center"><div style="width:48px;height:48px;margin:0 auto 16px;border-radius:8px;background:#2563eb"></div>
<h1 style="font-size:22px;margin:0;color:#111827">Floor</h1><p style="color:#6b7280">A tiny page.</p></div>
</body></html>)";

}  // namespace

int main(int argc, char** argv) {
  bukira::shell::choose_compositing();
  if (!gtk_init_check(&argc, &argv)) return 1;

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Floor");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* view = webkit_web_view_new();
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);

  gtk_main();
  return 0;
}
