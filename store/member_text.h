// The text of a member file: one entry a line, CR LF after every line, in the ANSI
// code page, as the service reads it. Reading takes CR LF, a lone CR and a lone LF
// each as one line end, keeps a last line that has no end and keeps empty lines, and
// stops at the first NUL byte. A text that its first bytes show to be UTF-16, or
// UTF-8 with a byte-order mark, is not read at all: the service would read it as
// other addresses than those meant. The text comes and goes in pieces of any size,
// so a big file is never held whole beside its entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "store/member_list.h"

namespace tarq::store {

// What ended the reading of a member file's text before its end.
enum class MemberTextFault {
  None,
  NulByte,           // the lines before it were read, those after it not
  Utf16WithMark,     // a UTF-16 byte-order mark: nothing was read
  Utf16WithoutMark,  // a NUL as the second byte, after one that is none: nothing was read
  Utf8WithMark,      // a UTF-8 byte-order mark: nothing was read
};

struct MemberTextStop {
  MemberTextFault fault = MemberTextFault::None;
  std::size_t line = 0;  // where the fault is, counted from 1; 0 with no fault

  explicit operator bool() const { return fault != MemberTextFault::None; }
  bool operator==(const MemberTextStop&) const = default;
};

// "The member file \"<path>\"": how a message that names a member file begins.
std::string MemberFileSubject(std::string_view path);

// "holds a NUL byte on line 3", said after the name of a text of addresses: a member
// file (MemberTextStopText) or the input of a member command.
std::string NulByteText(std::size_t line);

// What stopped the reading, on which line, and why the file cannot be taken for its
// members, said after the file's name: "holds a NUL byte on line 3: ...", "is UTF-16
// text ...". Used wherever a member file is refused, so that it reads the same.
std::string MemberTextStopText(const MemberTextStop& stop);

// The message for a member file that a reading stopped short: `file` names it ("The
// member file \"...\"", with its list where that helps), then what stopped the
// reading, the outcome ("Nothing was changed") and what to do about it.
std::string MemberTextStopMessage(std::string_view file, const MemberTextStop& stop, std::string_view outcome);

// Appends the lines of a text, fed piece by piece, to a member list.
class MemberTextReader {
 public:
  explicit MemberTextReader(MemberList& members) : members_(members) {}

  // Takes the next piece. False once a fault has ended the text; later pieces are
  // then ignored.
  bool Feed(std::string_view piece);

  // Takes the last line when the text does not end with a line end.
  void Finish();

  // What ended the text before its end; no fault when it was read whole.
  const MemberTextStop& Stop() const { return stop_; }

 private:
  // Tells the text's form from its first bytes, then takes them as lines when it is
  // ANSI text.
  bool TakeHead();
  bool FeedLines(std::string_view piece);
  void AppendLine(std::string_view tail);

  MemberList& members_;
  std::string head_;           // the first bytes, held until they tell the text's form
  bool formKnown_ = false;
  std::string partial_;        // the start of a line begun in an earlier piece
  bool afterCr_ = false;       // the last piece ended with CR: an LF next belongs to it
  bool ended_ = false;
  std::size_t lines_ = 0;
  MemberTextStop stop_;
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
