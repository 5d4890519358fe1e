// Moving a placed Component: items, insertion point and bounds together;
// a nested Component stays.
#include "nets/componentmove.h"

#include <gtest/gtest.h>

#include "core/datafile.h"
#include "core/items.h"
#include "format/records.h"

namespace {

TEST(TranslateComponent, MovesItemsInsertionPointAndBoundsButNotNestedComponents) {
    Cell* doc = CreateDataFile(nullptr, nullptr, 2u << 16);
    Cell* cursor = doc;
    for (const char* line : {"Component:: Bounds:0,0;2,1 Name:\"U1\"", "Pad:: Type:S1 Center:1,1 Size:.05,.05",
                             "Line:: Layer:1 Width:.01 Vertices:0,0;2,1", "Arc:: Layer:1 Center:1,.5 Radius:.2",
                             "Text:: Layer:1 Height:.1 InsertionPoint:.5,.5 Data:x",
                             "Fill:: Layer:1 Bounds:0,0;1,1 Vertices:0,0;1,0;1,1",
                             "Component:: Bounds:0,0;1,1 Name:\"IN\"", "Pad:: Type:S1 Center:.5,.5 Size:.05,.05",
                             "EndComp:: InsertionPoint:.5,.5", "EndComp:: InsertionPoint:1,.5"})
        cursor = ParseNativeRecord(doc, cursor, line, 0, 0, 1, 0);
    Cell* component = NextMember(doc);
    ASSERT_EQ(component->tag, kItemComponent);
    auto text = [&](Cell* ring) {
        std::string all, line;
        for (Cell* m = NextMember(ring); m != ring; m = NextMember(m))
            if (m->tag != kTagHeaderRecord && WriteElementString(doc->link, m, line, 0, 0, 0)) all += line + "\n";
        return all;
    };
    EXPECT_EQ(TranslateComponent(component, 1, -2), 1);
    ComponentCells c;
    ASSERT_TRUE(IndexComponentCells(&c, component));
    EXPECT_DOUBLE_EQ(c.x->a.d, 2);
    EXPECT_DOUBLE_EQ(c.y->a.d, -1.5);
    EXPECT_DOUBLE_EQ(c.x1->a.d, 1);
    EXPECT_DOUBLE_EQ(c.y2->a.d, -1);
    std::string moved = text(component->link);
    for (const char* expected : {"Center:2,-1", "Vertices:1,-2;3,-1", "Center:2,-1.5", "InsertionPoint:1.5,-1.5",
                                 "Bounds:1,-2;2,-1 Vertices:1,-2;2,-2;2,-1", "Component:: Bounds:0,0;1,1"})
        EXPECT_NE(moved.find(expected), std::string::npos) << expected << "\n" << moved;
    EXPECT_EQ(TranslateComponent(nullptr, 1, 1), 0);
    ReleaseCellTree(doc->link);
}

}  // namespace
