/*
 * Holds the history's rules as plain functions on text and values, with no access to files.
 * Writers and readers come in pairs that share their constants: the limits, an entry's name and
 * its time, the description, and the record of a member file's change. ReadHistoryRecord and
 * ReadMemberChange refuse the whole text at a line they do not know, while ReadHistoryLimits falls
 * back to the defaults. For member files, DifferenceOfMembers compares two lists copy by copy,
 * ChangeOfMembers sorts that difference into added, removed and edited, and WriteMemberChange and
 * ReadMemberChange carry the result to text and back.
 */
#include "store/history_rules.h"

#include <charconv>
#include <cstdio>
#include <string_view>
#include <unordered_map>

namespace tarq::store {
namespace {

// The whole text must be the number: "", "12x", " 5" and a value too large for the type all give
// nothing, and so does "-1" for an unsigned type.
template <typename Number>
std::optional<Number> NumberOf(std::string_view text) {
  Number number{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// The views point into `text`, which must outlive them. Blank lines are kept, so that counting the
// lines gives their true numbers; a line break at the very end adds no empty line.
std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // The last line may lack its line break; substr has then taken all that was left.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Both the writer and the reader use these names. ReadHistoryRecord refuses a name it does not
// know, so rewording one makes the entries already on disk unreadable.
constexpr std::string_view kWhat = "What";
constexpr std::string_view kWho = "Who";
constexpr std::string_view kProgram = "Program";
constexpr std::string_view kSize = "Size";
constexpr std::string_view kState = "State";
constexpr std::string_view kAfterwards = "Afterwards";
constexpr std::string_view kAfterwardsRecorded = "recorded";
constexpr std::string_view kSettled = "Settled";
constexpr std::string_view kKey = "Key";
constexpr std::string_view kAbsentKey = "Key that did not exist";
constexpr std::string_view kMemberFile = "Member file";
constexpr std::string_view kAbsentMemberFile = "Member file that did not exist";
// A member file's line: its path, this, and the name it is kept under.
constexpr std::string_view kKeptAs = " | kept as ";

constexpr std::string_view StateText(EntryState state) {
  switch (state) {
    case EntryState::Running: return "running";
    case EntryState::Finished: return "finished";
    case EntryState::Failed: return "failed";
  }
  return "";
}

// Goes through StateText, so that each word is spelled once. A new state must join this list too,
// or a description that holds it would be refused.
std::optional<EntryState> StateOf(std::string_view text) {
  for (const EntryState state : {EntryState::Running, EntryState::Finished, EntryState::Failed})
    if (text == StateText(state)) return state;
  return std::nullopt;
}

// One line of a description: a line break in a value (a list named so, a summary)
// becomes a blank.
std::string DescriptionLine(std::string_view name, std::string_view value) {
  // Left in, a line break would start a line of its own, which the reader would refuse or take for
  // another field. CR LF becomes two blanks.
  std::string line(name);
  line.append(": ");
  for (const char c : value) line.push_back(c == '\r' || c == '\n' ? ' ' : c);
  return line;
}

}  // namespace

// A keep of 50 and a maximum of 200 give the lines "keep 50" and "max-mb 200", the form
// ReadHistoryLimits takes.
std::string WriteHistoryLimits(const HistoryLimits& limits) {
  return "keep " + std::to_string(limits.keep) + "\r\nmax-mb " + std::to_string(limits.maxMegabytes) + "\r\n";
}

// Starts from the defaults of HistoryLimits and replaces those that a line gives soundly. An
// unknown line, a zero or a bad number changes nothing, so an empty or damaged text still yields
// usable limits; of two good lines for one limit the later wins.
HistoryLimits ReadHistoryLimits(std::string_view text) {
  HistoryLimits limits;
  for (const std::string_view line : LinesOf(text)) {
    if (line.rfind("keep ", 0) == 0) {
      if (const auto number = NumberOf<std::size_t>(line.substr(5)); number && *number > 0) limits.keep = *number;
    } else if (line.rfind("max-mb ", 0) == 0) {
      // Below 2^40 megabytes, the shift by 20 in EntriesPastTheLimits stays below 2^60 and cannot
      // overflow.
      if (const auto number = NumberOf<std::uint64_t>(line.substr(7)); number && *number > 0 && *number < (1ull << 40))
        limits.maxMegabytes = *number;
    }
  }
  return limits;
}

// Fixed widths with leading zeros make the text order of names follow their times: 2026-12-17
// 13:18:05.042 gives "20261217-131805-042". A serial of 2 appends "-2", for a second entry of the
// same millisecond.
std::string HistoryEntryName(const HistoryTime& time, int serial) {
  char name[64] = {};
  std::snprintf(name, sizeof name, "%04d%02d%02d-%02d%02d%02d-%03d", time.year, time.month, time.day, time.hour,
                time.minute, time.second, time.millisecond);
  std::string result = name;
  if (serial > 1) result.append(1, '-').append(std::to_string(serial));
  return result;
}

// Gives "2026-12-17 13:18:05" for "20261217-131805-042", leaving out the milliseconds. The form
// alone is checked, not whether the month or hour is in range.
std::optional<std::string> HistoryEntryTimeText(std::string_view name) {
  // "YYYYMMDD-HHMMSS-mmm", perhaps "-n" after it.
  if (name.size() < 19 || name[8] != '-' || name[15] != '-') return std::nullopt;
  // Positions 8 and 15 are left out: they are the dashes tested above.
  for (const std::size_t i : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 16, 17, 18})
    if (name[i] < '0' || name[i] > '9') return std::nullopt;
  std::string text;
  text.append(name.substr(0, 4)).append("-").append(name.substr(4, 2)).append("-").append(name.substr(6, 2));
  text.append(" ").append(name.substr(9, 2)).append(":").append(name.substr(11, 2)).append(":");
  text.append(name.substr(13, 2));
  return text;
}

// The form check comes first and ensures digits at each place read below, so the fallback of 0 is
// not reached. Leading zeros do no harm: "08" reads as 8.
std::optional<HistoryTime> HistoryEntryTime(std::string_view name) {
  if (!HistoryEntryTimeText(name)) return std::nullopt;
  const auto number = [&](std::size_t at, std::size_t digits) {
    return NumberOf<int>(name.substr(at, digits)).value_or(0);
  };
  return HistoryTime{number(0, 4), number(4, 2), number(6, 2), number(9, 2), number(11, 2), number(13, 2),
                     number(16, 3)};
}

std::string RecordedLineText(const RecordedKey& key) {
  return DescriptionLine(key.existed ? kKey : kAbsentKey, key.path);
}

// An empty stored name is the mark of a file that did not exist; it decides which of the two line
// names is written.
std::string RecordedLineText(const RecordedMemberFile& file) {
  if (file.storedName.empty()) return DescriptionLine(kAbsentMemberFile, file.path);
  return DescriptionLine(kMemberFile, file.path + std::string(kKeptAs) + file.storedName);
}

std::string WriteHistoryRecord(const HistoryRecord& record) {
  std::string text;
  const auto line = [&](std::string_view name, std::string_view value) {
    text.append(DescriptionLine(name, value)).append("\r\n");
  };
  line(kWhat, record.what);
  line(kWho, record.who);
  line(kProgram, record.program);
  line(kSize, std::to_string(record.size));
  line(kState, StateText(record.state));
  // These two lines are written only when they say something; the reader takes their absence as
  // not recorded and not settled.
  if (record.afterwardsRecorded) line(kAfterwards, kAfterwardsRecorded);
  if (!record.settled.empty()) line(kSettled, record.settled);
  for (const RecordedKey& key : record.keys) text.append(RecordedLineText(key)).append("\r\n");
  for (const RecordedMemberFile& file : record.memberFiles) text.append(RecordedLineText(file)).append("\r\n");
  return text;
}

// Takes the lines in any order and gives nothing for an unknown name, a line without ": " or a
// text without its What line, so that a damaged description is not half used.
std::optional<HistoryRecord> ReadHistoryRecord(std::string_view text) {
  HistoryRecord record;
  // An entry of a version that wrote no state was written once its change had ended.
  record.state = EntryState::Finished;
  // Holds until a State line is found below.
  record.olderVersion = true;
  bool sawWhat = false;
  std::size_t number = 0;
  for (const std::string_view line : LinesOf(text)) {
    // Counted before blank lines are skipped, so the number kept with a key or member file is its
    // line in the text, starting at 1.
    ++number;
    if (line.empty()) continue;
    // The first ": " splits the line, so a value may hold more of them: "What: add-members news:
    // 120 added" has the name "What".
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
      // An unreadable size counts as 0 and does not cost the entry its description.
      record.size = NumberOf<std::uint64_t>(value).value_or(0);
    } else if (name == kState) {
      const auto state = StateOf(value);
      if (!state) return std::nullopt;
      record.state = *state;
      record.olderVersion = false;
    } else if (name == kAfterwards) {
      if (value != kAfterwardsRecorded) return std::nullopt;
      record.afterwardsRecorded = true;
    } else if (name == kSettled) {
      record.settled = value;
    } else if (name == kKey || name == kAbsentKey) {
      record.keys.push_back({std::string(value), name == kKey, number});
    } else if (name == kAbsentMemberFile) {
      record.memberFiles.push_back({std::string(value), {}, number});
    } else if (name == kMemberFile) {
      // Searched from the end, where the writer put the separator, so the same words within the
      // path do not split it early.
      const std::size_t separator = value.rfind(kKeptAs);
      if (separator == std::string_view::npos) return std::nullopt;
      // An empty name is refused as well, since it would turn the file into one that did not
      // exist.
      const std::string_view stored = value.substr(separator + kKeptAs.size());
      // A stored name is a bare file name: it must not lead out of the entry.
      if (stored.empty() || stored.find_first_of("\\/:") != std::string_view::npos || stored == "." ||
          stored == "..")
        return std::nullopt;
      record.memberFiles.push_back({std::string(value.substr(0, separator)), std::string(stored), number});
    } else {
      return std::nullopt;
    }
  }
  if (!sawWhat) return std::nullopt;
  return record;
}

// Names the entries to delete, oldest first, until both limits hold. With a maximum of 1 MB
// (1048576 bytes) and sizes 600000, 600000 and 300000, the first goes and the remaining 900000
// bytes fit. `oldestFirst` must really be in that order.
std::vector<std::string> EntriesPastTheLimits(const std::vector<HistoryEntrySize>& oldestFirst,
                                              const HistoryLimits& limits) {
  const std::uint64_t maxBytes = limits.maxMegabytes << 20;
  std::uint64_t total = 0;
  for (const HistoryEntrySize& entry : oldestFirst) total += entry.size;
  std::size_t count = oldestFirst.size();
  std::vector<std::string> past;
  // Stops before the last element, so the newest entry stays even when it alone is past the size
  // limit.
  for (std::size_t i = 0; i + 1 < oldestFirst.size(); ++i) {
    if (count <= limits.keep && total <= maxBytes) break;
    past.push_back(oldestFirst[i].name);
    total -= oldestFirst[i].size;
    --count;
  }
  return past;
}

// Counts copies and not just names: today a, a, b against recorded a, c gives a and b as only
// today's and c as only recorded.
MemberDifference DifferenceOfMembers(const MemberList& today, const MemberList& recorded) {
  std::unordered_map<std::string_view, std::size_t> todayCount;
  std::unordered_map<std::string_view, std::size_t> recordedCount;
  for (std::size_t i = 0; i < today.size(); ++i) ++todayCount[today[i]];
  for (std::size_t i = 0; i < recorded.size(); ++i) ++recordedCount[recorded[i]];
  // Each side's copies beyond those the other side holds, in the order they stand.
  MemberDifference difference;
  // Asking a map for an entry the other side lacks gives 0, so each copy of it counts as extra.
  std::unordered_map<std::string_view, std::size_t> seen;
  for (std::size_t i = 0; i < today.size(); ++i)
    if (++seen[today[i]] > recordedCount[today[i]]) difference.onlyToday.emplace_back(today[i]);
  seen.clear();
  for (std::size_t i = 0; i < recorded.size(); ++i)
    if (++seen[recorded[i]] > todayCount[recorded[i]]) difference.onlyRecorded.emplace_back(recorded[i]);
  return difference;
}

}  // namespace tarq::store

