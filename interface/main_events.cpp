// What the main window does at each event of its controls and of its own, beside
// the layout (main_layout.cpp): a handler for each, named by its control and its
// event, and the one table that connects them, one row an event, as a message map
// reads. An event whose work is one of the window's own operations names that
// operation in its row.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "common/file_system.h"
#include "common/text_rules.h"
#include "common/unit_Common.h"
#include "interface/unit_Interface_About.h"
#include "interface/unit_Interface_Main.h"
#include "store/list_names.h"
#include "store/records.h"
#include "store/settings_file.h"

namespace tarq::ui {
namespace {

using store::GlobalSettings;

constexpr char kListNamePrompt[] = "Enter the list name";
constexpr char kListLikePrompt[] = "Enter the name of the new list, made like %s";
constexpr char kCopyPasswordsQuestion[] = "Copy the POP password of %s to the new list too?";
constexpr char kDeleteListQuestion[] = "Delete the selected list?";
constexpr char kEditAddressPrompt[] = "Edit this address";
constexpr char kFindMemberPrompt[] =
    "Find a member by a part of the address, or by a pattern of the whole address (* stands for any characters, ? "
    "for one). F3 finds the next one, Shift+F3 the one before.";
constexpr char kTransferPrompt[] = "Directory where you want to store your settings";
constexpr std::uint8_t kDocumentsFolder = 2;

std::string CountHint(const char* format, int count) { return FillIn(format, {std::to_string(count)}); }

// Appends the text as typed, blanks around it kept; true when something was added.
bool AddEntry(Dialogs& dialogs, ListBox& box, std::string_view prompt) {
  const auto text = dialogs.InputBox(prompt, "");
  if (!text || TrimBlanks(*text).empty()) return false;
  box.AddItem(*text);
  return true;
}

// Offers every selected entry for editing, top to bottom. A replaced entry is no
// longer selected; an empty text or Cancel leaves the entry, blanks replace it.
void EditEntries(Dialogs& dialogs, ListBox& box) {
  for (const int index : box.SelectedIndices()) {
    const auto text = dialogs.InputBox(kEditAddressPrompt, box.Item(index));
    if (text && !text->empty()) box.SetItem(index, *text);
  }
}

// Removes the selected entries once the person has confirmed it; true when it did.
bool DeleteEntries(Dialogs& dialogs, ListBox& box, std::string_view question) {
  if (box.SelectedCount() == 0 || !dialogs.Confirm(question)) return false;
  box.DeleteSelected();
  return true;
}

}  // namespace

struct Tform_MainForm::Handlers {
  // ---- The window's own events ----

  static void FormShow(Tform_MainForm& form) {
    if (!form.FirstShow) return;
    form.FirstShow = false;
    form.pc_Main->SelectPage(0);
    try {
      form.LoadSettings();
    } catch (...) {
      // What was loaded before the error is in the controls: their states must
      // follow it before the error is reported.
      form.UpdateControls();
      throw;
    }
    form.UpdateControls();
    form.TellOfCutOffChanges();
  }

  static void FormCloseQuery(Tform_MainForm& form, bool& canClose) { canClose = form.CloseAllowed; }

  // ---- The bottom row ----

  static void b_OKClick(Tform_MainForm& form) {
    if (form.ListEditMode) {
      form.Save();
      return;
    }
    // Nothing is checked, repaired or created before every typed text can be stored
    // as meant.
    auto unstorable = form.UnmappableText<GlobalSettings>();
    if (!unstorable) unstorable = form.NumberProblem<GlobalSettings>();
    if (!unstorable) unstorable = form.MemoTooLongByItsText<GlobalSettings>();
    if (unstorable) {
      form.ShowFieldProblem(*unstorable);
      return;
    }
    GlobalSettings settings = form.SettingsFromControls();
    const auto problem = store::ValidateSettings(settings);
    // The checks replace numbers that are not numbers by their defaults, also when
    // a later check fails.
    for (const auto& row : store::SettingsRows())
      if (row.atOk == store::AtOk::RepairedToDefault)
        form.ControlShowing(row.field).SetText(settings.*std::get<std::string GlobalSettings::*>(row.field));
    if (problem) {
      form.ShowFieldProblem({RowShowing(problem->row->field), problem->message});
      return;
    }
    if (const auto tooLong = form.TooLongValue(settings, form.settingsGiven_.UntouchedValues())) {
      form.ShowFieldProblem(*tooLong);
      return;
    }
    store::HistoryEntry history = form.BeginHistory("Save the settings");
    history.RecordKey(store::SettingsKeyPath());
    // A password nobody changed goes back as it is stored.
    store::SaveSettings(settings, store::SavePolicy::OnItsOwn, form.settingsGiven_.UntouchedValues());
    history.Commit();
    form.CloseAllowed = true;
    form.Close();
  }

