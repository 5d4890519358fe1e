// Block > Track Isolation as a user meets it under Wine, on the KiCad demo
// board ecc83-pp (converted for the test) with its copper pour of thousands
// of sides, driven by real input: the menu, the settings typed into the
// dialog, "&Bottom". Closing the Progress window (its close box, here Alt+F4,
// since no window manager draws the box) stops the run at once and leaves
// what it made as one undo step; a run left alone ends in seconds. The Progress window and the board are photographed into
// the test output folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/items.h"
#include "core/options.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "isolation/isolation.h"
#include "shell/worker.h"
#include "tests/win32/realinput.h"
#include "tests/win32/window_helpers.h"

namespace {

using namespace realinput;

struct Made {
    int first = 0, later = 0;   // items of $ISO_1, of the other passes
};

Made MadeOn(Cell* head, uint16_t layer) {
    Made made;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (m->tag == kTagHeaderRecord || ItemLayer(m) != layer) continue;
        Cell* signal = nullptr;
        if (ItemKind(m) == kItemLine) {
            LineData d;
            DecodeLine(&d, m);
            signal = d.signal;
        } else if (ItemKind(m) == kItemArc) {
            ArcData d;
            DecodeArc(&d, m);
            signal = d.signal;
        }
        char name[64] = "";
        if (signal) CopyRecordText(name, sizeof name, signal);
        (std::string(name) == "$ISO_1" ? made.first : made.later)++;
    }
    return made;
}

std::string Text(HWND window, int id) {
    char text[256] = {};
    GetDlgItemTextA(window, id, text, sizeof text);
    return text;
}

// xdotool's arguments that type the text into a dialog's field in place of
// what it holds (the run's last command: kThen goes before the next).
std::string TypeIntoField(HWND dialog, int id, const char* text) {
    return ClickOnControl(dialog, id) + " key End shift+Home type " + text;
}

}  // namespace

TEST(Win32TrackIsolation, TheCloseBoxStopsTheRunAndAPourIsIsolatedInSeconds) {
    PrepareFrames();
    OptionFlags = kDefaultOptionFlags;
    const std::string board = ConvertKicadDemo("ecc83/ecc83-pp.kicad_pcb", "qv-ecc83-isolation.pcb",
                                               "Layer:: Type:2 Screen:+00FF00 Print:-000000 Name:Mill\r\n");
    if (board.empty() || !XdotoolInstalled()) GTEST_SKIP() << "the KiCad demos or xdotool are not installed";
    EditingWindow* w = OpenBoardWithBlock(board, {4.7, -5.5}, {6.9, -3.4}, {4.7, -5.5});
    ASSERT_NE(w, nullptr);
    Cell* head = w->ActiveDataFile;
    Cell* mill = FindLayerByExactName(head, "Mill");
    Cell* bottomCopper = FindLayerByExactName(head, "B.Cu");
    ASSERT_TRUE(mill && bottomCopper);
    const uint16_t millLayer = mill->value;
    // The layers were chosen in the dialog before; the lengths are typed now.
    Cell* record = GetHeaderRecord(head, kHeaderKeyBottomIsolation);
    Cell* target = GetSubCell(record, kIsoTargetLayer);
    target->a.i = millLayer;
    CellWord source = {}, none = {};
    source.i = bottomCopper->value;
    ChainAppendValue(target, kIsoSourceLayer, 0, source, none);

    HWND frame = Hwnd(w->Frame);
    const int blockMenu = MenuBarPosition(frame, "&Block");
    ASSERT_GE(blockMenu, 0);
    HWND progress = nullptr;
    bool sysMenu = false;
    DWORD clicked = 0, ended = 0;
    StartScript({
        {"the Track Isolation dialog", [] { return DialogUp("Track Isolation") != nullptr; },
         [&] {
             HWND dialog = DialogUp("Track Isolation");
             ScriptMarker = Xdotool(TypeIntoField(dialog, 4630, "2") + kThen + TypeIntoField(dialog, 4631, ".008") +
                                    kThen + TypeIntoField(dialog, 4632, ".002") + kThen +
                                    TypeIntoField(dialog, 4633, "0") + kThen + TypeIntoField(dialog, 4634, "0") + kThen +
                                    ClickOnControl(dialog, 4602));
         }},
        {"the first pass's lines",
         [&] {
             progress = w->ProgressWindow ? Hwnd(w->ProgressWindow) : nullptr;
             return progress && IsWindow(progress) && Text(progress, 4097) == "Creating first set of isolation lines";
         },
         [&] {
             WriteFramePng(progress, TestOutputFolder() + "track-isolation-progress.png");
             sysMenu = (GetWindowLongA(progress, GWL_STYLE) & WS_SYSMENU) != 0;
             // Closed as its close box closes it: without a window manager
             // there is no box to click, so with Alt+F4 on the window.
             RECT r;
             GetWindowRect(progress, &r);
             clicked = GetTickCount();
             ScriptMarker = Xdotool(ClickAt((r.left + r.right) / 2, r.bottom - 4) + " sleep 0.2 key alt+F4");
         }},
        {"the end of the run", [&] { return !HasWorkerThread(w); }, [&] { ended = GetTickCount(); }},
    });
    ScriptMarker = Xdotool(ClickOnMenuBar(frame, blockMenu) + " sleep 0.5 key t");
    EXPECT_TRUE(PumpUntil([] { return ScriptDone == Script.size(); }, 120000)) << "waiting for " << WaitingFor();
    EXPECT_TRUE(sysMenu) << "the Progress window has a close box";
    EXPECT_FALSE(IsWindow(progress)) << "the run's end closed it";
    std::printf("The run ended %lu ms after the window was closed.\n", ended - clicked);
    const Made stopped = MadeOn(head, millLayer);
    EXPECT_GT(stopped.first, 0) << "what was made stays";
    ASSERT_EQ(DispatchGraphicCommand(w, CMD_UNDO_EVENT, kSourceKey), 1);
    EXPECT_EQ(MadeOn(head, millLayer).first + MadeOn(head, millLayer).later, 0) << "one undo takes the run back";

    // The same run left alone: both passes round the pour, in seconds.
    DWORD started = GetTickCount();
    StartScript({
        {"the Track Isolation dialog", [] { return DialogUp("Track Isolation") != nullptr; },
         [&] { ScriptMarker = Xdotool(ClickOnControl(DialogUp("Track Isolation"), 4602)); }},
        {"the run's start", [&] { return HasWorkerThread(w) != 0; }, [] {}},
        {"the end of the run", [&] { return !HasWorkerThread(w); }, [&] { ended = GetTickCount(); }},
    });
    ScriptMarker = Xdotool(ClickOnMenuBar(frame, blockMenu) + " sleep 0.5 key t");
    EXPECT_TRUE(PumpUntil([] { return ScriptDone == Script.size(); }, 90000)) << "waiting for " << WaitingFor();
    std::printf("The whole run took %lu ms.\n", ended - started);
    const Made whole = MadeOn(head, millLayer);
    EXPECT_GT(whole.first, 500);
    EXPECT_GT(whole.later, 500);
    EXPECT_LT(stopped.first + stopped.later, whole.first + whole.later) << "the stopped run did not go on to its end";
    PumpFor(300);
    WriteFramePng(frame, TestOutputFolder() + "track-isolation-ecc83.png");

    CloseEditingWindow(w);
    PumpFor(100);
    DeleteFileA(board.c_str());
}
