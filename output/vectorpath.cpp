/*
 * Writes lines, fills, arcs, spirals and pads given in world coordinates as path operators into
 * the page's buffer, which is handed on to a capture string, a printer or a file. An item sets
 * colour and pen first, then moves and draws; each number and operator ends in EmitBytes, where
 * Reserve makes room. The path state remembers what was last written, so that repeats are left out
 * and touching segments share one path. Strokes are therefore late: VectorSegment leaves its path
 * open, and StrokePath has to run before a page ends or its last path is not painted.
 * StartVectorPage comes before any item.
 */
#include "output/vectorpath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/geometry.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/textbuild.h"
#include "output/printer.h"

namespace {

// Length of a Bezier handle, as a share of the radius, that makes one cubic curve follow a quarter
// circle.
constexpr double kBezierHandle = 0.5522847498;
// A styled line of more dots or dashes than this is drawn with this many:
// beyond it they merge on any device, and the page stays of a sane size.
constexpr double kMostPieces = 1000000;

bool IsPdf(const VectorPage& page) { return page.Dialect == kDialectPdf; }

// Room for the piece, sending the buffer on first when it would not fit.
char* Reserve(VectorPage& page, size_t count) {
    // FlushPage sets Cursor to 0 even after a failure, so what follows fits. A piece larger than
    // the whole buffer flushes first and then grows it. The pointer holds only until the next
    // call.
    if (page.Buffer.size() < kPageBufferSize) page.Buffer.resize(kPageBufferSize);
    if (page.Cursor + count > page.Buffer.size()) FlushPage(page);
    if (count > page.Buffer.size()) page.Buffer.resize(count);
    return page.Buffer.data() + page.Cursor;
}

void EmitNumberText(VectorPage& page, double value, int decimals) {
    char text[300];
    FormatRealCompact(text, sizeof text, value, decimals);
    EmitText(page, text);
}

// The colour's three components and the operator.
void EmitColour(VectorPage& page, uint32_t colour, const char* op) {
    // Inverted only on output: the path state keeps the colour as asked for, so the comparison in
    // SetStrokeColour and SetFillColour still works on a negative page.
    if (IsPdf(page) && (page.Flags & kPrintNegative)) colour ^= 0xFFFFFF;
    EmitNumberText(page, double((colour >> 16) & 0xFF) / 255, 3);
    EmitText(page, " ");
    EmitNumberText(page, double((colour >> 8) & 0xFF) / 255, 3);
    EmitText(page, " ");
    EmitNumberText(page, double(colour & 0xFF) / 255, 3);
    EmitText(page, op);
}

// A point along the line from (x1, y1) at `distance` of its length `len`.
void PointAlong(const LineData& l, double len, double distance, double* x, double* y) {
    *x = l.x1 + distance * (l.x2 - l.x1) / len;
    *y = l.y1 + distance * (l.y2 - l.y1) / len;
}

double PieceCount(double value) { return std::min(std::floor(value), kMostPieces); }

}  // namespace

// Leaves the target, scale, region and flags as they are; the caller sets those.
void StartVectorPage(VectorPage& page, VectorDialect dialect) {
    page.Dialect = dialect;
    page.Buffer.assign(kPageBufferSize, 0);
    page.Cursor = 0;
    page.Flushed = 0;
    page.Failed = 0;
    ResetPathState(page);
}

// These values have to agree with what the page's prologue has set, since SetPen writes nothing
// for a cap of 1 or a width of 0 here. kNoColour lies outside 0xRRGGBB, so even black or white is
// written the first time.
void ResetPathState(VectorPage& page) {
    page.Path = VectorPathState{};
    page.Path.LineCap = 1;
    page.Path.StrokeColour = kNoColour;
    page.Path.FillColour = kNoColour;
}

