// The HPGL importer: a plotter file becomes a drawing. Pen-down moves are
// Lines, arcs and circles Arcs, each pen's work on the layer of its number,
// as wide as its pen width; the tool size and drill point of our own
// milling files (TC, PP) are read too. Labels, comments, fills and the other
// mnemonics are passed over with their numbers.
#include <cmath>
#include <cstdint>

#include "core/charclass.h"
#include "core/datafile.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/textscan.h"
#include "filters/hpglimport.h"
#include "filters/importparts.h"

namespace {

constexpr int kHpglTestBytes = 1024;
constexpr int kHpglShortScore = 8;   // a whole plot within the tested bytes, with nothing foreign

const char* const kHpglSetup[] = {
    "-gu1.000\",25.4mm", "-gd.1,FFFFFF,909090,FFFFFF,FFFF00", "-gm3,6,3,0", "-gc0,0,0,0,0,0",
    "-gp7,0,1.0,0,0,0,0", "-gs0.025,0,1,5,25,100", "-gx0,0,0,0", "-gz", "-y0",
    "-y0:00000000,00FFFFFF,0,Pad Master", "-iv0,.05,.028", "-ip1,0,.1,.1,.048", "-it.048",
    "-dp.01,.005,.025,.025", "-dy",
};
const char* const kHpglPens[] = {
    "-y1:1,0,Pen 1", "-y2:2,0,Pen 2", "-y3:3,0,Pen 3", "-y4:4,0,Pen 4", "-y5:5,0,Pen 5",
    "-y6:6,0,Pen 6", "-y7:7,0,Pen 7", "-y8:8,0,Pen 8", "-y9:9,0,Pen 9",
};


constexpr uint16_t Pair(char a, char b) { return uint16_t(uint8_t(a) << 8 | uint8_t(b)); }

// The two-letter mnemonics of HP-GL and HP-GL/2, the ones the importer reads
// among them: each counts for a plot in the content test, read or not.
const char kHpglMnemonics[] =
    "AA AC AD AF AH AP AR AT BJ BL BP BR BZ CA CC CF CI CM CO CP CR CS CT CV DC DF DI DL DP DR DS DT DV EA EC "
    "EP ER ES EW FI FN FP FR FS FT GC GM GP IM IN IP IR IV IW KY LA LB LM LO LT MC MG MT NP NR OA OC OD OE OF "
    "OG OH OI OK OL OO OP OS OT OW PA PB PC PD PE PG PM PP PR PS PT PU PW QL RA RF RO RP RR RT SA SB SC SD SG "
    "SI SL SM SP SR SS ST SV TC TD TL TR UC UL VA VN VS WD WG WU XT YT ";

bool IsHpglMnemonic(unsigned char a, unsigned char b) {
    for (const char* m = kHpglMnemonics; *m; m += 3)
        if (m[0] == a && m[1] == b) return true;
    return false;
}

// Index after a comment's text from i: a quoted string, else the text up
// to (not including) the next ";" or line end.
int SkipComment(const unsigned char* b, int i, int n) {
    while (i < n && b[i] == ' ') i++;
    if (i < n && b[i] == '"') {
        for (i++; i < n && b[i] != '"'; i++) {
        }
        return i < n ? i + 1 : n;
    }
    while (i < n && b[i] != ';' && b[i] != '\n' && b[i] != '\r') i++;
    return i;
}

// The content test: the score of the first bytes, and whether a TC
// mnemonic among them makes the unit a thousandth of an inch. `clean` tells
// whether no byte counted against the plot.
int HpglScore(const unsigned char* b, int n, bool* thousandths, bool* clean) {
    if (n > kHpglTestBytes) n = kHpglTestBytes;
    int score = 0;
    *clean = true;
    for (int i = 0; i < n;) {
        unsigned char c = b[i++];
        // Signs belong to numbers as much as digits do.
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ',' || c == '.' || c == '-' || c == '+' ||
            (c >= '0' && c <= '9'))
            continue;
        if (c == ';') {
            score++;
        } else if (c == 26) {
            break;
        } else if (c == 27) {
            while (i < n && b[i] != ':') i++;
            i++;
            score++;
        } else if (IsUpper(c)) {
            unsigned char d = i < n ? b[i] : 0;
            i++;
            if (c == 'T' && d == 'C') {
                *thousandths = true;
            } else if (c == 'L' && d == 'B') {
                while (i < n && b[i] != 3) i++;
                i++;
            } else if (c == 'C' && d == 'O') {
                i = SkipComment(b, i, n);
            } else if (!IsHpglMnemonic(c, d)) {
                score--;
                *clean = false;
                continue;
            }
            score++;
        } else {
            score--;
            *clean = false;
        }
    }
    return score;
}

