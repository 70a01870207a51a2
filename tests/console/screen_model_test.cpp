// The screen model: text output with wrapping, carriage return and
// scrolling (text and pixels alike), circles, and line input with echo.
#include <gtest/gtest.h>

#include "console/dialogs.h"
#include "fed_console.h"

namespace {

using fed::extendedKey;
using fed::feed;

struct PrintCase {
  const char* name;
  std::string text;
  std::vector<std::pair<int, std::string>> rows;  // row index, expected text
  int cursorRow, cursorColumn;
};

void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

class PrintText : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PrintText, PlacesTextAndCursor) {
  const PrintCase& c = GetParam();
  Console console;
  clearScreen(console);
  printText(console, c.text);
  const auto rows = screenRows(console);
  for (const auto& [row, text] : c.rows) EXPECT_EQ(rows[row], text) << "row " << row;
  EXPECT_EQ(console.cursorRow, c.cursorRow);
  EXPECT_EQ(console.cursorColumn, c.cursorColumn);
}

std::string numberedLines(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "L" + std::to_string(i) + (i < n ? "\n" : "");
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintText,
    ::testing::Values(
        PrintCase{"LineFeedBreaks", "ab\ncd", {{0, "ab"}, {1, "cd"}}, 1, 2},
        PrintCase{"CarriageReturnOverwrites", "abc\rX", {{0, "Xbc"}, {1, ""}}, 0, 1},
        PrintCase{"WrapsAtColumn80", std::string(81, 'a'), {{0, std::string(80, 'a')}, {1, "a"}}, 1, 1},
        // A full row already moved the cursor on; the line feed then leaves an empty row.
        PrintCase{"FullRowThenLineFeed", std::string(80, 'b') + "\nc", {{0, std::string(80, 'b')}, {1, ""}, {2, "c"}},
                  2, 1},
        PrintCase{"ThirtyRowsFitWithoutScrolling", numberedLines(30), {{0, "L1"}, {29, "L30"}}, 29, 3},
        PrintCase{"ScrollsBelowTheLastRow", numberedLines(32), {{0, "L3"}, {27, "L30"}, {29, "L32"}}, 29, 3},
        PrintCase{"FullLastRowScrolls", std::string(29, '\n') + std::string(80, 'z'),
                  {{27, ""}, {28, std::string(80, 'z')}, {29, ""}}, 29, 0},
        PrintCase{"CodePage437Shown", "\xDA\xC4\xBF\x01", {{0, "┌─┐☺"}}, 0, 4}),
    [](const auto& info) { return info.param.name; });

// The glyph of a code at a text cell, as the pixel layer holds it.
bool cellShowsGlyph(const Console& console, int row, int column, uint8_t code, uint8_t colour) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint8_t want = (kFontGlyphs[code][y] & (0x80 >> x)) ? colour : 0;
      if (console.pixels[(row * 16 + y) * kPixelWidth + column * 8 + x] != want) return false;
    }
  return true;
}

TEST(ScreenModel, GlyphsAreDrawnInTheTextColourAndScrollWithTheText) {
  Console console;
  usePixelLayer(console);
  clearScreen(console);
  console.textColour = 14;
  printText(console, "\nA");
  EXPECT_TRUE(cellShowsGlyph(console, 1, 0, 'A', 14));
  EXPECT_EQ(console.cellColours[1][0], 14);
  printText(console, std::string(29, '\n'));
  EXPECT_TRUE(cellShowsGlyph(console, 0, 0, 'A', 14));
  EXPECT_TRUE(cellShowsGlyph(console, 1, 0, ' ', 14));
  // The row scrolled in at the bottom is blank.
  for (int x = 0; x < kPixelWidth; ++x) ASSERT_EQ(console.pixels[(kPixelHeight - 1) * kPixelWidth + x], 0);
}

TEST(ScreenModel, CirclesAreRecordedDrawnClippedAndCleared) {
  Console console;
  usePixelLayer(console);
  clearScreen(console);
  drawCircle(console, 100, 100, 3, 12);
  drawCircle(console, 0, 0, 5, 9);  // partly off the picture
  drawCircle(console, 639, 479, 0, 10);
  ASSERT_EQ(console.circles.size(), 3u);
  EXPECT_EQ(console.circles[1].x, 0);
  EXPECT_EQ(console.circles[1].colour, 9);
  auto at = [&](int x, int y) { return console.pixels[y * kPixelWidth + x]; };
  EXPECT_EQ(at(103, 100), 12);
  EXPECT_EQ(at(97, 100), 12);
  EXPECT_EQ(at(100, 103), 12);
  EXPECT_EQ(at(100, 97), 12);
  EXPECT_EQ(at(100, 100), 0);  // unfilled
  EXPECT_EQ(at(101, 101), 0);
  EXPECT_EQ(at(5, 0), 9);
  EXPECT_EQ(at(0, 5), 9);
  EXPECT_EQ(at(639, 479), 10);
  clearScreen(console);
  EXPECT_TRUE(console.circles.empty());
  EXPECT_EQ(at(103, 100), 0);
}

