// Preview outlines of items following the cursor, the block outline, and
// the dimension lay-out.
#include "graphic/previews.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/textchain.h"
#include "core/textbuild.h"
#include "core/textcursor.h"
#include "graphic/grablist.h"
#include "graphic/view.h"
#include "render/backbuffer.h"
#include "render/circles.h"
#include "render/drawfills.h"
#include "render/drawlines.h"
#include "render/raster.h"

namespace {

// Raster angles count 65536 to the turn, so sums and differences are masked with 0xFFFF to wrap: 0
// less a quarter turn becomes 0xC000.
constexpr uint32_t kHalfTurn16 = 0x8000;
constexpr uint32_t kQuarterTurn16 = 0x4000;
constexpr int32_t kRasterArcLimit = 32768;   // radii the raster arcs take
constexpr int kTextPreviewLimit = 1024;       // bytes of a text preview
constexpr int32_t kHatchMinimum = 8;          // pixels between hatch lines
constexpr int32_t kHatchMaximum = 48;
constexpr double kDimensionHeight = 0.096;    // the template text's height: scale 1

// An angle in turns as the raster arcs take it: 65536 to the turn.
uint32_t Angle16(double turns) { return uint32_t(int64_t(std::floor(turns * 65536.0))) & 0xFFFF; }

// Screen pixel of a world point, as the cursor is placed.
ScreenPoint Pixel(EditingWindow* window, double x, double y) { return WorldToScreenPoint(window, x, y); }

// Raster calls take y before x, and draw for the visible rectangle that NextVisibleRect has just
// selected, so the whole shape is repeated for each one.
void XorLine(int32_t pen, ScreenPoint a, ScreenPoint b) {
    while (NextVisibleRect(nullptr)) RasterThickLine(XorColour, pen, a.y, a.x, b.y, b.x);
}
void XorCircle(int32_t diameter, ScreenPoint c) {
    while (NextVisibleRect(nullptr)) RasterCircle(XorColour, diameter, c.y, c.x);
}

// The world offset (x, y) turned by the pad's rotation and mapped to pixels
// about the centre pixel; truncated or rounded as each shape says.
ScreenPoint OffsetPixel(EditingWindow* window, ScreenPoint c, double x, double y, double sine, double cosine,
                        bool rounded) {
    // x and y are copies, so turning them in place leaves the caller's values alone.
    RotateBySinCos(x, y, sine, cosine);
    double px = x * window->Zoom, py = y * window->Zoom;
    // The half is added away from zero, which rounds both signs alike: 2.6 becomes 3 and -2.6
    // becomes -3, where truncation gives 2 and -2.
    int32_t ox = rounded ? TruncPixel(px + (px < 0 ? -0.5 : 0.5)) : TruncPixel(px);
    int32_t oy = rounded ? TruncPixel(py + (py < 0 ? -0.5 : 0.5)) : TruncPixel(py);
    // World y grows upwards and screen y downwards, hence the minus.
    return {c.x + ox, c.y - oy};
}

// Stores v in an existing cell. Null and the zero cell, which stands for a field the item does not
// have, are passed over, so callers need not test for optional fields.
void SetValue(Cell* cell, double v) {
    if (cell && !IsZeroCell(cell)) {
        if (IsRatioCell(cell)) {
            // A ratio cell must stop being a ratio before it takes a plain double: the low four
            // bits of its subtype become 6, the high four stay, and its second word is cleared.
            cell->subType = uint8_t((cell->subType & 0xF0) | 6);
            cell->b.u = 0;
        }
        SetCellDouble(cell, v);
    }
}

}  // namespace

