// Guide star measurement and the target marker.
#include "astro/guidestar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

#include "astro/cameracalibration.h"
#include "core/decode.h"
#include "core/docevents.h"
#include "core/editwindow.h"
#include "core/extents.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/sound.h"
#include "format/records.h"
#include "pixel/demosaic.h"
#include "pixel/rotate.h"
#include "pixel/stacking.h"
#include "pixel/stars.h"
#include "render/backbuffer.h"
#include "render/circles.h"
#include "render/screenhold.h"

namespace {

// Sum over B, G, R of what the sample lies above the channel's threshold.
struct Weights {
    const PixelBuffer* image;
    float threshold[3];
    // Pixels are four floats wide and the fourth is ignored. There is no bounds check:
    // StarCentroid tests the whole window before it calls this. A NaN sample fails the comparison
    // and adds nothing.
    double at(int column, int row) const {
        const float* p = reinterpret_cast<const float*>(image->rowTable[row]) + 4 * column;
        double w = 0;
        for (int c = 0; c < 3; c++)
            if (p[c] > threshold[c]) w += double(p[c]) - threshold[c];
        return w;
    }
};

// A display level in a level field, truncated to an integer.
void ShowLevel(WindowHandle field, float level) {
    if (!field) return;
    char text[24];
    // Infinities and NaN show as 0, and the clamp below limits the text to 17 characters, which
    // fit the buffer.
    double v = std::isfinite(level) ? std::trunc(double(level)) : 0.0;
    std::snprintf(text, sizeof text, "%.0f", std::clamp(v, -1e15, 1e15));
    SetCameraText(field, text);
}

// Half-widths of the disc on each offset 0 .. radius, at least 1.
void DiscHalfWidths(int radius, int* half) {
    // The spans are summed up as the offset grows, and each half-width is the radius less that
    // sum, so offset 0 has the full radius. Without spans every offset keeps the full radius and
    // the disc becomes a square.
    const uint16_t* spans = CircleSpans(radius);
    int used = 0;
    for (int k = 0; k <= radius; k++) {
        half[k] = radius - used;
        // StarCentroid divides by twice this value, so it must not reach 0 at the rim.
        if (half[k] < 1) half[k] = 1;
        if (spans) used += spans[k];
    }
}

}  // namespace

int StarCentroid(const CameraWindowState* state, const PixelBuffer* image, int column, int row, int radius, double* x,
                 double* y) {
    if (!state || !image || image->channels != 4 || image->bits != -32 || radius < 3) return 0;
    // The window runs from column - radius to column + radius - 1, and likewise in rows, so a sum
    // equal to the image size still fits.
    if (column < radius || row < radius || column + radius > image->columns || row + radius > image->rows) return 0;
    if (radius > 64) return 0;   // no star of a guide frame is wider; keeps the table below small
    Weights w{image, {}};
    for (int c = 0; c < 3; c++) {
        const DisplayLevels& l = image->levels[kLevelsBlue + c];
        // The threshold lies a third of the way up the display range: low 300 and high 1200 give
        // 599.7. Background below it carries no weight and cannot pull the centre towards the
        // middle of the window.
        w.threshold[c] = float(l.low + (l.high - l.low) * 0.333);
    }
    int half[65];
    DiscHalfWidths(radius, half);
    // Cuts the disc into strips, columns for x and rows for y, and takes the mean weight of each
    // strip over its own length. Strips are weighted 1 to 2 * radius, so subtracting the radius
    // leaves the mean of (v + 1). With radius 4 and all light at v = 2, the result is 7 - 4 = 3. A
    // disc with nothing above the threshold gives 0.
    auto pass = [&](bool columns) {
        double total = 0, weighted = 0;
        for (int v = -radius; v < radius; v++) {
            int h = half[std::abs(v)];
            double sum = 0;
            for (int j = -h; j < h; j++) sum += columns ? w.at(column + v, row + j) : w.at(column + j, row + v);
            double m = sum / (2.0 * h);
            total += m;
            weighted += double(radius + v + 1) * m;
        }
        return total != 0 ? weighted / total - radius : 0.0;
    };
    double cx = pass(true);
    // Rows count downwards while y grows upwards, hence the sign.
    double cy = -pass(false);
    if (x) *x = cx;
    if (y) *y = cy;
    return 1;
}

