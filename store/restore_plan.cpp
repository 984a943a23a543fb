/*
 * Works out what a restore would do by comparing the state before a change, the state after it and
 * today's, and only builds a plan. For registry keys, sections from the three states are joined
 * into nodes by folded path. Each node's existence is decided first, then its values are merged,
 * then name lists are adjusted to the keys that stay, and the result is compared with today.
 * Member files go through a similar comparison that counts copies of each entry. What someone
 * altered since the change is reported, and overwritten only when the options force it.
 */
#include "store/restore_plan.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "store/comma_text.h"
#include "store/member_merge.h"

namespace tarq::store {
namespace {

using Value = std::optional<RegistryValue>;

// Two values hold the same data (their names may differ in letter case).
bool SameData(const Value& a, const Value& b) {
  // A missing value is a state of its own: two missing values are the same, one missing and one
  // present differ. The merges rely on this to handle values that a change added or removed.
  if (!a || !b) return !a && !b;
  return a->type == b->type && a->data == b->data;
}

// Must hold before NamesOf is called, which dereferences the value without a check.
bool IsText(const Value& value) { return value && (value->type == kTypeText || value->type == kTypeExpandText); }

// Brings key paths and value names into the form in which they can be compared as plain strings.
// It keeps a reference to the folding function, which must outlive it.
class Folding {
 public:
  Folding(const RegistryNameFolding& fold, std::string_view changeSignalName)
      : fold_(fold), changeSignal_(fold(changeSignalName)) {}

  std::string Name(std::string_view name) const { return fold_(name); }
  // Each name is followed by a backslash, the last one too. With a folding to lower case,
  // {"Lists", "News"} gives "lists\news\" and the root key gives an empty string. The closing
  // backslash lets a prefix test tell parents from mere lookalikes: "list\" is no prefix of
  // "lists\".
  std::string Path(const std::vector<std::string>& path) const {
    std::string folded;
    for (const std::string& name : path) folded.append(fold_(name)).append(1, '\\');
    return folded;
  }
  // The product key's change signal says only what the service was told: no
  // restore writes or compares it.
  bool IsChangeSignal(const std::vector<std::string>& path, std::string_view name) const {
    // Only the root key's own value counts; a value of the same name in a sub-key is treated like
    // any other.
    return path.empty() && fold_(name) == changeSignal_;
  }

