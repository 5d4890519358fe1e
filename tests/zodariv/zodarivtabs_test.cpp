// The Image Processing dialog's editing tabs, driven by scripts of control
// events and view messages as the dialog procedure passes them on.
#include "zodariv/zodarivtabs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/items.h"
#include "pixel/colourtone.h"
#include "format/nativefile.h"
#include "format/savefile.h"
#include "pixel/imageslots.h"
#include "pixel/rotate.h"
#include "platform/posix/sound_fake.h"
#include "tests/testfiles.h"
#include "tests/zodariv/pixeltools.h"

using namespace pixeltools;

namespace {

// Each test plays the dialog procedure: it puts a value in the controls' record, sends the
// matching command, scroll or mouse call, and then reads the record, the image and the sounds. No
// real controls exist, so the record is both the input and the display.
class Tabs : public ::testing::Test {
protected:
    // The order matters: the controls get their defaults first, then UpdateZodArivTabs fills them
    // from the image. The sounds are cleared last, so Beeps counts from here. A test may call this
    // again; that adds another array to the same document and starts with a new state, forgetting
    // armed pairs and typed text.
    void Use(PixelBuffer* image, double resolution = 1.0) {
        item = ArrayWith(doc.head, image, resolution);
        PixelArrayData d{};
        DecodePixelArray(&d, item);
        s = std::make_unique<ZodArivState>();
        s->window = doc.window;
        s->item = item;
        InitZodArivControls(&s->controls);
        UpdateZodArivTabs(s.get());
        doc.window->CrossHairState = 1;
        ResetSoundFake();
    }
    PixelBuffer* Image() { return GetCurrentImage(item); }
    ZodArivControls& C() { return s->controls; }
    std::string Caption(int pair) { return UndoPairCaption(C().undoPairs[pair]); }
    int Command(int id, int notice = kNoticeClicked) { return ZodArivTabCommand(s.get(), id, notice); }
    // A click on the box with the id: its state into its field of the tab's record.
    void Click(bool& box, int id, bool on) {
        // The record is written before the command because the handler reads the box from there,
        // as it would after a real click.
        box = on;
        Command(id);
    }
    // Typing into the edit with the id: the text into its field of the tab's record.
    void Type(std::string& field, int id, const std::string& text) {
        field = text;
        // The id is noted as typed before the notice goes out, so that the handler finds the text
        // already marked as the user's.
        C().typed.insert(id);
        Command(id, kNoticeChanged);
    }
    void Scroll(int id, int position) { ZodArivTabScroll(s.get(), id, kScrollOther, position); }
    // Spin bars report only a direction, so the position is 0. Trackbars go through Scroll, which
    // passes the position itself.
    void Arrow(int id, int code) { ZodArivTabScroll(s.get(), id, code, 0); }
    int Move(int keyState, int keys, int dx = 0, int dy = 0) {
        return ZodArivTabCursorMoved(s.get(), keyState, dx, dy, keys);
    }
    // The cursor on the centre of a pixel (anchor bottom-left).
    void PointAt(int column, int row) {
        const PixelBuffer* b = Image();
        // Rows count from the top and y upwards, so the last row lies on the item's y. With 100
        // rows at 0.5, column 20 and row 60 give x + 10 and y + 19.5. This only places the cursor;
        // a test calls Move for the tab to take notice. Points off the image are allowed.
        doc.window->CursorPoint = {b->x + column * b->resolution, b->y + (b->rows - 1 - row) * b->resolution};
    }
    // Adds played sounds and plain beeps, since a refusal may use either.
    int Beeps() { return int(TheSoundFake().played.size()) + TheSoundFake().beeps; }
    // Counts only samples of exactly 1, so partly selected pixels do not count. Without a mask the
    // result is 0.
    int MaskCount() {
        const PixelBuffer* m = GetSelectionMask(item);
        int n = 0;
        for (int r = 0; m && r < m->rows; r++)
            for (int c = 0; c < m->columns; c++) n += reinterpret_cast<const float*>(m->rowTable[r])[c] == 1.0f;
        return n;
    }
    // The window's markers form a ring with GrabList as its head, so the walk ends on coming back
    // to the head, and an empty ring gives an empty list.
    std::vector<Cell*> Nodes() {
        std::vector<Cell*> out;
        for (Cell* n = NextMember(&doc.window->GrabList); n != &doc.window->GrabList; n = NextMember(n)) out.push_back(n);
        return out;
    }
    static double PadX(Cell* node) {
        PadCells p;
        IndexPadCells(&p, node);
        return p.centerX->a.d;
    }
    static double PadY(Cell* node) {
        PadCells p;
        IndexPadCells(&p, node);
        return p.centerY->a.d;
    }
    // The samples of a float image; of a colour one B, G and R (the fourth
    // float is the filters' working storage).
    std::vector<float> Floats() {
        const PixelBuffer* b = Image();
        // The samples are copied, so an earlier result can still be compared after the pair has
        // exchanged the images or a filter has written over them.
        std::vector<float> out;
        for (int r = 0; r < b->rows; r++) {
            const float* row = reinterpret_cast<const float*>(b->rowTable[r]);
            for (int k = 0; k < b->columns * b->channels; k++)
                if (b->channels == 1 || k % 4 != 3) out.push_back(row[k]);
        }
        return out;
    }