int FlushPage(VectorPage& page) {
    if (page.Cursor > 0 && !page.Failed) {
        if (page.Capture) {
            page.Capture->append(page.Buffer.data(), page.Cursor);
        } else if (page.Printer) {
            if (!WriteRawPrinterJob(page.Printer, page.Buffer.data(), page.Cursor)) page.Failed = 1;
        } else if (page.OutputFile) {
            if (!WriteFileBytes(page.OutputFile, page.Buffer.data(), int64_t(page.Cursor))) page.Failed = 1;
        } else {
            // Bytes with nowhere to go count as a failed write.
            page.Failed = 1;
        }
    }
    // Counted and emptied after a failure too, so callers can go on writing without checking each
    // call and PageOffset keeps rising.
    page.Flushed += int64_t(page.Cursor);
    page.Cursor = 0;
    return page.Failed ? 0 : 1;
}

void FlushPageIfFull(VectorPage& page) {
    if (page.Cursor >= kPageFlushSize) FlushPage(page);
}

void EmitBytes(VectorPage& page, const char* bytes, size_t count) {
    // Reserve may flush and set Cursor back to 0, so Cursor is advanced only after it has
    // returned.
    std::memcpy(Reserve(page, count), bytes, count);
    page.Cursor += count;
    page.Path.LineLength += int32_t(count);
}

void EmitText(VectorPage& page, const char* text) { EmitBytes(page, text, std::strlen(text)); }

void EmitInteger(VectorPage& page, int64_t n) {
    std::string text = std::to_string(n) + " ";
    EmitText(page, text.c_str());
}

void EmitDigits(VectorPage& page, int64_t n, int count) {
    // A negative number is written as 0, and one with more digits than `count` is not cut. 17 with
    // count 10 gives 0000000017.
    std::string digits = std::to_string(n < 0 ? 0 : n);
    if (int(digits.size()) < count) digits.insert(0, size_t(count) - digits.size(), '0');
    digits += ' ';
    EmitText(page, digits.c_str());
}

void EmitLength(VectorPage& page, double inches) {
    EmitNumberText(page, inches * 72, 2);
    EmitText(page, " ");
}

void EndLine(VectorPage& page) {
    if (page.Path.LineLength != 0) EmitBytes(page, "\n", 1);
    page.Path.LineLength = 0;
}

void EmitLine(VectorPage& page, const char* text) {
    EmitText(page, text);
    EmitBytes(page, "\n", 1);
    page.Path.LineLength = 0;
}

void TakeBackBlank(VectorPage& page) {
    // Works only while the blank is still in the buffer; after a flush nothing is taken back.
    if (page.Cursor > 0 && page.Buffer[page.Cursor - 1] == ' ') {
        page.Cursor--;
        page.Path.LineLength--;
    }
}

// ---- Path operations

void EmitCurvePoint(VectorPage& page, double x, double y) {
    // Mirroring measures from the right edge. With MinX 1, MaxX 5 and scale 0.5, x = 2 lands at
    // 0.5 inch (36 points), or mirrored at 1.5 inches (108 points).
    double px = (page.Flags & kPrintMirror) ? (page.MaxX - x) * page.Scale : (x - page.MinX) * page.Scale;
    EmitLength(page, px);
    EmitLength(page, (y - page.MinY) * page.Scale);
    // Kept in world units, before rounding to two decimals, so that MoveTo and LineTo can compare
    // points exactly.
    page.Path.CurrentX = x;
    page.Path.CurrentY = y;
}

void EmitPoint(VectorPage& page, double x, double y) {
    EmitCurvePoint(page, x, y);
    // PathOpen alone picks the operator, so MoveTo has to stroke first and LineTo has to mark the
    // path open first. In PostScript these short names must come from the prologue.
    EmitText(page, page.Path.PathOpen ? "l " : "m ");
}

void MarkPathOpen(VectorPage& page) { page.Path.PathOpen = true; }

void MoveTo(VectorPage& page, double x, double y) {
    // The open path already ends here, so it simply goes on; this is what joins touching segments.
    if (page.Path.PathOpen && x == page.Path.CurrentX && y == page.Path.CurrentY) return;
    StrokePath(page);
    EmitPoint(page, x, y);
}

