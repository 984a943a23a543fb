#include "unit_Interface_About.h"

#include <shellapi.h>

#include <memory>

#include "about_layout.h"
#include "application.h"
#include "unit_Common.h"
#include "unit_Interface_Main.h"
#include "window_centring.h"

namespace tarq::ui {

Tform_About* form_About = nullptr;

namespace {

// Pixels of a 96-DPI screen, as every size below.
constexpr int kAboutClientWidth = 394;
constexpr int kAboutClientHeight = 224;
constexpr COLORREF kLinkColour = RGB(0, 0, 255);

FormArgs AboutFormArgs() {
  FormArgs args;
  args.name = "form_About";
  args.caption = kProductTitle;
  args.clientWidth = kAboutClientWidth;
  args.clientHeight = kAboutClientHeight;
  args.border = FormBorder::Dialog;
  return args;
}

// One row per label, top to bottom, with its design caption.
struct AboutLabelRow {
  AboutLabel* Tform_About::*member;
  const char* name;
  int top;
  int fontHeight;
  bool bold;
  bool link;
  const char* caption;
};

constexpr AboutLabelRow kAboutLabels[] = {
    {&Tform_About::l_Name, "l_Name", 8, -27, true, false, "Program name"},
    {&Tform_About::l_Version, "l_Version", 47, -17, true, false, "Version: "},
    {&Tform_About::l_Copyright, "l_Copyright", 75, -17, false, false, "Copyright"},
    {&Tform_About::l_Copyright2, "l_Copyright2", 103, -17, false, false, "All rights reserved"},
    {&Tform_About::l_Web, "l_Web", 130, -17, false, true, "Web"},
    {&Tform_About::l_Mail, "l_Mail", 158, -17, false, true, "Mail"},
};

constexpr Rect kOkBounds{0, 191, 75, 25};

void ShellOpen(HWND owner, const std::string& target) {
  ShellExecuteA(owner, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

// ---- AboutLabel ----

AboutLabel::AboutLabel(const AboutLabelArgs& args)
    : Control(args), fontHeight_(args.fontHeight), bold_(args.bold), link_(args.link) {
  // A static without SS_NOTIFY lets the mouse through to its parent: only links take it.
  CreateHandle("STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX | (link_ ? SS_NOTIFY : 0), 0, args);
  UseFont();
  SetCaption(args.caption);
}

void AboutLabel::UseFont() {
  UniqueFont replaced = std::move(font_);
  font_ = MakeWindowFont(-Host().Scaled(fontHeight_), bold_, link_);
  if (font_) SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
}

void AboutLabel::Rescale() {
  Control::Rescale();
  UseFont();
  SetCaption(Text());
}

AboutLabel::~AboutLabel() {
  // The window goes before the font it draws with.
  DestroyHandle();
}

void AboutLabel::SetCaption(const std::string& text) {
  SetText(text);
  RECT extent{0, 0, 0, 0};
  {
    const WindowDc screen(hwnd_);
    const SelectedObject font(screen.Get(), reinterpret_cast<HGDIOBJ>(SendMessageA(hwnd_, WM_GETFONT, 0, 0)));
    // An empty text still has the height of a line.
    DrawTextA(screen.Get(), text.empty() ? " " : text.c_str(), -1, &extent, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  }
  if (text.empty()) extent.right = 0;
  const Rect bounds = Bounds();
  SetBounds({bounds.x, bounds.y, extent.right - extent.left, extent.bottom - extent.top});
}

void AboutLabel::OnCommand(WORD code) {
  if (code == STN_CLICKED && OnClick) OnClick();
}

std::optional<LRESULT> AboutLabel::Intercept(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETCURSOR && link_) {
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND)));
    return TRUE;
  }
  return Control::Intercept(message, wParam, lParam);
}

// ---- Tform_About ----

Tform_About::Tform_About(AboutOptions options) : Form(AboutFormArgs()) {
  openWithShell_ = options.openWithShell ? std::move(options.openWithShell)
                                         : [this](const std::string& target) { ShellOpen(Handle(), target); };
  for (const AboutLabelRow& row : kAboutLabels) {
    AboutLabelArgs args;
    args.parent = this;
    args.name = row.name;
    args.caption = row.caption;
    args.bounds = {0, row.top, 0, 0};
    args.fontHeight = row.fontHeight;
    args.bold = row.bold;
    args.link = row.link;
    this->*row.member = &Create<AboutLabel>(args);
  }
  ButtonArgs okArgs;
  okArgs.parent = this;
  okArgs.name = "b_OK";
  okArgs.caption = "&OK";
  okArgs.bounds = kOkBounds;
  okArgs.isDefault = true;
  okArgs.isCancel = true;
  b_OK = &Create<Button>(okArgs);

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
  if (form_About == this) form_About = nullptr;
  // The windows go while this object's handlers can still take their messages.
  DestroyHandle();
}

void Tform_About::FormCreate() {
  SetText(kProductTitle);
  FirstShow = true;
}

void Tform_About::FormShow() {
  if (FirstShow) {
    FillLabels();
    CenterControls();
    FirstShow = false;
  }
}

void Tform_About::b_OKClick() { Close(); }

void Tform_About::l_WebClick() { openWithShell_(kAboutWebAddress); }

void Tform_About::l_MailClick() { openWithShell_(std::string("mailto:") + kAboutMailAddress); }

void Tform_About::FillLabels() {
  l_Name->SetCaption(kProductTitle);
  l_Version->SetCaption(GetFileVersionText());
  l_Copyright->SetCaption(kAboutCopyright);
  l_Web->SetCaption(kAboutWebAddress);
  l_Mail->SetCaption(kAboutMailAddress);
}

void Tform_About::CenterControls() {
  const AboutControlWidths widths{l_Name->Bounds().width, l_Version->Bounds().width, l_Copyright->Bounds().width,
                                  l_Web->Bounds().width,  l_Mail->Bounds().width,    b_OK->Bounds().width};
  const AboutControlLefts lefts = CenterAboutControls(Bounds().width, widths);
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
  if (!mainForm || mainForm == this || !mainForm->Handle()) return;
  RECT owner{};
  GetWindowRect(mainForm->Handle(), &owner);
  CentreWindow(Handle(), owner);
}

void Tform_About::DpiChanged() {
  if (!FirstShow) CenterControls();
}

LRESULT Tform_About::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT answer = Form::HandleMessage(message, wParam, lParam);
  if (message == WM_CTLCOLORSTATIC) {
    const auto* label = dynamic_cast<AboutLabel*>(FromHandle(reinterpret_cast<HWND>(lParam)));
    if (label && label->IsLink()) SetTextColor(reinterpret_cast<HDC>(wParam), kLinkColour);
  }
  return answer;
}

// ---- The main window's About button ----

void Tform_MainForm::b_AboutClick() {
  AboutOptions options;
  options.openWithShell = openDocument_;
  // A fresh box every time, released when its modal loop ends, also by an error.
  const auto about = std::make_unique<Tform_About>(std::move(options));
  about->ShowModal();
}

}  // namespace tarq::ui
