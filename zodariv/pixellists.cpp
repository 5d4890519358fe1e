// Rows, sorting, dragging and layout text of the pixel array list dialogs.
#include "zodariv/pixellists.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/datafile.h"
#include "core/items.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/undo.h"
#include "pixel/imageslots.h"
#include "pixel/rotate.h"

namespace {

// Pairs a channel count and bit depth with the Color Depth wording of each of the two dialogs.
struct DepthName {
    int channels, bits;
    const char* selection;
    const char* stackup;
};
// The sign of bits is part of the key, and its meaning depends on the depth: -16 is signed where
// 16 is unsigned, but 32 is the signed integer type and -32 the floating point one. The stack-up
// wording is coarser, so both 16-bit grays read the same there.
const DepthName kDepthNames[] = {
    {1, 16, "Unsigned 16-Bit Gray", "16 Bit Gray"},     {1, -16, "Signed 16-Bit Gray", "16 Bit Gray"},
    {1, 32, "Signed 32-Bit Gray", "32 Bit Gray"},       {1, -32, "Floating Point Gray", "32 Bit Gray"},
    {1, 8, "8-Bit Palette Color", "8 Bit Palette"},     {4, 8, "24-Bit RGB Color", "24 Bit RGB"},
    {4, -32, "Floating Point Color", "128 Bit BGRz"},
};

// Both numbers must match an entry exactly; a missing image or an unlisted pair gives "Unknown".
const char* DepthText(const PixelBuffer* image, bool stackup) {
    if (image)
        for (const DepthName& d : kDepthNames)
            if (d.channels == image->channels && d.bits == image->bits) return stackup ? d.stackup : d.selection;
    return "Unknown";
}

std::string Trimmed(double value, int decimals) {
    char buffer[64];
    OutCursor out = OutCursorOf(buffer, sizeof buffer);
    AppendRealTrimmed(out, value, decimals);
    return buffer;
}

double CellDouble(Cell* cell) { return cell ? cell->a.d : 0.0; }

// The factor of the inch-mark unit of the window, 1 when it has none.
double InchFactor(const EditingWindow* window) {
    // A factor of zero or less is passed over, because DescribeArray divides by this result for
    // the dpi text.
    for (const UnitEntry& u : window->UnitsTable)
        if (std::strcmp(u.name, "\"") == 0 && u.factor > 0) return u.factor;
    return 1;
}

// Size and position texts of a pixel array.
void DescribeArray(Cell* item, PixListRow* row, bool stackup, double f) {
    PixelBuffer* image = GetCurrentImage(item);
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, item);
    // The stack-up rows have no Path column, so depth and size sit one column further left than in
    // the selection rows, and column 4 is free for the dpi.
    const int depth = stackup ? 2 : 3, size = stackup ? 3 : 4;
    row->texts[depth] = DepthText(image, stackup);
    const int columns = cells.currentImage ? SlotColumns(cells.currentImage) : 0;
    const int rows = cells.currentImage ? SlotRows(cells.currentImage) : 0;
    row->texts[size] = std::to_string(columns) + " x " + std::to_string(rows);
    const double x = CellDouble(cells.x), y = CellDouble(cells.y);
    if (stackup) {
        // A missing or non-positive resolution counts as 0.01 per pixel, which keeps the division
        // below defined. With a factor of 1 that shows as 1 / 0.01 = 100 dpi.
        const double res = cells.resolution && cells.resolution->a.d > 0 ? cells.resolution->a.d : 0.01;
        char buffer[64];
        OutCursor out = OutCursorOf(buffer, sizeof buffer);
        AppendRealCompact(out, 1 / (f * res), 3);
        row->texts[4] = std::string(buffer) + " dpi";
        row->texts[5] = Trimmed(x * f, 6) + "\"  " + Trimmed(y * f, 6) + "\"";
    } else {
        row->texts[5] = Trimmed(x, 6) + "\" " + Trimmed(y, 6) + "\"";
    }
}

