// Sub-windows and drag marks on the real system: a preview sub-window inside
// a pop-up owner with its class, view and record, a native document loaded
// into it and closed again with the keyboard focus kept where it was, the
// messages it refuses, one step of its sweep, and its destruction with
// everything it held; inverted outlines that a second drawing erases, read
// back from the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "shell/initialise.h"
#include "shell/subwindow.h"
#include "dialogs/win32/dragmarks.h"
#include "shell/win32/initialise.h"
#include "shell/win32/quicklaunch.h"
#include "shell/win32/subwindow.h"
#include "tests/core/test_items.h"
#include "tests/testfiles.h"
#include "tests/win32/window_helpers.h"

namespace {

using testfiles::CountDocuments;
using testitems::FreeCells;

// A window of a class of the test's own: the dialog that holds a preview,
// or the canvas of the drag marks.
HWND OwnerWindow(const char* className, HBRUSH background, int x, int y, int width, int height) {
    RegisterTestClass(className, DefWindowProcA, background);
    return CreateWindowExA(WS_EX_TOPMOST, className, "", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

std::string TempFile(const char* name, const char* bytes) {
    std::string path = TempFilePath(name);
    testfiles::WriteWholeFile(path, bytes);
    return path;
}

}  // namespace

TEST(Win32SubWindow, APreviewInsideItsOwnerShowsAndClosesADocument) {
    RegisterViewClasses();
    HWND owner = OwnerWindow("QvSubWindowOwner", static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), 40, 40, 500, 400);
    ASSERT_NE(owner, nullptr);
    HWND field = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, owner, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    std::string drawing = TempFile("qv-subwindow.drw",
                                   "Contents: Quorvanta Version 6.0 Data File.\r\n\r\nFile Name: qv-subwindow.drw\r\n"
                                   "File Type: Graphics\r\n\r\nLine:: Vertices:0,0;1,1\r\nEND OF FILE\r\n");
    long long freeCells = FreeCells();

    EditingWindow* record = CreateSubWindow(HandleOf(owner), 100, 120, 320, 200, 1);
    ASSERT_NE(record, nullptr);
    HWND window = Hwnd(record->Frame);
    ASSERT_TRUE(IsWindow(window));
    std::string className = ClassOf(window);
    EXPECT_EQ(className.size(), 14u) << className;
    EXPECT_EQ(className.substr(0, 11), "Quorvanta-6") << className;
    EXPECT_EQ(TextOf(window), "Quorvanta-6");
    EXPECT_EQ(GetWindow(window, GW_OWNER), owner);
    EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_POPUP);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(record));
    RECT placed;
    GetWindowRect(window, &placed);
    EXPECT_EQ(placed.left, 100);
    EXPECT_EQ(placed.top, 120);
    EXPECT_EQ(placed.right - placed.left, 320);
    EXPECT_EQ(placed.bottom - placed.top, 200);
    HWND view = Hwnd(record->View);
    EXPECT_EQ(ClassOf(view), "QuorTxt");
    EXPECT_EQ(GetParent(view), window);
    PumpFor(50);
    SetFocus(field);
    ASSERT_EQ(GetFocus(), field);

    // A native drawing: the view becomes a drawing view filling the window;
    // the focus stays in the owner's field.
    EXPECT_EQ(LoadPreviewFile(record, drawing.c_str(), 0), 1);
    ASSERT_NE(record->ActiveDataFile, nullptr);
    EXPECT_EQ(EditorKindOf(record), 4);
    EXPECT_EQ(GetFocus(), field);
    PumpFor(50);
    view = Hwnd(record->View);
    EXPECT_EQ(ClassOf(view), "QuorDwg");
    RECT client, viewRect;
    GetClientRect(window, &client);
    GetClientRect(view, &viewRect);
    EXPECT_EQ(viewRect.right, client.right);
    EXPECT_EQ(viewRect.bottom, client.bottom);
    EXPECT_EQ(TextOf(window), "Quorvanta-6");   // a sub-window's title never names the document

    // Keys sent to the window itself and the system's close go nowhere.
    EXPECT_EQ(SendMessageA(window, WM_KEYDOWN, 'A', 0), 0);
    EXPECT_EQ(SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    PumpFor(50);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_NE(record->ActiveDataFile, nullptr);

    // One tick of the sweep, passed on by the owner.
    record->Zoom = 16.0;
    record->ViewOrigin = {0.0, 0.0};
    record->Extents[0] = 0.0;
    record->Extents[2] = 1000.0;
    record->PanSpeed = 8;
    SendMessageA(window, WM_TIMER, 0, 0);
    EXPECT_DOUBLE_EQ(record->ViewOrigin.x, 0.5);
    record->PanSpeed = 0;

    // No path: the document is closed and the empty view is to be erased.
    ValidateRect(view, nullptr);
    EXPECT_EQ(LoadPreviewFile(record, "", 0), 1);
    EXPECT_EQ(record->ActiveDataFile, nullptr);
    EXPECT_EQ(CountDocuments(record), 0);
    EXPECT_TRUE(GetUpdateRect(view, nullptr, FALSE));
    EXPECT_EQ(GetFocus(), field);

    // Destroyed with a document shown: the window and every cell it held go.
    EXPECT_EQ(LoadPreviewFile(record, drawing.c_str(), 0), 1);
    EXPECT_NE(record->ActiveDataFile, nullptr);
    EXPECT_EQ(DestroySubWindow(record), 1);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(FreeCells(), freeCells);
    EXPECT_TRUE(IsWindow(owner));
    EXPECT_EQ(LoadPreviewFile(nullptr, drawing.c_str(), 0), 0);
    EXPECT_EQ(DestroySubWindow(nullptr), 0);
    DestroyWindow(owner);
    DeleteFileA(drawing.c_str());
}

