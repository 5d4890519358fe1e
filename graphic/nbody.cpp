// The n-body viewer: stepping frames and turns, and the scene of one frame.
#include "graphic/nbody.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/settings.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "core/undo.h"
#include "graphic/windowposts.h"
#include "render/screendevice.h"

namespace {

constexpr double kTilt = 0.0625;              // 22.5 degrees
constexpr double kTurn = 12.5 / 360;          // 12.5 degrees
constexpr double kEyeDistance = 250;          // the eye stands this far before the centre
// One degree a step, so 360 steps bring the globe back to where it began.
constexpr double kTurnStep = 1.0 / 360;
constexpr double kMillionYearsPerUnit = 2.530693;
constexpr int kGlobePoints = 256;
constexpr double kGlobeRadius = 12;
constexpr uint8_t kWidthSub = 3;              // widths with 3 decimals
constexpr double kSceneLineWidth = 0.01;
constexpr uint8_t kAxisStyle = 3;
constexpr uint16_t kFrameLimit = 0xFFFF;      // the frame index is 16 bits

// The whole tag is compared, not ItemKind, so a component whose tag carries a mark bit does not
// count as a time step.
bool IsFrame(const Cell* m) { return m->tag == kItemComponent && m->subType == kNBodyFrameSubType; }

// The viewer's state cell; null without a document or when the pool gave out.
Cell* StateCell(Cell* head) {
    Cell* record = head ? GetHeaderRecord(head, kHeaderKeyDefaultPix) : nullptr;
    return record ? GetSubCell(record, kNBodyStateCode) : nullptr;
}

int FrameCount(Cell* head) {
    int count = 0;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) count += IsFrame(m);
    return count;
}

// The frame of the index, else the last one; null when there is none.
Cell* FrameAt(Cell* head, int index) {
    // Holds the latest frame passed, so an index beyond the end falls back to the last one: index
    // 7 among three frames gives the third.
    Cell* found = nullptr;
    int n = 0;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (!IsFrame(m)) continue;
        found = m;
        if (n++ == index) break;
    }
    return found;
}

// Removes the scratch items of the last drawing (kinds 1 to 11 on the
// viewer's layers); what else the document holds stays. The number removed.
int RemoveScene(Cell* head) {
    int removed = 0;
    for (Cell* m = PrevMember(head); m != head;) {
        // Read before the release, since m and its links may not be used afterwards.
        Cell* previous = PrevMember(m);
        uint8_t kind = ItemKind(m);
        uint16_t layer = ItemLayer(m);
        // Both tests must hold. The time steps are components, tag 15, so the kind range alone
        // keeps the simulation data from being deleted with the scene.
        if (kind >= 1 && kind <= 11 && layer >= kNBodyLayerStars && layer <= kNBodyLayerBack) {
            ReleaseCellTree(m);
            removed++;
        }
        m = previous;
    }
    return removed;
}

void SetColour(Cell* item, uint32_t colour) {
    if (Cell* c = ChainAppend(item, MakeItemTagWord(kLineColor, 0, 0))) c->a.u = colour;
}

void AddLine(Cell* head, uint16_t layer, uint8_t style, double x1, double y1, double x2, double y2) {
    NewLineItem(head, layer, style, ValueSubType(kWidthSub, 0), kSceneLineWidth, x1, y1, x2, y2, nullptr);
}

NBodyCorner Projected(double x, double y, double z, double a, double b, double c) {
    // The arguments are copies, so the projection in place leaves the caller's point alone; what
    // was z comes back as the depth.
    ProjectNBodyPoint(x, y, z, a, b, c);
    return {x, y, z};
}

// One body line: a pad on the stars layer. A line with a number missing or
// not finite, and a body at or before the eye, give nothing.
void AddBody(Cell* head, const char* line, double a, double b, double c) {
    // Steps over the leading "|"; the five values are then number, x, y, z and mass.
    const char* p = line + 1;
    double v[5];
    if (!ReadNBodyNumbers(p, v, 5)) return;
    double x = v[1], y = v[2], z = v[3], mass = v[4];
    ProjectNBodyPoint(x, y, z, a, b, c);
    // z is the depth by now. At -250 the perspective divisor is 0, and nearer than that it is
    // negative and would mirror the body through the centre.
    if (z <= -kEyeDistance || !std::isfinite(x) || !std::isfinite(y)) return;
    // The size follows the mass alone, whatever the depth: mass 10 gives a pad of 0.5.
    double size = 0.05 * mass;
    // Converting a double outside the int32 range is undefined in C++, so such a number becomes 0;
    // a fraction is cut off.
    int32_t number = v[0] >= INT32_MIN && v[0] <= INT32_MAX ? int32_t(v[0]) : 0;
    Cell* pad = NewPadItem(head, kNBodyLayerStars, 4, ValueSubType(6, 0), size, size, 0, x, y, 0, number,
                           nullptr, nullptr);
    if (pad) SetColour(pad, NBodyMassColour(mass));
}

