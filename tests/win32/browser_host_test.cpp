// The browser host's COM side on the Windows desktop: the control's one
// site, which carries the client's rules, and the end of every pane still
// open when the program ends.
#include "platform/win32/browser_pane.h"
#include "platform/win32/ole_container_site.h"
#include "platform/win32/win32_platform.h"

#include <gtest/gtest.h>

#include "browser/web_ctrl_interface.h"
#include "tests/conformance/recording_window.h"

namespace lv::win32 {
namespace {

using conformance::TestWindow;

class NoOperations : public IJSDispatch {};

// The client's site as a window holds it: one reference, with a bridge.
struct ClientSite {
  ClientSite() : site(new CWebCtrlInterFace) {
    site->AddRef();
    site->m_pExternal = new CJSDispatch(&target);
  }
  NoOperations target;
  CWebCtrlInterFace* site;
};

IUnknown* IdentityOf(IUnknown* part) {
  IUnknown* identity = nullptr;
  part->QueryInterface(IID_PPV_ARGS(&identity));
  identity->Release();
  return identity;
}

// Whatever the control asks its site for, the in-place site when the user
// clicks into the page included, comes from one object, whose document-host
// answers are the client's once it has handed its site over.
TEST(BrowserHostTest, TheControlsSiteIsOneObjectThatAnswersWithTheClientsRules) {
  TestWindow owner;
  auto* site = new OleContainerSite(HwndOf(owner.h));
  Microsoft::WRL::ComPtr<IOleInPlaceSite> in_place;
  Microsoft::WRL::ComPtr<IDocHostUIHandler> handler;
  ASSERT_EQ(site->QueryInterface(IID_PPV_ARGS(&in_place)), S_OK);
  ASSERT_EQ(site->QueryInterface(IID_PPV_ARGS(&handler)), S_OK);
  IUnknown* identity = IdentityOf(static_cast<IOleClientSite*>(site));
  EXPECT_EQ(IdentityOf(in_place.Get()), identity);
  EXPECT_EQ(IdentityOf(handler.Get()), identity);

  // Before the client's site: the control's own choices, and no window.external.
  IDispatch* external = reinterpret_cast<IDispatch*>(site);
  EXPECT_EQ(handler->GetExternal(&external), E_NOTIMPL);
  EXPECT_EQ(external, nullptr);
  EXPECT_EQ(handler->ShowContextMenu(0, nullptr, nullptr, nullptr), S_FALSE);

  ClientSite client;
  site->SetClientSite(static_cast<IOleClientSite*>(client.site));
  ASSERT_EQ(handler->GetExternal(&external), S_OK);
  EXPECT_EQ(external, static_cast<IDispatch*>(client.site->m_pExternal));
  external->Release();
  EXPECT_EQ(handler->ShowContextMenu(0, nullptr, nullptr, nullptr), S_OK) << "no context menu";
  DOCHOSTUIINFO info{};
  ASSERT_EQ(handler->GetHostInfo(&info), S_OK);
  EXPECT_EQ(info.dwFlags, static_cast<DWORD>(DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO));

  in_place.Reset();
  handler.Reset();
  site->Release();  // the last reference: the site lets go of the client's
  EXPECT_EQ(client.site->Release(), 0u);
}

// The game window has no owner to end it: when the program ends, its pane's
// control is let go of before OLE goes, and the pane object stays, empty.
TEST(BrowserHostTest, EndingThePanesLetsGoOfEveryControlAndTheClientsSite) {
  TestWindow owner(Rect{100, 100, 500, 400});
  BrowserEvents events;
  std::unique_ptr<BrowserPane> pane = platform().CreateBrowserPane(owner.h, Rect{0, 0, 400, 300}, 175, &events);
  ASSERT_NE(pane, nullptr) << "the WebBrowser control cannot be created";
  ClientSite client;
  AttachClientSite(*pane, client.site);
  const Handle host = pane->hwnd();
  ASSERT_TRUE(platform().IsWindow(host));

  EndBrowserPanes();
  EXPECT_FALSE(platform().IsWindow(host));
  EXPECT_TRUE(platform().IsWindow(owner.h));
  EXPECT_EQ(client.site->Release(), 0u) << "the control or its site still holds the client's site";
  pane->Navigate(L"about:blank");  // an empty shell does nothing
  EXPECT_FALSE(pane->TranslateAccelerator(Msg{host, wm::KEYDOWN, 0x09, 0}));
  pane.reset();
}

}  // namespace
}  // namespace lv::win32
