// The item finders: scored pickers, the nearest item, exact finders,
// the nearest outline and the vertex grab.
#include "graphic/pick.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/tables.h"
#include "core/textscan.h"
#include "graphic/grablist.h"
#include "graphic/hittest.h"
#include "platform/threadend.h"
#include "render/repaint.h"

namespace {

// Which picker runs the common walk.
enum PickerKind { kPickLine, kPickFill, kPickArc, kPickCurve, kPickSpiral, kPickPad, kPickText, kPickPixelArray };

constexpr int kTopLevelScore = 4;
constexpr int kOnLayerScore = 8;
constexpr int kEnterComponentBelow = 12;   // a component is entered while the best score is below this
constexpr int kMaxComponentDepth = 64;     // nesting the exact finders follow

// The layer a pad counts on: its own for a surface pad, 0 for a through pad.
uint16_t PadLayer(const Cell* pad) { return (pad->subType & kPadSurface) ? pad->value : 0; }

bool IsPickedKind(int picker, const Cell* item) {
    uint8_t k = item->tag & 0xCF;
    switch (picker) {
    case kPickLine:
    case kPickFill: return k == kItemLine;
    case kPickArc: return k == kItemArc;
    case kPickCurve: return k == kItemLine || k == kItemArc || k == kItemSpiral;
    case kPickSpiral: return k == kItemSpiral;
    case kPickPad: return k == kItemPad;
    case kPickText: return k == kItemText;
    case kPickPixelArray: return (item->tag & 0x7F) == kItemPixelArray;   // carried ones count
    default: return false;
    }
}

// The layer filter inside a component.
bool InsideFilterPasses(int picker, const Cell* item, uint16_t layer) {
    switch (picker) {
    case kPickPad: return layer == 0 || PadLayer(item) == 0 || PadLayer(item) == layer;
    case kPickText:
    case kPickPixelArray: return true;
    default: return layer == 0 || item->value == layer;
    }
}

// A bulged line's arc for the curve picker; false for a line that is too
// straight to count as a curve.
bool CurveOfLine(Cell* item, ArcData* arc) {
    LineData line;
    DecodeLine(&line, item);
    if (line.firstVertex || line.bulge == 0.0) return false;
    double b = std::fabs(line.bulge);
    b -= std::floor(b);
    return b >= 0.01 && BulgeToArc(&line, arc);
}

double SpiralSpanMeasure(Cell* item) {
    SpiralData s;
    DecodeSpiral(&s, item);
    double span = s.angle2 - s.angle1;
    if (span <= 0.0) span += 1.0;
    return span * std::min(s.radius1, s.radius2);
}

double ArcMeasure(Cell* item) {
    ArcCells cells;
    IndexArcCells(&cells, item);
    double sweep = GetCellValue(cells.sweep);
    if (sweep <= 0.0) sweep += 1.0;
    else if (sweep > 1.0) sweep -= 1.0;
    return GetCellValue(cells.radius) * sweep;
}

// The hit code of a candidate for the picker; 0 for a miss.
int HitCandidate(int picker, Cell* item, double x, double y, double t) {
    switch (picker) {
    case kPickLine: return HitLine(item, x, y, t, nullptr);
    case kPickFill: return HitFill(item, x, y, t);
    case kPickArc: return HitArc(item, x, y, t, nullptr);
    case kPickCurve:
        switch (ItemKind(item)) {
        case kItemLine: {
            ArcData arc;
            return CurveOfLine(item, &arc) ? HitArcData(&arc, x, y, t, nullptr) : 0;
        }
        case kItemArc: return HitArc(item, x, y, t, nullptr);
        default: return HitSpiral(item, x, y, t, nullptr);
        }
    case kPickSpiral: return HitSpiral(item, x, y, t, nullptr);
    case kPickPad: return HitPad(item, x, y, t, nullptr);
    case kPickText: return HitText(item, x, y, t, nullptr);
    case kPickPixelArray: return HitPixelArray(item, x, y, t, nullptr);
    default: return 0;
    }
}

// The size by which ties are broken; smaller wins.
double CandidateMeasure(int picker, Cell* item) {
    switch (picker) {
    case kPickLine: return LineLength(item);
    case kPickFill: {
        LineCells cells;
        IndexLineCells(&cells, item);
        return PointDistance(CellDouble(cells.x1), CellDouble(cells.y1), CellDouble(cells.x2), CellDouble(cells.y2));
    }
    case kPickArc: return ArcMeasure(item);
    case kPickCurve:
        switch (ItemKind(item)) {
        case kItemLine: return LineLength(item);
        case kItemArc: return ArcMeasure(item);
        default: return SpiralSpanMeasure(item);
        }
    case kPickSpiral: return SpiralSpanMeasure(item);
    case kPickPad: {
        PadCells cells;
        IndexPadCells(&cells, item);
        return GetCellValue(cells.sizeX) * GetCellValue(cells.sizeY);
    }
    case kPickText: {
        TextCells cells;
        IndexTextCells(&cells, item);
        return std::fabs(GetCellValue(cells.length) * GetCellValue(cells.height));
    }
    case kPickPixelArray: {
        PixelArrayCells cells;
        IndexPixelArrayCells(&cells, item);
        double p = IsZeroCell(cells.resolution) ? 1.0 : GetCellValue(cells.resolution);
        int columns = int16_t(cells.currentImage->a.u32[0] & 0xFFFF);
        int rows = int16_t(cells.currentImage->a.u32[0] >> 16);
        return p * columns * rows;
    }
    default: return 0.0;
    }
}

// The hit boxes of one document's top-level items by their place counted
// from the last item, kept between picks so that the line and pad pickers
// can pass by the items far from the point without following their
// attribute cells. Valid while the document, its change serial and its item
// count are the ones it was filled with; each box also names its item, and
// a box whose item is not the one the walk finds at that place is not used.
// The walk always follows the live ring, so no kept pointer is followed.
struct PickBox {
    const Cell* item;   // compared only, never followed
    HitBox box;
    bool bounded;       // false: the item's own test always decides
};
struct PickBoxCache {
    const Cell* head = nullptr;
    uint32_t serial = 0;
    size_t count = 0;
    bool complete = false;
    std::vector<PickBox> boxes;
};
// One a thread (platform/threadend.h).
PickBoxCache& PickBoxes() { return ThreadScratch<PickBoxCache>(); }
constexpr size_t kPickAhead = 16;   // places ahead whose cells are fetched early

bool UsesPickBoxes(int picker) { return picker == kPickLine || picker == kPickPad; }

// The walk shared by the scored pickers: the document from its last item
// back, an unmarked component entered once (at top level, while nothing
// scores 12 or more), header records never candidates.
Cell* RunPicker(EditingWindow* window, int picker, uint16_t layer, double x, double y, double t, Cell** componentOut) {
    if (componentOut) *componentOut = nullptr;
    Cell* head = window->ActiveDataFile;
    if (!head) return nullptr;
    bool orOne = picker != kPickPad && picker != kPickText && picker != kPickPixelArray;
    int best = 0;
    double bestMeasure = 0.0;
    Cell* bestItem = nullptr;
    Cell* bestComponent = nullptr;
    Cell* component = nullptr;   // the component being walked, null at top level
    PickBoxCache& cache = PickBoxes();
    bool boxed = UsesPickBoxes(picker), filling = false;
    if (boxed && (cache.head != head || cache.serial != DocumentChangeSerial.load() || !cache.complete)) {
        filling = true;
        cache.head = head;
        cache.serial = DocumentChangeSerial.load();
        cache.complete = false;
        cache.boxes.clear();
    }
    size_t place = 0;   // top-level members passed
    Cell* m = PrevMember(head);
    while (true) {
        if (!component) {
            // The header records lead the document: the items end there.
            if (m == head || ItemKind(m) == kItemHeaderRecord) break;
            if (boxed) {
                if (filling) {
                    PickBox entry = {m, {}, false};
                    entry.bounded = ItemKind(m) != kItemComponent && ItemHitBox(m, &entry.box);
                    cache.boxes.push_back(entry);
                } else if (place < cache.boxes.size()) {
                    // Following the ring waits on one cell at a time; asking
                    // ahead for the cells the walk should meet soon lets the
                    // memory fetch many at once. A hint only: nothing is read
                    // through it, and a stale address costs nothing.
                    if (place + kPickAhead < cache.boxes.size()) __builtin_prefetch(cache.boxes[place + kPickAhead].item);
                    const PickBox& entry = cache.boxes[place];
                    if (entry.item == m && entry.bounded && HitBoxMisses(&entry.box, x, y, t)) {
                        place++;
                        m = PrevMember(m);
                        continue;
                    }
                }
                place++;
            }
            if (m->tag == kItemComponent && best < kEnterComponentBelow && m->link) {
                component = m;
                m = PrevMember(m->link);
                continue;
            }
        } else if (m == component->link) {
            m = PrevMember(component);
            component = nullptr;
            continue;
        }
        Cell* item = m;
        m = PrevMember(m);
        if (ItemKind(item) == kItemHeaderRecord || !IsPickedKind(picker, item)) continue;
        if (component && !InsideFilterPasses(picker, item, layer)) continue;
        int code = HitCandidate(picker, item, x, y, t);
        if (code == 0) continue;
        uint16_t itemLayer = picker == kPickPad ? PadLayer(item) : item->value;
        bool onLayer = itemLayer == layer;
        int score = (orOne ? code - 1 : 1) + (component ? 0 : kTopLevelScore) + (onLayer ? kOnLayerScore : 0);
        // A through pad counts on every layer: it is shown while its own layer is.
        uint16_t shownLayer = picker == kPickPad && itemLayer == 0 ? item->value : itemLayer;
        if (!onLayer && !LayerShown(head, shownLayer)) continue;
        int s = orOne ? score | 1 : score, b = orOne ? best | 1 : best;
        if (s < b) continue;
        double measure = CandidateMeasure(picker, item);
        if (s > b || measure < bestMeasure) {
            best = score;
            bestMeasure = measure;
            bestItem = item;
            bestComponent = component;
        }
    }
    if (filling) {
        cache.count = place;
        cache.complete = true;
    } else if (boxed && place != cache.count) {
        cache.complete = false;   // items came or went outside the journal: fill anew next time
    }
    if (componentOut) *componentOut = bestComponent;
    return bestItem;
}

// The n-th top-level PixelArray (1-based), or null.
Cell* NthPixelArray(Cell* head, int n) {
    if (n <= 0) return nullptr;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (ItemKind(m) == kItemPixelArray && --n == 0) return m;
    return nullptr;
}

Cell* FindLineIn(Cell* list, Cell* component, double x1, double y1, double x2, double y2, double t,
                 Cell** componentOut, int depth) {
    for (Cell* m = PrevMember(list); m != list; m = PrevMember(m)) {
        if (m->tag == kItemComponent && m->link && depth < kMaxComponentDepth) {
            if (Cell* found = FindLineIn(m->link, m, x1, y1, x2, y2, t, componentOut, depth + 1)) return found;
            continue;
        }
        if (ItemKind(m) != kItemLine) continue;
        LineData line;
        DecodeLine(&line, m);
        if (line.firstVertex) continue;
        auto near = [t](double a, double b) { return std::fabs(a - b) < t; };
        bool forward = near(line.x1, x1) && near(line.y1, y1) && near(line.x2, x2) && near(line.y2, y2);
        bool backward = near(line.x1, x2) && near(line.y1, y2) && near(line.x2, x1) && near(line.y2, y1);
        if (forward || backward) {
            if (componentOut) *componentOut = component;
            return m;
        }
    }
    return nullptr;
}

Cell* FindArcIn(Cell* list, Cell* component, double x, double y, double t, Cell** componentOut, int depth) {
    for (Cell* m = PrevMember(list); m != list; m = PrevMember(m)) {
        if (m->tag == kItemComponent && m->link && depth < kMaxComponentDepth) {
            if (Cell* found = FindArcIn(m->link, m, x, y, t, componentOut, depth + 1)) return found;
            continue;
        }
        if (ItemKind(m) != kItemArc) continue;
        ArcData arc;
        DecodeArc(&arc, m);
        if (std::fabs(arc.centerX - x) < t && std::fabs(arc.centerY - y) < t) {
            if (componentOut) *componentOut = component;
            return m;
        }
    }
    return nullptr;
}

// The new track that starts at a component pad, drawn from the point with
// the look of the track found there: tag 0x21, its second point following
// the cursor.
int AppendTrackFromPad(EditingWindow* window, Cell* like, double x, double y) {
    LineData line;
    DecodeLine(&line, like);
    Cell* node = ListAppendTagged(&window->GrabList, MakeItemTagWord(kItemLine | kGrabSecondPoint, 0, like->value));
    if (!node) return 0;
    Cell* width = FindSubCell(like, kLineWidth);
    Cell* last = width ? ChainAppendValue(node, kLineWidth, width->subType, width->a, width->b)
                       : ChainAppendValue(node, kLineWidth, 0, WordOf(0.0), WordOfInt(0));
    if (last && line.colour >= 0) last = ChainAppendValue(last, kLineColor, 0, WordOfInt(line.colour), WordOfInt(0));
    if (last) last = ChainAppendValue(last, kLineX1, kCoordinateSubType, WordOf(x), WordOfInt(0));
    if (last) last = ChainAppendValue(last, kLineY1, kCoordinateSubType, WordOf(y), WordOfInt(0));
    if (last) last = ChainAppendValue(last, kLineX2, kCoordinateSubType, WordOf(x), WordOfInt(0));
    if (last) last = ChainAppendValue(last, kLineY2, kCoordinateSubType, WordOf(y), WordOfInt(0));
    if (last && line.signal) last = ChainAppendValue(last, kLineSignal, 0, WordOfInt(0), WordOfPtr(line.signal));
    if (!last) {
        DeleteRecord(node);
        return 0;
    }
    return 1;
}

}  // namespace

