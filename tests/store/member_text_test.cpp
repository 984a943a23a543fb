/*
 * Checks how the bytes of a member file become entries of a MemberList and how entries become
 * bytes again. Each read case pairs raw bytes with the entries and the stop expected; Read passes
 * the bytes to a MemberTextReader in pieces, finishes it and returns both results for one
 * comparison. The same bytes are read whole, cut in two at each place and byte by byte, so the
 * reader's result may not depend on how the pieces fall. The write tests collect the pieces
 * WriteMemberText hands to its callback, and the last test joins both directions.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "store/member_list.h"
#include "store/member_text.h"

namespace {

using tarq::store::MemberList;
using tarq::store::MemberTextFault;
using tarq::store::MemberTextReader;
using tarq::store::MemberTextStop;
using tarq::store::WriteMemberText;
using Entries = std::vector<std::string>;

// Entries and stop are compared together, so a reading that stops at the right place but keeps
// wrong entries still fails.
struct ReadResult {
  Entries entries;
  MemberTextStop stop;
  bool operator==(const ReadResult&) const = default;
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// ReadResult.
void PrintTo(const ReadResult& result, std::ostream* out) {
  *out << testing::PrintToString(result.entries) << ", fault " << static_cast<int>(result.stop.fault) << " on line "
       << result.stop.line;
}

// Feeds the text in the given pieces and finishes.
ReadResult Read(const std::vector<std::string_view>& pieces) {
  // The reader fills this list, so the list is declared first and outlives it.
  MemberList members;
  MemberTextReader reader(members);
  for (std::string_view piece : pieces) reader.Feed(piece);
  // Only Finish tells the reader that no more bytes come: until then the b of "a\nb" could go on,
  // and "\xEF\xBB" could still become a mark.
  reader.Finish();
  return {members.ToVector(), reader.Stop()};
}

std::string Written(const MemberList& members, std::size_t pieceBytes) {
  std::string text;
  WriteMemberText(members, pieceBytes, [&](std::string_view piece) { text.append(piece); });
  return text;
}

// A case without a stop expects the value-initialised one, which means the text was read to its
// end.
struct ReadCase {
  std::string bytes;
  Entries entries;
  MemberTextStop stop = {};
};

constexpr MemberTextStop NulOnLine(std::size_t line) { return {MemberTextFault::NulByte, line}; }
constexpr MemberTextStop kUtf16WithMark{MemberTextFault::Utf16WithMark, 1};
constexpr MemberTextStop kUtf16WithoutMark{MemberTextFault::Utf16WithoutMark, 1};
constexpr MemberTextStop kUtf8WithMark{MemberTextFault::Utf8WithMark, 1};

// Texts with zero bytes give their length, since a plain literal would end at the first zero.
// Entries before a zero byte are kept, the begun one included, but "a\0@\0", with its zero in
// second place, counts as UTF-16 and gives no entries.
TEST(MemberText, SplitsAtEveryLineEndFormAndStopsAtNulOrAtAnotherForm) {
  const ReadCase cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},                  // lone LF, last line without an end
      {"a\rb\r", {"a", "b"}},                // lone CR
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},    // an empty line is an empty member
      {"\r\n", {""}},
      {"\n\n", {"", ""}},
      {"a\r\r\nb", {"a", "", "b"}},          // CR, then CR LF
      {"a\n\rb", {"a", "", "b"}},            // LF then CR are two line ends
      {std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}, NulOnLine(2)},
      {std::string("a\r\n\0", 4), {"a"}, NulOnLine(2)},
      {std::string("\0a\r\n", 4), {}, NulOnLine(1)},
      {std::string("\0\0", 2), {}, NulOnLine(1)},
      {std::string("ab\0", 3), {"ab"}, NulOnLine(1)},
      {std::string("a\r\0\nb", 5), {"a"}, NulOnLine(2)},
      {" lead,\"quoted\" \r\n\ttab\r\n", {" lead,\"quoted\" ", "\ttab"}},
      {"caf\xe9\x01\x7f\r\n", {"caf\xe9\x01\x7f"}},
      {"a", {"a"}},
      // Another form than ANSI text, told by the first bytes: nothing is read.
      {std::string("\xFF\xFE" "a\0@\0x\0\r\0\n\0", 12), {}, kUtf16WithMark},  // Notepad's "Unicode"
      {"\xFF\xFE", {}, kUtf16WithMark},                                          // an empty one
      {std::string("\xFE\xFF\0a\0\r\0\n", 8), {}, kUtf16WithMark},             // big-endian
      {std::string("a\0@\0", 4), {}, kUtf16WithoutMark},
      {std::string("\r\0\n\0", 4), {}, kUtf16WithoutMark},
      {"\xEF\xBB\xBF" "a@x.org\r\nb@x.org\r\n", {}, kUtf8WithMark},
      {"\xEF\xBB\xBF", {}, kUtf8WithMark},
      // ANSI text that only begins like a mark.
      {"\xEF\xBB" "a@x.org\r\n", {"\xEF\xBB" "a@x.org"}},
      {"\xEF\xBB", {"\xEF\xBB"}},
      {"\xFF" "a\r\n\xFE\xFF\r\n", {"\xFF" "a", "\xFE\xFF"}},
  };
  for (const auto& c : cases) {
    const std::string_view bytes = c.bytes;
    const ReadResult expected{c.entries, c.stop};
    EXPECT_EQ(Read({bytes}), expected) << "whole: " << testing::PrintToString(c.bytes);
    // A line end, a line or a byte-order mark may be cut between any two pieces.
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
      // The first and last cut give an empty piece, which must change nothing.
      EXPECT_EQ(Read({bytes.substr(0, cut), bytes.substr(cut)}), expected)
          << "cut at " << cut << ": " << testing::PrintToString(c.bytes);
    }
    std::vector<std::string_view> single;
    // For the empty text no piece is fed at all, only Finish is called.
    for (std::size_t i = 0; i < bytes.size(); ++i) single.push_back(bytes.substr(i, 1));
    EXPECT_EQ(Read(single), expected) << "byte by byte: " << testing::PrintToString(c.bytes);
  }
}

TEST(MemberText, IgnoresPiecesAfterNul) {
  MemberList members;
  MemberTextReader reader(members);
  EXPECT_TRUE(reader.Feed("a\r\nb"));
  // The c before the zero byte still joins the b of the piece before, giving "bc"; d and the next
  // piece are dropped.
  EXPECT_FALSE(reader.Feed(std::string_view("c\0d", 3)));
  EXPECT_FALSE(reader.Feed("e\r\n"));
  reader.Finish();
  EXPECT_EQ(members.ToVector(), (Entries{"a", "bc"}));
}

TEST(MemberText, IgnoresEveryPieceOfATextInAnotherForm) {
  MemberList members;
  MemberTextReader reader(members);
  // After one or two bytes of the mark the text may still be ANSI, so Feed goes on accepting until
  // the third byte decides.
  EXPECT_TRUE(reader.Feed("\xEF"));
  EXPECT_TRUE(reader.Feed("\xBB"));
  EXPECT_FALSE(reader.Feed("\xBF" "a@x.org\r\n"));
  EXPECT_FALSE(reader.Feed("b@x.org\r\n"));
  reader.Finish();
  EXPECT_TRUE(members.empty());
  EXPECT_EQ(reader.Stop(), kUtf8WithMark);
}

TEST(MemberText, WritesCrLfAfterEveryEntryInBoundedPieces) {
  const MemberList members{"a", "", " b,\"c\" ", "longer entry here"};
  const std::string expected = "a\r\n\r\n b,\"c\" \r\nlonger entry here\r\n";
  // The longest line has 19 bytes, so with a piece size of 7 a piece may hold up to 26.
  for (std::size_t pieceBytes : {1u, 3u, 7u, 1024u}) {
    std::vector<std::string> pieces;
    WriteMemberText(members, pieceBytes, [&](std::string_view piece) { pieces.emplace_back(piece); });
    std::string joined;
    for (const auto& piece : pieces) {
      EXPECT_FALSE(piece.empty());
      // At most one line beyond the piece size.
      EXPECT_LE(piece.size(), pieceBytes + std::string("longer entry here\r\n").size());
      joined += piece;
    }
    EXPECT_EQ(joined, expected) << "piece size " << pieceBytes;
  }
}

TEST(MemberText, WritesNothingForNoMembers) {
  int calls = 0;
  // An empty list must cause no call, not one call with an empty piece.
  WriteMemberText(MemberList{}, 16, [&](std::string_view) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST(MemberText, EntriesComeBackAsWritten) {
  const MemberList members{"", " x ", "\"", ",", "a@b.c", "", "\xff"};
  const std::string text = Written(members, 4);
  EXPECT_EQ(Read({text}).entries, members.ToVector());
}

}  // namespace
