// A file of addresses in the ANSI code page, whatever form a Windows tool wrote it
// in (input_text.h): the member files and the registry hold ANSI texts, and the
// service compares addresses byte by byte.
#pragma once

#include <string>

#include "console/input_text.h"

namespace tarq::console {

// The input's text in the ANSI code page, its byte-order mark left out. Throws
// InputTextError, naming the line, for UTF-8 that is not valid and for a line that
// holds a character the code page has no byte for: such an address would reach the
// member file as another one.
std::string AnsiInputText(const std::string& bytes, InputEncoding given);

}  // namespace tarq::console
