// The text block clipboard: a block's text as other programs read it (lines
// ending in CR LF) and, beside it, a record of whether it came from a
// character, column or line block, so that a paste puts it back the same way:
// a character block flows in at the caret, a column block goes in line by
// line at the caret column, a line block goes in as whole lines above the
// caret line. Text from other programs is pasted as a character block.
#pragma once

#include <cstdint>
#include <string>

struct EditingWindow;

// Block types of the record.
constexpr int kClipCharacters = 1;
constexpr int kClipColumns = 2;
constexpr int kClipLines = 4;

// The type of the last copy made here (0 before any); a paste uses it when
// the record's format cannot be had.
extern int LastBlockType;

// The 8-byte record of a block type, and the type read back from one (its
// low three bits; 0 for a record too short to hold it).
void EncodeBlockTypeRecord(int type, uint8_t record[8]);
int DecodeBlockTypeRecord(const uint8_t* record, size_t size);

// The clipboard text of the window's block and its type; false when there is
// no block or its first line lies beyond the document.
bool TextBlockClipboardText(EditingWindow* window, std::string* text, int* type);

// Puts the marked block, or the caret line as a line block, on the clipboard.
int CopyTextBlock(EditingWindow* window);
int CopyCaretLine(EditingWindow* window);

// Pastes a text of the given type at the caret, joined to the open undo step.
int PasteTextAs(EditingWindow* window, const std::string& text, int type);
// Pastes the clipboard at the caret: a picture opens as a pixel document
// (PasteClipboardImage), anything else is pasted as its text.
int PasteTextBlock(EditingWindow* window);

// The Block menu's Copy, Cut and Paste of a text view, each one undo step.
int TextCopyCommand(EditingWindow* window);
int TextCutCommand(EditingWindow* window);
int TextPasteCommand(EditingWindow* window);
