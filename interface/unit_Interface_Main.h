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
#include "dialogs.h"
#include "entry_search.h"
#include "form.h"
#include "given_fields.h"
#include "global_settings.h"
#include "history.h"
#include "interface_window.h"
#include "mailing_list.h"
#include "main_controls.h"
#include "main_layout.h"
#include "member_merge.h"

namespace tarq::ui {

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
  // Opens a document as the shell's "open" does; nullptr: ShellOpen.
  std::function<void(const std::string& path)> openDocument;
};

// The window's controls are its MainControls, made and filled in from the layout
// table (main_layout.h), which also binds each to the field of the record it shows.
class Tform_MainForm : public Form, public MainControls {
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
  // Finding a member in the member box: Ctrl+F asks for a text in the find box and
  // finds it from the caret on; F3 and Shift+F3 find it again after and before the
  // caret (F3 before any text asks for one).
  void lb_MembersFind();
  void lb_MembersFindNext(bool forward);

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
  // At the first show: a change that was cut off midway is told of, once; the window
  // offers to restore the configuration as it was before it (showing what that
  // changes) unless later changes were made since.
  void TellOfCutOffChanges();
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

  // What OK and Save refuse before they store anything: the first field of the
  // settings or of the list, in the order of the pages, whose typed text holds a
  // character the code page cannot carry exactly (the system's ANSI code page, or
  // another for a test).
  std::optional<FieldProblem> UnmappableSettingsText(unsigned codePage = CP_ACP) const;
  std::optional<FieldProblem> UnmappableListText(unsigned codePage = CP_ACP) const;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void WireEvents();
  ControlInputs RuleInputs() const;
  void ApplyRules(RuleGroup group);
  void ApplyStates(const ControlStates& states);

  // The one binding of the controls to the fields of a record (GlobalSettings or
  // MailingList), as the layout's rows give it, in the order of the rows.
  template <typename Record>
  void ShowRecord(const Record& record, const store::StoredValues& stored);
  template <typename Record>
  void TakeRecord(Record& record) const;
  // The fields whose stored value a save writes back as it was while nobody changes
  // them: the passwords and memos of the record.
  template <typename Record>
  GivenFields& GivenOf();
  template <typename Record>
  const GivenFields& GivenOf() const;
  // A stored password this program cannot decipher shows as an empty field that
  // says why.
  void ShowStoredPassword(const MainLayoutRow& row, const std::string& deciphered);

  // What OK and Save refuse, besides a character the code page lacks: a numeric
  // field whose typed text is not stored as meant (digits with other characters
  // around them, or a number the configuration check calls an error: a port outside
  // 1-65535; a text without a digit stores the field's default), and a value too long
  // for the registry.
  template <typename Record>
  std::optional<FieldProblem> UnmappableText(unsigned codePage) const;
  template <typename Record>
  std::optional<FieldProblem> NumberProblem() const;
  template <typename Record>
  std::optional<FieldProblem> TooLongValue(const Record& record, const store::StoredValues& unchanged) const;
  // The control that shows the record's field.
  Window& ControlShowing(const FieldBinding& field) const;
  // Shows the message, then the pages that hold the field, and enters the field.
  void ShowFieldProblem(const FieldProblem& problem);

  // The shown list between the store and the controls. The members live in the
  // record and the member box draws them from there; every other field lives in
  // its control and is taken into the record before a save.
  void BindMemberBox();
  void TakeListFromControls();
  void ShowListFields(const store::StoredValues& stored = {});
  void ShowMembers();
  // The member file as it was read or last written, and no edits since.
  void ForgetReadMembers(const store::MemberFileStamp& stamp);
  // Selects the next member the find box's text finds, round the end of the list,
  // and says so when the search went round or found none.
  void FindMember(SearchDirection direction, SearchStart start);

  store::MailingList list_;
  GivenFields settingsGiven_;  // the SMTP password
  GivenFields listGiven_;      // the POP password and the two memos
  store::MemberFileStamp membersStamp_;  // of the member file as read or last written
  store::MemberEdits memberEdits_;       // the person's changes in the member box since
  std::string memberSearch_;             // the find box's text, as typed, for F3
  std::unique_ptr<ListItems> memberItems_;
  std::unique_ptr<Dialogs> ownDialogs_;
  Dialogs* dialogs_;
  std::function<void(const std::string&)> openDocument_;
  std::optional<std::string> applicationDirectoryOption_;
};

// The main window of the running program.
extern Tform_MainForm* form_MainForm;

}  // namespace tarq::ui
