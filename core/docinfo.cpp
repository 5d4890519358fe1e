// The element counts and memory estimate of a document, the names of the
// file formats, and the text modes by file extension. The names and modes
// are rows of small tables; the counting is one walk over the document's
// list that enters Components without recursion.
#include "core/docinfo.h"

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "core/pixelbuffer.h"
#include "core/textbuild.h"
#include "core/textmatch.h"

namespace {

// ---- Counting

constexpr int kHeaderSubCellLimit = 256;   // sub-cells of one HeaderRecord counted in the estimate

// The Component being walked: whether its items count, and its surface-mount
// pads less its through-hole pads.
struct ComponentWalk {
    bool marked;
    int balance;
};

// Cells on the chain from `first`, at most `limit` (a negative limit: all).
uint64_t ChainLength(const Cell* first, int limit) {
    uint64_t n = 0;
    for (const Cell* c = first; c && (limit < 0 || n < uint64_t(limit)); c = c->link) n++;
    return n;
}

// A Component without a name, with an empty one or one beginning with "$" is
// a logo or drawing aid whose items are not counted as parts.
bool IsMarkedComponent(Cell* component) {
    ComponentCells cells;
    if (!IndexComponentCells(&cells, component) || !cells.name) return true;
    char first = CellChars(cells.name)[0];
    return first == 0 || first == '$';
}

// Bytes the images of a PixelArray take: the header, the row table and the
// pixels of every current and alternate image.
uint64_t ImageBytes(const Cell* pixelArray) {
    uint64_t bytes = 0;
    for (const Cell* slot = pixelArray->link; slot; slot = slot->link) {
        if (slot->tag != kSlotCurrentImage && slot->tag != kSlotAlternateImage) continue;
        const PixelBuffer* image = static_cast<const PixelBuffer*>(slot->b.ptr);
        if (!image) continue;
        uint64_t rows = image->rows > 0 ? uint64_t(image->rows) : 0;
        uint64_t columns = image->columns > 0 ? uint64_t(image->columns) : 0;
        bytes += sizeof(PixelBuffer) + rows * sizeof(uint8_t*) +
                 uint64_t(PixelBytes(image->channels, image->bits)) * columns * rows;
    }
    return bytes;
}

// Counts a TextLine's words (runs of characters above the blank, also across
// its text cells) and answers its text cells.
uint64_t CountLineWords(const Cell* line, uint32_t* words) {
    uint64_t cells = 0;
    bool inWord = false;
    for (const Cell* cell = line->link; cell && cell->tag == 0; cell = cell->link) {
        cells++;
        const char* chars = CellChars(cell);
        for (int i = 0; i < kCellTextSize && chars[i]; i++) {
            bool above = static_cast<unsigned char>(chars[i]) > ' ';
            if (above && !inWord) (*words)++;
            inWord = above;
        }
    }
    return cells;
}

void CountPad(Cell* pad, ElementCounts* counts, ComponentWalk* component) {
    if ((pad->subType & kPadTypeMask) == kPadVia) {
        counts->vias++;
        return;
    }
    bool surface = pad->subType & kPadSurface;
    if (surface) counts->surfaceMountPads++;
    else counts->throughHolePads++;
    if (FindSubCell(pad, kPadSignal)) counts->connectedPads++;
    if (component) component->balance += surface ? 1 : -1;
}

}  // namespace

uint64_t CountElements(Cell* dataFile, ElementCounts* counts) {
    ElementCounts c{};
    uint64_t cells = 0;
    uint64_t imageBytes = 0;
    // The Components the walk is inside, innermost last. A Component inside a
    // marked one is marked too.
    std::vector<ComponentWalk> open;
    for (Cell* m = dataFile ? NextMember(dataFile) : nullptr; m && m != dataFile;) {
        ComponentWalk* inside = open.empty() ? nullptr : &open.back();
        bool counted = !inside || !inside->marked;
        switch (ItemKind(m)) {
        case kItemListHead:   // the end of a Component's inner list: back to the Component
            cells++;
            if (inside) {
                if (inside->balance > 0) c.surfaceMountComponents++;
                else if (inside->balance < 0) c.throughHoleComponents++;
                open.pop_back();
                m = NextMember(m->link);
                continue;
            }
            break;
        case kItemComponent:  // its own items follow in its inner list
            cells++;
            if (m->link) {
                open.push_back({!counted || IsMarkedComponent(m), 0});
                m = NextMember(m->link);
                continue;
            }
            break;
        case kItemHeaderRecord:
            if (CellKey(m) == kHeaderKeyDefaultComponent) {
                cells += 2;   // its link heads a ring of text lines, not a chain
                break;
            }
            if (CellKey(m) == kHeaderKeyLayer) c.layerRecords++;
            cells += 1 + ChainLength(m->link, kHeaderSubCellLimit);
            break;
        case kTagTextLine:
            c.textLines++;
            cells += 1 + CountLineWords(m, &c.words);
            break;
        case kItemLine:
            if (counted) c.lines++;
            cells += 1 + ChainLength(m->link, -1);
            break;
        case kItemArc:
        case kItemSpiral:
            if (counted) c.arcs++;
            cells += 1 + ChainLength(m->link, -1);
            break;
        case kItemPad:
            if (counted) CountPad(m, &c, inside);
            cells += 1 + ChainLength(m->link, -1);
            break;
        case kItemText:
            if (counted) c.texts++;
            cells += 1 + ChainLength(m->link, -1);
            break;
        case kItemPixelArray:  // counted inside marked Components too
            c.pixelArrays++;
            imageBytes += ImageBytes(m);
            cells += 1 + ChainLength(m->link, -1);
            break;
        default:               // any other member takes its memory and counts as nothing
            cells += 1 + ChainLength(m->link, -1);
            break;
        }
        m = NextMember(m);
    }
    c.memoryBytes = cells * sizeof(Cell) + imageBytes;
    if (counts) *counts = c;
    return c.memoryBytes;
}

