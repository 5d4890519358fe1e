// The Image Processing dialog's portable rules: tab groups, the level
// trackbars' window, the cursor's pixel, the undo pair's exchanges, and the
// General tab's proportional sizes, Apply and Export.
#include "zodariv/zodariv.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

#include "core/decode.h"
#include "format/chains.h"
#include "format/nativefile.h"
#include "format/savefile.h"
#include "platform/posix/sound_fake.h"
#include "pixel/imageslots.h"
#include "pixel/registration.h"
#include "pixel/rotate.h"
#include "tests/testfiles.h"
#include "tests/zodariv/pixeltools.h"

using namespace pixeltools;

namespace {

// Gives red, green and blue the same pair of levels. Index 0, luminance, keeps what NewPixelBuffer
// put there. The caller frees the buffer.
PixelBuffer* WithLevels(float lo, float hi) {
    PixelBuffer* b = NewPixelBuffer(2, 2, 4, -32);
    for (int k = 1; k < 4; k++) b->levels[k].low = lo, b->levels[k].high = hi;
    return b;
}

// In these rows the window's width is a power of two from 256 to 65536, and a window that does not
// begin at 0 begins on a multiple of an eighth of its width. For 1000 to 5000 the span of 4000
// gives 4096, and 1000 goes down to a multiple of 512, so the window is 512 to 4608. For -300 to
// 200 the width is 512 and the start -320, a multiple of 64.
TEST(ZodAriv, LevelTrackbarWindowCoversTheLevels) {
    const struct {
        float lo, hi;
        int32_t wantLo, wantHi;
    } cases[] = {{0, 255, 0, 256},     {0, 65535, 0, 65536},   {1000, 5000, 512, 4608},
                 {-300, 200, -320, 192}, {100, 200, 0, 256},   {0, 100000, 0, 65536}};
    for (const auto& c : cases) {
        PixelBuffer* b = WithLevels(c.lo, c.hi);
        const LevelWindow w = LevelTrackbarWindow(b);
        EXPECT_EQ(w.lo, c.wantLo) << c.lo << " to " << c.hi;
        EXPECT_EQ(w.hi, c.wantHi) << c.lo << " to " << c.hi;
        FreePixelBuffer(b);
    }
    // The widest of red, green and blue counts; luminance does not.
    PixelBuffer* b = WithLevels(0, 255);
    // 1000 needs a window of 1024. If the 60000 of index 0 counted, the window would reach 65536.
    b->levels[2].high = 1000;
    b->levels[0].high = 60000;
    EXPECT_EQ(LevelTrackbarWindow(b).hi, 1024);
    FreePixelBuffer(b);
}

// One channel alone does not make an image grey: at 8 bits it is a palette image and takes the
// colour group of the Histogram tab, whose ids begin at 6200 instead of 6300.
TEST(ZodAriv, TabGroupsFollowTheImageType) {
    PixelBuffer* grey16 = NewPixelBuffer(2, 2, 1, 16);
    PixelBuffer* palette = NewPixelBuffer(2, 2, 1, 8);
    PixelBuffer* colour = NewPixelBuffer(2, 2, 4, 8);
    EXPECT_TRUE(IsGreyImage(grey16));
    EXPECT_FALSE(IsGreyImage(palette));
    EXPECT_FALSE(IsGreyImage(colour));
    EXPECT_EQ(GroupFirstId(TabGroup(kTabHistogram, IsGreyImage(grey16))), 6300);
    EXPECT_EQ(GroupFirstId(TabGroup(kTabHistogram, IsGreyImage(colour))), 6200);
    // With the grey flag false no tab yields group 2, so the numbers run one ahead of the tab
    // index from the third tab on.
    const int groups[kZodArivTabCount] = {0, 1, 3, 4, 5, 6, 7};
    for (int t = 0; t < kZodArivTabCount; t++) EXPECT_EQ(TabGroup(t, false), groups[t]) << kZodArivTabNames[t];
    for (PixelBuffer* b : {grey16, palette, colour}) FreePixelBuffer(b);
}

// The anchor code says which point of the image lies on the item's point, here 0,0. Distances run
// between pixel centres, so 10 by 5 pixels at 0.5 span 4.5 by 2, and the edge of the image lies a
// further 0.25 out. Rows count downwards from the top while y grows upwards.
TEST(ZodAriv, CursorPixelByAnchor) {
    PixelBuffer* b = NewPixelBuffer(10, 5, 1, 8);
    b->resolution = 0.5;
    const struct {
        uint8_t anchor;
        double cx, cy;
        int column, row;
        bool on;
    } cases[] = {
        {0, 0, 2, 0, 0, true},         // bottom-left anchor: the top row is 2 above
        {0, 0, 0, 0, 4, true},         // the bottom-left pixel
        {0, -0.24, 0, 0, 4, true},     // within half a pixel left of it
        {0, -0.26, 0, 0, 4, false},    // beyond it
        {0, 4.5, 0, 9, 4, true},       // the last column
        {0, 4.76, 0, 10, 4, false},
        {5, 0, 0, 5, 2, true},         // centre anchor: (4.5 / 2, 2 / 2) from the corner
        {8, 0, 0, 0, 0, true},         // top left
        {10, -4.5, 0, 0, 0, true},     // top right
        {2, -4.5, 2, 0, 0, true},      // bottom right: the left edge is 4.5 left
    };
    for (const auto& c : cases) {
        b->anchorCode = c.anchor;
        const CursorPixelAt at = CursorPixel(b, 0, 0, c.cx, c.cy);
        EXPECT_EQ(at.onImage, c.on) << int(c.anchor) << " at " << c.cx << "," << c.cy;
        // Column and row are compared only for a hit, so the values in the rows that miss are not
        // checked.
        if (c.on) {
            EXPECT_EQ(at.column, c.column) << int(c.anchor) << " at " << c.cx << "," << c.cy;
            EXPECT_EQ(at.row, c.row) << int(c.anchor) << " at " << c.cx << "," << c.cy;
        }
    }
    FreePixelBuffer(b);
}

TEST(ZodAriv, UndoPairExchangesAndResets) {
    testfiles::TestDocument doc(kEditorPixel, "C:\\Sky\\m42.pix", kFileTypeNative6);
    Cell* item = ArrayWith(doc.head, GreyPicture({"12", "34"}));
    UndoPairState state = kUndoPairArmed;
    // With nothing to exchange the press fails and must leave the state as it was, or the caption
    // would promise a Re-Do that does not exist.
    EXPECT_FALSE(PressUndoPair(item, &state)) << "no alternate image";
    EXPECT_EQ(state, kUndoPairArmed);
    // The alternate image has to be made before the edit: it keeps the 1 while the current image
    // gets the 9. Each press then exchanges the two, so the pixel reads 1, then 9 again.
    AlternateImageSlot(item, kSlotNew);
    GetCurrentImage(item)->rowTable[0][0] = 9;   // the edit
    ASSERT_TRUE(PressUndoPair(item, &state));
    EXPECT_STREQ(UndoPairCaption(state), "Re-Do");
    EXPECT_EQ(GetCurrentImage(item)->rowTable[0][0], 1) << "the image before the edit";
    ASSERT_TRUE(PressUndoPair(item, &state));
    EXPECT_STREQ(UndoPairCaption(state), "Un-Do");
    EXPECT_EQ(GetCurrentImage(item)->rowTable[0][0], 9);
    EXPECT_STREQ(UndoPairCaption(kUndoPairIdle), "...");
    // An idle pair has no claim on the alternate image, so the reset reports false and leaves it
    // in place. Any exchange still possible ends with the second reset, which drops it.
    EXPECT_FALSE(ResetUndoPairImage(item, kUndoPairIdle));
    EXPECT_NE(AlternateImageSlot(item, kSlotOwn), nullptr);
    EXPECT_TRUE(ResetUndoPairImage(item, kUndoPairUndone));
    EXPECT_EQ(AlternateImageSlot(item, kSlotOwn), nullptr);
}

TEST(ZodAriv, LockedSizesFollowResolutionWidthAndHeight) {
    int32_t columns, rows;
    // The extent of the picture is kept: 100 columns at 2.0 span 200 units, which at 1.0 takes 200
    // columns, and 50 rows become 100 in the same way.
    SizesForResolution(100, 50, 2.0, 1.0, &columns, &rows);
    EXPECT_EQ(columns, 200);
    EXPECT_EQ(rows, 100);
    SizesForResolution(100, 50, 2.0, 0.0, &columns, &rows);
    EXPECT_EQ(columns, 100) << "a resolution of 0 keeps the sizes";
    double resolution;
    SizeForWidth(100, 50, 2.0, 33, &rows, &resolution);
    EXPECT_EQ(rows, 17);   // (33 * 50 + 50) div 100
    // The 200 units of the old width are now shared by 33 columns. The resolution follows the
    // width asked for, not the rounded row count.
    EXPECT_DOUBLE_EQ(resolution, 2.0 * 100 / 33);
    SizeForWidth(100, 50, 2.0, 0, &rows, &resolution);
    EXPECT_EQ(resolution, 2.0) << "a size of 0 keeps the resolution";
    // Rows are passed first here, so the result is the column count: (20 * 100 + 25) div 50 = 40.
    SizeForWidth(50, 100, 2.0, 20, &columns, &resolution);   // the vertical case, axes exchanged
    EXPECT_EQ(columns, 40);
}

// Holds a document with one grey array of 4 by 3 pixels, 0.5 apart, named "sky". The tests start
// from the fields that describe the item as it stands and change only what they are about, so
// whatever Apply reports comes from those changes.
class GeneralTab : public ::testing::Test {
protected:
    void SetUp() override {
        item = ArrayWith(doc.head, GreyPicture({"1234", "5678", "9ABC"}), 0.5);
        SetRecordTextOf("sky");
    }
    // Names the item by way of ApplyGeneralTab itself, with the other fields unchanged, so every
    // test here already relies on a plain rename working.
    void SetRecordTextOf(const char* name) {
        GeneralTabFields f = Fields();
        f.name = name;
        ApplyGeneralTab(doc.window, item, f);
    }
    // Reads the fields back from the item and its current image. An item without a name cell
    // yields an empty name.
    GeneralTabFields Fields() {
        const PixelBuffer* image = GetCurrentImage(item);
        PixelArrayData d{};
        DecodePixelArray(&d, item);
        char name[256] = "";
        if (d.name) CopyCellTextRaw(name, sizeof name, d.name);
        // Anchor and depth are positions in the dialog's lists, not stored codes: the centre is
        // entry 4 there but anchor code 5 in the image.
        return {name, AnchorEntryOf(image->anchorCode), DepthEntryOf(image), image->columns, image->rows, false};
    }
    std::string Name() { return Fields().name; }
    testfiles::TestDocument doc{kEditorPixel, "/tmp/qv-zodariv\\sky.pix", kFileTypeNative6};
    Cell* item = nullptr;
};

// The result 0 says that no field was applied, yet Apply still ends a pending edit by dropping
// what was kept beside the image. A null item also gives 0.
TEST_F(GeneralTab, ApplyWithoutChangesDropsTheAlternateImageAndBothMasks) {
    AlternateImageSlot(item, kSlotNew);
    SelectionMaskSlot(item, kSlotNew);
    FeatherMaskSlot(item, kSlotNew);
    EXPECT_EQ(ApplyGeneralTab(doc.window, item, Fields()), 0);
    EXPECT_EQ(AlternateImageSlot(item, kSlotOwn), nullptr);
    EXPECT_EQ(SelectionMaskSlot(item, kSlotOwn), nullptr);
    EXPECT_EQ(FeatherMaskSlot(item, kSlotOwn), nullptr);
    EXPECT_EQ(GreyRows(GetCurrentImage(item)), (std::vector<std::string>{"1234", "5678", "9ABC"}));
    EXPECT_EQ(ApplyGeneralTab(doc.window, nullptr, Fields()), 0);
}

TEST_F(GeneralTab, ApplyRenamesAnchorsConvertsAndResizes) {
    GeneralTabFields f = Fields();
    f.name = "nebula";
    f.anchorEntry = 4;   // centre
    f.depthEntry = 3;    // float grey
    f.columns = 8;
    f.rows = 6;
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, item);
    // Taken before Apply, because the resize must leave the item's point alone. Cells and image
    // are looked up again afterwards, since a change of type and size may replace them.
    const double x = cells.x->a.d, y = cells.y->a.d;
    EXPECT_EQ(ApplyGeneralTab(doc.window, item, f), kAppliedName | kAppliedAnchor | kAppliedType | kAppliedSize);
    EXPECT_EQ(Name(), "nebula");
    const PixelBuffer* image = GetCurrentImage(item);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->bits, -32);
    EXPECT_EQ(image->columns, 8);
    EXPECT_EQ(image->rows, 6);
    IndexPixelArrayCells(&cells, item);
    EXPECT_EQ(cells.x->a.d, x) << "the item's point stays";
    EXPECT_EQ(cells.y->a.d, y);
    // The window's reference points are the four corner pairs.
    int pairs = 0;
    for (Cell* c = doc.window->ReferencePoints; c; c = c->link) pairs += c->tag == kPairTargetX;
    EXPECT_EQ(pairs, 4);
}

