// The JSON documents of the real program under Wine, parsed as a script parses
// them: every value with its JSON type, texts of the ANSI code page in UTF-8,
// passwords hidden unless revealed, and the exit codes of the text forms.
#include <gtest/gtest.h>
#include <windows.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/windows_text.h"
#include "store/global_settings.h"
#include "store/mailing_list.h"
#include "store/records.h"
#include "store/value_table.h"
#include "tests/console/members_fixture.h"
#include "tests/console/scripts_fixture.h"

namespace {

using Json = nlohmann::ordered_json;
using tarq::test::ToolRun;
using Lines = std::vector<std::string>;

// Code page 1252's e acute and E acute, and both in UTF-8.
constexpr char kAnsiE[] = "\xE9";
// The accented bytes are joined to the texts at run time, because a hex escape in a literal takes
// in every hex digit that follows it: \xE9 written directly before "es" would swallow the e.
constexpr char kAnsiCapitalE[] = "\xC9";
constexpr char kUtf8E[] = "\xC3\xA9";
constexpr char kUtf8CapitalE[] = "\xC3\x89";

// The set-up calls and Run come from the fixture this builds on. What is added here reads a run's
// output back with an ordered JSON type, which keeps members in document order, so comparing two
// objects also compares the order of their members.
class JsonTest : public tarq::test::MembersTest {
 protected:
  // The document on standard output; a failure when it does not parse.
  static Json Document(const ToolRun& run) {
    // With the third argument false, a text that does not parse gives a discarded value instead of
    // an exception, so the failure below can print the whole output.
    Json document = Json::parse(run.out, nullptr, false);
    // An empty output is caught here and not by the newline check: there find gives npos, and
    // size() - 1 wraps round to that same value. Since the function returns a value, an ASSERT
    // could not be used, and a caller goes on with the discarded document.
    EXPECT_FALSE(document.is_discarded()) << run.out;
    // One document on one line.
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
    return document;
  }

  // The names of an object's members, in order.
  static Lines Names(const Json& object) {
    Lines names;
    for (const auto& member : object.items()) names.push_back(member.key());
    return names;
  }
};

// The run before any list exists pins the empty case: an array with nothing in it and exit code 0,
// not a missing member or an error.
TEST_F(JsonTest, ListsGiveEachListWithItsNumberOfMembers) {
  const ToolRun none = Run({"lists", "--json"});
  EXPECT_EQ(none.exitCode, 0) << none.err;
  EXPECT_EQ(Document(none), Json::parse(R"({"lists":[]})"));

  // The blank line between the two addresses is an entry of its own, which is why 3 members are
  // expected for this list and not 2.
  MakeList("news", "a@x.org\r\n\r\nb@x.org\r\n");
  MakeList(std::string("caf") + kAnsiE, "x@y.org\r\n");
  MakeListWithoutMemberFile("gone");
  NameListWithoutKey("ghost");
  MakeList("cut", std::string("a@x.org\r\nb@x.org") + '\0' + "\r\nc@x.org\r\n");
  const ToolRun run = Run({"lists", "--json"});
  // Every name is there; what cannot be counted is null, and standard error says why.
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const Json document = Document(run);
  EXPECT_EQ(document, Json::parse(std::string(R"({"lists":[{"name":"news","members":3},{"name":"caf)") + kUtf8E +
                                  R"(","members":1},{"name":"gone","members":0},{"name":"ghost","members":null},)"
                                  R"({"name":"cut","members":null}]})"));
  // The comparison above would also accept 3.0, since the JSON library compares numbers by value
  // across its number types. Only this check demands an integer.
  EXPECT_TRUE(document["lists"][0]["members"].is_number_integer());
  EXPECT_EQ(run.ErrLines(),
            (Lines{"TarqQuorinCmd: warning: cannot count the members of \"ghost\": The list \"ghost\" has no key in "
                   "the registry",
                   "TarqQuorinCmd: warning: cannot count the members of \"cut\": The member file \"" +
                       MemberFile("cut") +
                       "\" holds a NUL byte on line 2: it is read only up to there, and a save would lose the members "
                       "after it"}));
}

