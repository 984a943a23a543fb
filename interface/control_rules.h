// Which controls of the main window are enabled, what the two bottom buttons read
// and whether the list pages show, derived from the mode and the selections alone.
// No state is kept: the window recomputes everything after every change.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace tarq::ui {

struct ControlInputs {
  bool listEditMode = false;    // one list's properties are being edited
  bool listSelected = false;    // an entry of lb_Lists is selected
  int selectedMembers = 0;      // selected entries of lb_Members
  int selectedBanned = 0;       // selected entries of lb_Banned
  bool archiveChecked = false;  // cb_Archive
  bool smtpAuthChecked = false; // cb_SMTPSecure
};

// The operation that applies a rule: UpdateControls applies the Main rules and then
// the four others, each of which the window can also apply on its own.
enum class RuleGroup { Main, Archive, MemberButtons, BannedButtons, SmtpAuth };

enum class Condition {
  SettingsMode,
  SettingsModeWithListSelected,
  SettingsModeWithArchive,
  SettingsModeWithSmtpAuth,
  SettingsModeWithBannedSelection,
  ListEditMode,
  ListEditModeWithMemberSelection,
};

struct ControlRule {
  std::string_view control;
  RuleGroup group;
  Condition condition;
};

// Every control whose enabled state depends on the inputs, in the order
// UpdateControls sets them; controls not listed are always enabled.
std::span<const ControlRule> ControlRules();

bool Holds(Condition condition, const ControlInputs& inputs);

struct ControlState {
  std::string_view control;
  bool enabled;
};

struct ControlStates {
  bool listPagesVisible = false;
  std::string_view okCaption;
  std::string_view cancelCaption;
  std::vector<ControlState> enabled;  // one per rule of the requested groups, in rule order
};

// The states of the rules in the given groups (all groups when empty).
ControlStates EvaluateControlStates(const ControlInputs& inputs, std::span<const RuleGroup> groups = {});

}  // namespace tarq::ui