double GuideScale(const CameraSlot& slot) {
    double fl = slot.FocalReducer != 0 ? double(slot.FocalLength) * slot.FocalReducer : double(slot.FocalLength);
    if (!(fl > 0) || !std::isfinite(fl)) return 0;
    return kArcsecPerMicronMm / fl;
}

int MeasureGuideImage(const CameraWindowState* state, const CameraSlot& slot, const PixelBuffer* image,
                      GuideMeasurement* m) {
    // Cleared before the first test, so a frame that fails leaves star 0 and a zero position
    // instead of the previous values.
    m->star = 0;
    m->centroided = 0;
    m->px = m->py = m->ra = m->dec = 0;
    if (!image || image->channels != 4 || image->bits != -32) return 0;
    const DisplayLevels& lum = image->levels[kLevelsLuminance];
    if (!(lum.high - lum.low >= kStarTestLevels)) return 0;
    // The brightest pixel of the inner 48 x 48; the first of equals wins.
    double best = 0;
    int column = 32, row = 32;
    // Rows and columns 8 to 55 are searched. The margin of 8 means that a centroid window of
    // radius 8 or less fits around whichever pixel is found.
    int last = kGuideFrameSize - 8;
    if (image->columns < kGuideFrameSize || image->rows < kGuideFrameSize) return 0;
    for (int r = 8; r < last; r++) {
        const float* p = reinterpret_cast<const float*>(image->rowTable[r]);
        for (int c = 8; c < last; c++) {
            double v = double(p[4 * c]) + p[4 * c + 1] + p[4 * c + 2];
            // The strict comparison keeps the first of equal pixels. If no sum is above 0, the
            // start value (32, 32) stands.
            if (v > best) best = v, column = c, row = r;
        }
    }
    // A peak below the low level has no fourth root: the smallest window,
    // which the centroid refuses, so the brightest pixel stands.
    double above = best / 3 - lum.low;
    // The window grows with the fourth root of the peak's mean level above the low level: 10000
    // has the root 10, half of it is 5, plus 2 gives radius 7. Anything below 16 gives 2, under
    // the minimum of 3 that StarCentroid accepts.
    int radius = above > 0 ? int(std::sqrt(std::sqrt(above)) * 0.5) + 2 : 2;
    m->column = column;
    m->row = row;
    m->radius = radius;
    // These are the offsets StarCentroid gives for a star centred on the pixel. It writes nothing
    // when it refuses, so both cases go through the same formulas: column 40 and row 20 give px =
    // 40 + 1 - 33 = 8 and py = 32 - 20 - 1 = 11.
    double cx = 1, cy = -1;   // the brightest pixel itself when the window does not fit
    m->centroided = StarCentroid(state, image, column, row, radius, &cx, &cy);
    m->px = column + cx - 33;
    m->py = 32 - row + cy;
    double s = GuideScale(slot);
    double ra = m->px, dec = m->py;
    // Scaling comes before the turn because pixels need not be square: each frame axis has its own
    // pixel size, and after the turn the axes are mixed. With 7.4 micrometre pixels and a scale of
    // 0.2, 2 pixels become 2.96 arc-seconds.
    if (s > 0 && slot.PixelWidth > 0 && slot.PixelHeight > 0) {
        ra *= slot.PixelWidth * s;
        dec *= slot.PixelHeight * s;
    }
    RotatePointTurns(ra, dec, -double(slot.CameraAngle));
    m->ra = ra;
    m->dec = dec;
    m->star = 1;
    return 1;
}

// The low four bits of CfaCode choose the colour pattern, the second and third bytes give its
// column and row phase. A guide frame is cut from anywhere on the sensor, so its origin shifts the
// phase: phase 0 at origin column 101 starts on phase 1. The CMYG pattern keeps two bits of row
// phase, the RGGB pattern one; other kinds are rendered grey.
PixelBuffer* RenderGuideFrame(const CameraSlot& slot, const PixelBuffer* raw, int originX, int originY) {
    int kind = slot.CfaCode & 0x0F;
    int columnPhase = (int(slot.CfaCode >> 8) + originX) & 0xFF;
    int rowPhase = (int(slot.CfaCode >> 16) + originY) & 0xFF;
    if (kind == 1) return DemosaicRggb(raw, columnPhase & 1, rowPhase & 1, 0);
    if (kind == 2) return DemosaicCmyg(raw, columnPhase & 1, rowPhase & 3, 0);
    return MonoToColour(raw, 0);
}

