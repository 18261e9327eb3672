/*
 * Checks IsWebAddress against a table: only http or https addresses with a host pass, while inner
 * spaces are allowed and leading spaces, control characters, backslash forms, other schemes and
 * the empty string fail.
 */
#include <gtest/gtest.h>

#include "services/web_address.h"

namespace lv {
namespace {

TEST(WebAddressTest, OnlyHttpAndHttpsWithAHostAndNoControlCharacters) {
  const struct {
    const wchar_t* address;
    // The result IsWebAddress must give for the address.
    bool web;
  } kCases[] = {
      {L"http://127.0.0.1:8080/notice/", true},
      {L"HTTPS://pay.example.invalid/?g=vy", true},
      {L"file:///etc/passwd", false},
      {L"javascript:alert(1)", false},
      {L"\\\\server\\share\\run.exe", false},
      {L"lv-bridge://call", false},
      {L"mailto:a@b", false},
      {L"http://", false},
      {L"http:///etc/passwd", false},
      {L"http:\\\\evil", false},
      {L"http://a/news?client = 1", true},
      {L"http://a/\r\nHost: b", false},
      {L"http://a/\x7F", false},
      {L" http://a/", false},
      {L"http://a/\tb", false},
      {L"", false},
  };
  // Streaming the address names the failing row.
  for (const auto& c : kCases) EXPECT_EQ(IsWebAddress(c.address), c.web) << c.address;
}

}  // namespace
}  // namespace lv
