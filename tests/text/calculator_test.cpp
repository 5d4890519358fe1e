// The calculator's keys, display and write-back into the text.
#include <gtest/gtest.h>

#include <string>

#include "core/datafile.h"
#include "core/textview.h"
#include "text/calculator.h"
#include "text/textedit.h"
#include "tests/text/text_fixture.h"
#include "text/textundo.h"

namespace {

// Presses the keys of the text one by one ("s" for Sqrt, "r" for 1/x,
// "n" for the sign, "E" for Enter); answers the display.
std::string Press(CalculatorRegisters& r, const char* keys, std::string display = "0") {
    // The registers are changed in place and last from one call to the next, but the display is a
    // copy. A test that goes on from an earlier display has to pass the returned text back in, or
    // it starts again at "0".
    for (const char* k = keys; *k; k++) {
        // "q" stands for the square. Any other character goes through as its own code, so digits,
        // operators, "\b" and the capital memory letters need no entry here.
        int key = *k == 's' ? kCalcSquareRoot : *k == 'r' ? kCalcReciprocal : *k == 'n' ? kCalcNegate
                : *k == 'q' ? kCalcSquare : *k == 'E' ? kCalcEnter : *k;
        CalculatorKey(r, display, key);
    }
    return display;
}

TEST(CalculatorKeys, SequencesGiveTheirDisplays) {
    struct Case { const char* keys; const char* display; };
    // The displays are compared as text, so the cases fix the number format as well as the value:
    // 21 digits come out in full, without an exponent.
    const Case cases[] = {
        {"2+3*4=", "20"},                    // left to right, no precedence
        {"1/3=", "0.33333333333333"},        // 14 decimals after an operator
        {"3r", "0.333333333333333"},         // 15 after a function
        {"5/0=", "5"},                       // division by 0 keeps the accumulator
        {"0r", "Error"},                     // no inf in the display
        {"4ns", "Error"},                    // no NaN either
        {"9s", "3"},
        {"12q", "144"},
        {"1.5n", "-1.5"},
        {"100000000000000000000=", "100000000000000000000"},
        {"0.1=", "0.1"},
        {"0.05=", "0.05"},
        {"2+3==", "5"},                      // "=" twice does not repeat
        {"7+@", "0"},
        {"12\b", "1"},
    };
    for (const Case& c : cases) {
        // Fresh registers for each case, so that no accumulator or pending operator is carried
        // into the next one.
        CalculatorRegisters r = {};
        EXPECT_EQ(Press(r, c.keys), c.display) << c.keys;
    }
}

TEST(CalculatorKeys, MemoryAndEnter) {
    CalculatorRegisters r = {};
    std::string d = Press(r, "6SCE");   // MS, MC, then Enter
    EXPECT_EQ(r.memory, 0);
    d = Press(r, "4S`R");
    EXPECT_EQ(d, "4");
    // M adds the display to the memory: 4 was stored by S, and the 4 passed back in makes 8.
    d = Press(r, "M", d);
    EXPECT_EQ(r.memory, 8);
    std::string display = "2";
    // Press drops the key's return value, so it is checked directly here: 1 for Enter, -1 for a
    // key the calculator does not know.
    EXPECT_EQ(CalculatorKey(r, display, kCalcEnter), 1);
    EXPECT_EQ(CalculatorKey(r, display, 'x'), -1);
}

TEST(CalculatorText, FirstValueAndPlacedResult) {
    CalculatorRegisters r = {};
    r.accumulator = 42;
    const std::string total = "  Total   12.50";
    // The number fills columns 10 to 14. From column 10 or 13 the real reading takes all of 12.50,
    // while the integer reading at 13 stops at the point and gives 50. Column 2 is on a letter and
    // gives 0; the last result ignores the text and gives the accumulator.
    EXPECT_EQ(CalculatorFirstValue(total, 10, kCalculatorRealAtCaret, r), 12.5);
    EXPECT_EQ(CalculatorFirstValue(total, 13, kCalculatorRealAtCaret, r), 12.5);
    EXPECT_EQ(CalculatorFirstValue(total, 13, kCalculatorIntegerAtCaret, r), 50);
    EXPECT_EQ(CalculatorFirstValue("x=-3.5", 3, kCalculatorRealAtCaret, r), -3.5);
    EXPECT_EQ(CalculatorFirstValue(total, 2, kCalculatorRealAtCaret, r), 0);
    EXPECT_EQ(CalculatorFirstValue(total, 2, kCalculatorLastResult, r), 42);

    struct Case { const char* line; size_t position; int from; const char* result; const char* expected; };
    // A result keeps the old number's right end where the spaces before it allow: 25 ends in the
    // column where 12.50 did, and 125 for 5 uses two of three spaces. One space is kept, so in "a
    // 5 b" the tail moves right instead. Without a number at the caret the result takes the place
    // of a space, or is inserted in "ab".
    const Case cases[] = {
        {"  Total   12.50", 10, kCalculatorRealAtCaret, "25", "  Total      25"},
        {"x=7;", 2, kCalculatorIntegerAtCaret, "17", "x=17;"},
        {"a 5 b", 2, kCalculatorIntegerAtCaret, "125", "a 125 b"},
        {"a   5   b", 4, kCalculatorIntegerAtCaret, "125", "a 125   b"},
        {"sum ", 4, kCalculatorRealAtCaret, "9", "sum 9"},
        {"a  b", 1, kCalculatorRealAtCaret, "7", "a7 b"},
        {"ab", 1, kCalculatorRealAtCaret, "7", "a7b"},
        {"x 123456", 2, kCalculatorIntegerAtCaret, "7", "x 7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceCalculatorResult(c.line, c.position, c.from, c.result), c.expected) << c.line;
}

struct CalculatorWindowTest : TextWindowFixture {};

TEST_F(CalculatorWindowTest, TheResultIsWrittenOnceAndUndone) {
    LoadLines({"  Total   12.50"});
    Caret(0, 10);
    CalculatorRegisters r = {};
    double first = CalculatorOpeningValue(window, kCalculatorRealAtCaret);
    EXPECT_EQ(first, 12.5);
    std::string display = CalculatorValueText(first, 14);
    // The opening value is entered with "=" first; "*2" and Enter then turn 12.5 into 25.
    CalculatorKey(r, display, '=');
    display = Press(r, "*2E", display);
    EXPECT_EQ(WriteCalculatorResult(window, kCalculatorRealAtCaret, display), 1);
    EXPECT_EQ(Text(), "  Total      25");
    EXPECT_EQ(window->Text.CaretColumn, 10) << "the caret does not move";
    // One undo takes back the whole write.
    EXPECT_EQ(UndoTextEvent(window, 0), 1);
    EXPECT_EQ(Text(), "  Total   12.50");

    // Both calls return 0 and must leave the line as the undo restored it.
    EXPECT_EQ(WriteCalculatorResult(window, kCalculatorFromMenu, "25"), 0);
    EXPECT_EQ(WriteCalculatorResult(window, kCalculatorRealAtCaret, kCalculatorErrorText), 0);
    EXPECT_EQ(Text(), "  Total   12.50");
}

}  // namespace
