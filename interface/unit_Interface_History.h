// The configuration history of TarqQuorinI: a dialog, opened from the main window's
// system menu ("Configuration history..."), that lists the history's entries, newest
// first, shows what restoring the selected one would change today (what comes back,
// goes and changes, and what changed since and stays), and restores it after a
// confirmation that shows the same. The restore is recorded in the history itself,
// so that it can be undone.
#pragma once

#include <string>
#include <vector>

#include "interface/winlayer/controls.h"
#include "interface/winlayer/dialogs.h"
#include "interface/winlayer/form.h"
#include "store/history.h"

namespace tarq::ui {

inline constexpr char kHistoryCaption[] = "Configuration history";

struct HistoryControls {
  Label* l_Entries = nullptr;
  TextListBox* lb_Entries = nullptr;
  Label* l_Details = nullptr;
  Memo* m_Details = nullptr;
  Button* b_Restore = nullptr;
  Button* b_Close = nullptr;
};

// The question before a restore: the entry, then what the restore would change, at
// most this many lines of it (the rest counted).
inline constexpr std::size_t kRestoreQuestionLines = 24;
std::string RestoreQuestion(const store::HistoryListing& entry, const std::vector<std::string>& report);

// The restore of one entry as the window makes it: after the person confirmed what
// it would change (the question after `preface`, when given), recorded, with the
// change signal; false when the person said no or there was nothing to take back
// (said in a message).
bool RestoreWithConfirmation(const std::string& historyDirectory, const std::string& listsDirectory,
                             const std::string& name, Dialogs& dialogs, const std::string& preface = {});

// What the window says of a change that was cut off: what, who, with which program
// and when.
std::string CutOffDescription(const store::HistoryListing& entry);

class Tform_History : public Form, public HistoryControls {
 public:
  Tform_History(std::string historyDirectory, std::string listsDirectory, Dialogs& dialogs);
  ~Tform_History() override;

  // True once an entry was restored: the main window then shows the configuration
  // anew, as after an import.
  bool Restored = false;

  void FormShow();
  void lb_EntriesClick();
  void b_RestoreClick();
  void b_CloseClick();

 private:
  std::string directory_;
  std::string listsDirectory_;
  Dialogs& dialogs_;
  std::vector<store::HistoryListing> entries_;
};

}  // namespace tarq::ui
