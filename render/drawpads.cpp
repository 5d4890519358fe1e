// Pads: the shape by type and pixel size (a rectangle, a round pad, or an
// oval drawn as a track with round ends), the hole by width mode, and the
// pin and signal names. A round pad too large for the disc primitives is
// filled row by row over the rectangle being drawn; a filled rectangle
// walks only the rows the rectangle holds.
#include "render/drawpads.h"

#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "core/items.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "render/circles.h"
#include "render/drawfills.h"
#include "render/drawlines.h"
#include "render/raster.h"
#include "render/viewhooks.h"

namespace {

// Paints one pad in layers: body, hole, then names. DrawPadItem folds the rotation into a quarter
// turn, converts position and sizes to pixels, leaves early if the pad is out of view, and
// branches on shape. Raster primitives and the disc helpers run inside NextVisibleRect loops,
// since they depend on the current ClipRect; the arc, segment and fill painters are called outside
// those loops and take world coordinates. Discs and circles beyond the primitives' radius limit go
// to FillLargeDisc and DrawLargeCircle.
constexpr int32_t kLargestRadius = 32767;   // of the disc and circle primitives

// A disc of any radius, filled row by row within the ClipRect.
void FillLargeDisc(uint32_t colour, double radius, int32_t cy, int32_t cx) {
    const PixelRect& c = ClipRect;
    // 64-bit arithmetic keeps cy - radius and cy + radius from overflowing when the pad is hugely
    // magnified.
    const int64_t top = std::max<int64_t>(c.top, int64_t(cy) - int64_t(radius));
    const int64_t bottom = std::min<int64_t>(c.bottom, int64_t(cy) + int64_t(radius));
    for (int64_t row = top; row <= bottom; row++) {
        const double dy = double(row - cy);
        // Half the chord at this row: with radius 50000 and dy 30000 it is 40000. The lower bound
        // of 0 keeps the square root's argument from going negative.
        const double half = std::floor(std::sqrt(std::max(radius * radius - dy * dy, 0.0)));
        // Ends are cut one pixel outside the clip, so a cut end is not visible and the values fit
        // the narrowing to int32_t. If the chord lies well to one side of the clip, left exceeds
        // right and the row is skipped.
        const int64_t left = std::max<int64_t>(c.left - 1, int64_t(cx) - int64_t(half));
        const int64_t right = std::min<int64_t>(c.right + 1, int64_t(cx) + int64_t(half));
        if (left <= right) RasterThickLine(colour, 0, int32_t(row), int32_t(left), int32_t(row), int32_t(right));
    }
}

// A disc of the diameter, by the primitive while it can.
void DrawDiscOfDiameter(uint32_t colour, int32_t diameter, int32_t cy, int32_t cx) {
    // The halving is integral: diameter 65535 gives 32767 and still uses the primitive, 65536
    // gives 32768 and is filled by rows.
    if (diameter / 2 <= kLargestRadius) RasterDisc(colour, diameter, cy, cx);
    else FillLargeDisc(colour, double(diameter / 2), cy, cx);
}

// A one-pixel circle too large for the circle primitive, drawn as a thin
// circle by the arc painter, which walks the visible rectangles itself.
void DrawLargeCircle(EditingWindow* window, uint32_t colour, int32_t diameter, const PadData* pad) {
    // DrawCircleOfDiameter tests the opposite condition, so callers invoke both and exactly one of
    // them draws.
    if (diameter / 2 <= kLargestRadius) return;
    ArcData arc{};
    arc.kind = kItemArc;
    arc.colour = int32_t(colour);
    arc.centerX = pad->centerX;
    arc.centerY = pad->centerY;
    // Halved in whole pixels first, as for the primitive, then divided by the zoom because the arc
    // is given in world units.
    arc.radius = double(diameter / 2) / window->Zoom;
    // Angles are in turns, so this is the full circle.
    arc.sweep = 1;
    DrawArcItem(window, &arc, kWidthCentreLine);
}

// The circle primitive for the diameters it can draw (the others are
// DrawLargeCircle's).
void DrawCircleOfDiameter(uint32_t colour, int32_t diameter, int32_t cy, int32_t cx) {
    if (diameter / 2 <= kLargestRadius) RasterCircle(colour, diameter, cy, cx);
}

// The pin or signal name across the pad.
void DrawPadTexts(EditingWindow* window, const PadData* pad, double sizeX, double sizeY, double rotation,
                  uint8_t flags) {
    // True when both names are requested, even if the pad has just one; the shifts below check
    // separately that the other name exists.
    const bool both = (flags & (kPadShowPin | kPadShowSignal)) == (kPadShowPin | kPadShowSignal);
    const bool hasPin = pad->pinRecord || pad->pinNumber != 0;
    // Text height is two thirds of the shorter side, tripled for a schematic pin and halved for
    // two names: a 60 by 90 pad gives 40, or 20 with both requested.
    double d = std::min(sizeX, sizeY) * 0.66666666667;
    if ((pad->flags & kPadTypeMask) == kPadSchematicPin) d *= 3;
    if (both) d /= 2;
    // Text under 6 pixels high is skipped; the negated comparison also rejects NaN.
    if (!(d * window->Zoom >= 6)) return;
    // A pad taller than wide gets a quarter turn more, so the text runs along its longer side.
    double angle = NormalizeTurns(rotation + (sizeY > sizeX ? 0.25 : 0.0));
    if (angle >= 0.25 && angle < 0.75) angle = NormalizeTurns(angle + 0.5);   // reads from left to right
    double sine, cosine;
    TurnSinCos(&sine, &cosine, angle);

    auto draw = [&](const char* text, double shift) {
        TextDrawRecord r{};
        r.mode = kStrokeWithPen;
        // Inverting the pad colour makes the text stand out: 0xFF0000 becomes 0x00FFFF.
        r.colour = uint32_t(pad->colour) ^ 0xFFFFFF;
        r.height = d;
        r.penWidth = d * 0.125;
        r.rotation = angle;
        r.sine = sine;
        r.cosine = cosine;
        double ox = 0, oy = shift;
        // The shift is turned with the text, so two names stay stacked across the baseline at any
        // angle.
        if (angle != 0) RotateBySinCos(ox, oy, sine, cosine);
        r.x = pad->centerX + ox;
        r.y = pad->centerY + oy;
        MeasureCentredText(window, &r, text);
        DrawLabelText(window, &r, text);
    };
    char text[256];
    if ((flags & kPadShowPin) && hasPin) {
        // A pin record takes precedence over the pin number.
        if (pad->pinRecord) CopyRecordText(text, sizeof text, pad->pinRecord);
        else FormatInt(text, sizeof text, pad->pinNumber);
        draw(text, both && pad->signal ? 0.666666667 * d : 0.0);
    }
    if ((flags & kPadShowSignal) && pad->signal) {
        CopyRecordText(text, sizeof text, pad->signal);
        draw(text, both && hasPin ? -0.666666667 * d : 0.0);
    }
}

}  // namespace

