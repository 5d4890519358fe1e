// Crop margins with the anchor kept in place, and the 3 by 3 neighbourhood
// filters: worked values, edges, types, one-step undo, and the Edit menu's
// rows that run them.
#include "zodariv/cropfilter.h"

#include <gtest/gtest.h>

#include "core/decode.h"
#include "pixel/imageslots.h"
#include "pixel/rotate.h"
#include "resources/commandcodes.rh"
#include "commands/pixelcrop.h"
#include "commands/pixelrectify.h"
#include "core/undo.h"
#include "graphic/grabpreview.h"
#include "commands/posix/editdialog_fake.h"
#include "platform/posix/messagebox_fake.h"
#include "platform/messagebox.h"
#include "tests/commands/commandscript.h"
#include "tests/zodariv/pixeltools.h"

using namespace pixeltools;

namespace {

// Exercises cropping, neighbourhood filters, corner warps and buffer helpers at two levels. The
// lower level calls the pixel functions directly on an item or on loose buffers and compares
// single samples with values worked out by hand. The upper level goes through the editor: MoveTo
// places the pointer, Command starts a command, the faked dialog answers it, Click and Escape
// drive the pending window->ClickStep, and the result is read from window->CurrentPixelArray. The
// image has to be fetched again after an operation, since the item may then hold another buffer.
// Later fixtures build on earlier ones, so a change to the crop fixture reaches the rectangularize
// and rectification tests too.
class CropTest : public testitems::DocumentTest {};

TEST_F(CropTest, MarginsCutOrAddAndTheAnchorKeepsThePixelsInPlace) {
    struct Case {
        const char* name;
        uint8_t anchor;
        PixelMargins m;
        int columns, rows;        // result size
        int firstOld;             // old value of the new top-left pixel (0: border)
        // With anchor 0 the item's position is its lower left corner: cutting 10 on the left moves
        // x by 10 pixels, while cutting the top leaves y alone. A centred anchor moves by half the
        // difference of opposite margins: (6 - 2) / 2 = 2 in x, and (bottom 6 - top 2) / 2 = 2 in
        // y.
        double dx, dy;            // anchor movement in pixels
    } cases[] = {
        {"left 10 top 5", 0, {10, 5, 0, 0}, 90, 75, 5 * 100 + 10 + 1, 10, 0},
        {"-2 all round", 0, {-2, -2, -2, -2}, 104, 84, 0, -2, -2},
        {"right 10, right anchor", kAnchorRight, {0, 0, 10, 0}, 90, 80, 1, -10, 0},
        {"top 4, top anchor", kAnchorTop, {0, 4, 0, 0}, 100, 76, 401, 0, -4},
        {"centred", kAnchorCentreX | kAnchorCentreY, {6, 2, 2, 6}, 92, 72, 201 + 6, 2, 2},
    };
    for (const Case& c : cases) {
        // The item stands at (1.0, 2.0) with 0.5 units per pixel, so a 10-pixel shift of the
        // anchor is expected as x = 1.0 + 10 * 0.5 = 6.0.
        Cell* item = testitems::AddPixelArray(doc, 100, 80, c.anchor, 1.0, 2.0, 0.5);
        PixelBuffer* old = GetCurrentImage(item);
        // Running numbers identify the pixel that lands in the new corner, but they wrap in a
        // byte, so the expectation needs the same mask: 5 * 100 + 10 + 1 = 511 becomes 255.
        for (int r = 0; r < 80; r++)
            for (int col = 0; col < 100; col++) old->rowTable[r][col] = uint8_t((r * 100 + col + 1) & 0xFF);
        const int expectedFirst = c.firstOld & 0xFF;
        ASSERT_EQ(CropPixelArray(item, &c.m, 0), 1) << c.name;
        PixelBuffer* image = GetCurrentImage(item);
        EXPECT_EQ(image->columns, c.columns) << c.name;
        EXPECT_EQ(image->rows, c.rows) << c.name;
        EXPECT_EQ(image->rowTable[0][0], expectedFirst) << c.name;
        PixelArrayCells cells;
        IndexPixelArrayCells(&cells, item);
        // The item's cells record the image size as well, and it must follow the buffer.
        EXPECT_EQ(SlotColumns(cells.currentImage), c.columns) << c.name;
        EXPECT_DOUBLE_EQ(cells.x->a.d, 1.0 + c.dx * 0.5) << c.name;
        EXPECT_DOUBLE_EQ(cells.y->a.d, 2.0 + c.dy * 0.5) << c.name;
    }
    // The enlarged image has a 2-pixel zero border around the old pixels.
    Cell* item = testitems::AddPixelArray(doc, 3, 2, 0, 0, 0, 0.1);
    // The 3 x 2 image becomes 7 x 6. Old pixel (0, 0) moves to row 2, column 2, and the last old
    // pixel, value 6, to row 3, column 4; row 4 is already border.
    const PixelMargins grow{-2, -2, -2, -2};
    ASSERT_EQ(CropPixelArray(item, &grow, 0), 1);
    PixelBuffer* image = GetCurrentImage(item);
    EXPECT_EQ(image->rowTable[1][1], 0);
    EXPECT_EQ(image->rowTable[2][2], 1);
    EXPECT_EQ(image->rowTable[3][4], 6);
    EXPECT_EQ(image->rowTable[4][4], 0);
}

TEST_F(CropTest, RefusedCropsChangeNothing) {
    Cell* item = testitems::AddPixelArray(doc, 100, 80, 0, 0, 0, 0.1);
    PixelBuffer* before = GetCurrentImage(item);
    // In order: nothing to cut, no columns left (50 + 50 of 100), no rows left (40 + 40 of 80),
    // and a left cut past the right edge, where the 100 - 120 + 30 = 10 remaining columns would
    // hold no old pixel.
    const PixelMargins refused[] = {
        {0, 0, 0, 0}, {50, 0, 50, 0}, {0, 40, 0, 40}, {120, 0, -30, 0},
        {-32700, 0, 0, 0},   // beyond the widest image
    };
    for (const PixelMargins& m : refused) EXPECT_EQ(CropPixelArray(item, &m, 0), 0) << m.left << " " << m.top;
    EXPECT_EQ(CropPixelArray(item, nullptr, 0), 0);
    // Comparing the pointer shows that no refusal has even replaced the buffer by an equal copy.
    EXPECT_EQ(GetCurrentImage(item), before);
    // keep old: the previous buffer is the caller's.
    const PixelMargins m{1, 1, 1, 1};
    ASSERT_EQ(CropPixelArray(item, &m, 1), 1);
    EXPECT_EQ(before->columns, 100);
    // With the last argument 1 the item has let go of the old buffer, so the test has to free it.
    FreePixelBuffer(before);
}

TEST(Filter3x3, MeansTruncateAndColourKeepsItsFourthPart) {
    uint8_t grey[9] = {0, 0, 0, 0, 9, 9, 9, 9, 9};
    const uint8_t* g[9];
    for (int i = 0; i < 9; i++) g[i] = &grey[i];
    uint8_t out = 0;
    // Samples come as separate pointers, followed by their count, the operation, the channels and
    // the bits. Five nines give 45 / 9 = 5.
    Filter3x3(&out, g, 9, kFilterMean, 1, 8);
    EXPECT_EQ(out, 5);
    grey[8] = 19;
    Filter3x3(&out, g, 9, kFilterMean, 1, 8);
    // Now 4 * 9 + 19 = 55, and 55 / 9 = 6.1 is cut to 6.
    EXPECT_EQ(out, 6);
    Filter3x3(&out, g, 9, 7, 1, 8);   // unknown: the first sample
    EXPECT_EQ(out, 0);
    // Signed means truncate toward zero: (-7 - 1 + 0) / 3 = -2.
    int16_t s[3] = {-7, -1, 0}, so = 0;
    const uint8_t* sp[3] = {reinterpret_cast<uint8_t*>(&s[0]), reinterpret_cast<uint8_t*>(&s[1]),
                            reinterpret_cast<uint8_t*>(&s[2])};
    // Negative bits mark signed samples. Read as unsigned, -7 would be 65529, and both the mean
    // and the minimum would come out differently.
    Filter3x3(reinterpret_cast<uint8_t*>(&so), sp, 3, kFilterMean, 1, -16);
    EXPECT_EQ(so, -2);
    Filter3x3(reinterpret_cast<uint8_t*>(&so), sp, 3, kFilterMinimum, 1, -16);
    EXPECT_EQ(so, -7);
    // (4,8): B, G, R each; the fourth byte of out stays.
    uint8_t a[4] = {10, 200, 3, 1}, b[4] = {20, 100, 7, 2}, o[4] = {0, 0, 0, 99};
    const uint8_t* ab[2] = {a, b};
    // Each channel is compared by itself, so the result mixes the two pixels: 20 and 7 come from
    // b, 200 from a. The count may be below nine.
    Filter3x3(o, ab, 2, kFilterMaximum, 4, 8);
    EXPECT_EQ(o[0], 20);
    EXPECT_EQ(o[1], 200);
    EXPECT_EQ(o[2], 7);
    EXPECT_EQ(o[3], 99);
}

TEST_F(CropTest, ErosionDilationAndEdgesOnAWindow) {
    testfiles::TestDocument page(kEditorPixel, "C:\\img\\a.pix", kFileTypeNative6);
    // Each digit is one pixel's value and each string one row, which GreyRows turns back into text
    // for the comparisons.
    PixelBuffer* image = GreyPicture({"00000", "00000", "00900", "00000", "00000"});
    Cell* item = ArrayWith(page.head, image);
    ASSERT_EQ(ApplyConvolution3x3(page.window, item, kFilterMaximum), 1);
    // The nine reaches each pixel whose 3 by 3 window contains the centre, which makes a 3 by 3
    // block. The minimum then keeps only the pixel whose whole window lies in that block.
    EXPECT_EQ(GreyRows(GetCurrentImage(item)), (std::vector<std::string>{"00000", "09990", "09990", "09990", "00000"}));
    ASSERT_EQ(ApplyConvolution3x3(page.window, item, kFilterMinimum), 1);   // back to one pixel
    EXPECT_EQ(GreyRows(GetCurrentImage(item)), (std::vector<std::string>{"00000", "00000", "00900", "00000", "00000"}));
    // The corner repeats itself four times: (4 * 9 + 2 * 0 + ...) in a 2 x 2.
    Cell* corner = ArrayWith(page.head, GreyPicture({"90", "00"}));
    ASSERT_EQ(ApplyConvolution3x3(page.window, corner, kFilterMean), 1);
    EXPECT_EQ(GetCurrentImage(corner)->rowTable[0][0], 4);   // 36 / 9
    // Seen from the opposite corner the nine is in the window once, while that corner's own zero
    // counts four times.
    EXPECT_EQ(GetCurrentImage(corner)->rowTable[1][1], 1);   // 9 / 9
    // Without a window the call is refused, although the item itself is valid.
    EXPECT_EQ(ApplyConvolution3x3(nullptr, corner, kFilterMean), 0);
}

class ConvolutionMenuTest : public commandscript::CommandTest {};

TEST_F(ConvolutionMenuTest, FiltersOfTheEditMenuUndoOnlyTheLastStep) {
    // At 0.1 units per pixel the array covers 0.5 x 0.4, so the pointer position (0.2, 0.1) below
    // lies on it and selects it for the commands.
    Cell* array = testitems::AddPixelArray(head, 5, 4, 0, 0, 0, 0.1);
    PixelBuffer* image = GetCurrentImage(array);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 5; c++) image->rowTable[r][c] = 0;
    image->rowTable[2][2] = 9;
    MoveTo(0.2, 0.1);
    // The nine at row 2, column 2 spreads over rows 1 to 3 and columns 1 to 3.
    EXPECT_EQ(Command(CMD_EDIT_DILATION, kSourceKey), 1);
    EXPECT_EQ(GreyRows(GetCurrentImage(array))[1], "09990");
    EXPECT_EQ(Command(CMD_EDIT_MEDIAN, kSourceKey), 1);
    // This command gives the truncated mean. In the middle of the top row the window holds three
    // nines from row 1 and zeros from row 0 taken twice, so 27 / 9 = 3; at the left end only one
    // nine is in reach, giving 1.
    EXPECT_EQ(GreyRows(GetCurrentImage(array))[0], "12321");   // the top row counts twice: 9 / 9 ... 27 / 9
    EXPECT_EQ(Command(CMD_EDIT_FILTER_UNDO, kSourceKey), 1);
    EXPECT_EQ(GreyRows(GetCurrentImage(array))[1], "09990");   // after the first step, not before both
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(window->CurrentPixelArray, array);   // made current

