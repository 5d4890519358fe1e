// Editing a text document at the caret or in the marked block: display
// columns, padding, the caret line, typing and deleting single characters
// with column-preserving pulls, splitting and joining lines, word moves,
// block deletion and sorting a column block. Every change is recorded for
// undo (text/textundo.h) and announced (DocumentLinesChanged), so that every
// other window showing the document follows it. Lines are held in std::string while edited, so a line of any
// length the readers accept is edited whole and never cut.
#pragma once

#include <cstddef>
#include <string>

#include "core/cell.h"

struct EditingWindow;

// Characters InsertTextChar takes as commands rather than text.
constexpr int kCharDeleteAtCaret = 0xFF;
constexpr int kCharBackspace = 8;
constexpr int kCharTab = 9;
constexpr int kCharEnter = 13;
constexpr int kTabStop = 8;

// The text of a TextLine (untrimmed); empty for a null cell or another kind.
std::string TextLineString(const Cell* line);
// The same into `text`, whose memory is used again: for walks over many lines.
void ReadTextLine(const Cell* line, std::string& text);
// Display width of a member: a TextLine's width (measured when too wide for
// its 16-bit value), 256 for any other member.
int MemberDisplayWidth(const Cell* member);
// Display column of a position within the text (counting stops at its end).
int DisplayColumn(const char* text, size_t position);
// The position in `text` at the display column: a tab spanning the column
// gets blanks in front of it so that a character starts there and the tab
// still ends at its stop; a shorter text is extended with tabs while the
// column lies in a later tab cell, then with blanks.
size_t PadToColumn(std::string& text, int column);

// The member on `index` (0-based) or null when the document ends first.
Cell* TextLineAt(EditingWindow* window, int index);
// The caret line's cell, appending empty lines when the caret stands below
// the last line; null without an active DataFile.
Cell* CaretLine(EditingWindow* window);
// Removes trailing blanks and tabs of the caret line (not recorded: it
// only takes back padding that typing beyond the line's end made).
void TrimCaretLine(EditingWindow* window);
// Replaces the caret line's text, recorded and joined to the step. With a
// position (not npos) the caret moves to its display column.
void SetCaretLineText(EditingWindow* window, const std::string& text, size_t caretPosition);
// WidestLineWidth from every member of the document.
void RecountTextWidth(EditingWindow* window);
// TextLineCount and WidestLineWidth from one walk over the document (the
// member count and the greatest width, each plus one), for a document just
// shown; the caret line's cell is cached on the way.
void RecountTextDocument(EditingWindow* window);

// Repaints the block's lines; ClearTextBlock also drops the block.
void InvalidateTextBlock(EditingWindow* window);
void ClearTextBlock(EditingWindow* window);

// Types one character at the caret, which may stand for an edit rather than
// text: kCharDeleteAtCaret is DeleteCharAtCaret, kCharBackspace
// DeleteCharBeforeCaret, kCharEnter SplitCaretLine, anything else non-zero
// InsertCharAtCaret. 1 when done.
int InsertTextChar(EditingWindow* window, int c);
// Each answers 0, with nothing changed, without a document, on a read-only
// one (told) or when the caret line is not a TextLine, and 1 when done; each
// pushes only records joined to the step its caller opened.
// The character at the caret goes; at the line's end the next line joins.
int DeleteCharAtCaret(EditingWindow* window);
// The character before the caret goes; at column 0, or right after a table
// bar, a beep and nothing else (lines are not joined backwards).
int DeleteCharBeforeCaret(EditingWindow* window);
// The line is split at the caret and the caret goes to the new line's start;
// in a table line the caret only moves to the next line's start.
int SplitCaretLine(EditingWindow* window);
// The character goes in at the caret, absorbed by a run of blanks so that
// the text after it keeps its columns; a tab in a table line moves the
// caret to the next cell instead.
int InsertCharAtCaret(EditingWindow* window, int c);

// Word moves and word deletion (word characters: letters and digits).
int NextWord(EditingWindow* window);
int PreviousWord(EditingWindow* window);
int DeleteWordRight(EditingWindow* window);
// Deletes the marked block's text (stream, column or line block).
int DeleteTextBlock(EditingWindow* window);
// Sorts the lines of a column block by the text in its columns; one undo
// step that replaces each moved line's text once.
int SortColumnBlock(EditingWindow* window);

// The typing path of the keyboard: one undo step that opens with the caret
// position, replaces a marked block (any other block is dropped) and types
// the character.
int TypeTextChar(EditingWindow* window, int c);
