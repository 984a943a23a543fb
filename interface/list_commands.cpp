// The main window's commands on its three list boxes (the mailing lists, the
// members of the shown list and the banned addresses), and the binding of the list
// pages to the MailingList of the shown list.
#include <array>
#include <optional>

#include "list_names.h"
#include "member_file.h"
#include "member_merge.h"

#include "layout_rules.h"
#include "text_rules.h"
#include "unit_Interface_Main.h"
#include "value_rows.h"
#include "windows_text.h"

namespace tarq::ui {
namespace {

using store::MailingList;

constexpr char kListNamePrompt[] = "Enter the list name";
constexpr char kDeleteListQuestion[] = "Delete the selected list?";
constexpr char kEditAddressPrompt[] = "Edit this address";

// The list fields and the controls that show them; the members are the member
// box's, and the member file's path is MembersFile.
struct ListTextBinding {
  LabelledEdit* Tform_MainForm::*control;
  std::string MailingList::*field;
  bool hidden = false;  // a password: a message never shows it
};

constexpr std::array kListTextBindings{
    ListTextBinding{&Tform_MainForm::e_From, &MailingList::from},
    ListTextBinding{&Tform_MainForm::e_POPHost, &MailingList::popHost},
    ListTextBinding{&Tform_MainForm::e_POPPort, &MailingList::popPort},
    ListTextBinding{&Tform_MainForm::e_POPID, &MailingList::popId},
    ListTextBinding{&Tform_MainForm::e_POPPassword, &MailingList::popPassword, true},
    ListTextBinding{&Tform_MainForm::e_JoinSubject, &MailingList::joinSubject},
    ListTextBinding{&Tform_MainForm::e_JoinMessage, &MailingList::joinMessage},
    ListTextBinding{&Tform_MainForm::e_UnjoinSub, &MailingList::unjoinSubject},
    ListTextBinding{&Tform_MainForm::e_UnjoinMes, &MailingList::unjoinMessage},
    ListTextBinding{&Tform_MainForm::e_ReplyTo, &MailingList::messageSingleReply},
};

struct ListCheckBinding {
  CheckBox* Tform_MainForm::*control;
  bool MailingList::*field;
};

constexpr std::array kListCheckBindings{
    ListCheckBinding{&Tform_MainForm::cb_Auto, &MailingList::autoregister},
    ListCheckBinding{&Tform_MainForm::cb_ReplyToList, &MailingList::replyToList},
    ListCheckBinding{&Tform_MainForm::cb_MD5, &MailingList::popMd5},
    ListCheckBinding{&Tform_MainForm::cb_ReplyDown, &MailingList::replyTextDown},
};

struct ListLinesBinding {
  Memo* Tform_MainForm::*control;
  std::vector<std::string> MailingList::*field;
  Label* Tform_MainForm::*label;  // names the field
};

constexpr std::array kListLinesBindings{
    ListLinesBinding{&Tform_MainForm::m_RegInfo, &MailingList::registrationInfo, &Tform_MainForm::l_RegInfo},
    ListLinesBinding{&Tform_MainForm::m_Signature, &MailingList::signature, &Tform_MainForm::l_Signature},
};

// The member box draws the members straight from the shown list's record, and notes
// every change made through it: at Save they are what the person changed, to be
// merged into what the service wrote to the member file meanwhile.
class MemberItems : public ListItems {
 public:
  MemberItems(store::MemberList& members, store::MemberEdits& edits) : members_(members), edits_(edits) {}
  std::size_t Count() const override { return members_.size(); }
  std::string_view At(std::size_t index) const override { return members_[index]; }
  void Assign(std::vector<std::string> items) override {
    for (std::size_t i = 0; i < members_.size(); ++i) edits_.Removed(members_[i]);
    members_.Clear();
    for (const std::string& item : items) Append(item);
  }
  void Append(std::string_view item) override {
    edits_.Added(item);
    members_.Append(item);
  }
  void Replace(std::size_t index, std::string_view item) override {
    edits_.Removed(members_[index]);
    edits_.Added(item);
    members_.Replace(index, item);
  }
  void Erase(const std::vector<std::size_t>& indices) override {
    for (const std::size_t index : indices)
      if (index < members_.size()) edits_.Removed(members_[index]);
    members_.Erase(indices);
  }

 private:
  store::MemberList& members_;
  store::MemberEdits& edits_;
};

// Blanks and control characters only, or nothing at all.
bool IsBlank(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) > ' ') return false;
  return true;
}

std::string CountHint(const char* format, int count) { return FillIn(format, {std::to_string(count)}); }

