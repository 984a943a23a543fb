// A change of the members of every list named in "Lists", as remove-everywhere and
// replace-everywhere make it: every list is read and planned before any is written,
// so a list that cannot be read stops the command with nothing changed; then each
// changed list is written as one step (its member file replaced whole, nothing else
// of the list written), so that a break stops the command between two lists and the
// change signal still follows the lists written so far. A member file the service
// changed since it was read is planned again on what it holds then. A dry run plans
// and reports, and writes nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/change_session.h"
#include "console/command.h"
#include "console/tool_support.h"
#include "store/global_settings.h"
#include "store/mailing_list.h"

namespace tarq::console {

struct EveryListResult {
  std::size_t lists = 0;    // named in "Lists"
  std::size_t changed = 0;  // written, or in a dry run to be written
};

// `what` is the change as the history describes it; `plan` gives a list's plan;
// `changes` whether it changes the list; `apply` makes the change and gives it as the
// history records it; `report` is called for every list in order, after its step.
template <typename Plan>
EveryListResult ChangeEveryList(const Invocation& invocation, const std::string& what, bool dryRun,
                                const std::function<Plan(const store::MemberList&)>& plan,
                                const std::function<bool(const Plan&)>& changes,
                                const std::function<store::MemberChange(store::MemberList&, const Plan&)>& apply,
                                const std::function<void(const std::string& list, const Plan&)>& report) {
  std::optional<ChangeSession> session;
  if (!dryRun) session.emplace(invocation, what);

  // Only the lists that change are kept in memory, with the stamp of their member
  // file as it was read.
  const store::GlobalSettings settings = ReadSettingsForCommand();
  std::vector<Plan> plans;
  std::vector<store::MailingList> changed;
  std::vector<store::MemberFileStamp> stamps;
  for (const std::string& name : settings.lists) {
    store::MemberFileStamp stamp;
    // A dry run refuses what the change would refuse: a list read only in part
    // would report changes that are not those of the whole list.
    store::MailingList list = LoadExistingList(name, ListUse::Change, nullptr, &stamp);
    plans.push_back(plan(list.members));
    if (changes(plans.back())) {
      changed.push_back(std::move(list));
      stamps.push_back(stamp);
    }
  }

  std::size_t written = 0;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < settings.lists.size(); ++i) {
    if (changes(plans[i]) && !dryRun) {
      const std::string& name = settings.lists[i];
      store::MailingList& list = changed[kept];
      const store::MemberFileStamp& stamp = stamps[kept];
      ++kept;
      store::MemberChange recorded;
      // A member file the service changed since it was read is planned again on
      // what the service wrote; one that is as it was read takes the plan made.
      const store::MembersDecision decide = [&](store::MembersFileContent& now) -> const store::MemberList* {
        // Made again while another program holds the file: a break meanwhile
        // leaves this list as it is.
        session->Checkpoint();
        if (now.stamp != stamp) {
          if (now.stop) throw MemberFileNotWhole(name, list.membersFile, now.stop, kNothingWasChanged);
          list.members = std::move(now.members);
          plans[i] = plan(list.members);
          if (!changes(plans[i])) return nullptr;
        }
        recorded = apply(list.members, plans[i]);
        return &list.members;
      };
      if (ReplaceMembers(*session, name, list, decide, recorded, &stamp).written) {
        session->Wrote();
        ++written;
      }
    }
    report(settings.lists[i], plans[i]);
  }
  if (session) session->Finish();
  return {settings.lists.size(), dryRun ? changed.size() : written};
}

}  // namespace tarq::console