int FillQuadrilateral(EditingWindow* window, uint32_t colour, const double corners[8]) {
    Cell holder{};
    Cell* tail = &holder;   // the chain is built in order behind it
    LineData fill{};
    fill.kind = kItemLine;
    fill.colour = int32_t(colour);
    fill.x1 = fill.x2 = corners[0];
    fill.y1 = fill.y2 = corners[1];
    // Each corner adds an x Cell followed by a y Cell, while x1 to y2 grow into the bounding box
    // of the corners.
    for (int i = 0; i < 4; i++) {
        const double x = corners[2 * i], y = corners[2 * i + 1];
        fill.x1 = std::min(fill.x1, x);
        fill.y1 = std::min(fill.y1, y);
        fill.x2 = std::max(fill.x2, x);
        fill.y2 = std::max(fill.y2, y);
        tail = ChainAppendValue(tail, kLineVertexX, kCoordinateSubType, WordOf(x), WordOfInt(0));
        if (tail) tail = ChainAppendValue(tail, kLineVertexY, kCoordinateSubType, WordOf(y), WordOfInt(0));
        if (!tail) {
            // Frees the Cells appended so far; the holder itself is on the stack and is not part
            // of what is freed.
            FreeChain(holder.link);
            return 0;
        }
    }
    fill.firstVertex = holder.link;
    int drawn = DrawFillItem(window, &fill, 3);
    // The fill refers to this chain, so it may be released only after DrawFillItem has returned.
    FreeChain(holder.link);
    return drawn;
}

