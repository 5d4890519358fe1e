// The version 4 reader: option lines, digit lines and PIX98a image blocks.
// Lengths in the file are in the file's own unit, turned into the
// document's by the scale that a "-gb" line sets; angles are degrees.
#include "format/version4.h"

#include <cstring>
#include <iterator>
#include <string>

#include "core/datafile.h"
#include "core/items.h"
#include "core/pixelbuffer.h"
#include "core/sound.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "format/legacyparts.h"
#include "format/nativefile.h"
#include "format/options.h"
#include "format/recordparts.h"
#include "format/values.h"
#include "graphic/view.h"

namespace {

using uchar = unsigned char;

constexpr uint8_t kWidthSub = 5;                              // widths, sizes, heights
constexpr uint8_t kPointSub = 6;                              // coordinates
constexpr uint8_t kHoleSub = 4;
constexpr uint8_t kDegreesSub = (1 << 4) | 3;                 // degree class, 3 decimals

const char kSignature[] = "Tavrel Version 4.";
const char kImagesFollow[] = "Pixel image follows EOF";
const char* const kDefaultOptions[] = {
    "-gu1.00000\",25400\xB5m,25.4mm,2.54cm,.0254m",
    "-gd.1,FFFFFF,909090,FFFFFF,FFFF00",
    "-gs25",
};
const char kMetreUnits[] = "-gu1.00000m,1000.0mm,39.37007874\"";

// True for an option line that replaces the Units record ("-gu"), and so
// changes how the items before it are written.
bool IsUnitsOption(const char* line) {
    const char* p = line + 1;
    return NextOptionLetter(p) == 'G' && NextOptionLetter(p) == 'U';
}

// True when the DataFile holds an item: header records stand before the
// items, and an open component is an item.
bool HasItems(Cell* dataFile, const DigitLineState& s) {
    Cell* last = PrevMember(dataFile);
    return s.insertion != dataFile || (last != dataFile && last->tag != kTagHeaderRecord);
}

// A layer reference; one the reader cannot use (an empty or negative one)
// is layer 0.
uint16_t ReadLayer(Cell* head, const char*& p) {
    int layer = ParseLayerRef(head, p);
    return layer < 0 ? 0 : uint16_t(layer);
}

double Degrees(const char*& p) { return ReadReal(p) / 360.0; }

// The readers of a version 4 (or native digit-line) file's object lines
// (ParseDigitLine).
struct V4Objects {
    double scale;   // file number to document length

    Cell* Line(Cell* head, const char* p, Cell* insertion, ObjectLineRun* run) const {
        uint16_t layer = ReadLayer(head, p);
        double width = ReadReal(p) * scale;
        double x1 = ReadReal(p) * scale;
        double y1 = ReadReal(p) * scale;
        if (uchar(*p) <= ' ') {   // a vertex of the Fill before it
            AddOldVertex(insertion, layer, x1, y1, kPointSub, true, run);
            return insertion;
        }
        double x2 = ReadReal(p) * scale;
        double y2 = ReadReal(p) * scale;
        const OldValue values[] = {{kLineWidth, kWidthSub, width}, {kLineX1, kPointSub, x1}, {kLineY1, kPointSub, y1},
                                   {kLineX2, kPointSub, x2},       {kLineY2, kPointSub, y2}};
        const char* signal = width > 0.0 ? p : nullptr;
        return LinkOldItem(head, MakeItemTagWord(kItemLine, 0, layer), values, std::size(values), signal, insertion);
    }

