// Thermal spokes from pads into the flood, and the hatch strokes that fill
// the flood area.
#include <algorithm>
#include <cmath>
#include <thread>

#include "core/decode.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/textbuild.h"
#include "core/textcursor.h"
#include "graphic/hittest.h"
#include "isolation/isolation.h"
#include "isolation/isolationcalls.h"
#include "platform/messagebox.h"
#include "render/screenhold.h"

namespace {

// E hits an obstacle other than the pad's own entry.
bool SpokeBlocked(const IsolationWork* work, const SourceEntry& pad, double x, double y) {
    // The tested point is the centre of a tool-wide stroke end, so just under half the tool is
    // added to each clearance. A tool of 10 and a lineClearance of 8 give 12.9, slightly under the
    // full 13. Only this end point is tested, not the way from the pad to it.
    double lineTol = 0.49 * work->tool + work->lineClearance, padTol = 0.49 * work->tool + work->padClearance;
    bool blocked = false;
    ForNearSources(const_cast<IsolationWork*>(work), x, y, x, y, 0.5 * work->tool, [&](const SourceEntry& e) {
        // Compared by address, so the caller must pass the source list's own element and not a
        // copy.
        if (&e == &pad) return true;
        switch (e.tag) {
        case kSourceLine: blocked = HitLine(e.item, x, y, lineTol, nullptr) != kHitMiss; break;
        case kSourceArc: blocked = HitArc(e.item, x, y, lineTol, nullptr) != kHitMiss; break;
        case kSourcePad: blocked = HitPad(e.item, x, y, padTol, nullptr) != kHitMiss; break;
        }
        // Each case overwrites the flag, so the walk has to end at the first hit; a later miss
        // would clear it again.
        return !blocked;
    });
    return blocked;
}

// The question about a pad that no spoke reaches; 1 to go on.
int AskGoOn(IsolationWork* work, double x, double y) {
    char text[256];
    OutCursor out = OutCursorOf(text, sizeof text);
    // The position is told relative to the window's zero point, or in plain document coordinates
    // when there is no window.
    WorldPoint zero = work->window ? work->window->ZeroPoint : WorldPoint{0, 0};
    AppendText(out, "The power/ground pad at location:\n   X = ");
    AppendRealCompactDecimal(out, x - zero.x, 6);
    AppendText(out, "\"   Y = ");
    AppendRealCompactDecimal(out, y - zero.y, 6);
    AppendText(out, "\"\ncannot be connected to the flood plane.\n\nDo you wish to continue?");
    // Only Cancel ends the run; any other answer goes on.
    return AskUnconnectedPad(work->window, text, "Flood Fill Unconnection") != kMessageAnswerCancel;
}

// The block's box inset by half a tool: left, bottom, right, top.
struct HatchBox {
    double left, bottom, right, top;
};

HatchBox InsetBlockBox(const IsolationWork* work) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Reads the corners up to the first vertex cell. Without a block all four stay 0, and a tool
    // of 10 then gives left 5 and right -5, an inverted box in which neither Hatch nor
    // HatchDiagonal draws a stroke.
    for (const Cell* c = work->window->DefinedBlock ? work->window->DefinedBlock->link : nullptr;
         c && c->tag != kLineVertexX; c = c->link) {
        if (c->tag == kLineX1) x1 = CellDouble(c);
        else if (c->tag == kLineY1) y1 = CellDouble(c);
        else if (c->tag == kLineX2) x2 = CellDouble(c);
        else if (c->tag == kLineY2) y2 = CellDouble(c);
    }
    double h = work->tool / 2;
    // The corners may be stored in either order. The inset keeps the edge of a tool-wide stroke
    // within the block's box.
    return {std::min(x1, x2) + h, std::min(y1, y2) + h, std::max(x1, x2) - h, std::max(y1, y2) - h};
}

void Stroke(IsolationWork* work, double x1, double y1, double x2, double y2) {
    OutlinePiece line = {};
    line.tag = kItemLine;
    line.index = kHatchIndex;
    line.width = work->tool;
    line.x1 = x1, line.y1 = y1, line.x2 = x2, line.y2 = y2;
    ClipOutlineLine(work, line);
}

// Parallel strokes at the step, as long as the count stays finite and the
// user does not stop the run.
int Hatch(IsolationWork* work, bool vertical) {
    IsolationIndexScope index(work);
    HatchBox b = InsetBlockBox(work);
    double d = work->tool - work->overlap;
    // An overlap as large as the tool gives no forward step, and the loop below would not end. The
    // negated test also catches NaN.
    if (!(d > 0)) return 1;
    double from = vertical ? b.left : b.bottom, to = vertical ? b.right : b.top;
    int64_t total = int64_t((to - from) / d) - 1;
    // With a box from 5 to 95, a tool of 10 and an overlap of 2 the strokes lie at 13, 21 and so
    // on up to 93; 101 ends the loop. Each place is worked out from k, so rounding errors do not
    // add up.
    for (int64_t k = 1;; k++) {
        double at = from + double(k) * d;
        if (!(at < to)) break;
        if (vertical) Stroke(work, at, b.bottom, at, b.top);
        else Stroke(work, b.left, at, b.right, at);
        ShowIsolationProgress(work, k, total);
        // The mask polls once in kIsolationPollSteps strokes, which holds only while that constant
        // is a power of two. A stop still draws what was made and returns 1.
        if ((k & (kIsolationPollSteps - 1)) == 0 && IsolationStopped(work->window)) break;
    }
    DrawRunItems(work);
    return 1;
}

}  // namespace

