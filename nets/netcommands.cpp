// The Net menu and the status-bar net scans. A command's changes (signals
// given, rat lines removed and added) share one undo counter, so that one
// Undo takes back the whole command.
#include "nets/netcommands.h"

#include <memory>
#include <string>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/editwindow.h"
#include "core/framehooks.h"
#include "core/items.h"
#include "core/sound.h"
#include "core/tables.h"
#include "core/extents.h"
#include "core/undo.h"
#include "core/textchain.h"
#include "graphic/capture.h"
#include "graphic/crosshair.h"
#include "graphic/dialogcalls.h"
#include "graphic/pick.h"
#include "graphic/view.h"
#include "nets/clearance.h"
#include "nets/highlight.h"
#include "nets/namenet.h"
#include "nets/netimage.h"
#include "nets/netscan.h"
#include "nets/netlistin.h"
#include "nets/netlistout.h"
#include "nets/netscanlog.h"
#include "nets/ratnest.h"
#include "nets/router/autoroute.h"
#include "render/backbuffer.h"
#include "render/itemdraw.h"
#include "render/viewhooks.h"
#include "resources/commandcodes.rh"

namespace {

constexpr uint32_t kClearanceViolationText = 0x945;

// Beop, the pad scrolled into view and drawn highlighted, and the text.
void ShowProblemPad(EditingWindow* window, Cell* pad, const std::string& text) {
    PlayBeop();
    PadData d;
    DecodePad(&d, pad);
    BeginScreenOutput(window->View);
    bool shown = EraseCrossHair(window);
    ScrollPointIntoView(window, d.centerX, d.centerY);
    DrawItemHighlighted(window, pad);
    if (shown) DrawCrossHair(window);
    EndScreenOutput();
    ShowStatusText(window, text.c_str());
}

// The net under the cursor: a pad, else a line, on the current layer; then
// of any layer.
Cell* PickNetItem(EditingWindow* window) {
    uint16_t layer = uint16_t(CurrentLayer(window));
    double x = window->CursorPoint.x, y = window->CursorPoint.y;
    double t = window->Zoom > 0 ? 1.0 / window->Zoom : 0.0;
    if (Cell* pad = PickPad(window, layer, x, y, t, nullptr)) return pad;
    if (Cell* line = PickLine(window, layer, x, y, t, nullptr); line && line->value == layer) return line;
    if (Cell* pad = PickPad(window, 0, x, y, t, nullptr)) return pad;
    return PickLine(window, 0, x, y, t, nullptr);
}

// The first Pad of the document that carries the signal, or null.
Cell* FirstPadOf(Cell* dataFile, Cell* signal) {
    Cell* found = nullptr;
    WalkDocumentItems(dataFile, [&](Cell* item, Cell*) {
        if (!found && ItemKind(item) == kItemPad && ItemSignal(item) == signal) found = item;
    });
    return found;
}

// Clears the highlights of the document and of the boards and schematics of
// the window's ring that share its name but for the extension.
void ClearNetHighlights(EditingWindow* window) {
    Cell* current = window->ActiveDataFile;
    HighlightSignalItems(current, nullptr);
    Cell* ring = WindowRing(window);
    for (Cell* m = NextMember(ring); m && m != ring; m = NextMember(m)) {
        if (m->tag != kTagDataFileNode || !m->link || m->link == current) continue;
        int kind = DataFileKind(m->link);
        if ((kind == kEditorPcb || kind == kEditorSchematic) && SameDocumentStem(m->link, current))
            HighlightSignalItems(m->link, nullptr);
    }
}

}  // namespace

int ScanSignalNet(EditingWindow* window, uint16_t layer, double x, double y, double tolerance) {
    if (!window || !window->ActiveDataFile) return 0;
    auto state = std::make_unique<NetScanState>();
    if (!FillNetScanState(state.get(), window, window->ActiveDataFile, 0)) return 0;
    ClearItemHighlights(window, state->dataFile);
    int errors = 0;
    int result = RunNetScan(state.get(), nullptr, layer, x, y, tolerance);
    if (result < 0) return -1;
    if (result == 0) return 0;
    if (state->currentSignal) RemoveRatLines(window, state->currentSignal, &state->undoCounter);
    std::string name = RecordText(state->currentSignal);
    for (;;) {
        if (state->crosslinkedPad) {
            ShowProblemPad(window, state->crosslinkedPad,
                           "Signal <" + name + "> is crosslinked to signal <" +
                               RecordText(ItemSignal(state->crosslinkedPad)) + ">.");
            return errors + 1;
        }
        if (state->unknownPinPad) {
            ShowProblemPad(window, state->unknownPinPad, "Signal <" + name + "> is linked to unknown pins.");
            return errors + 1;
        }
        if (!state->currentSignal) break;
        AssignScannedSignal(state->dataFile, state->currentSignal, &state->undoCounter);
        BeginScreenOutput(window->View);
        bool shown = EraseCrossHair(window);
        Cell* missing = FindUnscannedNetItem(state.get());
        if (shown) DrawCrossHair(window);
        EndScreenOutput();
        if (missing) {
            errors++;
            // The scan from the missing pad adds to the marks of the net so far.
            Cell* signal = state->currentSignal;
            if (RunNetScan(state.get(), missing, 0, 0, 0, 0) < 0) return -1;
            if (!state->currentSignal) state->currentSignal = signal;
            continue;
        }
        if (errors == 0) break;
        ErrorBeep();
        ShowStatusText(window, ("Signal <" + name + "> is not completely routed.").c_str());
        return errors;
    }
    if (!state->schematic && CheckNetClearances(state.get(), kClearanceStop, nullptr)) {
        errors++;
        ShowCommandStatusText(window, kClearanceViolationText);
        PlayBeop();
    }
    return errors;
}

