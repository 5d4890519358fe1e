// The Line, Filled Solid, Arc and Spiral appliers of the Edit menu, and the
// scan, chain building and journalling they share with the pad, text and
// component appliers. An edited item is never changed in place: a
// replacement is built and journalled in its place, all of one call being
// one undo step.
#include "commands/editapply.h"

#include <cmath>
#include <vector>

#include "commands/block.h"
#include "commands/blockclip.h"
#include "commands/component.h"
#include "commands/editmatch.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/undo.h"
#include "render/backbuffer.h"

// ---- Shared pieces

EditRun StartEditRun(EditingWindow* window, Cell* picked) {
    // Clears the two top tag bits, so 0x85 becomes 0x05. This comes before anything is built,
    // because NewReplacement derives the new item's tag from this one.
    if (picked) picked->tag &= 0x3F;   // a carried or new item's marks do not make it differ
    // Without a window the head is null, which the appliers test before they go on. The box starts
    // empty so that FinishEditRun can tell a run that replaced nothing.
    return {window, window ? window->ActiveDataFile : nullptr, EmptyExtents(), 0};
}

// Takes over the replacement: it is either linked into the document or freed here. A null one,
// from a failed build, simply gives 0. On 0 the old item is still the one in the ring, so a walk
// may step on from it; on 1 the walk has to continue from the replacement.
int ReplaceInRun(EditRun* run, Cell* oldItem, Cell* replacement) {
    if (!replacement) return 0;
    // Measured before the swap, so the redrawn area also covers the place the old item occupied.
    // If the journalling then fails, the larger box costs no more than some extra redrawing.
    GrowExtents(&run->changed, oldItem);
    if (!JournalReplaced(run->head, oldItem, replacement, UndoJoinAt(run->index))) {
        DiscardReplacement(replacement);
        return 0;
    }
    // Counts successful replacements only. UndoJoinAt therefore gets 0 until one has gone in, and
    // a failed attempt leaves no gap in the numbering that joins the run into one undo step.
    run->index++;
    // A text's box follows its length, which only a linked text can measure
    // (its "&" references resolve through its component).
    if (ItemKind(replacement) == kItemText) MeasureTextLength(replacement);
    // The second growth comes after the text measuring above, since a text's box would otherwise
    // be taken from an outdated length.
    GrowExtents(&run->changed, replacement);
    return 1;
}

int FinishEditRun(EditRun* run) {
    // One invalidation serves the whole run: the box already joins the old and new extents of each
    // item that was replaced.
    if (run->window && !IsEmptyExtents(run->changed)) InvalidateWorldRect(run->window, run->changed);
    return 1;
}

Cell* EditScopeRing(Cell* head, Cell* picked, int mode) {
    // Only the component mode narrows the scan. If no ring head is found from the picked item, the
    // whole document ring is used instead.
    if (mode != kEditComponent) return head;
    Cell* ring = RingHeadOf(picked);
    return ring ? ring : head;
}

Cell* RingHeadOf(Cell* item) {
    // Walks forward round the ring, starting behind the item, so a list head passed in is not
    // returned as its own head. Both a null link and a full turn end the search with null.
    for (Cell* c = NextMember(item); c && c != item; c = NextMember(c))
        if ((c->tag & kItemKindMask) == kItemListHead) return c;
    return nullptr;
}

Cell* NextScanItem(Cell* scope, Cell* item, int* depth, bool enter) {
    // Pass the scope itself as the item to begin, then each result in turn, with depth starting at
    // 0. For a ring A, K, D where K is a Component holding B, entering gives A, B at depth 1, then
    // D at depth 0, and K itself is not returned. Without entering it gives A, K, D.
    Cell* c = NextMember(item);
    // A document's nesting is bounded by its cells; a ring that does not
    // lead back is a damaged one, so the walk stops at the first null.
    while (c && c != scope) {
        // The scope's own head has already ended the loop, so a list head seen here belongs to a
        // nested ring. That is also why a scan limited to one component's ring does not climb out
        // into its parent.
        if ((c->tag & kItemKindMask) == kItemListHead) {   // an inner ring's end: back to its Component
            Cell* component = c->link;
            if (!component) return nullptr;
            if (*depth > 0) (*depth)--;
            c = NextMember(component);
            continue;
        }
        // Only an inner ring that leads back to its Component is entered, so
        // that leaving it returns here.
        if (enter && c->tag == kItemComponent && c->link && c->link->link == c) {
            (*depth)++;
            // Starts from the ring's head, so the first member comes next. In an empty ring the
            // head follows itself, and the next pass climbs back out at once.
            c = NextMember(c->link);
            continue;
        }
        return c;
    }
    return nullptr;
}

// The item serves as the first tail, so the first cell hangs directly from its link. A null item
// starts the chain as failed, which turns the later copies into no-ops.
ChainBuilder StartChain(Cell* item) { return {item, item == nullptr}; }

// Appends a copy under the given code, which may differ from the source's own; that lets a width
// from one kind's record serve another kind. A failure sticks: later calls return null, and
// FinishReplacement deals with it once at the end. The copy is returned so that the caller can
// adjust it.
Cell* CopyToChain(ChainBuilder* chain, uint8_t code, const Cell* cell) {
    if (chain->failed) return nullptr;
    Cell* copy;
    if (IsMissingCell(cell)) {
        // A missing cell is written as a 0.0 coordinate, so the field is present in the new item.
        // Callers for which absence has a meaning, such as colour or bulge, must test before
        // calling.
        copy = ChainAppendValue(chain->tail, code, kCoordinateSubType, WordOf(0.0), WordOfInt(0));
    } else {
        copy = PushCellCopy(&chain->tail->link, cell);
        if (copy) copy->tag = code;
    }
    if (!copy) {
        chain->failed = true;
        return nullptr;
    }
    // Moving the tail keeps the cells in the order of the calls, so the order of the copy calls in
    // each builder is the layout of the item.
    chain->tail = copy;
    return copy;
}