// Adds up to four spokes from the centre of each fitting pad. Returns 1 at the end and -1 when the
// user cancels or stops; spokes already added stay in the run.
int ConnectThermalPads(IsolationWork* work) {
    IsolationIndexScope index(work);
    int64_t total = int64_t(work->sourceList.size());
    int64_t position = 0;
    for (const SourceEntry& e : work->sourceList) {
        position++;
        Cell* item = e.item;
        if (item->tag != kItemPad) continue;
        uint8_t type = item->subType & kPadTypeMask;
        int shape = type & kPadShapeMask;
        if (shape != 1 && shape != kPadShapeRectangle) continue;
        PadData pad;
        DecodePad(&pad, item);
        // A pad fits by carrying the hot signal, or by lacking the surface bit and lying on the
        // target layer. A hotSignal of 0 matches nothing, so pads with signal 0 do not fit by
        // signal.
        if (!(work->hotSignal && pad.signal == work->hotSignal) &&
            !((type & kPadSurface) == 0 && ItemLayer(item) == work->targetLayer))
            continue;
        double t = pad.rotation;
        // An equal-sided pad of type 1 drops its own rotation for an eighth of a turn, which puts
        // its spokes on the diagonals.
        if (type == 1 && pad.sizeX == pad.sizeY) t = 0.125;
        // The end lies half a tool plus the clearance beyond the pad's edge: sizeX 60, tool 10 and
        // padClearance 8 give 30 + 5 + 8 = 43 from the centre.
        double ax = (pad.sizeX + work->tool) / 2 + work->padClearance;
        double ay = (pad.sizeY + work->tool) / 2 + work->padClearance;
        double v[2][2] = {{ax, 0}, {0, ay}};
        if (t != 0) {
            double sine, cosine;
            TurnSinCos(&sine, &cosine, t);
            for (auto& p : v) RotateBySinCos(p[0], p[1], sine, cosine);
        }
        const double spokes[4][2] = {{v[0][0], v[0][1]}, {v[1][0], v[1][1]}, {-v[0][0], -v[0][1]}, {-v[1][0], -v[1][1]}};
        int drawn = 0;
        for (const auto& s : spokes) {
            double ex = pad.centerX + s[0], ey = pad.centerY + s[1];
            // An end that does not meet the boundary has nothing to connect to, so that spoke is
            // left out.
            if (HitBoundary(work, ex, ey) == kHitMiss) continue;
            if (SpokeBlocked(work, e, ex, ey)) continue;
            {
                ScreenHold hold;   // the spoke joins a document the view may be drawing
                Cell* line = NewLineItem(work->dataFile, uint16_t(work->targetLayer), kFloodItemStyle,
                                         uint8_t(work->widthPrecision), work->tool, pad.centerX, pad.centerY, ex, ey,
                                         work->outputSignal);
                // A line that could not be made is not counted, so a pad with no other spoke is
                // asked about as unconnected.
                if (line) {
                    AddRunItem(work, line);
                    drawn++;
                }
            }
            // The hold's block has closed by now, so another thread gets its turn between two
            // spokes.
            std::this_thread::yield();
        }
        // The spokes made so far show before the question is asked.
        if (!drawn) DrawRunItems(work);
        if (!drawn && !AskGoOn(work, pad.centerX, pad.centerY)) return -1;
        ShowIsolationProgress(work, position, total);
        if (IsolationStopped(work->window)) {
            DrawRunItems(work);
            return -1;
        }
    }
    DrawRunItems(work);
    return 1;
}

int HatchHorizontal(IsolationWork* work) { return Hatch(work, false); }
int HatchVertical(IsolationWork* work) { return Hatch(work, true); }

int HatchDiagonal(IsolationWork* work) {
    IsolationIndexScope index(work);
    HatchBox b = InsetBlockBox(work);
    double g = work->hatchGrid;
    if (!(g > 0)) return 1;
    // A box 90 wide and 50 high with a grid of 20 gives 140 / 20 = 7 strokes each way. The seventh
    // rising stroke passes through the top left corner, so the whole box is crossed.
    int64_t n = int64_t(((b.right - b.left) + (b.top - b.bottom)) / g);
    for (int64_t k = 1; k <= n; k++) {
        // Rising strokes move from the bottom right corner towards the top left. Long ones run
        // past the box and are left to ClipOutlineLine.
        Stroke(work, b.right - k * g, b.bottom, b.right, b.bottom + k * g);
        ShowIsolationProgress(work, k, 2 * n);
        if ((k & (kIsolationPollSteps - 1)) == 0 && IsolationStopped(work->window)) {
            // A stop here must return and not just break, or the falling strokes would still be
            // drawn.
            DrawRunItems(work);
            return 1;
        }
    }
    // Falling strokes start at the bottom left corner; progress runs on from n to 2 * n.
    for (int64_t k = 1; k <= n; k++) {
        Stroke(work, b.left, b.bottom + k * g, b.left + k * g, b.bottom);
        ShowIsolationProgress(work, n + k, 2 * n);
        if ((k & (kIsolationPollSteps - 1)) == 0 && IsolationStopped(work->window)) break;
    }
    DrawRunItems(work);
    return 1;
}