    Cell* Arc(Cell* head, const char* p, Cell* insertion) const {
        uint16_t layer = ReadLayer(head, p);
        ItemBuilder b = StartItem(MakeItemTagWord(kItemArc, 0, layer));
        AddValue(b, kArcWidth, kWidthSub, ReadReal(p) * scale);
        AddValue(b, kArcCenterX, kPointSub, ReadReal(p) * scale);
        AddValue(b, kArcCenterY, kPointSub, ReadReal(p) * scale);
        AddValue(b, kArcRadius, kWidthSub, ReadReal(p) * scale);
        AddAngleAsWritten(b, kArcStart, kDegreesSub, Degrees(p));
        AddAngleAsWritten(b, kArcSweep, kDegreesSub, Degrees(p));
        AddValue(b, kArcEccentricity, kWidthSub, EccentricityAsWritten(ReadReal(p)));
        AddAngleAsWritten(b, kArcRotation, kDegreesSub, Degrees(p));
        AddOldSignal(b, ReadOldSignal(head, p));
        LinkItem(b, insertion);
        return insertion;
    }

    Cell* Pad(Cell* head, const char* p, Cell* insertion) const {
        uint16_t layer = ReadLayer(head, p);
        uint8_t type = uint8_t(ReadInt(p));
        ItemBuilder b = StartItem(MakeItemTagWord(kItemPad, type, layer));
        AddValue(b, kPadCenterX, kPointSub, ReadReal(p) * scale);
        AddValue(b, kPadCenterY, kPointSub, ReadReal(p) * scale);
        AddValue(b, kPadSizeX, kHoleSub, ReadReal(p) * scale);
        AddValue(b, kPadSizeY, kHoleSub, ReadReal(p) * scale);
        AddValue(b, kPadHole, kHoleSub, ReadReal(p) * scale);
        AddValue(b, kPadRotation, kDegreesSub, Degrees(p));
        AddOldPin(b, head, p);
        AddOldSignal(b, ReadOldSignal(head, p));
        LinkItem(b, insertion);
        return insertion;
    }

    Cell* Text(Cell* head, const char* p, Cell* insertion) const {
        uint16_t layer = ReadLayer(head, p);
        double height = ReadReal(p) * scale;
        ItemBuilder b = StartItem(MakeItemTagWord(kItemText, 0, layer));
        AddValue(b, kTextHeight, kWidthSub, height);
        AddValue(b, kTextX, kPointSub, ReadReal(p) * scale);
        AddValue(b, kTextY, kPointSub, ReadReal(p) * scale);
        AddValue(b, kTextLength, kPointSub, ReadReal(p) * scale);
        double rotation = Degrees(p);
        int32_t anchor = ReadInt(p);
        int32_t style = ReadInt(p);
        // Format before Rotation, as the native reader builds a Text: its
        // fields are written in cell order and must not swap on reopening.
        AddWords(b, kTextFormat, 0, WordOfInt(uint32_t(anchor)),
                 WordOfInt(int64_t(uint16_t(style)) << kTextStyleShift));
        AddValue(b, kTextRotation, kDegreesSub, rotation);
        // A text without height or characters draws nothing and is not kept.
        if (height == 0.0 || !HasOldText(p)) {
            DropItem(b);
            return insertion;
        }
        AddOldText(b, p);
        LinkItem(b, insertion);
        return insertion;
    }

    // The image comes from a file of its own.
    Cell* PixelArray(Cell* head, const char* p, Cell* insertion) const {
        uint16_t layer = ReadLayer(head, p);
        ReadInt(p);
        double x = ReadReal(p) * scale;
        double y = ReadReal(p) * scale;
        double perUnit = ReadReal(p);
        int32_t tail = ReadInt(p);
        // No pixels per unit would make the pixel size infinite: such an image
        // gets the size an image without resolution has.
        double resolution = perUnit != 0.0 ? scale / perUnit : 0.01;
        ItemBuilder b = StartItem(MakeItemTagWord(kItemPixelArray, 0, layer));
        AddValue(b, kPixX, kPointSub, x);
        AddValue(b, kPixY, kPointSub, y);
        AddValue(b, kPixTransform, 0, 0.0);
        AddValue(b, kPixResolution, kPointSub, resolution);
        if (b.whole) b.last->value = uint16_t(tail);
        if (b.whole && *p && !StoreCellText(b.last, p)) b.whole = false;
        LinkItem(b, insertion);
        return insertion;
    }