TEST_F(GeneralTab, AReadOnlyDocumentIsRefusedWithItsNotice) {
    AlternateImageSlot(item, kSlotNew);
    SetReadOnly(doc.head, 1);
    // Clears the sounds so that only the two refusals below are counted. A refusal may be a played
    // sound or a plain beep, hence the sum.
    ResetSoundFake();
    GeneralTabFields f = Fields();
    f.name = "renamed";
    f.columns = 8;
    EXPECT_EQ(ApplyGeneralTab(doc.window, item, f), 0);
    EXPECT_EQ(ApplyGeneralResolution(doc.window, item, "0.25"), 0);
    EXPECT_EQ(Name(), "sky");
    EXPECT_EQ(GetCurrentImage(item)->columns, 4);
    EXPECT_EQ(GetCurrentImage(item)->resolution, 0.5);
    EXPECT_NE(AlternateImageSlot(item, kSlotOwn), nullptr) << "nothing dropped either";
    EXPECT_EQ(TheSoundFake().played.size() + size_t(TheSoundFake().beeps), 2u) << "an error beep for each";
    SetReadOnly(doc.head, 0);
    EXPECT_EQ(ApplyGeneralResolution(doc.window, item, "0.25"), 1);
    EXPECT_EQ(GetCurrentImage(item)->resolution, 0.25);
}

