// The filled solid steps.
#include "commands/placefill.h"

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "commands/placecells.h"
#include "commands/protocol.h"
#include "core/datafile.h"
#include "core/items.h"
#include "core/undo.h"
#include "graphic/crosshair.h"
#include "graphic/grablist.h"
#include "graphic/grabpreview.h"
#include "render/backbuffer.h"
#include "render/itemdraw.h"
#include "render/viewhooks.h"
#include "core/framehooks.h"
#include "core/options.h"
#include "core/programstate.h"

namespace {

// Turns clicks into filled solids, which are line items with vertex cells. The freeform steps keep
// one GrabList node for each corner and, from the second corner on, a closing node behind them;
// completion reads the corners back from the nodes' first ends. The rectangle steps work from
// FirstPoint and the cursor instead, and both ways finish in EndFillSteps, which empties the
// GrabList and journals the new item. The fixed-size rectangle is built complete on the GrabList
// and committed by the next call.
constexpr uint8_t kFixedSegmentTag = 0x01;
constexpr uint8_t kNewestSegmentTag = 0x21;   // its second end follows the cursor
constexpr uint8_t kClosingSegmentTag = 0x11;  // its first end follows the cursor
constexpr uint8_t kFixedSizeTag = 0x31;       // the whole rectangle follows, committed as a new Fill
constexpr int kLastOrdinal = 19;

const char* const kOrdinals[kLastOrdinal + 1] = {
    "",        "first",   "second",  "third",     "fourth",   "fifth",    "sixth",
    "seventh", "eighth",  "ninth",   "tenth",     "eleventh", "twelfth",  "thirteenth",
    "fourteenth", "fifteenth", "sixteenth", "seventeenth", "eighteenth", "nineteenth"};

// Borrowed pointers into the document's default record; width, colour and constraint are null
// where the record lacks the cell.
struct FillDefault {
    Cell* record;
    Cell* width;
    Cell* colour;
    Cell* constraint;
    uint8_t style;
};

FillDefault ReadFillDefault(Cell* head) {
    Cell* r = GetHeaderRecord(head, kHeaderKeyDefaultFill);
    FillDefault d{r, SubCell(r, kLineWidth), SubCell(r, kLineColor), SubCell(r, kLineConstraint), 0};
    // The style is the low four bits of the width cell's value word: 0x23 gives 3. Without a width
    // cell it stays 0.
    if (d.width) d.style = d.width->value & 0x0F;
    return d;
}

// The colour word is read as signed, so 0 is a usable colour, while a word with the top bit set,
// such as 0xFFFFFFFF, is left out of the new item.
bool ColourUsable(const Cell* c) { return c && int32_t(c->a.u32[0]) >= 0; }

// A segment node of the point-to-point preview.
Cell* SegmentNode(EditingWindow* w, uint8_t tag, double x1, double y1, double x2, double y2) {
    Cell* node = AllocTaggedCell(MakeItemTagWord(tag, 0, 0));
    if (!node) return nullptr;
    int decimals = UnitPrecision(w);
    // DBL_MIN is the smallest normal positive double: a width that is not zero yet adds no
    // measurable thickness.
    Cell* last = AppendValue(node, kLineWidth, 3, DBL_MIN);
    last = AppendValue(last, kLineX1, decimals, x1);
    last = AppendValue(last, kLineY1, decimals, y1);
    last = AppendValue(last, kLineX2, decimals, x2);
    AppendValue(last, kLineY2, decimals, y2);
    return node;
}

void Unlink(Cell* node) { DeleteRecord(node); }

void FreeAllCarried(EditingWindow* w) {
    while (Cell* n = FirstCarried(w)) Unlink(n);
}

// Ends a fill's steps: slots, prompt, preview and marks cleared.
void EndFillSteps(EditingWindow* w, Cell* made) {
    InstallClickStep(w, nullptr, nullptr, "");
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    w->RubberBandMode = kRubberBandNone;
    FreeAllCarried(w);
    w->RubberBandOrigin = {0, 0};
    // Null when there were too few corners or no cell for the item; the steps are cleared all the
    // same.
    if (made) {
        JournalAdded(w->ActiveDataFile, made, kUndoNewStep);
        RedrawItem(w, made);
        InvalidateItem(w, made);
    }
    DrawCrossHair(w);
    EndScreenOutput();
    w->OrthoMode = kOrthoOff;
    ShowFunctionMessage(w, nullptr);
    InvalidateStatusBar(w);
}

// A Fill with the four corners of the rectangle.
Cell* AppendRectangle(Cell* last, int decimals, double x0, double y0, double x1, double y1) {
    const double corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (const auto& c : corners) {
        last = AppendValue(last, kLineVertexX, decimals, c[0]);
        last = AppendValue(last, kLineVertexY, decimals, c[1]);
    }
    return last;
}

}  // namespace

