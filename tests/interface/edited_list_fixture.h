// The main window over one stored list whose members a test gives, reached as a
// person reaches it: the list selected and Edit pressed with real clicks, the Members
// page shown and the member box focused.
#pragma once

#include <string>

#include "store/member_list.h"
#include "store/registry.h"
#include "tests/support/main_form_fixture.h"
#include "tests/support/numbered_members.h"
#include "tests/support/test_files.h"
#include "tests/support/window_test_support.h"

namespace tarq::test {

class EditedListTest : public MainFormTest<> {
 protected:
  std::string ListsDirectory() const { return appFolder.Path() + "\\Lists\\"; }

  // The list "big" with these members, in list-edit mode, with the real dialogs or
  // the scripted ones.
  test::MainFormProbe& EditedList(const store::MemberList& members, ui::Dialogs* useDialogs = nullptr) {
    const std::string file = ListsDirectory() + "big (0).txt";
    CreateDirectoryA(ListsDirectory().c_str(), nullptr);
    WriteFileBytes(file, MemberFileBytes(members));
    WriteRaw(store::SettingsKeyPath(), "Lists", REG_SZ, SzData("big"));
    WriteRaw(store::ListKeyPath("big"), "Members", REG_SZ, SzData(file));
    auto& f = Open(useDialogs);
    f.pc_Main->ChangePage(1);
    PumpFor(50);
    ClickListEntry(f.lb_Lists->Handle(), 0);
    Press(*f.b_EditList);
    EXPECT_TRUE(f.ListEditMode());
    f.pc_List->ChangePage(2);
    PumpFor(50);
    f.lb_Members->Focus();
    PumpFor(50);
    return f;
  }
};

}  // namespace tarq::test