// ---- Format names

namespace {

struct FileKindRow {
    uint8_t firstKind, lastKind;   // the editor kinds the row serves
    uint16_t code;                 // FileTypeCode; 0 for every code not named above it
    const char* name;
};

constexpr uint16_t kAnyCode = 0;

const FileKindRow kFileKindNames[] = {
    {kEditorText, kEditorText, FileTypeCodeOf('A', 'T'), "ASCII Text"},
    {kEditorText, kEditorText, FileTypeCodeOf('C', 'S'), "Excel CSV columnar data"},
    {kEditorText, kEditorText, FileTypeCodeOf('D', 'B'), "DBASE columnar data"},
    {kEditorText, kEditorText, FileTypeCodeOf('H', 'X'), "[Hexdump]"},
    {kEditorText, kEditorText, kAnyCode, "Unknown Text Data"},
    {kEditorPcb, kEditorDrawing, FileTypeCodeOf('C', '2'), "TAVREL V2 Data File"},
    {kEditorPcb, kEditorPcb, FileTypeCodeOf('C', '3'), "TAVREL V3 PCB"},
    {kEditorSchematic, kEditorSchematic, FileTypeCodeOf('C', '3'), "TAVREL V3 Schematic"},
    {kEditorDrawing, kEditorDrawing, FileTypeCodeOf('C', '3'), "TAVREL V3 Drawing"},
    {kEditorPcb, kEditorPcb, FileTypeCodeOf('C', '4'), "TAVREL V4 PCB"},
    {kEditorSchematic, kEditorSchematic, FileTypeCodeOf('C', '4'), "TAVREL V4 Schematic"},
    {kEditorDrawing, kEditorDrawing, FileTypeCodeOf('C', '4'), "TAVREL V4 Drawing"},
    {kEditorPcb, kEditorPcb, FileTypeCodeOf('C', '5'), "TAVREL V5 PCB"},
    {kEditorSchematic, kEditorSchematic, FileTypeCodeOf('C', '5'), "TAVREL V5 Schematic"},
    {kEditorDrawing, kEditorDrawing, FileTypeCodeOf('C', '5'), "TAVREL V5 Drawing"},
    {kEditorPcb, kEditorPcb, FileTypeCodeOf('C', '6'), "TAVREL V6 PCB"},
    {kEditorSchematic, kEditorSchematic, FileTypeCodeOf('C', '6'), "TAVREL V6 Schematic"},
    {kEditorDrawing, kEditorDrawing, FileTypeCodeOf('C', '6'), "TAVREL V6 Drawing"},
    {kEditorPcb, kEditorDrawing, FileTypeCodeOf('D', 'X'), "AutoCAD DXF"},
    {kEditorPcb, kEditorDrawing, FileTypeCodeOf('E', 'D'), "Excellon Drill Holes"},
    {kEditorPcb, kEditorDrawing, FileTypeCodeOf('G', 'C'), "GenCad PCB"},
    {kEditorPcb, kEditorDrawing, FileTypeCodeOf('G', 'P'), "Gerber Photo Plot"},
    {kEditorPcb, kEditorDrawing, FileTypeCodeOf('H', 'P'), "HPGL Pen Plot"},
    {kEditorPcb, kEditorDrawing, FileTypeCodeOf('N', 'C'), "CNC Mill/Drill"},
    {kEditorPcb, kEditorDrawing, FileTypeCodeOf('P', 'A'), "Protel AutoTrax"},
    {kEditorPcb, kEditorDrawing, FileTypeCodeOf('P', 'E'), "PES Embroidery"},
    {kEditorPcb, kEditorDrawing, FileTypeCodeOf('S', 'F'), "ESRI Shapes"},
    {kEditorPcb, kEditorDrawing, FileTypeCodeOf('T', 'B'), "Tango PCB"},
    {kEditorPcb, kEditorDrawing, FileTypeCodeOf('T', 'S'), "Tango Schematic"},
    {kEditorPcb, kEditorDrawing, kAnyCode, "Unknown CAD Data File"},
    {kEditorEmbroidery, kEditorEmbroidery, kAnyCode, "Embroidery Stitching File"},
    {kEditorGisMap, kEditorGisMap, kAnyCode, "Quorvanta GIS Data File"},
    {kEditorPixel, kEditorAstro, FileTypeCodeOf('B', 'M'), "BMP Pixel Image"},
    {kEditorPixel, kEditorAstro, FileTypeCodeOf('D', 'C'), "DICOM Medical Image"},
    {kEditorPixel, kEditorAstro, FileTypeCodeOf('D', 'V'), "TeX DVI Image"},
    {kEditorPixel, kEditorAstro, FileTypeCodeOf('F', 'T'), "FITS Pixel Image"},
    {kEditorPixel, kEditorAstro, FileTypeCodeOf('G', 'I'), "GIF Pixel Image"},
    {kEditorPixel, kEditorAstro, FileTypeCodeOf('J', 'P'), "JFIF Pixel Image"},
    {kEditorPixel, kEditorAstro, FileTypeCodeOf('Q', 'V'), "Quorvanta Pixel Array"},
    {kEditorPixel, kEditorAstro, FileTypeCodeOf('P', 'C'), "PCX Pixel Image"},
    {kEditorPixel, kEditorAstro, FileTypeCodeOf('P', 'G'), "PNG Pixel Image"},
    {kEditorPixel, kEditorAstro, FileTypeCodeOf('T', 'F'), "TIFF Pixel Image"},
    {kEditorPixel, kEditorAstro, kAnyCode, "Unknown Pixel Array"},
};

const char kUnknownKindName[] = "Unknown";

}  // namespace

