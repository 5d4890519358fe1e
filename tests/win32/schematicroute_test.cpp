// The schematic autorouter as a user meets it under Wine: a sheet of
// symbols whose pins share signals but no wires, opened from its file;
// Net > Auto-route from the menu, the Ratnest layer picked in the dialog so
// that the search is drawn as it goes, Confirm. While the run works the
// sheet refuses a File Save; the run ends in good time with wires for the
// connections it routed, rat lines for the others, and one Undo takes the
// wires away. Drawing the search once made such a run last minutes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/options.h"
#include "dialogs/setupgrid.h"
#include "resources/commandcodes.rh"
#include "resources/setupdialogs.rh"
#include "shell/openclose.h"
#include "shell/worker.h"
#include "tests/shell/loglines.h"
#include "tests/win32/window_helpers.h"

namespace {

// How long the run may take before the test gives up (a wait, not a goal).
constexpr int kRunWaitMs = 60000;

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Pin {
    double x, y;
    const char* signal;
};

// A symbol: its box drawn on the Symbols layer, pins on the wire layer.
void WriteSymbol(std::ostream& out, const char* name, double x1, double y1, double x2, double y2,
                 std::vector<Pin> pins) {
    out << "Component:: Bounds:" << x1 << ',' << y1 << ';' << x2 << ',' << y2 << " Name:\"" << name << "\" P1:\""
        << name << "\"\r\n";
    out << "Line:: Layer:1 Width:.01\" Vertices:" << x1 << ',' << y1 << ';' << x2 << ',' << y1 << ';' << x2 << ','
        << y2 << ';' << x1 << ',' << y2 << ';' << x1 << ',' << y1 << "\r\n";
    int number = 1;
    for (const Pin& p : pins)
        out << "Pad:: Layer:2 Type:T0 Center:" << p.x << ',' << p.y << " Size:.02\" Pin:" << number++
            << " Signal:" << p.signal << "\r\n";
    out << "EndComp:: InsertionPoint:" << x1 << ',' << y1 << "\r\n";
}

// Six symbols and eight connections: pins facing each other across a
// symbol standing between them, crossed pairs, and pins that must go round
// a symbol to meet.
std::string SheetText() {
    std::ostringstream out;
    out << "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: route.sch\r\nFile Type: Schematic\r\n\r\n"
        << "Layer:: Type:0 Screen:+808080 Print:-000000 Name:Drawing\r\n"
        << "Layer:: Type:4 Screen:+00FF00 Print:-000000 Name:Symbols\r\n"
        << "Layer:: Type:6 Screen:+FF0000 Print:-000000 Name:Schematic\r\n"
        << "Layer:: Type:7 Screen:+FFFF00 Print:+00FFFF Name:Ratnest\r\n\r\n";
    WriteSymbol(out, "U1", 0, 0, 0.4, 0.8, {{0.4, 0.1, "A"}, {0.4, 0.3, "B"}, {0.4, 0.5, "C"}, {0.4, 0.7, "F"}});
    WriteSymbol(out, "U2", 2, 0, 2.4, 0.8, {{2, 0.7, "A"}, {2, 0.5, "C"}, {2, 0.3, "B"}, {2, 0.1, "G"}});
    WriteSymbol(out, "U3", 1, -0.4, 1.4, 1, {{1, 0.4, "H"}, {1.2, 1, "D"}, {1.2, -0.4, "E"}});
    WriteSymbol(out, "U4", 1, 1.8, 1.4, 2.2, {{1.2, 1.8, "E"}, {1.4, 2, "F"}});
    WriteSymbol(out, "U5", 3, 1.2, 3.4, 1.6, {{3, 1.4, "D"}, {3.2, 1.2, "G"}});
    WriteSymbol(out, "U6", -0.8, 1.2, -0.4, 1.6, {{-0.4, 1.4, "H"}});
    out << "\r\nEND OF FILE\r\n";
    return out.str();
}
constexpr int kSheetConnections = 8;

int CountItems(Cell* head, bool ratLines) {
    int n = 0;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        n += m->tag != kTagHeaderRecord && ItemKind(m) == kItemLine && (m->value == kRatnestLayer) == ratLines &&
             (ratLines || ItemOrigin(m) == kOriginAutoRoute);
    return n;
}

std::string LineStarting(const std::vector<std::string>& lines, const std::string& start) {
    for (const std::string& line : lines)
        if (line.rfind(start, 0) == 0) return line;
    return "";
}

// Picks a list box entry as a click on it would in a multiple-selection list.
void PickListEntry(HWND dialog, int id, const char* text) {
    HWND list = GetDlgItem(dialog, id);
    LRESULT index = SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text));
    ASSERT_NE(index, LB_ERR) << text;
    SendMessageA(list, LB_SETSEL, TRUE, index);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

