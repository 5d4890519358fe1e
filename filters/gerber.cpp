// The Gerber importer: RS-274-D and RS-274X photo-plot files become one new
// layer of a board. Draws become Lines of the aperture's width, circular
// draws (G02/G03 with I and J) Arcs, flashes Pads. What the file reads beyond
// that (macros, regions, step and repeat, polarity) is passed over. The
// format prompt and the aperture prompt are camprompt.cpp's.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/casefold.h"
#include "core/cellprepare.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/geometry.h"
#include "core/items.h"
#include "core/settings.h"
#include "core/tables.h"
#include "core/textscan.h"
#include "filters/camimport.h"
#include "filters/importparts.h"
#include "format/options.h"
#include "format/textreaderparts.h"

namespace {

constexpr int kGerberTestBytes = 8192;
constexpr int kGerberBlockLimit = 1000;
// Bytes of a dense layer (tracks and pads of six-digit coordinates) per
// Cell of the items they make.
constexpr int64_t kGerberFileBytesPerCell = 6;

const char* const kGerberSetup[] = {
    "-gu1.0000\",25.4mm", "-gc0,0,0,0,0,0", "-gd.1,FFFFFF,909090,FFFFFF,FFFF00", "-gm3,6,3,0",
    "-gp5,0,1.0,0,0,0,0", "-gs0.025,0,0.001,0.005,0.025,0.100", "-gx0,0,0,0", "-gz", "-y0",
    "-y0:AA00AA,55FF55,0,0,Pad Master", "-iv0,.05,.028", "-ip1,0,.1,.1,.048", "-it.048",
    "-dp.01,.005,.025,.025", "-dy",
};

// Screen colours of a new layer by its number, when no setting names the
// file's extension; layers from 16 on take the colours again from the top.
const uint32_t kGerberLayerColours[16] = {
    0xAA00AA, 0xAA0000, 0x00AA00, 0x0000AA, 0x00AAAA, 0xAAAA00, 0xAAAAAA, 0x000000,
    0xFF55FF, 0xFF5555, 0x55FF55, 0x5555FF, 0x55FFFF, 0xFFFF55, 0xFFFFFF, 0x555555,
};

// Layer roles: a layer type, plus 8 for the bottom side, plus 16 for an
// inner copper layer (the record gets the type without it).
constexpr int kRoleBottom = 8;
constexpr int kRoleInner = 16;

// Index of the next "*" (or "%") at or after i, or n.
int SkipTo(const unsigned char* b, int i, int n, unsigned char stop) {
    while (i < n && b[i] != stop) i++;
    return i;
}

// The content test over the first bytes: the flags (1 format block, 2
// aperture definition, 4 D code, 8 coordinate) when the bytes look like a
// Gerber file, else -1.
int GerberContentFlags(const unsigned char* b, int n) {
    if (n > kGerberTestBytes) n = kGerberTestBytes;
    int flags = 0, counter = 0;
    for (int i = 0; i < n;) {
        unsigned char c = b[i];
        if (c == '\r' || c == '\n' || c == ' ' || (c >= '0' && c <= '9')) {
            i++;
        } else if (c == '*') {
            counter++;
            i++;
        } else if (c == 'X' || c == 'Y' || c == 'D' || c == 'M') {
            if (c == 'X' || c == 'Y') flags |= 8;
            if (c == 'D') flags |= 4;
            i = SkipTo(b, i + 1, n, '*');
            if (i >= n) break;
            counter++;
            i++;
        } else if (c == 'G') {
            counter++;
            if (i + 2 < n && b[i + 1] == '0' && b[i + 2] == '4') {
                i = SkipTo(b, i + 3, n, '*');
                if (i >= n) break;
            }
            i++;
        } else if (c == '%') {
            if (i + 2 < n && b[i + 1] == 'F' && b[i + 2] == 'S') flags |= 1;
            if (i + 2 < n && b[i + 1] == 'A' && b[i + 2] == 'D') flags |= 2;
            i = SkipTo(b, i + 1, n, '%');
            if (i >= n) break;
            counter++;
            i++;
        } else {
            counter--;
            i++;
        }
    }
    if (flags < 12 || counter < 16) return -1;
    return flags;
}

// The first layer number after the run of consecutive numbers that starts
// at the first Layer record; 1 when there is none.
uint32_t GerberTargetLayer(Cell* head) {
    Cell* first = FindHeaderRecord(head, kHeaderKeyLayer);
    if (!first) return 1;
    uint32_t number = first->value;
    for (Cell* record = first; record != head && record->tag == kTagHeaderRecord &&
                               CellKey(record) == kHeaderKeyLayer && record->value == number;
         record = NextMember(record))
        number++;
    return number;
}

// The file name without its folder.
const char* BaseName(const char* fileName) {
    const char* base = fileName;
    for (const char* p = fileName; *p; p++)
        if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
    return base;
}

bool ContainsNoCase(const char* text, const char* word) {
    size_t n = std::strlen(word);
    for (const char* p = text; *p; p++)
        if (EqualNoCase(p, word, n)) return true;
    return false;
}

// The layer role and screen colour of the new layer: from the setting of
// the file's extension, else from its name and the layer's number.
int GerberLayerRole(const char* fileName, uint32_t layer, uint32_t* colour) {
    const char* base = BaseName(fileName);
    const char* dot = std::strrchr(base, '.');
    std::string key = std::string("Gerber Import ") + (dot ? dot : base);
    char value[64];
    if (GetSetting(key.c_str(), value, sizeof value) > 0) {
        int role;
        switch (FoldCase(uint8_t(value[0]))) {
        case 'C': role = kLayerCopper; break;
        case 'M': role = kLayerMask; break;
        case 'N': role = kLayerPlane; break;
        case 'P': role = kLayerPaste; break;
        case 'S': role = kLayerSilk; break;
        default: role = kLayerDrawing; break;
        }
        if (value[0] && FoldCase(uint8_t(value[1])) == 'B') role += kRoleBottom;
        *colour = std::strlen(value) > 3 ? ParseHex(value + 3) & 0xFFFFFF : 0;
        return role;
    }
    *colour = kGerberLayerColours[layer & 15];
    const char* end = dot ? dot : base + std::strlen(base);
    if (end - base >= 4) {
        const char* four = end - 4;
        if (EqualNoCase(four, ".TOP", 4)) return kLayerCopper;
        if (EqualNoCase(four, ".BOT", 4)) return kLayerCopper + kRoleBottom;
        if (EqualNoCase(four, ".ML", 3)) return kLayerCopper + kRoleInner;
    }
    if (ContainsNoCase(base, "Copper")) {
        if (ContainsNoCase(base, "Bot")) return kLayerCopper + kRoleBottom;
        if (ContainsNoCase(base, "Top")) return kLayerCopper;
        return kLayerCopper + kRoleInner;
    }
    return kLayerDrawing;
}

// Makes the target layer (and the isolation layer of top or bottom copper)
// and answers its number. Numbers stop at kImportSharedLayer: a document
// whose layers reach it puts the file on that layer. A layer record the
// pool cannot hold marks the tally failed.
uint16_t MakeGerberLayer(ImportTally* tally, Cell* head, const char* fileName) {
    uint32_t number = GerberTargetLayer(head);
    if (number >= kImportSharedLayer) return kImportSharedLayer;
    uint16_t layer = uint16_t(number);
    uint32_t colour = 0;
    int role = GerberLayerRole(fileName, layer, &colour);
    if (!SetImportLayer(head, layer, uint8_t(role & 15), colour, colour ^ 0xFFFFFF, BaseName(fileName)))
        tally->failed = true;
    if ((role & 0x17) == kLayerCopper && layer + 1 < kImportSharedLayer && !FindLayer(head, uint16_t(layer + 1))) {
        bool top = !(role & kRoleBottom);
        if (!SetImportLayer(head, uint16_t(layer + 1), top ? kLayerDrawing : kLayerDrawing + kRoleBottom,
                            colour ^ 0x00FF00, colour ^ 0xFF00FF, top ? "Top Iso" : "Bottom Iso"))
            tally->failed = true;
        char option[96];
        std::snprintf(option, sizeof option, "-gt%c3,.01,.003,0,0,0,0,%u,%u", top ? 't' : 'b', layer + 1u, layer);
        ApplySettingsOption(head, option);
    }
    return layer;
}

// A D code read from a block: 2047 and above use the last entry; below 0
// names no aperture (-1).
int BoundDCode(int32_t d) {
    if (d < 0) return -1;
    return d > kApertureCount - 1 ? kApertureCount - 1 : d;
}

double AngleBetween(double cx, double cy, double x, double y) { return DirectionTurns(cx, cy, x, y); }

// The sweep in turns from a0 counter-clockwise to a1, in (0, 1]: equal
// angles make a full turn.
double SweepCounterClockwise(double a0, double a1) {
    double s = a1 - a0;
    while (s <= 1e-12) s += 1.0;
    while (s > 1.0) s -= 1.0;
    return s;
}

struct GerberPoint {
    double x, y;
};

// Reader state of one import beyond the CamImportState.
struct GerberReader {
    CamImportState* state;
    int interpolation;          // 1 linear, 2 clockwise, 3 counter-clockwise
    bool multiQuadrant;         // G75 (else G74)
    bool millimetres;           // %MOMM: sizes and coordinates in millimetres
    GerberPoint previous, point;
    double i, j;                // arc centre offsets of the block
    bool hasCentre;             // the block gave I or J
    bool operation;             // the block gave X, Y or D01 (not only a mode or a definition)
    ApertureEntry current;      // the selected aperture
    ImportTally tally;          // read errors and items the pool could not hold
};

void SetMillimetres(GerberReader& r, bool on) {
    r.millimetres = on;
    int count = std::abs(r.state->digitCount);
    r.state->digitCount = on ? -count : count;
}

void ReadFormatBlock(GerberReader& r, const char*& p) {
    CamImportState* s = r.state;
    // The zero and notation letters are each taken only when they are
    // there: some writers leave the first out ("%FSAX24Y24").
    s->trailing = *p == 'T';
    if (*p == 'L' || *p == 'T' || *p == 'D') p++;
    s->incremental = *p == 'I';
    if (*p == 'A' || *p == 'I') p++;
    for (char letter : {'N', 'G'}) {
        if (*p == letter) {
            p++;
            while (*p >= '0' && *p <= '9') p++;
        }
    }
    if (*p == 'X' && p[1] >= '0' && p[1] <= '9') {
        int digits = s->trailing ? (p[1] & 7) : (p[2] & 7);
        s->digitCount = r.millimetres ? -digits : digits;
    }
}

void ReadApertureDefinition(GerberReader& r, const char*& p) {
    int d = BoundDCode(ReadCamInteger(p));
    int shape = *p == 'R' ? kApertureRectangle : *p == 'O' ? kApertureObround : kApertureRound;
    while (*p && *p != ',') p++;
    if (*p == ',') p++;
    double x = ReadReal(p);
    double y = shape == kApertureRound ? x : ReadReal(p);
    if (r.state->digitCount < 0) {
        x /= 25.4;
        y /= 25.4;
    }
    if (d < 0 || !std::isfinite(x) || !std::isfinite(y)) return;
    r.state->apertures[d] = {shape, std::fabs(x), std::fabs(y)};
}

void SelectAperture(GerberReader& r, int d, const char* block) {
    CamImportState* s = r.state;
    ApertureEntry* entry = &s->apertures[d];
    if (entry->shape == kApertureUndefined) {
        if (IsPreviewWindow(s->window)) s->answerBits |= kCamAnswerUndefined;
        else if (!s->noMorePrompts && s->window) {
            s->currentNumber = d;
            SetCamPromptText(s, block);
            RunCamPrompt(s, kCamGerberAperture, 0);
        }
    }
    r.current = *entry;
}

// The centre of a circular draw from the previous point to the point. G75:
// the previous point plus (I, J). G74: I and J are distances; of the four
// signs the one whose centre lies equally far from both ends within a
// quarter turn is taken.
GerberPoint ArcCentre(const GerberReader& r, bool clockwise) {
    if (r.multiQuadrant) return {r.previous.x + r.i, r.previous.y + r.j};
    GerberPoint best = {r.previous.x + r.i, r.previous.y + r.j};
    double bestError = INFINITY;
    for (int k = 0; k < 4; k++) {
        GerberPoint c = {r.previous.x + ((k & 1) ? -r.i : r.i), r.previous.y + ((k & 2) ? -r.j : r.j)};
        double a0 = AngleBetween(c.x, c.y, r.previous.x, r.previous.y);
        double a1 = AngleBetween(c.x, c.y, r.point.x, r.point.y);
        double sweep = clockwise ? SweepCounterClockwise(a1, a0) : SweepCounterClockwise(a0, a1);
        if (sweep > 0.25 + 1e-6) continue;
        double error = std::fabs(PointDistance(c.x, c.y, r.previous.x, r.previous.y) -
                                 PointDistance(c.x, c.y, r.point.x, r.point.y));
        if (error < bestError) {
            bestError = error;
            best = c;
        }
    }
    return best;
}

void EndGerberBlock(GerberReader& r) {
    CamImportState* s = r.state;
    Cell* head = s->dataFile;
    double width = r.current.sizeX > 0 ? r.current.sizeX : 0.01;
    if (s->modeFlags & kCamDraw) {
        bool moved = r.point.x != r.previous.x || r.point.y != r.previous.y;
        bool clockwise = r.interpolation == 2;
        bool circular = r.interpolation >= 2 && r.hasCentre;
        GerberPoint c = circular ? ArcCentre(r, clockwise) : r.point;
        double radius = circular ? PointDistance(c.x, c.y, r.previous.x, r.previous.y) : 0;
        // A circular draw around its own start has no circle: it is drawn
        // as a straight one.
        if (circular && radius > 0) {
            double a0 = AngleBetween(c.x, c.y, r.previous.x, r.previous.y);
            double a1 = AngleBetween(c.x, c.y, r.point.x, r.point.y);
            double start = clockwise ? a1 : a0;
            double sweep = clockwise ? SweepCounterClockwise(a1, a0) : SweepCounterClockwise(a0, a1);
            if (!moved) {
                start = 0;   // a whole circle (G74 cannot draw one: nothing)
                sweep = r.multiQuadrant ? 0 : -1;
            }
            if (sweep >= 0)
                ImportMade(&r.tally, NewArcItem(head, s->targetLayer, 0, ValueSubType(4, 0), width, c.x, c.y,
                                                ValueSubType(4, 0), radius, start, sweep >= 1.0 ? 0.0 : sweep, 0, 0,
                                                nullptr));
        } else if (moved) {
            ImportMade(&r.tally, NewLineItem(head, s->targetLayer, 0, ValueSubType(4, 0), width, r.previous.x,
                                             r.previous.y, r.point.x, r.point.y, nullptr));
        } else if (r.operation) {
            // A draw that ends where it starts still exposes the aperture
            // once: a dot of its size, square for a rectangular aperture.
            bool square = r.current.shape == kApertureRectangle && r.current.sizeY > 0;
            ImportMade(&r.tally, NewPadItem(head, s->targetLayer, square ? 6 : 5, ValueSubType(4, 0), width,
                                            square ? r.current.sizeY : width, 0, r.point.x, r.point.y, 0, 0, nullptr,
                                            nullptr));
        }
    } else if (s->modeFlags & kCamFlash) {
        s->modeFlags = 0;
        bool sized = r.current.sizeX > 0 && r.current.sizeY > 0;
        uint8_t type = !sized || r.current.shape == kApertureRectangle ? 6 : 5;
        double sx = sized ? r.current.sizeX : 0.032, sy = sized ? r.current.sizeY : 0.032;
        ImportMade(&r.tally, NewPadItem(head, s->targetLayer, type, ValueSubType(4, 0), sx, sy, 0, r.point.x, r.point.y,
                                        0, 0, nullptr, nullptr));
    }
    r.previous = r.point;
    r.hasCentre = false;
    r.operation = false;
    r.i = r.j = 0;
}

void ReadGerberBlocks(GerberReader& r, BufferedFile* file) {
    CamImportState* s = r.state;
    char block[kGerberBlockLimit + 4];
    while (ReadGerberBlock(file, block) > 0) {
        const char* p = block;
        bool ended = false;
        while (!ended) {
            unsigned char c = uint8_t(*p);
            if (c < ' ') break;
            p++;
            switch (c) {
            case 'I':
                if (p[0] == 'N' && p[1] == 'P' && p[2] == ':') {
                    ended = true;
                } else {
                    r.i = ParseGerberCoordinate(p, s->digitCount, s->trailing);
                    r.hasCentre = true;
                }
                break;
            case 'J':
                r.j = ParseGerberCoordinate(p, s->digitCount, s->trailing);
                r.hasCentre = true;
                break;
            case 'F':
                if (*p == 'S') {
                    p++;
                    ReadFormatBlock(r, p);
                    ended = true;
                }
                break;
            case 'A':
                if (p[0] == 'D' && p[1] == 'D') {
                    p += 2;
                    ReadApertureDefinition(r, p);
                    ended = true;
                }
                break;
            case 'L':
                if (*p == 'P') ended = true;
                break;
            case 'G': {
                s->modeFlags &= ~(kCamDraw | kCamFlash);
                int g = ReadCamInteger(p);
                if (g == 4) ended = true;
                else if (g >= 1 && g <= 3) r.interpolation = g;
                else if (g == 74) r.multiQuadrant = false;
                else if (g == 75) r.multiQuadrant = true;
                else if (g == 70) SetMillimetres(r, false);
                else if (g == 71) SetMillimetres(r, true);
                break;
            }
            case 'M':
                s->modeFlags &= ~(kCamDraw | kCamFlash);
                if (EqualNoCase(p, "OMM", 3)) {
                    SetMillimetres(r, true);
                    ended = true;
                } else if (EqualNoCase(p, "OIN", 3)) {
                    SetMillimetres(r, false);
                    ended = true;
                } else {
                    ReadCamInteger(p);
                }
                break;
            case 'X':
            case 'Y': {
                double v = ParseGerberCoordinate(p, s->digitCount, s->trailing);
                double& axis = c == 'X' ? r.point.x : r.point.y;
                axis = s->incremental ? (c == 'X' ? r.previous.x : r.previous.y) + v : v;
                r.operation = true;
                break;
            }
            case 'D': {
                int d = BoundDCode(ReadCamInteger(p));
                if (d == 1) {
                    s->modeFlags |= kCamDraw;
                    r.operation = true;
                } else if (d == 2) {
                    s->modeFlags &= ~(kCamDraw | kCamFlash);
                } else if (d == 3) {
                    s->modeFlags = (s->modeFlags & ~kCamDraw) | kCamFlash;
                } else if (d >= 0) {
                    s->modeFlags &= ~(kCamDraw | kCamFlash);
                    SelectAperture(r, d, block);
                }
                break;
            }
            default:
                break;
            }
        }
        EndGerberBlock(r);
    }
}

}  // namespace

