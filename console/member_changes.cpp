#include "member_changes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "byte_order_mark.h"
#include "command.h"
#include "member_text.h"

namespace tarq::console {
namespace {

// The distinct addresses of the input, numbered in the order they first appear, and
// an open-addressing table to find an address's number. Slots hold the number and
// part of the hash, so that probing reads only the table: a lookup costs one cache
// miss, and the address itself is read only when the hash matches.
class InputIndex {
 public:
  static constexpr std::size_t kMissing = static_cast<std::size_t>(-1);

  InputIndex(const std::vector<std::string_view>& input, const CaseFolding& folding) : folding_(folding) {
    if (input.size() >= kEmpty) throw std::length_error("Too many addresses");
    std::size_t slots = 16;
    while (slots < input.size() * 2) slots *= 2;
    slots_.assign(slots, Slot{0, kEmpty});
    distinct_.reserve(input.size());
    ForEachHashed(
        input.size(), [&input](std::size_t i) { return input[i]; },
        [&](std::size_t, std::string_view address, std::uint64_t hash, std::size_t slot) {
          if (slots_[slot].number != kEmpty) return;
          slots_[slot] = Slot{Tag(hash), static_cast<std::uint32_t>(distinct_.size())};
          distinct_.push_back(address);
        });
  }

  // Calls visit(i, number) for i from 0 to count - 1 with the number of the input
  // address equal to address(i), or kMissing.
  template <typename Address, typename Visit>
  void FindEach(std::size_t count, Address address, Visit visit) const {
    ForEachHashed(count, address, [&](std::size_t i, std::string_view, std::uint64_t, std::size_t slot) {
      const std::uint32_t number = slots_[slot].number;
      visit(i, number == kEmpty ? kMissing : std::size_t{number});
    });
  }

  // The distinct addresses, in the order they first appear in the input.
  const std::vector<std::string_view>& Distinct() const { return distinct_; }

 private:
  struct Slot {
    std::uint32_t tag;
    std::uint32_t number;
  };
  static constexpr std::uint32_t kEmpty = static_cast<std::uint32_t>(-1);

  static std::uint32_t Tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

  // FNV-1a of the folded bytes, its high bits mixed into the low ones that pick
  // the slot.
  std::uint64_t Hash(std::string_view address) const {
    std::uint64_t hash = 14695981039346656037ull;
    bool trailByte = false;
    for (const char c : address) {
      hash ^= FoldedByte(c, trailByte, folding_);
      hash *= 1099511628211ull;
    }
    return hash ^ (hash >> 29);
  }

  // The slot of the equal address, or the empty slot where it would go.
  std::size_t Probe(std::string_view address, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t tag = Tag(hash);
    for (std::size_t slot = static_cast<std::size_t>(hash) & mask;; slot = (slot + 1) & mask) {
      const Slot& probed = slots_[slot];
      if (probed.number == kEmpty) return slot;
      if (probed.tag == tag && EqualFolded(distinct_[probed.number], address, folding_)) return slot;
    }
  }

  // Calls step(i, address(i), its hash, its slot as Probe gives it) for i from 0 to
  // count - 1. Hashes are worked out some addresses ahead and their slots fetched
  // into the cache, so that the table's cache misses overlap instead of adding up.
  template <typename Address, typename Step>
  void ForEachHashed(std::size_t count, Address address, Step step) const {
    constexpr std::size_t kAhead = 16;
    std::array<std::uint64_t, kAhead> hashes{};
    const auto fetch = [&](std::size_t i) {
      hashes[i % kAhead] = Hash(address(i));
      __builtin_prefetch(&slots_[static_cast<std::size_t>(hashes[i % kAhead]) & (slots_.size() - 1)]);
    };
    for (std::size_t i = 0; i < count && i < kAhead; ++i) fetch(i);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint64_t hash = hashes[i % kAhead];
      if (i + kAhead < count) fetch(i + kAhead);
      const std::string_view current = address(i);
      step(i, current, hash, Probe(current, hash));
    }
  }