    // A read-only document is refused before anything changes.
    SetReadOnly(head, 1);
    // A refused command returns 0, where one that was carried out returned 1 above.
    EXPECT_EQ(Command(CMD_EDIT_EROSION, kSourceKey), 0);
    EXPECT_EQ(GreyRows(GetCurrentImage(array))[1], "09990");
    SetReadOnly(head, 0);
}

}  // namespace

namespace {

// Drives the crop command through its dialog and clicks. The dialog fake is shared between tests
// and its answer captures this fixture, so it is reset on both sides of each test; otherwise a
// later test could call into a destroyed object.
class CropStepsTest : public commandscript::CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        ResetEditDialogFake();
    }
    void TearDown() override {
        ResetEditDialogFake();
        CommandTest::TearDown();
    }
    // The dialog answers the corner way (or the mode given) and records what it was shown.
    void AnswerCrop(uint16_t mode) {
        // Stands in for the user: it runs when the command opens the dialog, and returning 1
        // accepts it. The settings travel through the kLineConstraint cell of the header's default
        // fill record, which must exist by then.
        TheEditDialogFake().answer = [this, mode](EditingWindow* w, uint32_t code) -> intptr_t {
            Cell* record = GetHeaderRecord(head, kHeaderKeyDefaultFill);
            Cell* k = FindSubCell(record, kLineConstraint);
            // The upper four bits of subType are the index into the window's UnitsTable.
            shownUnit = k->subType >> 4;
            shownWidth = float(k->a.f[0] * w->UnitsTable[shownUnit].factor);   // as the dialog shows it
            // Copied into a string, because the table entry's name is empty again once the command
            // returns.
            shownUnitName = w->UnitsTable[shownUnit].name;
            k->value = mode;
            return 1;
        };
    }
    float shownWidth = 0;
    // Stays -1 if the dialog never ran, which tells that case from unit 0.
    int shownUnit = -1;
    std::string shownUnitName;
};

