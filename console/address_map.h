// A map of address changes, as replace-everywhere --map reads it, without Windows:
// one change a line, the old address and the new one separated by blanks, a tab or a
// comma, so that a spreadsheet's two columns saved as text or as CSV serve as they
// are. The map must say one thing for each address: an old address that comes
// twice, or a new address that is another line's old one (a chain, whose outcome
// would hang on the order), is refused, naming the lines.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/case_folding.h"
#include "console/address_replacement.h"

namespace tarq::console {

// The lines of a map that cannot be taken; the text names each one ("has lines that
// cannot be taken: line 3 holds one address, not an old and a new one; ..."), to
// follow the input's name.
class AddressMapError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How many refused lines the error names before it only counts the others.
inline constexpr std::size_t kNamedMapProblems = 10;

// The pairs of the map text, in its order. CR LF, CR and LF each end a line; blank
// lines are skipped; runs of spaces, tabs and commas separate the two addresses. A
// UTF-8 byte-order mark at the start is skipped. Throws NulByteError for a NUL byte
// and AddressMapError for every line that does not hold exactly two addresses, that
// gives the same address as old and new, whose old address an earlier line has
// (letter case folded), or whose new address is another line's old one.
std::vector<AddressPair> ReadAddressMap(std::string_view text, const CaseFolding& folding);

}  // namespace tarq::console
