// Any list and any map text: reading the map never faults, and a map it takes
// changes the list as its pairs made one after another would, leaving no old
// address that is not its own new one; moving a domain leaves no address at it.
// The bytes before the first '|' are the list's entries, one a line as stored; the
// rest is the map.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/address_map.h"
#include "console/address_replacement.h"
#include "console/member_changes.h"
#include "store/member_list.h"

namespace {

using tarq::console::AddressPair;
using tarq::store::MemberList;

// ASCII letters fold, and 0x81 leads a double-byte character, as in code page 932.
tarq::CaseFolding Folding() {
  tarq::CaseFolding folding = tarq::CaseFolding::AsciiOnly();
  folding.leadsPair[0x81] = true;
  return folding;
}
const tarq::CaseFolding kFolding = Folding();

MemberList ListOf(std::string_view text) {
  MemberList list;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    list.Append(text.substr(start, end - start));
    start = end + 1;
  }
  return list;
}

bool Holds(const MemberList& list, std::string_view address) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (tarq::EqualFolded(tarq::TrimSpacesAndTabs(list[i]), address, kFolding)) return true;
  return false;
}

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t bar = bytes.find('|');
  const std::string_view listText = bar == std::string_view::npos ? std::string_view() : bytes.substr(0, bar);
  const std::string_view mapText = bar == std::string_view::npos ? bytes : bytes.substr(bar + 1);
  const MemberList list = ListOf(listText);

  std::vector<AddressPair> pairs;
  try {
    pairs = tarq::console::ReadAddressMap(mapText, kFolding);
  } catch (const tarq::console::NulByteError&) {
    Require(mapText.find('\0') != std::string_view::npos);
    return 0;
  } catch (const tarq::console::AddressMapError&) {
    return 0;
  }
  MemberList all = list;
  tarq::console::ApplyReplacement(all, tarq::console::PlanReplacement(list, pairs, kFolding));
  MemberList stepwise = list;
  for (const AddressPair& pair : pairs)
    tarq::console::ApplyReplacement(stepwise, tarq::console::PlanReplacement(stepwise, {pair}, kFolding));
  Require(all == stepwise);
  for (const AddressPair& pair : pairs)
    Require(!Holds(all, pair.oldAddress) || tarq::EqualFolded(pair.oldAddress, pair.newAddress, kFolding));

  // The map's first pair as two domains.
  if (pairs.empty()) return 0;
  const std::string& oldDomain = pairs.front().oldAddress;
  const std::string& newDomain = pairs.front().newAddress;
  if (tarq::EqualFolded(oldDomain, newDomain, kFolding)) return 0;
  MemberList moved = list;
  tarq::console::ApplyReplacement(
      moved, tarq::console::PlanReplacement(list, tarq::console::DomainPairs(list, oldDomain, newDomain, kFolding), kFolding));
  Require(tarq::console::DomainPairs(moved, oldDomain, newDomain, kFolding).empty() ||
          !tarq::console::DomainPairs(MemberList{newDomain}, oldDomain, newDomain, kFolding).empty());
  return 0;
}