TEST_F(CropStepsTest, TwoCornersCutWholePixelsAndOneUndoGivesTheImageBack) {
    Cell* array = testitems::AddPixelArray(head, 100, 80, 0, 1.0, 1.0, 0.1);
    PixelArrayData d;
    // The decoded corners let the clicks be placed relative to the edges; y2 is the top, as y
    // grows upward while rows count downward.
    DecodePixelArray(&d, array);
    AnswerCrop(kConstraintUnconstrained);
    MoveTo(d.x1 + 1, d.y1 + 1);
    EXPECT_EQ(Command(CMD_EDIT_CROP, kSourceKey), 1);
    EXPECT_FLOAT_EQ(shownWidth, 100);   // in pixels, through the "Pixels" unit
    EXPECT_EQ(shownUnitName, "Pixels");
    EXPECT_EQ(window->UnitsTable[shownUnit].name[0], 0);   // named only while the dialog is open
    EXPECT_STREQ(window->StepPrompt, "Crop Pixel Array: Select first corner point.");
    // 0.2 pixel inside the left edge cuts nothing, 0.3 inside the top edge one row;
    // the other two corners lie outside.
    Click(d.x1 + 0.02, d.y2 - 0.03);
    EXPECT_EQ(window->RubberBandMode, kRubberBandRectangle);
    // A corner outside the image is held to the edge, so right and bottom lose nothing and only
    // the one top row goes.
    Click(d.x2 + 5, d.y1 - 5);
    Cell* cropped = window->CurrentPixelArray;
    ASSERT_NE(cropped, nullptr);
    PixelBuffer* image = GetCurrentImage(cropped);
    EXPECT_EQ(image->columns, 100);
    EXPECT_EQ(image->rows, 79);
    // The pixels are numbered from 1 along the rows, so the second row of 100 starts with 101.
    EXPECT_EQ(image->rowTable[0][0], uint8_t(101));   // the old second row
    EXPECT_EQ(window->ClickStep, nullptr);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(UndoStep(window, 0), 1);
    // The restored array is looked up in the document instead of reusing the old pointer, which
    // need not be valid after the undo. The list is a ring, so coming back to head means nothing
    // was found.
    Cell* back = NextMember(head);
    while (back != head && ItemKind(back) != kItemPixelArray) back = NextMember(back);
    ASSERT_NE(back, head);
    EXPECT_EQ(GetCurrentImage(back)->rows, 80);
}