TEST(Win32SchematicAutorouter, ARunFromTheMenuDrawsItsSearchRoutesAndHoldsTheSheetAgainstASave) {
    PrepareFrames();
    OptionFlags = kDefaultOptionFlags & ~kOptionWriteLogFiles;
    std::string path = TempFilePath("qv-schematic-route.sch");
    {
        std::ofstream out(path, std::ios::binary);
        out << SheetText();
    }
    EditingWindow* w = OpenQueuedWindow(path, kEditorSchematic);
    ASSERT_NE(w, nullptr);
    HWND frame = Hwnd(w->Frame);
    ShowWindow(frame, SW_RESTORE);
    MoveWindow(frame, 20, 20, 1200, 800, TRUE);
    PumpFor(100);
    PostMessageA(frame, WM_COMMAND, CMD_ZOOM_EXTENTS, 0);
    PumpFor(200);
    Cell* head = w->ActiveDataFile;
    ASSERT_EQ(DataFileKind(head), kEditorSchematic);
    std::string onDisk = ReadWhole(path);
    ASSERT_EQ(CountItems(head, false), 0);

    bool confirmed = false;
    DriveDialogWhenUp("Auto-Router Setup", [&](HWND dialog) {
        PickListEntry(dialog, AUTOROUTE_LAYERS, "Ratnest");   // the live display
        WriteFramePng(dialog, TestOutputFolder() + "schematic-route-dialog.png");
        PressButton(dialog, AUTOROUTE_CONFIRM);
        confirmed = true;
        // Asked at once, the save reaches the frame while the run holds the
        // sheet: the run's end is told to the frame only after it.
        PostMessageA(frame, WM_COMMAND, CMD_FILE_SAVE, 0);
    });
    PostMessageA(frame, WM_COMMAND, CMD_NET_AUTO_ROUTE, 0);
    // A picture of the search at work: a little after the first wire, the
    // next connection's chains are on the screen. The wait is bounded, so
    // a run that never ends fails the test instead of holding it.
    DWORD firstWire = 0;
    bool shotMidway = false;
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (confirmed && HasWorkerThread(w) && !firstWire && CountItems(head, false) > 0) firstWire = GetTickCount();
            if (firstWire && !shotMidway && GetTickCount() - firstWire > 600 && HasWorkerThread(w)) {
                shotMidway = true;
                WriteFramePng(frame, TestOutputFolder() + "schematic-route-midway.png");
            }
            return confirmed && !HasWorkerThread(w);
        },
        kRunWaitMs))
        << "the run did not end";
    PumpFor(300);

    EXPECT_EQ(ReadWhole(path), onDisk) << "the save was refused while the run held the sheet";
    EXPECT_EQ(NeedsSaving(head), 1);
    // The statistics line counts what the sheet shows: every connection
    // searched, the routed ones joined by wires, the others still rat lines.
    std::vector<std::string> log = testfiles::LogLinesOf(w);
    std::string routes = LineStarting(log, "Schematic routes:");
    ASSERT_GE(routes.size(), 46u);
    int processed = std::atoi(routes.substr(28, 9).c_str()), routed = std::atoi(routes.substr(37, 9).c_str());
    EXPECT_EQ(processed, kSheetConnections) << routes;
    EXPECT_GE(routed, kSheetConnections / 2) << routes;
    EXPECT_EQ(CountItems(head, true), processed - routed);
    EXPECT_GE(CountItems(head, false), routed);
    WriteFramePng(frame, TestOutputFolder() + "schematic-route-done.png");

    PostMessageA(frame, WM_COMMAND, CMD_UNDO_EVENT, 0);
    EXPECT_TRUE(PumpUntil([&] { return CountItems(head, false) == 0; }, 5000)) << "one Undo takes the wires away";

    SetModified(head, 0);
    CloseEditingWindow(w);
    PumpFor(100);
    DeleteFileA(path.c_str());
}

}  // namespace
