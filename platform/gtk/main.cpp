// The Linux program: GTK, the platform, then the client.
#include <gtk/gtk.h>

#include <string>

#include "app/ravaruza_app.h"
#include "platform/gtk/gtk_platform.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  // The skinned launcher, its input shape, centring, the game window's own
  // resize zones and the panels placed inside it all need X11's window
  // positions, which Wayland does not give clients: in a Wayland session
  // the windows go through Xwayland.
  gdk_set_allowed_backends("x11");
  gtk_init(&argc, &argv);
  // Never destroyed: the client's worker threads (a cleaning run, a
  // heartbeat, a blink, the chat library's callback) may still call it
  // while the program ends.
  lv::SetPlatform(new lv::gtk::GtkPlatform);
  // The arguments as one command line, as Windows hands it over.
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return lv::RunClient(lv::FromUtf8(line));
}
