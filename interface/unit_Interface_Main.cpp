#include "unit_Interface_Main.h"

#include <shellapi.h>

#include <array>
#include <stdexcept>

#include "file_system.h"
#include "interface_window.h"
#include "layout.h"
#include "main_layout.h"
#include "records.h"
#include "unit_Common.h"
#include "unit_Interface_About.h"
#include "unit_Interface_History.h"

namespace tarq::ui {

Tform_MainForm* form_MainForm = nullptr;

namespace {

// The system menu's command, below the system's own (0xF000 and up), its low four
// bits clear as the system's are.
constexpr UINT kHistoryCommand = 0x0010;
constexpr char kHistoryWhileEditing[] =
    "Save or discard the list you are editing first: restoring a change shows the whole configuration anew.";

using store::GlobalSettings;

FormArgs MainFormArgs() {
  FormArgs args;
  args.name = "form_MainForm";
  args.caption = kInterfaceTitle;
  args.clientWidth = kMainClientWidth;
  args.clientHeight = kMainClientHeight;
  args.border = FormBorder::ToolWindow;
  // The installer ends a running window by its title and this class.
  args.windowClass = kInterfaceWindowClass;
  // "Configuration history..." lives there, leaving the pages as they are.
  args.systemMenu = true;
  return args;
}

void OpenWithShell(const std::string& path) {
  ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

Tform_MainForm::Tform_MainForm(MainFormOptions options)
    : Form(MainFormArgs()),
      dialogs_(options.dialogs),
      openDocument_(options.openDocument ? std::move(options.openDocument) : OpenWithShell),
      applicationDirectoryOption_(std::move(options.applicationDirectory)) {
  if (!dialogs_) {
    ownDialogs_ = std::make_unique<Win32Dialogs>([this] { return Handle(); });
    dialogs_ = ownDialogs_.get();
  }
  BuildLayout<MainControls>(*this, *this, MainWindowLayout());
  BindMemberBox();
  WireEvents();
  FormCreate();
}

Tform_MainForm::~Tform_MainForm() {
  if (form_MainForm == this) form_MainForm = nullptr;
  // The windows go while this object's handlers can still take their messages.
  DestroyHandle();
}

void Tform_MainForm::WireEvents() {
  OnShow = [this] { FormShow(); };
  OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
  b_OK->OnClick = [this] { b_OKClick(); };
  b_Cancel->OnClick = [this] { b_CancelClick(); };
  b_Help->OnClick = [this] { b_HelpClick(); };
  b_Browse->OnClick = [this] { b_BrowseClick(); };
  cb_Archive->OnClick = [this] { cb_ArchiveClick(); };
  cb_SMTPSecure->OnClick = [this] { cb_SMTPSecureClick(); };
  lb_Lists->OnClick = [this] { lb_ListsClick(); };
  lb_Members->OnClick = [this] { lb_MembersClick(); };
  lb_Banned->OnClick = [this] { lb_BannedClick(); };
  b_Export->OnClick = [this] { b_ExportClick(); };
  b_Import->OnClick = [this] { b_ImportClick(); };
  b_About->OnClick = [this] { b_AboutClick(); };
  lb_Lists->OnDblClick = [this] { lb_ListsDblClick(); };
  b_AddList->OnClick = [this] { b_AddListClick(); };
  b_EditList->OnClick = [this] { b_EditListClick(); };
  b_DeleteList->OnClick = [this] { b_DeleteListClick(); };
  b_AddListLike->OnClick = [this] { b_AddListLikeClick(); };
  b_Add->OnClick = [this] { b_AddClick(); };
  b_Edit->OnClick = [this] { b_EditClick(); };
  b_Delete->OnClick = [this] { b_DeleteClick(); };
  lb_Members->OnDblClick = [this] { lb_MembersDblClick(); };
  b_BannedAdd->OnClick = [this] { b_BannedAddClick(); };
  b_BannedEdit->OnClick = [this] { b_BannedEditClick(); };
  b_BannedDelete->OnClick = [this] { b_BannedDeleteClick(); };
  lb_Banned->OnDblClick = [this] { lb_BannedDblClick(); };
  lb_Lists->OnMouseEnter = [this] { lb_ListsMouseEnter(); };
  lb_Members->OnMouseEnter = [this] { lb_MembersMouseEnter(); };
  lb_Banned->OnMouseEnter = [this] { lb_BannedMouseEnter(); };
  lb_Members->OnFind = [this] { lb_MembersFind(); };
  lb_Members->OnFindNext = [this](bool forward) { lb_MembersFindNext(forward); };
}

// ---- Life cycle ----

void Tform_MainForm::FormCreate() {
  SetText(kInterfaceTitle);
  FirstShow = true;
  CloseAllowed = false;
  ListEditMode = false;
  ApplicationDirectory =
      AddTrailingBackslash(applicationDirectoryOption_ ? *applicationDirectoryOption_ : GetApplicationPath());
  // Without its own folder the window would read and write member files wherever it
  // was started from.
  if (ApplicationDirectory.empty()) throw std::runtime_error(kNoApplicationDirectory);
  ArchiveDirectory = ApplicationDirectory + "Archive\\";
  ListsDirectory = ApplicationDirectory + "Lists\\";
  HistoryDirectory = store::HistoryDirectory(ApplicationDirectory);
  // Not being able to create them is no reason not to start (a history that cannot
  // be written refuses the changes it would record, with its reason).
  if (!DirectoryExists(ArchiveDirectory)) ForceDirectories(ArchiveDirectory);
  if (!DirectoryExists(ListsDirectory)) ForceDirectories(ListsDirectory);
  if (!DirectoryExists(HistoryDirectory)) ForceDirectories(HistoryDirectory);
  if (const HMENU menu = GetSystemMenu(Handle(), FALSE)) {
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, kHistoryCommand, "Configuration &history...");
  }
}

void Tform_MainForm::FormShow() {
  if (!FirstShow) return;
  FirstShow = false;
  pc_Main->SelectPage(0);
  try {
    LoadSettings();
  } catch (...) {
    // What was loaded before the error is in the controls: their states must
    // follow it before the error is reported.
    UpdateControls();
    throw;
  }
  UpdateControls();
  TellOfCutOffChanges();
}

void Tform_MainForm::TellOfCutOffChanges() {
  const std::vector<store::HistoryListing> cutOff = store::UnsettledCutOffs(HistoryDirectory);
  if (cutOff.empty()) return;
  const std::vector<store::HistoryListing> entries = store::ListHistory(HistoryDirectory);
  // Only the last change is restored from here: over later ones, the person looks
  // at what a restore would change in the history first.
  if (cutOff.size() == 1 && entries.front().name == cutOff.front().name) {
    if (!RestoreWithConfirmation(HistoryDirectory, ListsDirectory, cutOff.front().name, *dialogs_,
                                 CutOffDescription(cutOff.front())))
      return;
    ResetSettings();
    LoadSettings();
    UpdateControls();
    return;
  }
  std::string message;
  for (const store::HistoryListing& entry : cutOff) message += CutOffDescription(entry) + "\n\n";
  message += "Changes were made since, so the window does not restore it by itself. The configuration history "
             "(Alt+Space, \"Configuration history...\") shows what restoring it would change, and restores it.";
  dialogs_->ShowMessage(message);
}

void Tform_MainForm::FormCloseQuery(bool& canClose) { canClose = CloseAllowed; }

LRESULT Tform_MainForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == kHistoryCommand) {
    ConfigurationHistory();
    return 0;
  }
  return Form::HandleMessage(message, wParam, lParam);
}

