// Key codes of the text view.
#include "text/textkeys.h"

#include <algorithm>

#include "core/datafile.h"
#include "core/framehooks.h"
#include "core/keys.h"
#include "core/sound.h"
#include "core/textscan.h"
#include "core/textview.h"
#include "graphic/commanddispatch.h"
#include "resources/commandcodes.rh"
#include "text/textclip.h"
#include "text/textcolumns.h"
#include "text/textedit.h"
#include "text/textgroups.h"
#include "text/texttools.h"
#include "text/textundo.h"
#include "text/textviewcalls.h"
#include "text/textviewhooks.h"

namespace {

// Key codes: scan code << 8 | character.
enum : uint16_t {
    kKeyLeft = 0x4B00, kKeyGreyLeft = 0x4BE0, kKeyRight = 0x4D00, kKeyGreyRight = 0x4DE0,
    kKeyUp = 0x4800, kKeyGreyUp = 0x48E0, kKeyDown = 0x5000, kKeyGreyDown = 0x50E0,
    kKeyPageUp = 0x4900, kKeyGreyPageUp = 0x49E0, kKeyPageDown = 0x5100, kKeyGreyPageDown = 0x51E0,
    kKeyHome = 0x4700, kKeyGreyHome = 0x47E0, kKeyEnd = 0x4F00, kKeyGreyEnd = 0x4FE0,
    kKeyShiftTab = 0x0F00, kKeyCtrlLeft = 0x7300, kKeyGreyCtrlLeft = 0x9BE0,
    kKeyCtrlRight = 0x7400, kKeyGreyCtrlRight = 0x9DE0,
    kKeyDelete = 0x5300, kKeyGreyDelete = 0x53E0, kKeyCtrlDelete = 0x9300, kKeyGreyCtrlDelete = 0xA3E0,
    kKeyInsert = 0x5200, kKeyGreyInsert = 0x52E0, kKeyCtrlV = 0x2F16,
    kKeyCtrlX = 0x2D18, kKeyPadMinus = 0x4A2D, kKeyCtrlC = 0x2E03, kKeyPadPlus = 0x4E2B,
    kKeyEscape = 0x011B, kKeyCtrlZ = 0x2C1A, kKeyAltU = 0x1600, kKeyPadStar = 0x372A,
    kKeyCtrlPadStar = 0x9600, kKeyAltPadStar = 0x3700, kKeyCtrlA = 0x1E01,
    kKeyAltA = 0x1E00, kKeyAltC = 0x2E00, kKeyAltL = 0x2600, kKeyAltZ = 0x2C00,
    kKeyF3 = 0x3D00, kKeyShiftF5 = 0x5800, kKeyF5 = 0x3F00, kKeyCtrlF = 0x2106, kKeyAltS = 0x1F00,
    kKeyF6 = 0x4000, kKeyShiftF6 = 0x5900, kKeyF9 = 0x4300, kKeyAltG = 0x2200,
    kKeyAltI = 0x1700, kKeyAltO = 0x1800, kKeyAltE = 0x1200, kKeyAltW = 0x1100, kKeyCtrlS = 0x1F13,
    kKeyAltQ = 0x1000, kKeyAltX = 0x2D00, kKeyAltF4 = 0x6B00,
    kKeyF2 = 0x3C00, kKeyCtrlW = 0x1117, kKeyF4 = 0x3E00, kKeyCtrlD = 0x2004,
    kKeyShiftF4 = 0x5700, kKeyCtrlG = 0x2207, kKeyF7 = 0x4100, kKeyShiftF7 = 0x5A00, kKeyF8 = 0x4200,
    kKeyCtrlT = 0x1414, kKeyCtrlF1 = 0x5E00, kKeyCtrlF8 = 0x6500,
    kKeyAltB = 0x3000, kKeyAltMinus = 0x8200, kKeyCtrlB = 0x3002,
    kKeyAltN = 0x3100, kKeyAltEquals = 0x8300, kKeyCtrlN = 0x310E,
    kKeyAltF = 0x2100, kKeyAltP = 0x1900, kKeyCtrlE = 0x1205, kKeyCtrlQ = 0x1011, kKeyCtrlR = 0x1312,
    kKeyAltH = 0x2300, kKeyAltK = 0x2500, kKeyAltJ = 0x2400, kKeyCtrlK = 0x250B, kKeyCtrlL = 0x260C,
    kKeyShiftUp = 0x70E0, kKeyShiftPad8 = 0x4838, kKeyShiftLeft = 0x73E0, kKeyShiftPad4 = 0x4B34,
    kKeyShiftRight = 0x74E0, kKeyShiftPad6 = 0x4D36, kKeyShiftDown = 0x78E0, kKeyShiftPad2 = 0x5032,
};

// The window placements of Ctrl+F1 to Ctrl+F8, in key order.
constexpr int kPlacementOfCtrlF[] = {
    CMD_PLACEMENT_FULL_SCREEN, CMD_PLACEMENT_LEFT_HALF, CMD_PLACEMENT_RIGHT_HALF, CMD_PLACEMENT_DUAL_LR,
    CMD_PLACEMENT_CENTRAL_QUARTER, CMD_PLACEMENT_TOP_HALF, CMD_PLACEMENT_BOTTOM_HALF, CMD_PLACEMENT_DUAL_TB,
};

constexpr uint8_t kLeftShiftDown = 0x04;   // ModifierKeyState bit of the left Shift key

constexpr int kLineFeed = 0x0A;   // Ctrl+Enter and its kin type a line break tag
constexpr const char* kBreakTag = "<br>";

int PageOf(EditingWindow* w) { return w->Text.LineHeight > 0 ? std::max(1, w->Text.TextClientHeight / w->Text.LineHeight) : 1; }

void RepaintAll(EditingWindow* w) { InvalidateTextRows(w, 0, -1); }

// Width of the line on `index`, 0 when there is no TextLine.
int WidthAt(EditingWindow* w, int index) {
    Cell* line = TextLineAt(w, index);
    return line && line->tag == kTagTextLine ? MemberDisplayWidth(line) : 0;
}

// The document's last TextLine's width.
int LastLineWidth(EditingWindow* w) {
    Cell* head = w->ActiveDataFile;
    Cell* last = PrevMember(head);
    return last != head && last->tag == kTagTextLine ? MemberDisplayWidth(last) : 0;
}

// A block being extended ends, and the neighbour's view takes the focus;
// a beep when there is no window that way.
void FocusNeighbour(EditingWindow* w, int direction) {
    EditingWindow* other = TextNeighbourWindow(w, direction);
    if (!other) {
        ErrorBeep();
        return;
    }
    if (w->Text.BlockFlags & kBlockExtending) ClearTextBlock(w);
    FocusTextView(other);
}

void TypeKey(EditingWindow* w, int c) {
    if (c == kLineFeed) {
        for (const char* p = kBreakTag; *p; p++) TypeTextChar(w, *p);
        return;
    }
    TypeTextChar(w, c);
}

}  // namespace

