// What the tests of the configuration history share: the real tool in a folder of
// its own with its Lists and History folders, the configuration as it stands (every
// key and value, every member file byte for byte), and a list "news" to change.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "store/history.h"
#include "store/member_file.h"
#include "store/records.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/settings_fixture.h"

namespace tarq::test {

class HistoryTest : public ConfigToolTest {
 protected:
  void SetUp() override {
    ConfigToolTest::SetUp();
    CreateDirectoryA(ListsDirectory().c_str(), nullptr);
  }

  // No configuration, no history and no member files: each case of a table starts so.
  void StartAfresh() {
    tarq::test::DeleteKeyTree(store::ProductKeyPath());
    std::filesystem::remove_all(folder.Path() + "\\History");
    std::filesystem::remove_all(ListsDirectory());
    CreateDirectoryA(ListsDirectory().c_str(), nullptr);
  }

  // The whole state of the install (the product key, the Lists and the History
  // folders), kept aside and put back, so that a table's cases start from one state
  // without making it anew each time.
  struct Snapshot {
    std::optional<std::vector<store::RegistrySection>> tree;
    std::string folder;
  };
  Snapshot TakeSnapshot(const std::string& name) const {
    Snapshot snapshot{ProductTree(), folder.Path() + "\\snapshot-" + name};
    std::filesystem::remove_all(snapshot.folder);
    std::filesystem::create_directories(snapshot.folder);
    for (const char* part : {"Lists", "History"})
      if (std::filesystem::exists(folder.Path() + "\\" + part))
        std::filesystem::copy(folder.Path() + "\\" + part, snapshot.folder + "\\" + part,
                              std::filesystem::copy_options::recursive);
    return snapshot;
  }
  void PutBack(const Snapshot& snapshot) {
    tarq::test::DeleteKeyTree(store::ProductKeyPath());
    if (snapshot.tree) store::ReplaceKeyTrees({{{}, snapshot.tree}});
    for (const char* part : {"Lists", "History"}) {
      std::filesystem::remove_all(folder.Path() + "\\" + part);
      if (std::filesystem::exists(snapshot.folder + "\\" + part))
        std::filesystem::copy(snapshot.folder + "\\" + part, folder.Path() + "\\" + part,
                              std::filesystem::copy_options::recursive);
    }
  }

  std::string HistoryDirectory() const { return folder.Path() + "\\History\\"; }
  std::vector<store::HistoryListing> Entries() const { return store::ListHistory(HistoryDirectory()); }
  std::string Newest() const {
    const auto entries = Entries();
    return entries.empty() ? std::string() : entries[0].name;
  }
  std::string MemberFile(const std::string& list) const { return ListsDirectory() + list + " (0).txt"; }
  std::string InputFile(const std::string& bytes, const std::string& name = "input.txt") const {
    const std::string path = folder.Path() + "\\" + name;
    WriteFileBytes(path, bytes);
    return path;
  }

  // The configuration as it stands: the product key, and every member file a list
  // names, byte for byte (a member file no list names any more is no one's: nothing
  // removes member files). The change signal says only what the service was told.
  struct Configuration {
    std::optional<std::vector<store::RegistrySection>> tree;
    std::vector<std::pair<std::string, std::optional<std::string>>> memberFiles;
    bool operator==(const Configuration&) const = default;

    // Shown as the settings file would hold it, so that a failure says what differs.
    friend void PrintTo(const Configuration& configuration, std::ostream* out) {
      *out << "\n";
      if (configuration.tree && !configuration.tree->empty())
        *out << store::WriteRegistryText(store::SettingsFileRootKey(), *configuration.tree);
      for (const auto& [path, bytes] : configuration.memberFiles)
        *out << "member file " << path << ": " << (bytes ? "\"" + *bytes + "\"" : "missing") << "\n";
    }
  };
  Configuration Now() const {
    Configuration now{ProductTree(), {}};
    if (!now.tree) return now;
    for (auto& section : *now.tree) {
      if (section.path.empty())
        std::erase_if(section.values, [](const auto& value) { return value.name == "IPC"; });
      if (section.path.size() != 2 || section.path[0] != "Lists") continue;
      for (const auto& value : section.values) {
        if (value.name != store::kMembersValueName) continue;
        const std::string path = value.data.substr(0, value.data.find('\0'));
        now.memberFiles.emplace_back(path, FileBytes(path));
      }
    }
    std::sort(now.memberFiles.begin(), now.memberFiles.end());
    return now;
  }

  // The temporary files a save leaves beside the member files while it runs.
  std::vector<std::string> TemporaryFiles() const {
    std::vector<std::string> names;
    for (const auto& file : store::FilesMatching(ListsDirectory(), "*.tmp")) names.push_back(file.name);
    return names;
  }

  // A list "news" with values and two members, made by the tool.
  void MakeNews() {
    WriteCompleteSettings();
    RunOk({"add-list", "news"});
    RunOk({"set", "--list", "news", "POP Host", "pop.example.org"});
    RunOk({"set", "--list", "news", "POP Password", "s3cret"});
    RunOk({"add-members", "news", InputFile("ann@x.org\r\nbob@x.org\r\n")});
  }
};

}  // namespace tarq::test