 private:
  const RegistryNameFolding& fold_;
  std::string changeSignal_;
};

// The name passed in must already be folded. The first match is returned as a copy, so callers may
// change it without touching the recorded states.
Value FindValue(const RegistrySection* section, const std::string& folded, const Folding& folding) {
  if (!section) return std::nullopt;
  for (const RegistryValue& value : section->values)
    if (folding.Name(value.name) == folded) return value;
  return std::nullopt;
}

// The folded names of a section's values, and of any number of sections, in the
// order they first stand; the change signal left out.
void AddValueNames(const RegistrySection* section, const Folding& folding, std::vector<std::string>& names,
                   std::unordered_set<std::string>& seen) {
  // Calls for several sections share names and seen, so the first section passed sets the order
  // and a later one adds only names not met yet.
  if (!section) return;
  for (const RegistryValue& value : section->values) {
    if (folding.IsChangeSignal(section->path, value.name)) continue;
    std::string folded = folding.Name(value.name);
    if (seen.insert(folded).second) names.push_back(std::move(folded));
  }
}

// The sections hold the same values, whatever their order; the change signal aside.
bool SameValues(const RegistrySection* a, const RegistrySection* b, const Folding& folding) {
  // The names of both sides are gathered, so a value that only one of them holds counts as a
  // difference. A missing section equals one without values.
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  AddValueNames(a, folding, names, seen);
  AddValueNames(b, folding, names, seen);
  return std::all_of(names.begin(), names.end(), [&](const std::string& name) {
    return SameData(FindValue(a, name, folding), FindValue(b, name, folding));
  });
}

// Spells the path as it is given, for people to read; comparisons use Folding::Path instead.
std::string FullName(std::string_view rootKey, const std::vector<std::string>& path) {
  std::string name(rootKey);
  for (const std::string& part : path) name.append(1, '\\').append(part);
  return name;
}

// One key below the recorded keys, in the three states.
struct Node {
  std::vector<std::string> path;
  std::string folded;
  // Index into keys_, by which Finish puts the node back under the key it was recorded with.
  std::size_t recordedKey = 0;
  // The three pointers lead into the caller's key states and are null where the key did not exist
  // in that state.
  const RegistrySection* before = nullptr;
  const RegistrySection* after = nullptr;
  const RegistrySection* today = nullptr;
  // What the restore leaves.
  bool exists = false;
  // Set only where today is not null, since MergeValues dereferences it.
  bool merge = false;  // its values are taken back one by one
  std::vector<RegistryValue> values;
};

// The value must be present; callers test it with IsText first.
std::vector<std::string> NamesOf(const Value& value) {
  std::string_view text = value->data;
  return DecodeCommaText(text);
}

// Name and type are taken over from the given value, so an expandable text stays one. The
// terminating zero is put back because data holds the bytes as the registry does.
RegistryValue WithNames(const RegistryValue& like, const std::vector<std::string>& names) {
  RegistryValue value = like;
  value.data = EncodeCommaText(names);
  value.data.push_back('\0');
  return value;
}

// Makes one plan per object: Finish moves the collected reports out, so either TakeBack or
// AsRecorded is called, and once.
class KeysPlanner {
 public:
  KeysPlanner(const std::vector<KeyStates>& keys, const RestoreOptions& options, std::string_view rootKey,
              const RegistryNameFolding& fold, const std::vector<NameSetValue>& nameSets,
              std::string_view changeSignalName)
      : keys_(keys), options_(options), rootKey_(rootKey), folding_(fold, changeSignalName), nameSets_(nameSets) {
    for (std::size_t k = 0; k < keys.size(); ++k) {
      // Today's keys first, in their order, so that what stays keeps its place.
      Add(k, keys[k].today, &Node::today);
      // A key already known from today only gets its pointer filled in and keeps today's spelling;
      // keys missing today are appended behind.
      Add(k, keys[k].before, &Node::before);
      Add(k, keys[k].after, &Node::after);
    }
  }

  // The order matters: merging needs to know which keys stay, and the name lists can be completed
  // only when both the keys and the merged values are settled.
  KeysPlan TakeBack() {
    for (Node& node : nodes_) DecideExistence(node);
    KeepAncestorsOfWhatStays();
    for (Node& node : nodes_)
      if (node.exists && node.merge) MergeValues(node);
    KeepNamesOfKeptKeys();
    return Finish();
  }

  // Puts back the state before the change without looking at what came since, so nothing is
  // reported as changed. Keys unknown before the change go.
  KeysPlan AsRecorded() {
    for (Node& node : nodes_) {
      node.exists = node.before != nullptr;
      if (node.before) node.values = node.before->values;
    }
    return Finish();
  }

 private:
  // The member pointer selects which of the three states the tree fills in.
  void Add(std::size_t key, const std::optional<std::vector<RegistrySection>>& tree, const RegistrySection* Node::*state) {
    if (!tree) return;
    for (const RegistrySection& section : *tree) {
      const std::string folded = folding_.Path(section.path);
      auto found = index_.find(folded);
      if (found == index_.end()) {
        // The index holds positions, not pointers, because nodes_ still grows here. A path that
        // comes up under two recorded keys stays with the first.
        found = index_.emplace(folded, nodes_.size()).first;
        nodes_.push_back(Node{section.path, folded, key, nullptr, nullptr, nullptr, false, false, {}});
      }
      nodes_[found->second].*state = &section;
    }
  }

  ChangedSince Since(ChangedSince::Kind kind, const Node& node) const {
    ChangedSince since;
    since.kind = kind;
    since.where = FullName(rootKey_, node.path);
    since.forced = options_.force;
    return since;
  }

