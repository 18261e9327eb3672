/*
 * Tests CJSDispatch, the IDispatch object through which page script reaches the window behind
 * IJSDispatch. Each test gets a fresh RecordingWindow and bridge. A call goes through the
 * testing::Invoke and testing::Call helpers, or straight to Invoke with hand-built DISPPARAMS
 * whose arguments run last-first as in COM. The test then compares the window's recorded
 * "Operation(argument)" strings. The cases cover how WD_JAPI picks a name and an argument and
 * turns any value into text, how names map to ids, reference counting and the interfaces offered.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <clocale>
#include <string>
#include <vector>

#include "browser/js_dispatch.h"
#include "support/script_call.h"

namespace lv {
namespace {

using testing::Bool;
using testing::Int;
using testing::Null;
using testing::NullText;
using testing::Object;
using testing::Real;
using testing::Text;
using testing::Undefined;

// A page-owning window that records which operation the page reached.
class RecordingWindow : public IJSDispatch {
 public:
  void ShowBindBtn() override { Record(L"ShowBindBtn"); }
  void OpenGame(std::wstring a) override { Record(L"OpenGame", a); }
  void AccountRegisterSuccess(std::wstring a) override { Record(L"AccountRegisterSuccess", a); }
  void CloseBindPage(std::wstring a) override { Record(L"CloseBindPage", a); }
  void AccountBindSuccess(std::wstring a) override { Record(L"AccountBindSuccess", a); }
  void ShowIM(std::wstring a) override { Record(L"ShowIM", a); }
  void API_close() override { Record(L"API_close"); }
  void DialogBoxTopInfo(std::wstring a) override { Record(L"DialogBoxTopInfo", a); }
  void openPay(std::wstring a) override { Record(L"openPay", a); }
  void closedBox() override { Record(L"closedBox"); }

  std::vector<std::wstring> calls;  // "Operation(argument)"

 private:
  // The argument defaults to empty, so an operation without one records as "Name()".
  void Record(const wchar_t* op, const std::wstring& a = L"") { calls.push_back(std::wstring(op) + L"(" + a + L")"); }
};

class JSDispatchTest : public ::testing::Test {
 protected:
  RecordingWindow window;
  // The window is declared first, so it exists before the bridge takes its address, and it is
  // destroyed after the bridge.
  CJSDispatch bridge{&window};
};

struct CallCase {
  const char* name;
  // A function rather than a vector, so each run builds fresh VARIANTs; the captureless lambdas in
  // the table convert to it.
  std::vector<VARIANT> (*args)();  // script order
  const wchar_t* reaches;          // the one recorded call; null: none
  const wchar_t* version;          // the result text; null: the result slot is left alone
};

// A name containing getApiVersion answers "1" and reaches nothing. With one or two arguments the
// first is the name and the second the argument; with three, the last is the name. Keys are found
// anywhere in the name, case-sensitively, and when a name holds two keys the earlier one in the
// bridge's table wins, so OpenGame precedes ShowIM there. Numbers print as script prints them: 1e6
// as 1000000, 1.5e21 as 1.5e+21 and minus zero as 0. Null, undefined and objects give an empty
// argument.
const CallCase kCalls[] = {
    {"version alone", [] { return std::vector{Text(L"getApiVersion")}; }, nullptr, L"1"},
    {"version with an argument", [] { return std::vector{Text(L"getApiVersion"), Text(L"x")}; }, nullptr, L"1"},
    {"version wins over a later key", [] { return std::vector{Text(L"getApiVersionOpenGame"), Text(L"x")}; },
     nullptr, L"1"},
    {"two arguments: name then argument", [] { return std::vector{Text(L"OpenGame"), Text(L"a|b|c")}; },
     L"OpenGame(a|b|c)", nullptr},
    {"one argument: the name, empty argument", [] { return std::vector{Text(L"OpenGame")}; }, L"OpenGame()",
     nullptr},
    {"three arguments: the last is the name",
     [] { return std::vector{Text(L"x"), Text(L"y"), Text(L"OpenGame")}; }, L"OpenGame()", nullptr},
    {"three arguments, name first: nothing", [] { return std::vector{Text(L"OpenGame"), Text(L"a"), Text(L"b")}; },
     nullptr, nullptr},
    {"key inside a longer name", [] { return std::vector{Text(L"callOpenGameNow"), Text(L"a")}; }, L"OpenGame(a)",
     nullptr},
    {"keys are case-sensitive", [] { return std::vector{Text(L"opengame"), Text(L"a")}; }, nullptr, nullptr},
    {"a name that goes on after ShowIM", [] { return std::vector{Text(L"ShowIMWindow"), Text(L"p")}; },
     L"ShowIM(p)", nullptr},
    {"first key in table order wins", [] { return std::vector{Text(L"ShowIM_OpenGame"), Text(L"p")}; },
     L"OpenGame(p)", nullptr},
    {"ShowBindBtn drops its argument", [] { return std::vector{Text(L"ShowBindBtn"), Text(L"x")}; },
     L"ShowBindBtn()", nullptr},
    {"CloseBindPage", [] { return std::vector{Text(L"CloseBindPage"), Text(L"1")}; }, L"CloseBindPage(1)", nullptr},
    {"AccountBindSuccess", [] { return std::vector{Text(L"AccountBindSuccess"), Text(L"1")}; },
     L"AccountBindSuccess(1)", nullptr},
    {"AccountRegisterSuccess", [] { return std::vector{Text(L"AccountRegisterSuccess"), Text(L"1")}; },
     L"AccountRegisterSuccess(1)", nullptr},
    {"DialogBoxTopInfo", [] { return std::vector{Text(L"DialogBoxTopInfo"), Text(L"hi")}; },
     L"DialogBoxTopInfo(hi)", nullptr},
    {"openPay", [] { return std::vector{Text(L"openPay"), Text(L"http://127.0.0.1/pay/")}; },
     L"openPay(http://127.0.0.1/pay/)", nullptr},
    {"closedBox", [] { return std::vector{Text(L"closedBox")}; }, L"closedBox()", nullptr},
    {"no key at all", [] { return std::vector{Text(L"Nothing"), Text(L"x")}; }, nullptr, nullptr},
    // What a hostile or careless page may pass.
    {"no arguments", [] { return std::vector<VARIANT>{}; }, nullptr, nullptr},
    {"a null name", [] { return std::vector{NullText(), Text(L"x")}; }, nullptr, nullptr},
    {"a null argument", [] { return std::vector{Text(L"OpenGame"), NullText()}; }, L"OpenGame()", nullptr},
    {"an integer argument", [] { return std::vector{Text(L"OpenGame"), Int(-42)}; }, L"OpenGame(-42)", nullptr},
    {"a fractional argument", [] { return std::vector{Text(L"OpenGame"), Real(1.5)}; }, L"OpenGame(1.5)", nullptr},
    // Numbers as a script writes them, not as C++ does.
    {"a million", [] { return std::vector{Text(L"OpenGame"), Real(1e6)}; }, L"OpenGame(1000000)", nullptr},
    {"past 32 bits", [] { return std::vector{Text(L"OpenGame"), Real(3e9)}; }, L"OpenGame(3000000000)", nullptr},
    {"a tiny number", [] { return std::vector{Text(L"OpenGame"), Real(1e-7)}; }, L"OpenGame(1e-7)", nullptr},
    {"a small number", [] { return std::vector{Text(L"OpenGame"), Real(-0.000123)}; }, L"OpenGame(-0.000123)",
     nullptr},
    {"a huge number", [] { return std::vector{Text(L"OpenGame"), Real(1.5e21)}; }, L"OpenGame(1.5e+21)", nullptr},
    {"not a number", [] { return std::vector{Text(L"OpenGame"), Real(std::nan(""))}; }, L"OpenGame(NaN)", nullptr},
    {"infinity", [] { return std::vector{Text(L"OpenGame"), Real(-HUGE_VAL)}; }, L"OpenGame(-Infinity)", nullptr},
    {"minus zero", [] { return std::vector{Text(L"OpenGame"), Real(-0.0)}; }, L"OpenGame(0)", nullptr},
    {"a boolean argument", [] { return std::vector{Text(L"OpenGame"), Bool(true)}; }, L"OpenGame(true)", nullptr},
    {"a null value", [] { return std::vector{Text(L"OpenGame"), Null()}; }, L"OpenGame()", nullptr},
    {"an undefined value", [] { return std::vector{Text(L"OpenGame"), Undefined()}; }, L"OpenGame()", nullptr},
    {"an object", [] { return std::vector{Text(L"OpenGame"), Object(nullptr)}; }, L"OpenGame()", nullptr},
    {"a number as the name", [] { return std::vector{Int(7)}; }, nullptr, nullptr},
};

TEST_F(JSDispatchTest, WdJapiPicksNameAndArgumentAndReachesOneOperation) {
  // VT_I4 is preset in the result slot so a case that writes nothing can be told apart from one
  // that writes a string.
  constexpr VARTYPE kUntouched = VT_I4;  // what the caller left in the result slot
  for (const CallCase& c : kCalls) {
    SCOPED_TRACE(c.name);
    window.calls.clear();
    const testing::ScriptResult r = testing::Invoke(&bridge, kDispidWdJapi, c.args(), kUntouched);
    // Every case, even one that reaches nothing, must return S_OK.
    EXPECT_EQ(r.hr, S_OK);
    if (c.reaches) {
      EXPECT_EQ(window.calls, std::vector<std::wstring>{c.reaches});
    } else {
      EXPECT_TRUE(window.calls.empty());
    }
    if (c.version) {
      EXPECT_EQ(r.type, VT_BSTR);
      EXPECT_EQ(r.text, c.version);
    } else {
      EXPECT_EQ(r.type, kUntouched);
    }
  }
}

// What the engine passes besides a plain call: a property put, the call's
// "this" as a named argument ahead of the script's own, and values by
// reference.
TEST_F(JSDispatchTest, APropertyPutIsNoCallAndNamedArgumentsComeBeforeTheScriptsOwn) {
  VARIANT put[] = {Text(L"OpenGame|x")};
  DISPID put_id = DISPID_PROPERTYPUT;
  // The fields are rgvarg, rgdispidNamedArgs, cArgs and cNamedArgs: one argument, named as the
  // property-put value.
  DISPPARAMS assignment{put, &put_id, 1, 1};
  for (DISPID id : {kDispidWdJapi, kDispidApiClose}) {
    for (WORD kind : {DISPATCH_PROPERTYPUT, DISPATCH_PROPERTYPUTREF}) {
      // Both ids refuse both kinds of put with DISP_E_MEMBERNOTFOUND, so an assignment never
      // reaches the window.
      EXPECT_EQ(bridge.Invoke(id, IID_NULL, 0, kind, &assignment, nullptr, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
    }
  }
  // The test made this string and passed it straight to Invoke, so it frees it.
  SysFreeString(put[0].bstrVal);
  EXPECT_TRUE(window.calls.empty());

  // rgvarg: the named "this", then the script's arguments last-first.
  VARIANT args[] = {Object(nullptr), Text(L"a|b|c"), Text(L"OpenGame")};
  DISPID this_id = -613;  // DISPID_THIS
  DISPPARAMS call{args, &this_id, 3, 1};
  // The method and property-get flags together still count as a call.
  EXPECT_EQ(bridge.Invoke(kDispidWdJapi, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &call, nullptr, nullptr,
                          nullptr),
            S_OK);
  // Only the named this and no script argument: this call succeeds but must record nothing, as the
  // final check shows.
  DISPPARAMS only_named{args, &this_id, 1, 1};
  EXPECT_EQ(bridge.Invoke(kDispidWdJapi, IID_NULL, 0, DISPATCH_METHOD, &only_named, nullptr, nullptr, nullptr), S_OK);
  SysFreeString(args[1].bstrVal);
  SysFreeString(args[2].bstrVal);
  EXPECT_EQ(window.calls, std::vector<std::wstring>{L"OpenGame(a|b|c)"});
}

TEST_F(JSDispatchTest, ValuesByReferenceReadAsTheirValues) {
  BSTR name = SysAllocString(L"openPay");
  BSTR text = SysAllocString(L"p");
  double real = 2.5;
  VARIANT inner = Real(1e21);
  // Builds a by-reference VARIANT whose byref points at the test's own storage, so the bridge must
  // read through the pointer.
  const auto ref = [](VARTYPE type, void* at) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | type;
    v.byref = at;
    return v;
  };
  // The 1e21 inside the referenced VARIANT must print as script prints it, 1e+21.
  const struct {
    const char* what;
    VARIANT argument;
    const wchar_t* reaches;
  } cases[] = {
      {"a text", ref(VT_BSTR, &text), L"openPay(p)"},
      {"a real", ref(VT_R8, &real), L"openPay(2.5)"},
      {"a variant", ref(VT_VARIANT, &inner), L"openPay(1e+21)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    window.calls.clear();
    // The name is also passed by reference, as args[1], which is the script's first argument.
    VARIANT args[] = {c.argument, ref(VT_BSTR, &name)};  // last-first
    DISPPARAMS params{args, nullptr, 2, 0};
    EXPECT_EQ(bridge.Invoke(kDispidWdJapi, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(window.calls, std::vector<std::wstring>{c.reaches});
  }
  SysFreeString(name);
  SysFreeString(text);
}

#ifdef _WIN32
// The system's own types, as another engine or a by-reference value may
// bring them: numbers read as the script writes them, whatever the type.
TEST_F(JSDispatchTest, EveryNumberTypeReadsAsAScriptWritesIt) {
  // Makes a VARIANT of the given type and lets set fill the matching union member.
  const auto of = [](VARTYPE type, void (*set)(VARIANT&)) {
    VARIANT v;
    VariantInit(&v);
    v.vt = type;
    set(v);
    return v;
  };
  // A currency holds its value times 10000, so 15000 is 1.5; 0.1 + 0.2 needs 17 significant digits
  // to print the exact double that script shows.
  const struct {
    const char* what;
    VARIANT value;
    const wchar_t* reaches;
  } cases[] = {
      {"a short", of(VT_I2, [](VARIANT& v) { v.iVal = -5; }), L"OpenGame(-5)"},
      {"a byte", of(VT_UI1, [](VARIANT& v) { v.bVal = 200; }), L"OpenGame(200)"},
      {"an unsigned long", of(VT_UI4, [](VARIANT& v) { v.ulVal = 4000000000u; }), L"OpenGame(4000000000)"},
      {"a 64-bit integer", of(VT_I8, [](VARIANT& v) { v.llVal = 12345678901LL; }), L"OpenGame(12345678901)"},
      {"a single", of(VT_R4, [](VARIANT& v) { v.fltVal = 0.5f; }), L"OpenGame(0.5)"},
      {"a currency", of(VT_CY, [](VARIANT& v) { v.cyVal.int64 = 15000; }), L"OpenGame(1.5)"},
      {"a real past 15 digits", Real(0.1 + 0.2), L"OpenGame(0.30000000000000004)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    window.calls.clear();
    EXPECT_EQ(testing::Invoke(&bridge, kDispidWdJapi, {Text(L"OpenGame"), c.value}).hr, S_OK);
    EXPECT_EQ(window.calls, std::vector<std::wstring>{c.reaches});
  }
}

TEST_F(JSDispatchTest, ADateReadsAsTheSystemWritesIt) {
  VARIANT date;
  VariantInit(&date);
  date.vt = VT_DATE;
  date.date = 43832.0;  // 2 January 2020
  EXPECT_EQ(testing::Invoke(&bridge, kDispidWdJapi, {Text(L"OpenGame"), date}).hr, S_OK);
  ASSERT_EQ(window.calls.size(), 1u);
  // Only the year is checked, leaving the rest of the text to the system's date format.
  EXPECT_NE(window.calls[0].find(L"2020"), std::wstring::npos) << ::testing::PrintToString(window.calls[0]);
}
#endif

TEST_F(JSDispatchTest, ToleratesMissingParametersAndResultSlot) {
  // A null DISPPARAMS, a count with no array, and getApiVersion with no result slot must all
  // return S_OK without reaching the window.
  EXPECT_EQ(bridge.Invoke(kDispidWdJapi, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr), S_OK);
  DISPPARAMS claims_two{nullptr, nullptr, 2, 0};  // a count without an array
  EXPECT_EQ(bridge.Invoke(kDispidWdJapi, IID_NULL, 0, DISPATCH_METHOD, &claims_two, nullptr, nullptr, nullptr),
            S_OK);
  VARIANT version = Text(L"getApiVersion");
  DISPPARAMS one{&version, nullptr, 1, 0};
  EXPECT_EQ(bridge.Invoke(kDispidWdJapi, IID_NULL, 0, DISPATCH_METHOD, &one, nullptr, nullptr, nullptr), S_OK);
  SysFreeString(version.bstrVal);
  EXPECT_TRUE(window.calls.empty());
}

TEST_F(JSDispatchTest, ApiCloseIgnoresItsArgumentsAndOtherIdsFail) {
  // API_close takes no argument, so what the script passed is ignored.
  EXPECT_EQ(testing::Invoke(&bridge, kDispidApiClose, {Text(L"OpenGame"), Text(L"x")}).hr, S_OK);
  EXPECT_EQ(window.calls, std::vector<std::wstring>{L"API_close()"});
  // Ids other than the two known ones, here 1002 and 0, fail with E_NOTIMPL and record nothing, as
  // the size check below confirms.
  EXPECT_EQ(testing::Invoke(&bridge, 1002, {Text(L"OpenGame")}).hr, E_NOTIMPL);
  EXPECT_EQ(testing::Invoke(&bridge, 0, {}).hr, E_NOTIMPL);
  EXPECT_EQ(window.calls.size(), 1u);
}

TEST_F(JSDispatchTest, ScriptNamesAreWholeAndMatchRegardlessOfCase) {
  // Only whole names match, in any case, giving 1000 for WD_JAPI and 1001 for API_close; on
  // E_NOTIMPL the id stays at the -7 the test preset.
  const struct {
    const wchar_t* name;
    HRESULT hr;
    DISPID id;
  } cases[] = {
      {L"WD_JAPI", S_OK, 1000},       {L"wd_japi", S_OK, 1000},       {L"Wd_JaPi", S_OK, 1000},
      {L"API_close", S_OK, 1001},     {L"api_CLOSE", S_OK, 1001},     {L"WD_JAPI2", E_NOTIMPL, -7},
      {L"WD_JAP", E_NOTIMPL, -7},     {L"API_closer", E_NOTIMPL, -7}, {L"OpenGame", E_NOTIMPL, -7},
      {L"", E_NOTIMPL, -7},           {L"toString", E_NOTIMPL, -7},
  };
  for (const auto& c : cases) {
    std::wstring name = c.name;
    // Two names are passed, the second null; only the first name's id is checked.
    LPOLESTR names[] = {name.data(), nullptr};
    DISPID id = -7;
    EXPECT_EQ(bridge.GetIDsOfNames(IID_NULL, names, 2, 0, &id), c.hr) << name;
    EXPECT_EQ(id, c.id) << name;
  }
  // Null names and a null id slot give E_NOTIMPL.
  EXPECT_EQ(bridge.GetIDsOfNames(IID_NULL, nullptr, 1, 0, nullptr), E_NOTIMPL);
}

TEST_F(JSDispatchTest, NamesMatchAlikeUnderEverySystemLanguage) {
  // Turkish folds "I" to a dotless "ı": a locale-dependent match would miss "wd_japi".
  const std::string before = std::setlocale(LC_ALL, nullptr);
  // A failed setlocale leaves the locale unchanged, so skipping here needs no restore.
  if (!std::setlocale(LC_ALL, "tr_TR.UTF-8")) GTEST_SKIP() << "no Turkish locale (scripts/install-deps.sh makes one)";
  for (const wchar_t* spelled : {L"wd_japi", L"WD_JAPI", L"api_close", L"API_CLOSE"}) {
    std::wstring name = spelled;
    LPOLESTR names[] = {name.data()};
    DISPID id = -7;
    EXPECT_EQ(bridge.GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << name;
  }
  // Restores the program's locale for later tests; a failed EXPECT above does not skip this line.
  std::setlocale(LC_ALL, before.c_str());
}

TEST_F(JSDispatchTest, WdJapiWrittenInLowerCaseReachesTheWindow) {
  // testing::Call looks the name up first, so the lower-case spelling must resolve before the call
  // reaches WD_JAPI.
  EXPECT_EQ(testing::Call(&bridge, L"wd_japi", {Text(L"getApiVersion")}).text, L"1");
  EXPECT_EQ(testing::Call(&bridge, L"wd_japi", {Text(L"openPay"), Text(L"p")}).hr, S_OK);
  EXPECT_EQ(window.calls, std::vector<std::wstring>{L"openPay(p)"});
  // An extra letter fails the lookup, and the window sees nothing.
  EXPECT_EQ(testing::Call(&bridge, L"WD_JAPIX", {Text(L"openPay"), Text(L"q")}).hr, E_NOTIMPL);
  EXPECT_EQ(window.calls.size(), 1u);
}

TEST_F(JSDispatchTest, CountingNeverFreesAndOnlyTwoInterfacesAreOffered) {
  // The count starts at 0, and reaching 0 again must not end the bridge, which lives inside the
  // fixture.
  EXPECT_EQ(bridge.AddRef(), 1u);
  EXPECT_EQ(bridge.Release(), 0u);
  EXPECT_EQ(bridge.AddRef(), 1u);  // still alive after reaching 0
  EXPECT_EQ(testing::Invoke(&bridge, kDispidWdJapi, {Text(L"closedBox")}).hr, S_OK);
  EXPECT_EQ(window.calls, std::vector<std::wstring>{L"closedBox()"});

  // IUnknown and IDispatch both yield the same IDispatch pointer and each adds a reference: 1 plus
  // 2, then the AddRef below gives 4.
  for (const IID* iid : {&IID_IUnknown, &IID_IDispatch}) {
    void* out = nullptr;
    EXPECT_EQ(bridge.QueryInterface(*iid, &out), S_OK);
    EXPECT_EQ(out, static_cast<IDispatch*>(&bridge));
  }
  EXPECT_EQ(bridge.AddRef(), 4u);  // one reference per successful lookup
  for (const IID* iid : {&IID_IOleClientSite, &IID_IDocHostUIHandler, &IID_NULL}) {
    // out starts non-null so the test can see it cleared on refusal; no reference is taken, so the
    // next AddRef gives 5.
    void* out = &bridge;
    EXPECT_EQ(bridge.QueryInterface(*iid, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
  }
  // A null out pointer is refused with E_INVALIDARG before any reference is taken.
  EXPECT_EQ(bridge.QueryInterface(IID_IDispatch, nullptr), E_INVALIDARG);
  EXPECT_EQ(bridge.AddRef(), 5u);
}

TEST_F(JSDispatchTest, HasNoTypeInformation) {
  // 99 and the cast address are sentinels: both calls must leave their out values untouched.
  UINT count = 99;
  EXPECT_EQ(bridge.GetTypeInfoCount(&count), E_NOTIMPL);
  EXPECT_EQ(count, 99u);
  ITypeInfo* info = reinterpret_cast<ITypeInfo*>(&count);
  EXPECT_EQ(bridge.GetTypeInfo(0, 0, &info), E_NOTIMPL);
  EXPECT_EQ(info, reinterpret_cast<ITypeInfo*>(&count));
}

}  // namespace
}  // namespace lv
