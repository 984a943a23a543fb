// What the tests of the member commands share: lists made through the store with
// member files of exact bytes, and input files.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "store/global_settings.h"
#include "store/mailing_list.h"
#include "store/registry.h"
#include "tests/support/console_tool.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/settings_fixture.h"

namespace tarq::test {

class MembersTest : public ConfigToolTest {
 protected:
  void SetUp() override {
    ConfigToolTest::SetUp();
    CreateDirectoryA(ListsDirectory().c_str(), nullptr);
  }

  // The member file a list made here gets.
  std::string MemberFile(const std::string& list) const { return ListsDirectory() + list + " (0).txt"; }

  // A list named in "Lists" with a key and a member file of exactly these bytes,
  // made without the change signal.
  void MakeList(const std::string& name, const std::string& memberFileBytes) {
    listNames.push_back(name);
    store::SaveListNames(listNames, store::SavePolicy::StepOfAChange);
    store::MailingList list;
    store::ResetList(list);
    list.membersFile = MemberFile(name);
    store::SaveList(name, list, ListsDirectory(), store::SavePolicy::StepOfAChange);
    WriteFileBytes(list.membersFile, memberFileBytes);
  }

  // A list named in "Lists" with a key whose member file does not exist.
  void MakeListWithoutMemberFile(const std::string& name) {
    MakeList(name, "");
    ASSERT_TRUE(DeleteFileA(MemberFile(name).c_str()));
  }

  // Starts the next case of a table from an empty configuration.
  void StartAgain() {
    tarq::test::DeleteKeyTree(store::ProductKeyPath());
    listNames.clear();
  }

  // A name in "Lists" without a key.
  void NameListWithoutKey(const std::string& name) {
    listNames.push_back(name);
    store::SaveListNames(listNames, store::SavePolicy::StepOfAChange);
  }

  // The member file's bytes; "<no file>" when it is missing.
  std::string MemberBytes(const std::string& list) const { return FileBytes(MemberFile(list)).value_or("<no file>"); }

  // A file in the test's folder with these bytes; its full path.
  std::string InputFile(const std::string& bytes, const std::string& name = "input.txt") const {
    const std::string path = folder.Path() + "\\" + name;
    WriteFileBytes(path, bytes);
    return path;
  }

  std::vector<std::string> listNames;
};

}  // namespace tarq::test
