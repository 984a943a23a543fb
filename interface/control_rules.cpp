/*
 * Turns the inputs into control states in one pass over the layout table: EvaluateControlStates
 * picks the rows and Holds decides each one's condition.
 */
#include "control_rules.h"

#include <algorithm>

#include "main_layout.h"

namespace tarq::ui {

bool Holds(Condition condition, const ControlInputs& in) {
  using enum Condition;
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
  // Reached only by a value outside the enumerators, since each of them returns above; its control
  // would be disabled.
  return false;
}

ControlStates EvaluateControlStates(const ControlInputs& inputs, std::span<const RuleGroup> groups) {
  ControlStates states;
  // Page visibility and captions are filled in whichever groups are requested.
  states.listPagesVisible = inputs.listSelected;
  states.okCaption = inputs.listEditMode ? "&Save" : "&OK";
  states.cancelCaption = inputs.listEditMode ? "&Discard" : "&Cancel";
  for (const MainLayoutRow& row : MainWindowLayout()) {
    if (!row.enabledWhen) continue;
    const ControlRule& rule = *row.enabledWhen;
    // With only Archive requested, a Main row is skipped: its control is missing from the result,
    // not reported as disabled.
    if (!groups.empty() && std::find(groups.begin(), groups.end(), rule.group) == groups.end()) continue;
    states.enabled.push_back({row.control, Holds(rule.condition, inputs)});
  }
  return states;
}

}  // namespace tarq::ui
