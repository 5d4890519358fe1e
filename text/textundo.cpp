// Text undo records on the document's undo journal, and undo and redo of
// them: each record puts back its part of the text or of the window's caret
// and block state. The window that undoes repaints itself; the other
// windows showing the document follow its line notices (core/docevents.h).
#include "text/textundo.h"

#include <algorithm>

#include "core/datafile.h"
#include "core/docevents.h"
#include "core/framehooks.h"
#include "core/programstate.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "core/textview.h"
#include "core/undo.h"
#include "text/textedit.h"
#include "text/textviewcalls.h"

uint32_t LastCaretUndoTick = 0;

namespace {

Cell* UndoStackOf(Cell* head) { return head ? FindHeaderRecord(head, kHeaderKeyUndoStack) : nullptr; }

// Join argument for the journal: a record that changes nothing opens a step
// of its own that leaves the modified state alone.
UndoJoin QuietJoin(UndoJoin join) { return join == kUndoNewStep ? kUndoQuietStep : join; }

// A line record: joined, or opening a counting step; a joined one makes its
// step count as a change.
// A line record of a change (not a caret or block record).
bool IsChangeRecord(const Cell* record) {
    if (!record) return false;
    int kind = record->tag & kUndoKindMask;
    return kind != kUndoTextCaret && kind != kUndoTextBlock;
}

Cell* PushChange(Cell* head, uint8_t kind, CellWord a, CellWord b, UndoJoin join) {
    Cell* record = PushUndoRecord(head, kind, a, b, join);
    // Every change counts its step as it is pushed, so one joined onto
    // another change is in a counted step already: only the first change of
    // a step walks down to the step's bottom, and a step that rewrites
    // 100,000 lines does not walk once per line.
    if (record && join == kUndoJoinStep && !IsChangeRecord(record->link)) CountTopUndoStep(head);
    return record;
}

struct DirtyRange {
    int first, end;
    void Add(int line) {
        first = std::min(first, line);
        end = std::max(end, line + 1);
    }
};

// Another window than `window` shows the document.
bool ShownElsewhere(EditingWindow* window, Cell* head) {
    for (EditingWindow* other = NextDocumentWindow(head, nullptr, 1); other;
         other = NextDocumentWindow(head, other, 1))
        if (other != window) return true;
    return false;
}

// The view's line number of a member of the document.
int LineIndexOf(Cell* head, const Cell* line) {
    int index = 0;
    for (Cell* c = head; NextItem(c) && c != line;) index++;
    return index;
}

// Puts back (redo 0) or does again (redo 1) what the record describes; the
// change set gains the bits of the Part's description: 1 caret, 2 block,
// 4 lines, 8 text.
int ApplyTextRecord(EditingWindow* window, Cell* head, Cell* record, int redo, DirtyRange& dirty) {
    switch (record->tag & kUndoKindMask) {
    case kUndoTextCaret:
        dirty.Add(window->Text.CaretLineIndex);
        window->Text.CaretLineIndex = int32_t(record->a.i);
        window->Text.CaretColumn = int32_t(record->b.i);
        dirty.Add(window->Text.CaretLineIndex);
        return 1;
    case kUndoTextBlock: {
        Cell* corners = record->b.cell;
        if (!corners) return -1;
        if (window->Text.BlockFlags) {
            dirty.Add(std::min(window->Text.BlockStartLine, window->Text.BlockEndLine));
            dirty.Add(std::max(window->Text.BlockStartLine, window->Text.BlockEndLine));
        }
        window->Text.BlockStartColumn = int32_t(corners->a.u32[0]);
        window->Text.BlockStartLine = int32_t(corners->a.u32[1]);
        window->Text.BlockEndColumn = int32_t(corners->b.u32[0]);
        window->Text.BlockEndLine = int32_t(corners->b.u32[1]);
        window->Text.BlockFlags = record->subType;
        if (window->Text.BlockFlags) {
            dirty.Add(std::min(window->Text.BlockStartLine, window->Text.BlockEndLine));
            dirty.Add(std::max(window->Text.BlockStartLine, window->Text.BlockEndLine));
        }
        return 2;
    }
    case kUndoAdded:     // the line is in the document until undone
    case kUndoDeleted: { // the line is out of it until undone
        Cell* line = record->b.cell;
        bool takeOut = ((record->tag & kUndoKindMask) == kUndoAdded) != bool(redo);
        if (!line || (!takeOut && !record->a.cell)) return -1;
        dirty.Add(std::min(window->Text.CaretLineIndex, window->Text.TextLineCount));
        dirty.Add(window->Text.TextLineCount);
        // The walk for the line's number is paid only when another view
        // has to follow.
        bool tell = ShownElsewhere(window, head);
        if (takeOut) {
            int index = tell ? LineIndexOf(head, line) : 0;
            record->a.cell = ListUnlink(line);
            window->Text.TextLineCount--;
            if (tell) DocumentLinesChanged(window, head, index, 1, 0);
        } else {
            ListInsertBefore(line, record->a.cell);
            window->Text.TextLineCount++;
            if (tell) DocumentLinesChanged(window, head, LineIndexOf(head, line), 0, 1);
        }
        return 4;
    }
    case kUndoLineReplaced: {
        Cell* line = record->b.cell;
        if (!line) return -1;
        std::swap(line->link, record->a.cell);
        std::swap(line->value, record->value);
        dirty.Add(window->Text.CaretLineIndex);
        return 8;
    }
    default:
        return -1;
    }
}

// Repaints lines first .. end - 1 in this window alone; with
// `linesChanged` it first sets its scroll ranges. 1 when some of them show.
int RepaintTextLines(EditingWindow* w, int first, int end, int linesChanged) {
    if (first >= end) return 0;
    if (linesChanged) UpdateTextScrollRanges(w);
    int height = w->Text.LineHeight > 0 ? w->Text.LineHeight : 1;
    int top = std::max(0, (first - w->Text.TopLineIndex) * height);
    int bottom = (end - w->Text.TopLineIndex) * height;
    if (w->Text.TextClientHeight > 0) bottom = std::min(bottom, w->Text.TextClientHeight);
    if (bottom <= top) return 0;
    InvalidateTextRows(w, top, bottom);
    return 1;
}

int MoveTextSteps(EditingWindow* window, int redo, int all) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    Cell* undoStack = UndoStackOf(head);
    if (!undoStack) return 0;
    Cell* redoStack = redo ? FindHeaderRecord(head, kHeaderKeyRedoStack) : GetHeaderRecord(head, kHeaderKeyRedoStack);
    if (!redoStack) return 0;
    Cell* from = redo ? redoStack : undoStack;
    Cell* to = redo ? undoStack : redoStack;
    if (!from->link) return 0;

