// The status bar's coordinate panes and pop-up menus against the recording
// status bar: line and column, cursor position with its decimals held by
// magnitude, angle and distance, which painter draws which part, the items
// of the grid-snap and layer menus, where a right click lands, and the
// measured widths that hold the texts of the panes.
#include "shell/statuspanes.h"

#include <gtest/gtest.h>

#include <string>

#include "core/datafile.h"
#include "core/items.h"
#include "core/options.h"
#include "core/sound.h"
#include "core/tables.h"
#include "core/textbuild.h"
#include "shell/posix/statusbar_fake.h"
#include "shell/posix/windowsystem_fake.h"
#include "shell/quicklaunch.h"
#include "shell/statustexts.h"
#include "tests/shell/status_window.h"

namespace {

// A window with a drawing of the kind.
struct Fixture : StatusWindow {
    // The same path serves each kind, text included: the document's kind comes from the number
    // passed on and not from the ".dwg" in its name.
    explicit Fixture(int kind) : StatusWindow(kind, "drawing.dwg") {}
    // A graphic view that has been laid out, in the unit (0 inch, 1 mm) with
    // the decimals, its grid step known.
    void LayOut(int decimals, int unit) {
        // A zoom other than 0 is what marks a view as laid out; at zoom 0 the coordinate texts
        // stay empty.
        window->Zoom = 10.0;
        window->GridStep = 0.1;
        // The low four bits hold the decimals and the unit starts at bit 4, so 2 decimals in
        // millimetres give 2 + 16 = 18. Decimals above 15 would run into the unit.
        window->GridFormat = uint32_t(decimals | unit << 4);
    }
};

// Both fakes are single objects shared by the whole process and they gather what is drawn, so they
// are reset around each test to keep the counts of drawings exact.
class StatusPanes : public ::testing::Test {
protected:
    void SetUp() override {
        ResetStatusBarFake();
        ResetWindowSystemFake();
    }
    void TearDown() override {
        ResetStatusBarFake();
        ResetWindowSystemFake();
    }
    static StatusBarFake& Bar() { return TheStatusBarFake(); }
};

}  // namespace