int StepNetScan(EditingWindow* window, int direction, double tolerance) {
    if (!window || !window->ActiveDataFile) return 0;
    Cell* dataFile = window->ActiveDataFile;
    ReleaseCursorCapture(window);   // ends tracking, erasing a drawn cross-hair
    Cell* start = nullptr;
    for (Cell* m = NextMember(dataFile); m != dataFile && !start; m = NextMember(m))
        if (m->tag != kTagHeaderRecord && (m->tag & kItemMarkHighlight) == kItemMarkHighlighted) start = ItemSignal(m);
    std::vector<Cell*> signals;
    size_t at = 0;
    bool found = false;
    for (Cell* m = NextMember(dataFile); m != dataFile && m->tag == kTagHeaderRecord; m = NextMember(m)) {
        if (CellKey(m) != 0x700E) continue;
        if (m == start) {
            at = signals.size();
            found = true;
        }
        signals.push_back(m);
    }
    // Before the first (Net Scan +) or after the last (Net Scan -) without a start.
    long index = found ? long(at) : (direction > 0 ? -1 : long(signals.size()));
    int answer = 0;
    for (;;) {
        index += direction > 0 ? 1 : -1;
        if (index < 0 || index >= long(signals.size())) {
            HighlightSignalItems(dataFile, nullptr);
            answer = 0;
            break;
        }
        Cell* pad = FirstPadOf(dataFile, signals[size_t(index)]);
        if (!pad) continue;
        PadData d;
        DecodePad(&d, pad);
        uint16_t layer = (pad->subType & kPadSurface) ? pad->value : 0;
        answer = ScanSignalNet(window, layer, d.centerX, d.centerY, tolerance);
        if (answer != 0) break;
    }
    if (window->CrossHairState == kCrossHairOff) {
        CaptureCursor(window);
        BeginScreenOutput(window->View);
        SnapCursorPoint(window, 0);
        DrawCrossHair(window);
        EndScreenOutput();
    }
    return answer;
}

int DeleteIsolatedIslands(EditingWindow* window) {
    if (!window || !window->ActiveDataFile) return 1;
    Cell* dataFile = window->ActiveDataFile;
    auto state = std::make_unique<NetScanState>();
    if (!FillNetScanState(state.get(), window, dataFile, 0)) return 1;
    ClearItemHighlights(window, dataFile);
    // The rat lines go in the command's own undo step, so Undo, or a stop
    // below, gives them back.
    int& counter = state->undoCounter;
    RemoveRatLines(window, nullptr, &counter);
    auto clearMarks = [&]() {
        WalkDocumentItems(dataFile, [](Cell* item, Cell*) {
            if (ItemKind(item) != kItemComponent) item->tag &= kItemKindMask;
        });
    };
    std::vector<Cell*> pads;
    WalkDocumentItems(dataFile, [&](Cell* item, Cell*) {
        if (item->tag == kItemPad) pads.push_back(item);
    });
    for (Cell* pad : pads) {
        if (pad->tag != kItemPad) continue;   // reached from an earlier pad
        if (RunNetScan(state.get(), pad, 0, 0, 0, 0) < 0) {
            clearMarks();
            if (counter > 0) {
                UndoStep(window, 0);
                PurgeRedoStack(dataFile, 0);
            }
            window->RedrawRequest |= kRepaintAll;
            return 1;
        }
    }
    Extents area = EmptyExtents();
    for (Cell* m = NextMember(dataFile); m != dataFile; m = NextMember(m)) {
        if ((m->tag != kItemLine && m->tag != kItemArc) || !state->layerSet.test(m->value)) continue;
        GrowExtents(&area, m);
        Cell* before = PrevMember(m);
        JournalDeleted(dataFile, m, UndoJoinAt(counter++));
        m = before;
    }
    clearMarks();
    window->RedrawRequest |= kRepaintAll;
    if (!IsEmptyExtents(area)) InvalidateWorldRect(window, area);
    return 1;
}

