// The page's window.external: any sequence of name look-ups, calls with any
// argument vector (built directly, or decoded from the wire form WebKit
// pages use), references taken and given back, and the window going away.
// Each call reaches at most one operation, the one a model of the routing
// picks, with the argument text a script would have written; the object
// lives exactly as long as its references after Detach (AddressSanitizer
// and LeakSanitizer see any other end).
#include <fuzzer/FuzzedDataProvider.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "browser/js_dispatch.h"
#include "platform/common/bridge_wire.h"
#include "platform/text.h"
#include "support/fuzz_support.h"

namespace lv {
namespace {

using fuzz::Show;

struct Call {
  std::wstring op, argument;
  bool operator==(const Call&) const = default;
};

class Recorder : public IJSDispatch {
 public:
  void ShowBindBtn() override { calls.push_back({L"ShowBindBtn", L""}); }
  void OpenGame(std::wstring a) override { calls.push_back({L"OpenGame", a}); }
  void AccountRegisterSuccess(std::wstring a) override { calls.push_back({L"AccountRegisterSuccess", a}); }
  void CloseBindPage(std::wstring a) override { calls.push_back({L"CloseBindPage", a}); }
  void AccountBindSuccess(std::wstring a) override { calls.push_back({L"AccountBindSuccess", a}); }
  void ShowIM(std::wstring a) override { calls.push_back({L"ShowIM", a}); }
  void API_close() override { calls.push_back({L"API_close", L""}); }
  void DialogBoxTopInfo(std::wstring a) override { calls.push_back({L"DialogBoxTopInfo", a}); }
  void openPay(std::wstring a) override { calls.push_back({L"openPay", a}); }
  void closedBox() override { calls.push_back({L"closedBox", L""}); }
  std::vector<Call> calls;
};

// The operation names in the order the bridge tries them, and whether the
// operation takes the argument.
constexpr struct {
  const wchar_t* key;
  bool takes_argument;
} kRoutes[] = {
    {L"OpenGame", true},   {L"ShowBindBtn", false},     {L"CloseBindPage", true}, {L"AccountBindSuccess", true},
    {L"AccountRegisterSuccess", true}, {L"ShowIM", true}, {L"DialogBoxTopInfo", true}, {L"openPay", true},
    {L"closedBox", false},
};

// A number as a script's String(value) writes it (ECMAScript's
// Number::toString): plain digits from 1e-6 up to 1e21, exponent form
// outside that, "NaN", "Infinity", and no sign on zero.
std::wstring ScriptNumberText(double value) {
  if (std::isnan(value)) return L"NaN";
  if (value == 0) return L"0";
  if (value < 0) return L"-" + ScriptNumberText(-value);
  if (std::isinf(value)) return L"Infinity";
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
  const std::string text(buffer, end);  // d[.ddd]e±XX, the shortest digits that read back
  const std::size_t e = text.find('e');
  std::string digits = text.substr(0, e);
  std::erase(digits, '.');
  const int k = static_cast<int>(digits.size());
  const int n = std::stoi(text.substr(e + 1)) + 1;  // value = 0.digits × 10^n
  std::string out;
  if (k <= n && n <= 21) {
    out = digits + std::string(n - k, '0');
  } else if (0 < n && n <= 21) {
    out = digits.substr(0, n) + "." + digits.substr(n);
  } else if (-6 < n && n <= 0) {
    out = "0." + std::string(-n, '0') + digits;
  } else {
    const int exponent = n - 1;
    out = digits.substr(0, 1) + (k > 1 ? "." + digits.substr(1) : "") + "e" + (exponent < 0 ? "-" : "+") +
          std::to_string(std::abs(exponent));
  }
  return std::wstring(out.begin(), out.end());
}

// The text an operation should receive for an argument; false where the
// text of a number is the one thing checked apart.
std::wstring TextOf(const VARIANT& v) {
  switch (v.vt) {
    case VT_BSTR:
      return v.bstrVal ? std::wstring(v.bstrVal) : L"";  // a text ends at its first zero, as a C string does
    case VT_I4:
      return std::to_wstring(v.lVal);
    case VT_R8:
      return ScriptNumberText(v.dblVal);
    case VT_BOOL:
      return v.boolVal ? L"true" : L"false";
    default:
      return L"";
  }
}

bool IsNumber(const VARIANT& v) { return v.vt == VT_R8; }

bool SameAscii(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c + 32 : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Texts that pages pass, or near misses of them.
std::wstring MakeText(FuzzedDataProvider& in) {
  static const wchar_t* kWords[] = {
      L"getApiVersion", L"OpenGame", L"ShowBindBtn", L"CloseBindPage", L"AccountBindSuccess",
      L"AccountRegisterSuccess", L"ShowIM", L"DialogBoxTopInfo", L"openPay", L"closedBox",
      L"opengame", L"OPENGAME", L"Open\u0000Game", L"getApiVersio", L"WD_JAPI", L"API_close",
      L"wd_japi", L"API_CLOSE", L"\u0130", L"wd_jap\u0131", L"api_clos\u212A", L"",
  };
  const std::uint8_t how = in.ConsumeIntegral<std::uint8_t>();
  std::wstring text = fuzz::WideFromBytes(in.ConsumeRandomLengthString(32));
  if (how & 1) {
    const wchar_t* word = kWords[(how >> 1) % std::size(kWords)];
    std::wstring w = word;
    if (word == kWords[12]) w = std::wstring(L"Open\0Game", 9);
    text = (how & 0x80) ? w : text + w + fuzz::WideFromBytes(in.ConsumeRandomLengthString(8));
  }
  return text;
}

VARIANT MakeArgument(FuzzedDataProvider& in) {
  static const double kNumbers[] = {0.0, -0.0, 1.5, 100, 1e6, 1e-6, 1e-7, 1e21, 1e20, 123456789012345680000.0,
                                    3000000000.0, -2147483649.0, 0.1, 5e-324, 1.7976931348623157e308,
                                    NAN, INFINITY, -INFINITY};
  VARIANT v;
  VariantInit(&v);
  switch (in.ConsumeIntegralInRange(0, 8)) {
    case 0:
    case 1: {
      const std::wstring text = MakeText(in);
      v.vt = VT_BSTR;
      v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
      break;
    }
    case 2:
      v.vt = VT_BSTR;  // a null text
      break;
    case 3:
      v.vt = VT_I4;
      v.lVal = in.ConsumeIntegral<LONG>();
      break;
    case 4: {
      v.vt = VT_R8;
      const auto pick = in.ConsumeIntegral<std::uint8_t>();
      v.dblVal = pick < std::size(kNumbers) ? kNumbers[pick] : in.ConsumeFloatingPoint<double>();
      break;
    }
    case 5:
      v.vt = VT_BOOL;
      v.boolVal = in.ConsumeIntegral<VARIANT_BOOL>();
      break;
    case 6:
      v.vt = VT_NULL;
      break;
    case 7:
      v.vt = VT_DISPATCH;  // a script object
      v.pdispVal = nullptr;
      break;
    default:
      break;  // undefined
  }
  return v;
}

// The argument vector of a WebKit page's call: "a0", "a1", ... in the query,
// each a type letter and its text.
std::vector<VARIANT> WireArguments(FuzzedDataProvider& in) {
  std::string uri = "lv-external://call?m=WD_JAPI";
  const int count = in.ConsumeIntegralInRange(0, 4);
  for (int i = 0; i < count; ++i) {
    static const char* kLetters[] = {"s", "i", "r", "b", "z", "u", "", "sOpenGame", "sShowIM", "sgetApiVersion"};
    uri += "&a" + std::to_string(i) + "=" + kLetters[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kLetters) - 1)] +
           in.ConsumeRandomLengthString(24);
  }
  const std::map<std::string, std::string> query = QueryOf(uri);
  std::vector<VARIANT> args = ArgumentsOf(query);
  std::size_t present = 0;
  while (query.count("a" + std::to_string(present))) ++present;
  FUZZ_CHECK(args.size() == present, fuzz::ShowBytes(uri) + " gave " + std::to_string(args.size()) + " arguments");
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& wire = query.at("a" + std::to_string(i));
    const VARIANT& v = args[args.size() - 1 - i];  // last-first
    const char letter = wire.empty() ? 'u' : wire[0];
    const VARTYPE expected = letter == 's' ? VT_BSTR : letter == 'i' ? VT_I4 : letter == 'r' ? VT_R8
                             : letter == 'b' ? VT_BOOL : letter == 'z' ? VT_NULL : VT_EMPTY;
    FUZZ_CHECK(v.vt == expected, fuzz::ShowBytes(wire) + " became type " + std::to_string(v.vt));
    if (letter == 's') {
      FUZZ_CHECK(v.bstrVal && std::wstring(v.bstrVal) == std::wstring(FromUtf8(wire.substr(1)).c_str()),
                 fuzz::ShowBytes(wire));
    }
    if (letter == 'b') FUZZ_CHECK((v.boolVal != 0) == (wire == "b1"), fuzz::ShowBytes(wire));
  }
  return args;  // script order reversed, as an engine hands them over
}