void CopyTextToChain(ChainBuilder* chain, const Cell* record) {
    // Every text cell of the record is taken in its order and other codes are skipped. A null
    // record copies nothing.
    for (const Cell* c = record ? record->link : nullptr; c && !chain->failed; c = c->link)
        if (c->tag == kCodeText) {
            Cell* copy = PushCellCopy(&chain->tail->link, c);
            if (!copy) chain->failed = true;
            else chain->tail = copy;
        }
}

void CopySignalToChain(ChainBuilder* chain, const Cell* signal) {
    // A zero signal word means no signal, and then no cell is written. Otherwise a fresh cell is
    // made that takes over just the word b, and it carries kLineSignal for arcs and spirals as
    // well.
    if (IsMissingCell(signal) || !signal->b.u || chain->failed) return;
    Cell* cell = ChainAppendValue(chain->tail, kLineSignal, 0, WordOfInt(0), signal->b);
    if (!cell) chain->failed = true;
    else chain->tail = cell;
}

Cell* NewReplacement(const Cell* like, uint8_t subType, uint16_t layer) {
    // The new item has no cells yet and is not part of the document until ReplaceInRun links it.
    // Null when no cell can be had, which each builder checks before starting a chain.
    return AllocTaggedCell(MakeItemTagWord(like->tag, subType, layer));
}

Cell* NewEditedReplacement(uint32_t answer, const Cell* record, const Cell* like, uint8_t subType) {
    // The working record keeps its layer in its own value, where CopyItemToWorkingRecord put it.
    // With modify bit 0 clear the candidate stays on the layer it has.
    return NewReplacement(like, subType, EditModifies(answer, 0) ? record->value : ItemLayer(like));
}

bool SamePlacing(uint32_t answer, const Cell* item, const Cell* picked) {
    // Bits 0, 1, 7, 8 and 9 stand for layer, width, signal, colour and origin in each applier
    // here, while bits 2 to 6 change meaning with the kind. An attribute whose scrutinize bit is
    // clear is not compared, so with none set every item passes.
    if (EditScrutinizes(answer, 0) && ItemLayer(item) != ItemLayer(picked)) return false;
    if (EditScrutinizes(answer, 9) && ItemOrigin(item) != ItemOrigin(picked)) return false;
    return true;
}

bool SameSignalColour(uint32_t answer, const Cell* signal, const Cell* pickedSignal, const Cell* colour,
                      const Cell* pickedColour) {
    // The comparers return nonzero for a difference, so a nonzero result here means no match.
    if (EditScrutinizes(answer, 7) && CompareSignals(signal, pickedSignal)) return false;
    if (EditScrutinizes(answer, 8) && CompareColours(colour, pickedColour)) return false;
    return true;
}

void DiscardReplacement(Cell* item) {
    if (!item) return;
    // FreeChain releases the cells hanging from the item but not the item, so the item's own cell
    // goes separately, and last, because its link leads to the others.
    FreeChain(item);
    FreeCell(item);
}

// The colour word is read as signed: 0 is a colour, while 0xFFFFFFFF reads as -1 and counts as
// none.
bool ColourGiven(const Cell* colour) { return !IsMissingCell(colour) && int32_t(colour->a.u32[0]) >= 0; }

// Looks at the first character only, so an empty text and one that begins with a space both count
// as none. The cast keeps characters from 0x80 up from comparing as negative.
bool TextGiven(const Cell* text) { return text && uint8_t(CellChars(text)[0]) > ' '; }

Cell* FinishReplacement(Cell* item, const ChainBuilder& chain) {
    // The single place where a builder learns that a cell was refused. A half-built item is freed
    // here, so callers get a complete replacement or null.
    if (!chain.failed) return item;
    DiscardReplacement(item);
    return nullptr;
}

Cell* FinishFromWorking(Cell* item, ChainBuilder* chain, const Cell* record, const Cell* signal, const Cell* text) {
    // Signal first and texts last, as the texts close an item. The text cell passed in just
    // decides whether texts are wanted; the copying then takes all of the record's text cells.
    CopySignalToChain(chain, signal);
    if (TextGiven(text)) CopyTextToChain(chain, record);
    return FinishReplacement(item, *chain);
}

// The working record's width cell with its 16-bit value (where the dialog
// keeps style and origin) cleared, as an item carries it.
static void CopyWorkingWidth(ChainBuilder* chain, uint8_t code, const Cell* width) {
    Cell* copy = CopyToChain(chain, code, width);
    // Cleared on the copy alone; the record keeps its value, because WorkingSubType reads it again
    // for each further candidate.
    if (copy) copy->value = 0;
}

// ---- Filters of the Line and Arc appliers

