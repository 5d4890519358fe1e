// The camera image document: made and shown on the first frame, cleared and
// replaced or accumulated after, star-aligned accumulation with its log
// lines and beeps, and images the user changed in between.
#include "astro/cameraimage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "astro/cameradisplay.h"
#include "astro/cameraprocessing.h"
#include "astro/posix/camerastatus_fake.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/textchain.h"
#include "core/undo.h"
#include "format/chains.h"
#include "pixel/stacking.h"
#include "platform/posix/sound_fake.h"

namespace {

// Plays the frame-processing step with made-up frames: each goes through Show into
// ShowFrameInDocument, and the tests then look at the document, its items, the samples and the
// sequence log. The first frame becomes the document's image itself; later ones are copied,
// averaged, or shifted and averaged into that same buffer, so a test keeps the first pointer and
// watches it change. A frame belongs to the call once it is passed, so anything needed afterwards
// is duplicated beforehand. Window, camera state and log handle are shared through the fixture.
constexpr int kWidth = 600, kHeight = 450;

// A pixel takes four 32-bit places, three colour floats and a sample count, hence the step of 4
// for each column.
float* Pixel(PixelBuffer* b, int x, int y) { return reinterpret_cast<float*>(b->rowTable[y]) + 4 * x; }

// A rendered camera frame: every pixel grey `value` with sample count 1,
// white level 1000.
PixelBuffer* NewFrame(float value, int width = kWidth, int height = kHeight) {
    PixelBuffer* b = NewPixelBuffer(width, height, 4, -32);
    for (DisplayLevels& l : b->levels) l = {0, 0, 1000};
    const int32_t one = 1;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            float* p = Pixel(b, x, y);
            p[0] = p[1] = p[2] = value;
            // The count is an integer kept in the place of a float, so its bits are copied;
            // assigning 1.0f would store a different pattern and be read back as a huge count.
            std::memcpy(p + 3, &one, 4);
        }
    return b;
}

// A Gaussian star of the peak at (x, y) pixels in all three channels.
void Star(PixelBuffer* b, double x, double y, double peak) {
    // Cutting the star off here loses next to nothing: beyond 7 pixels a peak of 3000 with width
    // 1.3 is below 0.002. Nothing checks the borders, so the centre has to lie at least 8 pixels
    // inside the frame.
    for (int r = int(y) - 7; r <= int(y) + 7; r++)
        for (int c = int(x) - 7; c <= int(x) + 7; c++) {
            double d2 = (c - x) * (c - x) + (r - y) * (r - y);
            float v = float(peak * std::exp(-d2 / (2 * 1.3 * 1.3)));
            float* p = Pixel(b, c, r);
            for (int k = 0; k < 3; k++) p[k] += v;
        }
}

struct StarAt {
    double x, y, peak;
};

// `count` stars well apart and well inside the frame.
std::vector<StarAt> StarField(int count, unsigned seed) {
    // A fixed seed gives the same field on every run, so a failure can be repeated.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> px(50, kWidth - 50), py(50, kHeight - 50), bright(1500, 3000);
    std::vector<StarAt> stars;
    // The limit on tries keeps a crowded request from looping for ever, at the price of perhaps
    // too few stars; that is why callers assert the size.
    for (int tries = 0; int(stars.size()) < count && tries < 100000; tries++) {
        StarAt s{px(random), py(random), bright(random)};
        bool apart = true;
        // At more than 34 pixels apart the 15 pixel squares drawn by Star cannot overlap, so each
        // star keeps its own centroid.
        for (const StarAt& o : stars) apart = apart && std::hypot(o.x - s.x, o.y - s.y) > 34;
        if (apart) stars.push_back(s);
    }
    return stars;
}

PixelBuffer* FrameOf(const std::vector<StarAt>& stars, double dx, double dy) {
    PixelBuffer* b = NewFrame(0);
    for (const StarAt& s : stars) Star(b, s.x + dx, s.y + dy, s.peak);
    return b;
}

// Adds played sounds and plain beeps, so a test need not know which of the two the code uses.
// Tests compare it with an earlier reading.
int Beeps() { return int(TheSoundFake().played.size()) + TheSoundFake().beeps; }

