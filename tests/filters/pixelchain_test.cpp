// The image chains: the format table and its dispatch, the PixelArray item a
// reader builds or fills, the display mapping of the 8-bit writers, and the
// refusals of the writer chain. Reading and writing real files through the
// chains is tested with each format.
#include "filters/pixelchain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "core/datafile.h"
#include "core/items.h"
#include "filters/pixelimage.h"
#include "format/chains.h"
#include "tests/testfiles.h"

namespace {

using testfiles::TestDocument;

// The order is part of the contract, because the table is compared entry by entry with the list; a
// new format has to be added at the same place in both.
TEST(PixelChainTable, ReadersInChainOrderWithTheirKinds) {
    const uint16_t order[] = {kFileTypeBmp, kFileTypeGif, kFileTypeJpeg, kFileTypeTiff, kFileTypePcx, kFileTypeFits,
                              kFileTypePixelText, kFileTypePng, kFileTypeDicom, kFileTypeDvi, kFileTypeHeaderRaster};
    // Both arrays are indexed by the same counter, so unequal lengths have to stop the test here.
    ASSERT_EQ(kPixelFormatCount, int(std::size(order)));
    for (int i = 0; i < kPixelFormatCount; i++) {
        EXPECT_EQ(kPixelFormats[i].code, order[i]) << kPixelFormats[i].name;
        bool astro = order[i] == kFileTypeFits || order[i] == kFileTypeHeaderRaster;
        EXPECT_EQ(kPixelFormats[i].readerKind, astro ? kEditorAstro : kEditorPixel) << kPixelFormats[i].name;
        // Compares addresses: the lookup returns the table's own entry, not a copy.
        EXPECT_EQ(FindPixelFormat(order[i]), &kPixelFormats[i]);
    }
    // Formats with a writer of their own; the others are saved as pixel text.
    std::set<uint16_t> writers = {kFileTypeBmp, kFileTypeGif, kFileTypeJpeg, kFileTypeFits, kFileTypePixelText,
                                  kFileTypePng, kFileTypeDicom};
    for (int i = 0; i < kPixelFormatCount; i++)
        EXPECT_EQ(kPixelFormats[i].hasWriter, writers.count(kPixelFormats[i].code) == 1) << kPixelFormats[i].name;
    // This code can be saved to, as the next test shows, but it has no entry in the table.
    EXPECT_EQ(FindPixelFormat(kFileTypeTi), nullptr);
}

// Being readable and being a save code are separate matters. PCX is accepted although it has no
// writer, since such a save writes pixel text; TIFF and DVI are in the table of readers and are
// refused here.
TEST(PixelChainTable, SaveCodes) {
    for (uint16_t code : {kFileTypeBmp, kFileTypeDicom, kFileTypeFits, kFileTypeGif, kFileTypeJpeg,
                          kFileTypePixelText, kFileTypePcx, kFileTypePng, kFileTypeTi})
        EXPECT_TRUE(IsPixelSaveCode(code)) << code;
    for (uint16_t code : {uint16_t(0), kFileTypeTiff, kFileTypeDvi, kFileTypeHeaderRaster, FileTypeCodeOf('C', '6')})
        EXPECT_FALSE(IsPixelSaveCode(code)) << code;
}

// Both 0 and 0xFFFF leave the choice to the file's content; any other code must be the reader's
// own.
TEST(PixelChainTable, RequestedCodes) {
    EXPECT_TRUE(AcceptsPixelCode(0, kFileTypeBmp));
    EXPECT_TRUE(AcceptsPixelCode(0xFFFF, kFileTypeBmp));
    EXPECT_TRUE(AcceptsPixelCode(kFileTypeBmp, kFileTypeBmp));
    EXPECT_FALSE(AcceptsPixelCode(kFileTypeGif, kFileTypeBmp));
}

// The sub-cell tags of an item in chain order, the name text as 0.
std::vector<int> Tags(Cell* item) {
    std::vector<int> tags;
    for (Cell* c = item->link; c; c = c->link) {
        tags.push_back(c->tag);
        // The name text comes last, so the walk stops there and does not take what follows for
        // tagged cells.
        if (c->tag == 0) break;
    }
    return tags;
}

TEST(PlacePixelImage, NewItemAtTheEndOfTheDocument) {
    TestDocument document(kEditorPixel, "C:\\a.zuv", kFileTypePixelText);
    // Five columns by three rows; unequal sides, so that a swap of the two would show in the slot.
    PixelBuffer* image = NewPixelBuffer(5, 3, 1, 16);
    image->resolution = 0.02;
    image->anchorCode = 0;
    // The head as target means a new item at the end of the ring. The last argument, 6, comes back
    // in the low four bits of the resolution cell's subtype.
    Cell* item = PlacePixelImage(nullptr, document.head, image, "b.bmp", 6);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(PrevMember(document.head), item);
    EXPECT_EQ(item->tag, kItemPixelArray);
    EXPECT_EQ(Tags(item), (std::vector<int>{kPixX, kPixY, kPixTransform, kPixResolution, kSlotCurrentImage, 0}));
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, item);
    EXPECT_DOUBLE_EQ(cells.resolution->a.d, 0.02);
    EXPECT_EQ(cells.resolution->subType & 0x0F, 6);
    EXPECT_EQ(SlotColumns(cells.currentImage), 5);
    EXPECT_EQ(SlotRows(cells.currentImage), 3);
    // The item holds this very buffer and not a copy, so the caller must not free it after a
    // successful call.
    EXPECT_EQ(PlacedImage(item), image);
    EXPECT_EQ(image->state, kBufferStateNew);
}