struct HpglReader {
    BufferedFile* file;
    Cell* head;
    uint16_t pen;
    double width;
    double x, y;
    bool relative;
    bool penDown;
    bool thousandths;
    ImportTally tally;   // read errors and items the pool could not hold
};

double Coordinate(HpglReader& r) { return ReadHpglCoordinate(r.file, r.thousandths); }

bool StartsNumber(int c) { return c == '+' || c == '-' || (c >= '0' && c <= '9'); }

void SkipBlanks(BufferedFile* file) {
    while (MoreFileBytes(file) && PeekFileByte(file) == ' ') ReadFileByte(file);
}

// The coordinate pairs after PD, PU, PA and PR. Pairs are separated by a
// comma or by blanks.
void ReadPairs(HpglReader& r) {
    for (;;) {
        SkipBlanks(r.file);
        if (!MoreFileBytes(r.file) || !StartsNumber(PeekFileByte(r.file))) return;
        double x = Coordinate(r);
        ReadFileByte(r.file);
        double y = Coordinate(r);
        if (r.relative) {
            x += r.x;
            y += r.y;
        }
        if (r.penDown)
            ImportMade(&r.tally, NewLineItem(r.head, r.pen, 0, ValueSubType(4, 0), r.width, r.x, r.y, x, y, nullptr));
        r.x = x;
        r.y = y;
        SkipBlanks(r.file);
        if (PeekFileByte(r.file) == ',') ReadFileByte(r.file);
    }
}

void ReadArc(HpglReader& r, bool relativeCentre) {
    double cx = Coordinate(r);
    ReadFileByte(r.file);
    double cy = Coordinate(r);
    ReadFileByte(r.file);
    if (relativeCentre) {
        cx += r.x;
        cy += r.y;
    }
    double radius = PointDistance(cx, cy, r.x, r.y);
    double a0 = DirectionTurns(cx, cy, r.x, r.y);
    double s = ReadHpglNumber(r.file) / 360.0;
    double start = s >= 0 ? a0 : a0 + s;
    if (start < 0) start += 1;
    // A sweep of a whole turn or more is a circle; it is drawn once.
    double sweep = std::fabs(s) >= 1 ? 0 : std::fabs(s);
    if (start < 0 || start >= 1) start = NormalizeTurns(start);
    ImportMade(&r.tally, NewArcItem(r.head, r.pen, 0, ValueSubType(4, 0), r.width, cx, cy, ValueSubType(4, 0), radius,
                                    start, sweep, 0, 0, nullptr));
    double ex, ey;
    PolarTurns(ex, ey, radius, a0 + s);
    r.x = cx + ex;
    r.y = cy + ey;
}

// A real number from the file: blanks, a sign, digits, a point and digits;
// 0 without digits. For the pen width, which is given in millimetres.
double ReadHpglReal(BufferedFile* file) {
    SkipBlanks(file);
    char text[40];
    int length = 0;
    for (int c; MoreFileBytes(file) && (StartsNumber(c = PeekFileByte(file)) || c == '.');) {
        if (length + 1 < int(sizeof text)) text[length++] = char(c);
        ReadFileByte(file);
    }
    text[length] = 0;
    const char* p = text;
    double v = ReadReal(p);
    return std::isfinite(v) ? v : 0;
}

// Takes the comma or blank between two numbers, and nothing else: a
// missing number must not take the next command's letters with it.
void SkipSeparator(BufferedFile* file) {
    if (MoreFileBytes(file) && (PeekFileByte(file) == ',' || PeekFileByte(file) == ' ')) ReadFileByte(file);
}

