/*
 * Exercises the rules a list name must pass, using strings and lengths alone, so no registry key
 * or folder is needed. ListNameProblem judges the text and then asks a comparison, passed in by
 * the caller, whether an existing list has the name; std::nullopt means no rule was broken. Length
 * is judged apart, by ListNameLengthProblem, from numbers the caller has measured, and
 * LongestListName gives the limit its message quotes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "store/list_names.h"

namespace {

using namespace tarq::store;

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter: tolower takes an unsigned char value or EOF, and a byte such as 0xE9 can
    // be negative as a plain char.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

struct NameCase {
  std::string name;
  const char* message;  // nullptr: accepted
};

// The rules apply in the order empty, spaces, not storable, taken. "CON" is among the existing
// names too, yet it is reported as not storable.
TEST(ListNames, GivesTheMessageOfTheFirstRuleBroken) {
  const std::vector<std::string> existing{"news", "Sales", "CON"};
  const NameCase cases[] = {
      {"", kListNameEmpty},
      {"   ", kListNameEmpty},
      {"\t\x01\x1f ", kListNameEmpty},
      {" news", kListNameHasSpaces},          // the space test reads the name as typed
      {"news ", kListNameHasSpaces},
      {"a b", kListNameHasSpaces},
      {"a b\\c", kListNameHasSpaces},         // spaces before characters
      {"a\\b", kListNameNotStorable},
      {"a/b", kListNameNotStorable},
      {"a:b", kListNameNotStorable},
      {"a*b", kListNameNotStorable},
      {"a?b", kListNameNotStorable},
      {"a\"b", kListNameNotStorable},
      {"a<b", kListNameNotStorable},
      {"a>b", kListNameNotStorable},
      {"a|b", kListNameNotStorable},
      {"a\x01" "b", kListNameNotStorable},
      {"a\x1f", kListNameNotStorable},
      {"\tnews", kListNameNotStorable},       // a tab is no space, but no file name takes it
      {std::string("a\0b", 3), kListNameNotStorable},
      {"news.", kListNameNotStorable},
      {"...", kListNameNotStorable},
      {"CON", kListNameNotStorable},          // before the duplicate rule
      {"con", kListNameNotStorable},
      {"Con.txt", kListNameNotStorable},
      {"nul.tar.gz", kListNameNotStorable},
      {"PRN", kListNameNotStorable},
      {"aux", kListNameNotStorable},
      {"COM1", kListNameNotStorable},
      {"com9.log", kListNameNotStorable},
      {"LPT1", kListNameNotStorable},
      {"lPt9", kListNameNotStorable},
      {"NEWS", kListNameTaken},
      {"sales", kListNameTaken},
      {"newsletter", nullptr},
      {"CONSOLE", nullptr},
      {"con-news", nullptr},
      {"xcon", nullptr},
      {"COM0", nullptr},
      {"COM10", nullptr},
      {"LPT", nullptr},
      {"news.letter", nullptr},
      {".news", nullptr},
      {"caf\xe9", nullptr},
      {"a\x7f", nullptr},
  };
  for (const auto& c : cases) {
    const auto problem = ListNameProblem(c.name, existing, SameIgnoringAsciiCase);
    if (c.message) {
      EXPECT_EQ(problem, std::optional<std::string>(c.message)) << testing::PrintToString(c.name);
    } else {
      EXPECT_EQ(problem, std::nullopt) << testing::PrintToString(c.name);
    }
  }
}

TEST(ListNames, AsksTheComparisonAboutEveryExistingName) {
  std::vector<std::string> asked;
  // The lambda alone decides what is equal: the two spellings differ in their first byte and match
  // only because it says so. The match stands last, so a search that gave up early would miss it.
  const auto problem = ListNameProblem("\xc4rger", {"one", "two", "\xe4rger"},
                                       [&](std::string_view name, std::string_view existing) {
                                         EXPECT_EQ(name, "\xc4rger");
                                         asked.emplace_back(existing);
                                         return existing == "\xe4rger";
                                       });
  EXPECT_EQ(problem, std::optional<std::string>(kListNameTaken));
  EXPECT_EQ(asked, (std::vector<std::string>{"one", "two", "\xe4rger"}));
  EXPECT_EQ(ListNameProblem("news", {}, SameIgnoringAsciiCase), std::nullopt);
}

TEST(ListNames, LengthIsLimitedByTheKeyTheFileNameAndThePathOfTheMemberFile) {
  struct Case {
    const char* what;
    ListNameLengths lengths;
    int longest;
  };
  // The tightest limit wins. With a directory of 5 and a tail of 8 the path leaves 259 - 5 - 8 =
  // 246, one less than the 247 the file name allows; without a directory the path would leave 251,
  // so the file name's 247 decides.
  const Case cases[] = {
      {"a deep lists directory: the path", {0, 8, 200}, 259 - 200 - 8},
      {"a shallow one: still the path", {0, 8, 5}, 246},
      {"no directory: the file name", {0, 8, 0}, 255 - 8},
      {"a longer file number", {0, 9, 0}, 255 - 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LongestListName(c.lengths), c.longest) << c.what;
    // Both sides of the limit are tried: the longest name passes and one character more is
    // refused.
    ListNameLengths fits = c.lengths;
    fits.name = c.longest;
    EXPECT_EQ(ListNameLengthProblem(fits), std::nullopt) << c.what;
    ListNameLengths over = c.lengths;
    over.name = c.longest + 1;
    EXPECT_EQ(ListNameLengthProblem(over),
              "Please, use no more than " + std::to_string(std::max(c.longest, 0)) + " characters in the list name")
        << c.what;
  }
}

}  // namespace