void AddCube(Cell* head, double a, double b, double c) {
    // Corners 0 to 3 lie at y = 10, and corner i + 4 is corner i with y = -10. The line and face
    // indices below depend on this numbering.
    static const double kCorners[8][3] = {{-10, 10, 10},  {10, 10, 10},  {10, 10, -10},  {-10, 10, -10},
                                          {-10, -10, 10}, {10, -10, 10}, {10, -10, -10}, {-10, -10, -10}};
    NBodyCorner k[8];
    for (int i = 0; i < 8; i++) k[i] = Projected(kCorners[i][0], kCorners[i][1], kCorners[i][2], a, b, c);
    auto line = [&](int i, int j) { AddLine(head, kNBodyLayerCube, 0, k[i].x, k[i].y, k[j].x, k[j].y); };
    // Back lines first, the shaded faces over them, the front lines last.
    const int kFirstLines[][2] = {{0, 1}, {1, 2}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4},
                                  {0, 4}, {3, 7}, {1, 5}, {2, 6}, {0, 5}, {1, 4}};
    for (auto& l : kFirstLines) line(l[0], l[1]);
    // The four indices go round the face, neighbours sharing an edge; in another order the outline
    // would cross itself.
    AddNBodyFace(head, k, 0, 3, 7, 4, 0x555555);
    AddNBodyFace(head, k, 1, 2, 6, 5, 0x555555);
    line(2, 3);
    AddNBodyFace(head, k, 0, 1, 2, 3, 0x333333);
    line(3, 6);
    line(2, 7);
    AddNBodyFace(head, k, 3, 2, 6, 7, 0x777777);
}

// One ring of the globe: 256 lines, each on the back layer when its ends lie
// behind the centre on the whole.
void AddRing(Cell* head, const NBodyCorner* p) {
    for (int i = 0; i < kGlobePoints; i++) {
        const NBodyCorner& s = p[i];
        const NBodyCorner& e = p[(i + 1) % kGlobePoints];
        AddLine(head, s.depth + e.depth > 0 ? kNBodyLayerBack : kNBodyLayerFront, 0, s.x, s.y, e.x, e.y);
    }
}

void AddGlobe(Cell* head, double a, double b, double c) {
    double cx[kGlobePoints], cy[kGlobePoints];
    // One flat circle, computed once, serves both the meridians and the parallels.
    for (int i = 0; i < kGlobePoints; i++) PolarTurns(cx[i], cy[i], kGlobeRadius, double(i) / kGlobePoints);
    NBodyCorner p[kGlobePoints];
    for (int k = 0; k < 6; k++) {   // meridians
        // The circle stands upright in the x-z plane. Each one forms two opposite meridians, so
        // six circles 1/12 turn apart cover the globe at every 30 degrees.
        for (int i = 0; i < kGlobePoints; i++) p[i] = Projected(cx[i], 0, cy[i], a, b, c + k / 12.0);
        AddRing(head, p);
    }
    for (int degrees = -80; degrees <= 80; degrees += 20) {   // parallels
        double l = degrees * std::numbers::pi / 180;
        // A parallel is the circle shrunk by the cosine of its latitude and raised by the sine: at
        // 60 degrees the radius is 6 and z about 10.39. The spin is passed as 0 because turning
        // about z maps the ring onto itself.
        for (int i = 0; i < kGlobePoints; i++)
            p[i] = Projected(std::cos(l) * cx[i], std::cos(l) * cy[i], std::sin(l) * kGlobeRadius, a, b, 0);
        AddRing(head, p);
    }
}

}  // namespace

bool IsNBodyDataSet(const Cell* head) {
    return head && DataFileKind(head) == kEditorDrawing && head->value == kFileTypeNBody;
}