    // Declared before the state, so it is destroyed after it: the state points to this document's
    // window and item.
    testfiles::TestDocument doc{kEditorPixel, "/tmp/qv-zodtabs\\M42.pix", kFileTypeNative6};
    Cell* item = nullptr;
    std::unique_ptr<ZodArivState> s;
};

// A float colour image with detail for the filters: B, G, R vary across.
PixelBuffer* FloatColour(int w, int h) {
    PixelBuffer* b = NewPixelBuffer(w, h, 4, -32);
    for (int r = 0; r < h; r++)
        for (int c = 0; c < w; c++) {
            float* p = reinterpret_cast<float*>(b->rowTable[r]) + 4 * c;
            // The remainders keep every channel within 0 to 255: blue 20 to 219, green 30 to 209,
            // red 10 to 229. No sample starts at 0 or beyond the display levels set below.
            p[0] = float((c * 37 + r * 11) % 200 + 20);
            p[1] = float((c * 13 + r * 29) % 180 + 30);
            p[2] = float(((c ^ r) * 17) % 220 + 10);
            p[3] = 1;
        }
    for (DisplayLevels& l : b->levels) l = {0, 0, 255};
    return b;
}

// Each sample tells its place: blue is twice the column, green twice the row, red their sum. Pixel
// 2,3 therefore has a red of 5. Up to 128 columns and rows nothing wraps in a byte.
PixelBuffer* Colour8(int w, int h) {
    PixelBuffer* b = NewPixelBuffer(w, h, 4, 8);
    for (int r = 0; r < h; r++)
        for (int c = 0; c < w; c++) {
            uint8_t* p = b->rowTable[r] + 4 * c;
            p[0] = uint8_t(c * 2), p[1] = uint8_t(r * 2), p[2] = uint8_t(c + r), p[3] = 0;
        }
    for (DisplayLevels& l : b->levels) l = {0, 0, 255};
    return b;
}

// Radius and effect differ: a radius only marks the result as out of date until Compute, while the
// effect is applied at once, but not before a first Compute. The ids are 6422 for the radius, 6432
// for the effect, 6444 for Compute, 6468 for the pair's button and 6469 for Apply.
TEST_F(Tabs, FiltersLuminanceSharpnessNeedsComputeThenTheEffectIsLive) {
    Use(FloatColour(16, 12));
    const std::vector<float> original = Floats();
    Scroll(6422, 2);   // radius
    EXPECT_TRUE(C().filters.computeEnabled) << "a new radius asks for Compute";
    Scroll(6432, 50);   // effect
    EXPECT_EQ(Floats(), original) << "nothing runs before Compute";
    EXPECT_EQ(Caption(kPairFilters), "...");
    Command(6444);
    const std::vector<float> half = Floats();
    EXPECT_NE(half, original);
    EXPECT_EQ(Caption(kPairFilters), "Un-Do");
    EXPECT_FALSE(C().filters.computeEnabled);
    EXPECT_TRUE(C().undoPairsEnabled[kPairFilters]) << "Un-Do and Apply";
    Scroll(6432, 100);
    const std::vector<float> full = Floats();
    EXPECT_NE(full, half) << "the effect applies at once";
    // Changing the radius must leave the shown result and the armed pair alone; it only enables
    // Compute again.
    Scroll(6422, 3);
    EXPECT_EQ(Floats(), full) << "a new radius waits for Compute";
    EXPECT_TRUE(C().filters.computeEnabled);
    // Un-Do gives back the untouched samples although the effect was changed twice, so the copy
    // dates from before the first Compute.
    Command(6468);
    EXPECT_EQ(Caption(kPairFilters), "Re-Do");
    EXPECT_EQ(Floats(), original);
    Command(6444);   // Compute after Un-Do filters the image as it was
    EXPECT_EQ(Caption(kPairFilters), "Un-Do");
    EXPECT_NE(Floats(), original);
    // Apply drops the alternate image, after which there is nothing to go back to. The effect
    // returns to 0, or the next Compute would start with the old strength.
    Command(6469);   // Apply keeps it and clears the settings
    EXPECT_EQ(Caption(kPairFilters), "...");
    EXPECT_EQ(C().filters.effect, "0");
    EXPECT_EQ(AlternateImageSlot(item, kSlotOwn), nullptr);
}

// The controls open one after the other: a ticked operation enables the operand, and a typed
// operand enables Compute. With a limit of 1000 the 500 stays and the 40000 becomes 1000.
// Afterwards box and operand are cleared, so a second press cannot repeat the operation unnoticed.
TEST_F(Tabs, FiltersArithmeticClipsAboveAndArmsThePair) {
    PixelBuffer* b = NewPixelBuffer(3, 1, 1, 16);
    const uint16_t samples[3] = {500, 1000, 40000};
    for (int c = 0; c < 3; c++) reinterpret_cast<uint16_t*>(b->rowTable[0])[c] = samples[c];
    Use(b);
    Click(C().filters.clipAbove, 6454, true);
    EXPECT_TRUE(C().filters.operandEnabled);
    Type(C().filters.operand, 6455, "1000");
    EXPECT_TRUE(C().filters.arithmeticComputeEnabled);
    Command(6456);
    const uint16_t* row = reinterpret_cast<const uint16_t*>(Image()->rowTable[0]);
    EXPECT_EQ(row[0], 500);
    EXPECT_EQ(row[2], 1000);
    EXPECT_EQ(Caption(kPairFilters), "Un-Do");
    EXPECT_EQ(C().filters.operand, "");
    EXPECT_FALSE(C().filters.clipAbove);
    EXPECT_FALSE(C().filters.operandEnabled);
    Command(6468);
    // The row is fetched anew because the press exchanges the images; the pointer taken above
    // belongs to the one that was edited.
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(Image()->rowTable[0])[2], 40000) << "Un-Do gives the samples back";
}

