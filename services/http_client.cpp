#include "services/http_client.h"

#include "platform/text.h"
#include "services/web_address.h"

namespace lv {
namespace {

constexpr wchar_t kUserAgent[] = L"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 2.0.50727)";

// Sent with every request, in this order; the Content-Type too, although a
// GET carries no body, because the servers have always seen it. Never
// destroyed: a heartbeat may still be sending while the program ends.
const std::vector<std::wstring>& RequestHeaders() {
  static const auto* headers = new std::vector<std::wstring>{
      L"Accept: *,*/*",
      L"Accept-Language: zh-cn",
      L"Content-Type: application/x-www-form-urlencoded",
  };
  return *headers;
}

}  // namespace

CHttpClient::CHttpClient() : CHttpClient(HttpTimeouts{}) {}

CHttpClient::CHttpClient(const HttpTimeouts& timeouts) : m_pSession(CreateHttpSession(kUserAgent, timeouts)) {}

CHttpClient::~CHttpClient() = default;

int CHttpClient::HttpGet(const std::wstring& url, std::wstring& response) {
  response.clear();
  // Only http and https are spoken, and an address that would break the
  // request line (a control character, or a blank, which ends the line's
  // target) is refused on every system alike, before any traffic.
  if (!IsWebAddress(url) || url.find(L' ') != std::wstring::npos || m_pSession == nullptr) return kHttpGetFailed;
  std::string body;
  switch (m_pSession->Get(HttpRequest{url, RequestHeaders()}, body)) {
    case HttpOutcome::Ok:
      // Every byte of the body counts, a zero byte included.
      response = FromUtf8(body);
      return kHttpGetOk;
    case HttpOutcome::Timeout:
      return kHttpGetTimeout;
    case HttpOutcome::Failed:
      break;
  }
  return kHttpGetFailed;
}

}  // namespace lv