void FreeArguments(std::vector<VARIANT>& args) {
  for (VARIANT& v : args) {
    if (v.vt == VT_BSTR) SysFreeString(v.bstrVal);
  }
}

struct Bridge {
  CJSDispatch* object;
  Recorder window;
  ULONG references = 0;
  bool detached = false;
};

void CheckInvoke(Bridge& b, FuzzedDataProvider& in) {
  const std::uint8_t how = in.ConsumeIntegral<std::uint8_t>();
  const DISPID id = (how & 3) == 0 ? kDispidApiClose : (how & 3) == 3 ? in.ConsumeIntegral<DISPID>() : kDispidWdJapi;
  std::vector<VARIANT> args;
  if (how & 4) {
    args = WireArguments(in);
  } else {
    const int count = in.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < count; ++i) args.insert(args.begin(), MakeArgument(in));  // handed over last-first
  }
  const bool no_array = how & 8, no_params = how & 16, no_result = how & 32;
  DISPPARAMS params{no_array || args.empty() ? nullptr : args.data(), nullptr, static_cast<UINT>(args.size()), 0};
  VARIANT result;
  VariantInit(&result);
  result.vt = VT_I4;  // what the caller left there
  result.lVal = 77;

  b.window.calls.clear();
  const HRESULT hr = b.object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, no_params ? nullptr : &params,
                                      no_result ? nullptr : &result, nullptr, nullptr);

  // The model.
  HRESULT expected_hr = S_OK;
  std::vector<Call> expected_calls;
  bool version = false;
  bool number_involved = false;
  if (id != kDispidWdJapi && id != kDispidApiClose) {
    expected_hr = E_NOTIMPL;
  } else if (b.detached) {
    // The window is gone: nothing happens.
  } else if (id == kDispidApiClose) {
    expected_calls.push_back({L"API_close", L""});
  } else {
    const std::size_t count = no_params || no_array ? 0 : args.size();
    std::wstring method, argument;
    if (count == 2) {
      method = TextOf(args[1]);
      argument = TextOf(args[0]);
      number_involved = IsNumber(args[0]) || IsNumber(args[1]);
    } else if (count > 0) {
      method = TextOf(args[0]);
      number_involved = IsNumber(args[0]);
    }
    if (method.find(L"getApiVersion") != std::wstring::npos) {
      version = !no_result;
    } else {
      for (const auto& route : kRoutes) {
        if (method.find(route.key) != std::wstring::npos) {
          expected_calls.push_back({route.key, route.takes_argument ? argument : L""});
          break;
        }
      }
    }
  }
  FUZZ_CHECK(hr == expected_hr, "Invoke " + std::to_string(id) + " returned " + std::to_string(hr));
  std::string seen;
  for (const Call& c : b.window.calls) seen += Show(c.op) + "(" + Show(c.argument) + ") ";
  std::string wanted;
  for (const Call& c : expected_calls) wanted += Show(c.op) + "(" + Show(c.argument) + ") ";
  if (number_involved) {
    FUZZ_CHECK(b.window.calls == expected_calls, "reached " + seen + "instead of " + wanted);
  } else {
    FUZZ_CHECK(b.window.calls == expected_calls, "reached " + seen + "instead of " + wanted);
  }
  if (version) {
    FUZZ_CHECK(result.vt == VT_BSTR && result.bstrVal && std::wstring(result.bstrVal) == L"1", "no version");
    SysFreeString(result.bstrVal);
  } else if (!no_result) {
    FUZZ_CHECK(result.vt == VT_I4 && result.lVal == 77, "the result slot was written");
  }
  FreeArguments(args);
}