TEST(PlacePixelImage, ExistingItemKeepsPlaceTransformAndResolution) {
    TestDocument document(kEditorDrawing, "C:\\a.pcb", 0x4336);
    PixelBuffer* first = NewPixelBuffer(2, 2, 1, 8);
    Cell* item = PlacePixelImage(nullptr, document.head, first, "old.bmp", 6);
    ASSERT_NE(item, nullptr);
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, item);
    // Each value is moved away from what a new item would have, so a field that the second call
    // resets cannot pass unnoticed.
    cells.x->a.d = 3.5;
    cells.y->a.d = -1.25;
    cells.transform->a.d = 0.25;
    cells.resolution->a.d = 0.5;
    cells.resolution->value = 0x0A;   // the AnchorCode to take
    cells.currentImage->subType = 0x05;

    // Differs from the first image in columns, rows and channels, which makes an update of the
    // slot visible.
    PixelBuffer* second = NewPixelBuffer(7, 4, 4, 8);
    second->resolution = 0.001;
    // With an existing pixel array as target the image goes into that item, and the same item is
    // returned.
    ASSERT_EQ(PlacePixelImage(nullptr, item, second, "new.bmp", 6), item);
    // Indexed again so that the checks read the item as the call left it.
    IndexPixelArrayCells(&cells, item);
    EXPECT_DOUBLE_EQ(cells.x->a.d, 3.5);
    EXPECT_DOUBLE_EQ(cells.y->a.d, -1.25);
    EXPECT_DOUBLE_EQ(cells.transform->a.d, 0.25);
    EXPECT_DOUBLE_EQ(second->resolution, 0.5);      // the item's resolution wins
    // The 0x0A set above is cleared by the call, while the image receives the 0x05 of the slot.
    EXPECT_EQ(cells.resolution->value, 0);
    EXPECT_EQ(second->anchorCode, 0x05);             // the slot's AnchorCode passes on
    EXPECT_EQ(PlacedImage(item), second);
    EXPECT_EQ(SlotColumns(cells.currentImage), 7);
    EXPECT_EQ(SlotRows(cells.currentImage), 4);
    std::vector<int> tags = Tags(item);
    EXPECT_EQ(tags.back(), 0);                       // the old name stays, no second one
    // The slot is filled again, not added a second time beside the old one.
    EXPECT_EQ(std::count(tags.begin(), tags.end(), kSlotCurrentImage), 1);
}

TEST(PlacePixelImage, RefusesOtherTargetsAndFreesTheImage) {
    TestDocument document(kEditorDrawing, "C:\\a.pcb", 0x4336);
    Cell* line = AllocTaggedCell(MakeItemTagWord(kItemLine, 0, 0));
    ListInsertBefore(line, document.head);
    // The buffer is made inside the call and no pointer to it is kept, so the function itself has
    // to free it when it refuses.
    EXPECT_EQ(PlacePixelImage(nullptr, line, NewPixelBuffer(2, 2, 1, 8), "x", 6), nullptr);
    // The right kind, but with the bit 0x10 added to its tag; that is enough for a refusal.
    Cell* marked = AllocTaggedCell(MakeItemTagWord(kItemPixelArray | 0x10, 0, 0));
    ListInsertBefore(marked, document.head);
    EXPECT_EQ(PlacePixelImage(nullptr, marked, NewPixelBuffer(2, 2, 1, 8), "x", 6), nullptr);
    // The refused item has received no cells at all, so the check of the target comes before the
    // first change.
    EXPECT_EQ(marked->link, nullptr);
}