// The order of the steps counts: the dark frame comes off the raw samples, before de-mosaicing
// mixes neighbouring pixels, and mirroring waits until after it, because the colour phases refer
// to sensor order. A nonnull m->image belongs to the caller even when the answer is 0 for want of
// a star.
int MeasureGuideStar(CameraWindowState* state, GuideMeasurement* m) {
    m->image = nullptr;
    m->star = 0;
    int index = state->GuiderSlot;
    if (index < 0 || index >= kCameraSlotLimit || !state->GuideFrameB) return 0;
    CameraSlot& slot = state->Slots[index];
    {
        // Our own reference: the cache may drop the frame meanwhile.
        std::shared_ptr<PixelBuffer> dark = LoadDarkFrame(state, index, kDarkForGuide);
        // The guide origin is passed so that the dark frame's samples are taken from the same
        // sensor place as the frame.
        if (dark) SubtractBuffer(state->GuideFrameB, dark.get(), state->GuideOriginX, state->GuideOriginY);
    }
    m->image = RenderGuideFrame(slot, state->GuideFrameB, state->GuideOriginX, state->GuideOriginY);
    if (!m->image) return 0;
    if (slot.FlagBits & kCameraMirrorX) MirrorBufferOnX(m->image);
    if (slot.FlagBits & kCameraMirrorY) MirrorBufferOnY(m->image);
    const DisplayLevels& luminance = m->image->levels[kLevelsLuminance];
    for (int tab = 0; tab < 2; tab++) {
        ShowLevel(state->Guider.LowLevel[tab], luminance.low);
        ShowLevel(state->Guider.HighLevel[tab], luminance.high);
    }
    // Drawn ahead of the star test, so the view also shows frames in which no star is found.
    DrawGuideView(state, m->image);
    return MeasureGuideImage(state, slot, m->image, m);
}

uint16_t DirectionOffset(int code) {
    static const int8_t kSteps[8][2] = {   // (dy, dx) for code & 7
        {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0},
    };
    // 0 means no move, which leaves table entry 0 to code 8, since 8 & 7 is 0. Code 4 has dy 1 and
    // dx -1 and gives 0x01FF. The uint8_t casts keep a negative dx from spreading its sign into
    // the dy byte.
    if (code == 0) return 0;
    const int8_t* s = kSteps[code & 7];
    return uint16_t((uint8_t(s[0]) << 8) | uint8_t(s[1]));
}

// ---- The target marker.

namespace {

// Parsed in this order by BuildTargetMarker, the first line opening the Component and the last
// closing it. TargetMarkerCentre takes the second member of the inner list and requires an Arc
// there, so reordering can break it; both circles share one centre.
const char* const kMarkerLines[] = {
    "Component:: Bounds:-.32\",-.32\";.32\",.32\" Name:$$TGT",
    "ARC:: Layer:1 Width:.01\" Center:0,0 Radius:.16\"",
    "ARC:: Layer:1 Width:.01\" Center:0,0 Radius:.32\"",
    "Line:: Layer:1 Vertices:-.32\",0;.32\",0 Width:.01\"",
    "Line:: Layer:1 Vertices:0,-.32\";0,.32\" Width:.01\"",
    "EndComp:: InsertionPoint:0,0",
};

bool IsComponent(const Cell* m) { return ItemKind(m) == kItemComponent; }

// The last member of the slot's image DataFile when it is a Component.
Cell* LastComponent(const CameraSlot& slot) {
    // Members form a ring through the head, so the one before the head is the last, and an empty
    // ring gives the head itself. The test is place and kind, not the name: whatever else is
    // appended to this document behind the marker hides it.
    Cell* head = slot.ImageDataFile;
    if (!head) return nullptr;
    Cell* last = PrevMember(head);
    return last != head && IsComponent(last) ? last : nullptr;
}

}  // namespace

Cell* FindTargetMarker(const CameraSlot& slot) { return LastComponent(slot); }

