// Texts as Windows tools write them: files of addresses in UTF-16 or UTF-8, with or
// without a byte-order mark, become ANSI member files; arguments come from the wide
// command line; output shows on a console as typed and is ANSI or UTF-8 when
// redirected. The real program under Wine (ANSI code page 1252) on the real registry.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/console/members_fixture.h"
#include "tests/support/test_files.h"

namespace {

using tarq::test::ChangeSignalled;
using tarq::test::MembersTest;
using tarq::test::ToolRun;
using tarq::test::Utf16WithMark;
using Lines = std::vector<std::string>;

// U+00E9 is the single byte E9 in code page 1252. In UTF-8 its bits are split over two bytes: C3
// carries 00011 and A9 carries 101001, together 11101001, which is E9 again.
const std::string kAnsiJose = "jos\xE9@example.org";    // code page 1252
const std::string kUtf8Jose = "jos\xC3\xA9@example.org";

class EncodingTest : public MembersTest {};

TEST_F(EncodingTest, AddressFilesInEveryFormBecomeAnsiMembers) {
  struct Case {
    const char* what;
    std::string input;
    std::vector<std::string> options;
    std::string memberFile;  // after add-members on a list holding "ann@x.org"
  };
  const std::string ann = "ann@x.org\r\n";
  const Case cases[] = {
      {"UTF-16LE with a mark, as Windows PowerShell writes it",
       Utf16WithMark(u"jos\u00E9@example.org\r\nbob@x.org\r\n", false),
       {}, ann + kAnsiJose + "\r\nbob@x.org\r\n"},
      {"UTF-16BE with a mark", Utf16WithMark(u"jos\u00E9@example.org\r\n", true), {}, ann + kAnsiJose + "\r\n"},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + kUtf8Jose + "\n", {}, ann + kAnsiJose + "\r\n"},
      {"UTF-8 without a mark", kUtf8Jose + "\r\n", {}, ann + kAnsiJose + "\r\n"},
      {"ANSI", kAnsiJose + "\r\n", {}, ann + kAnsiJose + "\r\n"},
      {"ANSI given outright takes UTF-8 bytes as they are", kUtf8Jose, {"--encoding", "ansi"},
       ann + kUtf8Jose + "\r\n"},
      {"UTF-16 given outright, without a mark", Utf16WithMark(u"jos\u00E9@example.org", false).substr(2),
       {"--encoding=utf16"}, ann + kAnsiJose + "\r\n"},
      {"letter case folds across forms: ANN is ann", Utf16WithMark(u"ANN@X.ORG\r\n", false), {}, ann},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool viaFile : {true, false}) {
      SCOPED_TRACE(viaFile ? "from a file" : "from standard input");
      listNames.clear();
      MakeList("news", ann);
      std::vector<std::string> arguments{"add-members", "news", viaFile ? InputFile(c.input) : "-"};
      arguments.insert(arguments.end(), c.options.begin(), c.options.end());
      const ToolRun run = Run(arguments, viaFile ? "" : c.input);
      EXPECT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(MemberBytes("news"), c.memberFile);
    }
  }
}

