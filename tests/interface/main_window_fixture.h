// The main window in this process, on Wine's real registry, with scripted dialogs:
// the fixture of its tests of start-up and closing, the checks of OK, the modes and
// the layout.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "tests/support/main_form_fixture.h"
#include "tests/support/registry_fixture.h"

namespace tarq::test {

class MainWindowTest : public MainFormTest<> {
 protected:
  // Everything a user needs to pass the checks of OK.
  void FillValidSettings() {
    form->e_Admin->SetText("admin@example.org");
    form->e_Trash->SetText("trash@example.org");
    form->e_SMTPHost->SetText("smtp.example.org");
  }

  // Whether the close guard lets the window close, as it answers the log-off query.
  bool CloseAllowed() const { return SendMessageA(form->Handle(), WM_QUERYENDSESSION, 0, 0) != FALSE; }

  static std::size_t ValueCount(const std::string& keyPath) { return KeyValues(keyPath).size(); }
};

}  // namespace tarq::test
