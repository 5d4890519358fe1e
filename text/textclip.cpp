// Copy, cut and paste of text blocks through the platform clipboard.
#include "text/textclip.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/datafile.h"
#include "core/docevents.h"
#include "core/textchain.h"
#include "core/textview.h"
#include "platform/clipboard.h"
#include "text/textedit.h"
#include "text/textsearch.h"
#include "text/textundo.h"
#include "text/textviewhooks.h"
#include "text/textviewcalls.h"

// Moves text blocks between a window's line chain and the clipboard, with a small type record
// beside the text. Copying turns the block into lines ending in CR LF; pasting reads the record
// and splits the text again by block type. The copy, cut and paste commands first trim a held
// caret line and open an undo step, which later changes join. The window's block fields, caret
// index and CaretLineCell are shared state that each step must leave consistent.
int LastBlockType = 0;

namespace {

constexpr const char* kLineEnd = "\r\n";
// Stands for the end of the line without measuring it.
constexpr int kWholeLineEnd = 32767;   // end column of a caret line made a line block

std::string Trimmed(std::string text) {
    // When nothing but blanks and tabs is found the result is empty, not the unchanged text.
    size_t keep = text.find_last_not_of(" \t");
    text.resize(keep == std::string::npos ? 0 : keep + 1);
    return text;
}

// The characters of a line from display column `from` up to (not including)
// column `to` (-1: the end).
std::string ColumnSlice(const Cell* line, int from, int to) {
    std::string text = TextLineString(line);
    PadToColumn(text, from);
    size_t end = to < 0 ? std::string::npos : PadToColumn(text, to);
    // The start is looked up again after the call for the end column, so both indices refer to the
    // text in its final form.
    size_t start = PadToColumn(text, from);
    if (end == std::string::npos) end = text.size();
    return text.substr(start, end - start);
}

bool IsLine(const Cell* head, const Cell* cell) { return cell && cell != head && cell->tag == kTagTextLine; }

void* Owner(EditingWindow* window) { return window->Frame; }

// Splits at CR, LF or CR LF; the last piece has no line end.
std::vector<std::string> Pieces(const std::string& text) {
    // Starting with one piece means the result is never empty, so callers may use back() freely.
    // "a\r\nb\r\n" gives "a", "b" and an empty last piece.
    std::vector<std::string> pieces(1);
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            // Skips the LF of a CR LF pair, which would otherwise produce an extra empty line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') i++;
            pieces.emplace_back();
        } else if (c) {
            // NUL characters are dropped, since the pieces go on to calls that take C strings.
            pieces.back().push_back(c);
        }
    }
    return pieces;
}

}  // namespace

void EncodeBlockTypeRecord(int type, uint8_t record[8]) {
    std::memset(record, 0, 8);
    const char* name = type == kClipColumns ? "Colm" : type == kClipLines ? "Line" : "Char";
    // The type is stored as a digit character. The low three bits of '0' are zero, so '4' (0x34)
    // masked with 7 reads back as 4. An unknown type is written as characters.
    record[0] = uint8_t('0' + (type == kClipColumns || type == kClipLines ? type : kClipCharacters));
    std::memcpy(record + 2, name, 4);
}

int DecodeBlockTypeRecord(const uint8_t* record, size_t size) {
    return record && size >= 1 ? record[0] & 7 : 0;
}

bool TextBlockClipboardText(EditingWindow* window, std::string* text, int* type) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    int32_t flags = window->Text.BlockFlags;
    if (!head || !(flags & (kBlockStream | kBlockColumn | kBlockLines))) return false;
    int l1 = window->Text.BlockStartLine, c1 = window->Text.BlockStartColumn;
    int l2 = window->Text.BlockEndLine, c2 = window->Text.BlockEndColumn;
    text->clear();
    if (flags & kBlockColumn) {
        *type = kClipColumns;
        if (l2 < l1) std::swap(l1, l2);
        if (c2 < c1) std::swap(c1, c2);
    } else if (flags & kBlockLines) {
        *type = kClipLines;
        if (l2 < l1) std::swap(l1, l2);
    } else {
        *type = kClipCharacters;
        if (int64_t(l2) * 65536 + c2 < int64_t(l1) * 65536 + c1) {
            std::swap(l1, l2);
            std::swap(c1, c2);
        }
    }
    Cell* line = TextLineAt(window, l1);
    if (!IsLine(head, line)) return false;
    if (*type == kClipCharacters) {
        if (l1 == l2) {
            *text = ColumnSlice(line, c1, c2);
            return true;
        }
        *text = Trimmed(ColumnSlice(line, c1, -1)) + kLineEnd;
        // The first line runs from its start column to its end, lines between are taken whole, and
        // the last stops before c2 without a line end. Every line but the last loses its trailing
        // blanks.
        for (int i = l1 + 1; i < l2; i++) {
            line = NextMember(line);
            // If the chain ends before the block does, the text gathered so far still counts as a
            // copy.
            if (!IsLine(head, line)) return true;
            *text += Trimmed(TextLineString(line)) + kLineEnd;
        }
        line = NextMember(line);
        if (IsLine(head, line)) *text += ColumnSlice(line, 0, c2);
        return true;
    }
    for (int i = l1; i <= l2 && IsLine(head, line); i++, line = NextMember(line)) {
        if (*type == kClipLines) *text += Trimmed(TextLineString(line));
        else if (l1 == l2) *text += ColumnSlice(line, c1, c2 + 1);
        else *text += Trimmed(ColumnSlice(line, c1, c2 + 1));
        *text += kLineEnd;
    }
    return true;
}

