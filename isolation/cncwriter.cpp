// The machine state of a milling file and the lines that change it.
#include "isolation/cncwriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <thread>

#include "core/bufferedfile.h"
#include "core/decode.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/textbuild.h"
#include "format/savefile.h"
#include "isolation/isolationcalls.h"
#include "isolation/nearest.h"
#include "platform/file.h"
#include "render/screenhold.h"
#include "resources/filedialogs.rh"

namespace {

// Turns board lines, arcs and pads into G-code or HPGL text, gathered in writer->text and finally
// saved by replacing the target file. The milling and drilling loops pick work list entries by
// distance or raster order, move to them, cut them, and drop what was cut. currentX and currentY
// hold the board position before origin and mirror are applied; those are applied only when a
// coordinate is written. toolDown is the wanted state of the tool and zState the depth last
// recorded for G-code, so a change of toolDown may reach the text only with the next move. A tool
// must be chosen before milling, because toolSize decides which pieces match and which short steps
// stay down.
bool IsGcode(const CncWriter* w) { return w->mode == kCncGcode; }

// Whole steps of the position, as the file compares coordinates.
int64_t Steps(double value, double scale) { return int64_t(value * scale + 0.5); }

// " F" and the feed, once per file.
void AppendFeedOnce(CncWriter* w, std::string& line) {
    // A G-code feed stays in force until another F replaces it, so one F on the first cutting line
    // is enough. Bit 0 of feedWritten remembers this across calls.
    if (w->feedWritten & 1) return;
    line += " F";
    AppendCncNumber(w, line, w->feed);
    w->feedWritten |= 1;
}

// Leaves zState alone; each caller must set it after the line, or the same Z is written again or a
// needed one is left out.
void WriteZ(CncWriter* w, double z, bool withFeed) {
    std::string line = "G01 Z";
    AppendCncNumber(w, line, z);
    if (withFeed) AppendFeedOnce(w, line);
    WriteCncLine(w, line);
}

const char* TravelCode(const CncWriter* w) { return (w->formatFlags & kCncG01Travel) ? "G01" : "G00"; }

const char* ToolKindName(int32_t kind) {
    switch (kind) {
    case kToolDrill: return "Drill";
    case kToolMillTop:
    case kToolMillBottom: return "Mill";
    case kToolRouter: return "Router";
    }
    return "Unknown";
}

double Distance2(double x0, double y0, double x1, double y1) {
    double dx = x1 - x0, dy = y1 - y0;
    return dx * dx + dy * dy;
}

}  // namespace

// ---- Numbers and lines

void AppendCncNumber(const CncWriter* writer, std::string& line, double value) {
    // A double printed without an exponent can have over 300 digits before the point, hence the
    // large buffer.
    char buffer[320];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    // HPGL gets whole thousandths with no decimals: 1.25 is written as 1250. G-code keeps the unit
    // and uses writer->digits.
    if (!IsGcode(writer))
        AppendReal(out, value * 1000.0, 0);
    else if (writer->zeroSuppress)
        AppendRealOneDecimal(out, value, writer->digits);
    else
        AppendReal(out, value, writer->digits);
    line += buffer;
}

std::string FormatCncValue(const CncWriter* writer, double value) {
    std::string text;
    AppendCncNumber(writer, text, value);
    return text;
}

void WriteCncLine(CncWriter* writer, std::string line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    // Lines only collect in memory here, with CR LF ends; nothing reaches the disk until
    // WriteCncFile.
    writer->text += line;
    writer->text += "\r\n";
}

void OutputPoint(const CncWriter* writer, double x, double y, double* u, double* v) {
    *u = x - writer->originX;
    *v = y - writer->originY;
    // The origin is taken off first, then one axis is negated. With x 3 and originX 1, u is 2, or
    // -2 under mirror X. If both mirror bits are set, only Y is mirrored, and MillArc has to
    // follow the same precedence.
    if (writer->mirror & kCncMirrorY)
        *v = -*v;
    else if (writer->mirror & kCncMirrorX)
        *u = -*u;
}

// ---- Tool state

static int LiftTo(CncWriter* w, double z) {
    // HPGL has no depth, so the pen state alone decides, and 0 means that nothing was written. The
    // G-code branch returns 1 even when it writes no line.
    if (!IsGcode(w)) {
        if (!w->toolDown) return 0;
        w->toolDown = 0;
        WriteCncLine(w, "PU;");
        return 1;
    }
    w->toolDown = 0;
    // Tests zState rather than toolDown: MarkToolUp or a long move may have cleared toolDown while
    // the last Z written is still the cutting depth. Any state but kZUp, the drill start included,
    // gets the lifting line.
    if (w->zState != kZUp) {
        WriteZ(w, z, false);
        w->zState = kZUp;
    }
    return 1;
}

int LiftTool(CncWriter* writer) { return LiftTo(writer, writer->up); }
int LiftToolForChange(CncWriter* writer) { return LiftTo(writer, writer->change); }