// Ties a window record and a camera state together through Owner, which is how a shown document
// comes to hang in the window's ring.
class CameraImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSoundFake();
        // The log lines live outside the fixture and would otherwise carry over from the test
        // before.
        CameraListLines().clear();
        window = NewEditingWindowRecord(kEditorAstro, 0);
        state = NewCameraWindowState();
        state->Owner = window;
        state->SequenceLog = log;
        CameraSlot& s = state->Slots[0];
        CopyCameraText(s.Name, "SXV-H9 (#2)");
        s.Width = kWidth;
        s.Height = kHeight;
    }
    void TearDown() override {
        // The order matters: WindowRing needs the window record, so the ring with its documents is
        // released while the record still exists, and the record goes last.
        FreeCameraWindowState(state);
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
    }

    // Shows a frame as the frame-processing step would, with the log text
    // of the sequence frame.
    PixelBuffer* Show(PixelBuffer* frame, int action, int frameNumber) {
        // ShowFrameInDocument is not given the frame number, so it has to be in the state before
        // the call.
        state->FrameNumber = frameNumber;
        std::string text = SequenceLogText(state, 0, action, state->SaveAsMode, frameNumber);
        return ShowFrameInDocument(state, 0, frame, action, &text);
    }

    std::vector<std::string> LogLines() { return CameraListLines()[log]; }
    Cell* Document() { return state->Slots[0].ImageDataFile; }

    int CountItems(uint8_t kind) {
        int n = 0;
        // The members form a ring with the document as its head, so the walk starts after the
        // document and ends on coming back to it.
        for (Cell* m = NextMember(Document()); m != Document(); m = NextMember(m)) n += ItemKind(m) == kind;
        return n;
    }
    std::string ItemName() {
        PixelArrayCells cells;
        IndexPixelArrayCells(&cells, state->Slots[0].ImageItem);
        char name[128] = "";
        // An unnamed item has a zero cell here, and the result is then the empty string.
        if (!IsZeroCell(cells.name)) CopyCellText(name, sizeof name, cells.name);
        return name;
    }

    EditingWindow* window = nullptr;
    CameraWindowState* state = nullptr;
    WindowHandle log = reinterpret_cast<WindowHandle>(0x6999);
};

TEST_F(CameraImageTest, FirstFrameMakesAndShowsTheDocumentHoldingTheFrame) {
    // The hyphen at the end is used in two ways: the item name loses it, giving M42.fit, while the
    // log name keeps it before the number, giving M42-001.
    CopyCameraText(state->AutosaveFile, "M42-");
    state->StarAlignAccumulate = 1;
    state->Slots[0].FlagBits = kCameraReticle;
    PixelBuffer* frame = NewFrame(100);
    EXPECT_EQ(Show(frame, kCaptureSequence, 1), frame);

    Cell* doc = Document();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(window->ActiveDataFile, doc);
    EXPECT_EQ(DataFileKind(doc), kEditorAstro);
    EXPECT_EQ(doc->value, kFileTypeFits);
    EXPECT_EQ(FindChannelImage(state, 0), doc);   // found again by its name "SXV-H92 Image"
    EXPECT_EQ(CameraImageDocumentName(state->Slots[0]), "SXV-H92 Image");
    EXPECT_EQ(state->Slots[0].ImageBuffer, frame);
    EXPECT_EQ(ItemName(), "M42.fit");
    // One pixel is 0.01 document units; the later tests use this to turn shifts and reticle
    // positions into pixels and back.
    EXPECT_DOUBLE_EQ(frame->resolution, 0.01);
    EXPECT_EQ(CountItems(kItemLine), 2);   // the framing reticle
    EXPECT_EQ(CountItems(kItemArc), 4);
    EXPECT_EQ(LogLines(), std::vector<std::string>{"\"M42-001\" (base)"});

    // A later single shot: the same buffer gets the new samples, the drawn
    // items go, the undo history and the modified marks are dropped.
    state->Slots[0].FlagBits = 0;
    doc->subType |= kDocModified | kDocAutosaveDirty;
    PixelBuffer* second = NewFrame(250);
    // The return value is the first buffer, not second: the samples were taken over and second is
    // gone after the call.
    EXPECT_EQ(Show(second, kCaptureImage, 0), frame);
    EXPECT_EQ(Pixel(frame, 7, 9)[2], 250);
    EXPECT_EQ(CountItems(kItemLine) + CountItems(kItemArc), 0);
    EXPECT_EQ(doc->subType & (kDocModified | kDocAutosaveDirty), 0);
    EXPECT_EQ(PurgeUndoStack(doc, 1), 0);
    EXPECT_EQ(CountItems(kItemPixelArray), 1);
    EXPECT_EQ(LogLines().size(), 1u);   // a single shot logs nothing
}