namespace {

struct LineArcFilters {
    int component;   // +1 only items inside Components, -1 only top-level ones, 0 any
    int block;       // +1 only items wholly in the block, -1 only others, 0 any
    int highlight;   // +1 only marked items, -1 only unmarked ones, 0 any
    const BlockShape* shape;   // the window's block, for the block filter
};

LineArcFilters FiltersOf(EditingWindow* window, Cell* picked, uint32_t answer, int mode, const WindowShape& block) {
    // The shape pointer leads into the caller's WindowShape, which must therefore outlive the
    // filters. Each filter stays 0 unless asked for, and its sign is taken from the picked item
    // itself.
    LineArcFilters f{0, 0, 0, &block.shape};
    // Not used in component mode: there the scan starts inside the ring, so its direct members
    // have depth 0 and a filter of +1 would refuse them all.
    if ((answer & kEditFilterComponent) && mode != kEditComponent) f.component = FindEnclosingComponent(picked) ? 1 : -1;
    // With no block defined the request is ignored and items pass whatever their place.
    if ((answer & kEditFilterBlock) && window->DefinedBlock) {
        f.block = (ClassifyItemInBlock(f.shape, picked, nullptr) & kInsideWhole) ? 1 : -1;
    }
    if (answer & kEditFilterHighlight) f.highlight = ItemMarks(picked) ? 1 : -1;
    return f;
}

bool FiltersTake(const LineArcFilters& f, Cell* c, int depth) {
    // There is no test for -1 here. The appliers pass `enter` as false in that case, so the scan
    // does not go into Components and yields top-level items alone.
    if (f.component > 0 && depth == 0) return false;
    if (f.highlight > 0 && !ItemMarks(c)) return false;
    if (f.highlight < 0 && ItemMarks(c)) return false;
    if (f.block > 0 && !(ClassifyItemInBlock(f.shape, c, &f.shape->layers) & kInsideWhole)) return false;
    if (f.block < 0 && (ClassifyItemInBlock(f.shape, c, nullptr) & kInsideWhole)) return false;
    return true;
}


// The style or type and origin the dialog left in the working width cell.
uint8_t WorkingSubType(const Cell* width) { return IsMissingCell(width) ? 0 : uint8_t(width->value & 0xFF); }

// The sub-type of a line or fill replacement: origin by modify bit 9, style
// by `styleBit`, each from the working record or the candidate.
uint8_t MixedSubType(uint32_t answer, int styleBit, uint8_t working, uint8_t candidate) {
    // For example, with working 0x21, candidate 0x13, bit 9 set and the style bit clear, the
    // result is 0x20 | 0x03 = 0x23.
    uint8_t origin = EditModifies(answer, 9) ? working & 0xF0 : candidate & 0xF0;
    uint8_t style = EditModifies(answer, styleBit) ? working & 0x0F : candidate & 0x0F;
    return uint8_t(origin | style);
}
// An arc's or spiral's sub-type: with modify bit 9 the working origin and
// type 0, else the candidate's whole sub-type.
uint8_t CurveSubType(uint32_t answer, uint8_t working, uint8_t candidate) {
    // With working 0x23 and candidate 0x14, a set bit gives 0x20 and a clear one leaves 0x14.
    return EditModifies(answer, 9) ? uint8_t(working & 0xF0) : candidate;
}

bool NonZero(const Cell* cell) { return !IsMissingCell(cell) && GetCellValue(cell) != 0.0; }

// Modify bit set: the working cell (when present and, for `nonZero`, not
// 0.0); clear: the candidate's, likewise.
void CopyChosen(ChainBuilder* chain, uint8_t code, bool modify, const Cell* working, const Cell* candidate,
                bool nonZero = false) {
    const Cell* from = modify ? working : candidate;
    // A missing source leaves the attribute out, where CopyToChain would write a 0.0 cell for it.
    // So a set modify bit with nothing in the working record removes the attribute from the
    // candidate.
    if (IsMissingCell(from) || (nonZero && !NonZero(from))) return;
    CopyToChain(chain, code, from);
}

// The working width (modify bit set) or the candidate's.
void CopyWidthChosen(ChainBuilder* chain, uint8_t code, bool modify, const Cell* working, const Cell* candidate) {
    // Only the working width needs its value cleared, since that is the cell the dialog uses to
    // pass style and origin.
    if (modify) CopyWorkingWidth(chain, code, working);
    else CopyToChain(chain, code, candidate);
}

void CopySignalChosen(ChainBuilder* chain, bool modify, const Cell* working, const Cell* candidate) {
    // With the modify bit set and a zero working signal, no cell is written, and the replacement
    // loses the signal its candidate had.
    CopySignalToChain(chain, modify ? working : candidate);
}

// What every drawn kind (line, fill, arc, spiral) carries alike.
struct DrawnCells {
    const Cell* item;
    const Cell* width;
    const Cell* signal;
    const Cell* color;
};
// These views only borrow the cells. They let an arc be compared with a picked line, or a line
// with a picked arc, by what both kinds have.
DrawnCells DrawnOf(const LineCells& c) { return {c.item, c.width, c.signal, c.color}; }
DrawnCells DrawnOf(const ArcCells& c) { return {c.item, c.width, c.signal, c.color}; }
DrawnCells DrawnOf(const SpiralCells& c) { return {c.item, c.width, c.signal, c.color}; }

// A candidate equal to the picked item in layer, origin, width, signal and
// colour, each where scrutinized.
bool DrawnMatches(uint32_t a, const DrawnCells& c, const DrawnCells& p, const UnitEntry* units) {
    // No shape or style is tested here, so it can compare items of different kinds. The same-kind
    // matchers add their own tests around it.
    if (!SamePlacing(a, c.item, p.item)) return false;
    if (EditScrutinizes(a, 1) && CompareValues(c.width, p.width, units)) return false;
    return SameSignalColour(a, c.signal, p.signal, c.color, p.color);
}

// The two ends of a line or fill.
void CopyLineEnds(ChainBuilder* chain, const LineCells& c) {
    CopyToChain(chain, kLineX1, c.x1);
    CopyToChain(chain, kLineY1, c.y1);
    CopyToChain(chain, kLineX2, c.x2);
    CopyToChain(chain, kLineY2, c.y2);
}

// An arc's centre from `centre`; its radius, start, sweep, eccentricity and
// rotation from `working` where modify bits 2 to 6 say so, else from `shape`.
void CopyArcShape(ChainBuilder* chain, const ArcCells& centre, const ArcCells& shape, const ArcCells& working,
                  uint32_t a) {
    // The centre has its own source because no modify bit moves it. An answer of 0 takes the five
    // other values from `shape`, which is how the callers copy one shape unchanged.
    CopyToChain(chain, kArcCenterX, centre.centerX);
    CopyToChain(chain, kArcCenterY, centre.centerY);
    CopyToChain(chain, kArcRadius, EditModifies(a, 2) ? working.radius : shape.radius);
    CopyToChain(chain, kArcStart, EditModifies(a, 3) ? working.start : shape.start);
    CopyToChain(chain, kArcSweep, EditModifies(a, 4) ? working.sweep : shape.sweep);
    CopyToChain(chain, kArcEccentricity, EditModifies(a, 5) ? working.eccentricity : shape.eccentricity);
    CopyToChain(chain, kArcRotation, EditModifies(a, 6) ? working.rotation : shape.rotation);
}

// ---- Lines

struct LineEdit {
    EditingWindow* window;
    Cell* record;
    LineCells w;        // the working record
    // The scan can replace the picked line itself and still compares later candidates with these
    // cells, so a replaced item's cells must stay readable until the run ends.
    LineCells p;        // the picked line
    uint32_t answer;
    const UnitEntry* units;
};

// A candidate line equal to the picked one in every scrutinized attribute.
bool LineMatches(const LineEdit& e, const LineCells& c, bool contiguous) {
    uint32_t a = e.answer;
    if (!SamePlacing(a, c.item, e.p.item)) return false;
    if (EditScrutinizes(a, 1) && CompareValues(c.width, e.p.width, e.units)) return false;
    if (EditScrutinizes(a, 2) && CompareValues(c.bulge, e.p.bulge, e.units)) return false;
    if (EditScrutinizes(a, 3) && ItemStyle(c.item) != ItemStyle(e.p.item)) return false;
    // Signal and colour are left out when following joined lines, so a run goes on through a
    // change of either. Layer, origin, width, bulge and style still count where scrutinized.
    if (contiguous) return true;
    return SameSignalColour(a, c.signal, e.p.signal, c.color, e.p.color);
}

// The replacement of a candidate line in modes 2 to 4. `colourOf` gives the
// colour kept when modify bit 8 is clear.
Cell* LineReplacement(const LineEdit& e, const LineCells& c, const Cell* colourOf) {
    uint32_t a = e.answer;
    Cell* item = NewEditedReplacement(a, e.record, c.item, MixedSubType(a, 3, WorkingSubType(e.w.width), c.item->subType));
    if (!item) return nullptr;
    ChainBuilder chain = StartChain(item);
    CopyWidthChosen(&chain, kLineWidth, EditModifies(a, 1), e.w.width, c.width);
    // A bulge of 0.0 is dropped, so a straight line carries no bulge cell. Setting 0 with bit 2 on
    // therefore straightens a curved line.
    CopyChosen(&chain, kLineBulge, EditModifies(a, 2), e.w.bulge, c.bulge, true);
    CopyChosen(&chain, kLineColor, EditModifies(a, 8), e.w.color, colourOf);
    // The ends come from the candidate whatever the answer says: the edit changes how a line
    // looks, not where it lies.
    CopyLineEnds(&chain, c);
    CopySignalChosen(&chain, EditModifies(a, 7), e.w.signal, c.signal);
    return FinishReplacement(item, chain);
}

Cell* ArcFromLineEdit(const LineEdit& e, const ArcCells& c) {
    uint32_t a = e.answer;
    Cell* item = NewEditedReplacement(a, e.record, c.item, CurveSubType(a, WorkingSubType(e.w.width), c.item->subType));
    if (!item) return nullptr;
    ChainBuilder chain = StartChain(item);
    CopyWidthChosen(&chain, kArcWidth, EditModifies(a, 1), e.w.width, c.width);
    CopyChosen(&chain, kArcColor, EditModifies(a, 8), e.w.color, c.color);
    // The arc keeps its whole shape. The line dialog's bits 2 and 3, bulge and style, have no
    // counterpart in an arc and must not be read as radius and start.
    CopyArcShape(&chain, c, c, c, 0);
    CopySignalChosen(&chain, EditModifies(a, 7), e.w.signal, c.signal);
    return FinishReplacement(item, chain);
}

// "This line only": the working record at the picked line's place.
Cell* LineFromWorking(const LineEdit& e) {
    // No modify bits are consulted in this mode: layer, sub-type, width, bulge, colour, signal and
    // text all come from the working record.
    Cell* item = NewReplacement(e.p.item, WorkingSubType(e.w.width), e.record->value);
    if (!item) return nullptr;
    ChainBuilder chain = StartChain(item);
    Cell* width = CopyToChain(&chain, kLineWidth, e.w.width);
    if (width) width->value = 0;
    if (NonZero(e.w.bulge)) CopyToChain(&chain, kLineBulge, e.w.bulge);
    if (ColourGiven(e.w.color)) CopyToChain(&chain, kLineColor, e.w.color);
    // The picked line's own ends, not the record's, so the line stays where it is.
    CopyLineEnds(&chain, e.p);
    return FinishFromWorking(item, &chain, e.record, e.w.signal, e.w.text);
}

// Tests each axis by itself, so the area is a square: with t = 2 an offset of (2, 2) is near,
// although its distance is about 2.83.
bool Near(double x, double y, WorldPoint p, double t) { return std::abs(x - p.x) <= t && std::abs(y - p.y) <= t; }

// Follows the lines joined end to end with the picked one across the top
// level of the document; each is edited once.
void EditContiguousLines(const LineEdit& e, EditRun* run) {
    // A quarter of the picked line's width: at width 10, ends up to 2.5 apart on each axis count
    // as joined. At width 0 they must coincide.
    double t = GetCellValue(e.p.width) / 4;
    std::vector<WorldPoint> stack;
    stack.reserve(kContiguousStackPoints);
    // Both ends are seeded so that the walk spreads in both directions. The picked line is not
    // treated specially; it is found from its own ends like the others.
    stack.push_back({CellDouble(e.p.x1), CellDouble(e.p.y1)});
    stack.push_back({CellDouble(e.p.x2), CellDouble(e.p.y2)});
    std::vector<Cell*> done;
    // A mark bit is borrowed to tell lines already handled. A line that carries it beforehand is
    // passed over by the test below.
    const uint8_t kDone = kItemMarkGrabbed;
    while (!stack.empty()) {
        WorldPoint p = stack.back();
        stack.pop_back();
        // Each point costs one full turn of the top-level ring. Components are not entered, so
        // lines inside them are not followed.
        for (Cell* c = NextMember(run->head); c != run->head; c = NextMember(c)) {
            // Masking kind and mark together accepts only unmarked lines. Fills share the line
            // kind and are told apart by having a vertex.
            if ((c->tag & (kDone | kItemKindMask)) != kItemLine || FirstFillVertex(c)) continue;
            LineCells cells;
            IndexLineCells(&cells, c);
            if (!LineMatches(e, cells, true)) continue;
            WorldPoint next;
            // The end that meets the point is dropped and the opposite one becomes the next point
            // to follow.
            if (Near(CellDouble(cells.x1), CellDouble(cells.y1), p, t)) next = {CellDouble(cells.x2), CellDouble(cells.y2)};
            else if (Near(CellDouble(cells.x2), CellDouble(cells.y2), p, t)) next = {CellDouble(cells.x1), CellDouble(cells.y1)};
            else continue;
            if (stack.size() < size_t(kContiguousStackPoints)) stack.push_back(next);
            Cell* replacement = LineReplacement(e, cells, e.p.color);
            if (!ReplaceInRun(run, c, replacement)) continue;
            // The mark goes on the replacement, which is now the line in the ring. Without it the
            // far end would find the same line again and the walk would run back and forth along
            // it.
            replacement->tag |= kDone;
            done.push_back(replacement);
            // The old line has left the ring, so the turn must go on from its replacement.
            c = replacement;
        }
    }
    // Only the marks this walk set are taken off: a line carried on the
    // cursor before the edit keeps its own.
    for (Cell* c : done) c->tag &= uint8_t(~kDone);
}

}  // namespace