// A member file that its reading stopped short of its end, as the window refuses it.
store::StoreError MemberFileNotWhole(const std::string& membersFile, const store::MemberTextStop& stop,
                                     std::string_view outcome) {
  return store::StoreError(
      store::MemberTextStopMessage("The member file \"" + store::FullPath(membersFile) + "\"", stop, outcome) + ".");
}

// The name of the list value that stores the field.
template <typename FieldType>
std::string ListValueName(FieldType MailingList::*field) {
  const auto* row = store::RowOfField(store::ListRowsBeforeMembers(), field);
  if (!row) row = store::RowOfField(store::ListRowsAfterMembers(), field);
  return row->name;
}

}  // namespace

// ---- The shown list ----

void Tform_MainForm::BindListFields() {
  memberItems_ = std::make_unique<MemberItems>(list_.members, memberEdits_);
  lb_Members->ShowItemsOf(*memberItems_);
}

void Tform_MainForm::TakeListFromControls() {
  for (const ListTextBinding& binding : kListTextBindings) list_.*binding.field = (this->*binding.control)->Text();
  for (const ListCheckBinding& binding : kListCheckBindings)
    list_.*binding.field = (this->*binding.control)->Checked();
  // A changed memo's lines as it displays them: a line wider than the memo is
  // several. One that nobody changed keeps the entries it was given.
  for (const ListLinesBinding& binding : kListLinesBindings) {
    const Memo& memo = *(this->*binding.control);
    if (!listGiven_.Untouched(memo)) list_.*binding.field = memo.Lines();
  }
  list_.membersFile = MembersFile;
}

// The fields in the order of the pages: the text ones, then the two memos.
// What nobody changed is stored as it was: nothing of it is converted.
std::optional<FieldProblem> Tform_MainForm::UnmappableListText(unsigned codePage) const {
  for (const ListTextBinding& binding : kListTextBindings) {
    LabelledEdit& edit = *(this->*binding.control);
    if (listGiven_.Untouched(edit)) continue;
    if (auto refusal = UnmappableTextRefusal(FieldSubject(edit.FieldName()), edit.WideText(), codePage,
                                             binding.hidden ? ShownText::Hidden : ShownText::AsTyped))
      return FieldProblem{&edit, std::move(*refusal)};
  }
  for (const ListLinesBinding& binding : kListLinesBindings) {
    Memo& memo = *(this->*binding.control);
    if (listGiven_.Untouched(memo)) continue;
    const std::string name = WithoutMnemonic((this->*binding.label)->Text());
    if (auto refusal = UnmappableTextRefusal(FieldSubject(name), memo.WideText(), codePage))
      return FieldProblem{&memo, std::move(*refusal)};
  }
  return std::nullopt;
}

std::optional<FieldProblem> Tform_MainForm::ListNumberProblem() const {
  for (const ListTextBinding& binding : kListTextBindings) {
    const auto* row = store::RowOfField(store::ListRowsBeforeMembers(), binding.field);
    if (!row) row = store::RowOfField(store::ListRowsAfterMembers(), binding.field);
    if (!row) continue;
    LabelledEdit& edit = *(this->*binding.control);
    if (auto problem = store::TypedValueProblem(*row, FieldSubject(edit.FieldName()), edit.Text()))
      return FieldProblem{&edit, std::move(*problem)};
  }
  return std::nullopt;
}

// A memo is stored as the comma text of its displayed lines, which may take more
// bytes than its text.
std::optional<FieldProblem> Tform_MainForm::TooLongListValue() {
  TakeListFromControls();
  const store::StoredValues unchanged = listGiven_.UntouchedValues();
  std::optional<store::TooLongValue<MailingList>> tooLong =
      store::FirstTooLongValue(store::ListRowsBeforeMembers(), list_, unchanged);
  if (!tooLong) tooLong = store::FirstTooLongValue(store::ListRowsAfterMembers(), list_, unchanged);
  if (!tooLong) return std::nullopt;
  using Field = store::ValueRow<MailingList>::Field;
  const Field& field = tooLong->row->field;
  for (const ListTextBinding& binding : kListTextBindings) {
    LabelledEdit& edit = *(this->*binding.control);
    if (field == Field{binding.field})
      return FieldProblem{&edit, store::TooLongValueMessage(FieldSubject(edit.FieldName()), tooLong->bytes)};
  }
  for (const ListLinesBinding& binding : kListLinesBindings) {
    const std::string name = WithoutMnemonic((this->*binding.label)->Text());
    if (field == Field{binding.field})
      return FieldProblem{this->*binding.control, store::TooLongValueMessage(FieldSubject(name), tooLong->bytes)};
  }
  return std::nullopt;
}