TEST_F(Tabs, CloningOffsetsFollowAShiftMoveAndRestoreBeforeACloneBeeps) {
    Use(Colour8(100, 100), 0.5);
    C().tab = kTabCloning;
    PointAt(20, 60);
    ASSERT_EQ(ZodArivTabCrossHair(s.get(), 1), 1);
    // The first marker is the brush and the second the source. Offsets are shown in pixels while
    // markers stand in document units, so 28 pixels are 14 units at this resolution.
    std::vector<Cell*> nodes = Nodes();
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(C().cloning.offsetX, "28") << "4 x the radius of 7";
    EXPECT_EQ(C().cloning.offsetY, "28");
    EXPECT_DOUBLE_EQ(PadX(nodes[1]) - PadX(nodes[0]), 28 * 0.5);

    // A right drag before any clone has nothing to restore from.
    EXPECT_EQ(Move(kKeyRight, kKeyRight), 1);
    EXPECT_EQ(Beeps(), 1);
    ZodArivTabMouseDown(s.get(), kKeyRight);
    EXPECT_EQ(Beeps(), 2);

    // Shift holds the source marker while the brush moves 10 pixels right.
    Move(kKeyShift, kKeyShift);
    // The bits 0x30 of the tag make the view move a marker with the cursor. Shift clears them on
    // the source, so only the brush goes on moving.
    EXPECT_EQ(nodes[1]->tag & 0x30, 0) << "the source no longer follows the cursor";
    const double sourceX = PadX(nodes[1]);
    PadCells brush;
    IndexPadCells(&brush, nodes[0]);
    // The test does the view's part here: 10 pixels are 5 units. The source stays at column 48
    // while the brush goes from 20 to 30, so the x offset shrinks from 28 to 18 and the y offset
    // stays.
    brush.centerX->a.d += 10 * 0.5;   // the view moves what still carries move flags
    Move(kKeyShift, kKeyShift);
    EXPECT_EQ(C().cloning.offsetX, "18");
    EXPECT_EQ(C().cloning.offsetY, "28");
    EXPECT_EQ(PadX(nodes[1]), sourceX);
    Move(0, 0);
    // Each marker gets back its own flags, not one common value: 0x10 is set in the first tag and
    // both bits in the second.
    EXPECT_EQ(nodes[1]->tag, 0x15) << "the flags come back with Shift up";
    EXPECT_EQ(nodes[2]->tag, 0x31);

    // A clone arms the pair; then the right button restores without a beep.
    const uint8_t before = Image()->rowTable[60][4 * 30];
    ZodArivTabMouseDown(s.get(), kKeyLeft);
    EXPECT_EQ(Caption(kPairCloning), "Un-Do");
    EXPECT_NE(Image()->rowTable[60][4 * 30], before) << "the brush centre took the source's colour";
    Move(kKeyRight, kKeyRight);
    // The count is still 2: with the pair armed by the clone, the right button finds an image to
    // restore from.
    EXPECT_EQ(Beeps(), 2);
    EXPECT_EQ(Image()->rowTable[60][4 * 30], before);
    EXPECT_EQ(ZodArivTabCrossHair(s.get(), 0), 1);
    EXPECT_TRUE(Nodes().empty());
}

