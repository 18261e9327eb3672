/*
 * Exercises CHttpClient::HttpGet against the shared local test server. It covers the request line
 * and headers sent, how bodies are decoded, which addresses are refused before connecting,
 * redirects, refused connections, time-outs, bad certificates and reuse of one client. Every test
 * opens with LV_REQUIRE_HTTP_FIXTURE, which ends it when the server is absent. HttpGet returns
 * kHttpGetOk, kHttpGetFailed or kHttpGetTimeout and fills the response string; tests preset that
 * string to "stale" so a failure can be seen to empty it.
 */
#include "services/http_client.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/http_fixture.h"

namespace lv {
namespace {

using test::HttpFixture;

// Splits a response into lines, dropping each trailing carriage return and every blank line, so
// the header block's closing empty line disappears.
std::vector<std::wstring> Lines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  std::wistringstream in(text);
  for (std::wstring line; std::getline(in, line);) {
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Uses a client of its own; the counting request is itself a connection the server sees.
int ConnectionCount(const HttpFixture& server) {
  CHttpClient client;
  std::wstring count;
  EXPECT_EQ(client.HttpGet(server.Http(L"/connections"), count), kHttpGetOk);
  return std::stoi(count);
}

TEST(HttpClientTest, SendsTheRequestTheServersExpect) {
  LV_REQUIRE_HTTP_FIXTURE(server);
  CHttpClient client;
  std::wstring head;
  // The /echo path answers with the request head it received, which the checks below read back
  // line by line.
  ASSERT_EQ(client.HttpGet(server->Http(L"/echo?log=a|b"), head), kHttpGetOk);
  const std::vector<std::wstring> lines = Lines(head);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], L"GET /echo?log=a|b HTTP/1.1");

