// Message boxes: a GTK message dialog that blocks its caller. On the GUI
// thread a nested loop keeps every other window working, as Windows' box
// does, and as there the box ends unanswered when its owner goes or when it
// meets the quit, which goes on to the message loop; from a worker thread
// the box runs on the GUI thread and the worker waits for the answer.
#include <algorithm>
#include <future>
#include <optional>

#include "platform/gtk/gtk_platform.h"
#include "platform/text.h"

namespace lv::gtk {
namespace {

constexpr unsigned kIconMask = 0xF0;

GtkMessageType TypeOf(unsigned flags) {
  switch (flags & kIconMask) {
    case mb::ICONQUESTION:
      return GTK_MESSAGE_QUESTION;
    case mb::ICONEXCLAMATION:
      return GTK_MESSAGE_WARNING;
    default:
      return GTK_MESSAGE_OTHER;
  }
}

struct PendingBox {
  std::function<void(int)> done;
  Handle owner;
  int answer;  // until a button is pressed, what the box answers when it goes
};

// Closing the box answers as its last button would.
void OnResponse(GtkDialog* dialog, gint response, gpointer pending) {
  auto* box = static_cast<PendingBox*>(pending);
  if (response == GTK_RESPONSE_OK) box->answer = mb::IDOK;
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// However the box goes (answered, destroyed with its owner, ended by the
// quit), its caller gets one answer.
void OnDestroy(GtkWidget* dialog, gpointer pending) {
  auto* box = static_cast<PendingBox*>(pending);
  g_signal_handlers_disconnect_by_data(dialog, pending);
  GtkPlatform::Instance().EnableWindow(box->owner, true);
  box->done(box->answer);
  delete box;
}

}  // namespace

GtkWidget* GtkPlatform::ShowMessageBox(Handle owner, const std::wstring& text, const std::wstring& caption,
                                       unsigned flags, std::function<void(int)> done) {
  if (owner && !IsWindow(owner)) {  // as Windows', a box for a window that has gone does not come up
    done(mb::ClosedAnswer(flags));
    return nullptr;
  }
  NativeWindow* o = FindTopLevel(owner);
  const bool ok_cancel = (flags & mb::TYPEMASK) == mb::OKCANCEL;
  // Destroyed with its owner, as a Windows box is.
  GtkWidget* dialog =
      gtk_message_dialog_new(o ? GTK_WINDOW(o->widget) : nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, TypeOf(flags),
                             ok_cancel ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s", ToUtf8(text).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), ToUtf8(caption).c_str());
  gtk_window_set_position(GTK_WINDOW(dialog), o ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  EnableWindow(owner, false);  // the owner waits for the answer
  auto* pending = new PendingBox{std::move(done), owner, mb::ClosedAnswer(flags)};
  g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), pending);
  g_signal_connect(dialog, "destroy", G_CALLBACK(OnDestroy), pending);
  gtk_widget_show_all(dialog);
  gtk_window_present(GTK_WINDOW(dialog));
  return dialog;
}

int GtkPlatform::MessageBox(Handle owner, const std::wstring& text, const std::wstring& caption, unsigned flags) {
  if (!OnGuiThread()) {
    std::promise<int> answer;
    std::future<int> future = answer.get_future();
    queue_.Post([&] { ShowMessageBox(owner, text, caption, flags, [&answer](int a) { answer.set_value(a); }); });
    return future.get();
  }
  if (quit_) return mb::ClosedAnswer(flags);  // the quit is on its way out to the message loop
  std::optional<int> result;
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  GtkWidget* dialog = ShowMessageBox(owner, text, caption, flags, [&](int a) {
    result = a;
    g_main_loop_quit(loop);
  });
  if (!result) {
    box_loops_.push_back(loop);
    g_main_loop_run(loop);  // until the answer, or the quit
    std::erase(box_loops_, loop);
  }
  if (!result) gtk_widget_destroy(dialog);  // the quit ended the loop: the box goes unanswered
  g_main_loop_unref(loop);
  return *result;
}

}  // namespace lv::gtk