TEST(DisplayMapping, LevelsAndClamping) {
    // A sample is placed between low and high and scaled to 0..255: 1500 between 1000 and 2000 is
    // one half, 127.5, rounded to 128. Samples outside are held at the ends. With equal levels
    // there is no width to divide by, so a sample above them gives 255 and one below gives 0. NaN
    // gives 0.
    struct Case {
        const char* name;
        int bits;
        float low, high;
        double sample;
        int expected;
    } cases[] = {
        {"16 at low", 16, 1000, 2000, 1000, 0},
        {"16 half way", 16, 1000, 2000, 1500, 128},
        {"16 above high", 16, 1000, 2000, 60000, 255},
        {"-16 below low", -16, -100, 100, -30000, 0},
        {"-16 at zero", -16, -100, 100, 0, 128},
        {"32 levels equal", 32, 5, 5, 6, 255},
        {"float half way", -32, 0, 1, 0.5, 128},
        {"float NaN", -32, 0, 1, std::nan(""), 0},
        {"float levels equal", -32, 2, 2, 1, 0},
    };
    // One mapping serves all the cases, so each preparation has to replace everything the case
    // before left in it.
    DisplayMapping* mapping = new DisplayMapping;
    for (const Case& c : cases) {
        PixelBuffer* image = NewPixelBuffer(1, 1, 1, c.bits);
        image->levels[kLevelsLuminance] = {0, c.low, c.high};
        // The sign of the bit count tells the sample type: 16 is unsigned, -16 signed, 32 a signed
        // integer and -32 a float. The sample must be stored in that type for the mapping to read
        // it back.
        switch (c.bits) {
        case 16: *reinterpret_cast<uint16_t*>(image->rowTable[0]) = uint16_t(c.sample); break;
        case -16: *reinterpret_cast<int16_t*>(image->rowTable[0]) = int16_t(c.sample); break;
        case 32: *reinterpret_cast<int32_t*>(image->rowTable[0]) = int32_t(c.sample); break;
        default: *reinterpret_cast<float*>(image->rowTable[0]) = float(c.sample); break;
        }
        PrepareDisplayMapping(mapping, image);
        // 77 is none of the expected results, so an output byte that was never written shows up.
        uint8_t out = 77;
        DisplayRowBytes(mapping, image, 0, &out);
        EXPECT_EQ(out, c.expected) << c.name;
        FreePixelBuffer(image);
    }
    // Colour: each channel by its own levels.
    PixelBuffer* colour = NewPixelBuffer(1, 1, 4, -32);
    float* p = reinterpret_cast<float*>(colour->rowTable[0]);
    // The same sample in all three channels, so the different results come from the levels alone:
    // 10 is half way in 0..20, the low end of 10..20 and the high end of 0..10.
    p[0] = 10; p[1] = 10; p[2] = 10;
    colour->levels[kLevelsBlue] = {0, 0, 20};
    colour->levels[kLevelsGreen] = {0, 10, 20};
    colour->levels[kLevelsRed] = {0, 0, 10};
    PrepareDisplayMapping(mapping, colour);
    // Three bytes for a pixel of four channels: the fourth is not written out.
    uint8_t bgr[3];
    DisplayRowBytes(mapping, colour, 0, bgr);
    EXPECT_EQ(bgr[0], 128);
    EXPECT_EQ(bgr[1], 0);
    EXPECT_EQ(bgr[2], 255);
    FreePixelBuffer(colour);
    delete mapping;
}

// Each call lacks one thing it needs: the image, both the file and the name, an opened file, or
// the item. All answer 0, and the image stays with the caller, who frees it at the end.
TEST(WritePixelBuffer, RefusesWithoutImageOrDestination) {
    PixelBuffer* image = NewPixelBuffer(2, 2, 1, 8);
    testfiles::FilePtr file(NewBufferedFile());
    EXPECT_EQ(WritePixelBuffer(nullptr, nullptr, file.get(), nullptr, kFileTypeBmp), 0u);
    EXPECT_EQ(WritePixelBuffer(nullptr, image, nullptr, nullptr, kFileTypeBmp), 0u);
    EXPECT_EQ(WritePixelBuffer(nullptr, image, file.get(), nullptr, kFileTypeBmp), 0u);   // not open
    EXPECT_EQ(WritePixelArrayFile(nullptr, nullptr, file.get(), nullptr, kFileTypeBmp), 0u);
    FreePixelBuffer(image);
}

}  // namespace

