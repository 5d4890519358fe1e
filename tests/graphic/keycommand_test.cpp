// The graphic keyboard: two-key commands reach the frame with their codes,
// cursor keys move the cross-hair by grid steps or pan the view, Enter and
// Esc drive the steps and the carried items, transform keys beep with
// nothing carried, function-key macros run commands; and the mouse's
// cross-hair moves: the hold, the grid snap with its remainder and the
// scroll at the edges. What the keys ask of the shell (macro text replayed
// as keys, the frame's bars): tests/shell/graphickeys_test.cpp.
#include "graphic/keycommand.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/datafile.h"
#include "core/items.h"
#include "core/settings.h"
#include "graphic/capture.h"
#include "graphic/commanddispatch.h"
#include "graphic/crosshair.h"
#include "graphic/cursormove.h"
#include "graphic/grablist.h"
#include "graphic/pointer.h"
#include "graphic/windowposts.h"
#include "core/tables.h"
#include "dialogs/posix/commanddialogs_fake.h"
#include "graphic/view.h"
#include "pixel/rotate.h"
#include "render/viewhooks.h"
#include "platform/posix/sound_fake.h"
#include "tests/core/test_items.h"
#include "tests/graphic/keyfixture.h"
#include "tests/testfiles.h"

using namespace testitems;

