// The distinct addresses of a text, numbered in the order they first appear, and a
// table that finds an address's number in constant time, letter case folded by the
// code page: what keeps a million members against a million input lines (or a map
// of a thousand address changes) linear. Without Windows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "common/case_folding.h"

namespace tarq::console {

// An open-addressing table of the distinct addresses. Slots hold the number and
// part of the hash, so that probing reads only the table: a lookup costs one cache
// miss, and the address itself is read only when the hash matches.
class AddressIndex {
 public:
  static constexpr std::size_t kMissing = static_cast<std::size_t>(-1);

  AddressIndex(const std::vector<std::string_view>& input, const CaseFolding& folding) : folding_(folding) {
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

  // The number of the input address equal to this one, or kMissing.
  std::size_t Find(std::string_view address) const {
    const std::uint32_t number = slots_[Probe(address, Hash(address))].number;
    return number == kEmpty ? kMissing : std::size_t{number};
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

}  // namespace tarq::console