int OnNetCommand(EditingWindow* window, uint32_t command, int32_t source) {
    Cell* dataFile = window ? window->ActiveDataFile : nullptr;
    if (!dataFile) {
        ErrorBeep();
        return 0;
    }
    if (CheckReadOnly(dataFile, kReadOnlyTellUser)) return 0;
    uint16_t layer = uint16_t(CurrentLayer(window));
    double x = window->CursorPoint.x, y = window->CursorPoint.y;
    double tolerance = window->Zoom > 0 ? 1.0 / window->Zoom : 0.0;
    SetOrthoMode(window, kOrthoOff);
    int undoCounter = 0;
    switch (command) {
    case CMD_NET_SCAN:   // the net under the cursor
        if (source >= 2) SetFunctionMessage(window, command, "Net: Scan");
        ScanSignalNet(window, layer, x, y, tolerance);
        return 1;
    case CMD_NET_SCAN_NEXT:
    case CMD_NET_SCAN_PREVIOUS:
        if (source >= 2) SetFunctionMessage(window, command, command == CMD_NET_SCAN_NEXT ? "Net: Scan +" : "Net: Scan -");
        StepNetScan(window, command == CMD_NET_SCAN_NEXT ? 1 : -1, tolerance);
        return 1;
    case CMD_NET_RATNEST:   // every signal again
    case CMD_NET_RATNEST_SIGNALS:
        RemoveRatLines(window, nullptr, &undoCounter);
        BuildRatNest(window, command == CMD_NET_RATNEST ? kRatNestAllSignals : kRatNestNoSupplySignals, &undoCounter);
        return 1;
    case CMD_NET_UNRATNEST:
        RemoveRatLines(window, nullptr, &undoCounter);
        return 1;
    case CMD_NET_RAT_LINE: {   // the rat lines of the net under the cursor, off or on
        Cell* item = PickNetItem(window);
        Cell* signal = item ? ItemSignal(item) : nullptr;
        if (!signal) {
            ErrorBeep();
            return 1;
        }
        if (RemoveRatLines(window, signal, &undoCounter) == 0) BuildRatNest(window, signal, &undoCounter);
        return 1;
    }
    case CMD_NET_HIGHLIGHT: {   // the net under the cursor, or one chosen by name
        if (source >= 2) SetFunctionMessage(window, command, "Net: Highlight");
        Cell* item = PickNetItem(window);
        if (item && ItemSignal(item)) {
            SelectSignalByName(window, RecordText(ItemSignal(item)).c_str());
        } else if (item) {
            BeginScreenOutput(window->View);
            bool shown = EraseCrossHair(window);
            item->tag = uint8_t((item->tag & ~kItemMarkHighlight) | kItemMarkHighlighted);
            RedrawItem(window, item);
            if (shown) DrawCrossHair(window);
            EndScreenOutput();
        } else {
            SuspendCursor(window, 1);
            OpenCommandDialog(window, "SelectSignal", CMD_SETUP_SELECT_SIGNAL);
            SuspendCursor(window, 0);
        }
        return 1;
    }
    case CMD_NET_SCAN_LOG:   // every net, on the window's worker
        ReleaseCursorCapture(window);   // ends tracking, erasing a drawn cross-hair
        StartNetScanLog(window);
        return 1;
    case CMD_NET_CLEAR_HIGHLIGHT:
        ClearNetHighlights(window);
        return 1;
    case CMD_NET_AUTO_ROUTE: {   // the passes the AutoRoute dialog confirms, on the window's worker
        SuspendCursor(window, 1);
        intptr_t answer = OpenCommandDialog(window, "AutoRoute", CMD_NET_AUTO_ROUTE);
        SuspendCursor(window, 0);
        if (answer <= 0) return 1;   // escaped, or no dialog in this build
        ReleaseCursorCapture(window);   // ends tracking, erasing a drawn cross-hair
        StartAutoroute(window, int(answer));
        return 1;
    }
    case CMD_NET_NETLIST_OUT:
        WriteNetlist(window);
        return 1;
    case CMD_NET_NETLIST_IN:
        ReadNetlist(window);
        return 1;
    case CMD_NET_IMAGE:   // the picture of the highlighted net
        ShowNetImage(window);   // beeps itself when there is nothing to show
        return 1;
    case CMD_NET_NAME:   // the highlighted items get the name typed
        NameNet(window);   // beeps itself when nothing is highlighted
        return 1;
    default:   // a code the Net menu does not list
        ErrorBeep();
        return 0;
    }
}
