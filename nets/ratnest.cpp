// The rat-nest. One walk gathers the component pads by signal in the order
// the signals are first met, which is the order in which repeated walks for
// "the next signal not done" would take them. Joining is Prim's method with
// each unjoined pad remembering its nearest joined one; ties go to the pad
// first in the list, and for it to the joined pad first in the list, as a
// search over all pairs in list order that keeps only strictly closer pairs
// would choose.
#include "nets/ratnest.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/editwindow.h"
#include "core/extents.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/textmatch.h"
#include "core/undo.h"
#include "graphic/crosshair.h"
#include "nets/netscan.h"
#include "core/docevents.h"
#include "render/backbuffer.h"
#include "render/screenhold.h"
#include "render/itemdraw.h"

namespace {

// A candidate pad with its centre decoded once, so that the distance loops need not go back to the
// cells.
struct RatPad {
    Cell* item;
    double x, y;
    double half;      // half the smaller size
    uint16_t layer;
};

double Squared(double v) { return v * v; }

// The end points of the unmarked top-level tracks, bucketed for the "a
// track ends on the pad" test.
struct TrackEnds {
    // Edge length of a bucket. It must be set before the first Add: the keys depend on it, and
    // Near would look in the wrong buckets after a change.
    double size = 1.0;
    std::unordered_map<uint64_t, std::vector<std::pair<double, double>>> buckets;
    // Two cells may get the same key. That does no harm, because Near compares the real
    // coordinates of the ends it finds.
    static uint64_t Key(int64_t c, int64_t r) { return uint64_t(c) * 0x9E3779B97F4A7C15ull ^ uint64_t(r); }
    void Add(double x, double y) {
        // Converting an infinite or NaN value to an integer is undefined, so such ends are left
        // out.
        if (std::isfinite(x) && std::isfinite(y))
            buckets[Key(int64_t(std::floor(x / size)), int64_t(std::floor(y / size)))].push_back({x, y});
    }
    // 1 when an end lies closer than h to (x, y) in x and in y.
    bool Near(double x, double y, double h) const {
        // The cells that the square of half-width h around the point touches. With size 0.06, x
        // 0.10 and h 0.03 the columns run from floor(1.17) = 1 to floor(2.17) = 2.
        int64_t c1 = int64_t(std::floor((x - h) / size)), c2 = int64_t(std::floor((x + h) / size));
        int64_t r1 = int64_t(std::floor((y - h) / size)), r2 = int64_t(std::floor((y + h) / size));
        if ((c2 - c1 + 1) * (r2 - r1 + 1) > 4096) {   // a huge pad: look at every end
            for (const auto& [key, ends] : buckets)
                for (const auto& e : ends)
                    if (std::fabs(e.first - x) < h && std::fabs(e.second - y) < h) return true;
            return false;
        }
        for (int64_t r = r1; r <= r2; r++)
            for (int64_t c = c1; c <= c2; c++) {
                auto it = buckets.find(Key(c, r));
                if (it == buckets.end()) continue;
                // The comparison is strict: an end exactly h away does not count, and with h 0
                // none does.
                for (const auto& e : it->second)
                    if (std::fabs(e.first - x) < h && std::fabs(e.second - y) < h) return true;
            }
        return false;
    }
};

// The mark shows progress on the screen; the joining itself goes by its own joined flags.
// BuildRatNest takes the marks off again at the end.
void MarkJoined(EditingWindow* window, bool current, Cell* pad) {
    pad->tag = uint8_t((pad->tag & ~kItemMarkHighlight) | kItemMarkHighlighted);
    if (current) RedrawItem(window, pad);
}

// Joins the pads of one signal; answers the number of joins.
int JoinSignalPads(EditingWindow* window, Cell* dataFile, bool current, Cell* signal, std::vector<RatPad>& pads,
                   const TrackEnds& ends, Cell* widthCell, int* undoCounter) {
    // With s pads joined from the start there are n - s joins, or n - 1 when s is 0, because the
    // first join then takes in two pads. Five pads of which two lie on track ends need 3 joins;
    // with none on a track they need 4.
    size_t n = pads.size();
    if (n == 1) {
        MarkJoined(window, current, pads[0].item);
        return 0;
    }
    char name[256];
    CopyRecordText(name, sizeof name, signal);
    Cell* layer = FindLayerByExactName(dataFile, name);
    uint16_t layerNumber = layer ? layer->value : 0;
    int layerType = layer && layer->link && layer->link->tag == kLayerCodeScreen ? layer->link->subType & 7 : 0;

    std::vector<char> joined(n, 0);
    size_t joinedCount = 0;
    for (size_t i = 0; i < n; i++) {
        const RatPad& p = pads[i];
        bool onLayer = layer && p.layer != 0 && !(p.item->subType & kPadSurface) && p.layer == layerNumber &&
                       (layerType == kLayerCopper || layerType == kLayerPlane);
        // The pads that pass are taken as one tree from the start, whichever track or layer they
        // touch, so no rat line is drawn between them.
        if (onLayer || ends.Near(p.x, p.y, p.half)) {
            joined[i] = 1;
            joinedCount++;
            MarkJoined(window, current, p.item);
        }
    }
    // Squared distances sort the same way as distances, and they are only compared here, so no
    // root is taken.
    auto distance2 = [&](size_t i, size_t j) { return Squared(pads[i].x - pads[j].x) + Squared(pads[i].y - pads[j].y); };
    const double kNone = std::numeric_limits<double>::max();
    // For an unjoined pad i, best[i] is the squared distance to its nearest joined pad and
    // bestJoined[i] that pad's index. Entries of joined pads go stale, which is harmless as the
    // loops that read them skip joined pads.
    std::vector<double> best(n, kNone);
    std::vector<size_t> bestJoined(n, 0);
    auto offer = [&](size_t k) {   // pad k has just joined
        for (size_t i = 0; i < n; i++) {
            if (joined[i]) continue;
            double d = distance2(i, k);
            // On a tie the lower index wins, whatever the order of the offers. If pad 4 joined
            // first and pad 1 later, both at squared distance 25 from pad 2, the second offer
            // changes bestJoined[2] from 4 to 1.
            if (d < best[i] || (d == best[i] && k < bestJoined[i])) {
                best[i] = d;
                bestJoined[i] = k;
            }
        }
    };
    for (size_t k = 0; k < n; k++)
        if (joined[k]) offer(k);
    int joins = 0;
    while (joinedCount < n) {
        size_t from = 0, to = 0;
        double d = kNone;
        bool first = joinedCount == 0;
        if (first) {   // no pad joined yet: the closest pair of all
            // A pair comes up as (i, j) and as (j, i), and the strict test keeps the one met
            // first, so from is the lower index. This search over all pairs runs at most once per
            // signal.
            for (size_t i = 0; i < n; i++)
                for (size_t j = 0; j < n; j++)
                    if (i != j && distance2(i, j) < d) {
                        d = distance2(i, j);
                        from = i;
                        to = j;
                    }
        } else {
            for (size_t i = 0; i < n; i++)
                if (!joined[i] && best[i] < d) {
                    d = best[i];
                    from = i;
                    to = bestJoined[i];
                }
        }
        // Pads with the same centre are joined without a line, as it would have no length. They
        // still count in joins, so the answer can be higher than the number of lines drawn.
        if (d != 0.0) AddRatLine(window, dataFile, pads[from].item, pads[to].item, signal, widthCell, true, undoCounter);
        joined[from] = 1;
        joinedCount++;
        MarkJoined(window, current, pads[from].item);
        offer(from);
        // The first join brings in two pads, but the offer above covered one of them. The table is
        // filled anew from both, so that the next round sees the nearer of the two for the pads
        // still unjoined.
        if (first) {
            joined[to] = 1;
            joinedCount++;
            MarkJoined(window, current, pads[to].item);
            for (size_t i = 0; i < n; i++) best[i] = kNone;
            for (size_t k = 0; k < n; k++)
                if (joined[k]) offer(k);
        }
        joins++;
    }
    return joins;
}

}  // namespace

