// The net scan log. Each signal is scanned from its first pad; every piece
// the net falls into is joined by a rat line and scanned on from; clearance
// violations of a PCB are logged by the checks themselves.
#include "nets/netscanlog.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "graphic/crosshair.h"
#include "nets/clearance.h"
#include "nets/highlight.h"
#include "nets/netscan.h"
#include "nets/ratnest.h"
#include "render/backbuffer.h"
#include "render/itemdraw.h"
#include "render/screenhold.h"

namespace {

// Messages start 48 characters in, under WARNING/ERROR MESSAGE: the two headings before it take 24
// characters each. A change here must go with the heading line.
constexpr int kTargetColumn = 48;

std::string Name(Cell* record) {
    char name[256] = "";
    if (record) CopyRecordText(name, sizeof name, record);
    return name;
}

std::string PinLabel(EditingWindow* window, Cell* pad) {
    char text[256];
    OutCursor out = OutCursorOf(text, sizeof text);
    FormatPinLabel(window, out, pad);
    return text;
}

std::string Real3(double v) {
    char text[64];
    FormatReal(text, sizeof text, v, 3);
    return text;
}

// The pad (reached) whose centre is the rat line's first end, or null.
Cell* PadAt(Cell* dataFile, double x, double y) {
    // The rat line's ends are copies of the pads' centre sub-cells (AddRatLine), so comparing
    // doubles exactly works here. Where pads share a centre, the first in document order is
    // answered.
    Cell* found = nullptr;
    WalkDocumentItems(dataFile, [&](Cell* item, Cell*) {
        if (found || ItemKind(item) != kItemPad) return;
        Cell* cx = FindSubCell(item, kPadCenterX);
        Cell* cy = FindSubCell(item, kPadCenterY);
        if (cx && cy && CellDouble(cx) == x && CellDouble(cy) == y) found = item;
    });
    return found;
}

}  // namespace

