// TarqQuorinCmd: the configuration from the command line. Arguments arrive in the
// ANSI code page, as the registry and the member files hold their texts.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "command.h"

int main(int argc, char** argv) {
  // Member lists come in on standard input as bytes; output stays text, so lines
  // end in CR LF as Windows tools expect.
  _setmode(_fileno(stdin), _O_BINARY);
  std::ios::sync_with_stdio(false);

  const std::vector<std::string> arguments(argv + 1, argv + argc);
  tarq::console::Streams streams{std::cin, std::cout, std::cerr};
  const int code = tarq::console::RunTool(tarq::console::RegisteredCommands(), arguments, streams);
  std::cout.flush();
  std::cerr.flush();
  return code;
}
