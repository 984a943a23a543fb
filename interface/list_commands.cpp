// The shown list of the main window between the store and the list pages, whose
// member box draws the list's members, and finding a member in that box.
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "common/address_pattern.h"
#include "common/ansi_case_folding.h"
#include "common/text_rules.h"
#include "interface/unit_Interface_Main.h"
#include "store/member_file.h"
#include "store/member_merge.h"
#include "store/member_text.h"

namespace tarq::ui {
namespace {

using store::MailingList;

constexpr char kNoMemberFound[] = "No member matches %s.";
constexpr char kFindWentPastTheLast[] = "The search went past the last member and on from the first.";
constexpr char kFindWentPastTheFirst[] = "The search went past the first member and on from the last.";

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

void Tform_MainForm::LoadList(const std::string& name) {
  // Read over a reset record, so that a value the key lacks shows its default; the
  // fields and the member box are shown once, from what was read.
  store::ResetList(list_);
  ForgetReadMembers({});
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
    replaced = store::SaveList(name, list_, ListsDirectory, store::SavePolicy::OnItsOwn,
                               {.decide = &decide,
                                .unchangedSince = &membersStamp_,
                                .backupPath = history ? &backup : nullptr,
                                .unchanged = listGiven_.UntouchedValues(),
                                .written = &written});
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

// ---- Finding a member ----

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

}  // namespace tarq::ui
