// The Edit menu. Item-editing commands pick an item under the cursor, copy
// it into the working record of its kind, open its property dialog and hand
// the answer to the kind's applier; each edit is one undo step.
#include "commands/edit.h"

#include <string>

#include "commands/align.h"
#include "commands/block.h"
#include "commands/blockclip.h"
#include "commands/component.h"
#include "commands/editapply.h"
#include "commands/editexplode.h"
#include "commands/edittext.h"
#include "commands/finditem.h"
#include "commands/pixelcrop.h"
#include "commands/pixeledits.h"
#include "commands/pixelrectify.h"
#include "commands/placedialogs.h"
#include "commands/protocol.h"
#include "core/componentpick.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/framehooks.h"
#include "core/items.h"
#include "core/programstate.h"
#include "core/sound.h"
#include "core/textchain.h"
#include "format/records.h"
#include "graphic/capture.h"
#include "graphic/commanddispatch.h"
#include "graphic/crosshair.h"
#include "graphic/dialogcalls.h"
#include "graphic/grablist.h"
#include "graphic/pick.h"
#include "graphic/pointer.h"
#include "graphic/textentry.h"
#include "graphic/view.h"
#include "graphic/windowposts.h"
#include "platform/messagebox.h"
#include "pixel/imageslots.h"
#include "pixel/rotate.h"
#include "render/backbuffer.h"
#include "render/viewhooks.h"
#include "resources/commandcodes.rh"