void LineTo(VectorPage& page, double x, double y) {
    // Skipped only on an open path. Right after a written move the path is not open yet, so a line
    // to the same point is written and its round cap paints a dot.
    if (page.Path.PathOpen && x == page.Path.CurrentX && y == page.Path.CurrentY) return;
    MarkPathOpen(page);
    EmitPoint(page, x, y);
}

void StrokePath(VectorPage& page) {
    if (!page.Path.PathOpen) return;
    EmitBytes(page, "S\n", 2);
    page.Path.PathOpen = false;
    page.Path.LineLength = 0;
}

void SetPen(VectorPage& page, double width, int cap) {
    // Cap and width apply to a whole path when it is stroked, so segments already waiting are
    // stroked with the old pen before either changes.
    if (cap != page.Path.LineCap) {
        if (page.Path.PathOpen) {
            StrokePath(page);
            EndLine(page);
        }
        EmitInteger(page, cap);
        EmitText(page, IsPdf(page) ? " J " : "J ");
        page.Path.LineCap = cap;
    }
    if (width != page.Path.LineWidth) {
        if (page.Path.PathOpen) {
            StrokePath(page);
            EndLine(page);
        }
        EmitLength(page, width * page.Scale);
        EmitText(page, "w ");
        page.Path.LineWidth = width;
    }
}

void SetStrokeColour(VectorPage& page, uint32_t colour) {
    if (colour == page.Path.StrokeColour) return;
    StrokePath(page);
    EmitColour(page, colour, " RG ");
    page.Path.StrokeColour = colour;
}

void SetFillColour(VectorPage& page, uint32_t colour) {
    if (colour == page.Path.FillColour) return;
    StrokePath(page);
    EmitColour(page, colour, " rg ");
    page.Path.FillColour = colour;
}

// ---- Items

void VectorSegment(VectorPage& page, double width, double x1, double y1, double x2, double y2) {
    SetPen(page, width > 0 ? width : 0.001, 1);
    // Starts from the end nearer to the current point, so a chain continues whichever way its
    // segments run. At (5, 0), the segment (9, 0) to (5, 0) has a = 4 and b = 0 and is drawn from
    // (5, 0) to (9, 0).
    const double a = std::fabs(x1 - page.Path.CurrentX) + std::fabs(y1 - page.Path.CurrentY);
    const double b = std::fabs(x2 - page.Path.CurrentX) + std::fabs(y2 - page.Path.CurrentY);
    if (b > a) {
        MoveTo(page, x1, y1);
        LineTo(page, x2, y2);
    } else {
        MoveTo(page, x2, y2);
        LineTo(page, x1, y1);
    }
}

void VectorSegment(VectorPage& page, const LineData& l) { VectorSegment(page, l.width, l.x1, l.y1, l.x2, l.y2); }

