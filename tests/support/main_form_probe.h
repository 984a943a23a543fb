// What a test reaches of the main window beyond what a person does with the mouse
// and the keyboard, and nothing more: its controls, to find, read, click and type
// into; its Lists folder, its mode and the member file of the shown list, to look at; the settings its
// controls show, as OK would take them; a way into either mode over whatever the
// controls hold, for states a person reaches only in many steps or not at all; and,
// for the benchmark, the save of the shown list with or without its record in the
// configuration history.
// The window's handlers are reached only through its controls.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "interface/unit_Interface_Main.h"

namespace tarq::test {

class MainFormProbe : public ui::MainControls {
 public:
  explicit MainFormProbe(ui::MainFormOptions options)
      : window_(std::make_unique<ui::Tform_MainForm>(std::move(options))) {
    static_cast<ui::MainControls&>(*this) = *window_;
  }

  // The window as others see it: showing, closing, its handle and its windows.
  ui::Tform_MainForm& Window() const { return *window_; }
  HWND Handle() const { return window_->Handle(); }

  const std::string& ListsDirectory() const { return window_->ListsDirectory; }
  bool ListEditMode() const { return window_->ListEditMode; }
  const std::string& MembersFile() const { return window_->MembersFile; }
  store::GlobalSettings ShownSettings() const { return window_->SettingsFromControls(); }

  // The window in the mode, its control states applied to what the controls hold now,
  // as every command does after its change.
  void SetMode(bool listEditMode) {
    window_->ListEditMode = listEditMode;
    window_->UpdateControls();
  }

  // The selected list written as Save writes it, with the record of the change that
  // Save makes first in the configuration history, or without it: the benchmark shows
  // what the record costs.
  void SaveList(bool recorded) {
    const std::string name = window_->lb_Lists->Item(window_->lb_Lists->ItemIndex());
    if (!recorded) {
      window_->SaveList(name, nullptr);
      return;
    }
    store::HistoryEntry history = window_->BeginHistory("Save the list " + name);
    window_->SaveList(name, &history);
    history.Commit();
  }

 private:
  std::unique_ptr<ui::Tform_MainForm> window_;
};

}  // namespace tarq::test