int Sign(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

// Columns and rows of a "C x R" text.
void ReadSize(const std::string& text, long* columns, long* rows) {
    *columns = std::strtol(text.c_str(), nullptr, 10);
    // strtol skips the blank after the x, so "640 x 480" gives 640 and 480. Without an x the row
    // count is 0.
    const size_t x = text.find('x');
    *rows = x == std::string::npos ? 0 : std::strtol(text.c_str() + x + 1, nullptr, 10);
}

// x and y of an XY Position text: two numbers, each followed by marks.
void ReadPosition(const std::string& text, double* x, double* y) {
    // The first strtod leaves end on the inch mark; the loop then skips marks and blanks up to a
    // digit, sign or point. It takes one or two blanks alike, so 1.5"  -2" reads as 1.5 and -2,
    // and it stops at the end of the text, where y becomes 0.
    char* end = nullptr;
    *x = std::strtod(text.c_str(), &end);
    while (*end && !(std::isdigit(static_cast<unsigned char>(*end)) || *end == '-' || *end == '.')) end++;
    *y = std::strtod(end, nullptr);
}

}  // namespace

std::vector<PixListRow> PixSelectionRows(EditingWindow* window) {
    std::vector<PixListRow> rows;
    // The none row holds Seq 0, so the pixel arrays are numbered from 1. It is returned even
    // without a window.
    PixListRow none{nullptr, {"0", "<Null Path>", "<Null>", "", "", ""}};
    rows.push_back(none);
    if (!window) return rows;
    Cell* ring = WindowRing(window);
    int seq = 0;
    for (Cell* member = NextMember(ring); member != ring; member = NextMember(member)) {
        // Ring members that are not document nodes, or have no document linked, are passed over.
        if (member->tag != kTagDataFileNode || !member->link) continue;
        Cell* head = member->link;
        Cell* nameRecord = NextMember(head);
        // A document counts only when its first record is the file name; an empty ring leads
        // straight back to its head.
        if (nameRecord == head || CellKey(nameRecord) != kHeaderKeyFileName) continue;
        char path[512];
        CopyRecordText(path, sizeof path, nameRecord);
        // The split is at the last backslash, which goes to neither part: C:\maps\a.dat gives
        // C:\maps and a.dat. Without a backslash the folder is empty and the whole path is the
        // name.
        const char* slash = std::strrchr(path, '\\');
        const std::string folder = slash ? std::string(path, size_t(slash - path)) : "";
        const std::string name = slash ? slash + 1 : path;
        for (Cell* item = NextMember(head); item != head; item = NextMember(item)) {
            if (item->tag != kItemPixelArray) continue;
            PixListRow row{item, {std::to_string(++seq), folder, name, "", "", ""}};
            DescribeArray(item, &row, false, 1);
            rows.push_back(row);
        }
    }
    return rows;
}

std::vector<PixListRow> PixStackupRows(EditingWindow* window) {
    std::vector<PixListRow> rows;
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return rows;
    // Taken only after the active document was found, since InchFactor reads the window without a
    // null check.
    const double f = InchFactor(window);
    int seq = 0;
    for (Cell* item = NextMember(head); item != head; item = NextMember(item)) {
        // Only the low four bits of the tag are compared, so an array with higher bits set is
        // listed too.
        if ((item->tag & 0x0F) != kItemPixelArray) continue;
        PixelArrayCells cells;
        IndexPixelArrayCells(&cells, item);
        char name[256] = "";
        if (cells.name) CopyCellText(name, sizeof name, cells.name);
        PixListRow row{item, {std::to_string(seq++), name, "", "", "", ""}};
        DescribeArray(item, &row, true, f);
        rows.push_back(row);
    }
    return rows;
}

// Works on the displayed texts, so positions that differ only beyond the printed decimals are
// equal. The column numbers are those of the selection rows; stack-up rows hold depth in 2, size
// in 3 and dpi in 4.
int ComparePixListRows(const PixListRow& a, const PixListRow& b, int sortState) {
    const int column = sortState & 0x0F;
    int result = 0;
    switch (column) {
    case 0:   // Seq
        result = Sign(std::atof(a.texts[0].c_str()) - std::atof(b.texts[0].c_str()));
        break;
    case 1:   // Path
    case 2:   // Name
    case 3:   // Color Depth
        result = Sign(strcasecmp(a.texts[column].c_str(), b.texts[column].c_str()));
        break;
    case 4: {   // Pixel Size
        long ac, ar, bc, br;
        ReadSize(a.texts[4], &ac, &ar);
        ReadSize(b.texts[4], &bc, &br);
        result = ac != bc ? Sign(double(ac - bc)) : Sign(double(ar - br));
        break;
    }
    case 5: {   // XY Position
        double ax, ay, bx, by;
        ReadPosition(a.texts[5], &ax, &ay);
        ReadPosition(b.texts[5], &bx, &by);
        result = ay != by ? Sign(ay - by) : Sign(ax - bx);
        break;
    }
    default: break;
    }
    // Equal rows stay 0 in both directions, so the order remains consistent for a sort.
    return sortState & kPixSortDescending ? -result : result;
}