int IsSupplySignalName(const char* name) {
    static const char* const kNames[] = {"gnd", "pwr", "vcc", "vdd", "vss"};
    static const char* const kPatterns[] = {"+?v", "-?v", "+??v", "-??v", "+?.?v", "-?.?v"};
    for (const char* n : kNames)
        if (EqualNoCase(name, n)) return 1;
    for (const char* p : kPatterns)
        if (WildcardMatch(name, p) == 0) return 1;
    return 0;
}

Cell* DefaultHeaderValue(Cell* dataFile, uint16_t key, uint32_t tagWord, uint8_t subType, double value,
                         int* undoCounter) {
    Cell* record = FindHeaderRecord(dataFile, key);
    Cell* cell = FindSubCell(record, uint8_t(tagWord));
    // True when the sub-cell has to be made or its 0 replaced. A stored 0 with a default of 0.011
    // counts as a change; a stored 0.02 does not, and is answered as it stands.
    bool changes = !cell || (value != 0.0 && CellDouble(cell) == 0.0);
    // An existing record is journalled before the call below can add to it, since Undo needs the
    // old sub-cells. A record that does not exist yet can only be journalled after it was made.
    if (changes && record && undoCounter) JournalModified(dataFile, record, UndoJoinAt((*undoCounter)++));
    cell = GetHeaderSubCell(dataFile, key, tagWord);
    if (!cell) return nullptr;
    if (!record && undoCounter) JournalAdded(dataFile, FindHeaderRecord(dataFile, key), UndoJoinAt((*undoCounter)++));
    if (value != 0.0 && CellDouble(cell) == 0.0) {
        cell->subType = subType;
        SetCellDouble(cell, value);
    }
    return cell;
}

