// The commands on mailing lists, members and banned addresses through the main
// window, on Wine's real registry and real member files: the fixture of their
// tests, which adds lists, selects them and their entries, and shows the page of a
// box as a person reaches its buttons.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "store/comma_text.h"
#include "store/mailing_list.h"
#include "store/registry.h"
#include "tests/support/main_form_fixture.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_test_support.h"

namespace tarq::test {

inline std::vector<std::string> StoredLines(const std::string& path, const std::string& name) {
  return store::DecodeCommaText(StoredText(path, name).value_or(""));
}

class ListCommandsTest : public MainFormTest<> {
 protected:
  std::string ListsDirectory() const { return appFolder.Path() + "\\Lists\\"; }

  // Add list with the name typed into the input box, on the Lists page.
  void AddList(const std::string& name) {
    dialogs.inputAnswers.push_back(name);
    form->pc_Main->ChangePage(1);
    Press(*form->b_AddList);
  }

  // Shows the page of the box, as a person clicks the tabs to reach its buttons: the
  // list's members page, the banned addresses or the lists.
  void ShowPageOf(const ui::ListBox& box) {
    if (&box == form->lb_Banned) {
      form->pc_Main->ChangePage(2);
      return;
    }
    form->pc_Main->ChangePage(1);
    if (&box == form->lb_Members) form->pc_List->ChangePage(2);
  }

  // Selects a list with the keyboard, which runs Select list.
  void SelectList(int index) { form->lb_Lists->SelectByKeyboard(index); }

  // Selects the entries of a box that holds several, as Ctrl with the arrow keys and
  // Space does.
  void Select(ui::ListBox& box, const std::vector<int>& indices) {
    box.SetSelected(-1, false);
    for (const int index : indices) box.SetSelectedByPerson(index, true);
  }

  // A list "news" stored with these values over the defaults, shown in a new window
  // and selected with a real click.
  MainFormProbe& StoredNews(const std::vector<std::pair<std::string, std::string>>& rawTexts) {
    form.reset();
    DeleteKeyTree(store::ProductKeyPath());
    CreateDirectoryA(ListsDirectory().c_str(), nullptr);
    store::SaveListNames({"news"}, store::SavePolicy::StepOfAChange);
    store::MailingList list;
    list.from = "news@example.org";
    store::SaveList("news", list, ListsDirectory(), store::SavePolicy::StepOfAChange);
    for (const auto& [name, data] : rawTexts) WriteRaw(store::ListKeyPath("news"), name, REG_SZ, data);
    auto& f = Open();
    f.pc_Main->ChangePage(1);
    ClickListEntry(f.lb_Lists->Handle(), 0);
    EXPECT_EQ(f.lb_Lists->ItemIndex(), 0);
    return f;
  }

  // Edit, the changes, and Save, with real clicks.
  void EditAndSave(const std::function<void()>& change = {}) {
    Press(*form->b_EditList);
    ASSERT_TRUE(form->ListEditMode());
    if (change) change();
    Press(*form->b_OK);
    ASSERT_TRUE(errors.texts.empty()) << errors.texts.front();
    ASSERT_FALSE(form->ListEditMode());
  }

  // A list "news" just added to a clean registry and lists directory, in list-edit
  // mode, with these entries in its member box and in the banned box.
  MainFormProbe& NewsWithMembers(const std::vector<std::string>& members) {
    form.reset();
    DeleteKeyTree(store::ProductKeyPath());
    RemoveTree(appFolder.Path() + "\\Lists");
    auto& f = Open();
    AddList("news");
    f.lb_Members->SetItems(members);
    f.lb_Banned->SetItems(members);
    return f;
  }
};

}  // namespace tarq::test
