// The Zoom menu: steps about the cross-hair and the pointer, the zoom
// window with its degenerate corners, centring and the fits.
#include "tests/commands/commandscript.h"

#include <cmath>

#include "commands/zoom.h"
#include "dialogs/posix/commanddialogs_fake.h"
#include "graphic/pointer.h"
#include "core/framehooks.h"
#include "core/options.h"
#include "core/programstate.h"
#include "resources/commandcodes.rh"

using namespace commandscript;

namespace {

// The tests pick a world point, zoom, and check where that point shows afterwards. ScreenX and
// ScreenY work this out from Zoom (pixels per world unit) and ViewOrigin (the world point at the
// lower left), apart from the zoom code itself. The client area they count on is 808 by 408
// pixels, so its centre is at 404, 204.
class ZoomTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        // An entry n stands for a factor of 2^(1/n): 2 gives the square root of 2, 1 gives 2 and 4
        // gives 2^(1/4). The factors in the tests depend on these three values.
        ZoomStepTable[0] = 2, ZoomStepTable[1] = 1, ZoomStepTable[2] = 4;
    }
    // A NaN or an infinity fails here in either the zoom or the origin. The origin can overflow
    // while the zoom is still finite, since pixels are divided by the zoom to get it.
    void ExpectSaneView(const char* name) {
        EXPECT_TRUE(std::isfinite(window->Zoom) && window->Zoom > 0) << name;
        EXPECT_TRUE(std::isfinite(window->ViewOrigin.x) && std::isfinite(window->ViewOrigin.y)) << name;
    }
    // Where the world point shows, in client pixels.
    double ScreenX(double x) { return (x - window->ViewOrigin.x) * window->Zoom; }
    // Client y runs downwards and world y upwards, so the origin shows at 408, the bottom edge.
    double ScreenY(double y) { return 408 - (y - window->ViewOrigin.y) * window->Zoom; }
};

TEST_F(ZoomTest, EveryStepOfTheMenuKeepsTheCrossHairInPlace) {
    struct Case {
        const char* name;
        uint32_t code;
        double factor;
    } cases[] = {
        {"ZI: the first step, the square root of 2", CMD_ZOOM_IN, std::sqrt(2.0)},
        {"ZO", CMD_ZOOM_OUT, 1 / std::sqrt(2.0)},
        {"Z): the second step, 2", CMD_ZOOM_IN_SECOND, 2.0},
        {"Z/", CMD_ZOOM_OUT_SECOND, 0.5},
        {"Zi: the third step, 2^(1/4)", CMD_ZOOM_IN_THIRD, std::pow(2.0, 0.25)},
        {"Zo", CMD_ZOOM_OUT_THIRD, std::pow(2.0, -0.25)},
    };
    for (const Case& c : cases) {
        // Every case starts from the same view, or the factors of the earlier cases would add up.
        window->Zoom = 100, window->ViewOrigin = {0.5, -0.25};
        window->CrossHairState = kCrossHairTracking;
        MoveTo(2.5, 1.5);
        // The position has to be taken before the command, which changes both Zoom and ViewOrigin.
        double sx = ScreenX(2.5), sy = ScreenY(1.5);
        EXPECT_EQ(Command(c.code, kSourceKey), 1) << c.name;
        EXPECT_NEAR(window->Zoom, 100 * c.factor, 1e-9) << c.name;
        EXPECT_NEAR(ScreenX(2.5), sx, 1e-9) << c.name;
        EXPECT_NEAR(ScreenY(1.5), sy, 1e-9) << c.name;
        EXPECT_EQ(window->PendingCommand, 0) << c.name;   // zoom never becomes pending
    }
    window->Zoom = 100;
    Command(CMD_ZOOM_IN, kSourceKey);
    Command(CMD_ZOOM_IN, kSourceKey);
    EXPECT_NEAR(window->Zoom, 200, 1e-9);   // two presses double it
}

// The pointer counts in client pixels. At zoom 100, pixel 200, 100 is the world point 2 right of
// and 3.08 above the origin, and this point must show at the same pixel after the step.
TEST_F(ZoomTest, WithoutTheCrossHairThePointUnderThePointerStays) {
    FakeSystemPointer().position = {200, 100};
    window->CrossHairState = kCrossHairOff;
    double wx = 200 / 100.0 + window->ViewOrigin.x, wy = (408 - 100) / 100.0 + window->ViewOrigin.y;
    EXPECT_EQ(ZoomInAtCursor(window, 1), 1);
    EXPECT_NEAR(ScreenX(wx), 200, 1e-9);
    EXPECT_NEAR(ScreenY(wy), 100, 1e-9);
}

