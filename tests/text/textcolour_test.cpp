// Syntax colouring: each language mode's tokens and their colours, comments
// ending with their line, and HTML tags across lines.
#include "text/textcolour.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/docinfo.h"
#include "core/textchain.h"

namespace {

// The coloured runs of the lines as "text:colour" separated by blanks, lines
// by '/'; neighbouring tokens of one colour make one run.
std::string Colours(int kind, std::vector<std::string> lines) {
    ColourState state = StartColourState(kind);
    std::vector<TextSpan> spans;
    std::string out;
    for (size_t i = 0; i < lines.size(); i++) {
        if (i) out += '/';
        ColourTextLine(lines[i].c_str(), state, spans);
        for (const TextSpan& s : spans) {
            if (out.size() && out.back() != '/') out += ' ';
            out += lines[i].substr(size_t(s.start), size_t(s.length)) + ":" + std::to_string(s.colour);
        }
    }
    return out;
}

TEST(TextColour, EachModeColoursItsTokens) {
    struct {
        int kind;
        std::vector<std::string> lines;
        const char* colours;
    } cases[] = {
        {kSyntaxCLike, {"x = 0x1F; // int", "int y;"}, "0x1F:6 // int:3/int:1"},
        {kSyntaxCLike, {"s = \"a b\"; c = 'q';"}, "\"a b\":4 'q':4"},
        {kSyntaxCLike, {"while (WHILE)"}, "while:1 WHILE:1"},
        {kSyntaxAssembler, {"mov ax, 5 ; int", "int"}, "5:6 ; int:3/"},
        {kSyntaxVhdl, {"signal a : std_logic; -- x"}, "signal:1 std_logic:2 -- x:3"},
        {kSyntaxHtml, {"<img src=x>text"}, "<img:1 src=:2 x:0 >:1"},
        {kSyntaxHtml, {"<blink>"}, "<:1 blink:0 >:1"},
        {kSyntaxHtml, {"<a", "href=1>int"}, "<a:1/href=:2 1:6 >:1"},
        {kSyntaxHtml, {"</b>"}, "</b>:1"},
        {kSyntaxPlainText, {"int 42 \"q\""}, ""},
        {kSyntaxNone, {"int 42"}, ""},
        {kSyntaxOther, {"Line layer: 3"}, "Line:7 layer:1 3:6"},
        // Block comments run to their "*/", across lines.
        {kSyntaxCLike, {"int a; /* int 42 */ int 7"}, "int:1 /* int 42 */:3 int:1 7:6"},
        {kSyntaxCLike, {"/* while 1", "int 0x10 \"s\" // x", "end */ int 2"},
         "/* while 1:3/int 0x10 \"s\" // x:3/end */:3 int:1 2:6"},
        {kSyntaxCLike, {"/*/ int */ int"}, "/*/ int */:3 int:1"},
        {kSyntaxCLike, {"s = \"/* no\"; int", "int"}, "\"/* no\":4 int:1/int:1"},
        {kSyntaxCLike, {"// not /* a block", "int"}, "// not /* a block:3/int:1"},
        {kSyntaxCLike, {"x /* a */ y /* b", "int"}, "/* a */:3 /* b:3/int:3"},
        {kSyntaxVhdl, {"/* signal"}, "signal:1"},
    };
    for (auto& c : cases) EXPECT_EQ(Colours(c.kind, c.lines), c.colours) << c.lines[0];
}

// A view that starts painting at any line must colour it as the whole
// document coloured from its top does.
TEST(TextColour, AnyLineStartsInTheStateTheLinesAboveLeaveIt) {
    const std::vector<std::string> lines = {
        "int a; /* one", "int 1", "", "still */ int b;", "// line /* not a block",
        "int c; /* short */ int d;", "\"/*\" int e;", "/**/ int f;", "/*", "/* nested?", "*/", "int g;",
        "x = 4 / 2; /* tail", "\t*/ int h;",
    };
    Cell document = {};
    MakeRingOfOne(&document);
    std::vector<Cell*> cells;
    for (const std::string& text : lines) cells.push_back(AppendTextLine(&document, text.c_str()));
    ColourState carried = StartColourState(kSyntaxCLike);
    std::vector<TextSpan> spans;
    for (size_t i = 0; i < lines.size(); i++) {
        ColourState fresh = ColourStateAtLine(cells[i], kSyntaxCLike);
        EXPECT_EQ(fresh.blockComment, carried.blockComment) << "line " << i;
        ColourTextLine(ExpandTabs(lines[i].c_str()).c_str(), carried, spans);
    }
    // A comment opened further up than the search reaches is not seen.
    Cell far = {};
    MakeRingOfOne(&far);
    AppendTextLine(&far, "/* opened");
    for (int i = 0; i < kColourLookBackLines; i++) AppendTextLine(&far, "text");
    Cell* last = AppendTextLine(&far, "int");
    EXPECT_FALSE(ColourStateAtLine(last, kSyntaxCLike).blockComment);
    EXPECT_TRUE(ColourStateAtLine(PrevMember(last), kSyntaxCLike).blockComment);
    // Other modes have no block comments.
    EXPECT_FALSE(ColourStateAtLine(cells[1], kSyntaxVhdl).blockComment);
    ReleaseCellTree(&document);
    ReleaseCellTree(&far);
}

TEST(TextColour, ExpandTabsPutsCharactersOnTheirDisplayColumns) {
    EXPECT_EQ(ExpandTabs("a\tb"), "a       b");
    EXPECT_EQ(ExpandTabs("\t"), "        ");
    EXPECT_EQ(ExpandTabs("12345678\tx"), "12345678        x");
    EXPECT_EQ(ExpandTabs(nullptr), "");
}

}  // namespace