namespace {

constexpr int kEditPickWholeBlock = 2;
constexpr int kEditPickInComponent = 1;
constexpr int kEditPickMarked = 4;
constexpr uint32_t kSnapHoldTicks = 32;   // the cursor stays on a snapped point this long

// The item-editing commands and their prompts.
struct EditItemRow {
    uint32_t code;
    const char* prompt;
};
const EditItemRow kEditItemRows[] = {
    {CMD_EDIT_LINE, "Edit: Line"}, {CMD_EDIT_ARC, "Edit: Arc/spiral"}, {CMD_EDIT_FILL, "Edit: Filled Solid"},
    {CMD_EDIT_PAD, "Edit: Pad"},   {CMD_EDIT_TEXT_PARAMETERS, "Edit: Text"},
};

// The item of the command's kind under the point.
Cell* PickForEdit(EditingWindow* window, uint32_t code, uint16_t layer, WorldPoint at, double t, Cell** component) {
    switch (code) {
    case CMD_EDIT_LINE: return PickLine(window, layer, at.x, at.y, t, component);
    case CMD_EDIT_ARC: return PickCurve(window, layer, at.x, at.y, t, component);   // a bulged line, an arc, a spiral
    case CMD_EDIT_FILL: return PickFill(window, layer, at.x, at.y, t, component);
    case CMD_EDIT_PAD: return PickPad(window, layer, at.x, at.y, t, component);
    case CMD_EDIT_TEXT_PARAMETERS: return PickText(window, layer, at.x, at.y, t, component);
    default: return nullptr;
    }
}

const EditItemRow* FindEditItemRow(uint32_t code) {
    for (const EditItemRow& row : kEditItemRows)
        if (row.code == code) return &row;
    return nullptr;
}

// The dialog of an item's kind, which also names its applier.
uint32_t DialogCodeOf(const Cell* item) {
    switch (ItemKind(item)) {
    case kItemLine: return FirstFillVertex(const_cast<Cell*>(item)) ? CMD_EDIT_FILL : CMD_EDIT_LINE;
    case kItemArc: return CMD_EDIT_ARC;
    case kItemSpiral: return CMD_EDIT_SPIRAL_DIALOG;
    case kItemPad: return CMD_EDIT_PAD;
    case kItemText: return CMD_EDIT_TEXT_PARAMETERS;
    default: return 0;   // no property dialog edits it
    }
}

int ApplyEdit(EditingWindow* window, uint32_t dialogCode, Cell* item, uint32_t answer) {
    switch (dialogCode) {
    case CMD_EDIT_LINE: return ApplyLineEdit(window, item, answer);
    case CMD_EDIT_FILL: return ApplyFillEdit(window, item, answer);
    case CMD_EDIT_ARC: return ApplyArcEdit(window, item, answer);
    case CMD_EDIT_SPIRAL_DIALOG: return ApplySpiralEdit(window, item, answer);
    case CMD_EDIT_PAD: return ApplyPadEdit(window, item, answer);
    case CMD_EDIT_TEXT_PARAMETERS: return ApplyTextEdit(window, item, answer);
    default: return 0;
    }
}

// A modal dialog of the menu with the cross-hair given up meanwhile.
intptr_t RunModal(EditingWindow* window, uint32_t dialogCode) {
    SuspendCursor(window, 1);
    intptr_t answer = RunEditMenuDialog(window, dialogCode);
    SuspendCursor(window, 0);
    return answer;
}

// The first node of what the cursor carries, or null.
Cell* FirstCarried(EditingWindow* window) {
    Cell* node = NextMember(&window->GrabList);
    return node == &window->GrabList ? nullptr : node;
}

// The source handling of a command that acts on a click: the prompt, and
// for a command chosen by mouse only the function message (the click runs
// it again). Answers true when the command goes on now.
bool ActsNow(EditingWindow* window, uint32_t code, int32_t source, const char* prompt) {
    if (source >= kSourceKey) SetFunctionMessage(window, code, prompt);
    if (source < kSourceMouse) return true;
    ShowCommandFunctionMessage(window, 'C', code);
    InvalidateStatusBar(window);
    return false;
}

// The mirrors, turns and filter undo of a pixel array: the one under the
// cursor, else the window's current one (which stays current).
int PixelCommand(EditingWindow* window, uint32_t code, double t) {
    Cell* array = PickPixelArray(window, 0, window->CursorPoint.x, window->CursorPoint.y, t);
    if (!array) array = SelectPixelArray(window, nullptr);
    if (!array) {
        ErrorBeep();
        return 1;
    }
    int done = 0;
    switch (code) {
    case CMD_EDIT_MIRROR_X:
    case CMD_EDIT_MIRROR_Y: {
        PixelBuffer* image = GetCurrentImage(array);
        if (image) {
            if (code == CMD_EDIT_MIRROR_X) MirrorBufferOnX(image);
            else MirrorBufferOnY(image);
            done = 1;
        }
        break;
    }
    case CMD_EDIT_ROTATE_CCW: done = RotatePixelArrayCcw(array, 0); break;
    case CMD_EDIT_ROTATE_CW: done = RotatePixelArrayCw(array, 0); break;
    case CMD_EDIT_ROTATE_180: done = RotatePixelArray180(array, 0); break;
    case CMD_EDIT_FILTER_UNDO: done = AlternateImageSlot(array, 4) != nullptr; break;
    case CMD_EDIT_EROSION:
    case CMD_EDIT_DILATION:
    case CMD_EDIT_MEDIAN:
        SelectPixelArray(window, array);
        done = ApplyConvolution3x3(window, array, int(code - CMD_EDIT_EROSION) + 1);
        break;
    default: break;
    }
    if (done) InvalidateView(window);
    else ErrorBeep();
    return 1;
}

// Trapezoid and Color Align: the picked array becomes the current one and
// its corrected copy a new document. A refused amount beeps.
int NewImageCommand(EditingWindow* window, uint32_t code, double t) {
    Cell* array = PickPixelArray(window, 0, window->CursorPoint.x, window->CursorPoint.y, t);
    if (!array) array = SelectPixelArray(window, nullptr);
    if (!array) {
        ErrorBeep();
        return 1;
    }
    SelectPixelArray(window, array);
    PixOperationValues values{};
    const intptr_t answer = RunPixOperationDialog(window, code, &values);
    if (answer == 0) return 1;
    int done;
    if (code == CMD_EDIT_TRAPEZOID)
        done = CorrectTrapezoid(window, array, int16_t(uint16_t(answer & 0xFFFF)), int16_t(uint16_t((answer >> 16) & 0xFFFF)));
    else done = AlignColourChannels(window, array, values.colourAlign);
    if (!done) ErrorBeep();
    return 1;
}

// Image Processing: closes the open dialog, else opens it on the pixel
// array under the cursor or the window's choice; a beep without one.
int ImageEditorCommand(EditingWindow* window, double t) {
    if (window->ToolWindows[kToolZodAriv]) {
        SendToolMessage(window, kToolZodAriv, kMsgCommand, kCmdCancel, 0);
        return 1;
    }
    Cell* array = PickPixelArray(window, 0, window->CursorPoint.x, window->CursorPoint.y, t);
    if (!array) array = SelectPixelArray(window, nullptr);
    if (!array || !OpenImageProcessingDialog(window, array)) ErrorBeep();
    return 1;
}

int EditItemCommand(EditingWindow* window, const EditItemRow& row, int32_t source, uint16_t layer, double t) {
    if (!ActsNow(window, row.code, source, row.prompt)) return 1;
    const WorldPoint at = window->CursorPoint;
    Cell* component = nullptr;
    Cell* item = PickForEdit(window, row.code, layer, at, t, &component);
    // A pad is found on any layer when none lies on the current one.
    if (!item && row.code == CMD_EDIT_PAD && layer != 0) item = PickForEdit(window, row.code, 0, at, t, &component);
    if (!item) {
        ErrorBeep();
        return 1;
    }
    if (row.code != CMD_EDIT_PAD && ItemLayer(item) != layer) SetCurrentLayer(window, ItemLayer(item));
    EditPickedItem(window, item, component);
    return 1;
}

int SingleComponentCommand(EditingWindow* window, uint32_t code, int32_t source, uint16_t layer, double t) {
    if (!ActsNow(window, code, source, "Edit: Component")) return 1;
    Cell* component = PickComponent(window, layer, window->CursorPoint.x, window->CursorPoint.y, t);
    if (!component || !LoadComponentWorkingText(window, component)) {
        ErrorBeep();
        return 1;
    }
    if (RunModal(window, CMD_EDIT_SINGLE_COMPONENT) > 0) ApplyComponentEdit(window, component, 0);
    return 1;
}

// Text String: with nothing carried the picked text is typed in place; one
// carried Text is exploded into strokes.
int TextStringCommand(EditingWindow* window, uint32_t code, int32_t source, uint16_t layer, double t) {
    Cell* node = FirstCarried(window);
    if (!node) {
        if (!ActsNow(window, code, source, "Edit: Text")) return 1;
        Cell* text = PickText(window, layer, window->CursorPoint.x, window->CursorPoint.y, t, nullptr);
        if (!text) ErrorBeep();
        else TextEntryKey(window, reinterpret_cast<uintptr_t>(text), 1);
        return 1;
    }
    Cell* text = GrabNodeCount(window) == 1 && ItemKind(node) == kItemText ? GrabbedDocumentItem(node) : nullptr;
    if (!text) {
        ErrorBeep();
        return 1;
    }
    BeginScreenOutput(window->View);
    EraseCrossHair(window);
    DropGrab(window);
    ExplodeText(window, text);
    DrawCrossHair(window);
    EndScreenOutput();
    return 1;
}

// Filled Solid with items carried converts between a fill and its lines.
int ConvertCarriedFill(EditingWindow* window) {
    Cell* node = FirstCarried(window);
    Cell* item = node && ItemKind(node) == kItemLine ? GrabbedDocumentItem(node) : nullptr;
    if (!item) {
        ErrorBeep();
        return 1;
    }
    bool fill = FindSubCell(node, kLineVertexX) != nullptr;
    BeginScreenOutput(window->View);
    EraseCrossHair(window);
    DropGrab(window);
    if (fill) FillToLines(window, item);
    else LinesToFill(window, item);
    DrawCrossHair(window);
    EndScreenOutput();
    return 1;
}

int PasteCommand(EditingWindow* window, uint32_t code, int32_t source) {
    int r = PasteBlockFromClipboard(window);
    if (r == 0) ErrorBeep();
    if (r == 2 && window->CrossHairState == kCrossHairOff) {
        CaptureCursor(window);
        BeginScreenOutput(window->View);
        if (source >= kSourceMouse) PlaceCrossHairAtMouse(window);
        else DrawCrossHair(window);
        EndScreenOutput();
    }
    if (FirstCarried(window)) {
        InstallClickStep(window, PasteTargetStep, CancelPasteStep, "Paste: Select target reference point.");
        ShowCommandFunctionMessage(window, 'C', code);
        InvalidateStatusBar(window);
    }
    return 1;
}

// Locate Component: the view moves to the chosen component's insertion
// point and the cursor stands on it.
int LocateCommand(EditingWindow* window, int32_t source) {
    Cell* component = reinterpret_cast<Cell*>(RunModal(window, CMD_EDIT_LOCATE_COMPONENT));
    if (!component) return 1;
    StartCommandCrossHair(window, source);
    ComponentData data;
    DecodeComponent(&data, component);
    BeginScreenOutput(window->View);
    ScrollPointIntoView(window, data.x, data.y);
    AnchorAtCursor(window, 0);
    EndScreenOutput();
    return 1;
}

// Refuses a Doder with the box that says why; answers 0.
int DoderRefusal(EditingWindow* window, const char* text) {
    PlayBeop();
    SuspendCursor(window, 1);
    ShowMessageBox(window->Frame, text, "Doder Component Error", kMessageBoxOk);
    SuspendCursor(window, 0);
    return 0;
}

// Doder: a component carried alone is dissolved; one carried item moves
// into or out of the component under it.
int DoderCommand(EditingWindow* window) {
    Cell* first = FirstCarried(window);
    Cell* item = first ? GrabbedDocumentItem(first) : nullptr;
    if (!item) {
        PlayBeop();
        return 0;
    }
    Cell* last = PrevMember(&window->GrabList);
    if (item->tag == kItemComponent) {
        if ((last->tag & kItemKindMask) == kItemListHead) {
            DissolveComponent(window, item);
            return 1;
        }
        return DoderRefusal(window, "The selected component has attached lines.\n\nTo grab a naked component, try using the\n\"Grab Component Only\" function");
    }
    Cell* second = NextMember(first);
    bool alone = GrabNodeCount(window) == 1;
    bool pair = (last->tag & 0xC0) == 0xC0 && second != &window->GrabList && (second->tag & 0xC0) == 0xC0;
    if (!alone && !pair)
        return DoderRefusal(window, "More than one file element has been grabbed.\n\nTo grab a single entity, try using the\n\"Grab Item\" function");
    MoveItemIntoComponent(window, first);
    return 1;
}

void WriteRingText(Cell* context, Cell* ring, Cell* lines, int depth);

// The record lines of an item and, for a Component, of its members and its
// "EndComp::" line.
void WriteItemText(Cell* context, Cell* item, Cell* lines, int depth) {
    std::string text;
    if (WriteElementString(context, item, text, 0, 0, 0) > 0) AppendTextLine(lines, text.c_str());
    if (item->tag == kItemComponent && item->link) WriteRingText(context, item->link, lines, depth + 1);
}

void WriteRingText(Cell* context, Cell* ring, Cell* lines, int depth) {
    constexpr int kNestingLimit = 64;   // components inside components: the stack's bound
    if (depth > kNestingLimit) return;
    for (Cell* m = NextMember(ring); m != ring; m = NextMember(m))
        if (m->tag != kTagHeaderRecord) WriteItemText(context, m, lines, depth);
    std::string end;
    if (WriteElementString(context, ring, end, 0, 0, 0) > 0) AppendTextLine(lines, end.c_str());
}

}  // namespace