// Settings are stored through the store's own types, where the port is a text, and must come out
// as JSON numbers, booleans, texts and arrays. The same settings are shown twice, so the two runs
// may differ only in the password.
TEST_F(JsonTest, ShowGivesTheSettingsAsTypedValues) {
  tarq::store::GlobalSettings settings;
  settings.administratorsMail = "admin@example.org";
  settings.trashAddress = std::string("tr") + kAnsiE + "sor@example.org";
  settings.smtpHost = "smtp.example.org";
  settings.smtpPort = "2525";
  settings.log = false;
  settings.smtpAuthentication = true;
  settings.smtpPassword = "s3cret pass";
  settings.lists = {"news", std::string("caf") + kAnsiE};
  settings.bannedAddresses = {"spam@example.net", std::string("caf") + kAnsiE + ".example", "two words"};
  tarq::store::SaveSettings(settings, tarq::store::SavePolicy::StepOfAChange);

  struct Case {
    const char* name;
    Json hidden;
    Json revealed;
  };
  const std::string cafe = std::string("caf") + kUtf8E;
  // Interval and SMTP Use Ehlo are not set above, so their rows show the defaults of a new
  // GlobalSettings. The hidden password is always eight asterisks: the one stored here has 11
  // characters, so the mask does not give away its length.
  const Case cases[] = {
      {"Administrators mail", "admin@example.org", "admin@example.org"},
      {"Trash address", std::string("tr") + kUtf8E + "sor@example.org", std::string("tr") + kUtf8E + "sor@example.org"},
      {"SMTP Port", 2525, 2525},
      {"Interval", 180, 180},
      {"Log", false, false},
      {"SMTP Use Ehlo", true, true},
      {"SMTP Authentication", true, true},
      {"SMTP ID", "", ""},
      {"SMTP Password", "********", "s3cret pass"},
      {"Lists", Json::array({"news", cafe}), Json::array({"news", cafe})},
      {"Banned addresses", Json::array({"spam@example.net", cafe + ".example", "two words"}),
       Json::array({"spam@example.net", cafe + ".example", "two words"})},
  };
  // The expected names come from the store's own table of rows, so a row added there is expected
  // in the document too, at the same place, without a change to this test.
  Lines rowNames;
  for (const auto& row : tarq::store::SettingsRows()) rowNames.push_back(row.name);
  for (const bool reveal : {false, true}) {
    SCOPED_TRACE(reveal ? "revealed" : "hidden");
    const ToolRun run = reveal ? Run({"show", "--json", "--reveal-passwords"}) : Run({"show", "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Json document = Document(run);
    // This has to stop the test on failure: the document is const, and reading a key that a const
    // object lacks is undefined in the JSON library.
    ASSERT_EQ(Names(document), Lines{"settings"});
    const Json& values = document["settings"];
    EXPECT_EQ(Names(values), rowNames);
    // Values are compared with their JSON types, so a port written as the text "2525" would not
    // equal the number 2525.
    for (const Case& c : cases) EXPECT_EQ(values[c.name], reveal ? c.revealed : c.hidden) << c.name;
  }
  // Neither saving the settings as a step of a change nor the two show runs may have signalled a
  // change.
  EXPECT_FALSE(tarq::test::ChangeSignalled());
}

TEST_F(JsonTest, ShowOfAListGivesItsValuesAndMemberFile) {
  listNames.push_back("news");
  tarq::store::SaveListNames(listNames, tarq::store::SavePolicy::StepOfAChange);
  tarq::store::MailingList list;
  tarq::store::ResetList(list);
  list.from = std::string("n") + kAnsiE + "ws@example.org";
  list.popPort = "995";
  list.popMd5 = true;
  list.popPassword = "pop pass";
  list.signature = {"line 1", "line, 2"};
  list.membersFile = MemberFile("news");
  tarq::store::SaveList("news", list, ListsDirectory(), tarq::store::SavePolicy::StepOfAChange);

  // The Members row is in neither table. It belongs between the two, so the expected order is put
  // together from the rows before it, the name itself and the rows after it.
  Lines rowNames;
  for (const auto& row : tarq::store::ListRowsBeforeMembers()) rowNames.push_back(row.name);
  rowNames.push_back("Members");
  for (const auto& row : tarq::store::ListRowsAfterMembers()) rowNames.push_back(row.name);
  for (const bool reveal : {false, true}) {
    SCOPED_TRACE(reveal ? "revealed" : "hidden");
    // The list is asked for in capitals, while the document must name it "news": the lookup
    // ignores letter case and the answer carries the stored spelling.
    std::vector<std::string> arguments{"show", "NEWS", "--json"};
    if (reveal) arguments.push_back("--reveal-passwords");
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const Json document = Document(run);
    // The extra parentheses are needed because the preprocessor does not see braces as grouping,
    // so the comma between the two names would otherwise split the macro's arguments.
    ASSERT_EQ(Names(document), (Lines{"list", "values"}));
    EXPECT_EQ(document["list"], "news");
    const Json& values = document["values"];
    EXPECT_EQ(Names(values), rowNames);
    EXPECT_EQ(values["From"], std::string("n") + kUtf8E + "ws@example.org");
    EXPECT_EQ(values["Autoregister"], false);
    EXPECT_EQ(values["POP Port"], 995);
    EXPECT_EQ(values["POP Authentication"], true);
    EXPECT_EQ(values["POP Password"], reveal ? "pop pass" : "********");
    EXPECT_EQ(values["Members"], MemberFile("news"));
    // The second line holds a comma and must stay one element, so the array has to follow the
    // stored lines and not a text joined with commas.
    EXPECT_EQ(values["Signature"], Json::array({"line 1", "line, 2"}));
  }
}

TEST_F(JsonTest, MembersGiveEveryEntryAsStored) {
  struct Case {
    const char* what;
    std::string memberFile;
    Json members;
  };
  const Case cases[] = {
      {"entries to escape and to convert",
       std::string("a@x.org\r\n  b@x.org \r\n\r\n\"q\"@x.org\r\nback\\slash@x.org\r\ntab\there@x.org\r\ncaf") + kAnsiE +
           "@x.org\r\n" + kAnsiCapitalE + "MILE@x.org",
       Json::array({"a@x.org", "  b@x.org ", "", "\"q\"@x.org", "back\\slash@x.org", "tab\there@x.org",
                    std::string("caf") + kUtf8E + "@x.org", std::string(kUtf8CapitalE) + "MILE@x.org"})},
      {"an empty member file", "", Json::array()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case makes a list of the same name, so each needs an empty configuration to start
    // from.
    StartAgain();
    MakeList("news", c.memberFile);
    const ToolRun run = Run({"members", "News", "--json"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Document(run), (Json{{"list", "news"}, {"members", c.members}}));
  }

  // As for the text form, a missing member file holds no members.
  StartAgain();
  MakeListWithoutMemberFile("news");
  const ToolRun missing = Run({"members", "news", "--json"});
  EXPECT_EQ(missing.exitCode, 0) << missing.err;
  EXPECT_EQ(Document(missing), (Json{{"list", "news"}, {"members", Json::array()}}));

  // A member file cut by a NUL byte gives no document at all: the text form shows
  // what comes before the NUL, a document would pass for the whole list.
  StartAgain();
  MakeList("news", std::string("a@x.org\r\nb@x.org") + '\0' + "\r\nc@x.org\r\n");
  const ToolRun cut = Run({"members", "news", "--json"});
  EXPECT_EQ(cut.exitCode, 1);
  // Not even the opening of the document may be out, so the NUL has to be noticed before the first
  // byte is written.
  EXPECT_EQ(cut.out, "");
  EXPECT_EQ(cut.ErrLines(), Lines{"TarqQuorinCmd: The member file \"" + MemberFile("news") +
                                  "\" of the list \"news\" holds a NUL byte on line 2: it is read only up to "
                                  "there, and a save would lose the members after it. No member was shown; repair "
                                  "the file first"});
}

TEST_F(JsonTest, FindGivesTheMatchesWithTheExitCodesOfItsText) {
  MakeList("news", std::string("ann@x.org\r\ncaf") + kAnsiE + "@x.org\r\n");
  MakeListWithoutMemberFile("gone");
  MakeList("club", std::string("CAF") + kAnsiCapitalE + "@X.org\r\n");
  MakeList(std::string("soir") + kAnsiE + "es", "zoe@x.org\r\n");
  struct Case {
    std::string pattern;
    std::string expected;  // the document's text
    int exitCode;
  };
  const std::string cafe = std::string("caf") + kUtf8E;
  // Positions count from 1, so the second line of "news" is position 2. The second pattern loses
  // its outer blanks in the document and matches both cases of the accented letter, in the order
  // the lists were made. Finding nothing still gives a whole document, but with exit code 1. The
  // list without a member file adds neither a match nor a message.
  const Case cases[] = {
      {"zoe@*", R"({"pattern":"zoe@*","matches":[{"list":"soir)" + std::string(kUtf8E) +
                    R"(es","position":1,"address":"zoe@x.org"}]})",
       0},
      {std::string(" caf") + kAnsiE + "@* ",
       R"({"pattern":")" + cafe + R"(@*","matches":[{"list":"news","position":2,"address":")" + cafe +
           R"(@x.org"},{"list":"club","position":1,"address":"CAF)" + kUtf8CapitalE + R"(@X.org"}]})",
       0},
      {"nobody@x.org", R"({"pattern":"nobody@x.org","matches":[]})", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    const ToolRun run = Run({"find", "--json", c.pattern});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.err, "");
    const Json document = Document(run);
    EXPECT_EQ(document, Json::parse(c.expected));
    for (const Json& match : document["matches"]) EXPECT_TRUE(match["position"].is_number_integer()) << match;
  }
}

