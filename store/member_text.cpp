#include "member_text.h"

#include <algorithm>
#include <cstring>

namespace tarq::store {
namespace {

std::uint64_t LittleEndianWord(const unsigned char* bytes) {
  std::uint64_t word = 0;
  for (int i = 7; i >= 0; --i) word = (word << 8) | bytes[i];
  return word;
}

}  // namespace

void ContentHash::Mix(std::uint64_t word) {
  state_ = (state_ ^ word) * 0x9E3779B97F4A7C15ull;
  state_ ^= state_ >> 29;
}

void ContentHash::Feed(std::string_view piece) {
  length_ += piece.size();
  const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
  std::size_t size = piece.size();
  if (carried_ > 0) {
    const std::size_t taken = std::min(size, sizeof carry_ - carried_);
    std::memcpy(carry_ + carried_, bytes, taken);
    carried_ += taken;
    bytes += taken;
    size -= taken;
    if (carried_ < sizeof carry_) return;
    Mix(LittleEndianWord(carry_));
    carried_ = 0;
  }
  for (; size >= 8; bytes += 8, size -= 8) Mix(LittleEndianWord(bytes));
  std::memcpy(carry_, bytes, size);
  carried_ = size;
}

std::uint64_t ContentHash::Value() const {
  // The tail and the length go in last, so that texts that differ only in trailing
  // zero bytes hash apart.
  ContentHash final = *this;
  unsigned char tail[8] = {};
  std::memcpy(tail, carry_, carried_);
  final.Mix(LittleEndianWord(tail));
  final.Mix(length_);
  return final.state_;
}

bool MemberTextReader::Feed(std::string_view piece) {
  if (ended_) return false;
  std::size_t start = 0;
  if (afterCr_ && !piece.empty()) {
    afterCr_ = false;
    if (piece.front() == '\n') start = 1;
  }
  for (std::size_t i = start; i < piece.size(); ++i) {
    const char c = piece[i];
    if (c != '\r' && c != '\n' && c != '\0') continue;
    const std::string_view line = piece.substr(start, i - start);
    if (c == '\0') {
      nulLine_ = lines_ + 1;
      if (!partial_.empty() || !line.empty()) AppendLine(line);
      ended_ = true;
      return false;
    }
    AppendLine(line);
    if (c == '\r') {
      if (i + 1 == piece.size()) {
        afterCr_ = true;
      } else if (piece[i + 1] == '\n') {
        ++i;
      }
    }
    start = i + 1;
  }
  partial_.append(piece.substr(start));
  return true;
}

void MemberTextReader::Finish() {
  if (!ended_ && !partial_.empty()) AppendLine({});
  ended_ = true;
}

void MemberTextReader::AppendLine(std::string_view tail) {
  ++lines_;
  if (partial_.empty()) {
    members_.Append(tail);
    return;
  }
  partial_.append(tail);
  members_.Append(partial_);
  partial_.clear();
}

void WriteMemberText(const MemberList& members, std::size_t pieceBytes,
                     const std::function<void(std::string_view)>& sink) {
  std::string piece;
  piece.reserve(pieceBytes + 2);
  for (std::size_t i = 0; i < members.size(); ++i) {
    piece.append(members[i]);
    piece.append("\r\n");
    if (piece.size() >= pieceBytes) {
      sink(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) sink(piece);
}

}  // namespace tarq::store
