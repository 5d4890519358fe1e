// Find, replace and go to line on the text view's fields and lines.
#include "text/textsearch.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/datafile.h"
#include "core/docevents.h"
#include "core/sound.h"
#include "core/textchain.h"
#include "core/textmatch.h"
#include "core/textscan.h"
#include "core/textview.h"
#include "core/undo.h"
#include "text/textedit.h"
#include "text/textundo.h"
#include "text/textviewcalls.h"
#include "text/textviewhooks.h"

namespace {

constexpr const char* kPatternCharacters = "\\?*^<>[]";

// One of these characters anywhere in the text selects FindPattern, unless the verbatim flag is
// set; everything else goes to FindSubstring.
bool UsesPattern(const char* pattern, int flags) {
    return !(flags & kTextSearchVerbatim) && std::strpbrk(pattern, kPatternCharacters);
}

// The whole-word flag reaches only the plain substring search; a pattern search takes nothing but
// the case flag.
bool Search(const char* text, const char* pattern, int flags, bool pattern_, SearchSpan* span) {
    int matchFlags = flags & kTextSearchCaseSensitive ? kSearchCaseSensitive : 0;
    if (pattern_) return FindPattern(text, pattern, matchFlags, span) != 0;
    if (flags & kTextSearchWholeWord) matchFlags |= kSearchWholeWord;
    return FindSubstring(text, pattern, matchFlags, span) != 0;
}

int RowsOf(EditingWindow* w) { return w->Text.LineHeight > 0 ? w->Text.TextClientHeight / w->Text.LineHeight : 0; }

// Brings the line into the window, half a page from the top, when it lies
// outside it.
void ShowLine(EditingWindow* w, int line) {
    if (line >= w->Text.TopLineIndex && line < w->Text.TopLineIndex + RowsOf(w)) return;
    w->Text.TopLineIndex = std::max(0, line - RowsOf(w) / 2);
    w->Text.TopLineCell = nullptr;
}

}  // namespace

// Searches from the caret to the document's end without wrapping, then, if asked, through the
// other text documents. A hit is left marked as a stream block with the caret at its start, which
// is what ReplaceFoundText works on. A miss beeps and leaves caret, block and undo as they were.
uint32_t FindText(EditingWindow* window, const char* pattern, int flags, int afterCaret) {
    if (!window || !pattern) return 0;
    Cell* line = CaretLine(window);
    if (!line) return 0;
    bool usePattern = UsesPattern(pattern, flags);
    int index = window->Text.CaretLineIndex;
    SearchSpan span{};
    std::string text;
    bool found = false;
    // Search is given only the tail of the caret line, so a pattern beginning with '<' is tried
    // here only when that tail is the whole line. Otherwise it starts with the next line.
    if (window->Text.CaretColumn < MemberDisplayWidth(line) &&
        (pattern[0] != '<' || (window->Text.CaretColumn == 0 && !afterCaret))) {
        text = TextLineString(line);
        size_t start = PadToColumn(text, window->Text.CaretColumn) + (afterCaret ? 1 : 0);
        if (start <= text.size() && Search(text.c_str() + start, pattern, flags, usePattern, &span)) {
            // The hit was counted from the tail: with start 5, a hit at 2 lies at offset 7 of the
            // line.
            span.position += start;
            found = true;
        }
    }
    while (!found && NextItem(line)) {
        index++;
        ReadTextLine(line, text);   // the string's memory serves every line
        found = Search(text.c_str(), pattern, flags, usePattern, &span);
    }
    // On into the window's other text documents, in ring order, never back
    // to the top of the document the search began in.
    Cell* hitDocument = window->ActiveDataFile;
    if (!found && (flags & kTextSearchOtherDocuments) && hitDocument->link) {
        Cell* self = WindowRing(window);
        for (Cell* node = NextMember(hitDocument->link); !found && node != hitDocument->link; node = NextMember(node)) {
            if (node == self || node->tag != kTagDataFileNode || !node->link) continue;
            if (DataFileKind(node->link) != kEditorText) continue;
            line = node->link;
            index = -1;
            while (!found && NextItem(line)) {
                index++;
                ReadTextLine(line, text);
                found = Search(text.c_str(), pattern, flags, usePattern, &span);
            }
            if (found) hitDocument = node->link;
        }
    }
    if (!found) {
        ErrorBeep();
        return 0;
    }
    if (hitDocument != window->ActiveDataFile) {
        ActivateTextDocument(window, hitDocument);
        // If the window did not switch, line and index belong to a document it does not show, so
        // the hit is given up before any caret field is touched.
        if (window->ActiveDataFile != hitDocument) return 0;
        RecountTextDocument(window);
    }

    // Caret and old block are recorded before they are overwritten, as one step, and after the
    // switch, so that they describe the document now active.
    PushCaretUndo(window, kUndoNewStep);
    if (window->Text.BlockFlags & kBlockMarked) {
        PushBlockUndo(window, kUndoJoinStep);
        ClearTextBlock(window);
    }
    window->Text.CaretLineCell = line;
    window->Text.CaretLineIndex = index;
    // Offsets in the string become display columns here, since a tab is one character but several
    // columns wide. The packed answer keeps the offsets.
    window->Text.CaretColumn = DisplayColumn(text.c_str(), span.position);
    ShowLine(window, index);
    UpdateTextScrollRanges(window);
    PlaceTextCaret(window);
    window->Text.BlockStartLine = window->Text.BlockEndLine = index;
    window->Text.BlockStartColumn = window->Text.CaretColumn;
    window->Text.BlockEndColumn = DisplayColumn(text.c_str(), span.position + span.length);
    window->Text.BlockFlags = kBlockStream | kBlockMarked;
    InvalidateTextRows(window, 0, -1);
    return PackSearchResult(span.position, span.length);
}