int LowerTool(CncWriter* writer) {
    if (!IsGcode(writer)) {
        if (writer->toolDown) return 0;
        writer->toolDown = 1;
        WriteCncLine(writer, "PD;");
        return 1;
    }
    writer->toolDown = 1;
    // Only a tool recorded as up is plunged; in any other state toolDown is set and no Z is
    // written here. The plunge carries the feed if the file has none yet.
    if (writer->zState != kZUp) return 1;
    WriteZ(writer, writer->down, true);
    writer->zState = kZDown;
    return 1;
}

// Writes nothing. The lift appears with the next WriteCncMove, as a Z line in G-code or as PU in
// HPGL, so several state changes can fold into one.
void MarkToolUp(CncWriter* writer) { writer->toolDown = 0; }

int ChangeTool(CncWriter* writer, double size) {
    // Sizes are compared exactly, here and in the table, so two sizes that differ only by rounding
    // count as two tools.
    if (size == writer->toolSize) return 0;
    writer->toolSize = size;
    size_t number = 0;
    while (number < writer->toolTable.size() && writer->toolTable[number] != size) number++;
    // A tool's number is its place in the table plus 1, and a size seen before keeps its number:
    // 0.03, 0.06, 0.03 on an empty table give T1, T2, T1.
    if (number == writer->toolTable.size()) writer->toolTable.push_back(size);
    number++;
    if (!IsGcode(writer)) {
        // The pen goes up before the change, so that the new tool does not start in the cut. TC
        // then carries the size itself in thousandths, such as TC30; for 0.03, not the table
        // number.
        if (writer->toolDown) {
            writer->toolDown = 0;
            WriteCncLine(writer, "PU;");
        }
        WriteCncLine(writer, "TC" + FormatCncValue(writer, size) + ";");
        return 1;
    }
    if (writer->toolDown) LiftToolForChange(writer);
    const bool parentheses = writer->formatFlags & kCncSizeInParentheses;
    std::string line = "M06 T" + std::to_string(number);
    line += parentheses ? " ( " : " / ";
    line += "Tool=";
    line += ToolKindName(writer->toolKind);
    line += ", Size=";
    line += FormatCncValue(writer, size);
    if (parentheses) line += " )";
    WriteCncLine(writer, line);
    return 1;
}

// ---- Moves and cuts

int WriteCncMove(CncWriter* writer, double x, double y) {
    double u, v;
    OutputPoint(writer, x, y, &u, &v);
    if (IsGcode(writer)) {
        // Depth is settled before the X/Y line, so travel happens raised and cutting happens
        // lowered. zState takes the 0 or 1 of toolDown directly, so kZUp and kZDown must keep
        // those two values.
        if (writer->toolDown != writer->zState) {
            WriteZ(writer, writer->toolDown ? writer->down : writer->up, true);
            writer->zState = writer->toolDown;
        }
        // Until the first item is counted, both axes are written even if unchanged, so the file
        // does not depend on where the machine happens to stand. ShowOutputProgress raises the
        // count.
        const bool first = writer->itemsDone == 0;
        // Axes are compared at four decimals and an unchanged one is left out, as G-code keeps its
        // last value: from 1.00001 to 1.00004 both give 10000 and no X, while 1.00006 gives 10001.
        const bool xChanged = Steps(x, 10000) != Steps(writer->currentX, 10000);
        const bool yChanged = Steps(y, 10000) != Steps(writer->currentY, 10000);
        if (xChanged || yChanged || first) {
            std::string line = (writer->toolDown || (writer->formatFlags & kCncG01Travel)) ? "G01" : "G00";
            if (xChanged || first) {
                line += " X";
                AppendCncNumber(writer, line, u);
            }
            if (yChanged || first) {
                line += " Y";
                AppendCncNumber(writer, line, v);
            }
            // Travel lines never carry the feed; the first cutting line without an earlier F does.
            if (writer->toolDown) AppendFeedOnce(writer, line);
            WriteCncLine(writer, line);
        }
    } else if (Steps(x, 1000) != Steps(writer->currentX, 1000) || Steps(y, 1000) != Steps(writer->currentY, 1000)) {
        // PD or PU with coordinates sets the pen and moves in one command, so HPGL needs no
        // separate pen line before a move.
        std::string line = writer->toolDown ? "PD" : "PU";
        AppendCncNumber(writer, line, u);
        line += ",";
        AppendCncNumber(writer, line, v);
        line += ";";
        WriteCncLine(writer, line);
    }
    // The exact board position is stored, neither rounded nor mirrored, because the distance tests
    // that follow work in board coordinates.
    writer->currentX = x;
    writer->currentY = y;
    return 1;
}

int MoveToolTo(CncWriter* writer, double x, double y) {
    // The sum of both axis distances is never less than the straight distance, so in doubt the
    // tool lifts: a step of 0.008 by 0.006 is 0.010 long but counts as 0.014, and a 0.010 tool
    // goes up.
    double d = std::fabs(x - writer->currentX) + std::fabs(y - writer->currentY);
    if (d == 0) return 0;
    // A step no longer than the tool keeps a cutting tool down: the groove
    // it leaves is no wider than the one being cut.
    if (d > writer->toolSize) writer->toolDown = 0;
    return WriteCncMove(writer, x, y);
}

