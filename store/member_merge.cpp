#include "store/member_merge.h"

namespace tarq::store {
namespace {

struct Copies {
  std::size_t mine = 0;
  std::size_t now = 0;
  bool edited = false;
  std::size_t kept = 0;     // copies the result is to hold
  std::size_t written = 0;  // copies the result holds so far
};

std::string CountedMembers(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " member" : " members");
}

}  // namespace

void MemberEdits::Count(std::string_view entry, long long by) {
  auto found = changes_.find(entry);
  if (found == changes_.end()) found = changes_.emplace(std::string(entry), 0).first;
  found->second += by;
  if (found->second == 0) changes_.erase(found);
}

void MemberEdits::Edited(std::string_view from, std::string_view to) {
  if (from == to) return;
  Removed(from);
  Added(to);
  edited_.emplace_back(from, to);
}

namespace {

// The copies added and removed by entry, as a change: `difference` gives, for each
// entry, the copies the change leaves less the copies there were; the edits that the
// copies bear out are taken from them first.
MemberChange ChangeOf(std::unordered_map<std::string, long long> difference,
                      const std::vector<std::pair<std::string, std::string>>& edits) {
  MemberChange change;
  for (const auto& [from, to] : edits) {
    const auto gone = difference.find(from);
    const auto come = difference.find(to);
    if (gone == difference.end() || come == difference.end() || gone->second >= 0 || come->second <= 0) continue;
    ++gone->second;
    --come->second;
    change.edited.emplace_back(from, to);
  }
  for (const auto& [entry, copies] : difference) {
    for (long long i = 0; i < copies; ++i) change.added.push_back(entry);
    for (long long i = 0; i < -copies; ++i) change.removed.push_back(entry);
  }
  return change;
}

}  // namespace

MemberChange ChangeOfEdits(const MemberEdits& edits) {
  return ChangeOf({edits.ByEntry().begin(), edits.ByEntry().end()}, edits.Edits());
}

MemberMerge MergeMembers(const MemberList& mine, const MemberEdits& edits, const MemberList& now) {
  MemberMerge merge;
  // The copies of every entry on either side. Views point into the two lists, which
  // outlive the table.
  std::unordered_map<std::string_view, Copies> copies;
  copies.reserve(mine.size() + now.size());
  for (std::size_t i = 0; i < mine.size(); ++i) ++copies[mine[i]].mine;
  for (std::size_t i = 0; i < now.size(); ++i) ++copies[now[i]].now;

  // An entry the person removed that the file no longer holds either stands on
  // neither side: both agree on it, and it is left out.
  for (const auto& [entry, change] : edits.ByEntry()) {
    if (const auto found = copies.find(entry); found != copies.end()) found->second.edited = true;
  }
  for (auto& [entry, count] : copies) {
    if (!count.edited) {
      // Untouched by the person: as many copies as were read, so the file's count
      // now stands, and the difference is the other program's.
      count.kept = count.now;
      if (count.now > count.mine) merge.joined += count.now - count.mine;
      if (count.mine > count.now) merge.left += count.mine - count.now;
    } else {
      // The person's count stands; it overrules the file only where the file
      // changed the entry too, and differently.
      count.kept = count.mine;
      const long long read = static_cast<long long>(count.mine) - edits.ByEntry().find(entry)->second;
      if (read != static_cast<long long>(count.now) && count.mine != count.now) ++merge.overruled;
    }
  }
  if (edits.Empty()) {
    merge.members = now;
    return merge;
  }

  const auto take = [&](std::string_view entry) {
    Copies& count = copies[entry];
    if (count.written < count.kept) {
      ++count.written;
      merge.members.Append(entry);
    }
  };
  for (std::size_t i = 0; i < mine.size(); ++i) take(mine[i]);
  for (std::size_t i = 0; i < now.size(); ++i) take(now[i]);
  // Only the entries the person changed can differ from the file as it is now.
  std::unordered_map<std::string, long long> difference;
  for (const auto& [entry, change] : edits.ByEntry()) {
    const auto found = copies.find(entry);
    const long long kept = found == copies.end() ? 0 : static_cast<long long>(found->second.kept);
    const long long there = found == copies.end() ? 0 : static_cast<long long>(found->second.now);
    if (kept != there) difference.emplace(entry, kept - there);
  }
  merge.change = ChangeOf(std::move(difference), edits.Edits());
  return merge;
}

std::string MergeReport(const MemberMerge& merge) {
  std::string report;
  if (merge.joined > 0 || merge.left > 0) {
    report = "While you edited, ";
    if (merge.joined > 0) report += CountedMembers(merge.joined) + " joined";
    if (merge.joined > 0 && merge.left > 0) report += " and " + std::to_string(merge.left) + " left";
    if (merge.joined == 0) report += CountedMembers(merge.left) + " left";
    report += " by mail; the list keeps ";
    report += merge.joined + merge.left == 1 ? "that change." : "them.";
  }
  if (merge.overruled > 0) {
    if (!report.empty()) report += " ";
    report += merge.overruled == 1 ? "The mail also changed 1 entry that you changed; your change stands."
                                   : "The mail also changed " + std::to_string(merge.overruled) +
                                         " entries that you changed; your changes stand.";
  }
  return report;
}

}  // namespace tarq::store
