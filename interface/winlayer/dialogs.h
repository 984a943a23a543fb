// The modal dialogs commands use, behind one interface so that tests can script
// the answers. Win32Dialogs shows the real ones.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarq::ui {

// Longest text the input box accepts.
inline constexpr int kInputBoxMaxLength = 255;

// How the input box names its field when it refuses what was typed there.
inline constexpr char kInputBoxFieldName[] = "The typed text";

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The input box: the prompt wrapped at the box's width, one edit that starts
  // with the given text all selected; the typed text on OK, nothing on Cancel. A
  // text with a character the ANSI code page cannot carry exactly is refused at OK
  // with a message naming the character, and the box stays open to correct it.
  virtual std::optional<std::string> InputBox(std::string_view prompt, std::string_view initialText) = 0;
  // A message box with the application's title and an OK button.
  virtual void ShowMessage(std::string_view text) = 0;
  // The confirmation box "Confirm" with a question mark and "&Yes"/"&No"; true on Yes.
  virtual bool Confirm(std::string_view question) = 0;
  // The shell's folder browser, starting at the initial folder when it exists;
  // the chosen folder, or nothing when cancelled.
  virtual std::optional<std::string> BrowseForFolder(std::string_view prompt, std::string_view initialFolder) = 0;
};

class Win32Dialogs : public Dialogs {
 public:
  // The owner is asked for at every call: the window the dialogs are modal to. The
  // input box gives its text in the code page (the system's ANSI one, or another
  // for a test).
  explicit Win32Dialogs(std::function<HWND()> owner, unsigned codePage = CP_ACP);

  std::optional<std::string> InputBox(std::string_view prompt, std::string_view initialText) override;
  void ShowMessage(std::string_view text) override;
  bool Confirm(std::string_view question) override;
  std::optional<std::string> BrowseForFolder(std::string_view prompt, std::string_view initialFolder) override;

 private:
  HWND Owner() const { return owner_ ? owner_() : nullptr; }
  std::function<HWND()> owner_;
  unsigned codePage_;
};

}  // namespace tarq::ui
