#include "json_output.h"

namespace tarq::console {
namespace {

std::string Dumped(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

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

void JsonArrayStream::Close() { writer_.Write("]}\n"); }

}  // namespace tarq::console
