// The console tool's JSON documents: nlohmann's ordered_json, so that an object's
// members keep the order they are given in, written compactly on one line. Texts go
// in as UTF-8; a byte sequence that is not UTF-8 comes out as U+FFFD instead of
// stopping the output. No Windows.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "console/piece_writer.h"

namespace tarq::console {

using Json = nlohmann::ordered_json;

// The document on one line, with its line end.
std::string JsonLine(const Json& document);

// A document whose last member is an array written one item at a time, so that a
// million items never stand in memory as JSON values: the head object's members,
// then "NAME":[ITEM,...]} and the line end. Until Close the document is cut off.
class JsonArrayStream {
 public:
  JsonArrayStream(PieceWriter& writer, const Json& head, std::string_view arrayName);
  void Item(const Json& item);
  // A text item, in UTF-8: the bytes Item(Json(text)) writes, without making a JSON
  // value of a text that needs no escape (printable ASCII without '"' or '\'), as
  // nearly every mail address is.
  void Text(std::string_view text);
  void Close();

 private:
  PieceWriter& writer_;
  bool first_ = true;
};

}  // namespace tarq::console