TEST_F(CameraImageTest, ItemNameFallsBackToTheCameraName) {
    // Blanks, brackets and the number sign drop out and a hyphen at the end is cut, but the one
    // inside SXV-H9 stays. The camera's name counts only when the autosave name is empty.
    struct Case {
        const char* file;
        const char* name;
        const char* expected;
    } cases[] = {
        {"", "SXV-H9 (#2)", "SXV-H92.fit"},
        {"", "Cam-", "Cam.fit"},
        {"Orion", "SXV-H9", "Orion.fit"},
        {"Orion-", "SXV-H9", "Orion.fit"},
    };
    for (const Case& c : cases) {
        CopyCameraText(state->AutosaveFile, c.file);
        CopyCameraText(state->Slots[0].Name, c.name);
        EXPECT_EQ(CameraImageItemName(state, 0), c.expected) << c.file << " " << c.name;
    }
}

TEST_F(CameraImageTest, SequenceWithoutStarFieldAccumulatesTheMean) {
    state->StarAlignAccumulate = 1;
    state->SaveAsMode = kSaveNone;
    const float values[] = {100, 400, 1000};
    PixelBuffer* shown = Show(NewFrame(values[0]), kCaptureSequence, 1);
    // The mean is weighted by the count already in the image: frame 2 gives 250, and frame 3 gives
    // (2 * 250 + 1000) / 3 = 500. Simply halving the sum each time would end at 625.
    for (int n = 2; n <= 3; n++) EXPECT_EQ(Show(NewFrame(values[n - 1]), kCaptureSequence, n), shown);
    EXPECT_FLOAT_EQ(Pixel(shown, 10, 10)[0], 500.0f);
    EXPECT_EQ(StackCount(shown, 10, 10), 3);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Image_1 (base)", "Image_2 (accumulated)", "Image_3 (accumulated)"}));

    // Without "Star Align and Accumulate" every frame replaces the image.
    state->StarAlignAccumulate = 0;
    Show(NewFrame(7), kCaptureSequence, 4);
    EXPECT_FLOAT_EQ(Pixel(shown, 10, 10)[1], 7.0f);
    // Replacing also resets the count to 1, so a later accumulation would not give weight to
    // frames that are no longer in the image.
    EXPECT_EQ(StackCount(shown, 10, 10), 1);
}

TEST_F(CameraImageTest, StarAlignedFrameIsShiftedOntoTheBaseAndAdded) {
    state->StarAlignAccumulate = 1;
    state->StarFieldProcessing = 1;
    state->SaveAsMode = kSaveNone;
    const std::vector<StarAt> stars = StarField(25, 5);
    ASSERT_EQ(stars.size(), 25u);
    PixelBuffer* shown = Show(FrameOf(stars, 0, 0), kCaptureSequence, 1);
    // The shown buffer is changed in place by the next frame, so the untouched base is needed as a
    // copy for the comparison and for making frame 3.
    PixelBuffer* base = DuplicatePixelBuffer(shown);

    // Frame 2 sees the sky 1.5 pixels to the left and 2.25 pixels lower
    // (moved by interpolation, which moves each star's centroid exactly).
    PixelBuffer* frame = DuplicatePixelBuffer(base);
    ShiftSubpixel(frame, -1.5, 2.25);
    // Taken before Show, because frame is given up there.
    PixelBuffer* expected = DuplicatePixelBuffer(frame);
    const int before = Beeps();
    Show(frame, kCaptureSequence, 2);
    EXPECT_EQ(Beeps(), before);
    // The match finds the shift to within the star centroids' precision;
    // the log shows it in pixels with three decimals.
    const double columns = state->AlignShiftX / 0.01, rows = -state->AlignShiftY / 0.01;
    // The shift found undoes the one applied, so -1.5 and 2.25 come back as 1.5 and -2.25. Y is
    // negated above because document units run upwards while rows run down.
    EXPECT_NEAR(columns, 1.5, 0.03);
    EXPECT_NEAR(rows, -2.25, 0.03);
    char expectedLine[64];
    std::snprintf(expectedLine, sizeof expectedLine, "Image_2 (%.3f,%.3f)", columns, rows);
    ASSERT_EQ(LogLines().size(), 2u);
    EXPECT_EQ(LogLines()[1], expectedLine);
    EXPECT_EQ(CountItems(kItemPixelArray), 1);   // the match's own item is gone
    EXPECT_EQ(CountItems(kItemArc), 0);          // and so are the star markers

    // The mean of the base and the frame moved back by the shift found.
    ShiftSubpixel(expected, columns, rows);
    double worst = 0;
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++) {
            const float* a = Pixel(base, x, y);
            const float* f = Pixel(expected, x, y);
            int32_t counted;
            std::memcpy(&counted, f + 3, 4);
            for (int k = 0; k < 3; k++) {
                // A pixel with count 0 has nothing from the shifted frame, as at the edges it
                // moved away from, so there the base value has to remain alone.
                double mean = counted ? (double(a[k]) + f[k]) / 2 : a[k];
                worst = std::fmax(worst, std::fabs(Pixel(shown, x, y)[k] - mean));
            }
        }
    EXPECT_LT(worst, 1e-3);
    // Checked at the centre, since near the edges the shifted frame may add nothing.
    EXPECT_EQ(StackCount(shown, kWidth / 2, kHeight / 2), 2);

    // The next frame starts its match from the kept shift.
    PixelBuffer* third = DuplicatePixelBuffer(base);
    ShiftSubpixel(third, -1.5, 2.25);
    Show(third, kCaptureSequence, 3);
    ASSERT_EQ(LogLines().size(), 3u);
    // Only the start of the line is compared, as the digits depend on the fit; the bracket shows
    // that a shift was logged and not a mismatch.
    EXPECT_EQ(LogLines()[2].substr(0, 9), "Image_3 (");
    EXPECT_EQ(StackCount(shown, kWidth / 2, kHeight / 2), 3);
    FreePixelBuffer(base);
    FreePixelBuffer(expected);
}

