// The version 3 reader: option lines, digit lines and the PIX96b image
// blocks that may end the file. Numbers are mils or thousandths of an inch
// as the "Import V3 Units" setting says; arc angles are 1/256 of a turn,
// kept as ratios so that they stay exact.
#include "format/version3.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

#include "core/datafile.h"
#include "core/items.h"
#include "core/pixelbuffer.h"
#include "core/settings.h"
#include "core/sound.h"
#include "core/textscan.h"
#include "format/legacyparts.h"
#include "format/options.h"
#include "format/recordparts.h"
#include "format/values.h"
#include "format/version4.h"
#include "graphic/view.h"

namespace {

using uchar = unsigned char;

constexpr uint8_t kTurnsSub = 4;                  // component rotation, eccentricity
constexpr uint8_t kDegreesSub = (1 << 4) | 3;     // text rotation
constexpr uint8_t kDefaultFont = 15;

const char kSignature[] = "Tavrel Version 3.";
const char kImagesFollow[] = "Pixel image follows EOF";
const char kMilUnits[] = "-gu1mil,1/1000\"";
const char kInchUnits[] = "-gu1.000\",25.4mm";
const char* const kDefaultOptions[] = {"-gm3,6,3,0", "-gd.1,FFFFFF,909090,FFFFFF,FFFF00"};

// An angle of 1/256 turns as a ratio; the quarters as small fractions. A
// number beyond a float's range is whole turns (a double that large is a
// multiple of 256) or none, and is 0: as a float it would be infinite, and
// written so it would read back as no angle. The numerator is kept as a
// save writes it, with the digits the reopened file gives.
void AddAngle(ItemBuilder& b, uint8_t tag, double value) {
    if (!(std::fabs(value) <= std::numeric_limits<float>::max())) value = 0.0;
    float numerator = float(value), denominator = 256.0f;
    if (value == 64.0) numerator = 1.0f, denominator = 4.0f;
    else if (value == 128.0) numerator = 1.0f, denominator = 2.0f;
    else if (value == 192.0) numerator = 3.0f, denominator = 4.0f;
    AddAngleAsWritten(b, tag, ValueSubType(kRatioPrecision, 0), WordOfFloat(numerator), WordOfFloat(denominator));
}

// The readers of a version 3 file's object lines (ParseDigitLine).
struct V3Objects {
    const V3ImportUnit& u;   // the file's units

    // Type 5 lines: nothing the system reads.
    Cell* PixelArray(Cell*, const char*, Cell* insertion) const { return insertion; }

    Cell* Line(Cell* head, const char* p, Cell* insertion, ObjectLineRun* run) const {
        uint16_t layer = uint16_t(ResolveV3Layer(head, p));
        double width = ReadReal(p) * u.scale;
        double x1 = ReadReal(p) * u.scale;
        double y1 = ReadReal(p) * u.scale;
        if (uchar(*p) <= ' ') {   // a vertex of the Fill before it
            AddOldVertex(insertion, layer, x1, y1, u.pointSub, false, run);
            return insertion;
        }
        double x2 = ReadReal(p) * u.scale;
        double y2 = ReadReal(p) * u.scale;
        const OldValue values[] = {{kLineWidth, u.sizeSub, width}, {kLineX1, u.pointSub, x1}, {kLineY1, u.pointSub, y1},
                                   {kLineX2, u.pointSub, x2},      {kLineY2, u.pointSub, y2}};
        return LinkOldItem(head, MakeItemTagWord(kItemLine, 0, layer), values, std::size(values), p, insertion);
    }

    Cell* Arc(Cell* head, const char* p, Cell* insertion) const {
        uint16_t layer = uint16_t(ResolveV3Layer(head, p));
        double width = ReadReal(p) * u.scale;
        double x = ReadReal(p) * u.scale;
        double y = ReadReal(p) * u.scale;
        double radius = ReadReal(p) * u.scale;
        double start = ReadReal(p);
        double sweep = ReadReal(p);
        double eccentricity = EccentricityAsWritten(ReadReal(p) / 256.0);
        double rotation = ReadReal(p);
        if (sweep < 0.0) {   // kept counter-clockwise from the other end
            start += sweep;
            if (start < 0.0) start += 256.0;
            sweep = -sweep;
        }
        ItemBuilder b = StartItem(MakeItemTagWord(kItemArc, 0, layer));
        AddValue(b, kArcWidth, u.sizeSub, width);
        AddValue(b, kArcCenterX, u.pointSub, x);
        AddValue(b, kArcCenterY, u.pointSub, y);
        AddValue(b, kArcRadius, u.sizeSub, radius);
        AddAngle(b, kArcStart, start);
        AddAngle(b, kArcSweep, sweep);
        AddValue(b, kArcEccentricity, kTurnsSub, eccentricity);
        AddAngle(b, kArcRotation, rotation);
        AddOldSignal(b, ReadOldSignal(head, p));
        LinkItem(b, insertion);
        return insertion;
    }