// Reads the second member of the marker's inner list; coming back to the ring's head on the way
// means there are too few members. A centre at 3.205 world units gives 320. On a 0 answer x and y
// are left unwritten.
int TargetMarkerCentre(const CameraSlot& slot, int* x, int* y) {
    Cell* marker = LastComponent(slot);
    if (!marker || !marker->link) return 0;
    Cell* inner = marker->link;
    Cell* first = NextMember(inner);
    if (first == inner) return 0;
    Cell* second = NextMember(first);
    if (second == inner || ItemKind(second) != kItemArc) return 0;
    ArcData arc;
    DecodeArc(&arc, second);
    *x = int(100 * arc.centerX);
    *y = int(100 * arc.centerY);
    return 1;
}

Cell* BuildTargetMarker(Cell* dataFile, double x, double y, int index) {
    Cell* cursor = dataFile;
    // Each record is parsed at the cursor the previous one returned, with (x, y) passed as the
    // offset that puts the marker on the star.
    for (const char* line : kMarkerLines) cursor = ParseNativeRecord(dataFile, cursor, line, x, y, 1, 0);
    // Success is judged by the ring itself: a Component must now be its last member. The sub-type
    // set below is a byte, so the index has a range of 0 to 255.
    Cell* marker = PrevMember(dataFile);
    if (marker == dataFile || !IsComponent(marker)) return nullptr;
    marker->subType = uint8_t(index);
    return marker;
}

int MoveTargetMarker(CameraWindowState* state, int slotIndex, double dx, double dy) {
    if (!state || slotIndex < 0 || slotIndex >= kCameraSlotLimit) return 0;
    // The guiding thread moves the marker in a document the camera view may
    // be drawing: the view's lock first, then the marker's own.
    ScreenHold shown;
    std::lock_guard<std::mutex> hold(state->TargetMarkerGuard);
    Cell* marker = LastComponent(state->Slots[slotIndex]);
    if (!marker || !marker->link) return 0;
    Extents area = EmptyExtents();
    Cell* inner = marker->link;
    // Every Line and Arc is added to the area before and after its move, so the repaint covers the
    // place the marker left as well as the one it reaches.
    for (Cell* m = NextMember(inner); m != inner; m = NextMember(m)) {
        if (ItemKind(m) == kItemLine) {
            LineCells c;
            if (!IndexLineCells(&c, m)) continue;
            GrowExtents(&area, m);
            for (Cell* cell : {c.x1, c.x2}) if (!IsZeroCell(cell)) SetCellDouble(cell, CellDouble(cell) + dx);
            for (Cell* cell : {c.y1, c.y2}) if (!IsZeroCell(cell)) SetCellDouble(cell, CellDouble(cell) + dy);
            GrowExtents(&area, m);
        } else if (ItemKind(m) == kItemArc) {
            ArcCells c;
            if (!IndexArcCells(&c, m)) continue;
            GrowExtents(&area, m);
            if (!IsZeroCell(c.centerX)) SetCellDouble(c.centerX, CellDouble(c.centerX) + dx);
            if (!IsZeroCell(c.centerY)) SetCellDouble(c.centerY, CellDouble(c.centerY) + dy);
            GrowExtents(&area, m);
        }
    }
    double x1, y1, x2, y2;
    ListExtents(inner, &x1, &y1, &x2, &y2);
    GrowExtentsByBox(&area, x1, y1, x2, y2);
    // Without an owner window the marker still moves and the answer is still 1; there is just
    // nothing to repaint.
    if (state->Owner) DocumentAreaChanged(state->Owner, state->Slots[slotIndex].ImageDataFile, &area);
    return 1;
}

