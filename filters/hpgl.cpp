// The HPGL importer: a plotter file becomes a drawing. Pen-down moves are
// Lines, arcs and circles Arcs, each pen's work on the layer of its number;
// the tool size and drill point of our own milling files (TC, PP) are read
// too. Labels, fills and the other mnemonics are passed over.
#include <cmath>
#include <cstdint>

#include "core/charclass.h"
#include "core/datafile.h"
#include "core/geometry.h"
#include "core/items.h"
#include "filters/hpglimport.h"
#include "filters/importparts.h"

namespace {

constexpr int kHpglTestBytes = 1024;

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

// The content test: the score of the first bytes, and whether a TC
// mnemonic among them makes the unit a thousandth of an inch.
int HpglScore(const unsigned char* b, int n, bool* thousandths) {
    if (n > kHpglTestBytes) n = kHpglTestBytes;
    int score = 0;
    for (int i = 0; i < n;) {
        unsigned char c = b[i++];
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ',' || c == '.' || (c >= '0' && c <= '9')) continue;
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
            switch (Pair(char(c), char(d))) {
            case Pair('A', 'A'): case Pair('C', 'I'): case Pair('P', 'A'): case Pair('P', 'R'):
            case Pair('P', 'D'): case Pair('P', 'U'): case Pair('P', 'P'): case Pair('S', 'P'):
            case Pair('V', 'S'):
                score++;
                break;
            case Pair('T', 'C'):
                score++;
                *thousandths = true;
                break;
            case Pair('L', 'B'):
                while (i < n && b[i] != 3) i++;
                i++;
                score++;
                break;
            default:
                score--;
                break;
            }
        } else {
            score--;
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
            NewLineItem(r.head, r.pen, 0, ValueSubType(4, 0), r.width, r.x, r.y, x, y, nullptr);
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
    NewArcItem(r.head, r.pen, 0, ValueSubType(4, 0), r.width, cx, cy, ValueSubType(4, 0), radius, start, sweep, 0, 0,
               nullptr);
    double ex, ey;
    PolarTurns(ex, ey, radius, a0 + s);
    r.x = cx + ex;
    r.y = cy + ey;
}

void ReadHpglCommands(HpglReader& r) {
    while (MoreFileBytes(r.file)) {
        int c = ReadFileByte(r.file);
        if (c == 0 || c == ';') continue;
        // Line breaks and blanks between commands are passed over, so that a
        // lone line feed does not pair with the next command's first letter.
        if (c == '\n' || c == '\r' || c == ' ' || c == '\t') continue;
        if (c == 27) {
            while (MoreFileBytes(r.file)) {
                int e = ReadFileByte(r.file);
                if (e == ':' || e == 0) break;
            }
            continue;
        }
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
        case Pair('C', 'I'): {   // circle around the pen
            double radius = std::fabs(Coordinate(r));
            NewArcItem(r.head, r.pen, 0, ValueSubType(4, 0), r.width, r.x, r.y, ValueSubType(4, 0), radius, 0, 0, 0, 0,
                       nullptr);
            break;
        }
        case Pair('P', 'P'):   // drill pad of our milling files, on layer 0
            NewPadItem(r.head, 0, 3, ValueSubType(4, 0), r.width, r.width, r.width, r.x, r.y, 0, 0, nullptr, nullptr);
            break;
        case Pair('S', 'P'):   // pen: the layer
            r.pen = BoundImportLayer(ReadHpglNumber(r.file));
            r.width = 0.01;
            break;
        case Pair('T', 'C'):   // tool size in thousandths of an inch
            r.width = std::fabs(ReadHpglNumber(r.file) / 1000.0);
            break;
        case Pair('L', 'B'):   // label: passed over up to its end byte
            while (MoreFileBytes(r.file) && ReadFileByte(r.file) != 3) {
            }
            break;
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
    if (step == kImportTest &&
        HpglScore(file->buffer + file->position, file->count - file->position, &thousandths) < 16)
        return 0;
    ApplyImportOptions(dataFile, kHpglSetup, std::size(kHpglSetup));
    ApplyImportV3Options(dataFile, kHpglPens, std::size(kHpglPens));
    HpglReader reader = {file, dataFile, 1, 0.01, 0, 0, false, false, thousandths};
    ReadHpglCommands(reader);
    return 4u << 16 | kFileTypeHpgl;
}
