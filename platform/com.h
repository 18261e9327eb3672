// The COM vocabulary of the browser panes: the client site, the document-host
// handler and the page's window.external object are COM objects, because on
// Windows the WebBrowser control calls them as such. On Windows this is the
// system's own headers. Elsewhere the client carries the small part of it
// that it uses, with the same names and layouts, so the code above the seam
// is written once for both.
#pragma once

#ifdef _WIN32

#include "platform/win32/windows_api.h"
// The seam's BrowserPane and the document-host handler both name it plainly.
#undef TranslateAccelerator
#include <oaidl.h>
#include <ole2.h>
#include <exdisp.h>
#include <mshtmhst.h>

#else

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#define STDMETHODCALLTYPE

using HRESULT = std::int32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using UINT = unsigned int;
using BOOL = int;
using DISPID = LONG;
using LCID = DWORD;
using OLECHAR = wchar_t;
using LPOLESTR = OLECHAR*;
using BSTR = OLECHAR*;
using VARTYPE = unsigned short;
using VARIANT_BOOL = short;

// Success codes are zero or positive and failures negative once the 32-bit pattern is read as
// signed, which is why each failure is cast from an unsigned literal.
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008u);

// A true boolean has all bits set in the 16-bit value rather than being 1, and FromWire stores
// exactly these two values.
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Sixteen bytes with no padding between fields of these sizes, which operator== relies on when it
// compares two identifiers as raw memory.
struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
using IID = GUID;
using REFIID = const IID&;

// Equality is byte for byte, so two identifiers match only when all sixteen bytes agree; no
// ordering is defined.
inline bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// Identifiers for QueryInterface requests, compared with operator== above; each must keep exactly
// these bytes to match what a caller asks for.
inline constexpr IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IOleClientSite = {0x00000118, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDocHostUIHandler = {0xBD3F23C0, 0xD43E, 0x11CF, {0x89, 0x3B, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x1A}};

// 32-bit coordinates, as the document-host handler receives them; RECT holds the four edges, not
// an origin and a size.
struct POINT {
  LONG x;
  LONG y;
};
struct RECT {
  LONG left, top, right, bottom;
};
using LPCRECT = const RECT*;

// Only ever passed by pointer here.
struct MSG;
using LPMSG = MSG*;
struct EXCEPINFO;
struct ITypeInfo;
struct IMoniker;
struct IOleContainer;
struct IOleInPlaceActiveObject;
struct IOleCommandTarget;
struct IOleInPlaceFrame;
struct IOleInPlaceUIWindow;
struct IDropTarget;
struct IDataObject;

// --- Texts: a length-prefixed, zero-terminated wide string ----------------

namespace lv::com_detail {
// The 32-bit byte count sits just before the first character, so this only points into a real
// block for texts made by SysAllocStringLen.
inline std::uint32_t* PrefixOf(BSTR s) { return reinterpret_cast<std::uint32_t*>(s) - 1; }
}  // namespace lv::com_detail

// Allocates one block of length + 2 characters: the byte-count prefix, then the characters, then a
// terminating zero. With a 4-byte wchar_t and length 3 that is 20 bytes, the prefix reads 12 and
// the result is the block's second element. A null text leaves the characters unset; only the
// terminator is written.
inline BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  // The prefix takes one character's room, so the characters stay aligned.
  static_assert(sizeof(OLECHAR) >= sizeof(std::uint32_t));
  auto* block = static_cast<OLECHAR*>(std::malloc((length + 2) * sizeof(OLECHAR)));
  if (!block) return nullptr;
  BSTR s = block + 1;
  *lv::com_detail::PrefixOf(s) = static_cast<std::uint32_t>(length * sizeof(OLECHAR));
  if (text) std::wmemcpy(s, text, length);
  s[length] = L'\0';
  return s;
}
// A null text yields a null string, not an empty one. Otherwise the length runs to the first zero,
// so embedded zeros cut the copy short.
inline BSTR SysAllocString(const OLECHAR* text) {
  return text ? SysAllocStringLen(text, static_cast<UINT>(std::wcslen(text))) : nullptr;
}
// The prefix counts bytes, so it is divided by the character size: a prefix of 12 gives 3. A null
// string counts as empty.
inline UINT SysStringLen(BSTR s) {
  return s ? static_cast<UINT>(*lv::com_detail::PrefixOf(s) / sizeof(OLECHAR)) : 0;
}
// Frees from the block's start, one character before the returned pointer; a null string is
// ignored.
inline void SysFreeString(BSTR s) {
  if (s) std::free(s - 1);
}

