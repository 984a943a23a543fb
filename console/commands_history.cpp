// The configuration history: list its entries, show what one holds and what
// restoring it would change, set its limits, and restore an entry.
#include <ostream>
#include <cstdint>
#include <string>

#include "change_session.h"
#include "command.h"
#include "history.h"
#include "json_output.h"
#include "text_rules.h"
#include "tool_support.h"
#include "unit_Common_Custom.h"

namespace tarq::console {
namespace {

// Lists and shows history entries, changes the history's limits and restores an entry. RunHistory
// and RunRestore both start from HistoryDirectory and leave reading and writing entries to the
// store functions. PrintDifference words both a preview and a finished restore: previews pass it
// DifferenceOfRestore, a real restore passes the difference that RestoreHistoryEntry returns. Only
// the real restore opens a ChangeSession, and its calls run in a fixed order: Checkpoint, Wrote,
// the restore itself, Describe, Finish.
constexpr char kDryRun[] = "--dry-run";
constexpr char kKeep[] = "--keep";
constexpr char kMaxMegabytes[] = "--max-mb";

// Each larger unit starts at ten of it and the division drops the remainder, so a KB or MB figure
// is never below 10. 10239 prints as "10239 bytes", 10240 as "10 KB", 10485759 as "10239 KB" and
// 10485760 as "10 MB".
std::string SizeText(std::uint64_t bytes) {
  if (bytes < 10 * 1024) return std::to_string(bytes) + " bytes";
  if (bytes < 10 * 1024 * 1024) return std::to_string(bytes / 1024) + " KB";
  return std::to_string(bytes / (1024 * 1024)) + " MB";
}

// "2026-12-17 13:18:05 UTC, CONTOSO\ann with TarqQuorinI: Delete list news".
std::string EntrySummary(const store::HistoryListing& entry) {
  return entry.time + " UTC, " + (entry.record.who.empty() ? "an unknown user" : entry.record.who) + " with " +
         (entry.record.program.empty() ? "an unknown program" : entry.record.program) + ": " + entry.record.what;
}

// The highest --keep and --max-mb.
constexpr std::int32_t kHighestLimit = 1000000;

// An option that was not given returns the fallback as it is, without the range check below.
std::size_t Limit(const Invocation& invocation, const char* option, std::size_t fallback) {
  const std::string* text = invocation.Value(option);
  if (!text) return fallback;
  const auto number = ParseInteger(*text);
  // The empty result is tested first, since the comparisons dereference it. 1 and 1000000 pass; 0
  // and 1000001 are refused. What passes is positive, so the cast to an unsigned type keeps its
  // value.
  if (!number || *number < 1 || *number > kHighestLimit)
    throw OptionValueRefused(option, "a whole number from 1 to " + std::to_string(kHighestLimit), *text);
  return static_cast<std::size_t>(*number);
}

// What restoring an entry would change, or changed, line by line.
void PrintDifference(const store::RestoreDifference& difference, bool done, std::ostream& out) {
  const char* comesBack = done ? "came back" : "would come back";
  const char* goes = done ? "was removed" : "would be removed";
  // There is no return after this line; the loops below still run over whatever the lists hold.
  if (difference.Empty())
    out << (done ? "Nothing changed" : "Restoring it would change nothing") << ": the configuration is as it recorded.\n";
  for (const std::string& key : difference.keysBack) out << "  the key " << Quoted(key) << " " << comesBack << "\n";
  for (const std::string& key : difference.keysGone) out << "  the key " << Quoted(key) << " " << goes << "\n";
  // A side that is not set means the value is absent there: no today, it comes back; no recorded,
  // it goes; both set, it changes from one to the other. At least one must be set, because the
  // first branch dereferences recorded without testing it.
  for (const store::ValueChange& change : difference.values) {
    out << "  " << Quoted(change.name) << " of " << Quoted(change.key) << ": ";
    if (!change.today)
      out << comesBack << " as " << store::ValueForDisplay(*change.recorded) << "\n";
    else if (!change.recorded)
      out << store::ValueForDisplay(*change.today) << " " << goes << "\n";
    else
      out << store::ValueForDisplay(*change.today) << (done ? " became " : " would become ")
          << store::ValueForDisplay(*change.recorded) << "\n";
  }
  for (const auto& [path, members] : difference.memberFiles) {
    out << "  the member file " << Quoted(path) << (done ? " was replaced" : " would be replaced");
    // A listed file without member differences is told as one that is missing today.
    if (members.Empty()) out << (done ? ": it was missing, and came back as recorded" : ": it is missing today, and would come back as recorded");
    out << "\n";
    // Minus marks what leaves the file, plus what returns. With members A and B today and B and C
    // recorded, this prints "- A" and "+ C", and B is not mentioned.
    for (const std::string& entry : members.onlyToday) out << "    - " << entry << "\n";
    for (const std::string& entry : members.onlyRecorded) out << "    + " << entry << "\n";
  }
  for (const std::string& path : difference.memberFilesKept)
    out << "  the member file " << Quoted(path) << " was made after it and stays\n";
}

int RunHistory(const Invocation& invocation, Streams& streams) {
  const std::string directory = HistoryDirectory();
  // The limits are handled first, then "show", then the listing, and each returns. --json is
  // looked at only by the listing.
  if (invocation.Value(kKeep) || invocation.Value(kMaxMegabytes)) {
    if (!invocation.arguments.empty()) throw UsageError("--keep and --max-mb are given without an entry");
    // Both limits are written together, so the stored pair is read first: --keep 50 alone writes
    // the old megabyte limit back. Both options are parsed before WriteLimits, so a refused
    // --max-mb also leaves --keep unapplied.
    store::HistoryLimits limits = store::ReadLimits(directory);
    limits.keep = Limit(invocation, kKeep, limits.keep);
    limits.maxMegabytes = Limit(invocation, kMaxMegabytes, static_cast<std::size_t>(limits.maxMegabytes));
    store::WriteLimits(directory, limits);
    streams.out << "The history keeps the last " << limits.keep << " entries, of at most " << limits.maxMegabytes
                << " MB in all.\n";
    return kSuccess;
  }
  if (!invocation.arguments.empty()) {
    // The size test also covers "show" without an ID, so arguments[1] below exists.
    if (invocation.arguments[0] != "show" || invocation.arguments.size() != 2)
      throw UsageError("history takes \"show ID\", or no arguments");
    const store::HistoryContent content = store::ReadHistoryEntry(directory, invocation.arguments[1]);
    const store::HistoryRecord& record = content.listing.record;
    streams.out << "Entry " << content.listing.name << ": " << EntrySummary(content.listing) << "\n"
                << "It holds " << SizeText(record.size) << ":\n";
    for (const store::RecordedKey& key : record.keys)
      streams.out << "  the key " << Quoted(store::FullKeyName(key.path))
                  << (key.existed ? " as it was" : ", which did not exist") << "\n";
    for (const auto& [file, members] : content.memberFiles)
      streams.out << "  the member file " << Quoted(file.path)
                  << (file.storedName.empty() ? ", which did not exist"
                                              : " as it was, with " + Counted(members.size(), "member", "members"))
                  << "\n";
    // Compares with the configuration as it is now, so the same entry can show something else
    // tomorrow.
    PrintDifference(store::DifferenceOfRestore(content), false, streams.out);
    return kSuccess;
  }
  const std::vector<store::HistoryListing> entries = store::ListHistory(directory);
  if (invocation.Has(kJsonOption)) {
    // Starts as an array, so an empty history still gives a list. The fields are the raw ones:
    // size in bytes, time without " UTC", and an unknown user or program as an empty text.
    Json list = Json::array();
    for (const store::HistoryListing& entry : entries)
      list.push_back(Json{{"id", entry.name},
                          {"time", entry.time},
                          {"who", Utf8Text(entry.record.who)},
                          {"program", Utf8Text(entry.record.program)},
                          {"what", Utf8Text(entry.record.what)},
                          {"size", entry.record.size}});
    streams.out << JsonLine(Json{{"history", std::move(list)}});
    return kSuccess;
  }
  // Keeps the order ListHistory gives; an empty history prints nothing and still succeeds.
  for (const store::HistoryListing& entry : entries)
    streams.out << entry.name << "  " << EntrySummary(entry) << " (" << SizeText(entry.record.size) << ")\n";
  return kSuccess;
}

int RunRestore(const Invocation& invocation, Streams& streams) {
  const std::string directory = HistoryDirectory();
  const std::string& name = invocation.arguments[0];
  // The preview returns before the session is constructed, so it makes no checkpoint and describes
  // no change.
  if (invocation.Has(kDryRun)) {
    const store::HistoryContent content = store::ReadHistoryEntry(directory, name);
    streams.out << "Restoring " << name << " (" << EntrySummary(content.listing) << "):\n";
    PrintDifference(store::DifferenceOfRestore(content), false, streams.out);
    return kSuccess;
  }
  ChangeSession session(invocation, "restore " + name);
  session.Checkpoint();
  // Read before the session is told of a write: an exception from here ends the command before the
  // restore begins. The text is needed later for the description and the closing message.
  const std::string what = store::ReadHistoryEntry(directory, name).listing.record.what;
  // One step, as an import: a break waits for its end.
  session.Wrote();
  // The returned difference is kept for printing; computed afresh afterwards, it would compare the
  // entry with a configuration already restored.
  const store::RestoreDifference difference = store::RestoreHistoryEntry(directory, name, session.History());
  session.Describe("restore " + name + " (" + what + ")");
  session.Finish();
  streams.out << "Restored " << name << " (" << what << "):\n";
  PrintDifference(difference, true, streams.out);
  return kSuccess;
}

// The number pairs bound the arguments: 0 to 2 for history, exactly 1 for restore, which is why
// RunRestore reads arguments[0] unchecked. An option with a null value name is a plain switch,
// asked for with Has and not Value.
const CommandGroup kHistoryCommands{
    35,
    {
        {"history", "[show ID]", "List the configuration history, or show one entry",
         "Every change of the configuration, by the window or by this tool, first records in\n"
         "the history folder beside the program (\"History\\\") what it is about to change: the\n"
         "registry keys it touches and the member files it replaces, as they were. Without\n"
         "arguments, lists the entries, newest first: their ID, when (UTC), who, with which\n"
         "program, what, and their size. \"show ID\" tells what an entry holds and what restoring\n"
         "it would change today, value by value and member by member.\n"
         "--keep N and --max-mb M set how many entries the history keeps and how big it may\n"
         "grow in all (200 and 200 MB at first); the oldest go first. The limits are kept in\n"
         "the history folder. A change that cannot write its entry is refused; --no-history\n"
         "makes one change without it.\n",
         0, 2,
         {kJsonOutputOption, {kKeep, "N", "Keep the last N entries"},
          {kMaxMegabytes, "M", "Keep at most M MB of entries"}},
         RunHistory},
        {"restore", "ID", "Bring back what a history entry recorded",
         "Reads and checks the whole entry first, then brings back exactly what it recorded:\n"
         "each recorded registry key as it was (a key that did not exist is removed), with the\n"
         "import's safety (a refused key puts every key back), and each recorded member file,\n"
         "swapped in whole. Member files made since are left alone. The restore is recorded in\n"
         "the history itself, so it can be undone; the change signal is written once.\n"
         "--dry-run prints what it would change, and changes nothing.\n",
         1, 1, {{kDryRun, nullptr, "Print what would change, and change nothing"}}, RunRestore, true},
    }};

}  // namespace
}  // namespace tarq::console
