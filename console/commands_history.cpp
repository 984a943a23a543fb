// The configuration history: list its entries, show what one holds and what
// restoring it would change, set its limits, settle a change that was cut off, and
// restore an entry.
#include <cstdint>
#include <ostream>
#include <string>

#include "common/text_rules.h"
#include "common/unit_Common_Custom.h"
#include "console/change_session.h"
#include "console/command.h"
#include "console/json_output.h"
#include "console/tool_support.h"
#include "store/history.h"
#include "store/history_report.h"

namespace tarq::console {
namespace {

// Serves two commands over the store's history: "history" lists, explains, accepts and limits
// entries, and "restore" applies one. RunHistory chooses between setting limits, a verb with an
// ID, and the listing, while RunRestore either prints a plan or carries the restore out inside a
// ChangeSession. Both describe a restore through PrintReport and an entry through EntrySummary, so
// the preview from "show ID", the dry run and the real run read alike. Files and registry keys are
// handled by the store functions; the code here picks options, orders the steps and words the
// output.
constexpr char kDryRun[] = "--dry-run";
constexpr char kKeep[] = "--keep";
constexpr char kMaxMegabytes[] = "--max-mb";
constexpr char kAsRecorded[] = "--as-recorded";
// What a line of the report says after what a restore keeps, in this tool.
constexpr char kForceHint[] = " (--force takes it back all the same)";

// Each unit is kept until the number reaches 10 of the next one, and the division rounds down.
// 10239 gives "10239 bytes", 10240 gives "10 KB", 15000 gives "14 KB", and 10485760 gives "10 MB".
// KB and MB figures therefore have at least two digits, which keeps the part lost by rounding
// below a tenth.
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

// "finished", "cut off; restored by ...".
std::string StateText(const store::HistoryListing& entry) {
  std::string text = store::ProgressText(entry);
  // The settled note is added to the progress and does not replace it, so an entry that was cut
  // off still says so after it was dealt with.
  if (!entry.record.settled.empty()) text += "; " + entry.record.settled;
  return text;
}

// The highest --keep and --max-mb.
constexpr std::int32_t kHighestLimit = 1000000;

// Gives the fallback when the option is absent, so a caller can pass the stored limit and have it
// kept. The range is tested before the cast to an unsigned type: -1 is refused here and cannot
// turn into a huge limit, and 0 is refused as well.
std::size_t Limit(const Invocation& invocation, const char* option, std::size_t fallback) {
  const std::string* text = invocation.Value(option);
  if (!text) return fallback;
  const auto number = ParseInteger(*text);
  if (!number || *number < 1 || *number > kHighestLimit)
    throw OptionValueRefused(option, "a whole number from 1 to " + std::to_string(kHighestLimit), *text);
  return static_cast<std::size_t>(*number);
}

// The two choices are independent of each other. The history command knows neither option and
// parsing refuses unknown ones, so "show ID" plans a plain take-back without force.
store::RestoreOptions OptionsOf(const Invocation& invocation) {
  return {invocation.Has(kAsRecorded) ? store::RestoreWay::AsRecorded : store::RestoreWay::TakeBack,
          invocation.Has(kForceOption)};
}

// The tense sets the wording: Would for a plan that is not carried out, Did for what a restore has
// done.
void PrintReport(const store::RestorePlan& plan, store::ReportTense tense, std::ostream& out) {
  for (const std::string& line : store::RestoreReportLines(plan, tense, kForceHint)) out << line << "\n";
}

// What a cut-off entry means for a restore: it does not know how its change left
// things, so the restore brings back what it recorded whole.
void PrintCutOffNote(const store::HistoryListing& entry, std::ostream& out) {
  if (entry.progress != store::EntryProgress::CutOff) return;
  out << "The change was cut off before it finished: restoring it brings back the keys and member files it "
         "recorded, as they were before it.\n";
}

int ShowEntry(const std::string& name, const Invocation& invocation, Streams& streams) {
  // The plan is made before anything is printed, so an entry that cannot be read or planned gives
  // an error without a half-written description ahead of it.
  const store::HistoryRestore restore =
      store::PlanRestore(HistoryDirectory(), name, ListsDirectory(), OptionsOf(invocation));
  const store::HistoryListing& listing = restore.content.listing;
  const store::HistoryRecord& record = listing.record;
  streams.out << "Entry " << listing.name << ": " << EntrySummary(listing) << "\n"
              << "State: " << StateText(listing) << "\n"
              << "It holds " << SizeText(record.size) << ":\n";
  for (const store::RecordedKey& key : record.keys)
    streams.out << "  the key " << Quoted(store::FullKeyName(key.path))
                << (key.existed ? " as it was" : ", which did not exist") << "\n";
  // An empty storedName marks a member file that was absent before the change, so the entry has no
  // saved copy of it; for keys the same is told by the existed flag.
  for (const store::RecordedMemberFileContent& member : restore.content.memberFiles)
    streams.out << "  the member file " << Quoted(member.file.path)
                << (member.file.storedName.empty() ? ", which did not exist" : " as it was") << "\n";
  PrintCutOffNote(listing, streams.out);
  PrintReport(restore.plan, store::ReportTense::Would, streams.out);
  return kSuccess;
}

int AcceptCutOff(const std::string& name, Streams& streams) {
  const store::HistoryListing listing =
      store::ReadHistoryEntry(HistoryDirectory(), name, ListsDirectory()).listing;
  // Tested before settling, so that accepting an entry that finished, or one already settled,
  // fails with its present state in the message and leaves its record alone.
  if (!listing.CutOffUnsettled())
    throw CommandError("The history entry " + Quoted(name) + " is of a change that was not cut off, or that was "
                       "seen to already (" + StateText(listing) + "); nothing was changed");
  store::SettleCutOff(HistoryDirectory(), name, "left as it is");
  streams.out << "The change of " << name << " (" << listing.record.what
              << ") stays as it was cut off; it is no longer reported.\n";
  return kSuccess;
}

// The limit options are looked at first, then the verbs, and the listing is what remains when
// neither is given.
int RunHistory(const Invocation& invocation, Streams& streams) {
  const std::string directory = HistoryDirectory();
  // Value returns a pointer, so this asks whether an option was given, not what it holds: "--keep
  // 0" enters the branch and is then refused by Limit.
  if (invocation.Value(kKeep) || invocation.Value(kMaxMegabytes)) {
    if (!invocation.arguments.empty()) throw UsageError("--keep and --max-mb are given without an entry");
    // The stored limits are the starting point, so giving one option keeps the other: with 200
    // entries and 200 MB stored, "--keep 50" writes 50 and 200. Both values are checked before
    // WriteLimits, so a bad --max-mb leaves a good --keep unwritten too.
    store::HistoryLimits limits = store::ReadLimits(directory);
    limits.keep = Limit(invocation, kKeep, limits.keep);
    limits.maxMegabytes = Limit(invocation, kMaxMegabytes, static_cast<std::size_t>(limits.maxMegabytes));
    store::WriteLimits(directory, limits);
    streams.out << "The history keeps the last " << limits.keep << " entries, of at most " << limits.maxMegabytes
                << " MB in all.\n";
    return kSuccess;
  }
  if (!invocation.arguments.empty()) {
    const std::string& verb = invocation.arguments[0];
    // Parsing has already refused more than two arguments, so what falls through to the error is a
    // verb without its ID or an unknown verb.
    if (invocation.arguments.size() == 2 && verb == "show") return ShowEntry(invocation.arguments[1], invocation, streams);
    if (invocation.arguments.size() == 2 && verb == "accept") return AcceptCutOff(invocation.arguments[1], streams);
    throw UsageError("history takes \"show ID\", \"accept ID\", or no arguments");
  }
  const std::vector<store::HistoryListing> entries = store::ListHistory(directory);
  if (invocation.Has(kJsonOption)) {
    // Starts as an explicit array so that an empty history prints as [] and not as null.
    Json list = Json::array();
    // Here "state" is the progress alone and "settled" stands apart, null when there is no note,
    // whereas the text listing joins the two. "size" is the plain number of bytes.
    for (const store::HistoryListing& entry : entries)
      list.push_back(Json{{"id", entry.name},
                          {"time", entry.time},
                          {"who", Utf8Text(entry.record.who)},
                          {"program", Utf8Text(entry.record.program)},
                          {"what", Utf8Text(entry.record.what)},
                          {"size", entry.record.size},
                          {"state", store::ProgressText(entry)},
                          {"settled", entry.record.settled.empty() ? Json() : Json(Utf8Text(entry.record.settled))}});
    streams.out << JsonLine(Json{{"history", std::move(list)}});
    return kSuccess;
  }
  for (const store::HistoryListing& entry : entries) {
    streams.out << entry.name << "  " << EntrySummary(entry) << " (" << SizeText(entry.record.size);
    // A finished entry without a note shows just its size, as in "(14 KB)"; any other gets its
    // state behind the size, as in "(14 KB; cut off)".
    if (entry.progress != store::EntryProgress::Finished || !entry.record.settled.empty())
      streams.out << "; " << StateText(entry);
    streams.out << ")\n";
  }
  return kSuccess;
}

int RunRestore(const Invocation& invocation, Streams& streams) {
  const std::string directory = HistoryDirectory();
  // Indexing without a test relies on the command table, which sets the minimum number of
  // arguments for restore to 1.
  const std::string& name = invocation.arguments[0];
  const store::RestoreOptions options = OptionsOf(invocation);
  // Returns before a ChangeSession is made, so a dry run has no session that could record or
  // signal a change. It plans with the same options as the real run, so --force and --as-recorded
  // show in the preview.
  if (invocation.Has(kDryRun)) {
    const store::HistoryRestore restore = store::PlanRestore(directory, name, ListsDirectory(), options);
    streams.out << "Restoring " << name << " (" << EntrySummary(restore.content.listing) << "):\n";
    PrintCutOffNote(restore.content.listing, streams.out);
    PrintReport(restore.plan, store::ReportTense::Would, streams.out);
    return kSuccess;
  }
  ChangeSession session(invocation, "restore " + name);
  session.Checkpoint();
  // The entry is read and checked whole before anything is recorded or written.
  const std::string what = store::ReadHistoryEntry(directory, name, ListsDirectory()).listing.record.what;
  // The session began with just the ID because the entry had not been read yet; now the history
  // can say what was undone, as in "restore ID (Delete list news)". The text is held as a copy,
  // since the listing it came from is a temporary that is gone after its own statement.
  session.Describe("restore " + name + " (" + what + ")");
  // One step, as an import: a break waits for its end.
  store::RestorePlan done;
  // A restore that fails normally puts back what it wrote, so other exceptions pass through
  // without marking the session. RestoreNotPutBack is the case where changes remain, so the
  // session must be told of them before the error travels on and the session is destroyed.
  try {
    done = store::RestoreHistoryEntry(directory, name, ListsDirectory(), options, session.History());
  } catch (const store::RestoreNotPutBack&) {
    session.Wrote();
    throw;
  }
  // An empty result means nothing needed taking back; leaving the session unmarked is what keeps
  // such a run from counting as a change.
  if (!done.Empty()) session.Wrote();
  // Finishing comes before the report, so if it throws, the user sees the error and no line
  // claiming "Restored".
  session.Finish();
  streams.out << (done.Empty() ? "Restoring " : "Restored ") << name << " (" << what << "):\n";
  PrintReport(done, store::ReportTense::Did, streams.out);
  return kSuccess;
}

// Order 35 places these between the member commands at 20 and check at 40. Only restore sets the
// changes flag and so takes --force and --wait; history leaves it false, since it writes the
// history's own limits and notes and not the configuration.
const CommandGroup kHistoryCommands{
    35,
    {
        {"history", "[show ID | accept ID]", "List the configuration history, or show one entry",
         "Every change of the configuration, by the window or by this tool, first records in\n"
         "the history folder beside the program (\"History\\\") what it is about to change: the\n"
         "registry keys it touches and the member files it replaces, as they were; when it\n"
         "ends, it records how it left them. Without arguments, lists the entries, newest\n"
         "first: their ID, when (UTC), who, with which program, what, their size and, unless\n"
         "it finished, their state: \"failed\" (an error ended it after it wrote part of its\n"
         "change) or \"cut off\" (its process ended midway: killed, a crash, a power cut).\n"
         "\"show ID\" tells what an entry holds and what restoring it would change today, value\n"
         "by value and member by member, and what changed again since and would stay.\n"
         "A change that was cut off is told by every later changing run of this tool and by the\n"
         "window when it starts, and check reports it as an error, until it is restored or\n"
         "\"accept ID\" leaves the configuration as the change left it.\n"
         "--keep N and --max-mb M set how many entries the history keeps and how big it may\n"
         "grow in all (200 and 200 MB at first); the oldest go first. The limits are kept in\n"
         "the history folder. A change that cannot write its entry is refused; --no-history\n"
         "makes one change without it. Changes that were refused or changed nothing leave no\n"
         "entry.\n",
         0, 2,
         {kJsonOutputOption, {kKeep, "N", "Keep the last N entries"},
          {kMaxMegabytes, "M", "Keep at most M MB of entries"}},
         RunHistory},
        {"restore", "ID", "Take back the change a history entry recorded",
         "Takes back that change and nothing after it: each value the change wrote goes back\n"
         "to what it was before it, where nobody changed it since; \"Lists\" gets back the names\n"
         "the change removed and loses those it added, the other names stay (and so do the\n"
         "banned addresses); a key the change made goes only when it is as the change left it;\n"
         "a member file loses the members the change added and gets back those it removed or\n"
         "edited, and the members who joined or left since stay. Where something the change\n"
         "touched was changed again since (a value, a list's key, a member), the restore names\n"
         "it and keeps today's; --force takes the recorded one all the same (and, as for every\n"
         "changing command, goes on under an open window).\n"
         "--as-recorded brings back every key and member file the entry recorded whole, as it\n"
         "was before the change, over whatever changed since. A change that was cut off is\n"
         "always restored so: its entry does not know how it left things. Its temporary files\n"
         "in the Lists folder go too.\n"
         "Whole or not at all: the entry is read and checked first (an entry that names a key\n"
         "outside the product's key, a file outside the Lists folder or one no recorded list\n"
         "names, or keys its saved keys do not match, is refused, naming the line), a member\n"
         "file the service holds is waited for (three seconds), the member files are written\n"
         "beside their places first, and what was written is put back when a later step fails.\n"
         "A recorded member file comes back byte for byte. The restore is recorded in the\n"
         "history itself, so it can be undone; the change signal is written once. A restore\n"
         "that finds nothing to take back writes nothing, records nothing and signals nothing.\n"
         "--dry-run prints what it would change, and changes nothing.\n",
         1, 1,
         {{kDryRun, nullptr, "Print what would change, and change nothing"},
          {kAsRecorded, nullptr, "Bring back the recorded keys and member files whole, over later changes"}},
         RunRestore, true},
    }};

}  // namespace
}  // namespace tarq::console
