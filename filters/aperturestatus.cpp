// The photo-plot status text importer: "*STATUS" files list apertures, pads
// and line paths in integer units of 1e-7 inch. Pads become Pad Items and
// line paths Lines, on numbered layers. Aperture indexes outside the table
// and counts that run past the end of the file are bounded.
#include <cstring>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/items.h"
#include "core/textscan.h"
#include "filters/importparts.h"
#include "filters/textimport.h"

namespace {

// Turns status text into items in one pass over the file's lines. The main loop goes by how each
// line begins and hands sections to readers that take further lines from the same file, so it
// resumes where they stopped. StatusReader carries what outlives a section: the aperture table,
// the current layer and the current line width. Apertures must come before the pads and APERID
// lines that refer to them, or default sizes apply. Items made are reported to the tally, and a
// failed tally ends the main loop and refuses the import.
const char* const kStatusSetup[] = {
    "-gu1.000\",25.4mm", "-gd.1,FFFFFF,909090,FFFFFF,FFFF00", "-gc.011,.013,.008,.008,.01,.002,.011",
    "-gm3,6,3,0", "-gp1,0,1.0,0,0,0,0,24", "-gs0.025\",2,1,5,25,100,0.1mm", "-y0",
    "-y0:AA00AA,FFFF00,0,Master", "-y1:550000,FFFFFF,4,Layer 1", "-y2:005500,FFFFFF,4,Layer 2",
    "-y3:000055,FFFFFF,4,Layer 3", "-y4:550055,FFFFFF,4,Layer 4", "-y5:555500,FFFFFF,4,Layer 5",
    "-y6:005555,FFFFFF,4,Layer 6", "-y7:AAAAAA,FFFFFF,4,Layer 7", "-dp.01,.005,.03,.03,.002", "-dy",
};

constexpr int kStatusApertures = 100;
constexpr double kStatusUnit = 1e-7;

struct StatusAperture {
    int shape;   // 0 undefined, 1 round, 2 rectangular
    double sizeX, sizeY;
};

// `layer` is set by each pad as well as by LAYER lines, so a path that follows pads with no LAYER
// line between goes on the last pad's layer.
struct StatusReader {
    Cell* head;
    BufferedFile* file;
    StatusAperture apertures[kStatusApertures];
    uint16_t layer;
    double width;
    ImportTally tally;
};

void SkipBlanks(const char*& p) {
    while (*p == ' ' || *p == '\t') p++;
}

// The entry of an index, or null for one outside the table, undefined or
// with a size of 0.
const StatusAperture* Aperture(const StatusReader& r, int32_t index) {
    if (index < 0 || index >= kStatusApertures) return nullptr;
    const StatusAperture* a = &r.apertures[index];
    return a->shape == 0 || a->sizeX == 0 || a->sizeY == 0 ? nullptr : a;
}

void ReadApertures(StatusReader& r, const char* p) {
    int32_t first = ReadInt(p), last = ReadInt(p);
    // Entries past 99 are not read here; their lines are left to the main loop.
    if (last > kStatusApertures - 1) last = kStatusApertures - 1;
    for (int64_t index = first; index <= last; index++) {
        if (ReadFileLine(r.file) == 0) return;
        const char* q = r.file->line;
        if (StartsWithNoCase(q, "*END_APERTURES")) return;
        // The number on the line is only stepped over: the slot is counted from `first`, one per
        // line.
        ReadInt(q);
        SkipBlanks(q);
        int shape = StartsWithNoCase(q, "Square") || StartsWithNoCase(q, "Rectangle") ? 2 : 1;
        while (*q && *q != ' ') q++;
        SkipBlanks(q);
        // 520000 becomes 0.052 inch.
        double x = ReadInt(q) * kStatusUnit, y = ReadInt(q) * kStatusUnit;
        // Negative indexes use up their lines without being stored.
        if (index >= 0) r.apertures[index] = {shape, x, y};
    }
}

void ReadPads(StatusReader& r, const char* p) {
    int32_t count = ReadInt(p);
    for (int32_t i = 0; i < count && !r.tally.failed; i++) {
        if (ReadFileLine(r.file) == 0) return;
        const char* q = r.file->line;
        if (StartsWithNoCase(q, "*END_PADS")) return;
        double x = ReadInt(q) * kStatusUnit, y = ReadInt(q) * kStatusUnit;
        r.layer = BoundImportLayer(ReadInt(q));
        const StatusAperture* a = Aperture(r, ReadInt(q));
        // A pad without a usable aperture is still made, round and 0.052 across.
        int shape = a ? a->shape : 1;
        double sx = a ? a->sizeX : 0.052, sy = a ? a->sizeY : 0.052;
        // Layer 0 keeps shape 1 or 2; other layers take 5 or 6.
        ImportMade(&r.tally, NewPadItem(r.head, r.layer, uint8_t(r.layer == 0 ? shape : shape + 4), ValueSubType(4, 0),
                                        sx, sy, 0, x, y, 0, 0, nullptr, nullptr));
    }
}

void ReadLinePath(StatusReader& r, const char* p) {
    int32_t n = ReadInt(p);
    double px = 0, py = 0;
    for (int32_t k = 0; k < n && !r.tally.failed; k++) {
        // A line holds four points, so points 4, 8 and so on begin a new one, whose first
        // character is skipped unless the line is empty.
        if (k > 0 && k % 4 == 0) {
            if (ReadFileLine(r.file) == 0) return;
            p = r.file->line[0] ? r.file->line + 1 : r.file->line;
        }
        double x = ReadInt(p) * kStatusUnit, y = ReadInt(p) * kStatusUnit;
        // The first point only sets the start: 6 points give 5 lines.
        if (k > 0) ImportMade(&r.tally, NewLineItem(r.head, r.layer, 0, ValueSubType(3, 0), r.width, px, py, x, y, nullptr));
        px = x, py = y;
    }
}

bool LooksLikeStatusText(const unsigned char* b, int n) {
    if (n < 7 || std::memcmp(b, "*STATUS", 7) != 0) return false;
    // The end mark must start within the first 256 bytes; the second bound keeps the comparison
    // inside the n bytes.
    for (int at = 0; at <= 255 && at + 11 <= n; at++)
        if (std::memcmp(b + at, "*END_STATUS", 11) == 0) return true;
    return false;
}

}  // namespace

