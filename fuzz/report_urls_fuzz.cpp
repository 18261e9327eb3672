// The two addresses the client builds from data: the start-up usage report
// and the customer-service heartbeat, from any field texts (static.ini and
// the server list give them in the ANSI code page). Every address is a web
// address the client's own HTTP client sends, with no blank or control
// character anywhere and no "&" or "#" but its own; its parameters decode
// back to exactly the fields, and the report's signature is the MD5 of the
// line it carries.
#include <fuzzer/FuzzedDataProvider.h>
#include <openssl/evp.h>

#include "app/operator_hosts.h"
#include "platform/text.h"
#include "services/heartbeat.h"
#include "services/http_client.h"
#include "services/usage_report.h"
#include "support/fake_http.h"
#include "support/fuzz_support.h"

namespace lv {
namespace {

using fuzz::Show;

// Gives a value for 0-9 and A-F only; lower-case hex yields -1, so an escape such as "%2f" makes
// Unescape fail.
int HexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;  // the client writes upper-case escapes
}

// "%XX" back to its character; false for a "%" that starts no escape.
bool Unescape(std::wstring_view text, std::wstring* out) {
  out->clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'%') {
      out->push_back(text[i]);
      continue;
    }
    // Two hex digits must follow each "%": a "%4" at the end, or "%G1", fails the whole text
    // instead of passing through as literal characters.
    if (i + 2 >= text.size() || HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0) return false;
    // Each escape becomes one character of value 0 to 255, so "%C3" gives the single character
    // 0xC3 and no UTF-8 sequence is decoded.
    out->push_back(static_cast<wchar_t>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
    i += 2;
  }
  return true;
}

void CheckSendable(const std::wstring& url) {
  // Rejects every character at or below space and the C1 range 0x7F to 0x9F.
  for (wchar_t c : url) {
    FUZZ_CHECK(c > 0x20 && !(c >= 0x7F && c <= 0x9F), Show(url) + " holds a blank or control character");
  }
  FUZZ_CHECK(url.find(L'#') == std::wstring::npos, Show(url) + " holds \"#\"");
  // The fake transport answers with failure because only the list of requested addresses matters
  // here.
  fuzz::SetFakeHttp({HttpOutcome::Failed, "", {}});
  CHttpClient client;
  std::wstring answer;
  client.HttpGet(url, answer);
  const std::vector<std::wstring> sent = fuzz::GetFakeHttp().requested;
  // Exactly one request must go out, carrying the address unchanged; a client that rewrote,
  // re-escaped or dropped it fails here.
  FUZZ_CHECK(sent.size() == 1 && sent[0] == url, Show(url) + " was refused by the client");
}

// Lower-case hex, two characters per digest byte, so an MD5 gives 32 characters.
std::wstring Md5Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  std::wstring out;
  for (unsigned i = 0; i < length; ++i) {
    static const wchar_t kHex[] = L"0123456789abcdef";
    out += {kHex[digest[i] >> 4], kHex[digest[i] & 15]};
  }
  return out;
}

