// The key table of the graphic editors and its actions.
#include "graphic/keycommand.h"

#include <cctype>
#include <cstring>

#include "core/datafile.h"
#include "core/settings.h"
#include "core/undo.h"
#include "graphic/commanddispatch.h"
#include "graphic/crosshair.h"
#include "graphic/cursormove.h"
#include "graphic/grablist.h"
#include "graphic/grabtransform.h"
#include "graphic/capture.h"
#include "graphic/view.h"
#include "graphic/windowposts.h"
#include "render/backbuffer.h"
#include "resources/commandcodes.rh"
#include "core/framehooks.h"
#include "core/options.h"
#include "core/sound.h"

namespace {

constexpr int kMacroTextSize = 2048;
constexpr double kScaleStep = 1.03125;   // one Alt+keypad or wheel step of a scale or stretch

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
    SnapCursorPoint(w, 0);
    DrawCrossHair(w);
    EndScreenOutput();
}

void Enter(EditingWindow* w) {
    if (!Tracking(w) && w->ActiveDataFile && w->Zoom != 0.0) {
        TakeUpCrossHair(w);
        return;
    }
    if (w->PriorityClickStep) w->PriorityClickStep(w);
    else if (w->ClickStep) w->ClickStep(w);
    else if (w->FunctionCode) DispatchGraphicCommand(w, uint32_t(w->FunctionCode), kSourceRepeat);
    // A left click would commit the carried items; Enter does so only
    // through a click step or the pending command.
    else ErrorBeep();
}

void Esc(EditingWindow* w) {
    bool idle = w->FunctionCode == 0 && w->CommandPrompt[0] == 0;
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
        BeginScreenOutput(w->View);
        EraseCrossHair(w);
        EndScreenOutput();
        ReleaseCursorCapture(w);
    } else {
        SetFunctionMessage(w, 0, nullptr);
    }
}

void MenuLetter(EditingWindow* w, int code) {
    w->PendingMenuLetter = uint16_t(std::toupper(code & 0xFF));
    w->MenuLetterTicks = kMenuLetterTicks;
    w->CommandSource = kSourceKey;
}

