// TarqQuorinI: the application object with its title, the main window, the loop.
#include <windows.h>

#include <exception>

#include "application.h"
#include "unit_Interface_Main.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  auto& application = tarq::ui::Application::Instance();
  application.SetTitle(tarq::ui::kProductTitle);
  try {
    tarq::ui::Tform_MainForm form;
    tarq::ui::form_MainForm = &form;
    application.SetMainForm(&form);
    form.Show();
    // A quit message ends the loop at once, whoever posts it: nothing is saved.
    return application.Run();
  } catch (const std::exception& error) {
    application.ShowException(error.what());
    return 1;
  }
}