  // Goes through the combinations of the key being there before, after and today. Conflicts are
  // reported whether or not the restore is forced; force decides only which side wins.
  void DecideExistence(Node& node) {
    const auto keep = [&](const RegistrySection* section) {
      node.exists = section != nullptr;
      node.values = section ? section->values : std::vector<RegistryValue>{};
    };
    const bool before = node.before, after = node.after, today = node.today;
    if (!before && !after) {
      keep(node.today);  // not the change's: made since, or never there
    } else if (!before) {
      // Made by the change: it goes when it is as the change left it; otherwise the
      // values the change wrote go, and the key stays with what came since.
      if (!today || SameValues(node.today, node.after, folding_)) {
        // Also covers a key that is already gone today, where nothing is left to take back.
        keep(nullptr);
      } else if (options_.force) {
        changedSince_.push_back(Since(ChangedSince::Kind::KeyMadeByChange, node));
        keep(nullptr);
      } else {
        changedSince_.push_back(Since(ChangedSince::Kind::KeyMadeByChange, node));
        keep(node.today);
        node.merge = true;
      }
    } else if (!after) {
      // Removed by the change: it comes back; made again since, the values it lacks
      // come back, and those made since stay unless they differ.
      if (!today) {
        keep(node.before);
      } else {
        keep(node.today);
        // With no state after the change, each value of before counts as removed by it. If before
        // held Size=4, a key made again without Size gets it back, while Size=5 today is reported
        // and stays unless forced.
        node.merge = !SameValues(node.today, node.before, folding_);
      }
    } else if (!today) {
      // Removed since: back only when the change had written into it, and forced.
      if (SameValues(node.before, node.after, folding_)) {
        // The change had left this key's values alone, so its later removal has nothing to do with
        // the change and stands.
        keep(nullptr);
      } else {
        changedSince_.push_back(Since(ChangedSince::Kind::KeyRemovedSince, node));
        // Unforced, the key stays removed and the report is all that comes of it.
        keep(options_.force ? node.before : nullptr);
      }
    } else {
      keep(node.today);  // its values are merged once every key's fate is known
      node.merge = true;
    }
  }

  // A key that stays keeps the keys above it.
  void KeepAncestorsOfWhatStays() {
    for (Node& node : nodes_) {
      if (node.exists) continue;
      // The length test keeps a node from counting as its own child. As the prefix matches at any
      // depth, one pass finds the parents of parents too, and the root key's empty path is a
      // prefix of every other.
      const bool holdsOne = std::any_of(nodes_.begin(), nodes_.end(), [&](const Node& other) {
        return other.exists && other.folded.size() > node.folded.size() && other.folded.starts_with(node.folded);
      });
      if (!holdsOne) continue;
      node.exists = true;
      // Today's values win, so keeping a parent alters nothing in it; a parent missing today comes
      // back with its values from before the change.
      const RegistrySection* source = node.today ? node.today : node.before ? node.before : node.after;
      node.values = source ? source->values : std::vector<RegistryValue>{};
    }
  }

  // The set's key is a path below the root key, like a node's, and both are compared folded.
  const NameSetValue* NameSetOf(const Node& node, const std::string& folded) const {
    for (const NameSetValue& set : nameSets_)
      if (folding_.Path(set.key) == node.folded && folding_.Name(set.name) == folded) return &set;
    return nullptr;
  }

  // "Lists" and the banned addresses, name by name: the names the change added go,
  // those it removed come back, the others stay as they stand today.
  static Value MergeNames(const NameSetValue& set, const Value& before, const Value& after, const Value& today) {
    // Names inside the list are compared with the set's own folding, not with the one for registry
    // names.
    const auto foldedSet = [&](const std::vector<std::string>& names) {
      std::unordered_set<std::string> folded;
      for (const std::string& name : names) folded.insert(set.fold(name));
      return folded;
    };
    // All three values must be present and hold text, which MergeValues checks before calling.
    const std::vector<std::string> beforeNames = NamesOf(before), afterNames = NamesOf(after),
                                   todayNames = NamesOf(today);
    const auto beforeSet = foldedSet(beforeNames), afterSet = foldedSet(afterNames), todaySet = foldedSet(todayNames);
    std::vector<std::string> names;
    // Drops only names the change brought in. With before "a,b", after "a,c" and today "a,c,d",
    // this loop keeps a and d, and the next one appends b, giving "a,d,b".
    for (const std::string& name : todayNames) {
      const std::string folded = set.fold(name);
      if (!afterSet.contains(folded) || beforeSet.contains(folded)) names.push_back(name);
    }
    for (const std::string& name : beforeNames) {
      const std::string folded = set.fold(name);
      // A name somebody has already put back since is in today's set and must not be listed twice.
      if (!afterSet.contains(folded) && !todaySet.contains(folded)) names.push_back(name);
    }
    return WithNames(*today, names);
  }