int NetScanLog(EditingWindow* window, std::vector<std::string>* lines) {
    if (!window || !window->ActiveDataFile) return 0;
    Cell* dataFile = window->ActiveDataFile;
    auto state = std::make_unique<NetScanState>();
    if (!FillNetScanState(state.get(), window, dataFile, 1)) return 0;
    auto log = [&](const std::string& line) {
        if (lines) lines->push_back(line);
        else NetScanLogLine(window, line.c_str());
    };
    // Takes back the last line whatever it is, so nothing may be logged between the line to be
    // withdrawn and this call.
    auto unlog = [&]() {
        if (lines) lines->pop_back();
        else NetScanLogRemoveLine(window);
    };
    log(std::string(80, '-'));
    log("SOURCE SIGNAL           TARGET SIGNAL           WARNING/ERROR MESSAGE");
    log(std::string(80, '-'));
    log("");
    ClearItemHighlights(window, dataFile);
    RemoveRatLines(window, nullptr, &state->undoCounter);
    int errors = 0, nets = 0;
    std::vector<Cell*> signals;
    // Listed before the first scan, because the run appends rat lines to the same member list. The
    // walk ends at the first member that is no header record, so it relies on those standing
    // together at the front.
    for (Cell* m = NextMember(dataFile); m != dataFile && m->tag == kTagHeaderRecord; m = NextMember(m))
        if (CellKey(m) == 0x700E) signals.push_back(m);
    std::unordered_map<Cell*, Cell*> firstPad;   // of each signal, in document order
    WalkDocumentItems(dataFile, [&](Cell* item, Cell*) {
        // try_emplace keeps the first pad met and ignores later ones. A signal without a pad gets
        // no entry, and is then neither scanned nor counted as a net.
        if (ItemKind(item) == kItemPad && ItemSignal(item)) firstPad.try_emplace(ItemSignal(item), item);
    });
    // The items the scans of one signal marked; their marks go before the next.
    std::vector<Cell*> marked;
    // Runs between signals and not between the pieces of one net, whose marks must stay to tell
    // what was already reached. An item listed twice is redrawn once, since its marks are gone the
    // second time.
    auto clearMarked = [&]() {
        bool current = dataFile == window->ActiveDataFile;
        ScreenHold hold;
        if (current) BeginScreenOutput(window->View);
        bool shown = current && EraseCrossHair(window);
        for (Cell* item : marked) {
            if (!(item->tag & kItemMarkMask)) continue;
            item->tag &= kItemKindMask;
            if (current) RedrawItem(window, item);
        }
        if (shown) DrawCrossHair(window);
        if (current) EndScreenOutput();
        marked.clear();
    };
    for (Cell* signal : signals) {
        if (NetScanLogStopped(window)) return -1;
        auto first = firstPad.find(signal);
        if (first == firstPad.end()) continue;
        Cell* seed = first->second;
        nets++;
        clearMarked();
        std::string name = Name(signal);
        // One round scans one connected piece; the next seed is a pad of the net not reached so
        // far. A net in three pieces takes three rounds and logs two discontinuities, which count
        // as two errors.
        while (seed) {
            if (NetScanLogStopped(window)) return -1;
            log(name);   // shows which net is being scanned
            int result = RunNetScan(state.get(), seed, 0, 0, 0, 0);
            unlog();
            marked.insert(marked.end(), state->queue.begin(), state->queue.end());
            // An unfinished scan ends the whole run, not just this net: the -1 makes the outer
            // loop break too, after which the marks are cleared and the termination lines written.
            if (result < 1) {
                errors = -1;
                break;
            }
            seed = nullptr;
            // A crosslink gives up this net before any signal is assigned, as the reached copper
            // belongs to two nets. It counts as one error, and the run goes on with the next
            // signal.
            if (state->crosslinkedPad) {
                errors++;
                std::string line = name;
                PadToColumn(&line, 24);
                line += Name(ItemSignal(state->crosslinkedPad));
                PadToColumn(&line, kTargetColumn);
                log(line + "Crosslinked signals -- DRC aborted");
                break;
            }
            // The state holds just the last such pad, so it serves as a flag and the walk reports
            // them all. This has to come before the signals are assigned below, which would hide
            // these pads; for the same reason those of earlier pieces are not reported again.
            if (state->unknownPinPad) {
                WalkDocumentItems(dataFile, [&](Cell* item, Cell*) {
                    if (ItemKind(item) != kItemPad || (item->tag & kItemMarkHighlight) != kItemMarkHighlighted) return;
                    uint8_t shape = item->subType & kPadShapeMask;
                    if (ItemSignal(item) || (shape != 1 && shape != kPadShapeRectangle)) return;
                    errors++;
                    std::string line = name;
                    PadToColumn(&line, kTargetColumn);
                    log(line + "Linked to unsignaled " + PinLabel(window, item));
                });
            }
            if (!state->currentSignal) state->currentSignal = signal;
            Cell* last;
            Cell* missing;
            {
                ScreenHold hold;   // signals and a rat line join a document the view may be drawing
                for (Cell* item : state->queue)
                    AssignSignalToItem(dataFile, item, state->currentSignal, &state->undoCounter);
                bool current = dataFile == window->ActiveDataFile;
                if (current) BeginScreenOutput(window->View);
                bool shown = current && EraseCrossHair(window);
                // The member before the head of the ring is the last one. Noted before the search,
                // it shows afterwards whether a rat line was appended.
                last = PrevMember(dataFile);
                missing = FindUnscannedNetItem(state.get());
                if (shown) DrawCrossHair(window);
                if (current) EndScreenOutput();
            }
            // With no pad left over the net's marks are complete, so clearances are checked once
            // for the net and not once per piece.
            if (!missing) {
                if (!state->schematic) {
                    std::vector<std::string> found;
                    errors += CheckNetClearances(state.get(), kClearanceLog, &found);
                    for (const std::string& l : found) log(l);
                }
                break;
            }
            errors++;
            std::string line = name;
            PadToColumn(&line, kTargetColumn);
            line += "Discontinuity from ";
            Cell* rat = PrevMember(dataFile);
            if (rat != last) {   // a rat line was added: its first end is the reached side
                double x = CellDouble(FindSubCell(rat, kLineX1)), y = CellDouble(FindSubCell(rat, kLineY1));
                Cell* pad = PadAt(dataFile, x, y);
                line += pad ? PinLabel(window, pad) : "(" + Real3(x) + "," + Real3(y) + ")";
            } else {   // the pad lies right on a reached one
                PadData d;
                DecodePad(&d, missing);
                line += "(" + Real3(d.centerX) + "," + Real3(d.centerY) + ")";
            }
            log(line + " to " + PinLabel(window, missing));
            seed = missing;
        }
        if (errors < 0) break;
    }
    clearMarked();
    if (errors < 0) {
        log("");
        log("Net scan terminated by operator intervention");
    } else {
        const char* unit = window->UnitsTable[0].name;
        log("");
        log("Minimum NetScan Clearance Parameters");
        log("Line to Line: " + Real3(state->lineToLine) + unit);
        log("Line to Pad: " + Real3(state->lineToPad) + unit);
        log("Pad to Pad:  " + Real3(state->padToPad) + unit);
        log("");
        // One net without errors reads "1 net scanned, no errors detected."; two nets with one
        // error read "2 nets scanned, 1 error detected."
        log(std::to_string(nets) + " net" + (nets == 1 ? "" : "s") + " scanned, " +
            (errors == 0 ? std::string("no") : std::to_string(errors)) + " error" + (errors == 1 ? "" : "s") +
            " detected.");
    }
    log("");
    log("");
    return errors;
}
