// The member commands' logic, without Windows: reading a text of one address a line
// and an address given on the command line as such a line, and working out what
// adding, removing or syncing those addresses changes on a member list. Addresses compare without regard to letter case, as the code page
// folds it, and without the blanks around them; hashing keeps a million members
// against a million input lines linear.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/case_folding.h"
#include "common/text_rules.h"
#include "store/byte_order_mark.h"
#include "store/history_rules.h"
#include "store/member_list.h"

namespace tarq::console {

using tarq::CaseFolding;
using tarq::EqualFolded;

// What an address given on the command line is for: to be looked for on the lists,
// or also to be written into member files.
enum class AddressUse { Sought, Written };

// A member's address given on the command line, read as a line of a member file or
// of the member commands' input is: without the spaces and tabs around it. Throws
// UsageError when nothing is left ("The old address is empty"; `which` names the
// address, or is empty: "The address is empty") and, for an address to be written,
// when it holds a line break or a NUL byte, which no line of a member file holds.
std::string MemberAddressArgument(std::string_view argument, std::string_view which, AddressUse use);

// The input holds a NUL byte: it is not ANSI text (most likely UTF-16). Its text,
// "holds a NUL byte on line 2" (NulByteText), goes after the input's name.
class NulByteError : public std::runtime_error {
 public:
  explicit NulByteError(std::size_t line);
  std::size_t Line() const { return line_; }

 private:
  std::size_t line_;
};

// Hands each line of an input text to take(line, number), numbered from 1, the last
// one also when it is empty: CR LF, a lone CR and a lone LF each end a line. A UTF-8
// byte-order mark at the start is skipped. Throws NulByteError for a NUL byte, before
// its line is taken.
template <typename Take>
void ForEachInputLine(std::string_view text, Take&& take) {
  if (store::ByteOrderMarkOf(text) == store::ByteOrderMark::Utf8)
    text.remove_prefix(store::ByteOrderMarkBytes(store::ByteOrderMark::Utf8));
  std::size_t line = 1;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\0') throw NulByteError(line);
    if (c != '\r' && c != '\n') continue;
    take(text.substr(start, i - start), line);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    ++line;
    start = i + 1;
  }
  take(text.substr(start), line);
}

// The addresses of a text, one a line, in order: CR LF, a lone CR and a lone LF each
// end a line; spaces and tabs around an address are dropped and blank lines skipped.
// A UTF-8 byte-order mark at the start is skipped. Throws NulByteError for a NUL
// byte. The views point into the text.
std::vector<std::string_view> ReadAddresses(std::string_view text);

// What a command changes on a list. Applying it removes the entries first, then
// appends the addresses.
struct MemberChanges {
  std::vector<std::size_t> removed;     // indices of list entries, ascending
  std::vector<std::string_view> added;  // input addresses, in input order
  std::size_t alreadyOnList = 0;        // adding: input addresses not added, as the list or earlier input held them
  std::size_t notOnList = 0;            // removing: distinct input addresses no entry matched

  bool Empty() const { return removed.empty() && added.empty(); }
};

// Appends the input addresses that are neither on the list nor earlier in the input.
// Duplicates already on the list stay.
MemberChanges PlanAdd(const store::MemberList& list, const std::vector<std::string_view>& input,
                      const CaseFolding& folding);

// Removes every entry that equals an input address, the entry's own blanks aside.
MemberChanges PlanRemove(const store::MemberList& list, const std::vector<std::string_view>& input,
                         const CaseFolding& folding);
// The same with the input's index, made once for many lists; `foundAddresses`, when
// given, gets the numbers (AddressIndex) of the input addresses found on the list.
class AddressIndex;
MemberChanges PlanRemoveIndexed(const store::MemberList& list, const AddressIndex& index,
                                std::vector<std::size_t>* foundAddresses);

// Makes the list hold exactly the input's addresses: the first entry of each input
// address stays in its place, as it is written on the list; later duplicates, blank
// entries and entries not in the input go; input addresses not on the list are
// appended in input order.
MemberChanges PlanSync(const store::MemberList& list, const std::vector<std::string_view>& input,
                       const CaseFolding& folding);

// Applies the changes to the list they were planned for.
void ApplyChanges(store::MemberList& list, const MemberChanges& changes);

// The changes as the configuration history records them, copy by copy: the entries
// removed as they stood on the list, and the addresses added.
store::MemberChange RecordedChange(const store::MemberList& list, const MemberChanges& changes);

}  // namespace tarq::console