bool LayerShown(Cell* head, uint16_t layer) {
    Cell* record = FindLayer(head, layer);
    Cell* screen = record ? FindSubCell(record, kLayerCodeScreen) : nullptr;
    return screen && screen->a.u <= kLayerColourHidden;
}

Cell* PickLine(EditingWindow* window, uint16_t layer, double x, double y, double t, Cell** component) {
    return RunPicker(window, kPickLine, layer, x, y, t, component);
}
Cell* PickFill(EditingWindow* window, uint16_t layer, double x, double y, double t, Cell** component) {
    return RunPicker(window, kPickFill, layer, x, y, t, component);
}
Cell* PickArc(EditingWindow* window, uint16_t layer, double x, double y, double t, Cell** component) {
    return RunPicker(window, kPickArc, layer, x, y, t, component);
}
Cell* PickCurve(EditingWindow* window, uint16_t layer, double x, double y, double t, Cell** component) {
    return RunPicker(window, kPickCurve, layer, x, y, t, component);
}
Cell* PickSpiral(EditingWindow* window, uint16_t layer, double x, double y, double t, Cell** component) {
    return RunPicker(window, kPickSpiral, layer, x, y, t, component);
}
Cell* PickPad(EditingWindow* window, uint16_t layer, double x, double y, double t, Cell** component) {
    return RunPicker(window, kPickPad, layer, x, y, t, component);
}
Cell* PickText(EditingWindow* window, uint16_t layer, double x, double y, double t, Cell** component) {
    return RunPicker(window, kPickText, layer, x, y, t, component);
}

