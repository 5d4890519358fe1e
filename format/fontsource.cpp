// Font design documents to the stroke-font number table. Numbers below
// 10,000 open a glyph (code, width, height); 10,000 + width opens a line of
// four coordinates and 20,000 + width an arc (centre, radius, start and
// sweep in 1/36000 turn). Lengths are thousandths of the document's units,
// measured from the glyph's insertion point.
#include "format/fontsource.h"

#include <cmath>
#include <cstdio>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/textchain.h"

namespace {

// A number of the table: truncated toward zero after the offset is added.
std::string Truncated(double value) { return std::to_string(static_cast<long long>(value)); }
// A coordinate: rounded to whole thousandths, half away from zero.
std::string Rounded(double value) { return std::to_string(std::llround(value)); }

// The glyph code of a component name "$$" + one or two hexadecimal digits;
// -1 for any other name.
int GlyphCode(const char* name) {
    if (name[0] != '$' || name[1] != '$') return -1;
    const char* digits = name + 2;
    int code = 0, count = 0;
    for (; *digits; digits++, count++) {
        char c = *digits;
        int digit = c >= '0' && c <= '9' ? c - '0'
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0 || count == 2) return -1;
        code = code * 16 + digit;
    }
    return code;
}

// A stroke line: the width, then every end coordinate in stored order.
void AppendLineStroke(std::string& out, Cell* item, double x, double y) {
    for (Cell* cell = item->link; cell && cell->tag != kCodeText; cell = cell->link) {
        switch (cell->tag) {
        case kLineWidth:
            out += " " + Truncated(GetCellValue(cell) * 1000 + 10000.5) + ",";
            break;
        case kLineX1:
        case kLineX2:
            out += Rounded((CellDouble(cell) - x) * 1000) + ",";
            break;
        case kLineY1:
        case kLineY2:
            out += Rounded((CellDouble(cell) - y) * 1000) + ",";
            break;
        default:   // signal, colour, outline vertices: not in the table
            break;
        }
    }
    out += "\r\n";
}

// A stroke arc: width, centre and radius in stored order, then the start
// and the end (sweep plus rotation, within one turn). A missing angle counts
// as 0.
void AppendArcStroke(std::string& out, Cell* item, double x, double y) {
    for (Cell* cell = item->link; cell && cell->tag != kCodeText; cell = cell->link) {
        switch (cell->tag) {
        case kArcWidth:
            out += " " + Truncated(GetCellValue(cell) * 1000 + 20000.5) + ",";
            break;
        case kArcCenterX:
            out += Rounded((CellDouble(cell) - x) * 1000) + ",";
            break;
        case kArcCenterY:
            out += Rounded((CellDouble(cell) - y) * 1000) + ",";
            break;
        case kArcRadius:
            out += Truncated(GetCellValue(cell) * 1000 + 0.5) + ",";
            break;
        default:
            break;
        }
    }
    ArcCells arc;
    IndexArcCells(&arc, item);
    double start = GetCellValue(arc.start);
    double end = GetCellValue(arc.sweep) + GetCellValue(arc.rotation);
    if (end > 1.0) end -= 1.0;
    out += Truncated(start * 36000 + 0.5) + "," + Truncated(end * 36000 + 0.5) + ",\r\n";
}

void AppendGlyph(std::string& out, Cell* component) {
    ComponentCells cells;
    if (!IndexComponentCells(&cells, component) || !cells.name) return;
    char name[16];
    if (CopyCellText(name, sizeof name, cells.name) > 4) return;
    int code = GlyphCode(name);
    if (code < 32) return;

    double x = CellDouble(cells.x), y = CellDouble(cells.y);
    double width = CellDouble(cells.x2) - CellDouble(cells.x1);
    double height = CellDouble(cells.y2) - CellDouble(cells.y1);
    Cell* list = component->link;

    // The frame: the layer-0 lines, when there are any.
    double minX = x + width, maxX = x, minY = y + height, maxY = y;
    for (Cell* item = NextMember(list); item != list; item = NextMember(item)) {
        LineCells line;
        if (ItemKind(item) != kItemLine || ItemLayer(item) != 0 || !IndexLineCells(&line, item)) continue;
        for (double v : {CellDouble(line.x1), CellDouble(line.x2)}) {
            if (v < minX) minX = v;
            if (v > maxX) maxX = v;
        }
        for (double v : {CellDouble(line.y1), CellDouble(line.y2)}) {
            if (v < minY) minY = v;
            if (v > maxY) maxY = v;
        }
    }
    if (minX <= maxX && minY <= maxY) {
        width = maxX - minX;
        height = maxY - minY;
    }

    char comment[32];
    std::snprintf(comment, sizeof comment, "\t\t\t\t// 0x%02X", code);
    out += "\r\n " + std::to_string(code) + "," + Truncated(width * 1000 + 0.5) + "," +
           Truncated(height * 1000 + 0.5) + "," + comment;
    if (code >= 32 && code <= 127) {
        out += " [";
        out += char(code);
        out += "]";
    }
    out += ".\r\n";

    for (Cell* item = NextMember(list); item != list; item = NextMember(item)) {
        if (ItemLayer(item) == 0) continue;
        switch (ItemKind(item)) {
        case kItemLine:   // a stroke
            AppendLineStroke(out, item, x, y);
            break;
        case kItemArc:    // a curved stroke
            AppendArcStroke(out, item, x, y);
            break;
        default:          // pads, texts, the header and labels: not strokes
            break;
        }
    }
}

}  // namespace

std::string FontSourceText(Cell* head) {
    std::string out;
    if (!head) return out;
    for (Cell* member = NextMember(head); member != head; member = NextMember(member))
        if (member->tag == kItemComponent && member->link) AppendGlyph(out, member);
    out += "\r\nEnd of file.\r\n";
    return out;
}

uint32_t WriteFontSource(EditingWindow* window, BufferedFile* file, const char* fileName, uint32_t value) {
    if (!window || !file || !window->ActiveDataFile) return 0;
    std::string text = FontSourceText(window->ActiveDataFile);
    if (!WriteFileBytes(file, text.data(), int64_t(text.size()))) return 0;
    return kFontSourceAnswer;
}