void VectorLine(VectorPage& page, const LineData& l) {
    SetStrokeColour(page, uint32_t(l.colour));
    // Bulge comes first, then vertices, then style: a bulged line is drawn as a solid arc whatever
    // its style.
    if (l.bulge != 0) {
        ArcData arc{};
        if (BulgeToArc(&l, &arc)) VectorArc(page, l.width, arc.centerX, arc.centerY, arc.radius, arc.start, arc.sweep, 0, 0);
        return;
    }
    if (l.firstVertex) {
        VectorFill(page, l);
        return;
    }
    const double w = l.width;
    const double len = std::hypot(l.x2 - l.x1, l.y2 - l.y1);
    const int style = l.flags & kItemStyleMask;
    if (style > 3) return;
    // A styled line without a width or a length has no dot or dash count:
    // it is drawn as the plain line (a dot when it has no length).
    if (style == 0 || !(w > 0) || !(len > 0) || !std::isfinite(len / w)) {
        VectorSegment(page, l);
        return;
    }
    double ax, ay, bx, by;
    if (style == 1) {
        // Dots about 2.83 widths apart, one on each end. Length 10 and width 1 give n = 3 and four
        // dots. Short lines are packed closer: length 2.5 gives n = 1, then 2, so three dots.
        double n = PieceCount(len / (2 * 1.4142135623731 * w));
        if (n == 0) n = 1;
        if (n == 1) n = std::max(1.0, PieceCount(len / w));
        const double s = len / n;
        for (double i = 0; i <= n; i++) {
            PointAlong(l, len, i * s, &ax, &ay);
            VectorSegment(page, w, ax, ay, ax, ay);
        }
    } else if (style == 2) {
        // An odd count makes the line begin and end with a dash. Length 48 and width 1 give 6,
        // then 7 pieces: four dashes and three gaps.
        const double n = double(int64_t(PieceCount(len / (8 * w))) | 1);
        const double s = len / n;
        for (double i = 0; i < n; i += 2) {
            PointAlong(l, len, i * s, &ax, &ay);
            PointAlong(l, len, (i + 1) * s, &bx, &by);
            VectorSegment(page, w, ax, ay, bx, by);
        }
    } else {
        // A pattern of 8 steps: dash 3, gap 2, short dash 1, gap 2. The count is trimmed to end on
        // a dash: 8 becomes 11 (0-3, 5-6, 8-11), and 6 becomes 7 and then 6 (0-3, 5-6).
        int64_t count = int64_t(PieceCount(len / (8 * w))) | 3;
        if (count & 4) count--;
        const double n = double(count);
        const double s = len / n;
        for (double i = 0; i < n;) {
            const int phase = int(std::fmod(i, 8));
            const double steps = phase == 0 ? 3 : 1;
            PointAlong(l, len, i * s, &ax, &ay);
            PointAlong(l, len, std::min(i + steps, n) * s, &bx, &by);
            VectorSegment(page, w, ax, ay, bx, by);
            i += phase == 0 ? 5 : 3;
        }
    }
}

void VectorFill(VectorPage& page, const LineData& l) {
    StrokePath(page);
    SetPen(page, 0, 1);
    // PostScript has one current colour for strokes and fills, while PDF keeps a separate one for
    // fills.
    if (IsPdf(page))
        SetFillColour(page, uint32_t(l.colour));
    else
        SetStrokeColour(page, uint32_t(l.colour));
    bool first = true;
    // Vertices are pairs of an x cell and a y cell; the walk stops at the first cell that breaks
    // the pattern.
    for (const Cell* c = l.firstVertex; c && c->tag == kLineVertexX && c->link && c->link->tag == kLineVertexY;
         c = c->link->link) {
        const double x = CellDouble(c), y = CellDouble(c->link);
        if (first) {
            MoveTo(page, x, y);
            first = false;
        } else {
            LineTo(page, x, y);
        }
    }
    EmitText(page, IsPdf(page) ? "h f*" : "closepath fill");
    EndLine(page);
    // The fill has used up the path, so it is closed here without a stroke operator.
    page.Path.PathOpen = false;
}

double ChordStepTable(double d, bool fine) {
    static const double kLimits[5] = {0.02, 0.08, 0.24, 0.66, 1.98};
    int row = 0;
    while (row < 5 && !(d < kLimits[row])) row++;
    // A radius of 0.5 inch falls in row 3 and gives 1/64 of a turn, or 1/128 with `fine`. From
    // 1.98 inches on it is 1/256 or 1/512.
    return 1.0 / double(8 << (row + (fine ? 1 : 0)));
}