TEST(ScreenModel, WithoutAPixelLayerOnlyTheTextIsKeptUntilOneIsAskedFor) {
  // Text that wraps and scrolls, and circles, on a console that shows no
  // pixels: nothing is drawn, and the pixel layer asked for later shows the
  // text then on the screen.
  Console console;
  clearScreen(console);
  console.textColour = 11;
  printText(console, numberedLines(31) + " " + std::string(80, 'w'));
  drawCircle(console, 100, 100, 3, 12);
  EXPECT_TRUE(console.pixels.empty());
  EXPECT_EQ(console.circles.size(), 1u);
  EXPECT_EQ(screenRows(console)[0], "L3");
  usePixelLayer(console);
  ASSERT_EQ(console.pixels.size(), static_cast<size_t>(kPixelWidth * kPixelHeight));
  EXPECT_TRUE(cellShowsGlyph(console, 0, 0, 'L', 11));
  EXPECT_TRUE(cellShowsGlyph(console, 0, 1, '3', 11));
  EXPECT_TRUE(cellShowsGlyph(console, 28, 3, ' ', 11));
  EXPECT_TRUE(cellShowsGlyph(console, 28, 4, 'w', 11));
  EXPECT_TRUE(cellShowsGlyph(console, 29, 3, 'w', 11));
  EXPECT_TRUE(cellShowsGlyph(console, 29, 4, ' ', 11));
}

TEST(PrintMessage, BreaksLinesBetweenWords) {
  const std::string a75(75, 'a'), b4(4, 'b'), c79(79, 'c');
  const struct {
    const char* what;
    std::string before;  // printed first, with printText
    std::string message;
    std::vector<std::string> rows;
  } cases[] = {
      {"a word that does not fit starts the next row", "", a75 + " bbbbbb cc", {a75, "bbbbbb cc"}},
      {"a word ending on the last column while the line goes on", "", a75 + " " + b4 + " c", {a75, b4 + " c"}},
      {"a word ending on the last column at the end of its line", "", a75 + " " + b4 + "\nnext",
       {a75 + " " + b4, "next"}},
      {"a word wider than the row is cut", "", "x " + std::string(90, 'w'),
       {"x", std::string(80, 'w'), std::string(10, 'w')}},
      {"the row counts from the cursor", "Prompt: ", "yes " + c79.substr(0, 70), {"Prompt: yes", c79.substr(0, 70)}},
      {"a line feed breaks the line", "", "one\ntwo three", {"one", "two three"}},
  };
  for (const auto& c : cases) {
    Console console;
    clearScreen(console);
    printText(console, c.before);
    printMessage(console, c.message);
    const std::vector<std::string> rows = screenRows(console);
    for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(rows[i], c.rows[i]) << c.what << ", row " << i;
    EXPECT_EQ(rows[c.rows.size()], "") << c.what;
  }
}

struct LineCase {
  const char* name;
  std::string prompt;
  std::vector<std::string> keys;
  std::optional<std::string> line;  // nothing: the line was cancelled
  std::vector<std::pair<int, std::string>> rows;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class LineInput : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineInput, EditsEchoesAndEndsOnTheNextRow) {
  const LineCase& c = GetParam();
  Console console;
  feed(console, c.keys);
  printText(console, c.prompt);
  const int startRow = console.cursorRow;
  EXPECT_EQ(readLine(console, kMaxTypedLine), c.line);
  const auto rows = screenRows(console);
  for (const auto& [row, text] : c.rows) EXPECT_EQ(rows[row], text) << "row " << row;
  EXPECT_GT(console.cursorRow, startRow);
  EXPECT_EQ(console.cursorColumn, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineInput,
    ::testing::Values(
        LineCase{"BackspaceRemovesTheLastCharacter", "? ", {"a", "b", "\b", "c", "\r"}, "ac", {{0, "? ac"}}},
        LineCase{"BackspaceOnAnEmptyLineKeepsThePrompt", "? ", {"\b", "\b", "x", "\r"}, "x", {{0, "? x"}}},
        LineCase{"ExtendedAndControlKeysAreIgnored", "",
                 {"a", extendedKey(75), extendedKey(83), "\t", "\x02", "b", "\r"}, "ab", {{0, "ab"}}},
        LineCase{"EscCancelsTheLine", "? ", {"a", "b", "\x1b"}, std::nullopt, {{0, "? ab"}, {1, ""}}},
        LineCase{"CloseRequestCancelsTheLine", "? ", {"a", kCloseRequestKey, "b", "\r"}, std::nullopt, {{0, "? a"}}},
        LineCase{"CtrlCCancelsTheLine", "? ", {"\x03"}, std::nullopt, {{0, "?"}}},
        LineCase{"BackspaceGoesBackOverARowBreak", std::string(79, '-'), {"a", "b", "\b", "\b", "c", "\r"}, "c",
                 {{0, std::string(79, '-') + "c"}, {1, ""}}},
        LineCase{"EmptyLine", "", {"\r"}, "", {{0, ""}}}),
    [](const auto& info) { return info.param.name; });

TEST(LineInput, StopsTakingCharactersAtTheLimit) {
  Console console;
  feed(console, fed::typing(std::string(kMaxTypedLine + 5, 'x') + "\b" + "y"));
  const std::optional<std::string> line = readLine(console, kMaxTypedLine);
  EXPECT_EQ(line, std::string(kMaxTypedLine - 1, 'x') + "y");
}

}  // namespace