bool ReadNBodyNumbers(const char*& cursor, double* values, int count) {
    for (int i = 0; i < count; i++) {
        while (*cursor == ' ' || *cursor == '\t') cursor++;
        const char* start = cursor;
        // Nothing in this loop passes the "|" between two numbers; reading a whole line rests on
        // ReadReal moving the cursor beyond it.
        values[i] = ReadReal(cursor);
        bool digit = false;
        // The value alone cannot tell an empty field from a real 0, so the characters consumed
        // must include a digit.
        for (const char* q = start; q < cursor; q++) digit = digit || (*q >= '0' && *q <= '9');
        if (!digit || !std::isfinite(values[i])) return false;
    }
    return true;
}

uint32_t NBodyMassColour(double m) {
    double r, g, b;
    // Neighbouring ranges meet at their limits, so the colour runs without jumps. Mass 0.2 gives g
    // = 0.1 / 0.233333 = 0.43, thus 0xFF6D00; mass 2 gives r = 0.57, thus 0x91FFFF.
    if (m <= 0.1) r = 1, g = 0, b = 0;
    else if (m <= 0.333333) r = 1, g = (m - 0.1) / 0.233333, b = 0;
    else if (m < 1) r = 1, g = 1, b = (m - 0.333333) / 0.666666;
    else if (m == 1) r = 1, g = 1, b = 1;
    else if (m < 3.333333) r = (3.333333 - m) / 2.333333, g = 1, b = 1;
    else if (m == 3.333333) r = 0, g = 1, b = 1;
    else if (m <= 10) r = 0, g = (10 - m) / 6.666666, b = 1;
    else r = 0, g = 0, b = 1;
    // The rounded divisors can carry a fraction slightly past 1; unclamped, 256 would spill into
    // the next channel.
    auto channel = [](double f) { return uint32_t(std::clamp(f, 0.0, 1.0) * 255); };
    return channel(r) << 16 | channel(g) << 8 | channel(b);
}

void ProjectNBodyPoint(double& x, double& y, double& z, double a, double b, double c) {
    const double k = 2 * std::numbers::pi;
    a *= k, b *= k, c *= k;
    // The order is fixed: spin about z, then the turn about y, then the tilt about x. Rotations do
    // not commute, so swapping them changes the view. Locals keep the inputs intact until all are
    // used.
    double x1 = x * std::cos(c) - y * std::sin(c);
    double y1 = x * std::sin(c) + y * std::cos(c);
    double x2 = x1 * std::cos(b) - z * std::sin(b);
    double z2 = x1 * std::sin(b) + z * std::cos(b);
    double depth = y1 * std::cos(a) - z2 * std::sin(a);
    double v = y1 * std::sin(a) + z2 * std::cos(a);
    // 1 at the centre, 2 at depth 250, where things appear half as large, and 0 at the eye. The
    // cube, globe and axis stay within 20 of the centre and never come near 0; bodies can, so
    // AddBody tests for it.
    double s = (depth + kEyeDistance) / kEyeDistance;
    x = x2 / s;
    y = v / s;
    z = depth;
}

Cell* AddNBodyFace(Cell* head, const NBodyCorner* corners, int i1, int i2, int i3, int i4, uint32_t colour) {
    const int order[4] = {i1, i2, i3, i4};
    double x1 = corners[i1].x, y1 = corners[i1].y, x2 = x1, y2 = y1;
    for (int i : order) {
        x1 = std::min(x1, corners[i].x), x2 = std::max(x2, corners[i].x);
        y1 = std::min(y1, corners[i].y), y2 = std::max(y2, corners[i].y);
    }
    // The item's two ends hold the bounding box of the outline, which NearestFill uses to pass by
    // distant fills.
    Cell* fill = NewLineItem(head, kNBodyLayerCube, 0, ValueSubType(kWidthSub, 0), kSceneLineWidth, x1, y1, x2, y2,
                             nullptr);
    if (!fill) return nullptr;
    SetColour(fill, colour);
    // The vertices go behind the cells already in the chain, the colour included, so the tail is
    // sought after SetColour.
    Cell* last = fill;
    while (last->link) last = last->link;
    // Each x cell is followed directly by its y cell, because NearestFill reads y through the link
    // of x. A failed append leaves last null, which skips the rest.
    for (int i : order) {
        if (last) last = ChainAppendValue(last, kLineVertexX, ValueSubType(6, 0), WordOf(corners[i].x), WordOfInt(0));
        if (last) last = ChainAppendValue(last, kLineVertexY, ValueSubType(6, 0), WordOf(corners[i].y), WordOfInt(0));
    }
    return fill;
}