// An arc through three points (AT; RT with the points relative to the pen):
// from the pen through the intermediate point to the end. Drawn only with
// the pen down; points on one line give a Line, an end at the start a
// whole circle through the intermediate point. The pen ends at the end point.
void ReadThreePointArc(HpglReader& r, bool relative) {
    double ix = Coordinate(r);
    SkipSeparator(r.file);
    double iy = Coordinate(r);
    SkipSeparator(r.file);
    double ex = Coordinate(r);
    SkipSeparator(r.file);
    double ey = Coordinate(r);
    if (relative) {
        ix += r.x, iy += r.y, ex += r.x, ey += r.y;
    }
    const double x0 = r.x, y0 = r.y;
    r.x = ex;
    r.y = ey;
    if (!r.penDown) return;
    const double cross = (ix - x0) * (ey - y0) - (iy - y0) * (ex - x0);
    const double span = PointDistance(x0, y0, ix, iy) * PointDistance(ix, iy, ex, ey);
    if (ex == x0 && ey == y0) {
        double radius = PointDistance(x0, y0, ix, iy) / 2;
        if (radius > 0)
            ImportMade(&r.tally, NewArcItem(r.head, r.pen, 0, ValueSubType(4, 0), r.width, (x0 + ix) / 2,
                                            (y0 + iy) / 2, ValueSubType(4, 0), radius, 0, 0, 0, 0, nullptr));
        return;
    }
    if (std::fabs(cross) <= 1e-9 * span) {
        ImportMade(&r.tally, NewLineItem(r.head, r.pen, 0, ValueSubType(4, 0), r.width, x0, y0, ex, ey, nullptr));
        return;
    }
    // The centre of the circle through the three points.
    const double q0 = x0 * x0 + y0 * y0, q1 = ix * ix + iy * iy, q2 = ex * ex + ey * ey;
    const double d = 2 * (x0 * (iy - ey) + ix * (ey - y0) + ex * (y0 - iy));
    const double cx = (q0 * (iy - ey) + q1 * (ey - y0) + q2 * (y0 - iy)) / d;
    const double cy = (q0 * (ex - ix) + q1 * (x0 - ex) + q2 * (ix - x0)) / d;
    const double radius = PointDistance(cx, cy, x0, y0);
    const double a0 = DirectionTurns(cx, cy, x0, y0), a2 = DirectionTurns(cx, cy, ex, ey);
    // Counter-clockwise when the intermediate point lies to the left of the
    // way from the start to the end.
    const bool ccw = cross > 0;
    double start = ccw ? a0 : a2;
    double sweep = ccw ? a2 - a0 : a0 - a2;
    if (sweep <= 0) sweep += 1;
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius)) return;
    ImportMade(&r.tally, NewArcItem(r.head, r.pen, 0, ValueSubType(4, 0), r.width, cx, cy, ValueSubType(4, 0), radius,
                                    start, sweep, 0, 0, nullptr));
}

