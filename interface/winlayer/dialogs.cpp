#include "interface/winlayer/dialogs.h"

#include <shlobj.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "common/resource_owners.h"
#include "common/screen.h"
#include "common/window_centring.h"
#include "common/windows_text.h"
#include "interface/winlayer/application.h"
#include "interface/winlayer/window.h"

namespace tarq::ui {
namespace {

constexpr int kPromptId = 100;
constexpr int kEditId = 101;

// An in-memory dialog template: the input box is a real dialog (class #32770)
// whose controls are placed in pixels once it exists.
class DialogTemplate {
 public:
  DialogTemplate(DWORD style, std::string_view caption, WORD itemCount) {
    Add<DWORD>(style);
    Add<DWORD>(0);  // extended style
    Add<WORD>(itemCount);
    for (int i = 0; i < 4; ++i) Add<WORD>(0);  // x, y, cx, cy: set in pixels later
    Add<WORD>(0);                             // no menu
    Add<WORD>(0);                             // the standard dialog class
    AddText(caption);
  }

  void AddItem(DWORD style, WORD id, WORD systemClass, std::string_view text) {
    while (words_.size() % 2) words_.push_back(0);  // items start on a DWORD boundary
    Add<DWORD>(style | WS_CHILD | WS_VISIBLE);
    Add<DWORD>(0);
    for (int i = 0; i < 4; ++i) Add<WORD>(0);
    Add<WORD>(id);
    Add<WORD>(0xFFFF);
    Add<WORD>(systemClass);
    AddText(text);
    Add<WORD>(0);  // no creation data
  }

  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  template <typename Value>
  void Add(Value value) {
    std::array<WORD, sizeof(Value) / sizeof(WORD)> parts{};
    std::memcpy(parts.data(), &value, sizeof value);
    words_.insert(words_.end(), parts.begin(), parts.end());
  }
  void AddText(std::string_view text) {
    for (wchar_t c : WideFromAnsi(text)) words_.push_back(static_cast<WORD>(c));
    words_.push_back(0);
  }
  std::vector<WORD> words_;
};

struct InputBoxState {
  std::string prompt;
  std::string text;
  HFONT font = nullptr;
  int dpi = kDesignDpi;  // of the owner's screen: the sizes below are scaled by it
  int limit = kInputBoxMaxLength;
  unsigned codePage = CP_ACP;
};

// The typed text in the code page, or nothing when it was refused (the box then
// stays open with the text selected, to be corrected).
std::optional<std::string> TakeTypedText(HWND dialog, const InputBoxState& state) {
  HWND edit = GetDlgItem(dialog, kEditId);
  std::wstring typed(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
  typed.resize(static_cast<std::size_t>(std::max(0, GetWindowTextW(edit, typed.data(), static_cast<int>(typed.size())))));
  if (const auto refusal = UnmappableTextRefusal(kInputBoxFieldName, typed, state.codePage)) {
    MessageBoxA(dialog, refusal->c_str(), Application::Instance().Title().c_str(), MB_OK);
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    return std::nullopt;
  }
  return AnsiFromWideWithoutBestFit(typed, state.codePage).text;
}

// The input box's sizes, in pixels of a 96-DPI screen.
constexpr int kInputBoxClientWidth = 340;
constexpr int kInputBoxMargin = 10;
constexpr int kInputBoxButtonWidth = 75;
constexpr int kInputBoxButtonHeight = 25;
constexpr int kInputBoxEditHeight = 21;

// Places the controls in pixels, the sizes above scaled to the owner's screen: the
// prompt wrapped over the width, the edit under it and the two buttons at the bottom
// right; the box is centred on the screen.
void LayOutInputBox(HWND dialog, InputBoxState& state) {
  const auto scaled = [&](int designPixels) { return ScaledToDpi(designPixels, state.dpi); };
  const int clientWidth = scaled(kInputBoxClientWidth);
  const int margin = scaled(kInputBoxMargin);
  const int buttonWidth = scaled(kInputBoxButtonWidth);
  const int buttonHeight = scaled(kInputBoxButtonHeight);
  const int editHeight = scaled(kInputBoxEditHeight);
  RECT promptArea{0, 0, clientWidth - 2 * margin, 0};
  {
    const WindowDc dc(dialog);
    const SelectedObject font(dc.Get(), state.font);
    DrawTextA(dc.Get(), state.prompt.c_str(), static_cast<int>(state.prompt.size()), &promptArea,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  }

  const int promptHeight = std::max<int>(promptArea.bottom, 1);
  const int editTop = margin + promptHeight + scaled(6);
  const int buttonTop = editTop + editHeight + scaled(12);
  const int clientHeight = buttonTop + buttonHeight + margin;
  const auto place = [&](int id, int x, int y, int width, int height) {
    HWND item = GetDlgItem(dialog, id);
    SendMessageA(item, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    SetWindowPos(item, nullptr, x, y, width, height, SWP_NOZORDER);
  };
  place(kPromptId, margin, margin, clientWidth - 2 * margin, promptHeight);
  place(kEditId, margin, editTop, clientWidth - 2 * margin, editHeight);
  place(IDOK, clientWidth - margin - 2 * buttonWidth - scaled(8), buttonTop, buttonWidth, buttonHeight);
  place(IDCANCEL, clientWidth - margin - buttonWidth, buttonTop, buttonWidth, buttonHeight);

  RECT outer{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongA(dialog, GWL_EXSTYLE)));
  SetWindowPos(dialog, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER);
  CentreWindow(dialog, ScreenArea());
}

INT_PTR InputBoxMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto& state = *reinterpret_cast<InputBoxState*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
      SetDlgItemTextA(dialog, kPromptId, state.prompt.c_str());
      HWND edit = GetDlgItem(dialog, kEditId);
      SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(state.limit), 0);
      SetWindowTextA(edit, state.text.c_str());
      LayOutInputBox(dialog, state);
      SetFocus(edit);
      SendMessageA(edit, EM_SETSEL, 0, -1);
      return FALSE;  // the focus is set
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        auto& state = *reinterpret_cast<InputBoxState*>(GetWindowLongPtrW(dialog, DWLP_USER));
        if (auto text = TakeTypedText(dialog, state)) {
          state.text = std::move(*text);
          EndDialog(dialog, IDOK);
        }
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
    default: break;
  }
  return FALSE;
}

// As every procedure of the layer, the dialog's and the folder browser's show an
// exception in the error box instead of letting it cross the system's frames.
INT_PTR CALLBACK InputBoxProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallGuarded([&] { return static_cast<LRESULT>(InputBoxMessage(dialog, message, wParam, lParam)); });
}

