// The File Open and File Recall dialogs' layout at small and large sizes and
// for either sizing edge: the list ends a character left of the preview
// panel, the column's controls stack above the buttons without overlapping
// and inside the panel's width.
#include "shell/fileboxlayout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The controls as the templates place them, in dialog units (x, y, w, h),
// scaled to pixels at 6 x 13 base units (3/2 and 13/8 per unit).
struct Unit {
    int id, x, y, w, h;
};
const Unit kOpen[] = {
    {1951, 4, 4, 30, 13},    {1938, 38, 4, 200, 13},  {1948, 242, 4, 40, 13},  {1410, 4, 21, 278, 205},
    {1946, 4, 232, 100, 10}, {1420, 288, 16, 128, 90}, {1421, 288, 4, 40, 10}, {1431, 336, 4, 80, 10},
    {1422, 288, 110, 30, 10}, {1432, 320, 110, 96, 10}, {1423, 288, 121, 30, 10}, {1433, 320, 121, 96, 10},
    {1424, 288, 132, 30, 10}, {1434, 320, 132, 96, 10}, {1425, 288, 143, 30, 10}, {1435, 320, 143, 96, 10},
    {1441, 288, 156, 128, 10}, {1440, 288, 167, 128, 12}, {1450, 288, 184, 128, 12}, {1460, 288, 201, 128, 12},
    {1949, 236, 230, 46, 14}, {1947, 288, 230, 46, 14}, {39320, 370, 230, 46, 14},
};
const Unit kRecall[] = {
    {1410, 4, 4, 278, 202},  {1946, 4, 212, 100, 10}, {1420, 288, 16, 128, 100}, {1421, 288, 4, 40, 10},
    {1431, 336, 4, 80, 10},  {1422, 288, 122, 30, 10}, {1432, 320, 122, 96, 10}, {1423, 288, 133, 30, 10},
    {1433, 320, 133, 96, 10}, {1424, 288, 144, 30, 10}, {1434, 320, 144, 96, 10}, {1425, 288, 155, 30, 10},
    {1435, 320, 155, 96, 10}, {1460, 288, 184, 128, 12}, {1945, 236, 210, 46, 14}, {1944, 288, 210, 46, 14},
    {39320, 370, 210, 46, 14},
};
constexpr int kCx = 6, kCy = 13;

template <size_t N>
std::vector<BoxControl> Controls(const Unit (&units)[N]) {
    std::vector<BoxControl> c;
    for (const Unit& u : units) {
        int x = u.x * 3 / 2, y = u.y * 13 / 8;
        c.push_back({u.id, {x, y, x + u.w * 3 / 2, y + u.h * 13 / 8}});
    }
    return c;
}

ScreenRect Of(const std::vector<BoxControl>& c, int id) {
    for (const BoxControl& b : c)
        if (b.id == id) return b.r;
    ADD_FAILURE() << "no control " << id;
    return {};
}

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

