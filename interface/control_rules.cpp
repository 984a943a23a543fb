#include "control_rules.h"

#include <algorithm>
#include <array>

namespace tarq::ui {
namespace {

using enum RuleGroup;
using enum Condition;

constexpr std::array kRules{
    // The list of lists and its buttons.
    ControlRule{"b_AddList", Main, SettingsMode},
    ControlRule{"cb_Broadcast", Main, SettingsMode},
    ControlRule{"b_EditList", Main, SettingsModeWithListSelected},
    ControlRule{"b_DeleteList", Main, SettingsModeWithListSelected},
    ControlRule{"lb_Lists", Main, SettingsMode},
    // The pages of one list.
    ControlRule{"e_From", Main, ListEditMode},
    ControlRule{"cb_Auto", Main, ListEditMode},
    ControlRule{"cb_ReplyToList", Main, ListEditMode},
    ControlRule{"e_POPHost", Main, ListEditMode},
    ControlRule{"e_POPPort", Main, ListEditMode},
    ControlRule{"cb_MD5", Main, ListEditMode},
    ControlRule{"e_POPID", Main, ListEditMode},
    ControlRule{"e_POPPassword", Main, ListEditMode},
    ControlRule{"e_JoinSubject", Main, ListEditMode},
    ControlRule{"e_JoinMessage", Main, ListEditMode},
    ControlRule{"e_UnjoinMes", Main, ListEditMode},
    ControlRule{"e_UnjoinSub", Main, ListEditMode},
    ControlRule{"e_ReplyTo", Main, ListEditMode},
    ControlRule{"m_RegInfo", Main, ListEditMode},
    ControlRule{"m_Signature", Main, ListEditMode},
    ControlRule{"l_RegInfo", Main, ListEditMode},
    ControlRule{"l_Signature", Main, ListEditMode},
    ControlRule{"lb_Members", Main, ListEditMode},
    ControlRule{"cb_ReplyDown", Main, ListEditMode},
    // The global settings and the banned addresses.
    ControlRule{"e_Admin", Main, SettingsMode},
    ControlRule{"e_Trash", Main, SettingsMode},
    ControlRule{"cb_Archive", Main, SettingsMode},
    ControlRule{"e_ConnectionTimeOut", Main, SettingsMode},
    ControlRule{"e_Interval", Main, SettingsMode},
    ControlRule{"cb_Log", Main, SettingsMode},
    ControlRule{"e_Sleep", Main, SettingsMode},
    ControlRule{"e_SMTPHost", Main, SettingsMode},
    ControlRule{"e_SMTPPort", Main, SettingsMode},
    ControlRule{"e_SMTPAgent", Main, SettingsMode},
    ControlRule{"e_SMTPHelo", Main, SettingsMode},
    ControlRule{"cb_SMTPUseEhlo", Main, SettingsMode},
    ControlRule{"cb_SMTPPipeline", Main, SettingsMode},
    ControlRule{"b_BannedAdd", Main, SettingsMode},
    ControlRule{"lb_Banned", Main, SettingsMode},
    // The four operations that also run on their own.
    ControlRule{"e_ArchivePath", Archive, SettingsModeWithArchive},
    ControlRule{"b_Browse", Archive, SettingsModeWithArchive},
    ControlRule{"b_Add", MemberButtons, ListEditMode},
    ControlRule{"b_Edit", MemberButtons, ListEditModeWithMemberSelection},
    ControlRule{"b_Delete", MemberButtons, ListEditModeWithMemberSelection},
    ControlRule{"b_BannedEdit", BannedButtons, SettingsModeWithBannedSelection},
    ControlRule{"b_BannedDelete", BannedButtons, SettingsModeWithBannedSelection},
    ControlRule{"cb_SMTPSecure", SmtpAuth, SettingsMode},
    ControlRule{"e_SMTPID", SmtpAuth, SettingsModeWithSmtpAuth},
    ControlRule{"e_SMTPPassword", SmtpAuth, SettingsModeWithSmtpAuth},
};

}  // namespace

std::span<const ControlRule> ControlRules() { return kRules; }

bool Holds(Condition condition, const ControlInputs& in) {
  const bool settingsMode = !in.listEditMode;
  switch (condition) {
    case SettingsMode: return settingsMode;
    case SettingsModeWithListSelected: return settingsMode && in.listSelected;
    case SettingsModeWithArchive: return settingsMode && in.archiveChecked;
    case SettingsModeWithSmtpAuth: return settingsMode && in.smtpAuthChecked;
    case SettingsModeWithBannedSelection: return settingsMode && in.selectedBanned > 0;
    case ListEditMode: return in.listEditMode;
    case ListEditModeWithMemberSelection: return in.listEditMode && in.selectedMembers > 0;
  }
  return false;
}

ControlStates EvaluateControlStates(const ControlInputs& inputs, std::span<const RuleGroup> groups) {
  ControlStates states;
  states.listPagesVisible = inputs.listSelected;
  states.okCaption = inputs.listEditMode ? "&Save" : "&OK";
  states.cancelCaption = inputs.listEditMode ? "&Discard" : "&Cancel";
  for (const ControlRule& rule : kRules) {
    if (!groups.empty() && std::find(groups.begin(), groups.end(), rule.group) == groups.end()) continue;
    states.enabled.push_back({rule.control, Holds(rule.condition, inputs)});
  }
  return states;
}

}  // namespace tarq::ui