int CALLBACK BrowseProcedure(HWND browser, UINT message, LPARAM, LPARAM initialFolder) {
  return static_cast<int>(CallGuarded([&] {
    if (message == BFFM_INITIALIZED && initialFolder) SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, initialFolder);
    return LRESULT{0};
  }));
}

}  // namespace

Win32Dialogs::Win32Dialogs(std::function<HWND()> owner, unsigned codePage)
    : owner_(std::move(owner)), codePage_(codePage) {}

std::optional<std::string> Win32Dialogs::InputBox(std::string_view prompt, std::string_view initialText) {
  const std::string& title = Application::Instance().Title();
  DialogTemplate dialog(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, title, 4);
  dialog.AddItem(SS_LEFT | SS_NOPREFIX, kPromptId, 0x0082, "");
  dialog.AddItem(WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kEditId, 0x0081, "");
  dialog.AddItem(WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 0x0080, "OK");
  dialog.AddItem(WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL, 0x0080, "Cancel");

  const int dpi = WindowDpi(Owner());
  const UniqueFont font = MakeWindowFont(dpi);
  // The limit is for typing: a longer start text (an entry of a hand-edited member
  // file, say) is shown whole and comes back whole when it is not edited.
  InputBoxState state{std::string(prompt), std::string(initialText), font.get(), dpi,
                      std::max(kInputBoxMaxLength, static_cast<int>(initialText.size())), codePage_};
  // A Unicode dialog, so that its edit holds what is typed whole.
  const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.Get(), Owner(), InputBoxProcedure,
                                                 reinterpret_cast<LPARAM>(&state));
  if (result != IDOK) return std::nullopt;
  return state.text;
}

void Win32Dialogs::ShowMessage(std::string_view text) {
  MessageBoxA(Owner(), std::string(text).c_str(), Application::Instance().Title().c_str(), MB_OK);
}

bool Win32Dialogs::Confirm(std::string_view question) {
  return MessageBoxA(Owner(), std::string(question).c_str(), "Confirm", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

std::optional<std::string> Win32Dialogs::BrowseForFolder(std::string_view prompt, std::string_view initialFolder) {
  const std::string title(prompt);
  const std::string initial(initialFolder);
  std::array<char, MAX_PATH> displayName{};
  BROWSEINFOA request{};
  request.hwndOwner = Owner();
  request.pszDisplayName = displayName.data();
  request.lpszTitle = title.c_str();
  request.ulFlags = BIF_NEWDIALOGSTYLE | BIF_RETURNONLYFSDIRS;
  request.lpfn = BrowseProcedure;
  request.lParam = initial.empty() ? 0 : reinterpret_cast<LPARAM>(initial.c_str());
  const UniqueItemList chosen(SHBrowseForFolderA(&request));
  if (!chosen) return std::nullopt;
  std::array<char, MAX_PATH> path{};
  if (!SHGetPathFromIDListA(chosen.get(), path.data())) return std::string();
  return std::string(path.data());
}

}  // namespace tarq::ui
