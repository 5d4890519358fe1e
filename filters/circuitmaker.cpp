// The CircuitMaker text importer: the geometry of a schematic exported as
// text. Records follow empty lines; the seventh line of a record says
// whether it is a label or a number of line groups. Parts and nets are not
// rebuilt. Counts from the file end at the end of the file.
#include <cmath>
#include <cstring>

#include "core/datafile.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/textscan.h"
#include "filters/importparts.h"
#include "filters/textimport.h"

namespace {

const char* const kCircuitMakerSetup[] = {
    "-gu1.000\",25.4mm", "-gd.1,FFFFFF,909090,FFFFFF,FFFF00", "-gc.011,.013,.008,.008,.01,.002,.011",
    "-gm3,6,3,0", "-gp1,0,1.0,0,0,0,0,24", "-gs0.025\",2,1,5,25,100,0.1mm", "-y0",
    "-y0:00AA00AA,00FFFF00,0,Master", "-y1:00000000,00FFFFFF,4,Symbols", "-y2:000000AA,00FFFF55,6,Signals",
    "-y3:00AA0000,0055FFFF,7,Busses", "-y4:00555555,00AAAAAA,4,Pin names", "-y5:00000000,00FFFFFF,4,Pin numbers",
    "-y6:00555555,00AAAAAA,4,Pin dots", "-dp.01,.005,.03,.03,.002", "-dy", "-b", "-bTHD.LIB", "-bSMD.LIB",
};

constexpr int kLabelLimit = 16;

// x and y of a point line, in inches; false for a number too large for a
// double.
bool ReadPoint(const char* p, double* x, double* y) {
    *x = ReadReal(p) * 0.01;
    *y = ReadReal(p) * 0.01;
    return std::isfinite(*x) && std::isfinite(*y);
}

void ReadLabel(ImportTally* tally, Cell* head, BufferedFile* file, const char* rest) {
    char text[kLabelLimit + 1];
    ReadField(text, rest, 0, sizeof text);
    if (uint8_t(text[0]) <= ' ') return;
    if (ReadFileLine(file) == 0) return;
    const char* p = file->line;
    ReadInt(p);
    double x, y;
    if (!ReadPoint(p, &x, &y)) return;
    Cell* item = ImportMade(tally, NewTextItem(head, 1, 0, ValueSubType(4, 0), 0.1, 0.03, 5, x, y, 0, text));
    if (item) MeasureTextLength(item);
}

// `groups` line groups; false when the file ended inside them or a line
// could not be made.
bool ReadGroups(ImportTally* tally, Cell* head, BufferedFile* file, int32_t groups) {
    for (int32_t g = 0; g < groups && !tally->failed; g++) {
        if (ReadFileLine(file) == 0) return false;
        const char* p = file->line;
        int32_t d = ReadInt(p);
        int32_t n = 0;
        while (*p) n = ReadInt(p);   // the last number of the line
        uint16_t layer = BoundImportLayer(int64_t(d) + 1);
        double px = 0, py = 0;
        bool first = true;
        for (int32_t k = 0; k < n; k++) {
            if (ReadFileLine(file) == 0) return false;
            double x, y;
            if (!ReadPoint(file->line, &x, &y)) continue;   // no line to or from it
            if (!first && !ImportMade(tally, NewLineItem(head, layer, 0, ValueSubType(3, 0), 0.01, px, py, x, y, nullptr)))
                return false;
            px = x, py = y;
            first = false;
        }
    }
    return true;
}

}  // namespace

uint32_t ImportCircuitMakerText(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                                uint16_t code) {
    ImportStep step = ImportStepFor(kRuleB, kFileTypeCircuitMaker, code);
    if (step == kImportRefuse || !dataFile || !file) return 0;
    const char* kSignature = "CircuitMaker Text";
    if (step == kImportTest && (file->count - file->position < 17 ||
                                std::memcmp(file->buffer + file->position, kSignature, 17) != 0))
        return 0;
    ImportTally tally = StartImportTally(file);
    ApplyImportOptions(dataFile, kCircuitMakerSetup, std::size(kCircuitMakerSetup));
    while (!tally.failed && ReadFileLine(file) > 0) {
        if (file->line[0]) continue;
        bool whole = true;
        for (int i = 0; i < 7 && whole; i++) whole = ReadFileLine(file) > 0;
        if (!whole) break;
        const char* p = file->line;
        int32_t c = ReadInt(p);
        if (c < 16) ReadLabel(&tally, dataFile, file, p);
        else if (!ReadGroups(&tally, dataFile, file, c)) break;
    }
    // A read error or an item not made: not the whole schematic, so refused.
    if (!ImportWhole(&tally, file)) return 0;
    return KindAndCode(kEditorSchematic, kFileTypeCircuitMaker);
}
