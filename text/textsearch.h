// Find, replace and go to line in a text view: the search runs forward from
// the caret through the document's lines with the plain substring search or
// the pattern language of core/textmatch.h, marks a hit as a one-line
// character block with the caret at its start; a replacement expands its
// escapes and takes the block's place; Replace All is bounded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/searchtext.h"

struct EditingWindow;

// The flags of a search are TextSearchFlags' bits (core/searchtext.h).

// Searches from the caret column (after-caret 0) or one character after it
// (1). On a hit: one undo step for the caret and block, the caret on the
// match's start, the match marked (BlockFlags 9), the view scrolled to it;
// answers the match word (core/textmatch.h). On a miss: ErrorBeep and 0,
// nothing changed.
uint32_t FindText(EditingWindow* window, const char* pattern, int flags, int afterCaret);

// The replacement with its escapes expanded: a backslash and the next
// character give that character, "\t" and "\T" a tab; a final backslash is
// dropped.
std::string ExpandReplacementEscapes(const char* replacement);

// Replaces the marked block by the expanded replacement; 0 with nothing
// changed without a marked block or on a read-only document.
int ReplaceFoundText(EditingWindow* window, const char* replacement);

// Inserts a text at the caret, line breaks (CR, LF, CR LF) making new
// lines, NUL bytes left out; joined to the open undo step. The caret ends
// after the text.
void InsertTextAtCaret(EditingWindow* window, std::string_view text);

// Replaces every hit from the caret on without asking, a hit marked at the
// caret first; in each document the replacements are one undo step, which
// Un-Do Event takes back and Re-Do Event does again whole. A search that can
// match an empty run (an empty search text, a pattern without elements) is
// refused with ErrorBeep; each hit is searched after the text put in its
// place, so a replacement that holds the search text ends too. Answers the
// number of replacements.
int ReplaceAllText(EditingWindow* window, const char* pattern, const char* replacement, int flags);

// Moves the caret to the 0-based line, clamped to 0 .. TextLineCount, and
// answers the line used.
int GotoTextLine(EditingWindow* window, int line);

// The text of a one-line character block; empty when there is none.
std::string GetBlockWord(EditingWindow* window);