store::HistoryEntry Tform_MainForm::BeginHistory(std::string what) {
  return store::HistoryEntry(HistoryDirectory, std::move(what), kInterfaceProgramName);
}

void Tform_MainForm::ConfigurationHistory() {
  // A restore reloads the window: an unsaved list would be lost without a word.
  if (ListEditMode) {
    dialogs_->ShowMessage(kHistoryWhileEditing);
    return;
  }
  Tform_History history(HistoryDirectory, ListsDirectory, *dialogs_);
  history.ShowModal();
  if (!history.Restored) return;
  ResetSettings();
  LoadSettings();
  UpdateControls();
}

// ---- Commands ----

void Tform_MainForm::b_OKClick() {
  if (ListEditMode) {
    Save();
    return;
  }
  // Nothing is checked, repaired or created before every typed text can be stored
  // as meant.
  auto unstorable = UnmappableSettingsText();
  if (!unstorable) unstorable = NumberProblem<GlobalSettings>();
  if (unstorable) {
    ShowFieldProblem(*unstorable);
    return;
  }
  GlobalSettings settings = SettingsFromControls();
  const auto problem = store::ValidateSettings(settings);
  // The checks replace numbers that are not numbers by their defaults, also when
  // a later check fails.
  for (const auto& row : store::SettingsRows())
    if (row.atOk == store::AtOk::RepairedToDefault)
      ControlShowing(row.field).SetText(settings.*std::get<std::string GlobalSettings::*>(row.field));
  if (problem) {
    ShowFieldProblem({&ControlShowing(problem->row->field), problem->message});
    return;
  }
  if (const auto tooLong = TooLongValue(settings, settingsGiven_.UntouchedValues())) {
    ShowFieldProblem(*tooLong);
    return;
  }
  store::HistoryEntry history = BeginHistory("Save the settings");
  history.RecordKey(store::SettingsKeyPath());
  // A password nobody changed goes back as it is stored.
  store::SaveSettings(settings, store::SavePolicy::OnItsOwn, settingsGiven_.UntouchedValues());
  history.Commit();
  CloseAllowed = true;
  Close();
}

void Tform_MainForm::b_CancelClick() {
  if (ListEditMode) {
    Discard();
    return;
  }
  CloseAllowed = true;
  Close();
}

void Tform_MainForm::b_HelpClick() {
  const std::string helpFile = ApplicationDirectory + "Help.hlp";
  if (FileExists(helpFile)) openDocument_(helpFile);
}

