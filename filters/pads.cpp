// The PADS PowerPCB importer: version 5.0 text files in basic units. Each
// line beginning with "*" chooses the section whose handler every following
// line goes to; the free texts and the first segment of every open line
// piece become items, every other section is recognised and passed over.
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "core/datafile.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/textscan.h"
#include "filters/boardimport.h"
#include "filters/importparts.h"

namespace {

constexpr double kBasicUnit = 0.000001;   // inch
constexpr uint16_t kBoardLayer = 2;

const uint8_t kSize2 = ValueSubType(2, 0);
const uint8_t kSize4 = ValueSubType(4, 0);

enum PadsSection {
    kPadsPcb, kPadsText, kPadsLines, kPadsCluster, kPadsVia, kPadsPartDecal, kPadsPartType, kPadsPart,
    kPadsRoute, kPadsSignal, kPadsPour, kPadsTestPoint, kPadsMisc, kPadsEnd, kPadsUnknown,
};

// In the order they are compared: "*PARTDECAL*" and "*PARTTYPE*" before "*PART*".
const struct { const char* line; PadsSection section; } kPadsSections[] = {
    {"*PCB*", kPadsPcb},         {"*TEXT*", kPadsText},       {"*LINES*", kPadsLines},
    {"*CLUSTER*", kPadsCluster}, {"*VIA*", kPadsVia},         {"*PARTDECAL*", kPadsPartDecal},
    {"*PARTTYPE*", kPadsPartType}, {"*PART*", kPadsPart},     {"*ROUTE*", kPadsRoute},
    {"*SIGNAL*", kPadsSignal},   {"*POUR*", kPadsPour},       {"*TESTPOINT*", kPadsTestPoint},
    {"*MISC*", kPadsMisc},       {"*END*", kPadsEnd},
};

struct PadsParseState {
    Cell* head;
    BufferedFile* file;
    double scale;          // no section sets millimetres
    PadsSection section;
    ImportTally tally;
};

bool StartsWithNoCase(const char* text, const char* word) {
    for (; *word; word++, text++)
        if (std::toupper(uint8_t(*text)) != std::toupper(uint8_t(*word))) return false;
    return true;
}

double Real(const char*& cursor) {
    double v = ReadReal(cursor);
    return std::isfinite(v) ? v : 0;
}

// A text: its header line of six numbers, then the line of its text.
int PadsTextSection(PadsParseState& s, const char* line) {
    int digits = 0;
    for (const char* p = line; *p; p++) digits += std::isdigit(uint8_t(*p)) != 0;
    if (digits < 4) return 0;
    double v[6];
    for (double& d : v) d = Real(line);
    if (ReadFileLine(s.file) <= 0) return 0;
    Cell* item = ImportMade(&s.tally, NewTextItem(s.head, kBoardLayer, 0, kSize4, v[5] * s.scale, v[4] * s.scale, 0,
                                                  v[0] * s.scale, v[1] * s.scale, v[2] / 360, s.file->line));
    if (item) MeasureTextLength(item);
    return item != nullptr;
}

// An open piece: its first segment, from the first corner line to the second.
int PadsLinesSection(PadsParseState& s, const char* line) {
    if (!StartsWithNoCase(line, "OPEN")) return 0;
    double v[4];
    for (int corner = 0; corner < 2; corner++) {
        if (ReadFileLine(s.file) <= 0) return 0;
        const char* p = s.file->line;
        v[2 * corner] = Real(p);
        v[2 * corner + 1] = Real(p);
    }
    return ImportMade(&s.tally, NewLineItem(s.head, kBoardLayer, 0, kSize2, 0.01, v[0] * s.scale, v[1] * s.scale,
                                            v[2] * s.scale, v[3] * s.scale, nullptr)) != nullptr;
}

int HandleLine(PadsParseState& s, const char* line) {
    switch (s.section) {
    case kPadsText: return PadsTextSection(s, line);
    case kPadsLines: return PadsLinesSection(s, line);
    default: return 0;   // recognised and passed over
    }
}

}  // namespace

uint32_t ImportPadsPcb(EditingWindow*, Cell* dataFile, BufferedFile* file, const char*, uint16_t code) {
    if (ImportStepFor(kRuleE, kFileTypePads, code) == kImportRefuse || !dataFile || !file) return 0;
    const char* header = "!PADS-POWERPCB-V5.0-BASIC!";
    const size_t length = std::strlen(header);
    if (file->count - file->position < int64_t(length)) return 0;
    std::string first(reinterpret_cast<const char*>(file->buffer + file->position), length);
    if (!StartsWithNoCase(first.c_str(), header)) return 0;
    PadsParseState s = {dataFile, file, kBasicUnit, kPadsUnknown, StartImportTally(file)};
    SetUpGenCadBoard(dataFile);
    while (!s.tally.failed && ReadFileLine(file) > 0) {
        std::string line = file->line;
        if (StartsWithNoCase(line.c_str(), "*REMARK*") || StartsWithNoCase(line.c_str(), "*REUSE*")) continue;
        if (line[0] == '*') {
            s.section = kPadsUnknown;
            for (const auto& entry : kPadsSections)
                if (StartsWithNoCase(line.c_str(), entry.line)) {
                    s.section = entry.section;
                    break;
                }
        }
        HandleLine(s, line.c_str());
    }
    // A read error or an item not made: not the whole board, so refused.
    if (!ImportWhole(&s.tally, file)) return 0;
    return KindAndCode(kEditorPcb, kFileTypePads);
}
