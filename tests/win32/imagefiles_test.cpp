// Image files on real Windows files: an astro frame written as FITS through
// a temporary file opens through the open sequence as an astro document
// named by its bare name, and saves to BMP.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/pixelbuffer.h"
#include "filters/pixelimage.h"
#include "format/chains.h"
#include "format/opensequence.h"
#include "format/savefile.h"
#include "tests/testfiles.h"

namespace {

class Win32ImageFileTest : public testfiles::TempFolderTest<std::string> {
protected:
    Win32ImageFileTest() : TempFolderTest("images") {}
    std::string Path(const char* name) { return folder + "\\" + name; }
};

TEST_F(Win32ImageFileTest, FitsOpensAsAstroDocumentAndSavesAsBmp) {
    PixelBuffer* frame = NewPixelBuffer(6, 4, 1, 16);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 6; c++) reinterpret_cast<uint16_t*>(frame->rowTable[r])[c] = uint16_t(r * 10000 + c);
    std::string fits = Path("m31.fits");
    ASSERT_EQ(WritePixelBuffer(nullptr, frame, nullptr, fits.c_str(), kFileTypeFits), kFileTypeFits);

    testfiles::TestDocument document(kEditorAstro, fits, 0);
    ASSERT_EQ(OpenDocumentFile(document.window, document.head, fits.c_str(), 0), 0x84654u);
    PixelBuffer* read = PlacedImage(PrevMember(document.head));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->bits, 16);
    for (int r = 0; r < 4; r++)
        EXPECT_EQ(std::memcmp(read->rowTable[r], frame->rowTable[r], 12), 0) << r;

    std::string bmp = Path("m31.bmp");
    EXPECT_EQ(SaveDataFileAs(document.window, bmp.c_str(), (kEditorAstro << 16) | kFileTypeBmp), kFileTypeBmp);
    EXPECT_EQ(testfiles::ReadWholeFile(bmp).substr(0, 2), "BM");
    std::vector<FolderEntry> entries;
    ASSERT_EQ(ListFolder(folder.c_str(), entries), 1);
    for (const FolderEntry& entry : entries) EXPECT_FALSE(IsTemporarySaveName(entry.name.c_str())) << entry.name;
    FreePixelBuffer(frame);
}

// A frame large enough to be read on several threads, by reads at offsets
// on the one handle, comes back sample for sample.
TEST_F(Win32ImageFileTest, LargeFloatFrameReadsBackWhole) {
    PixelBuffer* frame = NewPixelBuffer(2053, 1031, 1, -32);
    ASSERT_NE(frame, nullptr);
    for (int r = 0; r < frame->rows; r++)
        for (int c = 0; c < frame->columns; c++)
            reinterpret_cast<float*>(frame->rowTable[r])[c] = float(r) * 4096.0f + float(c) + 0.25f;
    std::string fits = Path("large.fits");
    ASSERT_EQ(WritePixelBuffer(nullptr, frame, nullptr, fits.c_str(), kFileTypeFits), kFileTypeFits);

    testfiles::TestDocument document(kEditorAstro, fits, 0);
    ASSERT_EQ(OpenDocumentFile(document.window, document.head, fits.c_str(), 0), 0x84654u);
    PixelBuffer* read = PlacedImage(PrevMember(document.head));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->bits, -32);
    int wrongRows = 0;
    for (int r = 0; r < frame->rows; r++)
        if (std::memcmp(read->rowTable[r], frame->rowTable[r], size_t(frame->rowBytes)) != 0) wrongRows++;
    EXPECT_EQ(wrongRows, 0);
    FreePixelBuffer(frame);
}

}  // namespace
