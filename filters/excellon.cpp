// The Excellon importer: a drill file becomes Pads with holes on layer 0 of
// a board. Tool definitions give the hole and pad sizes; coordinates are
// read with a fixed count of integer digits unless they carry a decimal
// point. The format and tool prompts are camprompt.cpp's.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/casefold.h"
#include "core/charclass.h"
#include "core/datafile.h"
#include "core/items.h"
#include "core/textscan.h"
#include "filters/camimport.h"
#include "filters/embroidery.h"
#include "filters/importparts.h"
#include "format/textreaderparts.h"

namespace {

constexpr int kExcellonTestBytes = 1024;
constexpr int kExcellonGuessBytes = 65536;   // bytes whose coordinates tell an unstated zero form
constexpr int kExcellonDigits = 6;           // integer and fraction digits of a number together

const char* const kExcellonSetup[] = {
    "-gu1.0000\",25.4mm", "-gc0,0,0,0,0,0", "-gd.1,FFFFFF,909090,FFFFFF,FFFF00", "-gm3,6,3,0",
    "-gp7,0,1.0,0,0,0,0", "-gs0.025,0,0.001,0.005,0.025,0.100", "-gx0,0,0,0", "-gz", "-y0",
    "-y0:00AA00AA,01000000,0,0,Pad Master", "-iv0,.05,.028", "-ip1,0,.1,.1,.048", "-it.048",
    "-dp.01,.005,.025,.025", "-dy", "-dyDRL:4",
};


// ReadReal passes over the character that ended the number: steps back
// onto it when it is not part of the number, so the line scan sees it.
void StepBackOntoEnd(const char*& p, const char* before) {
    if (p > before && !IsDigit(uint8_t(p[-1])) && p[-1] != '.') p--;
}

// The content test over the first bytes: the flags (1 "%", 2 tool
// definition, 4 tool selection, 8 coordinate), or -1 when the bytes do not
// look like a drill file. A tool definition in millimetres sets the digit
// count to -3 whatever the answer.
int ExcellonContentFlags(const unsigned char* b, int n, int* digitCount) {
    if (n > kExcellonTestBytes) n = kExcellonTestBytes;
    int flags = 0, counter = 0, stars = 0;
    for (int i = 0; i < n;) {
        unsigned char c = b[i];
        if (c == '\r' || c == '\n' || c == ' ') {
            i++;
            continue;
        }
        if (c == '*') {
            stars++;
            counter--;
            i++;
            continue;
        }
        if (c == '%') {
            flags |= 1;
            i++;
            continue;
        }
        if (c == 'X' || c == 'Y' || c == 'T' || c == 'M') {
            i++;
            if (c == 'X' || c == 'Y') flags |= 8;
            if (c == 'T') {
                while (i < n && IsDigit(b[i])) i++;
                if (i < n && (b[i] == 'C' || b[i] == '=')) {
                    flags |= 2;
                    i++;
                    while (i < n && IsDigit(b[i])) i++;
                    if (i < n && b[i] == '.') i++;
                    while (i < n && IsDigit(b[i])) i++;
                    if (i + 1 < n && b[i] == 'm' && b[i + 1] == 'm') {
                        *digitCount = -3;
                        i += 2;
                    } else if (i < n && b[i] == '"') {
                        i++;
                    }
                    while (i < n && b[i] == ' ') i++;
                    if (i + 1 < n && b[i] == 'N' && b[i + 1] == 'P') i += 2;
                } else {
                    flags |= 4;
                }
            }
            counter++;
            while (i < n && (IsDigit(b[i]) || b[i] == '+' || b[i] == '-' || b[i] == '.')) i++;
            continue;
        }
        counter--;
        i++;
    }
    if (flags < 12 || counter < 16 || stars >= 16) return -1;
    return flags;
}

// A unit line of the header ("METRIC" or "INCH", optionally followed by the
// zero form: ",TZ" keeps trailing zeros, so leading ones are omitted; ",LZ"
// keeps leading zeros): 1 when it set the unit.
int ReadUnitLine(CamImportState* s, const char* line) {
    int count = std::abs(s->digitCount);
    const char* rest;
    if (StartsWithNoCase(line, "METRIC")) {
        s->digitCount = -(count == 2 ? 3 : count);
        rest = line + 6;
    } else if (StartsWithNoCase(line, "INCH")) {
        s->digitCount = count == 3 && s->digitCount < 0 ? 2 : count;
        rest = line + 4;
    } else {
        return 0;
    }
    if (rest[0] == ',' && FoldCase(uint8_t(rest[2])) == 'Z') {
        if (FoldCase(uint8_t(rest[1])) == 'T') s->leadingOmitted = 1;
        if (FoldCase(uint8_t(rest[1])) == 'L') s->leadingOmitted = 0;
    }
    return 1;
}

// Whether coordinates written without a point in the first bytes show that
// the file omits leading zeros although it does not say so: no number of
// two digits or more starts with 0, and one ends in 0 after more digits than
// the integer digits, which no file omitting trailing zeros writes.
bool CoordinatesOmitLeadingZeros(const unsigned char* b, int n, int integerDigits) {
    if (n > kExcellonGuessBytes) n = kExcellonGuessBytes;
    bool trailingZero = false;
    for (int i = 0; i < n; i++) {
        if (b[i] != 'X' && b[i] != 'Y') continue;
        int k = i + 1;
        if (k < n && (b[k] == '+' || b[k] == '-')) k++;
        int first = k;
        while (k < n && IsDigit(b[k])) k++;
        int digits = k - first;
        if (digits == 0 || (k < n && b[k] == '.')) continue;
        if (digits >= 2 && b[first] == '0') return false;
        if (digits > integerDigits && b[k - 1] == '0') trailingZero = true;
        i = k - 1;
    }
    return trailingZero;
}

// A tool definition or selection after "T".
void ReadTool(CamImportState* s, const char*& p, const char* line, double* diameter, double* padSize) {
    int32_t number = ReadCamInteger(p);
    int tool = number < 0 ? 0 : number > kDrillToolCount - 1 ? kDrillToolCount - 1 : number;
    DrillToolEntry* entry = &s->tools[tool];
    if (*p == 'F') {
        const char* c = std::strchr(p, 'C');
        if (c) p = c;
    }
    if (*p == 'C' || *p == '=') {
        p++;
        const char* before = p;
        double size = ReadReal(p);
        StepBackOntoEnd(p, before);
        if (s->digitCount < 0) size /= 25.4;
        if (!std::isfinite(size) || size < 0) size = 0;
        if (p[0] == 'm' && p[1] == 'm') p += 2;
        else if (*p == '"') p++;
        while (*p == ' ') p++;
        bool plated = !(p[0] == 'N' && p[1] == 'P');
        if (!plated) p += 2;
        entry->diameter = size;
        entry->padSize = plated ? size : 0.9 * size;
    }
    if (tool != 0 && entry->diameter == 0) {
        if (IsPreviewWindow(s->window)) {
            s->answerBits |= kCamAnswerUndefined;
        } else if (!s->noMorePrompts && s->window) {
            s->currentNumber = tool;
            SetCamPromptText(s, line);
            RunCamPrompt(s, kCamExcellonTool, 0);
        }
    }
    *diameter = entry->diameter;
    *padSize = entry->padSize;
}

// The fraction digits of numbers without a point: 0 when the integer
// digits are counted instead.
int FractionDigits(const CamImportState* s) {
    if (!s->leadingOmitted) return 0;
    int fraction = kExcellonDigits - std::abs(s->digitCount);
    return fraction < 1 ? 1 : fraction;
}

void ReadExcellonLines(CamImportState* s, ImportTally* tally, BufferedFile* file) {
    double x = 0, y = 0, diameter = 0, padSize = 0;
    while (ReadFileLine(file) > 0) {
        const char* line = file->line;
        if (ReadUnitLine(s, line)) continue;
        const char* p = line;
        bool skipUnknown = false;
        bool drill = false;
        for (bool ended = false; !ended;) {
            unsigned char c = uint8_t(*p);
            if (c < ' ') break;
            p++;
            switch (c) {
            case 'M':
                ReadCamInteger(p);
                break;
            case 'X':
                x = ParseExcellonCoordinate(p, s->digitCount, FractionDigits(s));
                drill = true;
                break;
            case 'Y':
                y = ParseExcellonCoordinate(p, s->digitCount, FractionDigits(s));
                drill = true;
                break;
            case 'T':
                ReadTool(s, p, line, &diameter, &padSize);
                break;
            case '%':
                skipUnknown = !skipUnknown;
                break;
            default:
                if (!skipUnknown) ended = true;
                break;
            }
        }
        if (!drill) continue;
        bool sized = diameter > 0 && padSize > 0;
        ImportMade(tally, NewPadItem(s->dataFile, 0, 1, ValueSubType(4, 0), sized ? padSize : 0.038,
                                     sized ? padSize : 0.038, sized ? diameter : 0.018, x, y, 0, 0, nullptr, nullptr));
    }
}

}  // namespace

