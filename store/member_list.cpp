/*
 * Stores entries by appending their bytes to the pool and pointing spans at them; replacing or
 * erasing leaves old bytes behind and adds their number to unusedBytes_. The spans' lengths thus
 * total pool_.size() less unusedBytes_, which is the size Compact reserves.
 */
#include "store/member_list.h"

#include <algorithm>

namespace tarq::store {
namespace {

// The pool is rewritten once the bytes no entry uses outweigh the ones in use;
// small pools are left alone.
constexpr std::size_t kCompactFloorBytes = 64 * 1024;

}  // namespace

MemberList::MemberList(std::initializer_list<std::string_view> entries) {
  for (std::string_view entry : entries) Append(entry);
}

void MemberList::Append(std::string_view entry) {
  // The span is recorded first, while pool_.size() is still the offset the entry will get.
  spans_.push_back({pool_.size(), entry.size()});
  pool_.append(entry);
}

void MemberList::Replace(std::size_t index, std::string_view entry) {
  Span& span = spans_.at(index);
  if (entry.size() <= span.length) {
    // As many bytes go out as come in, so no other span's offset shifts; 7 bytes over a 10-byte
    // entry leave 3 unused.
    pool_.replace(span.offset, entry.size(), entry);
    unusedBytes_ += span.length - entry.size();
    span.length = entry.size();
  } else {
    // The entry may view the pool itself, which the append can move.
    std::string copy(entry);
    unusedBytes_ += span.length;
    span = {pool_.size(), copy.size()};
    pool_.append(copy);
  }
  if (unusedBytes_ > kCompactFloorBytes && unusedBytes_ > pool_.size() / 2) Compact();
}

void MemberList::Erase(const std::vector<std::size_t>& indices) {
  // Sorting allows a single pass: {3, 1, 3} becomes 1, 3, 3, and the second 3 is skipped at the
  // next entry, so its bytes count once.
  std::vector<std::size_t> doomed(indices);
  std::sort(doomed.begin(), doomed.end());
  auto next = doomed.begin();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < spans_.size(); ++i) {
    while (next != doomed.end() && *next < i) ++next;
    if (next != doomed.end() && *next == i) {
      unusedBytes_ += spans_[i].length;
    } else {
      spans_[kept++] = spans_[i];
    }
  }
  spans_.resize(kept);
  if (unusedBytes_ > kCompactFloorBytes && unusedBytes_ > pool_.size() / 2) Compact();
}

void MemberList::Clear() {
  pool_.clear();
  pool_.shrink_to_fit();
  spans_.clear();
  spans_.shrink_to_fit();
  unusedBytes_ = 0;
}

std::vector<std::string> MemberList::ToVector() const {
  std::vector<std::string> entries;
  entries.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) entries.emplace_back((*this)[i]);
  return entries;
}

// Compares entries, not pools, since equal lists can differ in layout and unused bytes.
bool operator==(const MemberList& a, const MemberList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

void MemberList::Compact() {
  std::string pool;
  pool.reserve(pool_.size() - unusedBytes_);
  for (Span& span : spans_) {
    const std::size_t offset = pool.size();
    // The copy needs the span's old offset, so the span is moved only afterwards.
    pool.append(pool_, span.offset, span.length);
    span.offset = offset;
  }
  pool_.swap(pool);
  unusedBytes_ = 0;
}

}  // namespace tarq::store