// --- Interfaces --------------------------------------------------------------

struct IUnknown {
  // On the usual C++ ABIs declaration order fixes the virtual-table slots, so these methods, and
  // those of each interface below, must keep their sequence.
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

 protected:
  // Protected and non-virtual: an object cannot be deleted through an interface pointer, so its
  // lifetime is left to Release.
  ~IUnknown() = default;
};

// Every type a script engine may pass; only those the pages' bridge makes
// here (texts, 32-bit integers, reals, booleans, null, objects) are ever
// converted below.
enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  // A flag ORed onto one of the types above: the variant then holds a pointer to a value of that
  // type instead of the value itself.
  VT_BYREF = 0x4000,
};

struct IDispatch;

// vt says which union member is live. By-reference members point at storage the variant does not
// own, while a plain text or dispatch object is owned and released by VariantClear.
struct VARIANT {
  VARTYPE vt;
  WORD wReserved1, wReserved2, wReserved3;
  union {
    LONG lVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    BSTR bstrVal;
    IDispatch* pdispVal;
    IUnknown* punkVal;
    LONG* plVal;
    double* pdblVal;
    VARIANT_BOOL* pboolVal;
    BSTR* pbstrVal;
    VARIANT* pvarVal;
    void* byref;
  };
};
using VARIANTARG = VARIANT;

// rgvarg holds cArgs values with the last argument first, as ArgumentsOf builds them. Named
// arguments, such as DISPID_PROPERTYPUT for a property's new value, are listed in
// rgdispidNamedArgs and counted in cNamedArgs.
struct DISPPARAMS {
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

// Bit flags, so one Invoke call may carry several, such as method and property-get together.
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;
constexpr DISPID DISPID_PROPERTYPUT = -3;

struct IDispatch : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                                  DISPID* rgDispId) = 0;
  virtual HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                           DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                           UINT* puArgErr) = 0;

 protected:
  ~IDispatch() = default;
};

// Writing the double clears eight bytes of the union, which covers every member where pointers
// take at most eight bytes, so no stale pointer survives.
inline void VariantInit(VARIANT* v) {
  v->vt = VT_EMPTY;
  v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
  v->dblVal = 0;
}
// Releases only a text or dispatch object the variant owns, then empties it. A by-reference
// variant matches neither test because of its flag bit, so the value it points to is left alone.
// It always reports success.
inline HRESULT VariantClear(VARIANT* v) {
  if (v->vt == VT_BSTR) SysFreeString(v->bstrVal);
  if (v->vt == VT_DISPATCH && v->pdispVal) v->pdispVal->Release();
  VariantInit(v);
  return S_OK;
}

// `source` with a reference followed: a copy that owns its own text and
// object reference. `dest` may be `source`.
inline HRESULT VariantCopyInd(VARIANT* dest, VARIANT* source) {
  // Starts as a bit copy; a by-reference source has its pointed-to value read in and the flag
  // cleared, so VT_BYREF|VT_I4 pointing at 5 becomes a plain VT_I4 holding 5. Referenced types
  // other than these five give DISP_E_BADVARTYPE and leave dest untouched.
  VARIANT copy = *source;
  if (source->vt & VT_BYREF) {
    copy.vt = static_cast<VARTYPE>(source->vt & ~VT_BYREF);
    switch (copy.vt) {
      case VT_I4: copy.lVal = *source->plVal; break;
      case VT_R8: copy.dblVal = *source->pdblVal; break;
      case VT_BOOL: copy.boolVal = *source->pboolVal; break;
      case VT_BSTR: copy.bstrVal = *source->pbstrVal; break;
      case VT_VARIANT: copy = *source->pvarVal; break;
      default: return DISP_E_BADVARTYPE;
    }
  }
  // The copy gets its own text and its own dispatch reference, so clearing either variant later
  // leaves the other valid. On allocation failure dest is left as it was.
  if (copy.vt == VT_BSTR && copy.bstrVal) {
    copy.bstrVal = SysAllocStringLen(copy.bstrVal, SysStringLen(copy.bstrVal));
    if (!copy.bstrVal) return E_OUTOFMEMORY;
  }
  if (copy.vt == VT_DISPATCH && copy.pdispVal) copy.pdispVal->AddRef();
  // When dest is source, its old contents are released only after the copy exists, so a text is
  // duplicated before its original is freed. Any other dest is overwritten without being cleared.
  if (dest == source) VariantClear(dest);
  *dest = copy;
  return S_OK;
}

