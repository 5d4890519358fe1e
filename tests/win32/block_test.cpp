// Blocks through the real clipboard: copied in one PCB window and pasted
// into a second window of this process, from plain text as another program
// leaves it, and into a second running Quorvanta, which saves what it got.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "commands/block.h"
#include "commands/blockclip.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/filequeue.h"
#include "core/items.h"
#include "core/options.h"
#include "core/programstate.h"
#include "core/tables.h"
#include "graphic/commanddispatch.h"
#include "graphic/crosshair.h"
#include "platform/clipboard.h"
#include "resources/commandcodes.rh"
#include "shell/openclose.h"
#include "shell/quicklaunch.h"
#include "shell/win32/frame.h"
#include "shell/win32/quicklaunch.h"
#include "tests/win32/window_helpers.h"

namespace {

// The single item is a line on "Bottom" that starts at (1, 1), the block's reference point, and
// ends at (2, 1), well inside the block's rectangle.
const char kSourceBoard[] =
    "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: source.pcb\r\nFile Type: PCB\r\n\r\n"
    "Layer:: Type:0 Screen:+FFFFFF Print:+000000 Name:Pad Master\r\n"
    "Layer:: Type:2 Screen:+FF0000 Print:+000000 Name:Top\r\n"
    "Layer:: Type:10 Screen:+0000FF Print:+000000 Name:Bottom\r\n\r\n"
    "Line:: Layer:\"Bottom\" Width:.010000\" Vertices:1,1;2,1\r\n\r\nEND OF FILE\r\n";
const char kTargetBoard[] =
    "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: target.pcb\r\nFile Type: PCB\r\n\r\n"
    "Layer:: Type:2 Screen:+FF0000 Print:+000000 Name:Top\r\n\r\nEND OF FILE\r\n";

// A file that cannot be opened gives an empty string, so a caller may poll a file that another
// process is still writing. Binary mode keeps each CR LF as it is on disk.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode keeps the \r\n of the board text from growing a second \r. The stream closes on
// return, so the file is complete before a window or a second process opens it.
void WriteWhole(const std::string& path, const char* text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A PCB window showing the file, laid out and with its cross-hair taken up.
EditingWindow* OpenBoard(const std::string& path) {
    EditingWindow* window = CreateEditingWindow(NewEditingWindowRecord(2, 1), nullptr);
    if (!window) return nullptr;
    QueueFilesByPattern(window, path.c_str(), 0, -1);
    // The tick count is raised for a single WM_TIMER. SendMessageA comes back after the frame has
    // handled it, so the old count can be put back at once and later timer messages count on from
    // there.
    uint32_t savedTicks = TimerTicks;
    TimerTicks = 20;
    SendMessageA(Hwnd(window->Frame), WM_TIMER, 0, 0);
    TimerTicks = savedTicks;
    MoveWindow(Hwnd(window->Frame), 40, 40, 800, 600, TRUE);
    PumpFor(200);
    return window;
}

// The block of the whole board part from (0, 0) to (4, 4), reference (1, 1).
void DefineBlock(EditingWindow* w) {
    w->CrossHairState = kCrossHairTracking;
    DispatchGraphicCommand(w, CMD_BLOCK_RECTANGLE, kSourceKey);
    // ClickStep takes no point, so CursorPoint has to be set before it is called. The first two
    // clicks give opposite corners, the third the reference; in another order the block would have
    // a different extent.
    for (WorldPoint p : {WorldPoint{0, 0}, WorldPoint{4, 4}, WorldPoint{1, 1}}) {
        w->CursorPoint = p;
        w->ClickStep(w);
    }
}

// Counts the lines on the named layer. A layer the board does not have ends the loop before its
// first turn and gives 0, so the count may be asked for before a paste has made the layer. The
// members form a ring, and the walk ends on coming back to the head.
int LinesOn(Cell* head, const char* layerName) {
    Cell* layer = FindLayerByExactName(head, layerName);
    int n = 0;
    for (Cell* m = NextMember(head); layer && m != head; m = NextMember(m))
        if (m->tag == kItemLine && ItemLayer(m) == layer->value) n++;
    return n;
}

void PasteAt(EditingWindow* w, double x, double y) {
    w->CrossHairState = kCrossHairTracking;
    w->CursorPoint = {x, y};
    DispatchGraphicCommand(w, CMD_BLOCK_PASTE, kSourceKey);
    // A paste command that did not start may leave no click step. Nothing is placed then, and the
    // caller's count of lines shows the failure instead of a call through null.
    if (w->ClickStep) w->ClickStep(w);
}

}  // namespace

TEST(Win32Blocks, ThroughTheClipboardIntoAnotherWindowAndAsText) {
    PrepareFrames();
    OptionFlags = kDefaultOptionFlags;
    std::string source = TempFilePath("qv-block-source.pcb"), target = TempFilePath("qv-block-target.pcb");
    WriteWhole(source, kSourceBoard);
    WriteWhole(target, kTargetBoard);
    EditingWindow* a = OpenBoard(source);
    EditingWindow* b = OpenBoard(target);
    ASSERT_TRUE(a && b && a->ActiveDataFile && b->ActiveDataFile);

    DefineBlock(a);
    ASSERT_NE(a->DefinedBlock, nullptr);
    EXPECT_EQ(DispatchGraphicCommand(a, CMD_BLOCK_COPY_TO_CLIPBOARD, kSourceKey), 1);
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    // Registering a name that is already registered gives back the same number, so this finds the
    // format the copy used without needing its id.
    ASSERT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormatA(kBlockDataFormatName)));
    ASSERT_TRUE(OpenClipboard(nullptr));
    std::string text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        // The handle belongs to the clipboard and may go once it is closed, so the text is copied
        // out first. The copy is also what goes back onto the clipboard further down.
        text = static_cast<const char*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    EXPECT_EQ(text.rfind("Quorvanta Clipboard Data\r\n\r\n", 0), 0u) << text;

    // The private format: the layer is made in the other document.
    ASSERT_EQ(FindLayerByExactName(b->ActiveDataFile, "Bottom"), nullptr);
    PasteAt(b, 3, 3);
    EXPECT_EQ(LinesOn(b->ActiveDataFile, "Bottom"), 1);

    // The same text as another program leaves it: text alone.
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Emptying drops the private format as well. Were it still there, the second paste could take
    // it and the text path would go untested.
    EmptyClipboard();
    // CF_TEXT ends at a zero byte, hence the one extra byte. The memory has to be movable, and
    // once SetClipboardData has taken it the system owns it, so it is not freed here.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
    std::string bytes;
    EXPECT_EQ(GetClipboardBlock(nullptr, &bytes), kClipboardText);
    PasteAt(b, 5, 5);
    // One line from the private format and one from the text: the second paste found the layer
    // "Bottom" by its name and added to it.
    EXPECT_EQ(LinesOn(b->ActiveDataFile, "Bottom"), 2);

    CloseEditingWindow(b);
    CloseEditingWindow(a);
    PumpFor(100);
    DeleteFileA(source.c_str());
    DeleteFileA(target.c_str());
}