int FillPointStep(EditingWindow* w) {
    const double tol = PickTolerance(w);
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    w->RubberBandMode = kRubberBandDashedCrossHair;
    Cell* list = &w->GrabList;
    int n = CarriedCount(w);
    WorldPoint p = w->CursorPoint;
    bool add = true;
    Cell* newest = nullptr;   // the node the new one follows
    if (n > 0) {
        Cell* first = FirstCarried(w);
        Cell* last = PrevMember(list);
        // From here n is to count corners. Two corners or more carry the closing node as well, so
        // three nodes mean n = 2, and the newest segment is then the last but one.
        if (n > 1) {
            n--;
            last = PrevMember(last);
        }
        double lx1 = SubValue(last, kLineX1), ly1 = SubValue(last, kLineY1);
        double lx2 = SubValue(last, kLineX2), ly2 = SubValue(last, kLineY2);
        if (std::fabs(lx1 - lx2) < tol && std::fabs(ly1 - ly2) < tol) {
            // On the newest corner: that corner is taken back.
            n--;
            Cell* before = PrevMember(last);
            Unlink(last);
            // With no corner left, `before` is the list's head, whose tag must stay as it is.
            if (n != 0) before->tag = kNewestSegmentTag;
            // One corner has no closing line, so the node still standing at the end goes too.
            if (n == 1) Unlink(PrevMember(list));
            add = false;
        } else if (std::fabs(SubValue(first, kLineX1) - lx2) < tol && std::fabs(SubValue(first, kLineY1) - ly2) < tol) {
            add = false;   // on the first corner: only Esc completes the polygon
        } else {
            last->tag = kFixedSegmentTag;
            // The corner is the end shown by the preview, so both segments meet in the same
            // coordinates.
            p = {lx2, ly2};
            newest = last;
        }
    }
    if (add) {
        w->RubberBandOrigin = p;
        if (Cell* node = SegmentNode(w, kNewestSegmentTag, p.x, p.y, p.x, p.y)) {
            // Goes right behind the newest segment and so ahead of the closing node, which has to
            // stay last for the count above and for FillCompleteStep.
            ListInsertBefore(node, newest ? NextMember(newest) : list);
            n++;
            if (n == 2) {
                Cell* first = FirstCarried(w);
                Cell* closing = SegmentNode(w, kClosingSegmentTag, p.x, p.y, SubValue(first, kLineX1), SubValue(first, kLineY1));
                if (closing) ListInsertBefore(closing, list);
            }
        }
    }
    DrawCrossHair(w);
    EndScreenOutput();
    // The prompt names the next corner: with n = 2 it asks for the third and Esc still cancels,
    // with n = 3 it asks for the fourth and Esc completes. From the twentieth on the word is
    // "additional".
    int k = n + 1;
    std::string word = k <= kLastOrdinal ? kOrdinals[k] : "additional";
    std::string popup = "Select " + word +
                        (k <= 3 ? " point of filled solid or <escape> to cancel." : " point or <escape> to complete the filled solid.");
    ShowFunctionMessage(w, popup.c_str());
    SetPrompt(w->StepPrompt, ("Place Filled Solid: Select " + word + " point.").c_str());
    InvalidateStatusBar(w);
    return 0;
}

