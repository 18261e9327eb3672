#include "game/cache_cleaner.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "app/main_wnd.h"
#include "app/ravaruza_app.h"
#include "app/skin_image.h"
#include "game/vaziv_game.h"
#include "platform/text.h"
#include "services/worker_thread.h"

namespace lv {
namespace {

constexpr wchar_t kDoneText[] = L"清除缓存成功";
constexpr wchar_t kDoneCaption[] = L"清除提示";
constexpr wchar_t kTrimFailedText[] = L"清除失败";
constexpr char kDesktopIni[] = "desktop.ini";
// The engine and the system get a moment to settle before the player hears
// that the run is over.
constexpr unsigned kSettleMs = 1000;

// The spinner: eight 16 x 16 frames side by side, drawn every 80 ms inside
// the clear-cache button. Frame 0 shows only when a run starts.
constexpr int kSpinnerFrames = 8;
constexpr int kSpinnerSize = 16;
constexpr int kSpinnerInset = 4;
constexpr unsigned kSpinnerStepMs = 80;

// Compared as the system stores the name, without regard to ASCII case.
bool IsDesktopIni(const os::FileName& name) {
  const std::string_view ini = kDesktopIni;
  return name.size() == ini.size() && std::equal(name.begin(), name.end(), ini.begin(), [](auto x, char y) {
           return AsciiLower(static_cast<wchar_t>(x)) == static_cast<wchar_t>(y);
         });
}

// False when the folder cannot be listed.
bool EmptyFolder(os::FolderEntry& folder, bool with_desktop_ini, const std::function<void()>& after_listing) {
  const std::optional<std::vector<os::FileName>> names = folder.List();
  if (!names) return false;
  if (after_listing) after_listing();
  for (const os::FileName& name : *names) {
    if (!with_desktop_ini && IsDesktopIni(name)) continue;
    // A single file or folder that will not go is left; the rest still goes.
    const std::unique_ptr<os::FolderEntry> entry = folder.Open(name);
    if (!entry) continue;
    if (entry->read_only()) entry->ClearReadOnly();
    if (entry->folder()) EmptyFolder(*entry, with_desktop_ini, after_listing);
    entry->Remove();
  }
  return true;
}

void CleanCacheThread(const std::shared_ptr<GameThreadState>& state) {
  Platform& p = platform();
  TrimAllProcesses();
  p.DeleteUrlCacheEntries();
  const std::wstring folder = p.InternetCacheFolder();
  if (!folder.empty()) DeleteFolderContents(folder, false);
  p.Sleep(kSettleMs);
  state->m_bCleaning = 0;
  // Every run ends with this box, whatever its steps achieved. It has no
  // owner: the game stays usable while it is up.
  p.MessageBox(0, kDoneText, kDoneCaption, mb::OK);
}

// Finishes the cycle it is in once the run is over, then gives the button
// its face back. Its drawing runs on the GUI thread, where the button's
// rectangle lives, and only while the window exists.
void SpinThread(Handle window, const std::shared_ptr<GameThreadState>& state,
                const std::shared_ptr<const Image>& spinner) {
  Platform& p = platform();
  for (int i = 0;;) {
    if (spinner) {
      p.DrawOnWindow(window, [state, spinner, i](Canvas& canvas) {
        const Rect& button = state->m_rcClean;
        const int x = button.left + kSpinnerInset, y = button.top + kSpinnerInset;
        canvas.DrawImage(*spinner, HorizontalFrame(kSpinnerSize, kSpinnerSize, i),
                         Rect{x, y, x + kSpinnerSize, y + kSpinnerSize});
      });
    }
    p.Sleep(kSpinnerStepMs);
    if (++i < kSpinnerFrames) continue;
    if (!state->m_bCleaning) break;
    i = 1;
  }
  p.DrawOnWindow(window, [window, state](Canvas&) { platform().InvalidateRect(window, &state->m_rcClean, false); });
}

}  // namespace

void CVazivGame::StartCacheClean() {
  if (m_pShared->m_bCleaning) return;  // a second press during a run
  m_pShared->m_bCleaning = 1;
  platform().InvalidateRect(GetSafeHwnd(), &m_pShared->m_rcClean, false);  // the "cleaning" face
  StartCacheCleanThreads(GetSafeHwnd(), m_pShared, m_pImgSpin ? std::make_shared<const Image>(*m_pImgSpin) : nullptr);
}

void StartCacheCleanThreads(Handle window, std::shared_ptr<GameThreadState> state,
                            std::shared_ptr<const Image> spinner) {
  // Without its cleaning thread the run has not begun: the button is free
  // again. Without the spinner the run still goes, only undrawn.
  if (!StartDetached([state] { CleanCacheThread(state); })) {
    state->m_bCleaning = 0;
    platform().InvalidateRect(window, &state->m_rcClean, false);
    return;
  }
  StartDetached([window, state = std::move(state), spinner = std::move(spinner)] { SpinThread(window, state, spinner); });
}

void TrimAllProcesses() {
  Platform& p = platform();
  const std::optional<std::vector<os::ProcessId>> processes = p.ListProcesses();
  if (!processes) {
    p.MessageBox(0, kTrimFailedText, kAppName, mb::OK);
    return;
  }
  for (os::ProcessId id : *processes) p.TrimProcessWorkingSet(id);  // one that may not be touched is skipped
}

bool DeleteFolderContents(const std::wstring& path, bool with_desktop_ini, const std::function<void()>& after_listing) {
  const std::unique_ptr<os::FolderEntry> top = os::OpenFolderTree(path);
  return top && EmptyFolder(*top, with_desktop_ini, after_listing);
}

}  // namespace lv
