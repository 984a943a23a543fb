/*
 * Turns the text of a map into address pairs, or into one error that covers the whole text. Each
 * line is first checked by itself, and its pair is kept with its line number alongside. The pairs
 * are then checked against each other through a hash index of the old addresses. Pairs come back
 * only when no line has a problem.
 */
#include "console/address_map.h"

#include <algorithm>
#include <utility>

#include "common/text_rules.h"
#include "console/address_index.h"
#include "console/member_changes.h"

namespace tarq::console {
namespace {

// The addresses of one line of the map.
std::vector<std::string_view> Fields(std::string_view line) {
  constexpr std::string_view kSeparators = " \t,";
  std::vector<std::string_view> fields;
  // For "a@x, b@y" the fields start at 0 and 5; no separator follows the second, so its end is cut
  // from npos to the size, 8, and the next search ends the loop.
  for (std::size_t start = line.find_first_not_of(kSeparators); start != std::string_view::npos;) {
    const std::size_t end = std::min(line.find_first_of(kSeparators, start), line.size());
    fields.push_back(line.substr(start, end - start));
    start = line.find_first_not_of(kSeparators, end);
  }
  return fields;
}

std::string LineText(std::size_t line) { return "line " + std::to_string(line); }

}  // namespace

std::vector<AddressPair> ReadAddressMap(std::string_view text, const CaseFolding& folding) {
  // Each refused line with what is wrong with it.
  std::vector<std::pair<std::size_t, std::string>> problems;
  const auto refuse = [&](std::size_t line, std::string what) { problems.emplace_back(line, LineText(line) + " " + what); };
  std::vector<AddressPair> pairs;
  std::vector<std::size_t> lines;  // of each pair
  const auto take = [&](std::string_view lineText, std::size_t line) {
    const std::vector<std::string_view> fields = Fields(lineText);
    if (fields.empty()) return;
    if (fields.size() != 2) {
      refuse(line, "holds " +
                       (fields.size() == 1 ? std::string("one address") : Counted(fields.size(), "address", "addresses")) +
                       ", not an old and a new one");
    } else if (fields[0] == fields[1]) {
      refuse(line, "gives " + Quoted(fields[0]) + " as the old and the new address");
    } else {
      pairs.push_back({std::string(fields[0]), std::string(fields[1])});
      lines.push_back(line);
    }
  };
  ForEachInputLine(text, take);

  // These views point into pairs, which must not grow while the index is in use.
  std::vector<std::string_view> olds;
  for (const AddressPair& pair : pairs) olds.push_back(pair.oldAddress);
  const AddressIndex oldIndex(olds, folding);
  // The line of each distinct old address, where it first stands.
  std::vector<std::size_t> firstLine(oldIndex.Distinct().size(), 0);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    std::size_t& first = firstLine[oldIndex.Find(pairs[i].oldAddress)];
    // 0 means not seen yet, which needs line numbers that start at 1.
    if (first == 0) {
      first = lines[i];
    } else {
      refuse(lines[i], "names the old address " + Quoted(pairs[i].oldAddress) + " of " + LineText(first) + " again");
    }
  }
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const std::size_t old = oldIndex.Find(pairs[i].newAddress);
    if (old != AddressIndex::kMissing && firstLine[old] != lines[i])
      refuse(lines[i], "gives the new address " + Quoted(pairs[i].newAddress) + ", the old address of " +
                           LineText(firstLine[old]) + ": give each old address the address it is to end as");
  }
  if (problems.empty()) return pairs;
  // The checks ran one after another, so this restores line order; two problems of one line stay
  // in the order found.
  std::stable_sort(problems.begin(), problems.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string message = "has lines that cannot be taken: ";
  for (std::size_t i = 0; i < problems.size() && i < kNamedMapProblems; ++i)
    message += (i == 0 ? "" : "; ") + problems[i].second;
  if (problems.size() > kNamedMapProblems)
    message += "; and " + Counted(problems.size() - kNamedMapProblems, "more problem", "more problems");
  throw AddressMapError(message);
}

}  // namespace tarq::console