    Cell* Component(Cell* head, const char* p, Cell* insertion) const {
        uint16_t flags = uint16_t(ReadInt(p));
        double rotation = TurnsInCircle(Degrees(p));
        double x1 = ReadReal(p) * scale, y1 = ReadReal(p) * scale;
        double x2 = ReadReal(p) * scale, y2 = ReadReal(p) * scale;
        const OldValue header[] = {{kCompX1, kPointSub, x1}, {kCompY1, kPointSub, y1}, {kCompX2, kPointSub, x2},
                                   {kCompY2, kPointSub, y2}, {kCompRotation, kDegreesSub, rotation}};
        return OpenOldComponent(head, insertion, flags, header, std::size(header), p, true);
    }
};


}  // namespace

Cell* ParseObjectLine(Cell* dataFile, const char* line, Cell* insertion, double scale, ObjectLineRun* run) {
    return ParseDigitLine(V4Objects{scale}, dataFile, line, insertion, scale, kPointSub, run);
}

namespace {

constexpr int kPix98aHeaderSize = 1408;
constexpr int kPix98aNameOffset = 64;
constexpr int kPix98aNameSize = 64;
constexpr int kPix98aPaletteOffset = 384;

int32_t Int32At(const uchar* bytes, int offset) {
    return int32_t(uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
                   uint32_t(bytes[offset + 3]) << 24);
}

// Takes the next `count` bytes of the file into `destination` (null: drops
// them). False when the file ends first.
bool TakeBytes(BufferedFile* file, uchar* destination, int64_t count) {
    uchar scratch[4096];
    while (count > 0) {
        int chunk = int(count < int64_t(sizeof scratch) ? count : int64_t(sizeof scratch));
        uchar* to = destination ? destination : scratch;
        if (ReadFileBytes(file, to, chunk) != chunk) return false;
        if (destination) destination += chunk;
        count -= chunk;
    }
    return true;
}

bool ReadHeader(BufferedFile* file, uchar* header) {
    return ReadFileBytes(file, header, kPix98aHeaderSize) == kPix98aHeaderSize &&
           std::memcmp(header, "PIX98a", 6) == 0;
}

// One block after its header: false when its sizes cannot be those of an
// image that the rest of the file holds, or memory runs out; nothing is
// then added.
bool ReadBlock(Cell* head, BufferedFile* file, const uchar* header, int* unnamed) {
    int32_t rowLength = Int32At(header, 8);
    int32_t width = Int32At(header, 12);
    int32_t height = Int32At(header, 16);
    int32_t perUnit = Int32At(header, 20);
    bool palette = Int32At(header, 24) == 8;
    int bytesPerPixel = palette ? 1 : 3;
    // Rows shorter than the image are no image the system can place.
    if (width < 1 || height < 1 || width > kPixelSizeLimit || height > kPixelSizeLimit || rowLength < width)
        return false;
    int64_t rowBytes = int64_t(rowLength) * bytesPerPixel;
    if (rowBytes * height > FileBytesLeft(file)) return false;

    PixelBuffer* image = NewPixelBuffer(width, height, palette ? 1 : 4, 8);
    if (!image) return false;
    double resolution = perUnit;
    if (resolution >= 65536.0) resolution /= 65536.0;
    image->resolution = resolution != 0.0 ? 1.0 / resolution : 0.01;
    image->x = Int32At(header, 32) / 65536.0;
    image->y = Int32At(header, 36) / 65536.0;
    for (int i = 0; i < 256; i++) image->palette[i] = uint32_t(Int32At(header, kPix98aPaletteOffset + 4 * i)) & 0xFFFFFF;

    std::string row(size_t(width) * size_t(bytesPerPixel), '\0');
    const auto* bytes = reinterpret_cast<const uchar*>(row.data());
    for (int r = 0; r < height; r++) {
        if (!TakeBytes(file, reinterpret_cast<uchar*>(row.data()), int64_t(row.size())) ||
            !TakeBytes(file, nullptr, rowBytes - int64_t(row.size()))) {
            FreePixelBuffer(image);
            return false;
        }
        uint8_t* to = image->rowTable[r];
        if (palette) {
            std::memcpy(to, bytes, size_t(width));
            continue;
        }
        for (int c = 0; c < width; c++) {   // blue, green, red, and a fourth byte 0
            to[4 * c] = bytes[3 * c];
            to[4 * c + 1] = bytes[3 * c + 1];
            to[4 * c + 2] = bytes[3 * c + 2];
        }
    }

    std::string name(reinterpret_cast<const char*>(header) + kPix98aNameOffset, kPix98aNameSize);
    name.resize(std::strlen(name.c_str()));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty()) name = "Pixel Array #" + std::to_string(++*unnamed);
    return LinkImageItem(head, image, kPointSub, name.c_str());
}

}  // namespace