int CutTo(CncWriter* writer, double x, double y) {
    // Set before the test for no movement, so a cut of no length writes nothing yet still leaves
    // the tool due to be down for the next move.
    writer->toolDown = 1;
    if (x == writer->currentX && y == writer->currentY) return 0;
    return WriteCncMove(writer, x, y);
}

int CutSegmentNearEnd(CncWriter* writer, double ax, double ay, double bx, double by) {
    // On a tie the piece is cut from a to b. When the tool already stands on one end, that end
    // wins and MoveToolTo writes nothing, which is how chains of chords run on without lifting.
    if (Distance2(writer->currentX, writer->currentY, bx, by) < Distance2(writer->currentX, writer->currentY, ax, ay)) {
        MoveToolTo(writer, bx, by);
        CutTo(writer, ax, ay);
    } else {
        MoveToolTo(writer, ax, ay);
        CutTo(writer, bx, by);
    }
    return 1;
}

void ArcPointAt(double cx, double cy, double r, double angle, double eccentricity, double rotation, double* x,
                double* y) {
    // Angles are in turns, not radians. Eccentricity scales the second axis before the rotation,
    // and 0 leaves a circle, as 1 does. Radius 2, angle 0.25, eccentricity 0.5 and no rotation
    // give the point 1 above the centre.
    double s, c;
    TurnSinCos(&s, &c, angle);
    double p = r * c, q = r * s;
    if (eccentricity != 0) q *= eccentricity;
    TurnSinCos(&s, &c, rotation);
    RotateBySinCos(p, q, s, c);
    *x = cx + p;
    *y = cy + q;
}

double ChordStep(double radius) {
    // Steps are fractions of a turn, so a full circle takes from 8 to 256 chords; a radius of 0.01
    // takes 16. All are powers of two, so taking them from a sweep of 1 ends at exactly 0.
    if (radius < 0.004) return 0.125;
    if (radius < 0.016) return 0.0625;
    if (radius < 0.048) return 0.03125;
    if (radius < 0.132) return 0.015625;
    if (radius < 0.396) return 0.0078125;
    return 0.00390625;
}

namespace {

// A radius and sweep the chord loops can finish: a sweep of 0 is a full
// circle and more than a turn would only cut the same circle again. Large
// radii take the finest step rather than being left uncut.
bool ChordArc(double r, double* sweep) {
    // Written as !(r > 0) so that NaN is refused too. An infinite sweep is refused before the
    // clamping below, and the callers then return 0 without moving the tool.
    if (!(r > 0) || !std::isfinite(r) || !std::isfinite(*sweep)) return false;
    if (*sweep == 0 || *sweep > 1) *sweep = 1;
    if (*sweep < -1) *sweep = -1;
    return true;
}

}  // namespace

int CutArcChordsForward(CncWriter* writer, double cx, double cy, double r, double start, double sweep,
                        double eccentricity, double rotation) {
    if (!ChordArc(r, &sweep)) return 0;
    const double step = ChordStep(r);
    double px, py;
    ArcPointAt(cx, cy, r, start, eccentricity, rotation, &px, &py);
    MoveToolTo(writer, px, py);
    double angle = start, remaining = sweep;
    // Only whole steps are cut here; the rest is left to the closing chord. With a sweep of 0.3
    // and a step of 0.125, two chords are cut and 0.05 remains.
    while (remaining >= step) {
        angle += step;
        remaining -= step;
        double x, y;
        ArcPointAt(cx, cy, r, angle, eccentricity, rotation, &x, &y);
        CutSegmentNearEnd(writer, px, py, x, y);
        px = x, py = y;
    }
    double ex, ey;
    ArcPointAt(cx, cy, r, start + sweep, eccentricity, rotation, &ex, &ey);
    // The end is computed anew from start + sweep, so rounding in the summed angle does not shift
    // it. A full circle already stands there and gets no extra chord.
    if (PointDistance(px, py, ex, ey) > 0.0001) CutSegmentNearEnd(writer, px, py, ex, ey);
    return 1;
}

int CutArcChordsBackward(CncWriter* writer, double cx, double cy, double r, double start, double sweep,
                         double eccentricity, double rotation) {
    if (!ChordArc(r, &sweep)) return 0;
    const double step = ChordStep(r);
    double px, py;
    ArcPointAt(cx, cy, r, start + sweep, eccentricity, rotation, &px, &py);
    MoveToolTo(writer, px, py);
    double remaining = sweep;
    while (remaining > 0) {
        remaining -= step;
        // Clamping makes the last chord end exactly at the start angle. A sweep of 0.3 with a step
        // of 0.125 visits 0.175, 0.05 and 0, so the short chord lies at the start of the arc.
        if (remaining < 0) remaining = 0;
        double x, y;
        ArcPointAt(cx, cy, r, start + remaining, eccentricity, rotation, &x, &y);
        CutSegmentNearEnd(writer, px, py, x, y);
        px = x, py = y;
    }
    return 1;
}

