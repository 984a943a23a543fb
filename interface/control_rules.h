// Which controls of the main window are enabled, what the two bottom buttons read
// and whether the list pages show, derived from the mode and the selections alone.
// Each row of the layout table (main_layout.h) names the rule of its control; no
// state is kept: the window recomputes everything after every change. Windows-free.
#pragma once

#include <string_view>
#include <vector>

#include "interface/main_controls.h"
#include "interface/winlayer/layout_table.h"

namespace tarq::ui {

struct ControlInputs {
  bool listEditMode = false;    // one list's properties are being edited
  bool listSelected = false;    // an entry of lb_Lists is selected
  int selectedMembers = 0;      // selected entries of lb_Members
  int selectedBanned = 0;       // selected entries of lb_Banned
  bool archiveChecked = false;  // cb_Archive
  bool smtpAuthChecked = false; // cb_SMTPSecure
};

enum class Condition {
  SettingsMode,
  SettingsModeWithListSelected,
  SettingsModeWithArchive,
  SettingsModeWithSmtpAuth,
  SettingsModeWithBannedSelection,
  ListEditMode,
  ListEditModeWithMemberSelection,
};

// When a control is enabled.
struct ControlRule {
  Condition condition;
};

constexpr ControlRule When(Condition condition) { return {condition}; }

bool Holds(Condition condition, const ControlInputs& inputs);

struct ControlState {
  ControlMember<MainControls> control;
  bool enabled;
};

struct ControlStates {
  bool listPagesVisible = false;
  std::string_view okCaption;
  std::string_view cancelCaption;
  std::vector<ControlState> enabled;  // one per control with a rule, in layout order
};

// The states of every control with a rule; a control without one is always enabled.
ControlStates EvaluateControlStates(const ControlInputs& inputs);

}  // namespace tarq::ui
