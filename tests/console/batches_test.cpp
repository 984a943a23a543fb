// The batch commands of the real program under Wine, on the real registry and real
// files: remove-everywhere --file, replace-everywhere --map and --domain, add-list
// --like, set --all-lists, one list's export and import, and import --dry-run. What
// they print and change, and that a batch that cannot be done whole changes nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/history_report.h"
#include "store/mailing_list.h"
#include "store/member_file.h"
#include "store/password_value.h"
#include "store/records.h"
#include "store/settings_file.h"
#include "tests/console/members_fixture.h"
#include "tests/support/stored_passwords.h"
#include "tests/support/temp_folder.h"

namespace {

using Json = nlohmann::ordered_json;
using tarq::store::ListKeyPath;
using tarq::store::SettingsKeyPath;
using tarq::test::ChangeSignalled;
using tarq::test::ClearChangeSignal;
using tarq::test::KeyValues;
using tarq::test::ProductTree;
using tarq::test::ReadRaw;
using tarq::test::StoredText;
using tarq::test::SzData;
using tarq::test::TempFolder;
using tarq::test::ToolRun;
using tarq::test::WriteRaw;
using Lines = std::vector<std::string>;

// Builds on the members fixture, adding a snapshot to compare before and after a command and a
// standard set of three lists.
class BatchesTest : public tarq::test::MembersTest {
 protected:
  // The lists and their member files, to tell that nothing of them changed.
  struct Lists {
    // The product's registry keys and values, so a changed value, a new key or a missing key all
    // make two snapshots differ.
    std::optional<std::vector<tarq::store::RegistrySection>> tree;
    // Raw bytes rather than parsed members, in the order of listNames, so that even a rewrite that
    // changes only line ends shows up.
    std::vector<std::string> memberFiles;
    bool operator==(const Lists&) const = default;
  };
  // Member files are read for the names in listNames, so a test that sets up lists by hand has to
  // fill listNames before it relies on this.
  Lists Now() const {
    Lists now{ProductTree(), {}};
    for (const std::string& name : listNames) now.memberFiles.push_back(MemberBytes(name));
    return now;
  }