int CutArcNearEnd(CncWriter* writer, double cx, double cy, double r, double start, double sweep) {
    if (sweep == 0) sweep = 1;
    double end = start + sweep;
    // Brings the end back into one turn: start 0.75 with sweep 0.5 ends at 0.25.
    if (end >= 1) end -= 1;
    double sx, sy, ex, ey;
    ArcPointAt(cx, cy, r, start, 0, 0, &sx, &sy);
    ArcPointAt(cx, cy, r, end, 0, 0, &ex, &ey);
    if (Distance2(writer->currentX, writer->currentY, ex, ey) < Distance2(writer->currentX, writer->currentY, sx, sy))
        return CutArcChordsBackward(writer, cx, cy, r, start, sweep, 1, 0);
    return CutArcChordsForward(writer, cx, cy, r, start, sweep, 1, 0);
}

// ---- Items

void ShowCncItem(CncWriter* writer, Cell* item) {
    {
        ScreenHold hold;   // the mark is in a document the view may be drawing
        item->tag |= kItemMarkHighlighted;
        EditingWindow* window = writer->window;
        // Without a window, or with one that has no ActiveDataFile, the item is queued for a null
        // window. The hold covers both the mark and the queueing.
        QueueRunDrawing(window && window->ActiveDataFile ? window : nullptr, &writer->drawing, item);
    }
    // Runs after the block has released the screen hold, so that a drawing thread waiting for it
    // gets a chance to go on.
    std::this_thread::yield();
}

int ShowMilledItem(CncWriter* writer, Cell* line) {
    ShowCncItem(writer, line);
    LineData d;
    DecodeLine(&d, line);
    return CutSegmentNearEnd(writer, d.x1, d.y1, d.x2, d.y2);
}

int MillArc(CncWriter* writer, Cell* arc) {
    ShowCncItem(writer, arc);
    ArcData d;
    DecodeArc(&d, arc);
    double sweep = d.sweep == 0 ? 1.0 : d.sweep;
    double sx, sy, ex, ey;
    EllipsePoint(sx, sy, d.radius, d.start, d.eccentricity, d.rotation);
    EllipsePoint(ex, ey, d.radius, d.start + sweep, d.eccentricity, d.rotation);
    sx += d.centerX, sy += d.centerY, ex += d.centerX, ey += d.centerY;
    // A short arc with its ends this close is cut as one straight segment. The sweep limit is
    // needed because the ends of a nearly full circle are just as close, and it would shrink to a
    // dot.
    if (sweep < 0.126 && PointDistance(sx, sy, ex, ey) < 0.003) return CutSegmentNearEnd(writer, sx, sy, ex, ey);
    const double dS = Distance2(writer->currentX, writer->currentY, sx, sy);
    const double dE = Distance2(writer->currentX, writer->currentY, ex, ey);
    // G02, G03 and AA describe circles only, so ellipses go out as chords. So do tiny radii,
    // sweeps under about 3 degrees, and all arcs when the flag asks for it.
    if (d.eccentricity != 0 || d.radius < 0.003 || sweep < 0.008333 || (writer->formatFlags & kCncResolvedArcs)) {
        if (dE < dS)
            return CutArcChordsBackward(writer, d.centerX, d.centerY, d.radius, d.start, sweep, d.eccentricity,
                                        d.rotation);
        return CutArcChordsForward(writer, d.centerX, d.centerY, d.radius, d.start, sweep, d.eccentricity, d.rotation);
    }
    double degrees = sweep * 360.0;
    // Starting from the nearer end means running the arc the other way, so the ends swap and the
    // sign of the angle flips with them.
    if (dE < dS) {
        degrees = -degrees;
        std::swap(sx, ex);
        std::swap(sy, ey);
    }
    MoveToolTo(writer, sx, sy);
    // MoveToolTo may have raised the tool or not moved at all, so the depth is settled here,
    // before the arc line. Lowering also writes the feed, which is why that line has no F.
    LowerTool(writer);
    const bool mirrorY = writer->mirror & kCncMirrorY;
    const bool mirrorX = !mirrorY && (writer->mirror & kCncMirrorX);
    if (IsGcode(writer)) {
        double i = d.centerX - sx, j = d.centerY - sy;
        if (writer->formatFlags & kCncAbsoluteArcs) i = d.centerX - writer->originX, j = d.centerY - writer->originY;
        double u = ex - writer->originX, v = ey - writer->originY;
        // Mirroring one axis reverses the sense of turning, so the angle changes sign with the
        // coordinates. An arc that is both run backward and mirrored turns as it did at first.
        if (mirrorY) degrees = -degrees, j = -j, v = -v;
        if (mirrorX) degrees = -degrees, i = -i, u = -u;
        std::string line = degrees < 0 ? "G02" : "G03";
        line += " X";
        AppendCncNumber(writer, line, u);
        line += " Y";
        AppendCncNumber(writer, line, v);
        line += " I";
        AppendCncNumber(writer, line, i);
        line += " J";
        AppendCncNumber(writer, line, j);
        WriteCncLine(writer, line);
        writer->currentX = ex;
        writer->currentY = ey;
        return 1;
    }
    // AA takes the centre as an absolute position, so it gets origin and mirror, and a signed
    // angle, positive for counter-clockwise.
    double cu = d.centerX - writer->originX, cv = d.centerY - writer->originY;
    if (mirrorY) cv = -cv, degrees = -degrees;
    if (mirrorX) cu = -cu, degrees = -degrees;
    std::string line = "AA";
    AppendCncNumber(writer, line, cu);
    line += ",";
    AppendCncNumber(writer, line, cv);
    line += ",";
    char buffer[320];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    // The angle goes out in whole degrees, so the pen may stop slightly beside the true end.
    AppendReal(out, degrees, 0);
    line += buffer;
    line += ";";
    WriteCncLine(writer, line);
    // Draws the small gap left by the rounded angle and stores the new position. A full circle,
    // whose ends agree to a thousandth, gets no further line.
    CutTo(writer, ex, ey);
    return 1;
}