Cell* RatLineWidthCell(Cell* dataFile, int* undoCounter) {
    // Three decimals, inches.
    return DefaultHeaderValue(dataFile, kHeaderKeyNetScan, MakeItemTagWord(kNetScanRatLine, 3, 0), 3,
                              kDefaultRatLineWidth, undoCounter);
}

Cell* AddRatLine(EditingWindow* window, Cell* dataFile, Cell* from, Cell* to, Cell* signal, Cell* widthCell,
                 bool costAndColour, int* undoCounter) {
    Cell* line = ListAppendTagged(dataFile, MakeItemTagWord(kItemLine, 0, kRatnestLayer));
    if (!line) return nullptr;
    // The end of the sub-cell chain, to which the next value is appended. It turns null when an
    // append fails; the later steps are then skipped, and one test near the end deals with the
    // failure.
    Cell* last = line;
    auto copy = [&](uint8_t code, const Cell* cell) {
        // A missing source cell is written as 0.0 with sub-type 0, so the line gets its sub-cell
        // all the same.
        if (last) last = ChainAppendValue(last, code, cell ? cell->subType : 0, cell ? cell->a : WordOf(0.0),
                                          cell ? cell->b : WordOf(0.0));
    };
    if (costAndColour) {
        PadData a, b;
        DecodePad(&a, from);
        DecodePad(&b, to);
        // The first pad's layer goes into the low 16 bits and the second's into the next 16:
        // layers 1 and 16 give 1 + 16 * 65536 = 1048577. Widening to uint32_t first keeps the
        // shift from overflowing an int for high layer numbers.
        CellWord layers = WordOfInt(int64_t(uint32_t(from->value) | uint32_t(to->value) << 16));
        CellWord cost = WordOfInt(0);
        // The distance fills one float of the word; the rest stays 0 from WordOfInt(0).
        cost.f[0] = float(std::hypot(a.centerX - b.centerX, a.centerY - b.centerY));
        last = ChainAppendValue(last, kLineCost, 0, layers, cost);
    }
    copy(kLineWidth, widthCell);
    if (costAndColour && last) {
        char name[256];
        CopyRecordText(name, sizeof name, signal);
        Cell* layer = FindLayerByExactName(dataFile, name);
        Cell* type = layer ? layer->link : nullptr;
        // Only a layer that is neither copper nor plane lends its colour, and only when that is
        // not negative. Otherwise the line gets no colour sub-cell.
        if (type && type->tag == kLayerCodeScreen && type->a.i >= 0 && (type->subType & 7) != kLayerCopper &&
            (type->subType & 7) != kLayerPlane)
            last = ChainAppendValue(last, kLineColor, 0, WordOfInt(type->a.i), WordOfInt(-1));
    }
    // The centres are copied as whole cell words, without decoding or rounding. NetScanLog depends
    // on this when it finds a pad by comparing its centre with the line's first end.
    copy(kLineX1, FindSubCell(from, kPadCenterX));
    copy(kLineY1, FindSubCell(from, kPadCenterY));
    copy(kLineX2, FindSubCell(to, kPadCenterX));
    copy(kLineY2, FindSubCell(to, kPadCenterY));
    if (last) last = ChainAppendValue(last, kLineSignal, 0, WordOfInt(0), WordOfPtr(signal));
    if (!last) {
        // The half-built line is already in the document, so it is released here, before a journal
        // record could refer to it.
        ReleaseCellTree(line);
        return nullptr;
    }
    if (undoCounter) JournalAdded(dataFile, line, UndoJoinAt((*undoCounter)++));
    if (window && window->ActiveDataFile == dataFile) RedrawItem(window, line);
    return line;
}