int CopyTextBlock(EditingWindow* window) {
    std::string text;
    int type = 0;
    if (!TextBlockClipboardText(window, &text, &type)) return 0;
    uint8_t record[kBlockTypeRecordSize];
    EncodeBlockTypeRecord(type, record);
    LastBlockType = window->Text.BlockFlags & 7;
    window->Text.CaretLineCell = nullptr;
    return PutClipboardText(Owner(window), text, record, sizeof record);
}

int CopyCaretLine(EditingWindow* window) {
    if (!window || !window->ActiveDataFile) return 0;
    // The held caret cell is preferred; the index is looked up only when there is none.
    Cell* line = window->Text.CaretLineCell ? window->Text.CaretLineCell : TextLineAt(window, window->Text.CaretLineIndex);
    if (!IsLine(window->ActiveDataFile, line)) return 0;
    uint8_t record[kBlockTypeRecordSize];
    EncodeBlockTypeRecord(kClipLines, record);
    LastBlockType = kClipLines;
    window->Text.CaretLineCell = nullptr;
    return PutClipboardText(Owner(window), Trimmed(TextLineString(line)) + kLineEnd, record, sizeof record);
}

int PasteTextAs(EditingWindow* window, const std::string& text, int type) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head || CheckReadOnly(head, kReadOnlyTellUser)) return 0;
    Cell* line = CaretLine(window);
    if (!IsLine(head, line)) return 0;
    if (type == kClipColumns) {
        std::vector<std::string> pieces = Pieces(text);
        // A text ending in a line break has no piece after it.
        if (pieces.size() > 1 && pieces.back().empty()) pieces.pop_back();
        int column = window->Text.CaretColumn;
        int firstLine = window->Text.CaretLineIndex;
        for (size_t i = 0; i < pieces.size(); i++) {
            std::string current = TextLineString(line);
            // Each piece goes in at the same display column, so the index is worked out anew for
            // every line.
            size_t p = PadToColumn(current, column);
            current.insert(p, pieces[i]);
            window->Text.CaretLineCell = line;
            // For the last piece the index just behind the inserted text is passed along; the
            // earlier pieces pass npos.
            SetCaretLineText(window, current, i + 1 == pieces.size() ? p + pieces[i].size() : std::string::npos);
            if (i + 1 == pieces.size()) break;
            Cell* next = NextMember(line);
            // A column paste adds no lines, so it ends at the document's last line even if pieces
            // remain.
            if (!IsLine(head, next)) break;
            line = next;
            window->Text.CaretLineIndex++;
        }
        if (window->Text.CaretColumn < column) window->Text.CaretColumn = column;
        // The same count is given for old and new lines, because the lines change but their number
        // does not.
        DocumentLinesChanged(window, head, firstLine, window->Text.CaretLineIndex - firstLine + 1,
                             window->Text.CaretLineIndex - firstLine + 1);
        window->Text.CaretLineCell = nullptr;
        PushCaretUndo(window, kUndoJoinStep);
        int height = window->Text.LineHeight > 0 ? window->Text.LineHeight : 1;
        InvalidateTextRows(window, std::max(0, (firstLine - window->Text.TopLineIndex) * height), -1);
        PlaceTextCaret(window);
        return 1;
    }
    if (type == kClipLines) {
        std::vector<std::string> pieces = Pieces(text);
        // A closing line break ends the last line and does not start another, so its empty piece
        // is dropped. An empty text therefore inserts nothing.
        if (pieces.back().empty()) pieces.pop_back();
        int firstLine = window->Text.CaretLineIndex;
        for (const std::string& piece : pieces) {
            int width = std::min(TextDisplayWidth(piece.c_str()), 0xFFFF);
            // The tag keeps the display width in its upper 16 bits, which is why the width is
            // capped at 0xFFFF before the shift. Each new line is placed by the same caret line,
            // so the pieces keep their order.
            Cell* made = ListAppendText(line, kTagTextLine | (uint32_t(width) << 16), piece.c_str());
            if (!made) break;
            PushLineInsertedUndo(window, made, kUndoJoinStep);
            // The caret stays on its old line, whose index grows by one with each line put above
            // it.
            window->Text.CaretLineIndex++;
            window->Text.TextLineCount++;
            if (width >= window->Text.WidestLineWidth) window->Text.WidestLineWidth = width + 1;
        }
        DocumentLinesChanged(window, head, firstLine, 0, window->Text.CaretLineIndex - firstLine);
        // Lines inserted at or above the top of the view change which cell belongs to that index,
        // so the stored cell is dropped.
        if (firstLine == 0 || firstLine <= window->Text.TopLineIndex) window->Text.TopLineCell = nullptr;
        window->Text.CaretLineCell = line;
        PushCaretUndo(window, kUndoJoinStep);
        UpdateTextScrollRanges(window);
        int height = window->Text.LineHeight > 0 ? window->Text.LineHeight : 1;
        InvalidateTextRows(window, std::max(0, (firstLine - window->Text.TopLineIndex) * height), -1);
        PlaceTextCaret(window);
        return 1;
    }
    InsertTextAtCaret(window, text);
    return 1;
}

