// The tool and the configuration window on one registry and one Lists folder: what
// one of them stores, the other shows. The window runs in this process, as the
// window tests run it, with its application folder set to the tool's folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "store/comma_text.h"
#include "store/member_file.h"
#include "tests/support/main_form_fixture.h"
#include "tests/support/settings_fixture.h"
#include "tests/support/window_test_support.h"

namespace {

using tarq::store::ListKeyPath;
using tarq::test::ClickListEntry;
using tarq::test::ConfigToolTest;
using tarq::test::FileBytes;
using tarq::test::Press;
using tarq::test::ToolRun;
using Lines = std::vector<std::string>;

class InterplayTest : public tarq::test::MainFormTest<ConfigToolTest> {
 protected:
  // The window works in the tool's folder, on the same member files.
  std::string ApplicationDirectory() const override { return folder.Path(); }

  static bool HasLine(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

TEST_F(InterplayTest, TheWindowShowsWhatTheToolStored) {
  WriteCompleteSettings();
  RunOk({"set", "SMTP Port", "2525"});
  RunOk({"set", "SMTP Authentication", "yes"});
  RunOk({"ban", "spam.example"});
  RunOk({"add-list", "news"});
  RunOk({"set", "--list", "news", "POP Host", "pop.example.org"});
  RunOk({"set", "--list", "news", "POP Password", "s3cret"});
  RunOk({"set", "--list", "news", "Signature", "Regards", "The team"});
  const std::string membersFile = ListsDirectory() + "news (0).txt";
  tarq::store::WriteMembersFile(membersFile, {"a@example.org", " b@example.org "});

  auto& f = Open();
  ASSERT_TRUE(errors.texts.empty());
  EXPECT_EQ(f.ListsDirectory(), ListsDirectory());
  EXPECT_EQ(f.e_SMTPPort->Text(), "2525");
  EXPECT_TRUE(f.cb_SMTPSecure->Checked());
  EXPECT_EQ(f.lb_Banned->Items(), Lines{"spam.example"});
  EXPECT_EQ(f.lb_Lists->Items(), Lines{"news"});

  f.lb_Lists->SelectByKeyboard(0);
  ASSERT_TRUE(errors.texts.empty());
  EXPECT_EQ(f.e_POPHost->Text(), "pop.example.org");
  EXPECT_EQ(f.e_POPPassword->Text(), "s3cret");
  EXPECT_EQ(f.m_Signature->Lines(), (Lines{"Regards", "The team"}));
  EXPECT_EQ(f.MembersFile(), membersFile);
  EXPECT_EQ(f.lb_Members->Items(), (Lines{"a@example.org", " b@example.org "}));
}

TEST_F(InterplayTest, TheToolShowsWhatTheWindowSaved) {
  auto& f = Open();
  f.e_Admin->SetText("admin@example.org");
  f.e_Trash->SetText("trash@example.org");
  f.e_SMTPHost->SetText("smtp.example.org");
  f.e_SMTPPort->SetText("587");
  f.e_SMTPPassword->SetText("pw 1");
  dialogs.inputAnswers.push_back("sports");
  f.pc_Main->ChangePage(1);
  Press(*f.b_AddList);
  ASSERT_TRUE(f.ListEditMode());
  f.e_POPHost->SetText("pop.sports.example");
  f.cb_MD5->SetChecked(true);
  f.pc_List->ChangePage(2);
  dialogs.inputAnswers.push_back("fan@example.org");
  Press(*f.b_Add);
  dialogs.inputAnswers.push_back("coach@example.org");
  Press(*f.b_Add);
  Press(*f.b_OK);  // Save the list
  ASSERT_FALSE(f.ListEditMode());
  Press(*f.b_OK);  // OK: the settings
  ASSERT_TRUE(errors.texts.empty());
  ASSERT_TRUE(dialogs.Messages().empty());

  const Lines settings = RunOk({"show", "--reveal-passwords"}).OutLines();
  EXPECT_TRUE(HasLine(settings, "Administrators mail = admin@example.org"));
  EXPECT_TRUE(HasLine(settings, "SMTP Port = 587"));
  EXPECT_TRUE(HasLine(settings, "SMTP Password = pw 1"));
  EXPECT_TRUE(HasLine(settings, "Lists = sports"));
  const Lines list = RunOk({"show", "sports"}).OutLines();
  EXPECT_TRUE(HasLine(list, "POP Host = pop.sports.example"));
  EXPECT_TRUE(HasLine(list, "POP Authentication = yes"));
  EXPECT_TRUE(HasLine(list, "Members = " + ListsDirectory() + "sports (0).txt"));
  EXPECT_EQ(RunOk({"lists", "--count"}).OutLines(), Lines{"sports\t2"});
  EXPECT_EQ(FileBytes(ListsDirectory() + "sports (0).txt"), "fan@example.org\r\ncoach@example.org\r\n");

  // And a list the window saved can be changed by the tool, once the window is
  // closed, and shown again.
  form.reset();
  tarq::test::PumpFor(20);
  RunOk({"set", "--list", "sports", "POP Port", "995"});
  auto& g = Open();
  g.lb_Lists->SelectByKeyboard(0);
  ASSERT_TRUE(errors.texts.empty());
  EXPECT_EQ(g.e_POPPort->Text(), "995");
  EXPECT_TRUE(g.cb_MD5->Checked());
  EXPECT_EQ(g.lb_Members->Items(), (Lines{"fan@example.org", "coach@example.org"}));
}

// What the tool stored goes back byte for byte when the window saves the list
// without a change: the memos keep their entries, however wide their lines (a
// signature as a new user sets it, a long registration line), and the password its
// cipher text. Selected, edited and saved with real clicks.
TEST_F(InterplayTest, AListTheToolStoredComesBackByteForByteThroughASaveWithoutChanges) {
  WriteCompleteSettings();
  RunOk({"add-list", "news"});
  RunOk({"set", "--list", "news", "Signature", "--", "-- ",
         "Best regards, the Example Corporation list team. For help write to support@example.org or call +1 555 "
         "0100 on workdays."});
  std::string registration;
  for (int word = 0; registration.size() < 5000; ++word) registration += "Join " + std::to_string(word) + ", ";
  RunOk({"set", "--list", "news", "Registration info", registration});
  RunOk({"set", "--list", "news", "POP Password", "s3cret"});
  const std::string key = ListKeyPath("news");
  ASSERT_EQ(tarq::store::DecodeCommaText(tarq::test::StoredText(key, "Signature").value_or("")).size(), 2u);
  const auto stored = tarq::test::KeyValues(key);

  auto& f = Open();
  f.pc_Main->ChangePage(1);
  ClickListEntry(f.lb_Lists->Handle(), 0);
  f.pc_List->ChangePage(4);  // the memos, wrapped
  ASSERT_GT(f.m_Signature->Lines().size(), 2u);
  Press(*f.b_EditList);
  ASSERT_TRUE(f.ListEditMode());
  Press(*f.b_OK);  // Save
  ASSERT_TRUE(errors.texts.empty()) << errors.texts.front();
  ASSERT_FALSE(f.ListEditMode());
  EXPECT_EQ(tarq::test::KeyValues(key), stored) << "every value as it was";
}

// add-list stores a new list's texts entry for entry as the window's Add list does,
// the registration line in the lines of the window's memo.
TEST_F(InterplayTest, AddListStoresTheNewListTextsAsTheWindowsAddList) {
  auto& f = Open();
  f.pc_Main->ChangePage(1);
  dialogs.inputAnswers.push_back("window");
  Press(*f.b_AddList);
  ASSERT_TRUE(f.ListEditMode());
  Press(*f.b_OK);  // Save
  ASSERT_FALSE(f.ListEditMode());
  const Lines shown = f.m_RegInfo->Lines();
  form.reset();
  tarq::test::PumpFor(20);
  RunOk({"add-list", "tool"});

  // Every value alike but the member file's path and the password's cipher text,
  // which draws a prefix number of its own.
  const auto values = [](const std::string& list) {
    auto all = tarq::test::KeyValues(ListKeyPath(list));
    std::erase_if(all, [](const tarq::store::RegistryValue& value) {
      return value.name == "Members" || value.name == "POP Password";
    });
    return all;
  };
  EXPECT_EQ(values("tool"), values("window"));
  EXPECT_EQ(tarq::test::ReadRaw(ListKeyPath("tool"), "Registration info"),
            tarq::test::ReadRaw(ListKeyPath("window"), "Registration info"));
  EXPECT_EQ(tarq::test::ReadRaw(ListKeyPath("tool"), "Signature"),
            tarq::test::ReadRaw(ListKeyPath("window"), "Signature"));
  const Lines registration =
      tarq::store::DecodeCommaText(tarq::test::StoredText(ListKeyPath("tool"), "Registration info").value_or(""));
  EXPECT_GT(registration.size(), 3u) << "the registration line as the memo wraps it";
  EXPECT_EQ(registration, shown);
}

}  // namespace