TEST_F(CameraImageTest, TooDifferentStarCountsBeepAndLeaveTheImage) {
    state->StarAlignAccumulate = 1;
    state->StarFieldProcessing = 1;
    state->SaveAsMode = kSaveIndividualFits;
    CopyCameraText(state->AutosaveFile, "Run");
    const std::vector<StarAt> stars = StarField(40, 9);
    ASSERT_EQ(stars.size(), 40u);
    // The base gets the first 10 of the 40 stars and the next frame all of them, which gives the
    // 10/40 in the log line.
    PixelBuffer* shown = Show(FrameOf(std::vector<StarAt>(stars.begin(), stars.begin() + 10), 0, 0), kCaptureSequence, 1);
    PixelBuffer* before = DuplicatePixelBuffer(shown);
    const int beeps = Beeps();
    Show(FrameOf(stars, 0, 0), kCaptureSequence, 2);
    EXPECT_EQ(Beeps(), beeps + 1);
    EXPECT_EQ(LogLines().back(), "\"Run-002\" Mismatch (10/40)");
    // A sparse grid in one channel is enough here, because adding the second frame would halve or
    // raise values all over the image and lift the count checked below.
    for (int y = 0; y < kHeight; y += 7)
        for (int x = 0; x < kWidth; x += 5) ASSERT_EQ(Pixel(shown, x, y)[1], Pixel(before, x, y)[1]);
    EXPECT_EQ(StackCount(shown, 100, 100), 1);
    FreePixelBuffer(before);
}

TEST_F(CameraImageTest, ConvertedOrCroppedImageIsReplacedNotAddedInto) {
    state->StarAlignAccumulate = 1;
    state->SaveAsMode = kSaveNone;
    struct Case {
        int channels, bits, width, height;
    } cases[] = {{1, -32, kWidth, kHeight}, {4, -32, kWidth / 2, kHeight}, {1, 16, kWidth, kHeight / 3}};
    Show(NewFrame(10), kCaptureSequence, 1);
    for (const Case& c : cases) {
        // The user converts or crops the shown image.
        PixelBuffer* changed = NewPixelBuffer(c.width, c.height, c.channels, c.bits);
        for (Cell* slot = state->Slots[0].ImageItem->link; slot; slot = slot->link)
            if (slot->tag == kSlotCurrentImage) {
                // The slot owns its buffer, so the old one is freed before the new one is stored.
                // ImageBuffer in the camera state still has the old address at this point, so the
                // next Show must go by the slot.
                FreePixelBuffer(static_cast<PixelBuffer*>(slot->b.ptr));
                slot->b = WordOfPtr(changed);
            }
        PixelBuffer* frame = NewFrame(300);
        // An image that no longer fits cannot take the samples, so the new frame itself becomes
        // the image, as with a first frame.
        EXPECT_EQ(Show(frame, kCaptureSequence, 2), frame);
        EXPECT_EQ(state->Slots[0].ImageBuffer, frame);
        EXPECT_EQ(FindChannelImage(state, 0), Document());
        EXPECT_EQ(state->Slots[0].ImageBuffer, frame);
        EXPECT_FLOAT_EQ(Pixel(frame, kWidth - 1, kHeight - 1)[2], 300.0f);
        EXPECT_EQ(CountItems(kItemPixelArray), 1);
    }
    // The next frame is added into the new base.
    PixelBuffer* shown = state->Slots[0].ImageBuffer;
    Show(NewFrame(100), kCaptureSequence, 3);
    // The last case left a base of 300 with count 1, so adding 100 gives (300 + 100) / 2 = 200.
    EXPECT_FLOAT_EQ(Pixel(shown, 0, 0)[0], 200.0f);
}

