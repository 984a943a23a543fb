// find and replace-everywhere of the real program under Wine, on the real registry
// and real member files: what they print and change, their exit codes, and that a
// list that cannot be read stops them with nothing printed or changed.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/console/members_fixture.h"
#include "tests/support/file_holder.h"
#include "tests/support/system_text.h"

namespace {

using tarq::test::ChangeSignalled;
using tarq::test::HeldFile;
using tarq::test::SystemText;
using tarq::test::ToolRun;
using Lines = std::vector<std::string>;
using SearchTest = tarq::test::MembersTest;

// ---- find ----

TEST_F(SearchTest, FindPrintsEachMatchingEntryWithItsListAndPosition) {
  // "\xC9" and "\xE9" are E acute and e acute in the ANSI code page. The lists stand
  // in "Lists" out of alphabetical order: the output follows "Lists".
  const std::string news = "ann@x.org\r\n\r\n  Bob@X.org \r\nann@y.org\r\n";
  const std::string sport = "bob@x.org\r\nBOB@x.org\r\n";
  // In a string literal a \x escape takes in every hex digit that follows it. The "m" ends it
  // here, but a name going on with a letter from a to f would be read as part of the byte.
  const std::string club = "\xC9mile@x.org\r\nann@x.org.uk\r\n";
  MakeList("news", news);
  MakeList("sport", sport);
  MakeListWithoutMemberFile("gone");
  MakeList("club", club);
  struct Case {
    std::string pattern;
    Lines out;
  };
  const Case cases[] = {
      {"bob@x.org", {"news\t3\t  Bob@X.org ", "sport\t1\tbob@x.org", "sport\t2\tBOB@x.org"}},
      {" \tBOB@x.ORG ", {"news\t3\t  Bob@X.org ", "sport\t1\tbob@x.org", "sport\t2\tBOB@x.org"}},
      {"ann@?.org", {"news\t1\tann@x.org", "news\t4\tann@y.org"}},
      {"ann@*", {"news\t1\tann@x.org", "news\t4\tann@y.org", "club\t2\tann@x.org.uk"}},
      {"\xE9MILE@*.ORG", {"club\t1\t\xC9mile@x.org"}},
      {"*", {"news\t1\tann@x.org", "news\t2\t", "news\t3\t  Bob@X.org ", "news\t4\tann@y.org", "sport\t1\tbob@x.org",
             "sport\t2\tBOB@x.org", "club\t1\t\xC9mile@x.org", "club\t2\tann@x.org.uk"}},
      {"nobody@x.org", {}},
      {"ann", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    const ToolRun run = Run({"find", c.pattern});
    // No match is exit code 1 with nothing on standard error. The list "gone", which has no member
    // file, counts as an empty list and not as a failure, so its presence changes no code.
    EXPECT_EQ(run.exitCode, c.out.empty() ? 1 : 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.OutLines(), c.out);
  }
  EXPECT_EQ(MemberBytes("news"), news);
  EXPECT_EQ(MemberBytes("gone"), "<no file>");
  EXPECT_FALSE(ChangeSignalled());
}

// Exit code 1 already means that nothing matched, so a search that could not be finished needs a
// code of its own. "news" is readable and holds the address in each case: empty output shows that
// its match is held back until the other lists have been read.
TEST_F(SearchTest, FindThatCannotSearchEveryListFailsWith2AndPrintsNothing) {
  struct Case {
    const char* what;
    // The callback runs inside the loop, after StartAgain, and not while the table is built. A
    // list made at table time would not belong to the case that names it.
    std::function<void()> configure;  // after "news", which holds the address
    std::vector<std::string> arguments;
    std::string error;  // the first line on standard error
    bool holdSport = false;
  };
  // The path is taken once, ahead of the loop, because the expected messages in the table contain
  // it. This relies on the path staying the same from one StartAgain to the next.
  const std::string sportFile = MemberFile("sport");
  const Case cases[] = {
      {"a list without a key", [&] { NameListWithoutKey("ghost"); }, {"find", "ann@x.org"},
       "The list \"ghost\" has no key in the registry"},
      {"a list without a key, in JSON", [&] { NameListWithoutKey("ghost"); }, {"find", "ann@x.org", "--json"},
       "The list \"ghost\" has no key in the registry"},
      {"a NUL byte", [&] { MakeList("sport", std::string("bob@x.org\r\nann@x.org") + '\0' + "\r\n"); },
       {"find", "ann@x.org"},
       "The member file \"" + sportFile +
           "\" of the list \"sport\" holds a NUL byte on line 2: it is read only up to there, and a save would lose "
           "the members after it. The list cannot be searched; repair the file first"},
      {"a member file held open", [&] { MakeList("sport", "bob@x.org\r\n"); }, {"find", "ann@x.org"},
       "Cannot open file \"" + sportFile + "\". " + SystemText(ERROR_SHARING_VIOLATION), true},
      {"no pattern", [] {}, {"find"}, "Too few arguments for find"},
      {"an empty pattern", [] {}, {"find", ""}, "The pattern is empty"},
      {"a blank pattern", [] {}, {"find", " \t", "--json"}, "The pattern is empty"},
      {"two patterns", [] {}, {"find", "ann@x.org", "bob@x.org"}, "Too many arguments for find"},
      {"an unknown option", [] {}, {"find", "ann@x.org", "--dry-run"}, "Unknown option \"--dry-run\" for find"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAgain();
    MakeList("news", "ann@x.org\r\n");
    c.configure();
    // The file is held for the length of the run only. It has to be let go before the next case
    // starts again, so the holder is an optional that is reset by hand and does not wait for the
    // end of the scope.
    std::optional<HeldFile> held;
    if (c.holdSport) held.emplace(sportFile, HeldFile::Mode::Exclusive);
    const ToolRun run = Run(c.arguments);
    held.reset();
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    // ErrLines()[0] on the next line needs at least one line. ASSERT leaves the test here when
    // there is none, where EXPECT would go on into an index out of range.
    ASSERT_FALSE(run.ErrLines().empty());
    EXPECT_EQ(run.ErrLines()[0], "TarqQuorinCmd: " + c.error);
    // Looking for the key of a list that is only named in "Lists" must not create that key, or the
    // next run would take the list for a real one.
    EXPECT_FALSE(tarq::store::KeyExists(tarq::store::ListKeyPath("ghost")));
  }
}

// ---- replace-everywhere ----

TEST_F(SearchTest, ReplaceEverywherePutsNewWhereOldStoodOnEachList) {
  // Each list shows one outcome. In "news" OLD is replaced in the middle. In "sport" the first of
  // two copies is replaced and the second, with blanks around it, is removed. In "club" NEW is
  // there already, in another letter case, so OLD is removed. That gives 1+1+0 = 2 replaced and
  // 0+1+1 = 2 removed on 3 of the 5 lists.
  const std::string news = "a@x.org\r\nold@x.org\r\nb@x.org\r\n";
  const std::string sport = "OLD@x.org\r\nc@x.org\r\n old@X.org\t\r\nd@x.org\r\n";
  const std::string club = "New@x.org\r\nold@x.org\r\n";
  // Line ends of LF only: a rewrite would turn them into CR LF.
  const std::string quiet = "c@x.org\n";
  MakeList("news", news);
  MakeList("sport", sport);
  MakeList("club", club);
  MakeList("quiet", quiet);
  MakeListWithoutMemberFile("gone");
  const auto expectUnchanged = [&] {
    EXPECT_EQ(MemberBytes("news"), news);
    EXPECT_EQ(MemberBytes("sport"), sport);
    EXPECT_EQ(MemberBytes("club"), club);
    EXPECT_EQ(MemberBytes("quiet"), quiet);
    EXPECT_EQ(MemberBytes("gone"), "<no file>");
    EXPECT_FALSE(ChangeSignalled());
  };

  const ToolRun dryRun = Run({"replace-everywhere", "old@x.org", "new@x.org", "--dry-run"});
  EXPECT_EQ(dryRun.exitCode, 0) << dryRun.err;
  EXPECT_EQ(dryRun.err, "");
  EXPECT_EQ(dryRun.OutLines(),
            (Lines{"news: 1 to replace, 0 to remove", "sport: 1 to replace, 1 to remove",
                   "club: 0 to replace, 1 to remove (\"new@x.org\" is already on it)", "quiet: 0 to replace, 0 to remove",
                   "gone: 0 to replace, 0 to remove",
                   "Would replace \"old@x.org\" by \"new@x.org\" on 3 of 5 lists: 2 entries to replace, 2 to remove."}));
  expectUnchanged();

  // The dry run left everything as it was, so this run starts from the same lists and has to reach
  // the same counts. Only the wording differs: "replaced" for "to replace", "was" for "is".
  const ToolRun run = Run({"replace-everywhere", "old@x.org", "new@x.org"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.OutLines(),
            (Lines{"news: 1 replaced, 0 removed", "sport: 1 replaced, 1 removed",
                   "club: 0 replaced, 1 removed (\"new@x.org\" was already on it)", "quiet: 0 replaced, 0 removed",
                   "gone: 0 replaced, 0 removed",
                   "Replaced \"old@x.org\" by \"new@x.org\" on 3 of 5 lists: 2 entries replaced, 2 removed."}));
  EXPECT_EQ(MemberBytes("news"), "a@x.org\r\nnew@x.org\r\nb@x.org\r\n");
  EXPECT_EQ(MemberBytes("sport"), "new@x.org\r\nc@x.org\r\nd@x.org\r\n");
  EXPECT_EQ(MemberBytes("club"), "New@x.org\r\n");
  EXPECT_EQ(MemberBytes("quiet"), quiet);
  EXPECT_EQ(MemberBytes("gone"), "<no file>");
  EXPECT_TRUE(ChangeSignalled());
}

TEST_F(SearchTest, ReplaceEverywhereComparesAsTheMemberCommandsDo) {
  struct Case {
    const char* what;
    std::string before;
    std::string oldAddress;
    std::string newAddress;
    std::string after;
    Lines out;
  };
  const Case cases[] = {
      {"a change of letter case only", "Ann@X.org\r\nb@x.org\r\nann@x.org\r\n", "ann@x.org", "ANN@x.org",
       "ANN@x.org\r\nb@x.org\r\n",
       {"news: 1 replaced, 1 removed",
        "Replaced \"ann@x.org\" by \"ANN@x.org\" on 1 of 1 list: 1 entry replaced, 1 removed."}},
      {"letters of the code page", "\xC9mile@x.org\r\nb@x.org\r\n", "\xE9MILE@X.ORG", "emile@x.org",
       "emile@x.org\r\nb@x.org\r\n",
       {"news: 1 replaced, 0 removed",
        "Replaced \"\xE9MILE@X.ORG\" by \"emile@x.org\" on 1 of 1 list: 1 entry replaced, 0 removed."}},
      {"blanks around the arguments", "old@x.org\r\n", " old@x.org\t", "  new@x.org ", "new@x.org\r\n",
       {"news: 1 replaced, 0 removed",
        "Replaced \"old@x.org\" by \"new@x.org\" on 1 of 1 list: 1 entry replaced, 0 removed."}},
      {"already written as NEW", "new@x.org\n", "NEW@x.org", "new@x.org", "new@x.org\n",
       {"news: 0 replaced, 0 removed",
        "Replaced \"NEW@x.org\" by \"new@x.org\" on 0 of 1 list: 0 entries replaced, 0 removed."}},
      {"OLD on no list", "a@x.org\n", "old@x.org", "new@x.org", "a@x.org\n",
       {"news: 0 replaced, 0 removed", "\"old@x.org\" is on no list; nothing was changed."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAgain();
    MakeList("news", c.before);
    const ToolRun run = Run({"replace-everywhere", c.oldAddress, c.newAddress});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.OutLines(), c.out);
    EXPECT_EQ(MemberBytes("news"), c.after);
    // The signal has to follow the bytes: it is expected exactly where the file differs
    // afterwards, so the two cases with equal before and after must give none.
    EXPECT_EQ(ChangeSignalled(), c.before != c.after);
  }
}

// Wrong arguments end with 2 and lists that cannot be used with 1. This differs from find, which
// gives 2 for both because its 1 means no match.
TEST_F(SearchTest, RefusedReplacementsChangeNothing) {
  struct Case {
    const char* what;
    std::function<void()> configure;  // after "news", which holds the old address
    std::vector<std::string> arguments;
    int exitCode;
    std::string error;  // the first line on standard error
    bool holdSport = false;
  };
  const std::string sportFile = MemberFile("sport");
  // The loop calls configure for each case. An empty std::function would throw
  // std::bad_function_call there, so cases without a setup of their own need this one that does
  // nothing.
  const auto none = [] {};
  const Case cases[] = {
      {"an empty NEW", none, {"replace-everywhere", "old@x.org", ""}, 2, "The new address is empty"},
      {"a blank NEW", none, {"replace-everywhere", "old@x.org", " \t"}, 2, "The new address is empty"},
      {"a blank OLD", none, {"replace-everywhere", " ", "new@x.org"}, 2, "The old address is empty"},
      {"a NEW of two lines", none, {"replace-everywhere", "old@x.org", "new@x.org\nevil@x.org"}, 2,
       "The new address holds a line break or a NUL byte: a member file holds one address a line"},
      {"a NEW with a CR", none, {"replace-everywhere", "old@x.org", "new@x.org\rx"}, 2,
       "The new address holds a line break or a NUL byte: a member file holds one address a line"},
      {"NEW the same as OLD", none, {"replace-everywhere", "old@x.org", " old@x.org"}, 2,
       "The old and the new address are the same"},
      {"one address only", none, {"replace-everywhere", "old@x.org"}, 2, "Give OLD and NEW, or --map with the addresses"},
      {"a list without a key", [&] { NameListWithoutKey("ghost"); }, {"replace-everywhere", "old@x.org", "new@x.org"},
       1, "The list \"ghost\" has no key in the registry"},
      {"a NUL byte", [&] { MakeList("sport", std::string("old@x.org\r\n") + '\0' + "\r\n"); },
       {"replace-everywhere", "old@x.org", "new@x.org"}, 1,
       "The member file \"" + sportFile +
           "\" of the list \"sport\" holds a NUL byte on line 2: it is read only up to there, and a save would lose "
           "the members after it. Nothing was changed; repair the file first"},
      {"a member file held open", [&] { MakeList("sport", "old@x.org\r\n"); },
       {"replace-everywhere", "old@x.org", "new@x.org"}, 1,
       "Cannot open file \"" + sportFile + "\". " + SystemText(ERROR_SHARING_VIOLATION), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAgain();
    MakeList("news", "old@x.org\r\n");
    c.configure();
    // Read after configure and before the hold, since an exclusive hold would keep the test itself
    // from reading the file. Cases that make no "sport" compare the answer for a missing file with
    // itself.
    const std::string sport = MemberBytes("sport");
    std::optional<HeldFile> held;
    if (c.holdSport) held.emplace(sportFile, HeldFile::Mode::Exclusive);
    const ToolRun run = Run(c.arguments);
    held.reset();
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, "");
    ASSERT_FALSE(run.ErrLines().empty());
    EXPECT_EQ(run.ErrLines()[0], "TarqQuorinCmd: " + c.error);
    // "news" was made first and holds OLD. If lists were written one after another as they are
    // read, it would already be changed when the trouble in a later list came up.
    EXPECT_EQ(MemberBytes("news"), "old@x.org\r\n");
    EXPECT_EQ(MemberBytes("sport"), sport);
    EXPECT_FALSE(tarq::store::KeyExists(tarq::store::ListKeyPath("ghost")));
    EXPECT_FALSE(ChangeSignalled());
  }
}

}  // namespace
