#include "browser/js_dispatch.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/text.h"

namespace lv {
namespace {

constexpr wchar_t kWdJapi[] = L"WD_JAPI";
constexpr wchar_t kApiClose[] = L"API_close";
constexpr wchar_t kGetApiVersion[] = L"getApiVersion";
constexpr wchar_t kApiVersion[] = L"1";

// The operations WD_JAPI reaches, by the key its operation name must
// contain, in the order the keys are tried (after "getApiVersion").
struct Route {
  const wchar_t* key;
  void (*call)(IJSDispatch& target, std::wstring argument);
};
constexpr Route kRoutes[] = {
    {L"OpenGame", [](IJSDispatch& t, std::wstring a) { t.OpenGame(std::move(a)); }},
    {L"ShowBindBtn", [](IJSDispatch& t, std::wstring) { t.ShowBindBtn(); }},
    {L"CloseBindPage", [](IJSDispatch& t, std::wstring a) { t.CloseBindPage(std::move(a)); }},
    {L"AccountBindSuccess", [](IJSDispatch& t, std::wstring a) { t.AccountBindSuccess(std::move(a)); }},
    {L"AccountRegisterSuccess", [](IJSDispatch& t, std::wstring a) { t.AccountRegisterSuccess(std::move(a)); }},
    {L"ShowIM", [](IJSDispatch& t, std::wstring a) { t.ShowIM(std::move(a)); }},
    {L"DialogBoxTopInfo", [](IJSDispatch& t, std::wstring a) { t.DialogBoxTopInfo(std::move(a)); }},
    {L"openPay", [](IJSDispatch& t, std::wstring a) { t.openPay(std::move(a)); }},
    {L"closedBox", [](IJSDispatch& t, std::wstring) { t.closedBox(); }},
};

bool SameNameIgnoringCase(const wchar_t* name, const wchar_t* expected) {
  for (; *name && *expected; ++name, ++expected) {
    if (AsciiLower(*name) != AsciiLower(*expected)) return false;
  }
  return *name == *expected;
}

// The text a script's String(value) gives: the shortest digits that read
// back as the value, written out in full from 1e-6 up to 1e21 and with an
// exponent beyond ("1e+21", "1e-7").
std::wstring NumberText(double value) {
  if (std::isnan(value)) return L"NaN";
  if (std::isinf(value)) return value < 0 ? L"-Infinity" : L"Infinity";
  if (value == 0) return L"0";  // -0 too
  char buffer[40];
  const char* end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
  const std::string scientific(static_cast<const char*>(buffer), end);  // [-]d[.ddd]e±xx
  const std::size_t e = scientific.find('e');
  const bool negative = scientific[0] == '-';
  std::string digits;
  for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
    if (scientific[i] != '.') digits += scientific[i];
  }
  const int k = static_cast<int>(digits.size());
  const int n = std::stoi(scientific.substr(e + 1)) + 1;  // the decimal point's place after the first digit
  std::string text = negative ? "-" : "";
  if (k <= n && n <= 21) {
    text += digits;
    text.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    text += digits.substr(0, n);
    text += '.';
    text += digits.substr(n);
  } else if (-6 < n && n <= 0) {
    text += "0.";
    text.append(static_cast<std::size_t>(-n), '0');
    text += digits;
  } else {
    text += digits[0];
    if (k > 1) {
      text += '.';
      text += digits.substr(1);
    }
    text += n - 1 < 0 ? "e-" : "e+";
    text += std::to_string(std::abs(n - 1));
  }
  return std::wstring(text.begin(), text.end());
}

// The types a script engine holds as its one number type.
bool IsNumber(VARTYPE type) {
  switch (type) {
    case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_INT:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8: case VT_UINT:
    case VT_R4: case VT_R8: case VT_CY: case VT_DECIMAL:
      return true;
    default:
      return false;
  }
}

// A script argument as the text an operation receives: the text a script's
// String(value) gives. A value passed by reference counts as the value.
// Numbers of any type become the script's number first, so they read alike
// whatever the system's language (its own conversion would write "1,5" on
// some); other types (dates) take the system's text. Objects, null and
// undefined are an empty text: converting an object would run the page's
// own script in the middle of the call.
std::wstring TextOf(VARIANT& argument) {
  VARIANT value;
  VariantInit(&value);
  if (VariantCopyInd(&value, &argument) != S_OK) return std::wstring();
  std::wstring text;
  switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_DISPATCH:
    case VT_UNKNOWN:
      break;
    case VT_BOOL:
      text = value.boolVal ? L"true" : L"false";
      break;
    default:
      if (IsNumber(value.vt)) {
        if (VariantChangeType(&value, &value, 0, VT_R8) == S_OK) text = NumberText(value.dblVal);
      } else if (VariantChangeType(&value, &value, 0, VT_BSTR) == S_OK && value.bstrVal) {
        text = value.bstrVal;  // a text ends at its first zero, as a C string does
      }
      break;
  }
  VariantClear(&value);
  return text;
}

}  // namespace

