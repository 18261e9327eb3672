#include "services/vip_service.h"

#include <mutex>

#include "app/main_wnd.h"
#include "app/messages.h"
#include "app/operator_hosts.h"
#include "game/caption.h"
#include "game/vaziv_game.h"
#include "platform/text.h"
#include "services/heartbeat.h"
#include "services/vipmsg_wnd.h"
#include "services/web_address.h"
#include "services/worker_thread.h"

namespace lv {
namespace {

constexpr wchar_t kFieldEnd = L'|';
constexpr unsigned kVisibilityPollMs = 50;
constexpr unsigned kBlinkStepMs = 600;
constexpr Rect kVipSource{0, 0, 75, 22};

// Where the library's callback goes. Never destroyed: the library's thread
// may call in while the program ends.
struct CallbackTarget {
  std::mutex mutex;
  Handle window = 0;
  std::weak_ptr<GameThreadState> state;
};
CallbackTarget& Target() {
  static CallbackTarget* target = new CallbackTarget;
  return *target;
}

void InvalidateCaption(Handle window) {
  const Rect band{0, 0, platform().GetClientRect(window).right, kCaptionHeight};
  platform().InvalidateRect(window, &band, false);
}

struct VipBlink {
  Handle window;
  std::shared_ptr<GameThreadState> state;
  std::shared_ptr<const Image> sprite;
  ImFields fields;
  ChatExports* chat;