    Cell* Pad(Cell* head, const char* p, Cell* insertion) const {
        int layer = ResolveV3Layer(head, p);
        int type = ReadInt(p);
        // Through-hole pads lie on layer 0 with their layer in the type.
        uint8_t subType = uint8_t(layer != 0 ? (type | kPadSurface) & kPadTypeMask : type & kPadTypeMask);
        if (layer == 0) layer = (type >> 4) & 0xFF;
        ItemBuilder b = StartItem(MakeItemTagWord(kItemPad, subType, uint16_t(layer)));
        AddValue(b, kPadCenterX, u.pointSub, ReadReal(p) * u.scale);
        AddValue(b, kPadCenterY, u.pointSub, ReadReal(p) * u.scale);
        AddValue(b, kPadSizeX, u.sizeSub, ReadReal(p) * u.scale);
        AddValue(b, kPadSizeY, u.sizeSub, ReadReal(p) * u.scale);
        AddValue(b, kPadHole, u.sizeSub, ReadReal(p) * u.scale);
        AddValue(b, kPadRotation, 0, 0.0);
        AddOldPin(b, head, p);
        AddOldSignal(b, ReadOldSignal(head, p));
        LinkItem(b, insertion);
        return insertion;
    }

    Cell* Text(Cell* head, const char* p, Cell* insertion) const {
        uint16_t layer = uint16_t(ResolveV3Layer(head, p));
        ItemBuilder b = StartItem(MakeItemTagWord(kItemText, 0, layer));
        AddValue(b, kTextHeight, u.sizeSub, std::fabs(ReadReal(p) * u.scale));
        AddValue(b, kTextX, u.pointSub, ReadReal(p) * u.scale);
        AddValue(b, kTextY, u.pointSub, ReadReal(p) * u.scale);
        AddValue(b, kTextLength, u.pointSub, ReadReal(p) * u.scale);
        double rotation = ReadReal(p) / 65536.0;
        // Format before Rotation, as the native reader builds a Text: its
        // fields are written in cell order and must not swap on reopening.
        AddWords(b, kTextFormat, 0, WordOfInt(0), WordOfInt(kDefaultFont));
        AddAngleAsWritten(b, kTextRotation, kDegreesSub, rotation);
        AddOldText(b, p);
        LinkItem(b, insertion);
        return insertion;
    }

    Cell* Component(Cell* head, const char* p, Cell* insertion) const {
        ReadInt(p);
        double rotation = TurnsInCircle(ReadReal(p) / 256.0);
        double x1 = ReadReal(p) * u.scale, y1 = ReadReal(p) * u.scale;
        double x2 = ReadReal(p) * u.scale, y2 = ReadReal(p) * u.scale;
        const OldValue header[] = {{kCompRotation, kTurnsSub, rotation}, {kCompX1, u.pointSub, x1},
                                   {kCompY1, u.pointSub, y1}, {kCompX2, u.pointSub, x2}, {kCompY2, u.pointSub, y2}};
        return OpenOldComponent(head, insertion, 0, header, std::size(header), p, true);
    }
};


OldOptionForm OptionForm(const V3ImportUnit& u) {
    // Grid values are written in inches, whatever the import unit.
    return OldOptionForm{u.scale, u.sizeSub, u.pointSub, u.scale * 1000.0, false};
}

// ---- PIX96b blocks

constexpr int kPix96bHeaderSize = 384;

int Int16At(const uchar* bytes, int offset) { return bytes[offset] | bytes[offset + 1] << 8; }

bool ReadHeader(BufferedFile* file, uchar* header) {
    return ReadFileBytes(file, header, kPix96bHeaderSize) == kPix96bHeaderSize &&
           std::memcmp(header, "PIX96b", 6) == 0;
}

// One block after its header: false, with nothing added, when its sizes
// are not those of an image the rest of the file holds.
bool ReadBlock(Cell* head, BufferedFile* file, const uchar* header, int number, const V3ImportUnit& u) {
    int rowLength = Int16At(header, 6);
    int width = Int16At(header, 8);
    int height = Int16At(header, 10);
    int perUnit = Int16At(header, 12);
    int x = int16_t(Int16At(header, 16));
    int y = int16_t(Int16At(header, 18));
    if (width < 1 || height < 1 || width > kPixelSizeLimit || height > kPixelSizeLimit || rowLength < width)
        return false;
    if (int64_t(rowLength) * height > FileBytesLeft(file)) return false;
    PixelBuffer* image = NewPixelBuffer(width, height, 1, 8);
    if (!image) return false;
    double pixelSize = perUnit != 0 ? 1.0 / perUnit : 0.01;
    image->resolution = pixelSize;
    image->x = x * pixelSize;
    image->y = (y - (height - 1)) * pixelSize;
    for (uint32_t i = 0; i < 256; i++) image->palette[i] = i * 0x010101u;
    std::string row(size_t(rowLength), '\0');
    for (int r = 0; r < height; r++) {
        if (ReadFileBytes(file, row.data(), rowLength) != rowLength) {
            FreePixelBuffer(image);
            return false;
        }
        std::memcpy(image->rowTable[r], row.data(), size_t(width));
    }
    std::string name = "Pixel Array #" + std::to_string(number);
    return LinkImageItem(head, image, u.pointSub, name.c_str());
}

}  // namespace

