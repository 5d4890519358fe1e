// Painting text views: golden images of short samples in each coloured
// language (the native glyphs are blocks in the token's colour), the block
// inversion by rows, and the line limit the painter keeps.
#include "text/textpaint.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/textchain.h"
#include "core/textview.h"
#include "tests/render/image_compare.h"
#include "text/textcolour.h"

namespace {

// A window for one text document and a 320 by 96 pixel canvas. Load has to run before painting. A
// test that calls TearDown itself must put a new record into window, since gtest calls TearDown
// once more at the end.
struct PaintFixture : ::testing::Test {
    EditingWindow* window = NewEditingWindowRecord(kEditorText, 0);
    Cell* head = nullptr;
    static constexpr int kWidth = 320, kHeight = 96;
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kWidth) * kHeight);
    // Keeps a raw pointer into pixels, so pixels is declared first and must not be resized.
    TextCanvas canvas{pixels.data(), kWidth, kHeight, kWidth};

    void Load(const char* name, const std::vector<std::string>& lines) {
        head = CreateDataFile(window, name, uint32_t(kEditorText) << 16);
        window->ActiveDataFile = head;
        for (const std::string& line : lines) AppendTextLine(head, line.c_str());
        window->Text.TextLineCount = int(lines.size()) + 1;
        MeasureTextFont(window, TextFontSpec{"Courier New", 12});
    }
    void TearDown() override {
        // The ring is reached through the window record, so its cells go before the record is
        // freed.
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
    }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * kWidth + size_t(x)]; }
};

TEST_F(PaintFixture, SamplesOfEachLanguageMatchTheirGoldenImages) {
    struct {
        const char* name;
        std::vector<std::string> lines;
    } samples[] = {
        {"sample.c", {"int main(void)", "{", "\tx = 0x1F; // int", "\treturn \"done\";", "}"}},
        {"sample.asm", {"start:\tmov ax, 5\t; load", "\tint 21h", "\tdb 'ok'"}},
        {"sample.vhd", {"entity cnt is", "  port (clk : in std_logic);", "end cnt; -- done"}},
        {"sample.html", {"<html><body bgcolor=\"#fff\">", "<img src=\"a.png\" blink=1>", "text <blink>x</blink>"}},
    };
    for (auto& s : samples) {
        Load(s.name, s.lines);
        PaintTextWindow(window, canvas);
        // The golden name comes from the extension: sample.vhd gives text_vhd. Each sample name
        // needs a dot.
        std::string name = std::string("text_") + (std::strchr(s.name, '.') + 1);
        EXPECT_TRUE(MatchesGolden(name, pixels.data(), kWidth, kHeight, kWidth)) << s.name;
        // Each sample gets a window of its own, but the pixels are not cleared in between:
        // painting has to cover what the sample before left.
        TearDown();
        window = NewEditingWindowRecord(kEditorText, 0);
    }
}

// The same word int has the comment colour at column 13 and the keyword colour one line down, so a
// // comment must end with its line.
TEST_F(PaintFixture, TheColoursOfACLineLandOnTheirColumns) {
    Load("x.c", {"x = 0x1F; // int", "int"});
    PaintTextWindow(window, canvas);
    int cw = window->Text.CharWidth, lh = window->Text.LineHeight;
    // The middle of a character's cell at (column, line) carries its colour.
    auto ink = [&](int column, int line) { return At(column * cw + cw / 2, line * lh + lh / 2); };
    EXPECT_EQ(ink(0, 0), 0x000000u);                            // x
    EXPECT_EQ(ink(4, 0), SyntaxColors[kColourNumber]);          // 0x1F
    EXPECT_EQ(ink(13, 0), SyntaxColors[kColourComment]);        // int in the comment
    EXPECT_EQ(ink(0, 1), SyntaxColors[kColourKeyword]);         // int on the next line
    EXPECT_EQ(ink(1, 0), kTextBackground);                      // a blank
}

TEST_F(PaintFixture, AStreamBlockInvertsFromItsStartToItsEnd) {
    Load("x.txt", {"", "", "", "", ""});
    window->Text.BlockFlags = kBlockStream | kBlockMarked;
    window->Text.BlockStartLine = 4;
    window->Text.BlockStartColumn = 3;
    window->Text.BlockEndLine = 2;   // the corners in either order
    window->Text.BlockEndColumn = 5;
    PaintTextWindow(window, canvas);
    int cw = window->Text.CharWidth, lh = window->Text.LineHeight;
    // The lines are empty, so no glyph can put black here: on a painted canvas it means inverted
    // background.
    auto inverted = [&](int x, int line) { return At(x, line * lh + 1) == 0x000000u; };
    EXPECT_FALSE(inverted(5 * cw - 1, 2));
    EXPECT_TRUE(inverted(5 * cw, 2));
    EXPECT_TRUE(inverted(kWidth - 1, 2));
    EXPECT_TRUE(inverted(0, 3));
    EXPECT_TRUE(inverted(kWidth - 1, 3));
    EXPECT_TRUE(inverted(3 * cw - 1, 4));
    EXPECT_FALSE(inverted(3 * cw, 4));
    EXPECT_FALSE(inverted(0, 1));
    EXPECT_FALSE(inverted(0, 5));
}

TEST_F(PaintFixture, PaintingKeepsTheLineLimitAndDrawsNothingPastTheEnd) {
    Load("x.txt", {"a", "b", "c"});
    window->Text.TextLineCount = 1;
    PaintTextWindow(window, canvas);
    EXPECT_EQ(window->Text.TextLineCount, 2);   // raised to the last painted line
    window->Text.TextLineCount = 4;
    PaintTextWindow(window, canvas);
    EXPECT_EQ(window->Text.TextLineCount, 4);   // and never lowered
    EXPECT_EQ(window->Text.TopLineCell, PrevMember(PrevMember(PrevMember(head))));

    window->Text.TopLineIndex = 10;
    window->Text.TopLineCell = nullptr;
    // Black differs from the background, so a pixel left unpainted fails the check.
    std::fill(pixels.begin(), pixels.end(), 0u);
    PaintTextWindow(window, canvas);
    for (uint32_t p : pixels) ASSERT_EQ(p, kTextBackground);
}

TEST_F(PaintFixture, ALongLineScrolledFarRightPaintsItsVisibleColumns) {
    std::string longLine(262143, 'a');
    // Puts the 7 at column 200000 between two blanks, so it stands as a number and not inside a
    // run of letters. The scroll makes that column the leftmost visible one; window column 2 is
    // then column 200002, a plain letter again.
    longLine.replace(199999, 3, " 7 ");
    Load("x.c", {longLine});
    window->Text.ScrollPixelsX = 200000 * window->Text.CharWidth;
    PaintTextWindow(window, canvas);
    int cw = window->Text.CharWidth, lh = window->Text.LineHeight;
    EXPECT_EQ(At(cw / 2, lh / 2), SyntaxColors[kColourNumber]);
    EXPECT_EQ(At(2 * cw + cw / 2, lh / 2), 0x000000u);
}

}  // namespace