void Tform_MainForm::ShowListFields(const store::StoredValues& stored) {
  for (const ListTextBinding& binding : kListTextBindings) {
    LabelledEdit& edit = *(this->*binding.control);
    if (binding.hidden) {
      ShowStoredPassword(edit, list_.*binding.field);
      listGiven_.Give(edit, ListValueName(binding.field), stored);
    } else {
      edit.SetText(list_.*binding.field);
    }
  }
  for (const ListCheckBinding& binding : kListCheckBindings)
    (this->*binding.control)->SetChecked(list_.*binding.field);
  for (const ListLinesBinding& binding : kListLinesBindings) {
    Memo& memo = *(this->*binding.control);
    memo.SetLines(list_.*binding.field);
    listGiven_.Give(memo, ListValueName(binding.field), stored);
  }
  MembersFile = list_.membersFile;
}

void Tform_MainForm::ShowMembers() { lb_Members->ItemsReplaced(); }

void Tform_MainForm::ResetList() {
  store::ResetList(list_);
  ForgetReadMembers({});
  ShowListFields();
  ShowMembers();
}

void Tform_MainForm::ForgetReadMembers(const store::MemberFileStamp& stamp) {
  membersStamp_ = stamp;
  memberEdits_.Clear();
}

void Tform_MainForm::ApplyNewListTexts() {
  TakeListFromControls();
  store::ApplyNewListTexts(list_);
  ShowListFields();
}

void Tform_MainForm::LoadList(const std::string& name) {
  // A value the key lacks leaves what its control holds.
  TakeListFromControls();
  store::StoredValues stored;
  try {
    const store::MembersRead read = store::LoadList(name, list_, &stored);
    // A member file not read whole would show as a list it is not (the part before a
    // NUL byte, or nothing of a UTF-16 text), and a save would store that over it.
    if (read.stop) throw MemberFileNotWhole(list_.membersFile, read.stop, "The list was not opened");
    ForgetReadMembers(read.stamp);
  } catch (...) {
    ShowListFields(stored);
    ShowMembers();
    throw;
  }
  ShowListFields(stored);
  ShowMembers();
}

std::string Tform_MainForm::SaveList(const std::string& name, store::HistoryEntry* history) {
  TakeListFromControls();
  // The member file is named first, so that the history records it.
  if (list_.membersFile.empty()) list_.membersFile = store::NewMembersFileName(ListsDirectory, name);
  std::string backup;
  if (history) {
    history->RecordKey(store::ListKeyPath(name));
    backup = history->BackupPathFor(list_.membersFile);
  }
  // The member file as it is at the save: when another program (the service, taking
  // joins and leaves by mail) changed it since it was read, the person's own changes
  // are merged into it instead of the member box being written over it.
  std::optional<store::MemberMerge> merge;
  const store::MembersDecision decide = [&](store::MembersFileContent& now) -> const store::MemberList* {
    if (now.stop) throw MemberFileNotWhole(list_.membersFile, now.stop, "The member file was not written");
    if (now.stamp == membersStamp_) {
      merge.reset();
      return &list_.members;
    }
    merge = store::MergeMembers(list_.members, memberEdits_, now.members);
    // Without an edit of the person's, the file is left as the service wrote it.
    return memberEdits_.Empty() ? nullptr : &merge->members;
  };
  // The member file is named before it is written, so a failed write has named it.
  // The password and the memos that nobody changed go back as they are stored.
  std::optional<store::MembersReplaced> replaced;
  store::StoredValues written;
  try {
    replaced = store::SaveList(name, list_, ListsDirectory, &decide, &membersStamp_, history ? &backup : nullptr,
                               listGiven_.UntouchedValues(), &written);
  } catch (...) {
    MembersFile = list_.membersFile;
    throw;
  }
  MembersFile = list_.membersFile;
  if (!replaced) return {};
  if (history && !replaced->backedUp) history->NoBackupTaken(list_.membersFile, replaced->written);
  listGiven_.Saved(written);
  ForgetReadMembers(replaced->stamp);
  if (!merge) return {};
  list_.members = std::move(merge->members);
  ShowMembers();
  return store::MergeReport(*merge);
}

// ---- Lists ----

void Tform_MainForm::lb_ListsClick() {
  ResetList();
  if (const int selected = lb_Lists->ItemIndex(); selected >= 0) {
    try {
      LoadList(lb_Lists->Item(selected));
    } catch (...) {
      // A list read only in part must never reach Edit or Save, which would store
      // the part over the whole. No list stays selected, so the pages hide, Edit
      // and Delete are disabled, and selecting the list again reads it anew.
      lb_Lists->SetItemIndex(-1);
      ResetList();
      UpdateControls();
      throw;
    }
  }
  UpdateControls();
}

