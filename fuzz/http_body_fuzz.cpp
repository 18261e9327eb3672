// CHttpClient over a stand-in session: any address, any outcome, any body.
// Only a web address without a blank reaches the session, exactly once per
// request; an answered request gives the body decoded from UTF-8 with every
// byte counted (zero bytes too, one U+FFFD per maximal ill-formed part);
// anything else leaves the answer empty.
#include <fuzzer/FuzzedDataProvider.h>

#include "services/http_client.h"
#include "support/fake_http.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lv;
  FuzzedDataProvider in(data, size);
  const std::uint8_t how = in.ConsumeIntegral<std::uint8_t>();
  static const wchar_t* kAddresses[] = {
      L"http://127.0.0.1:9100/?m=game&c=heartbeat&userid=a&g_id=b&f_id=c&type=cs",
      L"HTTPS://127.0.0.1:8443/receive/micoclient?log=vy|1|4|159372|||||00-11|1|ab",
      L"http://127.0.0.1:9100/echo?log=a b",
      L"http:///nohost",
      L"ftp://127.0.0.1/",
      L"http://127.0.0.1:9100/\r\nHost: elsewhere",
  };
  std::wstring url;
  if (how & 0x10) {
    url = fuzz::WideFromBytes(in.ConsumeRandomLengthString(48));
    if (how & 0x20) url = L"http://" + url;
  } else {
    url = kAddresses[(how >> 5) % std::size(kAddresses)];
  }
  const HttpOutcome outcome = (how & 3) == 0 ? HttpOutcome::Timeout : (how & 3) == 1 ? HttpOutcome::Failed : HttpOutcome::Ok;
  const std::string body = in.ConsumeRemainingBytesAsString();
  fuzz::SetFakeHttp({outcome, body, {}});

  CHttpClient client;
  const bool sent = fuzz::IsWebAddress(url) && url.find(L' ') == std::wstring::npos;
  for (std::size_t request = 1; request <= 2; ++request) {  // a client used again keeps its session
    std::wstring answer = L"left over";
    const int result = client.HttpGet(url, answer);
    const std::vector<std::wstring> requested = fuzz::GetFakeHttp().requested;
    FUZZ_CHECK(requested.size() == (sent ? request : 0u) && (!sent || requested.back() == url),
               fuzz::Show(url) + (sent ? " was not sent" : " was sent"));
    if (!sent || outcome == HttpOutcome::Failed) {
      FUZZ_CHECK(result == kHttpGetFailed && answer.empty(), "refused: " + std::to_string(result));
    } else if (outcome == HttpOutcome::Timeout) {
      FUZZ_CHECK(result == kHttpGetTimeout && answer.empty(), "time-out: " + std::to_string(result));
    } else {
      const std::u32string expected = fuzz::ReferenceUtf8Decode(body);
      FUZZ_CHECK(result == kHttpGetOk && answer.size() == expected.size() &&
                     std::equal(answer.begin(), answer.end(), expected.begin(),
                                [](wchar_t a, char32_t b) { return static_cast<char32_t>(a) == b; }),
                 fuzz::ShowBytes(body) + " gave " + fuzz::Show(answer));
    }
  }
  return 0;
}
