// PCX: files ImageMagick writes (palette and three-plane colour) read to the
// colours ImageMagick decodes; 1-bit files as black and white; the line
// length rule, runs across planes, densities and the final palette; refused
// headers and data that ends early.
#include <gtest/gtest.h>

#include <string>

#include "core/datafile.h"
#include "filters/pixelimage.h"
#include "format/chains.h"
#include "tests/filters/image_support.h"
#include "tests/testfiles.h"

namespace {

using namespace imagetest;
using testfiles::TestDocument;

// Low byte first, as the header stores its numbers: 300 is 0x012C and becomes 2C 01. Values above
// 65535 lose their upper bits.
std::string U16(unsigned v) { return std::string{char(v), char(v >> 8)}; }

// Builds a 128-byte header whose unnamed fields stay zero. A vertical density below 0 means the
// same as the horizontal one, so only a test of unequal densities has to pass it.
std::string PcxHeader(int width, int height, int bits, int planes, int bytesPerLine, int dpi = 300, int vdpi = -1) {
    std::string h(128, '\0');
    h[0] = 10; h[1] = 5; h[2] = 1; h[3] = char(bits);
    // The file holds the last column and row, not the size, and the first ones stay 0: a width of
    // 5 is stored as 4.
    h.replace(8, 2, U16(unsigned(width - 1)));
    h.replace(10, 2, U16(unsigned(height - 1)));
    h.replace(12, 2, U16(unsigned(dpi)));
    h.replace(14, 2, U16(unsigned(vdpi < 0 ? dpi : vdpi)));
    h[65] = char(planes);
    h.replace(66, 2, U16(unsigned(bytesPerLine)));
    return h;
}

class PcxTest : public testfiles::TempFolderTest<> {
protected:
    PcxTest() : TempFolderTest("pcx") {}
    std::string Path(const std::string& name) { return (folder / name).string(); }
    // Writes the bytes to a file and gives them straight to ReadPcx, so no other reader can take
    // them. The same file name is used again on each call.
    PixelBuffer* Read(TestDocument& document, const std::string& bytes, uint32_t* answer = nullptr) {
        std::string path = Path("r.pcx");
        testfiles::WriteWholeFile(path, bytes);
        uint32_t got = ReadImageFile(path, document.head, 0, nullptr, ReadPcx);
        if (answer) *answer = got;
        // The answer decides, not the document: after a refused second read the image of the first
        // would still be the last one there.
        return got ? LastImage(document.head) : nullptr;
    }
};

// The colour of each pixel, as 0xRRGGBB.
uint32_t ColourAt(const PixelBuffer* image, int r, int c) {
    // Works for 8-bit samples only. One channel holds an index into the palette; otherwise a pixel
    // takes four bytes in the order blue, green, red and one that is not compared.
    const uint8_t* row = image->rowTable[r];
    if (image->channels == 1) return image->palette[row[c]];
    return uint32_t(row[4 * c + 2]) << 16 | uint32_t(row[4 * c + 1]) << 8 | row[4 * c];
}

TEST_F(PcxTest, FilesImageMagickWritesReadToItsColours) {
    struct Case {
        const char* name;
        const char* make;   // convert's arguments before the file
        int channels;
    } cases[] = {
        {"palette", "-size 40x30 gradient:red-blue -colors 50 -type palette", 1},
        {"colour, odd width", "-size 101x9 gradient:yellow-navy -type truecolor", 4},
        {"colour", "-size 7x5 plasma:fractal -seed 4 -type truecolor", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Path("im.pcx"), rgb = Path("im.rgb"), report;
        // Needs ImageMagick's convert on the machine; its output is shown if the command fails.
        ASSERT_EQ(RunCommand(std::string("convert ") + c.make + " '" + path + "'", &report), 0) << report;
        // The same tool decodes its own file to bare RGB bytes, three for each pixel with no
        // header, and these are the expected colours.
        ASSERT_EQ(RunCommand("convert '" + path + "' -depth 8 'rgb:" + rgb + "'", &report), 0) << report;
        std::string expected = testfiles::ReadWholeFile(rgb);
        TestDocument document(kEditorPixel, "C:\\a.zuv", 0);
        // No reader is named here, so the file has to find its way through the whole chain. In the
        // answer 0x75043 the upper half, 7, is the document kind and the lower half the format
        // code.
        ASSERT_EQ(ReadImageFile(path, document.head, 0), 0x75043u);
        PixelBuffer* image = LastImage(document.head);
        ASSERT_EQ(image->channels, c.channels);
        // Must hold before the loop, which computes offsets into expected from the image's own
        // size.
        ASSERT_EQ(expected.size(), size_t(image->rows) * size_t(image->columns) * 3);
        int wrong = 0;
        for (int r = 0; r < image->rows; r++)
            for (int col = 0; col < image->columns; col++) {
                const uint8_t* e = reinterpret_cast<const uint8_t*>(expected.data()) + (size_t(r) * image->columns + col) * 3;
                uint32_t want = uint32_t(e[0]) << 16 | uint32_t(e[1]) << 8 | e[2];
                // Each wrong pixel raises the counter, but only the first three are reported, so a
                // broken decoder does not flood the output.
                if (ColourAt(image, r, col) != want && wrong++ < 3)
                    ADD_FAILURE() << "row " << r << " column " << col << std::hex << ": " << ColourAt(image, r, col)
                                  << " against " << want;
            }
    }
}

TEST_F(PcxTest, OneBitIsBlackAndWhiteWithLinesOfWholeBytes) {
    // Width 100, 13 bytes a line: 104 samples read, 100 kept. Row 0 all
    // white; row 1 white only at its first sample; rows 2 to 4 black.
    std::string data = "\xCD\xFF";                          // a run of 13 bytes 0xFF
    // A byte with its two top bits set is a run of the count in its low six bits: 0xCC is 12. 0x80
    // has only one of them set and stands for itself. The zero is added as a string of length 1
    // because a plain literal would end at it.
    data += std::string("\x80\xCC", 2) + std::string(1, '\0');   // 0x80, then 12 zero bytes
    // 0xE7 is 0xC0 + 39, and 39 is three lines of 13 bytes, so this run also crosses the ends of
    // lines.
    data += "\xE7" + std::string(1, '\0');                   // 39 zero bytes: rows 2 to 4
    TestDocument document(kEditorPixel, "C:\\a.zuv", 0);
    PixelBuffer* image = Read(document, PcxHeader(100, 5, 1, 1, 13) + data);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->columns, 100);
    EXPECT_EQ(ColourAt(image, 0, 0), 0xFFFFFFu);
    // Column 99 is the last one kept, in the thirteenth byte of the line; the four samples after
    // it are dropped.
    EXPECT_EQ(ColourAt(image, 0, 99), 0xFFFFFFu);
    EXPECT_EQ(ColourAt(image, 1, 0), 0xFFFFFFu);
    // Only the top bit of 0x80 is set, so a reader that took the lowest bit first would find the
    // white sample at column 7.
    EXPECT_EQ(ColourAt(image, 1, 1), 0x000000u);
    EXPECT_EQ(ColourAt(image, 4, 50), 0x000000u);
}

TEST_F(PcxTest, RunsCrossPlanesAndDensity) {
    // 5 x 5 colour, 5 bytes a plane line: one run of 15 covers red, green
    // and blue of row 0; the other rows are literal bytes.
    std::string data = "\xCF\x10";
    // Four rows of 15 bytes, 0 to 14, all below 0xC0 and so literal. A row is five reds, five
    // greens, five blues: pixel 0 takes bytes 0, 5 and 10, which is 0x00050A, and pixel 4 takes 4,
    // 9 and 14.
    for (int i = 0; i < 60; i++) data.push_back(char(i % 15));
    TestDocument document(kEditorPixel, "C:\\a.zuv", 0);
    PixelBuffer* image = Read(document, PcxHeader(5, 5, 8, 3, 5, 20) + data);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ColourAt(image, 0, 4), 0x101010u);
    EXPECT_EQ(ColourAt(image, 1, 0), 0x00050Au);
    EXPECT_EQ(ColourAt(image, 4, 4), 0x04090Eu);
    // The resolution is inches per pixel. A density of 20 is too low to be believed and 100 is
    // used, giving 0.01; the 300 below is kept as 1 / 300.
    EXPECT_DOUBLE_EQ(image->resolution, 0.01);   // 20 per inch: 100
    image = Read(document, PcxHeader(5, 5, 8, 3, 5, 300) + data);
    ASSERT_NE(image, nullptr);
    EXPECT_DOUBLE_EQ(image->resolution, 1.0 / 300);
}

