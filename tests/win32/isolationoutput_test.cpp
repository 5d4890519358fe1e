// Block > Isolation Output as a user meets it under Wine: the settings
// dialog opens over a board with a block, a file name that would leave the
// output folder is refused at Confirm with a message, then CNC G-codes and
// the top file are chosen and confirmed, and the worker writes the file into
// the folder. Then, with real input on the KiCad demo board ecc83-pp after
// its bottom isolation: a ticked file without a source layer is refused with
// a message, the others are written, the ticks stay for the next time, the
// board looks as before, and the dialog shows all of its right column. The
// dialog is photographed into the test output folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/filequeue.h"
#include "core/options.h"
#include "core/programstate.h"
#include "core/settings.h"
#include "core/tables.h"
#include "graphic/commanddispatch.h"
#include "graphic/crosshair.h"
#include "resources/commandcodes.rh"
#include "shell/openclose.h"
#include "shell/quicklaunch.h"
#include "shell/win32/frame.h"
#include "shell/win32/quicklaunch.h"
#include "core/decode.h"
#include "core/items.h"
#include "isolation/isolation.h"
#include "shell/worker.h"
#include "tests/win32/realinput.h"
#include "tests/win32/window_helpers.h"

namespace {

// The single track carries the numbers that the CNC file is checked for: its width .010000 returns
// as tool size 0.0100, and its end 2,1 as the move to X2.0000 Y1.0000.
const char kBoard[] =
    "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: amp.pcb\r\nFile Type: PCB\r\n\r\n"
    "Layer:: Type:0 Screen:+FFFFFF Print:+000000 Name:Pad Master\r\n"
    "Layer:: Type:2 Screen:+FF0000 Print:+000000 Name:Top\r\n\r\n"
    "Line:: Layer:\"Top\" Width:.010000\" Vertices:1,1;2,1\r\n\r\nEND OF FILE\r\n";

// BM_CLICK toggles a check box and also notifies the dialog, as a user's click does.
// CheckDlgButton would change the tick without the dialog hearing of it. A second Click on the
// same box takes the tick off again.
void Click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Selects the layer combo's entry of the layer number.
void SelectLayer(HWND dialog, int id, int layer) {
    // Each entry's item data is read as a pointer to its layer record, and an entry with null data
    // is passed over. The match is by layer number, not by the text shown. CB_SETCURSEL sends no
    // selection notice to the dialog, and without a match the selection stays as it was.
    HWND combo = GetDlgItem(dialog, id);
    LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; i++) {
        auto* record = reinterpret_cast<Cell*>(SendMessageA(combo, CB_GETITEMDATA, WPARAM(i), 0));
        if (record && record->value == layer) {
            SendMessageA(combo, CB_SETCURSEL, WPARAM(i), 0);
            return;
        }
    }
}