// `source` as a real or a text; `dest` may be `source`.
inline HRESULT VariantChangeType(VARIANT* dest, VARIANT* source, unsigned short, VARTYPE type) {
  // The flags argument is ignored. Only integer or real to real, and text to text, are converted:
  // VT_I4 7 becomes VT_R8 7.0. An integer asked for as text gives DISP_E_TYPEMISMATCH and leaves
  // dest unchanged.
  VARIANT out;
  VariantInit(&out);
  if (type == VT_R8 && (source->vt == VT_I4 || source->vt == VT_R8)) {
    out.vt = VT_R8;
    out.dblVal = source->vt == VT_I4 ? source->lVal : source->dblVal;
  } else if (type == VT_BSTR && source->vt == VT_BSTR) {
    out.vt = VT_BSTR;
    out.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
    if (!out.bstrVal) return E_OUTOFMEMORY;
  } else {
    return DISP_E_TYPEMISMATCH;
  }
  // The result is complete before dest is cleared, so dest may be source: its original text is
  // freed only once the copy exists.
  VariantClear(dest);
  *dest = out;
  return S_OK;
}

struct IOleClientSite : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SaveObject() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** ppContainer) = 0;
  virtual HRESULT STDMETHODCALLTYPE ShowObject() = 0;
  virtual HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL fShow) = 0;
  virtual HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() = 0;

 protected:
  ~IOleClientSite() = default;
};

// The caller sets cbSize to the structure's size; dwFlags takes DOCHOSTUIFLAG bits combined with
// |.
struct DOCHOSTUIINFO {
  ULONG cbSize;
  DWORD dwFlags;
  DWORD dwDoubleClick;
  OLECHAR* pchHostCss;
  OLECHAR* pchHostNS;
};

// Bit values meant to be ORed into dwFlags; only these two are defined here.
enum DOCHOSTUIFLAG : DWORD {
  DOCHOSTUIFLAG_NO3DBORDER = 0x4,
  DOCHOSTUIFLAG_SCROLL_NO = 0x8,
};
enum DOCHOSTUIDBLCLK : DWORD {
  DOCHOSTUIDBLCLK_DEFAULT = 0,
};

// All fifteen methods are pure virtual, so any handler must define each of them.
struct IDocHostUIHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE ShowContextMenu(DWORD dwID, POINT* ppt, IUnknown* pcmdtReserved,
                                                    IDispatch* pdispReserved) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHostInfo(DOCHOSTUIINFO* pInfo) = 0;
  virtual HRESULT STDMETHODCALLTYPE ShowUI(DWORD dwID, IOleInPlaceActiveObject* pActiveObject,
                                           IOleCommandTarget* pCommandTarget, IOleInPlaceFrame* pFrame,
                                           IOleInPlaceUIWindow* pDoc) = 0;
  virtual HRESULT STDMETHODCALLTYPE HideUI() = 0;
  virtual HRESULT STDMETHODCALLTYPE UpdateUI() = 0;
  virtual HRESULT STDMETHODCALLTYPE EnableModeless(BOOL fEnable) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL fActivate) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL fActivate) = 0;
  virtual HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow,
                                                 BOOL fRameWindow) = 0;
  virtual HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG lpMsg, const GUID* pguidCmdGroup, DWORD nCmdID) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetOptionKeyPath(LPOLESTR* pchKey, DWORD dw) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget* pDropTarget, IDropTarget** ppDropTarget) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetExternal(IDispatch** ppDispatch) = 0;
  virtual HRESULT STDMETHODCALLTYPE TranslateUrl(DWORD dwTranslate, OLECHAR* pchURLIn, OLECHAR** ppchURLOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE FilterDataObject(IDataObject* pDO, IDataObject** ppDORet) = 0;

 protected:
  ~IDocHostUIHandler() = default;
};

#endif  // _WIN32

namespace lv {

// An interface's result pointer set to null, where the caller gave one.
template <typename T>
void ClearOut(T** out) {
  // Lets a failing method null its result in one step while accepting a null out-parameter.
  if (out) *out = nullptr;
}

}  // namespace lv