int BuildRatNest(EditingWindow* window, Cell* which, int* undoCounter) {
    if (!window || !window->ActiveDataFile) return 0;
    Cell* dataFile = window->ActiveDataFile;
    // The autorouter builds in a document its window may be drawing: the
    // whole build holds it (the output below opens inside the hold).
    ScreenHold hold;
    Cell* widthCell = RatLineWidthCell(dataFile, undoCounter);
    // Asked before GetLayerByName, which makes the layer when it is missing. Journalling a layer
    // that was there before as added would let Undo remove it.
    bool hadLayer = FindLayer(dataFile, kRatnestLayer) != nullptr;
    Cell* layer = GetLayerByName(dataFile, kRatnestLayerType, kRatnestScreenColour, kRatnestPrintColour, "Ratnest");
    if (layer && !hadLayer && undoCounter) JournalAdded(dataFile, layer, UndoJoinAt((*undoCounter)++));
    BeginScreenOutput(window->View);
    bool shown = EraseCrossHair(window);
    // Highlights go; a carried item keeps its grab mark.
    WalkDocumentItems(dataFile, [&](Cell* item, Cell*) {
        if (!(item->tag & kItemMarkHighlight)) return;
        item->tag &= uint8_t(~kItemMarkHighlight);
        RedrawItem(window, item);
    });

    // The candidates: component pads with a signal, grouped by signal in the
    // order the signals are first met.
    std::vector<Cell*> signals;
    // The map has no useful order, so signals keeps the order of first meeting, which fixes the
    // order in which the rat lines are made.
    std::unordered_map<Cell*, std::vector<RatPad>> padsOf;
    std::vector<std::pair<double, double>> trackEnds;
    double sizeSum = 0;
    int sizeCount = 0;
    WalkDocumentItems(dataFile, [&](Cell* item, Cell* component) {
        uint8_t kind = ItemKind(item);
        // Items outside a component can only supply track ends, and items inside one only pads. A
        // pad that stands alone in the document is therefore never joined.
        if (!component) {
            if (kind == kItemLine && item->value != kRatnestLayer && !(item->tag & kItemMarkHighlight)) {
                LineData line;
                DecodeLine(&line, item);
                if (!line.firstVertex) {
                    trackEnds.push_back({line.x1, line.y1});
                    trackEnds.push_back({line.x2, line.y2});
                }
            }
            return;
        }
        if (kind != kItemPad) return;
        Cell* signal = ItemSignal(item);
        if (!signal) return;
        // The two special choices are compared as plain pointer values and never followed. Supply
        // nets still pass here and are sorted out by name in the loop over the signals.
        if (which != kRatNestAllSignals && which != kRatNestNoSupplySignals && signal != which) return;
        PadData pad;
        DecodePad(&pad, item);
        auto [it, isNew] = padsOf.try_emplace(signal);
        if (isNew) signals.push_back(signal);
        // Half the smaller size keeps the track-end test inside the pad's narrow side. A pad of
        // 0.06 by 0.10 gets 0.03, so an end 0.04 from the centre along the long side does not
        // count.
        it->second.push_back({item, pad.centerX, pad.centerY, std::min(pad.sizeX, pad.sizeY) / 2.0, item->value});
        sizeSum += std::max(pad.sizeX, pad.sizeY);
        sizeCount++;
    });
    TrackEnds ends;   // in buckets of about a pad's size
    // The bucket size is the mean of the pads' larger sizes: 0.06 and 0.10 give 0.08. It is known
    // only after the walk, which is why the ends were held in a list. The lower limit prevents a
    // division by zero when the pads have no size.
    if (sizeCount) ends.size = std::max(sizeSum / sizeCount, 1e-6);
    for (const auto& e : trackEnds) ends.Add(e.first, e.second);

    const bool current = true;   // the window's own document
    int joins = 0;
    for (Cell* signal : signals) {
        // Asked between signals, so the pads of a signal are either joined completely or not
        // begun. The steps after the loop run in both cases, which clears the marks and closes the
        // screen output.
        if (RatNestStopped(window)) break;
        std::vector<RatPad>& pads = padsOf[signal];
        char name[256];
        CopyRecordText(name, sizeof name, signal);
        // Supply pads are marked like joined ones, but get no lines and add nothing to the count.
        if (which == kRatNestNoSupplySignals && IsSupplySignalName(name)) {
            for (RatPad& p : pads) MarkJoined(window, current, p.item);
            continue;
        }
        joins += JoinSignalPads(window, dataFile, current, signal, pads, ends, widthCell, undoCounter);
    }
    WalkDocumentItems(dataFile, [&](Cell* item, Cell*) {
        if (!(item->tag & kItemMarkHighlight)) return;
        item->tag &= uint8_t(~kItemMarkHighlight);
        RedrawItem(window, item);
    });
    if (shown) DrawCrossHair(window);
    EndScreenOutput();
    return joins;
}

int RemoveRatLines(EditingWindow* window, Cell* signal, int* undoCounter) {
    if (!window || !window->ActiveDataFile) return 0;
    Cell* dataFile = window->ActiveDataFile;
    Extents area = EmptyExtents();
    int removed = 0;
    for (Cell* m = NextMember(dataFile); m != dataFile; m = NextMember(m)) {
        uint8_t kind = ItemKind(m);
        if (m->tag == kTagHeaderRecord || (kind != kItemLine && kind != kItemArc) || m->value != kRatnestLayer) continue;
        if (signal && ItemSignal(m) != signal) continue;
        // The extents are taken while the item still exists; the area then covers all removed
        // lines, for one screen update after the loop.
        GrowExtents(&area, m);
        // The walk steps back to this member after the removal, because m can no longer lead on.
        // With members A, B, C and B removed, it resumes at A and goes on to C; when the first
        // member goes, this is the document head itself.
        Cell* before = PrevMember(m);
        ScreenHold hold;
        if (undoCounter) JournalDeleted(dataFile, m, UndoJoinAt((*undoCounter)++));
        else ReleaseCellTree(m);   // unlinks it too
        removed++;
        m = before;
    }
    if (removed) DocumentAreaChanged(window, dataFile, &area);
    return removed;
}
