// Any list and any input text: reading the input never faults, and each plan, once
// applied, leaves the list as its command promises. The bytes before the first
// '|' are the list's entries, one a line as stored; the rest is the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/member_changes.h"
#include "store/member_list.h"

namespace {

using tarq::console::CaseFolding;
using tarq::console::MemberChanges;
using tarq::store::MemberList;

const CaseFolding kFolding = CaseFolding::AsciiOnly();

// An address as the commands compare it: without the blanks around it, in one case.
std::string Key(std::string_view address) {
  std::string key(tarq::TrimSpacesAndTabs(address));
  for (char& c : key) c = static_cast<char>(kFolding.lower[static_cast<unsigned char>(c)]);
  return key;
}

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

std::multiset<std::string> Keys(const MemberList& list) {
  std::multiset<std::string> keys;
  for (std::size_t i = 0; i < list.size(); ++i) keys.insert(Key(list[i]));
  return keys;
}

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t bar = bytes.find('|');
  const std::string_view listText = bar == std::string_view::npos ? std::string_view() : bytes.substr(0, bar);
  const std::string_view inputText = bar == std::string_view::npos ? bytes : bytes.substr(bar + 1);

  std::vector<std::string_view> input;
  try {
    input = tarq::console::ReadAddresses(inputText);
  } catch (const tarq::console::NulByteError&) {
    Require(inputText.find('\0') != std::string_view::npos);
    return 0;
  }
  std::set<std::string> wanted;
  for (const std::string_view address : input) {
    Require(!address.empty() && address == tarq::TrimSpacesAndTabs(address));
    wanted.insert(Key(address));
  }
  const MemberList list = ListOf(listText);
  const std::multiset<std::string> before = Keys(list);

  // Add: every input address is on the list once more at most; nothing went.
  MemberList added = list;
  const MemberChanges add = tarq::console::PlanAdd(list, input, kFolding);
  Require(add.removed.empty());
  tarq::console::ApplyChanges(added, add);
  const std::multiset<std::string> afterAdd = Keys(added);
  for (const std::string& key : wanted) Require(afterAdd.count(key) == std::max<std::size_t>(before.count(key), 1));
  Require(added.size() == list.size() + add.added.size());

  // Remove: no input address is left; every other entry stays.
  MemberList removed = list;
  tarq::console::ApplyChanges(removed, tarq::console::PlanRemove(list, input, kFolding));
  for (std::size_t i = 0; i < removed.size(); ++i) Require(wanted.count(Key(removed[i])) == 0);
  std::size_t others = 0;
  for (const std::string& key : before) others += wanted.count(key) == 0 ? 1 : 0;
  Require(removed.size() == others);

  // Sync: exactly the input's addresses, each once.
  MemberList synced = list;
  tarq::console::ApplyChanges(synced, tarq::console::PlanSync(list, input, kFolding));
  const std::multiset<std::string> afterSync = Keys(synced);
  Require(afterSync == std::multiset<std::string>(wanted.begin(), wanted.end()));
  return 0;
}
