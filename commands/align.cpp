// The alignment clean-ups of the Edit menu.
#include "commands/align.h"

#include <bitset>
#include <cmath>
#include <memory>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/items.h"
#include "core/sound.h"
#include "core/tables.h"
#include "core/undo.h"
#include "graphic/hittest.h"

namespace {

constexpr int kNestingLimit = 64;   // Components inside Components

// The records one command has journalled; a record that cannot be made
// takes back the ones before it.
struct Journal {
    EditingWindow* window;
    Cell* head;
    int count = 0;
    bool failed = false;

    // Both kinds of record hand the count made so far to UndoJoinAt, which ties a command's
    // records into one step. They must come before the change, so that the step holds the old
    // coordinates.
    bool Modified(Cell* item) { return Record(JournalModified(head, item, UndoJoinAt(count))); }
    bool Deleted(Cell* item) { return Record(JournalDeleted(head, item, UndoJoinAt(count))); }
    bool Record(int made) {
        if (made) count++;
        else failed = true;
        return made;
    }
    // The command's answer: `done`, or 0 after taking everything back.
    int Finish(int done) {
        if (!failed) return done;
        // Without a record, an undo would reach into the user's previous step. The redo stack is
        // purged last, so that a redo cannot bring the half-done command back.
        if (count) {
            UndoStep(window, 0);
            PurgeRedoStack(head, 0);
        }
        ErrorBeep();
        return 0;
    }
};

// A coordinate moved by d; a missing cell (the shared zero) stays.
void Shift(Cell* cell, double d) {
    // The shared zero stands in for cells that other items lack too, so writing to it would move
    // them all.
    if (IsZeroCell(cell) || d == 0) return;
    // The value is read before the type and words change. A ratio cell becomes a plain value with
    // 6 decimals in the same unit.
    double v = GetCellValue(cell) + d;
    if (IsRatioCell(cell)) cell->subType = ValueSubType(6, ValueUnit(cell));
    cell->b.u = 0;
    SetCellDouble(cell, v);
}
void Set(Cell* cell, double v) { Shift(cell, v - GetCellValue(cell)); }

// Every item of the ring, entering unmarked Components, in ring order.
template <class Visit>
void WalkItems(Cell* ring, Visit&& visit, int depth = 0) {
    // The next member is read after the visit, so a visitor may unlink other members but not m
    // itself.
    for (Cell* m = NextMember(ring); m != ring; m = NextMember(m)) {
        visit(m);
        // The document's ring has depth 0, so 64 levels of Components are entered; one lying
        // deeper is visited but not opened.
        if (m->tag == kItemComponent && m->link && depth < kNestingLimit) WalkItems(m->link, visit, depth + 1);
    }
}

// Only the ring's own members, so a Component nested in another is not visited.
template <class Visit>
void ForEachComponent(Cell* head, Visit&& visit) {
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (ItemKind(m) == kItemComponent && m->link) visit(m);
}

// Zero, negative, infinite and NaN steps are refused, because GridRemainder divides by the step.
bool GridUsable(double step) { return std::isfinite(step) && step > 0; }

bool SurfacePad(const Cell* pad) { return pad->subType & kPadSurface; }

// Moves one inner member of a component by (dx, dy); false when its journal
// record could not be made.
bool MoveMember(Journal& journal, Cell* component, Cell* m, double dx, double dy) {
    switch (ItemKind(m)) {
    case kItemHeaderRecord: {
        // The coordinates are found through the component, but the record is made on m, the header
        // record with subtype 0.
        if (m->subType != 0) return true;
        ComponentCells c;
        if (!IndexComponentCells(&c, component)) return true;
        if (!journal.Modified(m)) return false;
        for (Cell* x : {c.x, c.x1, c.x2}) Shift(x, dx);
        for (Cell* y : {c.y, c.y1, c.y2}) Shift(y, dy);
        return true;
    }
    case kItemLine: {
        LineCells c;
        if (!IndexLineCells(&c, m)) return true;
        if (!journal.Modified(m)) return false;
        Shift(c.x1, dx), Shift(c.y1, dy), Shift(c.x2, dx), Shift(c.y2, dy);
        // Each vertex is an X cell with its Y cell linked behind it. The outline has to travel
        // with the two ends, which are the corners of its bounds.
        for (Cell* v = FirstFillVertex(m); v; v = NextFillVertex(v)) Shift(v, dx), Shift(v->link, dy);
        return true;
    }
    case kItemArc: {
        ArcCells c;
        IndexArcCells(&c, m);
        if (!journal.Modified(m)) return false;
        Shift(c.centerX, dx), Shift(c.centerY, dy);
        return true;
    }
    case kItemSpiral: {
        SpiralCells c;
        int codes = IndexSpiralCells(&c, m);
        if (!journal.Modified(m)) return false;
        // IndexSpiralCells answers one bit for each code it found. A group moves only when all its
        // codes are there, so a spiral may have just its centre shifted.
        auto has = [codes](std::initializer_list<uint8_t> list) {
            for (uint8_t code : list)
                if (!(codes >> code & 1)) return false;
            return true;
        };
        if (has({kSpiralCenterX, kSpiralCenterY})) Shift(c.centerX, dx), Shift(c.centerY, dy);
        if (has({kSpiralX1, kSpiralY1, kSpiralX2, kSpiralY2}))
            Shift(c.x1, dx), Shift(c.y1, dy), Shift(c.x2, dx), Shift(c.y2, dy);
        return true;
    }
    case kItemPad: {
        PadCells c;
        IndexPadCells(&c, m);
        if (!journal.Modified(m)) return false;
        Shift(c.centerX, dx), Shift(c.centerY, dy);
        return true;
    }
    case kItemText: {
        TextCells c;
        IndexTextCells(&c, m);
        if (!journal.Modified(m)) return false;
        Shift(c.x, dx), Shift(c.y, dy);
        return true;
    }
    case kItemPixelArray: {
        PixelArrayCells c;
        IndexPixelArrayCells(&c, m);
        if (!journal.Modified(m)) return false;
        Shift(c.x, dx), Shift(c.y, dy);
        return true;
    }
    default: return true;   // kinds without a position, nested Components
    }
}

}  // namespace

