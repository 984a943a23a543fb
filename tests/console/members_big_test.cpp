// A list of a million members through the real program: added from a file into an
// empty list, then synced from standard input to a tenth changed, then shown as text
// and as JSON. Checks the member file's every byte; the time it takes is the
// benchmark's business.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "tests/console/members_fixture.h"
#include "tests/support/numbered_members.h"

namespace {

using tarq::store::MemberList;
using tarq::test::ChangeSignalled;
using tarq::test::ClearChangeSignal;
using tarq::test::MemberFileBytes;
using tarq::test::MembersTest;
using tarq::test::NumberedMembers;
using tarq::test::ToolRun;

constexpr std::size_t kMembers = 1000000;

TEST_F(MembersTest, MillionMembersAreAddedAndSynced) {
  MakeList("big", "");
  const MemberList all = NumberedMembers(kMembers, "member", "example.org");
  const std::string allBytes = MemberFileBytes(all);

  const ToolRun add = Run({"add-members", "big", InputFile(allBytes)});
  EXPECT_EQ(add.exitCode, 0) << add.err;
  EXPECT_EQ(add.out, "Added 1000000 members to \"big\".\r\n");
  EXPECT_TRUE(MemberBytes("big") == allBytes);
  EXPECT_TRUE(ChangeSignalled());
  ClearChangeSignal();

  // Every tenth member leaves, as many new ones come; the input lists the stayers in
  // reverse and in capitals, so that only case-blind, order-keeping matching passes.
  MemberList stayers;
  std::string input;
  for (std::size_t i = kMembers; i-- > 0;) {
    if (i % 10 == 9) continue;
    std::string address(all[i]);
    for (char& c : address) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    input.append(address).append("\n");
  }
  for (std::size_t i = 0; i < kMembers; ++i)
    if (i % 10 != 9) stayers.Append(all[i]);
  const MemberList newcomers = NumberedMembers(kMembers / 10, "newcomer", "example.net");
  for (std::size_t i = 0; i < newcomers.size(); ++i) {
    input.append(newcomers[i]).append("\n");
    stayers.Append(newcomers[i]);
  }

  const ToolRun sync = Run({"sync-members", "big", "-"}, input);
  EXPECT_EQ(sync.exitCode, 0) << sync.err;
  EXPECT_EQ(sync.out, "Synced \"big\": added 100000, removed 100000, kept 900000.\r\n");
  EXPECT_TRUE(MemberBytes("big") == MemberFileBytes(stayers));
  EXPECT_TRUE(ChangeSignalled());

  const ToolRun members = Run({"members", "big"});
  EXPECT_EQ(members.exitCode, 0) << members.err;
  EXPECT_TRUE(members.out == MemberFileBytes(stayers));

  // The same members as one JSON document, written as it goes.
  const ToolRun json = Run({"members", "big", "--json"});
  EXPECT_EQ(json.exitCode, 0) << json.err;
  const nlohmann::json document = nlohmann::json::parse(json.out, nullptr, false);
  ASSERT_FALSE(document.is_discarded());
  EXPECT_EQ(document["list"], "big");
  const nlohmann::json& shown = document["members"];
  ASSERT_EQ(shown.size(), stayers.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < stayers.size(); ++i)
    if (!shown[i].is_string() || shown[i].get_ref<const std::string&>() != stayers[i]) ++differing;
  EXPECT_EQ(differing, 0u);
}

}  // namespace