int PasteTextBlock(EditingWindow* window) {
    if (!window || !window->ActiveDataFile) return 0;
    // The picture is tried first; text is read only when no picture was taken.
    if (PasteClipboardImage(window)) return 1;   // the window shows the picture now
    std::string text;
    uint8_t record[kBlockTypeRecordSize];
    size_t recordSize = 0;
    if (!GetClipboardText(Owner(window), &text, record, &recordSize)) return 0;
    int type = recordSize ? DecodeBlockTypeRecord(record, recordSize) : kClipCharacters;
    // A record may decode to 0 or another unused value; everything except columns and lines flows
    // in as characters.
    if (type != kClipColumns && type != kClipLines) type = kClipCharacters;
    int done = PasteTextAs(window, text, type);
    window->Text.CaretLineCell = nullptr;
    return done;
}

int TextCopyCommand(EditingWindow* window) {
    if (!window || !window->ActiveDataFile) return 0;
    if (window->Text.CaretLineCell) TrimCaretLine(window);
    PushCaretUndo(window, kUndoNewStep);
    // Without a marked block the caret line is copied, and there is no block to clear afterwards.
    if (!(window->Text.BlockFlags & kBlockMarked)) return CopyCaretLine(window);
    int done = CopyTextBlock(window);
    ClearTextBlock(window);
    PlaceTextCaret(window);
    return done;
}

int TextCutCommand(EditingWindow* window) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return 0;
    if (window->Text.CaretLineCell) TrimCaretLine(window);
    PushCaretUndo(window, kUndoNewStep);
    if (window->Text.BlockFlags & kBlockMarked) {
        // The undo must be taken before the deletion below, while the block's lines are still
        // there.
        PushBlockUndo(window, kUndoJoinStep);
        CopyTextBlock(window);
    } else {
        if (!CopyCaretLine(window)) return 0;
        PushBlockUndo(window, kUndoJoinStep);
        // The caret line is turned into a one-line line block, so the shared deletion below treats
        // it like a marked one.
        window->Text.BlockStartLine = window->Text.BlockEndLine = window->Text.CaretLineIndex;
        window->Text.BlockStartColumn = 0;
        window->Text.BlockEndColumn = kWholeLineEnd;
        window->Text.BlockFlags = kBlockLines;
    }
    DeleteTextBlock(window);
    ClearTextBlock(window);
    PlaceTextCaret(window);
    return 1;
}

int TextPasteCommand(EditingWindow* window) {
    if (!window || !window->ActiveDataFile) return 0;
    if (window->Text.CaretLineCell) TrimCaretLine(window);
    PushCaretUndo(window, kUndoNewStep);
    int done = PasteTextBlock(window);
    // A pasted picture may have changed the kind of editor, and the text caret is placed only
    // while the window still shows text.
    if (EditorKindOf(window) == kEditorText) PlaceTextCaret(window);
    return done;
}
