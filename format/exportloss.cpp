// The loss scan and the rules of the foreign formats: C3 and C4 are the
// predecessor's data files, TB Tango, PA PADS, DX DXF, GP G-code and plot
// files; any other code keeps only what every format can hold.
#include "format/exportloss.h"

#include "core/datafile.h"
#include "core/docinfo.h"
#include "core/items.h"
#include "core/pixelbuffer.h"
#include "format/nativefile.h"

namespace {

// Components inside components are followed this deep at most.
constexpr int kComponentDepthLimit = 32;

int CountFillVertices(Cell* item) {
    int count = 0;
    for (Cell* vertex = FirstFillVertex(item); vertex; vertex = NextFillVertex(vertex)) count++;
    return count;
}

int CountTextCells(const Cell* record) {
    int count = 0;
    for (const Cell* cell = record->link; cell; cell = cell->link)
        if (cell->tag == kCodeText) count++;
    return count;
}

// An image that no file of its own holds: changed since it was read, or
// without a usable file name.
bool IsEmbeddedImage(Cell* item) {
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, item);
    auto* image = static_cast<PixelBuffer*>(cells.currentImage->b.ptr);
    if (image && image->state != kBufferStateNew) return true;
    unsigned char first = static_cast<unsigned char>(CellChars(cells.name)[0]);
    return IsZeroCell(cells.name) || first <= ' ' || first > 127;
}

void ScanList(Cell* list, LossScan& scan, bool insideComponent, int depth) {
    for (Cell* item = NextMember(list); item != list; item = NextMember(item)) {
        switch (ItemKind(item)) {
        case kItemLine:          // a Line, or a Fill with its outline
            scan.flags |= kLossLines;
            if (int vertices = CountFillVertices(item); vertices > scan.largestFill) scan.largestFill = vertices;
            break;
        case kItemArc: {         // circles and ellipses
            scan.flags |= kLossArcs;
            double eccentricity = GetCellValue(FindSubCell(item, kArcEccentricity));
            if (eccentricity != 0.0 && eccentricity != 1.0) scan.flags |= kLossEllipses;
            break;
        }
        case kItemSpiral:
            scan.flags |= kLossSpirals;
            break;
        case kItemPad:
            scan.flags |= kLossPads;
            break;
        case kItemText:
            scan.flags |= kLossTexts;
            break;
        case kItemPixelArray:    // pictures, embedded or from their own files
            scan.flags |= kLossPixelArrays;
            if (IsEmbeddedImage(item)) scan.flags |= kLossEmbeddedPixels;
            break;
        case kItemComponent:     // its own list holds its parameters and items
            scan.flags |= kLossComponents;
            if (item->link && depth < kComponentDepthLimit) ScanList(item->link, scan, true, depth + 1);
            break;
        case kItemHeaderRecord:  // in a Component: its header (P0) and labels (P1 ...)
            if (insideComponent) {
                if (item->subType < 32) scan.parameterNumbers |= 1u << item->subType;
                if (int cells = CountTextCells(item); cells > scan.longestParameter) scan.longestParameter = cells;
            }
            break;
        default:                 // other records leave nothing behind
            break;
        }
        uint8_t kind = ItemKind(item);
        if (kind >= kItemLine && kind <= kItemText && kind != kItemDefaultFill && FindSubCell(item, kLineColor))
            scan.flags |= kLossColors;
    }
}

// The rule of one format: the bits it keeps, and its limits (0: none).
struct LossRule {
    uint16_t code;
    uint32_t keeps;          // removed from the scan's bits
    int fillLimit;           // -1: no limit; 0: every Fill is lost; else most vertices
    int parameterFrom;       // the first and last parameter numbers the format lacks;
    int parameterTo;         // 0 and 0: none
    int parameterCells;      // most text cells of a parameter; 0: no limit
    int parameterBytes;      // shown in the warning
};

constexpr uint32_t kKeepsCommon = kLossLines | kLossArcs | kLossEllipses | kLossPads | kLossTexts | kLossComponents;

