/*
 * A client site that wraps the browser control's own site. Each IOleClientSite and
 * IDocHostUIHandler call goes to the saved default site or handler when there is one, and
 * otherwise gets this class's own answer. The panel holds one reference from its constructor.
 * ReleaseBrowser first cuts the page's window.external off the panel, then gives that reference
 * back, then stops and drops the control. The object deletes itself when its count reaches 0, and
 * its destructor releases the defaults it saved.
 */
#include "browser/web_ctrl_interface.h"

namespace lv {
namespace {

// The record's size as the 32-bit control knows it.
constexpr ULONG kHostInfoSize = 20;

}  // namespace

// The destructor detaches the external object as well, so a page still holding it reaches no
// window after the site is gone.
CWebCtrlInterFace::~CWebCtrlInterFace() {
  if (m_pDefaultSite) m_pDefaultSite->Release();
  if (m_pDefaultHandler) m_pDefaultHandler->Release();
  DetachExternal();
}

// Detach may delete the bridge at once. The pointer is then cleared, so GetExternal falls back to
// the default handler and a second call does nothing.
void CWebCtrlInterFace::DetachExternal() {
  if (!m_pExternal) return;
  m_pExternal->Detach();
  m_pExternal = nullptr;
}

void AttachClientSite(BrowserPane& pane, CWebCtrlInterFace* site) {
  if (!site) return;
  // The site returned here is released right after AttachDefaultSite has taken its own reference
  // to it.
  if (IOleClientSite* current = pane.GetClientSite()) {
    site->AttachDefaultSite(current);
    current->Release();
  }
  // The default site is saved before the swap, so forwarding works from the control's first call
  // on our site.
  pane.SetClientSite(site);
}

// Both pointers are null afterwards, so a second call does nothing. This covers WM_DESTROY
// followed by the panel's destructor.
void ReleaseBrowser(CWebCtrlInterFace*& site, std::unique_ptr<BrowserPane>& pane) {
  if (site) {
    site->DetachExternal();  // first: the page's unload handlers may still call while the control goes
    site->Release();
    site = nullptr;
  }
  if (pane) {
    pane->Stop();
    pane.reset();
  }
}

void CWebCtrlInterFace::AttachDefaultSite(IOleClientSite* site) {
  if (!site) return;
  // The new site gets its reference before the old one is released, so passing the site already
  // held does not free it.
  site->AddRef();
  if (m_pDefaultSite) m_pDefaultSite->Release();
  m_pDefaultSite = site;
  void* handler = nullptr;
  // A site without a document-host handler leaves the handler null, and every IDocHostUIHandler
  // call then gets this class's own answer.
  if (site->QueryInterface(IID_IDocHostUIHandler, &handler) != S_OK) handler = nullptr;
  if (m_pDefaultHandler) m_pDefaultHandler->Release();
  m_pDefaultHandler = static_cast<IDocHostUIHandler*>(handler);
}

// --- IUnknown ----------------------------------------------------------------

HRESULT STDMETHODCALLTYPE CWebCtrlInterFace::QueryInterface(REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_INVALIDARG;
  *ppvObject = nullptr;
  // IUnknown goes through the IOleClientSite base, so every query for it returns the same pointer.
  if (riid == IID_IUnknown || riid == IID_IOleClientSite) {
    *ppvObject = static_cast<IOleClientSite*>(this);
  } else if (riid == IID_IDocHostUIHandler) {
    *ppvObject = static_cast<IDocHostUIHandler*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG STDMETHODCALLTYPE CWebCtrlInterFace::AddRef() { return static_cast<ULONG>(++m_cRef); }

// The count starts at 0, and the owning panel's AddRef is the first reference.
ULONG STDMETHODCALLTYPE CWebCtrlInterFace::Release() {
  const LONG count = --m_cRef;
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

// --- IOleClientSite ------------------------------------------------------------

HRESULT STDMETHODCALLTYPE CWebCtrlInterFace::SaveObject() {
  return m_pDefaultSite ? m_pDefaultSite->SaveObject() : E_FAIL;
}

HRESULT STDMETHODCALLTYPE CWebCtrlInterFace::GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) {
  if (m_pDefaultSite) return m_pDefaultSite->GetMoniker(dwAssign, dwWhichMoniker, ppmk);
  ClearOut(ppmk);
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CWebCtrlInterFace::GetContainer(IOleContainer** ppContainer) {
  if (m_pDefaultSite) return m_pDefaultSite->GetContainer(ppContainer);
  ClearOut(ppContainer);
  return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE CWebCtrlInterFace::ShowObject() {
  return m_pDefaultSite ? m_pDefaultSite->ShowObject() : S_OK;
}

HRESULT STDMETHODCALLTYPE CWebCtrlInterFace::OnShowWindow(BOOL fShow) {
  return m_pDefaultSite ? m_pDefaultSite->OnShowWindow(fShow) : S_OK;
}

HRESULT STDMETHODCALLTYPE CWebCtrlInterFace::RequestNewObjectLayout() {
  return m_pDefaultSite ? m_pDefaultSite->RequestNewObjectLayout() : E_NOTIMPL;
}

// --- IDocHostUIHandler ---------------------------------------------------------

HRESULT STDMETHODCALLTYPE CWebCtrlInterFace::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) {
  // S_OK tells the control the host handled the menu, so the control shows none.
  return S_OK;  // taken by the host: no pane ever shows a context menu
}

HRESULT STDMETHODCALLTYPE CWebCtrlInterFace::GetHostInfo(DOCHOSTUIINFO* pInfo) {
  // With a default handler, its host info is used and the border and scroll choices below do not
  // apply.
  if (m_pDefaultHandler) return m_pDefaultHandler->GetHostInfo(pInfo);
  if (!pInfo) return E_INVALIDARG;
  pInfo->cbSize = kHostInfoSize;
  DWORD flags = DOCHOSTUIFLAG_NO3DBORDER;
  // m_bNoScroll is always 1, so scroll bars are always turned off here.
  if (m_bNoScroll) flags |= DOCHOSTUIFLAG_SCROLL_NO;
  pInfo->dwFlags = flags;
  pInfo->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CWebCtrlInterFace::ShowUI(DWORD dwID, IOleInPlaceActiveObject* pActiveObject,
                                                    IOleCommandTarget* pCommandTarget, IOleInPlaceFrame* pFrame,
                                                    IOleInPlaceUIWindow* pDoc) {
  if (m_pDefaultHandler) return m_pDefaultHandler->ShowUI(dwID, pActiveObject, pCommandTarget, pFrame, pDoc);
  // S_FALSE lets the control show its own menus and toolbars.
  return S_FALSE;  // the control shows its own
}

HRESULT STDMETHODCALLTYPE CWebCtrlInterFace::HideUI() {
  return m_pDefaultHandler ? m_pDefaultHandler->HideUI() : E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CWebCtrlInterFace::UpdateUI() {
  return m_pDefaultHandler ? m_pDefaultHandler->UpdateUI() : E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CWebCtrlInterFace::EnableModeless(BOOL fEnable) {
  return m_pDefaultHandler ? m_pDefaultHandler->EnableModeless(fEnable) : E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CWebCtrlInterFace::OnDocWindowActivate(BOOL fActivate) {
  return m_pDefaultHandler ? m_pDefaultHandler->OnDocWindowActivate(fActivate) : E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CWebCtrlInterFace::OnFrameWindowActivate(BOOL fActivate) {
  return m_pDefaultHandler ? m_pDefaultHandler->OnFrameWindowActivate(fActivate) : E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CWebCtrlInterFace::ResizeBorder(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow,
                                                          BOOL fRameWindow) {
  return m_pDefaultHandler ? m_pDefaultHandler->ResizeBorder(prcBorder, pUIWindow, fRameWindow) : E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CWebCtrlInterFace::TranslateAccelerator(LPMSG lpMsg, const GUID* pguidCmdGroup,
                                                                  DWORD nCmdID) {
  // Not taken by the host: the control handles the key itself.
  return m_pDefaultHandler ? m_pDefaultHandler->TranslateAccelerator(lpMsg, pguidCmdGroup, nCmdID) : E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CWebCtrlInterFace::GetOptionKeyPath(LPOLESTR* pchKey, DWORD dw) {
  if (m_pDefaultHandler) return m_pDefaultHandler->GetOptionKeyPath(pchKey, dw);
  ClearOut(pchKey);
  return E_NOTIMPL;  // the control's default settings
}

HRESULT STDMETHODCALLTYPE CWebCtrlInterFace::GetDropTarget(IDropTarget* pDropTarget, IDropTarget** ppDropTarget) {
  if (m_pDefaultHandler) {
    const HRESULT hr = m_pDefaultHandler->GetDropTarget(pDropTarget, ppDropTarget);
    // A default handler's S_FALSE is reported as E_FAIL; any other result passes through
    // unchanged.
    return hr == S_FALSE ? E_FAIL : hr;
  }
  ClearOut(ppDropTarget);
  return E_NOTIMPL;  // the control keeps its own drop target
}

HRESULT STDMETHODCALLTYPE CWebCtrlInterFace::GetExternal(IDispatch** ppDispatch) {
  // The panel's own external object takes precedence over the default handler's, and the caller
  // gets a reference of its own.
  if (m_pExternal) {
    if (!ppDispatch) return E_INVALIDARG;
    *ppDispatch = m_pExternal;
    m_pExternal->AddRef();
    return S_OK;
  }
  // Once DetachExternal has run, the page gets the default handler's external object, if it has
  // one.
  if (m_pDefaultHandler) return m_pDefaultHandler->GetExternal(ppDispatch);
  ClearOut(ppDispatch);
  return E_NOTIMPL;  // the page has no window.external
}

HRESULT STDMETHODCALLTYPE CWebCtrlInterFace::TranslateUrl(DWORD dwTranslate, OLECHAR* pchURLIn,
                                                          OLECHAR** ppchURLOut) {
  if (m_pDefaultHandler) return m_pDefaultHandler->TranslateUrl(dwTranslate, pchURLIn, ppchURLOut);
  ClearOut(ppchURLOut);
  // S_FALSE with no output tells the control to use the address as given.
  return S_FALSE;  // no translation
}

HRESULT STDMETHODCALLTYPE CWebCtrlInterFace::FilterDataObject(IDataObject* pDO, IDataObject** ppDORet) {
  if (m_pDefaultHandler) return m_pDefaultHandler->FilterDataObject(pDO, ppDORet);
  ClearOut(ppDORet);
  return S_FALSE;  // no filtering
}

}  // namespace lv
