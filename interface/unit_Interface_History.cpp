/*
 * Lists the recorded changes of the configuration, describes the selected one and restores the
 * state from before it. FormShow reads the entries into entries_ and fills the list box in the
 * same order, so a selected index serves for both. A restore is itself recorded, then signalled,
 * and closes the window with Restored set.
 */
#include "unit_Interface_History.h"

#include "global_settings.h"
#include "layout.h"
#include "interface_window.h"

namespace tarq::ui {
namespace {

constexpr int kHistoryClientWidth = 600;
constexpr int kHistoryClientHeight = 364;

#define C(member) TARQ_CONTROL(HistoryControls, member)

constexpr LayoutRow<HistoryControls> kHistoryLayout[] = {
    {C(l_Entries), {}, "The changes of the configuration, newest first:", "", {8, 8, 584, 16}},
    {C(lb_Entries), {}, "", "Select a change to see what it recorded", {8, 26, 584, 226}},
    {C(l_Details), {}, "", "", {8, 258, 584, 64}},
    {C(b_Restore), {}, "&Restore...", "Bring back the configuration as it was before the selected change",
     {416, 330, 85, 25}},
    {C(b_Close), {}, "Close", "", {507, 330, 85, 25}, kCancelButton},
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

// What an entry says of a key or member file that was not there before the change.
constexpr char kDidNotExist[] = " (did not exist)";

// "2026-12-17 13:18:05   CONTOSO\ann   TarqQuorinI   Delete list news"
std::string EntryLine(const store::HistoryListing& entry) {
  return entry.time + "   " + entry.record.who + "   " + entry.record.program + "   " + entry.record.what;
}

// Names each key and file by the last part of its path. A path without a backslash is shown whole,
// because rfind then gives npos and adding 1 wraps it to 0.
std::string Details(const store::HistoryListing& entry) {
  std::string details = "Recorded before \"" + entry.record.what + "\":";
  for (const store::RecordedKey& key : entry.record.keys)
    details += "\n  the key " + key.path.substr(key.path.rfind('\\') + 1) + (key.existed ? "" : kDidNotExist);
  for (const store::RecordedMemberFile& file : entry.record.memberFiles)
    details += "\n  the member file " + file.path.substr(file.path.rfind('\\') + 1) +
               (file.storedName.empty() ? kDidNotExist : "");
  return details;
}

}  // namespace

Tform_History::Tform_History(std::string historyDirectory, Dialogs& dialogs)
    : Form(HistoryFormArgs()), directory_(std::move(historyDirectory)), dialogs_(dialogs) {
  BuildLayout<HistoryControls>(*this, *this, kHistoryLayout);
  OnShow = [this] { FormShow(); };
  lb_Entries->OnClick = [this] { lb_EntriesClick(); };
  lb_Entries->OnDblClick = [this] { b_RestoreClick(); };
  b_Restore->OnClick = [this] { b_RestoreClick(); };
  b_Close->OnClick = [this] { b_CloseClick(); };
}

// Destroys the windows while the members their handlers use still exist.
Tform_History::~Tform_History() { DestroyHandle(); }

void Tform_History::FormShow() {
  entries_ = store::ListHistory(directory_);
  std::vector<std::string> lines;
  for (const store::HistoryListing& entry : entries_) lines.push_back(EntryLine(entry));
  lb_Entries->SetItems(lines);
  if (entries_.empty()) l_Details->SetText("Nothing has been recorded yet.");
  // The refilled list has no choice made yet; lb_EntriesClick enables the button once there is
  // one.
  b_Restore->SetEnabled(false);
}

void Tform_History::lb_EntriesClick() {
  const int selected = lb_Entries->ItemIndex();
  b_Restore->SetEnabled(selected >= 0);
  l_Details->SetText(selected >= 0 ? Details(entries_[static_cast<std::size_t>(selected)]) : "");
}

void Tform_History::b_RestoreClick() {
  const int selected = lb_Entries->ItemIndex();
  // A double click also arrives here, without passing the button's enabled state, so the index is
  // checked before it is used on entries_.
  if (selected < 0) return;
  const store::HistoryListing& entry = entries_[static_cast<std::size_t>(selected)];
  if (!dialogs_.Confirm("Restore the configuration as it was before this change?\n\n" + EntryLine(entry) +
                        "\n\nThe window then shows the configuration as restored; changes you have not saved with "
                        "OK are lost. The restore is recorded in the history too, so it can be undone."))
    return;
  // The record is opened before the restore and handed to it, so that the state about to be
  // replaced can be kept. Commit follows only when the restore returns; an exception skips it, the
  // signal and the closing.
  store::HistoryEntry record(directory_, "Restore " + entry.name + " (" + entry.record.what + ")",
                            kInterfaceProgramName);
  store::RestoreHistoryEntry(directory_, entry.name, &record);
  record.Commit();
  store::SignalChange();
  // Set before the modal loop ends, so the code that showed the window finds it already true.
  Restored = true;
  EndModal(1);
  Close();
}

void Tform_History::b_CloseClick() { Close(); }

}  // namespace tarq::ui