void VectorArc(VectorPage& page, double width, double cx, double cy, double r, double start, double sweep,
               double ratio, double rotation) {
    if (!(width > 0)) width = 0.001;
    if (!(r > 0)) return;
    if (ratio == 0) {
        // On a circle a rotation only shifts the start angle.
        start += rotation;
        rotation = 0;
    }
    if (sweep == 0) sweep = 1;
    if (ratio == 0) {
        VectorCircularArc(page, width, cx, cy, r, start, sweep);
        return;
    }
    const double step = ChordStepTable(r * page.Scale, IsPdf(page));
    double px, py, qx, qy;
    EllipsePoint(px, py, r, start, ratio, rotation);
    px += cx, py += cy;
    // A sweep beyond a few turns is damage; the chords stop there.
    for (int guard = 0; sweep >= step && guard < 4096; guard++) {
        start += step;
        sweep -= step;
        EllipsePoint(qx, qy, r, start, ratio, rotation);
        qx += cx, qy += cy;
        VectorSegment(page, width, px, py, qx, qy);
        px = qx, py = qy;
    }
    // The rest, shorter than a step, becomes the last chord, so the arc ends at its exact angle.
    // Sweep 0.3 at step 1/64 gives 19 chords and a rest of 0.003125.
    start += sweep;
    EllipsePoint(qx, qy, r, start, ratio, rotation);
    VectorSegment(page, width, px, py, qx + cx, qy + cy);
}

void VectorArcItem(VectorPage& page, const ArcData& a) {
    SetStrokeColour(page, uint32_t(a.colour));
    double start = a.start, sweep = a.sweep, rotation = a.rotation;
    if (!(a.radius > 0)) return;
    if (a.eccentricity == 0) {
        // A circular arc keeps its own width, 0 included: the thinnest line
        // the device draws.
        start += rotation;
        // A sweep of 0 means the full circle; VectorCircularArc would draw no curve for it.
        if (sweep == 0) sweep = 1;
        VectorCircularArc(page, a.width, a.centerX, a.centerY, a.radius, start, sweep);
        return;
    }
    VectorArc(page, a.width, a.centerX, a.centerY, a.radius, start, sweep, a.eccentricity, rotation);
}

void VectorCircularArc(VectorPage& page, double width, double cx, double cy, double r, double s, double f) {
    double x, y;
    PolarTurns(x, y, r, s);
    StrokePath(page);
    SetPen(page, width, 1);
    MoveTo(page, cx + x, cy + y);
    // Curve points do not open the path themselves, and without this the closing StrokePath would
    // write nothing. It has to follow MoveTo, which would otherwise write a line.
    MarkPathOpen(page);
    if (f > 1) f = 1;
    const double k = kBezierHandle;
    for (int guard = 0; f > 0.001 && guard < 8; guard++) {
        s -= std::floor(s);
        // A tiny negative start can round up to exactly 1 in the line above.
        if (s >= 1) s = 0;
        const int q = s < 0.25 ? 0 : s < 0.5 ? 1 : s < 0.75 ? 2 : 3;
        // Each piece stops at the next quadrant boundary. Start 0.1 and sweep 0.5 give pieces up
        // to 0.25, 0.5 and 0.6.
        const double e = std::min(s + f, (q + 1) / 4.0);
        const double t = e - s;
        double c1x, c1y, c2x, c2y, ex, ey;
        if (s == q / 4.0 && f >= 0.25) {
            // A whole quadrant: the exact values, without trigonometry.
            const double kr = k * r;
            const double pieces[4][6] = {{r, kr, kr, r, 0, r},
                                         {-kr, r, -r, kr, -r, 0},
                                         {-r, -kr, -kr, -r, 0, -r},
                                         {kr, -r, r, -kr, r, 0}};
            c1x = pieces[q][0], c1y = pieces[q][1], c2x = pieces[q][2], c2y = pieces[q][3];
            ex = pieces[q][4], ey = pieces[q][5];
        } else {
            // The handle shrinks in proportion to the piece; a full quarter (t = 0.25) gives k *
            // r. The first control point is turned from angle 0, the second back from a quarter
            // turn.
            const double h = 4 * t * k * r;
            c1x = r, c1y = h;
            RotatePointTurns(c1x, c1y, s);
            c2x = h, c2y = r;
            RotatePointTurns(c2x, c2y, e - 0.25);
            PolarTurns(ex, ey, r, e);
        }
        EmitCurvePoint(page, cx + c1x, cy + c1y);
        EmitCurvePoint(page, cx + c2x, cy + c2y);
        EmitCurvePoint(page, cx + ex, cy + ey);
        EmitText(page, "c ");
        f -= t;
        if (f < 0.001) break;
        // Set to the exact boundary instead of adding t, so the equality test for a whole quadrant
        // holds.
        s = q == 3 ? 0 : (q + 1) / 4.0;
    }
    StrokePath(page);
}