// Expects CopyItemToWorkingRecord to have filled the record and the dialog to have changed it.
// Returns 1 on every path, even when nothing matched, so the result does not tell whether the
// document changed.
int ApplyLineEdit(EditingWindow* window, Cell* picked, uint32_t answer) {
    EditRun run = StartEditRun(window, picked);
    // This has to come before window->UnitsTable is read below: a head exists only when there is a
    // window.
    if (!run.head || !picked) return 1;
    LineEdit e{window, GetHeaderRecord(run.head, kHeaderKeyDefaultLine), {}, {}, answer, window->UnitsTable};
    if (!e.record) return 1;
    IndexLineCells(&e.w, e.record);
    IndexLineCells(&e.p, picked);
    int mode = EditLineArcMode(answer);
    if (mode == kEditThisItem) {
        ReplaceInRun(&run, picked, LineFromWorking(e));
    } else if (mode == kEditContiguous) {
        EditContiguousLines(e, &run);
    } else if (mode == kEditComponent || mode == kEditLinesInFile) {
        // Declared here rather than inside FiltersOf because the filters keep a pointer to its
        // shape for the whole scan.
        WindowShape block(window);
        LineArcFilters f = FiltersOf(window, picked, answer, mode, block);
        Cell* scope = EditScopeRing(run.head, picked, mode);
        // False just when the picked line lies at top level and the component filter is on;
        // Components are then returned as plain items, which neither branch below edits.
        bool enter = f.component >= 0;
        int depth = 0;
        for (Cell* c = NextScanItem(scope, scope, &depth, enter); c; c = NextScanItem(scope, c, &depth, enter)) {
            if (!FiltersTake(f, c, depth)) continue;
            Cell* replacement = nullptr;
            if (ItemKind(c) == kItemLine && !FirstFillVertex(c)) {
                LineCells cells;
                IndexLineCells(&cells, c);
                if (LineMatches(e, cells, false)) replacement = LineReplacement(e, cells, cells.color);
            } else if (ItemKind(c) == kItemArc && (answer & kEditOtherKind)) {
                ArcCells cells;
                IndexArcCells(&cells, c);
                // An arc is held against the picked line by the shared attributes alone; the bulge
                // and style bits are not asked of it.
                if (DrawnMatches(answer, DrawnOf(cells), DrawnOf(e.p), e.units)) replacement = ArcFromLineEdit(e, cells);
            }
            // Moves on from the replacement once it is linked. If it could not be put in, c is
            // still in the ring and the scan continues from there.
            if (replacement && ReplaceInRun(&run, c, replacement)) c = replacement;
        }
    }
    return FinishEditRun(&run);
}

