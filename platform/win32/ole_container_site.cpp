/*
 * Answers the WebBrowser control's calls on its site. Find hands out this one object under each
 * interface it implements. The client-site and in-place-site methods give fixed answers built from
 * the host window and from the frame made in the constructor. The document-host handler methods go
 * to client_ once SetClientSite has found an IDocHostUIHandler on the client's site. Until then
 * they return the codes that let the control choose for itself.
 */
#include "platform/win32/ole_container_site.h"

#include "platform/win32/ole_in_place_frame.h"

namespace lv::win32 {

// ComPtr::Attach takes over the pointer without adding a reference of its own.
OleContainerSite::OleContainerSite(HWND host) : host_(host) {
  frame_.Attach(new OleInPlaceFrame(host));
}

// IUnknown is answered through the IOleClientSite base, so every request for it gives the same
// pointer, which COM identity needs. IOleWindow is answered through IOleInPlaceSite, which derives
// from it. A null result means the interface is not offered.
void* OleContainerSite::Find(REFIID riid) {
  if (riid == IID_IUnknown || riid == IID_IOleClientSite) return static_cast<IOleClientSite*>(this);
  if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite) return static_cast<IOleInPlaceSite*>(this);
  if (riid == IID_IDocHostUIHandler) return static_cast<IDocHostUIHandler*>(this);
  return nullptr;
}

// Reset comes first so that a null client, or a client site without an IDocHostUIHandler, leaves
// client_ empty. When QueryInterface fails, client_ stays null and the handler methods fall back
// to the control's defaults. A later call replaces the earlier handler.
void OleContainerSite::SetClientSite(IUnknown* client) {
  client_.Reset();
  if (client) client->QueryInterface(IID_PPV_ARGS(&client_));
}

// --- IOleClientSite: an embedded control with nothing to save or name -------------

HRESULT STDMETHODCALLTYPE OleContainerSite::SaveObject() { return E_NOTIMPL; }

// The out pointer is cleared before failing so that the caller never sees a stale value.
HRESULT STDMETHODCALLTYPE OleContainerSite::GetMoniker(DWORD, DWORD, IMoniker** ppmk) {
  if (ppmk) *ppmk = nullptr;
  return E_NOTIMPL;
}

