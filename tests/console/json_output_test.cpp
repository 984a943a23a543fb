// The console tool's JSON: a document streamed item by item reads exactly as the
// whole document dumped at once, and texts that are not UTF-8 cannot break it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "json_output.h"

namespace {

using tarq::console::Json;
using tarq::console::JsonArrayStream;
using tarq::console::JsonLine;
using tarq::console::PieceWriter;

std::string Streamed(const Json& head, const char* arrayName, const std::vector<Json>& items) {
  std::ostringstream out;
  {
    // The writer and the stream end with this block, before the text is taken from out, so nothing
    // they may still hold is missed.
    PieceWriter writer(out);
    JsonArrayStream stream(writer, head, arrayName);
    for (const Json& item : items) stream.Item(item);
    // The array is closed even when no item was written, which the case without items relies on.
    stream.Close();
  }
  return out.str();
}

TEST(JsonOutputTest, StreamedArrayReadsAsTheWholeDocument) {
  struct Case {
    const char* what;
    Json head;
    const char* arrayName;
    std::vector<Json> items;
  };
  const Case cases[] = {
      {"no items", Json{{"list", "news"}}, "members", {}},
      {"texts to escape", Json{{"list", "a \"quoted\" \\ name"}}, "members",
       {"ann@x.org", "tab\there", std::string("nul\0byte", 8), "\x01\x1f", "caf\xC3\xA9", ""}},
      {"objects after two head members", Json{{"pattern", "*@x"}, {"n", 2}}, "matches",
       {Json{{"list", "news"}, {"position", 3}}, Json{{"list", "club"}, {"position", 1}}}},
      {"empty head", Json::object(), "lists", {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Builds the same document in memory, the array last, since the stream writes the head's
    // members first.
    Json whole = c.head;
    whole[c.arrayName] = Json::array();
    for (const Json& item : c.items) whole[c.arrayName].push_back(item);
    const std::string streamed = Streamed(c.head, c.arrayName, c.items);
    // Compares the exact text, including the line end; parsing it back then shows that both are
    // valid JSON and not just wrong alike.
    EXPECT_EQ(streamed, JsonLine(whole));
    EXPECT_EQ(Json::parse(streamed), whole);
  }
}

// Tries a bad byte in the head and one in an item. E9 begins a sequence that never continues and
// FF occurs nowhere in UTF-8; each becomes one replacement character and the text around it stays.
TEST(JsonOutputTest, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  const std::string replacement = "\xEF\xBF\xBD";
  const std::string line = Streamed(Json{{"list", "caf\xE9"}}, "members", {"\xFF@x.org"});
  EXPECT_EQ(line, "{\"list\":\"caf" + replacement + "\",\"members\":[\"" + replacement + "@x.org\"]}\n");
  EXPECT_EQ(Json::parse(line)["members"][0], replacement + "@x.org");
}

}  // namespace