void Tform_MainForm::lb_ListsDblClick() { b_EditListClick(); }

void Tform_MainForm::b_AddListClick() {
  const auto name = dialogs_->InputBox(kListNamePrompt, "");
  if (!name) return;
  if (const auto problem = store::ValidateListName(*name, lb_Lists->Items(), ListsDirectory)) {
    dialogs_->ShowMessage(*problem);
    return;
  }
  store::HistoryEntry history = BeginHistory("Add the list " + *name);
  history.RecordKey(store::SettingsKeyPath());
  lb_Lists->AddItem(*name);
  ResetList();
  ApplyNewListTexts();
  store::SaveListNames(lb_Lists->Items());
  lb_Lists->SetItemIndex(lb_Lists->Count() - 1);
  // A new list's member file is new: nobody else can have changed it.
  SaveList(*name, &history);
  history.Commit();
  ListEditMode = true;
  UpdateControls();
  store::SignalChange();
}

void Tform_MainForm::b_EditListClick() {
  if (lb_Lists->ItemIndex() < 0) return;
  ListEditMode = true;
  UpdateControls();
  store::SignalChange();
}

void Tform_MainForm::b_DeleteListClick() {
  const int selected = lb_Lists->ItemIndex();
  if (selected < 0) return;
  if (!dialogs_->Confirm(kDeleteListQuestion)) return;
  const std::string name = lb_Lists->Item(selected);
  store::HistoryEntry history = BeginHistory("Delete the list " + name);
  history.RecordKey(store::SettingsKeyPath());
  if (store::NamesOneListKey(name)) history.RecordKey(store::ListKeyPath(name));
  lb_Lists->DeleteItem(selected);
  lb_Lists->SetItemIndex(-1);
  store::SaveListNames(lb_Lists->Items());
  store::DeleteListKey(name);
  history.Commit();
  UpdateControls();
  store::SignalChange();
}

// ---- Members and banned entries ----

namespace {

// Appends the text as typed, blanks around it kept; true when something was added.
bool AddEntry(Dialogs& dialogs, ListBox& box, std::string_view prompt) {
  const auto text = dialogs.InputBox(prompt, "");
  if (!text || IsBlank(*text)) return false;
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

}  // namespace

void Tform_MainForm::b_AddClick() {
  if (!AddEntry(*dialogs_, *lb_Members, "Add an address to the list")) return;
  UpdateMemberButtons();
  store::SignalChange();
}

void Tform_MainForm::b_EditClick() {
  if (lb_Members->SelectedCount() == 0) return;
  EditEntries(*dialogs_, *lb_Members);
  UpdateMemberButtons();
  store::SignalChange();
}

void Tform_MainForm::lb_MembersDblClick() { b_EditClick(); }

void Tform_MainForm::b_DeleteClick() {
  if (lb_Members->SelectedCount() == 0) return;
  if (!dialogs_->Confirm("Delete the selected members?")) return;
  lb_Members->DeleteSelected();
  UpdateMemberButtons();
  store::SignalChange();
}

void Tform_MainForm::b_BannedAddClick() {
  if (!AddEntry(*dialogs_, *lb_Banned, "Add an address or server name to ban")) return;
  UpdateBannedButtons();
}

void Tform_MainForm::b_BannedEditClick() {
  if (lb_Banned->SelectedCount() == 0) return;
  EditEntries(*dialogs_, *lb_Banned);
  UpdateBannedButtons();
}

void Tform_MainForm::lb_BannedDblClick() { b_BannedEditClick(); }

void Tform_MainForm::b_BannedDeleteClick() {
  if (lb_Banned->SelectedCount() == 0) return;
  if (!dialogs_->Confirm("Delete the selected addresses?")) return;
  lb_Banned->DeleteSelected();
  UpdateBannedButtons();
}

// ---- Count hints ----

void Tform_MainForm::lb_ListsMouseEnter() { lb_Lists->SetHint(CountHint("Number of lists: %d", lb_Lists->Count())); }

void Tform_MainForm::lb_MembersMouseEnter() {
  lb_Members->SetHint(CountHint("Number of members: %d", lb_Members->Count()));
}

void Tform_MainForm::lb_BannedMouseEnter() {
  lb_Banned->SetHint(CountHint("Number of banned addresses: %d", lb_Banned->Count()));
}

}  // namespace tarq::ui
