// What the HTTP client does on Linux besides the rules every system shares.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>

#include "services/http_client.h"
#include "tests/http_fixture.h"

namespace lv {
namespace {

namespace fs = std::filesystem;

// Runs in a process of its own: the system reads the proxy settings' place
// and kind once, at the first request.
[[noreturn]] void GetThroughDesktopProxy(const test::HttpFixture& server) {
  const fs::path home = fs::temp_directory_path() / ("lv-proxy-" + std::to_string(std::random_device()()));
  fs::create_directories(home / "glib-2.0" / "settings");
  std::ofstream(home / "glib-2.0" / "settings" / "keyfile")
      << "[system/proxy]\nmode='manual'\nignore-hosts=@as []\n\n"
      << "[system/proxy/http]\nhost='127.0.0.1'\nport=" << server.http_port << "\n";
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  ::setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
  ::setenv("GSETTINGS_BACKEND", "keyfile", 1);
  ::setenv("GIO_USE_PROXY_RESOLVER", "gnome", 1);

  // Nothing listens at the address itself: only the proxy can answer.
  const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(server.closed_port) + L"/through";
  CHttpClient client;
  std::wstring head;
  const int result = client.HttpGet(url, head);
  fs::remove_all(home);
  const bool proxied = result == kHttpGetOk && head.starts_with(L"GET " + url + L" HTTP/1.1\r\n");
  if (!proxied) std::wcerr << L"result " << result << L", the proxy saw:\n" << head << std::endl;
  std::exit(proxied ? 0 : 1);
}

// The requests follow the desktop's proxy settings, as the web engine's do:
// here GNOME's, from a settings file of the test's own, naming the test
// server as the proxy.
TEST(HttpLinuxTest, RequestsGoThroughTheDesktopsProxy) {
  LV_REQUIRE_HTTP_FIXTURE(server);
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, not a copy of this one
  EXPECT_EXIT(GetThroughDesktopProxy(*server), testing::ExitedWithCode(0), "");
}

// Byte for byte: text beyond ASCII unescaped (UTF-8, as the report's user
// ids go), escapes left as they are, only the fragment dropped.
TEST(HttpLinuxTest, SendsTheAddressAsItStands) {
  LV_REQUIRE_HTTP_FIXTURE(server);
  CHttpClient client;
  std::wstring head;
  ASSERT_EQ(client.HttpGet(server->Http(L"/echo/%41?log=用户|%41%2f#part"), head), kHttpGetOk);
  EXPECT_TRUE(head.starts_with(L"GET /echo/%41?log=用户|%41%2f HTTP/1.1\r\n")) << head;
}

}  // namespace
}  // namespace lv
