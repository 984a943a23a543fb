// The main window of TarqQuorinI: start-up, the close guard, OK/Cancel in settings
// mode, Help and Browse, the control states of the two modes, and the commands on
// lists, members and banned addresses. The window binds its controls to a
// GlobalSettings record and to the MailingList of the list it shows; loading,
// checking and saving are the store's. What it shows others is what a window does
// (Form); its controls, the handlers of their events and everything they work on are
// its own.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/TarqCommon.h"
#include "common/interface_window.h"
#include "interface/control_rules.h"
#include "interface/given_fields.h"
#include "interface/main_controls.h"
#include "interface/main_layout.h"
#include "interface/winlayer/controls.h"
#include "interface/winlayer/dialogs.h"
#include "interface/winlayer/entry_search.h"
#include "interface/winlayer/form.h"
#include "store/global_settings.h"
#include "store/history.h"
#include "store/mailing_list.h"
#include "store/member_merge.h"

namespace tarq::test {
class MainFormProbe;
}

namespace tarq::ui {

// Why the window does not start when the system cannot tell its folder.
inline constexpr char kNoApplicationDirectory[] =
    "Vardel Quorin cannot tell the folder it was started from (its path may be longer than 259 characters), so "
    "it cannot find its Lists folder of member files. Please start it from a folder with a shorter path.";

// A stored password that this program cannot decipher shows as an empty field with
// this cue banner in it and this hint.
inline constexpr wchar_t kUnreadablePasswordCue[] = L"Unreadable; kept unless you type a new one";
inline const std::string kUnreadablePasswordHint = std::string("The stored password ") + kUnreadablePasswordText +
                                                   ": " + kUnreadablePasswordReason +
                                                   ". It is kept as it is unless you type a new one.";

struct MainFormOptions {
  // Nothing: the directory of the executable, as the system tells it (empty when
  // it cannot).
  std::optional<std::string> applicationDirectory;
  Dialogs* dialogs = nullptr;        // nullptr: the real Win32 dialogs
  // Opens a document as the shell's "open" does; nullptr: ShellOpen.
  std::function<void(const std::string& path)> openDocument;
  // The code page OK and Save check every typed text against before they store
  // anything: the system's ANSI code page, or another for a test.
  unsigned codePage = CP_ACP;
};

// The window's controls are its MainControls, made and filled in from the layout
// table (main_layout.h), which also binds each to the field of the record it shows;
// the handlers of their events are connected to them by the table of events
// (main_events.cpp).
class Tform_MainForm : public Form, private MainControls {
 public:
  explicit Tform_MainForm(MainFormOptions options = {});
  ~Tform_MainForm() override;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // What tests reach beyond a person's mouse and keyboard
  // (tests/support/main_form_probe.h).
  friend class test::MainFormProbe;
  // The handlers of the window's events, each named by its control and event, and
  // the table that connects them (main_events.cpp); ConnectEvents applies the table.
  struct Handlers;
  void ConnectEvents();

  // A field whose text cannot be stored as typed: the row of its control, and the
  // message that says why.
  struct FieldProblem {
    const MainLayoutRow* row;
    std::string message;
  };

  void FormCreate();
  // At the first show: a change that was cut off midway is told of, once; the window
  // offers to restore the configuration as it was before it (showing what that
  // changes) unless later changes were made since.
  void TellOfCutOffChanges();
  // "Configuration history..." of the system menu: the history's entries, one of
  // which can be restored; the window then shows the configuration anew.
  void ConfigurationHistory();
  // An entry of the history for a change the window is about to make.
  store::HistoryEntry BeginHistory(std::string what);
  // The configuration as the registry holds it now, shown anew: after a restore or
  // an import.
  void Reload();

  // Every control's enabled state, the two bottom buttons' captions and whether the
  // list pages show, from the mode, the selections and the two check boxes.
  void UpdateControls();
  ControlInputs RuleInputs() const;

  // The two commands that end list-edit mode.
  void Save();
  void Discard();

  // The global settings between the store and the controls.
  void ResetSettings();
  void LoadSettings();
  store::GlobalSettings SettingsFromControls() const;
  // `stored`: the values as they were read, kept for the fields nobody changes.
  void ShowSettings(const store::GlobalSettings& settings, const store::StoredValues& stored = {});

  // The shown list between the store and the controls (the list pages, the member
  // box and MembersFile). The members live in the record and the member box draws
  // them from there; every other field lives in its control and is taken into the
  // record before a save. LoadList shows the list as its key holds it (a value it
  // lacks at its default), and what it read when it fails. SaveList merges the member
  // box into a member file that the service changed meanwhile and then shows the
  // merged list; it gives what the person is to be told of that, or nothing. The
  // change is recorded in `history` first (the list's key and member file); the
  // benchmark saves without it to show what the history costs.
  void ResetList();
  void ApplyNewListTexts();
  // The fields of a new list made like another (store::ReadListLike): `stored` holds
  // the values it takes as they are stored.
  void ShowNewListLike(store::MailingList like, const store::StoredValues& stored);
  // Add list with a name already checked: stored at once, with the fields `fill`
  // gives it (after ResetList), then list-edit mode on it.
  void AddCheckedList(const std::string& name, std::string what, const std::function<void()>& fill);
  void LoadList(const std::string& name);
  std::string SaveList(const std::string& name, store::HistoryEntry* history);
  void BindMemberBox();
  void TakeListFromControls();
  void ShowListFields(const store::StoredValues& stored = {});
  void ShowMembers();
  // The member file as it was read or last written, and no edits since.
  void ForgetReadMembers(const store::MemberFileStamp& stamp);
  // Selects the next member the find box's text finds, round the end of the list,
  // and says so when the search went round or found none.
  void FindMember(SearchDirection direction, SearchStart start);

  // Copy the whole configuration into a folder and back (their buttons stay hidden);
  // the import then tells in a message what it did, and which lists it could not
  // give their member files.
  void ExportSettings(const std::string& folder);
  void ImportSettings(const std::string& folder);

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

  // What OK and Save refuse before they store anything, in the order of the pages: a
  // typed text with a character the code page cannot carry exactly; a numeric field
  // whose typed text is not stored as meant (digits with other characters around
  // them, or a number the configuration check calls an error: a port outside
  // 1-65535; a text without a digit stores the field's default); and a value too
  // long for the registry: first a memo whose text alone is too long for it (its
  // displayed lines, which the record takes, cost a query each: seconds for a text of
  // megabytes), then every value as the record would store it.
  template <typename Record>
  std::optional<FieldProblem> UnmappableText() const;
  template <typename Record>
  std::optional<FieldProblem> NumberProblem() const;
  template <typename Record>
  std::optional<FieldProblem> MemoTooLongByItsText() const;
  template <typename Record>
  std::optional<FieldProblem> TooLongValue(const Record& record, const store::StoredValues& unchanged) const;
  // The control that shows the record's field.
  Window& ControlShowing(const FieldBinding& field) const;
  // Shows the message, then the pages that hold the field, and enters the field.
  void ShowFieldProblem(const FieldProblem& problem);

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
  unsigned codePage_;
};

// The main window of the running program.
extern Tform_MainForm* form_MainForm;

}  // namespace tarq::ui