// ---- The chains with real readers and writers

#include "core/editwindow.h"
#include "core/textchain.h"
#include "format/opensequence.h"
#include "format/savefile.h"
#include "platform/posix/messagebox_fake.h"
#include "tests/filters/image_support.h"

namespace {

using imagetest::LastImage;
using imagetest::PatternImage;
using imagetest::PixelDifference;
using imagetest::ReadImageFile;

class PixelChainFiles : public testfiles::TempFolderTest<> {
protected:
    PixelChainFiles() : TempFolderTest("pixelchain") {}
    void SetUp() override {
        // The base class makes the folder first; TearDown goes the other way round and removes it
        // last. The message fake is shared by all tests and is cleared on both sides.
        TempFolderTest::SetUp();
        ResetMessageBoxFake();
    }
    void TearDown() override {
        ResetMessageBoxFake();
        TempFolderTest::TearDown();
    }
    // The program's form of a path in the test's folder.
    std::string Path(const std::string& name) { return testfiles::ProgramPath(folder / name); }
    // Writes a small pattern image under a name, with no file object, so the writer opens and
    // closes the file itself. The writer does not take over the buffer, which is freed here.
    std::string WriteImage(const std::string& name, int channels, int bits, uint16_t code) {
        PixelBuffer* image = PatternImage(5, 4, channels, bits);
        std::string path = Path(name);
        EXPECT_EQ(WritePixelBuffer(nullptr, image, nullptr, path.c_str(), code), code);
        FreePixelBuffer(image);
        return path;
    }
};

// The name is the first cell with tag 0 in the item's chain; an item without one gives an empty
// string.
std::string ItemName(Cell* item) {
    for (Cell* c = item->link; c; c = c->link)
        if (c->tag == 0) {
            char text[512];
            CopyCellTextRaw(text, sizeof text, c);
            return text;
        }
    return "";
}

TEST_F(PixelChainFiles, OpenSequenceOpensImagesAsPixelAndAstroDocuments) {
    struct Case {
        const char* file;
        int channels, bits;
        uint16_t code;
        uint32_t answer;
    } cases[] = {
        {"m31.fits", 1, 16, kFileTypeFits, 0x84654},
        {"photo.bmp", 4, 8, kFileTypeBmp, 0x7424D},
        {"pixels.zuv", 1, -32, kFileTypePixelText, 0x75156},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = WriteImage(c.file, c.channels, c.bits, c.code);
        // Created as a pixel document in all cases, so the kind found after opening comes from the
        // file that was read.
        TestDocument document(kEditorPixel, path, 0);
        ASSERT_EQ(OpenDocumentFile(document.window, document.head, path.c_str(), 0), c.answer);
        // The upper half of the answer is the kind: 0x84654 >> 16 is 8 for the FITS file, while
        // the other two give 7.
        EXPECT_EQ(DataFileKind(document.head), int(c.answer >> 16));
        PixelBuffer* image = LastImage(document.head);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->columns, 5);
        EXPECT_NE(FindHeaderRecord(document.head, kHeaderKeyUnits), nullptr);   // the pixel document's options
        // In the document's own folder the image is named without it.
        EXPECT_EQ(ItemName(PrevMember(document.head)), c.file);
    }
    EXPECT_TRUE(TheMessageBoxFake().shown.empty());
}

TEST_F(PixelChainFiles, RequestedCodesAndAstroWindows) {
    std::string bmp = WriteImage("a.bmp", 1, 8, kFileTypeBmp);
    TestDocument pixel(kEditorPixel, "C:\\elsewhere\\doc.zuv", 0);
    // The file is a valid BMP; the request for another format is enough to refuse it, and nothing
    // is added to the document.
    EXPECT_EQ(ReadImageFile(bmp, pixel.head, kFileTypeGif, pixel.window), 0u);   // no GIF reader takes it
    EXPECT_EQ(LastImage(pixel.head), nullptr);
    EXPECT_EQ(ReadImageFile(bmp, pixel.head, kFileTypeBmp, pixel.window), 0x7424Du);
    EXPECT_EQ(ItemName(PrevMember(pixel.head)), bmp);   // another folder: the full name
    TestDocument astro(kEditorAstro, "C:\\x.fts", 0);
    // The same file answers 0x7424D in the pixel document and 0x8424D here: an astro window keeps
    // its kind when an ordinary image is read into it.
    EXPECT_EQ(ReadImageFile(bmp, astro.head, 0xFFFF, astro.window), 0x8424Du);
}