void CheckNames(Bridge& b, FuzzedDataProvider& in) {
  std::wstring name = MakeText(in);
  const std::uint8_t how = in.ConsumeIntegral<std::uint8_t>();
  LPOLESTR names[] = {name.data(), nullptr};
  DISPID id = -7;
  const bool no_names = how & 1, no_ids = how & 2;
  const UINT count = how & 4 ? 0 : 1 + (how >> 6);
  const HRESULT hr = b.object->GetIDsOfNames(IID_NULL, no_names ? nullptr : names, count, 0, no_ids ? nullptr : &id);
  const std::wstring looked_up(name.c_str());  // the engine's text ends at its zero
  DISPID expected_id = -7;
  HRESULT expected_hr = E_NOTIMPL;
  if (!no_names && count > 0) {
    if (SameAscii(looked_up, L"WD_JAPI")) expected_id = kDispidWdJapi;
    if (SameAscii(looked_up, L"API_close")) expected_id = kDispidApiClose;
    if (expected_id != -7) expected_hr = no_ids ? E_INVALIDARG : S_OK;
  }
  if (no_ids) expected_id = -7;
  FUZZ_CHECK(hr == expected_hr && id == expected_id, Show(looked_up) + " gave " + std::to_string(hr) + "/" + std::to_string(id));
}

}  // namespace
}  // namespace lv

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lv;
  FuzzedDataProvider in(data, size);
  Bridge b;
  b.object = new CJSDispatch(&b.window);
  bool alive = true;
  for (int step = 0; alive && step < 24 && in.remaining_bytes() > 0; ++step) {
    switch (in.ConsumeIntegralInRange(0, 6)) {
      case 0:
      case 1:
        CheckInvoke(b, in);
        break;
      case 2:
        CheckNames(b, in);
        break;
      case 3:
        FUZZ_CHECK(b.object->AddRef() == ++b.references, "AddRef");
        break;
      case 4:
        if (b.references == 0) break;  // a caller never gives back more than it holds
        FUZZ_CHECK(b.object->Release() == --b.references, "Release");
        alive = !(b.detached && b.references == 0);
        break;
      case 5: {
        static const IID* kIids[] = {&IID_IUnknown, &IID_IDispatch, &IID_IOleClientSite, &IID_IDocHostUIHandler, &IID_NULL};
        const std::size_t pick = in.ConsumeIntegralInRange<std::size_t>(0, std::size(kIids) - 1);
        void* out = &b;
        const HRESULT hr = b.object->QueryInterface(*kIids[pick], &out);
        if (pick < 2) {
          FUZZ_CHECK(hr == S_OK && out == static_cast<IDispatch*>(b.object), "QueryInterface");
          ++b.references;
        } else {
          FUZZ_CHECK(hr == E_NOINTERFACE && out == nullptr, "QueryInterface of another interface");
        }
        break;
      }
      default:
        if (b.detached) break;  // the window goes once
        b.object->Detach();
        b.detached = true;
        alive = b.references != 0;
        break;
    }
  }
  // The page lets go of whatever it still holds; the object must then be gone.
  if (alive) {
    if (!b.detached) b.object->Detach();
    while (b.references > 0) b.object->Release(), --b.references;
  }
  return 0;
}