int DrillHole(CncWriter* writer, Cell* pad) {
    PadData d;
    DecodePad(&d, pad);
    // A pad with bit 0x04 set, or with neither of the two lowest bits, gets no hole and no output.
    // WriteDrillHoles still takes its entry off the list.
    if ((d.flags & 0x04) || (d.flags & 0x03) == 0) return 0;
    ShowCncItem(writer, pad);
    double u, v;
    OutputPoint(writer, d.centerX, d.centerY, &u, &v);
    const bool xChanged = Steps(d.centerX, 100000) != Steps(writer->currentX, 100000);
    const bool yChanged = Steps(d.centerY, 100000) != Steps(writer->currentY, 100000);
    // HPGL reaches the hole through a move, which must still see the old
    // position; storing the new one first would drop the PU line.
    if (!IsGcode(writer)) {
        MoveToolTo(writer, d.centerX, d.centerY);
        WriteCncLine(writer, "PP;");
        return 1;
    }
    // Unlike in WriteCncMove, an axis that is not written keeps its old position, so tiny
    // differences add up until they are large enough to be written.
    if (xChanged) writer->currentX = d.centerX;
    if (yChanged) writer->currentY = d.centerY;
    const bool g01 = writer->formatFlags & kCncG01Travel;
    std::string line;
    if (writer->formatFlags & kCncPlainDrilling) {
        line = TravelCode(writer);
        if (xChanged) line += " X", AppendCncNumber(writer, line, u);
        if (yChanged) line += " Y", AppendCncNumber(writer, line, v);
        if (xChanged || yChanged) {
            // The drill feed of the previous hole would still be in force for a G01 travel, so the
            // travel feed is written each time, not once per file.
            if (g01) line += " F", AppendCncNumber(writer, line, writer->feed);
            WriteCncLine(writer, line);
        }
        line = "G01 Z";
        AppendCncNumber(writer, line, writer->drillDown);
        line += " F";
        AppendCncNumber(writer, line, writer->drillFeed);
        WriteCncLine(writer, line);
        line = TravelCode(writer);
        line += " Z";
        AppendCncNumber(writer, line, writer->drillUp);
        WriteCncLine(writer, line);
        return 1;
    }
    // One G81 line covers the approach, the drilling to Z and the return. It is written even if
    // neither axis changed, and the cycle stays active until the G80 in WriteDrillHoles.
    line = "G81";
    if (xChanged) line += " X", AppendCncNumber(writer, line, u);
    if (yChanged) line += " Y", AppendCncNumber(writer, line, v);
    line += " Z";
    AppendCncNumber(writer, line, writer->drillDown);
    line += " R";
    AppendCncNumber(writer, line, writer->drillUp);
    line += " F";
    AppendCncNumber(writer, line, writer->drillFeed);
    WriteCncLine(writer, line);
    return 1;
}

namespace {

// Drops the entries cut so far from the work list, keeping its order.
void DropCutEntries(std::vector<CncEntry>& list, const std::vector<uint8_t>& cut) {
    size_t kept = 0;
    // Works in place: kept never passes k, so no entry is overwritten before it has been read.
    for (size_t k = 0; k < list.size(); k++)
        if (!cut[k]) list[kept++] = list[k];
    list.resize(kept);
}

// The next hole of the size: the nearest to the tool, the first in the list
// on a tie; list.size() when none is left.
size_t NextHole(const CncWriter* writer, const std::vector<CncEntry>& list, const std::vector<uint8_t>& cut,
                const std::vector<std::array<double, 2>>& at, int32_t size) {
    size_t best = list.size();
    double bestD2 = 0;
    for (size_t k = 0; k < list.size(); k++) {
        if (cut[k] || (list[k].kind & 0x0F) != kCncEntryHole || list[k].key > size) continue;
        double d2 = Distance2(writer->currentX, writer->currentY, at[k][0], at[k][1]);
        // The first candidate is taken whatever its distance, so a hole whose distance is NaN
        // still gets its turn and the caller's loop comes to an end.
        if (best == list.size() || d2 < bestD2) best = k, bestD2 = d2;
    }
    return best;
}

}  // namespace

