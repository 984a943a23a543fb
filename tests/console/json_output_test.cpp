// The console tool's JSON: a document streamed item by item reads exactly as the
// whole document dumped at once, and texts that are not UTF-8 cannot break it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/json_output.h"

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

// Texts written as they are, and those that need escapes or are not UTF-8: each
// reads as the same text made a JSON value, at the head, after a text and after an
// object.
TEST(JsonOutputTest, ATextItemReadsAsTheSameTextMadeAJsonValue) {
  std::vector<std::string> texts = {
      "ann@example.org", "", " ", "~", "a/b", "a'b", "!#$%&()*+,-.:;<=>?@[]^_`{|}",
      "say \"hi\"", "back\\slash", "\x7F", "caf\xC3\xA9", "\xE2\x82\xAC",
      "\xF0\x9F\x93\xA7",                       // four bytes
      "\xFF@x.org", "caf\xE9", "\x80", "\xC3",  // not UTF-8: a stray and a cut-off sequence
      "\xC0\xAF", "\xED\xA0\x80",              // an overlong form and a surrogate
      std::string("nul\0byte", 8),
  };
  for (int byte = 1; byte < 32; ++byte) texts.push_back("a" + std::string(1, static_cast<char>(byte)) + "b");
  for (const std::string& text : texts) {
    SCOPED_TRACE(::testing::PrintToString(text));
    std::ostringstream out;
    {
      PieceWriter writer(out);
      JsonArrayStream stream(writer, Json{{"list", "news"}}, "members");
      stream.Text(text);
      stream.Text("plain@x.org");
      stream.Item(Json{{"n", 1}});
      stream.Text(text);
      stream.Close();
    }
    EXPECT_EQ(out.str(), Streamed(Json{{"list", "news"}}, "members", {text, "plain@x.org", Json{{"n", 1}}, text}));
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
