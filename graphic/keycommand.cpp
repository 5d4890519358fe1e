// The key table of the graphic editors and its actions.
#include "graphic/keycommand.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/items.h"
#include "core/keys.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "core/settings.h"
#include "core/undo.h"
#include "graphic/commanddispatch.h"
#include "graphic/crosshair.h"
#include "graphic/dialogcalls.h"
#include "graphic/cursormove.h"
#include "graphic/grablist.h"
#include "graphic/grabtransform.h"
#include "graphic/nbody.h"
#include "graphic/capture.h"
#include "graphic/view.h"
#include "graphic/windowposts.h"
#include "pixel/colormap.h"
#include "pixel/imageslots.h"
#include "render/backbuffer.h"
#include "render/pixelinvalidate.h"
#include "render/screendevice.h"
#include "render/viewhooks.h"
#include "resources/commandcodes.rh"
#include "core/framehooks.h"
#include "core/options.h"
#include "core/sound.h"

namespace {

constexpr int kMacroTextSize = 2048;
constexpr double kScaleStep = 1.03125;
constexpr int kXYPositionCommand = 0x3000;   // the positioning dialog's init, plus the key's character
constexpr int32_t kGridPaneTicks = 72;       // the status bar shows the new grid this long

bool GrabListEmpty(EditingWindow* w) { return NextMember(&w->GrabList) == &w->GrabList; }
bool Tracking(EditingWindow* w) { return w->CrossHairState != kCrossHairOff; }

// A transform of the carried items; refused with a beep when nothing is carried.
template <typename Transform>
void TransformCarried(EditingWindow* w, Transform transform) {
    if (GrabListEmpty(w)) {
        ErrorBeep();
        return;
    }
    BeginScreenOutput(w->View);
    int shown = EraseCrossHair(w);
    transform();
    if (shown) DrawCrossHair(w);
    EndScreenOutput();
}

// Takes up the cross-hair at the cursor, snapped to the grid.
void TakeUpCrossHair(EditingWindow* w) {
    CaptureCursor(w);
    BeginScreenOutput(w->View);
    SnapCursorToGrid(w);
    DrawCrossHair(w);
    EndScreenOutput();
}

// The Capture tool takes Enter and Esc while it is open.
bool ToCaptureWindow(EditingWindow* w, uint32_t command) {
    if (!w->ToolWindows[kCaptureWindow]) return false;
    SendToolMessage(w, kCaptureWindow, kMsgCommand, command, 0);
    InvalidateViewUnderTool(w, kCaptureWindow);
    return true;
}

void Enter(EditingWindow* w) {
    if (ToCaptureWindow(w, kCmdCaptureTake)) return;
    if (!Tracking(w) && w->ActiveDataFile && w->Zoom != 0.0) {
        TakeUpCrossHair(w);
        return;
    }
    if (w->PriorityClickStep) w->PriorityClickStep(w);
    else if (w->ClickStep) w->ClickStep(w);
    else if (w->PendingCommand) DispatchGraphicCommand(w, uint32_t(w->PendingCommand), kSourceRepeat);
    else if (w->ToolWindows[kZodArivWindow] && Tracking(w)) {
        // Enter clicks the left button in the tool, Shift+Enter the right.
        bool shift = ModifierKeyState & kKeyAnyShift;
        SendToolMessage(w, kZodArivWindow, shift ? kMsgRightDown : kMsgLeftDown, shift ? 2 : 1, 0);
        SendToolMessage(w, kZodArivWindow, shift ? kMsgRightUp : kMsgLeftUp, shift ? 2 : 1, 0);
    }
    // A left click would commit the carried items; Enter does so only
    // through a click step or the pending command.
    else ErrorBeep();
}

void Esc(EditingWindow* w) {
    if (ToCaptureWindow(w, kCmdCancel)) return;
    bool idle = w->PendingCommand == 0 && w->CommandPrompt[0] == 0;
    if (!Tracking(w)) {
        if (idle) PlayPeep();
        else SetFunctionMessage(w, 0, nullptr);
        return;
    }
    if (w->PriorityCancelStep) {
        w->PriorityCancelStep(w);
    } else if (w->CancelStep) {
        w->CancelStep(w);
    } else if (!GrabListEmpty(w)) {
        BeginScreenOutput(w->View);
        EraseCrossHair(w);
        DropGrab(w);
        DrawCrossHair(w);
        EndScreenOutput();
    } else if (idle) {
        ReleaseCursorCapture(w);
    } else {
        SetFunctionMessage(w, 0, nullptr);
    }
}

void MenuLetter(EditingWindow* w, int code) {
    w->PendingMenuLetter = uint16_t(FoldCase(code & 0xFF));
    w->MenuLetterTicks = kMenuLetterTicks;
    w->CommandSource = kSourceKey;
}

void SecondKey(EditingWindow* w, int code) {
    int c = FoldCase(code & 0xFF);
    uint32_t command = uint32_t(w->PendingMenuLetter) << 8 | uint32_t(c & 0xFF);
    char menu = char(w->PendingMenuLetter);
    w->PendingMenuLetter = 0;
    // File Re-Open and Edit Image Processing are sub-menus: opened through
    // the menu bar, where the letter chooses them.
    if ((menu == 'F' && c == 'R') || (menu == 'E' && c == 'I')) OpenFrameSubMenu(w, menu, char(c));
    else PostFrameCommandOf(w, command, kKeyboardMenuCommand);
}

// The macro of a function key or Alt+digit: a command written "<XY>" runs at
// once; any other text is replayed as keystrokes, without the modifier the
// key was pressed with (virtual key 16, 17, 18 or 0).
void KeystrokeMacro(EditingWindow* w, const char* key, int heldModifier) {
    char text[kMacroTextSize];
    GetKeystrokeSetting(key, text, sizeof text);
    if (std::strlen(text) == 4 && text[0] == '<' && text[3] == '>' && std::isupper(uint8_t(text[1])) &&
        std::isupper(uint8_t(text[2]))) {
        DispatchGraphicCommand(w, uint32_t(uint8_t(text[1])) << 8 | uint8_t(text[2]), kSourceAtCursor);
        return;
    }
    ReplayKeystrokeMacroText(text, heldModifier);
}

void FunctionKeyMacro(EditingWindow* w, const char* group, int n) {
    char key[40];
    std::snprintf(key, sizeof key, "Keystroke %s%d", group, n);
    int modifier = group[0] == 'S' ? 16 : group[0] == 'C' ? 17 : group[0] == 'A' ? 18 : 0;
    KeystrokeMacro(w, key, modifier);
}

// A cursor key: the cross-hair by grid steps, or the view panned; the
// ZodAriv tool hears of it as of a mouse move, the pixels moved in lParam.
void KeyMove(EditingWindow* w, int mx, int my) {
    if (w->Zoom == 0.0) return;
    if (!Tracking(w) && w->LogWindow) {
        SendKeyToLogWindow(w);
        return;
    }
    WorldPoint before = w->CursorPoint;
    MoveCrossHairBySteps(w, mx, my);
    if (!w->ToolWindows[kZodArivWindow] || w->Zoom == 0.0) return;
    int32_t dx = int32_t((w->CursorPoint.x - before.x) * w->Zoom);
    int32_t dy = -int32_t((w->CursorPoint.y - before.y) * w->Zoom);
    uintptr_t flags = ((ModifierKeyState & kKeyAnyShift) ? 4 : 0) | ((ModifierKeyState & kKeyCtrl) ? 8 : 0);
    SendToolMessage(w, kZodArivWindow, kMsgCursorMoved, flags, intptr_t(uint32_t(dy) << 16 | (uint32_t(dx) & 0xFFFF)));
}

// Num8, Num2, Num4, Num6: ten steps with the cross-hair; without it the
// focus goes to the window on that side.
void KeyMoveOrFocus(EditingWindow* w, int mx, int my, int direction) {
    if (Tracking(w)) {
        KeyMove(w, mx, my);
        return;
    }
    EditingWindow* neighbour = FocusNeighbourWindow(w, direction);
    if (neighbour) FocusView(neighbour);
    else ErrorBeep();
}

// The colour word of a layer's screen cell hides it when it has any of the
// top eight bits.
bool LayerShown(const Cell* record) {
    const Cell* screen = record->link;
    return screen && screen->tag == kLayerCodeScreen && uint32_t(screen->a.u32[0]) <= kLayerColourHidden;
}

// ">" and "<": the next or previous layer that is shown becomes current.
void StepVisibleLayer(EditingWindow* w, bool forwards) {
    Cell* head = w->ActiveDataFile;
    Cell* record = head ? FindLayer(head, uint16_t(CurrentLayer(w))) : nullptr;
    Cell* found = nullptr;
    for (Cell* m = record; m && !found;) {
        m = forwards ? NextMember(m) : PrevMember(m);
        if (m == head || m->tag != kTagHeaderRecord || CellKey(m) != kHeaderKeyLayer) break;
        if (LayerShown(m)) found = m;
    }
    if (!found) {
        ErrorBeep();
        return;
    }
    SetCurrentLayer(w, found->value);
    w->RedrawRequest = (w->RedrawRequest & kRepaintLayerOnly) ? kRepaintOnly : kRepaintNewLayer;
    InvalidateWindowRect(w->View, nullptr);
    if (w->StatusBar) InvalidateWindowRect(w->StatusBar, nullptr);
}

// ".", "," and #M: the next or previous PixelArray of the document becomes
// the window's current one (#M wraps around; "," before the first leaves
// none current).
void StepPixelArray(EditingWindow* w, int step, bool wrap) {
    if (w->PixelArrayIndex == 0 || w->PixelArrayCount == 0) SelectPixelArray(w, nullptr);
    int32_t& number = w->PixelArrayIndex;
    int32_t count = w->PixelArrayCount;
    if (step > 0) {
        if (wrap) number = count > 0 && number >= count ? 1 : number + 1;
        else if (count <= number) {
            ErrorBeep();
            return;
        } else number++;
    } else {
        if (count == 0 || number < 0) {
            ErrorBeep();
            return;
        }
        if (--number == 0) number = -1;
    }
    Cell* shown = SelectPixelArray(w, nullptr);
    if (shown) InvalidatePixelArray(w, shown);
    else if (step < 0) InvalidateWindowRect(w->View, nullptr);
    SendToolMessage(w, kQueryWindow, kMsgCommand, CMD_EDIT_QUERY_ITEMS, 0);
}

// #G: the next grid of the document's list of grids.
void NextGrid(EditingWindow* w) {
    Cell* head = w->ActiveDataFile;
    Cell* record = head ? FindHeaderRecord(head, kHeaderKeyGridsnaps) : nullptr;
    if (!record || !record->link) return;
    Cell* inUse = record->link;
    int wanted = record->value + 1, n = 0;
    Cell* chosen = nullptr;
    for (Cell* entry = inUse->link; entry; entry = entry->link)
        if (++n == wanted) chosen = entry;
    if (!chosen) {
        wanted = 1;
        chosen = inUse->link;
    }
    if (!chosen) return;   // an empty list: the grid in use stays
    record->value = uint16_t(wanted);
    inUse->tag = chosen->tag;
    inUse->subType = chosen->subType;
    inUse->value = chosen->value;
    inUse->a = chosen->a;
    inUse->b = chosen->b;
    w->GridStep = 0;
    w->GridHoldCountdown = kGridPaneTicks;
    if (w->StatusBar) InvalidateWindowRect(w->StatusBar, nullptr);
}

// #Z: the colour-picker picture appended to the document as a PixelArray.
void AddColorMapArray(EditingWindow* w) {
    Cell* head = w->ActiveDataFile;
    if (!head) return;
    ReleaseCursorCapture(w);
    PixelBuffer* map = BuildRgbColorMap();
    Cell* item = map ? ListAppendTagged(head, kItemPixelArray) : nullptr;
    Cell* last = item;
    if (last) last = ChainAppendValue(last, kPixX, kCoordinateSubType, WordOf(0.0), WordOfInt(0));
    if (last) last = ChainAppendValue(last, kPixY, kCoordinateSubType, WordOf(0.0), WordOfInt(0));
    if (last) last = ChainAppendValue(last, kPixResolution, kCoordinateSubType, WordOf(map->resolution), WordOfInt(0));
    CellWord size = WordOfInt(int64_t(uint16_t(map ? map->columns : 0)) | int64_t(uint16_t(map ? map->rows : 0)) << 16);
    if (last) last = ChainAppendValue(last, kSlotCurrentImage, 0, size, WordOfPtr(map));
    if (last && StoreCellText(last, "RGB Color Map Array")) return;
    // The pool gave out part way: nothing is left behind.
    if (item) {
        if (Cell* slot = FindSubCell(item, kSlotCurrentImage)) slot->b.ptr = nullptr;
        DeleteRecord(item);
    }
    FreePixelBuffer(map);
    ErrorBeep();
}

// Digits, "-" and "+": the cursor goes where the position typed says.
void TypedPosition(EditingWindow* w, int character) {
    SuspendCursor(w, 1);
    intptr_t confirmed = OpenCommandDialog(w, "XYPosition", kXYPositionCommand + character);
    SuspendCursor(w, 0);
    if (confirmed == kNoSuchDialog) ErrorBeep();
    if (confirmed == kNoSuchDialog || !confirmed) return;
    w->EntryText[sizeof w->EntryText - 1] = 0;
    WorldPoint p = TypedCursorPosition(w, w->EntryText);
    bool tracking = Tracking(w);
    if (tracking) BeginScreenOutput(w->View);
    ScrollPointIntoView(w, p.x, p.y);
    if (tracking) EndScreenOutput();
    if (w->StatusBar) InvalidateWindowRect(w->StatusBar, nullptr);
}

void Undo(EditingWindow* w, bool redo) {
    if (!(redo ? RedoStep(w, 0) : UndoStep(w, 0))) ErrorBeep();
}

// Each key group below answers whether the key is one of its own; the
// groups share no key, so GraphicKeyCode may ask them in any order.

// Esc and Enter drive the click steps like the mouse buttons; Space takes
// up or puts down the cross-hair; T turns the ortho mode.
bool CrossHairKey(EditingWindow* w, int keyCode) {
    switch (keyCode) {
    case 0x011B: Esc(w); break;
    case 0x1C0D: case 0xE00D: Enter(w); break;
    case 0x3920:   // Space: the cross-hair on or off
        if (Tracking(w)) {
            ReleaseCursorCapture(w);
        } else if (w->ActiveDataFile && w->Zoom != 0.0) {
            TakeUpCrossHair(w);
        }
        break;
    case 0x1454: case 0x1474: {   // T: the next ortho mode
        BeginScreenOutput(w->View);
        int shown = EraseCrossHair(w);
        SetOrthoMode(w, OrthoModes((w->OrthoMode + 1) % 4));
        if (shown) DrawCrossHair(w);
        EndScreenOutput();
        break;
    }
    default: return false;
    }
    return true;
}

// The first letter of a two-key menu command.
bool MenuLetterKey(EditingWindow* w, int keyCode) {
    switch (keyCode) {
    // Menu letters: E U P S D F G Z B N ?
    case 0x1245: case 0x1265: case 0x1655: case 0x1675: case 0x1950: case 0x1970: case 0x1F53: case 0x1F73:
    case 0x2044: case 0x2064: case 0x2146: case 0x2166: case 0x2247: case 0x2267: case 0x2C5A: case 0x2C7A:
    case 0x3042: case 0x3062: case 0x314E: case 0x316E: case 0x353F:
        MenuLetter(w, keyCode);
        break;
    case 0x1E41: case 0x1E61:   // A: the astro menu, elsewhere Rotate by an angle
        if (EditorKindOf(w) == kEditorAstro) MenuLetter(w, keyCode);
        else PostViewCommand(w, CMD_GRAB_ROTATE_N);
        break;
    case 0x2100: w->PendingMenuLetter = 'F'; break;   // Alt+F
    default: return false;
    }
    return true;
}

// Turns, scales, stretches, mirrors and deletes the carried items.
bool CarriedItemsKey(EditingWindow* w, int keyCode) {
    switch (keyCode) {
    case 0x1352: case 0x1372: TransformCarried(w, [w] { RotateGrabQuarter(w); }); break;   // R
    case 0x1312: TransformCarried(w, [w] { RotateGrab(w, 0.125); }); break;              // ^R
    case 0x9000: TransformCarried(w, [w] { RotateGrab(w, 1.0 / 256); }); break;          // ^Num+
    case 0x8E00: TransformCarried(w, [w] { RotateGrab(w, -1.0 / 256); }); break;         // ^Num-
    case 0x4E00: TransformCarried(w, [w] { ScaleGrab(w, kScaleStep, 0); }); break;       // #Num+
    case 0x4A00: TransformCarried(w, [w] { ScaleGrab(w, 1 / kScaleStep, 0); }); break;   // #Num-
    case 0x9D00: TransformCarried(w, [w] { StretchGrab(w, kScaleStep, 1); }); break;     // #Right
    case 0x9B00: TransformCarried(w, [w] { StretchGrab(w, 1 / kScaleStep, 1); }); break; // #Left
    case 0x9800: TransformCarried(w, [w] { StretchGrab(w, 1, kScaleStep); }); break;     // #Up
    case 0xA000: TransformCarried(w, [w] { StretchGrab(w, 1, 1 / kScaleStep); }); break; // #Down
    case 0x1559: case 0x1579: PostViewCommand(w, CMD_GRAB_MIRROR_Y); break;
    case 0x2D58: case 0x2D78: PostViewCommand(w, CMD_GRAB_MIRROR_X); break;
    case 0x254B: case 0x256B: PostViewCommand(w, CMD_GRAB_SCALE); break;
    case 0x324D: case 0x326D: PostViewCommand(w, CMD_GRAB_MIRROR_TB); break;
    case 0x5300: case 0x53E0: PostFrameCommandOf(w, CMD_DELETE_GRABBED, 0); break;
    default: return false;
    }
    return true;
}

// Zooms, the net highlight and scan at the cursor, capture and paste.
bool ViewKey(EditingWindow* w, int keyCode) {
    switch (keyCode) {
    case 0x264C: case 0x266C: PostViewCommand(w, CMD_ZOOM_LAYER); break;
    case 0x1157: case 0x1177: PostViewCommand(w, CMD_ZOOM_WINDOW); break;
    case 0x2E43: case 0x2E63: w->CommandSource = kSourceAtCursor; SendViewCommand(w, CMD_ZOOM_CENTER); break;
    case 0x2348: case 0x2368: w->CommandSource = kSourceAtCursor; SendViewCommand(w, CMD_NET_HIGHLIGHT); break;
    case 0x2300: w->CommandSource = kSourceAtCursor; SendViewCommand(w, CMD_NET_SCAN); break;
    case 0x2E03: PostViewCommand(w, CMD_EDIT_CAPTURE); break;   // ^C
    case 0x2F16: PostViewCommand(w, CMD_EDIT_PASTE); break;     // ^V
    case 0x1769: ZoomInAtCursor(w, ZoomStepTable[0]); break;
    case 0x1749: ZoomInAtCursor(w, ZoomStepTable[1]); break;
    case 0x1709: ZoomInAtCursor(w, ZoomStepTable[2]); break;
    case 0x1700: ZoomInAtCursor(w, ZoomStepTable[1]); break;
    case 0x186F: ZoomOutAtCursor(w, ZoomStepTable[0]); break;
    case 0x184F: ZoomOutAtCursor(w, ZoomStepTable[1]); break;
    case 0x180F: ZoomOutAtCursor(w, ZoomStepTable[2]); break;
    case 0x1800: ZoomOutAtCursor(w, ZoomStepTable[1]); break;
    default: return false;
    }
    return true;
}

// File and setup commands of the frame, undo and redo, the next and
// previous document.
bool DocumentKey(EditingWindow* w, int keyCode) {
    switch (keyCode) {
    case 0x1000: PostFrameCommandOf(w, CMD_FILE_QUIT, 0); break;
    case 0x1100: PostFrameCommandOf(w, CMD_FILE_SAVE, 0); break;
    case 0x1200: PostFrameCommandOf(w, CMD_FILE_OPEN, 0); break;
    case 0x2000: PostFrameCommandOf(w, CMD_FILE_LOAD_IMAGE, 0); break;
    case 0x2D00: PostFrameCommandOf(w, CMD_FILE_EXIT, 0); break;
    case 0x1300: PostFrameCommandOf(w, CMD_SETUP_ZERO_POINT, 0); break;
    case 0x2F00: PostFrameCommandOf(w, CMD_SETUP_MIRROR_VIEW, 0); break;
    case 0x2C1A: case 0x1600: case 0x372A: Undo(w, false); break;
    case 0x9600: case 0x3700: Undo(w, true); break;
    case 0x3100: case 0x8300: NextDataFile(w, 0); break;
    case 0x310E: NextDataFile(w, 1); break;
    case 0x3000: PreviousDataFile(w, 0); break;
    case 0x3002: PreviousDataFile(w, 1); break;
    default: return false;
    }
    return true;
}

// Steps through what the document holds: layers, PixelArrays, the frames
// and turns of a data set of bodies, grids; #Z adds the colour map.
bool StepKey(EditingWindow* w, int keyCode) {
    switch (keyCode) {
    case 0x343E: case 0x4E2B: StepVisibleLayer(w, true); break;    // > Num+
    case 0x333C: case 0x4A2D: StepVisibleLayer(w, false); break;   // < Num-
    case 0x342E:                                                   // .
        if (!IsNBodyDataSet(w->ActiveDataFile)) StepPixelArray(w, 1, false);
        else if (StepNBodyTime(w, kNBodyNextFrame)) DrawNBodyFrame(w, nullptr);
        else ErrorBeep();
        break;
    case 0x332C:                                                   // ,
        if (!IsNBodyDataSet(w->ActiveDataFile)) StepPixelArray(w, -1, false);
        else if (StepNBodyTime(w, kNBodyPreviousFrame)) DrawNBodyFrame(w, nullptr);
        break;
    case 0x3200: StepPixelArray(w, 1, true); break;                // #M
    case 0x2200: NextGrid(w); break;                               // #G
    case 0x2C00: AddColorMapArray(w); break;                       // #Z
    case 0x3300: case 0x3400:                                      // #, #.: only data sets of bodies turn
        if (IsNBodyDataSet(w->ActiveDataFile) &&
            StepNBodyTime(w, keyCode == 0x3300 ? kNBodyTurnForward : kNBodyTurnBack))
            DrawNBodyFrame(w, nullptr);
        else ErrorBeep();
        break;
    default: return false;
    }
    return true;
}

// The program's command line, the document in another editor, the bars of
// the frame, stacking in the astro editor.
bool WindowKey(EditingWindow* w, int keyCode) {
    switch (keyCode) {
    case 0x1011: ShowProgramCommandLine(w); break;                 // ^Q
    case 0x1205: ShowInEditorKind(w, NextGraphicEditorKind(EditorKindOf(w))); break;   // ^E
    case 0x1414: ShowInEditorKind(w, kEditorText); break;          // ^T: the document as text
    case 0x1900:                                                   // #P: every bar off, or back
        if (w->LinkedWindow || w->SubWindowMark) break;
        w->BarsHidden = w->BarsHidden ? 0 : kAllBarsHidden;
        ApplyFrameBars(w);
        break;
    case 0x2500:                                                   // #K
        if (EditorKindOf(w) == kEditorAstro) PostViewCommand(w, CMD_ARRAY_STACK_IMAGES);
        break;
    default: return false;
    }
    return true;
}

// Cursor moves: grid steps with the cross-hair, 24-pixel pans without;
// digits, "-" and "+" (Shift and the "=" key) open the typed position.
bool MoveKey(EditingWindow* w, int keyCode) {
    switch (keyCode) {
    case 0x0231: case 0x0332: case 0x0433: case 0x0534: case 0x0635: case 0x0736: case 0x0837: case 0x0938:
    case 0x0A39: case 0x0B30: case 0x0C2D: case 0x0D2B:
        TypedPosition(w, keyCode & 0xFF);
        break;
    case 0x4800: case 0x48E0: KeyMove(w, 0, 1); break;
    case 0x5000: case 0x50E0: KeyMove(w, 0, -1); break;
    case 0x4B00: case 0x4BE0: KeyMove(w, -1, 0); break;
    case 0x4D00: case 0x4DE0: KeyMove(w, 1, 0); break;
    case 0x4700: case 0x47E0: KeyMove(w, -1, 1); break;
    case 0x4900: case 0x49E0: KeyMove(w, 1, 1); break;
    case 0x4F00: case 0x4FE0: KeyMove(w, -1, -1); break;
    case 0x5100: case 0x51E0: KeyMove(w, 1, -1); break;
    case 0x4737: KeyMove(w, -10, 10); break;
    case 0x4939: KeyMove(w, 10, 10); break;
    case 0x4F31: KeyMove(w, -10, -10); break;
    case 0x5133: KeyMove(w, 10, -10); break;
    case 0x4838: case 0x70E0: KeyMoveOrFocus(w, 0, 10, 8); break;
    case 0x5032: case 0x78E0: KeyMoveOrFocus(w, 0, -10, 2); break;
    case 0x4B34: case 0x73E0: KeyMoveOrFocus(w, -10, 0, 4); break;
    case 0x4D36: case 0x74E0: KeyMoveOrFocus(w, 10, 0, 6); break;
    case 0x8D00: case 0x8DE0: KeyMove(w, 0, 100); break;
    case 0x9100: case 0x91E0: KeyMove(w, 0, -100); break;
    case 0x7300: case 0x9BE0: KeyMove(w, -100, 0); break;
    case 0x7400: case 0x9DE0: KeyMove(w, 100, 0); break;
    case 0x7700: KeyMove(w, -100, 100); break;
    case 0x8400: KeyMove(w, 100, 100); break;
    case 0x7500: KeyMove(w, -100, -100); break;
    case 0x7600: KeyMove(w, 100, -100); break;
    default: return false;
    }
    return true;
}

// Function keys (plain, Shift, Ctrl, Alt) and Alt+digits run their
// keystroke macros; any other key is ignored.
void MacroKey(EditingWindow* w, int keyCode) {
    if (keyCode >= 0x3B00 && keyCode <= 0x4400 && (keyCode & 0xFF) == 0) FunctionKeyMacro(w, "F", (keyCode >> 8) - 0x3A);
    else if (keyCode >= 0x5400 && keyCode <= 0x5D00 && (keyCode & 0xFF) == 0) FunctionKeyMacro(w, "Shift-F", (keyCode >> 8) - 0x53);
    else if (keyCode >= 0x5E00 && keyCode <= 0x6700 && (keyCode & 0xFF) == 0) FunctionKeyMacro(w, "Ctl-F", (keyCode >> 8) - 0x5D);
    else if (keyCode >= 0x6800 && keyCode <= 0x7100 && (keyCode & 0xFF) == 0) FunctionKeyMacro(w, "Alt-F", (keyCode >> 8) - 0x67);
    else if (keyCode == 0x8700 || keyCode == 0x8800) FunctionKeyMacro(w, "Shift-F", keyCode == 0x8700 ? 11 : 12);
    else if (keyCode == 0x8900 || keyCode == 0x8A00) FunctionKeyMacro(w, "Ctl-F", keyCode == 0x8900 ? 11 : 12);
    else if (keyCode == 0x8B00 || keyCode == 0x8C00) FunctionKeyMacro(w, "Alt-F", keyCode == 0x8B00 ? 11 : 12);
    else if (keyCode >= 0x7800 && keyCode <= 0x8100 && (keyCode & 0xFF) == 0)
        FunctionKeyMacro(w, "ALt-", keyCode == 0x8100 ? 0 : (keyCode >> 8) - 0x77);
}

}  // namespace

