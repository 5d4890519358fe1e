// Builders for the item tests: a document to put items in, and the items
// that have no constructor (Components with their header and labels,
// Spirals, PixelArrays, Fill outlines), laid out as the document model
// lays them out; a test fixture holding one document, a bare ring of
// records and a settled Cell pool for the tests that count Cells.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "core/cell.h"
#include "core/datafile.h"
#include "core/items.h"
#include "core/pixelbuffer.h"
#include "core/textchain.h"

namespace testitems {

// One numeric sub-cell: code and double.
struct CodeValue {
    uint8_t code;
    double value;
};

// A PCB document with no window; CloseDocument releases it with everything
// in it (PixelBuffers included).
inline Cell* NewDocument() { return CreateDataFile(nullptr, nullptr, 2u << 16); }
inline void CloseDocument(Cell* head) { ReleaseCellTree(head->link); }

// Frees a record outside any ring: its chain, then the cell.
inline void FreeRecord(Cell* record) {
    FreeChain(record);
    FreeCell(record);
}

// A ring of records holding only its head.
inline Cell* NewRing() {
    Cell* head = AllocCell();
    MakeRingOfOne(head);
    return head;
}

// Deletes every record of the ring with its chain, then the head.
inline void FreeRing(Cell* head) {
    while (NextMember(head) != head) DeleteRecord(NextMember(head));
    DeleteRecord(head);
}

// The pool's free Cells, counted once it has its first block: before that
// the count is 0 and the first allocation would move it.
inline long long FreeCells() {
    FreeCell(AllocCell());
    return CellPoolFreeCount();
}

// Keeps enough free Cells on the pool that no test grows it between counts;
// answers the free count.
inline long long SettledFreeCount() {
    std::vector<Cell*> cells;
    for (int i = 0; i < 20000; i++) cells.push_back(AllocCell());
    for (Cell* cell : cells) FreeCell(cell);
    return CellPoolFreeCount();
}

// A test with a new empty document in `doc`, closed with all it holds
// afterwards.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override { doc = NewDocument(); }
    void TearDown() override { CloseDocument(doc); }
    Cell* doc = nullptr;
};

// Appends the sub-cells after `last` in order, each a plain double with
// sub-type 6; answers the last cell.
inline Cell* AppendDoubles(Cell* last, std::initializer_list<CodeValue> cells) {
    for (const CodeValue& c : cells) last = ChainAppendValue(last, c.code, kCoordinateSubType, WordOf(c.value), WordOfInt(0));
    return last;
}

// An item of the given tag word at the end of the ring with these cells.
inline Cell* AddItem(Cell* ring, uint32_t tagWord, std::initializer_list<CodeValue> cells, const char* text = nullptr) {
    Cell* item = ListAppendTagged(ring, tagWord);
    Cell* last = AppendDoubles(item, cells);
    if (text) StoreCellText(last, text);
    return item;
}

// A ValueCell holding the ratio numerator / denominator.
inline Cell* AppendRatio(Cell* last, uint8_t code, float numerator, float denominator) {
    CellWord a = WordOfFloat(numerator);
    CellWord b = WordOfFloat(denominator);
    return ChainAppendValue(last, code, kRatioPrecision, a, b);
}

// The last sub-cell of an item's chain before its text.
inline Cell* LastNumberCell(Cell* item) {
    Cell* last = item;
    while (last->link && last->link->tag != kCodeText) last = last->link;
    return last;
}

struct Component {
    Cell* item;
    Cell* head;     // ComponentListHead
    Cell* header;   // ComponentHeader
};

// A Component at the end of the ring: header with rotation, insertion point
// and zero bounds, then the name (none when null).
inline Component AddComponent(Cell* ring, const char* name, double x = 0.0, double y = 0.0, uint16_t flags = 0) {
    Component c;
    c.item = ListAppendTagged(ring, MakeItemTagWord(kItemComponent, 0, flags));
    c.head = AllocCell();
    MakeRingOfOne(c.head);
    c.item->link = c.head;
    c.head->link = c.item;
    c.header = ListAppendTagged(c.head, kHeaderKeyFileName);
    Cell* last = AppendDoubles(c.header, {{kCompRotation, 0.0}, {kCompX, x}, {kCompY, y}, {kCompX1, 0.0},
                                          {kCompY1, 0.0}, {kCompX2, 0.0}, {kCompY2, 0.0}});
    if (name) StoreCellText(last, name);
    return c;
}

// PinLabel n of a component, with its text (none when null).
inline Cell* AddPinLabel(const Component& c, int n, const char* text) {
    Cell* label = ListAppendTagged(c.head, uint32_t(kTagHeaderRecord) | uint32_t(n) << 8);
    if (text) StoreCellText(label, text);
    return label;
}

// A PixelArray with a current image of the given size (a (1, 8) buffer whose
// pixel at row r, column c holds r * columns + c + 1), at (x, y).
inline Cell* AddPixelArray(Cell* ring, int columns, int rows, uint8_t anchor, double x, double y,
                           double resolution, const char* name = "pic") {
    Cell* item = ListAppendTagged(ring, MakeItemTagWord(kItemPixelArray, 0, 0));
    Cell* last = AppendDoubles(item, {{kPixResolution, resolution}, {kPixX, x}, {kPixY, y}});
    PixelBuffer* buffer = NewPixelBuffer(columns, rows, 1, 8);
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) buffer->rowTable[r][c] = uint8_t(r * columns + c + 1);
    CellWord size = WordOfInt(int64_t(uint16_t(columns)) | int64_t(uint16_t(rows)) << 16);
    last = ChainAppendValue(last, kSlotCurrentImage, anchor, size, WordOfPtr(buffer));
    if (name) StoreCellText(last, name);
    return item;
}

// Adds a pending transform cell (rotation, mirror bits) to a PixelArray.
inline Cell* AddPendingTransform(Cell* item, double rotation, uint8_t mirrorBits) {
    return ChainAppendValue(item, kPixTransform, mirrorBits, WordOf(rotation), WordOfInt(0));
}

// Adds the outline vertices to a Line, making it a Fill.
struct Point {
    double x, y;
};
inline void AddVertices(Cell* line, std::initializer_list<Point> points) {
    Cell* last = LastNumberCell(line);
    for (const Point& p : points) last = AppendDoubles(last, {{kLineVertexX, p.x}, {kLineVertexY, p.y}});
}

}  // namespace testitems
