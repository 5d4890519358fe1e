// The graphic view on the real system: a PCB frame opens a native board,
// the middle button takes up the cross-hair, the mouse moves it, a pad is
// picked, carried, turned by the R key and dropped by a left click in one
// undo step, which Undo takes back; the wheel asks the dispatcher to zoom
// about the pointer. Screenshots of each step go to the test's temporary
// folder, and with QV_SCREENSHOTS set the board to that folder too. The
// same is done once more with real input (SendInput): the mouse and the
// keys go through the system's queue as a person's would. Stand-in tool
// windows hear the cross-hair, its moves and the hover query, take the
// cross-hair's release when it reaches them, and scroll the view as
// QuickZoom does.
#include <windows.h>

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/filequeue.h"
#include "core/items.h"
#include "core/options.h"
#include "core/undo.h"
#include "format/nativefile.h"
#include "graphic/capture.h"
#include "graphic/commanddispatch.h"
#include "graphic/crosshair.h"
#include "graphic/grablist.h"
#include "graphic/grabpreview.h"
#include "graphic/pick.h"
#include "graphic/view.h"
#include "render/backbuffer.h"
#include "shell/openclose.h"
#include "shell/quicklaunch.h"
#include "shell/win32/frame.h"
#include "shell/win32/quicklaunch.h"
#include "tests/testpaths.h"
#include "tests/win32/window_helpers.h"

namespace {

// The client area of a window as a 24-bit PNG; true when written.
bool WriteClientPng(HWND window, const std::string& path) {
    RECT r;
    GetClientRect(window, &r);
    int width = r.right, height = r.bottom;
    std::vector<uint32_t> pixels = Screenshot(window, width, height);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    volatile bool ok = false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, out);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(size_t(width) * 3);
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
                row[size_t(x) * 3] = png_byte(p >> 16);
                row[size_t(x) * 3 + 1] = png_byte(p >> 8);
                row[size_t(x) * 3 + 2] = png_byte(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    return ok;
}

// The document as the save entry writes it.
std::string DocumentText(EditingWindow* window) {
    std::string path = TempFilePath("qv-graphicwindow-written.pcb");
    BufferedFile* file = NewBufferedFile();
    std::string text;
    if (OpenWriteFile(file, path.c_str())) {
        LocalTime stamp = {2004, 3, 0, 7, 0, 5, 0, 0};
        WriteNativeDataFile(window, file, (2u << 16) | kFileTypeNative6, stamp);
        CloseFile(file);
        if (FILE* in = std::fopen(path.c_str(), "rb")) {
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
            std::fclose(in);
        }
    }
    FreeBufferedFile(file);
    DeleteFileA(path.c_str());
    return text;
}

std::string CopyOfBoard() {
    std::string path = TempFilePath("qv-graphicwindow-board.pcb");
    CopyFileA(TestData("\\native\\every_kind.txt").c_str(), path.c_str(), FALSE);
    return path;
}

// A key press as the keyboard gives it: WM_KEYDOWN with its scan code.
void PressKey(HWND view, UINT virtualKey) {
    UINT scan = MapVirtualKeyA(virtualKey, 0);
    SendMessageA(view, WM_KEYDOWN, virtualKey, LPARAM(1 | (scan << 16)));
    SendMessageA(view, WM_KEYUP, virtualKey, LPARAM(1 | (scan << 16) | 0xC0000000u));
}

// ---- Real input: events through the system's input queue, as a person's
// mouse and keyboard make them, not messages sent to the view.

void InputKey(WORD virtualKey) {
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = virtualKey;
    in[0].ki.wScan = in[1].ki.wScan = WORD(MapVirtualKeyA(virtualKey, 0));
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof in[0]);
    PumpFor(100);
}

// The carried or placed pad of the board that started at (3, 3).
Cell* LonelyPad(EditingWindow* window) {
    Cell* head = window->ActiveDataFile;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (ItemKind(m) == kItemPad && (m->subType & kPadTypeMask) == kPadSchematicDot) return m;
    return nullptr;
}

// The messages the stand-in tool windows received: window, message, wParam, lParam.
struct ToolMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<ToolMessage> toolMessages;