Cell* PickPixelArray(EditingWindow* window, uint16_t layer, double x, double y, double t) {
    Cell* head = window->ActiveDataFile;
    if (!head) return nullptr;
    Cell* current = NthPixelArray(head, CurrentPixelArrayNumber(window));
    if (current && HitPixelArray(current, x, y, t, nullptr)) return current;
    return RunPicker(window, kPickPixelArray, layer, x, y, t, nullptr);
}

Cell* PickComponent(EditingWindow* window, uint16_t layer, double x, double y, double t) {
    Cell* head = window->ActiveDataFile;
    if (!head) return nullptr;
    int best = 0;
    double bestMeasure = 0.0;
    Cell* bestItem = nullptr;
    for (Cell* m = PrevMember(head); m != head && ItemKind(m) != kItemHeaderRecord; m = PrevMember(m)) {
        if (m->tag != kItemComponent || m->value != 0 || !m->link) continue;
        ComponentData c;
        DecodeComponent(&c, m);
        double x1 = std::min(c.x1, c.x2), x2 = std::max(c.x1, c.x2);
        double y1 = std::min(c.y1, c.y2), y2 = std::max(c.y1, c.y2);
        if (x + t < x1 || x - t > x2 || y + t < y1 || y - t > y2) continue;
        int score = 1;
        for (Cell* p = NextMember(m->link); p != m->link; p = NextMember(p))
            if (ItemKind(p) == kItemPad && p->value == layer) {
                score = 9;
                break;
            }
        double measure = (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
        if (score > best || (score == best && measure < bestMeasure)) {
            best = score;
            bestMeasure = measure;
            bestItem = m;
        }
    }
    return bestItem;
}

Cell* PickNearestItem(EditingWindow* window, Cell* start, uint16_t layer, double x, double y, double t,
                      int* hitCode) {
    Cell* head = window->ActiveDataFile;
    if (!head) return nullptr;
    Cell* m = start ? start : head;
    double best = DBL_MAX;
    Cell* bestItem = nullptr;
    int bestCode = 0;
    while (NextItem(m)) {
        double d = DBL_MAX;
        int code = 0;
        // An item already on the cursor is not picked a second time.
        if (m->tag & kItemMarkGrabbed) continue;
        switch (ItemKind(m)) {
        case kItemLine:
            if (m->value == layer) code = HitLine(m, x, y, t, &d);
            break;
        case kItemArc:
            if (m->value == layer) code = HitArc(m, x, y, t, &d);
            break;
        case kItemText:
            if (m->value == layer) code = HitText(m, x, y, t, &d);
            break;
        case kItemPad:
            if (PadLayer(m) == layer) code = HitPad(m, x, y, t, &d);
            break;
        case kItemComponent:
            HitComponent(m, x, y, t, &d);
            if (layer == 0 && d < t * t && m->link && NextMember(m->link) != m->link) {
                if (hitCode) *hitCode = kHitFirstEnd;
                return NextMember(m->link);
            }
            continue;
        default: continue;
        }
        if (code != 0 && d < best) {
            best = d;
            bestItem = m;
            bestCode = code;
            if (d == 0.0) break;
        }
    }
    if (bestItem && hitCode) *hitCode = bestCode;
    return bestItem;
}

Cell* FindLineByEnds(EditingWindow* window, double x1, double y1, double x2, double y2, double t,
                     Cell** component) {
    if (component) *component = nullptr;
    if (!window->ActiveDataFile) return nullptr;
    return FindLineIn(window->ActiveDataFile, nullptr, x1, y1, x2, y2, t, component, 0);
}

Cell* FindArcByCentre(EditingWindow* window, double x, double y, double t, Cell** component) {
    if (component) *component = nullptr;
    if (!window->ActiveDataFile) return nullptr;
    return FindArcIn(window->ActiveDataFile, nullptr, x, y, t, component, 0);
}

Cell* NearestFill(EditingWindow* window, uint16_t layer, double x, double y, double* distance) {
    Cell* head = window->ActiveDataFile;
    double best = DBL_MAX;
    Cell* bestItem = nullptr;
    for (Cell* m = head ? PrevMember(head) : nullptr; m && m != head && ItemKind(m) != kItemHeaderRecord;
         m = PrevMember(m)) {
        if (ItemKind(m) != kItemLine || (layer != 0 && m->value != layer)) continue;
        Cell* first = FirstFillVertex(m);
        if (!first) continue;
        LineCells cells;
        IndexLineCells(&cells, m);
        double x1 = CellDouble(cells.x1), y1 = CellDouble(cells.y1);
        double x2 = CellDouble(cells.x2), y2 = CellDouble(cells.y2);
        bool inside = std::min(x1, x2) <= x && x <= std::max(x1, x2) && std::min(y1, y2) <= y && y <= std::max(y1, y2);
        if (!inside && SegmentDistanceSquared(x1, y1, x2, y1, x, y) > best &&
            SegmentDistanceSquared(x2, y1, x2, y2, x, y) > best && SegmentDistanceSquared(x2, y2, x1, y2, x, y) > best &&
            SegmentDistanceSquared(x1, y2, x1, y1, x, y) > best)
            continue;
        for (Cell* v = first; v; v = NextFillVertex(v)) {
            Cell* w = NextFillVertex(v);
            if (!w) w = first;
            double d = SegmentDistanceSquared(CellDouble(v), CellDouble(v->link), CellDouble(w), CellDouble(w->link), x, y);
            if (d < best) {
                best = d;
                bestItem = m;
            }
        }
    }
    if (distance) *distance = std::sqrt(best);
    return bestItem;
}

int GrabVertexItems(EditingWindow* window, uint16_t layer, double x, double y, double radius, Cell** component) {
    Cell* head = window->ActiveDataFile;
    if (!head) return 0;
    double r = std::fabs(radius);
    // A pad of a component: the tracks ending there, and a new track from it.
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (ItemKind(m) != kItemComponent || !m->link) continue;
        ComponentData c;
        DecodeComponent(&c, m);
        if (x < std::min(c.x1, c.x2) - r || x > std::max(c.x1, c.x2) + r || y < std::min(c.y1, c.y2) - r ||
            y > std::max(c.y1, c.y2) + r)
            continue;
        for (Cell* p = NextMember(m->link); p != m->link; p = NextMember(p)) {
            if (ItemKind(p) != kItemPad) continue;
            if ((p->subType & kPadSurface) && p->value != layer) continue;
            PadData pad;
            DecodePad(&pad, p);
            if (std::fabs(pad.centerX - x) > r || std::fabs(pad.centerY - y) > r) continue;
            int grabbed = 0;
            for (Cell* l = NextMember(head); l != head; l = NextMember(l)) {
                if (ItemKind(l) != kItemLine || (layer != 0 && l->value != layer)) continue;
                int code = LineEndNearPoint(l, x, y, r, nullptr, nullptr);
                if (code == 0) continue;
                if (grabbed == 0) AppendTrackFromPad(window, l, x, y);
                grabbed += AddGrabbedItem(window, l, code);
            }
            return grabbed;
        }
    }
    // A track end inside a component.
    if (layer != 0 && component) {
        for (Cell* m = PrevMember(head); m != head && ItemKind(m) != kItemHeaderRecord; m = PrevMember(m)) {
            if (m->tag != kItemComponent || !m->link) continue;
            for (Cell* l = NextMember(m->link); l != m->link; l = NextMember(l)) {
                if ((l->tag & 0xCF) != kItemLine || l->value != layer) continue;
                int code = LineEndNearPoint(l, x, y, radius, nullptr, nullptr);
                if (code == 0) continue;
                AddGrabbedItem(window, l, code);
                *component = m;
                return 1;
            }
        }
    }
    int grabbed = 0;
    for (Cell* m = PrevMember(head); m != head && ItemKind(m) != kItemHeaderRecord; m = PrevMember(m)) {
        if ((m->tag & 0xCF) != kItemPad) continue;
        if ((m->subType & kPadSurface) && m->value != layer) continue;
        if (!HitPad(m, x, y, radius, nullptr)) continue;
        grabbed += AddGrabbedItem(window, m, 1);
        if (!(m->subType & kPadSurface)) layer = 0;   // a via joins the tracks of every layer
    }
    for (Cell* m = PrevMember(head); m != head && ItemKind(m) != kItemHeaderRecord; m = PrevMember(m)) {
        if ((m->tag & 0xCF) != kItemLine || (layer != 0 && m->value != layer)) continue;
        int code = LineEndNearPoint(m, x, y, radius, nullptr, nullptr);
        if (code) grabbed += AddGrabbedItem(window, m, code);
    }
    return grabbed;
}