V3ImportUnit ChooseV3ImportUnit() {
    char value[16] = {};
    GetSetting(kImportV3UnitsKey, value, sizeof value);
    bool mils = true;
    for (int i = 0; i < 3; i++) mils = mils && (value[i] | 0x20) == "mil"[i];
    return mils ? V3ImportUnit{1.0, 0, 0} : V3ImportUnit{0.001, 6, 3};
}

int ResolveV3Layer(Cell* dataFile, const char*& cursor) {
    while (*cursor == ' ') cursor++;
    bool number = (*cursor >= '0' && *cursor <= '9') || (*cursor == '-' && cursor[1] >= '0' && cursor[1] <= '9');
    if (number) {
        int layer = ReadInt(cursor);
        return layer >= 15 ? int(kRatnestLayer) : layer < 0 ? 0 : layer;
    }
    int layer = ParseLayerRef(dataFile, cursor);
    return layer < 0 ? 0 : layer;
}

int ApplyV3SettingsOption(Cell* dataFile, const char* option, const V3ImportUnit& unit) {
    return ApplyOldSettingsOption(dataFile, option, OptionForm(unit));
}

Cell* ParseV3ObjectLine(Cell* dataFile, const char* line, Cell* insertion, const V3ImportUnit& unit,
                        ObjectLineRun* run) {
    return ParseDigitLine(V3Objects{unit}, dataFile, line, insertion, unit.scale, unit.pointSub, run);
}

int ReadPix96b(Cell* dataFile, BufferedFile* file, const V3ImportUnit& unit) {
    uchar header[kPix96bHeaderSize];
    if (!dataFile || !file || !ReadHeader(file, header) || !ReadBlock(dataFile, file, header, 1, unit)) {
        PlayBeop();
        return 0;
    }
    for (int number = 2; PeekFileByte(file) == 'P' && ReadHeader(file, header) &&
                         ReadBlock(dataFile, file, header, number, unit);
         number++) {
    }
    return 1;
}

uint32_t ReadLegacyV3File(EditingWindow* /*window*/, Cell* dataFile, BufferedFile* file,
                          const char* /*fileName*/, uint32_t requested) {
    if (!IsOldFileAsked(dataFile, file, requested, kFileTypeLegacy3, kSignature)) return 0;

    V3ImportUnit unit = ChooseV3ImportUnit();
    ApplySettingsOption(dataFile, unit.scale == 1.0 ? kMilUnits : kInchUnits);
    for (const char* option : kDefaultOptions) ApplySettingsOption(dataFile, option);
    DigitLineState s;
    StartDigitLines(&s, dataFile, file);
    while (ReadFileLine(file) > 0) {
        const char* line = file->line;
        if (std::strncmp(line, kImagesFollow, sizeof kImagesFollow - 1) == 0) {
            if (PeekFileByte(file) != 0x1A) continue;
            ReadFileByte(file);
            ReadPix96b(dataFile, file, unit);   // the images end the file
            break;
        }
        if (line[0] == '-') ApplyV3SettingsOption(dataFile, line, unit);
        else if (IsDigitLine(line)) s.insertion = ParseV3ObjectLine(dataFile, line, s.insertion, unit, &s.run);
    }
    if (DigitLinesCutShort(&s, file)) return 0;
    EndOpenComponents(&s, dataFile, unit.pointSub);

    FillZeroWidthRectangles(dataFile, 6);
    int kind = IsSchematicDocument(dataFile) ? kEditorSchematic : kEditorPcb;
    return KindAndCode(kind, kFileTypeLegacy3);
}
