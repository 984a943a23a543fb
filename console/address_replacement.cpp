/*
 * Works out what a set of address changes does to one list, and carries it out as a separate step.
 * The plan names entries by index, so the list must not change between planning and applying.
 * Moving a whole domain comes down to the same plan, once a pair is derived for each distinct
 * address found there.
 */
#include "console/address_replacement.h"

#include <algorithm>
#include <cstdint>

#include "console/address_index.h"
#include "console/member_changes.h"

namespace tarq::console {

Replacement PlanReplacement(const store::MemberList& list, const std::vector<AddressPair>& pairs,
                            const CaseFolding& folding) {
  std::vector<std::string_view> olds, news;
  for (const AddressPair& pair : pairs) {
    olds.push_back(pair.oldAddress);
    news.push_back(pair.newAddress);
  }
  // With every OLD distinct, an OLD's number in its index is its pair's.
  const AddressIndex oldIndex(olds, folding);
  // Pairs with the same NEW share one number here, and so one flag in newOnList.
  const AddressIndex newIndex(news, folding);
  std::vector<bool> newOnList(newIndex.Distinct().size());
  std::vector<std::pair<std::uint32_t, std::size_t>> oldEntries;  // pair, entry
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string_view entry = TrimSpacesAndTabs(list[i]);
    // OLD is looked up first: when a pair only changes letter case, its entries match both indexes
    // and must not count as a NEW already there.
    if (const std::size_t pair = oldIndex.Find(entry); pair != AddressIndex::kMissing) {
      oldEntries.emplace_back(static_cast<std::uint32_t>(pair), i);
    } else if (const std::size_t number = newIndex.Find(entry); number != AddressIndex::kMissing) {
      newOnList[number] = true;
    }
  }
  // Groups the entries by pair; being stable, it keeps each group in list order, so that the entry
  // rewritten is the first on the list.
  std::stable_sort(oldEntries.begin(), oldEntries.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });

  Replacement replacement;
  replacement.pairs.resize(pairs.size());
  for (auto hit = oldEntries.begin(); hit != oldEntries.end();) {
    const std::size_t p = hit->first;
    const auto end = std::find_if(hit, oldEntries.end(), [&](const auto& other) { return other.first != p; });
    const AddressPair& pair = pairs[p];
    PairOutcome& outcome = replacement.pairs[p];
    outcome.oldEntries = static_cast<std::size_t>(end - hit);
    const std::size_t newNumber = newIndex.Find(pair.newAddress);
    const bool sameAddress = EqualFolded(pair.oldAddress, pair.newAddress, folding);
    outcome.newAlreadyOnList = !sameAddress && newOnList[newNumber];
    if (!outcome.newAlreadyOnList) {
      // An entry that already reads exactly NEW stays untouched.
      if (list[hit->second] != pair.newAddress) replacement.rewritten.emplace_back(hit->second, pair.newAddress);
      // Later pairs see this: with a to c and b to c on a list of a and b, a becomes c and b is
      // removed.
      newOnList[newNumber] = true;
      ++hit;
    }
    // What is left of the group goes: with OLD at 2, 5 and 9, that is 5 and 9, or all three when
    // NEW was already there.
    for (; hit != end; ++hit) replacement.removed.push_back(hit->second);
  }
  std::sort(replacement.removed.begin(), replacement.removed.end());
  std::sort(replacement.rewritten.begin(), replacement.rewritten.end());
  return replacement;
}

namespace {

// Where the domain of the address starts: after its last "@" (never the second byte
// of a double-byte character); npos when it has none.
std::size_t DomainStart(std::string_view address, const CaseFolding& folding) {
  std::size_t start = std::string_view::npos;
  for (std::size_t i = 0; i < address.size(); ++i) {
    const auto byte = static_cast<unsigned char>(address[i]);
    // Skips the second byte, which in some code pages can have the value of "@".
    if (folding.leadsPair[byte]) {
      ++i;
    } else if (byte == '@') {
      start = i + 1;
    }
  }
  return start;
}

}  // namespace

std::vector<AddressPair> DomainPairs(const store::MemberList& list, std::string_view oldDomain,
                                     std::string_view newDomain, const CaseFolding& folding) {
  std::vector<std::string_view> atDomain;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string_view entry = TrimSpacesAndTabs(list[i]);
    const std::size_t start = DomainStart(entry, folding);
    if (start != std::string_view::npos && EqualFolded(entry.substr(start), oldDomain, folding))
      atDomain.push_back(entry);
  }
  // Spellings that differ only in letter case give one pair, since PlanReplacement needs each OLD
  // to be distinct.
  const AddressIndex distinct(atDomain, folding);
  std::vector<AddressPair> pairs;
  for (const std::string_view address : distinct.Distinct()) {
    // The local part keeps its "@", so newDomain is joined on without one: "Ann@" and
    // "new.example".
    const std::string_view local = address.substr(0, DomainStart(address, folding));
    pairs.push_back({std::string(address), std::string(local) + std::string(newDomain)});
  }
  return pairs;
}

store::MemberChange ApplyReplacement(store::MemberList& list, const Replacement& replacement) {
  store::MemberChange change;
  // The indices are those of the list as planned, so erasing comes last: done earlier, it would
  // shift the entries still to be recorded or rewritten.
  for (const std::size_t index : replacement.removed) change.removed.emplace_back(list[index]);
  for (const auto& [index, newAddress] : replacement.rewritten) {
    change.edited.emplace_back(std::string(list[index]), newAddress);
    list.Replace(index, newAddress);
  }
  if (!replacement.removed.empty()) list.Erase(replacement.removed);
  return change;
}

}  // namespace tarq::console