// A preview pane comes up without taking activation from its dialog: the
// dialog's keys stay the dialog's, and a window manager leaves a pane not
// shown active as it is, with no title bar.
TEST(Win32SubWindow, APaneLeavesItsDialogActive) {
    RegisterViewClasses();
    HWND owner = OwnerWindow("QvSubWindowActive", static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), 40, 40, 500, 400);
    ASSERT_NE(owner, nullptr);
    SetForegroundWindow(owner);
    PumpFor(100);
    ASSERT_EQ(GetActiveWindow(), owner);

    EditingWindow* record = CreateSubWindow(HandleOf(owner), 100, 120, 320, 200, 1);
    ASSERT_NE(record, nullptr);
    HWND pane = Hwnd(record->Frame);
    PumpFor(100);
    EXPECT_TRUE(IsWindowVisible(pane));
    EXPECT_EQ(GetActiveWindow(), owner) << "the pane took activation as it showed";

    EXPECT_EQ(DestroySubWindow(record), 1);
    DestroyWindow(owner);
}

namespace {

constexpr int kCanvasWidth = 160, kCanvasHeight = 120;

}  // namespace

TEST(Win32DragMarks, OutlinesAreInvertedAndASecondDrawingErasesThem) {
    HWND canvas = OwnerWindow("QvDragMarksCanvas", static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), 30, 30,
                              kCanvasWidth, kCanvasHeight);
    ASSERT_NE(canvas, nullptr);
    SetWindowPos(canvas, HWND_TOPMOST, 30, 30, kCanvasWidth, kCanvasHeight, SWP_SHOWWINDOW);
    UpdateWindow(canvas);
    PumpFor(100);
    // A grey block under part of the marks, so that inverting is seen on
    // more than one colour.
    HDC dc = GetDC(canvas);
    RECT block = {0, 60, 80, 120};
    HBRUSH grey = CreateSolidBrush(RGB(0x40, 0x80, 0xC0));
    FillRect(dc, &block, grey);
    DeleteObject(grey);
    ReleaseDC(canvas, dc);
    GdiFlush();
    std::vector<uint32_t> before = Screenshot(canvas, kCanvasWidth, kCanvasHeight);
    ASSERT_EQ(before[5 * kCanvasWidth + 5], 0xFFFFFFu);
    ASSERT_EQ(before[70 * kCanvasWidth + 5], 0x4080C0u);

    const RECT first = {10, 20, 100, 80};    // over white and over the grey block
    const RECT second = {50, 40, 140, 100};  // crossing the first
    XorDrawDragMarks(canvas, &first, &second);
    std::vector<uint32_t> marked = Screenshot(canvas, kCanvasWidth, kCanvasHeight);
    auto at = [&](const std::vector<uint32_t>& shot, int x, int y) { return shot[size_t(y) * kCanvasWidth + size_t(x)]; };
    struct Probe {
        const char* name;
        int x, y;
        bool inverted;
    };
    const Probe probes[] = {
        {"first's top left corner", 10, 20, true},
        {"first's top edge", 30, 20, true},
        {"first's right edge", 100, 30, true},
        {"first's bottom right corner", 100, 80, true},
        {"first's bottom edge on grey", 30, 80, true},
        {"first's left edge on grey", 10, 70, true},
        {"second's bottom edge", 120, 100, true},
        {"second's right edge", 140, 60, true},
        {"inside the first", 30, 30, false},
        {"inside the first on grey", 30, 70, false},
        {"outside both", 150, 10, false},
        {"inside both", 70, 60, false},
    };
    for (const Probe& p : probes) {
        uint32_t was = at(before, p.x, p.y);
        EXPECT_EQ(at(marked, p.x, p.y), p.inverted ? (~was & 0xFFFFFFu) : was) << p.name;
    }

    XorDrawDragMarks(canvas, &first, &second);
    EXPECT_TRUE(Screenshot(canvas, kCanvasWidth, kCanvasHeight) == before);

    // One rectangle alone, and none at all.
    XorDrawDragMarks(canvas, nullptr, &second);
    EXPECT_EQ(at(Screenshot(canvas, kCanvasWidth, kCanvasHeight), 120, 100), 0x000000u);
    XorDrawDragMarks(canvas, &second, nullptr);
    XorDrawDragMarks(canvas, nullptr, nullptr);
    EXPECT_TRUE(Screenshot(canvas, kCanvasWidth, kCanvasHeight) == before);
    DestroyWindow(canvas);
}