double GridRemainder(double v, double zero, double step) {
    // Adding 0.5 before the floor picks the nearest grid line, so the result runs from minus half
    // a step up to, but not including, plus half a step. With zero 0 and step 5, 12 gives 12 - 2 *
    // 5 = 2, and 7.5 gives 7.5 - 2 * 5 = -2.5.
    double d = v - zero;
    return d - std::floor(d / step + 0.5) * step;
}

int AlignTracksToPads(EditingWindow* window) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return 0;
    auto copper = std::make_unique<std::bitset<65536>>();
    // The scan ends at the first item that is no header record. A layer enters the set when the
    // first cell of its chain is the screen code with 2 in the low two bits of its subtype.
    for (Cell* m = NextMember(head); m != head && ItemKind(m) == kItemHeaderRecord; m = NextMember(m)) {
        uint16_t key = uint16_t(m->subType << 8 | m->tag);
        if (key == kHeaderKeyLayer && m->link && m->link->tag == kLayerCodeScreen && (m->link->subType & 3) == 2)
            copper->set(m->value);
    }
    Journal journal{window, head};
    // Pads inside Components take part too, but the tracks tried against them are the document's
    // own members only.
    WalkItems(head, [&](Cell* pad) {
        if (journal.failed || ItemKind(pad) != kItemPad) return;
        const bool surface = SurfacePad(pad);
        if (surface && !copper->test(ItemLayer(pad))) return;
        // A surface pad takes tracks of its own layer only; a filter of 0 lets any other pad take
        // tracks on every layer in the set.
        const uint16_t filter = surface ? ItemLayer(pad) : 0;
        PadData p;
        DecodePad(&p, pad);
        // Half the longer side gives a square about the centre that turns distant ends away before
        // HitPad is called. A pad of 60 by 40 has a reach of 30, and an end exactly 30 away is
        // already outside.
        const double reach = (p.sizeX > p.sizeY ? p.sizeX : p.sizeY) / 2;
        auto on = [&](double x, double y) {
            return std::fabs(x - p.centerX) < reach && std::fabs(y - p.centerY) < reach &&
                   HitPad(pad, x, y, 0, nullptr);
        };
        for (Cell* m = NextMember(head); m != head && !journal.failed; m = NextMember(m)) {
            uint16_t layer = ItemLayer(m);
            if (ItemKind(m) != kItemLine || layer == 0) continue;
            if (filter ? layer != filter : !copper->test(layer)) continue;
            // A Fill's ends are the corners of its bounds: moving them would
            // leave its outline behind.
            if (FirstFillVertex(m)) continue;
            LineCells c;
            if (!IndexLineCells(&c, m)) continue;
            bool first = on(GetCellValue(c.x1), GetCellValue(c.y1));
            bool second = on(GetCellValue(c.x2), GetCellValue(c.y2));
            if (first && second) {
                // The deletion takes m out of the ring, so the loop goes on from the member before
                // it, fetched beforehand.
                Cell* previous = PrevMember(m);
                if (!journal.Deleted(m)) return;
                m = previous;
            } else if (first || second) {
                Cell* x = first ? c.x1 : c.x2;
                Cell* y = first ? c.y1 : c.y2;
                if (GetCellValue(x) == p.centerX && GetCellValue(y) == p.centerY) continue;
                if (!journal.Modified(m)) return;
                Set(x, p.centerX);
                Set(y, p.centerY);
            }
        }
    });
    // A track pulled at both ends by two pads counts twice, once for each pad.
    return journal.Finish(journal.count);
}