void CountDownTextRepaint(EditingWindow* w) {
    if (w->Text.RepaintCountdown <= 0 || --w->Text.RepaintCountdown > 0) return;
    RepaintAll(w);
}

void CaretMovePrologue(EditingWindow* window, CaretLineTrim trim) {
    if (trim == kCaretLineTrimmed && window->Text.CaretLineCell) TrimCaretLine(window);
    PushCaretUndo(window, kUndoNewStep);
    if (window->Text.BlockFlags & kBlockDragging) {
        PushBlockUndo(window, kUndoJoinStep);
        ClearTextBlock(window);
    }
}

void CaretMoveEpilogue(EditingWindow* window, BlockEndFollows follows) {
    if (window->Text.BlockFlags & kBlockExtending) {
        PushBlockUndo(window, kUndoJoinStep);
        if (uint8_t(follows) & uint8_t(kBlockEndColumn)) window->Text.BlockEndColumn = window->Text.CaretColumn;
        if (uint8_t(follows) & uint8_t(kBlockEndLine)) window->Text.BlockEndLine = window->Text.CaretLineIndex;
        RepaintAll(window);
    } else {
        window->Text.BlockFlags &= ~kBlockMarked;
    }
    PlaceTextCaret(window);
}

namespace {

// The keys of windows and files, which act in an empty window too. 1 when
// the key was one of them.
int WindowKeyCommand(EditingWindow* w, int keyCode) {
    bool hasText = w->ActiveDataFile != nullptr;
    switch (uint16_t(keyCode)) {
    case kKeyAltE: PostTextCommand(w, CMD_FILE_OPEN, 1); return 1;
    case kKeyAltW:
    case kKeyCtrlS: PostTextCommand(w, CMD_FILE_SAVE, 1); return 1;
    case kKeyAltQ: PostTextCommand(w, CMD_FILE_QUIT, 1); return 1;
    case kKeyAltX:
    case kKeyAltF4: PostTextCommand(w, CMD_FILE_EXIT, 1); return 1;
    case kKeyAltB:
    case kKeyAltMinus: PreviousDataFile(w, 0); return 1;
    case kKeyCtrlB: PreviousDataFile(w, 1); return 1;
    case kKeyAltN:
    case kKeyAltEquals: NextDataFile(w, 0); return 1;
    case kKeyCtrlN: NextDataFile(w, 1); return 1;
    case kKeyAltF:   // the frame opens its File menu at its next tick
        w->PendingMenuLetter = 'F';
        return 1;
    case kKeyAltP:   // the bars hidden by the view key come back
        if (w->BarsHidden) {
            w->BarsHidden = 0;
            RestoreTextFrameBars(w);
        }
        return 1;
    case kKeyCtrlE:
        if (!hasText) AdvanceEmptyWindowEditor(w);
        return 1;
    case kKeyCtrlQ:
        ShowTextStatus(w, TextProgramCommandLine());
        return 1;
    case kKeyCtrlV:   // an empty window pastes as the graphic editors do (an image: a pixel document)
        if (hasText) return 0;
        DispatchGraphicCommand(w, CMD_EDIT_PASTE, 0);
        return 1;
    case kKeyShiftUp:
    case kKeyShiftPad8: FocusNeighbour(w, 8); return 1;
    case kKeyShiftLeft:
    case kKeyShiftPad4: FocusNeighbour(w, 4); return 1;
    case kKeyShiftRight:
    case kKeyShiftPad6: FocusNeighbour(w, 6); return 1;
    case kKeyShiftDown:
    case kKeyShiftPad2: FocusNeighbour(w, 2); return 1;
    default:
        break;
    }
    if (keyCode >= kKeyCtrlF1 && keyCode <= kKeyCtrlF8 && (keyCode & 0xFF) == 0) {
        PostTextCommand(w, kPlacementOfCtrlF[(keyCode - kKeyCtrlF1) >> 8], 1);
        return 1;
    }
    return 0;
}

// Page Up and Page Down. The caret keeps its place on the screen while the
// view turns a page; downwards the view turns only when the caret would
// leave the client area, so the caret first walks down to the bottom row.
void TurnTextPage(EditingWindow* w, bool up) {
    CaretMovePrologue(w, kCaretLineTrimmed);
    int page = PageOf(w);
    if (up) {
        w->Text.CaretLineIndex = std::max(0, w->Text.CaretLineIndex - page);
        w->Text.TopLineIndex = std::max(0, w->Text.TopLineIndex - page);
    } else {
        w->Text.CaretLineIndex = std::min(w->Text.TextLineCount, w->Text.CaretLineIndex + page);
        int row = w->Text.CaretLineIndex - w->Text.TopLineIndex;
        if ((row + 1) * w->Text.LineHeight > w->Text.TextClientHeight)
            w->Text.TopLineIndex = std::clamp(w->Text.TopLineIndex + page, 0, std::max(0, w->Text.TextLineCount + 2 - page));
    }
    ForgetTextLineCells(w);
    UpdateTextScrollRanges(w);
    RepaintAll(w);
    CaretMoveEpilogue(w, kBlockEndLine);
}

// End: a first End goes to the end of the caret line; a repeated one to
// the end of the last visible line, and from there to the document's end.
void MoveCaretToEnd(EditingWindow* w) {
    CaretMovePrologue(w, kCaretLineTrimmed);
    int last = std::min(w->Text.TextLineCount, w->Text.TopLineIndex + PageOf(w) - 1);
    if (PreviousKeyCode == kKeyEnd || PreviousKeyCode == kKeyGreyEnd) {
        if (w->Text.CaretLineIndex == last) {
            w->Text.CaretLineIndex = w->Text.TextLineCount;
            w->Text.CaretColumn = LastLineWidth(w);
        } else {
            w->Text.CaretLineIndex = last;
            w->Text.CaretColumn = WidthAt(w, last);
        }
    } else {
        w->Text.CaretColumn = WidthAt(w, w->Text.CaretLineIndex);
    }
    w->Text.CaretLineCell = nullptr;
    CaretMoveEpilogue(w, kBlockEndColumnAndLine);
}

// The caret keys of a view with a document. 1 when the key was one of them
// (also when the caret could not move).
int CaretKeyCommand(EditingWindow* w, int keyCode) {
    switch (uint16_t(keyCode)) {
    case kKeyLeft:
    case kKeyGreyLeft:
        if (w->Text.CaretColumn <= 0) return 1;
        CaretMovePrologue(w, kCaretLineKept);
        w->Text.CaretColumn--;
        CaretMoveEpilogue(w, kBlockEndColumn);
        return 1;
    case kKeyRight:
    case kKeyGreyRight:
        CaretMovePrologue(w, kCaretLineKept);
        if (w->Text.CaretColumn < w->Text.WidestLineWidth) w->Text.CaretColumn++;
        CaretMoveEpilogue(w, kBlockEndColumn);
        return 1;
    case kKeyUp:
    case kKeyGreyUp:
        CaretMovePrologue(w, kCaretLineTrimmed);
        if (w->Text.CaretLineIndex > 0) w->Text.CaretLineIndex--;
        w->Text.CaretLineCell = nullptr;
        CaretMoveEpilogue(w, kBlockEndLine);
        return 1;
    case kKeyDown:
    case kKeyGreyDown:
        CaretMovePrologue(w, kCaretLineTrimmed);
        if (w->Text.CaretLineIndex < w->Text.TextLineCount) w->Text.CaretLineIndex++;
        w->Text.CaretLineCell = nullptr;
        CaretMoveEpilogue(w, kBlockEndLine);
        return 1;
    case kKeyPageUp:
    case kKeyGreyPageUp:
        TurnTextPage(w, true);
        return 1;
    case kKeyPageDown:
    case kKeyGreyPageDown:
        TurnTextPage(w, false);
        return 1;
    case kKeyHome:
    case kKeyGreyHome:
        CaretMovePrologue(w, kCaretLineTrimmed);
        if (PreviousKeyCode == kKeyHome || PreviousKeyCode == kKeyGreyHome)
            w->Text.CaretLineIndex = w->Text.CaretLineIndex == w->Text.TopLineIndex ? 0 : w->Text.TopLineIndex;
        else
            w->Text.CaretColumn = 0;
        w->Text.CaretLineCell = nullptr;
        CaretMoveEpilogue(w, kBlockEndColumnAndLine);
        return 1;
    case kKeyEnd:
    case kKeyGreyEnd:
        MoveCaretToEnd(w);
        return 1;
    case kKeyShiftTab:
        if (w->Text.CaretColumn <= 0) return 1;
        CaretMovePrologue(w, kCaretLineKept);
        w->Text.CaretColumn = ((w->Text.CaretColumn - 1) / 8) * 8;
        CaretMoveEpilogue(w, kBlockEndColumn);
        return 1;
    case kKeyCtrlLeft:
    case kKeyGreyCtrlLeft:
        PreviousWord(w);
        return 1;
    case kKeyCtrlRight:
    case kKeyGreyCtrlRight:
        if (ModifierKeyState & kLeftShiftDown) LowerCaseWord(w);
        else NextWord(w);
        return 1;
    default:
        return 0;
    }
}

// The editing keys of a view with a document: deletion, the clipboard,
// undo and redo, the block and the table and letter-case tools. 1 when the
// key was one of them.
int EditingKeyCommand(EditingWindow* w, int keyCode) {
    switch (uint16_t(keyCode)) {
    case kKeyDelete:
    case kKeyGreyDelete:
        if (w->Text.BlockFlags & kBlockMarked) {
            PushCaretUndo(w, kUndoNewStep);
            PushBlockUndo(w, kUndoJoinStep);
            DeleteTextBlock(w);
            ClearTextBlock(w);
            PlaceTextCaret(w);
            return 1;
        }
        CurrentKeyCode = 0xFFFF;
        TypeTextChar(w, kCharDeleteAtCaret);
        return 1;
    case kKeyCtrlDelete:
    case kKeyGreyCtrlDelete:
        DeleteWordRight(w);
        return 1;
    case kKeyInsert:
    case kKeyGreyInsert:
    case kKeyCtrlV:
        TextPasteCommand(w);
        return 1;
    case kKeyCtrlX:
    case kKeyPadMinus:
        PostTextCommand(w, CMD_TEXT_CUT, 1);
        return 1;
    case kKeyCtrlC:
    case kKeyPadPlus:
        PostTextCommand(w, CMD_TEXT_COPY, 1);
        return 1;
    case kKeyEscape:
        if (w->Text.BlockFlags) ClearTextBlock(w);
        else ErrorBeep();
        return 1;
    case kKeyCtrlZ:
    case kKeyAltU:
    case kKeyPadStar:
        if (!UndoTextEvent(w, 0)) ErrorBeep();
        return 1;
    case kKeyCtrlPadStar:
    case kKeyAltPadStar:
        if (!RedoTextEvent(w, 0)) ErrorBeep();
        return 1;
    case kKeyCtrlA:
        ClearTextBlock(w);
        w->Text.BlockFlags = kBlockLines | kBlockMarked;
        w->Text.BlockStartLine = w->Text.BlockStartColumn = w->Text.BlockEndColumn = 0;
        w->Text.BlockEndLine = w->Text.TextLineCount;
        RepaintAll(w);
        return 1;
    case kKeyAltA: PostTextCommand(w, CMD_TEXT_SELECT_BYTES, 0); return 1;
    case kKeyAltC: PostTextCommand(w, CMD_TEXT_SELECT_COLUMN, 0); return 1;
    case kKeyAltL: PostTextCommand(w, CMD_TEXT_SELECT_LINE, 0); return 1;
    case kKeyAltZ: SortColumnBlock(w); return 1;
    case kKeyAltH: AlignTableColumns(w, 1); return 1;
    case kKeyAltK: AlignTableColumns(w, 0); return 1;
    case kKeyAltJ: CompactTableColumns(w); return 1;
    case kKeyCtrlK: SentenceCaseBlock(w); return 1;
    case kKeyCtrlL: LowerCaseWord(w); return 1;
    default:
        return 0;
    }
}

// The shortcuts of the view's menu commands (search, comparison, groups,
// spelling, zoom) and the repaint key. 1 when the key was one of them.
int MenuKeyCommand(EditingWindow* w, int keyCode) {
    switch (uint16_t(keyCode)) {
    case kKeyF3:
    case kKeyShiftF5: PostTextCommand(w, CMD_TEXT_FIND_NEXT, 0); return 1;
    case kKeyF5:
    case kKeyCtrlF:
    case kKeyAltS: PostTextCommand(w, CMD_TEXT_FIND, 0); return 1;
    case kKeyF6: PostTextCommand(w, CMD_TEXT_REPLACE, 0); return 1;
    case kKeyShiftF6: PostTextCommand(w, CMD_TEXT_REPLACE_AGAIN, 0); return 1;
    case kKeyF9: PostTextCommand(w, CMD_TEXT_SHELL_EXECUTE, 0); return 1;
    case kKeyAltG: PostTextCommand(w, CMD_TEXT_GOTO_LINE, 0); return 1;
    case kKeyAltI: PostTextCommand(w, CMD_ZOOM_IN_THIRD, 0); return 1;
    case kKeyAltO: PostTextCommand(w, CMD_ZOOM_OUT_THIRD, 0); return 1;
    case kKeyF2:
    case kKeyCtrlW: NextMisspelledWord(w); return 1;
    case kKeyF4:
    case kKeyCtrlD: PostTextCommand(w, CMD_TEXT_FILE_COMPARISON, 0); return 1;
    case kKeyShiftF4:
    case kKeyCtrlG: PostTextCommand(w, CMD_TEXT_FILE_ALIGNMENT, 0); return 1;
    case kKeyF7: PostTextCommand(w, CMD_TEXT_BOTTOM_OF_GROUP, 0); return 1;
    case kKeyShiftF7: PostTextCommand(w, CMD_TEXT_TOP_OF_GROUP, 0); return 1;
    case kKeyF8: PostTextCommand(w, CMD_TEXT_MARK_GROUP, 0); return 1;
    case kKeyCtrlT: PostTextCommand(w, CMD_TEXT_RETURN_TO_GRAPHICS, 0); return 1;
    case kKeyCtrlR:   // a full repaint now and another a few seconds later, acknowledged by a peep
        w->Text.RepaintCountdown = int32_t(std::min<int64_t>(int64_t(w->Text.RepaintCountdown) + kRepaintLaterTicks, INT32_MAX));
        RepaintAll(w);
        PlayPeep();
        return 1;
    default:
        return 0;
    }
}

}  // namespace

int TextKeyCommand(EditingWindow* w, int keyCode) {
    if (!w || keyCode == 0) return 0;
    PreviousKeyCode = CurrentKeyCode;
    CurrentKeyCode = uint16_t(keyCode);
    if (WindowKeyCommand(w, keyCode)) return 0;
    // Everything else works on a document.
    if (!w->ActiveDataFile) return 0;
    if (CaretKeyCommand(w, keyCode) || EditingKeyCommand(w, keyCode) || MenuKeyCommand(w, keyCode)) return 0;
    if (TextToolKey(w, keyCode)) return 0;
    // The typing path: the character in the low byte (none for grey keys
    // and keys without one).
    int c = keyCode & 0xFF;
    if (c == 0xE0) c = 0;
    if (c) TypeKey(w, c);
    return 0;
}