int32_t ReadCamInteger(const char*& cursor, int* digitsRead) {
    const char* p = cursor;
    while (*p == ' ') p++;
    bool negative = false;
    if (*p == '+') p++;
    if (*p == '-') {
        negative = true;
        p++;
    }
    int64_t value = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
        if (value < INT32_MAX) value = value * 10 + (*p - '0');
        digits++;
        p++;
    }
    if (value > INT32_MAX) value = INT32_MAX;
    if (digitsRead) *digitsRead = digits;
    cursor = p;
    return int32_t(negative ? -value : value);
}

double ParseGerberCoordinate(const char*& cursor, int digitCount, int trailing) {
    int digits = 0;
    int32_t n = ReadCamInteger(cursor, &digits);
    int count = std::abs(digitCount);
    int d = trailing ? digits - count : count;
    if (d > 7) d = 7;
    double value = double(n) * std::pow(10.0, -d);
    if (digitCount < 0) value /= 25.4;
    return value;
}

int ReadGerberBlock(BufferedFile* file, char* block) {
    int length = 0;
    while (MoreFileBytes(file)) {
        int c = ReadFileByte(file);
        if (c < '!') continue;
        if (c == '*') {
            if (length == 0) continue;   // an empty block says nothing
            block[length] = 0;
            return length;
        }
        block[length++] = char(c);
        if (length >= kGerberBlockLimit) {
            block[length] = 0;
            return length;
        }
    }
    block[0] = 0;
    return 0;
}