TEST_F(Tabs, ColorsRedOffsetArmsShowsAndApplyKeepsTheOriginal) {
    Use(Colour8(8, 8));
    // A separate copy, since the image itself is changed below. It belongs to the test, which
    // frees it at the end.
    const PixelBuffer* before = ClonePixelBuffer(Image());
    C().colors.rgbActive = true;   // the RGB box clicked
    Command(6601);
    EXPECT_TRUE(C().colors.rgbEnabled);
    EXPECT_FALSE(C().colors.hslEnabled);
    Scroll(6613, 10);
    EXPECT_EQ(C().colors.rgb[0], "10") << "the red offset edit follows its trackbar";
    EXPECT_EQ(Caption(kPairColors), "Un-Do");
    EXPECT_NE(std::memcmp(Image()->rowTable[0], before->rowTable[0], size_t(before->rowBytes) * 8), 0);
    // Back at 0 the bytes must equal the original exactly, with nothing left of the offset of 10.
    // The pair stays armed all the same, because the alternate image is kept until Apply.
    Scroll(6613, 0);
    EXPECT_EQ(std::memcmp(Image()->rowTable[0], before->rowTable[0], size_t(before->rowBytes) * 8), 0);
    EXPECT_EQ(Caption(kPairColors), "Un-Do") << "the pair stays armed";
    Command(6689);
    EXPECT_EQ(Caption(kPairColors), "...");
    EXPECT_EQ(AlternateImageSlot(item, kSlotOwn), nullptr);
    FreePixelBuffer(const_cast<PixelBuffer*>(before));
}

// Raising the saturation keeps every hue and leaves white white; a typed
// value beyond the slider's range puts its knob at the end of the track.
TEST_F(Tabs, ColorsSaturationKeepsHuesAndWhiteAndItsKnobFollowsTheTypedValue) {
    struct Pixel {
        const char* name;
        uint8_t b, g, r;
    };
    // Written in the order the buffer stores them, blue first. The two colours have room to gain:
    // their saturations are about 0.46 and 0.81.
    const Pixel flag[] = {{"white", 255, 255, 255}, {"canton blue", 110, 59, 60}, {"stripe red", 52, 34, 178}};
    PixelBuffer* image = NewPixelBuffer(3, 1, 4, 8);
    for (int c = 0; c < 3; c++) {
        uint8_t* p = image->rowTable[0] + 4 * c;
        p[0] = flag[c].b, p[1] = flag[c].g, p[2] = flag[c].r, p[3] = 0;
    }
    for (DisplayLevels& l : image->levels) l = {0, 0, 255};
    Use(image);
    C().colors.hslActive = true;   // the HSL box clicked
    Command(6641);
    Type(C().colors.hsl[1], 6663, "80");
    // The track ends at 50, so a typed 80 cannot be shown by the knob. The lower end is -50 in the
    // same way.
    EXPECT_EQ(C().trackbars[6662].position, 50) << "the knob at the end of its track";
    EXPECT_EQ(Caption(kPairColors), "Un-Do");
    for (int c = 0; c < 3; c++) {
        const uint8_t* p = Image()->rowTable[0] + 4 * c;
        double h0, s0, v0, h1, s1, v1;
        RgbToHsv(flag[c].r / 255.0, flag[c].g / 255.0, flag[c].b / 255.0, &h0, &s0, &v0);
        RgbToHsv(p[2] / 255.0, p[1] / 255.0, p[0] / 255.0, &h1, &s1, &v1);
        // White has no hue to compare, so its bytes are checked instead: a saturation change must
        // not tint it.
        if (s0 == 0) {
            EXPECT_EQ(std::vector<int>({p[0], p[1], p[2]}), std::vector<int>({255, 255, 255})) << flag[c].name;
            continue;
        }
        // The tolerance allows for rounding the result back to whole bytes.
        EXPECT_NEAR(h1, h0, 0.01) << flag[c].name;
        EXPECT_GT(s1, s0) << flag[c].name;
    }
    Type(C().colors.hsl[1], 6663, "-120");
    EXPECT_EQ(C().trackbars[6662].position, -50);
}

