// The main window's commands on its three list boxes (the mailing lists, the
// members of the shown list and the banned addresses), finding a member, and the
// shown list between the store and the list pages, whose member box draws the
// list's members.
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "address_pattern.h"
#include "ansi_case_folding.h"
#include "list_names.h"
#include "member_file.h"
#include "member_merge.h"
#include "member_text.h"
#include "text_rules.h"
#include "unit_Interface_Main.h"

namespace tarq::ui {
namespace {

using store::MailingList;

constexpr char kListNamePrompt[] = "Enter the list name";
constexpr char kFindMemberPrompt[] =
    "Find a member by a part of the address, or by a pattern of the whole address (* stands for any characters, ? "
    "for one). F3 finds the next one, Shift+F3 the one before.";
constexpr char kNoMemberFound[] = "No member matches %s.";
constexpr char kFindWentPastTheLast[] = "The search went past the last member and on from the first.";
constexpr char kFindWentPastTheFirst[] = "The search went past the first member and on from the last.";
constexpr char kListLikePrompt[] = "Enter the name of the new list, made like %s";
constexpr char kCopyPasswordsQuestion[] = "Copy the POP password of %s to the new list too?";
constexpr char kDeleteListQuestion[] = "Delete the selected list?";
constexpr char kEditAddressPrompt[] = "Edit this address";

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
    edits_.Edited(members_[index], item);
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

std::string CountHint(const char* format, int count) { return FillIn(format, {std::to_string(count)}); }

// A member file that its reading stopped short of its end, as the window refuses it.
store::StoreError MemberFileNotWhole(const std::string& membersFile, const store::MemberTextStop& stop,
                                     std::string_view outcome) {
  return store::StoreError(
      store::MemberTextStopMessage(store::MemberFileSubject(store::FullPath(membersFile)), stop, outcome) + ".");
}

}  // namespace

// ---- The shown list ----

void Tform_MainForm::BindMemberBox() {
  memberItems_ = std::make_unique<MemberItems>(list_.members, memberEdits_);
  lb_Members->ShowItemsOf(*memberItems_);
}

void Tform_MainForm::TakeListFromControls() {
  TakeRecord(list_);
  list_.membersFile = MembersFile;
}

void Tform_MainForm::ShowListFields(const store::StoredValues& stored) {
  ShowRecord(list_, stored);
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

void Tform_MainForm::ShowNewListLike(MailingList like, const store::StoredValues& stored) {
  list_ = std::move(like);
  ForgetReadMembers({});
  ShowListFields(stored);
  ShowMembers();
}

void Tform_MainForm::LoadList(const std::string& name) {
  // A value the key lacks leaves what its control holds.
  TakeListFromControls();
  store::StoredValues stored;
  try {
    const store::MembersRead read =
        store::ReadList(name, list_, store::ReadPolicy::Lenient, store::MembersReading::Read, &stored).members;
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
    replaced = store::SaveList(name, list_, ListsDirectory, store::SavePolicy::OnItsOwn, &decide, &membersStamp_,
                               history ? &backup : nullptr, listGiven_.UntouchedValues(), &written);
  } catch (...) {
    MembersFile = list_.membersFile;
    throw;
  }
  MembersFile = list_.membersFile;
  if (!replaced) return {};
  if (history) history->Replaced(list_.membersFile, *replaced, merge ? merge->change : store::ChangeOfEdits(memberEdits_));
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
  AddCheckedList(*name, "Add the list " + *name, [this] { ApplyNewListTexts(); });
}

// The selected list's values, without its members; its passwords only when the
// person asks for them, as the console tool's add-list --like --with-passwords.
void Tform_MainForm::b_AddListLikeClick() {
  const int selected = lb_Lists->ItemIndex();
  if (selected < 0) return;
  const std::string like = lb_Lists->Item(selected);
  const auto name = dialogs_->InputBox(FillIn(kListLikePrompt, {Quoted(like)}), "");
  if (!name) return;
  if (const auto problem = store::ValidateListName(*name, lb_Lists->Items(), ListsDirectory)) {
    dialogs_->ShowMessage(*problem);
    return;
  }
  MailingList list;
  store::StoredValues stored;
  store::ReadListLike(like, list, store::ReadPolicy::Lenient, true, stored);
  if (store::HoldsPasswords(list) && !dialogs_->Confirm(FillIn(kCopyPasswordsQuestion, {Quoted(like)})))
    store::DropPasswords(list, stored);
  AddCheckedList(*name, "Add the list " + *name + " like " + like,
                 [&] { ShowNewListLike(std::move(list), stored); });
}

void Tform_MainForm::AddCheckedList(const std::string& name, std::string what, const std::function<void()>& fill) {
  store::HistoryEntry history = BeginHistory(std::move(what));
  history.RecordKey(store::SettingsKeyPath());
  lb_Lists->AddItem(name);
  ResetList();
  fill();
  store::SaveListNames(lb_Lists->Items(), store::SavePolicy::OnItsOwn);
  lb_Lists->SetItemIndex(lb_Lists->Count() - 1);
  // A new list's member file is new: nobody else can have changed it.
  SaveList(name, &history);
  history.Commit();
  ListEditMode = true;
  UpdateControls();
  store::SignalChange(store::SavePolicy::OnItsOwn);
}

void Tform_MainForm::b_EditListClick() {
  if (lb_Lists->ItemIndex() < 0) return;
  ListEditMode = true;
  UpdateControls();
  store::SignalChange(store::SavePolicy::OnItsOwn);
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
  store::SaveListNames(lb_Lists->Items(), store::SavePolicy::OnItsOwn);
  store::DeleteListKey(name);
  history.Commit();
  UpdateControls();
  store::SignalChange(store::SavePolicy::OnItsOwn);
}

// ---- Members and banned entries ----

namespace {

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

}  // namespace

void Tform_MainForm::b_AddClick() {
  if (!AddEntry(*dialogs_, *lb_Members, "Add an address to the list")) return;
  UpdateMemberButtons();
  store::SignalChange(store::SavePolicy::OnItsOwn);
}

void Tform_MainForm::b_EditClick() {
  if (lb_Members->SelectedCount() == 0) return;
  EditEntries(*dialogs_, *lb_Members);
  UpdateMemberButtons();
  store::SignalChange(store::SavePolicy::OnItsOwn);
}

void Tform_MainForm::lb_MembersDblClick() { b_EditClick(); }

void Tform_MainForm::b_DeleteClick() {
  if (lb_Members->SelectedCount() == 0) return;
  if (!dialogs_->Confirm("Delete the selected members?")) return;
  lb_Members->DeleteSelected();
  UpdateMemberButtons();
  store::SignalChange(store::SavePolicy::OnItsOwn);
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

// ---- Finding a member ----

void Tform_MainForm::lb_MembersFind() {
  const auto text = dialogs_->InputBox(kFindMemberPrompt, memberSearch_);
  if (!text || TrimSpacesAndTabs(*text).empty()) return;
  memberSearch_ = *text;
  FindMember(SearchDirection::Forward, SearchStart::AtCaret);
}

void Tform_MainForm::lb_MembersFindNext(bool forward) {
  if (memberSearch_.empty()) {
    lb_MembersFind();
    return;
  }
  FindMember(forward ? SearchDirection::Forward : SearchDirection::Backward, SearchStart::BesideCaret);
}

void Tform_MainForm::FindMember(SearchDirection direction, SearchStart start) {
  const AddressPattern pattern(memberSearch_, AnsiCaseFolding(), AddressPattern::PlainText::AnywhereInAddress);
  const int caret = lb_Members->CaretIndex();
  const auto found = FindEntry(*memberItems_, caret >= 0 ? std::optional<std::size_t>(caret) : std::nullopt,
                               direction, start, [&](std::string_view entry) { return pattern.Matches(entry); });
  if (!found) {
    dialogs_->ShowMessage(FillIn(kNoMemberFound, {Quoted(memberSearch_)}));
    return;
  }
  lb_Members->SelectByKeyboard(static_cast<int>(found->index));
  if (found->wrapped)
    dialogs_->ShowMessage(direction == SearchDirection::Forward ? kFindWentPastTheLast : kFindWentPastTheFirst);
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
