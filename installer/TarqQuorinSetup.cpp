// TarqQuorinSetup: the service installer. A setup program starts it with "-INSTALL"
// to register and start the mailing-list service, or with any other argument to
// close the configuration interface, stop the service and remove it. It asks nothing,
// reports nothing and always ends with exit code 0.
#include <windows.h>

#include "installer/unit_SInstallerMain.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  try {
    tarq::installer::Tform_Main form_Main("Vardel Quorin Service Installer");
    form_Main.Run();
  } catch (...) {
    // The caller learns nothing of the outcome, whatever happened.
  }
  return 0;
}
