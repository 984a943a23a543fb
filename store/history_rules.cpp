/*
 * Turns the history's limits, entry names and entry descriptions into text and back, picks the old
 * entries to remove, and compares two member lists. The functions work only on the values passed
 * in and keep no state between calls. Both readers cut their text with the same line splitter and
 * number parser but differ in strictness: the limits reader skips what it cannot use, while the
 * record reader refuses the whole text over an unknown or malformed line. Writer and reader of a
 * record share one set of labels, so the two must change together.
 */
#include "history_rules.h"

#include <charconv>
#include <cstdio>
#include <unordered_map>

namespace tarq::store {
namespace {

// The whole text must be the number: "12 " or "12x" gives nothing, as do an empty text and a value
// too large for the type.
template <typename Number>
std::optional<Number> NumberOf(std::string_view text) {
  Number number{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// The lines are views into the text, which must outlive them. Both "\n" and "\r\n" end a line; a
// final line break adds no empty line, but a blank line in the middle comes back as an empty view.
std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// These labels are the stored format: renaming one makes existing records unreadable, because the
// reader refuses unknown labels. None may contain ": ", where the reader cuts.
constexpr std::string_view kWhat = "What";
constexpr std::string_view kWho = "Who";
constexpr std::string_view kProgram = "Program";
constexpr std::string_view kSize = "Size";
constexpr std::string_view kKey = "Key";
constexpr std::string_view kAbsentKey = "Key that did not exist";
constexpr std::string_view kMemberFile = "Member file";
constexpr std::string_view kAbsentMemberFile = "Member file that did not exist";
// A member file's line: its path, this, and the name it is kept under.
constexpr std::string_view kKeptAs = " | kept as ";

}  // namespace

std::string WriteHistoryLimits(const HistoryLimits& limits) {
  return "keep " + std::to_string(limits.keep) + "\r\nmax-mb " + std::to_string(limits.maxMegabytes) + "\r\n";
}

HistoryLimits ReadHistoryLimits(std::string_view text) {
  HistoryLimits limits;
  for (const std::string_view line : LinesOf(text)) {
    if (line.rfind("keep ", 0) == 0) {
      if (const auto number = NumberOf<std::size_t>(line.substr(5)); number && *number > 0) limits.keep = *number;
    } else if (line.rfind("max-mb ", 0) == 0) {
      // The upper bound keeps the later conversion to bytes from overflowing: less than 2^40
      // megabytes, shifted left by 20, stays below 2^60.
      if (const auto number = NumberOf<std::uint64_t>(line.substr(7)); number && *number > 0 && *number < (1ull << 40))
        limits.maxMegabytes = *number;
    }
  }
  return limits;
}

// Padding with zeros makes names of different times sort by time as plain text. The serial tells
// apart entries of the same millisecond: 13:18:05.042 on 2026-12-17 with serial 2 gives
// "20261217-131805-042-2", and serial 1 adds nothing.
std::string HistoryEntryName(const HistoryTime& time, int serial) {
  char name[64] = {};
  std::snprintf(name, sizeof name, "%04d%02d%02d-%02d%02d%02d-%03d", time.year, time.month, time.day, time.hour,
                time.minute, time.second, time.millisecond);
  std::string result = name;
  if (serial > 1) result.append(1, '-').append(std::to_string(serial));
  return result;
}

std::optional<std::string> HistoryEntryTimeText(std::string_view name) {
  // "YYYYMMDD-HHMMSS-mmm", perhaps "-n" after it.
  if (name.size() < 19 || name[8] != '-' || name[15] != '-') return std::nullopt;
  for (const std::size_t i : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 16, 17, 18})
    if (name[i] < '0' || name[i] > '9') return std::nullopt;
  std::string text;
  text.append(name.substr(0, 4)).append("-").append(name.substr(4, 2)).append("-").append(name.substr(6, 2));
  text.append(" ").append(name.substr(9, 2)).append(":").append(name.substr(11, 2)).append(":");
  text.append(name.substr(13, 2));
  return text;
}

std::string WriteHistoryRecord(const HistoryRecord& record) {
  std::string text;
  // One line each: a line break in a value (a list named so, a summary) becomes a blank.
  const auto line = [&](std::string_view name, std::string_view value) {
    text.append(name).append(": ");
    for (const char c : value) text.push_back(c == '\r' || c == '\n' ? ' ' : c);
    text.append("\r\n");
  };
  line(kWhat, record.what);
  line(kWho, record.who);
  line(kProgram, record.program);
  line(kSize, std::to_string(record.size));
  for (const RecordedKey& key : record.keys) line(key.existed ? kKey : kAbsentKey, key.path);
  for (const RecordedMemberFile& file : record.memberFiles) {
    // An empty stored name is the mark of a file that did not exist, and the reader restores it as
    // such.
    if (file.storedName.empty())
      line(kAbsentMemberFile, file.path);
    else
      line(kMemberFile, file.path + std::string(kKeptAs) + file.storedName);
  }
  return text;
}

std::optional<HistoryRecord> ReadHistoryRecord(std::string_view text) {
  HistoryRecord record;
  bool sawWhat = false;
  for (const std::string_view line : LinesOf(text)) {
    if (line.empty()) continue;
    // The first ": " ends the label, so a value may itself contain one, as in "What: add-members
    // news: 120 added".
    const std::size_t colon = line.find(": ");
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = line.substr(colon + 2);
    if (name == kWhat) {
      record.what = value;
      sawWhat = true;
    } else if (name == kWho) {
      record.who = value;
    } else if (name == kProgram) {
      record.program = value;
    } else if (name == kSize) {
      // An unreadable size counts as 0 and does not cost the record.
      record.size = NumberOf<std::uint64_t>(value).value_or(0);
    } else if (name == kKey || name == kAbsentKey) {
      record.keys.push_back({std::string(value), name == kKey});
    } else if (name == kAbsentMemberFile) {
      record.memberFiles.push_back({std::string(value), {}});
    } else if (name == kMemberFile) {
      // Searching from the end keeps a path whole even if it contains the separator text itself.
      const std::size_t separator = value.rfind(kKeptAs);
      if (separator == std::string_view::npos) return std::nullopt;
      const std::string_view stored = value.substr(separator + kKeptAs.size());
      // A stored name is a bare file name: it must not lead out of the entry.
      if (stored.empty() || stored.find_first_of("\\/:") != std::string_view::npos || stored == "." ||
          stored == "..")
        return std::nullopt;
      record.memberFiles.push_back({std::string(value.substr(0, separator)), std::string(stored)});
    } else {
      return std::nullopt;
    }
  }
  if (!sawWhat) return std::nullopt;
  return record;
}

std::vector<std::string> EntriesPastTheLimits(const std::vector<HistoryEntrySize>& oldestFirst,
                                              const HistoryLimits& limits) {
  const std::uint64_t maxBytes = limits.maxMegabytes << 20;
  std::uint64_t total = 0;
  for (const HistoryEntrySize& entry : oldestFirst) total += entry.size;
  std::size_t count = oldestFirst.size();
  std::vector<std::string> past;
  // Stopping before the last element means the newest entry is never listed, even when it alone
  // exceeds the size limit. With keep 2, 1 megabyte and sizes 600000, 500000 and 400000, the first
  // goes, leaving two entries and 900000 bytes, and the loop stops.
  for (std::size_t i = 0; i + 1 < oldestFirst.size(); ++i) {
    if (count <= limits.keep && total <= maxBytes) break;
    past.push_back(oldestFirst[i].name);
    total -= oldestFirst[i].size;
    --count;
  }
  return past;
}

// Compares by number of copies, not position, so reordering alone is no difference. Today a, a, b
// against recorded a, c gives a, b as only today and c as only recorded.
MemberDifference DifferenceOfMembers(const MemberList& today, const MemberList& recorded) {
  std::unordered_map<std::string_view, std::size_t> todayCount;
  std::unordered_map<std::string_view, std::size_t> recordedCount;
  for (std::size_t i = 0; i < today.size(); ++i) ++todayCount[today[i]];
  for (std::size_t i = 0; i < recorded.size(); ++i) ++recordedCount[recorded[i]];
  // Each side's copies beyond those the other side holds, in the order they stand.
  MemberDifference difference;
  std::unordered_map<std::string_view, std::size_t> seen;
  for (std::size_t i = 0; i < today.size(); ++i)
    if (++seen[today[i]] > recordedCount[today[i]]) difference.onlyToday.emplace_back(today[i]);
  // The second pass counts the copies of the other list, so it must start from zero.
  seen.clear();
  for (std::size_t i = 0; i < recorded.size(); ++i)
    if (++seen[recorded[i]] > todayCount[recorded[i]]) difference.onlyRecorded.emplace_back(recorded[i]);
  return difference;
}

}  // namespace tarq::store