int WriteDrillHoles(CncWriter* writer) {
    // Makes the first ChangeTool write its line even if a drill of that size was the last tool in
    // use.
    writer->toolSize = 0;
    std::vector<CncEntry>& list = writer->workList;
    bool anyHole = false;
    while (!list.empty()) {
        // Each pass drills the smallest size left and then drops its holes, so sizes go out in
        // rising order with one tool change each.
        int32_t size = INT32_MAX;
        for (const CncEntry& e : list)
            if ((e.kind & 0x0F) == kCncEntryHole && e.key < size) size = e.key;
        // Entries that are no holes cannot be drilled: drop them, so the
        // file always ends.
        if (size == INT32_MAX) {
            list.clear();
            break;
        }
        // Keys are in ten-thousandths: a key of 250 selects a drill of 0.025.
        ChangeTool(writer, size * 0.0001);
        // The holes of this size, nearest first: through a point grid unless
        // a hole lies at no finite place (then the list is scanned each time).
        std::vector<std::array<double, 2>> at(list.size(), {0.0, 0.0});
        std::vector<uint8_t> cut(list.size(), 0);
        NearestPoints grid;
        bool scan = writer->plainLoops;
        for (size_t k = 0; k < list.size(); k++) {
            if ((list[k].kind & 0x0F) != kCncEntryHole || list[k].key > size) continue;
            PadData d;
            DecodePad(&d, list[k].item);
            at[k] = {d.centerX, d.centerY};
            if (!std::isfinite(d.centerX) || !std::isfinite(d.centerY)) scan = true;
            // The list index serves as the point's identity in the grid, so the list must not be
            // compacted until this size is done.
            grid.Add(d.centerX, d.centerY, uint32_t(k), 0);
        }
        int holes = 0;
        for (;;) {
            size_t best = list.size();
            if (scan) {
                best = NextHole(writer, list, cut, at, size);
            } else {
                uint32_t entry;
                uint8_t which;
                double d2;
                if (grid.Nearest(writer->currentX, writer->currentY, &entry, &which, &d2)) best = entry;
            }
            if (best == list.size()) break;
            if (!anyHole && IsGcode(writer)) {
                // Written once per call, before the first hole, to bring the drill to its travel
                // height. The separate state makes a later move or lift write its own Z.
                writer->zState = kZDrillStart;
                std::string line = TravelCode(writer);
                line += " Z";
                AppendCncNumber(writer, line, writer->drillUp);
                WriteCncLine(writer, line);
            }
            anyHole = true;
            DrillHole(writer, list[best].item);
            holes++;
            // Marked even if DrillHole refused the pad; otherwise the same nearest hole would be
            // picked for ever.
            cut[best] = 1;
            grid.Remove(uint32_t(best));
            ShowOutputProgress(writer, 1);
        }
        DropCutEntries(list, cut);
        // Ends the G81 cycle before the next tool change, so that later moves do not drill. Plain
        // drilling starts no cycle and needs no G80.
        if (IsGcode(writer) && !(writer->formatFlags & kCncPlainDrilling) && holes > 0) WriteCncLine(writer, "G80");
    }
    // Only recorded, with no Z line: a lift that follows takes the tool as already up.
    if (IsGcode(writer) && anyHole) writer->zState = kZUp;
    return 1;
}

// ---- Milling order

bool WidthMatchesTool(double width, double toolSize) {
    // Widths below 0.001 count as 0.001. Both sides are cut to whole thousandths, with 0.05 added
    // against rounding error: 0.0128 gives 12 and matches a 0.012 tool, while 0.013 gives 13 and
    // does not.
    if (width < 0.001) width = 0.001;
    return int64_t(width * 1000 + 0.05) == int64_t(toolSize * 1000 + 0.05);
}

namespace {

// A piece also matches by its group key, whatever its width; a negative groupKey turns that off.
bool PieceMatchesTool(const CncWriter* w, const CncEntry& e, double width) {
    return WidthMatchesTool(width, w->toolSize) || (w->groupKey >= 0 && e.key == w->groupKey);
}

// The two ends of a work list entry when it is a matching Line or Arc.
bool PieceEnds(const CncWriter* w, const CncEntry& e, Cell* signal, double p[4]) {
    if (e.kind == kItemLine) {
        LineData d;
        DecodeLine(&d, e.item);
        // A null signal accepts pieces of every signal.
        if (!PieceMatchesTool(w, e, d.width) || (signal && d.signal != signal)) return false;
        p[0] = d.x1, p[1] = d.y1, p[2] = d.x2, p[3] = d.y2;
        return true;
    }
    if (e.kind == kItemArc) {
        ArcData d;
        DecodeArc(&d, e.item);
        if (!PieceMatchesTool(w, e, d.width) || (signal && d.signal != signal)) return false;
        EllipsePoint(p[0], p[1], d.radius, d.start, d.eccentricity, d.rotation);
        EllipsePoint(p[2], p[3], d.radius, d.start + (d.sweep == 0 ? 1.0 : d.sweep), d.eccentricity, d.rotation);
        p[0] += d.centerX, p[1] += d.centerY, p[2] += d.centerX, p[3] += d.centerY;
        return true;
    }
    return false;
}

}  // namespace