int FillCompleteStep(EditingWindow* w) {
    Cell* head = w->ActiveDataFile;
    FillDefault d = ReadFillDefault(head);
    Cell* fill = nullptr;
    if (CarriedCount(w) >= 4) {   // three corners or more
        std::vector<WorldPoint> corners;
        // Three segments and the closing node make the four tested above. The loop stops short of
        // the closing node, whose first end follows the cursor and is no corner.
        for (Cell* n = FirstCarried(w); n != PrevMember(&w->GrabList); n = NextMember(n))
            corners.push_back({SubValue(n, kLineX1), SubValue(n, kLineY1)});
        fill = ListAppendTagged(head, MakeItemTagWord(kItemLine, d.style, d.record->value));
        if (fill) {
            int decimals = UnitPrecision(w);
            Cell* last = fill;
            if (ColourUsable(d.colour)) last = AppendCopy(last, d.colour);
            if (d.width && GetCellValue(d.width) > 0)
                last = ChainAppendFields(last, kLineWidth, ValueSubType(decimals, 0), d.width->value, WordOf(GetCellValue(d.width)), WordOfInt(0));
            // The extents start reversed so that the first corner sets all four. Corners (1,2),
            // (4,0) and (3,5) leave X1 = 1, Y1 = 0, X2 = 4, Y2 = 5: a fill's end cells hold its
            // bounding box.
            double x0 = DBL_MAX, y0 = DBL_MAX, x1 = -DBL_MAX, y1 = -DBL_MAX;
            for (WorldPoint c : corners) {
                last = AppendValue(last, kLineVertexX, decimals, c.x);
                last = AppendValue(last, kLineVertexY, decimals, c.y);
                x0 = std::fmin(x0, c.x), y0 = std::fmin(y0, c.y), x1 = std::fmax(x1, c.x), y1 = std::fmax(y1, c.y);
            }
            last = AppendValue(last, kLineX1, decimals, x0);
            last = AppendValue(last, kLineY1, decimals, y0);
            last = AppendValue(last, kLineX2, decimals, x1);
            AppendValue(last, kLineY2, decimals, y1);
        }
    }
    EndFillSteps(w, fill);
    return 0;
}

int RectFillFirstCornerStep(EditingWindow* w) {
    StartRectangleBand(w);
    // The cancel step in place is handed on, so Esc keeps its handler for the second corner.
    InstallClickStep(w, RectFillSecondCornerStep, w->CancelStep,
                     "Place Rectangular Filled Solid: Select second corner point.");
    ShowFunctionMessage(w, "Select second corner of rectangular filled solid or <escape> to cancel.");
    InvalidateStatusBar(w);
    return 0;
}