namespace tarq::store {
namespace {

// The copies of each entry on one side, by entry; views point into the lists.
using Copies = std::unordered_map<std::string_view, long long>;

constexpr std::string_view kAfterwardsLine = "afterwards ";
// Begins with none of the marks + - ~ >, so it cannot be mistaken for an entry's line.
constexpr std::string_view kEntriesNotRecorded = "entries not recorded";

}  // namespace

MemberChange ChangeOfMembers(const MemberList& before, const MemberList& after,
                             const std::vector<std::pair<std::string, std::string>>& edits) {
  // The later list stands in for today's and the earlier one for the recorded, so onlyToday is
  // what was added and onlyRecorded what was removed.
  const MemberDifference difference = DifferenceOfMembers(after, before);
  MemberChange change;
  // An edit stands only where the copies bear it out.
  Copies removed;
  Copies added;
  for (const std::string& entry : difference.onlyRecorded) ++removed[entry];
  for (const std::string& entry : difference.onlyToday) ++added[entry];
  Copies editedFrom;
  Copies editedTo;
  // Each edit uses up one removed and one added copy. With before a, after c and the edits a to b
  // and b to c, neither edit finds both its ends, so the result is a removed and c added.
  for (const auto& [from, to] : edits) {
    if (from == to) continue;
    const auto gone = removed.find(from);
    const auto come = added.find(to);
    if (gone == removed.end() || come == added.end() || gone->second == 0 || come->second == 0) continue;
    --gone->second;
    --come->second;
    change.edited.emplace_back(from, to);
    ++editedFrom[gone->first];
    ++editedTo[come->first];
  }
  // The copies not taken by an edit, in the order they stand: the later copies of an
  // entry are the ones an edit took.
  const auto rest = [](const std::vector<std::string>& entries, Copies& taken, std::vector<std::string>& into) {
    Copies left;
    for (const std::string& entry : entries) ++left[entry];
    for (const std::string& entry : entries) {
      long long& remaining = left[entry];
      const auto edited = taken.find(entry);
      // `remaining` counts this copy and those after it. With two copies of a removed and one
      // taken by an edit, the first has 2 left and is kept; the second has 1 left and is skipped.
      if (edited != taken.end() && remaining <= edited->second) {
        --remaining;
        continue;
      }
      --remaining;
      into.push_back(entry);
    }
  };
  rest(difference.onlyRecorded, editedFrom, change.removed);
  rest(difference.onlyToday, editedTo, change.added);
  return change;
}

// The first line holds the size and hash of the file as the change left it. An empty change writes
// nothing after it, which reads back as no entry changed; an unknown one says so in words.
std::string WriteMemberChange(const MemberFileAfterwards& afterwards, const std::optional<MemberChange>& change) {
  std::string text(kAfterwardsLine);
  text += std::to_string(afterwards.size) + " " + std::to_string(afterwards.contentHash) + "\r\n";
  if (!change) return text.append(kEntriesNotRecorded).append("\r\n");
  const auto line = [&](char mark, std::string_view entry) { text.append(1, mark).append(entry).append("\r\n"); };
  for (const std::string& entry : change->added) line('+', entry);
  for (const std::string& entry : change->removed) line('-', entry);
  // The two lines of an edit must stay together: the reader accepts ">" directly after "~" and
  // nowhere else.
  for (const auto& [from, to] : change->edited) {
    line('~', from);
    line('>', to);
  }
  return text;
}

std::optional<RecordedMemberChange> ReadMemberChange(std::string_view text) {
  // Lines end in CR LF, and an entry holds no line break: a bare CR or LF is damage.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    // The last line needs its line break too, so a text cut off within a line is refused.
    const std::size_t end = text.find("\r\n");
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = text.substr(0, end);
    if (line.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    lines.push_back(line);
    text.remove_prefix(end + 2);
  }
  if (lines.empty() || lines[0].substr(0, kAfterwardsLine.size()) != kAfterwardsLine) return std::nullopt;
  const std::string_view stamp = lines[0].substr(kAfterwardsLine.size());
  const std::size_t blank = stamp.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const auto size = NumberOf<std::uint64_t>(stamp.substr(0, blank));
  const auto hash = NumberOf<std::uint64_t>(stamp.substr(blank + 1));
  if (!size || !hash) return std::nullopt;
  // Starts with an empty change, so the first line alone means that no entry changed.
  RecordedMemberChange recorded{{*size, *hash}, MemberChange{}};
  // Accepted only as the sole line after the first; next to entries it reaches the default case
  // below and is refused.
  if (lines.size() == 2 && lines[1] == kEntriesNotRecorded) {
    recorded.change.reset();
    return recorded;
  }
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.empty()) return std::nullopt;
    // Just the first character is the mark, so an entry that itself begins with "-" comes back
    // whole: "+-x" adds "-x".
    const std::string entry(line.substr(1));
    switch (line[0]) {
      case '+': recorded.change->added.push_back(entry); break;
      case '-': recorded.change->removed.push_back(entry); break;
      case '~':
        if (i + 1 >= lines.size() || lines[i + 1].empty() || lines[i + 1][0] != '>') return std::nullopt;
        recorded.change->edited.emplace_back(entry, std::string(lines[i + 1].substr(1)));
        // Steps over the ">" line just used, which would otherwise be refused as a line of its
        // own.
        ++i;
        break;
      default: return std::nullopt;
    }
  }
  return recorded;
}

}  // namespace tarq::store
