// The seam tests on the Linux desktop: GTK on an X server with a window
// manager (run_on_x_desktop.py starts both). The user's hands are the X
// server's test extension, the eyes its screen image.
#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/gtk/gdk_keys.h"
#include "platform/gtk/gtk_platform.h"
#include "tests/conformance/real_time_desk.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace lv::conformance {
namespace {

using namespace std::chrono_literals;

// The dialogs on screen now: top-level windows of type dialog.
std::vector<::Window> Dialogs(Display* display) {
  const Atom client_list = XInternAtom(display, "_NET_CLIENT_LIST", False);
  const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
  const Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  std::vector<::Window> found;
  Atom actual;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, DefaultRootWindow(display), client_list, 0, 1024, False, XA_WINDOW, &actual,
                         &format, &count, &after, &data) != Success || !data) {
    return found;
  }
  const auto* windows = reinterpret_cast<const ::Window*>(data);
  for (unsigned long i = 0; i < count; ++i) {
    unsigned char* types = nullptr;
    unsigned long n;
    if (XGetWindowProperty(display, windows[i], type, 0, 8, False, XA_ATOM, &actual, &format, &n, &after, &types) ==
            Success && types) {
      for (unsigned long t = 0; t < n; ++t) {
        if (reinterpret_cast<const Atom*>(types)[t] == dialog) found.push_back(windows[i]);
      }
      XFree(types);
    }
  }
  XFree(data);
  return found;
}

class GtkDesk : public RealTimeDesk {
 public:
  // A connection of the desk's own, so that a worker thread can use it
  // while the GUI thread waits in a message box.
  GtkDesk() : display_(XOpenDisplay(nullptr)) {}
  ~GtkDesk() override {
    if (answerer_.joinable()) answerer_.join();
    XCloseDisplay(display_);
  }

  std::string name() const override { return "gtk"; }

  void MoveMouse(Point screen) override {
    XTestFakeMotionEvent(display_, -1, screen.x, screen.y, CurrentTime);
    XSync(display_, False);
  }
  void Click(Point screen) override {
    MoveMouse(screen);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
  }
  void PressKey(unsigned vk) override { PressKeyOn(display_, vk); }
  void AnswerNextMessageBox(unsigned vk) override {
    if (answerer_.joinable()) answerer_.join();
    std::vector<::Window> before = Dialogs(display_);
    answerer_ = std::thread([vk, before = std::move(before)] {
      Display* display = XOpenDisplay(nullptr);
      for (auto until = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < until;) {
        for (::Window w : Dialogs(display)) {
          if (std::find(before.begin(), before.end(), w) != before.end()) continue;
          XWindowAttributes attributes;
          if (!XGetWindowAttributes(display, w, &attributes) || attributes.map_state != IsViewable) continue;
          // What a user's click on the box does: it gets the keyboard.
          XRaiseWindow(display, w);
          XSetInputFocus(display, w, RevertToParent, CurrentTime);
          XSync(display, False);
          std::this_thread::sleep_for(100ms);
          PressKeyOn(display, vk);
          XCloseDisplay(display);
          return;
        }
        std::this_thread::sleep_for(20ms);
      }
      XCloseDisplay(display);
    });
  }
  std::optional<std::uint32_t> PixelAt(Point screen) override {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), screen.x, screen.y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    const std::uint32_t pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }

 private:
  static void PressKeyOn(Display* display, unsigned vk) {
    const KeyCode code = XKeysymToKeycode(display, gtk::KeyvalFromVirtualKey(vk));
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
  }

  Display* display_;
  std::thread answerer_;
};

GtkDesk* g_desk = nullptr;

class GtkEnvironment : public testing::Environment {
 public:
  void SetUp() override { g_desk = new GtkDesk; }
  void TearDown() override { delete g_desk; }
};

}  // namespace

Desk& desk() { return *g_desk; }

}  // namespace lv::conformance

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  testing::InitGoogleTest(&argc, argv);
  // Never destroyed, as in the program: worker threads may outlive a test.
  lv::SetPlatform(new lv::gtk::GtkPlatform);
  testing::AddGlobalTestEnvironment(new lv::conformance::GtkEnvironment);
  return RUN_ALL_TESTS();
}
