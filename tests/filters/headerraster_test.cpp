// Raw rasters with a header file: the data file found beside the header by
// its extensions, byte order and row gaps, the placement by the map
// position, and the limits of the header.
#include <gtest/gtest.h>

#include <string>

#include "core/datafile.h"
#include "core/items.h"
#include "filters/pixelimage.h"
#include "format/chains.h"
#include "tests/filters/image_support.h"
#include "tests/testfiles.h"

namespace {

using namespace imagetest;
using testfiles::TestDocument;

// Writes small header and data files into a temporary folder, reads them through the header's path
// and checks the image that lands in the document. The fixture turns a bare name into a path in
// that folder, so a header and its data file end up side by side. One test goes through the whole
// reader chain and checks samples and placement; the other calls ReadHeaderRaster directly on a
// table of accepted and refused headers.
class HeaderRasterTest : public testfiles::TempFolderTest<> {
protected:
    HeaderRasterTest() : TempFolderTest("raster") {}
    std::string Path(const std::string& name) { return testfiles::ProgramPath(folder / name); }
    void Put(const std::string& name, const std::string& bytes) { testfiles::WriteWholeFile(Path(name), bytes); }
};

TEST_F(HeaderRasterTest, BigEndianSamplesWithGapsPlacedByTheMap) {
    Put("terrain.hdr", "BYTEORDER M\nLAYOUT BIL\nNROWS 2\nNCOLS 3\nNBANDS 1\nNBITS 16\nBANDGAPBYTES 2\n"
                       "ULXMAP 100.5\nULYMAP 200\nXDIM 0.5\nYDIM 0.25\n");
    // Three 16-bit samples make a row of 6 bytes, and "gg" fills the 2 gap bytes before the second
    // row. The explicit lengths keep the zero bytes, at which a plain literal would end.
    Put("terrain.hgt", std::string("\x00\x01\x01\x00\xFF\xFE", 6) + "gg" + std::string("\x7F\xFF\x80\x01\x00\x00", 6));
    TestDocument document(kEditorAstro, Path("map.fts"), 0);
    int64_t position = -1;
    ASSERT_EQ(ReadImageFile(Path("terrain.hdr"), document.head, 0, nullptr, ReadPixelImage, &position), 0x84654u);
    PixelBuffer* image = LastImage(document.head);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->bits, -16);
    const int16_t* r0 = reinterpret_cast<const int16_t*>(image->rowTable[0]);
    const int16_t* r1 = reinterpret_cast<const int16_t*>(image->rowTable[1]);
    EXPECT_EQ(r0[0], 1);
    EXPECT_EQ(r0[1], 256);
    // Bytes FF FE, high byte first, are 0xFFFE, which is -2 as a signed sample.
    EXPECT_EQ(r0[2], -2);
    EXPECT_EQ(r1[0], 32767);
    EXPECT_EQ(r1[1], -32767);
    EXPECT_DOUBLE_EQ(image->resolution, 0.25);   // the later of XDIM and YDIM
    EXPECT_FLOAT_EQ(image->levels[kLevelsLuminance].gamma, -2.0f);
    EXPECT_FLOAT_EQ(image->levels[kLevelsRed].high, 6000.0f);
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, PrevMember(document.head));
    EXPECT_DOUBLE_EQ(cells.x->a.d, 100.5);
    // One row step below ULYMAP: with 2 rows, 200 - (2 - 1) * 0.25 = 199.75.
    EXPECT_DOUBLE_EQ(cells.y->a.d, 200 - 0.25);
}

TEST_F(HeaderRasterTest, ExtensionsLimitsAndRefusals) {
    struct Case {
        const char* name;
        std::string header;
        const char* dataName;
        std::string data;
        // Expected outcome: decides the answer, whether an image exists and whether its resolution
        // is checked.
        bool read;
    } cases[] = {
        {"8 bits from .img, default size", "NROWS 1\nNCOLS 2\nNBITS 8\n", "h.img", "ab", true},
        {"32 bits from .dem", "NROWS 1\nNCOLS 1\nNBITS 32\n", "h.dem", "abcd", true},
        {"8191 rows", "NROWS 8191\nNCOLS 1\nNBITS 8\n", "h.dem", std::string(8191, 'x'), true},
        {"8192 rows", "NROWS 8192\nNCOLS 1\nNBITS 8\n", "h.dem", std::string(8192, 'x'), false},
        {"three bands", "NROWS 1\nNCOLS 1\nNBITS 8\nNBANDS 3\n", "h.dem", "abc", false},
        {"12 bits", "NROWS 1\nNCOLS 1\nNBITS 12\n", "h.dem", "ab", false},
        {"no data file", "NROWS 1\nNCOLS 1\nNBITS 8\n", "other.dem", "a", false},
        {"data file too short", "NROWS 2\nNCOLS 2\nNBITS 8\n", "h.dem", "abc", false},
        {"15 comment lines", std::string(15, '\n') + "NROWS 1\nNCOLS 1\nNBITS 8\n", "h.dem", "a", true},
        {"16 comment lines", std::string(16, '\n') + "NROWS 1\nNCOLS 1\nNBITS 8\n", "h.dem", "a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Start each case empty: an h.dem left by the "12 bits" case would otherwise serve the "no
        // data file" case.
        testfiles::RemoveTestFolder(folder);
        std::filesystem::create_directories(folder);
        Put("h.hdr", c.header);
        Put(c.dataName, c.data);
        TestDocument document(kEditorAstro, Path("map.fts"), 0);
        // ReadImageFile leaves this at -1 if the header cannot be opened, so the check for 0 below
        // also proves that the reader was called.
        int64_t position = -1;
        uint32_t answer = ReadImageFile(Path("h.hdr"), document.head, 0, nullptr, ReadHeaderRaster, &position);
        EXPECT_EQ(answer, c.read ? 0x84654u : 0u);
        EXPECT_EQ(position, 0);   // the header file stays for the next reader
        EXPECT_EQ(LastImage(document.head) != nullptr, c.read);
        if (c.read) {
            // None of the accepted headers gives XDIM or YDIM, so 0.01 is the size used without
            // them.
            EXPECT_DOUBLE_EQ(LastImage(document.head)->resolution, 0.01);
        }
    }
    TestDocument document(kEditorAstro, Path("map.fts"), 0);
    EXPECT_EQ(ReadImageFile(Path("h.hdr"), document.head, kFileTypeFits, nullptr, ReadHeaderRaster), 0u);
}

}  // namespace
