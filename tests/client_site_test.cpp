/*
 * Tests the COM client site that a browser control talks to, both on its own and with the
 * control's own client site attached behind it. FakeControlSite stands in for that control site
 * and answers kForwarded, so each result shows which side answered. kOperations lists every site
 * operation with its stand-alone answer, and the tests check each one alone, with a handler behind
 * it, and with a site but no handler. Other tests cover host info, the external bridge's
 * references, interface lookup and the site's lifetime. The fixture holds one reference, and a
 * test that releases it nulls `site` so that reference is not released twice.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "browser/web_ctrl_interface.h"
#include "support/script_call.h"

namespace lv {
namespace {

// Differs from every standard HRESULT the site returns, so an equal result can only have come from
// the fake.
constexpr HRESULT kForwarded = 0x777;  // what the fake control site answers

// The control's own client site, with or without a document-host handler.
class FakeControlSite : public IOleClientSite, public IDocHostUIHandler {
 public:
  // With `offers_handler` false, QueryInterface refuses IID_IDocHostUIHandler, as a control site
  // that has only IOleClientSite would.
  explicit FakeControlSite(bool offers_handler) : offers_handler_(offers_handler) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    *out = nullptr;
    if (riid == IID_IDocHostUIHandler && offers_handler_) {
      *out = static_cast<IDocHostUIHandler*>(this);
    } else if (riid == IID_IUnknown || riid == IID_IOleClientSite) {
      *out = static_cast<IOleClientSite*>(this);
    } else {
      return E_NOINTERFACE;
    }
    // Each interface handed out adds a reference, so `refs` counts what the site under test still
    // holds.
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // The fake lives on the stack, so reaching zero only ends the count and never frees the object.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }

  HRESULT STDMETHODCALLTYPE SaveObject() override { return kForwarded; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return kForwarded; }
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer**) override { return kForwarded; }
  HRESULT STDMETHODCALLTYPE ShowObject() override { return kForwarded; }
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return kForwarded; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return kForwarded; }

  HRESULT STDMETHODCALLTYPE ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return kForwarded; }
  HRESULT STDMETHODCALLTYPE GetHostInfo(DOCHOSTUIINFO*) override { return kForwarded; }
  HRESULT STDMETHODCALLTYPE ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                                   IOleInPlaceUIWindow*) override {
    return kForwarded;
  }
  HRESULT STDMETHODCALLTYPE HideUI() override { return kForwarded; }
  HRESULT STDMETHODCALLTYPE UpdateUI() override { return kForwarded; }
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return kForwarded; }
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL) override { return kForwarded; }
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL) override { return kForwarded; }
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return kForwarded; }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return kForwarded; }
  HRESULT STDMETHODCALLTYPE GetOptionKeyPath(LPOLESTR*, DWORD) override { return kForwarded; }
  HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget*, IDropTarget**) override { return drop_target_result; }
  HRESULT STDMETHODCALLTYPE GetExternal(IDispatch**) override { return kForwarded; }
  HRESULT STDMETHODCALLTYPE TranslateUrl(DWORD, OLECHAR*, OLECHAR**) override { return kForwarded; }
  HRESULT STDMETHODCALLTYPE FilterDataObject(IDataObject*, IDataObject**) override { return kForwarded; }

  ULONG refs = 0;
  // Tests set this to check how the site maps the control's GetDropTarget answer. Every other
  // method has a fixed answer.
  HRESULT drop_target_result = kForwarded;

 private:
  bool offers_handler_;
};

// A bridge whose end the test can see.
class ObservedBridge : public CJSDispatch {
 public:
  // The destructor sets the caller's flag, so a test can see the exact Release that ends the
  // bridge.
  explicit ObservedBridge(bool& destroyed) : CJSDispatch(nullptr), destroyed_(destroyed) {}
  ~ObservedBridge() override { destroyed_ = true; }

 private:
  bool& destroyed_;
};

// A client site the way a window holds it: made, referenced once.
class ClientSiteTest : public ::testing::Test {
 protected:
  // The one AddRef stands for the owning window's reference, so the first Release in a test is the
  // one that ends the site.
  ClientSiteTest() : site(new CWebCtrlInterFace) { site->AddRef(); }
  ~ClientSiteTest() override {
    // A test that already released the site sets it to null, and this check keeps that reference
    // from being released a second time.
    if (site) site->Release();
  }
  CWebCtrlInterFace* site;
};

// Every operation, what it answers without a control site behind it, and
// whether a control site behind it answers instead. Operations with a result
// pointer get `out`.
struct OperationCase {
  // Printed with each failed expectation, so you can tell which row failed.
  const char* name;
  std::function<HRESULT(CWebCtrlInterFace&, void** out)> call;
  // The answer when no control site is attached. It is also expected with a control site attached
  // when `forwarded` is false.
  HRESULT alone;
  // When true, the site must null the out-pointer it was given when it answers alone.
  bool has_out;
  bool forwarded;
};

template <typename T>
T** As(void** out) {
  // Lets the table pass one `void*` slot to out-parameters of any pointer type. The tests only
  // compare the slot's value and never use it as an object.
  return reinterpret_cast<T**>(out);
}

// GetHostInfo is not in the table, because its out-parameter is a structure filled in place. The
// tests below check it on its own.
const OperationCase kOperations[] = {
    {"SaveObject", [](CWebCtrlInterFace& s, void**) { return s.SaveObject(); }, E_FAIL, false, true},
    {"GetMoniker", [](CWebCtrlInterFace& s, void** o) { return s.GetMoniker(0, 0, As<IMoniker>(o)); }, E_NOTIMPL,
     true, true},
    {"GetContainer", [](CWebCtrlInterFace& s, void** o) { return s.GetContainer(As<IOleContainer>(o)); },
     E_NOINTERFACE, true, true},
    {"ShowObject", [](CWebCtrlInterFace& s, void**) { return s.ShowObject(); }, S_OK, false, true},
    {"OnShowWindow", [](CWebCtrlInterFace& s, void**) { return s.OnShowWindow(1); }, S_OK, false, true},
    {"RequestNewObjectLayout", [](CWebCtrlInterFace& s, void**) { return s.RequestNewObjectLayout(); }, E_NOTIMPL,
     false, true},
    {"ShowContextMenu",
     [](CWebCtrlInterFace& s, void**) {
       // Only ShowContextMenu has `forwarded` false, so the site's own menu answer holds even when
       // a handler is attached.
       POINT at{10, 10};
       return s.ShowContextMenu(0, &at, nullptr, nullptr);
     },
     S_OK, false, false},
    {"ShowUI", [](CWebCtrlInterFace& s, void**) { return s.ShowUI(0, nullptr, nullptr, nullptr, nullptr); }, S_FALSE,
     false, true},
    {"HideUI", [](CWebCtrlInterFace& s, void**) { return s.HideUI(); }, E_NOTIMPL, false, true},
    {"UpdateUI", [](CWebCtrlInterFace& s, void**) { return s.UpdateUI(); }, E_NOTIMPL, false, true},
    {"EnableModeless", [](CWebCtrlInterFace& s, void**) { return s.EnableModeless(1); }, E_NOTIMPL, false, true},
    {"OnDocWindowActivate", [](CWebCtrlInterFace& s, void**) { return s.OnDocWindowActivate(1); }, E_NOTIMPL, false,
     true},
    {"OnFrameWindowActivate", [](CWebCtrlInterFace& s, void**) { return s.OnFrameWindowActivate(1); }, E_NOTIMPL,
     false, true},
    {"ResizeBorder", [](CWebCtrlInterFace& s, void**) { return s.ResizeBorder(nullptr, nullptr, 0); }, E_NOTIMPL,
     false, true},
    {"TranslateAccelerator", [](CWebCtrlInterFace& s, void**) { return s.TranslateAccelerator(nullptr, nullptr, 0); },
     E_NOTIMPL, false, true},
    {"GetOptionKeyPath", [](CWebCtrlInterFace& s, void** o) { return s.GetOptionKeyPath(As<OLECHAR>(o), 0); },
     E_NOTIMPL, true, true},
    {"GetDropTarget", [](CWebCtrlInterFace& s, void** o) { return s.GetDropTarget(nullptr, As<IDropTarget>(o)); },
     E_NOTIMPL, true, true},
    {"GetExternal without a bridge", [](CWebCtrlInterFace& s, void** o) { return s.GetExternal(As<IDispatch>(o)); },
     E_NOTIMPL, true, true},
    {"TranslateUrl", [](CWebCtrlInterFace& s, void** o) { return s.TranslateUrl(0, nullptr, As<OLECHAR>(o)); },
     S_FALSE, true, true},
    {"FilterDataObject",
     [](CWebCtrlInterFace& s, void** o) { return s.FilterDataObject(nullptr, As<IDataObject>(o)); }, S_FALSE, true,
     true},
};

// A non-null value that no call would write, so "left alone" and "set to null" give different
// results.
void* const kStale = reinterpret_cast<void*>(0x1);  // what an out-pointer held before the call

TEST_F(ClientSiteTest, WithoutAControlSiteEachOperationGivesItsOwnAnswer) {
  for (const OperationCase& c : kOperations) {
    void* out = kStale;
    EXPECT_EQ(c.call(*site, &out), c.alone) << c.name;
    // Operations with an out-pointer must clear it, for example GetMoniker turns kStale into
    // nullptr. The others must not touch it.
    EXPECT_EQ(out, c.has_out ? nullptr : kStale) << c.name;
    if (c.has_out) {
      // A null out-pointer still gets the stand-alone answer for each of these rows, not
      // E_INVALIDARG.
      EXPECT_EQ(c.call(*site, nullptr), c.alone) << c.name << " with a null out-pointer";
    }
  }
}

TEST_F(ClientSiteTest, AControlSiteWithAHandlerAnswersAllButTheContextMenu) {
  FakeControlSite control(true);
  site->AttachDefaultSite(&control);
  // One reference comes from the lookup of the client site and one from the lookup of its handler.
  EXPECT_EQ(control.refs, 2u);  // the site and its handler, one reference each
  for (const OperationCase& c : kOperations) {
    void* out = kStale;
    EXPECT_EQ(c.call(*site, &out), c.forwarded ? kForwarded : c.alone) << c.name;
    if (c.forwarded) {
      // The fake never writes the out-pointer, so kStale shows the site passed the control's
      // answer through without filling the pointer itself.
      EXPECT_EQ(out, kStale) << c.name << ": the control site's answer, not ours";
    }
  }
  DOCHOSTUIINFO info{};
  EXPECT_EQ(site->GetHostInfo(&info), kForwarded);
  // The forwarded answer leaves `info` as the caller zeroed it, so the site's own flags are not
  // added on top.
  EXPECT_EQ(info.dwFlags, 0u);

  control.drop_target_result = S_FALSE;  // "no drop target of mine" becomes a failure
  // An S_FALSE answer from the control is turned into E_FAIL. Other answers, like E_NOTIMPL below,
  // pass through unchanged.
  EXPECT_EQ(site->GetDropTarget(nullptr, nullptr), E_FAIL);
  control.drop_target_result = E_NOTIMPL;
  EXPECT_EQ(site->GetDropTarget(nullptr, nullptr), E_NOTIMPL);

  site->Release();
  site = nullptr;
  // Ending the site gives back both references taken at attach time.
  EXPECT_EQ(control.refs, 0u);  // both given back with the site
}

TEST_F(ClientSiteTest, AControlSiteWithoutAHandlerLeavesThePanePolicyOurs) {
  FakeControlSite control(false);
  site->AttachDefaultSite(&control);
  // Only the client-site lookup succeeded, so only one reference is held.
  EXPECT_EQ(control.refs, 1u);
  EXPECT_EQ(site->SaveObject(), kForwarded);
  // Handler calls fall back to the site's own answers, while client-site calls such as SaveObject
  // still go to the control.
  EXPECT_EQ(site->HideUI(), E_NOTIMPL);
  DOCHOSTUIINFO info{};
  EXPECT_EQ(site->GetHostInfo(&info), S_OK);
  EXPECT_EQ(info.dwFlags, 12u);
  site->Release();
  site = nullptr;
  EXPECT_EQ(control.refs, 0u);
}

TEST_F(ClientSiteTest, HostInfoAsksForNoBorderAndNoScrollBars) {
  OLECHAR css[] = L"body{}";
  // Every field starts non-zero, so the checks show which fields GetHostInfo overwrites and which
  // it leaves.
  DOCHOSTUIINFO info{0, 0xFFFF, 7, css, nullptr};
  EXPECT_EQ(site->GetHostInfo(&info), S_OK);
  // Set to the size of the structure the site fills, not the 0 that came in.
  EXPECT_EQ(info.cbSize, 20u);
  // The flags are replaced, not added to: the incoming 0xFFFF becomes exactly 12.
  EXPECT_EQ(info.dwFlags, static_cast<DWORD>(DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO));
  EXPECT_EQ(info.dwFlags, 12u);
  EXPECT_EQ(info.dwDoubleClick, 0u);
  EXPECT_EQ(info.pchHostCss, css);  // left as it was
  EXPECT_EQ(site->GetHostInfo(nullptr), E_INVALIDARG);
}

TEST_F(ClientSiteTest, ExternalIsTheBridgeWithOneReferencePerRequest) {
  bool destroyed = false;
  site->m_pExternal = new ObservedBridge(destroyed);
  FakeControlSite control(true);
  // The control's handler would answer GetExternal with kForwarded, so S_OK below shows the site's
  // own bridge wins.
  site->AttachDefaultSite(&control);  // the bridge is asked for before the control site
  for (ULONG expected = 1; expected <= 3; ++expected) {
    IDispatch* external = nullptr;
    EXPECT_EQ(site->GetExternal(&external), S_OK);
    EXPECT_EQ(external, site->m_pExternal);
    // After the n-th request the probing AddRef returns n + 1, so each GetExternal added exactly
    // one reference.
    EXPECT_EQ(site->m_pExternal->AddRef(), expected + 1);
    site->m_pExternal->Release();
  }
  EXPECT_EQ(site->GetExternal(nullptr), E_INVALIDARG);
  // The page still holds three references: the bridge outlives the site,
  // cut off from its window, until the page lets go of it.
  IDispatch* external = site->m_pExternal;
  site->Release();
  site = nullptr;
  EXPECT_FALSE(destroyed);
  // Shows the bridge still answers a call after its site is gone.
  EXPECT_EQ(testing::Call(external, L"API_close", {}).hr, S_OK);  // reaches no window
  external->Release();
  external->Release();
  EXPECT_FALSE(destroyed);
  external->Release();
  // The third Release matches the third request, and only then does the bridge end.
  EXPECT_TRUE(destroyed);
}

TEST_F(ClientSiteTest, LookupOffersTheSiteAndTheHandlerOnly) {
  const struct {
    const IID* iid;
    void* expected;
  } cases[] = {
      {&IID_IUnknown, static_cast<IOleClientSite*>(site)},
      {&IID_IOleClientSite, static_cast<IOleClientSite*>(site)},
      {&IID_IDocHostUIHandler, static_cast<IDocHostUIHandler*>(site)},
      {&IID_IDispatch, nullptr},
      {&IID_NULL, nullptr},
  };
  ULONG refs = 1;
  for (const auto& c : cases) {
    // Starts as a non-null address so a failed lookup is seen to reset it to nullptr.
    void* out = &refs;
    const HRESULT hr = site->QueryInterface(*c.iid, &out);
    EXPECT_EQ(hr, c.expected ? S_OK : E_NOINTERFACE);
    EXPECT_EQ(out, c.expected);
    // Each successful lookup adds a reference. Three succeed, so `refs` goes from 1 to 4.
    if (c.expected) ++refs;
  }
  EXPECT_EQ(site->QueryInterface(IID_IUnknown, nullptr), E_INVALIDARG);
  // Through the second base the count is the same object's.
  IDocHostUIHandler* handler = site;
  // AddRef through IDocHostUIHandler returns 5 and Release through the client site returns 4. Both
  // bases share one count.
  EXPECT_EQ(handler->AddRef(), refs + 1);
  EXPECT_EQ(site->Release(), refs);
  while (refs-- > 1) site->Release();  // the lookups' references, back to the fixture's own
}

TEST_F(ClientSiteTest, TheLastReleaseEndsTheSite) {
  bool destroyed = false;
  site->m_pExternal = new ObservedBridge(destroyed);
  // Another holder's AddRef and Release leave the fixture's reference as the only one.
  EXPECT_EQ(site->AddRef(), 2u);
  EXPECT_EQ(site->Release(), 1u);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(site->Release(), 0u);
  site = nullptr;
  // Ending the site also ends the bridge it held, so no other reference was left on it.
  EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace lv