int EditPickedItem(EditingWindow* window, Cell* item, Cell* component) {
    Cell* head = window->ActiveDataFile;
    uint32_t dialogCode = item ? DialogCodeOf(item) : 0;
    if (!head || !dialogCode) return 0;
    int flags = 0;
    if (component || FindEnclosingComponent(item)) flags |= kEditPickInComponent;
    if (dialogCode == CMD_EDIT_LINE) {
        WindowShape block(window);
        if (ClassifyItemInBlock(&block.shape, item, nullptr) & kInsideWhole) flags |= kEditPickWholeBlock;
        if (ItemMarks(item)) flags |= kEditPickMarked;
    }
    window->EditPickFlags = flags;
    if (!CopyItemToWorkingRecord(head, item)) return 0;
    intptr_t answer = RunModal(window, dialogCode);
    if (answer > 0) ApplyEdit(window, dialogCode, item, uint32_t(answer));
    return 1;
}

int LoadComponentWorkingText(EditingWindow* window, Cell* component) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    Cell* lines = head && component ? GetDefaultComponentText(head) : nullptr;
    if (!lines || component->tag != kItemComponent) return 0;
    while (NextMember(lines) != lines) DeleteRecord(NextMember(lines));
    WriteItemText(WindowRing(window), component, lines, 0);
    return NextMember(lines) != lines;
}