// The block's `value` has two uses: from kBlockFilled up it asks for a filled block, below that
// its low four bits are the phase of the dashes. Answers 0 when there is no block region to draw.
int DrawBlockOutline(EditingWindow* window) {
    Cell* block = window->DefinedBlock;
    if (!window->ActiveDataFile || !block || CellKey(block) != kHeaderKeyBlockRegion) return 0;
    if (block->value >= kBlockFilled) {
        // The fill is drawn from a decoded copy, so the XOR colour and the kind set here never
        // reach the block itself. Being XOR, a second call takes the fill away again.
        LineData fill;
        DecodeLine(&fill, block);
        fill.kind = kItemLine;
        fill.colour = int32_t(XorColour);
        DrawFillItem(window, &fill, 2);
        return 1;
    }
    if (window->Zoom == 0.0) return 0;
    // White dashes on black, 8 and 8 pixels, from the phase: they overwrite,
    // so the outline stays whole whatever was under it.
    uint32_t colour = ToScreenColour(0xFFFFFF) | kColourDashes | (uint32_t(block->value & 15) << 24);
    Cell* first = FirstFillVertex(block);
    if (!first) return 1;
    // The count decides about the closing edge. Three or more vertices are joined back to the
    // first; with two, that edge would only run over the same line again, so one line is drawn.
    int count = 0;
    for (Cell* v = first; v; v = NextFillVertex(v)) count++;
    while (NextVisibleRect(nullptr)) {
        for (Cell* v = first; v; v = NextFillVertex(v)) {
            Cell* w = NextFillVertex(v);
            if (!w && count <= 2) break;
            if (!w) w = first;
            // A vertex is a pair of cells: x in the vertex cell, y in the cell it links to.
            ScreenPoint a = Pixel(window, CellDouble(v), CellDouble(v->link));
            ScreenPoint b = Pixel(window, CellDouble(w), CellDouble(w->link));
            RasterThickLine(colour, 0, a.y, a.x, b.y, b.x);
        }
    }
    return 1;
}

// Moves the dashes on by 4 of their 16 pixels, so the phase runs 0, 4, 8, 12 and back to 0. No
// erasing is needed, as the dashes overwrite. A filled block is refused: its XOR drawing would
// vanish on the redraw, and the mask would lose its filled state.
int StepBlockOutline(EditingWindow* window) {
    Cell* block = window->DefinedBlock;
    if (!block || CellKey(block) != kHeaderKeyBlockRegion || block->value >= kBlockFilled) return 0;
    block->value = uint16_t((block->value + 4) & 15);
    return DrawBlockOutline(window);
}

int DrawPreviewSegment(EditingWindow* window, double width, double x1, double y1, double x2, double y2) {
    return DrawMappedPreviewSegment(window, width, x1, y1, x2, y2, Pixel(window, x1, y1), Pixel(window, x2, y2));
}

// The pixels a and b say where the segment is drawn; the world points serve only for its
// direction. The outline is two parallel lines closed by half circles.
int DrawMappedPreviewSegment(EditingWindow* window, double width, double x1, double y1, double x2, double y2,
                             ScreenPoint a, ScreenPoint b) {
    // Half the width in pixels, truncated. At zoom 0.5 a width of 3 gives 0.75, thus 0, and the
    // segment is drawn as a single line.
    int32_t h = TruncPixel(window->Zoom * width / 2.0);
    if (h == 0) {
        XorLine(0, a, b);
        return 1;
    }
    uint32_t angle = Angle16(DirectionTurns(x1, y1, x2, y2));
    int32_t ox = 0, oy = 0;
    // The offset square to the segment, ready to add to screen coordinates. For a segment running
    // right (angle 0) it is (0, h), so the two sides lie h pixels below and above the centre line.
    RotateFixed(&ox, &oy, h, (kQuarterTurn16 - angle) & 0xFFFF);
    while (NextVisibleRect(nullptr)) {
        RasterThickLine(XorColour, 0, a.y + oy, a.x + ox, b.y + oy, b.x + ox);
        RasterThickLine(XorColour, 0, a.y - oy, a.x - ox, b.y - oy, b.x - ox);
        // Each half circle starts a quarter turn off the direction, so that it bulges away from
        // the segment: backwards at a, forwards at b.
        RasterArc(XorColour, h, a.y, a.x, (angle + kQuarterTurn16) & 0xFFFF, kHalfTurn16);
        RasterArc(XorColour, h, b.y, b.x, (angle - kQuarterTurn16) & 0xFFFF, kHalfTurn16);
    }
    return 1;
}

