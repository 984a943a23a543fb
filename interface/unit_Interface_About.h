// The About box of TarqQuorinI: the program's name, its file version, the maker's
// copyright line and two links, the maker's web and mail addresses, which open
// through the shell. The main window's About button creates a fresh box each time
// and shows it modally.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "interface/winlayer/controls.h"
#include "interface/winlayer/form.h"

namespace tarq::ui {

// The maker's fixed texts. The links open exactly what the labels show.
inline constexpr char kAboutCopyright[] = "Copyright (c) 2026 Vardel Software";
inline constexpr char kAboutWebAddress[] = "https://www.example.com/quorin";
inline constexpr char kAboutMailAddress[] = "quorin@example.com";

// The box's controls, top to bottom: its layout table fills them in.
struct AboutControls {
  FittedLabel* l_Name = nullptr;
  FittedLabel* l_Version = nullptr;
  FittedLabel* l_Copyright = nullptr;
  FittedLabel* l_Copyright2 = nullptr;
  FittedLabel* l_Web = nullptr;
  FittedLabel* l_Mail = nullptr;
  Button* b_OK = nullptr;
};

struct AboutOptions {
  // Hands a target to the shell's "open" with no parameters and the normal show
  // state; nullptr: ShellOpen.
  std::function<void(const std::string& target)> openWithShell;
};

class Tform_About : public Form, public AboutControls {
 public:
  explicit Tform_About(AboutOptions options = {});
  ~Tform_About() override;

  bool FirstShow = true;

  void FormCreate();
  void FormShow();
  void b_OKClick();
  void l_WebClick();
  void l_MailClick();

  void FillLabels();
  void CentreControls();

 protected:
  void DpiChanged() override;

 private:
  // Puts the box over the middle of the application's main window, if there is one.
  void CentreOverMainWindow();

  std::function<void(const std::string&)> openWithShell_;
};

// The About box while it shows.
extern Tform_About* form_About;

}  // namespace tarq::ui
