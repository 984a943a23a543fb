// Merging a person's edit of a member list into a member file that another program
// (the service, taking joins and leaves by mail) changed since it was read. The
// window records the person's own changes as they are made; at Save they are applied
// to the members the file holds then, so that the other program's joins and leaves
// stay, and where both changed the same entry the person's change wins.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "store/history_rules.h"
#include "store/member_list.h"

namespace tarq::store {

// What a person changed on a member list since it was read: for every entry, how many
// copies they added or removed in all (an entry added and then deleted again is no
// change). Entries compare byte for byte, as they stand in the file.
class MemberEdits {
 public:
  void Added(std::string_view entry) { Count(entry, +1); }
  void Removed(std::string_view entry) { Count(entry, -1); }
  // One copy of `from` became `to`: a removal and an addition, which the history
  // records as the one edit it was.
  void Edited(std::string_view from, std::string_view to);
  void Clear() {
    changes_.clear();
    edited_.clear();
  }
  bool Empty() const { return changes_.empty(); }
  // The edits, in the order they were made (an entry edited twice stands twice).
  const std::vector<std::pair<std::string, std::string>>& Edits() const { return edited_; }

  // Looks entries up by view, without a copy of each.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view entry) const { return std::hash<std::string_view>{}(entry); }
  };
  using Changes = std::unordered_map<std::string, long long, Hash, std::equal_to<>>;

  // The entries whose number of copies changed, with the change.
  const Changes& ByEntry() const { return changes_; }

 private:
  void Count(std::string_view entry, long long by);

  Changes changes_;
  std::vector<std::pair<std::string, std::string>> edited_;
};

// What the person's edits change on the list they were made on, as the configuration
// history records it: the copies added and removed, and the edits they bear out.
MemberChange ChangeOfEdits(const MemberEdits& edits);

struct MemberMerge {
  MemberList members;          // the list to store and show
  std::size_t joined = 0;      // copies the other program added that the list keeps
  std::size_t left = 0;        // copies the other program removed that stay removed
  std::size_t overruled = 0;   // entries both changed, where the person's change stands
  MemberChange change;         // what storing the list changes on the file as it is now
};

// The person's list (`mine`, what the member box holds) with their `edits` since the
// file was read, merged into the members the file holds `now`. An entry the person
// changed gets the number of copies the person left it with; every other entry the
// number the file holds now. The person's list keeps its order; entries only the file
// has now follow in the file's order. With no edits the result is the file's list.
MemberMerge MergeMembers(const MemberList& mine, const MemberEdits& edits, const MemberList& now);

// What the person is told after a save that merged: how many members joined and left
// by mail meanwhile, and where the person's change overruled one. Empty when the
// merge kept nothing of the other program's and overruled nothing.
std::string MergeReport(const MemberMerge& merge);

}  // namespace tarq::store