uint32_t ImportApertureStatusText(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                                  uint16_t code) {
    ImportStep step = ImportStepFor(kRuleB, kFileTypeApertureStatus, code);
    if (step == kImportRefuse || !dataFile || !file) return 0;
    if (step == kImportTest && !LooksLikeStatusText(file->buffer + file->position, file->count - file->position))
        return 0;
    ApplyImportOptions(dataFile, kStatusSetup, std::size(kStatusSetup));
    StatusReader r;
    // Zeros leave every aperture undefined until ReadApertures fills it.
    std::memset(&r, 0, sizeof r);
    r.head = dataFile;
    r.file = file;
    r.layer = 1;
    r.width = 0.02;
    r.tally = StartImportTally(file);
    while (!r.tally.failed && ReadFileLine(file) > 0) {
        const char* p = file->line;
        if (StartsWithNoCase(p, "*APERTURES")) {
            ReadApertures(r, p + 10);
        } else if (StartsWithNoCase(p, "*PADS ")) {
            ReadPads(r, p + 6);
        } else if (StartsWithNoCase(p, "LAYER ")) {
            p += 6;
            r.layer = BoundImportLayer(ReadInt(p));
        } else if (StartsWithNoCase(p, "APERID ")) {
            p += 7;
            const StatusAperture* a = Aperture(r, ReadInt(p));
            r.width = a ? (a->sizeX < a->sizeY ? a->sizeX : a->sizeY) : 0.02;
        } else if (StartsWithNoCase(p, "LINE ")) {
            ReadLinePath(r, p + 5);
        }
    }
    // A read error or an item not made: not the whole board, so refused.
    if (!ImportWhole(&r.tally, file)) return 0;
    return KindAndCode(kEditorPcb, kFileTypeApertureStatus);
}