double ParseExcellonCoordinate(const char*& cursor, int digitCount, int fractionDigits) {
    bool negative = false;
    if (*cursor == '+' || *cursor == '-') negative = *cursor++ == '-';
    const char* start = cursor;
    int digits = 0;
    int32_t n = ReadCamInteger(cursor, &digits);
    double value;
    if (*cursor == '.') {
        // Written with its point: read as it stands.
        cursor = start;
        value = std::fabs(ReadReal(cursor));
        StepBackOntoEnd(cursor, start);
        if (!std::isfinite(value)) value = 0;
    } else if (fractionDigits > 0) {
        value = std::fabs(double(n)) * std::pow(10.0, -fractionDigits);
    } else {
        value = std::fabs(double(n)) * std::pow(10.0, std::abs(digitCount) - digits);
    }
    if (digitCount < 0) value /= 25.4;
    return negative ? -value : value;
}

uint32_t ImportExcellon(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                        uint16_t code) {
    ImportStep step = ImportStepFor(kRuleB, kFileTypeExcellon, code);
    if (step == kImportRefuse || !dataFile || !file) return 0;
    // A DST embroidery document carries this code too; its header is no drill file's.
    if (step == kImportTake && LooksLikeDstHeader(file->buffer + file->position, file->count - file->position, nullptr))
        return 0;
    // On the heap: thread-local, it was set up anew for every thread the
    // program starts, in all of them.
    const auto held = std::make_unique<CamImportState>();
    CamImportState& state = *held;
    StartCamImport(&state, window, dataFile, 2);
    const unsigned char* bytes = file->buffer + file->position;
    const int byteCount = file->count - file->position;
    int flags = ExcellonContentFlags(bytes, byteCount, &state.digitCount);
    // Three integer digits at least: a millimetre file may say so only in a
    // later line, and no inch file omitting trailing zeros writes 100 either.
    state.leadingOmitted = CoordinatesOmitLeadingZeros(bytes, byteCount, std::max(3, std::abs(state.digitCount)));
    if (step == kImportTest) {
        if (flags < 0) return 0;
        if (flags == 12) {
            if (!window || IsPreviewWindow(window)) return 0;
            if (!RunCamPrompt(&state, kCamExcellonFormat, 1)) return 0;
        }
    }
    ImportTally tally = StartImportTally(file);
    if (!HasUnitsRecord(dataFile)) {
        ApplyImportOptions(dataFile, kExcellonSetup, std::size(kExcellonSetup));
        ImportMade(&tally, GetHeaderRecord(dataFile, kHeaderKeyDrillIsolation));
    }
    ReadExcellonLines(&state, &tally, file);
    if (!ImportWhole(&tally, file)) return 0;
    return KindAndCode(kEditorPcb, kFileTypeExcellon) | state.answerBits;
}