// Draws the centre line alone when half the width is under a pixel, otherwise the inner and outer
// edge with round ends. Answers 0, with nothing drawn, for a radius that rounds to less than one
// pixel.
int DrawArcPreview(EditingWindow* window, double width, double cx, double cy, double radius, double start,
                   double sweep, double eccentricity, double rotation) {
    ScreenPoint c = Pixel(window, cx, cy);
    int32_t r = TruncPixel(window->Zoom * radius + 0.5);
    int32_t h = TruncPixel(window->Zoom * width / 2.0);
    if (r < 1) return 0;
    // Turning a circle only moves its start, so the rotation is folded into the start angle and
    // the raster arcs below need not know of it.
    if (eccentricity == 0.0) {
        start += rotation;
        rotation = 0.0;
    }
    if (eccentricity == 0.0 && r + h < kRasterArcLimit) {
        // A full sweep of 1.0 gives 65536, which the mask turns into 0. So s == 0 means the whole
        // circle, which has no ends and gets no caps.
        uint32_t a = Angle16(start), s = Angle16(sweep);
        int32_t sx = 0, sy = 0, ex = 0, ey = 0;
        if (s != 0) {
            RotateFixed(&sx, &sy, r, a);
            RotateFixed(&ex, &ey, r, (a + s) & 0xFFFF);
        }
        while (NextVisibleRect(nullptr)) {
            RasterArc(XorColour, r + h, c.y, c.x, a, s);
            // `continue` and not a return: the remaining visible rectangles still need their
            // centre line.
            if (h == 0) continue;
            RasterArc(XorColour, r - h, c.y, c.x, a, s);
            if (s == 0) continue;
            // The caps are centred on the end points of the centre line. The first bulges back
            // from the start, the second onwards past the end. For a start at angle 0 the first
            // runs from a half turn through the bottom of the circle.
            RasterArc(XorColour, h, c.y - sy, c.x + sx, (a + kHalfTurn16) & 0xFFFF, kHalfTurn16);
            RasterArc(XorColour, h, c.y - ey, c.x + ex, (a + s) & 0xFFFF, kHalfTurn16);
        }
        return 1;
    }
    // Ellipses, and circles too large for the raster arcs, as arc items.
    ArcData arc = {};
    arc.kind = kItemArc;
    arc.colour = int32_t(XorColour);
    arc.centerX = cx;
    arc.centerY = cy;
    arc.start = start;
    // A sweep of 0 or less is drawn as the full turn, in agreement with s == 0 above.
    arc.sweep = sweep > 0.0 ? sweep : 1.0;
    arc.rotation = rotation;
    if (h == 0) {
        arc.radius = radius;
        arc.eccentricity = eccentricity;
        DrawArcItem(window, &arc, kWidthCentreLine);
        return 1;
    }
    // For an ellipse, w is taken off or added to both half axes and the ratio worked out anew.
    // Radius 10, ratio 0.5 and w 1 have half axes 10 and 5: the inner edge gets 9 and 4/9, the
    // outer 11 and 6/11.
    double w = width / 2.0, e = radius * eccentricity;
    arc.radius = radius - w;
    arc.eccentricity = arc.radius != 0.0 ? (e - w) / arc.radius : 0.0;
    DrawArcItem(window, &arc, kWidthCentreLine);
    arc.radius = radius + w;
    arc.eccentricity = (e + w) / arc.radius;
    DrawArcItem(window, &arc, kWidthCentreLine);
    if (sweep == 0.0) return 1;
    for (double at : {start, start + sweep}) {
        double px, py;
        EllipsePoint(px, py, radius, at, eccentricity, rotation);
        // The cap starts as a copy of the arc to keep its kind and XOR colour; its shape is then
        // replaced by a half circle of radius w.
        ArcData cap = arc;
        cap.centerX = cx + px;
        cap.centerY = cy + py;
        cap.radius = w;
        cap.eccentricity = 0.0;
        cap.rotation = 0.0;
        cap.sweep = 0.5;
        double capStart = at == start ? start + 0.5 : start + sweep;
        // Brings the angle back below a full turn: a start of 0.75 puts the first cap at 1.25,
        // stored as 0.25.
        cap.start = capStart >= 1.0 ? capStart - 1.0 : capStart;
        DrawArcItem(window, &cap, kWidthCentreLine);
    }
    return 1;
}

int DrawSpiralPreview(EditingWindow* window, double width, double cx, double cy, double radius1, double radius2,
                      double angle1, double angle2) {
    SpiralData s = {};
    s.kind = kItemSpiral;
    s.colour = int32_t(XorColour);
    s.width = width;
    s.centerX = cx;
    s.centerY = cy;
    s.radius1 = radius1;
    s.radius2 = radius2;
    s.angle1 = angle1;
    s.angle2 = angle2;
    // The item carries its end points beside radii and angles, so both are worked out here from
    // the polar values to keep the two descriptions in step.
    double dx, dy;
    PolarTurns(dx, dy, radius1, angle1);
    s.x1 = cx + dx;
    s.y1 = cy + dy;
    PolarTurns(dx, dy, radius2, angle2);
    s.x2 = cx + dx;
    s.y2 = cy + dy;
    DrawSpiralItem(window, &s, kWidthOutline);
    return 1;
}

