// Member lists of numbered addresses, the shape of real ones, shared by the big-file
// tests, the saving child process and the benchmark.
#pragma once

#include <cstdio>
#include <string>

#include "store/member_list.h"

namespace tarq::test {

// "<prefix>000001@<domain>" and so on, the shape of real member addresses.
inline store::MemberList NumberedMembers(std::size_t count, const char* prefix, const char* domain) {
  store::MemberList members;
  members.ReserveBytes(count * 32);
  char entry[128];
  for (std::size_t i = 1; i <= count; ++i) {
    std::snprintf(entry, sizeof entry, "%s%06zu@%s", prefix, i, domain);
    members.Append(entry);
  }
  return members;
}

inline std::string MemberFileBytes(const store::MemberList& members) {
  std::string bytes;
  for (std::size_t i = 0; i < members.size(); ++i) bytes.append(members[i]).append("\r\n");
  return bytes;
}

}  // namespace tarq::test
