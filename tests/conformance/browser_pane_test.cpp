// Browser panes: a load's events in the order the client relies on, new
// windows a page asks for, a page closing itself, and keys that reach the
// page through the PreTranslateMessage chain.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/text.h"
#include "tests/conformance/desk.h"
#include "tests/conformance/recording_window.h"

namespace lv::conformance {
namespace {

// The parent window's placement. The key test clicks 20,12 in from its corner, where the pane and
// its autofocused field begin.
constexpr Rect kPlace{200, 150, 600, 450};
constexpr int kPaneId = 161;

// Skips on the headless desk and wherever no HTML engine is present, since these tests need real
// page loads.
#define LV_NEEDS_PAGES()                                                                               \
  LV_SKIP_ON("headless", "the headless pane runs no pages: the behaviour tests fire its events themselves"); \
  if (!desk().RunsPages()) GTEST_SKIP() << "no HTML engine here: the control never completes a page"

// `url` holds the title for "title" events and stays empty for "closing".
struct Event {
  std::string kind;
  std::wstring url;
  bool operator==(const Event&) const = default;
};

// Lets gtest print events readably in failed comparisons.
void PrintTo(const Event& e, std::ostream* os) { *os << e.kind << " " << ToUtf8(e.url); }

// Records every callback in the order it arrives. New windows and self-closing are cancelled
// unless a test turns that off.
class RecordingEvents : public BrowserEvents {
 public:
  std::vector<Event> events;
  std::wstring cancel_navigation_to;  // BeforeNavigate cancels this one
  bool cancel_new_windows = true;
  bool cancel_closing = true;

  void OnBeforeNavigate(const std::wstring& url, bool& cancel) override {
    events.push_back({"before", url});
    cancel = url == cancel_navigation_to;
  }
  void OnNavigateComplete(const std::wstring& url) override { events.push_back({"navigated", url}); }
  void OnDocumentComplete(const std::wstring& url) override { events.push_back({"complete", url}); }
  void OnNewWindow(const std::wstring& url, bool& cancel) override {
    events.push_back({"new window", url});
    cancel = cancel_new_windows;
  }
  void OnTitleChange(const std::wstring& title) override { events.push_back({"title", title}); }
  void OnWindowClosing(bool& cancel) override {
    events.push_back({"closing", L""});
    cancel = cancel_closing;
  }

  bool Saw(const Event& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
  // Keeps the original arrival order across all the requested kinds, so an order check sees the
  // real sequence.
  std::vector<Event> Of(std::initializer_list<const char*> kinds) const {
    std::vector<Event> out;
    for (const Event& e : events) {
      for (const char* k : kinds) {
        if (e.kind == k) out.push_back(e);
      }
    }
    return out;
  }
};

// Pages written to a folder of the test's own, addressed as file: URLs.
class BrowserPanes : public ::testing::Test {
 protected:
  BrowserPanes() : parent(kPlace) {
    // Named after the parent's handle, so each fixture gets its own page folder.
    folder = std::filesystem::temp_directory_path() / ("lv-pages-" + std::to_string(parent.h));
    std::filesystem::create_directories(folder);
    platform().ShowWindow(parent.h, sw::SHOW);
    // The parent is shown before the pane is made, and the pane fills 400x300 at its top-left
    // corner.
    pane = platform().CreateBrowserPane(parent.h, Rect{0, 0, 400, 300}, kPaneId, &events);
  }
  ~BrowserPanes() override {
    // Ends the pane before its page folder is removed.
    pane.reset();
    // With an error code, a failed removal is ignored instead of throwing from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  std::wstring Page(const std::string& name, const std::string& html) {
    std::ofstream(folder / name, std::ios::binary) << "<!DOCTYPE html><html><head><meta charset=utf-8></head><body>"
                                                   << html << "</body></html>";
    std::string path = (folder / name).generic_string();
    if (path.front() != '/') path.insert(path.begin(), '/');  // C:/... on Windows
    return FromUtf8("file://" + path);
  }
  bool Load(const std::wstring& url) {
    pane->Navigate(url);
    // Waits, with a limit of 15000, for a document-complete event for exactly this URL, not just
    // any completion.
    return desk().RunUntil([&] { return events.Saw({"complete", url}); }, 15000);
  }

