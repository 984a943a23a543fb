// The members of one mailing list: an ordered list of addresses kept compactly, so
// that lists of a million members load, show and save quickly. All entries share
// one byte pool; each entry is a span of it. An entry may hold any bytes.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tarq::store {

class MemberList {
 public:
  MemberList() = default;
  MemberList(std::initializer_list<std::string_view> entries);

  std::size_t size() const { return spans_.size(); }
  bool empty() const { return spans_.empty(); }

  // Valid until the list is next changed.
  std::string_view operator[](std::size_t index) const {
    const Span& span = spans_[index];
    return std::string_view(pool_).substr(span.offset, span.length);
  }

  void Append(std::string_view entry);
  void Replace(std::size_t index, std::string_view entry);
  // Removes the entries at the given indices (in any order, repeats allowed); the
  // others keep their order. An index past the end is ignored.
  void Erase(const std::vector<std::size_t>& indices);
  void Clear();

  // Room for entries totalling this many bytes, so that loading a file of known
  // size does not grow the pool step by step.
  void ReserveBytes(std::size_t bytes) { pool_.reserve(bytes); }

  std::vector<std::string> ToVector() const;

  friend bool operator==(const MemberList& a, const MemberList& b);

 private:
  struct Span {
    std::size_t offset;
    std::size_t length;
  };

  // Rewrites the pool with only the bytes still in use, in entry order.
  void Compact();

  std::string pool_;
  std::vector<Span> spans_;
  std::size_t unusedBytes_ = 0;  // bytes of the pool no entry refers to any more
};

}  // namespace tarq::store
