// The G-code importer: cutting moves below the work surface become Lines
// and Arcs on layer 1, drill cycles Pads on layer 0. The tool size comes
// from the "Size=" comment of a tool change, as our own milling files write
// it. Lines without a leading G or M word are passed over.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/casefold.h"
#include "core/charclass.h"
#include "core/datafile.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/textscan.h"
#include "filters/camimport.h"
#include "filters/hpglimport.h"
#include "filters/importparts.h"

namespace {

constexpr int kGcodeTestBytes = 4096;
constexpr uint8_t kLineBulge = 13;
// How much longer than the diameter the chord of an arc by radius may be
// and still count as a half circle: the rounding of four-decimal numbers.
constexpr double kRadiusSlack = 1e-4;

const char* const kGcodeSetup[] = {
    "-gu1.000\",25.4mm", "-gd.1,FFFFFF,909090,FFFFFF,FFFF00", "-gm3,6,3,0", "-gc0,0,0,0,0,0",
    "-gp7,0,1.0,0,0,0,0", "-gs0.025,0,1,5,25,100", "-gx0,0,0,0", "-gz", "-y0",
    "-y0:00000000,00FFFFFF,0,Pad Master", "-iv0,.05,.028", "-ip1,0,.1,.1,.048", "-it.048",
    "-dp.01,.005,.025,.025", "-dy",
};
const char* const kGcodeTools[] = {
    "-y1:1,0,Tool 1", "-y2:2,0,Tool 2", "-y3:3,0,Tool 3", "-y4:4,0,Tool 4", "-y5:5,0,Tool 5", "-y6:6,0,Tool 6",
    "-y7:7,0,Tool 7", "-y8:8,0,Tool 8", "-y9:9,0,Tool 9", "-y10:9,0,Tool 10", "-y11:9,0,Tool 11", "-y12:9,0,Tool 12",
};

// The content test: letter statistics of the first bytes.
bool LooksLikeGcode(const unsigned char* b, int n) {
    if (n > kGcodeTestBytes) n = kGcodeTestBytes;
    int score = 0;
    unsigned flags = 0;
    for (int i = 0; i < n; i++) {
        unsigned char c = b[i];
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '-' || c == '.' || (c >= '0' && c <= '9')) continue;
        if (c == '/') {
            while (i + 1 < n && b[i + 1] >= ' ') i++;
            i++;
            continue;
        }
        switch (FoldCase(c)) {
        case 'F': flags |= 0x100; break;
        case 'G': flags |= 8; break;
        case 'I': flags |= 0x20; break;
        case 'J': flags |= 0x40; break;
        case 'M': flags |= 0x10; break;
        case 'S': flags |= 0x80; break;
        case 'X': flags |= 1; break;
        case 'Y': flags |= 2; break;
        case 'Z': flags |= 4; break;
        default:
            score -= 8;
            continue;
        }
        score++;
    }
    return score >= 16 && (flags & 0x1F) == 0x1F;
}


// A real after a word letter. ReadReal passes over the character that ended
// the number; when that is the next word's letter ("X1Y2") it is stepped
// back onto.
double ReadWordValue(const char*& p) {
    const char* before = p;
    double v = ReadReal(p);
    if (p > before && IsLetter(p[-1])) p--;
    return v;
}

struct GcodeReader {
    Cell* head;
    double x, y, z;
    double width;
    ImportTally tally;   // read errors and items the pool could not hold
};

// The bulge of an arc by radius: the sweep in turns, negative clockwise, of
// the arc of radius |R| over the chord: the short arc for a positive R, the
// long one for a negative R. The short arc sweeps 2 asin(c / 2|R|) radians,
// asin(c / 2|R|) / pi turns. A chord longer than the diameter by no more than
// the rounding of the file's numbers is a half circle; one longer still, or
// of length 0, has no arc of that radius and gives 0 (a straight line).
double RadiusArcBulge(double chord, double radius, bool clockwise) {
    const double diameter = 2 * std::fabs(radius);
    if (chord <= 0 || chord > diameter + kRadiusSlack) return 0;
    double sweep = std::asin(std::min(1.0, chord / diameter)) / std::numbers::pi;
    if (radius < 0) sweep = 1 - sweep;
    if (!(sweep > 0 && sweep < 1)) return 0;   // a whole turn, or a chord lost beside a huge radius
    return clockwise ? -sweep : sweep;
}

void AddBulge(ImportTally* tally, Cell* item, double bulge) {
    Cell* last = item;
    while (last->link) last = last->link;
    ImportMade(tally, ChainAppendValue(last, kLineBulge, ValueSubType(6, 0), WordOf(bulge), WordOfInt(0)));
}

void Line(GcodeReader& r, double x0, double y0, double x1, double y1) {
    ImportMade(&r.tally, NewLineItem(r.head, 1, 0, ValueSubType(4, 0), r.width, x0, y0, x1, y1, nullptr));
}