// A refused size gives -1, which tells it apart from the 0 of nothing applied, and the image keeps
// its 4 columns for the next round.
TEST_F(GeneralTab, SizesBelowTwoOrBeyondTheLimitsAreRefused) {
    for (int32_t columns : {1, 0, -5, 40000}) {
        GeneralTabFields f = Fields();
        f.columns = columns;
        EXPECT_EQ(ApplyGeneralTab(doc.window, item, f), -1) << columns;
        EXPECT_EQ(GetCurrentImage(item)->columns, 4) << columns;
    }
}

// The text after the last dot decides, in either case. A name with no extension, or with one not
// known such as tif, is exported as pixel text.
TEST(ZodArivExport, FileTypeByExtensionAndTheStartingFolder) {
    const struct {
        const char* name;
        uint16_t code;
    } cases[] = {{"m42.FIT", kFileTypeFits}, {"m42.fit", kFileTypeFits}, {"a.b.png", kFileTypePng},
                 {"m42", kFileTypePixelText}, {"m42.tif", kFileTypePixelText}, {"x.Jpg", kFileTypeJpeg},
                 {"x.bmp", kFileTypeBmp}};
    for (const auto& c : cases) EXPECT_EQ(ExportFileTypeCode(c.name), c.code) << c.name;
    std::string folder, file;
    // A folder in the typed name wins. Without one the active document's folder is used, and if
    // that has none either the result must be emptied, not left at the previous value.
    SplitExportName("D:\\out\\m42.fit", "C:\\Sky\\m42.pix", &folder, &file);
    EXPECT_EQ(folder, "D:\\out");
    EXPECT_EQ(file, "m42.fit");
    SplitExportName("m42.fit", "C:\\Sky\\m42.pix", &folder, &file);
    EXPECT_EQ(folder, "C:\\Sky") << "the active document's folder";
    SplitExportName("m42.fit", "m42.pix", &folder, &file);
    EXPECT_EQ(folder, "");
}