TEST_F(Tabs, EditorCapturesALeftColourThenSetsPixelsWithIt) {
    Use(Colour8(10, 10));
    C().tab = kTabEditor;
    PointAt(2, 3);
    Move(0, 0);
    EditorTabFields& editor = C().editor;
    EXPECT_EQ(editor.pixel.column, "2");
    EXPECT_EQ(editor.pixel.row, "3");
    EXPECT_EQ(editor.pixel.red, "5") << "red of the pixel";
    Click(editor.captureLeft, 6721, true);
    // The readout already shows the pixel, but only the left button may fill the left colour, and
    // the box stays ticked until it does. A capture then unticks it, so it works once for each
    // tick.
    ZodArivTabMouseDown(s.get(), kKeyRight);
    EXPECT_EQ(editor.leftColour, "") << "the right button does not capture left";
    ZodArivTabMouseDown(s.get(), kKeyLeft);
    EXPECT_EQ(editor.leftColour, editor.pixel.value);
    EXPECT_FALSE(editor.captureLeft);
    // Two tools are ticked in turn with no untick between them: the handler itself has to clear
    // the first.
    Click(editor.roundBrush, 6747, true);
    Click(editor.setPixels, 6741, true);
    EXPECT_FALSE(editor.roundBrush) << "one tool at a time";
    EXPECT_TRUE(editor.setPixels);
    PointAt(7, 7);
    Move(0, 0);
    ZodArivTabMouseDown(s.get(), kKeyLeft);
    EXPECT_EQ(Caption(kPairEditor), "Un-Do");
    // Red at 7,7 was 14, so finding 5 proves that the colour captured at 2,3 was written.
    EXPECT_EQ(Image()->rowTable[7][4 * 7 + 2], 5) << "the captured red";
    // Outside the 10 by 10 image the readout is emptied, and the click beeps instead of writing
    // past the rows. That the count is 1 also shows that the steps before were silent.
    PointAt(50, 50);
    Move(0, 0);
    EXPECT_EQ(editor.pixel.column, "");
    ZodArivTabMouseDown(s.get(), kKeyLeft);
    EXPECT_EQ(Beeps(), 1) << "off the image";
}

