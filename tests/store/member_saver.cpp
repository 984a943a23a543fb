// Test helper: saves a big list again and again, alternating between two member
// lists, until it is killed. Arguments: the member file's path and the name of an
// event to set once the first save is done, so that a kill from then on lands in
// the middle of saving.
#include <windows.h>

#include <string>

#include "store/mailing_list.h"
#include "tests/support/numbered_members.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  using namespace tarq::store;
  MailingList first;
  first.membersFile = argv[1];
  first.members = tarq::test::NumberedMembers(200000, "member", "example.org");
  MailingList second;
  second.membersFile = argv[1];
  second.members = tarq::test::NumberedMembers(120000, "other", "example.net");

  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
  if (!ready) return 3;
  SaveList("killtest", first, "", SavePolicy::OnItsOwn);
  SetEvent(ready);
  for (;;) {
    SaveList("killtest", second, "", SavePolicy::OnItsOwn);
    SaveList("killtest", first, "", SavePolicy::OnItsOwn);
  }
}
