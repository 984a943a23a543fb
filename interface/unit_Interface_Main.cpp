#include "unit_Interface_Main.h"

#include <shellapi.h>

#include <array>
#include <stdexcept>

#include "file_system.h"
#include "interface_window.h"
#include "layout.h"
#include "layout_rules.h"
#include "main_layout.h"
#include "unit_Interface_History.h"
#include "unit_Common.h"
#include "value_rows.h"
#include "windows_text.h"

namespace tarq::ui {

Tform_MainForm* form_MainForm = nullptr;

namespace {

// The system menu's command, below the system's own (0xF000 and up), its low four
// bits clear as the system's are.
constexpr UINT kHistoryCommand = 0x0010;
constexpr char kHistoryWhileEditing[] =
    "Save or discard the list you are editing first: restoring a change shows the whole configuration anew.";

using store::GlobalSettings;

// The settings fields and the controls that show them.
struct TextBinding {
  LabelledEdit* Tform_MainForm::*control;
  std::string GlobalSettings::*field;
  bool numeric;  // repaired by the checks of OK, so shown again after them
  bool hidden = false;  // a password: a message never shows it
};

constexpr std::array kTextBindings{
    TextBinding{&Tform_MainForm::e_Admin, &GlobalSettings::administratorsMail, false},
    TextBinding{&Tform_MainForm::e_Trash, &GlobalSettings::trashAddress, false},
    TextBinding{&Tform_MainForm::e_ArchivePath, &GlobalSettings::archivePath, false},
    TextBinding{&Tform_MainForm::e_ConnectionTimeOut, &GlobalSettings::connectionTimeOut, true},
    TextBinding{&Tform_MainForm::e_Interval, &GlobalSettings::interval, true},
    TextBinding{&Tform_MainForm::e_Sleep, &GlobalSettings::sleepTime, true},
    TextBinding{&Tform_MainForm::e_SMTPHost, &GlobalSettings::smtpHost, false},
    TextBinding{&Tform_MainForm::e_SMTPPort, &GlobalSettings::smtpPort, true},
    TextBinding{&Tform_MainForm::e_SMTPID, &GlobalSettings::smtpId, false},
    TextBinding{&Tform_MainForm::e_SMTPPassword, &GlobalSettings::smtpPassword, false, true},
    TextBinding{&Tform_MainForm::e_SMTPAgent, &GlobalSettings::smtpMailerAgent, false},
    TextBinding{&Tform_MainForm::e_SMTPHelo, &GlobalSettings::smtpHeloName, false},
};

struct CheckBinding {
  CheckBox* Tform_MainForm::*control;
  bool GlobalSettings::*field;
};

constexpr std::array kCheckBindings{
    CheckBinding{&Tform_MainForm::cb_Broadcast, &GlobalSettings::adminCanBroadcast},
    CheckBinding{&Tform_MainForm::cb_Archive, &GlobalSettings::archiveLetters},
    CheckBinding{&Tform_MainForm::cb_Log, &GlobalSettings::log},
    CheckBinding{&Tform_MainForm::cb_SMTPSecure, &GlobalSettings::smtpAuthentication},
    CheckBinding{&Tform_MainForm::cb_SMTPUseEhlo, &GlobalSettings::smtpUseEhlo},
    CheckBinding{&Tform_MainForm::cb_SMTPPipeline, &GlobalSettings::smtpPipeline},
};

struct ItemsBinding {
  ListBox* Tform_MainForm::*control;
  std::vector<std::string> GlobalSettings::*field;
};

constexpr std::array kItemsBindings{
    ItemsBinding{&Tform_MainForm::lb_Lists, &GlobalSettings::lists},
    ItemsBinding{&Tform_MainForm::lb_Banned, &GlobalSettings::bannedAddresses},
};

FormArgs MainFormArgs() {
  FormArgs args;
  args.name = "form_MainForm";
  args.caption = kProductTitle;
  args.clientWidth = kMainClientWidth;
  args.clientHeight = kMainClientHeight;
  args.border = FormBorder::ToolWindow;
  // The installer ends a running window by its title and this class.
  args.windowClass = kInterfaceWindowClass;
  // "Configuration history..." lives there, leaving the pages as they are.
  args.systemMenu = true;
  return args;
}

// The hint the layout gives the control.
std::string LayoutHint(std::string_view name) {
  for (const LayoutRow& row : MainWindowLayout())
    if (row.name == name) return std::string(row.hint);
  return {};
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
  BuildLayout(*this, MainWindowLayout());
  BindControls();
  BindListFields();
  WireEvents();
  FormCreate();
}

Tform_MainForm::~Tform_MainForm() {
  if (form_MainForm == this) form_MainForm = nullptr;
  // The windows go while this object's handlers can still take their messages.
  DestroyHandle();
}

void Tform_MainForm::BindControls() {
#define TARQ_BIND(control) Bind(control, #control)
  TARQ_BIND(pc_Main);
  TARQ_BIND(tab_general);
  TARQ_BIND(gb_Options);
  TARQ_BIND(e_Admin);
  TARQ_BIND(cb_Broadcast);
  TARQ_BIND(e_Trash);
  TARQ_BIND(cb_Archive);
  TARQ_BIND(e_ArchivePath);
  TARQ_BIND(b_Browse);
  TARQ_BIND(e_ConnectionTimeOut);
  TARQ_BIND(e_Interval);
  TARQ_BIND(cb_Log);
  TARQ_BIND(b_Export);
  TARQ_BIND(e_Sleep);
  TARQ_BIND(b_Import);
  TARQ_BIND(gb_SMTP);
  TARQ_BIND(e_SMTPHost);
  TARQ_BIND(e_SMTPPort);
  TARQ_BIND(cb_SMTPSecure);
  TARQ_BIND(e_SMTPID);
  TARQ_BIND(e_SMTPPassword);
  TARQ_BIND(e_SMTPAgent);
  TARQ_BIND(e_SMTPHelo);
  TARQ_BIND(cb_SMTPUseEhlo);
  TARQ_BIND(cb_SMTPPipeline);
  TARQ_BIND(tab_Lists);
  TARQ_BIND(p_Left);
  TARQ_BIND(lb_Lists);
  TARQ_BIND(b_AddList);
  TARQ_BIND(b_EditList);
  TARQ_BIND(b_DeleteList);
  TARQ_BIND(pc_List);
  TARQ_BIND(tab_ListProperties);
  TARQ_BIND(e_From);
  TARQ_BIND(cb_Auto);
  TARQ_BIND(cb_ReplyToList);
  TARQ_BIND(tab_POP);
  TARQ_BIND(e_POPHost);
  TARQ_BIND(e_POPPort);
  TARQ_BIND(cb_MD5);
  TARQ_BIND(e_POPID);
  TARQ_BIND(e_POPPassword);
  TARQ_BIND(tab_Members);
  TARQ_BIND(lb_Members);
  TARQ_BIND(b_Add);
  TARQ_BIND(b_Edit);
  TARQ_BIND(b_Delete);
  TARQ_BIND(tab_ListMessages);
  TARQ_BIND(e_JoinSubject);
  TARQ_BIND(e_JoinMessage);
  TARQ_BIND(e_UnjoinSub);
  TARQ_BIND(e_UnjoinMes);
  TARQ_BIND(e_ReplyTo);
  TARQ_BIND(cb_ReplyDown);
  TARQ_BIND(tab_Other);
  TARQ_BIND(l_Signature);
  TARQ_BIND(m_Signature);
  TARQ_BIND(l_RegInfo);
  TARQ_BIND(m_RegInfo);
  TARQ_BIND(tab_Banned);
  TARQ_BIND(lb_Banned);
  TARQ_BIND(b_BannedAdd);
  TARQ_BIND(b_BannedEdit);
  TARQ_BIND(b_BannedDelete);
  TARQ_BIND(p_Bottom);
  TARQ_BIND(b_OK);
  TARQ_BIND(b_Help);
  TARQ_BIND(b_About);
  TARQ_BIND(b_Cancel);
#undef TARQ_BIND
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
}

// ---- Life cycle ----

void Tform_MainForm::FormCreate() {
  SetText(kProductTitle);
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
  return store::HistoryEntry(HistoryDirectory, std::move(what), "TarqQuorinI");
}

void Tform_MainForm::ConfigurationHistory() {
  // A restore reloads the window: an unsaved list would be lost without a word.
  if (ListEditMode) {
    dialogs_->ShowMessage(kHistoryWhileEditing);
    return;
  }
  Tform_History history(HistoryDirectory, *dialogs_);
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
  if (!unstorable) unstorable = SettingsNumberProblem();
  if (unstorable) {
    ShowFieldProblem(*unstorable);
    return;
  }
  GlobalSettings settings = SettingsFromControls();
  const auto problem = store::ValidateSettings(settings);
  // The checks replace numbers that are not numbers by their defaults, also when
  // a later check fails.
  for (const TextBinding& binding : kTextBindings) {
    if (binding.numeric) (this->*binding.control)->SetText(settings.*binding.field);
  }
  if (problem) {
    ShowFieldProblem({&FieldOf(problem->field), problem->message});
    return;
  }
  if (const auto tooLong = TooLongSettingsValue(settings)) {
    ShowFieldProblem(*tooLong);
    return;
  }
  store::HistoryEntry history = BeginHistory("Save the settings");
  history.RecordKey(store::SettingsKeyPath());
  // A password nobody changed goes back as it is stored.
  store::SaveSettings(settings, settingsGiven_.UntouchedValues());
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
    if (!problem) problem = ListNumberProblem();
    if (!problem) problem = TooLongListValue();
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
  store::SignalChange();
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
  for (const ControlState& state : states.enabled) Get<Window>(state.control).SetEnabled(state.enabled);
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
  for (const TextBinding& binding : kTextBindings) settings.*binding.field = (this->*binding.control)->Text();
  for (const CheckBinding& binding : kCheckBindings) settings.*binding.field = (this->*binding.control)->Checked();
  for (const ItemsBinding& binding : kItemsBindings) settings.*binding.field = (this->*binding.control)->Items();
  return settings;
}

void Tform_MainForm::ShowSettings(const GlobalSettings& settings, const store::StoredValues& stored) {
  for (const TextBinding& binding : kTextBindings) {
    LabelledEdit& edit = *(this->*binding.control);
    if (binding.hidden) {
      ShowStoredPassword(edit, settings.*binding.field);
      settingsGiven_.Give(edit, store::RowOfField(store::SettingsRows(), binding.field)->name, stored);
    } else {
      edit.SetText(settings.*binding.field);
    }
  }
  for (const CheckBinding& binding : kCheckBindings) (this->*binding.control)->SetChecked(settings.*binding.field);
  for (const ItemsBinding& binding : kItemsBindings) (this->*binding.control)->SetItems(settings.*binding.field);
}

void Tform_MainForm::ShowStoredPassword(LabelledEdit& edit, const std::string& deciphered) {
  const bool unreadable = IsDecryptError(deciphered);
  edit.SetText(unreadable ? std::string() : deciphered);
  edit.SetCueBanner(unreadable ? kUnreadablePasswordCue : L"");
  edit.SetHint(unreadable ? kUnreadablePasswordHint : LayoutHint(edit.Name()));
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
    store::LoadSettings(settings, &stored);
  } catch (...) {
    ShowSettings(settings, stored);
    throw;
  }
  ShowSettings(settings, stored);
}

// ---- Texts that cannot be stored ----

namespace {

// A field that is not a labelled edit is named by its page.
std::string PageCaptionOf(const Window& control) {
  for (HWND window = GetParent(control.Handle()); window; window = GetParent(window)) {
    if (const auto* page = dynamic_cast<const Page*>(Window::FromHandle(window))) return WithoutMnemonic(page->Caption());
  }
  return control.Name();
}

}  // namespace

std::optional<FieldProblem> Tform_MainForm::UnmappableSettingsText(unsigned codePage) const {
  for (const TextBinding& binding : kTextBindings) {
    LabelledEdit& edit = *(this->*binding.control);
    // What nobody changed is stored as it was: nothing of it is converted.
    if (settingsGiven_.Untouched(edit)) continue;
    if (auto refusal = UnmappableTextRefusal(FieldSubject(edit.FieldName()), edit.WideText(), codePage,
                                             binding.hidden ? ShownText::Hidden : ShownText::AsTyped))
      return FieldProblem{&edit, std::move(*refusal)};
  }
  return std::nullopt;
}

std::optional<FieldProblem> Tform_MainForm::SettingsNumberProblem() const {
  for (const TextBinding& binding : kTextBindings) {
    if (!binding.numeric) continue;
    LabelledEdit& edit = *(this->*binding.control);
    const auto* row = store::RowOfField(store::SettingsRows(), binding.field);
    if (!row) continue;
    if (auto problem = store::TypedValueProblem(*row, FieldSubject(edit.FieldName()), edit.Text()))
      return FieldProblem{&edit, std::move(*problem)};
  }
  return std::nullopt;
}

std::optional<FieldProblem> Tform_MainForm::TooLongSettingsValue(const GlobalSettings& settings) const {
  const auto tooLong = store::FirstTooLongValue(store::SettingsRows(), settings, settingsGiven_.UntouchedValues());
  if (!tooLong) return std::nullopt;
  using Field = store::ValueRow<GlobalSettings>::Field;
  const Field& field = tooLong->row->field;
  for (const TextBinding& binding : kTextBindings) {
    LabelledEdit& edit = *(this->*binding.control);
    if (field == Field{binding.field})
      return FieldProblem{&edit, store::TooLongValueMessage(FieldSubject(edit.FieldName()), tooLong->bytes)};
  }
  for (const ItemsBinding& binding : kItemsBindings) {
    ListBox& box = *(this->*binding.control);
    if (field == Field{binding.field})
      return FieldProblem{&box, store::TooLongValueMessage(FieldSubject(PageCaptionOf(box)), tooLong->bytes)};
  }
  return std::nullopt;
}

void Tform_MainForm::ShowFieldProblem(const FieldProblem& problem) {
  dialogs_->ShowMessage(problem.message);
  for (HWND window = GetParent(problem.field->Handle()); window; window = GetParent(window)) {
    if (auto* page = dynamic_cast<Page*>(Window::FromHandle(window))) page->Select();
  }
  problem.field->Focus();
  if (auto* edit = dynamic_cast<Edit*>(problem.field)) edit->SelectAll();
  if (auto* memo = dynamic_cast<Memo*>(problem.field)) memo->SelectAll();
}

LabelledEdit& Tform_MainForm::FieldOf(store::SettingsField field) {
  switch (field) {
    case store::SettingsField::AdministratorsMail: return *e_Admin;
    case store::SettingsField::TrashAddress: return *e_Trash;
    case store::SettingsField::ArchivePath: return *e_ArchivePath;
    case store::SettingsField::SmtpHost: return *e_SMTPHost;
  }
  return *e_Admin;
}

}  // namespace tarq::ui