void SecondKey(EditingWindow* w, int code) {
    int c = std::toupper(code & 0xFF);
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

void Undo(EditingWindow* w, bool redo) {
    if (!(redo ? RedoStep(w, 0) : UndoStep(w, 0))) ErrorBeep();
}

}  // namespace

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
    switch (keyCode) {
    case 0x011B: Esc(w); break;
    case 0x1C0D: case 0xE00D: Enter(w); break;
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
    case 0x1454: case 0x1474: {   // T: the next ortho mode
        BeginScreenOutput(w->View);
        int shown = EraseCrossHair(w);
        SetOrthoMode(w, (w->OrthoMode + 1) % 4);
        if (shown) DrawCrossHair(w);
        EndScreenOutput();
        break;
    }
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
    case 0x264C: case 0x266C: PostViewCommand(w, CMD_ZOOM_LAYER); break;
    case 0x1157: case 0x1177: PostViewCommand(w, CMD_ZOOM_WINDOW); break;
    case 0x2E43: case 0x2E63: w->CommandSource = kSourceAtCursor; SendViewCommand(w, CMD_ZOOM_CENTER); break;
    case 0x2348: case 0x2368: w->CommandSource = kSourceAtCursor; SendViewCommand(w, CMD_NET_HIGHLIGHT); break;
    case 0x2300: w->CommandSource = kSourceAtCursor; SendViewCommand(w, CMD_NET_SCAN); break;
    case 0x2E03: PostViewCommand(w, CMD_EDIT_CAPTURE); break;   // ^C
    case 0x2F16: PostViewCommand(w, CMD_EDIT_PASTE); break;     // ^V
    case 0x1000: PostFrameCommandOf(w, CMD_FILE_QUIT, 0); break;
    case 0x1100: PostFrameCommandOf(w, CMD_FILE_SAVE, 0); break;
    case 0x1200: PostFrameCommandOf(w, CMD_FILE_OPEN, 0); break;
    case 0x2000: PostFrameCommandOf(w, CMD_FILE_LOAD_IMAGE, 0); break;
    case 0x2D00: PostFrameCommandOf(w, CMD_FILE_EXIT, 0); break;
    case 0x1300: PostFrameCommandOf(w, CMD_SETUP_ZERO_POINT, 0); break;
    case 0x2F00: PostFrameCommandOf(w, CMD_SETUP_MIRROR_VIEW, 0); break;
    case 0x5300: case 0x53E0: PostFrameCommandOf(w, CMD_DELETE_GRABBED, 0); break;
    case 0x1769: ZoomInAtCursor(w, ZoomStepTable[0]); break;
    case 0x1749: ZoomInAtCursor(w, ZoomStepTable[1]); break;
    case 0x1709: ZoomInAtCursor(w, ZoomStepTable[2]); break;
    case 0x1700: ZoomInAtCursor(w, ZoomStepTable[1]); break;
    case 0x186F: ZoomOutAtCursor(w, ZoomStepTable[0]); break;
    case 0x184F: ZoomOutAtCursor(w, ZoomStepTable[1]); break;
    case 0x180F: ZoomOutAtCursor(w, ZoomStepTable[2]); break;
    case 0x1800: ZoomOutAtCursor(w, ZoomStepTable[1]); break;
    case 0x2C1A: case 0x1600: case 0x372A: Undo(w, false); break;
    case 0x9600: case 0x3700: Undo(w, true); break;
    case 0x3100: case 0x8300: NextDataFile(w, 0); break;
    case 0x310E: NextDataFile(w, 1); break;
    case 0x3000: PreviousDataFile(w, 0); break;
    case 0x3002: PreviousDataFile(w, 1); break;
    case 0x3920:   // Space: the cross-hair on or off
        if (Tracking(w)) {
            BeginScreenOutput(w->View);
            EraseCrossHair(w);
            EndScreenOutput();
            ReleaseCursorCapture(w);
        } else if (w->ActiveDataFile && w->Zoom != 0.0) {
            TakeUpCrossHair(w);
        }
        break;
    // Cursor moves: grid steps with the cross-hair, 24-pixel pans without.
    case 0x4800: case 0x48E0: MoveCrossHairBySteps(w, 0, 1); break;
    case 0x5000: case 0x50E0: MoveCrossHairBySteps(w, 0, -1); break;
    case 0x4B00: case 0x4BE0: MoveCrossHairBySteps(w, -1, 0); break;
    case 0x4D00: case 0x4DE0: MoveCrossHairBySteps(w, 1, 0); break;
    case 0x4700: case 0x47E0: MoveCrossHairBySteps(w, -1, 1); break;
    case 0x4900: case 0x49E0: MoveCrossHairBySteps(w, 1, 1); break;
    case 0x4F00: case 0x4FE0: MoveCrossHairBySteps(w, -1, -1); break;
    case 0x5100: case 0x51E0: MoveCrossHairBySteps(w, 1, -1); break;
    case 0x4737: MoveCrossHairBySteps(w, -10, 10); break;
    case 0x4939: MoveCrossHairBySteps(w, 10, 10); break;
    case 0x4F31: MoveCrossHairBySteps(w, -10, -10); break;
    case 0x5133: MoveCrossHairBySteps(w, 10, -10); break;
    case 0x4838: case 0x70E0: if (Tracking(w)) MoveCrossHairBySteps(w, 0, 10); else ErrorBeep(); break;
    case 0x5032: case 0x78E0: if (Tracking(w)) MoveCrossHairBySteps(w, 0, -10); else ErrorBeep(); break;
    case 0x4B34: case 0x73E0: if (Tracking(w)) MoveCrossHairBySteps(w, -10, 0); else ErrorBeep(); break;
    case 0x4D36: case 0x74E0: if (Tracking(w)) MoveCrossHairBySteps(w, 10, 0); else ErrorBeep(); break;
    case 0x8D00: case 0x8DE0: MoveCrossHairBySteps(w, 0, 100); break;
    case 0x9100: case 0x91E0: MoveCrossHairBySteps(w, 0, -100); break;
    case 0x7300: case 0x9BE0: MoveCrossHairBySteps(w, -100, 0); break;
    case 0x7400: case 0x9DE0: MoveCrossHairBySteps(w, 100, 0); break;
    case 0x7700: MoveCrossHairBySteps(w, -100, 100); break;
    case 0x8400: MoveCrossHairBySteps(w, 100, 100); break;
    case 0x7500: MoveCrossHairBySteps(w, -100, -100); break;
    case 0x7600: MoveCrossHairBySteps(w, 100, -100); break;
    default:
        // Function keys and Alt+digits run their keystroke macros.
        if (keyCode >= 0x3B00 && keyCode <= 0x4400 && (keyCode & 0xFF) == 0) FunctionKeyMacro(w, "F", (keyCode >> 8) - 0x3A);
        else if (keyCode >= 0x5400 && keyCode <= 0x5D00 && (keyCode & 0xFF) == 0) FunctionKeyMacro(w, "Shift-F", (keyCode >> 8) - 0x53);
        else if (keyCode >= 0x5E00 && keyCode <= 0x6700 && (keyCode & 0xFF) == 0) FunctionKeyMacro(w, "Ctl-F", (keyCode >> 8) - 0x5D);
        else if (keyCode >= 0x6800 && keyCode <= 0x7100 && (keyCode & 0xFF) == 0) FunctionKeyMacro(w, "Alt-F", (keyCode >> 8) - 0x67);
        else if (keyCode == 0x8700 || keyCode == 0x8800) FunctionKeyMacro(w, "Shift-F", keyCode == 0x8700 ? 11 : 12);
        else if (keyCode == 0x8900 || keyCode == 0x8A00) FunctionKeyMacro(w, "Ctl-F", keyCode == 0x8900 ? 11 : 12);
        else if (keyCode == 0x8B00 || keyCode == 0x8C00) FunctionKeyMacro(w, "Alt-F", keyCode == 0x8B00 ? 11 : 12);
        else if (keyCode >= 0x7800 && keyCode <= 0x8100 && (keyCode & 0xFF) == 0)
            FunctionKeyMacro(w, "ALt-", keyCode == 0x8100 ? 0 : (keyCode >> 8) - 0x77);
        break;
    }
    return 0;
}