namespace {

using keyfixture::KeyTest;

TEST_F(KeyTest, TwoKeyCommandsReachTheFrame) {
    struct Case {
        const char* name;
        int first, second;
        WindowPost::Kind kind;
        uint32_t code, lParam;
    } cases[] = {
        {"p then l", 0x1970, 0x266C, WindowPost::kFrameCommand, 20556, 0x20000000},
        {"G then L, upper case", 0x2247, 0x264C, WindowPost::kFrameCommand, 0x474C, 0x20000000},
        {"f then r: the Re-Open sub-menu", 0x2166, 0x1372, WindowPost::kSubMenu, 0x4652, 0},
        {"e then i: the Image Processing sub-menu", 0x1265, 0x1769, WindowPost::kSubMenu, 0x4549, 0},
    };
    for (const Case& c : cases) {
        RecordedWindowPosts().clear();
        GraphicKeyCode(window, c.first);
        EXPECT_EQ(window->MenuLetterTicks, kMenuLetterTicks) << c.name;
        EXPECT_EQ(window->CommandSource, 2) << c.name;
        GraphicKeyCode(window, c.second);
        ASSERT_EQ(RecordedWindowPosts().size(), 1u) << c.name;
        EXPECT_EQ(RecordedWindowPosts()[0].kind, c.kind) << c.name;
        EXPECT_EQ(RecordedWindowPosts()[0].code, c.code) << c.name;
        EXPECT_EQ(RecordedWindowPosts()[0].lParam, c.lParam) << c.name;
        EXPECT_EQ(window->PendingMenuLetter, 0) << c.name;
    }
    GraphicKeyCode(window, 0x1970);
    EXPECT_EQ(window->PendingMenuLetter, 'P');   // "p" alone waits for the frame's timer
}

TEST_F(KeyTest, CtrlEStepsTheEditorKindAndCtrlTShowsTheDocumentAsText) {
    struct Case {
        const char* name;
        int from, key, to;
    } const cases[] = {
        {"^E: PCB to schematic", kEditorPcb, 0x1205, kEditorSchematic},
        {"^E: pixel to astro", kEditorPixel, 0x1205, kEditorAstro},
        {"^E: astro back to PCB", kEditorAstro, 0x1205, kEditorPcb},
        {"^E: image map to PCB", kEditorImageMap, 0x1205, kEditorPcb},
        {"^T: PCB as text", kEditorPcb, 0x1414, kEditorText},
        {"^T: drawing as text", kEditorDrawing, 0x1414, kEditorText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->Header.subType = uint8_t((window->Header.subType & 0xF0) | c.from);
        Keys({c.key});
        EXPECT_EQ(EditorKindOf(window), c.to);
        EXPECT_EQ(window->ActiveDataFile, document.head);   // the same document, in the other view
        EXPECT_EQ(DataFileKind(document.head), kEditorPcb);
    }
}

TEST_F(KeyTest, CursorKeysMoveByGridStepsOrPan) {
    window->CrossHairState = kCrossHairTracking;
    GraphicKeyCode(window, 0x4D00);   // Right: x aligned to the grid, then one step
    EXPECT_NEAR(window->CursorPoint.x, 1.1, 1e-12);
    EXPECT_DOUBLE_EQ(window->CursorPoint.y, 2.0);
    GraphicKeyCode(window, 0x4737);   // Num7: ten steps left and up
    EXPECT_NEAR(window->CursorPoint.x, 0.1, 1e-12);
    EXPECT_NEAR(window->CursorPoint.y, 3.0, 1e-12);
    window->ViewOrigin = {0, 0};
    window->CursorPoint = {1.0, 1.0};
    window->CrossHairState = kCrossHairOff;
    GraphicKeyCode(window, 0x4D00);   // Right without the cross-hair: a 24-pixel pan
    EXPECT_NEAR(window->CursorPoint.x, 1.24, 1e-12);
    EXPECT_NEAR(window->ViewOrigin.x, 0.24, 1e-12);
    int before = Beeps();
    GraphicKeyCode(window, 0x4838);   // Num8 without the cross-hair and no window above
    EXPECT_EQ(Beeps(), before + 1);
}

TEST_F(KeyTest, EnterAndEscWithCarriedItems) {
    Cell* line = Line();
    AddGrabbedItem(window, line, 3);
    window->CrossHairState = kCrossHairTracking;
    int before = Beeps();
    GraphicKeyCode(window, 0x1C0D);   // Enter: no step, no pending command: beeps, keeps the items
    EXPECT_EQ(Beeps(), before + 1);
    EXPECT_EQ(GrabNodeCount(window), 1);
    window->PendingCommand = 0x474C;
    GraphicKeyCode(window, 0x1C0D);   // a pending command runs again
    ASSERT_EQ(RecordedDispatches().size(), 1u);
    EXPECT_EQ(RecordedDispatches()[0].code, 0x474Cu);
    EXPECT_EQ(RecordedDispatches()[0].value, 1);
    window->PendingCommand = 0;
    GraphicKeyCode(window, 0x011B);   // Esc drops the items
    EXPECT_EQ(GrabNodeCount(window), 0);
    EXPECT_EQ(line->tag, kItemLine);
    GraphicKeyCode(window, 0x011B);   // Esc with nothing to cancel gives up the cross-hair
    EXPECT_EQ(window->CrossHairState, kCrossHairOff);
}

TEST_F(KeyTest, TransformKeysTurnTheCarriedItemsOrBeep) {
    int before = Beeps();
    GraphicKeyCode(window, 0x1312);   // ^R, nothing carried
    GraphicKeyCode(window, 0x4E00);   // #Num+, nothing carried
    EXPECT_EQ(Beeps(), before + 2);
    AddGrabbedItem(window, Line(), 3);
    window->CursorPoint = {1, 2};
    GraphicKeyCode(window, 0x1372);   // r: a quarter turn about the cursor
    Cell* node = NextMember(&window->GrabList);
    EXPECT_DOUBLE_EQ(CellDouble(FindSubCell(node, kLineX2)), 1.0);
    EXPECT_DOUBLE_EQ(CellDouble(FindSubCell(node, kLineY2)), 3.0);
    GraphicKeyCode(window, 0x1474);   // t: the next ortho mode
    EXPECT_EQ(window->OrthoMode, 1);
}

TEST_F(KeyTest, FunctionKeyMacrosRunCommandsAtTheCursor) {
    ASSERT_EQ(SetSetting("Keystroke F1", "<PL>"), 1);
    GraphicKeyCode(window, 0x3B00);
    ASSERT_EQ(RecordedDispatches().size(), 1u);
    EXPECT_EQ(RecordedDispatches()[0].code, 0x504Cu);
    EXPECT_EQ(RecordedDispatches()[0].value, 0);
    DeleteSetting("Keystroke F1");
    ASSERT_EQ(SetSetting("Keystroke Alt-F3", "<pl>"), 1);   // lower case is keystrokes, not a command
    GraphicKeyCode(window, 0x6A00);
    EXPECT_EQ(RecordedDispatches().size(), 1u);
    DeleteSetting("Keystroke Alt-F3");
}

TEST_F(KeyTest, TheKeyHookTakesEveryKey) {
    static int seen = 0;
    window->KeyHook = [](EditingWindow*, uintptr_t code, int mode) {
        seen = int(code);
        return mode == 0 ? 1 : 0;
    };
    GraphicKeyCode(window, 0x1970);
    EXPECT_EQ(seen, 0x1970);
    EXPECT_EQ(window->PendingMenuLetter, 0);
    window->KeyHook = nullptr;
}

TEST_F(KeyTest, MouseMovesHoldSnapAndScroll) {
    window->GridStep = 1.0;
    window->Zoom = 4.0;
    window->ZeroPoint = {0, 0};
    window->CursorPoint = {10, 10};
    window->SnapRemainder = {0, 0};
    window->CrossHairState = kCrossHairTracking;
    // Three single pixels right stay, the fourth moves one step; one back
    // moves back at once.
    for (int i = 0; i < 3; i++) EXPECT_EQ(MoveCrossHairByPixels(window, 1, 0, nullptr), kCursorStayed);
    EXPECT_EQ(MoveCrossHairByPixels(window, 1, 0, nullptr), kCursorMoved);
    EXPECT_DOUBLE_EQ(window->CursorPoint.x, 11.0);
    window->CrossHairState = kCrossHairTracking;
    EXPECT_EQ(MoveCrossHairByPixels(window, -1, 0, nullptr), kCursorMoved);
    EXPECT_DOUBLE_EQ(window->CursorPoint.x, 10.0);
    EXPECT_DOUBLE_EQ(window->SnapRemainder.x, 0.75);

    // The hold after a command: moves add up until they pass it.
    uint32_t hold = 1;
    window->CrossHairState = kCrossHairTracking;
    EXPECT_EQ(MoveCrossHairByPixels(window, 5, 0, &hold), kCursorHeld);
    EXPECT_EQ(MoveCrossHairByPixels(window, 15, 0, &hold), kCursorHeld);
    EXPECT_EQ(hold, 1u);
    EXPECT_EQ(MoveCrossHairByPixels(window, 16, 0, &hold), kCursorMoved);
    EXPECT_EQ(hold, 0u);

    // Within 12 pixels of an edge the view scrolls by exactly the excess.
    window->Zoom = 64.0;   // 400 pixels: 6.25 units; the margin 12 / 64 = 0.1875
    window->GridStep = 0.125;
    window->ViewOrigin = {0, 0};
    window->CursorPoint = {6.0, 1.5};
    window->SnapRemainder = {0, 0};
    window->CrossHairState = kCrossHairTracking;
    EXPECT_EQ(MoveCrossHairByPixels(window, 8, 0, nullptr), kCursorScrolled);   // to 6.125: 4 pixels too far
    EXPECT_DOUBLE_EQ(window->CursorPoint.x, 6.125);
    EXPECT_DOUBLE_EQ(window->ViewOrigin.x, 4.0 / 64);
    EXPECT_EQ(window->CrossHairState, kCrossHairPending);
}

TEST_F(KeyTest, CaptureHidesAndClipsThePointerAndReleasePutsItAtTheCrossHair) {
    FakeSystemPointer() = {{50, 60}, {0, 0, 0, 0}, false};
    EXPECT_EQ(CaptureCursor(window), 1);
    EXPECT_TRUE(FakeSystemPointer().hidden);
    EXPECT_EQ(window->CrossHairState, kCrossHairTracking);
    EXPECT_EQ(TrackedMousePos.x, 50);
    EXPECT_EQ(CaptureCursor(window), 0);
    window->CursorPoint = {1.0, 2.0};
    EXPECT_EQ(ReleaseCursorCapture(window), 1);
    EXPECT_FALSE(FakeSystemPointer().hidden);
    EXPECT_EQ(FakeSystemPointer().position.x, 100);
    EXPECT_EQ(FakeSystemPointer().position.y, 100);
    EXPECT_EQ(window->CrossHairState, kCrossHairOff);
    EXPECT_EQ(ReleaseCursorCapture(window), 0);
}

TEST_F(KeyTest, ToolWindowsHearOfTheCrossHairAndOfScrolls) {
    int zodAriv = 0, quickZoom = 0;
    window->ToolWindows[kZodArivWindow] = reinterpret_cast<WindowHandle>(&zodAriv);
    window->ToolWindows[kQuickZoomWindow] = reinterpret_cast<WindowHandle>(&quickZoom);
    auto posts = [] {
        std::vector<std::string> seen;
        for (const WindowPost& p : RecordedWindowPosts())
            seen.push_back(std::string(p.kind == WindowPost::kToolSend ? "send " : "post ") + std::to_string(p.tool) + " " +
                           std::to_string(p.code) + " " + std::to_string(p.wParam));
        RecordedWindowPosts().clear();
        return seen;
    };
    CaptureCursor(window);
    EXPECT_EQ(posts(), std::vector<std::string>{"send 3 4008 1"});   // ZodAriv: the cross-hair is up
    Keys({0x3920});   // Space: off again, erased first when drawn
    Keys({0x3920});   // on, snapped and drawn
    EXPECT_EQ(posts(), (std::vector<std::string>{"send 3 4008 0", "send 3 4008 1", "post 7 4008 1"}));
    window->CursorPoint = {3.95, 1.5};   // a step right comes within 12 pixels of the edge
    Keys({0x4D00});
    EXPECT_EQ(posts(), (std::vector<std::string>{"post 7 4008 0", "post 7 273 39314", "send 3 4000 0"}));
    Keys({0x3920});
    posts();
    Keys({0x4D00});   // without the cross-hair the view pans
    EXPECT_EQ(posts(), (std::vector<std::string>{"post 7 273 39314", "send 3 4000 0"}));
    window->ToolWindows[kZodArivWindow] = window->ToolWindows[kQuickZoomWindow] = nullptr;
    Keys({0x3920, 0x4D00});
    EXPECT_TRUE(posts().empty());   // closed tools hear nothing
}

TEST_F(KeyTest, TypedPositionsAreRelativeOrFromTheZeroPoint) {
    window->CursorPoint = {1.5, 2.5};
    window->ZeroPoint = {10, 20};
    struct Case {
        const char* typed;
        WorldPoint at;
    } const cases[] = {
        {"-1,0-2", {0.5, 18}},   // x one unit left of the cursor, y = -2 from the zero point
        {",3", {1.5, 23}},       // x kept, y from the zero point
        {"5", {15, 2.5}},        // x from the zero point, y kept
        {"  +2,-0.5", {3.5, 2}},
        {"", {1.5, 2.5}},
        {"0-3,0-4", {7, 16}},
    };
    for (const Case& c : cases) {
        WorldPoint p = TypedCursorPosition(window, c.typed);
        EXPECT_DOUBLE_EQ(p.x, c.at.x) << c.typed;
        EXPECT_DOUBLE_EQ(p.y, c.at.y) << c.typed;
    }
    // In millimetres when the grid is shown in them.
    window->UnitsTable[1].factor = 25.4;
    window->GridFormat = 1 << 4;
    EXPECT_DOUBLE_EQ(TypedCursorPosition(window, "25.4,0-50.8").x, 11);
    EXPECT_DOUBLE_EQ(TypedCursorPosition(window, "25.4,0-50.8").y, 18);

    // The "-" key opens the dialog with the "-" typed and moves the cursor.
    window->UnitsTable[1].factor = 25.4, window->GridFormat = 0;
    window->Zoom = 10;   // the whole of the point's neighbourhood is in view
    ResetCommandDialogFake();
    TheCommandDialogFake().script.push_back({"XYPosition", 1, "-1,0-2"});
    Keys({0x0C2D});
    EXPECT_EQ(TheCommandDialogFake().opened, std::vector<std::string>{"XYPosition 12333"});
    EXPECT_DOUBLE_EQ(window->CursorPoint.x, 0.5);
    EXPECT_DOUBLE_EQ(window->CursorPoint.y, 18);
    TheCommandDialogFake().script.push_back({"XYPosition", 0, ""});   // escaped
    Keys({0x0635});
    EXPECT_DOUBLE_EQ(window->CursorPoint.x, 0.5);
}

TEST_F(KeyTest, LayerKeysStepOverHiddenLayers) {
    Cell* head = document.head;
    for (uint16_t n = 1; n <= 4; n++) testfiles::AddLayer(head, n, kLayerCopper, nullptr);
    FindLayer(head, 2)->link->a.u32[0] = 0x1FF0000;    // hidden
    FindLayer(head, 4)->link->a.u32[0] = 0x80000000u;  // hidden too, however read
    SetCurrentLayer(window, 1);
    Keys({0x343E});
    EXPECT_EQ(CurrentLayer(window), 3);
    EXPECT_EQ(window->RedrawRequest, 7u);
    ResetSoundFake();
    Keys({0x4E2B});   // Num+: nothing shown beyond 3
    EXPECT_EQ(CurrentLayer(window), 3);
    EXPECT_EQ(Beeps(), 1);
    window->RedrawRequest = 8;   // only the current layer is shown
    Keys({0x333C});
    EXPECT_EQ(CurrentLayer(window), 1);
    EXPECT_EQ(window->RedrawRequest, 13u);
    Keys({0x4A2D});
    EXPECT_EQ(Beeps(), 2);
    SetCurrentLayer(window, 9);   // no record of its own
    Keys({0x343E});
    EXPECT_EQ(Beeps(), 3);
}

TEST_F(KeyTest, PixelArrayKeysStepThroughTheDocumentsPictures) {
    Cell* first = AddPixelArray(document.head, 4, 4, 0, 0, 0, 0.1);
    Cell* second = AddPixelArray(document.head, 4, 4, 0, 1, 0, 0.1);
    window->PixelArrayIndex = 1, window->PixelArrayCount = 2;
    window->CurrentPixelArray = first;
    struct Step {
        int key;
        Cell* current;
        int beeps;
    } const steps[] = {
        {0x342E, second, 0},    // "."
        {0x342E, second, 1},    // past the last
        {0x3200, first, 1},     // #M wraps
        {0x332C, nullptr, 1},   // "," before the first: none current
        {0x332C, nullptr, 2},   // and again beeps
    };
    for (const Step& s : steps) {
        Keys({s.key});
        EXPECT_EQ(window->CurrentPixelArray, s.current) << std::hex << s.key;
        EXPECT_EQ(Beeps(), s.beeps) << std::hex << s.key;
    }
}

TEST_F(KeyTest, NextGridComesBackToTheFirst) {
    Cell* record = GetHeaderRecord(document.head, kHeaderKeyGridsnaps);
    Cell* inUse = ChainAppendValue(record, 4, ValueSubType(4, 0), WordOf(0.05), WordOfInt(0));
    Cell* last = ChainAppendValue(inUse, 4, ValueSubType(4, 0), WordOf(0.05), WordOfInt(0));
    last = ChainAppendValue(last, 4, ValueSubType(4, 0), WordOf(0.1), WordOfInt(0));
    ChainAppendValue(last, 4, ValueSubType(2, 1), WordOf(1.0), WordOfInt(0));
    record->value = 1;
    const double steps[] = {0.1, 1.0 / 25.4, 0.05, 0.1};
    for (double step : steps) {
        Keys({0x2200});
        EXPECT_EQ(window->GridStep, 0.0);   // taken anew at its next use
        EXPECT_DOUBLE_EQ(GridUnit(window), step);
    }
    EXPECT_EQ(record->value, 2);
}

TEST_F(KeyTest, ColourMapPictureRunsThroughTheHues) {
    Keys({0x2C00});
    Cell* item = PrevMember(document.head);
    ASSERT_EQ(ItemKind(item), kItemPixelArray);
    PixelBuffer* map = GetCurrentImage(item);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->columns, 1536);
    EXPECT_EQ(map->rows, 512);
    auto at = [map](int row, int column) {
        uint32_t word;
        std::memcpy(&word, map->rowTable[row] + column * 4, 4);
        return word;
    };
    struct Case {
        const char* name;
        int row, column;
        uint32_t colour;
    } const cases[] = {
        {"white at the top", 0, 700, 0xFFFFFF},
        {"magenta at the left", 255, 0, 0xFF00FE},
        {"red", 255, 256, 0xFF0000},
        {"green", 255, 768, 0x00FF00},
        {"blue", 255, 1280, 0x0000FF},
        {"half way to black", 384, 256, 0x7F0000},
        {"black at the bottom", 511, 900, 0x000000},
    };
    for (const Case& c : cases) EXPECT_EQ(at(c.row, c.column), c.colour) << c.name;
    EXPECT_EQ(window->CrossHairState, kCrossHairOff);
}

TEST_F(KeyTest, TheCaptureToolTakesEnterAndEscAndZodArivTheClicks) {
    int capture = 0;
    window->ToolWindows[kCaptureWindow] = reinterpret_cast<WindowHandle>(&capture);
    Keys({0x1C0D, 0x011B});
    ASSERT_EQ(RecordedWindowPosts().size(), 4u);
    EXPECT_EQ(RecordedWindowPosts()[0].wParam, 39321u);
    EXPECT_EQ(RecordedWindowPosts()[1].kind, WindowPost::kUnderTool);
    EXPECT_EQ(RecordedWindowPosts()[2].wParam, 2u);
    EXPECT_EQ(window->CrossHairState, kCrossHairOff);   // neither key reached the cross-hair
    window->ToolWindows[kCaptureWindow] = nullptr;

    int zodAriv = 0;
    window->ToolWindows[kZodArivWindow] = reinterpret_cast<WindowHandle>(&zodAriv);
    window->CrossHairState = kCrossHairTracking;
    RecordedWindowPosts().clear();
    Keys({0x1C0D});
    ASSERT_EQ(RecordedWindowPosts().size(), 2u);
    EXPECT_EQ(RecordedWindowPosts()[0].code, 4001u);
    EXPECT_EQ(RecordedWindowPosts()[1].code, 4002u);
    RecordedWindowPosts().clear();
    Keys({0x4D00});   // a step right: the tool hears the pixels moved
    ASSERT_EQ(RecordedWindowPosts().size(), 1u);
    EXPECT_EQ(RecordedWindowPosts()[0].code, 4000u);
    // From 1.03 to the grid's 1.1: 0.07 at 100 pixels a unit.
    EXPECT_EQ(RecordedWindowPosts()[0].lParam & 0xFFFF, 7u);
    window->ToolWindows[kZodArivWindow] = nullptr;
}

TEST_F(KeyTest, WithALogWindowTheCursorKeysScrollTheLog) {
    int log = 0;
    window->LogWindow = reinterpret_cast<WindowHandle>(&log);
    WorldPoint origin = window->ViewOrigin;
    Keys({0x4D00, 0x4800});
    EXPECT_EQ(window->ViewOrigin.x, origin.x);   // the view stays
    EXPECT_EQ(window->ViewOrigin.y, origin.y);
    ASSERT_EQ(RecordedWindowPosts().size(), 2u);
    EXPECT_EQ(RecordedWindowPosts()[0].kind, WindowPost::kLogKey);
    window->CrossHairState = kCrossHairTracking;   // with the cross-hair the keys move it
    Keys({0x4D00});
    EXPECT_EQ(RecordedWindowPosts().size(), 2u);
    EXPECT_NEAR(window->CursorPoint.x, 1.1, 1e-12);
    window->LogWindow = nullptr;
}

TEST_F(KeyTest, KeypadStepsWithoutTheCrossHairLookForANeighbour) {
    Keys({0x4838});   // no other window: a beep
    EXPECT_EQ(Beeps(), 1);
    window->CrossHairState = kCrossHairTracking;
    Keys({0x4838});
    EXPECT_DOUBLE_EQ(window->CursorPoint.y, 3.0);
}

TEST_F(KeyTest, ResumingAfterADialogTracksFromTheCrossHairNotFromWhereTheDialogLeftThePointer) {
    FakeSystemPointer() = {{50, 60}, {0, 0, 0, 0}, false};
    CaptureCursor(window);
    window->CursorPoint = {1.0, 2.0};
    ASSERT_EQ(SuspendCursor(window, 1), 1);
    const ScreenPoint atCrossHair = FakeSystemPointer().position;
    SetSystemPointerPosition({400, 300});   // the dialog moved it onto its button
    ASSERT_EQ(SuspendCursor(window, 0), 1);
    EXPECT_EQ(window->CrossHairState, kCrossHairTracking);
    EXPECT_EQ(FakeSystemPointer().position.x, atCrossHair.x);
    EXPECT_EQ(FakeSystemPointer().position.y, atCrossHair.y);
    EXPECT_EQ(TrackedMousePos.x, atCrossHair.x);
    EXPECT_EQ(TrackedMousePos.y, atCrossHair.y);
    EXPECT_DOUBLE_EQ(window->CursorPoint.x, 1.0);
    ReleaseCursorCapture(window);
}

}  // namespace
