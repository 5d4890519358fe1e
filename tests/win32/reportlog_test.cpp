// Report log windows on the real system: a log opened for a PCB window with a
// document comes up beside it, owned by it, over the right third of its
// frame, as a text document named after the file with ".LOG"; lines are
// appended, replaced and taken back; a second open empties the same log; a
// save asked for writes the log to disk only with "Write Log Files to Disk";
// a worker's lines land in the log; closing the report window leaves the log
// window standing on its own; a click on a line of the component parts list
// lights that part up on the board; Resequence Components from the Edit
// menu renumbers through its dialog and one Undo takes it back; BOM Out
// writes a CSV bill that BOM Import reads back into the board; a Protel net
// list written by Netlist Out gives a copy without signals the same signals.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "commands/resequence.h"
#include "core/componentfields.h"
#include "core/decode.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "format/records.h"
#include "graphic/commanddispatch.h"
#include "nets/componentreports.h"
#include "format/savefile.h"
#include "render/strokefont.h"
#include "core/docinfo.h"
#include "shell/documents.h"
#include "shell/openclose.h"
#include "shell/initialise.h"
#include "shell/monitors.h"
#include "shell/optionsettings.h"
#include "core/options.h"
#include "render/pictures.h"
#include "shell/reportlog.h"
#include "shell/win32/initialise.h"
#include "shell/win32/quicklaunch.h"
#include "shell/worker.h"
#include "resources/commandcodes.rh"
#include "tests/shell/window_list.h"
#include "tests/shell/loglines.h"
#include "tests/testfiles.h"
#include "tests/win32/window_helpers.h"

namespace {

using testfiles::LogLinesOf;
using testfiles::ReadWholeFile;
using Texts = std::vector<std::string>;

// Also true for a folder, since only the presence of attributes is asked for.
bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Runs on the worker thread. It posts its lines for the window instead of touching the log itself,
// so they show up once the main thread pumps its messages.
uint32_t LogsThreeLines(EditingWindow* window) {
    PostWorkerLogLine(window, "scan started");
    PostWorkerLogLine(window, "12 nets");
    PostWorkerLogLine(window, "scan done");
    return 0;
}

// Gives each test a PCB window with an empty board.pcb in a temporary folder, at a known size and
// with the writing of logs to disk switched off. Tests open the log themselves, because how it is
// opened is part of what they check.
class ReportLogWindow : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareFrames();
        OptionFlags = kDefaultOptionFlags & ~kOptionWriteLogFiles;
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        folder = std::string(temp) + "qv-reportlog\\";
        CreateDirectoryA(folder.c_str(), nullptr);
        path = folder + "board.pcb";
        // A log left by an earlier run would make the test of saving see a file that this run
        // never wrote.
        DeleteFileA((path + ".LOG").c_str());
        report = CreateEditingWindow(NewEditingWindowRecord(2, 1), nullptr);
        ASSERT_NE(report, nullptr);
        PumpFor(50);
        HWND frame = Hwnd(report->Frame);
        ShowWindow(frame, SW_RESTORE);   // the new frame may have been maximised by its position mode
        MoveWindow(frame, 60, 40, 900, 600, TRUE);
        // The type argument holds the editor kind in its upper 16 bits and the file type code in
        // the lower 16.
        ASSERT_NE(NewDataFile(report, path.c_str(), (uint32_t(kEditorPcb) << 16) | FileTypeCodeOf('C', '6')),
                  nullptr);
        PumpFor(30);
    }
    void TearDown() override {
        CloseAllWindows();
        DeleteFileA((path + ".LOG").c_str());
    }
    // GetUpdateRect answers nonzero while some part of the view waits to be painted. With FALSE it
    // erases nothing, and it does not validate the area, so asking leaves the pending paint in
    // place.
    bool HasPendingPaint(EditingWindow* log) {
        RECT r;
        return GetUpdateRect(Hwnd(log->View), &r, FALSE) != 0;
    }

    std::string folder, path;
    // Closed by TearDown along with the other windows; a test that closes it itself sets this to
    // null.
    EditingWindow* report = nullptr;
};

