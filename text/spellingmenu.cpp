// The spelling pop-up's word, items and commands.
#include "text/spellingmenu.h"

#include <algorithm>
#include <cstring>

#include "core/charclass.h"
#include "core/datafile.h"
#include "core/sound.h"
#include "core/textview.h"
#include "resources/commandcodes.rh"
#include "text/spelling.h"
#include "text/textcolour.h"
#include "text/textedit.h"
#include "text/textsearch.h"
#include "text/textundo.h"
#include "text/textviewcalls.h"

namespace {

// Drives the spelling pop-up over an editing window's Text state. Marking stores the caret's word
// as a character block in the window, and inserting, adding and deleting later act on that block,
// so the block links these steps. The suggestion search hands back packed texts, which are split
// into menu items; an item's own text is parsed again when it is chosen. Both inserting and the
// add and delete commands leave the block cleared.
constexpr size_t kItemTextLimit = 64;   // characters of an item that are read

bool IsSpellingChar(char c) {
    return IsLetterOrDigit(c) || c == '\'' || c == '_';
}

}  // namespace

std::string MarkWordAtCaret(EditingWindow* w) {
    Cell* head = w ? w->ActiveDataFile : nullptr;
    Cell* line = head ? TextLineAt(w, w->Text.CaretLineIndex) : nullptr;
    if (!line || line->tag != kTagTextLine) return "";
    // The caret column is a display column, so tabs are expanded first; only then can it index the
    // text directly.
    std::string text = ExpandTabs(TextLineString(line).c_str());
    size_t caret = size_t(std::max(0, w->Text.CaretColumn));
    if (caret >= text.size()) return "";
    w->Text.CaretLineCell = line;
    size_t first = caret, end = caret;
    while (first > 0 && IsSpellingChar(text[first - 1])) first--;
    while (end < text.size() && IsSpellingChar(text[end])) end++;
    if (end == first) return "";
    w->Text.BlockStartLine = w->Text.BlockEndLine = w->Text.CaretLineIndex;
    w->Text.BlockStartColumn = int(first);
    w->Text.BlockEndColumn = int(end);
    w->Text.BlockFlags = kBlockStream | kBlockMarked;
    InvalidateTextBlock(w);
    return text.substr(first, end - first);
}

std::vector<std::string> SpellingMenuItems(const std::string& word) {
    std::vector<std::string> items;
    std::vector<char> out;
    int n = SuggestWords(out, word.c_str(), LexiconWords.data(), LexiconWords.size());
    const char* p = out.data();
    for (int i = 0; i < n; i++) {
        // The texts lie end to end, each ended by a NUL, so the next one starts its length plus
        // one further on.
        items.emplace_back(p);
        p += items.back().size() + 1;
    }
    return items;
}

std::string SuggestionOfItem(const char* itemText) {
    if (!itemText) return "";
    std::string item(itemText, strnlen(itemText, kItemTextLimit));
    size_t colon = item.find(':');
    if (colon == std::string::npos) return item;
    // "&2 [71%]:  receive" has its colon at 8; the search from 9 skips two blanks and returns
    // "receive". Nothing but blanks behind the colon gives an empty text.
    size_t start = item.find_first_not_of(' ', colon + 1);
    return start == std::string::npos ? "" : item.substr(start);
}

int InsertSuggestion(EditingWindow* w, const char* itemText) {
    Cell* head = w ? w->ActiveDataFile : nullptr;
    if (!head || !itemText || CheckReadOnly(head, kReadOnlyTellUser)) return 0;
    std::string suggestion = SuggestionOfItem(itemText);
    PushCaretUndo(w, kUndoNewStep);
    if (w->Text.BlockFlags & kBlockMarked) {
        // The block's undo is recorded before the deletion, while its text still exists, and joins
        // the caret step just opened.
        PushBlockUndo(w, kUndoJoinStep);
        DeleteTextBlock(w);
        ClearTextBlock(w);
    }
    if (w->Text.BlockFlags) ClearTextBlock(w);
    for (char c : suggestion) InsertTextChar(w, uint8_t(c));
    PlaceTextCaret(w);
    return 1;
}

int SpellingPopupCommand(EditingWindow* w, int command) {
    if (!w) return 0;
    switch (command) {
    case CMD_TEXT_SPELL_ESCAPE:
        break;
    case CMD_TEXT_SPELL_ADD_WORD:
    case CMD_TEXT_SPELL_DELETE_WORD:
        if (w->Text.BlockFlags & kBlockMarked) {
            std::string word = GetBlockWord(w);
            int result = command == CMD_TEXT_SPELL_ADD_WORD ? AddLexiconWord(word.c_str()) : DeleteLexiconWord(word.c_str());
            if (result > 0) PlayPeep();
            else PlayBeop();
        }
        break;
    default:
        return 0;
    }
    if (w->Text.BlockFlags) ClearTextBlock(w);
    return 1;
}
