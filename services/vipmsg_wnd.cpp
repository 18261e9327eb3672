/*
 * Builds the VIP chat popup on CPopupPanel: the constructor centres it in its parent and creates
 * it on the chat page's address, and OnCreate loads the three skin images and places the close
 * button first. WindowProc hands paint and mouse messages to the handlers here; m_nCloseState,
 * which is 0, 1 or 2, is shared between the mouse handlers, which change it, and OnPaint, which
 * picks the close button's frame by it. The close button, the page's script and the page's own
 * close request all end in AskToClose, which posts WM_CLOSE_VIPMSG to the game window.
 * DialogBoxTopInfo turns the page's "name|status|" text into the caption painted in the title
 * strip.
 */
#include "services/vipmsg_wnd.h"

#include "app/main_wnd.h"
#include "app/messages.h"
#include "browser/key_routing.h"
#include "game/vaziv_game.h"

namespace lv {
namespace {

constexpr Size kWindowSize{831, 673};
constexpr int kBrowserControlId = 173;
constexpr int kTitleHeight = 30;  // the skinned strip above the page

constexpr int kImgIcon = 144, kImgClose = 146, kImgTitle = 145;
constexpr Rect kIconSource{0, 0, 39, 47};
constexpr Rect kIconPlace{10, 1, 10 + 22, 1 + 26};
constexpr int kTitleSourceHeight = 47;
constexpr int kCloseTop = 2, kCloseBottom = 22;
constexpr int kCloseFrameHeight = 20;  // normal, hover, pressed stacked

constexpr wchar_t kConnecting[] = L"连接客服中...";
constexpr wchar_t kCaptionFont[] = L"宋体";
constexpr float kCaptionPixels = 13;
constexpr std::uint32_t kCaptionColor = 0xFF000000;
constexpr RectF kCaptionOrigin{35, 10, 0, 0};

// The status the page reports: "name|status|".
constexpr wchar_t kNoAgentMarker[] = L"undefined";
constexpr wchar_t kNoAgent[] = L"客服不在线";
constexpr wchar_t kOnline[] = L"在线";
constexpr wchar_t kChattingBefore[] = L"我正在和[";
constexpr wchar_t kChattingAfter[] = L"]聊天";
constexpr wchar_t kOffline[] = L"[离线]";


}  // namespace

CVipmsgWnd::CVipmsgWnd(Window* parent, const std::wstring& url, bool show_on_load)
    : CPopupPanel(parent, kWindowSize, kBrowserControlId), m_strUrl(url), m_bShowOnLoad(show_on_load),
      m_strCaption(kConnecting), m_font{kCaptionFont, kCaptionPixels, true} {
  // Centring in the parent's size, with integer division: a 1000 by 800 game window and an 831 by
  // 673 popup give x = 84 and y = 63; a parent smaller than the popup gives a negative x or y.
  const Size game = ParentSize();
  const int x = (game.cx - m_nWidth) / 2, y = (game.cy - m_nHeight) / 2;
  Create(Rect{x, y, x + m_nWidth, y + m_nHeight}, m_strUrl);
}

void CVipmsgWnd::OnCreate() {
  LoadPngImage(kImgIcon, m_pImgIcon);
  LoadPngImage(kImgClose, m_pImgClose);
  LoadPngImage(kImgTitle, m_pImgTitle);
  // Without a close image the close rectangle has no width.
  const int close_width = m_pImgClose ? m_pImgClose->Width() : 0;
  // The close button is right-aligned, as wide as its image, and takes the rows from 2 to 22 of
  // the title strip.
  m_rcClose = Rect{m_nWidth - close_width, kCloseTop, m_nWidth, kCloseBottom};
  CPopupPanel::OnCreate();
}

// The page pane starts under the 30-pixel title strip and fills the rest of the window.
Rect CVipmsgWnd::PaneRect() const { return Rect{0, kTitleHeight, m_nWidth, m_nHeight}; }

LRESULT CVipmsgWnd::WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case wm::PAINT:
      OnPaint();
      return 0;
    case wm::ERASEBKGND:
      // Returning non-zero tells the system the background is already erased, so nothing is
      // cleared before OnPaint draws over it.
      return 1;  // the painting covers the strip from one buffer
    case wm::MOUSEMOVE:
      OnMouseMove(PointFrom(lParam));
      // Mouse messages break rather than return, so the panel still sees them after the handlers
      // here.
      break;
    case wm::LBUTTONDOWN:
      OnLButtonDown(PointFrom(lParam));
      break;
    case wm::LBUTTONUP:
      OnLButtonUp(PointFrom(lParam));
      break;
    default:
      break;
  }
  return CPopupPanel::WindowProc(message, wParam, lParam);
}