// Draws one of three outlines: a circle for equal sizes, a rectangle, or an oblong with round
// ends; then the hole. Sizes and hole are diameters in world units, the rotation is in turns.
int DrawPadPreview(EditingWindow* window, uint8_t padType, double cx, double cy, double sizeX, double sizeY,
                   double hole, double rotation) {
    ScreenPoint c = Pixel(window, cx, cy);
    double zoom = window->Zoom;
    int32_t sy = TruncPixel(sizeY * zoom), holePixels = TruncPixel(hole * zoom);
    bool rectangle = (padType & kPadShapeMask) == kPadShapeRectangle;
    if (sizeX == sizeY && !rectangle) {
        XorCircle(sy, c);
        // A hole as wide as the pad would draw the same XOR circle twice and so wipe it out; it is
        // left off.
        if (holePixels != sy) XorCircle(holePixels, c);
        return 1;
    }
    // An infinite rotation would keep the loop below running for ever, since taking 0.5 from it
    // changes nothing; it counts as 0, and so does a NaN.
    double r = std::isfinite(rotation) ? rotation : 0.0;
    while (r >= 0.5) r -= 0.5;
    // These shapes repeat after half a turn, and a quarter turn only swaps their sides. A pad of 4
    // by 2 turned by 0.8 goes to 0.3, then to 2 by 4 turned by 0.05.
    if (r >= 0.25) {
        std::swap(sizeX, sizeY);
        r -= 0.25;
    }
    double sine = 0.0, cosine = 1.0;
    if (r != 0.0) TurnSinCos(&sine, &cosine, r);
    if (rectangle) {
        ScreenPoint u = OffsetPixel(window, c, sizeX / 2, sizeY / 2, sine, cosine, false);
        ScreenPoint v = OffsetPixel(window, c, sizeX / 2, -sizeY / 2, sine, cosine, false);
        // The opposite corners are mirrored in pixels about the centre, not mapped anew, so
        // truncation cannot make the outline lopsided. The order u, v, mu, mv goes once round.
        ScreenPoint mu = {2 * c.x - u.x, 2 * c.y - u.y}, mv = {2 * c.x - v.x, 2 * c.y - v.y};
        while (NextVisibleRect(nullptr)) {
            RasterThickLine(XorColour, 1, u.y, u.x, v.y, v.x);
            RasterThickLine(XorColour, 1, v.y, v.x, mu.y, mu.x);
            RasterThickLine(XorColour, 1, mu.y, mu.x, mv.y, mv.x);
            RasterThickLine(XorColour, 1, mv.y, mv.x, u.y, u.x);
        }
    } else {
        bool horizontal = sizeX > sizeY;
        // (ux, uy) reaches from the centre to a cap's centre, (vx, vy) from the axis to a long
        // side. A pad of 6 by 2 has u = (2, 0) and v = (0, 1): straight sides 4 long and caps of
        // radius 1.
        double ux = horizontal ? (sizeX - sizeY) / 2 : 0.0, uy = horizontal ? 0.0 : (sizeY - sizeX) / 2;
        double vx = horizontal ? 0.0 : sizeX / 2, vy = horizontal ? sizeY / 2 : 0.0;
        RotateBySinCos(ux, uy, sine, cosine);
        RotateBySinCos(vx, vy, sine, cosine);
        auto at = [&](double x, double y) {
            double px = x * zoom, py = y * zoom;
            return ScreenPoint{c.x + TruncPixel(px + (px < 0 ? -0.5 : 0.5)), c.y - TruncPixel(py + (py < 0 ? -0.5 : 0.5))};
        };
        ScreenPoint a1 = at(ux + vx, uy + vy), a2 = at(-ux + vx, -uy + vy);
        ScreenPoint b1 = at(ux - vx, uy - vy), b2 = at(-ux - vx, -uy - vy);
        ScreenPoint p = at(ux, uy), q = at(-ux, -uy);
        int32_t cap = TruncPixel(zoom * std::min(sizeX, sizeY) / 2.0);
        // Both caps sweep half a turn outwards. P lies right on a wide pad, so its cap starts a
        // quarter turn before r; on a tall one it lies on top and starts at r. Q is half a turn
        // further. Angle16 wraps the negative angles.
        uint32_t startP = Angle16(horizontal ? r - 0.25 : r), startQ = Angle16(horizontal ? r + 0.25 : r + 0.5);
        while (NextVisibleRect(nullptr)) {
            RasterThickLine(XorColour, 1, a1.y, a1.x, a2.y, a2.x);
            RasterThickLine(XorColour, 1, b1.y, b1.x, b2.y, b2.x);
            RasterArc(XorColour, cap, p.y, p.x, startP, kHalfTurn16);
            RasterArc(XorColour, cap, q.y, q.x, startQ, kHalfTurn16);
        }
    }
    if (holePixels != 0) XorCircle(holePixels, c);
    return 1;
}