TEST_F(ReportLogWindow, OpensBesideItsWindowAsATextDocumentNamedAfterTheFile) {
    HWND reportFrame = Hwnd(report->Frame);
    RECT owner;
    GetWindowRect(reportFrame, &owner);
    // The last argument asks for room for 60 columns of text, which the width of the view and the
    // padding of the heading line are checked against below.
    EditingWindow* log = OpenLogWindow(report, "Net Scan Log", 60);
    ASSERT_NE(log, nullptr);
    PumpFor(100);   // a placement of its own would have come by now

    HWND logFrame = Hwnd(log->Frame);
    ASSERT_TRUE(IsWindow(logFrame));
    // The report window keeps the frame handle of its log, not a pointer to the log's record.
    EXPECT_EQ(report->LogWindow, log->Frame);
    EXPECT_TRUE(IsWindowVisible(logFrame));
    EXPECT_EQ(GetWindow(logFrame, GW_OWNER), reportFrame);
    EXPECT_FALSE(IsZoomed(logFrame));
    RECT placed;
    GetWindowRect(logFrame, &placed);
    // Over the right of the frame: its third, widened to the 60 columns.
    EXPECT_EQ(placed.right, owner.right);
    // A 900 pixel frame gives a third of 300, but 60 characters may need more, so the third is
    // only a lower limit.
    EXPECT_GE(placed.right - placed.left, (owner.right - owner.left) / 3);
    RECT text;
    GetClientRect(Hwnd(log->View), &text);
    EXPECT_GE(text.right - text.left, 60 * log->Text.CharWidth);
    // The log keeps one pixel inside its owner at top and bottom: beside a frame from 40 to 640 it
    // starts at 41, is 598 high and ends at 639.
    EXPECT_EQ(placed.top, owner.top + 1);
    EXPECT_EQ(placed.bottom - placed.top, owner.bottom - owner.top - 2);

    // A text window showing the log document.
    EXPECT_EQ(EditorKindOf(log), 1);
    EXPECT_EQ(ClassOf(Hwnd(log->View)), "QuorTxt");
    Cell* head = log->ActiveDataFile;
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(DataFileKind(head), kEditorText);
    EXPECT_EQ(head->value, FileTypeCodeOf('A', 'T'));
    EXPECT_EQ(DocumentPath(head), path + ".LOG");
    EXPECT_EQ(TextOf(logFrame), path + ".LOG");
    // The tab shows the bare file name, while the caption above has the whole path.
    EXPECT_EQ(TabTexts(Hwnd(log->FileTabBar)), (Texts{"board.pcb.LOG"}));
    Texts lines = LogLinesOf(report);
    ASSERT_EQ(lines.size(), 1u);
    // The 12 characters of the title are padded with 48 spaces to the 60 columns; another 8
    // characters follow, of which only the number is checked.
    EXPECT_EQ(lines[0].substr(0, 60), "Net Scan Log" + std::string(48, ' '));
    EXPECT_EQ(lines[0].size(), 68u);
    // The report window is still the one it was.
    EXPECT_EQ(DocumentPath(report->ActiveDataFile), path);
}