// A backslash before t or T makes a tab, and before any other character gives that character, so a
// doubled one yields a single backslash and "\n" a plain n. A lone backslash at the end is
// dropped.
std::string ExpandReplacementEscapes(const char* replacement) {
    std::string out;
    if (!replacement) return out;
    for (const char* p = replacement; *p; p++) {
        if (*p != '\\') {
            out.push_back(*p);
            continue;
        }
        if (!*++p) break;
        out.push_back(*p == 't' || *p == 'T' ? '\t' : *p);
    }
    return out;
}

int ReplaceFoundText(EditingWindow* window, const char* replacement) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head || !(window->Text.BlockFlags & kBlockMarked) || CheckReadOnly(head, kReadOnlyTellUser)) return 0;
    std::string text = ExpandReplacementEscapes(replacement);
    // The caret record opens the undo step and the later records join it, so deletion and
    // insertion are undone together. The block has to be recorded and deleted before
    // ClearTextBlock forgets its ends.
    PushCaretUndo(window, kUndoNewStep);
    PushBlockUndo(window, kUndoJoinStep);
    DeleteTextBlock(window);
    ClearTextBlock(window);
    InsertTextAtCaret(window, text);
    return 1;
}

// Cuts the caret line in two, grows the first half with the text, and hangs the second half on the
// last line. Inserting "X", a line break and "Y" into "abcd" at column 2 gives "abX" and "Ycd",
// with the caret after Y. The undo records pushed here join the current step, so the caller opens
// one first, as ReplaceFoundText does.
void InsertTextAtCaret(EditingWindow* window, std::string_view text) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head || CheckReadOnly(head, kReadOnlyTellUser)) return;
    Cell* line = CaretLine(window);
    if (!line || line->tag != kTagTextLine) return;
    int firstLine = window->Text.CaretLineIndex;
    std::string current = TextLineString(line);
    size_t p = PadToColumn(current, window->Text.CaretColumn);
    std::string rest = current.substr(p);
    current.resize(p);
    bool linesAdded = false;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c == 0) continue;
        if (c != '\r' && c != '\n') {
            current.push_back(c);
            continue;
        }
        // A CR LF pair is one line break; either character alone is one too.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') i++;
        SetCaretLineText(window, current, std::string::npos);
        Cell* made = ListAppendText(NextMember(window->Text.CaretLineCell), kTagTextLine, "");
        // Here current still holds the text just written, so the tail cut off above goes back onto
        // this same line; the rest of the inserted text is left out.
        if (!made) break;
        PushLineInsertedUndo(window, made, kUndoJoinStep);
        window->Text.CaretLineCell = made;
        window->Text.CaretLineIndex++;
        window->Text.TextLineCount++;
        current.clear();
        linesAdded = true;
    }
    size_t caret = current.size();
    current += rest;
    SetCaretLineText(window, current, caret);
    // One old line has become several: two breaks report 1 line replaced by 3.
    DocumentLinesChanged(window, head, firstLine, 1, window->Text.CaretLineIndex - firstLine + 1);
    PushCaretUndo(window, kUndoJoinStep);
    if (linesAdded) UpdateTextScrollRanges(window);
    int height = window->Text.LineHeight > 0 ? window->Text.LineHeight : 1;
    int top = std::max(0, (firstLine - window->Text.TopLineIndex) * height);
    // Without new lines only the caret line's row changes; with them every row below shifts, so
    // the repaint runs on to the bottom.
    InvalidateTextRows(window, top, linesAdded ? -1 : top + height);
    PlaceTextCaret(window);
}