const LossRule kLossRules[] = {
    {FileTypeCodeOf('C', '3'), kKeepsCommon, 255, 4, 7, 2, 15},
    {FileTypeCodeOf('C', '4'), kKeepsCommon | kLossPixelArrays, 255, 4, 7, 3, 22},
    {FileTypeCodeOf('T', 'B'), kLossLines | kLossArcs | kLossPads | kLossTexts | kLossComponents, -1, 4, 7, 0, 0},
    {FileTypeCodeOf('P', 'A'), kLossLines | kLossArcs | kLossPads | kLossTexts | kLossComponents, 0, 3, 8, 3, 22},
    {FileTypeCodeOf('D', 'X'), kLossLines | kLossArcs | kLossTexts, 4, 0, 0, 0, 0},
    {FileTypeCodeOf('G', 'P'), kLossLines | kLossArcs | kLossPads | kLossTexts, -1, 0, 0, 0, 0},
};
const LossRule kOtherFormats = {0, kKeepsCommon, -1, 0, 0, 0, 0};

}  // namespace

LossScan ScanExportLosses(Cell* head) {
    LossScan scan = {};
    if (head) ScanList(head, scan, false, 0);
    return scan;
}

LossReport ApplyLossRule(const LossScan& scan, uint16_t code) {
    const LossRule* rule = &kOtherFormats;
    for (const LossRule& row : kLossRules)
        if (row.code == code) rule = &row;
    LossReport report = {};
    report.flags = scan.flags & ~rule->keeps;
    if (rule->fillLimit == 0 && scan.largestFill > 0) {
        report.flags |= kLossBigFills;
    } else if (rule->fillLimit > 0 && scan.largestFill > rule->fillLimit) {
        report.flags |= kLossBigFills;
        report.fillLimit = rule->fillLimit;
    }
    if (rule->parameterTo > 0) {
        uint32_t lacking = ((2u << rule->parameterTo) - 1) & ~((1u << rule->parameterFrom) - 1);
        if (scan.parameterNumbers & lacking) {
            report.flags |= kLossParameterRange;
            report.parameterFrom = rule->parameterFrom;
            report.parameterTo = rule->parameterTo + 1;
        }
    }
    if (rule->parameterCells > 0 && scan.longestParameter > rule->parameterCells) {
        report.flags |= kLossLongParameters;
        report.parameterBytes = rule->parameterBytes;
    }
    return report;
}

std::string ExportLossMessage(const char* fileName, const LossReport& report) {
    if (!report.flags) return std::string();
    const char* name = fileName ? fileName : "";
    for (const char* c = name; *c; c++)
        if (*c == '\\' || *c == '/' || *c == ':') name = c + 1;

    std::string text = "The file \"";
    text += name;
    text += "\" contains data elements that exceed the\n"
            "capabilities of the file format to which it is being written.\n\n"
            "The following information will be lost:\n\n";
    uint32_t f = report.flags;
    if (f & kLossLines) text += "All line segments.\n";
    if (f & kLossBigFills) {
        text += report.fillLimit ? "Filled solids with more than " + std::to_string(report.fillLimit) + " vertices.\n"
                                 : std::string("Filled solids.\n");
    }
    if (f & kLossArcs) text += "Arcs, circles, and ellipses.\n";
    if (f & kLossEllipses) text += "Ellipses and elliptical arcs.\n";
    if (f & kLossSpirals) text += "Spirals.\n";
    if (f & kLossPads) text += "Pads, vias, and their parameters.\n";
    if (f & kLossTexts) text += "Text strings.\n";
    if (f & kLossPixelArrays)
        text += "Pixel Arrays.\n";
    else if (f & kLossEmbeddedPixels)
        text += "Embedded Pixel Arrays.\n";
    if (f & kLossComponents) text += "Components and their parameters.\n";
    if (f & kLossParameterRange)
        text += "Component parameters " + std::to_string(report.parameterFrom) + " ~ " +
                std::to_string(report.parameterTo) + ".\n";
    if (f & kLossLongParameters)
        text += "Component parameters longer than " + std::to_string(report.parameterBytes) + " bytes.\n";
    if (f & kLossColors) text += "Elements with special colors.\n";
    return text;
}

int ChecksExportLosses(int editorKind, uint16_t code) {
    if (editorKind < kEditorPcb || editorKind > kEditorGisMap) return 0;
    return code != kFileTypeNative5 && code != kFileTypeNative6 && code != FileTypeCodeOf('P', 'D');
}