int ReadPix98a(Cell* dataFile, BufferedFile* file) {
    uchar header[kPix98aHeaderSize];
    int unnamed = 0;
    if (!dataFile || !file || !ReadHeader(file, header) || !ReadBlock(dataFile, file, header, &unnamed)) {
        PlayBeop();
        return 0;
    }
    while (PeekFileByte(file) == 'P' && ReadHeader(file, header) && ReadBlock(dataFile, file, header, &unnamed)) {
    }
    return 1;
}

uint32_t ReadLegacyV4File(EditingWindow* /*window*/, Cell* dataFile, BufferedFile* file,
                          const char* /*fileName*/, uint32_t requested) {
    if (!IsOldFileAsked(dataFile, file, requested, kFileTypeLegacy4, kSignature)) return 0;

    for (const char* option : kDefaultOptions) ApplySettingsOption(dataFile, option);
    double scale = 1.0;
    DigitLineState s;
    StartDigitLines(&s, dataFile, file);
    bool unitsAfterItems = false;
    while (ReadFileLine(file) > 0) {
        const char* line = file->line;
        if (std::strncmp(line, kImagesFollow, sizeof kImagesFollow - 1) == 0) {
            if (PeekFileByte(file) == 0x1A) {
                ReadFileByte(file);
                ReadPix98a(dataFile, file);
                ForgetDigitLineRun(&s);   // the images went in front of the components
            }
        } else if (std::strncmp(line, "-gb", 3) == 0) {   // the file's unit: metres by default
            const char* p = line + 3;
            scale = ReadReal(p);
            unitsAfterItems = unitsAfterItems || HasItems(dataFile, s);
            ApplySettingsOption(dataFile, kMetreUnits);
        } else if (line[0] == '-') {
            if (IsUnitsOption(line)) unitsAfterItems = unitsAfterItems || HasItems(dataFile, s);
            ApplySettingsOption(dataFile, line);
        } else if (IsDigitLine(line)) {
            s.insertion = ParseObjectLine(dataFile, line, s.insertion, scale, &s.run);
        }
    }
    if (DigitLinesCutShort(&s, file)) return 0;
    EndOpenComponents(&s, dataFile, kPointSub);

    // Grid values are kept in the unit they were typed in, which the scale
    // has changed. A product beyond a double is what a save of it reads
    // back as, and a ratio the scale makes negative or carries beyond a
    // float becomes its quotient, as one typed so does.
    if (scale != 1.0)
        if (Cell* grids = FindHeaderRecord(dataFile, kHeaderKeyGridsnaps))
            for (Cell* c = grids->link; c; c = c->link) {
                if (c->tag == 8) StoreGridRatio(c, AsReadBack(RatioNumerator(c) * scale), RatioDenominator(c));
                else if (c->tag == 4) c->a.d = AsReadBack(c->a.d * scale);
            }

    int kind = IsSchematicDocument(dataFile) ? kEditorSchematic : kEditorPcb;
    // Items read before a unit option were kept or dropped by how the units
    // then wrote them (a Line whose ends were written as one point is
    // dropped); the file's last units may write them otherwise. Such a file
    // is made again from its save, as reopening the save makes it.
    if (unitsAfterItems) ReadOwnSaveAgain(dataFile, kind);
    return KindAndCode(kind, kFileTypeLegacy4);
}