TEST_F(PcxTest, FinalPalette) {
    // 0xDE is 0xC0 + 30, five lines of six bytes; the sixth byte of each line is padding and must
    // not move the next row.
    std::string rows = "\xDE\x02";   // 30 bytes of index 2: a 5 x 5 image of 6-byte lines
    std::string palette(768, '\0');
    // Entry 2 begins at byte 3 * 2 = 6, with red, green and blue in this order.
    palette[6] = '\x12'; palette[7] = '\x34'; palette[8] = '\x56';
    TestDocument document(kEditorPixel, "C:\\a.zuv", 0);
    PixelBuffer* image = Read(document, PcxHeader(5, 5, 8, 1, 6) + rows + "\x0C" + palette);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ColourAt(image, 3, 3), 0x123456u);
    // With 767 bytes after the 0x0C the palette is not complete. The image is still accepted, but
    // index 2 is shown as grey level 2.
    image = Read(document, PcxHeader(5, 5, 8, 1, 6) + rows + "\x0C" + palette.substr(1));   // one byte short
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ColourAt(image, 3, 3), 0x020202u);   // the grey ramp stays
}

TEST_F(PcxTest, RefusedHeadersAndShortData) {
    // Sound data for a 5 x 5 image, since 0xD9 is 0xC0 + 25, so where it is used the header or the
    // requested code is the reason for the refusal. The cases of short data replace it: 0xC8 gives
    // 8 of the 25 bytes, and 0xD8 gives 24 before a last run that lacks its value.
    std::string rows = "\xD9\x02";   // 25 bytes: a 5 x 5 image
    struct Case {
        const char* name;
        std::string bytes;
        uint16_t code;
    } cases[] = {
        {"another format's code", PcxHeader(5, 5, 8, 1, 5) + rows, kFileTypeBmp},
        {"dots per inch differ", PcxHeader(5, 5, 8, 1, 5, 300, 200) + rows, 0},
        {"too small", PcxHeader(5, 4, 8, 1, 5) + rows, 0},
        {"too wide", PcxHeader(4097, 5, 8, 1, 5) + rows, 0},
        {"two planes", PcxHeader(5, 5, 8, 2, 5) + rows, 0},
        {"4 bits", PcxHeader(5, 5, 4, 1, 5) + rows, 0},
        {"data ends early", PcxHeader(5, 5, 8, 1, 5) + "\xC8\x02", 0},
        {"run without its value", PcxHeader(5, 5, 8, 1, 5) + "\xD8\x02\xC1", 0},
        {"short header", PcxHeader(5, 5, 8, 1, 5).substr(0, 100), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Path("d.pcx");
        testfiles::WriteWholeFile(path, c.bytes);
        TestDocument document(kEditorPixel, "C:\\a.zuv", 0);
        // Starts at -1 so that the 0 expected below can come only from the call.
        int64_t position = -1;
        EXPECT_EQ(ReadImageFile(path, document.head, c.code, nullptr, ReadPcx, &position), 0u);
        EXPECT_EQ(position, 0);
        // A refusal must leave no half-filled item behind, even when the data ends after the
        // header was accepted.
        EXPECT_EQ(LastImage(document.head), nullptr);
    }
}

}  // namespace
