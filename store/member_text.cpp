#include "member_text.h"

namespace tarq::store {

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