// ---- Fills

namespace {

struct FillEdit {
    Cell* record;
    LineCells w, p;
    uint32_t answer;
    const UnitEntry* units;
};

// Copies the bounds and then every vertex pair of the fill.
void CopyOutline(ChainBuilder* chain, const LineCells& c) {
    CopyLineEnds(chain, c);
    // A vertex is two neighbouring cells, X and then its link Y, copied together. A triangle gives
    // the four bounds and then six vertex cells.
    for (Cell* v = FirstFillVertex(c.item); v && !chain->failed; v = NextFillVertex(v)) {
        CopyToChain(chain, kLineVertexX, v);
        CopyToChain(chain, kLineVertexY, v->link);
    }
}

bool FillMatches(const FillEdit& e, const LineCells& c) {
    uint32_t a = e.answer;
    // Bit 2 is the style for a fill, where for a line it is the bulge and style is bit 3.
    // FillReplacement passes the same 2 to MixedSubType, and the two must agree.
    if (EditScrutinizes(a, 2) && ItemStyle(c.item) != ItemStyle(e.p.item)) return false;
    return DrawnMatches(a, DrawnOf(c), DrawnOf(e.p), e.units);
}

Cell* FillReplacement(const FillEdit& e, const LineCells& c) {
    uint32_t a = e.answer;
    Cell* item = NewEditedReplacement(a, e.record, c.item, MixedSubType(a, 2, WorkingSubType(e.w.width), c.item->subType));
    if (!item) return nullptr;
    ChainBuilder chain = StartChain(item);
    CopyWidthChosen(&chain, kLineWidth, EditModifies(a, 1), e.w.width, c.width);
    CopyChosen(&chain, kLineColor, EditModifies(a, 8), e.w.color, c.color);
    CopyOutline(&chain, c);
    CopySignalChosen(&chain, EditModifies(a, 7), e.w.signal, c.signal);
    return FinishReplacement(item, chain);
}

Cell* FillFromWorking(const FillEdit& e) {
    Cell* item = NewReplacement(e.p.item, WorkingSubType(e.w.width), e.record->value);
    if (!item) return nullptr;
    ChainBuilder chain = StartChain(item);
    CopyWorkingWidth(&chain, kLineWidth, e.w.width);
    if (ColourGiven(e.w.color)) CopyToChain(&chain, kLineColor, e.w.color);
    // The outline is the picked fill's own, so its bounds and vertices survive the edit unchanged.
    CopyOutline(&chain, e.p);
    return FinishFromWorking(item, &chain, e.record, e.w.signal, e.w.text);
}

}  // namespace