void VectorSpiral(VectorPage& page, const SpiralData& sp) {
    SetStrokeColour(page, uint32_t(sp.colour));
    const double R = sp.radius1 > sp.radius2 ? sp.radius1 : sp.radius2;
    if (!(R > 0)) return;
    double sweep = sp.angle2 - sp.angle1;
    // An end angle not above the start runs through the zero direction: 0.75 to 0.25 sweeps 0.5.
    if (!(sweep > 0)) sweep += 1;
    if (!(sweep > 0)) return;
    const double step = ChordStepTable(R * page.Scale, false);
    // The radius changes evenly with the angle: from 1 to 3 over one turn at step 1/64 it grows by
    // 0.03125 a chord.
    const double dr = (sp.radius2 - sp.radius1) * step / sweep;
    double px = sp.x1, py = sp.y1, a = sp.angle1, r = sp.radius1, qx, qy;
    for (int guard = 0; sweep >= step && guard < 65536; guard++) {
        a += step;
        sweep -= step;
        r += dr;
        PolarTurns(qx, qy, r, a);
        qx += sp.centerX, qy += sp.centerY;
        VectorSegment(page, sp.width, px, py, qx, qy);
        px = qx, py = qy;
    }
    // Ends on the stored end point, not a computed one, so it meets whatever joins there.
    VectorSegment(page, sp.width, px, py, sp.x2, sp.y2);
}

void VectorPad(VectorPage& page, const PadData& p) {
    // A pad is one thick stroke along its long side whose caps form the ends. Sizes 3 by 1 give a
    // stroke of width 1 from -1 to 1, and the caps add 0.5 at each end.
    double longSide = p.sizeX, shortSide = p.sizeY, rot = p.rotation;
    if (p.sizeX < p.sizeY) {
        longSide = p.sizeY;
        shortSide = p.sizeX;
        rot += 0.25;
    }
    // A pad looks the same after half a turn.
    for (int guard = 0; rot >= 0.5 && guard < 64; guard++) rot -= 0.5;
    // The stroke runs a ten-thousandth of an inch on paper beyond the long
    // side's ends: a square pad's stroke then has a direction for its caps
    // whatever the document's unit, which two decimals of a point keep.
    const double beyond = page.Scale > 0 ? 0.0001 / page.Scale : 0.0001;
    double hx = (longSide - shortSide) / 2 + beyond, hy = 0;
    if (rot != 0) RotatePointTurns(hx, hy, rot);
    const int type = p.flags & 7;
    StrokePath(page);
    EndLine(page);
    SetStrokeColour(page, uint32_t(p.colour));
    // Types 2 and 6 get square ends, the others round ones.
    SetPen(page, shortSide, (type & 3) == 2 ? 2 : 1);
    MoveTo(page, p.centerX - hx, p.centerY - hy);
    LineTo(page, p.centerX + hx, p.centerY + hy);
    StrokePath(page);
    // The hole is a background-coloured dot painted over the pad, so it has to come after the
    // pad's stroke. Types 4 to 7 get none.
    if (!(page.Flags & kPrintNoHoles) && type < 4 && p.hole > 0) {
        SetStrokeColour(page, IsPdf(page) ? page.BackgroundColour : 0xFFFFFF);
        SetPen(page, p.hole, 1);
        MoveTo(page, p.centerX, p.centerY);
        LineTo(page, p.centerX, p.centerY);
        StrokePath(page);
        // The hole has covered the pad's full short side, so a thin ring in the pad's colour keeps
        // it visible.
        if (shortSide <= p.hole) {
            SetStrokeColour(page, uint32_t(p.colour));
            VectorCircularArc(page, 0.001, p.centerX, p.centerY, p.hole / 2, 0, 1);
        }
    }
    EndLine(page);
}
