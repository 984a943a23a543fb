#include "interface/control_rules.h"

#include "interface/main_layout.h"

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

ControlStates EvaluateControlStates(const ControlInputs& inputs) {
  ControlStates states;
  states.listPagesVisible = inputs.listSelected;
  states.okCaption = inputs.listEditMode ? "&Save" : "&OK";
  states.cancelCaption = inputs.listEditMode ? "&Discard" : "&Cancel";
  for (const MainLayoutRow& row : MainWindowLayout()) {
    if (row.enabledWhen) states.enabled.push_back({row.control, Holds(row.enabledWhen->condition, inputs)});
  }
  return states;
}

}  // namespace tarq::ui