TEST_F(PixelChainFiles, SavingPixelDocumentsToImageCodes) {
    std::string fits = WriteImage("m31.fits", 1, 16, kFileTypeFits);
    struct Case {
        const char* target;
        uint16_t code;
        const char* starts;
        uint32_t answer;
    } cases[] = {
        {"out.fits", kFileTypeFits, "SIMPLE  =", kFileTypeFits},
        {"out.bmp", kFileTypeBmp, "BM", kFileTypeBmp},
        {"out.pcx", kFileTypePcx, "Contents: Pixel array", kFileTypePixelText},
        {"out.ti", kFileTypeTi, "Contents: Pixel array", kFileTypePixelText},
        {"out.zuv", kFileTypePixelText, "Contents: Pixel array", kFileTypePixelText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // Opened anew for each target, because a save changes the state of the image and may
        // change the document.
        TestDocument document(kEditorAstro, fits, 0);
        ASSERT_EQ(OpenDocumentFile(document.window, document.head, fits.c_str(), 0), 0x84654u);
        PixelBuffer* image = LastImage(document.head);
        // Marked as changed so that the state New after the save can only have been set by the
        // save.
        image->state = kBufferStateChanged;
        std::string target = Path(c.target);
        // The request carries the document kind in its upper half and the format in the lower. The
        // answer names what was really written: for PCX and TI that is the pixel text code, and
        // the file begins accordingly.
        EXPECT_EQ(SaveDataFileAs(document.window, target.c_str(), (kEditorAstro << 16) | c.code), c.answer);
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix without looking through the rest of the file.
        EXPECT_EQ(testfiles::ReadWholeFile(target).rfind(c.starts, 0), 0u);
        EXPECT_EQ(image->state, kBufferStateNew);
    }
    EXPECT_TRUE(TheMessageBoxFake().shown.empty());
}

TEST_F(PixelChainFiles, SavingMoreThanOneImageWarnsAndNeverWritesNativeText) {
    std::string fits = WriteImage("m31.fits", 1, 16, kFileTypeFits);
    TestDocument document(kEditorAstro, fits, 0);
    ASSERT_EQ(OpenDocumentFile(document.window, document.head, fits.c_str(), 0), 0x84654u);
    // Taken before the second read, after which LastImage would return the newer image.
    PixelBuffer* first = LastImage(document.head);
    ASSERT_EQ(ReadImageFile(fits, document.head, 0), 0x84654u);   // a second image
    std::string target = Path("two.bmp");
    // The warning does not stop the save: the answer is still the BMP code and the file is
    // written.
    EXPECT_EQ(SaveDataFileAs(document.window, target.c_str(), (kEditorAstro << 16) | kFileTypeBmp), kFileTypeBmp);
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "Export Filter Warning");
    EXPECT_NE(TheMessageBoxFake().shown[0].text.find("two.bmp"), std::string::npos);
    EXPECT_EQ(testfiles::ReadWholeFile(target).rfind("BM", 0), 0u);
    EXPECT_EQ(first->state, kBufferStateNew);   // the first image went out

    // A document without an image is not saved under an image code.
    ResetMessageBoxFake();
    TestDocument empty(kEditorPixel, Path("empty.zuv"), 0);
    // An existing file under the target name shows that the refusal comes before the target is
    // emptied.
    testfiles::WriteWholeFile(Path("old.bmp"), "old");
    EXPECT_EQ(SaveDataFileAs(empty.window, Path("old.bmp").c_str(), (kEditorPixel << 16) | kFileTypeBmp), 0u);
    EXPECT_EQ(testfiles::ReadWholeFile(Path("old.bmp")), "old");
}

TEST_F(PixelChainFiles, NamedWriteThatCannotCreateItsFile) {
    PixelBuffer* image = PatternImage(2, 2, 1, 8);
    std::string target = Path("no-such-folder/x.bmp");
    // With a name and no file object the writer has to create the file itself. The missing folder
    // makes that fail, which gives the answer 0 and a single message.
    EXPECT_EQ(WritePixelBuffer(nullptr, image, nullptr, target.c_str(), kFileTypeBmp), 0u);
    // Must stop the test when nothing was shown, because the next lines read the first entry.
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].text, "Unable to open target data file.");
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "Quorvanta");
    FreePixelBuffer(image);
}

}  // namespace