  // Every other step shows the button, the steps between let the painting,
  // which leaves the button out while a message waits, take it away again.
  void Run() const {
    Platform& p = platform();
    // Of several blinks, one links; it gives the turn back if it could not.
    if (chat && !state->m_bChatLinked.exchange(1)) {
      ChatSetAccount(*chat, fields, window);  // its answer does not matter here
      if (!LinkChat(*chat, fields, *state, window, false)) state->m_bChatLinked = 0;
    }
    for (bool shown = true; state->m_bVipPending; shown = !shown) {
      if (!state->m_hVipBlinkGate.IsOpen()) return;  // the window is closing: nothing more is touched
      p.DrawOnWindow(window, [window = window, state = state, sprite = sprite, shown](Canvas& canvas) {
        if (!shown) {
          platform().InvalidateRect(window, &state->m_rcVip, false);
        } else if (sprite && state->m_bVipPending) {
          canvas.DrawImage(*sprite, kVipSource, state->m_rcVip);
        }
      });
      p.Sleep(kBlinkStepMs);
    }
    if (!state->m_hVipBlinkGate.IsOpen()) return;
    p.DrawOnWindow(window, [window = window](Canvas&) { InvalidateCaption(window); });  // the button as painted
  }
};

}  // namespace

std::optional<std::array<std::wstring, 7>> SplitImFields(const std::wstring& text) {
  if (text.find(kFieldEnd) == std::wstring::npos) return std::nullopt;
  std::array<std::wstring, 7> fields;
  std::size_t start = 0;
  for (std::wstring& field : fields) {
    const std::size_t end = text.find(kFieldEnd, start);
    if (end == std::wstring::npos) break;
    field = text.substr(start, end - start);
    start = end + 1;
  }
  return fields;
}

bool LinkChat(ChatExports& chat, const ImFields& fields, GameThreadState& state, Handle window, bool show) {
  const std::optional<std::wstring> address = ChatLink(chat, fields);
  if (!address) return false;
  state.SetChatUrl(*address);
  state.m_bChatLinked = 1;
  platform().PostMessage(window, WM_VIP_MESSAGE, show ? 1 : 0, 0);
  return true;
}

void SetChatCallbackTarget(Handle window, std::shared_ptr<GameThreadState> state) {
  CallbackTarget& t = Target();
  std::lock_guard lock(t.mutex);
  t.window = window;
  t.state = std::move(state);
}

void ClearChatCallbackTarget(Handle window) {
  CallbackTarget& t = Target();
  std::lock_guard lock(t.mutex);
  if (t.window != window) return;
  t.window = 0;
  t.state.reset();
}

int LV_CHAT_STDCALL OnChatMessage(const char* utf8_address) {
  CallbackTarget& t = Target();
  std::lock_guard lock(t.mutex);
  const std::shared_ptr<GameThreadState> state = t.state.lock();
  if (!state || !t.window) return 0;
  state->SetChatUrl(FromUtf8(utf8_address ? utf8_address : ""));
  return platform().PostMessage(t.window, WM_IM_READY, 0, 0) ? 1 : 0;
}

void StartVipBlink(Handle window, std::shared_ptr<GameThreadState> state, std::shared_ptr<const Image> sprite,
                   ImFields fields, ChatExports* chat) {
  StartDetached([blink = VipBlink{window, std::move(state), std::move(sprite), std::move(fields), chat}] {
    blink.Run();
  });
}

// --- The game window's side ---------------------------------------------------

void CVazivGame::StartVipService(std::wstring params) {
  const auto fields = SplitImFields(params);
  if (!fields) return;
  ImFields ansi;
  for (std::size_t i = 0; i < ansi.size(); ++i) ansi[i] = ToAnsi((*fields)[i]);
  m_imFields = ansi;
  const Handle h = GetSafeHwnd();
  // Tried again with every parameter string until it is there.
  ChatExports* chat = LoadChatLibrary(g_pMainWnd->m_strModuleDir);
  if (chat && ChatInit(*chat, ToAnsi(HostOf(GetOperatorHosts().cs)), ansi)) {
    // The target first: the library may call back before "ongetlok" returns.
    SetChatCallbackTarget(h, m_pShared);
    ChatSetCallback(*chat, &OnChatMessage, h);
    m_bVipService = true;
    LayoutVipButton();
    InvalidateCaption(h);
  }
  m_pShared->m_bVipPending = 0;
  // The portal hears of the player whether or not the chat library is there.
  StartHeartbeat(m_pShared, BuildHeartbeatUrl(ansi[1], ansi[2], ansi[3]));
}

void CVazivGame::OpenVipChat() {
  if (m_pVipWnd) {
    platform().ShowWindow(m_pVipWnd->GetSafeHwnd(), sw::SHOW);
    return;
  }
  ChatExports* chat = LoadedChatLibrary();
  if (!chat || !m_imFields) return;
  if (ChatSetAccount(*chat, *m_imFields, GetSafeHwnd())) LinkChat(*chat, *m_imFields, *m_pShared, GetSafeHwnd(), true);
}

void CVazivGame::OnImReady() {
  m_pShared->m_bVipPending = 1;
  m_pShared->m_hVipBlinkGate.Open();
  StartVipBlinkOnceVisible();
}

// The boss key may keep the window hidden for any time: look again later,
// without holding up the GUI thread.
void CVazivGame::StartVipBlinkOnceVisible() {
  Platform& p = platform();
  const Handle h = GetSafeHwnd();
  if (!m_imFields) return;
  if (!p.IsWindowVisible(h)) {
    p.SetTimer(h, kVipBlinkTimerId, kVisibilityPollMs);
    return;
  }
  std::shared_ptr<const Image> sprite = m_pImgVip ? std::make_shared<const Image>(*m_pImgVip) : nullptr;
  StartVipBlink(h, m_pShared, std::move(sprite), *m_imFields, LoadedChatLibrary());
}

void CVazivGame::OnVipMessage(WPARAM show) {
  if (m_pVipWnd) {
    platform().ShowWindow(m_pVipWnd->GetSafeHwnd(), sw::SHOW);
    return;
  }
  // The window loads the library's address by itself: only a web address.
  const std::wstring url = m_pShared->ChatUrl();
  if (!IsWebAddress(url)) return;
  m_pVipWnd = std::make_unique<CVipmsgWnd>(this, url, show != 0);
}

void CVazivGame::OnCloseVipMsg() {
  if (m_pVipWnd) {
    platform().SendMessage(m_pVipWnd->GetSafeHwnd(), wm::CLOSE, 0, 0);
    m_pVipWnd.reset();
  }
  // Nothing waits any more, the heartbeat stops for good, and the next press asks for the chat again.
  m_pShared->m_bVipPending = 0;
  m_pShared->m_bHeartbeatOn = 0;
  m_pShared->m_bChatLinked = 0;
}

}  // namespace lv