  // news, sport and quiet with members, over complete settings.
  void ThreeLists() {
    // Clears what an earlier call left, so that a test can call this once for each case in a loop
    // and start from the same state.
    StartAgain();
    WriteCompleteSettings();
    MakeList("news", "ann@x.org\r\n Bob@X.org\r\ncarl@x.org\r\nann@x.org\r\n");
    MakeList("sport", "BOB@x.org\r\ndora@x.org\r\n");
    // Line ends of LF only: a rewrite would turn them into CR LF.
    MakeList("quiet", "erin@x.org\n");
  }
};

// Runs the same file three ways: as a dry run with text, as a dry run with JSON, and for real. The
// counts must agree, and only the last run may change anything.
TEST_F(BatchesTest, RemoveEverywhereFileTakesEachAddressFromEveryListAndNamesThoseOnNoList) {
  ThreeLists();
  const Lists before = Now();
  // Letter case, repeats, blanks and an address on no list.
  const std::string leavers = "bob@x.org\r\nANN@x.org\r\n\r\n  bob@X.ORG \r\nzed@x.org\r\n";

  const ToolRun dryRun = RunOk({"remove-everywhere", "--file", InputFile(leavers), "--dry-run"});
  EXPECT_EQ(dryRun.OutLines(), (Lines{"news: 3 to remove", "sport: 1 to remove", "quiet: 0 to remove",
                                      "\"zed@x.org\" is on no list.",
                                      "Would remove 4 entries from 2 of 3 lists: 2 of 3 addresses are on a list."}));
  // "-" stands for standard input, which gets the same text as the file before.
  const ToolRun json = RunOk({"remove-everywhere", "--file", "-", "--dry-run", "--json"}, leavers);
  EXPECT_EQ(json.out,
            "{\"dryRun\":true,\"lists\":[{\"list\":\"news\",\"removed\":3},{\"list\":\"sport\",\"removed\":1},"
            "{\"list\":\"quiet\",\"removed\":0}],\"entries\":4,\"listsChanged\":2,\"addresses\":3,"
            "\"notOnAnyList\":[\"zed@x.org\"]}\r\n");
  // Checked after both dry runs and before the real one, which would hide a change they had made.
  EXPECT_EQ(Now(), before);
  EXPECT_FALSE(ChangeSignalled());

  const ToolRun run = RunOk({"remove-everywhere", "--file", InputFile(leavers)});
  EXPECT_EQ(run.OutLines(), (Lines{"news: 3 removed", "sport: 1 removed", "quiet: 0 removed", "\"zed@x.org\" is on no list.",
                                   "Removed 4 entries from 2 of 3 lists: 2 of 3 addresses were on a list."}));
  EXPECT_EQ(MemberBytes("news"), "carl@x.org\r\n");
  EXPECT_EQ(MemberBytes("sport"), "dora@x.org\r\n");
  // Still a bare LF, which shows that a list losing nothing does not have its file written again.
  EXPECT_EQ(MemberBytes("quiet"), "erin@x.org\n");
  EXPECT_TRUE(ChangeSignalled());
}

TEST_F(BatchesTest, ReplaceEverywhereMapChangesEachPairInItsOrderAndDomainMovesOneDomainOnly) {
  ThreeLists();
  // A spreadsheet's two columns, saved as CSV by one tool and as text by another.
  const std::string map = "ann@x.org,ann@y.org\r\nbob@x.org\tdora@x.org\r\nq@x.org  q@y.org\r\n";
  const ToolRun run = RunOk({"replace-everywhere", "--map", InputFile(map)});
  EXPECT_EQ(run.OutLines(),
            (Lines{"news: 2 replaced, 1 removed", "sport: 0 replaced, 1 removed", "quiet: 0 replaced, 0 removed",
                   "\"q@x.org\" is on no list.", "Replaced 2 of 3 addresses on 2 of 3 lists: 2 entries replaced, 2 removed."}));
  EXPECT_EQ(MemberBytes("news"), "ann@y.org\r\ndora@x.org\r\ncarl@x.org\r\n");
  EXPECT_EQ(MemberBytes("sport"), "dora@x.org\r\n");
  EXPECT_EQ(MemberBytes("quiet"), "erin@x.org\n");

  // The domain half starts with an empty configuration, so the counts below are over two lists,
  // not three.
  StartAgain();
  MakeList("news", "Ann@Old.Example\r\nbob@sub.old.example\r\nann@new.example\r\ncarl@OLD.example\r\n");
  MakeList("sport", "dora@old.example.net\r\n");
  EXPECT_EQ(RunOk({"replace-everywhere", "--domain", "old.example", "new.example", "--json"}).out,
            "{\"dryRun\":false,\"lists\":[{\"list\":\"news\",\"replaced\":1,\"removed\":1},"
            "{\"list\":\"sport\",\"replaced\":0,\"removed\":0}],\"replaced\":1,\"removed\":1,\"listsChanged\":1}\r\n");
  EXPECT_EQ(MemberBytes("news"), "bob@sub.old.example\r\nann@new.example\r\ncarl@new.example\r\n");
  EXPECT_EQ(MemberBytes("sport"), "dora@old.example.net\r\n");
  // The earlier run left bob at the subdomain. Named in full, and in another letter case, the
  // subdomain is now moved too.
  EXPECT_EQ(RunOk({"replace-everywhere", "--domain", "SUB.old.example", "new.example"}).OutLines().back(),
            "Replaced the domain \"SUB.old.example\" by \"new.example\" on 1 of 2 lists: 1 entry replaced, 0 removed.");
  EXPECT_EQ(MemberBytes("news"), "bob@new.example\r\nann@new.example\r\ncarl@new.example\r\n");
}

// Each case damages the setup or gives a bad command line, then expects the exact error and a
// snapshot equal to the one taken just before.
TEST_F(BatchesTest, ABatchThatCannotBeDoneWholeIsRefusedWithNothingChanged) {
  struct Case {
    const char* what;
    std::function<void()> configure;  // after the three lists
    Lines arguments;
    // 2 for a command line that is wrong in itself, such as two options that exclude each other; 1
    // when the arguments read well but the files, lists or values they meet stand in the way.
    int exitCode;
    std::string error;
  };
  const auto none = [] {};
  // Held in a variable because the first case's lambda captures it by reference and runs only
  // later, in the loop.
  const std::string sportFile = MemberFile("sport");
  // Written once, before the loop, and used by cases that run after StartAgain, so these input
  // files have to outlast it. Two are needed side by side, hence a name for each.
  const std::string chained = InputFile("ann@x.org bob@x.org\r\nbob@x.org c@x.org\r\nANN@x.org d@x.org\r\n", "map.txt");
  const std::string leavers = InputFile("bob@x.org\r\n", "leavers.txt");
  // The file with a NUL byte is built with an explicit length, as the text would otherwise end at
  // that byte. The list "ghost" comes after three lists that would take the value: nothing changed
  // there shows that every list is checked before the first is written.
  const Case cases[] = {
      {"a member file not read whole",
       [&] { tarq::test::WriteFileBytes(sportFile, std::string("bob@x.org\r\n\0\r\n", 13)); },
       {"remove-everywhere", "--file", leavers}, 1,
       "The member file \"" + sportFile + "\" of the list \"sport\" holds a NUL byte on line 2: it is read only up to "
       "there, and a save would lose the members after it. Nothing was changed; repair the file first"},
      {"an address and a file", none, {"remove-everywhere", "ann@x.org", "--file", leavers}, 2,
       "Give either ADDRESS or --file, not both"},
      {"a map with a chain and a repeat", none, {"replace-everywhere", "--map", chained}, 1,
       "The file \"" + chained + "\" has lines that cannot be taken: line 1 gives the new address \"bob@x.org\", the old "
       "address of line 2: give each old address the address it is to end as; line 3 names the old address "
       "\"ANN@x.org\" of line 1 again; nothing was changed"},
      {"a map and a domain", none, {"replace-everywhere", "--map", "-", "--domain"}, 2,
       "Give either --map or --domain, not both"},
      {"an address for a domain", none, {"replace-everywhere", "--domain", "a@x.org", "y.org"}, 2,
       "The old domain \"a@x.org\" is no domain: give it without \"@\", blanks or commas, e.g. example.org"},
      {"a value one list refuses", none, {"set", "--all-lists", "POP Port", "99999"}, 1,
       "The list \"news\" refuses the value: \"POP Port\" is 99999, not a port from 1 to 65535; nothing was changed"},
      {"a list without a key, after those that would change", [&] { NameListWithoutKey("ghost"); },
       {"set", "--all-lists", "POP Host", "pop2.example.org"}, 1,
       "The list \"ghost\" refuses the value: The list \"ghost\" has no key in the registry; nothing was changed"},
      {"the member file's path", none, {"set", "--all-lists", "members", "x"}, 1,
       "\"Members\" names the member file, which the tool and the window name themselves; nothing was changed"},
      {"one list and every list", none, {"set", "--list", "news", "--all-lists", "From", "x"}, 2,
       "Give either --list or --all-lists, not both"},
      {"passwords without a list to copy", none, {"add-list", "copy", "--with-passwords"}, 2,
       "--with-passwords is given with --like only"},
      {"a list to copy that is not there", none, {"add-list", "copy", "--like", "nosuch"}, 1,
       "There is no list named \"nosuch\""},
      {"a new name that is taken", none, {"add-list", "NEWS", "--like", "sport"}, 1,
       "This name already exists. The list name must be unique"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ThreeLists();
    c.configure();
    // Taken after configure, so the damage a case does on purpose is part of the state that must
    // stay.
    const Lists before = Now();
    ExpectRefused(c.arguments, c.exitCode, c.error);
    EXPECT_EQ(Now(), before);
  }
}

// The source list is written straight through the store and the registry, not through the tool, so
// that it can hold forms the tool would not produce. The copy must match it value by value in type
// and bytes.
TEST_F(BatchesTest, AListLikeAnotherTakesEveryValueAsStoredAndItsPasswordsOnlyWhenAsked) {
  WriteCompleteSettings();
  tarq::store::MailingList values;
  values.from = "news@example.org";
  values.autoregister = true;
  values.replyToList = false;
  values.popHost = "pop.example.org";
  values.popPort = "995";
  values.popMd5 = true;
  values.popId = "newsbox";
  values.joinSubject = "Welcome";
  values.registrationInfo = {"line one", "line two"};
  values.replyTextDown = true;
  // The fixture's own list of names has to agree with what is stored, because its helpers work
  // from it.
  listNames = {"news"};
  tarq::store::SaveListNames(listNames, tarq::store::SavePolicy::StepOfAChange);
  // Set before SaveList, so that the stored list points at the file written just below.
  values.membersFile = MemberFile("news");
  tarq::store::SaveList("news", values, ListsDirectory(), tarq::store::SavePolicy::StepOfAChange);
  // A member for the source only: the copies must start with an empty member file, and this one
  // must stay as it is.
  tarq::test::WriteFileBytes(MemberFile("news"), "ann@x.org\r\n");
  // Values the store would not write so: a REG_EXPAND_SZ, and comma text by hand.
  WriteRaw(ListKeyPath("news"), "Join message", REG_EXPAND_SZ, SzData("Hello %USERNAME%"));
  // Quotes, doubled blanks and an empty item: a copy made by reading the lines and writing them
  // out again could come out in other bytes, while a copy of the stored value cannot.
  WriteRaw(ListKeyPath("news"), "Signature", REG_SZ, SzData("a,\"b  c\",,d"));
  // Gives each run a new list name. The names at the end, copy1 to copy10, show that ten runs were
  // made: every stored password form twice, without and with passwords.
  int copy = 0;
  for (const auto& password : tarq::test::StoredPasswordCases()) {
    for (const bool withPasswords : {false, true}) {
      SCOPED_TRACE(std::string(password.what) + (withPasswords ? ", with passwords" : ""));
      WriteRaw(ListKeyPath("news"), "POP Password", REG_SZ, password.data);
      // Read after the password is put in, since every copied value is compared with this, and it
      // also shows afterwards that the source did not change.
      const auto newsKey = KeyValues(ListKeyPath("news"));
      const std::string name = "copy" + std::to_string(++copy);
      // The source is named in capitals, yet the output has to show the name as stored, "news".
      Lines arguments{"add-list", name, "--like", "NEWS"};
      if (withPasswords) arguments.push_back("--with-passwords");
      const ToolRun run = RunOk(arguments);
      EXPECT_EQ(run.OutLines(), Lines{"Added the list \"" + name + "\" like \"news\" (its passwords " +
                                      (withPasswords ? "copied" : "empty") + "); its member file is " +
                                      MemberFile(name)});
      for (const auto& value : newsKey) {
        const auto copied = ReadRaw(ListKeyPath(name), value.name);
        // Stops the test here, as the checks below read through the value and need it to be there.
        ASSERT_TRUE(copied) << value.name;
        if (value.name == "Members") {
          // The one value that must differ in every run: two lists sharing a member file would
          // change each other's members.
          EXPECT_EQ(copied->data, SzData(MemberFile(name)));
        } else if (value.name == "POP Password" && !withPasswords) {
          // Judged by the password it yields, not by its stored text, since only an empty password
          // matters here.
          EXPECT_EQ(tarq::store::DecipherPassword(StoredText(ListKeyPath(name), value.name).value_or("?")), "");
        } else {
          // The type is compared as well as the data; otherwise a REG_EXPAND_SZ copied as REG_SZ
          // with the same text would pass.
          EXPECT_EQ(copied->type, value.type) << value.name;
          EXPECT_EQ(copied->data, value.data) << value.name;
        }
      }
      // The loop above goes through the source's values only, so an extra value in the copy would
      // show up just here.
      EXPECT_EQ(KeyValues(ListKeyPath(name)).size(), newsKey.size());
      EXPECT_EQ(MemberBytes(name), "");
      EXPECT_EQ(KeyValues(ListKeyPath("news")), newsKey);
      EXPECT_EQ(MemberBytes("news"), "ann@x.org\r\n");
    }
  }
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Lists"), "news,copy1,copy2,copy3,copy4,copy5,copy6,copy7,copy8,copy9,copy10");
}

TEST_F(BatchesTest, SetAllListsWritesTheOneValueOfEveryListThatDoesNotHoldItYet) {
  ThreeLists();
  // Gives one list the value beforehand, so that the run over all lists meets both kinds: two to
  // change and one to leave.
  RunOk({"set", "--list", "quiet", "POP Host", "pop2.example.org"});
  const auto sportBefore = KeyValues(ListKeyPath("sport"));
  // The set command just above is a change too; without this, the signal expected below could be
  // its signal and prove nothing.
  ClearChangeSignal();
  // The value name is given in small letters, but the output and the registry use its proper
  // spelling, "POP Host".
  const ToolRun run = RunOk({"set", "--all-lists", "pop host", "pop2.example.org"});
  EXPECT_EQ(run.OutLines(), (Lines{"news: set", "sport: set", "quiet: already holds that value",
                                   "Set \"POP Host\" to pop2.example.org on 2 of 3 lists."}));
  EXPECT_TRUE(ChangeSignalled());
  for (const char* list : {"news", "sport", "quiet"})
    EXPECT_EQ(StoredText(ListKeyPath(list), "POP Host"), "pop2.example.org") << list;
  // Only that value.
  const auto othersOf = [](std::vector<tarq::store::RegistryValue> values) {
    std::erase_if(values, [](const auto& value) { return value.name == "POP Host"; });
    return values;
  };
  // Apart from the value that was set, sport's key must be as it was, value for value.
  EXPECT_EQ(othersOf(KeyValues(ListKeyPath("sport"))), othersOf(sportBefore));
  EXPECT_EQ(MemberBytes("quiet"), "erin@x.org\n");

  // The JSON names the value and the lists but does not repeat the new password.
  EXPECT_EQ(RunOk({"set", "--all-lists", "POP Password", "n3w", "--json"}).out,
            "{\"value\":\"POP Password\",\"lists\":[{\"list\":\"news\",\"changed\":true},{\"list\":\"sport\",\"changed\":true},"
            "{\"list\":\"quiet\",\"changed\":true}],\"listsChanged\":3}\r\n");
  for (const char* list : {"news", "sport", "quiet"})
    EXPECT_EQ(tarq::store::DecipherPassword(StoredText(ListKeyPath(list), "POP Password").value_or("")), "n3w") << list;
}

// ---- One list's export and import ----

class ListTransferTest : public BatchesTest {
 protected:
  // Two subfolders of one temporary folder, since the export of one list and that of the whole
  // configuration refuse to share a folder.
  std::string Export() const { return exportRoot.Path() + "\\news"; }
  std::string WholeExport() const { return exportRoot.Path() + "\\all"; }

  // Another install: the tool in a folder of its own, with its own Lists folder.
  ToolRun RunThere(const Lines& arguments) const {
    // Runs the copy of the tool, whose folder decides where its Lists folder is. The registry is
    // the same one for both copies, so a test has to call StartAgain before it can treat this as
    // an install with settings of its own.
    ToolRun run = tarq::test::RunProgram(there.Path() + "\\TarqQuorinCmd.exe", arguments);
    EXPECT_EQ(run.exitCode, 0) << QuoteAll(arguments) << "\n" << run.err;
    return run;
  }
  std::string ListsThere() const { return there.Path() + "\\Lists\\"; }

  // The base SetUp runs first, as the copy is made from the program it provides. A failed copy
  // ends the test before its body, which would otherwise run a tool that is not there.
  void SetUp() override {
    BatchesTest::SetUp();
    ASSERT_TRUE(CopyFileA(program.c_str(), (there.Path() + "\\TarqQuorinCmd.exe").c_str(), FALSE));
  }

  TempFolder exportRoot;
  TempFolder there;
};

// Exports one list and the whole configuration, starts a second install, and imports single lists
// from both exports: under the list's own name, under new names, and over a list already there.
// Last come the mismatches that must be refused.
TEST_F(ListTransferTest, OneListMovesToAnotherInstallAndUnderANewNameLeavingEverythingElseThere) {
  ThreeLists();
  RunOk({"set", "--list", "news", "POP Password", "s3cret"});
  // A value the tool's own settings do not include, with a NUL byte and a byte above 0x7F, to show
  // that the export carries whatever the key holds. The length 3 keeps the leading NUL from ending
  // the string.
  WriteRaw(ListKeyPath("news"), "Extra binary", REG_BINARY, std::string("\x00\x01\xff", 3));
  // The members and the key are kept here because StartAgain below removes the originals, and
  // every import is compared with them.
  const std::string newsMembers = MemberBytes("news");
  const auto newsKey = tarq::store::ReadKeyTree({"Lists", "news"});
  // Made while all three lists exist; sport is later taken out of this export on its own.
  RunOk({"export", WholeExport()});

  EXPECT_EQ(RunOk({"export", Export(), "--list", "NEWS"}).OutLines(),
            Lines{"Exported the list \"news\" and 1 member file to \"" + Export() + "\"."});
  const auto file = tarq::test::FileBytes(Export() + "\\Vardel Quorin.reg");
  ASSERT_TRUE(file);
  // The exported file is read back with the store's own reader and compared as keys and values, so
  // the layout of the text does not matter.
  const auto text = tarq::store::ReadSettingsText(tarq::store::SettingsFileRootKey(), *file, tarq::store::FoldedRegistryName);
  EXPECT_EQ(text.keys, *newsKey);
  ASSERT_TRUE(text.note);
  // The note lists the member files that belong to the export, so the import can find them beside
  // the settings file.
  EXPECT_EQ(text.note->memberFiles, Lines{"news (0).txt"});
  EXPECT_EQ(tarq::test::FileBytes(Export() + "\\news (0).txt"), newsMembers);

  // Another install with a configuration of its own.
  StartAgain();
  WriteCompleteSettings();
  RunThere({"add-list", "club"});
  RunThere({"add-members", "club", InputFile("zoe@x.org\r\n")});
  // The list club and the settings are recorded to show that importing one list touches neither.
  const auto clubKey = KeyValues(ListKeyPath("club"));
  auto settings = KeyValues(SettingsKeyPath());
  ClearChangeSignal();

  EXPECT_EQ(RunThere({"import", Export(), "--list", "news"}).OutLines(),
            (Lines{"Added the list \"news\" from \"" + Export() + "\".",
                   "The list \"news\" has its members in \"" + ListsThere() + "news (0).txt\"."}));
  EXPECT_TRUE(ChangeSignalled());
  // The same export a second time: a new name makes a second list with its own key and its own
  // member file.
  RunThere({"import", Export(), "--list", "news", "--as", "news2"});
  RunThere({"import", WholeExport(), "--list", "sport", "--as", "sport2"});
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Lists"), "club,news,news2,sport2");
  for (const char* name : {"news", "news2"}) {
    SCOPED_TRACE(name);
    auto imported = *tarq::store::ReadKeyTree({"Lists", name});
    auto expected = *newsKey;
    // The expected key is the exported one with its name swapped in every section. The list name
    // is the second part of the path, after "Lists", so subkeys are renamed along with the key
    // itself.
    for (auto& section : expected) section.path[1] = name;
    // Only the list's own key, the first section, holds the member file's path, which must now
    // lead into this install's Lists folder.
    for (auto& value : expected.front().values)
      if (value.name == "Members") value.data = SzData(ListsThere() + name + " (0).txt");
    EXPECT_EQ(imported, expected);
    EXPECT_EQ(tarq::test::FileBytes(ListsThere() + name + " (0).txt"), newsMembers);
  }
  EXPECT_EQ(tarq::test::FileBytes(ListsThere() + "sport2 (0).txt"), "BOB@x.org\r\ndora@x.org\r\n");
  EXPECT_EQ(KeyValues(ListKeyPath("club")), clubKey);
  // The names of the lists have rightly grown and were checked above, so they are taken out on
  // both sides before the rest is compared.
  std::erase_if(settings, [](const auto& value) { return value.name == "Lists"; });
  auto settingsNow = KeyValues(SettingsKeyPath());
  std::erase_if(settingsNow, [](const auto& value) { return value.name == "Lists"; });
  EXPECT_EQ(settingsNow, settings);

  // Imported again over the list of its name: its own member file takes the members.
  tarq::test::WriteFileBytes(ListsThere() + "news (0).txt", "other@x.org\r\n");
  EXPECT_EQ(RunThere({"import", Export(), "--list", "news"}).OutLines().front(),
            "Replaced the list \"news\" from \"" + Export() + "\".");
  EXPECT_EQ(tarq::test::FileBytes(ListsThere() + "news (0).txt"), newsMembers);
  // Importing over an existing list must not enter its name a second time.
  EXPECT_EQ(StoredText(SettingsKeyPath(), "Lists"), "club,news,news2,sport2");

  // Neither scope goes over the other.
  const auto refused = [&](const Lines& arguments, const std::string& error) {
    const ToolRun run = tarq::test::RunProgram(there.Path() + "\\TarqQuorinCmd.exe", arguments);
    EXPECT_EQ(run.exitCode, 1) << QuoteAll(arguments);
    EXPECT_EQ(run.ErrLines().empty() ? "" : run.ErrLines()[0], "TarqQuorinCmd: " + error);
  };
  const auto tree = ProductTree();
  // The four refusals cover a whole import from a one-list export, a whole export over one, a
  // one-list export over a whole one, and a list the folder does not hold.
  refused({"import", Export()}, "The folder \"" + Export() + "\" holds the export of the list \"news\" alone; import it "
                                "with --list news. Nothing was imported");
  refused({"export", Export()}, "The folder \"" + Export() + "\" holds the export of the list \"news\" alone; export the "
                                "configuration into another folder. Nothing was exported.");
  refused({"export", WholeExport(), "--list", "club"},
          "The folder \"" + WholeExport() + "\" holds the export of the whole configuration; export the list \"club\" "
          "into another folder. Nothing was exported.");
  refused({"import", Export(), "--list", "sport"},
          "The settings file in \"" + Export() + "\" holds no list named \"sport\"; it holds \"news\". Nothing was imported.");
  EXPECT_EQ(ProductTree(), tree);
  // One of the refused commands was an export into this very folder, so its settings file must
  // still have the same bytes.
  EXPECT_EQ(tarq::test::FileBytes(Export() + "\\Vardel Quorin.reg"), file);
}

// The dry run's JSON document against what the import then did: each value it named
// holds what it said, each key it named is there or gone, and each member file
// gained and lost what it said. Afterwards a dry run finds nothing to change.
class ImportDryRunTest : public ListTransferTest {
 protected:
  // Asks for the dry run as JSON, makes the import, then checks each promise against the registry
  // and the member files. The caller must leave something for the import to change.
  void ExpectDryRunToldTheImport(const Lines& import) {
    Lines dryRun = import;
    dryRun.push_back("--dry-run");
    Lines asJson = dryRun;
    asJson.push_back("--json");
    const Json told = Json::parse(RunOk(asJson).out);
    // With nothing told, the loops below would have nothing to check and the test would pass
    // without testing the import.
    ASSERT_FALSE(told["values"].empty() && told["keysAdded"].empty() && told["memberFiles"].empty());
    // Read before the import, because the files are replaced by it. Kept in the order of the told
    // files, so one index serves both below.
    std::vector<tarq::store::MemberList> before;
    for (const Json& file : told["memberFiles"])
      before.push_back(tarq::store::ReadMembersFile(file["path"].get<std::string>()));
    // The commands that prepared the test have signalled changes as well; only the import's own
    // signal may count.
    ClearChangeSignal();
    RunOk(import);
    EXPECT_TRUE(ChangeSignalled());

    const std::string root = tarq::store::SettingsFileRootKey();
    // The document names keys as the settings file does, so its root is cut off and the product's
    // key put in its place: the root followed by \Lists\news becomes ProductKeyPath() followed by
    // \Lists\news.
    const auto keyPath = [&](const std::string& full) {
      return tarq::store::ProductKeyPath() + full.substr(root.size());
    };
    for (const Json& value : told["values"]) {
      const std::string name = value["name"];
      SCOPED_TRACE(name);
      const auto raw = ReadRaw(keyPath(value["key"]), name);
      // null in the document means that the import takes the value away, so it must be gone from
      // the registry.
      if (value["imported"].is_null()) {
        EXPECT_FALSE(raw);
      } else {
        ASSERT_TRUE(raw);
        // The document holds values in the form shown to people, so the stored type and data are
        // brought into that form before they are compared.
        EXPECT_EQ(tarq::store::ValueForDisplay({name, raw->type, raw->data}), value["imported"].get<std::string>());
      }
    }
    for (const Json& key : told["keysAdded"]) EXPECT_TRUE(tarq::store::KeyExists(keyPath(key))) << key;
    for (const Json& key : told["keysRemoved"]) EXPECT_FALSE(tarq::store::KeyExists(keyPath(key))) << key;
    for (std::size_t i = 0; i < before.size(); ++i) {
      const Json& file = told["memberFiles"][i];
      // The members before the import take the place of today's list and those after it the place
      // of the recorded one. So onlyRecorded is what the import added and onlyToday what it
      // removed.
      const auto difference =
          tarq::store::DifferenceOfMembers(before[i], tarq::store::ReadMembersFile(file["path"].get<std::string>()));
      EXPECT_EQ(Json(difference.onlyRecorded), file["added"]) << file["path"];
      EXPECT_EQ(Json(difference.onlyToday), file["removed"]) << file["path"];
    }
    // The same dry run once more, without JSON. A single line saying that nothing would change
    // shows that the import left no difference behind.
    const Lines again = RunOk(dryRun).OutLines();
    // Has to stop the test on any other count, as the next line reads the first entry.
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(again[0].ends_with(" would change nothing: the configuration is as the folder holds it.")) << again[0];
  }
};

// Both exports are taken from one state, then the configuration is changed in several ways. The
// import of one list is checked first, and that of the whole folder after it, when news is already
// back as exported.
TEST_F(ImportDryRunTest, TheDryRunTellsTheChangeTheImportThenMakes) {
  ThreeLists();
  RunOk({"set", "--list", "news", "POP Host", "pop.example.org"});
  RunOk({"export", WholeExport()});
  RunOk({"export", Export(), "--list", "news"});
  // Everything changes since.
  RunOk({"set", "SMTP Host", "smtp.changed.example"});
  // A deleted list and a new one make the whole import add a key and remove a key, so both of
  // those lists in the document have something to check.
  RunOk({"delete-list", "sport"});
  RunOk({"add-list", "fresh"});
  RunOk({"add-members", "news", InputFile("new@x.org\r\n")});
  RunOk({"remove-members", "news", InputFile("carl@x.org\r\n")});
  RunOk({"set", "--list", "news", "POP Host", "pop.changed.example"});

  const std::string root = tarq::store::SettingsFileRootKey();
  // Only what belongs to news may appear. The SMTP Host, the deleted sport and the added fresh
  // differ from the whole export too, but are no part of this import.
  EXPECT_EQ(RunOk({"import", Export(), "--list", "news", "--dry-run"}).OutLines(),
            (Lines{"Importing the list \"news\" from \"" + Export() + "\" would change:",
                   "  \"POP Host\" of \"" + root + "\\Lists\\news\": \"pop.changed.example\" would become \"pop.example.org\"",
                   "  the member file \"" + MemberFile("news") + "\" would be replaced by the folder's copy",
                   "    - new@x.org", "    + carl@x.org"}));
  ExpectDryRunToldTheImport({"import", Export(), "--list", "news"});

  // Two more differences for the whole import: a member in a list that was untouched so far and a
  // changed setting. They join those still open, namely SMTP Host, sport and fresh.
  RunOk({"add-members", "quiet", InputFile("fred@x.org\r\n")});
  RunOk({"set", "SMTP Port", "2525"});
  ExpectDryRunToldTheImport({"import", WholeExport()});
}

}  // namespace