TEST_F(ReportLogWindow, LinesAreAppendedReplacedAndTakenBack) {
    // Without a title the log starts with no heading line, so the texts appended next are all it
    // holds.
    EditingWindow* log = OpenLogWindow(report, nullptr, 0);
    ASSERT_NE(log, nullptr);
    PumpFor(30);
    // The text mixes the three line endings "\r\n", "\n" and "\r". Each ends one line, and the one
    // at the very end adds no empty fourth line.
    EXPECT_EQ(AppendLogLines(report, "first\r\nsecond\nthird\r"), 1);
    EXPECT_EQ(LogLinesOf(report), (Texts{"first", "second", "third"}));
    EXPECT_EQ(log->Text.TextLineCount, 3);
    EXPECT_FALSE(HasPendingPaint(log));   // appended lines are painted at once

    EXPECT_EQ(ReplaceLastLogLine(report, "third, done"), 1);
    EXPECT_EQ(LogLinesOf(report), (Texts{"first", "second", "third, done"}));
    EXPECT_EQ(RemoveLastLogLines(report, 2), 1);
    EXPECT_EQ(LogLinesOf(report), (Texts{"first"}));
    EXPECT_EQ(log->Text.TextLineCount, 1);
    EXPECT_TRUE(HasPendingPaint(log));    // taken-back lines are repainted with the next paint
    // Asking for 9 lines when only one is left empties the log and still counts as success.
    EXPECT_EQ(RemoveLastLogLines(report, 9), 1);
    EXPECT_EQ(LogLinesOf(report), Texts{});

    // A second open, after the log was minimised, empties the same log.
    AppendLogLines(report, "old line");
    HWND logFrame = Hwnd(log->Frame);
    ShowWindow(logFrame, SW_MINIMIZE);
    // The same record comes back, so pointers to the log stay good across a second open. The
    // minimised frame is restored and no second tab appears.
    EXPECT_EQ(OpenLogWindow(report, nullptr, 0), log);
    EXPECT_FALSE(IsIconic(logFrame));
    EXPECT_EQ(LogLinesOf(report), Texts{});
    EXPECT_EQ(TabTexts(Hwnd(log->FileTabBar)), (Texts{"board.pcb.LOG"}));
}

TEST_F(ReportLogWindow, TheLogIsSavedOnRequestOnlyWithTheOption) {
    EditingWindow* log = OpenLogWindow(report, nullptr, 0);
    ASSERT_NE(log, nullptr);
    AppendLogLines(report, "net GND: 14 pins\nnet VCC: 9 pins");
    std::string logPath = path + ".LOG";

    // Without the option the request is refused with 0. The pumping afterwards gives a save that
    // was queued all the same the time to show itself as a file.
    EXPECT_EQ(RequestLogSave(report), 0);
    PumpFor(100);
    EXPECT_FALSE(FileExists(logPath));
    // Appending lines does not mark the log document as modified.
    EXPECT_EQ(log->ActiveDataFile->subType & kDocModified, 0);

    // The option is set in the flags of the report window itself; the global flags stay as SetUp
    // left them.
    report->OptionFlags |= kOptionWriteLogFiles;
    EXPECT_EQ(RequestLogSave(report), 1);
    // The save need not be done when the request returns, so the messages are pumped for up to 3
    // seconds until the file appears.
    EXPECT_TRUE(PumpUntil([&] { return FileExists(logPath); }, 3000));
    PumpFor(50);
    // The lines went in separated by "\n" with no ending after the last; on disk each one, the
    // last included, ends with "\r\n".
    EXPECT_EQ(ReadWholeFile(logPath), "net GND: 14 pins\r\nnet VCC: 9 pins\r\n");
    EXPECT_EQ(log->ActiveDataFile->subType & kDocModified, 0);
}

TEST_F(ReportLogWindow, AWorkersLinesGoToTheOpenLog) {
    OpenLogWindow(report, nullptr, 0);
    ASSERT_EQ(StartWorkerThread(report, LogsThreeLines, 0x4E47), 1);
    // The wait has to pump messages instead of blocking, because the worker's lines reach the log
    // through this thread. The short pump after it takes in what is still queued when the worker
    // has ended.
    EXPECT_TRUE(PumpUntil([&] { return report->WorkerThread == nullptr; }, 5000));
    PumpFor(30);
    EXPECT_EQ(LogLinesOf(report), (Texts{"scan started", "12 nets", "scan done"}));
}

