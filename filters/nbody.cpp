// The n-body data set importer: the text output of a Newtonian n-body
// simulation in its two forms becomes a drawing of time steps for the
// n-body viewer (graphic/nbody.h), which then draws the first one.
#include <cmath>
#include <cstring>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/items.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "filters/importparts.h"
#include "filters/textimport.h"
#include "graphic/nbody.h"

namespace {

const char* const kNBodySetup[] = {
    "-gu1.000000ly,0.30659458pc",
    "-gd0,FFFFFF,000000,FFFFFF,FFFF00",
    "-gc0,0,0,0,0,0",
    "-gm3,6,3,0",
    "-gp7,0,1.0,0,0,0,0",
    "-gs0.100,1,0.100,1.000,10.000,0.100pc,1.000pc",
    "-gx0,0,0,0",
    "-gz",
    "-y0",
    "-y0:000000,FFFFFF,0,Master",
    "-y1:00FFFFFF,00000000,4,Labels",
    "-y2:00FFFF00,000000FF,7,Stars",
    "-y3:00777777,00888888,4,Lines",
    "-y4:00FFFFFF,00000000,4,Cube",
    "-y5:00666666,00999999,4,Sphere Foreground",
    "-y6:00333333,00CCCCCC,4,Sphere Background",
    "-dy",
    "-b",
};

enum class NBodyForm { kNone, kEnergyRows, kTimeSteps };

// Which form the first bytes announce.
NBodyForm FormOf(const BufferedFile* file) {
    const char* p = reinterpret_cast<const char*>(file->buffer + file->position);
    const char* end = reinterpret_cast<const char*>(file->buffer + file->count);
    auto startsWith = [&](const char* at, const char* text) {
        size_t n = std::strlen(text);
        return size_t(end - at) >= n && EqualNoCase(at, text, n);
    };
    if (startsWith(p, "Starting random seed: ")) return NBodyForm::kEnergyRows;
    if (!startsWith(p, "Dataset:")) return NBodyForm::kNone;
    p += 8;
    while (p < end && *p != 0 && uint8_t(*p) < '!') p++;
    return startsWith(p, "Newtonian n-body simulation.") ? NBodyForm::kTimeSteps : NBodyForm::kNone;
}

// A new time step at the end of the document; its inner ring, or null when
// the pool gives out.
Cell* NewTimeStep(Cell* head) {
    Cell* step = AllocTaggedCell(MakeItemTagWord(kItemComponent, kNBodyFrameSubType, 0));
    Cell* inner = AllocCell();
    if (!step || !inner) {
        if (step) FreeCell(step);
        if (inner) FreeCell(inner);
        return nullptr;
    }
    MakeRingOfOne(inner);
    step->link = inner;
    inner->link = step;
    ListInsertBefore(step, head);
    return inner;
}

// The step's time record: its value cell and the time as text.
void AddTimeRecord(ImportTally* tally, Cell* inner, double time) {
    Cell* record = ListAppendTagged(inner, MakeItemTagWord(kTagHeaderRecord, 0, 0));
    Cell* value = record ? ChainAppendValue(record, kCompX, ValueSubType(6, 0), WordOf(time), WordOfInt(0)) : nullptr;
    char text[64];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendReal(out, time, 6);
    if (ImportMade(tally, value)) ImportMade(tally, StoreCellText(value, text));
}

void AddTimeLine(ImportTally* tally, Cell* inner, double time) {
    char text[64];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendText(out, "Time:");
    AppendReal(out, time, 6);
    ImportMade(tally, AppendTextLine(inner, text));
}

void AddBodyLine(ImportTally* tally, Cell* inner, double index, double x, double y, double z, const char* mass) {
    char text[256];
    OutCursor out = OutCursorOf(text, sizeof text);
    PutChar(out, '|');
    AppendInt(out, index >= INT32_MIN && index <= INT32_MAX ? int32_t(index) : 0);
    for (double v : {x, y, z}) {
        PutChar(out, '|');
        AppendReal(out, v, 6);
    }
    PutChar(out, '|');
    AppendText(out, mass);
    ImportMade(tally, AppendTextLine(inner, text));
}

// Form 2: a "Time:" line, then "|" lines of index, mass, -, x, y, z; the
// first other line ends the step unread.
void ReadTimeSteps(ImportTally* tally, Cell* head, BufferedFile* file) {
    bool haveLine = ReadFileLine(file) > 0;
    while (haveLine && !tally->failed) {
        if (!StartsWithNoCase(file->line, "Time:")) {
            haveLine = ReadFileLine(file) > 0;
            continue;
        }
        double time = ParseReal(file->line + 5);
        Cell* inner = ImportMade(tally, NewTimeStep(head));
        if (!inner) return;
        AddTimeRecord(tally, inner, std::isfinite(time) ? time : 0);
        ImportMade(tally, AppendTextLine(inner, file->line));
        while ((haveLine = ReadFileLine(file) > 0) && file->line[0] == '|') {
            const char* p = file->line + 1;
            double v[6];
            if (!ReadNBodyNumbers(p, v, 6)) continue;
            char mass[64];
            OutCursor out = OutCursorOf(mass, sizeof mass);
            AppendReal(out, v[1], 6);
            AddBodyLine(tally, inner, v[0], v[3], v[4], v[5], mass);
        }
        if (haveLine) haveLine = ReadFileLine(file) > 0;   // the line that ended the step
    }
}

// Form 1: an "Energy:" line, then rows of time, index, -, x, y, z up to an
// empty line; every body weighs 1.
void ReadEnergyRows(ImportTally* tally, Cell* head, BufferedFile* file) {
    while (!tally->failed && ReadFileLine(file) > 0) {
        if (!StartsWithNoCase(file->line, "Energy:")) continue;
        Cell* inner = ImportMade(tally, NewTimeStep(head));
        if (!inner) return;
        bool timed = false;
        while (ReadFileLine(file) > 0 && file->line[0]) {
            const char* p = file->line;
            double v[6];
            if (!ReadNBodyNumbers(p, v, 6)) continue;
            if (!timed) {
                AddTimeRecord(tally, inner, v[0]);
                AddTimeLine(tally, inner, v[0]);
                timed = true;
            }
            AddBodyLine(tally, inner, v[1], v[3], v[4], v[5], "1.0");
        }
    }
}

}  // namespace

uint32_t ImportNBodyDataset(EditingWindow*, Cell* dataFile, BufferedFile* file, const char*, uint16_t code) {
    if (ImportStepFor(kRuleD, 0, code) == kImportRefuse || !dataFile || !file) return 0;
    NBodyForm form = FormOf(file);
    if (form == NBodyForm::kNone) return 0;
    ImportTally tally = StartImportTally(file);
    ApplyImportOptions(dataFile, kNBodySetup, std::size(kNBodySetup));
    if (form == NBodyForm::kTimeSteps) ReadTimeSteps(&tally, dataFile, file);
    else ReadEnergyRows(&tally, dataFile, file);
    // A read error or a step not made: not the whole data set, so refused.
    if (!ImportWhole(&tally, file)) return 0;
    DrawNBodyFrame(nullptr, dataFile);
    return KindAndCode(kEditorDrawing, kFileTypeNBody);
}