TEST_F(CropStepsTest, EscapeAndRefusals) {
    // No pixel array: a beep and no dialog.
    EXPECT_EQ(Command(CMD_EDIT_CROP, kSourceKey), 1);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    EXPECT_TRUE(TheEditDialogFake().opened.empty());
    Cell* array = testitems::AddPixelArray(head, 10, 10, 0, 0, 0, 0.1);
    // Escaped dialog: no steps.
    MoveTo(0.5, 0.5);
    // The fake has no answer set since its reset, which acts like a cancelled dialog.
    EXPECT_EQ(Command(CMD_EDIT_CROP, kSourceKey), 1);
    EXPECT_EQ(window->ClickStep, nullptr);
    // Escape after the first corner leaves the image alone.
    AnswerCrop(kConstraintUnconstrained);
    EXPECT_EQ(Command(CMD_EDIT_CROP, kSourceKey), 1);
    Click(0.2, 0.2);
    Escape();
    EXPECT_EQ(window->ClickStep, nullptr);
    // Escape must also end the rubber band that the first corner started.
    EXPECT_EQ(window->RubberBandMode, 0);
    EXPECT_EQ(GetCurrentImage(array)->columns, 10);
    // A read-only document is refused before the dialog.
    SetReadOnly(head, 1);
    EXPECT_EQ(Command(CMD_EDIT_CROP, kSourceKey), 0);
    SetReadOnly(head, 0);
}

