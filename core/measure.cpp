// Measurements on Items. A text is measured with the glyph advances of the
// built-in font 15 whatever its own font, so that a text's stored length does
// not depend on which font files are loaded.
#include "core/measure.h"

#include <cmath>
#include <utility>

#include "core/datafile.h"
#include "core/fonttable.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/textchain.h"

namespace {

// Text characters with a meaning for measuring.
constexpr unsigned char kCharSmaller = 194;   // following characters 0.8 times as high
constexpr unsigned char kCharLarger = 195;    // following characters 1.25 times as high
constexpr unsigned char kCharNoRoom1 = 192;
constexpr unsigned char kCharNoRoom2 = 193;

// A double that is not finite counts as 0, so one bad number cannot spread.
double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

// The Length cell, added behind the leading height, x and y cells when the
// item has none; null when the pool gives out.
Cell* LengthCell(Cell* item) {
    for (Cell* sub = item->link; sub && sub->tag != kCodeText; sub = sub->link)
        if (sub->tag == kTextLength) return sub;
    Cell* after = item;
    const uint8_t leading[] = {kTextHeight, kTextX, kTextY};
    for (uint8_t code : leading)
        if (after->link && after->link->tag == code) after = after->link;
    return ChainAppendValue(after, kTextLength, kCoordinateSubType, WordOf(0.0), WordOfInt(0));
}

// A glyph header's x cell (origin or right edge), 0 when missing.
double GlyphEdge(Cell* header, uint8_t code) {
    Cell* cell = FindSubCell(header, code);
    return cell ? CellDouble(cell) : 0.0;
}

struct TextRun {
    double best;    // widest finished line
    double cur;     // the line being measured
    double h;       // character height after the size codes
    int breaks;
};

void MeasureChars(TextRun& run, const Cell* first, double aspect, bool monoSpaced) {
    for (const Cell* cell = first; cell && cell->tag == kCodeText; cell = cell->link) {
        const unsigned char* chars = reinterpret_cast<const unsigned char*>(CellChars(cell));
        for (int i = 0; i < kCellTextSize; i++) {
            unsigned char c = chars[i];
            switch (c) {
            case 0:
                return;
            case kLineBreakChar:
                if (run.cur > run.best) run.best = run.cur;
                run.cur = 0.0;
                run.breaks++;
                break;
            case kCharNoRoom1:
            case kCharNoRoom2:
                break;
            case kCharSmaller:
                run.h *= 0.8;
                break;
            case kCharLarger:
                run.h *= 1.25;
                break;
            default: {
                Cell* glyph = GlyphHeader(kLegacyFont, c);
                if (!glyph) break;   // a character without a glyph takes no room
                double advance = run.h;
                // Measured from the glyph's origin to its right edge.
                if (!monoSpaced) advance = (GlyphEdge(glyph, kGlyphRight) - GlyphEdge(glyph, kGlyphOriginX)) * run.h;
                run.cur += advance * aspect;
                break;
            }
            }
        }
    }
}

}  // namespace

double LineLength(Cell* item) {
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    for (Cell* sub = item->link; sub && sub->tag != kCodeText; sub = sub->link) {
        switch (sub->tag) {
        case kLineX1: x1 = CellDouble(sub); break;
        case kLineY1: y1 = CellDouble(sub); break;
        case kLineX2: x2 = CellDouble(sub); break;
        case kLineY2: y2 = CellDouble(sub); break;
        default: break;
        }
    }
    return PointDistance(x1, y1, x2, y2);
}

double LineWidth(Cell* item) { return GetCellValue(FindSubCell(item, kLineWidth)); }

double MeasureTextLength(Cell* item) {
    TextData text;
    // The search context resolves "&n" and "&@" as the drawing does, so the
    // length is that of the characters shown.
    DecodeText(&text, item, kFindComponent);
    double aspect = text.aspect != 0.0 ? text.aspect : 1.0;
    bool monoSpaced = (text.style & kTextStyleMonoSpaced) != 0;

    TextRun run = {0.0, 0.0, text.height, 0};
    const Cell* shown = text.signal ? text.signal->link : text.text;
    MeasureChars(run, shown, aspect, monoSpaced);

    double result = run.cur > run.best ? run.cur : run.best;
    double trim = run.h * aspect / 3.0;   // the space after the last character
    if (result > trim) result -= trim;
    result = Finite(result);

    Cell* cell = LengthCell(item);
    if (!cell) return result;
    if (CellDouble(cell) < 0.0) result = -result;
    SetCellDouble(cell, result);
    cell->value = uint16_t(run.breaks > 0xFFFF ? 0xFFFF : run.breaks);
    return result;
}

int PolygonPerimeterArea(Cell* item, double* perimeter, double* area) {
    int count = 0;
    double length = 0.0, sum = 0.0;
    double x0 = 0.0, y0 = 0.0, px = 0.0, py = 0.0;
    for (Cell* v = FirstFillVertex(item); v; v = NextFillVertex(v)) {
        double x = CellDouble(v), y = CellDouble(v->link);
        if (count == 0) {
            x0 = x;
            y0 = y;
        } else {
            length += PointDistance(px, py, x, y);
            // The shoelace sum about the first vertex keeps far-off outlines
            // free of the cancellation of large products.
            sum += (py - y0) * (x - x0) - (px - x0) * (y - y0);
        }
        px = x;
        py = y;
        count++;
    }
    if (count > 0) length += PointDistance(px, py, x0, y0);
    if (perimeter) *perimeter = length;
    if (area) *area = std::fabs(sum) / 2.0;
    return count;
}

int BulgeToArc(const LineData* in, ArcData* out) {
    double b = in->bulge;
    if (b == 0.0 || !std::isfinite(b)) return 0;
    double sx = in->x1, sy = in->y1, ex = in->x2, ey = in->y2;
    if (b < 0.0) {
        std::swap(sx, ex);
        std::swap(sy, ey);
        b = -b;
    }
    b -= std::floor(b);   // whole turns drawn twice look the same
    // A whole number of turns leaves no sweep: the segment has no arc and is
    // drawn straight.
    if (!(b > 0.0 && b < 1.0)) return 0;
    double h = DirectionTurns(sx, sy, ex, ey);
    double l = PointDistance(sx, sy, ex, ey);
    double r = l / (2.0 * std::sin(kTwoPi / 2.0 * b));
    if (!std::isfinite(r)) return 0;   // a sweep so small that the radius overflows
    double o = 0.75 - b / 2.0 + h;
    if (o < 0.0) o += 1.0;
    if (o > 1.0) o -= 1.0;
    double dx, dy;
    PolarTurns(dx, dy, r, o);

    ArcData arc = {};
    arc.kind = kItemArc;
    arc.flags = in->flags;
    arc.layer = in->layer;
    arc.colour = in->colour;
    arc.signal = in->signal;
    arc.width = in->width;
    arc.centerX = sx - dx;
    arc.centerY = sy - dy;
    arc.start = o;
    arc.sweep = b;
    arc.radius = r;
    *out = arc;
    return 1;
}
