// The native library layout: columns by group name without regard to case,
// components stacked on tenths, an empty group's narrow box, loose
// components under "Default", strays removed; and the tenth rounding that a
// rounding error must not move by a step.
#include "components/liblayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "core/textchain.h"
#include "format/records.h"
#include "core/componentfields.h"

namespace {

// Libraries are built from native record text through Parse, laid out in place, and then read back
// from the same document by walking its ring.
class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override { doc = CreateDataFile(nullptr, nullptr, 2u << 16); }
    void TearDown() override { ReleaseCellTree(doc->link); }
    void Parse(const std::vector<std::string>& lines) {
        // Each record is parsed at the position the previous one returned, which is how a pad ends
        // up inside its component. The cursor starts again at doc on every call, so a component's
        // head, pad and end must be passed together, as Part does.
        Cell* cursor = doc;
        for (const std::string& line : lines) cursor = ParseNativeRecord(doc, cursor, line.c_str(), 0, 0, 1, 0);
    }
    void Box(const char* name, double x1, double y1, double x2, double y2) {
        // Writes a Style 3 fill with the four corners as vertices and the group name as its text,
        // the form that IsLibraryGroupBox is expected to recognise.
        char line[256];
        std::snprintf(line, sizeof line, "Fill:: Layer:1 Style:3 Bounds:%g,%g;%g,%g Vertices:%g,%g;%g,%g;%g,%g;%g,%g Data:%s",
                      x1, y1, x2, y2, x1, y1, x2, y1, x2, y2, x1, y2, name);
        Parse({line});
    }
    // A component of the given half width and half height at (x, y).
    void Part(const char* name, double x, double y, double w, double h) {
        // The insertion point is the centre of the bounds and the single pad lies on the middle of
        // the top edge, at y + h. The pad test relies on this.
        char head[256], end[128], pad[128];
        std::snprintf(head, sizeof head, "Component:: Bounds:%g,%g;%g,%g Name:\"%s\" P1:\"U?\"", x - w, y - h, x + w, y + h, name);
        std::snprintf(pad, sizeof pad, "Pad:: Type:S1 Center:%g,%g Size:.05,.05", x, y + h);
        std::snprintf(end, sizeof end, "EndComp:: InsertionPoint:%g,%g", x, y);
        Parse({head, pad, end});
    }
    struct Column { std::string name; double x1, y1, x2, y2; };
    std::vector<Column> Boxes() {
        std::vector<Column> boxes;
        for (Cell* m = NextMember(doc); m != doc; m = NextMember(m)) {
            LineCells c;
            // Items that are not group boxes, or whose cells cannot be indexed, are skipped, so
            // the columns come out in ring order.
            if (!IsLibraryGroupBox(m) || !IndexLineCells(&c, m)) continue;
            char name[64];
            CopyCellText(name, sizeof name, FindSubCell(m, kCodeText));
            boxes.push_back({name, c.x1->a.d, c.y1->a.d, c.x2->a.d, c.y2->a.d});
        }
        return boxes;
    }
    Cell* doc = nullptr;
};

bool OnTenth(double v) { return std::fabs(v * 10 - std::round(v * 10)) < 1e-9; }

