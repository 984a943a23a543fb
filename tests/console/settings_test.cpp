// The configuration commands of the real tool on Wine's real registry: lists, show,
// set, add-list, delete-list, ban and unban. Stored kinds and bytes are read back
// past the store; refused commands must leave the registry as it was and write no
// change signal.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/file_system.h"
#include "store/list_names.h"
#include "store/mailing_list.h"
#include "store/member_file.h"
#include "store/password_value.h"
#include "tests/support/settings_fixture.h"
#include "tests/support/stored_passwords.h"

namespace {

using tarq::store::ListKeyPath;
using tarq::store::ProductKeyPath;
using tarq::store::SettingsKeyPath;
using tarq::test::ChangeSignalled;
using tarq::test::ClearChangeSignal;
using tarq::test::ConfigToolTest;
using tarq::test::Dword;
using tarq::test::FileBytes;
using tarq::test::ProductTree;
using tarq::test::RawValue;
using tarq::test::ReadRaw;
using tarq::test::StoredInteger;
using tarq::test::StoredText;
using tarq::test::SzData;
using tarq::test::ToolRun;
using tarq::test::WriteRaw;
using Lines = std::vector<std::string>;

// A new list's registration lines, the long one in the lines of the window's memo.
constexpr char kRegistrationLine[] =
    "\" \",\"~~ \",\"To automatically join/unjoin this list, send a message with \",\"the subject #REGISTER# or "
    "#UNREGISTER#\"";

// ---- lists and show ----

TEST_F(ConfigToolTest, ReadingAFreshRegistryPrintsTheWindowsDefaultsAndCreatesNoKey) {
  // With no lists there is nothing to print, and "--count" adds neither a heading nor a total.
  EXPECT_EQ(RunOk({"lists"}).out, "");
  EXPECT_EQ(RunOk({"lists", "--count"}).out, "");
  // The order of these lines is part of what show promises. Other tests in this file pick lines by
  // index: 6 is "Interval", 11 "SMTP Authentication", 13 "SMTP Password" and 19 "Banned
  // addresses". A line added or moved here shifts those as well.
  EXPECT_EQ(RunOk({"show"}).OutLines(), (Lines{
                                            "Administrators mail = ",
                                            "Admin can broadcast = no",
                                            "Trash address = ",
                                            "Archive letters = no",
                                            "Archive path = ",
                                            "Connection time out = 10",
                                            "Interval = 180",
                                            "Log = yes",
                                            "Sleep time = 1",
                                            "SMTP Host = ",
                                            "SMTP Port = 25",
                                            "SMTP Authentication = no",
                                            "SMTP ID = ",
                                            "SMTP Password = ",
                                            "SMTP Mailer agent = ",
                                            "SMTP Helo name = ",
                                            "SMTP Use Ehlo = yes",
                                            "SMTP Pipeline = yes",
                                            "Lists = ",
                                            "Banned addresses = ",
                                        }));
  EXPECT_FALSE(tarq::store::KeyExists(ProductKeyPath()));
}

// The values are written straight to the registry, so that kinds and numbers which set would not
// store are read too, such as REG_EXPAND_SZ or 7 for a flag. The values left out here still get a
// line each, which keeps the count at 20.
TEST_F(ConfigToolTest, ShowPrintsStoredValuesAsTheWindowReadsThem) {
  const std::string key = SettingsKeyPath();
  WriteRaw(key, "Administrators mail", REG_EXPAND_SZ, SzData("%TEMP%\\admin"));  // taken literally
  // A REG_DWORD holds 32 bits without a sign. -5 is stored as 0xFFFFFFFB and has to come back as
  // -5, not as 4294967291.
  WriteRaw(key, "Interval", REG_DWORD, Dword(static_cast<std::uint32_t>(-5)));
  WriteRaw(key, "Log", REG_DWORD, Dword(7));                  // any number but 0 is on
  WriteRaw(key, "SMTP Authentication", REG_DWORD, Dword(0));  // 0: the box is checked
  WriteRaw(key, "SMTP Password", REG_SZ, SzData(tarq::store::EncipherPassword("SMTP Password", "s3cret pass")));
  WriteRaw(key, "Banned addresses", REG_SZ, SzData("spam.example,\"two words\""));
  // The signal is a value under the product key, so it is cleared before the snapshot. Clearing it
  // afterwards could itself make the two trees differ.
  ClearChangeSignal();
  const auto before = ProductTree();

  const Lines hidden = RunOk({"show"}).OutLines();
  // The checks below reach up to index 19, so a shorter output has to end the test here.
  ASSERT_EQ(hidden.size(), 20u);
  EXPECT_EQ(hidden[0], "Administrators mail = %TEMP%\\admin");
  EXPECT_EQ(hidden[6], "Interval = -5");
  EXPECT_EQ(hidden[7], "Log = yes");
  EXPECT_EQ(hidden[11], "SMTP Authentication = yes");
  // The stars are a fixed eight and tell nothing of the length: "s3cret pass" has eleven
  // characters.
  EXPECT_EQ(hidden[13], "SMTP Password = ********");
  EXPECT_EQ(hidden[19], "Banned addresses = spam.example,\"two words\"");
  const Lines revealed = RunOk({"show", "--reveal-passwords"}).OutLines();
  ASSERT_EQ(revealed.size(), 20u);
  EXPECT_EQ(revealed[13], "SMTP Password = s3cret pass");

  EXPECT_EQ(ProductTree(), before);  // reading wrote nothing

  WriteRaw(key, "SMTP Authentication", REG_DWORD, Dword(2));  // anything but 0 leaves the box clear
  EXPECT_EQ(RunOk({"show"}).OutLines()[11], "SMTP Authentication = no");
}

// The expected lines are the values add-list gives a new list. The list is asked for once as
// stored and once in capitals, and both outputs must be equal to the letter, so the argument's
// spelling does not show anywhere.
TEST_F(ConfigToolTest, ShowOfAListPrintsItsValuesInKeyOrderAndFindsItIgnoringCase) {
  RunOk({"add-list", "news"});
  // "Members" is the only line that depends on the machine, so it is put together from the folder
  // of this run. Texts of several lines are shown as comma text: an item with blanks stands in
  // quotes, so the signature is the three lines " ", "-- " and "Have a nice day".
  const Lines expected{
      "From = ",
      "Autoregister = no",
      "Reply to list = yes",
      "POP Host = ",
      "POP Port = 110",
      "POP Authentication = no",
      "POP ID = ",
      "POP Password = ",
      "Members = " + ListsDirectory() + "news (0).txt",
      "Join subject = You have been added to the list",
      "Join message = Thank you for joining the list.",
      "Unjoin subject = You have been deleted from the list",
      "Unjoin message = Thank you for using this list. You are welcome to join it again in the future.",
      "Message single reply = To reply to the original sender and not to the list, reply to %s",
      std::string("Registration info = ") + kRegistrationLine,
      "Signature = \" \",\"-- \",\"Have a nice day\"",
      "Reply text down = no",
  };
  ClearChangeSignal();
  const auto before = ProductTree();
  EXPECT_EQ(RunOk({"show", "news"}).OutLines(), expected);
  EXPECT_EQ(RunOk({"show", "NEWS"}).OutLines(), expected);
  EXPECT_EQ(ProductTree(), before);
}

// The lists are added out of alphabetical order, so sorted output would fail: "alpha" has to stay
// last.
TEST_F(ConfigToolTest, ListsCountsTheMembersOfEachListInTheOrderOfLists) {
  RunOk({"add-list", "news"});
  RunOk({"add-list", "sports"});
  RunOk({"add-list", "alpha"});
  // The third member is an empty line. It counts like the others, which makes the 3 below; a count
  // that skipped blank entries would give 2.
  tarq::store::WriteMembersFile(ListsDirectory() + "news (0).txt", {"a@example.org", "b@example.org", ""});
  EXPECT_EQ(RunOk({"lists"}).OutLines(), (Lines{"news", "sports", "alpha"}));
  EXPECT_EQ(RunOk({"lists", "--count"}).OutLines(), (Lines{"news\t3", "sports\t0", "alpha\t0"}));

  // A member file that is gone counts no members, as the window shows none.
  ASSERT_TRUE(DeleteFileA((ListsDirectory() + "sports (0).txt").c_str()));
  EXPECT_EQ(RunOk({"lists", "--count"}).OutLines(), (Lines{"news\t3", "sports\t0", "alpha\t0"}));
}

// Exit code 1 is for trouble with the stored data or an unknown list, 2 for a command line that is
// wrong in itself, such as a word too many after show.
TEST_F(ConfigToolTest, ReadingCommandsReportAListThatIsUnknownOrHasNoKey) {
  RunOk({"add-list", "news"});
  // "ghost" stands after the readable "news". A table printed line by line would already have
  // shown the count of "news" when the missing key is met, so the empty output below proves that
  // the counts are gathered first.
  WriteRaw(SettingsKeyPath(), "Lists", REG_SZ, SzData("news,ghost"));
  const auto count = Run({"lists", "--count"});
  EXPECT_EQ(count.exitCode, 1);
  EXPECT_EQ(count.out, "");  // no half-finished table
  ExpectRefused({"lists", "--count"}, 1, "The list \"ghost\" has no key in the registry");
  ExpectRefused({"show", "ghost"}, 1, "The list \"ghost\" has no key in the registry");
  ExpectRefused({"show", "nosuch"}, 1, "There is no list named \"nosuch\"");
  ExpectRefused({"show", "news", "more"}, 2, "Too many arguments for show");
  // A value of the wrong type is the store's read error, with its key and what to do.
  WriteRaw(ListKeyPath("news"), "POP Port", REG_SZ, SzData("110"));
  // "ghost" is still named in "Lists" here, yet the error is about "POP Port": show with a list
  // name reads that list and does not stumble over another one.
  ExpectRefused({"show", "news"}, 1,
                "Invalid data type for 'POP Port' in the key \"HKEY_LOCAL_MACHINE\\Software\\Vardel\\Vardel "
                "Quorin\\Lists\\news\". Run \"TarqQuorinCmd check\" to see every problem; \"TarqQuorinCmd set\" "
                "writes a value anew.");
}

// ---- set ----

struct SetCase {
  // The string is wrapped in an optional because an empty name and no name are different things:
  // the loop adds "--list" only when a name is there.
  std::optional<std::string> list;  // nothing: the global settings
  Lines arguments;                  // NAME VALUE...
  std::string valueName;            // as stored
  DWORD storedType;  // the value as the registry then holds it
  std::string storedData;
  std::string shown;  // the line show prints afterwards
};

// Picks the key where a case's value lives, with the same rule as the arguments: no list means the
// global settings. The optional is read only after it was tested.
std::string ListKey(const std::optional<std::string>& list) {
  return list ? ListKeyPath(*list) : SettingsKeyPath();
}

// Each case is checked in four places: the line set prints, the type and bytes in the registry,
// the change signal, and the line show prints. A fault in how set and show translate a value could
// cancel itself out between the two, so the stored bytes are compared as well.
TEST_F(ConfigToolTest, SetStoresEachKindAsTheStoreDoesAndShowPrintsItBack) {
  // set prints a warning while required settings are missing, as a later test shows. Completing
  // them first keeps the cases below to their own output.
  WriteCompleteSettings();
  RunOk({"add-list", "news"});
  const std::string news = "news";
  // Names are found ignoring letter case, but the stored spelling is printed and written. Numbers
  // may be hexadecimal, 0x1F being 31, or have a blank in front. The authentication flags are
  // stored the other way round: yes is 0, while no is 1 for SMTP and 2 for POP. Text keeps its
  // blanks, hence the two in a row after "Helo name =". "--comma-text" may stand before or after
  // the VALUE.
  const SetCase cases[] = {
      {{}, {"SMTP Port", "2525"}, "SMTP Port", REG_DWORD, Dword(2525), "SMTP Port = 2525"},
      {{}, {"smtp port", "0x1F"}, "SMTP Port", REG_DWORD, Dword(31), "SMTP Port = 31"},
      {{}, {"SMTP Port", " 587"}, "SMTP Port", REG_DWORD, Dword(587), "SMTP Port = 587"},
      {{}, {"SMTP Port", "65535"}, "SMTP Port", REG_DWORD, Dword(65535), "SMTP Port = 65535"},
      {{}, {"Interval", "-5"}, "Interval", REG_DWORD, Dword(static_cast<std::uint32_t>(-5)), "Interval = -5"},
      {{}, {"Log", "off"}, "Log", REG_DWORD, Dword(0), "Log = no"},
      {{}, {"Admin can broadcast", "1"}, "Admin can broadcast", REG_DWORD, Dword(1), "Admin can broadcast = yes"},
      {{}, {"SMTP Authentication", "yes"}, "SMTP Authentication", REG_DWORD, Dword(0), "SMTP Authentication = yes"},
      {{}, {"SMTP Authentication", "False"}, "SMTP Authentication", REG_DWORD, Dword(1), "SMTP Authentication = no"},
      {{}, {"SMTP Helo name", " helo.example.org "}, "SMTP Helo name", REG_SZ, SzData(" helo.example.org "),
       "SMTP Helo name =  helo.example.org "},
      {news, {"From", "news@example.org"}, "From", REG_SZ, SzData("news@example.org"), "From = news@example.org"},
      {news, {"POP Port", "995"}, "POP Port", REG_DWORD, Dword(995), "POP Port = 995"},
      {news, {"POP Authentication", "on"}, "POP Authentication", REG_DWORD, Dword(0), "POP Authentication = yes"},
      {news, {"pop authentication", "no"}, "POP Authentication", REG_DWORD, Dword(2), "POP Authentication = no"},
      {news, {"Reply to list", "false"}, "Reply to list", REG_DWORD, Dword(0), "Reply to list = no"},
      // Each VALUE is one line; with --comma-text one VALUE is the comma text show prints.
      {news, {"Signature", "Regards", "The team"}, "Signature", REG_SZ, SzData("Regards,\"The team\""),
       "Signature = Regards,\"The team\""},
      {news, {"Signature", "Best regards"}, "Signature", REG_SZ, SzData("\"Best regards\""),
       "Signature = \"Best regards\""},
      {news, {"Registration info", "\" \",\"~~ \",join", "--comma-text"}, "Registration info", REG_SZ,
       SzData("\" \",\"~~ \",join"), "Registration info = \" \",\"~~ \",join"},
      {news, {"Signature", "--comma-text", ""}, "Signature", REG_SZ, SzData(""), "Signature = "},
  };
  // The cases build on one another without a reset. Each has to give a value other than the one
  // stored at that point, as "SMTP Port" goes from 2525 to 31, 587 and 65535. A repeated value
  // would print "nothing changed" and leave no signal, and the checks below would fail.
  for (const SetCase& c : cases) {
    SCOPED_TRACE(QuoteAll(c.arguments));
    ClearChangeSignal();
    Lines arguments{"set"};
    if (c.list) arguments.insert(arguments.end(), {"--list", *c.list});
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ToolRun set = RunOk(arguments);
    const std::string where = c.list ? " of the list \"" + *c.list + "\"" : "";
    // The value text is cut out of the expected show line, so it is written once in the table. In
    // "SMTP Port = 2525" the separator starts at 9, and 9 + 3 = 12 is where "2525" begins. The
    // first separator is taken, so a value may contain " = " itself.
    EXPECT_EQ(set.OutLines(), Lines{"Set \"" + c.valueName + "\"" + where + " to " +
                                    c.shown.substr(c.shown.find(" = ") + 3) + "."});
    // Type and bytes are compared together: a port stored as the text "2525" would look right in
    // show and still be wrong for a reader that expects a number.
    EXPECT_EQ(ReadRaw(ListKey(c.list), c.valueName), (RawValue{c.storedType, c.storedData}));
    EXPECT_TRUE(ChangeSignalled());
    Lines show{"show"};
    if (c.list) show.push_back(*c.list);
    const Lines shown = RunOk(show).OutLines();
    // The line is searched for and not taken by index, since the global settings and a list have
    // different lines in a different order.
    EXPECT_NE(std::find(shown.begin(), shown.end(), c.shown), shown.end());
  }
  // The list's member file stays where it was.
  EXPECT_EQ(StoredText(ListKeyPath("news"), "Members"), ListsDirectory() + "news (0).txt");
}

TEST_F(ConfigToolTest, SetEnciphersPasswordsAndShowHidesThemUnlessAskedTo) {
  WriteCompleteSettings();
  RunOk({"add-list", "news"});
  struct PasswordCase {
    std::optional<std::string> list;
    std::string valueName;
  };
  // Both password values go through the same steps, because one is stored in the settings key and
  // the other in the key of its list.
  for (const PasswordCase& c : {PasswordCase{{}, "SMTP Password"}, PasswordCase{"news", "POP Password"}}) {
    SCOPED_TRACE(c.valueName);
    ClearChangeSignal();
    Lines arguments{"set"};
    if (c.list) arguments.insert(arguments.end(), {"--list", *c.list});
    // The password holds a blank, a comma and quotes, the characters that matter in comma text. It
    // has to be stored and come back as typed, without being split or quoted.
    arguments.insert(arguments.end(), {c.valueName, "p@ss word,\"x\""});
    const ToolRun set = RunOk(arguments);
    EXPECT_EQ(set.out.find("p@ss"), std::string::npos) << set.out;  // the password is not echoed
    // The optional is read on the following lines, so a missing value must end the test here.
    const auto stored = StoredText(ListKey(c.list), c.valueName);
    ASSERT_TRUE(stored);
    // Both checks are needed. The first alone would accept any damaged text, and the second does
    // not by itself say that the stored text differs from the plain one.
    EXPECT_NE(*stored, "p@ss word,\"x\"");
    EXPECT_EQ(tarq::store::DecipherPassword(*stored), "p@ss word,\"x\"");
    EXPECT_TRUE(ChangeSignalled());

    Lines show{"show"};
    if (c.list) show.push_back(*c.list);
    const Lines hidden = RunOk(show).OutLines();
    EXPECT_NE(std::find(hidden.begin(), hidden.end(), c.valueName + " = ********"), hidden.end());
    // The option is added to the arguments already used, so the two runs differ in nothing else
    // and the stars above can only come from its absence.
    show.push_back("--reveal-passwords");
    const Lines revealed = RunOk(show).OutLines();
    EXPECT_NE(std::find(revealed.begin(), revealed.end(), c.valueName + " = p@ss word,\"x\""), revealed.end());

    // The same password again is no change: nothing is enciphered anew.
    ClearChangeSignal();
    arguments.back() = "p@ss word,\"x\"";
    RunOk(arguments);
    EXPECT_EQ(StoredText(ListKey(c.list), c.valueName), stored);
    EXPECT_FALSE(ChangeSignalled());
  }
}

// A stored password this build cannot decipher is shown as such, never as the
// cipher's error text; it stays as it is while other values are set, and set
// replaces it by a new one, an empty one too.
TEST_F(ConfigToolTest, APasswordThatCannotBeReadIsShownAsSuchAndKeptUntilSetGivesANewOne) {
  for (const tarq::test::StoredPasswordCase& password : tarq::test::StoredPasswordCases()) {
    if (password.readable) continue;
    SCOPED_TRACE(password.what);
    // Every round begins without the product key. Otherwise add-list would refuse "news" from the
    // second round on, as the name would already exist. Only the registry is cleared: member files
    // of earlier rounds may remain, so nothing here may depend on the number in the file name.
    tarq::test::DeleteKeyTree(ProductKeyPath());
    WriteCompleteSettings();
    RunOk({"add-list", "news"});
    // The text goes in past the store, byte for byte, because set would encipher it and make it
    // readable.
    WriteRaw(SettingsKeyPath(), "SMTP Password", REG_SZ, password.data);
    WriteRaw(ListKeyPath("news"), "POP Password", REG_SZ, password.data);
    // The rest of the warning is the same for both passwords; only the part that names the value,
    // and the list if there is one, is put in front of it.
    const std::string warning =
        " cannot be read with this program's key (it was stored by a program built with another key or offset, "
        "typed in by hand, or damaged); it is kept as it is until a new one is set";
    struct Show {
      Lines arguments;
      std::string line;  // a line of the output
      std::string warning;
    };
    // Without "--reveal-passwords" an unreadable password shows the usual stars, and only the
    // warning tells of the trouble. With it the line carries a phrase in place of the password,
    // and JSON carries null, which cannot be taken for a real password as a text could.
    const Show shows[] = {
        {{"show", "--reveal-passwords"}, "SMTP Password = (cannot be read with this program's key)",
         "TarqQuorinCmd: warning: the stored \"SMTP Password\"" + warning},
        {{"show"}, "SMTP Password = ********", "TarqQuorinCmd: warning: the stored \"SMTP Password\"" + warning},
        {{"show", "news", "--reveal-passwords"}, "POP Password = (cannot be read with this program's key)",
         "TarqQuorinCmd: warning: the stored \"POP Password\" of the list \"news\"" + warning},
        {{"show", "news", "--reveal-passwords", "--json"}, "\"POP Password\":null",
         "TarqQuorinCmd: warning: the stored \"POP Password\" of the list \"news\"" + warning},
    };
    for (const Show& show : shows) {
      const ToolRun run = Run(show.arguments);
      // An unreadable password is a warning and no failure, so the other values remain usable:
      // exit code 0, with the warning as the only line on standard error.
      EXPECT_EQ(run.exitCode, 0) << QuoteAll(show.arguments);
      // A part of the output is searched for, not a whole line, since the JSON case expects a name
      // and value somewhere inside a larger text.
      EXPECT_NE(run.out.find(show.line), std::string::npos) << QuoteAll(show.arguments) << "\n" << run.out;
      EXPECT_EQ(run.out.find("TarqEncryptError"), std::string::npos) << run.out;
      EXPECT_EQ(run.out.find("TarqCryptError"), std::string::npos) << run.out;
      EXPECT_EQ(run.ErrLines(), Lines{show.warning}) << QuoteAll(show.arguments);
    }

    // Other values are written one by one: the passwords stay.
    RunOk({"set", "SMTP Port", "2525"});
    RunOk({"set", "--list", "news", "From", "news@example.org"});
    // The raw type and data are compared. A password that had been deciphered and enciphered again
    // during the two set commands would no longer hold the same bytes.
    EXPECT_EQ(ReadRaw(SettingsKeyPath(), "SMTP Password"), (RawValue{REG_SZ, password.data}));
    EXPECT_EQ(ReadRaw(ListKeyPath("news"), "POP Password"), (RawValue{REG_SZ, password.data}));

    // A new password replaces it, the empty one as well.
    ClearChangeSignal();
    RunOk({"set", "SMTP Password", ""});
    RunOk({"set", "--list", "news", "POP Password", "n3w"});
    // The fallback for a missing value is "x" and not empty text, which might decipher to an empty
    // password and hide that nothing was stored. The next check adds that the old data is gone.
    EXPECT_EQ(tarq::store::DecipherPassword(StoredText(SettingsKeyPath(), "SMTP Password").value_or("x")), "");
    EXPECT_NE(ReadRaw(SettingsKeyPath(), "SMTP Password"), (RawValue{REG_SZ, password.data}));
    EXPECT_EQ(tarq::store::DecipherPassword(StoredText(ListKeyPath("news"), "POP Password").value_or("")), "n3w");
    EXPECT_TRUE(ChangeSignalled());
    // The line ends right after the separator: an empty password that can be read is told apart
    // from one that cannot.
    EXPECT_EQ(RunOk({"show", "--reveal-passwords"}).OutLines()[13], "SMTP Password = ");
  }
}

// This guards the pair of show and set: what one prints, the other must read as the very same
// value. The settings are chosen to make that hard, with a negative number, blanks at both ends,
// quotes, commas, an empty line and a password that looks like an option.
TEST_F(ConfigToolTest, EveryValueShowPrintsIsTakenBackBySetAsNoChange) {
  tarq::store::GlobalSettings settings;
  settings.adminCanBroadcast = true;
  settings.connectionTimeOut = "-7";
  settings.smtpAuthentication = true;
  settings.smtpId = " id with blanks ";
  settings.smtpPassword = "pw, \"quoted\"";
  settings.smtpUseEhlo = false;
  settings.lists = {"news"};
  WriteCompleteSettings(settings);
  // add-list creates this folder when it is missing, but it is not used here. The list is saved
  // directly, so the test makes the folder itself.
  ASSERT_TRUE(CreateDirectoryA(ListsDirectory().c_str(), nullptr));
  tarq::store::MailingList list;
  // The standard texts are filled in first, and the fields that matter here are set over them. In
  // the other order the signature given below could be replaced by the standard one.
  tarq::store::ApplyNewListTexts(list);
  list.from = "news@example.org";
  list.autoregister = true;
  list.popPort = "65535";  // a port out of its range is refused: the check calls it an error
  list.popMd5 = true;
  // Without the "--" in the set command below, a value that starts with two dashes would be taken
  // for an unknown option.
  list.popPassword = "--secret";
  // Three lines that strain the comma text: an empty one, one with a comma, and one with quotes
  // and blanks at its ends. If an item were split or trimmed on the way, set would see another
  // value and write it.
  list.signature = {"", "a,b", " \"q\" "};
  tarq::store::SaveList("news", list, ListsDirectory(), tarq::store::SavePolicy::StepOfAChange);
  ClearChangeSignal();
  const auto before = ProductTree();

  struct Shown {
    std::optional<std::string> list;
    Lines lines;
  };
  // The passwords are revealed because the hidden form is no value: given back to set, the stars
  // would be stored as a new password.
  const Shown shown[] = {{{}, RunOk({"show", "--reveal-passwords"}).OutLines()},
                         {"news", RunOk({"show", "news", "--reveal-passwords"}).OutLines()}};
  for (const Shown& s : shown) {
    for (const std::string& line : s.lines) {
      // The first separator ends the name, so a value that holds " = " is given back whole.
      const std::size_t separator = line.find(" = ");
      ASSERT_NE(separator, std::string::npos) << line;
      const std::string name = line.substr(0, separator);
      // These three belong to other commands or to the tool itself, and set refuses them even when
      // the value is the one stored.
      if (name == "Lists" || name == "Banned addresses" || name == "Members") continue;
      Lines arguments{"set"};
      if (s.list) arguments.insert(arguments.end(), {"--list", *s.list});
      // "--comma-text" goes in front of "--", which ends the options; behind it, it would be taken
      // for a value. It is given for every kind of value, so a number, a flag or a password must
      // not be altered by it.
      arguments.insert(arguments.end(), {"--comma-text", "--", name, line.substr(separator + 3)});
      const ToolRun set = RunOk(arguments);
      EXPECT_NE(set.out.find("already holds that value; nothing changed."), std::string::npos) << line << "\n"
                                                                                                 << set.out;
    }
  }
  // The message alone could be wrong, so the whole tree is compared too. The signal lies in that
  // tree, so an unwanted one would show up here as well.
  EXPECT_EQ(ProductTree(), before);
}

// A wrong value, an unknown name and a missing requirement end with 1, a wrong number of arguments
// with 2. The errors use the stored spelling of a name, so "smtp port" is answered with "SMTP
// Port".
TEST_F(ConfigToolTest, SetRefusesWrongValuesAndNamesAndChangesNothing) {
  tarq::store::GlobalSettings settings;
  // A file where the archive folder should go: the folder cannot be created.
  tarq::test::WriteFileBytes(folder.Path() + "\\blocker", "x");
  // The parent of this folder is a file, so creating it must fail. The path is stored here without
  // trouble; the case that turns on "Archive letters" is the one that meets it.
  settings.archivePath = folder.Path() + "\\blocker\\archive";
  WriteCompleteSettings(settings);
  RunOk({"add-list", "news"});
  struct RefusedCase {
    Lines arguments;
    int exitCode;
    std::string error;
  };
  // A number has to fit in 32 bits with a sign: 2147483648 is one more than the largest. A blank
  // in front is accepted, as " 587" was above, but one at the end is not, so " 30 " fails. Range
  // comes after reading: "-0x1" is a valid number, -1, and is then refused as a port. Blanks alone
  // count as empty for the required addresses and the host name.
  const RefusedCase cases[] = {
      {{"set", "SMTP Port", "abc"}, 1, "\"SMTP Port\" must be a whole number, not \"abc\""},
      {{"set", "SMTP Port", "25x"}, 1, "\"SMTP Port\" must be a whole number, not \"25x\""},
      {{"set", "SMTP Port", ""}, 1, "\"SMTP Port\" must be a whole number, not \"\""},
      {{"set", "Interval", "2147483648"}, 1, "\"Interval\" must be a whole number, not \"2147483648\""},
      {{"set", "Log", "maybe"}, 1, "\"Log\" must be yes or no (or true/false, on/off, 1/0), not \"maybe\""},
      // 0 would mean "checked" to the registry and "off" to a reader: flags take words only.
      {{"set", "SMTP Authentication", "0"}, 1,
       "\"SMTP Authentication\" must be yes or no (or true/false, on/off), not \"0\""},
      {{"set", "--list", "news", "POP Authentication", "1"}, 1,
       "\"POP Authentication\" must be yes or no (or true/false, on/off), not \"1\""},
      {{"set", "--list", "news", "POP Port", "1x"}, 1, "\"POP Port\" must be a whole number, not \"1x\""},
      {{"set", "SMTP Port", " 30 "}, 1, "\"SMTP Port\" must be a whole number, not \" 30 \""},
      // What check calls an error: its rule's text.
      {{"set", "SMTP Port", "99999"}, 1, "\"SMTP Port\" is 99999, not a port from 1 to 65535"},
      {{"set", "SMTP Port", "0"}, 1, "\"SMTP Port\" is 0, not a port from 1 to 65535"},
      {{"set", "smtp port", "-0x1"}, 1, "\"SMTP Port\" is -1, not a port from 1 to 65535"},
      {{"set", "--list", "news", "POP Port", "65536"}, 1, "\"POP Port\" is 65536, not a port from 1 to 65535"},
      {{"set", "SMTP Port", "1", "2"}, 2, "\"SMTP Port\" takes one VALUE"},
      {{"set", "SMTP Port"}, 2, "Too few arguments for set"},
      {{"set", "No such", "x"}, 1,
       "There is no value named \"No such\" in the settings; nothing was changed. Run \"TarqQuorinCmd show\" for "
       "the names."},
      {{"set", "--list", "news", "SMTP Port", "25"}, 1,
       "There is no value named \"SMTP Port\" in the list \"news\"; nothing was changed. Run \"TarqQuorinCmd show "
       "news\" for the names."},
      {{"set", "Lists", "a,b"}, 1, "\"Lists\" is changed by add-list and delete-list; nothing was changed"},
      {{"set", "banned addresses", "x"}, 1, "\"Banned addresses\" is changed by ban and unban; nothing was changed"},
      {{"set", "--list", "news", "members", "C:\\x.txt"}, 1,
       "\"Members\" names the member file, which the tool and the window name themselves; nothing was changed"},
      {{"set", "--list", "nosuch", "From", "x"}, 1, "There is no list named \"nosuch\""},
      // The window's OK checks, with their messages.
      {{"set", "Administrators mail", "  "}, 1, "You must enter an administrator address"},
      {{"set", "Trash address", ""}, 1, "Enter a trash address. You can enter a non-existing one"},
      {{"set", "SMTP Host", " \t "}, 1, "Please, enter a SMTP host name"},
      {{"set", "Archive letters", "yes"}, 1, "Cannot create the archive path"},
  };
  for (const RefusedCase& c : cases) ExpectRefused(c.arguments, c.exitCode, c.error);
  // Refusing is not enough if a folder is left behind, so the archive path is looked for after all
  // the cases.
  EXPECT_FALSE(tarq::DirectoryExists(settings.archivePath));
}

TEST_F(ConfigToolTest, ValuesOfIncompleteSettingsAreFilledInOneByOneWithAWarning) {
  // A value that already holds what is given changes nothing, not even the keys.
  EXPECT_EQ(RunOk({"set", "SMTP Port", "25"}).out, "\"SMTP Port\" already holds that value; nothing changed.\r\n");
  // Nothing is stored yet, so the 25 given is compared with the default that show prints. It is
  // equal, and that must not lead to a write.
  EXPECT_FALSE(tarq::store::KeyExists(ProductKeyPath()));

  struct Step {
    Lines arguments;
    std::string warning;  // what is still missing afterwards
  };
  // The warning names the first missing value in a fixed order: administrator, trash address, SMTP
  // host. Each step fills the one named before, so the steps depend on one another and cannot be
  // reordered. The last one leaves nothing to warn of.
  const Step steps[] = {
      {{"set", "SMTP Port", "2525"}, "You must enter an administrator address"},
      {{"set", "Administrators mail", "admin@example.org"}, "Enter a trash address. You can enter a non-existing one"},
      {{"set", "Trash address", "trash@example.org"}, "Please, enter a SMTP host name"},
      {{"set", "SMTP Host", "smtp.example.org"}, ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(QuoteAll(step.arguments));
    ClearChangeSignal();
    const ToolRun run = Run(step.arguments);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, step.warning.empty() ? ""
                                            : "TarqQuorinCmd: warning: the settings are not complete yet: " +
                                                  step.warning + "\r\n");
    // The port is a number and not text in the registry, so the loop leaves it out; it is checked
    // after the loop as an integer.
    if (step.arguments[1] != "SMTP Port") {
      EXPECT_EQ(StoredText(SettingsKeyPath(), step.arguments[1]), step.arguments[2]);
    }
    EXPECT_TRUE(ChangeSignalled());
  }
  // Only the values set are written: a value the configuration window (or another
  // run) wrote meanwhile is never written back from an old copy.
  EXPECT_EQ(StoredInteger(SettingsKeyPath(), "SMTP Port"), 2525);
  // These values have defaults that show prints, but no step set them. They must be absent and not
  // stored with their defaults, which would fix them in place.
  EXPECT_FALSE(ReadRaw(SettingsKeyPath(), "Interval"));
  EXPECT_FALSE(ReadRaw(SettingsKeyPath(), "SMTP Authentication"));
  EXPECT_FALSE(ReadRaw(SettingsKeyPath(), "Lists"));
  // Now complete, the settings may not lose a required value.
  ExpectRefused({"set", "Trash address", " "}, 1, "Enter a trash address. You can enter a non-existing one");
}

// ---- add-list and delete-list ----

TEST_F(ConfigToolTest, AddListStoresTheNewListAsTheWindowDoesWithItsMemberFile) {
  // The precondition makes the checks below mean something: with no folder beforehand, a member
  // file found afterwards shows that add-list made the folder too.
  ASSERT_FALSE(tarq::DirectoryExists(ListsDirectory()));
  const ToolRun add = RunOk({"add-list", "news"});
  const std::string file = ListsDirectory() + "news (0).txt";
  EXPECT_EQ(add.OutLines(), Lines{"Added the list \"news\"; its member file is " + file});
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Lists"), "news");
  const std::string key = ListKeyPath("news");
  // The comparison with empty text also fails when the value is missing. A new list has to store
  // even its empty values.
  EXPECT_EQ(StoredText(key, "From"), "");
  EXPECT_EQ(StoredInteger(key, "Autoregister"), 0);
  EXPECT_EQ(StoredInteger(key, "Reply to list"), 1);
  EXPECT_EQ(StoredInteger(key, "POP Port"), 110);
  // The flag is stored the other way round: 2 means no authentication, where a 0 would mean yes.
  EXPECT_EQ(StoredInteger(key, "POP Authentication"), 2);
  EXPECT_EQ(StoredText(key, "Members"), file);
  EXPECT_EQ(StoredText(key, "Join subject"), "You have been added to the list");
  EXPECT_EQ(StoredText(key, "Registration info"), kRegistrationLine);
  EXPECT_EQ(StoredText(key, "Signature"), "\" \",\"-- \",\"Have a nice day\"");
  EXPECT_EQ(StoredInteger(key, "Reply text down"), 0);
  // The member file has to exist at once with no bytes in it, not even a line end, which could be
  // counted as an empty member.
  EXPECT_EQ(FileBytes(file), "");
  EXPECT_TRUE(ChangeSignalled());
  // Only "Lists" of the settings is written.
  EXPECT_FALSE(ReadRaw(SettingsKeyPath(), "SMTP Port"));

  // A second list goes behind the first in "Lists", and that order is the one the lists command
  // prints.
  RunOk({"add-list", "sports"});
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Lists"), "news,sports");
}

// The member file outlives its list, so a list added again under the old name must not take over
// the old members. The number in the file name keeps them apart: "(0)" is still on the disk, so
// the new list gets "(1)".
TEST_F(ConfigToolTest, DeleteListKeepsTheMemberFileAndAListAddedAgainGetsTheNextFile) {
  RunOk({"add-list", "news"});
  RunOk({"add-list", "sports"});
  const std::string file = ListsDirectory() + "news (0).txt";
  tarq::store::WriteMembersFile(file, {"a@example.org"});
  ClearChangeSignal();
  // The list is found by "NEWS", but the answer names it as stored. The path has to be known
  // before the key is deleted, since "Members" in that key is where it stands.
  const ToolRun removed = RunOk({"delete-list", "NEWS"});
  EXPECT_EQ(removed.OutLines(), Lines{"Deleted the list \"news\". Its member file stays: " + file});
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Lists"), "sports");
  EXPECT_FALSE(tarq::store::KeyExists(ListKeyPath("news")));
  EXPECT_TRUE(tarq::store::KeyExists(ListKeyPath("sports")));
  EXPECT_EQ(FileBytes(file), "a@example.org\r\n");
  EXPECT_TRUE(ChangeSignalled());

  RunOk({"add-list", "news"});
  EXPECT_EQ(StoredText(ListKeyPath("news"), "Members"), ListsDirectory() + "news (1).txt");
  // Added again, "news" goes to the end and does not get its former place before "sports".
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Lists"), "sports,news");
  EXPECT_EQ(FileBytes(file), "a@example.org\r\n");

  // A name in "Lists" without a key of its own leaves "Lists" all the same.
  WriteRaw(SettingsKeyPath(), "Lists", REG_SZ, SzData("sports,news,ghost"));
  ClearChangeSignal();
  // Without a key there is no "Members" value to name a file from, so the sentence about the
  // member file is left out.
  EXPECT_EQ(RunOk({"delete-list", "ghost"}).OutLines(), Lines{"Deleted the list \"ghost\"."});
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Lists"), "sports,news");
  EXPECT_TRUE(ChangeSignalled());
  // The deletion above took the name out of "Lists", so a second attempt finds nothing and is an
  // error, unlike unban of an address that is not banned.
  ExpectRefused({"delete-list", "ghost"}, 1, "There is no list named \"ghost\"");
}

TEST_F(ConfigToolTest, AddListRefusesNamesByTheWindowsRulesAndChangesNothing) {
  RunOk({"add-list", "news"});
  const std::string notStorable = tarq::store::kListNameNotStorable;
  // A name of blanks only is called empty; a blank before or within other characters gets the
  // message about spaces. The last three cannot serve as both a registry key and a file name: a
  // backslash separates the parts of a path, a colon is not allowed in a Windows file name, and
  // "con" is the name of a device. "NEWS" collides with "news" because case is ignored.
  const std::pair<std::string, std::string> cases[] = {
      {"", "The list name cannot be empty"},
      {"   ", "The list name cannot be empty"},
      {" sports", "Please, do not use spaces in the list name"},
      {"my list", "Please, do not use spaces in the list name"},
      {"NEWS", "This name already exists. The list name must be unique"},
      {"news\\sub", notStorable},
      {"a:b", notStorable},
      {"con", notStorable},
  };
  for (const auto& [name, message] : cases) ExpectRefused({"add-list", name}, 1, message);
  // Too long for its member file "<name> (0).txt" in the tool's Lists folder.
  const int longest = tarq::store::kMaxPathLength - static_cast<int>(ListsDirectory().size()) - 8;
  // One character over the limit is the shortest name that has to be refused. The parentheses of
  // the string constructor matter: in braces, the count and 'n' would be taken as two characters.
  ExpectRefused({"add-list", std::string(static_cast<std::size_t>(longest) + 1, 'n')}, 1,
                "Please, use no more than " + std::to_string(longest) + " characters in the list name");
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Lists"), "news");
}

// Adding a list touches the list's key, "Lists" and the member file. When the file fails, the
// other two must look as if the command had never run, since a name in "Lists" without its key
// makes other commands fail.
TEST_F(ConfigToolTest, AnAddedListThatCannotBeWrittenWholeIsNotLeftHalfMade) {
  // The first list brings the Lists folder into being. CreateDirectoryA makes only the last folder
  // of a path, so the blocking folder below could not be created without it.
  RunOk({"add-list", "news"});
  // A folder where the new member file should go: the file cannot be created.
  ASSERT_TRUE(CreateDirectoryA((ListsDirectory() + "late (0).txt").c_str(), nullptr));
  ClearChangeSignal();
  const auto before = ProductTree();
  const ToolRun add = Run({"add-list", "late"});
  EXPECT_EQ(add.exitCode, 1);
  // The error has to name the path that failed. It also shows that the folder in the way is met as
  // a failure and not passed over by taking the next number.
  EXPECT_NE(add.err.find(ListsDirectory() + "late (0).txt"), std::string::npos) << add.err;
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Lists"), "news");
  EXPECT_FALSE(tarq::store::KeyExists(ListKeyPath("late")));
  // The whole tree is compared, as leftovers could lie elsewhere than in the two places checked
  // above. The signal was cleared before the snapshot, so it cannot be the cause of a difference.
  EXPECT_EQ(ProductTree(), before);
  EXPECT_FALSE(ChangeSignalled());
}

// ---- ban and unban ----

TEST_F(ConfigToolTest, BanAndUnbanChangeOnlyTheBannedAddresses) {
  // No settings are written first: ban has to work on an empty registry, where the required values
  // are missing.
  ClearChangeSignal();
  EXPECT_EQ(RunOk({"ban", "spam.example"}).OutLines(), Lines{"Banned \"spam.example\"."});
  EXPECT_EQ(ReadRaw(SettingsKeyPath(), "Banned addresses"), (RawValue{REG_SZ, SzData("spam.example")}));
  EXPECT_TRUE(ChangeSignalled());
  EXPECT_FALSE(ReadRaw(SettingsKeyPath(), "Log"));  // the other settings stay as stored

  RunOk({"ban", "two words@example.org"});
  // The stored form is comma text, so the entry with a blank is put in quotes while the plain one
  // is not.
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Banned addresses"), "spam.example,\"two words@example.org\"");

