// TarqQuorinI: the application object with its title, the main window, the loop.
// One window at a time holds the working copy of the configuration: a second start
// hands over to the running window, or, when that one runs in another session, says
// whose it is, and ends.
#include <windows.h>

#include <exception>

#include "common/running_interface.h"
#include "interface/unit_Interface_Main.h"
#include "interface/winlayer/application.h"

namespace {

// How long a second start waits for the first one's window to exist.
constexpr int kWindowPatienceMs = 5000;

// Brings the running window to the front, restored and active, with whatever box
// it shows on top; or, when it runs in another session, says so. The exit code.
int HandOverToRunningWindow(const tarq::ClaimState& claim) {
  DWORD session = 0;
  ProcessIdToSessionId(GetCurrentProcessId(), &session);
  if (claim.owner && claim.owner->sessionId == session) {
    HWND window = claim.owner->window;
    for (int waited = 0; !window && waited < kWindowPatienceMs; waited += 50) {
      Sleep(50);
      const tarq::ClaimState again = tarq::LookAtInterfaceClaim();
      if (again.owner) window = again.owner->window;
    }
    if (window && IsWindow(window)) {
      if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
      SetForegroundWindow(GetLastActivePopup(window));
    }
    return 0;
  }
  const std::string text = "The Vardel Quorin configuration window is already open for " +
                           tarq::DescribeOwner(claim.owner) +
                           ". Only one window at a time may change the configuration, so this one does not open; "
                           "close the other one first.";
  MessageBoxA(nullptr, text.c_str(), tarq::kInterfaceTitle, MB_OK | MB_ICONINFORMATION);
  return 1;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  auto& application = tarq::ui::Application::Instance();
  application.SetTitle(tarq::kInterfaceTitle);
  try {
    auto claim = tarq::InterfaceClaim::Take();
    // A window that ended between the two looks leaves the claim to this one.
    for (int look = 0; !claim && look < 3; ++look) {
      const tarq::ClaimState state = tarq::LookAtInterfaceClaim();
      if (state.held) return HandOverToRunningWindow(state);
      claim = tarq::InterfaceClaim::Take();
    }
    if (!claim) return 1;
    tarq::ui::Tform_MainForm form;
    tarq::ui::form_MainForm = &form;
    application.SetMainForm(&form);
    claim->SetWindow(form.Handle());
    form.Show();
    // A quit message ends the loop at once, whoever posts it: nothing is saved.
    return application.Run();
  } catch (const std::exception& error) {
    application.ShowException(error.what());
    return 1;
  }
}
