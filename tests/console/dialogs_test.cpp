// Key translation, box lines and the prompts, on a console fed with keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "console/backends.h"
#include "console/dialogs.h"
#include "fed_console.h"

namespace {

using fed::extendedKey;
using fed::feed;
using fed::typing;

// A screen row as screenRows gives it: trailing blanks cut.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string ch(int c) { return std::string(1, static_cast<char>(c)); }

struct KeyCase {
  std::string scriptName;  // the key as a key script names it
  std::string raw;         // as a backend delivers it
  std::string translated;  // as readKey leaves it
};

const std::vector<KeyCase> kKeyCases = {
    {"q", "q", "q"},
    {"Q", "Q", "Q"},
    {"#", "#", "#"},
    {"Enter", "\r", "\r"},
    {"Esc", "\x1b", "\x1b"},
    {"Tab", "\t", "\t"},
    {"Backspace", "\b", "\b"},
    {"Space", " ", " "},
    {"Up", extendedKey(72), ch(8)},
    {"Down", extendedKey(80), ch(10)},
    {"Left", extendedKey(75), ch(4)},
    {"Right", extendedKey(77), ch(5)},
    {"PgUp", extendedKey(73), ch(3)},
    {"PgDn", extendedKey(81), ch(2)},
    {"Home", extendedKey(71), ch(6)},
    {"End", extendedKey(79), ch(7)},
    {"Ins", extendedKey(82), ch(1)},
    {"Del", extendedKey(83), ch(0)},
    {"F1", extendedKey(59), ";"},
    {"F7", extendedKey(65), "A"},
    {"F8", extendedKey(66), "B"},
    {"F9", extendedKey(67), "C"},
    {"F10", extendedKey(68), "D"},
    {"Close", kCloseRequestKey, "\x1b"},
    {"Ctrl+A", ch(1), ch(1)},
    {"Ctrl+C", ch(3), "\x1b"},
    {"Ctrl+J", ch(10), ch(10)},
    {"Ctrl+Z", ch(26), ch(26)},
};

TEST(Keys, ScriptNamesGiveTheRawKeysThatTranslateByTheTable) {
  // Named by the process: other builds may run this test at the same time.
  const std::string path = ::testing::TempDir() + "ombrelix_key_names_" + std::to_string(::getpid()) + ".txt";
  {
    std::ofstream out(path, std::ios::binary);
    out << "// every named key once\n\n";
    for (const KeyCase& k : kKeyCases) out << k.scriptName << "\n";
  }
  Console console;
  clearScreen(console);
  console.backend = makeScriptBackend(path);
  ASSERT_TRUE(console.backend);
  for (const KeyCase& k : kKeyCases) {
    const std::string raw = pollKey(console);
    EXPECT_EQ(raw, k.raw) << k.scriptName;
    EXPECT_EQ(translateKey(raw), k.translated) << k.scriptName;
  }
  std::remove(path.c_str());
}

TEST(Keys, OnlyTheScanCodeOfAnExtendedKeyCounts) {
  EXPECT_EQ(translateKey(std::string("\xE0") + ch(72)), ch(8));
  EXPECT_EQ(translateKey(extendedKey(30)), ch(30));  // Alt+A: not in the table, left as it is
  EXPECT_EQ(translateKey(extendedKey(133)), ch(133));
  // Alt+P and Alt+[ have the codes of Ctrl+Y and Ctrl+Z: they must not redo or undo.
  EXPECT_EQ(translateKey(extendedKey(25)), ch(127));
  EXPECT_EQ(translateKey(extendedKey(26)), ch(127));
  EXPECT_EQ(translateKey(ch(0)), ch(0));  // a single character is never a scan code
}

TEST(Keys, ReadKeyWaitsForANonEmptyKey) {
  Console console;
  feed(console, {"", "", extendedKey(66), "x"});
  EXPECT_EQ(readKeyText(console), "B");
  EXPECT_EQ(readKeyText(console), "x");
}

TEST(Keys, CloseRequestAndCtrlCActAsEsc) {
  // As keys they read as Esc; in a typed line they cancel it, as Esc does.
  for (const std::string& key : {kCloseRequestKey, kInterruptKey, std::string("\x1b")}) {
    Console console;
    feed(console, {key, "a", "k", key, "k", "\r"});
    EXPECT_EQ(readKeyText(console), "\x1b");
    EXPECT_EQ(askLine(console, "Name", true), std::nullopt);
    EXPECT_EQ(screenRows(console)[0], "Name? ak");
    EXPECT_EQ(console.cursorRow, 1);
    EXPECT_EQ(askLine(console, "Name", true), "k");  // a typed k still counts
  }
  // Ctrl+C reads as Esc, while Page Up's scan code still gives code 3.
  EXPECT_EQ(translateKey(extendedKey(73)), ch(3));
}

struct BoxCase {
  const char* name;
  std::string text;
  int width;
  BoxMode mode;
  std::string printed;  // code page 437 bytes
  int cursorRow, cursorColumn;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class BoxLine : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxLine, PrintsOneLineOfTheBox) {
  const BoxCase& c = GetParam();
  Console console;
  clearScreen(console);
  boxLine(console, c.text, c.width, c.mode);
  std::string cells;
  for (int i = 0; i < kTextColumns; ++i) cells += static_cast<char>(console.cells[0][i]);
  while (!cells.empty() && cells.back() == ' ') cells.pop_back();
  std::string want = c.printed.substr(0, kTextColumns);
  while (!want.empty() && want.back() == ' ') want.pop_back();
  EXPECT_EQ(cells, want);
  EXPECT_EQ(console.cursorRow, c.cursorRow);
  EXPECT_EQ(console.cursorColumn, c.cursorColumn);
}

const std::string kHundred = [] {
  std::string s;
  for (int i = 0; i < 100; ++i) s += static_cast<char>('0' + i % 10);
  return s;
}();

using enum BoxMode;

INSTANTIATE_TEST_SUITE_P(
    Cases, BoxLine,
    ::testing::Values(
        BoxCase{"LongTextKeepsItsLast75Characters", kHundred, 80, Top, "\xB3..." + kHundred.substr(25) + "\xB3", 1, 0},
        BoxCase{"SeventyEightCharactersStayWhole", std::string(78, 'x'), 80, Top,
                "\xB3" + std::string(78, 'x') + "\xB3", 1, 0},
        BoxCase{"ShortTextIsPadded", "ab", 10, Top, "\xB3" "ab      \xB3", 0, 10},
        BoxCase{"TextWiderThanTheBoxGetsNoPadding", "abcdef", 5, Top, "\xB3" "abcdef\xB3", 0, 8},
        BoxCase{"TopEdge", "", 10, Top, "\xDA" + std::string(8, '\xC4') + "\xBF", 0, 10},
        BoxCase{"BottomEdgeWithoutLineEnd", "", 80, Bottom, "\xC0" + std::string(78, '\xC4') + "\xD9", 1, 0},
        BoxCase{"BottomEdgeWithoutLineEndNarrow", "", 10, Bottom, "\xC0" + std::string(8, '\xC4') + "\xD9", 0, 10},
        BoxCase{"ModeOneAddsALineEnd", "", 10, BottomLineEnd, "\xC0" + std::string(8, '\xC4') + "\xD9", 1, 0},
        BoxCase{"ModeOneTextLine", "ab", 6, BottomLineEnd, "\xB3" "ab  \xB3", 1, 0}),
    [](const auto& info) { return info.param.name; });

struct AnswerCase {
  const char* name;
  std::string typed;
  std::optional<std::string> item;  // nothing: no answer, the caller keeps its value
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class AskLine : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AskLine, ReturnsTheFirstItem) {
  const AnswerCase& c = GetParam();
  Console console;
  feed(console, typing(c.typed));
  EXPECT_EQ(askLine(console, "Name", true), c.item);
  EXPECT_EQ(screenRows(console)[0], trimmed("Name? " + c.typed));
  EXPECT_EQ(console.cursorRow, 1);
  EXPECT_EQ(console.cursorColumn, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AskLine,
    ::testing::Values(AnswerCase{"CommaEndsTheItem", "Intro, part 2", "Intro"},
                      AnswerCase{"BlanksInsideStay", "two words  here", "two words  here"},
                      AnswerCase{"LeadingBlanksSkipped", "    y", "y"},
                      AnswerCase{"TrailingBlanksStay", "ab  ,c", "ab  "},
                      AnswerCase{"QuotesKeepCommas", "\"Intro, part 2\"", "Intro, part 2"},
                      AnswerCase{"RestAfterTheQuoteDropped", "  \"a,b\"c, d", "a,b"},
                      AnswerCase{"QuoteInsideIsPlain", "a\"b,c\"", "a\"b"},
                      AnswerCase{"EmptyFirstItem", ",x", ""},
                      AnswerCase{"QuotesGiveAnEmptyItem", "\"\"", ""},
                      AnswerCase{"EmptyLineIsNoAnswer", "", std::nullopt},
                      AnswerCase{"BlanksOnlyAreNoAnswer", "   ", std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(AskLine, TabsCountAsBlanks) {
  // Line input takes no control characters, but a line may still hold tabs.
  EXPECT_EQ(answerItem(" \t y,z", false), "y");
  EXPECT_EQ(answerItem("\t12\t3", true), "12");
}

TEST(AskLine, PromptWithoutQuestionMark) {
  Console console;
  feed(console, typing("ok"));
  EXPECT_EQ(askLine(console, "Not yet functional", false), "ok");
  EXPECT_EQ(screenRows(console)[0], "Not yet functional" "ok");
}

TEST(AskYesNo, OnlyYCountsAsYes) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"y", true}, {"Y", true}, {"  y", true}, {"y, and more", true}, {"yes", false},
      {"n", false}, {"", false}, {"y ", false}, {"\"y\"", true},
  };
  for (const auto& [typed, yes] : cases) {
    Console console;
    feed(console, typing(typed));
    EXPECT_EQ(askYesNo(console, "Sure"), yes) << '"' << typed << '"';
    EXPECT_EQ(screenRows(console)[0], trimmed("Sure? " + typed));
    // Without the question mark the question is followed by a blank.
    feed(console, typing(typed));
    EXPECT_EQ(askYesNo(console, "Leave? (y/n)", false), yes) << '"' << typed << '"';
    EXPECT_EQ(screenRows(console)[0], trimmed("Leave? (y/n) " + typed));
  }
  Console console;
  feed(console, {"y", "\x1b"});
  EXPECT_FALSE(askYesNo(console, "Sure"));  // Esc is no, whatever was typed
}

TEST(AskNumber, TakesAWholeNumberInTheRangeOrSaysWhatWasWrong) {
  const struct {
    const char* typed;
    std::optional<int32_t> value;
    const char* problem;
  } cases[] = {
      {"0", 0, ""},
      {"255", 255, ""},
      {"  12  ", 12, ""},
      {"+4", 4, ""},
      {"3x0", std::nullopt, "3x0 is not a number from 0 to 255"},
      {"abc", std::nullopt, "abc is not a number from 0 to 255"},
      {"  12abc", std::nullopt, "12abc is not a number from 0 to 255"},
      {"12 34", std::nullopt, "12 34 is not a number from 0 to 255"},
      {"7,8", std::nullopt, "7,8 is not a number from 0 to 255"},
      {"2.5", std::nullopt, "2.5 is not a number from 0 to 255"},
      {"256", std::nullopt, "256 is not a number from 0 to 255"},
      {"-1", std::nullopt, "-1 is not a number from 0 to 255"},
      {"1e3", std::nullopt, "1e3 is not a number from 0 to 255"},
      {"-", std::nullopt, "- is not a number from 0 to 255"},
      {"99999999999999999999", std::nullopt, "99999999999999999999 is not a number from 0 to 255"},
      // Nothing typed keeps the value without a word.
      {"", std::nullopt, ""},
      {"  ", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    Console console;
    feed(console, typing(c.typed));
    const TypedNumber typed = askNumberInRange(console, "Value", false, 0, 255);
    EXPECT_EQ(typed.value, c.value) << '"' << c.typed << '"';
    EXPECT_EQ(typed.problem, c.problem) << '"' << c.typed << '"';
    EXPECT_EQ(screenRows(console)[0], trimmed("Value" + std::string(c.typed)));
  }
}

}  // namespace