    SyncUndoSavePoint(head);
    bool wasModified = head->subType & kDocModified;
    DirtyRange dirty{window->Text.TextLineCount, 0};
    int changes = 0;
    int counted = MoveJournalRecords(from, to, redo, all, wasModified, [&](Cell* record) {
        int change = ApplyTextRecord(window, head, record, redo, dirty);
        if (change < 0) return false;
        changes |= change;
        return true;
    });
    MoveUndoSavePoint(head, redo ? counted : -counted);

    ForgetTextLineCells(window);
    if (changes & 4) window->Text.WidestLineWidth = 0;
    if (changes & 1) PlaceTextCaret(window);
    if (changes & 2) dirty.Add(window->Text.CaretLineIndex);
    if (changes & 0x0C) RecountTextWidth(window);
    RepaintTextLines(window, dirty.first, dirty.end, (changes & 4) != 0);
    // The other views follow the notices: each line put back or taken out
    // was told as it went, and text put back in lines is told here, over
    // the lines this window repaints.
    if ((changes & 8) && dirty.first < dirty.end)
        DocumentLinesChanged(window, head, dirty.first, dirty.end - dirty.first, dirty.end - dirty.first);
    return 1;
}

}  // namespace

int PushCaretUndo(EditingWindow* window, UndoJoin join) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head || KeystrokeMacroReplaying()) return 0;
    uint32_t ticks = TimerTicks - LastCaretUndoTick;
    LastCaretUndoTick = TimerTicks;
    Cell* undoStack = GetHeaderRecord(head, kHeaderKeyUndoStack);
    if (!undoStack) return 0;
    Cell* top = undoStack->link;
    if (ticks < kCaretUndoJoinTicks && join == kUndoNewStep && top && top->tag == kUndoTextCaret && top->link &&
        top->link->tag == kUndoTextCaret) {
        PurgeRedoStack(head, 0);
        top->a = WordOfInt(window->Text.CaretLineIndex);
        top->b = WordOfInt(window->Text.CaretColumn);
        return 1;
    }
    Cell* record = PushUndoRecord(head, kUndoTextCaret, WordOfInt(window->Text.CaretLineIndex),
                                  WordOfInt(window->Text.CaretColumn), QuietJoin(join));
    if (!record) return 0;
    record->subType = head->subType;
    return 1;
}