int MillLayerItems(CncWriter* writer, Cell* signal, int32_t direction) {
    // Mirrored output turns every piece round: first and second swap.
    if (direction == 3) direction = kCutFromSecond;
    // XOR with 3 swaps the values 1 and 2, which the two directions must have. A direction of 3
    // was made kCutFromSecond beforehand, so it is turned round too.
    if (writer->mirror && (direction == kCutFromFirst || direction == kCutFromSecond)) direction ^= 3;
    std::vector<CncEntry>& list = writer->workList;
    // Which entries the group cuts and their ends do not change while it
    // cuts, so they are read once.
    std::vector<std::array<double, 4>> ends(list.size());
    std::vector<uint8_t> matches(list.size(), 0), cut(list.size(), 0);
    // The grid is used only when all matching ends are finite; otherwise, or with plainLoops, each
    // choice scans the whole list.
    bool scan = writer->plainLoops;
    for (size_t k = 0; k < list.size(); k++) {
        matches[k] = PieceEnds(writer, list[k], signal, ends[k].data());
        if (matches[k])
            for (double v : ends[k]) scan = scan || !std::isfinite(v);
    }
    NearestPoints grid;
    if (!scan)
        for (size_t k = 0; k < list.size(); k++) {
            if (!matches[k]) continue;
            // With either end allowed, a piece enters the grid twice, and the last argument tells
            // which end was found. A fixed direction enters only the end where cutting must begin.
            if (direction != kCutFromSecond) grid.Add(ends[k][0], ends[k][1], uint32_t(k), 0);
            if (direction != kCutFromFirst) grid.Add(ends[k][2], ends[k][3], uint32_t(k), 1);
        }
    for (;;) {
        size_t best = list.size();
        bool second = false;
        if (scan) {
            double bestD2 = 0;
            for (size_t k = 0; k < list.size(); k++) {
                if (!matches[k] || cut[k]) continue;
                const double* p = ends[k].data();
                const double d1 = Distance2(writer->currentX, writer->currentY, p[0], p[1]);
                const double d2 = Distance2(writer->currentX, writer->currentY, p[2], p[3]);
                // With either end allowed, a tie goes to the first end.
                const bool fromSecond = direction == kCutAnyEnd ? d2 < d1 : direction == kCutFromSecond;
                const double d = fromSecond ? d2 : d1;
                if (best == list.size() || d < bestD2) {
                    best = k, bestD2 = d, second = fromSecond;
                    if (d == 0) break;
                }
            }
        } else {
            uint32_t entry;
            uint8_t which;
            double d2;
            if (grid.Nearest(writer->currentX, writer->currentY, &entry, &which, &d2)) best = entry, second = which == 1;
        }
        if (best == list.size()) break;
        // ShowMilledItem and MillArc start from whichever end is nearer. Standing on the chosen
        // end first is what makes them keep to the direction.
        MoveToolTo(writer, ends[best][second ? 2 : 0], ends[best][second ? 3 : 1]);
        if (list[best].kind == kItemLine)
            ShowMilledItem(writer, list[best].item);
        else
            MillArc(writer, list[best].item);
        cut[best] = 1;
        grid.Remove(uint32_t(best));
        ShowOutputProgress(writer, 1);
    }
    // Pieces that did not match stay on the list in their order, for a later call with another
    // tool or signal.
    DropCutEntries(list, cut);
    // Without this, a short step to the next group could be made with the tool still down.
    LiftTool(writer);
    return 1;
}

namespace {

// The raster key of a hatch line: its first point.
struct HatchKey {
    // entry points into the work list, not into the vector of keys, so it survives the erasing and
    // sorting below.
    double x, y;
    size_t entry;
};

// The key wins over the best so far: for horizontal hatch the higher row,
// then the one further left; for vertical the column further left, then
// the higher point.
bool KeyWins(bool horizontal, double x, double y, double bx, double by) {
    return horizontal ? (y > by || (y == by && x < bx)) : (x < bx || (x == bx && y > by));
}

}  // namespace