namespace {

// The alignments: carried items are dropped, the user confirms the
// warning (Cancel is the default), and the whole document is aligned.
int AlignCommand(EditingWindow* window, uint32_t code) {
    struct Alignment {
        uint32_t code;
        const char* caption;
        const char* text;
        int (*run)(EditingWindow*);
    };
    static const Alignment kAlignments[] = {
        {CMD_EDIT_GRID_ALIGN_COMPONENTS, "Component Grid Snap Warning",
         "This function will move all components to\nthe nearest grid snap position.\n\nDo you wish to proceed?",
         GridAlignComponents},
        {CMD_EDIT_GRID_ALIGN_TEXT, "Text Grid Snap Warning",
         "This function will move all text strings\nto the nearest grid snap position.\n\nDo you wish to proceed?",
         GridAlignTexts},
        {CMD_EDIT_PAD_ALIGN_TRACKS, "Track Pad Snap Warning",
         "This function will move all track\nendpoints to the center of their pads.\n\nDo you wish to proceed?",
         AlignTracksToPads},
        {CMD_EDIT_CENTER_SMT, "Component Centroid Warning",
         "This function will move all SMT component\ninsertion points to the centroid point of\nthe component."
         "\n\nDo you wish to proceed?",
         CenterSmtInsertionPoints},
    };
    const Alignment* row = nullptr;
    for (const Alignment& a : kAlignments)
        if (a.code == code) row = &a;
    if (!row) return 1;
    if (FirstCarried(window)) {
        BeginScreenOutput(window->View);
        int shown = EraseCrossHair(window);
        DropGrab(window);
        if (shown) DrawCrossHair(window);
        EndScreenOutput();
    }
    SuspendCursor(window, 1);
    int answer = ShowMessageBox(window->Frame, row->text, row->caption, kMessageBoxOkCancel | kMessageBoxDefaultSecond);
    SuspendCursor(window, 0);
    if (answer == kMessageAnswerOk && row->run(window)) {
        window->RedrawRequest = kRepaintAll;
        InvalidateView(window);
    }
    return 1;
}

int RunEditCommand(EditingWindow* window, uint32_t code, int32_t source) {
    const uint16_t layer = uint16_t(CurrentLayer(window));
    const double t = window->Zoom > 0 ? 2.0 / window->Zoom : 0.0;   // two pixels
    if (const EditItemRow* row = FindEditItemRow(code)) {
        if (code == CMD_EDIT_FILL && FirstCarried(window)) return ConvertCarriedFill(window);
        return EditItemCommand(window, *row, source, layer, t);
    }
    switch (code) {
    case CMD_EDIT_MIRROR_X:
    case CMD_EDIT_MIRROR_Y:
    case CMD_EDIT_ROTATE_CCW:
    case CMD_EDIT_ROTATE_CW:
    case CMD_EDIT_ROTATE_180:
    case CMD_EDIT_FILTER_UNDO:
    case CMD_EDIT_EROSION:
    case CMD_EDIT_DILATION:
    case CMD_EDIT_MEDIAN:
        return PixelCommand(window, code, t);
    case CMD_EDIT_TRAPEZOID:
    case CMD_EDIT_COLOR_ALIGN: return NewImageCommand(window, code, t);
    case CMD_EDIT_SINGLE_COMPONENT: return SingleComponentCommand(window, code, source, layer, t);
    case CMD_EDIT_CROP: return CropCommand(window, source);
    case CMD_EDIT_STACK_UP:   // the dialog stores the new order itself
        SuspendCursor(window, 1);
        RunPixStackupDialog(window);
        SuspendCursor(window, 0);
        return 1;
    case CMD_EDIT_RECTANGULARIZE: return RectangularizationCommand(window, source);
    case CMD_EDIT_RECTIFY_MOVE:
    case CMD_EDIT_RECTIFY_ROTATE:
    case CMD_EDIT_RECTIFY_AFFINE:
    case CMD_EDIT_RECTIFY_HYPERBOLIC:
        return RectificationCommand(window, source, int(code - CMD_EDIT_RECTIFY_MOVE) + 1);
    case CMD_EDIT_TEXT_STRING: return TextStringCommand(window, code, source, layer, t);
    case CMD_EDIT_PASTE: return PasteCommand(window, code, source);
    case CMD_EDIT_DODER_COMPONENT: return DoderCommand(window);
    case CMD_EDIT_LOCATE_COMPONENT: return LocateCommand(window, source);
    case CMD_EDIT_TEXT_VIEW:   // the document's records as text, in this window
        ShowInEditorKind(window, kEditorText);
        return 1;
    case CMD_EDIT_RETURN_TO_TEXT:   // an image map goes back to its page
        if (EditorKindOf(window) != kEditorImageMap) ErrorBeep();
        else ShowInEditorKind(window, kEditorText);
        return 1;
    case CMD_EDIT_QUERY_ITEMS:
        ToggleToolWindow(window, kToolQueryItems);
        return 1;
    case CMD_EDIT_QUERY_SEQUENCE:
        ToggleToolWindow(window, kToolQuerySequence);
        return 1;
    case CMD_EDIT_QUICK_ZOOM:
        ToggleToolWindow(window, kToolQuickZoom);
        return 1;
    case CMD_EDIT_QUERY_DATA:   // the attribute records of a GIS map (other kinds: the Beep)
        ToggleToolWindow(window, kToolGisDataWindow);
        return 1;
    case CMD_EDIT_CAPTURE:
        if (window->ToolWindows[kToolCapture]) {
            ToggleToolWindow(window, kToolCapture);
            return 1;
        }
        SuspendCursor(window, 1);   // the cross-hair suspended while the window is made
        ToggleToolWindow(window, kToolCapture);
        SuspendCursor(window, 0);
        return 1;
    case CMD_EDIT_IMAGE_EDITOR: return ImageEditorCommand(window, t);
    case CMD_EDIT_GRID_ALIGN_COMPONENTS:
    case CMD_EDIT_GRID_ALIGN_TEXT:
    case CMD_EDIT_PAD_ALIGN_TRACKS:
    case CMD_EDIT_CENTER_SMT:
        return AlignCommand(window, code);
    case CMD_EDIT_COMPONENTS: {
        // The dialog starts on the Component under the cursor.
        Cell* atCursor = ComponentAt(window->ActiveDataFile, window->CursorPoint.x, window->CursorPoint.y, t);
        if (OpenEditComponentsDialog(window, ComponentNumber(window->ActiveDataFile, atCursor)) > 0) {
            window->RedrawRequest = kRepaintAll;
            InvalidateView(window);
        }
        return 1;
    }
    case CMD_EDIT_SNAP_ITEM:
        StartCommandCrossHair(window, source);
        if (FindItemAtCursor(window, layer, 0)) CursorHoldTicks = kSnapHoldTicks;
        else ErrorBeep();
        return 1;
    default:
        // Codes of the menu whose tools this program does not have yet (the
        // filters, rectification and crop, the tool windows, the alignments)
        // and codes the menu does not list.
        PlayBeop();
        return 1;
    }
}

}  // namespace

int OnEditCommand(EditingWindow* window, uint32_t code, int32_t source) {
    // The corrections leave their source alone and make a new document, so
    // a read-only one may be their source.
    // The Image Processing dialog opens on any document; its edits check.
    const bool makesDocument = code == CMD_EDIT_TRAPEZOID || code == CMD_EDIT_COLOR_ALIGN || code == CMD_EDIT_IMAGE_EDITOR;
    Cell* head = makesDocument ? window->ActiveDataFile : EditableDocument(window);
    if (!head) {
        if (makesDocument) ErrorBeep();
        return 0;
    }
    // A dialog may have moved the pointer; without the cross-hair it goes
    // back where the command found it.
    const ScreenPoint pointer = SystemPointerPosition();
    int answer = RunEditCommand(window, code, source);
    if (window->CrossHairState == kCrossHairOff) SetSystemPointerPosition(pointer);
    return answer;
}
