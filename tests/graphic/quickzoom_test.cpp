// The Quick Zoom window's portable side: a click that stays within 9 pixels
// and 3 ticks centres the main view, a drag over a rectangle zooms to it and
// a drag along a line is a click, a right drag scrolls the main view by the
// hand's move scaled by the zooms, and the locator follows the main view.
#include "graphic/quickzoom.h"

#include <gtest/gtest.h>

#include "core/datafile.h"

namespace {

class QuickZoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        main = NewEditingWindowRecord(kEditorPcb, 0);
        overview = NewEditingWindowRecord(kEditorPcb, 0);
        main->WindowRect = {0, 0, 808, 408};
        main->Zoom = 100;
        main->ViewOrigin = {0, 0};
        overview->WindowRect = {0, 0, 200, 100};
        overview->Zoom = 10;   // a tenth of the main zoom
        overview->ViewOrigin = {0, 0};
    }
    void TearDown() override {
        FreeEditingWindowRecord(main);
        FreeEditingWindowRecord(overview);
    }
    EditingWindow* main = nullptr;
    EditingWindow* overview = nullptr;
};

TEST_F(QuickZoomTest, WhichMovesCountAsADrag) {
    struct Case {
        ScreenPoint at;
        uint32_t tick;
        bool counts;
    };
    const Case cases[] = {
        {{109, 50}, 103, false}, {{100, 59}, 102, false}, {{110, 50}, 101, true},
        {{100, 50}, 104, true},  {{91, 41}, 100, false},
    };
    for (const Case& c : cases) {
        QuickZoomDrag drag;
        BeginQuickZoomDrag(drag, {100, 50}, 100);
        EXPECT_EQ(AcceptQuickZoomMove(drag, c.at, c.tick), c.counts) << c.at.x << "," << c.at.y << " @" << c.tick;
        EXPECT_EQ(drag.moves, c.counts ? 1 : 0);
    }
}

TEST_F(QuickZoomTest, AClickCentresADragZoomsAndALineIsAClick) {
    QuickZoomDrag drag;
    BeginQuickZoomDrag(drag, {50, 50}, 0);
    AcceptQuickZoomMove(drag, {55, 52}, 2);   // within 9 pixels and 3 ticks
    EXPECT_EQ(EndQuickZoomLeftDrag(main, overview, drag, {55, 52}), 0);
    EXPECT_DOUBLE_EQ(main->Zoom, 100);
    // (55, 52) in the overview is (5.5, 4.8); the view of 8.08 x 4.08 centres on it.
    EXPECT_NEAR(main->ViewOrigin.x, 5.5 - 4.04, 1e-9);
    EXPECT_NEAR(main->ViewOrigin.y, 4.8 - 2.04, 1e-9);

    BeginQuickZoomDrag(drag, {20, 80}, 0);
    ASSERT_TRUE(AcceptQuickZoomMove(drag, {60, 60}, 5));
    EXPECT_EQ(EndQuickZoomLeftDrag(main, overview, drag, {60, 60}), 1);
    // 4 x 2 world units into 800 x 400 pixels.
    EXPECT_DOUBLE_EQ(main->Zoom, 200);
    EXPECT_NEAR(main->ViewOrigin.x, (2 + 6 - 808 / 200.0) / 2, 1e-9);
    EXPECT_NEAR(main->ViewOrigin.y, (2 + 4 - 408 / 200.0) / 2, 1e-9);

    // A drag straight across has no height: no infinite zoom, a click.
    BeginQuickZoomDrag(drag, {20, 80}, 0);
    ASSERT_TRUE(AcceptQuickZoomMove(drag, {60, 80}, 5));
    EXPECT_EQ(EndQuickZoomLeftDrag(main, overview, drag, {60, 80}), 0);
    EXPECT_DOUBLE_EQ(main->Zoom, 200);
}

TEST_F(QuickZoomTest, ARightDragScrollsTheMainViewByTheScaledMove) {
    ScreenPoint step = QuickZoomPanStep(main, overview, 40, 0);
    EXPECT_EQ(step.x, -400);
    EXPECT_EQ(step.y, 0);
    step = QuickZoomPanStep(main, overview, -3, 7);
    EXPECT_EQ(step.x, 30);
    EXPECT_EQ(step.y, -70);
    overview->Zoom = 0;
    step = QuickZoomPanStep(main, overview, 40, 40);
    EXPECT_EQ(step.x, 0);
    EXPECT_EQ(step.y, 0);
}

TEST_F(QuickZoomTest, TheLocatorIsTheMainViewsRectangle) {
    SetQuickZoomLocator(overview, main);
    EXPECT_DOUBLE_EQ(overview->Locator.x2, 8.08);
    main->Zoom = 200;   // a menu zoom
    main->ViewOrigin = {1, 2};
    SetQuickZoomLocator(overview, main);
    EXPECT_DOUBLE_EQ(overview->Locator.x1, 1);
    EXPECT_DOUBLE_EQ(overview->Locator.y1, 2);
    EXPECT_DOUBLE_EQ(overview->Locator.x2, 1 + 4.04);
    EXPECT_DOUBLE_EQ(overview->Locator.y2, 2 + 2.04);
    main->Zoom = 0;   // counts as 1
    SetQuickZoomLocator(overview, main);
    EXPECT_DOUBLE_EQ(overview->Locator.x2, 809);
}

TEST_F(QuickZoomTest, TheRubberRectangleIsTheLocatorWhileDragging) {
    QuickZoomDrag drag;
    BeginQuickZoomDrag(drag, {60, 20}, 0);
    // Dragged up-left of the press: the corners come out ordered.
    ASSERT_EQ(SetQuickZoomRubber(overview, main, drag, {20, 80}), 1);
    EXPECT_DOUBLE_EQ(overview->Locator.x1, 2);
    EXPECT_DOUBLE_EQ(overview->Locator.y1, 2);
    EXPECT_DOUBLE_EQ(overview->Locator.x2, 6);
    EXPECT_DOUBLE_EQ(overview->Locator.y2, 8);
    // The overview placed on the screen reads the same client pixels.
    overview->WindowRect = {500, 300, 700, 400};
    ASSERT_EQ(SetQuickZoomRubber(overview, main, drag, {20, 80}), 1);
    EXPECT_DOUBLE_EQ(overview->Locator.x1, 2);
    EXPECT_DOUBLE_EQ(overview->Locator.y2, 8);
    // Without a zoom in either window nothing is framed yet.
    for (EditingWindow* w : {main, overview}) {
        const LocatorRect before = overview->Locator;
        const double zoom = w->Zoom;
        w->Zoom = 0;
        EXPECT_EQ(SetQuickZoomRubber(overview, main, drag, {100, 100}), 0);
        EXPECT_DOUBLE_EQ(overview->Locator.x2, before.x2);
        w->Zoom = zoom;
    }
}

}  // namespace