TEST(CornerCropMargins, QuarterPixelRule) {
    const struct {
        const char* name;
        WorldPoint a, b;
        PixelMargins expected;
    } cases[] = {
        {"outside", {-5, -5}, {50, 50}, {0, 0, 0, 0}},
        {"0.2 in", {0.2, 0.2}, {8.8, 8.8}, {0, 0, 0, 0}},
        {"0.3 in", {0.3, 0.3}, {8.7, 8.7}, {1, 1, 1, 1}},
        {"corners swapped", {8.7, 2.5}, {0.3, 8.0}, {1, 1, 1, 3}},
    };
    for (const auto& c : cases) {
        PixelMargins m{};
        // The box runs from (0, 0) to (9, 9) with one unit per pixel. A pixel cut by up to a
        // quarter is kept. For the swapped corners the smaller x, 0.3, gives left 1; the top is 9
        // - 8.0 = 1; and 2.5 from the bottom rounds up to 3, since half a pixel is more than a
        // quarter.
        CornerCropMargins(0, 0, 9, 9, 1, c.a, c.b, &m);
        EXPECT_EQ(m.left, c.expected.left) << c.name;
        EXPECT_EQ(m.top, c.expected.top) << c.name;
        EXPECT_EQ(m.right, c.expected.right) << c.name;
        EXPECT_EQ(m.bottom, c.expected.bottom) << c.name;
    }
}

}  // namespace

namespace {

TEST_F(CropStepsTest, AnAspectOutlineIsCarriedAndResampledUpright) {
    window->Zoom = 1.0;   // a view that shows the 400 x 300 image
    Cell* array = testitems::AddPixelArray(head, 40, 30, 0, 0, 0, 10);
    PixelBuffer* image = GetCurrentImage(array);
    for (int r = 0; r < 30; r++)
        for (int c = 0; c < 40; c++) image->rowTable[r][c] = uint8_t(c);
    TheEditDialogFake().answer = [this](EditingWindow*, uint32_t) -> intptr_t {
        Cell* record = GetHeaderRecord(head, kHeaderKeyDefaultFill);
        Cell* k = FindSubCell(record, kLineConstraint);
        k->value = kConstraintFixedAspect;
        // The ratio 16 to 9 is stored as two floats in the constraint cell's a and b.
        k->a = WordOfFloat(16), k->b = WordOfFloat(9);
        return 1;
    };
    MoveTo(200, 150);
    EXPECT_EQ(Command(CMD_EDIT_CROP, kSourceKey), 1);
    // In this mode the command does not wait for corners: an outline hangs on the pointer and one
    // click places it.
    ASSERT_EQ(Carried(), 1);
    Cell* outline = NextMember(&window->GrabList);
    EXPECT_DOUBLE_EQ(FindSubCell(outline, kLineX2)->a.d - FindSubCell(outline, kLineX1)->a.d, 400);
    // The outline is the largest 16 to 9 rectangle that fits 400 x 300. The full width needs 400 *
    // 9 / 16 = 225 in height, which is available.
    EXPECT_DOUBLE_EQ(FindSubCell(outline, kLineY2)->a.d - FindSubCell(outline, kLineY1)->a.d, 225);
    EXPECT_STREQ(window->StepPrompt, "Crop Pixel Array: Select center point.");
    window->ClickStep(window);   // the click where the outline stands
    EXPECT_EQ(Carried(), 0);
    Cell* result = window->CurrentPixelArray;
    // The cut-out is a new item; the source array is not the one made current.
    ASSERT_NE(result, array);
    PixelBuffer* out = GetCurrentImage(result);
    EXPECT_EQ(out->columns, 40);
    EXPECT_EQ(out->rows, 23);   // 22.5 pixels, rounded
    // Each pixel holds its column number, so a sideways shift in the resampling would show here.
    EXPECT_EQ(out->rowTable[10][5], 5);   // columns keep their content
    EXPECT_EQ(window->ClickStep, nullptr);
    EXPECT_EQ(UndoStep(window, 0), 1);
}

}  // namespace