  TestWindow parent;
  std::filesystem::path folder;
  RecordingEvents events;
  std::unique_ptr<BrowserPane> pane;
};

TEST_F(BrowserPanes, AreChildWindowsOfTheirOwnerThatGoWithTheirObject) {
  ASSERT_NE(pane, nullptr);
  const Handle h = pane->hwnd();
  EXPECT_TRUE(platform().IsWindow(h));
  EXPECT_NE(h, parent.h);
  pane.reset();
  // Destroying the pane object takes its window with it but leaves the parent.
  EXPECT_FALSE(platform().IsWindow(h));
  EXPECT_TRUE(platform().IsWindow(parent.h));
}

TEST_F(BrowserPanes, ALoadTellsBeforeNavigateThenNavigateCompleteThenDocumentComplete) {
  LV_NEEDS_PAGES();
  ASSERT_NE(pane, nullptr);
  const std::wstring url = Page("first.html", "<p>first</p>");
  ASSERT_TRUE(Load(url));
  EXPECT_EQ(events.Of({"before", "navigated", "complete"}),
            (std::vector<Event>{{"before", url}, {"navigated", url}, {"complete", url}}));

  // Cancelled before it starts, a navigation leaves the page where it was.
  events.events.clear();
  const std::wstring refused = Page("refused.html", "<p>refused</p>");
  // Only this URL is cancelled, so the page loaded above was allowed.
  events.cancel_navigation_to = refused;
  pane->Navigate(refused);
  EXPECT_TRUE(desk().RunUntil([&] { return events.Saw({"before", refused}); }));
  // Gives a late navigate or complete event time to arrive before checking that none did.
  desk().Settle(500);
  EXPECT_EQ(events.Of({"navigated", "complete"}), std::vector<Event>{});
}

TEST_F(BrowserPanes, AWindowAPageOpensIsAskedForFirstAndACancelledOneNeverOpens) {
  LV_NEEDS_PAGES();
  ASSERT_NE(pane, nullptr);
  const std::wstring popup = Page("popup.html", "<p>popup</p>");
  ASSERT_TRUE(Load(Page("opener.html", "<script>window.open('popup.html', '_blank');</script>")));
  // The page's relative 'popup.html' is reported as the full file URL that Page returned.
  EXPECT_TRUE(desk().RunUntil([&] { return events.Saw({"new window", popup}); }));
  desk().Settle(500);
  // The window was cancelled because cancel_new_windows defaults to true.
  EXPECT_FALSE(events.Saw({"before", popup})) << "the cancelled window loads nothing";
}

TEST_F(BrowserPanes, APageClosingItselfAsksItsOwner) {
  LV_NEEDS_PAGES();
  ASSERT_NE(pane, nullptr);
  // The delay lets the load complete before the page asks to close.
  ASSERT_TRUE(Load(Page("closer.html", "<script>setTimeout(() => window.close(), 100);</script>")));
  EXPECT_TRUE(desk().RunUntil([&] { return events.Saw({"closing", L""}); }));
  // cancel_closing defaults to true, so the close request is refused.
  EXPECT_TRUE(platform().IsWindow(pane->hwnd())) << "cancelled, the pane stays";
}

// Keys typed into a page pass the pane's owner first, named by the pane's
// handle; what the owner does not take reaches the page.
TEST_F(BrowserPanes, KeysPassTheOwnersPreTranslateMessageThenReachThePage) {
  LV_NEEDS_PAGES();
  ASSERT_NE(pane, nullptr);
  std::vector<std::pair<Handle, unsigned>> asked;
  // Records only key-down messages and takes F9 by returning true. Every other key goes on to the
  // page.
  parent.window.pretranslate = [&](const Msg& msg) {
    if (msg.message != wm::KEYDOWN) return false;
    asked.emplace_back(msg.hwnd, static_cast<unsigned>(msg.wParam));
    return msg.wParam == vk::F9;
  };
  ASSERT_TRUE(Load(Page("keys.html",
                        "<input id=field autofocus><script>"
                        "document.addEventListener('keydown', e => { document.title = 'key ' + e.key; });"
                        "</script>")));
  // The keys are pressed on the desk, so the parent must be in front and the field must have focus
  // first.
  platform().SetForegroundWindow(parent.h);
  desk().Settle(300);
  desk().Click(Point{kPlace.left + 20, kPlace.top + 12});  // into the field, as a user would
  desk().Settle(300);
  desk().PressKey(vk::F9);
  desk().PressKey(vk::F5 + 1);  // F6: the engine's own key, no reload
  EXPECT_TRUE(desk().RunUntil([&] { return events.Saw({"title", L"key F6"}); }));
  EXPECT_FALSE(events.Saw({"title", L"key F9"})) << "taken by the owner";
  const std::vector<std::pair<Handle, unsigned>> expected{{pane->hwnd(), vk::F9}, {pane->hwnd(), vk::F5 + 1}};
  // Both keys reach the owner, in the order pressed, named by the pane's handle and not the
  // parent's.
  EXPECT_EQ(asked, expected);
}

}  // namespace
}  // namespace lv::conformance
