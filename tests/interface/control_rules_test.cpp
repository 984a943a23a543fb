/*
 * Checks how the main window's mode, selections and check boxes decide which controls are enabled,
 * which captions the two buttons carry and whether the list pages show. Inputs go straight into
 * EvaluateControlStates and the result is compared, so no window is needed. Some tests look states
 * up by name through a map, which hides order and duplicates; another therefore walks the result
 * itself and compares it with the rows of the layout table that have a rule. The tests share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "interface/control_rules.h"
#include "interface/main_layout.h"

namespace {

using tarq::ui::ControlInputs;
using tarq::ui::EvaluateControlStates;

// A control without a rule gets no entry at all, so callers must ask whether a name is present
// before they read its state. If a name came twice, the later state would win here.
std::map<std::string, bool> EnabledByName(const ControlInputs& inputs) {
  std::map<std::string, bool> enabled;
  for (const auto& state : EvaluateControlStates(inputs).enabled) enabled[std::string(state.control.Name())] = state.enabled;
  return enabled;
}

// The two name lists need not be complete: a control in neither is simply not checked in that
// situation.
struct StateCase {
  const char* situation;
  ControlInputs inputs;
  bool listPagesVisible;
  const char* okCaption;
  const char* cancelCaption;
  std::vector<std::string> enabled;
  std::vector<std::string> disabled;
};

TEST(ControlRules, EnabledStatesCaptionsAndListPagesFollowModeAndSelections) {
  // Fields not named in an initialiser keep their defaults, so each case states only what differs
  // from start-up. Mode outranks selection: one banned entry selected enables b_BannedEdit in
  // settings mode, yet three selected leave it disabled in list-edit mode. The last case shows
  // that e_From follows the mode alone, being enabled even while the list pages are hidden.
  const StateCase cases[] = {
      {"start-up: settings mode, nothing selected",
       {},
       false,
       "&OK",
       "&Cancel",
       {"lb_Lists", "b_AddList", "cb_Broadcast", "e_Admin", "e_Trash", "cb_Archive", "e_ConnectionTimeOut",
        "e_Interval", "cb_Log", "e_Sleep", "e_SMTPHost", "e_SMTPPort", "cb_SMTPSecure", "e_SMTPAgent", "e_SMTPHelo",
        "cb_SMTPUseEhlo", "cb_SMTPPipeline", "lb_Banned", "b_BannedAdd"},
       {"b_EditList", "b_DeleteList", "b_AddListLike", "e_ArchivePath", "b_Browse", "e_SMTPID", "e_SMTPPassword",
        "b_BannedEdit", "b_BannedDelete", "e_From", "cb_Auto", "cb_ReplyToList", "e_POPHost", "e_POPPort", "cb_MD5", "e_POPID",
        "e_POPPassword", "lb_Members", "b_Add", "b_Edit", "b_Delete", "e_JoinSubject", "e_JoinMessage", "e_UnjoinSub",
        "e_UnjoinMes", "e_ReplyTo", "cb_ReplyDown", "m_Signature", "l_Signature", "m_RegInfo", "l_RegInfo"}},
      {"a list selected in settings mode is shown but not editable",
       {.listSelected = true, .selectedMembers = 2},
       true,
       "&OK",
       "&Cancel",
       {"b_EditList", "b_DeleteList", "b_AddListLike", "lb_Lists", "b_AddList"},
       {"e_From", "lb_Members", "b_Add", "b_Edit", "b_Delete", "m_Signature", "l_RegInfo"}},
      {"archive letters checked enables its path and browse button",
       {.archiveChecked = true},
       false,
       "&OK",
       "&Cancel",
       {"e_ArchivePath", "b_Browse"},
       {"e_SMTPID", "e_SMTPPassword"}},
      {"authentication checked enables user name and password",
       {.smtpAuthChecked = true},
       false,
       "&OK",
       "&Cancel",
       {"e_SMTPID", "e_SMTPPassword", "cb_SMTPSecure"},
       {"e_ArchivePath", "b_Browse"}},
      {"one banned entry selected enables its edit and delete",
       {.selectedBanned = 1},
       false,
       "&OK",
       "&Cancel",
       {"b_BannedEdit", "b_BannedDelete"},
       {}},
      {"list-edit mode disables every settings control whatever the boxes",
       {.listEditMode = true, .listSelected = true, .selectedBanned = 3, .archiveChecked = true,
        .smtpAuthChecked = true},
       true,
       "&Save",
       "&Discard",
       {"e_From", "cb_Auto", "cb_ReplyToList", "e_POPHost", "e_POPPort", "cb_MD5", "e_POPID", "e_POPPassword",
        "lb_Members", "b_Add", "e_JoinSubject", "e_JoinMessage", "e_UnjoinSub", "e_UnjoinMes", "e_ReplyTo",
        "cb_ReplyDown", "m_Signature", "l_Signature", "m_RegInfo", "l_RegInfo"},
       {"lb_Lists", "b_AddList", "b_EditList", "b_DeleteList", "b_AddListLike", "cb_Broadcast", "e_Admin", "e_Trash",
        "cb_Archive", "e_ArchivePath", "b_Browse", "e_ConnectionTimeOut", "e_Interval", "cb_Log", "e_Sleep", "e_SMTPHost",
        "e_SMTPPort", "cb_SMTPSecure", "e_SMTPID", "e_SMTPPassword", "e_SMTPAgent", "e_SMTPHelo", "cb_SMTPUseEhlo",
        "cb_SMTPPipeline", "lb_Banned", "b_BannedAdd", "b_BannedEdit", "b_BannedDelete", "b_Edit", "b_Delete"}},
      {"list-edit mode with a member selected enables member edit and delete",
       {.listEditMode = true, .listSelected = true, .selectedMembers = 1},
       true,
       "&Save",
       "&Discard",
       {"b_Add", "b_Edit", "b_Delete"},
       {}},
      {"list-edit mode without a selected list hides the list pages",
       {.listEditMode = true},
       false,
       "&Save",
       "&Discard",
       {"e_From"},
       {"b_Edit"}},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.situation);
    const auto states = EvaluateControlStates(c.inputs);
    EXPECT_EQ(states.listPagesVisible, c.listPagesVisible);
    EXPECT_EQ(states.okCaption, c.okCaption);
    EXPECT_EQ(states.cancelCaption, c.cancelCaption);
    const auto enabled = EnabledByName(c.inputs);
    for (const auto& name : c.enabled) {
      // A missing name stops the test here with that name in the message; at() on the next line
      // would throw instead.
      ASSERT_TRUE(enabled.contains(name)) << name;
      EXPECT_TRUE(enabled.at(name)) << name;
    }
    for (const auto& name : c.disabled) {
      ASSERT_TRUE(enabled.contains(name)) << name;
      EXPECT_FALSE(enabled.at(name)) << name;
    }
  }
}

TEST(ControlRules, ControlsWithoutRulesAreAlwaysEnabled) {
  // Absence is what counts: the update has no state to set for these, so it leaves them alone even
  // in list-edit mode, where the settings controls are disabled.
  const auto enabled = EnabledByName({.listEditMode = true, .listSelected = true});
  for (const char* name : {"b_OK", "b_Cancel", "b_Help", "b_About", "pc_Main", "pc_List", "tab_general"})
    EXPECT_FALSE(enabled.contains(name)) << name;
}

// The one update sets every control that has a rule, each once, in layout order: a
// click on a check box or a selection in a list box applies them all.
TEST(ControlRules, TheUpdateSetsExactlyTheControlsWithARuleOnceEachInLayoutOrder) {
  std::vector<std::string> withRules;
  for (const auto& row : tarq::ui::MainWindowLayout())
    if (row.enabledWhen) withRules.emplace_back(row.control.Name());
  // Two empty lists would compare equal below, so a layout that had lost its rules must fail here
  // first.
  ASSERT_GT(withRules.size(), 40u);
  // Two opposite situations show that the inputs change only the states, not which controls are
  // covered. A control left out in one mode would keep its old state after a switch.
  for (const auto& inputs : {ControlInputs{}, ControlInputs{.listEditMode = true, .listSelected = true}}) {
    std::vector<std::string> controls;
    for (const auto& state : EvaluateControlStates(inputs).enabled) controls.emplace_back(state.control.Name());
    EXPECT_EQ(controls, withRules);
  }
  // The expected list is itself taken from the layout, so a rule removed there would vanish from
  // both sides of the comparison unnoticed. These names are fixed by hand to catch that.
  for (const char* name : {"e_ArchivePath", "b_Browse", "b_Add", "b_Edit", "b_Delete", "b_BannedEdit",
                           "b_BannedDelete", "cb_SMTPSecure", "e_SMTPID", "e_SMTPPassword"})
    EXPECT_NE(std::find(withRules.begin(), withRules.end(), name), withRules.end()) << name;
}

TEST(ControlRules, EveryControlIsOneRowOfTheLayout) {
  std::vector<std::string> names;
  for (const auto& row : tarq::ui::MainWindowLayout()) names.emplace_back(row.control.Name());
  // Sorting brings equal names together, so adjacent_find reaches the end only if there is no
  // duplicate. The lookups by name above depend on this.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

}  // namespace