// A file that cannot be opened gives an empty string, so a missing output file shows up as a
// failed content check.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The dialog and its message are answered by a script queued beforehand, because all three steps
// have to run before the dispatch call returns. The first Confirm is refused for the bottom row's
// name; the second, with that row off, starts the worker.
TEST(Win32IsolationOutput, DialogRefusesAForeignNameThenWritesTheTopFile) {
    PrepareFrames();
    OptionFlags = kDefaultOptionFlags;
    // Blank settings put the dialog in its first-use state, where HPGL is the chosen format. They
    // are blanked again at the end, so that this run's choices do not reach another test.
    for (const char* key : {"Isolation Format", "Isolation Direction", "Isolation Text Tool"}) SetSetting(key, "");
    const std::string board = TempFilePath("qv-isoout-amp.pcb");
    const std::string folder = TempFilePath("qv-isoout-files");
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string target = folder + "\\qv-isoout-amp-t.cnc";
    // A file left by an earlier run would end the wait for the worker at once and be read in place
    // of the new one.
    DeleteFileA(target.c_str());
    { std::ofstream(board, std::ios::binary) << kBoard; }

    EditingWindow* w = OpenBoardWithBlock(board, {0, 0}, {4, 4}, {1, 1});
    ASSERT_NE(w, nullptr);

    Cell* top = FindLayerByExactName(w->ActiveDataFile, "Top");
    ASSERT_NE(top, nullptr);
    const int topLayer = top->value;
    std::string firstName, refusal;
    // Runs while the dialog is up. It notes the first-use state before changing anything, then
    // sets up a valid top row and a bottom row whose name must be refused.
    auto fillIn = [&](HWND dialog) {
        char text[128];
        GetDlgItemTextA(dialog, 4721, text, sizeof text);
        firstName = text;
        EXPECT_EQ(IsDlgButtonChecked(dialog, 4758), BST_CHECKED) << "HPGL on first use";
        Click(dialog, 4759);   // CNC G-codes: the names take ".cnc"
        SetDlgItemTextA(dialog, 4757, folder.c_str());
        Click(dialog, 4720);
        SelectLayer(dialog, 4723, topLayer);
        // From the output folder this name leads one level up, beside the folder itself; that is
        // where the test later checks that no evil.cnc has appeared.
        SetDlgItemTextA(dialog, 4731, "..\\evil.cnc");
        Click(dialog, 4730);
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpFor(150);
        EXPECT_EQ(WriteFramePng(dialog, TestOutputFolder() + "dialog-isolation-output.png"), 1);
        // Posted, not sent: Confirm opens a message box, and a sent command would keep this step
        // from returning until that box was closed.
        PostMessageA(dialog, WM_COMMAND, 4701, 0);
    };
    // 0xFFFF is the id that a standard message box gives its text. The text is copied before OK is
    // posted, as the box is gone afterwards.
    auto readRefusal = [&](HWND box) {
        char text[512];
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        refusal = text;
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    };
    auto confirmTopOnly = [&](HWND dialog) {
        Click(dialog, 4730);   // the bottom row off: its name is not used
        PostMessageA(dialog, WM_COMMAND, 4701, 0);
    };
    // The first and third steps wait for the same caption, so their order tells them apart: the
    // third can come only after the refusal has been read and closed.
    realinput::StartScript({realinput::WhenDialogUp("Isolation Output", fillIn),
                            realinput::WhenDialogUp("Isolation Output Error", readRefusal),
                            realinput::WhenDialogUp("Isolation Output", confirmTopOnly)});
    EXPECT_EQ(DispatchGraphicCommand(w, CMD_BLOCK_ISOLATION_OUTPUT, kSourceKey), 1);
    EXPECT_EQ(realinput::ScriptDone, 3u);
    EXPECT_EQ(firstName, "qv-isoout-amp-t.plt") << "the board's name, HPGL";
    EXPECT_NE(refusal.find("evil.cnc"), std::string::npos) << refusal;

    // The worker writes on its own after the dialog has closed. The loop allows 100 rounds of
    // PumpFor(50) for the file to appear; the further pump is there because a file exists before
    // its last line is written.
    for (int i = 0; i < 100 && GetFileAttributesA(target.c_str()) == INVALID_FILE_ATTRIBUTES; i++) PumpFor(50);
    PumpFor(300);
    std::string text = ReadWhole(target);
    // rfind with start position 0 can match only at the beginning, so this checks that the file
    // opens with exactly these lines.
    EXPECT_EQ(text.rfind("G90\r\nG75\r\nM03\r\nM08\r\nG00 Z1.0000\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("M06 T1 / Tool=Mill, Size=0.0100\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("G01 X2.0000 Y1.0000\r\n"), std::string::npos) << text;
    EXPECT_EQ(GetFileAttributesA((TempFilePath("evil.cnc")).c_str()), INVALID_FILE_ATTRIBUTES);
    // The setting was blanked at the start, so a value here shows that confirming the dialog
    // stored the chosen format.
    char format[32] = "";
    GetSetting("Isolation Format", format, sizeof format);
    EXPECT_STREQ(format, "0,4");

    CloseEditingWindow(w);
    PumpFor(100);
    DeleteFileA(target.c_str());
    RemoveDirectoryA(folder.c_str());
    DeleteFileA(board.c_str());
    for (const char* key : {"Isolation Format", "Isolation Direction", "Isolation Text Tool"}) SetSetting(key, "");
}

namespace {

// The buffer starts zeroed, so a missing control gives an empty string; text beyond 1023
// characters is cut.
std::string Text(HWND window, int id) {
    char text[1024] = {};
    GetDlgItemTextA(window, id, text, sizeof text);
    return text;
}

// The settings dialog, and the run's message, which has the same caption.
HWND SettingsUp() {
    // Control 4701, the Confirm button, tells the two apart: the settings dialog has it and the
    // message box does not. With neither on screen both helpers return null, so a script can poll
    // them.
    HWND dialog = realinput::DialogUp("Isolation Output");
    return dialog && GetDlgItem(dialog, 4701) ? dialog : nullptr;
}
HWND MessageUp() {
    HWND box = realinput::DialogUp("Isolation Output");
    return box && !GetDlgItem(box, 4701) ? box : nullptr;
}

// Walks the document's ring of members until it comes back to the head, passing over header
// records. A component's parts hang in a ring of their own at link, so they are visited
// separately; a mark on a part alone would otherwise be missed.
bool AnyItemMarked(Cell* head) {
    bool marked = false;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (m->tag == kTagHeaderRecord) continue;
        if (ItemMarks(m)) marked = true;
        if (ItemKind(m) == kItemComponent && m->link)
            for (Cell* c = NextMember(m->link); c && c != m->link; c = NextMember(c)) marked |= ItemMarks(c) != 0;
    }
    return marked;
}

}  // namespace