// There is no container object to offer, so the call fails with E_NOINTERFACE rather than
// E_NOTIMPL.
HRESULT STDMETHODCALLTYPE OleContainerSite::GetContainer(IOleContainer** ppContainer) {
  if (ppContainer) *ppContainer = nullptr;
  return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE OleContainerSite::ShowObject() { return S_OK; }
HRESULT STDMETHODCALLTYPE OleContainerSite::OnShowWindow(BOOL) { return S_OK; }
HRESULT STDMETHODCALLTYPE OleContainerSite::RequestNewObjectLayout() { return E_NOTIMPL; }

// --- IOleInPlaceSite ---------------------------------------------------------------

HRESULT STDMETHODCALLTYPE OleContainerSite::GetWindow(HWND* phwnd) {
  // A null out pointer is refused before anything is written.
  if (!phwnd) return E_POINTER;
  *phwnd = host_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE OleContainerSite::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE OleContainerSite::CanInPlaceActivate() { return S_OK; }
HRESULT STDMETHODCALLTYPE OleContainerSite::OnInPlaceActivate() { return S_OK; }
HRESULT STDMETHODCALLTYPE OleContainerSite::OnUIActivate() { return S_OK; }

// The control asks this when it goes in place. It learns the frame to talk to and where to draw:
// the whole client area of the host window, clipped to the same rectangle.
HRESULT STDMETHODCALLTYPE OleContainerSite::GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc,
                                                             LPRECT lprcPosRect, LPRECT lprcClipRect,
                                                             LPOLEINPLACEFRAMEINFO lpFrameInfo) {
  // All five out pointers are required; if any is null, nothing is written.
  if (!ppFrame || !ppDoc || !lprcPosRect || !lprcClipRect || !lpFrameInfo) return E_POINTER;
  // CopyTo adds a reference that the caller owns.
  frame_.CopyTo(ppFrame);
  *ppDoc = nullptr;  // no document window between the frame and the control
  ::GetClientRect(host_, lprcPosRect);
  *lprcClipRect = *lprcPosRect;
  // The frame is not an MDI frame and has no accelerator table, so the entry count is zero to
  // match.
  lpFrameInfo->fMDIApp = FALSE;
  // The frame window is whatever the in-place frame reports for itself.
  frame_->GetWindow(&lpFrameInfo->hwndFrame);
  lpFrameInfo->haccel = nullptr;
  lpFrameInfo->cAccelEntries = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE OleContainerSite::Scroll(SIZE) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE OleContainerSite::OnUIDeactivate(BOOL) { return S_OK; }
HRESULT STDMETHODCALLTYPE OleContainerSite::OnInPlaceDeactivate() { return S_OK; }
HRESULT STDMETHODCALLTYPE OleContainerSite::DiscardUndoState() { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE OleContainerSite::DeactivateAndUndo() { return E_NOTIMPL; }

// The owner window places the pane, and the pane keeps the control filling
// its host window; a size the control would like for itself changes nothing.
HRESULT STDMETHODCALLTYPE OleContainerSite::OnPosRectChange(LPCRECT) { return S_OK; }

// --- IDocHostUIHandler: the client's answers -----------------------------------
// Without a client handler each answer is the one that leaves the choice to
// the control.

HRESULT STDMETHODCALLTYPE OleContainerSite::ShowContextMenu(DWORD dwID, POINT* ppt, IUnknown* pcmdtReserved,
                                                            IDispatch* pdispReserved) {
  // S_FALSE tells the control that the host showed no menu, so the control shows its own.
  return client_ ? client_->ShowContextMenu(dwID, ppt, pcmdtReserved, pdispReserved) : S_FALSE;
}

HRESULT STDMETHODCALLTYPE OleContainerSite::GetHostInfo(DOCHOSTUIINFO* pInfo) {
  // E_NOTIMPL leaves the control's default host flags in force.
  return client_ ? client_->GetHostInfo(pInfo) : E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE OleContainerSite::ShowUI(DWORD dwID, IOleInPlaceActiveObject* pActiveObject,
                                                   IOleCommandTarget* pCommandTarget, IOleInPlaceFrame* pFrame,
                                                   IOleInPlaceUIWindow* pDoc) {
  // S_FALSE tells the control that the host put up no menus or toolbars of its own.
  return client_ ? client_->ShowUI(dwID, pActiveObject, pCommandTarget, pFrame, pDoc) : S_FALSE;
}

HRESULT STDMETHODCALLTYPE OleContainerSite::HideUI() { return client_ ? client_->HideUI() : E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE OleContainerSite::UpdateUI() { return client_ ? client_->UpdateUI() : E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE OleContainerSite::EnableModeless(BOOL fEnable) {
  return client_ ? client_->EnableModeless(fEnable) : E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE OleContainerSite::OnDocWindowActivate(BOOL fActivate) {
  return client_ ? client_->OnDocWindowActivate(fActivate) : E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE OleContainerSite::OnFrameWindowActivate(BOOL fActivate) {
  return client_ ? client_->OnFrameWindowActivate(fActivate) : E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE OleContainerSite::ResizeBorder(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow,
                                                         BOOL fRameWindow) {
  return client_ ? client_->ResizeBorder(prcBorder, pUIWindow, fRameWindow) : E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE OleContainerSite::TranslateAccelerator(LPMSG lpMsg, const GUID* pguidCmdGroup,
                                                                 DWORD nCmdID) {
  // S_FALSE means the key was not handled here, so the control goes on to process it.
  return client_ ? client_->TranslateAccelerator(lpMsg, pguidCmdGroup, nCmdID) : S_FALSE;
}

// Each method below first forwards to the client's handler. Without one, the method clears its out
// parameter before returning the default code.
HRESULT STDMETHODCALLTYPE OleContainerSite::GetOptionKeyPath(LPOLESTR* pchKey, DWORD dw) {
  if (client_) return client_->GetOptionKeyPath(pchKey, dw);
  ClearOut(pchKey);
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE OleContainerSite::GetDropTarget(IDropTarget* pDropTarget, IDropTarget** ppDropTarget) {
  if (client_) return client_->GetDropTarget(pDropTarget, ppDropTarget);
  ClearOut(ppDropTarget);
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE OleContainerSite::GetExternal(IDispatch** ppDispatch) {
  if (client_) return client_->GetExternal(ppDispatch);
  ClearOut(ppDispatch);
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE OleContainerSite::TranslateUrl(DWORD dwTranslate, OLECHAR* pchURLIn,
                                                         OLECHAR** ppchURLOut) {
  if (client_) return client_->TranslateUrl(dwTranslate, pchURLIn, ppchURLOut);
  ClearOut(ppchURLOut);
  // S_FALSE leaves the address as the control gave it.
  return S_FALSE;
}

HRESULT STDMETHODCALLTYPE OleContainerSite::FilterDataObject(IDataObject* pDO, IDataObject** ppDORet) {
  if (client_) return client_->FilterDataObject(pDO, ppDORet);
  ClearOut(ppDORet);
  // S_FALSE means no replacement data object, so the control keeps the original.
  return S_FALSE;
}

}  // namespace lv::win32
