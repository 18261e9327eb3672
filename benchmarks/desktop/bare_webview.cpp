/* The yardstick of the desktop benchmark: the least a client could do, one
 * GTK window holding one WebKitWebView that loads one address.
 *
 *     lv_bare_webview <address> [width height]      (default 625 x 369)
 */
#include <cstdlib>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    g_printerr("usage: %s <address> [width height]\n", argv[0]);
    return 2;
  }
  const int width = argc == 4 ? std::atoi(argv[2]) : 625;
  const int height = argc == 4 ? std::atoi(argv[3]) : 369;
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