void Tform_MainForm::b_AboutClick() {
  AboutOptions options;
  options.openWithShell = openDocument_;
  // A fresh box every time, released when its modal loop ends, also by an error.
  const auto about = std::make_unique<Tform_About>(std::move(options));
  about->ShowModal();
}

void Tform_MainForm::b_BrowseClick() {
  const std::string current = e_ArchivePath->Text();
  const auto chosen = dialogs_->BrowseForFolder("Select a directory", DirectoryExists(current) ? current : "");
  if (chosen && !chosen->empty()) e_ArchivePath->SetText(*chosen);
}

void Tform_MainForm::cb_ArchiveClick() { UpdateArchiveControls(); }

void Tform_MainForm::cb_SMTPSecureClick() { UpdateSmtpAuthControls(); }

void Tform_MainForm::lb_MembersClick() { UpdateMemberButtons(); }

void Tform_MainForm::lb_BannedClick() { UpdateBannedButtons(); }

// A refused text or a failed SaveList ends Save here: the window stays in list-edit
// mode. What the service changed in the member file meanwhile is told once the save
// is done.
void Tform_MainForm::Save() {
  std::string merged;
  if (const int selected = lb_Lists->ItemIndex(); selected >= 0) {
    auto problem = UnmappableListText();
    if (!problem) problem = NumberProblem<store::MailingList>();
    if (!problem) {
      TakeListFromControls();
      problem = TooLongValue(list_, listGiven_.UntouchedValues());
    }
    if (problem) {
      ShowFieldProblem(*problem);
      return;
    }
    const std::string name = lb_Lists->Item(selected);
    store::HistoryEntry history = BeginHistory("Save the list " + name);
    merged = SaveList(name, &history);
    history.Commit();
  }
  ListEditMode = false;
  UpdateControls();
  store::SignalChange(store::SavePolicy::OnItsOwn);
  if (!merged.empty()) dialogs_->ShowMessage(merged);
}

// Nothing is saved or reloaded: the typed values stay in the controls.
void Tform_MainForm::Discard() {
  ListEditMode = false;
  UpdateControls();
}

// ---- Control states ----

ControlInputs Tform_MainForm::RuleInputs() const {
  ControlInputs inputs;
  inputs.listEditMode = ListEditMode;
  inputs.listSelected = lb_Lists->ItemIndex() >= 0;
  inputs.selectedMembers = lb_Members->SelectedCount();
  inputs.selectedBanned = lb_Banned->SelectedCount();
  inputs.archiveChecked = cb_Archive->Checked();
  inputs.smtpAuthChecked = cb_SMTPSecure->Checked();
  return inputs;
}

void Tform_MainForm::ApplyStates(const ControlStates& states) {
  for (const ControlState& state : states.enabled) state.control.Of(*this)->SetEnabled(state.enabled);
}

void Tform_MainForm::ApplyRules(RuleGroup group) {
  const std::array groups{group};
  ApplyStates(EvaluateControlStates(RuleInputs(), groups));
}

void Tform_MainForm::UpdateControls() {
  const std::array mainGroup{RuleGroup::Main};
  const ControlStates states = EvaluateControlStates(RuleInputs(), mainGroup);
  pc_List->SetVisible(states.listPagesVisible);
  b_OK->SetText(states.okCaption);
  b_Cancel->SetText(states.cancelCaption);
  ApplyStates(states);
  UpdateArchiveControls();
  UpdateMemberButtons();
  UpdateBannedButtons();
  UpdateSmtpAuthControls();
  KeepKeyboardFocus();
}

void Tform_MainForm::UpdateArchiveControls() { ApplyRules(RuleGroup::Archive); }

void Tform_MainForm::UpdateMemberButtons() { ApplyRules(RuleGroup::MemberButtons); }

void Tform_MainForm::UpdateBannedButtons() { ApplyRules(RuleGroup::BannedButtons); }

void Tform_MainForm::UpdateSmtpAuthControls() { ApplyRules(RuleGroup::SmtpAuth); }

// ---- Settings ----

GlobalSettings Tform_MainForm::SettingsFromControls() const {
  GlobalSettings settings;
  TakeRecord(settings);
  return settings;
}

void Tform_MainForm::ShowSettings(const GlobalSettings& settings, const store::StoredValues& stored) {
  ShowRecord(settings, stored);
}

void Tform_MainForm::ResetSettings() {
  GlobalSettings settings = SettingsFromControls();
  store::ResetSettings(settings);
  ShowSettings(settings);
  ResetList();
  pc_List->SelectPage(0);
  pc_Main->SelectPage(0);
}

void Tform_MainForm::LoadSettings() {
  ResetSettings();
  GlobalSettings settings = SettingsFromControls();
  store::StoredValues stored;
  try {
    store::ReadSettings(settings, store::ReadPolicy::Lenient, &stored);
  } catch (...) {
    ShowSettings(settings, stored);
    throw;
  }
  ShowSettings(settings, stored);
}

}  // namespace tarq::ui
