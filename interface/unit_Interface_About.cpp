#include "interface/unit_Interface_About.h"

#include <memory>

#include "common/interface_window.h"
#include "common/unit_Common.h"
#include "common/window_centring.h"
#include "interface/about_layout.h"
#include "interface/winlayer/application.h"
#include "interface/winlayer/layout.h"

namespace tarq::ui {

Tform_About* form_About = nullptr;

namespace {

// Pixels of a 96-DPI screen, as every size below.
constexpr int kAboutClientWidth = 394;
constexpr int kAboutClientHeight = 224;

FormArgs AboutFormArgs() {
  FormArgs args;
  args.name = "form_About";
  args.caption = kInterfaceTitle;
  args.clientWidth = kAboutClientWidth;
  args.clientHeight = kAboutClientHeight;
  args.border = FormBorder::Dialog;
  return args;
}

#define C(member) TARQ_CONTROL(AboutControls, member)

// Each row gives a label its top, its design caption and its font; the box then
// fills in the texts, and every control is placed across by CentreAboutControls.
// OK comes first in the Tab order, before the two links, so that it has the focus
// when the box opens: Enter closes the box then.
constexpr LayoutRow<AboutControls> kAboutLayout[] = {
    {.control = C(b_OK), .caption = "&OK", .bounds = {0, 191, 75, 25}, .flags = kDefaultButton | kCancelButton},
    {.control = C(l_Name), .caption = "Program name", .bounds = {0, 8, 0, 0}, .flags = kBold, .fontHeight = 27},
    {.control = C(l_Version), .caption = "Version: ", .bounds = {0, 47, 0, 0}, .flags = kBold, .fontHeight = 17},
    {.control = C(l_Copyright), .caption = "Copyright", .bounds = {0, 75, 0, 0}, .fontHeight = 17},
    {.control = C(l_Copyright2), .caption = "All rights reserved", .bounds = {0, 103, 0, 0}, .fontHeight = 17},
    {.control = C(l_Web), .caption = "Web", .bounds = {0, 130, 0, 0}, .flags = kLink, .fontHeight = 17},
    {.control = C(l_Mail), .caption = "Mail", .bounds = {0, 158, 0, 0}, .flags = kLink, .fontHeight = 17},
};

#undef C

}  // namespace

// ---- Tform_About ----

Tform_About::Tform_About(AboutOptions options) : Form(AboutFormArgs()) {
  // Without a function from the caller, the lambda asks for the window handle at each click, not
  // now, when the box is still being constructed.
  openWithShell_ = options.openWithShell ? std::move(options.openWithShell)
                                         : [this](const std::string& target) { ShellOpen(Handle(), target); };
  // The control pointers are null until this call fills them, so the handlers below must be set
  // after it.
  BuildLayout<AboutControls>(*this, *this, kAboutLayout);

  OnShow = [this] {
    CentreOverMainWindow();
    FormShow();
  };
  b_OK->OnClick = [this] { b_OKClick(); };
  l_Web->OnClick = [this] { l_WebClick(); };
  l_Mail->OnClick = [this] { l_MailClick(); };
  form_About = this;
  FormCreate();
}

Tform_About::~Tform_About() {
  // Another box may have taken over the global pointer since; clearing it only when it still names
  // this one leaves that box reachable.
  if (form_About == this) form_About = nullptr;
  // The windows go while this object's handlers can still take their messages.
  DestroyHandle();
}

void Tform_About::FormCreate() {
  SetText(kInterfaceTitle);
  FirstShow = true;
}

void Tform_About::FormShow() {
  if (FirstShow) {
    FillLabels();
    CentreControls();
    FirstShow = false;
  }
}

void Tform_About::b_OKClick() { Close(); }

void Tform_About::l_WebClick() { openWithShell_(kAboutWebAddress); }

void Tform_About::l_MailClick() { openWithShell_(std::string("mailto:") + kAboutMailAddress); }

void Tform_About::FillLabels() {
  l_Name->SetCaption(kInterfaceTitle);
  l_Version->SetCaption(GetFileVersionText());
  l_Copyright->SetCaption(kAboutCopyright);
  l_Web->SetCaption(kAboutWebAddress);
  l_Mail->SetCaption(kAboutMailAddress);
}

void Tform_About::CentreControls() {
  const AboutControlWidths widths{l_Name->Bounds().width, l_Version->Bounds().width, l_Copyright->Bounds().width,
                                  l_Web->Bounds().width,  l_Mail->Bounds().width,    b_OK->Bounds().width};
  const AboutControlLefts lefts = CentreAboutControls(Bounds().width, widths);
  const auto moveTo = [](Window& control, int left) {
    Rect bounds = control.Bounds();
    bounds.x = left;
    control.SetBounds(bounds);
  };
  moveTo(*l_Name, lefts.name);
  moveTo(*l_Version, lefts.version);
  moveTo(*l_Copyright, lefts.copyright);
  moveTo(*l_Copyright2, lefts.copyright2);
  moveTo(*l_Web, lefts.web);
  moveTo(*l_Mail, lefts.mail);
  moveTo(*b_OK, lefts.ok);
}

void Tform_About::CentreOverMainWindow() {
  Window* mainForm = Application::Instance().MainForm();
  // With no main window, one without a handle, or this box itself as the main form, there is
  // nothing to centre over and the position stays as it is.
  if (!mainForm || mainForm == this || !mainForm->Handle()) return;
  RECT owner{};
  GetWindowRect(mainForm->Handle(), &owner);
  CentreWindow(Handle(), owner);
}

void Tform_About::DpiChanged() {
  if (!FirstShow) CentreControls();
}

}  // namespace tarq::ui
