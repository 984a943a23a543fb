#include "address_replacement.h"

#include "member_changes.h"

namespace tarq::console {

Replacement PlanReplacement(const store::MemberList& list, std::string_view oldAddress, std::string_view newAddress,
                            const CaseFolding& folding) {
  const bool sameAddress = EqualFolded(oldAddress, newAddress, folding);
  std::vector<std::size_t> oldEntries;
  bool newOnList = false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string_view entry = TrimSpacesAndTabs(list[i]);
    if (EqualFolded(entry, oldAddress, folding)) {
      oldEntries.push_back(i);
    } else if (!sameAddress && EqualFolded(entry, newAddress, folding)) {
      newOnList = true;
    }
  }
  Replacement replacement;
  replacement.oldEntries = oldEntries.size();
  if (oldEntries.empty()) return replacement;
  replacement.newAlreadyOnList = newOnList;
  auto firstRemoved = oldEntries.begin();
  if (!newOnList) {
    // An entry that already reads exactly NEW stays untouched.
    if (list[oldEntries.front()] != newAddress) replacement.rewritten = oldEntries.front();
    ++firstRemoved;
  }
  replacement.removed.assign(firstRemoved, oldEntries.end());
  return replacement;
}

store::MemberChange ApplyReplacement(store::MemberList& list, const Replacement& replacement,
                                     std::string_view newAddress) {
  store::MemberChange change;
  for (const std::size_t index : replacement.removed) change.removed.emplace_back(list[index]);
  if (replacement.rewritten) {
    change.edited.emplace_back(std::string(list[*replacement.rewritten]), std::string(newAddress));
    list.Replace(*replacement.rewritten, newAddress);
  }
  if (!replacement.removed.empty()) list.Erase(replacement.removed);
  return change;
}

}  // namespace tarq::console
