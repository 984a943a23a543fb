// The main window of TarqQuorinI: start-up, the close guard, OK/Cancel in settings
// mode, Help and Browse, the control states of the two modes, and the commands on
// lists, members and banned addresses. The window binds its controls to a
// GlobalSettings record and to the MailingList of the list it shows; loading,
// checking and saving are the store's.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "control_rules.h"
#include "controls.h"
#include "interface_window.h"
#include "dialogs.h"
#include "form.h"
#include "given_fields.h"
#include "global_settings.h"
#include "history.h"
#include "mailing_list.h"
#include "member_merge.h"

namespace tarq::ui {

inline constexpr const char* kProductTitle = kInterfaceTitle;
// Why the window does not start when the system cannot tell its folder.
inline constexpr char kNoApplicationDirectory[] =
    "Vardel Quorin cannot tell the folder it was started from (its path may be longer than 259 characters), so "
    "it cannot find its Lists folder of member files. Please start it from a folder with a shorter path.";

// A field whose text cannot be stored as typed, and the message that says why.
struct FieldProblem {
  Window* field;
  std::string message;
};

// How a message names a field: by the caption of its label or page.
inline std::string FieldSubject(std::string_view fieldName) { return "The field \"" + std::string(fieldName) + "\""; }

// A stored password that this program cannot decipher shows as an empty field with
// this cue banner in it and this hint.
inline constexpr wchar_t kUnreadablePasswordCue[] = L"Unreadable; kept unless you type a new one";
inline constexpr char kUnreadablePasswordHint[] =
    "The stored password cannot be read with this program's key: it was stored by a program built with another key "
    "or offset, typed in by hand, or damaged. It is kept as it is unless you type a new one.";

struct MainFormOptions {
  // Nothing: the directory of the executable, as the system tells it (empty when
  // it cannot).
  std::optional<std::string> applicationDirectory;
  Dialogs* dialogs = nullptr;        // nullptr: the real Win32 dialogs
  // Opens a document as the shell's "open" does; nullptr: ShellExecuteA.
  std::function<void(const std::string& path)> openDocument;
};

class Tform_MainForm : public Form {
 public:
  explicit Tform_MainForm(MainFormOptions options = {});
  ~Tform_MainForm() override;

  bool ListEditMode = false;
  bool FirstShow = true;
  // The close guard lets the window close only once this is set: by OK after the
  // settings were saved and by Cancel in settings mode, right before their close.
  bool CloseAllowed = false;
  std::string ApplicationDirectory;
  std::string ArchiveDirectory;
  std::string ListsDirectory;
  std::string HistoryDirectory;
  std::string MembersFile;

  PageControl* pc_Main = nullptr;
  Page* tab_general = nullptr;
  GroupBox* gb_Options = nullptr;
  LabelledEdit* e_Admin = nullptr;
  CheckBox* cb_Broadcast = nullptr;
  LabelledEdit* e_Trash = nullptr;
  CheckBox* cb_Archive = nullptr;
  LabelledEdit* e_ArchivePath = nullptr;
  Button* b_Browse = nullptr;
  LabelledEdit* e_ConnectionTimeOut = nullptr;
  LabelledEdit* e_Interval = nullptr;
  CheckBox* cb_Log = nullptr;
  Button* b_Export = nullptr;
  LabelledEdit* e_Sleep = nullptr;
  Button* b_Import = nullptr;
  GroupBox* gb_SMTP = nullptr;
  LabelledEdit* e_SMTPHost = nullptr;
  LabelledEdit* e_SMTPPort = nullptr;
  CheckBox* cb_SMTPSecure = nullptr;
  LabelledEdit* e_SMTPID = nullptr;
  LabelledEdit* e_SMTPPassword = nullptr;
  LabelledEdit* e_SMTPAgent = nullptr;
  LabelledEdit* e_SMTPHelo = nullptr;
  CheckBox* cb_SMTPUseEhlo = nullptr;
  CheckBox* cb_SMTPPipeline = nullptr;
  Page* tab_Lists = nullptr;
  Panel* p_Left = nullptr;
  ListBox* lb_Lists = nullptr;
  Button* b_AddList = nullptr;
  Button* b_EditList = nullptr;
  Button* b_DeleteList = nullptr;
  PageControl* pc_List = nullptr;
  Page* tab_ListProperties = nullptr;
  LabelledEdit* e_From = nullptr;
  CheckBox* cb_Auto = nullptr;
  CheckBox* cb_ReplyToList = nullptr;
  Page* tab_POP = nullptr;
  LabelledEdit* e_POPHost = nullptr;
  LabelledEdit* e_POPPort = nullptr;
  CheckBox* cb_MD5 = nullptr;
  LabelledEdit* e_POPID = nullptr;
  LabelledEdit* e_POPPassword = nullptr;
  Page* tab_Members = nullptr;
  ListBox* lb_Members = nullptr;
  Button* b_Add = nullptr;
  Button* b_Edit = nullptr;
  Button* b_Delete = nullptr;
  Page* tab_ListMessages = nullptr;
  LabelledEdit* e_JoinSubject = nullptr;
  LabelledEdit* e_JoinMessage = nullptr;
  LabelledEdit* e_UnjoinSub = nullptr;
  LabelledEdit* e_UnjoinMes = nullptr;
  LabelledEdit* e_ReplyTo = nullptr;
  CheckBox* cb_ReplyDown = nullptr;
  Page* tab_Other = nullptr;
  Label* l_Signature = nullptr;
  Memo* m_Signature = nullptr;
  Label* l_RegInfo = nullptr;
  Memo* m_RegInfo = nullptr;
  Page* tab_Banned = nullptr;
  ListBox* lb_Banned = nullptr;
  Button* b_BannedAdd = nullptr;
  Button* b_BannedEdit = nullptr;
  Button* b_BannedDelete = nullptr;
  Panel* p_Bottom = nullptr;
  Button* b_OK = nullptr;
  Button* b_Help = nullptr;
  Button* b_About = nullptr;
  Button* b_Cancel = nullptr;