int PushBlockUndo(EditingWindow* window, UndoJoin join) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return 0;
    Cell* corners = AllocCell();
    if (!corners) return 0;
    corners->a.u32[0] = uint32_t(window->Text.BlockStartColumn);
    corners->a.u32[1] = uint32_t(window->Text.BlockStartLine);
    corners->b.u32[0] = uint32_t(window->Text.BlockEndColumn);
    corners->b.u32[1] = uint32_t(window->Text.BlockEndLine);
    Cell* record = PushUndoRecord(head, kUndoTextBlock, WordOfInt(0), WordOfPtr(corners), QuietJoin(join));
    if (!record) {
        FreeCell(corners);
        return 0;
    }
    record->subType = uint8_t(window->Text.BlockFlags);
    return 1;
}

int PushLineInsertedUndo(EditingWindow* window, Cell* line, UndoJoin join) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head || !line) return 0;
    return PushChange(head, kUndoAdded, WordOfPtr(nullptr), WordOfPtr(line), join) != nullptr;
}

int PushLineDeletedUndo(EditingWindow* window, Cell* line, UndoJoin join) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head || !line || NextMember(line) == line) return 0;
    Cell* next = NextMember(line);
    if (!PushChange(head, kUndoDeleted, WordOfPtr(next), WordOfPtr(line), join)) return 0;
    ListUnlink(line);
    return 1;
}

int ReplaceLineText(EditingWindow* window, Cell* line, const char* text, UndoJoin join) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head || !line) return 0;
    Cell* record = PushChange(head, kUndoLineReplaced, WordOfPtr(line->link), WordOfPtr(line), join);
    if (!record) return 0;
    record->value = line->value;
    line->link = nullptr;
    StoreCellText(line, text ? text : "");
    line->value = uint16_t(std::min(TextDisplayWidth(text ? text : ""), 0xFFFF));
    return 1;
}

int UndoTextEvent(EditingWindow* window, int all) { return MoveTextSteps(window, 0, all); }
int RedoTextEvent(EditingWindow* window, int all) { return MoveTextSteps(window, 1, all); }

int InvalidateTextLines(EditingWindow* window, int first, int end, int linesChanged) {
    if (!window || first >= end) return 0;
    int touched = RepaintTextLines(window, first, end, linesChanged);
    // The other views of the document follow the notice: they forget their
    // line cells and repaint the lines that show the new text.
    if (Cell* head = window->ActiveDataFile) DocumentLinesChanged(window, head, first, end - first, end - first);
    return touched;
}