  // A key that did not exist, before or after the change, held no values then.
  void MergeValues(Node& node) {
    // Today's names come first, so values that stay keep their order and returning ones follow.
    // The change signal is never among these names, which is why it is copied separately.
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    AddValueNames(node.today, folding_, names, seen);
    AddValueNames(node.before, folding_, names, seen);
    AddValueNames(node.after, folding_, names, seen);
    std::vector<RegistryValue> values;
    // The change signal stays as it is today.
    for (const RegistryValue& value : node.today->values)
      if (folding_.IsChangeSignal(node.path, value.name)) values.push_back(value);
    for (const std::string& name : names) {
      const Value before = FindValue(node.before, name, folding_);
      const Value after = FindValue(node.after, name, folding_);
      const Value today = FindValue(node.today, name, folding_);
      Value result = today;
      // Either the change did not touch this value or it is already back, so today's state stands,
      // even if that means no value.
      if (SameData(before, after) || SameData(today, before)) {
        result = today;
      } else if (SameData(today, after)) {
        // Untouched since the change, so it is taken back. Where before is missing, the change had
        // added the value and it now goes.
        result = before;
      } else if (const NameSetValue* set = NameSetOf(node, name);
                 set && IsText(before) && IsText(after) && IsText(today)) {
        result = MergeNames(*set, before, after, today);
      } else {
        // All three states differ, for example 1 before, 2 after and 3 today: 3 stays, or 1 comes
        // back when forced.
        ChangedSince since = Since(ChangedSince::Kind::Value, node);
        // At least one state holds the value, because the name was gathered from them.
        since.name = today ? today->name : after ? after->name : before->name;
        since.today = today;
        since.afterwards = after;
        since.before = before;
        changedSince_.push_back(std::move(since));
        result = options_.force ? before : today;
      }
      if (result) {
        // A value that stays keeps the name it has today.
        if (today) result->name = today->name;
        values.push_back(std::move(*result));
      }
    }
    node.values = std::move(values);
  }

  // Null when the path stood in none of the three states. The pointer stays valid because nodes_
  // no longer grows after the constructor.
  const Node* Find(const std::vector<std::string>& path) const {
    const auto found = index_.find(folding_.Path(path));
    return found == index_.end() ? nullptr : &nodes_[found->second];
  }

  // A list whose key stays keeps its name in "Lists", so that no key is left that no
  // name points at.
  void KeepNamesOfKeptKeys() {
    for (const NameSetValue& set : nameSets_) {
      // Such a set's names have no keys of their own that could be left behind.
      if (set.keysOfNames.empty()) continue;
      const auto found = index_.find(folding_.Path(set.key));
      if (found == index_.end()) continue;
      Node& node = nodes_[found->second];
      const std::string folded = folding_.Name(set.name);
      const Value today = FindValue(node.today, folded, folding_);
      // Only names listed today can be kept, so without a text today there is nothing to do.
      if (!node.exists || !IsText(today)) continue;
      // Points into node.values, which must not grow until the result has been written through it.
      auto result = std::find_if(node.values.begin(), node.values.end(),
                                 [&](const RegistryValue& value) { return folding_.Name(value.name) == folded; });
      std::vector<std::string> names;
      if (result != node.values.end() && IsText(*result)) names = NamesOf(*result);
      std::unordered_set<std::string> held;
      for (const std::string& name : names) held.insert(set.fold(name));
      std::vector<std::string> kept;
      // Looks for names that the merge dropped although their key stays. With keysOfNames
      // {"Lists"}, the name "News" is looked up as the key {"Lists", "News"}.
      for (const std::string& name : NamesOf(today)) {
        if (held.contains(set.fold(name))) continue;
        std::vector<std::string> keyPath = set.keysOfNames;
        keyPath.push_back(name);
        const Node* key = Find(keyPath);
        if (key && key->exists) kept.push_back(name);
      }
      if (kept.empty()) continue;
      // The kept names take their places of today, before the names that come back.
      std::vector<std::string> merged;
      std::unordered_set<std::string> keptSet;
      for (const std::string& name : kept) keptSet.insert(set.fold(name));
      // Walking today's list again restores the old order. With today "a,b,c", a merge result of
      // "a,c,x" and b kept, the outcome is "a,b,c,x".
      for (const std::string& name : NamesOf(today))
        if (held.contains(set.fold(name)) || keptSet.contains(set.fold(name))) merged.push_back(name);
      std::unordered_set<std::string> inMerged;
      for (const std::string& name : merged) inMerged.insert(set.fold(name));
      for (const std::string& name : names)
        if (!inMerged.contains(set.fold(name))) merged.push_back(name);
      // The merge may have removed the value altogether; it is then added again under today's name
      // and type with just the kept names.
      if (result != node.values.end())
        *result = WithNames(*result, merged);
      else
        node.values.push_back(WithNames(*today, merged));
    }
  }

