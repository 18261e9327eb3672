// The HTTP test server (tests/support/http_fixture_server.py) on 127.0.0.1,
// started once for the whole test program on first use.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace lv::test {

struct HttpFixture {
  int http_port = 0;
  int closed_port = 0;  // bound, never listening: connections are refused
  int https_port = 0;   // self-signed certificate for another host name; 0 if none could be made

  std::wstring Http(const std::wstring& path) const;  // "http://127.0.0.1:<port>" + path
  std::wstring Https(const std::wstring& path) const;
};

// Fails the calling test (and returns null) when the server cannot be
// started; null without a failure where the test program runs without one
// (HttpFixtureMayBeMissing).
const HttpFixture* SharedHttpFixture();

// True where the test program may run without the server: the Windows
// tests on a PC by themselves. The test command starts the server on the
// Linux side and names its ports to the program under Wine.
bool HttpFixtureMayBeMissing();

}  // namespace lv::test

// In a test body: `server` names the shared server, or the test ends there,
// skipped where the server may be missing and failed elsewhere.
#define LV_REQUIRE_HTTP_FIXTURE(server)                                        \
  const ::lv::test::HttpFixture* server = ::lv::test::SharedHttpFixture();     \
  if (!server) {                                                               \
    if (::lv::test::HttpFixtureMayBeMissing()) GTEST_SKIP() << "no HTTP test server here"; \
    return;                                                                    \
  }
