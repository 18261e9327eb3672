/*
 * Tests how the launcher reads and writes its start-up settings: the hidden-start switch,
 * splitting the installer's file name into a uid and a name, converting hotkey values, and
 * static.ini on first and later runs. ConfigTest builds a CMainWnd on a headless desk and pumps
 * messages before checking, so the start-up work has finished. Each run's result is then read from
 * the window's fields, the hotkeys registered with the desk, and the file's bytes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "app/hotkey_codec.h"
#include "app/main_wnd.h"
#include "app/ravaruza_app.h"
#include "platform/os.h"
#include "support/headless_fixture.h"

namespace lv {
namespace {

// Only "-hh" surrounded by spaces, tabs or a newline starts hidden (mode 1). Case, a different
// prefix, extra words or extra letters all give 0.
TEST(StartMode, OnlyTheExactSwitchStartsHidden) {
  const struct {
    const wchar_t* line;
    int mode;
  } cases[] = {
      {L"-hh", 1},     {L"  -hh", 1},    {L"\t-hh \t", 1}, {L"-HH", 0},     {L"/hh", 0},
      {L"-h", 0},      {L"-hh x", 0},    {L"x -hh", 0},    {L"", 0},        {L"-hhh", 0},
      {L"-hh\n", 1},   {L"--hh", 0},
  };
  // The line is printed in quotes so that leading and trailing whitespace shows in a failure.
  for (const auto& c : cases) EXPECT_EQ(CRavaRuzaApp::StartModeFor(c.line), c.mode) << '"' << ToUtf8(c.line) << '"';
}

// Splits at the first underscore and drops only the last extension. For example, "a_b_c.d.exe"
// gives uid "a" and name "b_c.d", and a name with no underscore becomes the whole uid.
TEST(SplitFileName, TakesTheUidBeforeTheFirstUnderscoreOfTheName) {
  const struct {
    const wchar_t *in, *uid, *out;
  } cases[] = {
      {L"12345_678.exe", L"12345", L"678"}, {L"12345.exe", L"12345", L""}, {L"a_b_c.d.exe", L"a", L"b_c.d"},
      {L"_7.exe", L"", L"7"},               {L"abc", L"abc", L""},         {L"x_", L"x", L""},
  };
  for (const auto& c : cases) {
    // `uid` starts as "old" to show it is always overwritten, even when it becomes empty.
    std::wstring name = c.in, uid = L"old";
    SplitFileName(name, uid);
    EXPECT_EQ(uid, c.uid) << ToUtf8(c.in);
    EXPECT_EQ(name, c.out) << ToUtf8(c.in);
  }
}

TEST(HotKeyCodec, ConvertsTheControlFlagsToRegistrationModifiers) {
  EXPECT_EQ(HotKeyVirtualKey(121), 121u);
  EXPECT_EQ(HotKeyFlagsToModifiers(HotKeyFlags(121)), 0u);
  const std::int32_t ctrl_alt_z = MakeHotKeyValue(HOTKEYF_CONTROL | HOTKEYF_ALT, 0x5A);
  // Flags sit above bit 16 and the key below it: control and alt give 6, so Ctrl+Alt+Z is 393306.
  EXPECT_EQ(ctrl_alt_z, (6 << 16) + 0x5A);
  EXPECT_EQ(HotKeyFlagsToModifiers(HotKeyFlags(ctrl_alt_z)), 3u);
  // The extended flag adds no modifier, and shift alone maps to 4.
  EXPECT_EQ(HotKeyFlagsToModifiers(HOTKEYF_SHIFT | HOTKEYF_EXT), 4u);
  EXPECT_EQ(HotKeyControlWord(121), 0x79u);
  // For the control, the flags move down to bits 8 and up: 6 << 8 | 0x5A = 0x65A.
  EXPECT_EQ(HotKeyControlWord(ctrl_alt_z), 0x65Au);
  EXPECT_EQ(HotKeyControlWord(kNoHotKey), 0xFFFFu);
}

class ConfigTest : public testing::HeadlessTest {
 protected:
  std::unique_ptr<CMainWnd> Launch() {
    auto w = std::make_unique<CMainWnd>(0);
    // Start-up work runs from the message queue, so it is pumped before the window is returned.
    desk.Pump();
    return w;
  }
};

TEST_F(ConfigTest, FirstRunWithoutAFileWritesTheSettledKeys) {
  auto w = Launch();
  EXPECT_EQ(w->m_dwHotKey, 121);
  EXPECT_EQ(w->m_strHotKeyName, L"F10");
  EXPECT_TRUE(w->m_strUid.empty());
  EXPECT_TRUE(w->m_strSuid.empty());
  // With no file, the run writes a fresh [vy] section with start=1 and empty filename and uid, and
  // writes no hotkey.
  EXPECT_EQ(folder.Read("static.ini"), "[vy]\r\nstart=1\r\nfilename=\r\nuid=\r\n");
  ASSERT_EQ(desk.hotkeys().size(), 1u);
  // The default hotkey is registered once, under id 1224, with no modifiers.
  EXPECT_EQ(desk.hotkeys()[0].id, 1224);
  EXPECT_EQ(desk.hotkeys()[0].vk, 121u);
  EXPECT_EQ(desk.hotkeys()[0].modifiers, 0u);
}

TEST_F(ConfigTest, FirstRunSplitsTheInstallersFileName) {
  // The section and key names are matched regardless of case, and other sections and comments are
  // kept. start=2 does not count as a settled run.
  folder.Write("static.ini", "; written by the installer\r\n[other]\r\nx=1\r\n[VY]\r\nFileName=12345_678.exe\r\nstart=2\r\n");
  auto w = Launch();
  EXPECT_EQ(w->m_strUid, L"12345");
  EXPECT_EQ(w->m_strSuid, L"678");
  EXPECT_EQ(folder.Read("static.ini"),
            "; written by the installer\r\n[other]\r\nx=1\r\n[VY]\r\nFileName=678\r\nstart=1\r\nuid=12345\r\n");
}

TEST_F(ConfigTest, LaterRunsOnlyRead) {
  // Uses LF line endings, and start=1 marks a settled run, so the file must come back byte for
  // byte unchanged.
  const std::string ini = "[vy]\nhotkey=393306\nhotName=Ctrl + Alt + Z\nstart=1\nfilename=678\nuid=12345\n";
  folder.Write("static.ini", ini);
  auto w = Launch();
  EXPECT_EQ(w->m_strSuid, L"678");
  EXPECT_EQ(w->m_strUid, L"12345");
  EXPECT_EQ(w->m_dwHotKey, (6 << 16) + 0x5A);
  EXPECT_EQ(w->m_strHotKeyName, L"Ctrl + Alt + Z");
  EXPECT_EQ(folder.Read("static.ini"), ini);
  ASSERT_EQ(desk.hotkeys().size(), 1u);
  // Modifiers 3 and key 0x5A come from splitting 393306 with the codec tested above.
  EXPECT_EQ(desk.hotkeys()[0].modifiers, 3u);
  EXPECT_EQ(desk.hotkeys()[0].vk, 0x5Au);
}

TEST_F(ConfigTest, HotKeyTextRules) {
  const struct {
    const char* value;
    std::int32_t expected;
  } cases[] = {{"", kNoHotKey}, {"abc", 0}, {"  42xyz", 42}, {"-1", -1}, {"+7", 7},
               // Capped at 32 bits, as Windows reads them.
               {"4294967295", INT32_MAX}, {"2147483648", INT32_MAX}, {"-99999999999", INT32_MIN}};
  for (const auto& c : cases) {
    // Each case rewrites the file and launches a new window, so results from earlier cases do not
    // carry over.
    folder.Write("static.ini", std::string("[vy]\r\nstart=1\r\nhotkey=") + c.value + "\r\n");
    auto w = Launch();
    EXPECT_EQ(w->m_dwHotKey, c.expected) << c.value;
    EXPECT_EQ(desk.hotkeys().empty(), c.expected == kNoHotKey) << c.value;
  }
}

TEST_F(ConfigTest, ReadOnlyFolderKeepsTheRunsIdentifiers) {
  // No start key, so this is a first run that wants to rewrite the file.
  folder.Write("static.ini", "[vy]\r\nfilename=zc77_9.exe\r\n");
  const std::string before = folder.Read("static.ini");
  ::chmod(folder.path().c_str(), 0555);
  ::chmod((folder / "static.ini").c_str(), 0444);
  // Root ignores file modes: run the launcher as an ordinary user meanwhile.
  const bool root = ::geteuid() == 0;
  if (root) {
    // Switches to an unprivileged user id only for the launch, so the read-only modes actually
    // take effect.
    ASSERT_EQ(::seteuid(65534), 0);
  }
  auto w = Launch();
  if (root) {
    ASSERT_EQ(::seteuid(0), 0);
  }
  // The split still happens in memory even though it cannot be saved.
  EXPECT_EQ(w->m_strUid, L"zc77");
  EXPECT_EQ(w->m_strSuid, L"9");
  EXPECT_EQ(folder.Read("static.ini"), before);
}

TEST_F(ConfigTest, ProfileValuesAreCutAt259Characters) {
  const std::string long_value(300, 'x');
  folder.Write("static.ini", "[vy]\r\nstart=1\r\nuid=" + long_value + "\r\n");
  auto w = Launch();
  // A 300-character value is cut to the profile limit, not rejected.
  EXPECT_EQ(w->m_strUid.size(), os::kProfileValueChars);
}

}  // namespace
}  // namespace lv