int RectFillSecondCornerStep(EditingWindow* w) {
    Cell* head = w->ActiveDataFile;
    FillDefault d = ReadFillDefault(head);
    double x0 = std::fmin(w->FirstPoint.x, w->CursorPoint.x), x1 = std::fmax(w->FirstPoint.x, w->CursorPoint.x);
    double y0 = std::fmin(w->FirstPoint.y, w->CursorPoint.y), y1 = std::fmax(w->FirstPoint.y, w->CursorPoint.y);
    if (d.constraint && d.constraint->value == kConstraintFixedAspect) {
        double X = d.constraint->a.f[0], Y = d.constraint->a.f[1];
        double width = x1 - x0, height = y1 - y0;
        // The rectangle grows about its centre to the ratio; a ratio that is
        // not a proper one leaves it as drawn.
        if (X > 0 && Y > 0 && std::isfinite(X) && std::isfinite(Y)) {
            // The side that is short for the ratio grows, the other stays. With 2:1, a drawing 3
            // wide and 4 high has 4 > 1.5 and gains 2.5 on each side, ending 8 by 4; one 10 wide
            // and 2 high gains 1.5 above and below, ending 10 by 5.
            if (height / Y > width / X) {
                double grow = (height * X / Y - width) / 2;
                x0 -= grow, x1 += grow;
            } else {
                double grow = (width * Y / X - height) / 2;
                y0 -= grow, y1 += grow;
            }
        }
    }
    int decimals = UnitPrecision(w);
    // Takes the current layer, where the freeform fill takes the layer word of the default record.
    Cell* fill = ListAppendTagged(head, MakeItemTagWord(kItemLine, d.style, uint16_t(CurrentLayer(w))));
    if (fill) {
        Cell* last = d.width ? AppendCopy(fill, d.width) : AppendValue(fill, kLineWidth, 0, 0.0);
        if (ColourUsable(d.colour)) last = AppendCopy(last, d.colour);
        last = AppendValue(last, kLineX1, decimals, x0);
        last = AppendValue(last, kLineY1, decimals, y0);
        last = AppendValue(last, kLineX2, decimals, x1);
        last = AppendValue(last, kLineY2, decimals, y1);
        AppendRectangle(last, decimals, x0, y0, x1, y1);
    }
    EndFillSteps(w, fill);
    return 0;
}

// Nothing has reached the document at this point, so no undo record is needed.
int RectFillCancelStep(EditingWindow* w) {
    InstallClickStep(w, nullptr, nullptr, "");
    EndRectangleBand(w);
    ShowFunctionMessage(w, nullptr);
    InvalidateStatusBar(w);
    return 0;
}

int PlaceFixedSizeFill(EditingWindow* w) {
    Cell* head = w->ActiveDataFile;
    if (w->CrossHairState == kCrossHairOff || !head) return 0;
    FillDefault d = ReadFillDefault(head);
    // Here the constraint's pair is the size itself, not a ratio; without one the rectangle is 1
    // by 1.
    double X = d.constraint ? d.constraint->a.f[0] : 1.0, Y = d.constraint ? d.constraint->a.f[1] : 1.0;
    const WorldPoint c = w->CursorPoint;
    if (FirstCarried(w)) {
        CommitCarriedItems(w);
        return 0;
    }
    BeginScreenOutput(w->View);
    EraseCrossHair(w);
    Cell* node = ListAppendTagged(&w->GrabList, MakeItemTagWord(kFixedSizeTag, d.style, uint16_t(CurrentLayer(w))));
    if (node) {
        uint8_t sub = d.width ? d.width->subType : 0;
        Cell* last = ChainAppendFields(node, kLineWidth, sub, d.style, WordOf(d.width ? GetCellValue(d.width) : 0.0), WordOfInt(0));
        if (d.constraint) last = AppendCopy(last, d.constraint);
        if (ColourUsable(d.colour)) last = AppendCopy(last, d.colour);
        // Centred on the cursor: 2 by 1 at (10,10) spans 9 to 11 and 9.5 to 10.5.
        double x0 = c.x - X / 2, y0 = c.y - Y / 2, x1 = c.x + X / 2, y1 = c.y + Y / 2;
        last = AppendValue(last, kLineX1, kCoordinateSubType, x0);
        last = AppendValue(last, kLineY1, kCoordinateSubType, y0);
        last = AppendValue(last, kLineX2, kCoordinateSubType, x1);
        last = AppendValue(last, kLineY2, kCoordinateSubType, y1);
        AppendRectangle(last, kCoordinateSubType, x0, y0, x1, y1);
    }
    SetOrthoMode(w, kOrthoOff);
    w->RubberBandOrigin = c;
    DrawCrossHair(w);
    EndScreenOutput();
    return 1;
}