  // Already there, ignoring letter case and blanks around it: nothing changes.
  ClearChangeSignal();
  // The answer names the entry as it is stored, not as typed, so the user sees which one matched.
  // The blanks around the argument are gone too.
  EXPECT_EQ(RunOk({"ban", " SPAM.example "}).OutLines(),
            Lines{"\"spam.example\" is already banned; nothing changed."});
  EXPECT_FALSE(ChangeSignalled());

  // unban is the other way round and repeats the argument's spelling, since several stored
  // spellings may go at once.
  EXPECT_EQ(RunOk({"unban", "Spam.Example"}).OutLines(), Lines{"Unbanned \"Spam.Example\"."});
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Banned addresses"), "\"two words@example.org\"");
  EXPECT_TRUE(ChangeSignalled());

  // Letter case folds as the code page folds it, as for members: "\xC9" and "\xE9"
  // are E acute and e acute.
  RunOk({"ban", "\xC9mile@x.org"});
  // Here the stored entry starts with the capital letter and the argument with the small one. The
  // message of ban shows the stored "\xC9", that of unban below the given "\xE9".
  EXPECT_EQ(RunOk({"ban", "\xE9MILE@x.org"}).OutLines(), Lines{"\"\xC9mile@x.org\" is already banned; nothing changed."});
  EXPECT_EQ(RunOk({"unban", "\xE9mile@X.org"}).OutLines(), Lines{"Unbanned \"\xE9mile@X.org\"."});
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Banned addresses"), "\"two words@example.org\"");

  // Every copy goes.
  WriteRaw(SettingsKeyPath(), "Banned addresses", REG_SZ, SzData("a@x,b@x,A@X,\" a@x\""));
  // Of the four entries "a@x", "A@X" and " a@x" are the same address when case and blanks are
  // ignored, so three go and "b@x" stays. The count is printed only when there was more than one.
  EXPECT_EQ(RunOk({"unban", "a@x"}).OutLines(), Lines{"Unbanned \"a@x\" (3 entries)."});
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Banned addresses"), "b@x");

  // Not banned is what unban asks for: exit 0, as ban of a banned address.
  ClearChangeSignal();
  const auto before = ProductTree();
  EXPECT_EQ(RunOk({"unban", "nobody@x"}).OutLines(), Lines{"\"nobody@x\" is not banned; nothing changed."});
  EXPECT_EQ(ProductTree(), before);
  EXPECT_FALSE(ChangeSignalled());
  // An empty address is refused before anything is looked up. Here the exit code is 1, though find
  // and replace-everywhere answer an empty argument with 2.
  ExpectRefused({"ban", " "}, 1, "The address to ban cannot be empty");
  ExpectRefused({"unban", ""}, 1, "The address to unban cannot be empty");
}

}  // namespace