void ReadHpglCommands(HpglReader& r) {
    while (MoreFileBytes(r.file)) {
        int c = ReadFileByte(r.file);
        if (c == 27) {
            while (MoreFileBytes(r.file)) {
                int e = ReadFileByte(r.file);
                if (e == ':' || e == 0) break;
            }
            continue;
        }
        // A mnemonic starts with a capital letter. Everything else between
        // commands (";", line breaks, blanks, and the numbers of a command
        // the importer does not read) is passed over, so that no stray byte
        // pairs with the next command's first letter and hides it.
        if (!IsUpper(c)) continue;
        if (!IsLetter(PeekFileByte(r.file))) continue;
        int d = ReadFileByte(r.file);
        switch (Pair(char(c), char(d))) {
        case Pair('P', 'D'):   // pen down, then coordinate pairs
            r.penDown = true;
            ReadPairs(r);
            break;
        case Pair('P', 'U'):   // pen up
            r.penDown = false;
            ReadPairs(r);
            break;
        case Pair('P', 'A'):   // absolute coordinates
            r.relative = false;
            ReadPairs(r);
            break;
        case Pair('P', 'R'):   // relative coordinates
            r.relative = true;
            ReadPairs(r);
            break;
        case Pair('A', 'A'):   // arc around an absolute centre
            ReadArc(r, false);
            break;
        case Pair('A', 'R'):   // arc around a centre relative to the pen
            ReadArc(r, true);
            break;
        case Pair('A', 'T'):   // arc through three absolute points
            ReadThreePointArc(r, false);
            break;
        case Pair('R', 'T'):   // arc through three points relative to the pen
            ReadThreePointArc(r, true);
            break;
        case Pair('C', 'I'): {   // circle around the pen
            double radius = std::fabs(Coordinate(r));
            ImportMade(&r.tally, NewArcItem(r.head, r.pen, 0, ValueSubType(4, 0), r.width, r.x, r.y,
                                            ValueSubType(4, 0), radius, 0, 0, 0, 0, nullptr));
            break;
        }
        case Pair('P', 'P'):   // drill pad of our milling files, on layer 0
            ImportMade(&r.tally, NewPadItem(r.head, 0, 3, ValueSubType(4, 0), r.width, r.width, r.width, r.x, r.y, 0, 0,
                                            nullptr, nullptr));
            break;
        case Pair('S', 'P'):   // pen: the layer
            r.pen = BoundImportLayer(ReadHpglNumber(r.file));
            r.width = 0.01;
            break;
        case Pair('T', 'C'):   // tool size in thousandths of an inch
            r.width = std::fabs(ReadHpglNumber(r.file) / 1000.0);
            break;
        case Pair('P', 'W'): {   // pen width in millimetres; none: the first width
            SkipBlanks(r.file);
            bool given = MoreFileBytes(r.file) && (StartsNumber(PeekFileByte(r.file)) || PeekFileByte(r.file) == '.');
            double mm = given ? std::fabs(ReadHpglReal(r.file)) : 0;
            r.width = given ? mm / 25.4 : 0.01;
            break;
        }
        case Pair('L', 'B'):   // label: passed over up to its end byte
            while (MoreFileBytes(r.file) && ReadFileByte(r.file) != 3) {
            }
            break;
        case Pair('C', 'O'): {   // comment: a quoted text, or the text up to ";"
            SkipBlanks(r.file);
            bool quoted = PeekFileByte(r.file) == '"';
            if (quoted) ReadFileByte(r.file);
            while (MoreFileBytes(r.file)) {
                int e = PeekFileByte(r.file);
                if (quoted ? e == '"' : (e == ';' || e == '\n' || e == '\r')) break;
                ReadFileByte(r.file);
            }
            if (quoted) ReadFileByte(r.file);
            break;
        }
        default:
            break;
        }
    }
}

}  // namespace

int32_t ReadHpglNumber(BufferedFile* file) {
    SkipBlanks(file);
    bool negative = false;
    int c = PeekFileByte(file);
    if (c == '+' || c == '-') {
        negative = c == '-';
        ReadFileByte(file);
    }
    int64_t value = 0;
    while (MoreFileBytes(file) && (c = PeekFileByte(file)) >= '0' && c <= '9') {
        if (value < INT32_MAX) value = value * 10 + (c - '0');
        ReadFileByte(file);
    }
    if (MoreFileBytes(file) && PeekFileByte(file) == '.') {
        ReadFileByte(file);
        while (MoreFileBytes(file) && (c = PeekFileByte(file)) >= '0' && c <= '9') ReadFileByte(file);
    }
    if (value > INT32_MAX) value = INT32_MAX;
    return int32_t(negative ? -value : value);
}

double ReadHpglCoordinate(BufferedFile* file, bool thousandths) {
    return ReadHpglNumber(file) / (thousandths ? 1000.0 : 1016.0);
}

uint32_t ImportHpgl(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName, uint16_t code) {
    ImportStep step = ImportStepFor(kRuleB, kFileTypeHpgl, code);
    if (step == kImportRefuse || !dataFile || !file) return 0;
    bool thousandths = false;
    if (step == kImportTest) {
        const int n = file->count - file->position;
        bool clean = false;
        const int score = HpglScore(file->buffer + file->position, n, &thousandths, &clean);
        // A plot shorter than the tested bytes cannot reach the full score:
        // it passes with a few commands when nothing in it was foreign.
        const bool whole = n <= kHpglTestBytes && file->offset >= file->size;
        if (score < 16 && !(whole && clean && score >= kHpglShortScore)) return 0;
    }
    ApplyImportOptions(dataFile, kHpglSetup, std::size(kHpglSetup));
    ApplyImportV3Options(dataFile, kHpglPens, std::size(kHpglPens));
    HpglReader reader = {file, dataFile, 1, 0.01, 0, 0, false, false, thousandths, StartImportTally(file)};
    ReadHpglCommands(reader);
    if (!ImportWhole(&reader.tally, file)) return 0;
    return KindAndCode(kEditorDrawing, kFileTypeHpgl);
}