namespace {

bool IsStarArc(const Cell* m) { return ItemKind(m) == kItemArc; }

bool IsDrawnItem(const Cell* m) {
    // SelectGuideStar deletes these kinds before it detects stars anew. A PixelArray must stay off
    // the list, because the detection then reads the slot's image item.
    switch (ItemKind(m)) {
    case kItemLine:   // lines and fills
    case kItemArc:
    case kItemSpiral:
    case kItemPad:
    case kItemText:
    case kItemComponent:
        return true;
    default:   // PixelArrays and header records stay
        return false;
    }
}

double ArcRadius(Cell* arc) {
    ArcData d;
    DecodeArc(&d, arc);
    return d.radius;
}

// Puts the Arcs of the ring in falling radius right behind the header
// records: each round takes, of the Arcs not yet placed, the largest
// (searched from the end, so the one nearest the end wins a tie).
void SortStarsByRadius(Cell* head, int count) {
    // A selection sort on the ring. Radii 3, 9, 5 become 9, 3, 5 in the first round and 9, 5, 3 in
    // the second; the last Arc falls into place by itself, hence count - 1 rounds, and none for a
    // count of 0 or 1.
    Cell* placedLast = nullptr;   // the last Arc placed
    for (int round = 0; round < count - 1; round++) {
        Cell* stop = placedLast ? placedLast : head;
        Cell* best = nullptr;
        double bestRadius = 0;
        // Walks backwards and stops at the last Arc placed, so those already in order are not
        // looked at again.
        for (Cell* m = PrevMember(head); m != stop && m != head; m = PrevMember(m)) {
            if (!IsStarArc(m)) continue;
            double r = ArcRadius(m);
            if (!best || r > bestRadius) best = m, bestRadius = r;
        }
        if (!best || bestRadius <= 0) break;
        Cell* before = placedLast ? NextMember(placedLast) : nullptr;
        if (!before) {   // the first: behind the header records
            before = NextMember(head);
            while (before != head && ItemKind(before) == kItemHeaderRecord) before = NextMember(before);
        }
        // An Arc already in its place is not moved, which would mean inserting it before itself.
        if (before != best) ListMoveBefore(best, before);
        placedLast = best;
    }
}

}  // namespace

int SelectGuideStar(CameraWindowState* state) {
    int index = state ? state->GuiderSlot : -1;
    if (index < 0 || index >= kCameraSlotLimit) return 0;
    CameraSlot& slot = state->Slots[index];
    Cell* head = slot.ImageDataFile;
    if (!head || !slot.ImageItem || !slot.ImageBuffer) {
        PlayBeop();
        return 0;
    }
    {
        // The same lock that MoveTargetMarker takes, so the guiding thread cannot walk the marker
        // while it is released and rebuilt. It ends with the block, before the repaint.
        std::lock_guard<std::mutex> hold(state->TargetMarkerGuard);
        Cell* last = PrevMember(head);
        int n = -1;
        Cell* chosen = nullptr;
        if (last != head && IsComponent(last)) {
            // The old marker's sub-type is the place of its star. The star Arcs stay in the
            // document in falling radius, so with n = 0 the next choice is the second Arc, with no
            // new detection. Past the last Arc nothing is chosen and no marker is built; the
            // following press then detects afresh.
            n = last->subType;
            ReleaseCellTree(last);
            int count = 0;
            for (Cell* m = NextMember(head); m != head; m = NextMember(m))
                if (IsStarArc(m) && count++ == n + 1) { chosen = m; break; }
        } else {
            for (Cell* m = PrevMember(head); m != head;) {
                // Taken before the release, since m and its links may not be read afterwards.
                Cell* before = PrevMember(m);
                if (IsDrawnItem(m)) ReleaseCellTree(m);
                m = before;
            }
            int k = DetectStars(state->Owner, head, slot.ImageItem, 0xFFFF);
            // The sort makes the first Arc the largest, which stands for the brightest star. With
            // n still -1 its marker gets index 0.
            SortStarsByRadius(head, k);
            for (Cell* m = NextMember(head); m != head; m = NextMember(m))
                if (IsStarArc(m)) { chosen = m; break; }
        }
        if (chosen) {
            ArcData arc;
            DecodeArc(&arc, chosen);
            BuildTargetMarker(head, arc.centerX, arc.centerY, n + 1);
        }
    }
    if (state->Owner) {
        Extents all = EmptyExtents();
        double x1, y1, x2, y2;
        ListExtents(head, &x1, &y1, &x2, &y2);
        GrowExtentsByBox(&all, x1, y1, x2, y2);
        InvalidateWorldRect(state->Owner, all);
    }
    // With Autoexpose off the timer requests no frames, so a single one is requested here to show
    // the new star.
    if (!state->Guider.Autoexpose) {
        slot.GuideFieldCounter = 0;
        // One frame, as the timer asks for it: only when nothing is in hand.
        if (state->GuideRequest == 0 && state->GuideExposureActive == 0 && state->GuideFrameReady == 0)
            state->GuideRequest = 1;
    }
    return 1;
}