int ApplyFillEdit(EditingWindow* window, Cell* picked, uint32_t answer) {
    EditRun run = StartEditRun(window, picked);
    if (!run.head || !picked) return 1;
    FillEdit e{GetHeaderRecord(run.head, kHeaderKeyDefaultFill), {}, {}, answer, window->UnitsTable};
    if (!e.record) return 1;
    IndexLineCells(&e.w, e.record);
    IndexLineCells(&e.p, picked);
    int mode = EditOtherMode(answer);
    if (mode == kEditThisItem) {
        ReplaceInRun(&run, picked, FillFromWorking(e));
    } else if (mode >= kEditComponent && mode <= kEditInFile) {
        // The callback gives null for plain lines, for fills that do not match and for a failed
        // build alike.
        ScanEditScope(&run, picked, mode, [&](Cell* c) -> Cell* {
            if (ItemKind(c) != kItemLine || !FirstFillVertex(c)) return nullptr;
            LineCells cells;
            IndexLineCells(&cells, c);
            return FillMatches(e, cells) ? FillReplacement(e, cells) : nullptr;
        });
    }
    return FinishEditRun(&run);
}

// ---- Arcs

namespace {

struct ArcEdit {
    Cell* record;
    ArcCells w, p;
    LineCells pl;   // the picked arc seen by the line tests (width, signal, colour)
    uint32_t answer;
    const UnitEntry* units;
};

bool ArcMatches(const ArcEdit& e, const ArcCells& c) {
    uint32_t a = e.answer;
    if (!DrawnMatches(a, DrawnOf(c), DrawnOf(e.p), e.units)) return false;
    if (EditScrutinizes(a, 2) && CompareValues(c.radius, e.p.radius, e.units)) return false;
    // Lengths are compared with the window's units table; angles, sweep and eccentricity are given
    // none.
    if (EditScrutinizes(a, 3) && CompareValues(c.start, e.p.start, nullptr)) return false;
    if (EditScrutinizes(a, 4) && CompareValues(c.sweep, e.p.sweep, nullptr)) return false;
    if (EditScrutinizes(a, 5) && CompareValues(c.eccentricity, e.p.eccentricity, nullptr)) return false;
    if (EditScrutinizes(a, 6) && CompareValues(c.rotation, e.p.rotation, nullptr)) return false;
    return true;
}

Cell* ArcReplacement(const ArcEdit& e, const ArcCells& c) {
    uint32_t a = e.answer;
    Cell* item = NewEditedReplacement(a, e.record, c.item, CurveSubType(a, WorkingSubType(e.w.width), c.item->subType));
    if (!item) return nullptr;
    ChainBuilder chain = StartChain(item);
    CopyChosen(&chain, kArcColor, EditModifies(a, 8), e.w.color, e.p.color);
    CopyWidthChosen(&chain, kArcWidth, EditModifies(a, 1), e.w.width, c.width);
    // The centre stays the candidate's, so a new radius or sweep changes each matching arc about
    // its own centre.
    CopyArcShape(&chain, c, c, e.w, a);
    CopySignalChosen(&chain, EditModifies(a, 7), e.w.signal, c.signal);
    return FinishReplacement(item, chain);
}

Cell* LineFromArcEdit(const ArcEdit& e, const LineCells& c) {
    uint32_t a = e.answer;
    Cell* item = NewEditedReplacement(a, e.record, c.item, CurveSubType(a, WorkingSubType(e.w.width), c.item->subType));
    if (!item) return nullptr;
    ChainBuilder chain = StartChain(item);
    CopyWidthChosen(&chain, kLineWidth, EditModifies(a, 1), e.w.width, c.width);
    CopyChosen(&chain, kLineColor, EditModifies(a, 8), e.w.color, c.color);
    // Bulge and ends are the line's own. Bits 2 to 6 describe an arc's shape in this answer and
    // are not applied to a line.
    if (NonZero(c.bulge)) CopyToChain(&chain, kLineBulge, c.bulge);
    CopyLineEnds(&chain, c);
    CopySignalChosen(&chain, EditModifies(a, 7), e.w.signal, c.signal);
    return FinishReplacement(item, chain);
}

Cell* ArcFromWorking(const ArcEdit& e) {
    Cell* item = NewReplacement(e.p.item, WorkingSubType(e.w.width), e.record->value);
    if (!item) return nullptr;
    ChainBuilder chain = StartChain(item);
    if (ColourGiven(e.w.color)) CopyToChain(&chain, kArcColor, e.w.color);
    CopyWorkingWidth(&chain, kArcWidth, e.w.width);
    // Centre from the picked arc and the remaining shape from the record. The record is passed as
    // `shape` too, so the 0 for no modify bits still yields its values.
    CopyArcShape(&chain, e.p, e.w, e.w, 0);
    return FinishFromWorking(item, &chain, e.record, e.w.signal, e.w.text);
}

}  // namespace

