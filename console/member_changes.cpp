/*
 * Works out which entries of a member list go and which addresses come, and leaves the list alone
 * until the plan is applied. The planners number the distinct input addresses through an
 * AddressIndex and walk the list once, marking the numbers they meet. A plan holds indices into
 * the list and views of the input, so the list must stay unchanged and the input text alive until
 * the plan is used. RecordedChange has to run before ApplyChanges, since after the erase the
 * indices would name other entries.
 */
#include "console/member_changes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "console/address_index.h"
#include "console/command.h"
#include "store/member_text.h"

namespace tarq::console {
namespace {

// Calls visit(entry, number) for the list's entries, first to last, with the number
// of the input address each one equals (AddressIndex::kMissing for none).
template <typename Visit>
void MatchEntries(const store::MemberList& list, const AddressIndex& index, Visit visit) {
  // Entries are trimmed for the comparison only. A blank entry becomes empty and matches nothing
  // that ReadAddresses gives, as that skips blank lines.
  index.FindEach(list.size(), [&list](std::size_t i) { return TrimSpacesAndTabs(list[i]); }, visit);
}

}  // namespace

std::string MemberAddressArgument(std::string_view argument, std::string_view which, AddressUse use) {
  const std::string address(TrimSpacesAndTabs(argument));
  const std::string named = which.empty() ? "The address" : "The " + std::string(which) + " address";
  if (address.empty()) throw UsageError(named + " is empty");
  // The length 3 is passed because the NUL in the literal would otherwise end the set early.
  if (use == AddressUse::Written && address.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
    throw UsageError(named + " holds a line break or a NUL byte: a member file holds one address a line");
  return address;
}

NulByteError::NulByteError(std::size_t line) : std::runtime_error(store::NulByteText(line)), line_(line) {}

std::vector<std::string_view> ReadAddresses(std::string_view text) {
  std::vector<std::string_view> addresses;
  // No more addresses than line ends, plus the last line.
  addresses.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n') +
                                             std::count(text.begin(), text.end(), '\r')) + 1);
  ForEachInputLine(text, [&](std::string_view line, std::size_t) {
    const std::string_view address = TrimSpacesAndTabs(line);
    if (!address.empty()) addresses.push_back(address);
  });
  return addresses;
}

// Repeats within the input count as already there: with b on the list, the input a, A, b has two
// distinct addresses, adds a and sets alreadyOnList to 3 - 1 = 2.
MemberChanges PlanAdd(const store::MemberList& list, const std::vector<std::string_view>& input,
                      const CaseFolding& folding) {
  const AddressIndex index(input, folding);
  std::vector<bool> onList(index.Distinct().size());
  MatchEntries(list, index, [&](std::size_t, std::size_t number) {
    if (number != AddressIndex::kMissing) onList[number] = true;
  });
  MemberChanges changes;
  for (std::size_t number = 0; number < onList.size(); ++number)
    if (!onList[number]) changes.added.push_back(index.Distinct()[number]);
  changes.alreadyOnList = input.size() - changes.added.size();
  return changes;
}

MemberChanges PlanRemove(const store::MemberList& list, const std::vector<std::string_view>& input,
                         const CaseFolding& folding) {
  const AddressIndex index(input, folding);
  return PlanRemoveIndexed(list, index, nullptr);
}

// An address that stands twice on the list loses both entries but is counted once: the list a, A,
// b against the distinct input a, b, c removes entries 0, 1 and 2 and leaves 3 - 2 = 1 not on the
// list. foundAddresses is appended to, in the order the list first shows the addresses, and is not
// cleared first.
MemberChanges PlanRemoveIndexed(const store::MemberList& list, const AddressIndex& index,
                                std::vector<std::size_t>* foundAddresses) {
  std::vector<bool> found(index.Distinct().size());
  std::size_t foundCount = 0;
  MemberChanges changes;
  MatchEntries(list, index, [&](std::size_t entry, std::size_t number) {
    if (number == AddressIndex::kMissing) return;
    changes.removed.push_back(entry);
    if (found[number]) return;
    ++foundCount;
    found[number] = true;
    if (foundAddresses) foundAddresses->push_back(number);
  });
  changes.notOnList = found.size() - foundCount;
  return changes;
}

// With b, x, B and a blank on the list and a, b as input, entry 0 is kept, 1 to 3 are removed and
// a is appended, giving b, a. The two counts stay 0.
MemberChanges PlanSync(const store::MemberList& list, const std::vector<std::string_view>& input,
                       const CaseFolding& folding) {
  const AddressIndex index(input, folding);
  std::vector<bool> kept(index.Distinct().size());
  MemberChanges changes;
  MatchEntries(list, index, [&](std::size_t entry, std::size_t number) {
    if (number == AddressIndex::kMissing || kept[number]) {
      changes.removed.push_back(entry);
    } else {
      kept[number] = true;
    }
  });
  for (std::size_t number = 0; number < kept.size(); ++number)
    if (!kept[number]) changes.added.push_back(index.Distinct()[number]);
  return changes;
}

void ApplyChanges(store::MemberList& list, const MemberChanges& changes) {
  if (!changes.removed.empty()) list.Erase(changes.removed);
  if (changes.added.empty()) return;
  // The pool grows once, not step by step while a million addresses come.
  std::size_t bytes = 0;
  // Summed after the erase, so that removed entries take no room.
  for (std::size_t i = 0; i < list.size(); ++i) bytes += list[i].size();
  for (const std::string_view address : changes.added) bytes += address.size();
  list.ReserveBytes(bytes);
  for (const std::string_view address : changes.added) list.Append(address);
}

store::MemberChange RecordedChange(const store::MemberList& list, const MemberChanges& changes) {
  store::MemberChange change;
  change.removed.reserve(changes.removed.size());
  // Read untrimmed, so the record shows an entry with its own blanks.
  for (const std::size_t index : changes.removed) change.removed.emplace_back(list[index]);
  change.added.assign(changes.added.begin(), changes.added.end());
  return change;
}

}  // namespace tarq::console