void CVipmsgWnd::OnPaint() {
  const std::unique_ptr<Canvas> canvas = platform().BeginPaint(GetSafeHwnd());
  if (m_pImgTitle) {
    // The top 47 rows of the title image are stretched to the full window width and squeezed into
    // the 30-pixel strip.
    canvas->DrawImage(*m_pImgTitle, Rect{0, 0, m_pImgTitle->Width(), kTitleSourceHeight},
                      Rect{0, 0, m_nWidth, kTitleHeight});
  }
  if (m_pImgIcon) canvas->DrawImage(*m_pImgIcon, kIconSource, kIconPlace);
  if (m_pImgClose) {
    // m_nCloseState picks one of the close image's stacked 20-pixel frames: 0 normal, 1 hover, 2
    // pressed.
    canvas->DrawImage(*m_pImgClose, VerticalFrame(m_rcClose.Width(), kCloseFrameHeight, m_nCloseState), m_rcClose);
  }
  canvas->DrawText(m_strCaption, m_font, kCaptionColor, kCaptionOrigin);
}

void CVipmsgWnd::OnMouseMove(Point p) {
  const bool over = m_rcClose.Contains(p);
  // While the pointer stays on the button in hover or pressed state nothing changes and nothing is
  // redrawn; every move off the button sets 0 and redraws it, even when it was already 0.
  if (over && m_nCloseState != 0) return;
  m_nCloseState = over ? 1 : 0;
  platform().InvalidateRect(GetSafeHwnd(), &m_rcClose, false);
}

// Anywhere but the close button, a press drags the window within the game window.
void CVipmsgWnd::OnLButtonDown(Point p) {
  Platform& pf = platform();
  if (!m_rcClose.Contains(p)) {
    pf.SendMessage(GetSafeHwnd(), wm::SYSCOMMAND, sc::DRAG_MOVE, 0);
    return;
  }
  // Only a press on a button already lit by hover turns it to the pressed frame.
  if (m_nCloseState != 1) return;
  m_nCloseState = 2;
  pf.InvalidateRect(GetSafeHwnd(), &m_rcClose, false);
}

void CVipmsgWnd::OnLButtonUp(Point p) {
  // A release anywhere on the button closes, whatever its state, and the button first goes back to
  // its normal frame.
  if (!m_rcClose.Contains(p)) return;
  m_nCloseState = 0;
  platform().InvalidateRect(GetSafeHwnd(), &m_rcClose, false);
  AskToClose();
}

void CVipmsgWnd::AskToClose() {
  // With no game window open the request goes nowhere and the popup stays.
  if (g_pMainWnd->m_pGameWnd) platform().PostMessage(g_pMainWnd->m_pGameWnd->GetSafeHwnd(), WM_CLOSE_VIPMSG, 0, 0);
}

// Escape never reaches the chat; Backspace goes its usual way; Enter goes to
// the engine first, like every other key, and what it leaves (Enter in the
// chat's input box) reaches the page.
bool CVipmsgWnd::PreTranslateMessage(const Msg& msg) {
  // The order matters: Escape is swallowed before any key routing sees it, and returning false for
  // Backspace leaves it to normal message handling.
  if (msg.message == wm::KEYDOWN && msg.wParam == vk::ESCAPE) return true;
  if (IsKeyMessage(msg.message) && msg.wParam == vk::BACK) return false;
  if (TakePopupKey(msg)) return true;  // Alt+F4 asks whether to quit the program
  return PassKeyToPane(Pane(), msg);
}

void CVipmsgWnd::OnDocumentComplete(const std::wstring& url) {
  // Without show_on_load the panel's own load handling is skipped, so the popup stays hidden until
  // the game window shows it.
  if (m_bShowOnLoad) CPopupPanel::OnDocumentComplete(url);
}

void CVipmsgWnd::OnNewWindow(const std::wstring& url, bool& cancel) {
  // The panel never opens a new window itself; the address goes to m_newWindows instead.
  cancel = true;
  m_newWindows.Open(url, sw::SHOW);
}

void CVipmsgWnd::OnWindowClosing(bool& cancel) {
  // The page may not close the popup; only the game window, which owns it, does that.
  cancel = true;
  AskToClose();
}

void CVipmsgWnd::API_close() { AskToClose(); }

void CVipmsgWnd::DialogBoxTopInfo(std::wstring text) {
  // For "agent1|在线|" the name is "agent1" and the status is "在线", giving "我正在和[agent1]聊天";
  // "undefined|x|" gives kNoAgent followed by kOffline.
  const std::size_t first = text.find(L'|');
  if (first != std::wstring::npos) {
    const std::wstring name = text.substr(0, first);
    const std::size_t second = text.find(L'|', first + 1);
    // With no second "|" the status is empty, which falls into the offline branch below.
    const std::wstring status = second == std::wstring::npos ? L"" : text.substr(first + 1, second - first - 1);
    // Any name holding kNoAgentMarker anywhere is replaced by kNoAgent.
    m_strCaption = name.find(kNoAgentMarker) != std::wstring::npos ? kNoAgent : name;
    if (status.starts_with(kOnline)) {
      m_strCaption = kChattingBefore + m_strCaption + kChattingAfter;
    } else {
      // The agent has gone: nothing waits any more, and the VIP button stops blinking.
      if (g_pMainWnd->m_pGameWnd) g_pMainWnd->m_pGameWnd->m_pShared->m_bVipPending = 0;
      m_strCaption += kOffline;
    }
  }
  // Text with no "|" leaves the caption as it was, but the whole window is still redrawn.
  platform().InvalidateRect(GetSafeHwnd(), nullptr, false);
}

}  // namespace lv