TEST_F(ReportLogWindow, ClosingTheReportWindowLeavesTheLogWindowStanding) {
    EditingWindow* log = OpenLogWindow(report, nullptr, 0);
    ASSERT_NE(log, nullptr);
    AppendLogLines(report, "kept");
    HWND logFrame = Hwnd(log->Frame);
    EXPECT_EQ(CloseEditingWindow(report), 1);
    // The record must not be used once its window is closed.
    report = nullptr;
    PumpFor(50);
    ASSERT_TRUE(IsWindow(logFrame));
    // Windows destroys owned windows together with their owner, so the log frame can only survive
    // if it was released from the report frame before that was destroyed.
    EXPECT_EQ(GetWindow(logFrame, GW_OWNER), nullptr);
    EXPECT_EQ(log->LinkedWindow, nullptr);
    // Still a window of the list, with its document.
    EXPECT_EQ(EditingWindowOfFrame(log->Frame), log);
    ASSERT_NE(log->ActiveDataFile, nullptr);
    EXPECT_EQ(DocumentPath(log->ActiveDataFile), path + ".LOG");
}

}  // namespace

namespace {

// Follows a real mouse click from the log to the board: the line under the caret names a
// component, and the pads of that component get the attention mark.
TEST_F(ReportLogWindow, AClickOnAPartsListLineLightsThePartUp) {
    Cell* board = report->ActiveDataFile;
    for (const char* r : {"R2", "R1"}) {
        Cell* cursor = ParseNativeRecord(board, board, (std::string("Component:: Bounds:0,0;1,1 Name:\"0805\" P1:\"") +
                                                        r + "\" P2:\"10K\"").c_str(), 0, 0, 1, 0);
        double x = r[1] == '1' ? 1 : 3;
        std::string pad = "Pad:: Layer:1 Type:T1 Center:" + std::to_string(x) + ",1 Size:.2,.2";
        // The pad is read between the opening and the closing record with the same cursor, which
        // puts it inside the component.
        cursor = ParseNativeRecord(board, cursor, pad.c_str(), 0, 0, 1, 0);
        ParseNativeRecord(board, cursor, ("EndComp:: InsertionPoint:" + std::to_string(x) + ",1").c_str(), 0, 0, 1, 0);
    }
    std::vector<Cell*> pads;
    // Members form a ring that ends when the walk is back at its head. A component keeps its own
    // items in a second ring, headed by its link cell, hence the inner loop.
    for (Cell* m = NextMember(board); m != board; m = NextMember(m))
        if (m->tag == kItemComponent)
            for (Cell* i = NextMember(m->link); i != m->link; i = NextMember(i))
                if (ItemKind(i) == kItemPad) pads.push_back(i);
    ASSERT_EQ(pads.size(), 2u);   // R2's, then R1's
    // The list is made by a worker thread, so its lines are complete only after the worker has
    // ended and the messages have been pumped.
    ASSERT_EQ(StartComponentPartsList(report), 1);
    EXPECT_TRUE(PumpUntil([&] { return report->WorkerThread == nullptr; }, 5000));
    PumpFor(50);
    Texts lines = LogLinesOf(report);
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0].substr(0, 24), "COMPONENT PARTS LIST -- ");
    // The parts start at index 5, after the heading lines, and are sorted: R1 comes first although
    // R2 was added first. That puts R2 at index 6, the line clicked below.
    EXPECT_EQ(lines[5].substr(0, 2), "R1");
    EXPECT_EQ(lines[6].substr(0, 2), "R2");

    EditingWindow* log = LogWindowOf(report);
    ASSERT_NE(log, nullptr);
    HWND view = Hwnd(log->View);
    SetForegroundWindow(Hwnd(log->Frame));
    PumpFor(50);
    POINT p = {log->Text.CharWidth * 2, log->Text.LineHeight * (6 - log->Text.TopLineIndex) + log->Text.LineHeight / 2};
    // The click is sent at a screen position, so the point is converted from the view; the log
    // frame was brought to the front so that the click lands on it.
    ClientToScreen(view, &p);
    SendClickAt(p.x, p.y);
    EXPECT_TRUE(PumpUntil([&] { return (pads[0]->tag & kItemMarkHighlight) == kItemMarkAttention; }, 3000))
        << "the caret on R2's line lights R2 up";
    // R1's pad stays unmarked, which shows that the line was matched to its part and not the whole
    // list lit.
    EXPECT_EQ(pads[1]->tag & kItemMarkHighlight, 0);
    PumpFor(200);
    WriteFramePng(Hwnd(report->Frame), TestOutputFolder() + "parts-list-cross-probe.png");
}

}  // namespace