TEST_F(StatusPanes, DecimalsAreHeldByMagnitude) {
    struct Case { double value; int decimals; int expected; };
    // From 1000 at most two decimals stay, from 10000 one, from 100000 none, whatever the sign.
    // The limit lowers the count and does not raise it: 15000 with 1 decimal keeps 1, and 150000
    // with 0 keeps 0.
    const Case cases[] = {
        {999.9, 4, 4},     {1000.0, 4, 2},    {-1500.0, 4, 2},  {9999.99, 4, 2}, {10000.0, 4, 1},
        {99999.0, 4, 1},   {100000.0, 4, 0},  {-250000.0, 3, 0}, {1500.0, 2, 2},  {15000.0, 1, 1},
        {150000.0, 1, 0},  {150000.0, 0, 0},  {15000.0, 2, 1},   {12.5, 4, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CoordinateDecimals(c.value, c.decimals)) << c.value << " with " << c.decimals;
}

TEST_F(StatusPanes, TextWindowShowsLineAndColumnFromOne) {
    Fixture f(kEditorText);
    struct Case { int line, column; const char* left; const char* right; };
    const Case cases[] = {{0, 0, "\t\t1", "\t\t1"}, {41, 7, "\t\t42", "\t\t8"}};
    for (const Case& c : cases) {
        f.window->Text.CaretLineIndex = c.line;
        f.window->Text.CaretColumn = c.column;
        UpdateStatusPanes(f.window);
        // Drawings pile up over the loop, so the last one is the one this update made.
        const StatusDrawing& d = Bar().drawings.back();
        EXPECT_EQ(kStatusCoordinates, d.part);
        EXPECT_EQ(c.left, d.text);
        EXPECT_EQ(c.right, d.right);
    }
}

TEST_F(StatusPanes, CursorPositionFromTheZeroPointInTheDisplayUnit) {
    struct Case {
        const char* name;
        int decimals, unit;
        double x, y, zeroX, zeroY;
        const char* left;
        const char* right;
    };
    // World coordinates are inches: x = 1 with unit 1 shows 25.40. The zero point is subtracted
    // first, 5 - 7 = -2, and the decimals are then held for each half on its own, so 1500.12 may
    // stand beside 12.5000.
    const Case cases[] = {
        {"small values keep their decimals", 4, 0, 12.5, -3.25, 0, 0, "\t\t12.5000", "\t\t-3.2500"},
        {"from 1000: two decimals", 4, 0, 1500.12345, 12.5, 0, 0, "\t\t1500.12", "\t\t12.5000"},
        {"from 10000: one", 4, 0, 15000.06, 0, 0, 0, "\t\t15000.1", "\t\t0.0000"},
        {"from 100000: none", 4, 0, 150000.4, 0, 0, 0, "\t\t150000", "\t\t0.0000"},
        {"relative to the zero point", 3, 0, 5, 5, 2, 7, "\t\t3.000", "\t\t-2.000"},
        {"in millimetres", 2, 1, 1, 0.5, 0, 0, "\t\t25.40", "\t\t12.70"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(kEditorPcb);
        f.LayOut(c.decimals, c.unit);
        f.window->CursorPoint = {c.x, c.y};
        f.window->ZeroPoint = {c.zeroX, c.zeroY};
        CoordinateTexts t;
        BuildCoordinateTexts(f.window, &t);
        EXPECT_STREQ(c.left, t.left);
        EXPECT_STREQ(c.right, t.right);
    }
}

TEST_F(StatusPanes, GridStepIsWorkedOutFirstAndZoomZeroShowsNothing) {
    Fixture f(kEditorDrawing);
    // The grid comes from the document's record here and not from LayOut, so the window has to
    // work out its step, unit and decimals from that record.
    f.AddGrid(4, 0.5, 0, 3, 1);   // 0.5 mm with 3 decimals
    f.window->CursorPoint = {1.0, 0.0};
    CoordinateTexts t;
    BuildCoordinateTexts(f.window, &t);   // zoom 0: not laid out yet
    EXPECT_STREQ("", t.left);
    EXPECT_STREQ("", t.right);
    BuildAngleDistanceTexts(f.window, &t);
    EXPECT_STREQ("", t.left);
    // At zoom 0 the grid step is left alone as well, so it can still be worked out once the view
    // has a zoom.
    EXPECT_EQ(0.0, f.window->GridStep);

    f.window->Zoom = 4.0;
    BuildCoordinateTexts(f.window, &t);
    // The step is kept in inches, so 0.5 mm becomes 0.5 / 25.4, about 0.0197. The cursor at 1 inch
    // then shows 25.400, with the three decimals of the grid record.
    EXPECT_NEAR(0.5 / 25.4, f.window->GridStep, 1e-12);
    EXPECT_STREQ("\t\t25.400", t.left);
    EXPECT_STREQ("\t\t0.000", t.right);

    Fixture text(kEditorText);   // a text window has no angle and distance
    // The zoom is set so that the window's kind, and not a missing layout, is what leaves the
    // texts empty. The buffer still holds 25.400 from above, so the builder has to clear it.
    text.window->Zoom = 1.0;
    BuildAngleDistanceTexts(text.window, &t);
    EXPECT_STREQ("", t.left);
    EXPECT_STREQ("", t.right);
}

TEST_F(StatusPanes, AngleAndDistanceFromTheRubberBandOriginOrTheZeroPoint) {
    struct Case {
        const char* name;
        WorldPoint origin, zero, cursor;
        int decimals;
        const char* angle;
        const char* distance;
    };
    // The angle runs from 0 to 360 degrees with two decimals, so the direction (1, -1) gives
    // 315.00 and not -45. Its distance, the root of 2, shows as 1.41. An origin of exactly (0, 0)
    // counts as no rubber band: with the zero point at (3, 3), the cursor at (0, 3) is 3 away at
    // 180 degrees. A distance of zero has no direction and shows angle 0.
    const Case cases[] = {
        {"origin above the cursor's foot", {1, 0}, {0, 0}, {1, 2}, 4, "\t\t90.00\xB0", "\t\t2.0000"},
        {"origin at (0, 0): from the zero point", {0, 0}, {3, 3}, {0, 3}, 4, "\t\t180.00\xB0", "\t\t3.0000"},
        {"diagonal", {0, 0}, {0, 0}, {1, -1}, 2, "\t\t315.00\xB0", "\t\t1.41"},
        {"far: decimals held", {0, 0}, {0, 0}, {0, 20000}, 4, "\t\t90.00\xB0", "\t\t20000.0"},
        {"on the reference", {0, 0}, {2, 2}, {2, 2}, 3, "\t\t0.00\xB0", "\t\t0.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(kEditorPcb);
        f.LayOut(c.decimals, 0);
        f.window->RubberBandOrigin = c.origin;
        f.window->ZeroPoint = c.zero;
        f.window->CursorPoint = c.cursor;
        CoordinateTexts t;
        BuildAngleDistanceTexts(f.window, &t);
        EXPECT_STREQ(c.angle, t.left);
        EXPECT_STREQ(c.distance, t.right);
    }
}

TEST_F(StatusPanes, EachPartGoesToItsPainter) {
    Fixture f(kEditorPcb);
    f.LayOut(2, 0);
    f.window->DrawModes = 0;
    UpdateStatusPanes(f.window);   // no readout: part 0 alone
    ASSERT_EQ(1u, Bar().drawings.size());
    f.window->DrawModes = kDrawModeAngleDistance;
    UpdateStatusPanes(f.window);
    // Drawings add up: one from the first update and two from this one, the coordinates and then
    // the angle with the distance, which makes index 2 the readout.
    ASSERT_EQ(3u, Bar().drawings.size());
    EXPECT_EQ(kStatusAngleDistance, Bar().drawings[2].part);

    for (int part = 0; part <= 4; part++) {
        ResetStatusBarFake();
        EXPECT_EQ(1, DrawStatusPane(f.window, part));
        if (part == kStatusClock) {
            // The clock is drawn through the window system and not through the bar. This fake is
            // not reset in the loop, so a count of one also shows that neither the updates above
            // nor the parts drawn before the clock touched it.
            ASSERT_EQ(1u, TheWindowSystemFake().clocksUpdated.size());
            EXPECT_EQ(f.window, TheWindowSystemFake().clocksUpdated[0]);
        } else {
            ASSERT_FALSE(Bar().drawings.empty()) << part;
            EXPECT_EQ(part, Bar().drawings[0].part);
        }
    }
    ResetStatusBarFake();
    // The parts run from 0 to 4; a number on either side is refused with 0 and draws nothing.
    EXPECT_EQ(0, DrawStatusPane(f.window, 5));
    EXPECT_EQ(0, DrawStatusPane(f.window, -1));
    EXPECT_TRUE(Bar().drawings.empty());

    // A window may be without a status bar; both updates then have to return without drawing.
    f.window->StatusBar = nullptr;
    UpdateStatusPanes(f.window);
    UpdateAngleDistancePane(f.window);
    EXPECT_TRUE(Bar().drawings.empty());
}

// ---- Pop-up menus

TEST_F(StatusPanes, GridMenuListsTheTableButNotTheSnapInUse) {
    Fixture f(kEditorPcb);
    Cell* grids = GetHeaderRecord(f.file, kHeaderKeyGridsnaps);
    // The record's value is the number of the table row in use, counted from 1. It agrees with the
    // checked row below, whose id is 30720 + 2.
    grids->value = 2;
    // The first entry of the chain holds the snap in use and is not a row of the table, so four
    // entries give three menu rows.
    f.AddGrid(4, 0.1, 0, 1, 1);    // in use
    f.AddGrid(4, 0.05, 0, 2, 0);
    f.AddGrid(4, 0.1, 0, 1, 1);
    f.AddGrid(8, 1, 40, 4, 0);
    std::vector<StatusMenuItem> items = BuildGridSnapMenu(f.window);
    ASSERT_EQ(5u, items.size());
    struct Row { uint32_t id; const char* text; int checked; };
    // A row's id is 30720 plus its place in the table, from 1. The ratio entry 1, 40 is shown as
    // the fraction 1/40 and not as 0.025. An id of 0 with no text is the separator before the
    // command.
    const Row rows[] = {{30721, "0.05\"", 0}, {30722, "0.1mm", 1}, {30723, "1/40\"", 0}, {0, "", 0},
                        {21319, "Edit Table", 0}};
    for (size_t i = 0; i < 5; i++) {
        EXPECT_EQ(rows[i].id, items[i].id) << i;
        EXPECT_STREQ(rows[i].text, items[i].text) << i;
        EXPECT_EQ(rows[i].checked, items[i].checked) << i;
    }

    // The table now has 43 rows, but the menu stops at 31; the separator and the command still
    // follow, which makes 33 items. The last snap's id is 30720 + 31 = 30751.
    for (int i = 0; i < 40; i++) f.AddGrid(4, 0.01 * (i + 1), 0, 2, 0);
    items = BuildGridSnapMenu(f.window);
    ASSERT_EQ(31u + 2u, items.size());
    EXPECT_EQ(30720u + 31u, items[30].id);
}

TEST_F(StatusPanes, LayerMenuListsVisibleLayersUpToThirtyOne) {
    struct Case { const char* name; int visible; int hidden; size_t items; };
    // Up to 31 visible layers give one item each plus the separator and the table command, 33 in
    // all. With more, a single item that opens the choice takes the place of the whole list,
    // leaving 3; unlike the grid menu, the list is not cut short.
    const Case cases[] = {
        {"31 visible: all listed", 31, 0, 33},
        {"40 visible: choose by dialog", 40, 0, 3},
        {"hidden ones do not count", 31, 12, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(kEditorPcb);
        for (int i = 0; i < c.visible + c.hidden; i++) {
            std::string name = "L" + std::to_string(i);
            // Hidden layers take odd places among the visible ones: with 12 of them, these are 1,
            // 3 and so on up to 23. The builder thus has to skip them one at a time while the ids
            // below stay without gaps.
            bool hidden = i % 2 == 1 && i / 2 < c.hidden;
            // The bit above the 24 bits of colour marks a layer as hidden.
            f.AddLayer(name.c_str(), hidden ? 0x1000000 | 0x123456 : 0x00FF00);
        }
        std::vector<StatusMenuItem> items = BuildLayerMenu(f.window);
        ASSERT_EQ(c.items, items.size());
        if (c.items == 3) {
            EXPECT_EQ(23116u, items[0].id);
            EXPECT_STREQ("Select New Layer", items[0].text);
        } else {
            for (size_t i = 0; i < 31; i++) {
                EXPECT_EQ(30976u + i, items[i].id);
                EXPECT_NE(nullptr, items[i].layer);
            }
        }
        EXPECT_EQ(0u, items[c.items - 2].id);
        EXPECT_EQ(21324u, items[c.items - 1].id);
        EXPECT_STREQ("Modify Layer Table", items[c.items - 1].text);
    }
}

TEST_F(StatusPanes, LayerMenuNumbersSkipHiddenAndNamelessLayersAndChecksTheCurrent) {
    Fixture f(kEditorPcb);
    f.AddLayer("Top", 0xFF0000);
    Cell* hidden = f.AddLayer("Inner", 0x1000000 | 0xFF);
    Cell* bottom = f.AddLayer("Bottom", 0x0000FF);
    // Made straight from its number and given a screen colour but no name, a state that AddLayer
    // cannot produce because it takes a name.
    Cell* nameless = GetNumberedHeaderRecord(f.file, kHeaderKeyLayer, 9);
    ChainAppendValue(nameless, kLayerCodeScreen, 2, WordOfInt(0xFFFFFF), WordOfInt(-1));
    // The display record's value names the current layer by the number kept in that layer's own
    // record.
    GetHeaderRecord(f.file, kHeaderKeyDisplay)->value = bottom->value;

    std::vector<StatusMenuItem> items = BuildLayerMenu(f.window);
    ASSERT_EQ(4u, items.size());
    EXPECT_STREQ("Top", items[0].text);
    EXPECT_EQ(0, items[0].checked);
    EXPECT_STREQ("Bottom", items[1].text);
    EXPECT_EQ(30977u, items[1].id);   // the hidden layer takes no number
    EXPECT_EQ(1, items[1].checked);
    // The item carries the layer's record itself. Its id counts the listed layers, so with a
    // hidden one left out it cannot be turned back into a layer's number.
    EXPECT_EQ(bottom, items[1].layer);

    uint32_t colour;
    char name[32];
    // Reading an entry works for a hidden layer too and returns the colour without the hidden bit;
    // leaving such layers out is up to the menu builder.
    EXPECT_EQ(1, ReadLayerMenuEntry(hidden, &colour, name, sizeof name));
    EXPECT_EQ(0xFFu, colour);
    EXPECT_STREQ("Inner", name);
    EXPECT_EQ(0, ReadLayerMenuEntry(nameless, &colour, name, sizeof name));
    // The buffer still held "Inner" from the call before, so a failed read must empty the name.
    EXPECT_STREQ("", name);
}

TEST_F(StatusPanes, MenusNeedADocument) {
    Fixture f(kEditorPcb);
    // The document still lies in the window's ring, from which the fixture releases it, so
    // clearing this pointer loses nothing.
    f.window->ActiveDataFile = nullptr;
    EXPECT_TRUE(BuildGridSnapMenu(f.window).empty());
    EXPECT_TRUE(BuildLayerMenu(f.window).empty());
}

TEST_F(StatusPanes, RightClickFindsTheGridOrLayerPane) {
    Fixture f(kEditorPcb);
    f.AddGrid(4, 0.1, 0, 1, 0);
    GetHeaderRecord(f.file, kHeaderKeyDisplay)->value = f.AddLayer("Top", 0xFF)->value;
    CopyText(f.window->CommandPrompt, kPromptSize, "Edit");
    // Drawing the pane also records the two rectangles that the right click is tested against, so
    // it has to come before any call of StatusPaneMenuAt.
    UpdateGridLayerPane(f.window);
    // Part 3 starts at 450, 8 pixels a character, each end 2 characters
    // after its text: "Edit" (4), "Edit  Grid: 0.1"" (16), then
    // "  Layer: XXX Top" (32).
    EXPECT_EQ(450 + 6 * 8, f.window->GridPaneRect.left);
    EXPECT_EQ(450 + 18 * 8, f.window->GridPaneRect.right);
    EXPECT_EQ(450 + 34 * 8, f.window->LayerPaneRect.right);
    struct Case { int x; int menu; };
    // The left edge belongs to a rectangle and the right edge does not: 593 is still the grid, 594
    // already the layer, and 722 is outside both.
    const Case cases[] = {{460, 0}, {497, 0}, {498, 1}, {593, 1}, {594, 2}, {721, 2}, {722, 0}};
    for (const Case& c : cases) EXPECT_EQ(c.menu, StatusPaneMenuAt(f.window, ScreenPoint{c.x, 10})) << c.x;
    // At 600 the layer pane would be hit, so it is the height of the point that rules this one
    // out.
    EXPECT_EQ(0, StatusPaneMenuAt(f.window, ScreenPoint{600, 25}));
}

TEST_F(StatusPanes, LayerItemSwatchAndDot) {
    // The item is 200 wide and runs from 20 to 40. The swatch lies at its right end, from 166 to
    // 194, with 6 pixels free beside it and 3 above and below. The dot is 6 pixels square, 6 in
    // from the left and 6 below the item's top.
    LayerItemGeometry g = LayoutLayerMenuItem(ScreenRect{0, 20, 200, 40});
    EXPECT_EQ(200 - 40 + 6, g.swatch.left);
    EXPECT_EQ(23, g.swatch.top);
    EXPECT_EQ(194, g.swatch.right);
    EXPECT_EQ(37, g.swatch.bottom);
    EXPECT_EQ(6, g.dot.left);
    EXPECT_EQ(26, g.dot.top);
    EXPECT_EQ(12, g.dot.right);
    EXPECT_EQ(32, g.dot.bottom);
}

// ---- The widths of the panes

TEST_F(StatusPanes, AGridOfOtherDecimalsLaysTheBarOutAgainBeforeItsNumbersAreDrawn) {
    Fixture pcb(kEditorPcb);
    pcb.LayOut(3, 0);
    const int half = MeasureStatusPanes(pcb.window).numberHalf;
    // Part 0 holds two number halves side by side. Giving it exactly twice the measured half makes
    // the bar fit this grid, so the first update has no reason to lay it out.
    TheStatusBarFake().parts[0] = {0, 0, 2 * half, 20};   // laid out for this grid
    UpdateStatusPanes(pcb.window);
    EXPECT_EQ(TheStatusBarFake().layouts, 0);
    // Six decimals need a wider half than the three the bar was laid out for, so the next update
    // has to ask for one new layout before it draws.
    pcb.LayOut(6, 0);
    UpdateStatusPanes(pcb.window);
    EXPECT_EQ(TheStatusBarFake().layouts, 1);
    ASSERT_FALSE(TheStatusBarFake().drawings.empty()) << "the numbers are drawn all the same";
}

TEST_F(StatusPanes, EveryTextOfAFixedPaneFitsItsMeasuredWidth) {
    // What a pane holds must fit in it with the painters' margins: the
    // recording bar measures 8 pixels a character. A coordinate half needs
    // 3 pixels before its text, 4 after it and half of the 2 between two
    // parts; the indicators 3 before, 4 at either side and the 2 between
    // parts; the clock 10 in all.
    constexpr int kHalfMargins = 8, kIndicatorMargins = 13, kClockMargins = 10;
    auto fits = [&](EditingWindow* window, const std::string& text, int width, int margins) {
        // The leading tabs are part of the text handed to the bar but take no width, so they are
        // cut off before measuring. The text must hold something besides tabs: with nothing to
        // find, substr would throw.
        std::string shown = text.substr(text.find_first_not_of('\t'));
        return MeasureStatusText(window, shown.c_str()) + margins <= width;
    };

    Fixture text(kEditorText);
    StatusPaneWidths textPanes = MeasureStatusPanes(text.window);
    // Shown from 1, this is 99999999, eight digits; the column below becomes 999999, six digits.
    text.window->Text.CaretLineIndex = 99999998;   // a text of a hundred million lines
    text.window->Text.CaretColumn = 999998;
    CoordinateTexts lineColumn;
    BuildCoordinateTexts(text.window, &lineColumn);
    EXPECT_TRUE(fits(text.window, lineColumn.left, textPanes.numberHalf, kHalfMargins)) << lineColumn.left;
    EXPECT_TRUE(fits(text.window, lineColumn.right, textPanes.numberHalf, kHalfMargins)) << lineColumn.right;

    // The longest coordinate of each magnitude at the grid's decimals, and
    // the widest angle and distance: the panes are measured for the grid.
    Fixture pcb(kEditorPcb);
    StatusPaneWidths pcbPanes = MeasureStatusPanes(pcb.window);
    for (int decimals : {6, kDefaultUnitDecimals, 3, 1, 0}) {
        pcb.LayOut(decimals, 0);
        // The width depends on the grid's decimals, so the panes are measured again after each
        // LayOut; a width from the round before would be the wrong one to test against.
        pcbPanes = MeasureStatusPanes(pcb.window);
        EXPECT_GT(pcbPanes.numberHalf, textPanes.numberHalf);
        // Several of these grow by a digit when rounded: -999.99999 to three decimals is
        // -1000.000, one character more than -999.999, and -99999.96 to one decimal is -100000.0.
        // The width has to allow for that carry.
        for (double x : {-999.99999, -999.9999996, -9999.99, -99999.96, 0.00001}) {
            // Both coordinates are the same, so checking the left text covers the right one too.
            pcb.window->CursorPoint = {x, x};
            CoordinateTexts t;
            BuildCoordinateTexts(pcb.window, &t);
            EXPECT_TRUE(fits(pcb.window, t.left, pcbPanes.numberHalf, kHalfMargins)) << t.left << " at " << decimals;
            // Seen from a reference at (0, 0), this point lies just short of 270 degrees, which
            // gives an angle of three digits, and its distance stays under 1000, where the grid's
            // full decimals are still shown.
            pcb.window->CursorPoint = {-0.001, -999.9};
            BuildAngleDistanceTexts(pcb.window, &t);
            EXPECT_TRUE(fits(pcb.window, t.left, pcbPanes.numberHalf, kHalfMargins)) << t.left << " at " << decimals;
            EXPECT_TRUE(fits(pcb.window, t.right, pcbPanes.numberHalf, kHalfMargins)) << t.right << " at " << decimals;
        }
    }
    pcb.LayOut(3, 0);
    StatusPaneWidths threeDecimals = MeasureStatusPanes(pcb.window);
    pcb.LayOut(kDefaultUnitDecimals, 0);
    // Guards against a fixed width chosen for the worst case, which would pass the checks above
    // but take room from the message pane.
    EXPECT_LT(threeDecimals.numberHalf, MeasureStatusPanes(pcb.window).numberHalf)
        << "a grid of fewer decimals leaves the message pane more room";

    IndicatorPane indicators;
    BuildIndicatorPane(pcb.window, &indicators);
    EXPECT_TRUE(fits(pcb.window, indicators.text, pcbPanes.indicators, kIndicatorMargins)) << indicators.text;
    EXPECT_GE(pcbPanes.indicators, 8 * StatusCharWidth(pcb.window)) << "the four tools lie in the pane";

    // Every time of day, and every sound's name shown in its place.
    uint32_t savedOptions = OptionFlags;
    // The option is cleared for the loop and put back at the end, since the flags are global. The
    // checks in between are EXPECTs, which do not leave the test, so the line that restores them
    // is reached even after a failure.
    OptionFlags &= ~kOptionSoundblasterTones;
    using Play = int (*)();
    // The null entry stands for the plain clock with no sound's name in its place.
    const Play sounds[] = {nullptr,   PlayTick, PlayPeep,    ErrorBeep, PlayBeop,  PlayBeeBeep,
                           PlayAhHa,  PlayOhOh, PlayScreech, PlayBlast, PlayFinished};
    for (Play play : sounds) {
        if (play) play();
        for (int hour = 0; hour < 24; hour++) {
            LocalTime time = {2026, 12, 1, 14, hour, 59, 59, 0};
            char clock[32];
            // The cursor is made anew for each hour because the clock's text is appended at it; a
            // kept cursor would string the times together.
            OutCursor out = OutCursorOf(clock, sizeof clock);
            AppendClockText(out, time);
            EXPECT_TRUE(fits(pcb.window, clock, pcbPanes.clock, kClockMargins)) << clock;
        }
        // Ages the sound until nothing of it is left, so that its name does not show in the next
        // round or in a later test.
        while (AgeVisualSound()) {
        }
    }
    OptionFlags = savedOptions;
}