int MillFloodLines(CncWriter* writer, Cell* signal) {
    std::vector<CncEntry>& list = writer->workList;
    // The lines of the signal with the group's width, and the first that is
    // level or upright, which decides the orientation: lines before it count
    // only from the second cut on.
    std::vector<HatchKey> lines;
    size_t decider = SIZE_MAX;
    bool horizontal = true, finite = true;
    for (size_t k = 0; k < list.size(); k++) {
        if (list[k].kind != kItemLine) continue;
        LineData d;
        DecodeLine(&d, list[k].item);
        // Here the signal must be equal, so null is no wildcard as it is in MillLayerItems, and
        // groupKey is not consulted.
        if (!WidthMatchesTool(d.width, writer->toolSize) || d.signal != signal) continue;
        if (decider == SIZE_MAX) {
            // A line of no length is neither level nor upright and cannot decide. If no line
            // decides, nothing is cut and the entries stay on the list.
            if (d.y1 == d.y2 && d.x1 != d.x2) decider = k, horizontal = true;
            else if (d.x1 == d.x2 && d.y1 != d.y2) decider = k, horizontal = false;
        }
        finite = finite && std::isfinite(d.x1) && std::isfinite(d.y1);
        lines.push_back({d.x1, d.y1, k});
    }
    std::vector<uint8_t> cut(list.size(), 0);
    auto cutLine = [&](const HatchKey& key) {
        // Moves to the first point, so that ShowMilledItem finds that end nearest and cuts from
        // there.
        MoveToolTo(writer, key.x, key.y);
        ShowMilledItem(writer, list[key.entry].item);
        cut[key.entry] = 1;
        ShowOutputProgress(writer, 1);
    };
    if (decider != SIZE_MAX) {
        // The first cut: the best from the deciding line on.
        size_t first = lines.size();
        // The worst possible key in both orientations, so any finite key beats it, while a NaN
        // coordinate that decides the comparison never wins.
        double bx = INFINITY, by = -INFINITY;
        for (size_t i = 0; i < lines.size(); i++)
            if (lines[i].entry >= decider && KeyWins(horizontal, lines[i].x, lines[i].y, bx, by))
                first = i, bx = lines[i].x, by = lines[i].y;
        if (first < lines.size()) {
            HatchKey chosen = lines[first];
            // Taken out of the keys, or the sorted pass below would cut the same line twice.
            lines.erase(lines.begin() + ptrdiff_t(first));
            cutLine(chosen);
            // NaN breaks the strict ordering that std::stable_sort requires, so such lists go
            // through the repeated search instead.
            if (finite && !writer->plainLoops) {
                // Every later cut takes the best of all that are left, so
                // the rest go in key order, the list's order on equal keys.
                std::stable_sort(lines.begin(), lines.end(), [&](const HatchKey& a, const HatchKey& b) {
                    return KeyWins(horizontal, a.x, a.y, b.x, b.y);
                });
                for (const HatchKey& key : lines)
                    if (KeyWins(horizontal, key.x, key.y, INFINITY, -INFINITY)) cutLine(key);
            } else {
                for (;;) {
                    size_t best = lines.size();
                    bx = INFINITY, by = -INFINITY;
                    for (size_t i = 0; i < lines.size(); i++)
                        if (!cut[lines[i].entry] && KeyWins(horizontal, lines[i].x, lines[i].y, bx, by))
                            best = i, bx = lines[i].x, by = lines[i].y;
                    // Ends the search also when lines remain whose keys can never win; those stay
                    // on the work list.
                    if (best == lines.size()) break;
                    cutLine(lines[best]);
                }
            }
        }
    }
    DropCutEntries(list, cut);
    LiftTool(writer);
    return 1;
}

// ---- The file

int WriteCncFile(const char* target, const std::string& text) {
    if (!target || !*target) return 0;
    // The text goes to a temporary file first, so a failed write leaves an existing target as it
    // was.
    const std::string temp = TemporaryPathFor(target);
    BufferedFile* file = NewBufferedFile();
    if (!file) return 0;
    if (!OpenWriteFile(file, temp.c_str())) {
        FreeBufferedFile(file);
        return 0;
    }
    const int written = WriteFileBytes(file, text.data(), int64_t(text.size())) != 0;
    // Flushing and closing run even if the write failed, so the file is closed in every case; the
    // results are judged together below.
    const int flushed = FlushFile(file) != 0;
    const int closed = CloseFile(file) != 0;
    FreeBufferedFile(file);
    if (written && flushed && closed && ReplaceFileWith(temp.c_str(), target)) return 1;
    // Reached when a step failed or the replacement did, so that no temporary file is left behind.
    DeleteFileAt(temp.c_str());
    return 0;
}

// ---- Progress

int ShowOutputProgress(CncWriter* writer, int step) {
    // Counts even without a dialog, since WriteCncMove relies on itemsDone to recognise the first
    // item. A step of 0 only refreshes the display.
    if (step) writer->itemsDone++;
    if (!writer->progressDialog) return 0;
    char counter[24];
    snprintf(counter, sizeof counter, "%u", uint32_t(writer->itemsDone));
    // The row number is the distance of counterId from the first progress value's identifier.
    IsolationProgressRow(writer->window, writer->counterId - PROGRESS_VALUE(0), nullptr, counter);
    // A file without items shows an empty bar rather than dividing by 0.
    IsolationProgressBar(writer->window, writer->itemsTotal > 0 ? writer->itemsDone : 0,
                         writer->itemsTotal > 0 ? writer->itemsTotal : 1);
    return 1;
}