  const CaseFolding& folding_;
  std::vector<Slot> slots_;
  std::vector<std::string_view> distinct_;
};

// Calls visit(entry, number) for the list's entries, first to last, with the number
// of the input address each one equals (InputIndex::kMissing for none).
template <typename Visit>
void MatchEntries(const store::MemberList& list, const InputIndex& index, Visit visit) {
  index.FindEach(list.size(), [&list](std::size_t i) { return TrimSpacesAndTabs(list[i]); }, visit);
}

}  // namespace

std::string MemberAddressArgument(std::string_view argument, std::string_view which, AddressUse use) {
  const std::string address(TrimSpacesAndTabs(argument));
  const std::string named = which.empty() ? "The address" : "The " + std::string(which) + " address";
  if (address.empty()) throw UsageError(named + " is empty");
  if (use == AddressUse::Written && address.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
    throw UsageError(named + " holds a line break or a NUL byte: a member file holds one address a line");
  return address;
}

NulByteError::NulByteError(std::size_t line) : std::runtime_error(store::NulByteText(line)), line_(line) {}

std::vector<std::string_view> ReadAddresses(std::string_view text) {
  if (store::ByteOrderMarkOf(text) == store::ByteOrderMark::Utf8)
    text.remove_prefix(store::ByteOrderMarkBytes(store::ByteOrderMark::Utf8));
  std::vector<std::string_view> addresses;
  // No more addresses than line ends, plus the last line.
  addresses.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n') +
                                             std::count(text.begin(), text.end(), '\r')) + 1);
  const auto take = [&](std::size_t start, std::size_t end) {
    const std::string_view address = TrimSpacesAndTabs(text.substr(start, end - start));
    if (!address.empty()) addresses.push_back(address);
  };
  std::size_t line = 1;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\0') throw NulByteError(line);
    if (c != '\r' && c != '\n') continue;
    take(start, i);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    ++line;
    start = i + 1;
  }
  take(start, text.size());
  return addresses;
}

MemberChanges PlanAdd(const store::MemberList& list, const std::vector<std::string_view>& input,
                      const CaseFolding& folding) {
  const InputIndex index(input, folding);
  std::vector<bool> onList(index.Distinct().size());
  MatchEntries(list, index, [&](std::size_t, std::size_t number) {
    if (number != InputIndex::kMissing) onList[number] = true;
  });
  MemberChanges changes;
  for (std::size_t number = 0; number < onList.size(); ++number)
    if (!onList[number]) changes.added.push_back(index.Distinct()[number]);
  changes.alreadyOnList = input.size() - changes.added.size();
  return changes;
}

MemberChanges PlanRemove(const store::MemberList& list, const std::vector<std::string_view>& input,
                         const CaseFolding& folding) {
  const InputIndex index(input, folding);
  std::vector<bool> found(index.Distinct().size());
  std::size_t foundCount = 0;
  MemberChanges changes;
  MatchEntries(list, index, [&](std::size_t entry, std::size_t number) {
    if (number == InputIndex::kMissing) return;
    changes.removed.push_back(entry);
    if (!found[number]) ++foundCount;
    found[number] = true;
  });
  changes.notOnList = found.size() - foundCount;
  return changes;
}

MemberChanges PlanSync(const store::MemberList& list, const std::vector<std::string_view>& input,
                       const CaseFolding& folding) {
  const InputIndex index(input, folding);
  std::vector<bool> kept(index.Distinct().size());
  MemberChanges changes;
  MatchEntries(list, index, [&](std::size_t entry, std::size_t number) {
    if (number == InputIndex::kMissing || kept[number]) {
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
  for (std::size_t i = 0; i < list.size(); ++i) bytes += list[i].size();
  for (const std::string_view address : changes.added) bytes += address.size();
  list.ReserveBytes(bytes);
  for (const std::string_view address : changes.added) list.Append(address);
}

store::MemberChange RecordedChange(const store::MemberList& list, const MemberChanges& changes) {
  store::MemberChange change;
  change.removed.reserve(changes.removed.size());
  for (const std::size_t index : changes.removed) change.removed.emplace_back(list[index]);
  change.added.assign(changes.added.begin(), changes.added.end());
  return change;
}

}  // namespace tarq::console
