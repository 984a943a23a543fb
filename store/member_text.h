// The text of a member file: one entry a line, CR LF after every line. Reading takes
// CR LF, a lone CR and a lone LF each as one line end, keeps a last line that has no
// end and keeps empty lines, and stops at the first NUL byte. The text comes and goes
// in pieces of any size, so a big file is never held whole beside its entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "member_list.h"

namespace tarq::store {

// Appends the lines of a text, fed piece by piece, to a member list.
class MemberTextReader {
 public:
  explicit MemberTextReader(MemberList& members) : members_(members) {}

  // Takes the next piece. False once a NUL byte has ended the text; later pieces
  // are then ignored.
  bool Feed(std::string_view piece);

  // Takes the last line when the text does not end with a line end.
  void Finish();

  // The line (counted from 1) on which a NUL byte ended the text; 0 when none did.
  std::size_t NulLine() const { return nulLine_; }

 private:
  void AppendLine(std::string_view tail);

  MemberList& members_;
  std::string partial_;        // the start of a line begun in an earlier piece
  bool afterCr_ = false;       // the last piece ended with CR: an LF next belongs to it
  bool ended_ = false;
  std::size_t lines_ = 0;
  std::size_t nulLine_ = 0;
};

// A 64-bit hash of a file's bytes, fed piece by piece (the same bytes give the same
// value however they are cut), so that a writer can tell whether a member file still
// holds what it read without keeping a second copy of it. Not for adversaries: it
// tells apart the texts that programs write, fast enough to run beside the reading.
class ContentHash {
 public:
  void Feed(std::string_view piece);
  std::uint64_t Value() const;

 private:
  void Mix(std::uint64_t word);

  std::uint64_t state_ = 0x243F6A8885A308D3ull;
  std::uint64_t length_ = 0;
  unsigned char carry_[8] = {};  // the bytes of a word begun in an earlier piece
  std::size_t carried_ = 0;
};

// Hands the text of the entries to the sink in pieces of about pieceBytes (a piece
// runs over by at most one line).
void WriteMemberText(const MemberList& members, std::size_t pieceBytes,
                     const std::function<void(std::string_view)>& sink);

}  // namespace tarq::store
