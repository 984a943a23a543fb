// What replace-everywhere changes on one list when a member's address changes from
// OLD to NEW, without Windows. Entries compare as the member commands compare
// addresses: letter case folded by the code page, without the blanks around them.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "case_folding.h"
#include "history_rules.h"
#include "member_list.h"

namespace tarq::console {

// The changes to one list. Applying it rewrites one entry to NEW and removes others.
struct Replacement {
  std::optional<std::size_t> rewritten;  // the entry that becomes NEW, in its place
  std::vector<std::size_t> removed;      // indices of entries that go, ascending
  bool newAlreadyOnList = false;         // NEW, another address, was there: every OLD entry goes
  std::size_t oldEntries = 0;            // the entries equal to OLD

  bool Empty() const { return !rewritten && removed.empty(); }
};

// On a list holding OLD, NEW stands once afterwards: the first OLD entry becomes NEW
// (unless it is written exactly so already) and later ones go; when the list already
// holds NEW, and NEW is not OLD in another letter case, every OLD entry goes instead
// and the NEW entries stay as they are. A list without OLD is left alone. The
// addresses come without blanks around them.
Replacement PlanReplacement(const store::MemberList& list, std::string_view oldAddress, std::string_view newAddress,
                            const CaseFolding& folding);

// Applies the replacement to the list it was planned for, and gives it as the
// configuration history records it: the entry rewritten as an edit, the others
// removed.
store::MemberChange ApplyReplacement(store::MemberList& list, const Replacement& replacement,
                                     std::string_view newAddress);

}  // namespace tarq::console