  static void b_CancelClick(Tform_MainForm& form) {
    if (form.ListEditMode) {
      form.Discard();
      return;
    }
    form.CloseAllowed = true;
    form.Close();
  }

  static void b_HelpClick(Tform_MainForm& form) {
    const std::string helpFile = form.ApplicationDirectory + "Help.hlp";
    if (FileExists(helpFile)) form.openDocument_(helpFile);
  }

  static void b_AboutClick(Tform_MainForm& form) {
    AboutOptions options;
    options.openWithShell = form.openDocument_;
    // A fresh box every time, released when its modal loop ends, also by an error.
    const auto about = std::make_unique<Tform_About>(std::move(options));
    about->ShowModal();
  }

  // ---- General ----

  static void b_BrowseClick(Tform_MainForm& form) {
    const std::string current = form.e_ArchivePath->Text();
    const auto chosen = form.dialogs_->BrowseForFolder("Select a directory", DirectoryExists(current) ? current : "");
    if (chosen && !chosen->empty()) form.e_ArchivePath->SetText(*chosen);
  }

  static void b_ExportClick(Tform_MainForm& form) {
    if (const auto folder = form.dialogs_->BrowseForFolder(kTransferPrompt, GetSpecialFolder(kDocumentsFolder)))
      form.ExportSettings(*folder);
  }

  static void b_ImportClick(Tform_MainForm& form) {
    if (const auto folder = form.dialogs_->BrowseForFolder(kTransferPrompt, GetSpecialFolder(kDocumentsFolder)))
      form.ImportSettings(*folder);
  }

  // ---- Lists ----

  static void lb_ListsClick(Tform_MainForm& form) {
    if (const int selected = form.lb_Lists->ItemIndex(); selected < 0) {
      form.ResetList();
    } else {
      try {
        form.LoadList(form.lb_Lists->Item(selected));
      } catch (...) {
        // A list read only in part must never reach Edit or Save, which would store
        // the part over the whole. No list stays selected, so the pages hide, Edit
        // and Delete are disabled, and selecting the list again reads it anew.
        form.lb_Lists->SetItemIndex(-1);
        form.ResetList();
        form.UpdateControls();
        throw;
      }
    }
    form.UpdateControls();
  }

  static void b_AddListClick(Tform_MainForm& form) {
    const auto name = form.dialogs_->InputBox(kListNamePrompt, "");
    if (!name) return;
    if (const auto problem = store::ValidateListName(*name, form.lb_Lists->Items(), form.ListsDirectory)) {
      form.dialogs_->ShowMessage(*problem);
      return;
    }
    form.AddCheckedList(*name, "Add the list " + *name, [&form] { form.ApplyNewListTexts(); });
  }

  // The selected list's values, without its members; its passwords only when the
  // person asks for them, as the console tool's add-list --like --with-passwords.
  static void b_AddListLikeClick(Tform_MainForm& form) {
    const int selected = form.lb_Lists->ItemIndex();
    if (selected < 0) return;
    const std::string like = form.lb_Lists->Item(selected);
    const auto name = form.dialogs_->InputBox(FillIn(kListLikePrompt, {Quoted(like)}), "");
    if (!name) return;
    if (const auto problem = store::ValidateListName(*name, form.lb_Lists->Items(), form.ListsDirectory)) {
      form.dialogs_->ShowMessage(*problem);
      return;
    }
    store::MailingList list;
    store::StoredValues stored;
    store::ReadListLike(like, list, store::ReadPolicy::Lenient, true, stored);
    if (store::HoldsPasswords(list) && !form.dialogs_->Confirm(FillIn(kCopyPasswordsQuestion, {Quoted(like)})))
      store::DropPasswords(list, stored);
    form.AddCheckedList(*name, "Add the list " + *name + " like " + like,
                        [&] { form.ShowNewListLike(std::move(list), stored); });
  }