void ReadGLine(GcodeReader& r, const char* p) {
    int32_t g = ReadCamInteger(p);
    double x = r.x, y = r.y, z = r.z, i = 0, j = 0, radius = 0;
    while (*p) {
        switch (FoldCase(uint8_t(*p++))) {
        case 'I': i = ReadWordValue(p); break;
        case 'J': j = ReadWordValue(p); break;
        case 'R': radius = ReadWordValue(p); break;
        case 'X': x = ReadWordValue(p); break;
        case 'Y': y = ReadWordValue(p); break;
        case 'Z': z = ReadWordValue(p); break;
        default: break;
        }
    }
    const double values[] = {x, y, z, i, j, radius};
    if (!AllFinite(values, std::size(values))) return;   // a number too large for a double
    switch (g) {
    case 0:   // rapid and linear moves: a cut below the surface
    case 1:
        if (z >= 0) break;
        r.z = z;
        if (x == r.x && y == r.y) return;
        Line(r, r.x, r.y, x, y);
        break;
    case 2:   // clockwise and counter-clockwise arcs
    case 3: {
        if (z >= 0) break;
        r.z = z;
        if (i == 0 && j == 0 && radius == 0) {
            Line(r, r.x, r.y, x, y);
        } else if (radius != 0) {
            double chord = PointDistance(r.x, r.y, x, y);
            double bulge = RadiusArcBulge(chord, radius, g == 2);
            Cell* line = ImportMade(&r.tally, NewLineItem(r.head, 1, 0, ValueSubType(4, 0), r.width, r.x, r.y, x, y,
                                                          nullptr));
            if (line && bulge != 0) AddBulge(&r.tally, line, bulge);
        } else {
            double cx = r.x + i, cy = r.y + j;
            double r1 = PointDistance(cx, cy, r.x, r.y), r2 = PointDistance(cx, cy, x, y);
            // Numbers near the largest double can make a centre or radius
            // that no double holds: such an arc is drawn straight.
            const double circle[] = {cx, cy, r1, r2};
            if (!AllFinite(circle, std::size(circle)) || std::fabs(r1 - r2) > r.width) {
                Line(r, r.x, r.y, x, y);
            } else {
                double a1 = DirectionTurns(cx, cy, r.x, r.y), a2 = DirectionTurns(cx, cy, x, y);
                double start = g == 2 ? a2 : a1;
                double sweep = g == 2 ? a1 - a2 : a2 - a1;
                if (sweep < 0) sweep += 1;
                ImportMade(&r.tally, NewArcItem(r.head, 1, 0, ValueSubType(4, 0), r.width, cx, cy,
                                                ValueSubType(4, 0), r1, start, sweep, 0, 0, nullptr));
                double ex, ey;
                PolarTurns(ex, ey, r1, a2);
                ex += cx;
                ey += cy;
                const double end[] = {ex, ey};
                if (AllFinite(end, std::size(end)) && std::fabs(ex - x) + std::fabs(ey - y) > r.width)
                    Line(r, ex, ey, x, y);
            }
        }
        r.x = x;
        r.y = y;
        return;
    }
    case 81:   // drill cycle
        ImportMade(&r.tally,
                   NewPadItem(r.head, 0, 4, ValueSubType(4, 0), r.width, r.width, r.width, x, y, 0, 0, nullptr, nullptr));
        r.x = x;
        r.y = y;
        return;
    default:
        return;
    }
    r.x = x;
    r.y = y;
    r.z = z;
}

void ReadMLine(GcodeReader& r, const char* p) {
    if (ReadCamInteger(p) != 6) return;
    while (*p) {
        char c = *p++;
        if (c == 'T' || c == 't') {
            ReadCamInteger(p);
            r.width = 0.01;
        } else if (c == '/' || c == '(') {
            for (; *p; p++) {
                if (!EqualNoCase(p, "Size=", 5)) continue;
                p += 5;
                double w = ReadReal(p);
                if (std::isfinite(w)) r.width = std::fabs(w);
                break;
            }
        }
    }
}

}  // namespace

uint32_t ImportGcode(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName, uint16_t code) {
    ImportStep step = ImportStepFor(kRuleB, kFileTypeGcode, code);
    if (step == kImportRefuse || !dataFile || !file) return 0;
    bool named = fileName && EndsWithNoCase(fileName, ".cnc");
    if (step == kImportTest && !named && !LooksLikeGcode(file->buffer + file->position, file->count - file->position))
        return 0;
    ApplyImportOptions(dataFile, kGcodeSetup, std::size(kGcodeSetup));
    ApplyImportV3Options(dataFile, kGcodeTools, std::size(kGcodeTools));
    GcodeReader r = {dataFile, 0, 0, 0, 0.01, StartImportTally(file)};
    while (ReadFileLine(file) > 0) {
        const char* p = file->line;
        while (*p && uint8_t(*p) <= ' ') p++;
        if (*p == '/') continue;   // block delete
        if (*p == 'N' || *p == 'n') {
            p++;
            ReadCamInteger(p);
            while (*p == ' ') p++;
        }
        char c = *p++;
        if (c == 'G' || c == 'g') ReadGLine(r, p);
        else if (c == 'M' || c == 'm') ReadMLine(r, p);
    }
    if (!ImportWhole(&r.tally, file)) return 0;
    return KindAndCode(kEditorDrawing, kFileTypeGcode);
}