namespace {

// Collects field 1, the reference, of each component. The result is sorted, so comparisons do not
// depend on the order in which renumbering or Undo leaves the document.
std::vector<std::string> References(Cell* board) {
    std::vector<std::string> refs;
    for (Cell* m = NextMember(board); m != board; m = NextMember(m)) {
        if (m->tag != kItemComponent) continue;
        char text[64];
        GetComponentField(m, text, sizeof text, 1, -1);
        refs.push_back(text);
    }
    std::sort(refs.begin(), refs.end());
    return refs;
}

TEST_F(ReportLogWindow, ResequenceComponentsFromTheMenuAndUndo) {
    Cell* board = report->ActiveDataFile;
    for (auto [ref, x] : {std::pair{"R7", 1}, {"R3", 3}}) {
        Cell* cursor = ParseNativeRecord(board, board, (std::string("Component:: Bounds:0,0;1,1 Name:\"0805\" P1:\"") +
                                                        ref + "\"").c_str(), 0, 0, 1, 0);
        ParseNativeRecord(board, cursor, ("EndComp:: InsertionPoint:" + std::to_string(x) + ",1").c_str(), 0, 0, 1, 0);
    }
    TheResequenceParams = ResequenceParams{};
    // The two components have the same bounds and no pads, so only their insertion points, at x 1
    // and 3, give them an order.
    TheResequenceParams.LocateBy = 1;   // the insertion points
    // The command does not return while its dialog is open, so the button press is arranged before
    // the command is dispatched.
    DriveDialogWhenUp("Resequencing", [](HWND d) { PressButton(d, 3901); });
    EXPECT_EQ(DispatchGraphicCommand(report, CMD_EDIT_RESEQUENCE, 0), 1);
    EXPECT_TRUE(DrivenDialogActed);
    PumpFor(50);
    // Numbering starts at 100: R7 at x 1 becomes R100 and R3 at x 3 becomes R101. The sorted list
    // can't show which became which; the log line checked below does.
    EXPECT_EQ(References(board), (Texts{"R100", "R101"}));
    Texts log = LogLinesOf(report);
    bool told = false;
    for (const std::string& line : log) told |= line.find("R7 -> R100") != std::string::npos;
    EXPECT_TRUE(told) << "the log names the change";
    // One Undo brings back both references, so the whole renumbering is a single event.
    EXPECT_EQ(DispatchGraphicCommand(report, CMD_UNDO_EVENT, 0), 1);
    EXPECT_EQ(References(board), (Texts{"R3", "R7"}));
}

}  // namespace

