// The check command: reads the whole configuration, changing nothing, and prints
// every problem it finds, one a line, then a summary line.
#include <ostream>
#include <utility>

#include "console/command.h"
#include "console/configuration_check.h"
#include "console/json_output.h"
#include "console/tool_support.h"
#include "console/value_text.h"
#include "store/value_rules.h"

namespace tarq::console {
namespace {

// Turns one pass over the configuration into a report and an exit code. RunCheck takes a single
// ProblemList from CheckConfiguration, and the text lines, the JSON document and the exit code are
// derived from that same object, so they cannot disagree about what was found. ProblemsJson shapes
// the list for --json; without the flag the lines are streamed as text. The command reaches the
// tool through the table object at the end, whose construction at program start registers it.
Json ProblemsJson(const ProblemList& problems) {
  Json lines = Json::array();
  for (const Problem& problem : problems.Lines())
    lines.push_back(Json{{"severity", problem.severity == Severity::Error ? "error" : "warning"},
                         {"text", Utf8Text(problem.text)}});
  // The counts are the list's own and not the length of "problems": one line may stand for several
  // problems, so "errors" plus "warnings" can be larger than the number of entries.
  return Json{{"complete", !problems.Incomplete()},
              {"errors", problems.Errors()},
              {"warnings", problems.Warnings()},
              {"problems", std::move(lines)}};
}

int RunCheck(const Invocation& invocation, Streams& streams) {
  // The check runs to its end before the first byte is written, so an exception from it leaves
  // standard output empty instead of holding part of a report.
  const ProblemList problems = CheckConfiguration();
  if (invocation.Has(kJsonOption)) {
    streams.out << JsonLine(ProblemsJson(problems));
  } else {
    for (const Problem& problem : problems.Lines()) streams.out << ProblemLine(problem) << "\n";
    // Printed for an empty list too, so a run without problems still writes one line.
    streams.out << SummaryLine(problems.Errors(), problems.Warnings()) << "\n";
  }
  // Found problems are reported through the return value and not by an exception, so the full
  // report comes out first. An incomplete check gives 3, which keeps it apart from the 1 of a
  // check that found errors.
  return CheckExitCode(problems);
}

// Built before the command table below, which points at it; the summary line and the
// number of address warnings shown come from the check itself.
const std::string kCheckDetails =
    "Reads the settings, the list names, every list's registry key and member file, and\n"
    "changes nothing. Prints one line for each problem, then a summary line such as\n"
    "\"" + SummaryLine(2, 1) + "\" or \"" + SummaryLine(0, 0) + "\". Errors:\n"
    "  a value of the wrong registry type (texts, passwords and lists of texts must be\n"
    "    REG_SZ or REG_EXPAND_SZ; numbers and switches a REG_DWORD of 4 bytes)\n"
    "  a password that does not decipher\n"
    "  settings the window's OK refuses: an empty administrator address, trash address or\n"
    "    SMTP host, or archiving on without its archive folder\n"
    "  " + ValuesWithin(store::kPortRange) + " outside " + std::to_string(store::kPortRange.lowest) + "-" +
    std::to_string(store::kPortRange.highest) + "\n"
    "  a list named in \"Lists\" without a key, a key under Lists not named there, a name\n"
    "    given twice in \"Lists\" (letter case ignored), an unsafe list name, list keys\n"
    "    without the Settings key that names them\n"
    "  a member file that does not exist, is a directory, cannot be read, holds a NUL byte\n"
    "    (a save would lose what follows it), is UTF-16 text or starts with a UTF-8\n"
    "    byte-order mark (the service reads ANSI text), is named by two lists, or is\n"
    "    named by a relative path\n"
    "  a key that cannot be read at all: then the check is not complete\n"
    "Warnings:\n"
    "  a member that does not look like a mail address (the first " + std::to_string(kShownAddressWarnings) +
    " of a list are\n"
    "    shown with their line numbers, the rest counted): it needs exactly one \"@\" with\n"
    "    text before it, a domain of two or more labels joined by dots, and no blank,\n"
    "    control character or any of ( ) < > [ ] , ; : \\ \"\n"
    "  a list whose \"Members\" names no member file (the window makes one when the list\n"
    "    is saved), or no configuration at all\n"
    "  a value or sub-key the service does not read (a misspelt name, a leftover)\n"
    "  a temporary file in the Lists folder left by a save that was cut short\n"
    "Control characters in names and members are printed as \\xHH.\n"
    "With --json it prints one JSON document in UTF-8 instead, with the same exit codes;\n"
    "\"errors\" and \"warnings\" count problems, as the summary line does (one line may stand\n"
    "for several), and \"complete\" is false when a key could not be read:\n"
    "  {\"complete\":true,\"errors\":1,\"warnings\":0,\"problems\":[{\"severity\":\"error\",\n"
    "   \"text\":\"...\"}]}\n"
    "Exit code: 1 when there is any error; 0 when there is none, also with warnings.\n"
    "Exit code 3: a key could not be read, so the check is not complete.\n";

// The table keeps a bare pointer into kCheckDetails, so that string must stay defined above this
// object in the same file, where objects are constructed from top to bottom, and must not be
// modified afterwards. Order 40 lists the group after the history commands at 35.
const CommandGroup kCheckCommands{
    40,
    {
        {"check", "", "Check the whole configuration and print every problem found", kCheckDetails.c_str(), 0, 0,
         {kJsonOutputOption, kOutputEncodingOption}, RunCheck},
    }};

}  // namespace
}  // namespace tarq::console