  // Also a double click on the list.
  static void b_EditListClick(Tform_MainForm& form) {
    if (form.lb_Lists->ItemIndex() < 0) return;
    form.ListEditMode = true;
    form.UpdateControls();
    store::SignalChange(store::SavePolicy::OnItsOwn);
  }

  static void b_DeleteListClick(Tform_MainForm& form) {
    const int selected = form.lb_Lists->ItemIndex();
    if (selected < 0) return;
    if (!form.dialogs_->Confirm(kDeleteListQuestion)) return;
    const std::string name = form.lb_Lists->Item(selected);
    store::HistoryEntry history = form.BeginHistory("Delete the list " + name);
    history.RecordKey(store::SettingsKeyPath());
    if (store::NamesOneListKey(name)) history.RecordKey(store::ListKeyPath(name));
    form.lb_Lists->DeleteItem(selected);
    form.lb_Lists->SetItemIndex(-1);
    store::SaveListNames(form.lb_Lists->Items(), store::SavePolicy::OnItsOwn);
    const store::KeyRemoval key = store::DeleteListKey(name);
    history.Commit();
    form.UpdateControls();
    store::SignalChange(store::SavePolicy::OnItsOwn);
    // The list is gone from "Lists" and from the window all the same.
    if (key == store::KeyRemoval::Stays)
      throw store::StoreError(store::ListKeyStays(name) + ". Please delete it by hand, with the Registry Editor.");
  }

  static void lb_ListsMouseEnter(Tform_MainForm& form) {
    form.lb_Lists->SetHint(CountHint("Number of lists: %d", form.lb_Lists->Count()));
  }

  // ---- Members ----

  static void b_AddClick(Tform_MainForm& form) {
    if (!AddEntry(*form.dialogs_, *form.lb_Members, "Add an address to the list")) return;
    form.UpdateControls();
    store::SignalChange(store::SavePolicy::OnItsOwn);
  }

  // Also a double click on the member box.
  static void b_EditClick(Tform_MainForm& form) {
    if (form.lb_Members->SelectedCount() == 0) return;
    EditEntries(*form.dialogs_, *form.lb_Members);
    form.UpdateControls();
    store::SignalChange(store::SavePolicy::OnItsOwn);
  }

  static void b_DeleteClick(Tform_MainForm& form) {
    if (!DeleteEntries(*form.dialogs_, *form.lb_Members, "Delete the selected members?")) return;
    form.UpdateControls();
    store::SignalChange(store::SavePolicy::OnItsOwn);
  }

  static void lb_MembersMouseEnter(Tform_MainForm& form) {
    form.lb_Members->SetHint(CountHint("Number of members: %d", form.lb_Members->Count()));
  }

  // Ctrl+F asks for a text in the find box and finds it from the caret on; F3 and
  // Shift+F3 find it again after and before the caret (F3 before any text asks for
  // one).
  static void lb_MembersFind(Tform_MainForm& form) {
    const auto text = form.dialogs_->InputBox(kFindMemberPrompt, form.memberSearch_);
    if (!text || TrimSpacesAndTabs(*text).empty()) return;
    form.memberSearch_ = *text;
    form.FindMember(SearchDirection::Forward, SearchStart::AtCaret);
  }

  static void lb_MembersFindNext(Tform_MainForm& form, bool forward) {
    if (form.memberSearch_.empty()) {
      lb_MembersFind(form);
      return;
    }
    form.FindMember(forward ? SearchDirection::Forward : SearchDirection::Backward, SearchStart::BesideCaret);
  }

  // ---- Banned addresses ----

  static void b_BannedAddClick(Tform_MainForm& form) {
    if (AddEntry(*form.dialogs_, *form.lb_Banned, "Add an address or server name to ban")) form.UpdateControls();
  }

  // Also a double click on the box.
  static void b_BannedEditClick(Tform_MainForm& form) {
    if (form.lb_Banned->SelectedCount() == 0) return;
    EditEntries(*form.dialogs_, *form.lb_Banned);
    form.UpdateControls();
  }