TEST(Win32Blocks, IntoASecondRunningQuorvanta) {
    // Checked first, so that a missing program fails here at once and not after the 20 second wait
    // for its frame.
    ASSERT_NE(GetFileAttributesA((ThisFolder() + "Quorvanta.exe").c_str()), INVALID_FILE_ATTRIBUTES);
    PrepareFrames();
    OptionFlags = kDefaultOptionFlags;
    std::string source = TempFilePath("qv-block-source2.pcb");
    WriteWhole(source, kSourceBoard);
    EditingWindow* a = OpenBoard(source);
    ASSERT_TRUE(a && a->ActiveDataFile);
    DefineBlock(a);
    ASSERT_EQ(DispatchGraphicCommand(a, CMD_BLOCK_COPY_TO_CLIPBOARD, kSourceKey), 1);

    std::string folder = ThisFolder();
    std::string file = folder + "qv-block-other.pcb";
    WriteWhole(file, kTargetBoard);
    Program program("qv-block-other.pcb", folder);
    ASSERT_TRUE(program.started);
    HWND frame = nullptr;
    // A frame can be up before its file is loaded, so the wait goes on until the title holds the
    // file's name. The handle found in the last round is the one used below.
    ASSERT_TRUE(PumpUntil(
        [&] {
            std::vector<HWND> frames = FramesOf(program.Id(), true);
            frame = frames.empty() ? nullptr : frames[0];
            return frame && TextOf(frame).find("qv-block-other.pcb") != std::string::npos;
        },
        20000));
    HWND view = FindWindowExA(frame, nullptr, "QuorPcb", nullptr);
    ASSERT_NE(view, nullptr);
    // Block Paste, a click that places it, then Save.
    PostMessageA(view, WM_COMMAND, CMD_BLOCK_PASTE, 0);
    // Posted messages return before the other process has handled them, so time is given between
    // the command, the click and the save. The click's position of 0 is the top-left corner of the
    // view.
    PumpFor(300);
    PostMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    PostMessageA(view, WM_LBUTTONUP, 0, 0);
    PumpFor(300);
    PostMessageA(frame, WM_COMMAND, CMD_FILE_SAVE, 0);
    std::vector<std::string> boxes;
    bool saved = PumpUntil(
        [&] {
            // "#32770" is the system's class for dialogs. A box the program shows on the way is
            // answered with OK, or the save would wait behind it. A caption equal to the last one
            // noted is taken for the same box still closing and is not answered again.
            for (HWND box : WindowsOfProcess(program.Id(), [](HWND w) { return ClassOf(w) == "#32770"; })) {
                std::string caption = TextOf(box);
                if (!boxes.empty() && boxes.back() == caption) continue;
                boxes.push_back(caption);
                PostMessageA(box, WM_COMMAND, IDOK, 0);
            }
            // The target board is written without a layer "Bottom", so its name in the file shows
            // that the paste arrived and that the save ran after it.
            return ReadWhole(file).find("Name:Bottom") != std::string::npos;
        },
        15000);
    std::string boxList;
    for (const std::string& caption : boxes) boxList += "\"" + caption + "\" ";
    std::string saved_text = ReadWhole(file);
    EXPECT_TRUE(saved) << "boxes: " << boxList << "\n" << saved_text;
    EXPECT_NE(saved_text.find("Line:: Layer:\"Bottom\""), std::string::npos) << saved_text;
    PostMessageA(frame, WM_CLOSE, 0, 0);
    // The program is given time to end before its file is deleted, since an open file may refuse
    // that.
    program.WaitForExit(15000);
    CloseEditingWindow(a);
    PumpFor(100);
    DeleteFileA(source.c_str());
    DeleteFileA(file.c_str());
}