TEST_F(Tabs, MaskBrushesCoverTheirDiscsGrowShrinkAndTheOutlineCrawls) {
    Use(Colour8(20, 20));
    C().tab = kTabMask;
    Command(6875);
    EXPECT_EQ(Beeps(), 1) << "Expand without a mask plays Beop";
    Click(C().mask.quadScan, 6851, false);
    Click(C().mask.roundBrush, 6841, true);
    const struct {
        const char* radius;
        int covered;
    } brushes[] = {{"1", 9}, {"2", 21}};
    for (const auto& b : brushes) {
        C().mask.radius = b.radius;
        PointAt(10, 10);
        Move(0, 0);
        ZodArivTabMouseDown(s.get(), kKeyLeft);
        EXPECT_EQ(MaskCount(), b.covered) << "radius " << b.radius;
        // Without this the second disc would be added to the first and the count would no longer
        // be that of one brush.
        Command(6878);   // Remove
        EXPECT_EQ(GetSelectionMask(item), nullptr);
    }
    // A drag with the brush marker paints as it goes.
    C().mask.radius = "1";
    ASSERT_EQ(ZodArivTabCrossHair(s.get(), 1), 1);
    EXPECT_EQ(Nodes().size(), 1u);
    PointAt(5, 5);
    // The move alone paints, with no mouse press before it. Expand then turns 3 by 3 into 5 by 5,
    // so it also grows diagonally, and Shrink takes the same ring off again.
    EXPECT_EQ(Move(kKeyLeft, kKeyLeft), 1);
    EXPECT_EQ(MaskCount(), 9);
    Command(6875);
    EXPECT_EQ(MaskCount(), 25) << "grown by a pixel all round";
    Command(6876);
    EXPECT_EQ(MaskCount(), 9) << "and shrunk back";

    PixelBuffer* mask = GetSelectionMask(item);
    Command(6879);
    EXPECT_STREQ(HideShowCaption(C().mask.outlineHidden), "Show");
    EXPECT_EQ(mask->state, kMaskOutlineHidden);
    // Tick 4 is one on which a visible outline would step, so the unchanged state is due to the
    // hiding.
    ZodArivTabTimer(s.get(), 4, true);
    EXPECT_EQ(mask->state, kMaskOutlineHidden) << "a hidden outline does not crawl";
    Command(6879);
    EXPECT_EQ(mask->state, 254);
    std::vector<int> states;
    // The outline steps on every fourth tick. Its state counts down from 254 to 247 and begins
    // again at 254, eight phases in all, so 36 ticks give nine steps and end on 253.
    for (uint32_t tick = 1; tick <= 36; tick++) {
        ZodArivTabTimer(s.get(), tick, true);
        if (tick % 4 == 0) states.push_back(mask->state);
    }
    EXPECT_EQ(states, (std::vector<int>{253, 252, 251, 250, 249, 248, 247, 254, 253}));
    // Tick 40 is due for a step, so only the false flag holds the outline back.
    ZodArivTabTimer(s.get(), 40, false);
    EXPECT_EQ(mask->state, 253) << "only while the owner or the dialog is in front";
}

// Each spin bar steps its own edit: the Editor's and the Mask's radius
// and the feather radius all start at 7, their tolerances at 12.
TEST_F(Tabs, SpinBarsStepOnlyTheirOwnEdits) {
    Use(Colour8(4, 4));
    using Field = std::string& (*)(ZodArivControls&);
    const struct {
        // Left raises a value and right lowers it: a tolerance of 12 becomes 13, a radius of 7
        // becomes 6.
        int spin, code;
        Field field;
        const char* stepped;
    } spins[] = {
        {6752, kScrollLineLeft, [](ZodArivControls& c) -> std::string& { return c.editor.tolerance; }, "13"},
        {6755, kScrollLineRight, [](ZodArivControls& c) -> std::string& { return c.editor.radius; }, "6"},
        {6758, kScrollLineLeft, [](ZodArivControls& c) -> std::string& { return c.editor.feather; }, "100"},
        {6844, kScrollLineLeft, [](ZodArivControls& c) -> std::string& { return c.mask.radius; }, "8"},
        {6855, kScrollLineRight, [](ZodArivControls& c) -> std::string& { return c.mask.tolerance; }, "11"},
        {6864, kScrollLineLeft, [](ZodArivControls& c) -> std::string& { return c.mask.featherRadius; }, "8"},
    };
    for (const auto& sp : spins) {
        // Every row starts from the defaults, so steps do not add up from row to row.
        InitZodArivControls(&C());
        ZodArivControls before = C();
        Arrow(sp.spin, sp.code);
        EXPECT_EQ(sp.field(C()), sp.stepped) << sp.spin;
        // The copy is given the one expected change through the same accessor. Comparing all six
        // edits with it then catches a spin bar that steps another tab's edit of equal value.
        sp.field(before) = sp.stepped;
        EXPECT_EQ(C().editor.tolerance, before.editor.tolerance) << sp.spin;
        EXPECT_EQ(C().editor.radius, before.editor.radius) << sp.spin;
        EXPECT_EQ(C().editor.feather, before.editor.feather) << sp.spin;
        EXPECT_EQ(C().mask.radius, before.mask.radius) << sp.spin;
        EXPECT_EQ(C().mask.tolerance, before.mask.tolerance) << sp.spin;
        EXPECT_EQ(C().mask.featherRadius, before.mask.featherRadius) << sp.spin;
    }
}

