// The version 2 reader: a fixed set-up of units, layers and defaults, then
// option lines and digit lines. Every length is thousandths of an inch,
// stored in inches; angles are 1/256 of a turn, stored as decimal turns.
#include "format/version2.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

#include "core/datafile.h"
#include "core/items.h"
#include "core/textscan.h"
#include "format/legacyparts.h"
#include "format/options.h"
#include "format/recordparts.h"
#include "format/version4.h"

namespace {

using uchar = unsigned char;

constexpr double kScale = 0.001;      // thousandths of an inch to inches
constexpr uint8_t kSizeSub = 3;       // widths, sizes, radii, holes, heights
constexpr uint8_t kPointSub = 6;      // coordinates and angles
constexpr uint8_t kEccentricitySub = 4;
// An arc's angles, in 256ths of a turn: eight decimals write whole 256ths;
// finer ones are kept as a save writes them (AddAngleAsWritten).
constexpr uint8_t kTurnSub = 8;

const char kSignature[] = "Tavrel Version 2.";
constexpr size_t kSignatureLength = sizeof kSignature - 1;

const char* const kDefaultOptions[] = {
    "-gu1.000\",25.4mm",
    "-gd.1,FFFFFF,909090,FFFFFF,FFFF00",
    "-gm3,6,3,0",
};
const char* const kDefaultV2Options[] = {
    "-y0:5,0,Pad Master", "-y1:15,0,Top Silk", "-y2:0,1,Top Mask", "-y3:4,2,Top Side",
    "-y4:0,3,Power Plane", "-y5:0,3,Mid Layer 1", "-y6:0,3,Mid Layer 2", "-y7:0,3,Mid Layer 3",
    "-y8:0,11,Mid Layer 4", "-y9:0,11,Mid Layer 5", "-y10:0,11,Mid Layer 6", "-y11:0,11,Ground Plane",
    "-y12:1,10,Bottom Side", "-y13:2,9,Bottom Mask", "-y14:14,8,Bottom Silk", "-y15:0,0,Special",
    "-y0", "-gd100", "-l15", "-p40v25,0", "-p60r38,0", "-t72", "-nc9,13,8,8,8,11", "-dp10,5,5,30",
};

const OldOptionForm kVersion2SettingsForm = {kScale, kSizeSub, kSizeSub, kScale, true};

double Length(const char*& p) { return ReadReal(p) * kScale; }
double Turns(const char*& p) { return ReadReal(p) / 256.0; }

// The readers of a version 2 file's object lines (ParseDigitLine).
struct V2Objects {
    int minor;   // the file's minor version: how its texts give their size and angle

    // Type 5 lines: nothing the system reads.
    Cell* PixelArray(Cell*, const char*, Cell* insertion) const { return insertion; }

    Cell* Line(Cell* head, const char* p, Cell* insertion, ObjectLineRun* run) const {
        uint16_t layer = uint16_t(ReadInt(p));
        double width = Length(p);
        double x1 = Length(p);
        double y1 = Length(p);
        if (uchar(*p) <= ' ') {   // a vertex of the Fill before it
            AddOldVertex(insertion, layer, x1, y1, kPointSub, false, run);
            return insertion;
        }
        double x2 = Length(p);
        double y2 = Length(p);
        const OldValue values[] = {{kLineWidth, kSizeSub, width}, {kLineX1, kPointSub, x1}, {kLineY1, kPointSub, y1},
                                   {kLineX2, kPointSub, x2},      {kLineY2, kPointSub, y2}};
        return LinkOldItem(head, MakeItemTagWord(kItemLine, 0, layer), values, std::size(values), p, insertion);
    }

    Cell* Arc(Cell* head, const char* p, Cell* insertion) const {
        uint16_t layer = uint16_t(ReadInt(p));
        double width = Length(p);
        double x = Length(p);
        double y = Length(p);
        double radius = std::fabs(Length(p));
        double start = Turns(p);
        double sweep = Turns(p);
        double eccentricity = Turns(p);
        double rotation = Turns(p);
        if (sweep < 0.0) {   // kept counter-clockwise from the other end
            sweep = -sweep;
            start -= sweep;
            if (start < 0.0) start += 1.0;
        }
        eccentricity = EccentricityAsWritten(eccentricity);
        const OldValue values[] = {{kArcWidth, kSizeSub, width},   {kArcCenterX, kPointSub, x},
                                   {kArcCenterY, kPointSub, y},    {kArcRadius, kSizeSub, radius}};
        ItemBuilder b = StartItem(MakeItemTagWord(kItemArc, 0, layer));
        AddOldValues(b, values, std::size(values));
        AddAngleAsWritten(b, kArcStart, kTurnSub, start);
        AddAngleAsWritten(b, kArcSweep, kTurnSub, sweep);
        AddValue(b, kArcEccentricity, kEccentricitySub, eccentricity);
        AddAngleAsWritten(b, kArcRotation, kTurnSub, rotation);
        AddOldSignal(b, ReadOldSignal(head, p));
        LinkItem(b, insertion);
        return insertion;
    }