  // The keys' results against today, and the plan's lines.
  KeysPlan Finish() {
    KeysPlan plan;
    plan.changedSince = std::move(changedSince_);
    for (std::size_t k = 0; k < keys_.size(); ++k) {
      std::vector<RegistrySection> tree;
      bool changes = false;
      for (const Node& node : nodes_) {
        if (node.recordedKey != k) continue;
        if (node.exists) tree.push_back({node.path, node.values});
        // Describe stands on the right of |= so that it runs for every node; a short-circuiting
        // "or" would leave out the lines of nodes after the first change.
        changes |= Describe(node, plan);
      }
      // A key that ends up as it is today gets no result, though reports about it may still be in
      // changedSince.
      if (!changes) continue;
      // A result without a tree says that none of the recorded key's sections is to remain.
      plan.results.push_back({keys_[k].names, tree.empty() ? std::nullopt : std::optional(std::move(tree))});
    }
    return plan;
  }

  // Adds the node's lines to the plan; true when the restore changes the key.
  bool Describe(const Node& node, KeysPlan& plan) const {
    const std::string key = FullName(rootKey_, node.path);
    if (!node.today && !node.exists) return false;
    // A key that comes back, like one that goes below, is one line of the plan; its values are not
    // listed singly.
    if (!node.today) {
      plan.keysBack.push_back(key);
      return true;
    }
    if (!node.exists) {
      plan.keysGone.push_back(key);
      return true;
    }
    // Wrapping the outcome as a section lets the same helpers compare it with today, the change
    // signal left out.
    const RegistrySection result{node.path, node.values};
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    AddValueNames(node.today, folding_, names, seen);
    AddValueNames(&result, folding_, names, seen);
    bool changes = false;
    for (const std::string& name : names) {
      const Value today = FindValue(node.today, name, folding_);
      const Value after = FindValue(&result, name, folding_);
      if (SameData(today, after)) continue;
      // A missing today stands for a value that comes back, a missing after for one that goes;
      // they cannot both be missing here, as that would count as the same data.
      plan.values.push_back({key, today ? today->name : after->name, today, after});
      changes = true;
    }
    return changes;
  }