  static void b_BannedDeleteClick(Tform_MainForm& form) {
    if (DeleteEntries(*form.dialogs_, *form.lb_Banned, "Delete the selected addresses?")) form.UpdateControls();
  }

  static void lb_BannedMouseEnter(Tform_MainForm& form) {
    form.lb_Banned->SetHint(CountHint("Number of banned addresses: %d", form.lb_Banned->Count()));
  }

  // ---- The table of events ----

  // A row: what gives the handler the event of the control that a member of
  // MainControls holds, or of the form itself. The compiler checks that the control
  // has the event and that the handler takes what the event gives.
  struct EventRow {
    void (*connect)(Tform_MainForm& form);
  };

  template <auto event, auto handler>
  static void Give(Tform_MainForm& form, auto& target) {
    Tform_MainForm* window = &form;
    target.*event = [window](auto&&... given) {
      std::invoke(handler, *window, std::forward<decltype(given)>(given)...);
    };
  }

  template <auto control, auto event, auto handler>
  static constexpr EventRow On() {
    return {[](Tform_MainForm& form) { Give<event, handler>(form, *(static_cast<MainControls&>(form).*control)); }};
  }

  template <auto event, auto handler>
  static constexpr EventRow OnForm() {
    return {[](Tform_MainForm& form) { Give<event, handler>(form, static_cast<Form&>(form)); }};
  }

#define ON(control, event, handler) \
  On<&MainControls::control, &std::remove_pointer_t<decltype(MainControls::control)>::event, handler>()
#define ON_FORM(event, handler) OnForm<&Form::event, handler>()

  static void Connect(Tform_MainForm& form) {
    static constexpr EventRow kEvents[] = {
        ON_FORM(OnShow, FormShow),
        ON_FORM(OnCloseQuery, FormCloseQuery),

        ON(b_OK, OnClick, b_OKClick),
        ON(b_Cancel, OnClick, b_CancelClick),
        ON(b_Help, OnClick, b_HelpClick),
        ON(b_About, OnClick, b_AboutClick),

        ON(cb_Archive, OnClick, &Tform_MainForm::UpdateControls),
        ON(b_Browse, OnClick, b_BrowseClick),
        ON(b_Export, OnClick, b_ExportClick),
        ON(b_Import, OnClick, b_ImportClick),
        ON(cb_SMTPSecure, OnClick, &Tform_MainForm::UpdateControls),

        ON(lb_Lists, OnClick, lb_ListsClick),
        ON(lb_Lists, OnDblClick, b_EditListClick),
        ON(lb_Lists, OnMouseEnter, lb_ListsMouseEnter),
        ON(b_AddList, OnClick, b_AddListClick),
        ON(b_EditList, OnClick, b_EditListClick),
        ON(b_DeleteList, OnClick, b_DeleteListClick),
        ON(b_AddListLike, OnClick, b_AddListLikeClick),

        ON(lb_Members, OnClick, &Tform_MainForm::UpdateControls),
        ON(lb_Members, OnDblClick, b_EditClick),
        ON(lb_Members, OnMouseEnter, lb_MembersMouseEnter),
        ON(lb_Members, OnFind, lb_MembersFind),
        ON(lb_Members, OnFindNext, lb_MembersFindNext),
        ON(b_Add, OnClick, b_AddClick),
        ON(b_Edit, OnClick, b_EditClick),
        ON(b_Delete, OnClick, b_DeleteClick),

        ON(lb_Banned, OnClick, &Tform_MainForm::UpdateControls),
        ON(lb_Banned, OnDblClick, b_BannedEditClick),
        ON(lb_Banned, OnMouseEnter, lb_BannedMouseEnter),
        ON(b_BannedAdd, OnClick, b_BannedAddClick),
        ON(b_BannedEdit, OnClick, b_BannedEditClick),
        ON(b_BannedDelete, OnClick, b_BannedDeleteClick),
    };
    for (const EventRow& row : kEvents) row.connect(form);
  }

#undef ON
#undef ON_FORM
};

void Tform_MainForm::ConnectEvents() { Handlers::Connect(*this); }

}  // namespace tarq::ui