HRESULT STDMETHODCALLTYPE CJSDispatch::QueryInterface(REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_INVALIDARG;
  *ppvObject = nullptr;
  if (!(riid == IID_IUnknown) && !(riid == IID_IDispatch)) return E_NOINTERFACE;
  *ppvObject = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

ULONG STDMETHODCALLTYPE CJSDispatch::AddRef() { return static_cast<ULONG>(++m_cRef); }

ULONG STDMETHODCALLTYPE CJSDispatch::Release() {
  const LONG count = --m_cRef;
  if (count == 0 && m_bDetached) delete this;
  return static_cast<ULONG>(count);
}

void CJSDispatch::Detach() {
  m_pTarget = nullptr;
  m_bDetached = true;
  if (m_cRef == 0) delete this;
}

HRESULT STDMETHODCALLTYPE CJSDispatch::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE CJSDispatch::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE CJSDispatch::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID,
                                                     DISPID* rgDispId) {
  if (!rgszNames || cNames == 0 || !rgszNames[0]) return E_NOTIMPL;
  DISPID id;
  if (SameNameIgnoringCase(rgszNames[0], kWdJapi)) {
    id = kDispidWdJapi;
  } else if (SameNameIgnoringCase(rgszNames[0], kApiClose)) {
    id = kDispidApiClose;
  } else {
    return E_NOTIMPL;
  }
  if (!rgDispId) return E_INVALIDARG;
  rgDispId[0] = id;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CJSDispatch::Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags,
                                              DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO*, UINT*) {
  if (dispIdMember != kDispidApiClose && dispIdMember != kDispidWdJapi) return E_NOTIMPL;
  // Both names are methods: "external.WD_JAPI = ..." sets nothing and calls nothing.
  if (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) return DISP_E_MEMBERNOTFOUND;
  if (!m_pTarget) return S_OK;  // its window is gone
  if (dispIdMember == kDispidApiClose) {
    m_pTarget->API_close();
    return S_OK;
  }
  // Named arguments (the engine's "this", say) come first in the array; the
  // script's own arguments follow them, last-first. With exactly two, the
  // first (the later element) names the operation and the second is its
  // argument; otherwise the last one names it and the argument is empty. A
  // call without arguments names nothing and so does nothing.
  const bool has_args = pDispParams && pDispParams->rgvarg && pDispParams->cArgs > pDispParams->cNamedArgs;
  const UINT count = has_args ? pDispParams->cArgs - pDispParams->cNamedArgs : 0;
  VARIANT* args = has_args ? pDispParams->rgvarg + pDispParams->cNamedArgs : nullptr;
  std::wstring method, argument;
  if (count == 2) {
    method = TextOf(args[1]);
    argument = TextOf(args[0]);
  } else if (count > 0) {
    method = TextOf(args[0]);
  }
  return DispatchApiCall(method, argument, pVarResult);
}

HRESULT CJSDispatch::DispatchApiCall(const std::wstring& method, const std::wstring& argument, VARIANT* result) {
  if (method.find(kGetApiVersion) != std::wstring::npos) {
    if (!result) return S_OK;
    VariantInit(result);  // whatever the caller left there is not ours to free
    result->bstrVal = SysAllocString(kApiVersion);
    if (!result->bstrVal) return E_OUTOFMEMORY;
    result->vt = VT_BSTR;
    return S_OK;
  }
  for (const Route& route : kRoutes) {
    if (method.find(route.key) != std::wstring::npos) {
      route.call(*m_pTarget, argument);
      break;
    }
  }
  return S_OK;
}

}  // namespace lv