uint32_t ImportGerber(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                      uint16_t code) {
    ImportStep step = ImportStepFor(kRuleB, kFileTypeGerber, code);
    if (step == kImportRefuse || !dataFile || !file) return 0;
    // On the heap: thread-local, it was set up anew for every thread the
    // program starts, in all of them.
    const auto held = std::make_unique<CamImportState>();
    CamImportState& state = *held;
    StartCamImport(&state, window, dataFile, 3);
    if (step == kImportTest) {
        int flags = GerberContentFlags(file->buffer + file->position, file->count - file->position);
        if (flags < 0) return 0;
        if (flags == 12) {
            if (!window || IsPreviewWindow(window)) return 0;
            if (!RunCamPrompt(&state, kCamGerberFormat, 1)) return 0;
        }
    }
    GerberReader reader = {};
    reader.tally = StartImportTally(file);
    if (!HasUnitsRecord(dataFile)) ApplyImportOptions(dataFile, kGerberSetup, std::size(kGerberSetup));
    state.targetLayer = MakeGerberLayer(&reader.tally, dataFile, fileName ? fileName : "");

    reader.state = &state;
    reader.interpolation = 1;
    reader.millimetres = state.digitCount < 0;
    // The memory of a large layer's items is readied at once, by helper
    // threads, while the blocks are read: had the pool grown as the items
    // were made, the system would have been asked for every page of it, one
    // fault at a time, on this thread.
    StartPreparingCellPool(file->size / kGerberFileBytesPerCell);
    ReadGerberBlocks(reader, file);
    FinishPreparingCellPool();
    if (!ImportWhole(&reader.tally, file)) return 0;
    return KindAndCode(kEditorPcb, kFileTypeGerber) | state.answerBits;
}