  // Handlers.
  void FormCreate();
  void FormShow();
  void FormCloseQuery(bool& canClose);
  void b_OKClick();
  void b_CancelClick();
  void b_HelpClick();
  void b_BrowseClick();
  void cb_ArchiveClick();
  void cb_SMTPSecureClick();
  void lb_ListsClick();
  void lb_MembersClick();
  void lb_BannedClick();
  void b_AboutClick();
  void b_ExportClick();
  void b_ImportClick();

  // The commands on lists, members and banned addresses.
  void lb_ListsDblClick();
  void b_AddListClick();
  void b_EditListClick();
  void b_DeleteListClick();
  void b_AddClick();
  void b_EditClick();
  void b_DeleteClick();
  void lb_MembersDblClick();
  void b_BannedAddClick();
  void b_BannedEditClick();
  void b_BannedDeleteClick();
  void lb_BannedDblClick();
  void lb_ListsMouseEnter();
  void lb_MembersMouseEnter();
  void lb_BannedMouseEnter();

  // Control states.
  void UpdateControls();
  void UpdateArchiveControls();
  void UpdateMemberButtons();
  void UpdateBannedButtons();
  void UpdateSmtpAuthControls();

  // Copy the whole configuration into a folder and back (their buttons stay hidden);
  // the import then tells in a message what it did, and which lists it could not
  // give their member files.
  void ExportSettings(const std::string& folder);
  void ImportSettings(const std::string& folder);

  // "Configuration history..." of the system menu: the history's entries, one of
  // which can be restored; the window then shows the configuration anew.
  void ConfigurationHistory();
  // An entry of the history for a change the window is about to make.
  store::HistoryEntry BeginHistory(std::string what);

  // The two commands that end list-edit mode.
  void Save();
  void Discard();

  // The shown list between the store and the controls (the list pages, the member
  // box and MembersFile). LoadList shows what it read also when it fails. SaveList
  // merges the member box into a member file that the service changed meanwhile and
  // then shows the merged list; it gives what the person is to be told of that, or
  // nothing.
  void ResetList();
  void ApplyNewListTexts();
  void LoadList(const std::string& name);
  // The change is recorded in `history` first (the list's key and member file); the
  // benchmark saves without it to show what the history costs.
  std::string SaveList(const std::string& name, store::HistoryEntry* history);

  // The global settings between the store and the controls.
  void ResetSettings();
  void LoadSettings();
  store::GlobalSettings SettingsFromControls() const;
  // `stored`: the values as they were read, kept for the fields nobody changes.
  void ShowSettings(const store::GlobalSettings& settings, const store::StoredValues& stored = {});

  // What OK and Save refuse before they store anything: the first field, in the
  // order of the pages, whose typed text holds a character the code page cannot
  // carry exactly (the system's ANSI code page, or another for a test), or whose
  // value would be too long for the registry.
  std::optional<FieldProblem> UnmappableSettingsText(unsigned codePage = CP_ACP) const;
  std::optional<FieldProblem> TooLongSettingsValue(const store::GlobalSettings& settings) const;
  std::optional<FieldProblem> UnmappableListText(unsigned codePage = CP_ACP) const;
  std::optional<FieldProblem> TooLongListValue();
  // The first numeric field, in the order of the pages, whose typed text is not
  // stored as meant: digits with other characters around them, or a number that the
  // configuration check calls an error (a port outside 1-65535). A text without a
  // digit is no such problem: it stores the field's default.
  std::optional<FieldProblem> SettingsNumberProblem() const;
  std::optional<FieldProblem> ListNumberProblem() const;
  // Shows the message, then the pages that hold the field, and enters the field.
  void ShowFieldProblem(const FieldProblem& problem);

 private:
  template <typename Kind>
  void Bind(Kind*& control, std::string_view name) {
    control = &Get<Kind>(name);
  }
  void BindControls();
  void WireEvents();
  ControlInputs RuleInputs() const;
  void ApplyRules(RuleGroup group);
  void ApplyStates(const ControlStates& states);
  LabelledEdit& FieldOf(const store::ValueRow<store::GlobalSettings>& row);
  // A deciphered password, or for one that does not decipher an empty field that
  // says why.
  void ShowStoredPassword(LabelledEdit& edit, const std::string& deciphered);

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:

  // The shown list between the store and the controls. The members live in the
  // record and the member box draws them from there; every other field lives in
  // its control and is taken into the record before a save.
  void BindListFields();
  void TakeListFromControls();
  void ShowListFields(const store::StoredValues& stored = {});
  void ShowMembers();
  // The member file as it was read or last written, and no edits since.
  void ForgetReadMembers(const store::MemberFileStamp& stamp);

  store::MailingList list_;
  GivenFields settingsGiven_;  // the SMTP password
  GivenFields listGiven_;      // the POP password and the two memos
  store::MemberFileStamp membersStamp_;  // of the member file as read or last written
  store::MemberEdits memberEdits_;       // the person's changes in the member box since
  std::unique_ptr<ListItems> memberItems_;
  std::unique_ptr<Dialogs> ownDialogs_;
  Dialogs* dialogs_;
  std::function<void(const std::string&)> openDocument_;
  std::optional<std::string> applicationDirectoryOption_;
};

// The main window of the running program.
extern Tform_MainForm* form_MainForm;

}  // namespace tarq::ui
