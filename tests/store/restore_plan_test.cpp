// What a restore takes back, without Windows: keys and values the change wrote, the
// names of "Lists", keys the change made or removed, and member files, each with and
// without a later change to the same thing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "store/restore_plan.h"

namespace {

using namespace tarq::store;
using Names = std::vector<std::string>;
using Tree = std::optional<std::vector<RegistrySection>>;

// No trailing backslash here: Goes and the keysBack check append "\\" and the relative key
// themselves, so adding one would make those comparisons fail.
constexpr char kRoot[] = "HKEY_LOCAL_MACHINE\\Software\\P";

// Folds a copy of the name, so spellings that differ in case compare equal. Plan hands it to
// PlanKeys, and the name sets carry it too. The lambda takes unsigned char because toupper has
// undefined behaviour for negative char values.
std::string Upper(std::string_view name) {
  std::string folded(name);
  std::transform(folded.begin(), folded.end(), folded.begin(), [](unsigned char c) { return std::toupper(c); });
  return folded;
}

// The data carries its terminating NUL, as registry text does. Text("POP Host", "") therefore
// holds one byte, not none, and the comparisons below include that byte.
RegistryValue Text(const std::string& name, const std::string& text) { return {name, kTypeText, text + '\0'}; }

RegistrySection Key(Names path, std::vector<RegistryValue> values = {}) { return {std::move(path), std::move(values)}; }

// Values that hold a comma-separated set of names are merged name by name instead of being
// compared as one text. The {"Lists"} path ties a name to its key, so "news" belongs to
// Lists\news; this lets the plan hold a name back when its key has to stay.
const std::vector<NameSetValue> kNameSets = {{{"Settings"}, "Lists", {"Lists"}, Upper},
                                             {{"Settings"}, "Banned addresses", {}, Upper}};

// The true says that a record of how the change left things exists, which taking back needs.
// AsRecordedBringsBackTheWholeRecordedState calls PlanKeys directly to pass false. "IPC" names the
// change signal that the plan has to ignore.
KeysPlan Plan(const std::vector<KeyStates>& keys, RestoreOptions options = {}) {
  return PlanKeys(keys, options, true, kRoot, Upper, kNameSets, "IPC");
}

// What the plan leaves in a key: its values by name, or nothing when it goes; absent
// from the results, it stays as it is today.
std::optional<std::vector<RegistryValue>> ResultOf(const KeysPlan& plan, const Names& path) {
  for (const KeyResult& result : plan.results) {
    if (!result.tree) continue;
    for (const RegistrySection& section : *result.tree)
      if (section.path == path) return section.values;
  }
  // A key that goes and a key the plan doesn't touch both end here. A test that must tell them
  // apart also asks Goes.
  return std::nullopt;
}

// The same where the key changes, and today's values where it stays as it is.
std::optional<std::vector<RegistryValue>> Leaves(const KeysPlan& plan, const std::vector<KeyStates>& keys,
                                                 const Names& path) {
  // A key that goes has no result either, so it falls through to today's values below. Check Goes
  // as well where removal is possible.
  if (auto result = ResultOf(plan, path)) return result;
  // value_or returns a vector by value, which the range-for keeps alive for the loop. A key that
  // is absent today adds nothing to search.
  for (const KeyStates& key : keys)
    for (const RegistrySection& section : key.today.value_or(std::vector<RegistrySection>{}))
      if (section.path == path) return section.values;
  return std::nullopt;
}

// keysGone holds full paths, so the key given here is relative to kRoot, with backslashes between
// its parts: "Lists\\news".
bool Goes(const KeysPlan& plan, const std::string& key) {
  return std::find(plan.keysGone.begin(), plan.keysGone.end(), std::string(kRoot) + "\\" + key) != plan.keysGone.end();
}

TEST(RestorePlan, AValueGoesBackUnlessItWasChangedAgainSince) {
  // The states run path, before, after, today. Today stays empty here and is filled in for each
  // case. The change turned SMTP Host from "old" to "new" and left Admin alone.
  const KeyStates setting{{"Settings"},
                          Tree{{Key({"Settings"}, {Text("SMTP Host", "old"), Text("Admin", "a")})}},
                          Tree{{Key({"Settings"}, {Text("SMTP Host", "new"), Text("Admin", "a")})}},
                          {}};
  struct Case {
    const char* what;
    std::vector<RegistryValue> today;
    bool force;
    // Left empty where the plan is expected to hold no results at all.
    std::vector<RegistryValue> result;
    // Counts conflicts even when force overrides them: the forced case expects the old host back
    // and still one entry.
    std::size_t changedSince;
  };
  // The test for a conflict is today against after, for the values the change touched. Host "new"
  // equals after and goes back to "old"; "newer" or a missing host doesn't, so it stays unless
  // forced. Admin was the same before and after, so its "b" of today is kept without being
  // reported.
  const Case cases[] = {
      {"as the change left it", {Text("SMTP Host", "new"), Text("Admin", "a")}, false,
       {Text("SMTP Host", "old"), Text("Admin", "a")}, 0},
      {"another value changed since", {Text("SMTP Host", "new"), Text("Admin", "b")}, false,
       {Text("SMTP Host", "old"), Text("Admin", "b")}, 0},
      {"a value made since", {Text("SMTP Host", "new"), Text("Admin", "a"), Text("Log", "1")}, false,
       {Text("SMTP Host", "old"), Text("Admin", "a"), Text("Log", "1")}, 0},
      {"the same value changed since", {Text("SMTP Host", "newer"), Text("Admin", "a")}, false, {}, 1},
      {"the same value changed since, forced", {Text("SMTP Host", "newer"), Text("Admin", "a")}, true,
       {Text("SMTP Host", "old"), Text("Admin", "a")}, 1},
      {"the value removed since", {Text("Admin", "a")}, false, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy, so that one case's today can't leak into the next.
    KeyStates states = setting;
    states.today = Tree{{Key({"Settings"}, c.today)}};
    const KeysPlan plan = Plan({states}, {RestoreWay::TakeBack, c.force});
    EXPECT_EQ(plan.changedSince.size(), c.changedSince);
    if (c.result.empty()) {
      EXPECT_TRUE(plan.results.empty()) << "today's values stay";
    } else {
      // The vectors compare in order, so this also pins the order of the values in the key.
      EXPECT_EQ(ResultOf(plan, {"Settings"}), c.result);
    }
  }
}

TEST(RestorePlan, ListsLosesTheNamesTheChangeAddedAndGetsBackThoseItRemovedTheOthersStay) {
  struct Case {
    const char* what;
    const char *before, *after, *today;
    // Empty where today's text already has what the restore wants, so that no result is expected.
    std::string result;
  };
  // A name counts as added or removed by comparing before with after, and that is undone on
  // today's text. From "a" to "a,news", with "a,news,sports" today, news is taken out and
  // "a,sports" remains. A removed name regains its old place if nothing happened since
  // ("a,news,b"), but goes to the end once another was added ("a,sports,news").
  const Case cases[] = {
      {"added, nothing since", "a", "a,news", "a,news", "a"},
      {"added, another added since", "a", "a,news", "a,news,sports", "a,sports"},
      {"removed, nothing since", "a,news,b", "a,b", "a,b", "a,news,b"},
      {"removed, another added since", "a,news", "a", "a,sports", "a,sports,news"},
      {"removed, and added again since", "a,news", "a", "a,news", ""},
      {"added, and removed again since", "a", "a,news", "a", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const KeyStates settings{{"Settings"},
                             Tree{{Key({"Settings"}, {Text("Lists", c.before)})}},
                             Tree{{Key({"Settings"}, {Text("Lists", c.after)})}},
                             Tree{{Key({"Settings"}, {Text("Lists", c.today)})}}};
    const KeysPlan plan = Plan({settings});
    // Changes to other names are no conflict, and neither is a name that someone already put back
    // or took out again.
    EXPECT_TRUE(plan.changedSince.empty());
    if (c.result.empty())
      EXPECT_TRUE(plan.results.empty());
    else
      EXPECT_EQ(ResultOf(plan, {"Settings"}), (std::vector<RegistryValue>{Text("Lists", c.result)}));
  }
}

TEST(RestorePlan, AKeyTheChangeMadeGoesOnlyAsTheChangeLeftItAndKeepsItsName) {
  // add-list news: "Lists" gained the name, and the key Lists\news was made.
  const auto states = [](std::vector<RegistryValue> newsToday, const char* listsToday) {
    // An empty newsToday stands for a key that is absent today, since Tree{} holds no value. The
    // missing before state is what marks Lists\news as made by the change.
    return std::vector<KeyStates>{
        {{"Settings"},
         Tree{{Key({"Settings"}, {Text("Lists", "a")})}},
         Tree{{Key({"Settings"}, {Text("Lists", "a,news")})}},
         Tree{{Key({"Settings"}, {Text("Lists", listsToday)})}}},
        {{"Lists", "news"},
         std::nullopt,
         Tree{{Key({"Lists", "news"}, {Text("POP Host", "")})}},
         newsToday.empty() ? Tree{} : Tree{{Key({"Lists", "news"}, newsToday)}}}};
  };
  {
    SCOPED_TRACE("as the change left it, another list added since");
    const KeysPlan plan = Plan(states({Text("POP Host", "")}, "a,news,sports"));
    EXPECT_TRUE(Goes(plan, "Lists\\news"));
    EXPECT_EQ(ResultOf(plan, {"Settings"}), (std::vector<RegistryValue>{Text("Lists", "a,sports")}));
  }
  {
    SCOPED_TRACE("its values changed since: it stays, and so does its name");
    // Kept in a local because Leaves needs today's states again after the plan is made.
    const auto keys = states({Text("POP Host", "pop.example.org")}, "a,news,sports");
    const KeysPlan plan = Plan(keys);
    EXPECT_FALSE(Goes(plan, "Lists\\news"));
    // Leaves rather than ResultOf, because a plan that holds the name back may have no result for
    // Settings.
    EXPECT_EQ(Leaves(plan, keys, {"Settings"}), (std::vector<RegistryValue>{Text("Lists", "a,news,sports")}))
        << "no key is left that no name points at";
    ASSERT_EQ(plan.changedSince.size(), 2u);
  }
  {
    SCOPED_TRACE("its values changed since, forced");
    const KeysPlan plan = Plan(states({Text("POP Host", "pop.example.org")}, "a,news,sports"), {RestoreWay::TakeBack, true});
    // Force drops the key although its host differs from what the change wrote. Its name then goes
    // too, while sports, which the change never touched, stays.
    EXPECT_TRUE(Goes(plan, "Lists\\news"));
    EXPECT_EQ(ResultOf(plan, {"Settings"}), (std::vector<RegistryValue>{Text("Lists", "a,sports")}));
  }
}

TEST(RestorePlan, AKeyTheChangeRemovedComesBackAndOneMadeAgainSinceKeepsWhatIsNew) {
  const auto states = [](Tree newsToday) {
    // The missing after state is what marks the key as removed by the change.
    return std::vector<KeyStates>{{{"Lists", "news"},
                                   Tree{{Key({"Lists", "news"}, {Text("POP Host", "a"), Text("POP User", "u")})}},
                                   std::nullopt,
                                   std::move(newsToday)}};
  };
  {
    const KeysPlan plan = Plan(states(std::nullopt));
    // The recreated key is listed with its full path, and its values come separately through the
    // results.
    ASSERT_EQ(plan.keysBack, (Names{std::string(kRoot) + "\\Lists\\news"}));
    EXPECT_EQ(ResultOf(plan, {"Lists", "news"}), (std::vector<RegistryValue>{Text("POP Host", "a"), Text("POP User", "u")}));
  }
  {
    // Made again since with a value of its own and another host: the host made since
    // stays, named; the user it lacks comes back.
    const KeysPlan plan = Plan(states(Tree{{Key({"Lists", "news"}, {Text("POP Host", "b")})}}));
    EXPECT_EQ(ResultOf(plan, {"Lists", "news"}), (std::vector<RegistryValue>{Text("POP Host", "b"), Text("POP User", "u")}));
    // Asserted, not expected, because the next line indexes the first entry.
    ASSERT_EQ(plan.changedSince.size(), 1u);
    EXPECT_EQ(plan.changedSince[0].name, "POP Host");
  }
}

// Unlike Lists\news above, a Settings key that the change made isn't kept or dropped as a whole:
// its values are judged one by one.
TEST(RestorePlan, ASettingsKeyTheFirstListMadeKeepsTheSettingsMadeSince) {
  const KeyStates settings{{"Settings"},
                           std::nullopt,
                           Tree{{Key({"Settings"}, {Text("Lists", "news")})}},
                           Tree{{Key({"Settings"}, {Text("Lists", "news"), Text("SMTP Host", "smtp.example.org")})}}};
  const KeysPlan plan = Plan({settings});
  EXPECT_FALSE(Goes(plan, "Settings"));
  // Taking news out of "news" leaves no names, and before the change there was no Lists value, so
  // the value itself goes instead of staying behind as empty text.
  EXPECT_EQ(ResultOf(plan, {"Settings"}), (std::vector<RegistryValue>{Text("SMTP Host", "smtp.example.org")}));
}

TEST(RestorePlan, TheChangeSignalIsNeitherWrittenNorCompared) {
  // IPC differs in all three states, so comparing it would put it among the planned values. The
  // explicit length of 4 is needed because the data contains NUL bytes, where a plain C string
  // would end. The tree also has two sections, the root with an empty path and Settings below it.
  const KeyStates product{{},
                          Tree{{Key({}, {RegistryValue{"IPC", kTypeDword, std::string("\x01\0\0\0", 4)}}),
                                Key({"Settings"}, {Text("A", "1")})}},
                          Tree{{Key({}, {}), Key({"Settings"}, {Text("A", "2")})}},
                          Tree{{Key({}, {RegistryValue{"IPC", kTypeDword, std::string("\xe7\x03\0\0", 4)}}),
                                Key({"Settings"}, {Text("A", "2")})}}};
  const KeysPlan plan = Plan({product});
  ASSERT_EQ(plan.values.size(), 1u);
  EXPECT_EQ(plan.values[0].name, "A");
}

TEST(RestorePlan, AsRecordedBringsBackTheWholeRecordedState) {
  const KeyStates settings{{"Settings"},
                           Tree{{Key({"Settings"}, {Text("Lists", "a")})}},
                           Tree{{Key({"Settings"}, {Text("Lists", "a,news")})}},
                           Tree{{Key({"Settings"}, {Text("Lists", "a,news,sports"), Text("Log", "1")})}}};
  const KeysPlan plan = Plan({settings}, {RestoreWay::AsRecorded, false});
  // No merging this way: sports and Log, both made since, go as well.
  EXPECT_EQ(ResultOf(plan, {"Settings"}), (std::vector<RegistryValue>{Text("Lists", "a")}));
  // Two values differ from the record: Lists is rewritten and Log is removed.
  EXPECT_EQ(plan.values.size(), 2u);
  // Without a record of how the change left things, there is no other way.
  EXPECT_EQ(ResultOf(PlanKeys({settings}, {}, false, kRoot, Upper, kNameSets, "IPC"), {"Settings"}),
            (std::vector<RegistryValue>{Text("Lists", "a")}));
}

MemberList Members(std::initializer_list<std::string_view> entries) { return MemberList(entries); }

struct MemberCase {
  const char* what;
  MemberList before;
  // Holds the entries added, the entries removed, and the edits as pairs of old and new. {{}, {},
  // {{"a", "A"}}} turned a into A.
  MemberChange change;
  MemberList today;
  bool force;
  MemberFilePlan::Step step;
  Names result;  // of a merge
  std::size_t changedSince;
};

TEST(RestorePlan, AMemberFileLosesWhatTheChangeAddedAndGetsBackWhatItRemovedOrEdited) {
  // Entries are counted, not just looked up. With x once before and one more added, two copies
  // today are as the change left them, so one goes and one stays. With c added once and found
  // twice, someone joined since: nothing happens unless forced, and then both go. A forced edit
  // brings a back but keeps the unknown AA. A returned entry takes its old place, so "b, d"
  // becomes "a, b, d".
  const MemberCase cases[] = {
      {"added, a join since", Members({"a", "b"}), {{"c"}, {}, {}}, Members({"a", "b", "c", "d"}), false,
       MemberFilePlan::Step::WriteMerged, {"a", "b", "d"}, 0},
      {"removed, a join since", Members({"a", "b"}), {{}, {"a"}, {}}, Members({"b", "d"}), false,
       MemberFilePlan::Step::WriteMerged, {"a", "b", "d"}, 0},
      {"removed, a leave since", Members({"a", "b", "c"}), {{}, {"a"}, {}}, Members({"b"}), false,
       MemberFilePlan::Step::WriteMerged, {"a", "b"}, 0},
      {"edited, a join since", Members({"a", "b"}), {{}, {}, {{"a", "A"}}}, Members({"A", "b", "d"}), false,
       MemberFilePlan::Step::WriteMerged, {"a", "b", "d"}, 0},
      {"added, and gone by mail since", Members({"a"}), {{"c"}, {}, {}}, Members({"a", "d"}), false,
       MemberFilePlan::Step::None, {}, 0},
      {"removed, and back by mail since", Members({"a", "b"}), {{}, {"a"}, {}}, Members({"b", "a"}), false,
       MemberFilePlan::Step::None, {}, 0},
      {"added, and joined once more since", Members({"a"}), {{"c"}, {}, {}}, Members({"a", "c", "c"}), false,
       MemberFilePlan::Step::None, {}, 1},
      {"added, and joined once more since, forced", Members({"a"}), {{"c"}, {}, {}}, Members({"a", "c", "c"}), true,
       MemberFilePlan::Step::WriteMerged, {"a"}, 1},
      {"edited, and edited again since", Members({"a", "b"}), {{}, {}, {{"a", "A"}}}, Members({"AA", "b"}), false,
       MemberFilePlan::Step::None, {}, 1},
      {"edited, and edited again since, forced", Members({"a", "b"}), {{}, {}, {{"a", "A"}}},
       Members({"AA", "b"}), true, MemberFilePlan::Step::WriteMerged, {"a", "b", "AA"}, 1},
      {"duplicates: one copy added of two", Members({"a", "x"}), {{"x"}, {}, {}}, Members({"a", "x", "x", "d"}),
       false, MemberFilePlan::Step::WriteMerged, {"a", "x", "d"}, 0},
  };
  for (const MemberCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The states point into the case and own nothing, so the lists must outlive the call to
    // PlanMemberFile.
    const MemberFileStates states{"news (0).txt", &c.before, &c.change, &c.today, true, false, false};
    const MemberFilePlan plan = PlanMemberFile(states, {RestoreWay::TakeBack, c.force}, true);
    EXPECT_EQ(plan.step, c.step);
    EXPECT_EQ(plan.changedSince.size(), c.changedSince);
    // merged is compared just for this step; the other cases leave result empty.
    if (c.step == MemberFilePlan::Step::WriteMerged) {
      EXPECT_EQ(plan.merged.ToVector(), c.result);
    }
  }
}

TEST(RestorePlan, AMemberFileNobodyChangedSinceComesBackAsRecordedAndOneThatCannotBeMergedIsKept) {
  const MemberList before = Members({"a", "b"});
  const MemberList today = Members({"a", "b", "c"});
  const MemberChange change{{"c"}, {}, {}};
  MemberFileStates states{"news (0).txt", &before, &change, &today, true, true, false};
  MemberFilePlan plan = PlanMemberFile(states, {}, true);
  // Today's file is as the change left it, so the recorded copy can replace it whole and no merge
  // is needed.
  EXPECT_EQ(plan.step, MemberFilePlan::Step::SwapRecorded);
  // The entries that will disappear are still listed for a swap: c is in today's file but not in
  // the recorded one.
  EXPECT_EQ(plan.goes, Names{"c"});

  // The recorded copy is no member list (UTF-16, say), and the file changed since.
  states.before = nullptr;
  states.todayAsAfterwards = false;
  plan = PlanMemberFile(states, {}, true);
  // Without a readable recorded list there is nothing to merge from, and swapping would lose what
  // was changed since, so the file stays and is reported as a whole.
  EXPECT_EQ(plan.step, MemberFilePlan::Step::None);
  ASSERT_EQ(plan.changedSince.size(), 1u);
  EXPECT_EQ(plan.changedSince[0].kind, ChangedSince::Kind::MemberFile);
  plan = PlanMemberFile(states, {RestoreWay::AsRecorded, false}, true);
  // Swapping the recorded copy in doesn't require reading it as a list, so this way still works.
  EXPECT_EQ(plan.step, MemberFilePlan::Step::SwapRecorded);
  // Which entries come or go can't be worked out without the recorded list, and the plan says so
  // instead of showing empty lists as if nothing changed.
  EXPECT_TRUE(plan.entriesUnknown);
}

}  // namespace