// Draws at most kTextPreviewLimit bytes of the text; line breaks count among them.
int DrawTextPreview(EditingWindow* window, TextDrawRecord* record, const char* text) {
    double penX = record->penX, penY = record->penY;
    while (NextVisibleRect(nullptr)) {
        // Drawing moves the pen, so every visible rectangle must begin again from the saved
        // position, or its characters would follow on from the last ones.
        record->penX = penX;
        record->penY = penY;
        for (int i = 0; i < kTextPreviewLimit && text[i]; i++) {
            uint8_t c = uint8_t(text[i]);
            // Byte 0xFF breaks the line: the pen returns to the line start and drops 1.5 heights,
            // 3 units for a height of 2. The comparison needs the unsigned copy, as a signed char
            // would hold -1.
            if (c == 0xFF) {
                record->penX = record->lineStartX;
                record->penY -= 1.5 * record->height;
                continue;
            }
            record->character = c;
            DrawStrokeChar(window, record);
        }
    }
    // The record is left as it came, so the same call erases what it drew.
    record->penX = penX;
    record->penY = penY;
    return 1;
}

int DrawRectanglePreview(EditingWindow* window, double x1, double y1, double x2, double y2, double pivotX,
                         double pivotY, double rotation, int hatch) {
    double sine = 0.0, cosine = 1.0;
    bool turned = rotation != 0.0;
    if (turned) TurnSinCos(&sine, &cosine, rotation);
    // Turns a corner about the pivot before mapping it. The hatch ends go through it too, so they
    // are worked out in the unturned rectangle and still land on the turned one.
    auto map = [&](double x, double y) {
        if (turned) {
            double dx = x - pivotX, dy = y - pivotY;
            RotateBySinCos(dx, dy, sine, cosine);
            x = pivotX + dx;
            y = pivotY + dy;
        }
        return Pixel(window, x, y);
    };
    ScreenPoint c[4] = {map(x1, y1), map(x2, y1), map(x2, y2), map(x1, y2)};
    while (NextVisibleRect(nullptr))
        for (int i = 0; i < 4; i++) RasterThickLine(XorColour, 1, c[i].y, c[i].x, c[(i + 1) % 4].y, c[(i + 1) % 4].x);
    if (!hatch || window->Zoom == 0.0) return 1;
    double dx = x2 - x1, dy = y2 - y1;
    // A quarter of the shorter side in pixels, held between 8 and 48. At zoom 2 a rectangle of 100
    // by 60 gives 120 / 4 = 30 pixels, a step of 15 units. The lower limit also keeps the step
    // above 0, without which the loop below would not end.
    int32_t spacing = TruncPixel(window->Zoom * std::min(dx, dy)) / 4;
    spacing = std::clamp(spacing, kHatchMinimum, kHatchMaximum);
    double step = spacing / window->Zoom;
    // Needs x1 <= x2 and y1 <= y2. Line a-b holds the points whose distances from the left and
    // lower edges add up to t, cut off at the sides; p-q is its mirror image. In the rectangle of
    // 100 by 60 from (0, 0), t = 75 gives (15, 60) to (75, 0) and (85, 60) to (25, 0).
    for (double t = 0.0; t < dx + dy; t += step) {
        ScreenPoint a = map(std::max(x1, x1 + t - dy), std::min(y2, y1 + t));
        ScreenPoint b = map(std::min(x2, x1 + t), std::max(y1, y1 + t - dx));
        ScreenPoint p = map(std::min(x2, x2 - t + dy), std::min(y2, y1 + t));
        ScreenPoint q = map(std::max(x1, x2 - t), std::max(y1, y1 + t - dx));
        while (NextVisibleRect(nullptr)) {
            RasterThickLine(XorColour, 1, a.y, a.x, b.y, b.x);
            RasterThickLine(XorColour, 1, p.y, p.x, q.y, q.x);
        }
    }
    return 1;
}