TEST_F(Tabs, LevelTrackbarsKeepTheSixteenLevelGap) {
    PixelBuffer* b = FloatColour(4, 4);
    b->levels[kLevelsRed] = {0, 100, 200};
    Use(b);
    EXPECT_EQ(C().trackbars[6201].lo, 0);
    EXPECT_EQ(C().trackbars[6201].hi, 256);
    // The moves build on each other, so their order counts. High at 110 puts low at 94. High at 10
    // would put low at -6, so the pair is held at 0 and 16. Low at 250 would put high at 266, so
    // it is held at 240 and 256. Low at 100 leaves the high level alone, the gap being wide
    // enough.
    const struct {
        int bar, position;
        float low, high;
    } moves[] = {
        {6201, 110, 94, 110},   // the high level pushes the low one down
        {6201, 10, 0, 16},      // held at the bottom of the window
        {6203, 250, 240, 256},  // the low level pushes the high one, held at the top
        {6203, 100, 100, 256},
    };
    for (const auto& m : moves) {
        Scroll(m.bar, m.position);
        EXPECT_EQ(Image()->levels[kLevelsRed].low, m.low) << m.bar << " to " << m.position;
        EXPECT_EQ(Image()->levels[kLevelsRed].high, m.high) << m.bar << " to " << m.position;
        // The edits count red as 0, unlike the image's levels, where luminance comes first.
        EXPECT_EQ(C().histogram.levels[0].low, std::to_string(int(m.low)));
        EXPECT_EQ(C().histogram.levels[0].high, std::to_string(int(m.high)));
    }
    EXPECT_TRUE(C().histogram.applyEnabled) << "Apply";
    // Typed levels are taken as typed, the gap not enforced.
    Type(C().histogram.levels[0].low, 6204, "300");
    // 300 lies above both the high level of 256 and the window, and is still taken.
    EXPECT_EQ(Image()->levels[kLevelsRed].low, 300);
}

// Bar 6234 doubles or halves the width, and 6231 moves the window by an eighth of it: 0 to 256
// becomes 0 to 512, then 64 to 576, then 64 to 320. Halving again would go below 256, so it beeps
// and changes nothing. All level trackbars share the one window, and the beeps add up over the
// steps.
TEST_F(Tabs, LevelWindowWidensMovesAndRefusesToNarrowBelow256) {
    Use(FloatColour(4, 4));
    const struct {
        int bar, code;
        int32_t lo, hi;
        int beeps;
    } steps[] = {
        {6234, kScrollLineRight, 0, 512, 0},
        {6231, kScrollLineRight, 64, 576, 0},
        {6234, kScrollLineLeft, 64, 320, 0},
        {6234, kScrollLineLeft, 64, 320, 1},
    };
    for (const auto& st : steps) {
        Arrow(st.bar, st.code);
        for (int bar : {6201, 6203, 6223, 6301, 6403}) {
            EXPECT_EQ(C().trackbars[bar].lo, st.lo) << bar;
            EXPECT_EQ(C().trackbars[bar].hi, st.hi) << bar;
        }
        EXPECT_EQ(Beeps(), st.beeps);
    }
    EXPECT_EQ(Image()->levels[kLevelsRed].high, 255) << "the levels stay";
}

// The edit passes on its change, not its value: from -1 to -1.5 is -0.5, which is added to each
// colour, so the differences between the three curves survive.
TEST_F(Tabs, LuminanceCurveEditMovesTheColourCurves) {
    PixelBuffer* b = FloatColour(4, 4);
    b->levels[kLevelsRed].gamma = -1, b->levels[kLevelsGreen].gamma = -0.5, b->levels[kLevelsBlue].gamma = -1.5;
    b->levels[kLevelsLuminance].gamma = -1;
    Use(b);
    Type(C().histogram.luminanceCurve, 6241, "-1.5");
    EXPECT_FLOAT_EQ(Image()->levels[kLevelsRed].gamma, -1.5f);
    EXPECT_FLOAT_EQ(Image()->levels[kLevelsGreen].gamma, -1.0f);
    EXPECT_FLOAT_EQ(Image()->levels[kLevelsBlue].gamma, -2.0f);
    EXPECT_EQ(C().histogram.curves[1], "-1") << "the green curve";
    EXPECT_EQ(C().trackbars[6229].position, 20);
}