TEST_F(JsonTest, CheckGivesTheProblemsOfItsTextWithTheSameExitCode) {
  struct Case {
    const char* what;
    std::function<void()> plant;  // into complete settings and the list "news"
    bool complete;
    std::size_t errors;
    std::size_t warnings;
    int exitCode;
    std::string inDocument = {};  // UTF-8 the document must hold
  };
  // Declared outside the cases because the closed key must outlast the call that plants it: both
  // runs of check have to meet it.
  std::unique_ptr<tarq::test::KeySecurity> closed;
  // The exit code is not just a matter of the error count: the last two cases both have one error,
  // yet a check that could not read everything ends with 3 and a complete one with 1.
  const Case cases[] = {
      {"no problems", [] {}, true, 0, 0, 0},
      {"an error and a warning with a letter of the code page",
       [&] {
         tarq::test::WriteRaw(tarq::store::SettingsKeyPath(), "SMTP Port", REG_DWORD, tarq::test::Dword(70000));
         tarq::test::WriteFileBytes(MemberFile("news"), std::string("ann@x.org\r\ncaf") + kAnsiE + " bar\r\n");
       },
       true, 1, 1, 1, std::string("caf") + kUtf8E + " bar"},
      {"a key that cannot be read",
       [&] {
         closed = std::make_unique<tarq::test::KeySecurity>(tarq::store::ListKeyPath("news"), tarq::test::kNoAccess);
       },
       false, 1, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAgain();
    tarq::store::GlobalSettings settings;
    settings.administratorsMail = "admin@example.org";
    settings.trashAddress = "trash@example.org";
    settings.smtpHost = "smtp.example.org";
    tarq::store::SaveSettings(settings, tarq::store::SavePolicy::StepOfAChange);
    MakeList("news", "ann@x.org\r\n");
    c.plant();

    const ToolRun text = Run({"check"});
    const ToolRun run = Run({"check", "--json"});
    // Released before the next case calls StartAgain, and before any ASSERT below can leave the
    // test.
    closed.reset();
    EXPECT_EQ(text.exitCode, c.exitCode) << text.out;
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    const Json document = Document(run);
    ASSERT_EQ(Names(document), (Lines{"complete", "errors", "warnings", "problems"}));
    EXPECT_EQ(document["complete"], c.complete);
    EXPECT_EQ(document["errors"], c.errors);
    EXPECT_EQ(document["warnings"], c.warnings);
    // The problems are the text's lines, without the summary line, in UTF-8.
    Json problems = Json::array();
    const Lines lines = text.OutLines();
    // The last line is the summary and is left out. Writing the bound as i + 1 keeps an output
    // without lines from wrapping size() - 1 round to a huge number.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      // Only the first ": " parts the severity from the text, so a problem that holds another
      // colon keeps it in its text.
      const std::size_t colon = lines[i].find(": ");
      problems.push_back(Json{{"severity", lines[i].substr(0, colon)},
                              {"text", tarq::Utf8FromAnsi(lines[i].substr(colon + 2))}});
    }
    EXPECT_EQ(document["problems"], problems);
    // Cases that leave inDocument out hold an empty text, which find places at 0, so for them this
    // passes with any output.
    EXPECT_NE(run.out.find(c.inDocument), std::string::npos) << run.out;
  }
}

}  // namespace