    Cell* Pad(Cell* head, const char* p, Cell* insertion) const {
        int layer = uint16_t(ReadInt(p));
        int type = ReadInt(p);
        // Through-hole pads lie on layer 0 with their layer in the type.
        uint8_t subType = uint8_t(layer != 0 ? (type | kPadSurface) & kPadTypeMask : type & kPadTypeMask);
        if (layer == 0) layer = (type >> 4) & 0xFF;
        ItemBuilder b = StartItem(MakeItemTagWord(kItemPad, subType, uint16_t(layer)));
        AddValue(b, kPadCenterX, kPointSub, Length(p));
        AddValue(b, kPadCenterY, kPointSub, Length(p));
        AddValue(b, kPadSizeX, kSizeSub, Length(p));
        AddValue(b, kPadSizeY, kSizeSub, Length(p));
        AddValue(b, kPadHole, kSizeSub, Length(p));
        AddValue(b, kPadRotation, kPointSub, 0.0);
        AddOldPin(b, head, p);
        AddOldSignal(b, ReadOldSignal(head, p));
        LinkItem(b, insertion);
        return insertion;
    }

    Cell* Text(Cell* /*head*/, const char* p, Cell* insertion) const {
        uint16_t layer = uint16_t(ReadInt(p));
        double h = ReadReal(p);
        double x = ReadReal(p);
        double y = ReadReal(p);
        double pValue = ReadReal(p);
        double qValue = ReadReal(p);
        if (minor < 5) h *= 6.0;
        double length, rotation;
        if (minor >= 6) {   // length and rotation in 1/65536 turn
            length = pValue;
            rotation = qValue / 65536.0;
        } else {            // a second point: the direction in quarter turns
            double dx = pValue - x, dy = qValue - y;
            int k = dy < 0.0 ? 3 : 0;
            if (dx < 0.0) k ^= 1;
            if (h < 0.0) k = (k - 1) & 3;
            rotation = k / 4.0;
            length = (k & 1) ? std::fabs(dy) : std::fabs(dx);
            if (h < 0.0) length = -length;
        }
        if (rotation < 0.0) rotation += 1.0;
        ItemBuilder b = StartItem(MakeItemTagWord(kItemText, 0, layer));
        AddValue(b, kTextHeight, kSizeSub, std::fabs(h) * kScale);
        AddValue(b, kTextX, kPointSub, x * kScale);
        AddValue(b, kTextY, kPointSub, y * kScale);
        AddValue(b, kTextLength, kPointSub, length * kScale);
        // Format before Rotation, as the native reader builds a Text: its
        // fields are written in cell order and must not swap on reopening.
        AddWords(b, kTextFormat, 0, WordOfInt(0), WordOfInt(0));
        AddValue(b, kTextRotation, kPointSub, rotation);
        AddOldText(b, p);
        LinkItem(b, insertion);
        return insertion;
    }

    Cell* Component(Cell* head, const char* p, Cell* insertion) const {
        ReadInt(p);
        double rotation = TurnsInCircle(Turns(p));
        double x1 = Length(p), y1 = Length(p);
        double x2 = Length(p), y2 = Length(p);
        const OldValue header[] = {{kCompRotation, kPointSub, rotation}, {kCompX1, kPointSub, x1},
                                   {kCompY1, kPointSub, y1}, {kCompX2, kPointSub, x2}, {kCompY2, kPointSub, y2}};
        return OpenOldComponent(head, insertion, 0, header, std::size(header), p, false);
    }
};


}  // namespace

int ApplyV2SettingsOption(Cell* dataFile, const char* option) {
    return ApplyOldSettingsOption(dataFile, option, kVersion2SettingsForm);
}

Cell* ParseV2ObjectLine(Cell* dataFile, const char* line, Cell* insertion, int minorVersion, ObjectLineRun* run) {
    return ParseDigitLine(V2Objects{minorVersion}, dataFile, line, insertion, kScale, kSizeSub, run);
}

uint32_t ReadLegacyV2File(EditingWindow* /*window*/, Cell* dataFile, BufferedFile* file,
                          const char* /*fileName*/, uint32_t requested) {
    if (!IsOldFileAsked(dataFile, file, requested, kFileTypeLegacy2, kSignature)) return 0;
    // The digit after the title is the minor version; only its low bits count.
    int minor = 0;
    if (file->count - file->position > int(kSignatureLength))
        minor = file->buffer[file->position + kSignatureLength] & 7;

    for (const char* option : kDefaultOptions) ApplySettingsOption(dataFile, option);
    for (const char* option : kDefaultV2Options) ApplyV2SettingsOption(dataFile, option);
    DigitLineState s;
    StartDigitLines(&s, dataFile, file);
    while (ReadFileLine(file) > 0) {
        const char* line = file->line;
        if (line[0] == '-') ApplyV2SettingsOption(dataFile, line);
        else if (IsDigitLine(line)) s.insertion = ParseV2ObjectLine(dataFile, line, s.insertion, minor, &s.run);
    }
    if (DigitLinesCutShort(&s, file)) return 0;
    EndOpenComponents(&s, dataFile, kSizeSub);

    FillZeroWidthRectangles(dataFile, kSizeSub);
    return KindAndCode(kEditorPcb, kFileTypeLegacy2);
}