// A step of 0, a null window and a zoom of 0 are refused with 0. For the extreme zooms the return
// value is left open, and just a finite view with a zoom above 0 is required.
TEST_F(ZoomTest, StepsThatCannotZoomDoNothing) {
    EXPECT_EQ(ZoomInAtCursor(window, 0), 0);
    EXPECT_EQ(ZoomInAtCursor(nullptr, 2), 0);
    window->Zoom = 0;
    EXPECT_EQ(ZoomOutAtCursor(window, 2), 0);
    EXPECT_EQ(window->Zoom, 0);
    window->Zoom = 1e-320;   // a step would leave nothing above 0
    window->CrossHairState = kCrossHairTracking;
    ZoomOutAtCursor(window, -1);
    ZoomOutAtCursor(window, 1);
    ExpectSaneView("a vanishing zoom");
    // The largest double is about 1.8e308, so doubling this zoom would make it infinite.
    window->Zoom = 1e308;
    ZoomInAtCursor(window, 1);
    ExpectSaneView("an overflowing zoom");
}

// The rectangle is fitted into 800 by 400 pixels, and the smaller of the two zooms wins. For 4 by
// 1 units, x gives 800 / 4 = 200 and y gives 400 / 1 = 400, so 200 is taken. An axis with no span
// is left out, which avoids a division by zero; with no span in either, the view is just centred.
TEST_F(ZoomTest, ZoomWindowFitsTheRectangle) {
    struct Case {
        const char* name;
        WorldPoint a, b;
        double zoom;       // expected, 0: unchanged
        WorldPoint centre;
    } cases[] = {
        {"0,0 to 4,1: the x axis limits", {0, 0}, {4, 1}, 200, {2, 0.5}},
        {"corners given the other way round", {4, 1}, {0, 0}, 200, {2, 0.5}},
        {"a zero span in x: y decides", {1, 0}, {1, 2}, 200, {1, 1}},
        {"a zero span in y: x decides", {0, 3}, {8, 3}, 100, {4, 3}},
        {"coincident corners keep the zoom", {3, 3}, {3, 3}, 0, {3, 3}},
    };
    for (const Case& c : cases) {
        window->Zoom = 50, window->ViewOrigin = {0, 0};
        window->CrossHairState = kCrossHairTracking;
        Command(CMD_ZOOM_WINDOW, kSourceAtCursor);
        Click(c.a.x, c.a.y);
        Click(c.b.x, c.b.y);
        ExpectSaneView(c.name);
        // A zoom of 0 in the table means that the 50 set above must still be there.
        EXPECT_NEAR(window->Zoom, c.zoom ? c.zoom : 50, 1e-9) << c.name;
        EXPECT_NEAR(ScreenX(c.centre.x), 404, 1e-9) << c.name;
        EXPECT_NEAR(ScreenY(c.centre.y), 204, 1e-9) << c.name;
        // The second corner ends the command, so neither a click step nor a prompt may be left
        // behind.
        EXPECT_EQ(window->PriorityClickStep, nullptr) << c.name;
        EXPECT_STREQ(window->PriorityStepPrompt, "") << c.name;
    }
}

// After the first corner a rubber band is shown and a click step waits; Escape has to clear both
// and keep the cross-hair and the zoom.
TEST_F(ZoomTest, EscapeAfterTheFirstCornerLeavesTheZoom) {
    window->CrossHairState = kCrossHairTracking;
    Command(CMD_ZOOM_WINDOW, kSourceKey);
    Click(1, 1);
    EXPECT_EQ(window->RubberBandMode, 2);
    Escape();
    EXPECT_EQ(window->RubberBandMode, 0);
    EXPECT_EQ(window->PriorityClickStep, nullptr);
    EXPECT_DOUBLE_EQ(window->Zoom, 100);
    EXPECT_NE(window->CrossHairState, kCrossHairOff);
}

// Chosen with the mouse, the command cannot take the point under the pointer, as that is on the
// menu. It asks for a click, and the clicked point moves to the centre of the window.
TEST_F(ZoomTest, CentreFromTheMenuWaitsForTheClick) {
    window->CrossHairState = kCrossHairTracking;
    Command(CMD_ZOOM_CENTER, kSourceMouse);
    EXPECT_STREQ(window->PriorityStepPrompt, "Zoom Center: Select point to be centered.");
    Click(10, 20);
    EXPECT_NEAR(ScreenX(10), 404, 1e-9);
    EXPECT_NEAR(ScreenY(20), 204, 1e-9);
    EXPECT_EQ(window->PriorityClickStep, nullptr);
}

// These commands do not work out a zoom themselves. They store the rectangle in Extents, set Zoom
// to 0 and leave the rest to the repaint they ask for.
TEST_F(ZoomTest, FitsAskTheRepaintForTheirRectangle) {
    Line(1, 1, 3, 2);
    Line(-5, 0, -4, 0, 2);
    Command(CMD_ZOOM_EXTENTS, kSourceKey);
    EXPECT_EQ(window->Zoom, 0);
    EXPECT_EQ(window->RedrawRequest, kRepaintAll);
    // The lines run in x from -5 to 3. Inequalities are used because the extents may reach beyond
    // the end points.
    EXPECT_LE(window->Extents[0], -5);
    EXPECT_GE(window->Extents[2], 3);
    // The fit above left the zoom at 0, so it is set to a usable value before the next command.
    window->Zoom = 100;
    double extents[4] = {window->Extents[0], window->Extents[1], window->Extents[2], window->Extents[3]};
    Command(CMD_ZOOM_BLOCK, kSourceKey);   // without a block: the whole file
    for (int i = 0; i < 4; i++) EXPECT_EQ(window->Extents[i], extents[i]);
    Command(CMD_ZOOM_ONLY, kSourceKey);
    EXPECT_EQ(window->RedrawRequest, kRepaintOnly);
    Command(CMD_ZOOM_REDRAW, kSourceKey);
    EXPECT_EQ(window->RedrawRequest, kRepaintAll);
}

}  // namespace