TEST_F(GeneralTab, ExportRenamesOnlyAfterTheWriteSucceeded) {
    mkdir("/tmp/qv-zodariv", 0777);
    // Starts from 0 so that the 255 after the successful write can only come from the export.
    GetCurrentImage(item)->state = 0;
    // A folder that does not exist: nothing is renamed or marked saved.
    EXPECT_EQ(ExportPixelArray(doc.window, item, "/tmp/qv-zodariv/missing\\out.fit", kFileTypeFits, true), 0);
    EXPECT_EQ(Name(), "sky");
    EXPECT_EQ(GetCurrentImage(item)->state, 0);
    EXPECT_EQ(DocumentPath(doc.head), "/tmp/qv-zodariv\\sky.pix");
    // Written: the only pixel array renames item and document.
    EXPECT_EQ(ExportPixelArray(doc.window, item, "/tmp/qv-zodariv\\out.fit", kFileTypeFits, true), 1 | 2 | 4);
    EXPECT_EQ(Name(), "out.fit") << "the name alone in the document's own folder";
    EXPECT_EQ(GetCurrentImage(item)->state, 255);
    EXPECT_EQ(DocumentPath(doc.head), "/tmp/qv-zodariv\\out.fit");
    // A second pixel array: only the item is renamed, the document modified.
    ArrayWith(doc.head, GreyPicture({"12"}));
    // Cleared so that the flag found below was set by the export and not by adding the array.
    doc.head->subType &= uint8_t(~kDocModified);
    EXPECT_EQ(ExportPixelArray(doc.window, item, "/tmp/qv-zodariv\\two.png", kFileTypePng, true), 1 | 2);
    EXPECT_EQ(Name(), "two.png");
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(DocumentPath(doc.head), "/tmp/qv-zodariv\\out.fit");
    std::remove("/tmp/qv-zodariv/out.fit");
    std::remove("/tmp/qv-zodariv/two.png");
}

}  // namespace
