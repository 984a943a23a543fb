// The check command's Windows-free rules: address plausibility, the cap on address
// warnings, list names against list keys, stored forms and the output lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TarqCommon.h"
#include "console/check_rules.h"
#include "store/list_names.h"

namespace {

using namespace tarq::console;

// Flattens the problems into their printed lines, kept in the order they were added, so one
// comparison with an expected vector checks severity, wording and order at once.
std::vector<std::string> Lines(const ProblemList& problems) {
  std::vector<std::string> lines;
  for (const Problem& problem : problems.Lines()) lines.push_back(ProblemLine(problem));
  return lines;
}

// The registry's name form for ASCII names: every letter upper-cased.
std::string AsciiUpperCase(std::string_view name) {
  // Works on a copy. Only a-z are changed: "News" and "nEWS" both become "NEWS", while a byte such
  // as \xe9 stays as it is, so this stands in for the registry's rule for ASCII names only.
  std::string form(name);
  for (char& c : form)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return form;
}

// The member is a std::string and not a char pointer because one row holds a NUL byte in its
// middle, which a pointer could not carry.
struct AddressCase {
  std::string member;
  bool plausible;
};

TEST(CheckRules, MailAddressPlausibility) {
  // A plain literal would end at its first NUL, so the row with the embedded NUL states its
  // length: 7 bytes before the NUL, the NUL itself and 8 after it make 16. Without the length, the
  // member under test would be just "bob@exa".
  const AddressCase cases[] = {
      {"bob@example.com", true},
      {"first.last+tag@mail.example.co.uk", true},
      {"o'hara@example.org", true},
      {"j\xe9r\xf4me@exemple.fr", true},  // letters of the code page above 127
      {"BOB@EXAMPLE.COM", true},
      {"", false},
      {"bob", false},
      {"bob at example.com", false},
      {"@example.com", false},         // no local part
      {"bob@", false},                 // no domain
      {"bob@localhost", false},        // a domain of one label
      {"bob@.example.com", false},
      {"bob@example.com.", false},
      {"bob@example..com", false},
      {"bob@@example.com", false},
      {"bob@x@example.com", false},    // two addresses run together
      {"a@x.com,b@y.com", false},
      {"a@x.com;b", false},
      {" bob@example.com", false},     // blanks around it
      {"bob@example.com ", false},
      {"bob@exa mple.com", false},
      {"bob\t@example.com", false},
      {"bob@example.com\x7f", false},
      {std::string("bob@exa\0mple.com", 16), false},
      {"Bob <bob@example.com>", false},
      {"<bob@example.com>", false},
      {"\"bob\"@example.com", false},
      {"bob@[192.0.2.1]", false},
      {"bob(home)@example.com", false},
      {"bob\\x@example.com", false},
      {"bob:x@example.com", false},
  };
  // The member is printed through InQuotes so that a failing row with a tab, NUL or \x7f can still
  // be told apart in the test output.
  for (const AddressCase& c : cases) EXPECT_EQ(LooksLikeMailAddress(c.member), c.plausible) << InQuotes(c.member);
}

// Covers three rules at once: plausible members add nothing, the cap holds for one list and not
// for the whole run, and the count line follows its own list's warnings.
TEST(CheckRules, AddressWarningsShowTheFirstTenOfAListAndCountTheRest) {
  ProblemList problems;
  AddressWarnings news(problems, "news");
  news.Check(1, "ok@example.com");
  for (std::size_t line = 2; line <= 14; ++line) news.Check(line, "bad" + std::to_string(line));
  news.Check(15, "fine@example.com");
  // How many were held back is known only after the last member, so Finish has to follow the last
  // Check. It also has to come before the next list's checks, or the count line would stand among
  // that list's warnings.
  news.Finish();
  // A second counter on the same ProblemList starts with a fresh allowance: the single warning for
  // "team" is shown although "news" has used up its ten.
  AddressWarnings team(problems, "team");
  team.Check(3, "x y");
  team.Finish();

  // The expected output is 12 lines (ten warnings, one count line, one for "team"), but it stands
  // for 14 warnings, because the count line adds the three members it replaces.
  std::vector<std::string> expected;
  for (std::size_t line = 2; line <= 11; ++line)
    expected.push_back("warning: list \"news\", line " + std::to_string(line) + ": \"bad" + std::to_string(line) +
                       "\" does not look like a mail address");
  expected.push_back("warning: list \"news\": ... and 3 more members that do not look like a mail address");
  expected.push_back("warning: list \"team\", line 3: \"x y\" does not look like a mail address");
  EXPECT_EQ(Lines(problems), expected);
  // Every implausible member counts, shown or not.
  EXPECT_EQ(problems.Warnings(), 14u);
  EXPECT_EQ(problems.Errors(), 0u);
}

TEST(CheckRules, AddressWarningsCountOneMoreInTheSingular) {
  ProblemList problems;
  AddressWarnings news(problems, "news");
  // Exactly one member more than the cap, which is the only case that needs the singular "member
  // that does".
  for (std::size_t line = 1; line <= kShownAddressWarnings + 1; ++line) news.Check(line, "bad");
  news.Finish();
  EXPECT_EQ(ProblemLine(problems.Lines().back()),
            "warning: list \"news\": ... and 1 more member that does not look like a mail address");
  // The cap's worth of lines plus the count line equals the cap's worth of warnings plus the one
  // held back, so both figures are the cap plus one. If the count line also counted itself, the
  // second figure would be one higher.
  EXPECT_EQ(problems.Lines().size(), kShownAddressWarnings + 1);
  EXPECT_EQ(problems.Warnings(), kShownAddressWarnings + 1);
}

TEST(CheckRules, ControlBytesArePrintedAsHexSoAProblemStaysOneLine) {
  EXPECT_EQ(InQuotes("news"), "\"news\"");
  // The length 12 takes in the final \0. Each control byte, \x7f included, becomes a backslash, an
  // x and two upper-case hex digits, so \r turns into \x0D and cannot break the output line.
  EXPECT_EQ(InQuotes(std::string("a\rb\nc\x1b[2J\x7f\x01\0", 12)), "\"a\\x0Db\\x0Ac\\x1B[2J\\x7F\\x01\\x00\"");
  // Inner quotes are not escaped, so the result is meant for reading and cannot be split back
  // reliably.
  EXPECT_EQ(InQuotes("caf\xe9 \"x\""), "\"caf\xe9 \"x\"\"");  // other bytes as they are
}

TEST(CheckRules, SummaryCountsBothKindsWithTheirPlurals) {
  // Two zeros have a sentence of their own. In the other cases both counts are printed, a zero
  // included, and each takes its plural by itself.
  EXPECT_EQ(SummaryLine(0, 0), "No problems found.");
  EXPECT_EQ(SummaryLine(1, 0), "1 error, 0 warnings.");
  EXPECT_EQ(SummaryLine(0, 1), "0 errors, 1 warning.");
  EXPECT_EQ(SummaryLine(3, 12), "3 errors, 12 warnings.");
}

TEST(CheckRules, ProblemListCountsBySeverity) {
  ProblemList problems;
  problems.Add(Severity::Error, "e1");
  problems.Add(Severity::Warning, "w1");
  // The third argument is the number of problems the line stands for. This one line counts as five
  // warnings, which with "w1" makes the six expected below.
  problems.Add(Severity::Warning, "w2 stands for five", 5);
  problems.Add(Severity::Error, "e2");
  EXPECT_EQ(Lines(problems),
            (std::vector<std::string>{"error: e1", "warning: w1", "warning: w2 stands for five", "error: e2"}));
  EXPECT_EQ(problems.Errors(), 2u);
  EXPECT_EQ(problems.Warnings(), 6u);
}

TEST(CheckRules, UnsafeListNamesGiveTheListNameRulesMessage) {
  EXPECT_EQ(UnsafeListName("news"), std::nullopt);
  EXPECT_EQ(UnsafeListName("caf\xe9-2"), std::nullopt);
  // An empty optional means the name is fine; otherwise it holds the message to print. A name of
  // blanks only counts as empty and not as one with spaces, so the test for emptiness has to come
  // before the one for spaces.
  EXPECT_EQ(UnsafeListName(""), tarq::store::kListNameEmpty);
  EXPECT_EQ(UnsafeListName(" \t"), tarq::store::kListNameEmpty);
  EXPECT_EQ(UnsafeListName("my news"), tarq::store::kListNameHasSpaces);
  // These names fail for different reasons: path separators, characters Windows keeps out of file
  // names, a final dot, device names with and without an extension, and a control byte. They all
  // share one message.
  for (const char* name : {"a\\b", "a/b", "a:b", "a|b", "news.", "CON", "lpt1.txt", "a\x01"})
    EXPECT_EQ(UnsafeListName(name), tarq::store::kListNameNotStorable) << name;
  // This is a different question from safety: whether the name leads to exactly one key directly
  // below the lists key. An empty name leads to none, and "news\old" would reach a key inside
  // "news". CheckListNames needs the answer before it may report a key as missing.
  EXPECT_TRUE(tarq::store::NamesOneListKey("news"));
  EXPECT_TRUE(tarq::store::NamesOneListKey("CON"));  // unsafe, but still the name of one key
  EXPECT_FALSE(tarq::store::NamesOneListKey(""));
  EXPECT_FALSE(tarq::store::NamesOneListKey("news\\old"));
}

// The field inspected holds what CheckListNames returns: the names, in their first spelling, whose
// keys exist and are to be looked into further.
struct NamesCase {
  const char* title;
  std::vector<std::string> names;
  std::vector<std::string> keys;
  std::vector<std::string> lines;
  std::vector<std::string> inspected;
};

TEST(CheckRules, ListNamesMeetTheListKeys) {
  // A std::string, so that the rows below can join it to a literal with +.
  const std::string notStorable = tarq::store::kListNameNotStorable;
  // Names are taken in their given order, and unnamed keys come last. An unsafe name can earn a
  // second error for a missing key, as "CON" does. A repeated name gives one error however often
  // it occurs, in its first spelling and at the place of its first repetition: "a", "b", "b", "a"
  // reports "b" before "a".
  const NamesCase cases[] = {
      {"all matched", {"news", "team"}, {"team", "news"}, {}, {"news", "team"}},
      {"letter case ignored", {"News"}, {"nEWS"}, {}, {"News"}},
      {"nothing at all", {}, {}, {}, {}},
      {"a name without a key", {"news", "gone"}, {"news"}, {"error: list \"gone\" is named in \"Lists\" but has no key"},
       {"news"}},
      {"a key without a name", {"news"}, {"news", "old"}, {"error: key \"Lists\\old\" is not named in \"Lists\""},
       {"news"}},
      {"a name given three times, in two spellings",
       {"news", "team", "NEWS", "news"},
       {"news", "team"},
       {"error: \"Lists\" names the list \"news\" more than once"},
       {"news", "team"}},
      {"two names repeated", {"a", "b", "b", "a"}, {"a", "b"},
       {"error: \"Lists\" names the list \"b\" more than once", "error: \"Lists\" names the list \"a\" more than once"},
       {"a", "b"}},
      {"unsafe names: with a key it is still looked into; an empty or nested name has no key to look for",
       {"my news", "", "a\\b", "CON"},
       {"my news"},
       {"error: list \"my news\": unsafe list name: Please, do not use spaces in the list name",
        "error: list \"\": unsafe list name: The list name cannot be empty",
        "error: list \"a\\b\": unsafe list name: " + notStorable,
        "error: list \"CON\": unsafe list name: " + notStorable,
        "error: list \"CON\" is named in \"Lists\" but has no key"},
       {"my news"}},
      {"control bytes in names", {"a\x01"}, {"b\x02"},
       {"error: list \"a\\x01\": unsafe list name: " + notStorable,
        "error: list \"a\\x01\" is named in \"Lists\" but has no key",
        "error: key \"Lists\\b\\x02\" is not named in \"Lists\""},
       {}},
  };
  for (const NamesCase& c : cases) {
    ProblemList problems;
    // The function that folds letter case is handed in, so these rules run here without the
    // registry's own comparison.
    EXPECT_EQ(CheckListNames(c.names, c.keys, AsciiUpperCase, problems), c.inspected) << c.title;
    EXPECT_EQ(Lines(problems), c.lines) << c.title;
    // Each line expected in this table is an error, so the error count must equal the number of
    // lines; an error counted twice would show up here.
    EXPECT_EQ(problems.Errors(), c.lines.size()) << c.title;
  }
}

// Types are plain registry numbers here, as the rules take them: 1 is REG_SZ, 2 REG_EXPAND_SZ and
// 4 REG_DWORD.
struct FormCase {
  StoredForm form;
  std::uint32_t type;
  std::size_t size;
  std::optional<std::string> problem;
};

TEST(CheckRules, StoredFormsFollowTheValueKinds) {
  // The type is judged before the size: type 11 with 8 bytes gives only the message about the
  // type. A type without a known name is printed in decimal, so 0x4711 appears as 18193. The size
  // matters for numbers only; a text of 0 bytes is accepted.
  const FormCase cases[] = {
      {StoredForm::Text, 1, 5, std::nullopt},
      {StoredForm::Text, 1, 0, std::nullopt},
      {StoredForm::Text, 2, 5, std::nullopt},  // REG_EXPAND_SZ is read as it stands
      {StoredForm::Text, 4, 4, "is of type REG_DWORD; it must be REG_SZ"},
      {StoredForm::Text, 7, 6, "is of type REG_MULTI_SZ; it must be REG_SZ"},
      {StoredForm::Text, 3, 2, "is of type REG_BINARY; it must be REG_SZ"},
      {StoredForm::Dword, 4, 4, std::nullopt},
      {StoredForm::Dword, 1, 4, "is of type REG_SZ; it must be REG_DWORD"},
      {StoredForm::Dword, 5, 4, "is of type REG_DWORD_BIG_ENDIAN; it must be REG_DWORD"},
      {StoredForm::Dword, 11, 8, "is of type REG_QWORD; it must be REG_DWORD"},
      {StoredForm::Dword, 0, 0, "is of type REG_NONE; it must be REG_DWORD"},
      {StoredForm::Dword, 0x4711, 4, "is of type 18193; it must be REG_DWORD"},
      {StoredForm::Dword, 4, 8, "holds 8 bytes; a REG_DWORD must hold 4"},
      {StoredForm::Dword, 4, 1, "holds 1 byte; a REG_DWORD must hold 4"},
  };
  for (const FormCase& c : cases)
    EXPECT_EQ(StoredFormProblem(c.form, c.type, c.size), c.problem) << c.type << " " << c.size;
}

TEST(CheckRules, DecipherFailuresGiveTheCiphersReason) {
  // DecryptString hands back a failure as text in place of the password, and DecipherFailure
  // recognises those texts. An empty result is a valid password and no failure.
  EXPECT_EQ(DecipherFailure(tarq::kDecryptWrongKeyError), "Incorrect password");
  EXPECT_EQ(DecipherFailure(tarq::kDecryptCorruptedError), "String corrupted");
  EXPECT_EQ(DecipherFailure(""), std::nullopt);
  EXPECT_EQ(DecipherFailure("secret"), std::nullopt);
  // What a real cipher text gives back.
  const std::string cipher = tarq::EncryptStringWithPrefix("pass word", tarq::CipherKey(), 123456);
  EXPECT_EQ(DecipherFailure(tarq::DecryptString(cipher, tarq::CipherKey())), std::nullopt);
  // An "x" in front spoils the start of the cipher text, which counts as corruption.
  EXPECT_EQ(DecipherFailure(tarq::DecryptString("x" + cipher, tarq::CipherKey())), "String corrupted");
  // The first four characters still begin as a cipher text should, but too little follows, so the
  // reason is the wrong password and not corruption.
  EXPECT_EQ(DecipherFailure(tarq::DecryptString(cipher.substr(0, 4), tarq::CipherKey())), "Incorrect password");
}

TEST(CheckRules, SettingsTheWindowsOkRefuses) {
  // The SMTP host is left at its default, which is empty, and so gives the second problem expected
  // below.
  tarq::store::GlobalSettings settings;
  settings.administratorsMail = " \t";
  settings.trashAddress = "trash@example.org";
  settings.archiveLetters = true;
  settings.archivePath = "C:\\gone";
  // The test for an existing folder is handed in, so only "C:\there" exists here and the disk is
  // not touched.
  const auto existing = [](const std::string& path) { return path == "C:\\there"; };
  // The first part of each RuleProblem names the stored value it concerns. For the archive that is
  // the path and not the switch, although the message speaks of both.
  EXPECT_EQ(SettingsRuleProblems(settings, existing),
            (std::vector<RuleProblem>{
                {"Administrators mail",
                 "settings: \"Administrators mail\" is empty; the window's OK refuses it: \"You must enter an "
                 "administrator address\""},
                {"SMTP Host",
                 "settings: \"SMTP Host\" is empty; the window's OK refuses it: \"Please, enter a SMTP host name\""},
                {"Archive path",
                 "settings: \"Archive letters\" is on, but the archive folder \"C:\\gone\" does not exist"}}));
  settings.administratorsMail = "admin@example.org";
  settings.smtpHost = "smtp.example.org";
  settings.archivePath = "C:\\there";
  EXPECT_TRUE(SettingsRuleProblems(settings, existing).empty());
  settings.archiveLetters = false;
  settings.archivePath = "C:\\gone";
  EXPECT_TRUE(SettingsRuleProblems(settings, existing).empty()) << "no archiving: the folder is not looked for";
}

TEST(CheckRules, PathsAndTemporaryFiles) {
  // A full path needs a drive, a colon and a backslash, or a server share. "C:news (0).txt"
  // depends on the current folder of drive C and "\Lists\news.txt" on the current drive, so
  // neither is absolute.
  const std::pair<const char*, bool> paths[] = {{"C:\\Lists\\news (0).txt", true}, {"d:\\x.txt", true},
                                                {"\\\\server\\share\\x.txt", true}, {"Lists\\news (0).txt", false},
                                                {"news (0).txt", false}, {"C:news (0).txt", false},
                                                {"\\Lists\\news.txt", false}, {"", false}};
  for (const auto& [path, absolute] : paths) EXPECT_EQ(IsAbsolutePath(path), absolute) << path;

  // A match needs tqm or tqc, one to four hex digits and .tmp, letter case aside. "tqm.tmp" has no
  // digit, "tqm12345.tmp" has five, and z is no hex digit.
  const std::pair<const char*, bool> names[] = {{"tqm1A2B.tmp", true}, {"TQC3.TMP", true}, {"tqmffff.tmp", true},
                                                {"tqm.tmp", false},     {"tqm12345.tmp", false}, {"tqx12.tmp", false},
                                                {"tqm12.txt", false},   {"news (0).txt", false}, {"tqmz1.tmp", false}};
  for (const auto& [name, stray] : names) EXPECT_EQ(IsStrayTemporaryFile(name), stray) << name;
}

TEST(CheckRules, ExitCodeTellsProblemsFromAnIncompleteCheck) {
  ProblemList problems;
  EXPECT_EQ(CheckExitCode(problems), 0);
  problems.Add(Severity::Warning, "w");
  // A warning leaves the code at 0, so a script can treat any other code as a failure.
  EXPECT_EQ(CheckExitCode(problems), 0);
  problems.Add(Severity::Error, "e");
  EXPECT_EQ(CheckExitCode(problems), 1);
  // Something that could not be checked also counts as an error, hence the two errors below, but
  // its code 3 takes precedence over the 1 for plain errors.
  problems.AddUncheckable("the key cannot be read");
  EXPECT_EQ(CheckExitCode(problems), 3);
  EXPECT_EQ(problems.Errors(), 2u);
}

}  // namespace