int FileKindName(OutCursor& out, const Cell* dataFile) {
    if (!dataFile) return 0;
    int kind = DataFileKind(dataFile);
    uint16_t code = dataFile->value;
    for (const FileKindRow& row : kFileKindNames) {
        if (kind < row.firstKind || kind > row.lastKind) continue;
        if (row.code == kAnyCode || row.code == code) return AppendText(out, row.name);
    }
    return AppendText(out, kUnknownKindName);
}

// ---- Text modes

namespace {

struct SyntaxRow {
    const char* extension;   // with its dot, compared ignoring case
    int mode;
};

const SyntaxRow kSyntaxModes[] = {
    {".asm", kSyntaxAssembler}, {".a86", kSyntaxAssembler}, {".src", kSyntaxAssembler},
    {".cpp", kSyntaxCLike},     {".js", kSyntaxCLike},      {".java", kSyntaxCLike},
    {".rc", kSyntaxCLike},      {".h", kSyntaxCLike},       {".c", kSyntaxCLike},
    {".vhd", kSyntaxVhdl},
    {".htm", kSyntaxHtml},      {".html", kSyntaxHtml},     {".shtml", kSyntaxHtml},
    {".php", kSyntaxHtml},      {".xml", kSyntaxHtml},
    {".pth", kSyntaxHelpText},
    {".tex", kSyntaxTex},
    {".txt", kSyntaxPlainText},
};

}  // namespace

std::string FileNameTail(const Cell* dataFile) {
    const Cell* record = NextMember(dataFile);
    if (record == dataFile || record->tag != kTagHeaderRecord || CellKey(record) != kHeaderKeyFileName) return "";
    std::string tail;
    for (const Cell* cell = record->link; cell && cell->tag == 0; cell = cell->link) {
        const char* chars = CellChars(cell);
        for (int i = 0; i < kCellTextSize && chars[i]; i++) {
            if (chars[i] == '.') tail.clear();
            tail += chars[i];
        }
    }
    return tail;
}

int TextSyntaxKind(const Cell* dataFile) {
    if (!dataFile) return kSyntaxNone;
    std::string tail = FileNameTail(dataFile);
    for (const SyntaxRow& row : kSyntaxModes) {
        if (WildcardMatch(tail.c_str(), row.extension) == 0) return row.mode;
    }
    return DataFileKind(dataFile) == kEditorText ? kSyntaxNone : kSyntaxOther;
}