TEST(FileBoxLayout, TheListEndsLeftOfThePanelAndTheColumnStacksAboveTheButtons) {
    struct Case {
        const char* name;
        int recall, width, height, edge, panelX;
    } cases[] = {
        {"open, as loaded", 0, 630, 406, 0, 432},
        {"open, large, right edge", 0, 1200, 900, 1, 432},
        {"open, large, left edge", 0, 1200, 900, -1, 432},
        {"open, panel moved left of the list's end", 0, 900, 600, 0, 240},
        {"open, small", 0, 400, 300, 1, 200},
        {"open, narrower than the panel's place", 0, 500, 360, 0, 450},
        {"recall, as loaded", 1, 630, 374, 0, 432},
        {"recall, large, left edge", 1, 1100, 800, -1, 432},
        {"recall, small", 1, 400, 300, 1, 200},
    };
    for (const Case& c : cases) {
        std::vector<BoxControl> controls = c.recall ? Controls(kRecall) : Controls(kOpen);
        for (BoxControl& b : controls)
            if (b.id == 1420) b.r = {c.panelX, b.r.top, c.panelX + 192, b.r.bottom};
        const ScreenRect panelBefore = Of(controls, 1420);
        LayoutFileBox(controls, c.width, c.height, kCx, kCy, c.edge, c.recall);
        const std::string name = c.name;
        ScreenRect panel = Of(controls, 1420), list = Of(controls, 1410), escape = Of(controls, 39320);
        EXPECT_EQ(panel.right, c.width - kCx) << name;
        if (c.edge < 0) {
            EXPECT_EQ(panel.right - panel.left, panelBefore.right - panelBefore.left) << name;
        } else if (panelBefore.left < c.width - 30 * kCx) {
            EXPECT_EQ(panel.left, panelBefore.left) << name;
        } else {
            EXPECT_GE(panel.right - panel.left, 24 * kCx) << name << ": the column's least width";
        }
        EXPECT_EQ(list.right, panel.left - kCx) << name << ": the panel's frame stays off the list";
        EXPECT_EQ(escape.right, panel.right) << name;
        EXPECT_EQ(escape.bottom, c.height - kCy / 2) << name;
        EXPECT_EQ(list.bottom, escape.top - kCy / 2) << name;
        // Confirm ends with the list, on the button row, and the project
        // box beside it stops short of it: nothing lies over its label.
        const ScreenRect confirm = Of(controls, c.recall ? 1945 : 1949), project = Of(controls, 1946);
        EXPECT_EQ(confirm.right, list.right) << name;
        EXPECT_EQ(confirm.top, escape.top) << name;
        EXPECT_EQ(confirm.right - confirm.left, 46 * 3 / 2) << name << ": its width stays";
        EXPECT_FALSE(Overlap(confirm, project)) << name << ": the project box covers Confirm";
        EXPECT_LE(project.right, confirm.left - kCx) << name;
        // Every control of the column lies within the panel's width, below
        // the panel and above the button row, and none overlaps another.
        std::vector<ScreenRect> column;
        for (const BoxControl& b : controls) {
            if (b.id == 1420 || b.id == 1410 || b.id == 1946 || b.id == 1938 || b.id == 1948 || b.id == 1951) continue;
            if (b.id == 1949 || b.id == 1945) continue;   // Confirm stays under the list
            EXPECT_GE(b.r.left, panel.left) << name << " control " << b.id;
            EXPECT_LE(b.r.right, panel.right) << name << " control " << b.id;
            if (b.id != 39320 && b.id != 1947 && b.id != 1944) {
                EXPECT_GE(b.r.top, panel.bottom) << name << " control " << b.id;
                EXPECT_LE(b.r.bottom, escape.top) << name << " control " << b.id;
            }
            for (const ScreenRect& other : column) EXPECT_FALSE(Overlap(b.r, other)) << name << " control " << b.id;
            column.push_back(b.r);
        }
    }
}

// A box opened with no kept geometry takes three quarters of the calling
// view, but never less than its template: from a small window, three
// quarters would leave the column of fields no room for the preview.
TEST(FileBoxLayout, ABoxOpenedFromASmallViewKeepsRoomForItsPreview) {
    const int leastWidth = 630, leastHeight = 406;   // the Open template at 6 x 13 base units
    struct Case {
        const char* name;
        ScreenRect view;
        FileBoxGeometry expected;
    } cases[] = {
        {"large view: three quarters, centred", {100, 50, 1100, 850}, {225, 150, 750, 600, 375}},
        {"small view: the template's size, from its corner", {300, 200, 900, 580}, {300, 200, 630, 406, 315}},
        {"narrow, tall view at the screen's edge", {0, 0, 400, 1000}, {0, 125, 630, 750, 315}},
    };
    for (const Case& c : cases) {
        const FileBoxGeometry g = DefaultFileBoxGeometry(c.view, leastWidth, leastHeight);
        EXPECT_EQ(g.left, c.expected.left) << c.name;
        EXPECT_EQ(g.top, c.expected.top) << c.name;
        EXPECT_EQ(g.width, c.expected.width) << c.name;
        EXPECT_EQ(g.height, c.expected.height) << c.name;
        EXPECT_EQ(g.panelX, c.expected.panelX) << c.name;

        std::vector<BoxControl> controls = Controls(kOpen);
        for (BoxControl& b : controls)
            if (b.id == 1420) b.r = {g.panelX, b.r.top, g.panelX + 192, b.r.bottom};
        LayoutFileBox(controls, g.width, g.height, kCx, kCy, 1, 0);
        const ScreenRect panel = Of(controls, 1420);
        EXPECT_GE(panel.bottom - panel.top, 90 * 13 / 8) << c.name << ": the preview's height";
    }
}
