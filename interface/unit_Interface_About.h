// The About box of TarqQuorinI: the program's name, its file version, the maker's
// copyright line and two links, the maker's web and mail addresses, which open
// through the shell. The main window's About button creates a fresh box each time
// and shows it modally.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "controls.h"
#include "form.h"
#include "resource_owners.h"

namespace tarq::ui {

// The maker's fixed texts. The links open exactly what the labels show.
inline constexpr char kAboutCopyright[] = "Copyright (c) 2026 Vardel Software";
inline constexpr char kAboutWebAddress[] = "https://www.example.com/quorin";
inline constexpr char kAboutMailAddress[] = "quorin@example.com";

// A label whose font is its own and whose size follows its text; a link label
// also shows the hand pointer and reports clicks.
struct AboutLabelArgs : ControlArgs {
  int fontHeight = -13;  // character height in pixels of a 96-DPI screen
  bool bold = false;
  bool link = false;  // blue, underlined, hand pointer, clickable
};

class AboutLabel : public Control {
 public:
  explicit AboutLabel(const AboutLabelArgs& args);
  ~AboutLabel() override;

  // Sets the text and sizes the label to it.
  void SetCaption(const std::string& text);
  bool IsLink() const { return link_; }
  std::function<void()> OnClick;

  void OnCommand(WORD code) override;
  void Rescale() override;

 protected:
  std::optional<LRESULT> Intercept(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The label's font at its form's density.
  void UseFont();
  UniqueFont font_;
  int fontHeight_;
  bool bold_;
  bool link_;
};

struct AboutOptions {
  // Hands a target to the shell's "open" with no parameters and the normal show
  // state; nullptr: ShellExecuteA.
  std::function<void(const std::string& target)> openWithShell;
};

class Tform_About : public Form {
 public:
  explicit Tform_About(AboutOptions options = {});
  ~Tform_About() override;

  bool FirstShow = true;

  AboutLabel* l_Name = nullptr;
  AboutLabel* l_Version = nullptr;
  AboutLabel* l_Copyright = nullptr;
  AboutLabel* l_Copyright2 = nullptr;
  AboutLabel* l_Web = nullptr;
  AboutLabel* l_Mail = nullptr;
  Button* b_OK = nullptr;

  void FormCreate();
  void FormShow();
  void b_OKClick();
  void l_WebClick();
  void l_MailClick();

  void FillLabels();
  void CenterControls();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void DpiChanged() override;

 private:
  // Puts the box over the middle of the application's main window, if there is one.
  void CentreOverMainWindow();

  std::function<void(const std::string&)> openWithShell_;
};

// The About box while it shows.
extern Tform_About* form_About;

}  // namespace tarq::ui
