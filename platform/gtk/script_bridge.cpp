#include "platform/gtk/script_bridge.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/common/bridge_wire.h"
#include "platform/text.h"

namespace lv::gtk {
namespace {

constexpr char kScheme[] = "lv-bridge";
constexpr char kAddress[] = "lv-bridge://client/";

// The page side. A member read asks the client for the name's id (unknown:
// undefined, so calling it is a script error); a call hands over the
// arguments, each tagged with its type, and returns the client's answer.
// It is a function of the bridge's address and the view's secret: only this
// script knows the secret, so markup that loads the bridge's address (an
// image, a frame, a style sheet, a form) reaches nothing. The secret and
// the question go in the body of a POST: an address is on show to the page
// (its resource timing lists every request), a body is not; and no cache
// answers a POST for the client.
// The script runs before any of the page's, and takes every function it
// calls later then: a page that replaces XMLHttpRequest or one of its
// methods, Function.prototype.call or a string method would otherwise be
// handed the secret, or could make the calls go astray. uncurry(f)(self,
// a) is f.call(self, a) with both functions as they are now.
constexpr char kPageScript[] = R"JS(
(function (address, secret) {
  'use strict';
  var uncurry = Function.prototype.bind.bind(Function.prototype.call);
  var Request = XMLHttpRequest;
  var open = uncurry(Request.prototype.open), send = uncurry(Request.prototype.send);
  var responseText = uncurry(Object.getOwnPropertyDescriptor(Request.prototype, 'responseText').get);
  var charAt = uncurry(String.prototype.charAt), substring = uncurry(String.prototype.substring);
  var encode = encodeURIComponent, text = String, isInteger = Number.isInteger;
  var Failure = Error, Handler = Proxy, defineProperty = Object.defineProperty;
  function ask(query) {
    var request = new Request();
    open(request, 'POST', address, false);
    send(request, secret + '/' + query);
    return responseText(request);
  }
  function wire(value) {
    switch (typeof value) {
      case 'string': return 's' + value;
      case 'number':
        return (isInteger(value) && value >= -2147483648 && value <= 2147483647 ? 'i' : 'r') + text(value);
      case 'boolean': return value ? 'b1' : 'b0';
      default: return value === null ? 'z' : 'u';
    }
  }
  function member(id) {
    return function () {
      var query = 'invoke?id=' + id;
      for (var i = 0; i < arguments.length; ++i) query += '&a' + i + '=' + encode(wire(arguments[i]));
      var answer = ask(query);
      if (charAt(answer, 0) === 'e') throw new Failure('window.external call failed: ' + substring(answer, 1));
      return charAt(answer, 0) === 's' ? substring(answer, 1) : undefined;
    };
  }
  // Handlers without a prototype: a trap the page adds to Object.prototype
  // is not one of the bridge's.
  var external = new Handler({}, {
    __proto__: null,
    get: function (target, name) {
      if (typeof name !== 'string') return undefined;
      var answer = ask('lookup?name=' + encode(name));
      return charAt(answer, 0) === 'i' ? member(substring(answer, 1)) : undefined;
    }
  });
  defineProperty(window, 'external', { value: external, configurable: true });
})
)JS";

// Answers: "i<id>" a name's id, "s<text>" a text result, "u" nothing, "e<code>" a failed call.
constexpr char kNoAnswer[] = "u";

struct Bridge {
  IDispatch* external;
  std::string secret;
};

std::map<WebKitWebView*, Bridge>& Bridges() {
  static std::map<WebKitWebView*, Bridge> bridges;
  return bridges;
}

// 128 random bits, as hex.
std::string NewSecret() {
  std::random_device source;
  std::string secret;
  for (int i = 0; i < 4; ++i) {
    char word[9];
    std::snprintf(word, sizeof word, "%08x", static_cast<unsigned>(source()));
    secret += word;
  }
  return secret;
}

std::string Lookup(IDispatch* external, const std::map<std::string, std::string>& query) {
  const auto name = query.find("name");
  if (name == query.end()) return kNoAnswer;
  std::wstring wide = FromUtf8(name->second);
  LPOLESTR names[] = {wide.data()};
  DISPID id = 0;
  if (external->GetIDsOfNames(IID_NULL, names, 1, 0, &id) != S_OK) return kNoAnswer;
  return "i" + std::to_string(id);
}

std::string Call(IDispatch* external, const std::map<std::string, std::string>& query) {
  const auto id = query.find("id");
  if (id == query.end()) return kNoAnswer;
  std::vector<VARIANT> args = ArgumentsOf(query);
  DISPPARAMS params{args.empty() ? nullptr : args.data(), nullptr, static_cast<UINT>(args.size()), 0};
  VARIANT result;
  VariantInit(&result);
  const HRESULT hr = external->Invoke(static_cast<DISPID>(std::strtol(id->second.c_str(), nullptr, 10)), IID_NULL, 0,
                                      DISPATCH_METHOD, &params, &result, nullptr, nullptr);
  for (VARIANT& v : args) VariantClear(&v);
  std::string answer = kNoAnswer;
  if (hr < 0) {
    answer = "e" + std::to_string(static_cast<std::uint32_t>(hr));
  } else if (result.vt == VT_BSTR) {
    answer = "s" + ToUtf8(result.bstrVal ? result.bstrVal : L"");
  }
  VariantClear(&result);
  return answer;
}

void Answer(WebKitURISchemeRequest* request, const std::string& body) {
  GInputStream* stream = g_memory_input_stream_new_from_data(g_memdup2(body.data(), body.size()),
                                                             static_cast<gssize>(body.size()), g_free);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  webkit_uri_scheme_response_set_content_type(response, "text/plain; charset=utf-8");
  // The pages are on the operator's origin; the answers are for any of them.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// The request's body, empty where it has none.
std::string BodyOf(WebKitURISchemeRequest* request) {
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return body;
  char chunk[16 * 1024];
  gssize n = 0;
  while ((n = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, nullptr)) > 0) {
    body.append(chunk, static_cast<std::size_t>(n));
  }
  g_object_unref(stream);
  return body;
}

// Runs on the GUI thread while the page's script waits for the answer. The
// body is "<secret>/<operation>?<query>".
void OnBridgeRequest(WebKitURISchemeRequest* request, gpointer) {
  const auto bridge = Bridges().find(webkit_uri_scheme_request_get_web_view(request));
  const std::string call = BodyOf(request);
  // A page without window.external, or a load that does not come from the
  // client's own script.
  if (bridge == Bridges().end() || !call.starts_with(bridge->second.secret + "/")) {
    Answer(request, kNoAnswer);
    return;
  }
  const std::size_t start = bridge->second.secret.size() + 1;
  const std::string operation = call.substr(start, call.find('?') - start);
  const auto query = QueryOf(call);
  if (operation == "lookup") {
    Answer(request, Lookup(bridge->second.external, query));
  } else if (operation == "invoke") {
    Answer(request, Call(bridge->second.external, query));
  } else {
    Answer(request, kNoAnswer);
  }
}

}  // namespace

void RegisterBridgeScheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kScheme, OnBridgeRequest, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  // Secure, so that an https page's synchronous request to it is not
  // blocked as mixed content.
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
}

void InstallScriptBridge(WebKitWebView* view, IDispatch* external) {
  const Bridge bridge{external, NewSecret()};
  Bridges()[view] = bridge;
  const std::string source = std::string(kPageScript) + "('" + kAddress + "', '" + bridge.secret + "');";
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script);
  webkit_user_script_unref(script);
}

void RemoveScriptBridge(WebKitWebView* view) { Bridges().erase(view); }

}  // namespace lv::gtk
