/*
 * Works out what an import would change by setting the import's keys and member files against what
 * the registry and the disk hold at that moment. Both ways of planning collect each key as it
 * would become and as it is today, pass these through one shared comparison, then add the member
 * files whose bytes differ. Today's state is read during planning, so a plan goes stale once the
 * configuration changes.
 */
#include "store/import_preview.h"

#include <algorithm>

#include "common/file_system.h"
#include "common/unit_Common.h"
#include "common/unit_Common_Custom.h"
#include "store/comma_text.h"
#include "store/member_file.h"
#include "store/records.h"
#include "store/registry.h"
#include "store/registry_names.h"

namespace tarq::store {
namespace {

KeysPlan PlanKeysAsImported(const std::vector<KeyStates>& keys) {
  return PlanKeys(keys, {RestoreWay::AsRecorded, false}, true, SettingsFileRootKey(), FoldedRegistryName, {},
                  kChangeSignalValueName);
}

// The member file at `destination` replaced by the folder's copy at `source`; no
// step when the two hold the same bytes.
PlannedMemberFile PlannedCopy(const std::string& source, const std::string& destination) {
  PlannedMemberFile planned{destination, {}, false, false};
  const MembersFileContent copy = ReadMembersFileContent(source);
  const bool exists = FileExists(destination);
  MembersFileContent today;
  if (exists) {
    today = ReadMembersFileWhenFree(destination);
    // Equal size and content hash count as equal bytes. The step is still None here, and both
    // callers drop such a file from the plan.
    if (today.stamp.size == copy.stamp.size && today.stamp.contentHash == copy.stamp.contentHash) return planned;
  }
  planned.plan.step = MemberFilePlan::Step::SwapRecorded;
  planned.missingToday = !exists;
  if (!exists) return planned;
  // When reading either side stopped, the lists cannot be compared entry by entry, so the swap
  // stays planned with its entries marked unknown.
  if (copy.stop || today.stop) {
    planned.plan.entriesUnknown = true;
    return planned;
  }
  // Today's list must come first: with ann and bob today and bob and cid in the copy, ann goes and
  // cid comes back. Swapping the arguments would reverse the report.
  MemberDifference difference = DifferenceOfMembers(today.members, copy.members);
  planned.plan.goes = std::move(difference.onlyToday);
  planned.plan.comesBack = std::move(difference.onlyRecorded);
  return planned;
}

}  // namespace

RestorePlan PlanImport(const PreparedImport& prepared, const std::string& folder, const std::string& listsDirectory) {
  RestorePlan plan;
  plan.way = RestoreWay::AsRecorded;
  // Without settings content the key plan stays empty, and only member files can appear.
  if (prepared.content)
    plan.keys = PlanKeysAsImported({{{}, WithEveryAncestor(prepared.content->keys), std::nullopt, ReadProductKeyTree()}});
  const std::string source = AddTrailingBackslash(folder);
  const std::string target = AddTrailingBackslash(listsDirectory);
  for (const std::string& name : prepared.memberFiles) {
    PlannedMemberFile planned = PlannedCopy(source + name, target + name);
    if (planned.plan.step != MemberFilePlan::Step::None) plan.memberFiles.push_back(std::move(planned));
  }
  return plan;
}

RestorePlan PlanImport(const ListImport& import, const std::vector<std::string>& listNames) {
  RestorePlan plan;
  plan.way = RestoreWay::AsRecorded;
  std::vector<KeyStates> keys{{{kListsKeyName, import.name}, import.tree, std::nullopt, ReadKeyTree({kListsKeyName, import.name})}};
  if (!import.exists) {
    // "Lists" with the new name, the other values of the settings as they are.
    const std::vector<std::string> settingsKey{kSettingsKeyName};
    const auto today = ReadKeyTree(settingsKey);
    // An absent key becomes one section without values, so front() below has a section to work on,
    // while `today` stays empty and still tells the plan that the key does not exist.
    std::vector<RegistrySection> settings = today.value_or(std::vector<RegistrySection>{{settingsKey, {}}});
    std::vector<std::string> names = listNames;
    names.push_back(import.name);
    const RegistryValue lists{kListsValueName, kTypeText, EncodeCommaText(names) + '\0'};
    std::vector<RegistryValue>& values = settings.front().values;
    const auto held = std::find_if(values.begin(), values.end(),
                                   [](const RegistryValue& value) { return SameRegistryName(value.name, kListsValueName); });
    // A held value is changed in place, since appending would leave two values of that name.
    if (held != values.end())
      held->data = lists.data;
    else
      values.push_back(lists);
    keys.push_back({settingsKey, settings, std::nullopt, today});
  }
  plan.keys = PlanKeysAsImported(keys);
  if (!import.copyFrom.empty()) {
    PlannedMemberFile planned = PlannedCopy(import.copyFrom, import.membersFile);
    if (planned.plan.step != MemberFilePlan::Step::None) plan.memberFiles.push_back(std::move(planned));
  }
  return plan;
}

}  // namespace tarq::store