  // The three headers in this order; where the library puts its User-Agent
  // line among them is its own affair (WinInet: after them).
  std::vector<std::wstring> ours, agents;
  // Counts only lines that are exactly the Accept header. Accept-Language starts with "Accept" but
  // not "Accept:", so it goes into ours without being counted.
  int accept_lines = 0;
  for (const std::wstring& line : lines) {
    if (line.starts_with(L"Accept:")) ++accept_lines;
    if (line.starts_with(L"User-Agent:")) agents.push_back(line);
    if (line.starts_with(L"Accept") || line.starts_with(L"Content-Type:")) ours.push_back(line);
  }
  const std::vector<std::wstring> expected = {
      L"Accept: *,*/*",
      L"Accept-Language: zh-cn",
      L"Content-Type: application/x-www-form-urlencoded",
  };
  // Comparing whole vectors checks both that each header is present and their relative order.
  EXPECT_EQ(ours, expected);
  EXPECT_EQ(agents, std::vector<std::wstring>{
                        L"User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 2.0.50727)"});
  EXPECT_EQ(accept_lines, 1) << "the library's own Accept header must give way to ours";
}

struct BodyCase {
  const char* name;
  const wchar_t* path;
  std::wstring body;
};
// Lets gtest print a parameter by its name instead of dumping the struct's bytes.
void PrintTo(const BodyCase& c, std::ostream* out) { *out << c.name; }

class HttpClientBodyTest : public testing::TestWithParam<BodyCase> {};

// Whatever the status, the body is read whole and decoded from UTF-8.
TEST_P(HttpClientBodyTest, ReturnsTheWholeDecodedBody) {
  LV_REQUIRE_HTTP_FIXTURE(server);
  CHttpClient client;
  std::wstring response = L"stale";
  EXPECT_EQ(client.HttpGet(server->Http(GetParam().path), response), kHttpGetOk);
  EXPECT_EQ(response, GetParam().body);
}

// The generator makes each case's name the test's suffix, e.g.
// Bodies/HttpClientBodyTest.ReturnsTheWholeDecodedBody/Chinese. NotUtf8 expects U+FFFD where the
// input is not valid UTF-8. ZeroByte needs the length-taking constructor because a plain literal
// would end at the zero. AtTheLimit is 1 << 20 = 1,048,576 characters.
INSTANTIATE_TEST_SUITE_P(
    Bodies, HttpClientBodyTest,
    testing::Values(BodyCase{"ErrorStatus", L"/status404", L"missing page"}, BodyCase{"Empty", L"/empty", L""},
                    BodyCase{"Chinese", L"/chinese", L"中文回应 ok"}, BodyCase{"NotUtf8", L"/latin1", L"caf\uFFFD"},
                    // A zero byte is data like any other: nothing after it is dropped.
                    BodyCase{"ZeroByte", L"/zero", std::wstring(L"head\0tail", 9) + std::wstring(2000, L'x')},
                    BodyCase{"AtTheLimit", L"/mebibyte", std::wstring(1 << 20, L'x')}),
    [](const testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

TEST(HttpClientTest, RefusesOtherAddressesWithoutAnyTraffic) {
  LV_REQUIRE_HTTP_FIXTURE(server);
  const std::wstring port = std::to_wstring(server->http_port);
  const int before = ConnectionCount(*server);
  CHttpClient client;
  // Wrong or missing schemes, a scheme-relative address and the empty string come first, then
  // well-formed http addresses carrying a space, CR LF, a tab or DEL; each must fail with an empty
  // response.
  for (const std::wstring& url : {L"ftp://127.0.0.1:" + port + L"/echo", std::wstring(L"file:///etc/hostname"),
                                  L"127.0.0.1:" + port + L"/echo", L"//127.0.0.1:" + port + L"/echo",
                                  L"httpx://127.0.0.1:" + port + L"/echo", std::wstring(),
                                  // Blanks and control characters would break or smuggle a request line.
                                  L"http://127.0.0.1:" + port + L"/echo a", L"http://127.0.0.1:" + port + L"/echo\r\nX: y",
                                  L"http://127.0.0.1:" + port + L"/echo\t", L"http://127.0.0.1:" + port + L"/\x7F"}) {
    std::wstring response = L"stale";
    EXPECT_EQ(client.HttpGet(url, response), kHttpGetFailed) << url;
    EXPECT_EQ(response, L"") << url;
  }
  // The second ConnectionCount call is the one extra connection, which shows that none of the
  // refused addresses reached the server.
  EXPECT_EQ(ConnectionCount(*server), before + 1) << "only the counting request itself may reach the server";
}

TEST(HttpClientTest, SchemeIsMatchedWithoutRegardToCase) {
  LV_REQUIRE_HTTP_FIXTURE(server);
  CHttpClient client;
  std::wstring response;
  EXPECT_EQ(client.HttpGet(L"HTTP://127.0.0.1:" + std::to_wstring(server->http_port) + L"/status404", response),
            kHttpGetOk);
  EXPECT_EQ(response, L"missing page");
}

TEST(HttpClientTest, FollowsRedirectsToWebAddressesOnly) {
  LV_REQUIRE_HTTP_FIXTURE(server);
  CHttpClient client;
  std::wstring response;
  // The redirect target is a path on the same server, so the body is the Chinese case's.
  EXPECT_EQ(client.HttpGet(server->Http(L"/redirect?to=/chinese"), response), kHttpGetOk);
  EXPECT_EQ(response, L"中文回应 ok");
  // Endless, or to a scheme the client does not speak: no answer.
  EXPECT_NE(client.HttpGet(server->Http(L"/redirect"), response), kHttpGetOk) << response;
  EXPECT_NE(client.HttpGet(server->Http(L"/redirect?to=file:///etc/hostname"), response), kHttpGetOk) << response;
}

TEST(HttpClientTest, RefusedConnectionFails) {
  LV_REQUIRE_HTTP_FIXTURE(server);
  CHttpClient client;
  std::wstring response = L"stale";
  // closed_port is bound but not listening, so the connection is refused rather than left to time
  // out.
  EXPECT_EQ(client.HttpGet(L"http://127.0.0.1:" + std::to_wstring(server->closed_port) + L"/", response),
            kHttpGetFailed);
  EXPECT_EQ(response, L"");
}

TEST(HttpClientTest, SilentServerTimesOut) {
  LV_REQUIRE_HTTP_FIXTURE(server);
  // Sets the first two time-out fields and leaves the rest at their defaults; /silent must end in
  // kHttpGetTimeout, not kHttpGetFailed.
  CHttpClient client(HttpTimeouts{std::chrono::seconds(5), std::chrono::seconds(1)});
  std::wstring response = L"stale";
  EXPECT_EQ(client.HttpGet(server->Http(L"/silent"), response), kHttpGetTimeout);
  EXPECT_EQ(response, L"");
}

// The outcome of a GET on its own thread, or nullopt when it has not ended
// after `limit`; the request is then left to itself.
std::optional<int> GetWithin(std::chrono::seconds limit, const HttpTimeouts& timeouts, const std::wstring& url) {
  // The promise is shared and captured by value, so the detached thread can still set it after
  // GetWithin has returned on a time-out.
  auto outcome = std::make_shared<std::promise<std::pair<int, std::wstring>>>();
  std::future<std::pair<int, std::wstring>> done = outcome->get_future();
  // The client is built inside the thread, so an abandoned request owns everything it uses.
  std::thread([=] {
    CHttpClient client(timeouts);
    std::wstring response = L"stale";
    const int result = client.HttpGet(url, response);
    outcome->set_value({result, response});
  }).detach();
  // A nullopt makes the caller's EXPECT_EQ against an int fail instead of blocking the test on a
  // hung request.
  if (done.wait_for(limit) != std::future_status::ready) return std::nullopt;
  const auto [result, response] = done.get();
  // Even these failing outcomes must leave the response empty.
  EXPECT_EQ(response, L"") << url;
  return result;
}

// Bodies without end: the client stops at its limit, or at the request's deadline.
TEST(HttpClientTest, ABodyWithoutEndIsCutOff) {
  LV_REQUIRE_HTTP_FIXTURE(server);
  // Only the total deadline is set; the other fields keep their defaults.
  const HttpTimeouts short_deadline{.total = std::chrono::seconds(2)};
  const struct {
    const wchar_t* path;
    int result;
  } kCases[] = {
      {L"/endless", kHttpGetFailed},   // past the limit
      {L"/trickle", kHttpGetTimeout},  // a byte a second, never slow enough for the receive time-out
  };
  for (const auto& c : kCases) {
    // The 30 second wait is far past the 2 second deadline, so only a client that stops at neither
    // its limit nor its deadline comes back as nullopt.
    EXPECT_EQ(GetWithin(std::chrono::seconds(30), short_deadline, server->Http(c.path)), c.result) << c.path;
  }
}

TEST(HttpClientTest, UntrustedCertificateFails) {
  LV_REQUIRE_HTTP_FIXTURE(server);
  // https_port is 0 when the server could not make a certificate.
  if (server->https_port == 0) GTEST_SKIP() << "openssl could not make a certificate";
  CHttpClient client;
  std::wstring response = L"stale";
  // Rejecting the fixture's certificate must give kHttpGetFailed, not a time-out, and no body.
  EXPECT_EQ(client.HttpGet(server->Https(L"/echo"), response), kHttpGetFailed);
  EXPECT_EQ(response, L"");
}

// The heartbeat asks again and again with one client; a failure in between
// must not spoil the requests after it.
TEST(HttpClientTest, OneClientServesRequestAfterRequest) {
  LV_REQUIRE_HTTP_FIXTURE(server);
  CHttpClient client;
  std::wstring response;
  EXPECT_EQ(client.HttpGet(server->Http(L"/chinese"), response), kHttpGetOk);
  EXPECT_EQ(response, L"中文回应 ok");
  // A refused connection comes between two successes, and the next request on the same client must
  // still succeed.
  EXPECT_EQ(client.HttpGet(L"http://127.0.0.1:" + std::to_wstring(server->closed_port) + L"/", response),
            kHttpGetFailed);
  EXPECT_EQ(client.HttpGet(server->Http(L"/status404"), response), kHttpGetOk);
  EXPECT_EQ(response, L"missing page");
}

}  // namespace
}  // namespace lv