WorldPoint TypedCursorPosition(const EditingWindow* window, const char* text) {
    const EditingWindow* w = window;
    double factor = w->UnitsTable[(w->GridFormat >> 4) & 15].factor;
    if (!(factor > 0) || !std::isfinite(factor)) factor = 1;
    const char* cursor = text;
    double result[2];
    const double from[2][2] = {{w->CursorPoint.x, w->ZeroPoint.x}, {w->CursorPoint.y, w->ZeroPoint.y}};
    for (int axis = 0; axis < 2; axis++) {
        while (*cursor == ' ' || *cursor == '\t') cursor++;
        bool absolute;
        if (cursor[0] == '0' && cursor[1] == '-') {
            absolute = true;
            cursor++;
        } else {
            absolute = !(*cursor == 0 || *cursor == '+' || *cursor == '-' || *cursor == ',');
        }
        double value = *cursor ? ReadReal(cursor) / factor : 0.0;
        if (!std::isfinite(value)) value = 0.0;
        result[axis] = value + from[axis][absolute ? 1 : 0];
    }
    return {result[0], result[1]};
}

int GraphicKeyCode(EditingWindow* window, int keyCode) {
    EditingWindow* w = window;
    if (w->KeyHook) {
        if (keyCode) w->KeyHook(w, uintptr_t(keyCode), 0);
        return 0;
    }
    if (keyCode == 0) return 0;
    PreviousKeyCode = CurrentKeyCode;
    CurrentKeyCode = uint16_t(keyCode);
    if (w->PendingMenuLetter) {
        SecondKey(w, keyCode);
        return 0;
    }
    if (CrossHairKey(w, keyCode)) return 0;
    if (MenuLetterKey(w, keyCode)) return 0;
    if (CarriedItemsKey(w, keyCode)) return 0;
    if (ViewKey(w, keyCode)) return 0;
    if (DocumentKey(w, keyCode)) return 0;
    if (StepKey(w, keyCode)) return 0;
    if (WindowKey(w, keyCode)) return 0;
    if (MoveKey(w, keyCode)) return 0;
    MacroKey(w, keyCode);
    return 0;
}