LRESULT CALLBACK ToolStandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND || (message >= 4000 && message <= 4011))
        toolMessages.push_back({window, message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

int CountMessages(HWND window, UINT message, WPARAM wParam) {
    int n = 0;
    for (const ToolMessage& m : toolMessages) n += m.window == window && m.message == message && m.wParam == wParam;
    return n;
}

}  // namespace

TEST(Win32GraphicWindow, ToolWindowsHearTheViewAndQuickZoomScrollsIt) {
    PrepareFrames();
    OptionFlags = kDefaultOptionFlags;
    EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(2, 1), nullptr);
    ASSERT_NE(window, nullptr);
    HWND frame = Hwnd(window->Frame);
    HWND view = Hwnd(window->View);
    std::string board = CopyOfBoard();
    ASSERT_EQ(QueueFilesByPattern(window, board.c_str(), 0, -1), 1);
    uint32_t savedTicks = TimerTicks;
    TimerTicks = 20;
    SendMessageA(frame, WM_TIMER, 0, 0);
    TimerTicks = savedTicks;
    MoveWindow(frame, 40, 40, 800, 600, TRUE);
    SetForegroundWindow(frame);
    SetFocus(view);
    PumpFor(500);
    UpdateWindow(view);
    PumpFor(100);
    ASSERT_GT(window->Zoom, 0.0);

    RegisterTestClass("QvToolStandIn", ToolStandInProc);
    auto tool = [frame](int x) {
        return CreateWindowExA(WS_EX_TOOLWINDOW, "QvToolStandIn", "", WS_POPUP | WS_VISIBLE, x, 300, 120, 100, frame,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
    };
    HWND quickZoom = tool(900), zodAriv = tool(1030), queryItems = tool(300);
    window->ToolWindows[kQuickZoomWindow] = reinterpret_cast<WindowHandle>(quickZoom);
    window->ToolWindows[kZodArivWindow] = reinterpret_cast<WindowHandle>(zodAriv);
    toolMessages.clear();

    // QuickZoom drags its frame: the view scrolls and QuickZoom hears of it.
    double originX = window->ViewOrigin.x;
    SendMessageA(view, 4010, 10, 0);
    PumpFor(50);
    EXPECT_NEAR(window->ViewOrigin.x, originX - 10 / window->Zoom, 1e-9);
    EXPECT_EQ(CountMessages(quickZoom, WM_COMMAND, 39314), 1);

    // The cross-hair taken up: ZodAriv is told, and hears every move.
    RECT r;
    GetWindowRect(view, &r);
    SetCursorPos(r.left + 100, r.top + 100);
    // The pointer's move reaches the view first, as with a real mouse: the
    // middle button takes the cross-hair up at the point last tracked, which
    // a pointer left over the view by an earlier test could otherwise have
    // put on the query window below, letting the mouse go too early.
    SendMessageA(view, WM_MOUSEMOVE, 0, 0);
    SendMessageA(view, WM_MBUTTONDOWN, MK_MBUTTON, 0);
    SendMessageA(view, WM_MBUTTONUP, 0, 0);
    ASSERT_EQ(window->CrossHairState, kCrossHairDrawn);
    EXPECT_EQ(CountMessages(zodAriv, 4008, 1), 1);
    SetCursorPos(TrackedMousePos.x + 20, TrackedMousePos.y);
    SendMessageA(view, WM_MOUSEMOVE, 0, 0);
    bool heardMove = false;
    for (const ToolMessage& m : toolMessages)
        heardMove |= m.window == zodAriv && m.message == 4000 && int16_t(LOWORD(m.lParam)) == 20;
    EXPECT_TRUE(heardMove);

    // After four ticks of rest the query window asks what lies under the cursor.
    window->ToolWindows[kQueryWindow] = reinterpret_cast<WindowHandle>(queryItems);
    SetCursorPos(TrackedMousePos.x + 20, TrackedMousePos.y);
    SendMessageA(view, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(window->HoverCountdown, 4);
    for (int tick = 0; tick < 4; tick++) SendMessageA(view, WM_TIMER, 0, 0);
    EXPECT_EQ(CountMessages(queryItems, WM_COMMAND, 17745), 1);

    // The cross-hair brought over the query window lets the mouse go; back
    // over the view it is taken up again where the pointer is.
    RECT q;
    GetWindowRect(queryItems, &q);
    BeginScreenOutput(window->View);
    EraseCrossHair(window);
    window->CursorPoint = ClientToWorld(window, (q.left + q.right) / 2 - r.left, (q.top + q.bottom) / 2 - r.top);
    DrawCrossHair(window);
    EndScreenOutput();
    SendMessageA(view, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(window->CrossHairState, kCrossHairOff);
    EXPECT_NE(window->ReleasedUnderTool, 0);
    SetCursorPos(r.left + 60, r.top + 60);
    SendMessageA(view, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(window->ReleasedUnderTool, 0);
    EXPECT_EQ(window->CrossHairState, kCrossHairDrawn);

    for (int t : {kQuickZoomWindow, kZodArivWindow, kQueryWindow}) window->ToolWindows[t] = nullptr;
    DestroyWindow(quickZoom);
    DestroyWindow(zodAriv);
    DestroyWindow(queryItems);
    SendMessageA(view, WM_MBUTTONDOWN, MK_MBUTTON, 0);   // the cross-hair given up
    CloseEditingWindow(window);
    PumpFor(100);
    DeleteFileA(board.c_str());
}

TEST(Win32GraphicWindow, RealMouseAndKeysPickCarryTurnAndDropAPad) {
    PrepareFrames();
    OptionFlags = kDefaultOptionFlags;
    EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(2, 1), nullptr);
    ASSERT_NE(window, nullptr);
    HWND frame = Hwnd(window->Frame);
    HWND view = Hwnd(window->View);
    std::string board = CopyOfBoard();
    ASSERT_EQ(QueueFilesByPattern(window, board.c_str(), 0, -1), 1);
    uint32_t savedTicks = TimerTicks;
    TimerTicks = 20;
    SendMessageA(frame, WM_TIMER, 0, 0);
    TimerTicks = savedTicks;
    ASSERT_NE(window->ActiveDataFile, nullptr);
    MoveWindow(frame, 40, 40, 800, 600, TRUE);
    SetForegroundWindow(frame);
    SetFocus(view);
    PumpFor(500);
    UpdateWindow(view);
    PumpFor(100);
    ASSERT_GT(window->Zoom, 0.0);
    std::string folder = TempFilePath("");
    SetCurrentLayer(window, 1);   // the pad's layer, which Grab Pad makes current
    std::string before = DocumentText(window);

    // The middle button over the view takes up the cross-hair.
    RECT r;
    GetWindowRect(view, &r);
    InputMoveTo((r.left + r.right) / 2, (r.top + r.bottom) / 2 + 40);
    InputButton(MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP);
    ASSERT_EQ(window->CrossHairState, kCrossHairDrawn);

    // The mouse brings it onto the pad at (3, 3): aimed half a grid step
    // past it, as the cross-hair snaps down to the grid.
    for (int tries = 0; tries < 3; tries++) {
        double aim = 3.0 + window->GridStep / 2;
        int dx = int(std::lround((aim - window->CursorPoint.x - window->SnapRemainder.x) * window->Zoom));
        int dy = -int(std::lround((aim - window->CursorPoint.y - window->SnapRemainder.y) * window->Zoom));
        InputMoveBy(dx, dy);
    }
    EXPECT_NEAR(window->CursorPoint.x, 3.0, 1e-9);
    EXPECT_NEAR(window->CursorPoint.y, 3.0, 1e-9);
    EXPECT_TRUE(WriteClientPng(view, folder + "qv-input-1-on-pad.png"));

    // g then p: Grab Pad picks it.
    InputKey('G');
    InputKey('P');
    PumpFor(100);
    ASSERT_EQ(GrabNodeCount(window), 1) << "the pad is carried";
    EXPECT_TRUE(WriteClientPng(view, folder + "qv-input-2-carried.png"));

    // Carried 50 pixels right, turned by R, dropped by the left button.
    WorldPoint picked = window->CursorPoint;
    InputMoveBy(50, 0);
    double moved = window->CursorPoint.x - picked.x;
    EXPECT_NEAR(moved, 50 / window->Zoom, 2 / window->Zoom + window->GridStep);
    InputKey('R');
    EXPECT_TRUE(WriteClientPng(view, folder + "qv-input-3-turned.png"));
    InputButton(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(GrabNodeCount(window), 0) << "dropped";
    Cell* pad = LonelyPad(window);
    ASSERT_NE(pad, nullptr);
    EXPECT_NEAR(GetCellValue(FindSubCell(pad, kPadCenterX)), 3.0 + moved, 1e-9);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(pad, kPadRotation)), 0.25);
    PumpFor(200);
    EXPECT_TRUE(WriteClientPng(view, folder + "qv-input-4-dropped.png"));

    // Esc twice ends Grab Pad and gives up the cross-hair; ^Z undoes the drop.
    InputKey(VK_ESCAPE);
    InputKey(VK_ESCAPE);
    EXPECT_EQ(window->CrossHairState, kCrossHairOff);
    INPUT ctrl[4] = {};
    for (INPUT& in : ctrl) in.type = INPUT_KEYBOARD;
    ctrl[0].ki.wVk = ctrl[3].ki.wVk = VK_CONTROL;
    ctrl[1].ki.wVk = ctrl[2].ki.wVk = 'Z';
    ctrl[1].ki.wScan = ctrl[2].ki.wScan = WORD(MapVirtualKeyA('Z', 0));
    ctrl[0].ki.wScan = ctrl[3].ki.wScan = WORD(MapVirtualKeyA(VK_CONTROL, 0));
    ctrl[2].ki.dwFlags = ctrl[3].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(4, ctrl, sizeof ctrl[0]);
    PumpFor(200);
    EXPECT_EQ(DocumentText(window), before);

    CloseEditingWindow(window);
    PumpFor(100);
    DeleteFileA(board.c_str());
}

TEST(Win32GraphicWindow, BoardCrossHairCarryTurnDropAndUndo) {
    PrepareFrames();
    OptionFlags = kDefaultOptionFlags;
    EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(2, 1), nullptr);
    ASSERT_NE(window, nullptr);
    HWND frame = Hwnd(window->Frame);
    HWND view = Hwnd(window->View);
    std::string board = CopyOfBoard();
    ASSERT_EQ(QueueFilesByPattern(window, board.c_str(), 0, -1), 1);
    uint32_t savedTicks = TimerTicks;
    TimerTicks = 20;
    SendMessageA(frame, WM_TIMER, 0, 0);
    TimerTicks = savedTicks;
    ASSERT_NE(window->ActiveDataFile, nullptr);
    MoveWindow(frame, 40, 40, 800, 600, TRUE);
    SetForegroundWindow(frame);
    SetFocus(view);
    PumpFor(500);
    UpdateWindow(view);
    PumpFor(100);
    ASSERT_GT(window->Zoom, 0.0) << "the paint fitted the board";
    std::string folder = TempFilePath("");
    EXPECT_TRUE(WriteClientPng(view, folder + "qv-graphic-1-board.png"));
    char shots[MAX_PATH] = {};
    if (GetEnvironmentVariableA("QV_SCREENSHOTS", shots, sizeof shots)) {
        EXPECT_TRUE(WriteClientPng(view, std::string(shots) + "\\screenshot-board.png"));
    }
    std::string before = DocumentText(window);

    // The middle button takes up the cross-hair where the pointer is.
    RECT r;
    GetWindowRect(view, &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageA(view, WM_MBUTTONDOWN, MK_MBUTTON, 0);
    SendMessageA(view, WM_MBUTTONUP, 0, 0);
    EXPECT_EQ(window->CrossHairState, kCrossHairDrawn);
    EXPECT_TRUE(WriteClientPng(view, folder + "qv-graphic-2-crosshair.png"));

    // The pointer moves 60 pixels right: the cross-hair follows by about as much.
    WorldPoint start = window->CursorPoint;
    SetCursorPos(TrackedMousePos.x + 60, TrackedMousePos.y);
    SendMessageA(view, WM_MOUSEMOVE, 0, 0);
    EXPECT_NEAR(window->CursorPoint.x - start.x, 60 / window->Zoom, 2 * window->GridStep + 1 / window->Zoom);
    EXPECT_TRUE(WriteClientPng(view, folder + "qv-graphic-3-moved.png"));

    // The pad at (3, 3) picked and carried, turned by R, dropped by a click.
    Cell* pad = PickPad(window, 1, 3.0, 3.0, 1 / window->Zoom, nullptr);
    ASSERT_NE(pad, nullptr);
    ASSERT_EQ(BeginScreenOutput(window->View), 1);
    EraseCrossHair(window);
    window->CursorPoint = window->PreviousPoint = {3.0, 3.0};
    AddGrabbedItem(window, pad, 3);
    DrawCrossHair(window);
    EndScreenOutput();
    EXPECT_TRUE(WriteClientPng(view, folder + "qv-graphic-4-carried.png"));
    PressKey(view, 'R');
    Cell* node = NextMember(&window->GrabList);
    ASSERT_NE(node, &window->GrabList);
    EXPECT_DOUBLE_EQ(GetCellValue(FindSubCell(node, kPadRotation)), 0.25);
    EXPECT_TRUE(WriteClientPng(view, folder + "qv-graphic-5-turned.png"));
    SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SendMessageA(view, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(GrabNodeCount(window), 0);
    std::string dropped = DocumentText(window);
    EXPECT_NE(dropped, before);
    PumpFor(200);
    EXPECT_TRUE(WriteClientPng(view, folder + "qv-graphic-6-dropped.png"));

    // Undo takes the drop back whole.
    ASSERT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(DocumentText(window), before);

    // The wheel asks for a zoom about the pointer.
    RecordedDispatches().clear();
    RecordDispatchesOnly = true;
    SendMessageA(view, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
    RecordDispatchesOnly = false;
    ASSERT_EQ(RecordedDispatches().size(), 1u);
    EXPECT_EQ(RecordedDispatches()[0].kind, DispatchedCall::kZoomIn);

    SendMessageA(view, WM_MBUTTONDOWN, MK_MBUTTON, 0);   // the cross-hair given up
    EXPECT_EQ(window->CrossHairState, kCrossHairOff);
    CloseEditingWindow(window);
    PumpFor(100);
    DeleteFileA(board.c_str());
}
