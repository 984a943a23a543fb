#include "interface/unit_Interface_Main.h"

#include <stdexcept>

#include "common/file_system.h"
#include "common/interface_window.h"
#include "common/unit_Common.h"
#include "interface/main_layout.h"
#include "interface/unit_Interface_About.h"
#include "interface/unit_Interface_History.h"
#include "interface/winlayer/layout.h"
#include "store/records.h"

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

}  // namespace

Tform_MainForm::Tform_MainForm(MainFormOptions options)
    : Form(MainFormArgs()),
      dialogs_(options.dialogs),
      openDocument_(options.openDocument ? std::move(options.openDocument)
                                         : [](const std::string& path) { ShellOpen(nullptr, path); }),
      applicationDirectoryOption_(std::move(options.applicationDirectory)),
      codePage_(options.codePage) {
  if (!dialogs_) {
    ownDialogs_ = std::make_unique<Win32Dialogs>([this] { return Handle(); });
    dialogs_ = ownDialogs_.get();
  }
  BuildLayout<MainControls>(*this, *this, MainWindowLayout());
  BindMemberBox();
  ConnectEvents();
  FormCreate();
}

Tform_MainForm::~Tform_MainForm() {
  if (form_MainForm == this) form_MainForm = nullptr;
  // The windows go while this object's handlers can still take their messages.
  DestroyHandle();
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

void Tform_MainForm::TellOfCutOffChanges() {
  const std::vector<store::HistoryListing> cutOff = store::UnsettledCutOffs(HistoryDirectory);
  if (cutOff.empty()) return;
  const std::vector<store::HistoryListing> entries = store::ListHistory(HistoryDirectory);
  // Only the last change is restored from here: over later ones, the person looks
  // at what a restore would change in the history first.
  if (cutOff.size() == 1 && entries.front().name == cutOff.front().name) {
    if (RestoreWithConfirmation(HistoryDirectory, ListsDirectory, cutOff.front().name, *dialogs_,
                                CutOffDescription(cutOff.front())))
      Reload();
    return;
  }
  std::string message;
  for (const store::HistoryListing& entry : cutOff) message += CutOffDescription(entry) + "\n\n";
  message += "Changes were made since, so the window does not restore it by itself. The configuration history "
             "(Alt+Space, \"Configuration history...\") shows what restoring it would change, and restores it.";
  dialogs_->ShowMessage(message);
}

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
  if (history.Restored) Reload();
}

void Tform_MainForm::Reload() {
  ResetSettings();
  LoadSettings();
  UpdateControls();
}

// ---- Save and Discard ----

// A refused text or a failed SaveList ends Save here: the window stays in list-edit
// mode. What the service changed in the member file meanwhile is told once the save
// is done.
void Tform_MainForm::Save() {
  std::string merged;
  if (const int selected = lb_Lists->ItemIndex(); selected >= 0) {
    auto problem = UnmappableText<store::MailingList>();
    if (!problem) problem = NumberProblem<store::MailingList>();
    if (!problem) problem = MemoTooLongByItsText<store::MailingList>();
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

void Tform_MainForm::UpdateControls() {
  const ControlStates states = EvaluateControlStates(RuleInputs());
  pc_List->SetVisible(states.listPagesVisible);
  // A button paints itself at once when its caption is set (under Wine), also to the
  // caption it has.
  if (b_OK->Text() != states.okCaption) b_OK->SetText(states.okCaption);
  if (b_Cancel->Text() != states.cancelCaption) b_Cancel->SetText(states.cancelCaption);
  for (const ControlState& state : states.enabled) state.control.Of(*this)->SetEnabled(state.enabled);
  KeepKeyboardFocus();
}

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