namespace {

TEST_F(ReportLogWindow, BomOutWritesACsvBillThatBomImportReadsBack) {
    Cell* board = report->ActiveDataFile;
    for (auto [ref, x] : {std::pair{"R1", 1}, {"R2", 3}}) {
        Cell* cursor = ParseNativeRecord(board, board, (std::string("Component:: Bounds:0,0;1,1 Name:\"0805\" P1:\"") +
                                                        ref + "\" P2:\"10K\"").c_str(), 0, 0, 1, 0);
        ParseNativeRecord(board, cursor, ("EndComp:: InsertionPoint:" + std::to_string(x) + ",1").c_str(), 0, 0, 1, 0);
    }
    const std::string bill = folder + "board.csv";
    DeleteFileA(bill.c_str());
    DriveDialogWhenUp("BOM Output Files", [](HWND d) {
        PressButton(d, 4355);   // the bill as CSV
        PressButton(d, 4105);
    });
    EXPECT_EQ(DispatchGraphicCommand(report, CMD_FILE_BOM_OUT, 0), 1);
    EXPECT_TRUE(DrivenDialogActed);
    std::string text = ReadWholeFile(bill);
    // Both resistors share one line: the value, an empty field, the pattern, the count 2 and then
    // the references.
    EXPECT_NE(text.find("10K,,0805,2,R1,R2"), std::string::npos) << text;

    // R1's value changed on the board; the bill puts it back.
    auto findR1 = [&] {
        // A function and not a stored pointer, because the component has to be found again after
        // the import. The reference is compared only when the field could be read, as the buffer
        // starts out unset.
        for (Cell* m = NextMember(board); m != board; m = NextMember(m)) {
            char ref[16];
            if (m->tag == kItemComponent && GetComponentField(m, ref, sizeof ref, 1, -1) && std::string(ref) == "R1")
                return m;
        }
        // The cast gives both return statements the type Cell*, which the deduced return type of
        // the lambda requires.
        return static_cast<Cell*>(nullptr);
    };
    Cell* r1 = findR1();
    ASSERT_NE(r1, nullptr);
    Cell* value = nullptr;
    // The value is kept as a header record of subtype 2 inside the component's own ring.
    for (Cell* m = NextMember(r1->link); m != r1->link; m = NextMember(m))
        if (m->tag == kTagHeaderRecord && m->subType == 2) value = m;
    ASSERT_NE(value, nullptr);
    // The bill on disk still says 10K, so finding 10K again at the end proves that it was read
    // back from there.
    StoreCellText(value, "1K");
    DriveDialogWhenUp("BOM Import File", [&](HWND d) {
        // The import proposes the very file that the export wrote, so the test types no path.
        EXPECT_EQ(TextOf(GetDlgItem(d, 4250)), bill);
        // A press toggles the box, so it is pressed only when it is off.
        if (IsDlgButtonChecked(d, 4253) != BST_CHECKED) PressButton(d, 4253);   // replace the parameters
        PressButton(d, 4944);
    });
    EXPECT_EQ(DispatchGraphicCommand(report, CMD_FILE_BOM_IMPORT, 0), 1);
    EXPECT_TRUE(DrivenDialogActed);
    r1 = findR1();   // the import may have made it anew
    ASSERT_NE(r1, nullptr);
    char back[16];
    GetComponentField(r1, back, sizeof back, 2, -1);
    EXPECT_STREQ(back, "10K");
}

}  // namespace

