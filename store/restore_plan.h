// What restoring a history entry changes, worked out without Windows from what the
// entry recorded and what the configuration holds today.
//
// A restore takes back the entry's own change and nothing after it: a value the
// change wrote goes back to what it was before, where nobody changed it since; "Lists"
// gets back the names the change removed and loses those it added, the others stay
// (and so do the banned addresses); a key the change made goes only when it is as the
// change left it; a member file loses the copies the change added and gets back those
// it removed or edited, and the members who joined or left since stay. Where
// something the change touched was changed again since, the restore names it and
// keeps today's, unless it is forced, which takes the recorded one.
// A restore "as recorded" brings back the recorded keys and member files whole, as
// they were before the change, over whatever came since; it is also the only way for
// an entry that does not know how the change left things (a change cut off midway,
// an entry of an older version).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/history_rules.h"
#include "store/member_list.h"
#include "store/registry_text.h"

namespace tarq::store {

enum class RestoreWay {
  TakeBack,    // the change alone, over what changed since
  AsRecorded,  // the touched keys and member files whole, as recorded
};

struct RestoreOptions {
  RestoreWay way = RestoreWay::TakeBack;
  bool force = false;  // take back also what changed again since
};

// One recorded key as it was before the change, as the change left it, and today:
// the key with everything below it, or nothing where it did not exist.
struct KeyStates {
  std::vector<std::string> names;  // below the product key
  std::optional<std::vector<RegistrySection>> before;
  std::optional<std::vector<RegistrySection>> after;
  std::optional<std::vector<RegistrySection>> today;
};

// Something the change touched that was changed again since the change.
struct ChangedSince {
  enum class Kind {
    Value,               // a value the change wrote
    KeyMadeByChange,     // a key the change made, whose values changed since
    KeyRemovedByChange,  // a key the change removed, made again since
    KeyRemovedSince,     // a key the change wrote, removed since
    Member,              // a member entry the change added, removed or edited
    MemberFile,          // a member file changed since, which cannot be merged
  };
  Kind kind = Kind::Value;
  std::string where;  // the key's full name, or the member file's path
  std::string name;   // the value's name; the member entry; for an edit, the entry it became
  std::string from;   // for an edit, the entry the change edited
  std::optional<RegistryValue> today, afterwards, before;  // of a value
  bool forced = false;  // taken back all the same
};

// One value a restore changes: its key's full name, its name, and its data today and
// as the restore leaves it (nothing where it does not exist).
struct ValueChange {
  std::string key;
  std::string name;
  std::optional<RegistryValue> today;
  std::optional<RegistryValue> result;
};

// What one recorded key is to hold: its tree, or nothing when it is to go.
struct KeyResult {
  std::vector<std::string> names;
  std::optional<std::vector<RegistrySection>> tree;
};

struct KeysPlan {
  std::vector<KeyResult> results;  // only the recorded keys that change
  std::vector<std::string> keysBack;  // keys that come back (full names)
  std::vector<std::string> keysGone;  // keys that go
  std::vector<ValueChange> values;    // values that change, come back or go
  std::vector<ChangedSince> changedSince;
};

// The names of the values that hold a set of names, merged name by name: the value,
// in the key of the settings below the product key; which names are the keys of
// lists (a list key kept keeps its name); and the form in which names compare.
struct NameSetValue {
  std::vector<std::string> key;  // below the product key
  std::string name;
  std::vector<std::string> keysOfNames;  // a name N has the key keysOfNames\N; empty: none
  std::function<std::string(std::string_view)> fold;
};

// `rootKey` is the product key's full name, for the names of keys in the plan; `fold`
// folds key and value names as the registry compares them. `afterKnown` false (a
// change cut off, an entry of an older version) restores as recorded.
KeysPlan PlanKeys(const std::vector<KeyStates>& keys, const RestoreOptions& options, bool afterKnown,
                  std::string_view rootKey, const RegistryNameFolding& fold,
                  const std::vector<NameSetValue>& nameSets, std::string_view changeSignalName);

// The two trees (nothing: no key) hold the same keys with the same values, whatever
// their order and the letter case of their names; the product key's change signal
// aside.
bool SameTrees(const std::optional<std::vector<RegistrySection>>& a, const std::optional<std::vector<RegistrySection>>& b,
               const RegistryNameFolding& fold, std::string_view changeSignalName);

// One recorded member file: the copy recorded before the change, what the change did
// to it, and today's file.
struct MemberFileStates {
  std::string path;
  const MemberList* before = nullptr;  // nothing: the copy is no member list (read only in part)
  const MemberChange* change = nullptr;  // nothing: not known
  const MemberList* today = nullptr;     // nothing: today's file is no member list
  bool todayExists = true;
  bool todayAsAfterwards = false;  // today's file is byte for byte as the change left it
  bool todayAsBefore = false;      // today's file is byte for byte the recorded copy
};

struct MemberFilePlan {
  enum class Step {
    None,          // the file stays as it is
    SwapRecorded,  // the recorded copy comes back, byte for byte
    WriteMerged,   // `merged` is written
  };
  Step step = Step::None;
  MemberList merged;
  std::vector<std::string> goes;       // copies that go
  std::vector<std::string> comesBack;  // copies that come back
  bool entriesUnknown = false;         // the file is replaced whole, its entries not told
  std::vector<ChangedSince> changedSince;
};

MemberFilePlan PlanMemberFile(const MemberFileStates& file, const RestoreOptions& options, bool afterKnown);

// One recorded member file in a restore's plan.
struct PlannedMemberFile {
  std::string path;
  MemberFilePlan plan;
  bool missingToday = false;  // the recorded copy comes back where no file stands
  bool madeSince = false;     // the entry found no file; the one that stands now stays
};

// Everything a restore changes, and what it names but keeps.
struct RestorePlan {
  RestoreWay way = RestoreWay::TakeBack;
  KeysPlan keys;
  std::vector<PlannedMemberFile> memberFiles;

  // Nothing to write.
  bool Empty() const;
  // Everything named as changed since, keys first.
  std::vector<ChangedSince> AllChangedSince() const;
};

}  // namespace tarq::store