namespace {

class RectangularizeTest : public CropStepsTest {
protected:
    // Runs the command with the dialog answering the given flags and clicks the corners.
    PixelBuffer* Rectangularize(const std::vector<WorldPoint>& clicks, int flags, int margin) {
        window->QuadTargetFlags = flags;
        window->QuadTargetMargin = margin;
        TheEditDialogFake().answer = [](EditingWindow*, uint32_t) -> intptr_t { return 1; };
        MoveTo(clicks[0].x, clicks[0].y);
        EXPECT_EQ(Command(CMD_EDIT_RECTANGULARIZE, kSourceKey), 1);
        EXPECT_EQ(Carried(), 4);   // the reticle
        for (size_t k = 0; k < clicks.size(); k++) {
            Click(clicks[k].x, clicks[k].y);
            if (k == 1) EXPECT_STREQ(window->StepPrompt, "Image Rectagnularization: Select third source point.");
        }
        EXPECT_EQ(Carried(), 0);
        EXPECT_EQ(window->ClickStep, nullptr);
        return window->CurrentPixelArray ? GetCurrentImage(window->CurrentPixelArray) : nullptr;
    }
    Cell* Picture(double x = 0) {
        Cell* array = testitems::AddPixelArray(head, 40, 30, 0, x, 0, 1);
        PixelBuffer* image = GetCurrentImage(array);
        // Values differ along both axes, so a mirrored or turned result cannot pass for the right
        // one. Sums above 255 wrap.
        for (int r = 0; r < 30; r++)
            for (int c = 0; c < 40; c++) image->rowTable[r][c] = uint8_t(3 * c + 7 * r);
        return array;
    }
};

TEST_F(RectangularizeTest, CornersInAnyOrderGiveTheSameRectangle) {
    window->Zoom = 10;
    Cell* first = Picture();
    PixelBuffer* a = Rectangularize({{5, 5}, {25, 20}, {25, 5}, {5, 20}}, 2 | 1, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(window->CurrentPixelArray, first);
    EXPECT_EQ(a->columns, 21);   // 20 x 15 with the corner pixels' centres on its edges
    EXPECT_EQ(a->rows, 16);
    // Kept as text, so the comparison does not depend on the first buffer still being there.
    const std::vector<std::string> once = GreyRows(a);
    // A second picture further right, clicked in another order.
    Picture(100);
    // The same four places relative to the picture, shifted by 100, so the pixels must match
    // exactly.
    PixelBuffer* b = Rectangularize({{105, 20}, {125, 5}, {105, 5}, {125, 20}}, 2 | 1, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GreyRows(b), once);
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(RectangularizeTest, AMarginAddsPixelsAroundAndEscapeCancels) {
    window->Zoom = 10;
    Cell* array = Picture();
    PixelBuffer* image = Rectangularize({{5, 5}, {25, 5}, {5, 20}, {25, 20}}, 2 | 1, 3);
    ASSERT_NE(image, nullptr);
    // The margin counts on both sides: 21 + 2 * 3 = 27 columns and 16 + 2 * 3 = 22 rows.
    EXPECT_EQ(image->columns, 27);
    EXPECT_EQ(image->rows, 22);
    EXPECT_EQ(UndoStep(window, 0), 1);
    // Escape after two corners: nothing changes.
    window->QuadTargetFlags = 2;
    TheEditDialogFake().answer = [](EditingWindow*, uint32_t) -> intptr_t { return 1; };
    // Started without the helper, which expects the picking to be complete after its clicks.
    EXPECT_EQ(Command(CMD_EDIT_RECTANGULARIZE, kSourceKey), 1);
    Click(5, 5);
    Click(25, 5);
    Escape();
    EXPECT_EQ(Carried(), 0);
    EXPECT_EQ(window->ClickStep, nullptr);
    EXPECT_EQ(GetCurrentImage(array)->columns, 40);
    // A click off the image beeps and the step stays.
    EXPECT_EQ(Command(CMD_EDIT_RECTANGULARIZE, kSourceKey), 1);
    // The picture covers only 40 x 30 units.
    Click(100, 100);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    EXPECT_NE(window->ClickStep, nullptr);
    Escape();
}

TEST(QuadCorners, OrderedByTheSumAndThenX) {
    // The smallest sum, 5 + 5, comes first and the largest, 25 + 20, last. Between the other two
    // the larger x goes first, although (25, 5) has the sum 30 and (5, 20) only 25. The order is
    // lower left, lower right, upper left, upper right.
    WorldPoint c[4] = {{5, 20}, {25, 20}, {25, 5}, {5, 5}};
    OrderQuadCorners(c);
    EXPECT_DOUBLE_EQ(c[0].x + c[0].y, 10);
    EXPECT_DOUBLE_EQ(c[1].x, 25);
    EXPECT_DOUBLE_EQ(c[1].y, 5);
    EXPECT_DOUBLE_EQ(c[2].x, 5);
    EXPECT_DOUBLE_EQ(c[3].x + c[3].y, 45);
}

}  // namespace

namespace {

class RectificationTest : public RectangularizeTest {};

TEST_F(RectificationTest, ShiftPairsMoveTheImageAndEscTakesBackAnUnfinishedPair) {
    window->Zoom = 10;
    Cell* array = Picture();
    MoveTo(10, 10);
    EXPECT_EQ(Command(CMD_EDIT_RECTIFY_MOVE, kSourceKey), 1);
    EXPECT_STREQ(window->StepPrompt, "Image Rectification: Select first source point.");
    Click(10, 10);
    EXPECT_STREQ(window->StepPrompt, "Image Rectification: Select first target point.");
    Click(13, 12);   // the point goes 3 right and 2 up
    EXPECT_STREQ(window->StepPrompt, "Image Rectification: Select second source point.");
    Click(20, 20);
    // Escape has two meanings here: with a source point still lacking its target it drops that
    // point, otherwise it ends the picking and applies the pairs.
    Escape();        // takes back the second source point
    EXPECT_STREQ(window->StepPrompt, "Image Rectification: Select second source point.");
    EXPECT_EQ(window->ClickStep, RectificationTargetStep);
    Escape();        // finishes with the one pair
    EXPECT_EQ(window->ClickStep, nullptr);
    EXPECT_EQ(Carried(), 0);
    Cell* moved = window->CurrentPixelArray;
    ASSERT_NE(moved, array);
    PixelArrayData d;
    DecodePixelArray(&d, moved);
    // The array began at (0, 0), so its corner shows the shift from (10, 10) to (13, 12) directly.
    EXPECT_NEAR(d.x1, 3, 1e-9);
    EXPECT_NEAR(d.y1, 2, 1e-9);
    EXPECT_EQ(GetCurrentImage(moved)->columns, 40);
    // One pair is enough for a plain shift, so no question is asked.
    EXPECT_TRUE(TheMessageBoxFake().shown.empty());
}

TEST_F(RectificationTest, TooFewPairsAsk) {
    window->Zoom = 10;
    Cell* array = Picture();
    MoveTo(10, 10);
    EXPECT_EQ(Command(CMD_EDIT_RECTIFY_ROTATE, kSourceKey), 1);
    Click(10, 10);
    Click(12, 10);
    // The answers are used in order, one for each Escape, since both find a single pair where
    // rotating needs two.
    TheMessageBoxFake().answers = {kMessageAnswerOk, kMessageAnswerCancel};
    Escape();   // OK: go on picking
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "Image Ortho-Rectification");
    EXPECT_EQ(TheMessageBoxFake().shown[0].text,
              "A minimum of two pairs of points are\nrequired for this function, but you have\nentered only one "
              "pair of reference\npoints.\n\nDo you wish to continue?");
    EXPECT_EQ(window->ClickStep, RectificationTargetStep);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beop"});
    Escape();   // Cancel: nothing warped
    EXPECT_EQ(window->ClickStep, nullptr);
    // Cancel leaves the original array current instead of a warped copy.
    EXPECT_EQ(window->CurrentPixelArray, array);
    EXPECT_EQ(GetCurrentImage(array)->columns, 40);
}

}  // namespace

namespace {

TEST(BufferUtilities, FillMarginsResizeAndTheTestCard) {
    PixelBuffer* grey = GreyPicture({"11111", "11111", "11111", "11111"});
    const PixelMargins m{1, 0, 2, 1};
    ASSERT_EQ(FillBufferMargins(grey, &m, "0A"), 1);
    // Margins are left 1, top 0, right 2, bottom 1. The text is read as hexadecimal, and the
    // bottom margin fills its whole row, corners included.
    EXPECT_EQ(GreyRows(grey), (std::vector<std::string>{"A11AA", "A11AA", "A11AA", "AAAAA"}));
    const PixelMargins none{0, -1, 0, 0}, all{2, 0, 3, 0};
    // A negative margin is refused, as is a left and right of 2 + 3 that uses up all five columns.
    EXPECT_EQ(FillBufferMargins(grey, &none, "0B"), 0);
    EXPECT_EQ(FillBufferMargins(grey, &all, "0B"), 0);   // no interior left
    PixelBuffer* colour = NewPixelBuffer(3, 3, 4, -32);
    const PixelMargins ring{1, 1, 1, 1};
    // Float images take one decimal number per channel, and the third, -3, lands in channel 2. The
    // single interior pixel stays untouched.
    ASSERT_EQ(FillBufferMargins(colour, &ring, "1.5 2 -3 4"), 1);
    EXPECT_EQ(Sample<float>(colour, 0, 0, 2), -3.0f);
    EXPECT_EQ(Sample<float>(colour, 1, 1, 0), 0.0f);

    // Resizing: aspect kept from one size, a plain copy at the same size.
    PixelBuffer* half = ResizeBuffer(grey, 0, 2);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->columns, 3);   // 5 x 4 to 2.5 rounded x 2
    EXPECT_EQ(half->rows, 2);
    PixelBuffer* same = ResizeBuffer(grey, 5, 4);
    EXPECT_EQ(GreyRows(same), GreyRows(grey));
    PixelBuffer* wide = NewPixelBuffer(2, 1, 1, 16);
    Sample<uint16_t>(wide, 0, 0) = 0, Sample<uint16_t>(wide, 1, 0) = 300;
    PixelBuffer* four = ResizeBuffer(wide, 4, 1);
    EXPECT_EQ(Sample<uint16_t>(four, 0, 0), 0);     // centres at -0.25 (held to 0), 0.25, 0.75, 1.25
    // The position 0.25 lies a quarter of the way from 0 to 300, which gives 75. The last centre,
    // 1.25, is held to the last pixel.
    EXPECT_EQ(Sample<uint16_t>(four, 1, 0), 75);
    EXPECT_EQ(Sample<uint16_t>(four, 2, 0), 225);
    EXPECT_EQ(Sample<uint16_t>(four, 3, 0), 300);
    // Twice the columns at half the units per pixel keep the picture's real width.
    EXPECT_DOUBLE_EQ(four->resolution, wide->resolution / 2);

    PixelBuffer* card = BuildTestPattern(0);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->columns, 1920);
    EXPECT_EQ(card->rows, 2880);
    // Colour pixels are stored B, G, R and a fourth byte, so 4 * 1 + 2 is the red of column 1.
    EXPECT_EQ(card->rowTable[1][4 * 1 + 2], 0);         // border
    const uint8_t* cell = card->rowTable[30] + 4 * 60;  // band 0, cell (0, 0): level 0, red full
    EXPECT_EQ(cell[2], 255);
    EXPECT_EQ(cell[1], 0);
    cell = card->rowTable[30] + 4 * (120 + 60);         // cell (1, 0): inverted, 255
    EXPECT_EQ(cell[1], 255);
    // None of these buffers was handed to an item, so the test frees them all.
    for (PixelBuffer* b : {grey, colour, half, same, wide, four, card}) FreePixelBuffer(b);
}

}  // namespace