int GridAlignTexts(EditingWindow* window) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return 0;
    const double step = window->GridStep;
    if (!GridUsable(step)) return 0;
    Journal journal{window, head};
    // Texts inside Components are aligned as well, each by its own remainder, so one may shift
    // against the rest of its component.
    WalkItems(head, [&](Cell* m) {
        if (journal.failed || ItemKind(m) != kItemText) return;
        TextCells c;
        IndexTextCells(&c, m);
        double rx = GridRemainder(GetCellValue(c.x), window->ZeroPoint.x, step);
        double ry = GridRemainder(GetCellValue(c.y), window->ZeroPoint.y, step);
        if (rx == 0 && ry == 0) return;
        if (!journal.Modified(m)) return;
        Shift(c.x, -rx);
        Shift(c.y, -ry);
    });
    return journal.Finish(journal.count);
}

int GridAlignComponents(EditingWindow* window) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return 0;
    const double step = window->GridStep;
    if (!GridUsable(step)) return 1;
    Journal journal{window, head};
    ForEachComponent(head, [&](Cell* component) {
        ComponentCells c;
        if (journal.failed || !IndexComponentCells(&c, component)) return;
        // Both remainders are fixed before the loop, because the loop shifts these same cells when
        // it reaches the header record. One distance for all members keeps the layout.
        double rx = GridRemainder(GetCellValue(c.x), window->ZeroPoint.x, step);
        double ry = GridRemainder(GetCellValue(c.y), window->ZeroPoint.y, step);
        if (rx == 0 && ry == 0) return;
        Cell* inner = component->link;
        for (Cell* m = NextMember(inner); m != inner; m = NextMember(m))
            if (!MoveMember(journal, component, m, -rx, -ry)) return;
    });
    return journal.Finish(1);
}

int CenterSmtInsertionPoints(EditingWindow* window) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return 0;
    Journal journal{window, head};
    ForEachComponent(head, [&](Cell* component) {
        if (journal.failed) return;
        Cell* inner = component->link;
        bool any = false;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        for (Cell* m = NextMember(inner); m != inner; m = NextMember(m)) {
            if (ItemKind(m) != kItemPad || !SurfacePad(m)) continue;
            PadData p;
            DecodePad(&p, m);
            if (!p.pinRecord && p.pinNumber == 0) continue;
            // The first pad sets both corners; otherwise the starting zeros would pull the bounds
            // towards the origin.
            if (!any) x1 = x2 = p.centerX, y1 = y2 = p.centerY;
            x1 = std::fmin(x1, p.centerX), x2 = std::fmax(x2, p.centerX);
            y1 = std::fmin(y1, p.centerY), y2 = std::fmax(y2, p.centerY);
            any = true;
        }
        ComponentCells c;
        if (!any || !IndexComponentCells(&c, component)) return;
        // The middle of the bounds, not the average of the pads: pads at x 0, 0 and 10 give 5.
        const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
        if (GetCellValue(c.x) == cx && GetCellValue(c.y) == cy) return;
        // The first member of the inner ring is journalled for the insertion point, before Set
        // changes it. The pads stay where they are.
        if (!journal.Modified(NextMember(inner))) return;
        Set(c.x, cx);
        Set(c.y, cy);
    });
    return journal.Finish(1);
}
