// The text view's spelling pop-up: the word under a right click marked as a
// block, the menu of suggestions for it, and what its items do (type a
// suggestion in the word's place, add the word to the lexicon or delete it).
// The menu itself is shown by the view (text/win32/textwindow.cpp).
#pragma once

#include <string>
#include <vector>

struct EditingWindow;

// Marks the word around the caret (letters, digits, apostrophes and
// underscores) as a character block on the caret line, which becomes
// CaretLineCell, and answers it; empty, with nothing marked, when the caret
// is on no such word or beyond its line's end. No line is appended.
std::string MarkWordAtCaret(EditingWindow* window);
// The suggestion items for the word ("&1 [62%]:  receive" ...), at most nine.
std::vector<std::string> SpellingMenuItems(const std::string& word);
// The text an item puts in the word's place: the item after its first ":"
// and the blanks behind it (all of it without a ":"), reading at most 64
// characters of the item.
std::string SuggestionOfItem(const char* itemText);
// Types the item's suggestion in place of the marked word and places the
// caret; one undo step. 0, with nothing changed, on a read-only document.
// 1 when done.
int InsertSuggestion(EditingWindow* window, const char* itemText);
// The pop-up's own commands: escape, add the marked word, delete it. 1 when
// the command was one of them.
int SpellingPopupCommand(EditingWindow* window, int command);