int ClickPixListHeader(int sortState, int column) {
    // A second click on the same column flips only the direction, 3 to 0x13 and back to 3. Another
    // column starts ascending, because the descending bit is not carried over.
    if ((sortState & 0x0F) == column) return sortState ^ kPixSortDescending;
    return column & 0x0F;
}

void MovePixListRow(std::vector<PixListRow>* rows, int from, int target) {
    const int n = int(rows->size());
    if (from < 0 || target < 0 || from >= n || target >= n || from == target) return;
    PixListRow moved = (*rows)[size_t(from)];
    rows->erase(rows->begin() + from);
    // Erasing a row above the target shifts the target up by one. Moving row 0 of A B C D to
    // target 2 leaves B C D, target becomes 1, and inserting at 2 gives B C A D.
    if (target > from) target--;
    rows->insert(rows->begin() + target + 1, moved);
}

int ConfirmPixStackup(EditingWindow* window, const std::vector<PixListRow>& rows) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return 0;
    int recorded = 0;
    for (const PixListRow& row : rows) {
        // The none row has no item to move.
        if (!row.item) continue;
        // Taken out where it was, then put back at the ring's end (before the head).
        if (!JournalDeleted(head, row.item, UndoJoinAt(recorded))) continue;
        // Counts only the items whose removal was recorded, so a refused row does not advance the
        // number given to UndoJoinAt. Such an item keeps its place in the ring.
        recorded++;
        // Going to the end one after another leaves the items in row order: a ring A B C with rows
        // C A B passes through A B C and B C A to C A B.
        ListInsertBefore(row.item, head);
        JournalAdded(head, row.item, kUndoJoinStep);
    }
    window->PixelArrayIndex = 0;
    SelectPixelArray(window, SelectPixelArray(window, nullptr));
    window->RedrawRequest |= kRepaintAll;
    return 1;
}

int ReadPixListLayout(const char* text, PixListLayout* layout) {
    *layout = PixListLayout{};
    if (!text) return 0;
    int32_t v[4 + 2 + kPixListColumns];
    const char* p = text;
    // Needs twelve numbers. A text that ends early leaves strtol without a digit, so end equals p
    // and the whole layout is reset rather than half filled.
    for (int32_t& n : v) {
        char* end = nullptr;
        const long value = std::strtol(p, &end, 10);
        if (end == p) {
            *layout = PixListLayout{};
            return 0;
        }
        n = int32_t(value);
        // Steps over exactly one separator, but never past the terminating null.
        p = *end ? end + 1 : end;
    }
    std::copy(v, v + 4, layout->rect);
    layout->scroll = v[4];
    layout->sort = v[5];
    std::copy(v + 6, v + 12, layout->widths);
    return 1;
}

std::string WritePixListLayout(const PixListLayout& l) {
    // Twelve numbers of at most 11 characters, 11 separators and the null need 144 bytes, so 160
    // hold the longest text.
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%d,%d,%d,%d;%d,%d:%d,%d,%d,%d,%d,%d", l.rect[0], l.rect[1], l.rect[2],
                  l.rect[3], l.scroll, l.sort, l.widths[0], l.widths[1], l.widths[2], l.widths[3], l.widths[4],
                  l.widths[5]);
    return buffer;
}

int UsePixListDefaults(PixListLayout* layout, bool stackup, int charWidth) {
    int sum = 0;
    for (int w : layout->widths) sum += w;
    // The zero widths of an unreadable layout add up to 0 and so lead to the defaults. The
    // rectangle is left as it was in either case.
    if (sum >= 20) return 0;
    static const int kSelection[kPixListColumns] = {4, 28, 16, 13, 9, 8};
    // Counted in characters: with a character width of 7 the second column becomes 28 * 7 = 196
    // pixels.
    static const int kStackup[kPixListColumns] = {4, 28, 10, 9, 8, 10};
    for (int c = 0; c < kPixListColumns; c++) layout->widths[c] = (stackup ? kStackup : kSelection)[c] * charWidth;
    layout->scroll = 0;
    layout->sort = 0;
    return 1;
}

std::string PixListSaveQuestion(const char* dialogName) {
    return std::string("You have selected the option to save the ") + dialogName +
           "\ndialog box parameters.\n\nSelecting [YES] will set as default the current overall\nsize, position on "
           "the screen, widths of the columns,\nand scroll position.\n\nARE YOU SURE?";
}