  // This and the other references and views belong to the caller, and the nodes point into these
  // key states, so they must outlive the planner.
  const std::vector<KeyStates>& keys_;
  const RestoreOptions& options_;
  std::string_view rootKey_;
  Folding folding_;
  const std::vector<NameSetValue>& nameSets_;
  std::vector<Node> nodes_;
  // From folded path to position in nodes_.
  std::unordered_map<std::string, std::size_t> index_;
  std::vector<ChangedSince> changedSince_;
};

// The copies of each entry a change touched: what the change did to it, and how many
// copies stood before, and stand today.
struct Touched {
  // The net number of copies: an entry the change added twice and removed once has +1.
  long long change = 0;
  long long before = 0;
  long long today = 0;
  // Undone marks an entry the restore still has to take back, AlreadyBack one that needs nothing.
  enum class Fate { Undone, AlreadyBack, ChangedSince } fate = Fate::Undone;
  long long After() const { return before + change; }
};

// A count of zero or less appends nothing.
void AppendCopies(std::vector<std::string>& to, std::string_view entry, long long copies) {
  for (long long i = 0; i < copies; ++i) to.emplace_back(entry);
}

}  // namespace

bool SameTrees(const std::optional<std::vector<RegistrySection>>& a, const std::optional<std::vector<RegistrySection>>& b,
               const RegistryNameFolding& fold, std::string_view changeSignalName) {
  if (!a || !b) return !a && !b;
  // Equal sizes, together with every section of b being found in a, prove the trees equal as long
  // as neither names the same path twice.
  if (a->size() != b->size()) return false;
  const Folding folding(fold, changeSignalName);
  std::unordered_map<std::string, const RegistrySection*> byPath;
  for (const RegistrySection& section : *a) byPath.emplace(folding.Path(section.path), &section);
  return std::all_of(b->begin(), b->end(), [&](const RegistrySection& section) {
    const auto found = byPath.find(folding.Path(section.path));
    return found != byPath.end() && SameValues(found->second, &section, folding);
  });
}

KeysPlan PlanKeys(const std::vector<KeyStates>& keys, const RestoreOptions& options, bool afterKnown,
                  std::string_view rootKey, const RegistryNameFolding& fold,
                  const std::vector<NameSetValue>& nameSets, std::string_view changeSignalName) {
  KeysPlanner planner(keys, options, rootKey, fold, nameSets, changeSignalName);
  // Without a known state after the change, the change's work cannot be told from later work, so
  // only the recorded state as a whole can be put back.
  if (options.way == RestoreWay::AsRecorded || !afterKnown) return planner.AsRecorded();
  return planner.TakeBack();
}

// Tries the simplest way first: nothing when the file is as before, a swap to the recorded copy
// when it is as the change left it, and a merge entry by entry only when it was altered since.
MemberFilePlan PlanMemberFile(const MemberFileStates& file, const RestoreOptions& options, bool afterKnown) {
  MemberFilePlan plan;
  const auto swapRecorded = [&] {
    // Leaves the step alone when the file already is as recorded.
    if (file.todayAsBefore) return;
    plan.step = MemberFilePlan::Step::SwapRecorded;
    if (file.before && file.today && file.todayExists) {
      MemberDifference difference = DifferenceOfMembers(*file.today, *file.before);
      plan.goes = std::move(difference.onlyToday);
      plan.comesBack = std::move(difference.onlyRecorded);
    } else if (file.todayExists) {
      // The file is there but one side's entries are missing, so the plan cannot say what would go
      // or come back.
      plan.entriesUnknown = true;
    }
  };
  // Reports the file as a whole, for cases where single entries cannot be compared. Unforced, the
  // file is left as it is.
  const auto changedSince = [&] {
    ChangedSince since;
    since.kind = ChangedSince::Kind::MemberFile;
    since.where = file.path;
    since.forced = options.force;
    plan.changedSince.push_back(std::move(since));
    if (options.force) swapRecorded();
  };
  if (options.way == RestoreWay::AsRecorded || !afterKnown) {
    swapRecorded();
    return plan;
  }
  if (file.todayAsBefore) return plan;
  if (file.todayAsAfterwards) {
    // Nobody changed it since: the recorded copy comes back as it was.
    plan.step = MemberFilePlan::Step::SwapRecorded;
    // The recorded change already names the entries, so it is read backwards: what it added goes
    // and what it removed comes back. An edit from a to b makes b go and a come back.
    if (file.change) {
      plan.goes = file.change->added;
      plan.comesBack = file.change->removed;
      for (const auto& [from, to] : file.change->edited) {
        plan.goes.push_back(to);
        plan.comesBack.push_back(from);
      }
    } else {
      swapRecorded();
    }
    return plan;
  }
  // The merge below needs all of these; with one missing, the file can only be replaced or left as
  // a whole.
  if (!file.todayExists || !file.before || !file.change || !file.today) {
    changedSince();
    return plan;
  }

  // Each entry the change touched, in the order the change names them.
  std::unordered_map<std::string_view, Touched> touched;
  // The map has no fixed order, so this list keeps the plan's lines in the order of the change.
  // The views point into file.change, which stays alive throughout.
  std::vector<std::string_view> order;
  const auto count = [&](std::string_view entry, long long by) {
    // Repeated mentions add up. An entry both added and removed ends at 0 and is later left alone.
    auto [found, added] = touched.try_emplace(entry);
    if (added) order.push_back(entry);
    found->second.change += by;
  };
  for (const std::string& entry : file.change->added) count(entry, +1);
  for (const std::string& entry : file.change->removed) count(entry, -1);
  for (const auto& [from, to] : file.change->edited) {
    count(from, -1);
    count(to, +1);
  }
  for (std::size_t i = 0; i < file.before->size(); ++i)
    if (const auto found = touched.find((*file.before)[i]); found != touched.end()) ++found->second.before;
  for (std::size_t i = 0; i < file.today->size(); ++i)
    if (const auto found = touched.find((*file.today)[i]); found != touched.end()) ++found->second.today;
  // Copies are compared by number. With 1 before and a change of +1, 2 today means the entry is
  // undone, 1 that it is already back, and 3 that it was changed since.
  for (auto& [entry, copies] : touched) {
    if (copies.change == 0 || copies.today == copies.before)
      copies.fate = Touched::Fate::AlreadyBack;
    else if (copies.today == copies.After())
      copies.fate = Touched::Fate::Undone;
    else
      copies.fate = Touched::Fate::ChangedSince;
  }
  // An edit is taken back as one: both entries, or neither.
  for (const auto& [from, to] : file.change->edited) {
    // Both entries were counted above, so these lookups find them and add nothing.
    Touched& old = touched[from];
    Touched& made = touched[to];
    // Say a was edited to b and b was deleted since: a alone would be due back while b needs
    // nothing. Treating both as changed since keeps a from returning unasked.
    if (old.fate != made.fate) old.fate = made.fate = Touched::Fate::ChangedSince;
  }

  MemberEdits undo;
  for (const std::string_view entry : order) {
    Touched& copies = touched[entry];
    if (copies.fate == Touched::Fate::ChangedSince) {
      ChangedSince since;
      since.kind = ChangedSince::Kind::Member;
      since.where = file.path;
      since.name = std::string(entry);
      since.forced = options.force;
      plan.changedSince.push_back(std::move(since));
      if (!options.force) continue;
    } else if (copies.fate == Touched::Fate::AlreadyBack) {
      continue;
    }
    // A forced entry can already have its old number of copies, like the deleted b of such an
    // edit.
    if (copies.today == copies.before) continue;
    // Called for entries that go as well as for those that come back, so undo holds every entry
    // whose number of copies has to change.
    undo.Added(entry);
    if (copies.before > copies.today) AppendCopies(plan.comesBack, entry, copies.before - copies.today);
    if (copies.today > copies.before) AppendCopies(plan.goes, entry, copies.today - copies.before);
  }
  // An edit's two entries are named as one.
  for (ChangedSince& since : plan.changedSince) {
    for (const auto& [from, to] : file.change->edited) {
      if (since.kind == ChangedSince::Kind::Member && since.name == to) since.from = from;
    }
  }
  // Runs after the loop above has stored the old entry in the new one's report. An edit from a to
  // b thus leaves one report, named b with a in from.
  std::erase_if(plan.changedSince, [&](const ChangedSince& since) {
    return since.kind == ChangedSince::Kind::Member &&
           std::any_of(file.change->edited.begin(), file.change->edited.end(),
                       [&](const auto& edit) { return since.name == edit.first; });
  });
  // Reports may still be in the plan even though the file needs no writing.
  if (undo.Empty()) return plan;
  plan.step = MemberFilePlan::Step::WriteMerged;
  plan.merged = MergeMembers(*file.before, undo, *file.today).members;
  return plan;
}

// Looks only at what would be written; a plan can be empty and still have changes since to report.
bool RestorePlan::Empty() const {
  return keys.results.empty() && std::all_of(memberFiles.begin(), memberFiles.end(), [](const PlannedMemberFile& file) {
           return file.plan.step == MemberFilePlan::Step::None;
         });
}

// The keys' reports come first, then those of each member file in plan order, as copies that leave
// the plan intact.
std::vector<ChangedSince> RestorePlan::AllChangedSince() const {
  std::vector<ChangedSince> all = keys.changedSince;
  for (const PlannedMemberFile& file : memberFiles)
    all.insert(all.end(), file.plan.changedSince.begin(), file.plan.changedSince.end());
  return all;
}

}  // namespace tarq::store