int ApplyArcEdit(EditingWindow* window, Cell* picked, uint32_t answer) {
    EditRun run = StartEditRun(window, picked);
    if (!run.head || !picked) return 1;
    ArcEdit e{GetHeaderRecord(run.head, kHeaderKeyDefaultArc), {}, {}, {}, answer, window->UnitsTable};
    if (!e.record) return 1;
    IndexArcCells(&e.w, e.record);
    IndexArcCells(&e.p, picked);
    int mode = EditLineArcMode(answer);
    if (mode == kEditThisItem) {
        ReplaceInRun(&run, picked, ArcFromWorking(e));
    } else if (mode == kEditComponent || mode == kEditLinesInFile) {
        WindowShape block(window);
        LineArcFilters f = FiltersOf(window, picked, answer, mode, block);
        Cell* scope = EditScopeRing(run.head, picked, mode);
        bool enter = f.component >= 0;
        int depth = 0;
        for (Cell* c = NextScanItem(scope, scope, &depth, enter); c; c = NextScanItem(scope, c, &depth, enter)) {
            if (!FiltersTake(f, c, depth)) continue;
            Cell* replacement = nullptr;
            if (ItemKind(c) == kItemArc) {
                ArcCells cells;
                IndexArcCells(&cells, c);
                if (ArcMatches(e, cells)) replacement = ArcReplacement(e, cells);
            } else if (ItemKind(c) == kItemLine && !FirstFillVertex(c) && (answer & kEditOtherKind)) {
                LineCells cells;
                IndexLineCells(&cells, c);
                // Only the attributes a line shares with an arc are compared, so scrutinized
                // radius or angles do not keep a line out.
                if (DrawnMatches(answer, DrawnOf(cells), DrawnOf(e.p), e.units)) replacement = LineFromArcEdit(e, cells);
            }
            if (replacement && ReplaceInRun(&run, c, replacement)) c = replacement;
        }
    }
    return FinishEditRun(&run);
}

// ---- Spirals

namespace {

struct SpiralEdit {
    Cell* record;
    SpiralCells w, p;
    uint32_t answer;
    const UnitEntry* units;
};

bool HasShape(const SpiralCells& c) {
    // All four cells are needed; a spiral with just some of them is handled as one without radii
    // and angles.
    return !IsMissingCell(c.radius1) && !IsMissingCell(c.radius2) && !IsMissingCell(c.angle1) && !IsMissingCell(c.angle2);
}
bool HasEnds(const SpiralCells& c) { return !IsMissingCell(c.x1) && !IsMissingCell(c.y1) && !IsMissingCell(c.x2) && !IsMissingCell(c.y2); }

bool SpiralMatches(const SpiralEdit& e, const SpiralCells& c) {
    uint32_t a = e.answer;
    if (!DrawnMatches(a, DrawnOf(c), DrawnOf(e.p), e.units)) return false;
    // A spiral given by its ends has no radii or angles to compare.
    const struct {
        int bit;
        const Cell* mine;
        const Cell* picked;
        const UnitEntry* units;
    } shape[4] = {{2, c.radius1, e.p.radius1, e.units}, {3, c.radius2, e.p.radius2, e.units},
                  {4, c.angle1, e.p.angle1, nullptr}, {5, c.angle2, e.p.angle2, nullptr}};
    for (const auto& s : shape)
        if (EditScrutinizes(a, s.bit) && (IsMissingCell(s.mine) || CompareValues(s.mine, s.picked, s.units))) return false;
    return true;
}

void CopySpiralEnds(ChainBuilder* chain, const SpiralCells& c) {
    CopyToChain(chain, kSpiralX1, c.x1);
    CopyToChain(chain, kSpiralY1, c.y1);
    CopyToChain(chain, kSpiralX2, c.x2);
    CopyToChain(chain, kSpiralY2, c.y2);
}

Cell* SpiralReplacement(const SpiralEdit& e, const SpiralCells& c) {
    uint32_t a = e.answer;
    Cell* item = NewEditedReplacement(a, e.record, c.item, CurveSubType(a, WorkingSubType(e.w.width), c.item->subType));
    if (!item) return nullptr;
    ChainBuilder chain = StartChain(item);
    CopyChosen(&chain, kSpiralColor, EditModifies(a, 8), e.w.color, e.p.color);
    CopyWidthChosen(&chain, kSpiralWidth, EditModifies(a, 1), e.w.width, c.width);
    CopyToChain(&chain, kSpiralCenterX, c.centerX);
    CopyToChain(&chain, kSpiralCenterY, c.centerY);
    // A spiral without the full set keeps its ends, and bits 2 to 5 have no effect on it. Going
    // the other way would write 0.0 for each cell it lacks.
    if (!HasShape(c)) {
        CopySpiralEnds(&chain, c);
    } else {
        CopyToChain(&chain, kSpiralRadius1, EditModifies(a, 2) ? e.w.radius1 : c.radius1);
        CopyToChain(&chain, kSpiralRadius2, EditModifies(a, 3) ? e.w.radius2 : c.radius2);
        CopyToChain(&chain, kSpiralAngle1, EditModifies(a, 4) ? e.w.angle1 : c.angle1);
        CopyToChain(&chain, kSpiralAngle2, EditModifies(a, 5) ? e.w.angle2 : c.angle2);
    }
    CopySignalChosen(&chain, EditModifies(a, 7), e.w.signal, c.signal);
    return FinishReplacement(item, chain);
}

Cell* SpiralFromWorking(const SpiralEdit& e) {
    Cell* item = NewReplacement(e.p.item, WorkingSubType(e.w.width), e.record->value);
    if (!item) return nullptr;
    ChainBuilder chain = StartChain(item);
    if (ColourGiven(e.w.color)) CopyToChain(&chain, kSpiralColor, e.w.color);
    CopyWorkingWidth(&chain, kSpiralWidth, e.w.width);
    CopyToChain(&chain, kSpiralCenterX, e.p.centerX);
    CopyToChain(&chain, kSpiralCenterY, e.p.centerY);
    // What is written follows the picked spiral rather than the record, so one given by its ends
    // does not gain radii and angles of 0.0.
    if (HasShape(e.p)) {
        CopyToChain(&chain, kSpiralRadius1, e.w.radius1);
        CopyToChain(&chain, kSpiralRadius2, e.w.radius2);
        CopyToChain(&chain, kSpiralAngle1, e.w.angle1);
        CopyToChain(&chain, kSpiralAngle2, e.w.angle2);
    }
    if (HasEnds(e.p)) CopySpiralEnds(&chain, e.p);
    return FinishFromWorking(item, &chain, e.record, e.w.signal, e.w.text);
}

}  // namespace

