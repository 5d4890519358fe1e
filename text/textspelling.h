// The text view's spelling pop-up, apart from the menu itself: the word
// under a right click marked as a block, and what the pop-up's items do to
// it (a suggestion typed in its place, the word added to or removed from the
// lexicon, or nothing). The menu is made and tracked by text/win32/.
#pragma once

#include <string>

struct EditingWindow;

// After the caret moved to the click: when the caret line exists and the
// caret column lies inside it, the word around the caret (letters, digits,
// apostrophes and underscores) becomes a one-line character block
// (BlockFlags 9) and is answered. Otherwise "" and no block. Nothing is
// appended to the document.
std::string MarkWordAtCaret(EditingWindow* window);

// The text a suggestion item puts in the word's place: the item text after
// its first ':' and the blanks behind it (all of it without a ':'), at most
// 64 characters.
std::string SuggestionOfItem(const char* itemText);

// Runs a pop-up command: Escape clears the block; a suggestion (its item
// text given; none: nothing) replaces the marked word as one undo step,
// refused on a read-only document; Add and Delete word change the lexicon by the marked
// word, a peep when it changed and a beop else, and clear the block.
// 1 when the command was the pop-up's.
int SpellingPopupCommand(EditingWindow* window, int command, const char* itemText);