TEST_F(CameraImageTest, AClosedDocumentIsMadeAgainAndForgottenFieldsCleared) {
    PixelBuffer* frame = Show(NewFrame(1), kCaptureImage, 0);
    ASSERT_NE(frame, nullptr);
    Cell* doc = Document();
    // The user closes the document: its node goes with it.
    for (Cell* m = WindowRing(window)->b.cell; m != WindowRing(window); m = NextMember(m))
        if ((m->tag & 0x0F) == 15 && m->link == doc) {
            // The window must let go of the document before it is released, or it would point at
            // freed cells.
            window->ActiveDataFile = nullptr;
            ReleaseCellTree(m);
            // m has just been freed, so the loop must not step on from it.
            break;
        }
    // The lookup finds no document and clears the three remembered pointers on the way, which the
    // next checks rely on.
    EXPECT_EQ(FindChannelImage(state, 0), nullptr);
    EXPECT_EQ(state->Slots[0].ImageDataFile, nullptr);
    EXPECT_EQ(state->Slots[0].ImageItem, nullptr);
    EXPECT_EQ(state->Slots[0].ImageBuffer, nullptr);
    EXPECT_EQ(FindChannelImage(nullptr, 0), nullptr);
    EXPECT_EQ(FindChannelImage(state, -1), nullptr);

    PixelBuffer* again = NewFrame(2);
    EXPECT_EQ(Show(again, kCaptureImage, 0), again);
    EXPECT_NE(Document(), nullptr);
    EXPECT_EQ(window->ActiveDataFile, Document());

    // Bad calls free the frame and show nothing.
    EXPECT_EQ(ShowFrameInDocument(state, kCameraSlotLimit, NewFrame(3), kCaptureImage, nullptr), nullptr);
}

TEST_F(CameraImageTest, ReticleOnAddsEachTimeAndOffRemovesDrawnItems) {
    Show(NewFrame(1), kCaptureImage, 0);
    EXPECT_EQ(DrawReticle(state, 0, 1), 0);
    DrawReticle(state, 0, 1);
    // Each call adds two lines and four circles without removing earlier ones, so two calls give 4
    // and 8.
    EXPECT_EQ(CountItems(kItemLine), 4);
    EXPECT_EQ(CountItems(kItemArc), 8);
    // The circles sit about the centre, the largest touching the shorter side.
    double largest = 0;
    for (Cell* m = NextMember(Document()); m != Document(); m = NextMember(m))
        if (ItemKind(m) == kItemArc) {
            ArcCells arc;
            IndexArcCells(&arc, m);
            // The centre is half the distance between the first and last pixel at 0.01 units each:
            // 599 * 0.005 = 2.995 across and 449 * 0.005 = 2.245 up. The largest radius equals the
            // smaller of the two.
            EXPECT_NEAR(GetCellValue(arc.centerX), (kWidth - 1) * 0.005, 1e-9);
            EXPECT_NEAR(GetCellValue(arc.centerY), (kHeight - 1) * 0.005, 1e-9);
            largest = std::fmax(largest, GetCellValue(arc.radius));
            EXPECT_EQ(m->value, kReticleLayer);
        }
    EXPECT_NEAR(largest, (kHeight - 1) * 0.005, 1e-9);
    // A text that is not part of the reticle, put in to show that switching the reticle off clears
    // other drawn items too and spares only the image.
    NewTextItem(Document(), 1, 0, kCoordinateSubType, 1, 0.1, 0, 0, 0, 0, "note");
    DrawReticle(state, 0, 0);
    EXPECT_EQ(CountItems(kItemLine) + CountItems(kItemArc) + CountItems(kItemText), 0);
    EXPECT_EQ(CountItems(kItemPixelArray), 1);
}

}  // namespace
