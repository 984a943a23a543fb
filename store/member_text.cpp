/*
 * Turns the bytes of a member file into list entries and back, and hashes such bytes, working
 * piece by piece throughout. The reader holds the first bytes until they tell the text's form,
 * then cuts the text at line ends and carries an unfinished line over to the next piece. Its
 * caller feeds the pieces in order and then finishes, because a very short text and a last line
 * without an end are taken only then. A fault ends the reading for good and leaves its kind and
 * line for the message functions to put into words.
 */
#include "store/member_text.h"

#include <algorithm>
#include <cstring>

#include "common/text_rules.h"
#include "store/byte_order_mark.h"

namespace tarq::store {
namespace {

// The form a text's first bytes show when it is not one the service reads as meant.
MemberTextFault ForeignForm(std::string_view head) {
  switch (ByteOrderMarkOf(head)) {
    case ByteOrderMark::Utf8:
      return MemberTextFault::Utf8WithMark;
    case ByteOrderMark::Utf16LE:
    case ByteOrderMark::Utf16BE:
      return MemberTextFault::Utf16WithMark;
    case ByteOrderMark::None:
      break;
  }
  // Little-endian UTF-16 of a Latin letter, digit or line end: the character, then
  // a zero byte.
  if (head.size() >= 2 && head[0] != '\0' && head[1] == '\0') return MemberTextFault::Utf16WithoutMark;
  return MemberTextFault::None;
}

constexpr char kReadAsAnsi[] = "but the service reads member files as ANSI text";

// Goes from the highest byte down, so that bytes[0] ends up lowest: 01 02 and six zero bytes give
// 0x0201. All eight bytes must be readable.
std::uint64_t LittleEndianWord(const unsigned char* bytes) {
  std::uint64_t word = 0;
  for (int i = 7; i >= 0; --i) word = (word << 8) | bytes[i];
  return word;
}

}  // namespace

void ContentHash::Mix(std::uint64_t word) {
  // Multiplying carries a difference only towards the higher bits; the shift below brings the high
  // bits back down, so that the next word meets them everywhere.
  state_ = (state_ ^ word) * 0x9E3779B97F4A7C15ull;
  state_ ^= state_ >> 29;
}

void ContentHash::Feed(std::string_view piece) {
  length_ += piece.size();
  const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
  std::size_t size = piece.size();
  // Completes the word an earlier piece began: after "abc", the piece "defghij" gives five bytes
  // to make "abcdefgh", and "ij" is carried on.
  if (carried_ > 0) {
    const std::size_t taken = std::min(size, sizeof carry_ - carried_);
    std::memcpy(carry_ + carried_, bytes, taken);
    carried_ += taken;
    bytes += taken;
    size -= taken;
    // A piece too short to fill the word must stop here: the copy at the end would set carried_ to
    // 0 and lose what is held.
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
  // Filled from zeros, because carry_ may still hold bytes of an earlier word beyond carried_.
  unsigned char tail[8] = {};
  std::memcpy(tail, carry_, carried_);
  final.Mix(LittleEndianWord(tail));
  final.Mix(length_);
  return final.state_;
}

std::string MemberFileSubject(std::string_view path) { return "The member file " + Quoted(path); }

std::string NulByteText(std::size_t line) { return "holds a NUL byte on line " + std::to_string(line); }

std::string MemberTextStopText(const MemberTextStop& stop) {
  const std::string line = "line " + std::to_string(stop.line);
  switch (stop.fault) {
    case MemberTextFault::NulByte:
      return NulByteText(stop.line) + ": it is read only up to there, and a save would lose the members after it";
    case MemberTextFault::Utf16WithMark:
      return "is UTF-16 text, as Notepad saves \"Unicode\" (" + line + " starts with a UTF-16 byte-order mark), " +
             kReadAsAnsi;
    case MemberTextFault::Utf16WithoutMark:
      return "is UTF-16 text (" + line + " holds a NUL as its second byte), " + kReadAsAnsi;
    case MemberTextFault::Utf8WithMark:
      return "starts with a UTF-8 byte-order mark on " + line + ", " + kReadAsAnsi +
             " and would take the mark for part of the first address";
    case MemberTextFault::None:
      break;
  }
  return {};
}

std::string MemberTextStopMessage(std::string_view file, const MemberTextStop& stop, std::string_view outcome) {
  const char* remedy = stop.fault == MemberTextFault::NulByte ? "repair the file" : "save the file as ANSI text";
  std::string message(file);
  message.append(" ").append(MemberTextStopText(stop)).append(". ").append(outcome);
  message.append("; ").append(remedy).append(" first");
  return message;
}

bool MemberTextReader::Feed(std::string_view piece) {
  if (ended_) return false;
  if (!formKnown_) {
    const std::size_t taken = std::min(piece.size(), kLongestByteOrderMark - head_.size());
    head_.append(piece.substr(0, taken));
    piece.remove_prefix(taken);
    // Too few bytes so far is no fault, so this returns true; it returns false only when TakeHead
    // has ended the text.
    if (head_.size() < kLongestByteOrderMark || !TakeHead()) return !ended_;
  }
  return FeedLines(piece);
}

bool MemberTextReader::TakeHead() {
  formKnown_ = true;
  if (const MemberTextFault foreign = ForeignForm(head_); foreign != MemberTextFault::None) {
    stop_ = {foreign, 1};
    ended_ = true;
    return false;
  }
  const std::string head = std::move(head_);
  head_.clear();
  return FeedLines(head);
}

bool MemberTextReader::FeedLines(std::string_view piece) {
  std::size_t start = 0;
  // The CR already closed its line in the earlier piece, so "a\r" followed by "\nb" has one line
  // end. An empty piece leaves the question open for the next.
  if (afterCr_ && !piece.empty()) {
    afterCr_ = false;
    if (piece.front() == '\n') start = 1;
  }
  for (std::size_t i = start; i < piece.size(); ++i) {
    const char c = piece[i];
    if (c != '\r' && c != '\n' && c != '\0') continue;
    const std::string_view line = piece.substr(start, i - start);
    if (c == '\0') {
      stop_ = {MemberTextFault::NulByte, lines_ + 1};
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
  // A text shorter than the longest mark is still held in head_. Taking it may end the text or
  // leave a partial line, so both are checked afresh below.
  if (!ended_ && !formKnown_) TakeHead();
  if (!ended_ && !partial_.empty()) AppendLine({});
  ended_ = true;
}

// Joins the line's earlier part, if there is one, to its tail. Every entry passes through here,
// which keeps lines_ right for a fault's line number.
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
    // Checked only after a whole line, so a CR LF is not split: with pieceBytes 8, "abc" and
    // "defg" go out together as 11 bytes. The sink's view lasts only until it returns.
    if (piece.size() >= pieceBytes) {
      sink(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) sink(piece);
}

}  // namespace tarq::store
