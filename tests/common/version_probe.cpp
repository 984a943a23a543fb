// Prints the file version of this executable, read through GetFileVersionText.
#include <cstdio>

#include "common/unit_Common.h"

int main() {
  std::printf("%s", tarq::GetFileVersionText().c_str());
  return 0;
}