TEST_F(EncodingTest, InputThatCannotBecomeAnsiIsRefusedNamingTheLineAndChangesNothing) {
  const std::string news = "ann@x.org\r\n";
  MakeList("news", news);
  struct Case {
    const char* what;
    std::string input;
    std::vector<std::string> options;
    int exitCode;
    std::string error;
  };
  const Case cases[] = {
      {"a letter code page 1252 lacks (L with stroke)", "\xEF\xBB\xBF" "a@x.org\r\n\xC5\x81ukasz@x.org\r\n", {}, 1,
       "Standard input on line 2 (\"?ukasz@x.org\") holds the character U+0141, which the ANSI code page 1252 cannot "
       "hold; the configuration stores its texts in that code page; nothing was changed"},
      {"the same in UTF-16", Utf16WithMark(u"a@x.org\n\u0141ukasz@x.org", false), {}, 1,
       "Standard input on line 2 (\"?ukasz@x.org\") holds the character U+0141, which the ANSI code page 1252 cannot "
       "hold; the configuration stores its texts in that code page; nothing was changed"},
      {"UTF-8 given outright that is not", "a@x.org\r\nb\xE9@x.org", {"--encoding", "utf8"}, 1,
       "Standard input is not valid UTF-8 on line 2; nothing was changed"},
      {"UTF-16 cut in the middle of a character", Utf16WithMark(u"a@x.org", false) + "b", {}, 1,
       "Standard input ends in the middle of a UTF-16 character (an odd number of bytes); nothing was changed"},
      {"a NUL character in UTF-16", Utf16WithMark(std::u16string(u"a@x.org\r\nb\0@x.org", 17), false), {}, 1,
       "Standard input holds a NUL byte on line 2; nothing was changed"},
      {"UTF-16 without a mark is not guessed", std::string("a\0@\0x\0", 6), {}, 1,
       "Standard input holds a NUL byte on line 1; nothing was changed"},
      {"an encoding the tool does not know", "a@x.org", {"--encoding", "latin1"}, 2,
       "--encoding takes ansi, utf8 or utf16, not \"latin1\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments{"add-members", "news", "-"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ToolRun run = Run(arguments, c.input);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // Stops the test here, because the next check takes the first line and there must be one.
    ASSERT_FALSE(run.ErrLines().empty());
    // Only the first line is compared, as a usage error prints its usage lines after the message.
    EXPECT_EQ(run.ErrLines()[0], "TarqQuorinCmd: " + c.error);
    EXPECT_EQ(MemberBytes("news"), news);
    EXPECT_FALSE(ChangeSignalled());
  }
}

TEST_F(EncodingTest, RedirectedOutputIsAnsiUnlessUtf8IsAskedFor) {
  MakeList("news", kAnsiJose + "\r\nann@x.org\r\n");
  // The name of an encoding is also taken as "UTF-8", in capitals and with a hyphen. "utf16" can
  // be asked for when reading addresses, but as an output form it is a usage error that prints no
  // members.
  const struct {
    std::vector<std::string> arguments;
    int exitCode;
    std::string out;
  } cases[] = {
      {{"members", "news"}, 0, kAnsiJose + "\r\nann@x.org\r\n"},
      {{"members", "news", "--encoding", "ansi"}, 0, kAnsiJose + "\r\nann@x.org\r\n"},
      {{"members", "news", "--encoding", "utf8"}, 0, kUtf8Jose + "\r\nann@x.org\r\n"},
      {{"members", "news", "--encoding=UTF-8"}, 0, kUtf8Jose + "\r\nann@x.org\r\n"},
      {{"members", "news", "--encoding", "utf16"}, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const ToolRun run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
}

// The tool started in this test's own console, with a wide command line, as from a
// console window; the console's text afterwards.
class ConsoleTest : public EncodingTest {
 protected:
  // A process can be attached to only one console, so the one it may have is let go before a new
  // one is allocated. This runs once, and the tests of the suite share the console. The width
  // matters because RunInConsole reads the screen row by row: a wrapped line would come back as
  // two.
  static void SetUpTestSuite() {
    FreeConsole();
    AllocConsole();
    // Wide enough that no line of the tool's wraps.
    SetConsoleScreenBufferSize(GetStdHandle(STD_OUTPUT_HANDLE), {400, 100});
  }
  static void TearDownTestSuite() { FreeConsole(); }

  struct ConsoleRun {
    // Stays -1 if the tool could not be started.
    int exitCode = -1;
    std::wstring screen;  // the console's lines, trailing blanks dropped, each ending in \n
  };

  // Keys typed into the console before the tool starts: each character pressed and
  // let go, Enter for '\r', Ctrl+Z for '\x1A'.
  static void TypeIntoConsole(const std::wstring& text) {
    std::vector<INPUT_RECORD> records;
    for (const wchar_t c : text) {
      // The press comes first, then the release, so a text of n characters gives 2n records.
      for (const BOOL down : {TRUE, FALSE}) {
        INPUT_RECORD record{};
        record.EventType = KEY_EVENT;
        record.Event.KeyEvent.bKeyDown = down;
        record.Event.KeyEvent.wRepeatCount = 1;
        record.Event.KeyEvent.uChar.UnicodeChar = c;
        // Enter and Ctrl+Z are given their key codes, a letter's code being its capital; for other
        // characters the code is 0 and the character itself says what was typed.
        record.Event.KeyEvent.wVirtualKeyCode = c == L'\r' ? VK_RETURN : c == L'\x1A' ? 'Z' : 0;
        record.Event.KeyEvent.dwControlKeyState = c == L'\x1A' ? LEFT_CTRL_PRESSED : 0;
        records.push_back(record);
      }
    }
    // CONIN$ is the console's own input, even when the standard input of the test is redirected.
    // The records wait in its buffer until the tool reads them.
    const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD written = 0;
    WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &written);
    CloseHandle(input);
  }

  ConsoleRun RunInConsole(const std::wstring& arguments) const {
    // CONOUT$ reaches the console's screen even when the test's own output is redirected. Read
    // access is needed as well, to get the text back afterwards.
    const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(screen, &info);
    // With the size asked for in SetUpTestSuite that is 400 * 100 = 40000 cells.
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD done = 0;
    // Text left by an earlier run would be read back as this one's, so the screen is blanked and
    // the cursor put at the top left, where the tool's first line then lands.
    FillConsoleOutputCharacterW(screen, L' ', cells, {0, 0}, &done);
    SetConsoleCursorPosition(screen, {0, 0});

    // The program is quoted in case its path has blanks. The string is not const because
    // CreateProcessW may write into the command line it is given.
    std::wstring commandLine = L"\"" + std::wstring(program.begin(), program.end()) + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ConsoleRun run;
    // No creation flags and no handles of its own are given, so the tool shares this console: it
    // reads the keys typed beforehand and writes to the screen read below.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
      ADD_FAILURE() << "Cannot start the tool: error " << GetLastError();
      CloseHandle(screen);
      return run;
    }
    // Waits for at most a minute. A timeout fails the test but does not stop it, and the exit code
    // fetched next would then be STILL_ACTIVE.
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    run.exitCode = static_cast<int>(code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);

    std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
    for (SHORT y = 0; y < info.dwSize.Y; ++y) {
      DWORD read = 0;
      ReadConsoleOutputCharacterW(screen, row.data(), static_cast<DWORD>(row.size()), {0, y}, &read);
      // An empty row gives npos and is left out altogether, so "a", a blank line and "b" on the
      // screen come back as "a\nb\n".
      const std::size_t end = row.find_last_not_of(L' ');
      if (end != std::wstring::npos) run.screen += row.substr(0, end + 1) + L"\n";
    }
    CloseHandle(screen);
    return run;
  }
};

TEST_F(ConsoleTest, AConsoleShowsAccentsAsTypedAndArgumentsComeWide) {
  MakeList("news", kAnsiJose + "\r\nann@x.org\r\n");
  const struct {
    const char* what;
    std::wstring arguments;
    int exitCode;
    std::wstring screen;
    std::string memberFile;
  } cases[] = {
      {"members, ANSI texts", L"members news", 0, L"jos\u00E9@example.org\nann@x.org\n",
       kAnsiJose + "\r\nann@x.org\r\n"},
      {"members, converted to UTF-8 for a file: the console still shows characters",
       L"members news --encoding utf8", 0, L"jos\u00E9@example.org\nann@x.org\n", kAnsiJose + "\r\nann@x.org\r\n"},
      {"JSON is UTF-8: the console shows it as typed too", L"members news --json", 0,
       L"{\"list\":\"news\",\"members\":[\"jos\u00E9@example.org\",\"ann@x.org\"]}\n",
       kAnsiJose + "\r\nann@x.org\r\n"},
      {"an argument with an accent reaches the member file in ANSI", L"remove-everywhere JOS\u00C9@example.org", 0,
       L"news: 1 removed\nRemoved 1 entry of \"JOS\u00C9@example.org\" from 1 of 1 list.\n", "ann@x.org\r\n"},
      {"an argument the code page cannot hold is refused, not fitted to another address",
       L"remove-everywhere \u0141ukasz@x.org", 2,
       L"TarqQuorinCmd: argument 2 (\"?ukasz@x.org\") holds the character U+0141, which the ANSI code page 1252 "
       L"cannot hold; "
       L"the configuration stores its texts in that code page\n",
       "ann@x.org\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ConsoleRun run = RunInConsole(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // Only the beginning is compared, which leaves room for further lines after an error message.
    // A screen shorter than expected still fails.
    EXPECT_EQ(run.screen.substr(0, c.screen.size()), c.screen);
    EXPECT_EQ(MemberBytes("news"), c.memberFile);
  }
}

// --encoding says how a file or a pipe is written; what is typed comes as typed.
TEST_F(ConsoleTest, AddressesTypedAtTheConsoleArriveAsTypedWhateverEncodingIsGiven) {
  for (const std::wstring options : {L"", L" --encoding ansi", L" --encoding utf16", L" --encoding=utf8"}) {
    // Narrowing character by character is enough here, since the options are plain ASCII.
    SCOPED_TRACE(std::string(options.begin(), options.end()));
    listNames.clear();
    MakeList("news", "ann@x.org\r\n");
    // Typed before the tool starts, because RunInConsole returns only after the tool has ended or
    // the wait ran out. Ctrl+Z at the start of a line, followed by Enter, ends the input; without
    // it the tool would go on waiting for more addresses.
    TypeIntoConsole(L"jos\u00E9@example.org\rbob@x.org\r\x1A\r");
    const ConsoleRun run = RunInConsole(L"add-members news" + options);
    EXPECT_EQ(run.exitCode, 0);
    // Searched for anywhere on the screen, as the console can echo the typed lines ahead of the
    // tool's message.
    EXPECT_NE(run.screen.find(L"Added 2 members to \"news\"."), std::wstring::npos) << run.screen;
    EXPECT_EQ(MemberBytes("news"), "ann@x.org\r\n" + kAnsiJose + "\r\nbob@x.org\r\n");
  }
}

}  // namespace
