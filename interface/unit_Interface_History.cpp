/*
 * Shows the recorded changes in a list box, previews the restore of the selected one, and carries
 * it out once the user agrees. FormShow loads the entries and fills the list box in the same
 * order, so an item's index is also its index in entries_; both click handlers rely on that. The
 * preview and the confirmation build their text from the same plan report. RestoreWithConfirmation
 * needs no dialog object, so the main window also calls it directly for a change that was cut off.
 * After a restore the dialog sets Restored and closes, and its opener reads that flag.
 */
#include "interface/unit_Interface_History.h"

#include "common/interface_window.h"
#include "interface/winlayer/layout.h"
#include "store/global_settings.h"
#include "store/history_report.h"

namespace tarq::ui {
namespace {

constexpr int kHistoryClientWidth = 600;
constexpr int kHistoryClientHeight = 420;

#define C(member) TARQ_CONTROL(HistoryControls, member)

// The boxes span the client width with equal margins: 8 + 584 + 8 = 600. Close ends at the same
// right edge, 507 + 85 = 592, and Restore ends 6 pixels before it, at 501. A change of the client
// width has to be carried through these numbers.
constexpr LayoutRow<HistoryControls> kHistoryLayout[] = {
    {C(l_Entries), {}, "The changes of the configuration, newest first:", "", {8, 8, 584, 16}},
    {C(lb_Entries), {}, "", "Select a change to see what restoring it would do", {8, 26, 584, 186}},
    {C(l_Details), {}, "What restoring the selected change would do:", "", {8, 218, 584, 16}},
    {C(m_Details), {}, "", "", {8, 236, 584, 146}, kReadOnly},
    {C(b_Restore), {}, "&Restore...", "Take back the selected change, keeping what changed since",
     {416, 388, 85, 25}},
    {C(b_Close), {}, "Close", "", {507, 388, 85, 25}, kCancelButton},
};

#undef C

FormArgs HistoryFormArgs() {
  FormArgs args;
  args.name = "form_History";
  args.caption = kHistoryCaption;
  args.clientWidth = kHistoryClientWidth;
  args.clientHeight = kHistoryClientHeight;
  args.border = FormBorder::Dialog;
  return args;
}

// "2026-12-17 13:18:05   CONTOSO\ann   TarqQuorinI   Delete list news", and the
// state of a change that did not finish.
std::string EntryLine(const store::HistoryListing& entry) {
  std::string line = entry.time + "   " + entry.record.who + "   " + entry.record.program + "   " + entry.record.what;
  if (entry.progress != store::EntryProgress::Finished) line += "   (" + store::ProgressText(entry) + ")";
  return line;
}

// In the window, what a restore keeps stays kept: there is no way to force it.
std::vector<std::string> ReportLines(const store::RestorePlan& plan, store::ReportTense tense) {
  return store::RestoreReportLines(plan, tense, "");
}

// An empty result means that there is nothing to add; both callers then leave the paragraph out.
std::string CutOffNote(const store::HistoryListing& entry) {
  if (entry.progress != store::EntryProgress::CutOff) return {};
  return "The change was cut off before it finished: restoring it brings back the keys and member files it "
         "recorded, as they were before it.";
}

}  // namespace

std::string RestoreQuestion(const store::HistoryListing& entry, const std::vector<std::string>& report) {
  std::string question = "Restore the configuration as it was before this change?\n\n" + EntryLine(entry) + "\n\n";
  if (const std::string note = CutOffNote(entry); !note.empty()) question += note + "\n\n";
  question += "Restoring it would do this:\n";
  // With a report of 30 lines, 24 are shown and the line below counts "6 more lines"; with exactly
  // 24, all are shown and no count follows.
  for (std::size_t i = 0; i < report.size() && i < kRestoreQuestionLines; ++i) question += report[i] + "\n";
  if (report.size() > kRestoreQuestionLines)
    question += "  ... and " + std::to_string(report.size() - kRestoreQuestionLines) +
                " more lines, which the configuration history shows.\n";
  question += "\nThe window then shows the configuration as restored; changes you have not saved with OK are lost. "
              "The restore is recorded in the history too, so it can be undone.";
  return question;
}

// Ends without a line break, since RestoreWithConfirmation puts the blank line after its preface
// itself.
std::string CutOffDescription(const store::HistoryListing& entry) {
  return "The change \"" + entry.record.what + "\" that " +
         (entry.record.who.empty() ? "an unknown user" : entry.record.who) + " made with " +
         (entry.record.program.empty() ? "an unknown program" : entry.record.program) + " at " + entry.time +
         " UTC was cut off before it finished, and may have left the configuration half changed.";
}

bool RestoreWithConfirmation(const std::string& historyDirectory, const std::string& listsDirectory,
                             const std::string& name, Dialogs& dialogs, const std::string& preface) {
  const store::HistoryRestore planned = store::PlanRestore(historyDirectory, name, listsDirectory, {});
  const store::HistoryListing& entry = planned.content.listing;
  // An empty plan ends here unless the entry is a cut-off change that is still unsettled: that one
  // goes on to the question even though no key or file would change.
  if (planned.plan.Empty() && !entry.CutOffUnsettled()) {
    std::string message;
    for (const std::string& line : ReportLines(planned.plan, store::ReportTense::Would)) message += line + "\n";
    dialogs.ShowMessage(message);
    return false;
  }
  const std::string question = RestoreQuestion(entry, ReportLines(planned.plan, store::ReportTense::Would));
  if (!dialogs.Confirm(preface.empty() ? question : preface + "\n\n" + question)) return false;
  // Recorded first, so that the restore can be undone; an entry of a restore that
  // failed or changed nothing goes again.
  store::HistoryEntry record(historyDirectory, "Restore " + entry.name + " (" + entry.record.what + ")",
                             kInterfaceProgramName);
  store::RestorePlan done;
  try {
    // The restore is given the entry's name, not the plan shown above, and returns what it really
    // did; the signal and the result below go by that.
    done = store::RestoreHistoryEntry(historyDirectory, name, listsDirectory, {}, &record);
  } catch (const store::RestoreNotPutBack&) {
    // Of the failures, only this one sends the change signal before it travels on. Whatever is
    // thrown, Commit is not reached.
    store::SignalChange(store::SavePolicy::OnItsOwn);
    throw;
  }
  record.Commit();
  if (!done.Empty()) store::SignalChange(store::SavePolicy::OnItsOwn);
  // True also for an unsettled cut-off that changed nothing, so the caller reloads then too.
  return !done.Empty() || entry.CutOffUnsettled();
}

Tform_History::Tform_History(std::string historyDirectory, std::string listsDirectory, Dialogs& dialogs)
    : Form(HistoryFormArgs()),
      directory_(std::move(historyDirectory)),
      listsDirectory_(std::move(listsDirectory)),
      dialogs_(dialogs) {
  // Fills in the control pointers, so it has to run before the handlers are attached through them.
  BuildLayout<HistoryControls>(*this, *this, kHistoryLayout);
  OnShow = [this] { FormShow(); };
  lb_Entries->OnClick = [this] { lb_EntriesClick(); };
  lb_Entries->OnDblClick = [this] { b_RestoreClick(); };
  b_Restore->OnClick = [this] { b_RestoreClick(); };
  b_Close->OnClick = [this] { b_CloseClick(); };
}

// The handlers capture this object and use its members, so the windows must go before those
// members do.
Tform_History::~Tform_History() { DestroyHandle(); }

void Tform_History::FormShow() {
  entries_ = store::ListHistory(directory_);
  std::vector<std::string> lines;
  for (const store::HistoryListing& entry : entries_) lines.push_back(EntryLine(entry));
  lb_Entries->SetItems(lines);
  m_Details->SetLines({entries_.empty() ? "Nothing has been recorded yet." : ""});
  // Filling the list selects no entry, so Restore waits for a click.
  b_Restore->SetEnabled(false);
}

void Tform_History::lb_EntriesClick() {
  const int selected = lb_Entries->ItemIndex();
  b_Restore->SetEnabled(selected >= 0);
  if (selected < 0) {
    m_Details->SetLines({});
    return;
  }
  const store::HistoryListing& entry = entries_[static_cast<std::size_t>(selected)];
  std::vector<std::string> lines;
  if (const std::string note = CutOffNote(entry); !note.empty()) lines.push_back(note);
  try {
    // Planned anew at each click, so the preview follows the configuration as it is now, not as it
    // was when the dialog opened.
    const store::HistoryRestore planned = store::PlanRestore(directory_, entry.name, listsDirectory_, {});
    for (std::string& line : ReportLines(planned.plan, store::ReportTense::Would)) lines.push_back(std::move(line));
  } catch (const std::exception& error) {
    // An entry that cannot be restored says why, where its report would stand.
    lines.push_back(error.what());
    // Takes back the enabling done above for a valid selection; selecting another entry decides it
    // afresh.
    b_Restore->SetEnabled(false);
  }
  m_Details->SetLines(lines);
}

void Tform_History::b_RestoreClick() {
  const int selected = lb_Entries->ItemIndex();
  // A double click comes here without passing through the button, so its disabled state does not
  // stand in for this check.
  if (selected < 0) return;
  const store::HistoryListing& entry = entries_[static_cast<std::size_t>(selected)];
  // After a refusal or an empty plan the dialog stays open with its selection.
  if (!RestoreWithConfirmation(directory_, listsDirectory_, entry.name, dialogs_)) return;
  Restored = true;
  EndModal(1);
  Close();
}

void Tform_History::b_CloseClick() { Close(); }

}  // namespace tarq::ui