namespace {

// Two resistors between VCC and GND, with or without their signals.
void MakeResistors(Cell* doc, bool withSignals) {
    char vccName[] = "VCC", gndName[] = "GND";
    // The signals are made before the components because the pads refer to their cells; a null
    // signal leaves a pad unconnected.
    Cell* vcc = withSignals ? GetSignalName(doc, vccName) : nullptr;
    Cell* gnd = withSignals ? GetSignalName(doc, gndName) : nullptr;
    for (auto [ref, x] : {std::pair{"R1", 1.0}, {"R2", 3.0}}) {
        Cell* cursor = ParseNativeRecord(doc, doc, (std::string("Component:: Bounds:0,0;1,1 Name:\"0805\" P1:\"") +
                                                    ref + "\"").c_str(), 0, 0, 1, 0);
        ParseNativeRecord(doc, cursor, ("EndComp:: InsertionPoint:" + std::to_string(x) + ",1").c_str(), 0, 0, 1, 0);
        // The component just read is the last member of the document, which is the one before the
        // head in the ring. A failed assertion here leaves only this helper; the test itself goes
        // on.
        Cell* component = PrevMember(doc);
        ASSERT_EQ(component->tag, kItemComponent);
        // Pin 1 lies at x on VCC and pin 2 a tenth further right on GND, so R2 has its pads at 3.0
        // and 3.1.
        NewPadItem(component->link, 1, 1, 0, 0.06, 0.06, 0.03, x, 1, 0, 1, nullptr, vcc);
        NewPadItem(component->link, 1, 1, 0, 0.06, 0.06, 0.03, x + 0.1, 1, 0, 2, nullptr, gnd);
    }
}

// "R1-1 VCC" for every pad of the document, in order.
Texts PadSignals(Cell* doc) {
    Texts pads;
    for (Cell* m = NextMember(doc); m != doc; m = NextMember(m)) {
        if (m->tag != kItemComponent) continue;
        char ref[16];
        GetComponentField(m, ref, sizeof ref, 1, -1);
        for (Cell* i = NextMember(m->link); i != m->link; i = NextMember(i)) {
            if (ItemKind(i) != kItemPad) continue;
            PadData d;
            DecodePad(&d, i);
            // A pad without a signal keeps the empty name and gives "R1-1 " with the space at its
            // end, so it never equals an expected entry.
            char name[64] = "";
            if (d.signal) CopyRecordText(name, sizeof name, d.signal);
            pads.push_back(std::string(ref) + "-" + std::to_string(d.pinNumber) + " " + name);
        }
    }
    return pads;
}

TEST_F(ReportLogWindow, NetlistOutAsProtelAndInIntoACopyGiveTheSameSignals) {
    MakeResistors(report->ActiveDataFile, true);
    const Texts expected = {"R1-1 VCC", "R1-2 GND", "R2-1 VCC", "R2-2 GND"};
    // Checks the starting board first, so that a difference at the end can be put down to the
    // export or the import.
    ASSERT_EQ(PadSignals(report->ActiveDataFile), expected);
    std::string netlist;
    DriveDialogWhenUp("Netlist Export", [&](HWND d) {
        PressButton(d, 4242);   // Protel
        if (IsDlgButtonChecked(d, 4231) == BST_CHECKED) PressButton(d, 4231);   // the signals as they are
        // The path is taken while the dialog is still open, since its controls are gone after the
        // next press.
        netlist = TextOf(GetDlgItem(d, 4230));
        PressButton(d, 4934);
    });
    DispatchGraphicCommand(report, CMD_NET_NETLIST_OUT, 0);
    ASSERT_TRUE(DrivenDialogActed);
    std::string text = ReadWholeFile(netlist);
    // A net is a block in parentheses with its name and then one pin to a line; VCC joins pin 1 of
    // both resistors.
    EXPECT_NE(text.find("(\r\nVCC\r\nR1-1\r\nR2-1\r\n)"), std::string::npos) << text;

    Cell* copy = NewDataFile(report, (folder + "copy.pcb").c_str(), (uint32_t(kEditorPcb) << 16) | FileTypeCodeOf('C', '6'));
    ASSERT_NE(copy, nullptr);
    // The copy has the same references and pins but no signals, so whatever signals its pads show
    // later came from the net list.
    MakeResistors(copy, false);
    DriveDialogWhenUp("Netlist Import", [&](HWND d) {
        // The three options are switched off whatever their state on opening, so the import does
        // not depend on the dialog's defaults.
        for (int box : {4221, 4222, 4223})
            if (IsDlgButtonChecked(d, box) == BST_CHECKED) PressButton(d, box);
        SetDlgItemTextA(d, 4220, netlist.c_str());
        PressButton(d, 4922);
    });
    DispatchGraphicCommand(report, CMD_NET_NETLIST_IN, 0);
    ASSERT_TRUE(DrivenDialogActed);
    // The new document is the active one, so the import went into the copy and not into the board
    // that already had the signals.
    EXPECT_EQ(report->ActiveDataFile, copy);
    EXPECT_EQ(PadSignals(copy), expected);
    DeleteFileA(netlist.c_str());
}

}  // namespace