namespace {

// A pixel is 0.05 units wide, so one screen pixel to each needs a zoom of 1 / 0.05 = 20.
TEST_F(ZoomTest, AbsoluteShowsAPixelArrayOnePixelToAPixel) {
    AddPixelArray(head, 40, 20, 0, 1, 1, 0.05);
    window->CrossHairState = kCrossHairTracking;
    MoveTo(1.5, 1.5);
    EXPECT_EQ(Command(CMD_ZOOM_ABSOLUTE, kSourceKey), 1);
    EXPECT_DOUBLE_EQ(window->Zoom, 20);
    ExpectSaneView("absolute");
    // Away from it, the window's current pixel array is shown instead.
    window->Zoom = 100;
    // The array covers about 1 to 3 in x and 1 to 2 in y, so this point is well outside it.
    MoveTo(30, 30);
    Sounds();
    EXPECT_EQ(Command(CMD_ZOOM_ABSOLUTE, kSourceKey), 1);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_DOUBLE_EQ(window->Zoom, 20);
    // Centred on its pixels, the first at (1, 1), the last at (2.95, 1.95).
    EXPECT_NEAR(ScreenX(1.975), 404, 1e-9);
    EXPECT_NEAR(ScreenY(1.475), 204, 1e-9);
}

// With no array under the cross-hair and none in the window, the command beeps and the zoom stays
// as it was.
TEST_F(ZoomTest, AbsoluteWithoutAnyPixelArrayBeeps) {
    window->Zoom = 100;
    MoveTo(1, 1);
    Sounds();
    Command(CMD_ZOOM_ABSOLUTE, kSourceKey);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    EXPECT_EQ(window->Zoom, 100);
}

TEST_F(ZoomTest, ScaleTypedKeepsThePointUnderThePointer) {
    struct Case {
        const char* name;
        CommandDialogAnswer answer;
        double zoom;   // afterwards
    } cases[] = {
        {"50 typed", {"ZoomScale", 1, "50"}, 50},
        {"escaped", {"ZoomScale", 0, ""}, 100},
        {"0 refused by the dialog", {"ZoomScale", 0, "0"}, 100},
        {"no dialog in this build", {"", 0, ""}, 100},
    };
    for (const Case& c : cases) {
        ResetCommandDialogFake();
        // An empty name leaves the script empty, which to the fake means that the dialog does not
        // exist. The attempt to open it is recorded all the same, so the last check holds for this
        // case too.
        if (!c.answer.templateName.empty()) TheCommandDialogFake().script.push_back(c.answer);
        window->Zoom = 100;
        window->ViewOrigin = {1, 1};
        FakeSystemPointer().position = {300, 100};
        // The point under the pointer is (4, 4.08). At a zoom of 50 it stays there only if the
        // origin moves to 4 - 300 / 50 = -2 in x and 4.08 - 308 / 50 = -2.08 in y.
        double wx = 1 + 300 / 100.0, wy = 1 + (408 - 100) / 100.0;
        Command(CMD_ZOOM_SCALE, kSourceKey);
        EXPECT_EQ(window->Zoom, c.zoom) << c.name;
        EXPECT_NEAR(ScreenX(wx), 300, 1e-9) << c.name;
        EXPECT_NEAR(ScreenY(wy), 100, 1e-9) << c.name;
        EXPECT_EQ(TheCommandDialogFake().opened, std::vector<std::string>{"ZoomScale 23123"}) << c.name;
    }
}

// The command returns 1 in each case; a repaint is asked for only when the current layer really
// changes. The number 0x10000 must be refused as a whole, since cut to 16 bits it would turn into
// layer 0.
TEST_F(ZoomTest, LayerChosenBecomesCurrentAndRepaintsOnlyThatLayer) {
    struct Case {
        const char* name;
        intptr_t chosen;
        int layer;          // current afterwards
        uint32_t repaint;
    } cases[] = {
        {"the bottom layer", 2, 2, kRepaintNewLayer},
        {"escaped", -1, 1, 0},
        {"the current layer already", 1, 1, 0},
        {"beyond the layer numbers", 0x10000, 1, 0},
    };
    for (const Case& c : cases) {
        ResetCommandDialogFake();
        TheCommandDialogFake().script.push_back({"SelectLayer", c.chosen, ""});
        // The first case changes the current layer, so it is set back to 1 each time.
        SetCurrentLayer(window, 1);
        window->RedrawRequest = 0;
        EXPECT_EQ(Command(CMD_ZOOM_LAYER, kSourceKey), 1) << c.name;
        EXPECT_EQ(CurrentLayer(window), c.layer) << c.name;
        EXPECT_EQ(window->RedrawRequest, c.repaint) << c.name;
    }
}

}  // namespace