int StepNBodyTime(EditingWindow* window, int step) {
    Cell* state = window ? StateCell(window->ActiveDataFile) : nullptr;
    if (!state) return 0;
    if (step == kNBodyNextFrame) {
        int count = FrameCount(window->ActiveDataFile);
        // The second test keeps the 16-bit index from wrapping to 0 in a data set of more than
        // 65536 frames.
        if (state->value + 1 < count && state->value < kFrameLimit) {
            state->value++;
            return 1;
        }
        // Also repairs an index left too high when frames were removed: 9 with four frames becomes
        // 3, and with none 0.
        state->value = uint16_t(std::clamp(count - 1, 0, int(kFrameLimit)));
        return 0;
    }
    if (step == kNBodyPreviousFrame) {
        if (state->value == 0) return 0;
        state->value--;
        return 1;
    }
    if (step == kNBodyTurnForward || step == kNBodyTurnBack) {
        double phase = state->a.d + (step > 0 ? kTurnStep : -kTurnStep);
        if (!std::isfinite(phase)) phase = 0;
        // Brings the turn into 0 to 1 from either side: one step back from 0 gives -1/360, which
        // becomes 359/360.
        phase -= std::floor(phase);
        if (phase >= 1) phase = 0;   // a tiny negative turn rounds up to 1
        state->a.d = phase;
        return 1;
    }
    return 0;
}

int DrawNBodyFrame(EditingWindow* window, Cell* head) {
    if (!head) head = window ? window->ActiveDataFile : nullptr;
    Cell* state = StateCell(head);
    if (!state) return 0;
    char setting[33] = "";
    GetSetting("Radador Cube", setting, sizeof setting);
    const bool cube = setting[0] == 'Y';
    // Emptied before the old scene is released, so that no undo or redo entry outlives the items
    // it was made for.
    PurgeUndoStack(head, 0);
    PurgeRedoStack(head, 0);
    int removed = RemoveScene(head);

    double phase = std::isfinite(state->a.d) ? state->a.d : 0;
    const double a = kTilt, b = kTurn;
    // The cube swings instead of spinning: three full swings to a phase turn, 22.5 degrees to each
    // side. Phase 1/12 gives sin(pi / 2) = 1, the first extreme; the globe takes the phase itself
    // as its spin.
    const double c = cube ? std::sin(phase * 6 * std::numbers::pi) * 22.5 / 360 : phase;
    Cell* frame = FrameAt(head, state->value);
    double time = 0;
    if (frame && frame->link) {
        Cell* inner = frame->link;
        char line[256];
        for (Cell* m = NextMember(inner); m != inner; m = NextMember(m)) {
            // The frame's members are read as text only; lines that are neither a time nor a body
            // are ignored.
            if (ItemKind(m) != kTagTextLine) continue;
            CopyRecordText(line, sizeof line, m);
            if (StartsWithNoCase(line, "Time:")) time = ParseReal(line + 5);
            else if (line[0] == '|') AddBody(head, line, a, b, c);
        }
        NBodyCorner top = Projected(0, 0, 20, a, b, c), bottom = Projected(0, 0, -20, a, b, c);
        AddLine(head, kNBodyLayerLines, kAxisStyle, top.x, top.y, bottom.x, bottom.y);
        if (cube) AddCube(head, a, b, c);
        else AddGlobe(head, a, b, c);
    }
    // Without a window the scene has still been rebuilt; only the caption and the repaint are left
    // out.
    if (!window) return 0;
    if (frame) {
        char caption[96];
        OutCursor out = OutCursorOf(caption, sizeof caption);
        AppendText(out, "Time index = ");
        AppendRealCompact(out, time * kMillionYearsPerUnit, 3);
        AppendText(out, " million years");
        SetFrameCaption(window, caption);
    }
    // Removed items call for a repaint even when no frame is left, or the old scene would stay on
    // the screen.
    if ((removed || frame) && window->View) InvalidateWindowRect(window->View, nullptr);
    return 0;
}