int DrawPadItem(EditingWindow* window, const PadData* pad, uint8_t flags) {
    double rotation = NormalizeTurns(pad->rotation);
    double sizeX = pad->sizeX, sizeY = pad->sizeY;
    // Pad shapes look the same after a half turn, and after a quarter turn with the sides swapped.
    // Rotation 0.85 becomes 0.35, then 0.10 with swapped sizes; 0.75 becomes exactly 0, which
    // selects the unrotated rectangle path.
    if (rotation >= 0.5) rotation -= 0.5;
    if (rotation >= 0.25) {
        rotation -= 0.25;
        std::swap(sizeX, sizeY);
    }
    const double zoom = window->Zoom;
    const double CX = WorldToScreenX(window, pad->centerX), CY = WorldToScreenY(window, pad->centerY);
    const double SX = std::max(sizeX * zoom, 0.0), SY = std::max(sizeY * zoom, 0.0);
    const double G = std::max(pad->hole * zoom, 0.0);
    // Half the diagonal of a square on the longer side, enough for the body at any rotation: 40 by
    // 20 pixels gives about 28.3, while the true half diagonal is about 22.4.
    const double M = std::max(SX, SY) * 0.70710678118655;
    const PixelBox box = {CX - M, CY - M, CX + M + 1, CY + M + 1};
    if (PixelBoxOutside(box)) return 0;
    const PixelRect limit = PixelBoxLimit(box);

    const uint32_t colour = uint32_t(pad->colour), background = window->BackgroundColor;
    const int32_t cy = RoundPixel(CY), cx = RoundPixel(CX);
    const int32_t sxPixels = TruncPixel(SX), syPixels = TruncPixel(SY), g = TruncPixel(G);
    // Comparing these halves decides between round and oval, so sides of 41 and 40 pixels, both
    // halving to 20, count as round.
    const int32_t hx = sxPixels / 2, hy = syPixels / 2;
    const int mode = flags & kPadWidthMask;
    const bool filled = mode >= 2;
    const int shape = pad->flags & kPadShapeMask;

    if (shape == kPadShapeRectangle && rotation != 0) {
        // Corners go round the rectangle in order, so neighbours in the array share an edge; the
        // outline below relies on this.
        double sine, cosine, corners[8] = {-sizeX / 2, -sizeY / 2, sizeX / 2, -sizeY / 2,
                                           sizeX / 2,  sizeY / 2,  -sizeX / 2, sizeY / 2};
        TurnSinCos(&sine, &cosine, rotation);
        for (int i = 0; i < 4; i++) {
            RotateBySinCos(corners[2 * i], corners[2 * i + 1], sine, cosine);
            corners[2 * i] += pad->centerX;
            corners[2 * i + 1] += pad->centerY;
        }
        if (filled) {
            FillQuadrilateral(window, colour, corners);
        } else {
            for (int i = 0; i < 4; i++) {
                // The modulo joins the last corner back to the first.
                int j = (i + 1) % 4;
                DrawSegmentBetween(window, colour, 0, corners[2 * i], corners[2 * i + 1], corners[2 * j],
                                   corners[2 * j + 1], 0);
            }
        }
    } else if (shape == kPadShapeRectangle) {
        while (NextVisibleRect(&limit)) {
            if (!filled) {
                RasterThickLine(colour, 1, cy - hy, cx - hx, cy - hy, cx + hx);
                RasterThickLine(colour, 1, cy - hy, cx + hx, cy + hy, cx + hx);
                RasterThickLine(colour, 1, cy + hy, cx + hx, cy + hy, cx - hx);
                RasterThickLine(colour, 1, cy + hy, cx - hx, cy - hy, cx - hx);
                continue;
            }
            // Rows cy - j and cy + j for j = 0 ... hy, walked only where the
            // rectangle has rows.
            const int64_t top = std::max<int64_t>(int64_t(cy) - hy, ClipRect.top);
            const int64_t bottom = std::min<int64_t>(int64_t(cy) + hy, ClipRect.bottom);
            // When the rectangle has no rows in this ClipRect, top exceeds bottom and nothing is
            // drawn.
            for (int64_t row = top; row <= bottom; row++)
                RasterThickLine(colour, 1, int32_t(row), cx - hx, int32_t(row), cx + hx);
        }
    } else if (hx == hy) {
        // Must come before the loop, because the arc painter makes its own walk over the visible
        // rectangles.
        if (mode <= 1) DrawLargeCircle(window, colour, sxPixels, pad);
        if (mode == 1 && g) DrawLargeCircle(window, colour, g, pad);
        while (NextVisibleRect(&limit)) {
            switch (mode) {
            case 0:
                DrawCircleOfDiameter(colour, sxPixels, cy, cx);
                break;
            case 1:
                DrawCircleOfDiameter(colour, sxPixels, cy, cx);
                if (g) DrawCircleOfDiameter(colour, g, cy, cx);
                break;
            case 2:
                if (hx <= kLargestRadius - 1) {
                    RasterRing(colour, background, hx, g / 2, cy, cx);
                } else {
                    FillLargeDisc(colour, hx, cy, cx);
                    // Rounding down to an even diameter matches the radius g / 2 used by the ring;
                    // a hole under 2 pixels is left out.
                    if (g / 2 >= 1) DrawDiscOfDiameter(background, g / 2 * 2, cy, cx);
                }
                break;
            default:
                DrawDiscOfDiameter(colour, sxPixels, cy, cx);
                break;
            }
        }
    } else {
        // An oval: a track with round ends along the longer side.
        double ox, oy, width;
        // The track's width is the shorter side and its centre line is shortened by that width.
        // For 100 by 60, ox is 20, and the round ends of radius 30 bring the half length to 50.
        if (hy < hx) {
            width = sizeY;
            ox = (sizeX - sizeY) / 2;
            oy = 0;
        } else {
            width = sizeX;
            ox = 0;
            oy = (sizeY - sizeX) / 2;
        }
        if (rotation != 0) RotatePointTurns(ox, oy, rotation);
        DrawSegmentBetween(window, colour, width, pad->centerX - ox, pad->centerY - oy, pad->centerX + ox,
                           pad->centerY + oy, filled ? kWidthSolid : kWidthOutline);
    }

    // The hole of a rectangle or an oval.
    if ((shape == kPadShapeRectangle || hx != hy) && g != 0 && (mode == 1 || mode == 2)) {
        if (mode == 1) DrawLargeCircle(window, colour, g, pad);
        while (NextVisibleRect(&limit)) {
            // g is a diameter while hx and hy are half sides, so the plain disc serves holes
            // narrower than half the shorter side. On an 80 by 60 pad a hole of 25 is a disc, and
            // one of 30 goes to the ring with both radii 15.
            if (mode == 1) DrawCircleOfDiameter(colour, g, cy, cx);
            else if (g < std::min(hx, hy)) DrawDiscOfDiameter(background, g, cy, cx);
            else if (g / 2 <= kLargestRadius - 1) RasterRing(colour, background, g / 2, g / 2, cy, cx);
            else DrawDiscOfDiameter(background, g, cy, cx);
        }
    }

    // Drawn last so the names lie over body and hole. The folded rotation and swapped sizes are
    // passed on, so a pad turned by a half turn does not get upside-down text.
    DrawPadTexts(window, pad, sizeX, sizeY, rotation, flags);
    return 1;
}