TEST_F(LayoutTest, ColumnsByNameStackedOnTenthsWithDefaultLast) {
    Box("Resistors", 0, 0, 2, 2);
    // The lower-case name makes the case rule visible: a plain byte comparison would sort
    // "capacitors" after "Zeners".
    Box("capacitors", 3, 0, 5, 2);
    Box("Zeners", 6, 0, 7, 1);   // no components
    Part("R1", 1, 1, .2, .1);
    Part("R2", 1.5, .5, .3, .07);
    Part("C1", 4, 1, .15, .15);
    Part("LOOSE", 9, 9, .1, .1);
    // This part lies inside the Resistors box, yet it must not survive: it is absent from the
    // names and the item count checked below.
    Part("$HIDDEN", 1, 1.5, .1, .1);
    Parse({"Line:: Layer:1 Width:.01 Vertices:0,0;1,1", "Text:: Layer:1 Height:.1 InsertionPoint:0,0 Data:x",
           "Arc:: Layer:1 Center:0,0 Radius:1", "Pad:: Type:S1 Center:3,3 Size:.05,.05"});

    // Three named groups and "Default" make four columns; four components are kept as well, so
    // this number alone does not tell which is counted.
    EXPECT_EQ(LayOutNativeLibrary(doc), 4);
    std::vector<Column> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 4u);
    const char* order[] = {"capacitors", "Resistors", "Zeners", "Default"};
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(boxes[i].name, order[i]);
        EXPECT_DOUBLE_EQ(boxes[i].y2, 0.25) << order[i];
        if (i) EXPECT_GT(boxes[i].x1, boxes[i - 1].x2) << order[i];
    }
    EXPECT_NEAR(boxes[2].x2 - boxes[2].x1, 0.6, 1e-9);   // the empty group
    EXPECT_NEAR(boxes[2].y1, 0.0, 1e-9);

    // Every component sits in its column, its insertion point on tenths, its
    // top at or below 0 and at least a tenth below the one above it; strays
    // are gone.
    std::vector<std::string> names;
    int items = 0;
    double lastBottom = 0;
    for (Cell* m = NextMember(doc); m != doc; m = NextMember(m)) {
        // The header record is neither a box nor a component, so it is left out of the count of 4
        // boxes + 4 components = 8.
        if (m->tag == kTagHeaderRecord) continue;
        items++;
        EXPECT_TRUE(m->tag == kItemComponent || IsLibraryGroupBox(m)) << int(m->tag);
        ComponentCells c;
        if (m->tag != kItemComponent || !IndexComponentCells(&c, m)) continue;
        char name[64];
        GetComponentField(m, name, sizeof name, 0, -1);
        names.push_back(name);
        EXPECT_TRUE(OnTenth(c.y->a.d)) << name;
        EXPECT_LE(c.y2->a.d, 1e-9) << name;
        EXPECT_TRUE(OnTenth(c.x->a.d)) << name;
        // R1 comes directly before R2 in the ring, so lastBottom still holds R1's lower edge here.
        // The check depends on that order.
        if (name[0] == 'R' && name[1] == '2') EXPECT_LE(c.y2->a.d, lastBottom - 0.1 + 1e-9);
        lastBottom = c.y1->a.d;
        // The first letter picks the sorted column: C is 0, R is 1, and LOOSE falls to 3, the
        // Default column. Column 2 is the empty Zeners group.
        const Column& column = boxes[name[0] == 'C' ? 0 : name[0] == 'R' ? 1 : 3];
        EXPECT_GE(c.x1->a.d, column.x1 - 1e-9) << name;
        EXPECT_LE(c.x2->a.d, column.x2 + 1e-9) << name;
        EXPECT_GE(c.y1->a.d, column.y1 - 1e-9) << name;
    }
    // The components keep the order in which they were parsed, although the columns are sorted by
    // name.
    EXPECT_EQ(names, (std::vector<std::string>{"R1", "R2", "C1", "LOOSE"}));
    EXPECT_EQ(items, 8);
}

TEST_F(LayoutTest, PadsMoveWithTheirComponent) {
    Box("A", -1, -1, 1, 1);
    // The position .33,.27 is off the tenths grid, so the layout has to move the part and the pad
    // has to follow.
    Part("U1", .33, .27, .2, .1);
    LayOutNativeLibrary(doc);
    for (Cell* m = NextMember(doc); m != doc; m = NextMember(m)) {
        ComponentCells c;
        if (m->tag != kItemComponent || !IndexComponentCells(&c, m)) continue;
        for (Cell* p = NextMember(m->link); p != m->link; p = NextMember(p)) {
            PadCells pad;
            if (ItemKind(p) != kItemPad || !IndexPadCells(&pad, p)) continue;
            EXPECT_NEAR(pad.centerX->a.d, c.x->a.d, 1e-9);
            EXPECT_NEAR(pad.centerY->a.d, c.y2->a.d, 1e-9);   // the pad was on the top edge
        }
    }
}

// Rounding -0.1 * 13 with a plain floor would give -1.4, and 0.1 * 3 with a plain ceiling .4,
// because each lies a tiny error past its tenth. Values truly between steps still move, and
// negative ones go by direction: -.25 rises to -.2 and falls to -.3.
TEST(TenthGrid, RoundingErrorsDoNotMoveAStep) {
    struct Case { double value, ceil, floor; } cases[] = {
        {-1.3, -1.3, -1.3},
        {-0.1 * 13, -1.3, -1.3},   // -1.3000000000000003
        {0.1 * 3, 0.3, 0.3},       // 0.30000000000000004
        {0.25, 0.3, 0.2},
        {-0.25, -0.2, -0.3},
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(CeilToTenth(c.value), c.ceil, 1e-12) << c.value;
        EXPECT_NEAR(FloorToTenth(c.value), c.floor, 1e-12) << c.value;
    }
}

}  // namespace