int ReplaceAllText(EditingWindow* window, const char* pattern, const char* replacement, int flags) {
    if (!window || !window->ActiveDataFile || !pattern) return 0;
    // A search that can match an empty run would find the same place again
    // and again: refused.
    SearchSpan span{};
    if (!*pattern || (UsesPattern(pattern, flags) &&
                      FindPattern("", pattern, flags & kTextSearchCaseSensitive ? kSearchCaseSensitive : 0, &span))) {
        ErrorBeep();
        return 0;
    }
    // Each document's replacements become one undo step: the top of every
    // undo stack the search may reach is marked first.
    std::vector<std::pair<Cell*, Cell*>> marks{{window->ActiveDataFile, UndoStackTop(window->ActiveDataFile)}};
    if ((flags & kTextSearchOtherDocuments) && window->ActiveDataFile->link) {
        Cell* own = window->ActiveDataFile->link;
        for (Cell* node = NextMember(own); node != own; node = NextMember(node))
            if (node->tag == kTagDataFileNode && node->link && DataFileKind(node->link) == kEditorText)
                marks.emplace_back(node->link, UndoStackTop(node->link));
    }
    int count = 0;
    // Across documents the search comes round to those already done, whose
    // replacements may match again: a document is replaced in once.
    std::vector<Cell*> done{window->ActiveDataFile};
    // The search resumes at the caret, which each insertion leaves behind the new text, so
    // replacing "a" by "aa" does not meet its own output. Text above the starting caret is not
    // reached. The loop normally ends with FindText's miss and its beep, or at a document that is
    // read-only.
    while (!CheckReadOnly(window->ActiveDataFile, kReadOnlyTellUser) && FindText(window, pattern, flags, 0)) {
        if (window->ActiveDataFile != done.back()) {
            if (std::find(done.begin(), done.end(), window->ActiveDataFile) != done.end()) break;
            done.push_back(window->ActiveDataFile);
        }
        if (window->Text.BlockEndColumn == window->Text.BlockStartColumn) break;   // an empty hit: no progress
        if (!ReplaceFoundText(window, replacement)) break;
        count++;
    }
    // Documents without a hit received no records from this run, so their undo steps stay as they
    // are.
    for (const auto& [document, mark] : marks)
        if (std::find(done.begin(), done.end(), document) != done.end()) JoinUndoStepsSince(document, mark);
    return count;
}

// Takes a line index from 0 and answers the one used: with TextLineCount 120, asking for 500 goes
// to 120. A block still being extended is recorded and dropped, while one already finished stays
// marked.
int GotoTextLine(EditingWindow* window, int line) {
    if (!window || !window->ActiveDataFile) return 0;
    line = std::clamp(line, 0, std::max(0, window->Text.TextLineCount));
    PushCaretUndo(window, kUndoNewStep);
    if (window->Text.BlockFlags & kBlockExtending) {
        PushBlockUndo(window, kUndoJoinStep);
        ClearTextBlock(window);
    }
    window->Text.CaretLineIndex = line;
    window->Text.CaretColumn = 0;
    // The cell of the old line must not outlive the index change; with none cached, the line is
    // found again from its index.
    window->Text.CaretLineCell = nullptr;
    ShowLine(window, line);
    UpdateTextScrollRanges(window);
    PlaceTextCaret(window);
    InvalidateTextRows(window, 0, -1);
    return line;
}

// Answers an empty string unless a stream block lies within one line and runs forward; a block
// dragged from right to left gives nothing.
std::string GetBlockWord(EditingWindow* window) {
    if (!window || !window->ActiveDataFile || !(window->Text.BlockFlags & kBlockStream)) return std::string();
    if (window->Text.BlockStartLine != window->Text.BlockEndLine || window->Text.BlockStartColumn > window->Text.BlockEndColumn)
        return std::string();
    std::string text = TextLineString(TextLineAt(window, window->Text.BlockStartLine));
    PadToColumn(text, window->Text.BlockStartColumn);
    size_t end = PadToColumn(text, window->Text.BlockEndColumn);
    // The start is asked for again after both ends are padded, so that both offsets fit the final
    // string. A block reaching past the line's end yields trailing blanks.
    size_t start = PadToColumn(text, window->Text.BlockStartColumn);
    return text.substr(start, end - start);
}
