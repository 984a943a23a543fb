#include "console/json_output.h"

#include <algorithm>

namespace tarq::console {
namespace {

std::string Dumped(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// A byte that a JSON string holds as it is: printable ASCII but the quote and the
// backslash. Control bytes are escaped, and bytes above 127 must be checked as UTF-8.
bool StandsAsItIs(char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; }

}  // namespace

std::string JsonLine(const Json& document) { return Dumped(document) + "\n"; }

JsonArrayStream::JsonArrayStream(PieceWriter& writer, const Json& head, std::string_view arrayName)
    : writer_(writer) {
  // The head without its closing brace, then the array's name as a member of it.
  std::string opening = Dumped(head);
  opening.pop_back();
  if (!head.empty()) opening += ',';
  opening += Dumped(Json(arrayName)) + ":[";
  writer_.Write(opening);
}

void JsonArrayStream::Item(const Json& item) {
  if (!first_) writer_.Write(",");
  first_ = false;
  writer_.Write(Dumped(item));
}

void JsonArrayStream::Text(std::string_view text) {
  if (std::all_of(text.begin(), text.end(), StandsAsItIs)) {
    writer_.Write(first_ ? "\"" : ",\"");
    writer_.Write(text);
    writer_.Write("\"");
    first_ = false;
  } else {
    Item(Json(std::string(text)));
  }
}

void JsonArrayStream::Close() { writer_.Write("]}\n"); }

}  // namespace tarq::console