// Moves the grabbed end of a dimension and lays out its text, arrowheads and shafts again, in the
// cells themselves; it draws nothing. All checks come before the first write, so an answer of 0
// leaves the component untouched.
int UpdateDimensionPreview(EditingWindow* window, Cell* node, double dx, double dy) {
    uint8_t mark = node->tag & kGrabWhole;
    if (ItemKind(node) != kItemComponent || (node->tag & 0xC0) || (mark != kGrabFirstPoint && mark != kGrabSecondPoint) ||
        !IsNewComponentNode(node))
        return 0;
    // Its list: header, Text, Fill, Line, Fill, Line and nothing more.
    Cell* head = node->link;
    // The members form a ring through the head. Meeting the head early means too few parts, not
    // meeting it after six means too many; both are refused.
    Cell* parts[6];
    Cell* m = NextMember(head);
    for (Cell*& part : parts) {
        if (m == head) return 0;
        part = m;
        m = NextMember(m);
    }
    if (m != head || ItemKind(parts[0]) != kItemHeaderRecord || ItemKind(parts[1]) != kItemText) return 0;
    for (int i = 2; i < 6; i++)
        if (parts[i]->tag != kItemLine) return 0;
    // Without a name cell the buffer stays empty and the comparison below fails.
    Cell* nameCell = FirstTextCell(parts[0]);
    char name[16] = {};
    if (nameCell) CopyCellText(name, sizeof name, nameCell);
    if (strcasecmp(name, "$$DIM") != 0) return 0;
    Cell* fill1 = parts[2];
    Cell* fill2 = parts[4];
    Cell* tip1 = FirstFillVertex(fill1);
    Cell* tip2 = FirstFillVertex(fill2);
    if (!tip1 || !tip2) return 0;
    // The layout writes four vertices to each arrowhead, so fewer would run off the end of the
    // chain.
    int vertices1 = 0, vertices2 = 0;
    for (Cell* v = tip1; v; v = NextFillVertex(v)) vertices1++;
    for (Cell* v = tip2; v; v = NextFillVertex(v)) vertices2++;
    if (vertices1 < 4 || vertices2 < 4) return 0;

    // The first vertex of each arrowhead is its tip, and the tips are the measured ends. They are
    // written back below, so dx and dy must be the step since the last call, not the whole way
    // moved.
    double px = CellDouble(tip1), py = CellDouble(tip1->link);
    double qx = CellDouble(tip2), qy = CellDouble(tip2->link);
    if (mark == kGrabFirstPoint) px += dx, py += dy;
    else qx += dx, qy += dy;
    double length = PointDistance(px, py, qx, qy);
    double a = DirectionTurns(px, py, qx, qy);
    double sine, cosine;
    TurnSinCos(&sine, &cosine, a);
    auto R = [&](double x, double y) {
        RotateBySinCos(x, y, sine, cosine);
        return WorldPoint{x, y};
    };

    // The text: the length in the grid's unit.
    Cell* text = parts[1];
    GridUnit(window);
    // GridFormat holds the decimals in its low four bits and the unit's index in the next four:
    // 0x23 means three decimals and unit 2.
    int decimals = int(window->GridFormat & 0x0F);
    const UnitEntry& unit = window->UnitsTable[(window->GridFormat >> 4) & 0x0F];
    char buffer[64];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    AppendReal(out, length * (unit.factor != 0.0 ? unit.factor : 1.0), decimals);
    AppendText(out, unit.name);
    // The new text has to be stored before it is measured, because its length t decides the gap in
    // the line below.
    StoreCellText(LastAttribute(text), buffer);
    double t = std::fabs(MeasureTextLength(text));

    TextCells tc;
    IndexTextCells(&tc, text);
    // All sizes grow with the text height: a height of 0.192 gives u = 2 and arrowheads 0.198
    // long.
    double u = GetCellValue(tc.height) / kDimensionHeight;
    double arrow = 0.099 * u, half = 0.033 * u, notch = 0.088 * u, shaft = 0.01 * u;
    double textAngle, g, e = 0.0;
    // Within an eighth of a turn of the vertical the text stands across the line and needs only a
    // small gap. Otherwise it runs along the line, turned by half when it would be upside down: a
    // = 0.4 gives 0.9. g is how far each shaft reaches from its tip; e, when not 0, moves the text
    // out past the second end of a line too short for it.
    if ((a > 0.125 && a < 0.375) || (a > 0.625 && a < 0.875)) {
        textAngle = a - 0.25;
        if (textAngle >= 0.25) textAngle -= 0.5;
        if (textAngle < 0.0) textAngle += 1.0;
        g = length / 2 - 0.1 * u;
        if (length < 0.15 * u) e = 0.25 * u;
    } else {
        textAngle = a < 0.25 || a >= 0.75 ? a : a < 0.5 ? a + 0.5 : a - 0.5;
        g = length / 2 - t / 2 - 0.05 * u;
        if (length < t + 0.05 * u) e = t / 2 + 0.2 * u;
    }
    // A text without a rotation field gets one appended first, after y if that is present, since
    // SetValue passes over the zero cell.
    if (IsZeroCell(tc.rotation))
        tc.rotation = ChainAppendValue(IsZeroCell(tc.y) ? text : tc.y, kTextRotation, 3, WordOf(0.0), WordOfInt(0));
    SetValue(tc.rotation, textAngle);
    // Too little room between the tips: the heads turn over to the outside and the shafts run
    // outwards, from -0.088u to -0.15u. With u = 1, an upright line of length 0.3 has g = 0.15 -
    // 0.1 = 0.05 and is laid out so.
    if (g < 0.1 * u) {
        arrow = -arrow;
        notch = -notch;
        g = -0.15 * u;
    }
    double mx = (px + qx) / 2, my = (py + qy) / 2;
    WorldPoint along = R(e, 0);
    SetValue(tc.x, e != 0.0 ? qx + along.x : mx);
    SetValue(tc.y, e != 0.0 ? qy + along.y : my);
    // This mark stays in the tag; the next call still accepts the text, because it tests it with
    // ItemKind and not by the bare tag as it does the fills and lines.
    text->tag |= kGrabSecondPoint;

    // Arrowheads and shafts: the first end's pointing back along the line,
    // the second's mirrored.
    for (int end = 0; end < 2; end++) {
        // The sign of -1 turns the second end's offsets by half a turn about its tip, so one set
        // of points serves both ends.
        double ox = end == 0 ? px : qx, oy = end == 0 ? py : qy, sign = end == 0 ? 1.0 : -1.0;
        WorldPoint points[4] = {{0, 0}, R(arrow, -half), R(notch, 0), R(arrow, half)};
        Cell* v = end == 0 ? tip1 : tip2;
        for (const WorldPoint& p : points) {
            SetValue(v, ox + sign * p.x);
            SetValue(v->link, oy + sign * p.y);
            v = NextFillVertex(v);
        }
        // The bounds follow from the vertices, so they are renewed only after all four are
        // written.
        UpdateVertexBounds(end == 0 ? fill1 : fill2, nullptr);
        LineCells lc;
        IndexLineCells(&lc, end == 0 ? parts[3] : parts[5]);
        // The shaft starts in the notch of the arrowhead, not at the tip, so that it does not
        // blunt the point.
        WorldPoint from = R(notch, 0), to = R(g, 0);
        SetValue(lc.width, shaft);
        SetValue(lc.x1, ox + sign * from.x);
        SetValue(lc.y1, oy + sign * from.y);
        SetValue(lc.x2, ox + sign * to.x);
        SetValue(lc.y2, oy + sign * to.y);
    }
    // The header is brought into line with the new ends: its position is their midpoint and its
    // box spans the two tips. Minimum and maximum are needed because the ends may lie either way
    // round.
    Cell* header = parts[0];
    SetValue(FindSubCell(header, kCompX), mx);
    SetValue(FindSubCell(header, kCompY), my);
    SetValue(FindSubCell(header, kCompX1), std::min(px, qx));
    SetValue(FindSubCell(header, kCompY1), std::min(py, qy));
    SetValue(FindSubCell(header, kCompX2), std::max(px, qx));
    SetValue(FindSubCell(header, kCompY2), std::max(py, qy));
    return 1;
}