// The bottom side is isolated first without the dialog, so that the output has something to write.
// Then one script refuses, corrects and confirms the dialog through real input, and a second one
// opens it again to read the ticks. Each step starts the input that leads to the next step's
// condition.
TEST(Win32IsolationOutput, EveryTickedFileIsWrittenOrRefusedWithAReason) {
    using namespace realinput;
    PrepareFrames();
    OptionFlags = kDefaultOptionFlags;
    for (const char* key : {"Isolation Format", "Isolation Direction", "Isolation Text Tool"}) SetSetting(key, "");
    // The extra line gives the converted board an empty Mill layer, which will receive the
    // isolation.
    const std::string board = ConvertKicadDemo("ecc83/ecc83-pp.kicad_pcb", "qv-ecc83-output.pcb",
                                               "Layer:: Type:2 Screen:+00FF00 Print:-000000 Name:Mill\r\n");
    if (board.empty() || !XdotoolInstalled()) GTEST_SKIP() << "the KiCad demos or xdotool are not installed";
    const std::string folder = TempFilePath("qv-isoout-ecc83");
    CreateDirectoryA(folder.c_str(), nullptr);
    // The file names come from the board's name with -d for the drill file and -b for the bottom
    // file.
    const std::string drillFile = folder + "\\qv-ecc83-output-d.cnc", bottomFile = folder + "\\qv-ecc83-output-b.cnc";
    DeleteFileA(drillFile.c_str());
    DeleteFileA(bottomFile.c_str());
    EditingWindow* w = OpenBoardWithBlock(board, {4.7, -5.5}, {6.9, -3.4}, {4.7, -5.5});
    ASSERT_NE(w, nullptr);
    Cell* head = w->ActiveDataFile;
    Cell* mill = FindLayerByExactName(head, "Mill");
    Cell* bottomCopper = FindLayerByExactName(head, "B.Cu");
    ASSERT_TRUE(mill && bottomCopper);
    // The bottom side isolated onto the Mill layer, one pass of 0.008.
    Cell* record = GetHeaderRecord(head, kHeaderKeyBottomIsolation);
    // These values go into the board's own bottom isolation record, where the run finds them. The
    // target layer's number sits in its sub-cell, and the source layers hang beneath that as a
    // chain, here with B.Cu alone.
    GetSubCell(record, kIsoPassCount)->a.i = 1;
    SetCellDouble(GetSubCell(record, kIsoTool), 0.008);
    SetCellDouble(GetSubCell(record, kIsoOverlap), 0.002);
    Cell* target = GetSubCell(record, kIsoTargetLayer);
    target->a.i = mill->value;
    CellWord source = {}, none = {};
    source.i = bottomCopper->value;
    ChainAppendValue(target, kIsoSourceLayer, 0, source, none);
    // WorkerCommand names the side only for the length of this direct call and is cleared after
    // it, before the dialog starts a run of its own.
    w->WorkerCommand = kIsolateBottom;
    TrackIsolationRun(w, IsolationSearch::kIndexed);
    w->WorkerCommand = 0;

    HWND frame = Hwnd(w->Frame);
    const int blockMenu = MenuBarPosition(frame, "&Block");
    ASSERT_GE(blockMenu, 0);
    // Opens the Block menu by mouse, gives it half a second to appear, then presses its letter.
    // Both scripts start from this one string.
    const std::string openDialog = ClickOnMenuBar(frame, blockMenu) + " sleep 0.5 key o";
    std::string refusal, cutOff, runMessage;
    StartScript({
        {"the Isolation Output dialog", [] { return SettingsUp() != nullptr; },
         [&] {
             HWND dialog = SettingsUp();
             // The isolation just made is enough for the dialog to tick the bottom row by itself,
             // so the script never clicks that box.
             EXPECT_EQ(IsDlgButtonChecked(dialog, 4730), BST_CHECKED) << "the bottom side has its layer";
             for (int id : {4758, 4759, 4760, 4761, 4762, 4764, 4766, 4767, 4768, 4769, 4775, 4776, 4765})
                 cutOff += WhereCutOff(dialog, id).empty() ? "" : WhereCutOff(dialog, id) + "\n";
             // CNC, the folder typed, the drill and top rows ticked; the top
             // row has no source layer.
             ScriptMarker = Xdotool(ClickOnBox(dialog, 4759) + " " + ClickOnControl(dialog, 4757) +
                                    " key End shift+Home type --delay 20 '" + folder + "'" + kThen +
                                    ClickOnBox(dialog, 4710) + " " + ClickOnBox(dialog, 4720) + " " +
                                    ClickOnControl(dialog, 4701));
         }},
        {"the refusal", [] { return DialogUp("Isolation Output Error") != nullptr; },
         [&] {
             HWND box = DialogUp("Isolation Output Error");
             refusal = Text(box, 0xFFFF);
             ScriptMarker = Xdotool(ClickOnControl(box, IDOK));
         }},
        {"the dialog again", [] { return !DialogUp("Isolation Output Error") && SettingsUp() != nullptr; },
         [&] {
             // The refusal has to be gone before this step, since clicks aimed at the dialog would
             // not reach it under an open message box.
             HWND dialog = SettingsUp();
             RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
             PumpFor(150);
             WriteFramePng(dialog, TestOutputFolder() + "dialog-isolation-output-ecc83.png");
             // One more click on 4720 takes the top tick off, leaving the drill and bottom rows
             // for the second Confirm.
             ScriptMarker = Xdotool(ClickOnBox(dialog, 4720) + " " + ClickOnControl(dialog, 4701));
         }},
        {"the dialog's end", [] { return !SettingsUp(); }, [] {}},
        // The run's end, or its message about what it could not write.
        {"the end of the run", [&] { return !HasWorkerThread(w) || MessageUp(); },
         [&] {
             // A run without trouble shows no message, and runMessage then stays empty. If there
             // is one, its text is kept for the check below and the box is closed, so that the
             // test fails with the reason and does not hang.
             if (HWND box = MessageUp()) {
                 runMessage = Text(box, 0xFFFF);
                 PostMessageA(box, WM_COMMAND, IDOK, 0);
             }
         }},
    });
    // The steps are in place before the first input is sent, so none of the dialogs can come up
    // unanswered.
    ScriptMarker = Xdotool(openDialog);
    EXPECT_TRUE(PumpUntil([] { return ScriptDone == Script.size(); }, 60000)) << "waiting for " << WaitingFor();
    // The last step may also have ended on a message, with the worker still alive, so its end is
    // awaited separately before the files are read.
    EXPECT_TRUE(PumpUntil([&] { return !HasWorkerThread(w); }, 20000));
    EXPECT_EQ(runMessage, "") << "every ticked file was written";
    EXPECT_EQ(cutOff, "");
    EXPECT_EQ(refusal.rfind("The Top file needs a source layer", 0), 0u) << refusal;
    PumpFor(300);
    const std::string drill = ReadWhole(drillFile), bottom = ReadWhole(bottomFile);
    // G81 is the drilling cycle and G01 a straight cutting move, so each file is checked for the
    // kind of work it should hold.
    EXPECT_NE(drill.find("G81"), std::string::npos) << drill.substr(0, 400);
    EXPECT_NE(bottom.find("G01 X"), std::string::npos) << bottom.substr(0, 400);
    EXPECT_FALSE(AnyItemMarked(head)) << "the pads and tracks look as before";
    WriteFramePng(frame, TestOutputFolder() + "isolation-output-ecc83.png");

    // Opened again, the dialog keeps the ticks.
    UINT drillTick = 0, topTick = 0, bottomTick = 0;
    StartScript({
        {"the Isolation Output dialog", [] { return SettingsUp() != nullptr; },
         [&] {
             HWND dialog = SettingsUp();
             drillTick = IsDlgButtonChecked(dialog, 4710);
             topTick = IsDlgButtonChecked(dialog, 4720);
             bottomTick = IsDlgButtonChecked(dialog, 4730);
             // The dialog is left through another control than Confirm, as this visit only reads
             // the ticks.
             ScriptMarker = Xdotool(ClickOnControl(dialog, 39320));
         }},
        {"the dialog's end", [] { return !SettingsUp(); }, [] {}},
    });
    ScriptMarker = Xdotool(openDialog);
    EXPECT_TRUE(PumpUntil([] { return ScriptDone == Script.size(); }, 30000)) << "waiting for " << WaitingFor();
    EXPECT_EQ(drillTick, UINT(BST_CHECKED));
    // The top row was ticked for the refused Confirm and unticked for the accepted one, so the
    // state kept is that of the last Confirm.
    EXPECT_EQ(topTick, UINT(BST_UNCHECKED));
    EXPECT_EQ(bottomTick, UINT(BST_CHECKED));

    CloseEditingWindow(w);
    PumpFor(100);
    DeleteFileA(drillFile.c_str());
    DeleteFileA(bottomFile.c_str());
    RemoveDirectoryA(folder.c_str());
    DeleteFileA(board.c_str());
    for (const char* key : {"Isolation Format", "Isolation Direction", "Isolation Text Tool"}) SetSetting(key, "");
}