int ApplySpiralEdit(EditingWindow* window, Cell* picked, uint32_t answer) {
    EditRun run = StartEditRun(window, picked);
    if (!run.head || !picked) return 1;
    SpiralEdit e{GetHeaderRecord(run.head, kHeaderKeyDefaultSpiral), {}, {}, answer, window->UnitsTable};
    if (!e.record) return 1;
    IndexSpiralCells(&e.w, e.record);
    IndexSpiralCells(&e.p, picked);
    int mode = EditOtherMode(answer);
    if (mode == kEditThisItem) {
        ReplaceInRun(&run, picked, SpiralFromWorking(e));
    } else if (mode >= kEditComponent && mode <= kEditInFile) {
        // Matching and building are done per candidate, with e holding the picked spiral's cells
        // as the fixed side of each comparison.
        ScanEditScope(&run, picked, mode, [&](Cell* c) -> Cell* {
            if (ItemKind(c) != kItemSpiral) return nullptr;
            SpiralCells cells;
            IndexSpiralCells(&cells, c);
            return SpiralMatches(e, cells) ? SpiralReplacement(e, cells) : nullptr;
        });
    }
    return FinishEditRun(&run);
}

// ---- The working records

uint16_t WorkingRecordKey(const Cell* item) {
    switch (ItemKind(item)) {
    // Lines and fills share one kind but have separate records, so the presence of a vertex
    // decides.
    case kItemLine: return FirstFillVertex(const_cast<Cell*>(item)) ? kHeaderKeyDefaultFill : kHeaderKeyDefaultLine;
    case kItemArc: return kHeaderKeyDefaultArc;
    case kItemSpiral: return kHeaderKeyDefaultSpiral;
    case kItemPad: return kHeaderKeyDefaultPad;
    case kItemText: return kHeaderKeyDefaultText;
    default: return 0;   // no property dialog edits it
    }
}

// Prepares the record that the dialog edits and the appliers read back. Null when no dialog edits
// the item, the document has no such record or a cell is refused.
Cell* CopyItemToWorkingRecord(Cell* head, Cell* item) {
    uint16_t key = item ? WorkingRecordKey(item) : 0;
    Cell* record = key ? GetHeaderRecord(head, key) : nullptr;
    if (!record) return nullptr;
    // The cells of the previous edit go first, so any cell pointers indexed from this record
    // earlier are no longer valid.
    FreeChain(record);
    // The record's value carries the layer, which the replacement builders read from there.
    record->value = ItemLayer(item);
    ChainBuilder chain = StartChain(record);
    uint8_t kind = ItemKind(item);
    if (kind == kItemPad) {
        // Copying null makes a 0.0 cell, used here for its sub-type field: it holds the pad's own
        // sub-type at the front of the record.
        Cell* type = CopyToChain(&chain, kPadType, nullptr);
        if (type) type->subType = item->subType;
    }
    Cell* styleCell = nullptr;
    for (Cell* c = item->link; c && !chain.failed; c = c->link) {
        Cell* copy = PushCellCopy(&chain.tail->link, c);
        if (!copy) chain.failed = true;
        else chain.tail = copy;
        // The first cell whose low four tag bits equal kLineWidth is remembered; later matches are
        // copied but not used.
        if (copy && (copy->tag & 0x0F) == kLineWidth && !styleCell) styleCell = copy;
    }
    if (kind != kItemPad && kind != kItemText && !chain.failed) {
        // The dialog reads style and origin from the width cell.
        if (!styleCell) {
            // Before the closing text, so the record stays well formed.
            Cell* at = record;
            while (at->link && at->link->tag != kCodeText) at = at->link;
            styleCell = ChainAppendValue(at, kLineWidth, kCoordinateSubType, WordOf(0.0), WordOfInt(0));
            if (!styleCell) chain.failed = true;
        }
        // Stores the whole sub-type, so 0x21 carries origin 0x20 and style 1. WorkingSubType reads
        // it back, and CopyWorkingWidth clears it again on the way into an item.
        if (styleCell) styleCell->value = item->subType;
    }
    if (chain.failed) {
        // Leaves the record without cells rather than half filled. Its layer has already changed
        // by now, so after a null result the record does not describe the item.
        FreeChain(record);
        return nullptr;
    }
    return record;
}
