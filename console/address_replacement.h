// What replace-everywhere changes on one list when members' addresses change, each
// from its OLD to its NEW, without Windows: for one pair, for the pairs of a map,
// or for every address of a domain. Entries compare as the member commands compare
// addresses: letter case folded by the code page, without the blanks around them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/case_folding.h"
#include "store/history_rules.h"
#include "store/member_list.h"

namespace tarq::console {

// One member's change of address; both without the blanks around them.
struct AddressPair {
  std::string oldAddress;
  std::string newAddress;

  bool operator==(const AddressPair&) const = default;
};

// What one pair found on a list.
struct PairOutcome {
  std::size_t oldEntries = 0;     // the entries equal to OLD
  bool newAlreadyOnList = false;  // NEW, another address, was there: every OLD entry went

  bool operator==(const PairOutcome&) const = default;
};

// The changes to one list: entries rewritten to a NEW in their place, and others
// removed.
struct Replacement {
  std::vector<std::pair<std::size_t, std::string>> rewritten;  // entry index and its NEW, ascending
  std::vector<std::size_t> removed;                            // indices of entries that go, ascending
  std::vector<PairOutcome> pairs;                              // one for each pair, in their order

  bool Empty() const { return rewritten.empty() && removed.empty(); }
};

// On a list holding OLD, NEW stands once afterwards: the first OLD entry becomes NEW
// (unless it is written exactly so already) and later ones go; when the list already
// holds NEW, and NEW is not OLD in another letter case, every OLD entry goes instead
// and the NEW entries stay as they are. A list without OLD is left alone.
// The pairs take effect one after another, in their order, so that a NEW an earlier
// pair wrote counts as on the list for a later pair of the same NEW. No OLD may come
// twice, nor be another pair's NEW (ReadAddressMap refuses both): each entry is then
// changed by one pair at most, and the outcome does not hang on what a pair wrote.
// Hashing keeps a map of many pairs over a big list linear.
Replacement PlanReplacement(const store::MemberList& list, const std::vector<AddressPair>& pairs,
                            const CaseFolding& folding);

// The pairs that move every member of `oldDomain` to `newDomain` on this list: for
// each address whose domain (after its last "@") equals `oldDomain` once letter case
// is folded, in the order they first stand, the address with the new domain and its
// local part as it stands. A subdomain is another domain.
std::vector<AddressPair> DomainPairs(const store::MemberList& list, std::string_view oldDomain,
                                     std::string_view newDomain, const CaseFolding& folding);

// Applies the replacement to the list it was planned for, and gives it as the
// configuration history records it: the entries rewritten as edits, the others
// removed.
store::MemberChange ApplyReplacement(store::MemberList& list, const Replacement& replacement);

}  // namespace tarq::console