// The name in the controls decides, in either case, and only FIT itself counts: FITS and a name
// with no extension get the other curve. All four levels receive the same curve. The expected
// values are cast to float so that they can be compared exactly.
TEST_F(Tabs, NormalizeChoosesAstroLevelsForFitNames) {
    const struct {
        const char* name;
        float curve;
    } cases[] = {{"M42.FIT", float(-5.0 / 3)}, {"m42.fit", float(-5.0 / 3)}, {"M42.FITS", float(-1.0 / 3)},
                 {"sky", float(-1.0 / 3)}};
    for (const auto& c : cases) {
        Use(FloatColour(8, 8));
        C().name = c.name;
        EXPECT_EQ(Command(6251), 1);
        for (const DisplayLevels& l : Image()->levels) EXPECT_EQ(l.gamma, c.curve) << c.name;
        EXPECT_TRUE(C().histogram.applyEnabled);
    }
    Use(Colour8(4, 4));
    EXPECT_EQ(Command(6251), 0) << "only float colour images";
    // The grey group's button fits a float grey image's levels to its samples.
    PixelBuffer* grey = NewPixelBuffer(3, 1, 1, -32);
    // Out of these samples the smallest and the largest become the levels, 5 and 50, shown in the
    // fourth pair of edits.
    const float samples[3] = {5, 20, 50};
    for (int c = 0; c < 3; c++) reinterpret_cast<float*>(grey->rowTable[0])[c] = samples[c];
    Use(grey);
    EXPECT_EQ(Command(6331), 1);
    EXPECT_EQ(C().histogram.levels[3].low, "5");
    EXPECT_EQ(C().histogram.levels[3].high, "50");
}

TEST_F(Tabs, ShiftDragsKeepAnUndoCopyAndBeepOnIntegerImages) {
    Use(FloatColour(8, 6));
    C().tab = kTabHistogram;
    const std::vector<float> original = Floats();
    EXPECT_EQ(Move(kKeyShift, kKeyShift, 4, -8), 1);
    EXPECT_NE(Floats(), original);
    EXPECT_EQ(Caption(kPairFilters), "Un-Do") << "the Filters pair holds the copy";
    ASSERT_NE(AlternateImageSlot(item, kSlotOwn), nullptr);
    // The second drag must not take a new copy. If it did, the one Un-Do below would lead back
    // only to the state after the first drag, not to the original.
    Move(kKeyAlt | kKeyLeft, kKeyAlt | kKeyLeft, 3, 3);   // a second drag adds to the same edit
    Command(6468);
    EXPECT_EQ(Floats(), original);

    // Calling Use again also clears the sounds, so the two beeps are those of the Shift drag and
    // the Alt drag on the 8-bit image. No copy may be made for a refused drag, or the pair would
    // offer an Un-Do of nothing.
    Use(Colour8(8, 6));
    C().tab = kTabHistogram;
    const uint8_t sample = Image()->rowTable[2][5];
    Move(kKeyShift, kKeyShift, 4, -8);
    Move(kKeyAlt, kKeyAlt, 4, -8);
    EXPECT_EQ(Beeps(), 2);
    EXPECT_EQ(Image()->rowTable[2][5], sample);
    EXPECT_EQ(AlternateImageSlot(item, kSlotOwn), nullptr);
    EXPECT_EQ(Caption(kPairFilters), "...");
}

// Tries four ways of changing samples: a drag, the arithmetic, a filter and a pixel set by hand. A
// refusal has to come before the copy for Un-Do is made, so neither an alternate image nor an
// armed pair may be left behind.
TEST_F(Tabs, EditsOfAReadOnlyDocumentAreRefused) {
    Use(FloatColour(8, 8));
    SetReadOnly(doc.head, 1);
    const std::vector<float> original = Floats();
    C().tab = kTabHistogram;
    Move(kKeyShift, kKeyShift, 4, -8);
    Click(C().filters.add, 6451, true);
    Type(C().filters.operand, 6455, "10");
    Command(6456);
    Scroll(6422, 2);
    Command(6444);
    C().tab = kTabEditor;
    // Set directly, without a capture, so that the click below has a colour to write with.
    C().editor.leftColour = "FFFFFF 00000000";
    Click(C().editor.setPixels, 6741, true);
    PointAt(1, 1);
    Move(0, 0);
    ZodArivTabMouseDown(s.get(), kKeyLeft);
    EXPECT_EQ(Floats(), original);
    EXPECT_EQ(AlternateImageSlot(item, kSlotOwn), nullptr);
    EXPECT_EQ(Caption(kPairFilters), "...");
    EXPECT_EQ(Caption(kPairEditor), "...");
    // At least one sound for each of the four attempts. Only a lower bound is checked, as the
    // steps leading up to an edit may be refused with a sound of their own.
    EXPECT_GE(Beeps(), 4) << "each refusal is told";
}

}  // namespace
