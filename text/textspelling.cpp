// The spelling pop-up's word and commands.
#include "text/textspelling.h"

#include <cstring>

#include "core/datafile.h"
#include "core/sound.h"
#include "core/textview.h"
#include "resources/commandcodes.rh"
#include "text/textedit.h"
#include "text/textsearch.h"
#include "text/texttoolcalls.h"
#include "text/textundo.h"
#include "text/textviewcalls.h"

namespace {

constexpr size_t kSuggestionLimit = 64;   // characters of a pop-up item read

// The ranges are plain ASCII, so a byte above 0x7F ends a word, as a hyphen or a blank does.
bool IsSpellingChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '\'' || c == '_';
}

}  // namespace

std::string MarkWordAtCaret(EditingWindow* window) {
    if (!window || !window->ActiveDataFile) return std::string();
    Cell* line = TextLineAt(window, CaretLineIndex(window));
    if (!line || line->tag != kTagTextLine) return std::string();
    std::string text = TextLineString(line);
    // A caret at or past the text's display width leaves here, so the walk below stops on a real
    // character. Both sides are display columns, not byte offsets.
    if (CaretColumn(window) >= DisplayColumn(text.c_str(), text.size())) return std::string();
    CaretLineCell(window) = line;
    // The character under the caret: the one whose display cell holds the
    // caret column (a tab covers several).
    size_t at = 0;
    // In "ab cd" with the caret at column 3, the characters end at columns 1, 2, 3 and 4; 3 < 4
    // first holds for the 'c', so at is 3.
    for (int column = 0; at < text.size(); at++) {
        column = text[at] == '\t' ? (column / kTabStop + 1) * kTabStop : column + 1;
        if (CaretColumn(window) < column) break;
    }
    // The backward walk starts before the character under the caret, so a blank right after a word
    // still finds that word: in "ab cd" at column 2, first falls to 0 and end stays 2, giving
    // "ab". Only a caret with no word character under it or just before it gives an empty run.
    size_t first = at, end = at;
    while (first > 0 && IsSpellingChar(text[first - 1])) first--;
    while (end < text.size() && IsSpellingChar(text[end])) end++;
    if (end == first) return std::string();
    BlockStartLine(window) = BlockEndLine(window) = CaretLineIndex(window);
    BlockStartColumn(window) = DisplayColumn(text.c_str(), first);
    BlockEndColumn(window) = DisplayColumn(text.c_str(), end);
    BlockFlags(window) = kBlockStream | kBlockMarked;
    InvalidateTextBlock(window);
    return text.substr(first, end - first);
}

std::string SuggestionOfItem(const char* itemText) {
    if (!itemText) return std::string();
    // The limit is applied before the colon is looked for, so whatever precedes the colon counts
    // towards it. "1: word" gives "word".
    std::string item(itemText, strnlen(itemText, kSuggestionLimit));
    size_t colon = item.find(':');
    if (colon == std::string::npos) return item;
    size_t start = item.find_first_not_of(' ', colon + 1);
    return start == std::string::npos ? std::string() : item.substr(start);
}

int SpellingPopupCommand(EditingWindow* window, int command, const char* itemText) {
    if (!window) return 0;
    Cell* head = window->ActiveDataFile;
    if (command == CMD_SPELL_ESCAPE) {
        if (BlockFlags(window)) ClearTextBlock(window);
        return 1;
    }
    if (command >= CMD_SPELL_SUGGESTION_FIRST && command <= CMD_SPELL_SUGGESTION_LAST) {
        // A refused or empty request still answers 1, because the command was the pop-up's.
        if (!itemText || !head || CheckReadOnly(head, 1)) return 1;
        // The caret record opens the undo step and the block record joins it. Both are pushed
        // before the deletion, since they copy the window's current caret and corners.
        PushCaretUndo(window, 0);
        if (BlockFlags(window) & kBlockMarked) {
            PushBlockUndo(window, 1);
            DeleteTextBlock(window);
            ClearTextBlock(window);
        }
        if (BlockFlags(window)) ClearTextBlock(window);
        for (char c : SuggestionOfItem(itemText)) InsertTextChar(window, (unsigned char)c);
        PlaceTextCaret(window);
        return 1;
    }
    if (command == CMD_SPELL_ADD_WORD || command == CMD_SPELL_DELETE_WORD) {
        if (BlockFlags(window) & kBlockMarked) {
            // The word is read from the marked block, so this has to come before the block is
            // cleared below.
            std::string word = GetBlockWord(window);
            int result = command == CMD_SPELL_ADD_WORD ? AddLexiconWord(word.c_str()) : DeleteLexiconWord(word.c_str());
            if (result > 0) PlayPeep();
            else PlayBeop();
        }
        if (BlockFlags(window)) ClearTextBlock(window);
        return 1;
    }
    return 0;
}