void CheckUsageReport(FuzzedDataProvider& in) {
  // The third base has an upper-case scheme, so the client's acceptance of that spelling is
  // checked too.
  static const wchar_t* kBases[] = {L"http://127.0.0.1:8080", L"https://127.0.0.1:8443/logs", L"HTTP://localhost:9100"};
  const std::wstring base = kBases[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kBases) - 1)];
  // Bits 0 to 2 choose fuzzed or fixed game, kind and MAC texts; bit 3 puts "zc" in front of the
  // uid.
  const std::uint8_t how = in.ConsumeIntegral<std::uint8_t>();
  const std::wstring game = how & 1 ? FromAnsi(in.ConsumeRandomLengthString(8)) : L"vy";
  const std::wstring kind = how & 2 ? FromAnsi(in.ConsumeRandomLengthString(8)) : L"4";
  const std::wstring mac = how & 4 ? FromAnsi(in.ConsumeRandomLengthString(24)) : L"00-1A-2B-3C-4D-5E";
  const auto now = in.ConsumeIntegral<std::int64_t>();
  std::wstring uid = FromAnsi(in.ConsumeRemainingBytesAsString());
  if (how & 8) uid = L"zc" + uid;

  const std::wstring url = BuildUsageReportUrl(uid, game, kind, mac, now, base);
  CheckSendable(url);
  const std::wstring prefix = base + L"/receive/micoclient?log=";
  FUZZ_CHECK(url.rfind(prefix, 0) == 0, Show(url));
  const std::wstring query = url.substr(prefix.size());
  // Any "&" in a field must arrive escaped, since a raw one would start a second parameter.
  FUZZ_CHECK(query.find(L'&') == std::wstring::npos, Show(url) + " has a second parameter");
  std::wstring log;
  FUZZ_CHECK(Unescape(query, &log), Show(url) + " holds a stray \"%\"");

  // Only one leading "zc" is dropped: with bit 3 set and a fuzzed uid "zc1", the uid is "zczc1"
  // and the report carries "zc1".
  const std::wstring reported_uid = uid.rfind(L"zc", 0) == 0 ? uid.substr(2) : uid;
  const std::wstring line = game + L"|" + reported_uid + L"|" + kind + L"|159372|||||" + mac + L"|" +
                            std::to_wstring(static_cast<std::int32_t>(static_cast<std::uint32_t>(now)));
  // The digest covers the line's ANSI bytes followed by a fixed suffix, and the suffix itself
  // never appears in the address.
  const std::wstring signature = Md5Hex(ToAnsi(line + L"Hq4&Zt8#Wn3e"));
  FUZZ_CHECK(log == line + L"|" + signature, Show(log) + " is not " + Show(line + L"|" + signature));
}

void CheckHeartbeat(FuzzedDataProvider& in) {
  const std::string user = in.ConsumeRandomLengthString(32);
  const std::string game = in.ConsumeRandomLengthString(16);
  const std::string server = in.ConsumeRemainingBytesAsString();
  const std::wstring url = BuildHeartbeatUrl(user, game, server);
  CheckSendable(url);
  // The host comes from the servers.ini written once at start-up, so the portal's host is known in
  // advance.
  const std::wstring prefix = L"http://" + HostOf(GetOperatorHosts().portal) + L"/?";
  FUZZ_CHECK(url.rfind(prefix, 0) == 0, Show(url));
  std::vector<std::wstring> parameters;
  const std::wstring query = url.substr(prefix.size());
  // Splits at every "&"; the last part runs to the end of the query, so an empty query still
  // yields one empty parameter.
  for (std::size_t start = 0;;) {
    const std::size_t amp = query.find(L'&', start);
    parameters.push_back(query.substr(start, amp - start));
    if (amp == std::wstring::npos) break;
    start = amp + 1;
  }
  // Any unescaped "&" inside a field would push this count above six.
  FUZZ_CHECK(parameters.size() == 6, Show(url) + " has " + std::to_string(parameters.size()) + " parameters");
  const std::wstring names[] = {L"m=", L"c=", L"userid=", L"g_id=", L"f_id=", L"type="};
  // User, game and server are expected back as their ANSI decoding, the same form the client takes
  // them in.
  const std::wstring values[] = {L"game", L"heartbeat", FromAnsi(user), FromAnsi(game), FromAnsi(server), L"cs"};
  for (std::size_t i = 0; i < 6; ++i) {
    std::wstring value;
    FUZZ_CHECK(parameters[i].rfind(names[i], 0) == 0 && Unescape(parameters[i].substr(names[i].size()), &value) &&
                   value == values[i],
               Show(url) + ": parameter " + std::to_string(i) + " is " + Show(parameters[i]));
  }
}

}  // namespace
}  // namespace lv

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lv;
  // The static runs once per process, so the hosts file is written and loaded before the first
  // input, and later inputs reuse it.
  static const bool hosts_loaded = [] {
    fuzz::WriteFile(fuzz::ScratchFolder() + "/servers.ini", "[servers]\r\nportal=http://127.0.0.1:9100/\r\n");
    LoadOperatorHosts(fuzz::ScratchPath(""));
    return true;
  }();
  (void)hosts_loaded;
  FuzzedDataProvider in(data, size);
  // Each input exercises one of the two builders, and the rest of its bytes feed that builder's
  // fields.
  if (in.ConsumeBool()) {
    CheckUsageReport(in);
  } else {
    CheckHeartbeat(in);
  }
  return 0;
}
