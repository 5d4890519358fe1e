// Syntax colouring of text lines: a line is cut into tokens by the document's
// language mode and each token gets one of the SyntaxColors (keywords, HTML
// tags and attributes, comments, strings, numbers, labels of data-format
// lines). The mode carries from line to line: negative inside a line comment
// (which ends with the line) and, in HTML, -4 outside a tag and 4 inside one;
// in C-like text a block comment runs from its "/*" to its "*/" across lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Colour indexes into SyntaxColors.
constexpr int kColourPlain = -1;       // black
constexpr int kColourUnknown = 0;      // misspelled word, unknown HTML tag or attribute
constexpr int kColourKeyword = 1;      // keyword, HTML tag name and brackets
constexpr int kColourAttribute = 2;    // VHDL keyword with '_', HTML attribute and '='
constexpr int kColourComment = 3;
constexpr int kColourString = 4;
constexpr int kColourNumber = 6;
constexpr int kColourLabel = 7;        // first word of a data-format line
constexpr int kSyntaxColorCount = 8;

// 0x00RRGGBB, as the back buffer holds pixels.
extern const uint32_t SyntaxColors[kSyntaxColorCount];

// A run of characters of one colour.
struct TextSpan {
    int start;     // character position in the line
    int length;
    int colour;    // kColourPlain or an index into SyntaxColors
};

struct Cell;

// The colouring state carried from one line to the next.
struct ColourState {
    int mode;                    // signed language mode
    bool tagNameSeen;            // inside an HTML tag: its name has passed
    bool blockComment = false;   // C-like text: inside a "/*" comment not yet closed
};

// Lines above a painted line that are searched for the block comment it may
// start inside.
constexpr int kColourLookBackLines = 4096;

// The token that starts a line comment in the mode (";", "//", "--"),
// or null when the mode has none.
const char* CommentOpener(int mode);

// The state at the start of a document of the given TextSyntaxKind.
ColourState StartColourState(int syntaxKind);

// The state at the start of a TextLine of a document of the given
// TextSyntaxKind, for colouring from that line on without the lines above
// it. Only a block comment reaches from one line into the next, so the
// lines above are searched back, at most kColourLookBackLines of them, for
// the nearest that holds "/*" or "*/", and that line alone is coloured.
// HTML lines take their mode from their nesting state instead.
ColourState ColourStateAtLine(const Cell* line, int syntaxKind);

// Cuts the line into tokens and appends one span per token that is not
// plain (blanks and plain tokens are left out) to `spans` (emptied first).
// The state moves on to the end of the line.
void ColourTextLine(const char* text, ColourState& state, std::vector<TextSpan>& spans);

// The text with tabs expanded to blanks up to each tab stop, so that a
// character's position is its display column.
std::string ExpandTabs(const char* text);
