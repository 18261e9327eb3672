// The profile (INI) functions behind static.ini and servers.ini. The same
// tests run on Linux against the client's own reader and writer and under
// Wine against the Windows profile functions, so both give the same files.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/os.h"

namespace lv {
namespace {

namespace fs = std::filesystem;

class ProfileFunctionsTest : public testing::Test {
 protected:
  ProfileFunctionsTest() : folder_(fs::temp_directory_path() / ("lv-profile-" + std::to_string(std::random_device()()))) {
    fs::create_directories(folder_);
  }
  ~ProfileFunctionsTest() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  std::wstring Path() const { return (folder_ / "static.ini").wstring(); }
  void Write(const std::string& bytes) const { std::ofstream(folder_ / "static.ini", std::ios::binary) << bytes; }
  std::string Read() const {
    std::ifstream in(folder_ / "static.ini", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

 private:
  fs::path folder_;
};

TEST_F(ProfileFunctionsTest, AMissingFileGivesTheDefaultsAndTheFirstWriteMakesIt) {
  EXPECT_EQ(os::GetProfileString(Path(), L"vy", L"hotkey", L"121"), L"121");
  EXPECT_EQ(os::GetProfileInt(Path(), L"vy", L"start", -1), -1);
  ASSERT_TRUE(os::WriteProfileString(Path(), L"vy", L"start", L"1"));
  ASSERT_TRUE(os::WriteProfileString(Path(), L"vy", L"filename", L""));
  EXPECT_EQ(Read(), "[vy]\r\nstart=1\r\nfilename=\r\n");
}

TEST_F(ProfileFunctionsTest, WritesChangeOnlyTheirKeyAndKeepEverythingElse) {
  Write("; written by the installer\r\n[other]\r\nx=1\r\n[VY]\r\nFileName=12345_678.exe\r\nstart=2\r\n");
  ASSERT_TRUE(os::WriteProfileString(Path(), L"vy", L"start", L"1"));
  ASSERT_TRUE(os::WriteProfileString(Path(), L"vy", L"filename", L"678"));
  ASSERT_TRUE(os::WriteProfileString(Path(), L"vy", L"uid", L"12345"));
  EXPECT_EQ(Read(), "; written by the installer\r\n[other]\r\nx=1\r\n[VY]\r\nFileName=678\r\nstart=1\r\nuid=12345\r\n");
}

TEST_F(ProfileFunctionsTest, ReadsMatchNamesWithoutCaseAndCutValuesAt259Characters) {
  Write("[VY]\r\nFileName=678\r\nuid=" + std::string(300, 'x') + "\r\n");
  EXPECT_EQ(os::GetProfileString(Path(), L"vy", L"FILENAME", L""), L"678");
  EXPECT_EQ(os::GetProfileString(Path(), L"vy", L"uid", L"").size(), os::kProfileValueChars);
  EXPECT_EQ(os::GetProfileString(Path(), L"other", L"filename", L"none"), L"none");
}

// Names and blanks are ASCII's in every desktop language: a Turkish locale
// must not lose "UID" to its dotless i, nor a UTF-8 one trim the
// ideographic space off a value.
TEST_F(ProfileFunctionsTest, NamesAndBlanksDoNotDependOnTheLocale) {
  const std::string old_locale = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "tr_TR.UTF-8")) GTEST_SKIP() << "no Turkish locale (scripts/install-deps.sh makes one)";
  Write("[VY]\r\nFILENAME=12345_678.exe\r\nUID=\xA1\xA1x\xA1\xA1\r\n");  // GBK's ideographic spaces
  EXPECT_EQ(os::GetProfileString(Path(), L"vy", L"filename", L""), L"12345_678.exe");
  EXPECT_EQ(os::GetProfileString(Path(), L"vy", L"uid", L""), L"\u3000x\u3000");
  std::setlocale(LC_ALL, old_locale.c_str());
}

// An empty value counts as absent, as Windows has it, and numbers past the
// int range wrap around in 32 bits.
TEST_F(ProfileFunctionsTest, NumbersAreTheLeadingDigits) {
  Write("[vy]\r\nstart=1\r\nhotkey=42abc\r\nword=abc\r\nempty=\r\nquoted=\"   2wd\"\r\n"
        "wraps=4294967297\r\nwraps_to_0=4294967296\r\nlowest=-2147483648\r\npast_highest=2147483648\r\n");
  const struct {
    const wchar_t* key;
    int expected;
  } kCases[] = {{L"start", 1}, {L"hotkey", 42}, {L"word", 0}, {L"empty", -1}, {L"missing", -1},
                {L"quoted", 2},  // blanks kept by the quotes come before the digits
                {L"wraps", 1}, {L"wraps_to_0", 0}, {L"lowest", INT32_MIN}, {L"past_highest", INT32_MIN}};
  for (const auto& c : kCases) EXPECT_EQ(os::GetProfileInt(Path(), L"vy", c.key, -1), c.expected) << c.key;
}

// Files as other programs leave them, read as Windows reads them.
TEST_F(ProfileFunctionsTest, ReadsAsWindowsReads) {
  const struct {
    const char* file;
    const wchar_t* key;
    const wchar_t* default_value;
    const wchar_t* expected;
  } kCases[] = {
      {"[vy]\rstart=1\ruid=7\r", L"uid", L"", L"7"},                   // lines that end in a CR alone
      {"[other]\ruid=1\r[vy]\ruid=7\r", L"uid", L"", L"7"},
      {"[vy]\r\nuid=7\r\n", L"missing", L"default  ", L"default"},   // the default without its trailing spaces
      {"[vy]\r\nuid=7\r\n", L"missing", L"one two  ", L"one two"},
      {"[vy]\r\nuid=7\r\n", L"missing", L"  lead", L"  lead"},
  };
  for (const auto& c : kCases) {
    Write(c.file);
    EXPECT_EQ(os::GetProfileString(Path(), L"vy", c.key, c.default_value), c.expected) << c.file;
  }
}

// Files as other programs leave them, written as Windows writes them.
TEST_F(ProfileFunctionsTest, WritesAsWindowsWrites) {
  const struct {
    const char* before;
    const wchar_t* key;
    const wchar_t* value;
    const char* after;
  } kCases[] = {
      // Lines that end in a CR alone: the key lands in its own section.
      {"[a]\rk=1\r[vy]\rstart=2\r", L"uid", L"5", "[a]\r\nk=1\r\n[vy]\r\nstart=2\r\nuid=5\r\n"},
      {"[vy]\rstart=2\r[a]\rk=1\r", L"start", L"1", "[vy]\r\nstart=1\r\n[a]\r\nk=1\r\n"},
      // Past U+FFFF: one "?" for each half of the UTF-16 pair.
      {"", L"uid", L"a\U0001F600b", "[vy]\r\nuid=a??b\r\n"},
  };
  for (const auto& c : kCases) {
    Write(c.before);
    ASSERT_TRUE(os::WriteProfileString(Path(), L"vy", c.key, c.value));
    EXPECT_EQ(Read(), c.after) << c.before;
  }
}

TEST_F(ProfileFunctionsTest, AWriteThatCannotBeMadeFails) {
  const std::wstring unreachable = (fs::path(Path()).parent_path() / "missing" / "static.ini").wstring();
  EXPECT_FALSE(os::WriteProfileString(unreachable, L"vy", L"start", L"1"));
}

}  // namespace
}  // namespace lv
