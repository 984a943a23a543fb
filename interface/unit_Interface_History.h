// The configuration history of TarqQuorinI: a dialog, opened from the main window's
// system menu ("Configuration history..."), that lists the history's entries, newest
// first, tells what the selected one holds, and restores it after a confirmation.
// The restore is recorded in the history itself, so that it can be undone.
#pragma once

#include <string>
#include <vector>

#include "controls.h"
#include "dialogs.h"
#include "form.h"
#include "history.h"

namespace tarq::ui {

inline constexpr char kHistoryCaption[] = "Configuration history";

struct HistoryControls {
  Label* l_Entries = nullptr;
  ListBox* lb_Entries = nullptr;
  Label* l_Details = nullptr;
  Button* b_Restore = nullptr;
  Button* b_Close = nullptr;
};

class Tform_History : public Form, public HistoryControls {
 public:
  Tform_History(std::string historyDirectory, Dialogs& dialogs);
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
  Dialogs& dialogs_;
  std::vector<store::HistoryListing> entries_;
};

}  // namespace tarq::ui
