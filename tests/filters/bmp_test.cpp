// BMP: written images read back and accepted by ImageMagick's identify, with
// the whole file size in the header; hand-made files of each depth and the
// run-length coding; densities; refusals of damaged and hostile headers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "filters/pixelimage.h"
#include "format/chains.h"
#include "tests/filters/image_support.h"
#include "tests/testfiles.h"

namespace {

using namespace imagetest;
using testfiles::TestDocument;

// Writes the number low byte first, as BMP files hold it: 1078 is 0x0436 and gives the bytes 36
// 04. The brace list keeps zero bytes, which a C string would end at.
std::string U16(unsigned v) { return std::string{char(v), char(v >> 8)}; }
std::string U32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// A bitmap of the depth with the palette (4 bytes an entry) and the data.
std::string Bitmap(int width, int height, int bits, int compression, const std::string& palette,
                   const std::string& data, uint32_t perMetre = 3780) {
    // The pixels follow 14 bytes of file header, 40 of info header and the palette. A palette of
    // two entries puts them at 54 + 8 = 62.
    uint32_t offset = 54 + uint32_t(palette.size());
    // The order of the fields fixes the positions that the damage test overwrites: data offset at
    // 10, info header size at 14, width at 18, height at 22, planes at 26 and bits at 28.
    return "BM" + U32(offset + uint32_t(data.size())) + U32(0) + U32(offset) + U32(40) + U32(uint32_t(width)) +
           U32(uint32_t(height)) + U16(1) + U16(unsigned(bits)) + U32(uint32_t(compression)) + U32(uint32_t(data.size())) +
           U32(perMetre) + U32(perMetre) + U32(0) + U32(0) + palette + data;
}

// Keeps the test's files in a temporary folder. Hand-made bytes go through a real file, so the
// tests use the same reading path as a user's image.
class BmpTest : public testfiles::TempFolderTest<> {
protected:
    BmpTest() : TempFolderTest("bmp") {}
    std::string Put(const std::string& name, const std::string& bytes) {
        std::string path = (folder / name).string();
        testfiles::WriteWholeFile(path, bytes);
        return path;
    }
    std::string Path(const std::string& name) { return (folder / name).string(); }
    // Reads the bytes as a bitmap; the image, or null.
    PixelBuffer* Read(TestDocument& document, const std::string& bytes, uint32_t* answer = nullptr) {
        uint32_t got = ReadImageFile(Put("r.bmp", bytes), document.head, 0, nullptr, ReadBmp);
        if (answer) *answer = got;
        // Several reads may share one document, so a failed read must give null here and not the
        // image left by an earlier one.
        return got ? LastImage(document.head) : nullptr;
    }
};

TEST_F(BmpTest, WrittenImagesReadBackAndPassIdentify) {
    struct Case {
        int channels, bits, columns, rows;
        bool same;   // byte images come back as they were
    } cases[] = {
        {1, 8, 3, 2, true}, {1, 8, 1, 1, true}, {4, 8, 5, 3, true}, {4, 8, 32767, 1, true},
        {1, 16, 7, 2, false}, {1, -16, 3, 3, false}, {1, 32, 2, 2, false}, {1, -32, 3, 1, false}, {4, -32, 3, 2, false},
    };
    for (const Case& c : cases) {
        // Adding 100 keeps a minus sign out of the file name: -16 becomes 84 and 16 becomes 116,
        // so the names also stay distinct.
        std::string name = "w" + std::to_string(c.channels) + "_" + std::to_string(c.bits + 100) + "_" +
                           std::to_string(c.columns) + ".bmp";
        SCOPED_TRACE(name);
        PixelBuffer* image = PatternImage(c.columns, c.rows, c.channels, c.bits);
        image->resolution = 0.01;
        std::string path = Path(name);
        ASSERT_EQ(WritePixelBuffer(nullptr, image, nullptr, path.c_str(), kFileTypeBmp), kFileTypeBmp);
        std::string bytes = testfiles::ReadWholeFile(path);
        // Four channels are written as 24-bit pixels without a palette. One channel needs 256
        // palette entries of 4 bytes, so its pixels start at 54 + 1024 = 1078.
        int before = c.channels == 4 ? 54 : 1078;
        // Rows are padded to a multiple of 4 bytes: 5 colour pixels take 15 bytes and are stored
        // in 16, 3 grey ones are stored in 4.
        int64_t stride = c.channels == 4 ? (3 * c.columns + 3) / 4 * 4 : (c.columns + 3) / 4 * 4;
        ASSERT_EQ(int64_t(bytes.size()), before + stride * c.rows);
        EXPECT_EQ(ReadU32LE(reinterpret_cast<const uint8_t*>(bytes.data()) + 2), bytes.size());
        EXPECT_EQ(ReadU32LE(reinterpret_cast<const uint8_t*>(bytes.data()) + 10), uint32_t(before));
        // Debian's ImageMagick policy refuses images over 16K pixels wide.
        if (c.columns <= 16384) {
            std::string report;
            EXPECT_EQ(RunCommand("identify '" + path + "'", &report), 0) << report;
            // The spaces around the size keep 3x2 from matching inside a longer number such as
            // 13x2.
            EXPECT_NE(report.find(" BMP3 " + std::to_string(c.columns) + "x" + std::to_string(c.rows) + " "),
                      std::string::npos) << report;
        }

        TestDocument document(kEditorPixel, "C:\\a.zuv", 0);
        ASSERT_EQ(ReadImageFile(path, document.head, 0), 0x7424Du);
        PixelBuffer* read = LastImage(document.head);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->channels, c.channels);
        // Deeper samples are reduced to bytes when written, so the pixels are compared only for
        // images that had 8 bits to begin with.
        EXPECT_EQ(read->bits, 8);
        if (c.same) {
            // The fourth channel is left out because a 24-bit pixel has no room for it.
            EXPECT_EQ(PixelDifference(image, read, c.channels == 4 ? 3 : 1), "");
        }
        // The file holds whole dots per metre, so 100 per inch is kept as about 3937 and comes
        // back only nearly exact.
        EXPECT_NEAR(read->resolution, 0.01, 1e-4);
        if (c.channels == 1 && c.bits != 8) {
            // Entry 200 of the ramp is 0xC8C8C8, checked both in the image that was written and in
            // the one read back.
            EXPECT_EQ(image->palette[200], 200u * 0x010101u);   // the grey ramp went with the image
            EXPECT_EQ(read->palette[200], 200u * 0x010101u);
        }
        FreePixelBuffer(image);
    }
}

TEST_F(BmpTest, DepthsAndRunLengthCoding) {
    TestDocument document(kEditorPixel, "C:\\a.zuv", 0);
    // 1 bit, width 33: strides of 8 bytes; rows bottom-up.
    std::string oneBit = std::string("\x80\x00\x00\x00\x80\x00\x00\x00", 8) + std::string("\x00\x00\x00\x00\x00\x00\x00\x00", 8);
    oneBit[4] = '\x80';
    PixelBuffer* image = Read(document, Bitmap(33, 2, 1, 0, U32(0x000000) + U32(0xFFFFFF), oneBit));
    ASSERT_NE(image, nullptr);
    // 33 pixels need 5 bytes, padded to 8. The last pixel lies alone in the fifth byte, so a width
    // rounded down to whole bytes would lose it.
    EXPECT_EQ(image->columns, 33);
    EXPECT_EQ(image->rowTable[1][0], 1);   // the file's first row is the bottom one
    EXPECT_EQ(image->rowTable[1][32], 1);  // bit 0 of the fifth byte
    EXPECT_EQ(image->rowTable[0][0], 0);
    EXPECT_EQ(image->palette[1], 0xFFFFFFu);

    // 4 bits, high nibble first.
    image = Read(document, Bitmap(3, 1, 4, 0, U32(0) + U32(1), std::string("\x12\x30\x00\x00", 4)));
    ASSERT_NE(image, nullptr);
    // Byte 0x12 gives pixels 1 and 2, and 0x30 gives 3. Its low nibble is past the width and is
    // ignored.
    EXPECT_EQ(image->rowTable[0][0], 1);
    EXPECT_EQ(image->rowTable[0][1], 2);
    EXPECT_EQ(image->rowTable[0][2], 3);

    // 16 bits: 0x7FFF is white of 248.
    image = Read(document, Bitmap(1, 1, 16, 0, "", std::string("\xFF\x7F\x00\x00", 4)));
    ASSERT_NE(image, nullptr);
    // Each colour has five bits, here 31, and is shifted up by three: 31 * 8 = 248, or 0xF8. The
    // fourth byte stays 0.
    EXPECT_EQ(std::memcmp(image->rowTable[0], "\xF8\xF8\xF8\x00", 4), 0);

    // 24 and 32 bits.
    image = Read(document, Bitmap(1, 1, 24, 0, "", std::string("\x01\x02\x03\x00", 4)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(std::memcmp(image->rowTable[0], "\x01\x02\x03\x00", 4), 0);
    image = Read(document, Bitmap(1, 1, 32, 0, "", std::string("\x01\x02\x03\x04", 4)));
    ASSERT_NE(image, nullptr);
    // With 32 bits the fourth byte is taken from the file and not cleared.
    EXPECT_EQ(std::memcmp(image->rowTable[0], "\x01\x02\x03\x04", 4), 0);

    // Run-length: a row that fills its stride, then an end of line that must
    // not make an empty row; a literal run of three (padded); end of bitmap.
    std::string rle = std::string("\x04\x07\x00\x00", 4) + std::string("\x00\x03\x01\x02\x03\x00", 6) +
                      std::string("\x01\x09\x00\x01", 4);
    image = Read(document, Bitmap(4, 3, 8, 1, "", rle));
    ASSERT_NE(image, nullptr);
    // The first coded row is the bottom one. Four pixels of 7 fill it, so the end of line after
    // them only confirms the step to the next row.
    EXPECT_EQ(std::memcmp(image->rowTable[2], "\x07\x07\x07\x07", 4), 0);
    // The literal run gives 1, 2, 3 and its padding byte is skipped, then a run of one 9 completes
    // the row.
    EXPECT_EQ(std::memcmp(image->rowTable[1], "\x01\x02\x03\x09", 4), 0);
    // The bitmap ends before the top row is coded, and pixels never coded must read as 0.
    EXPECT_EQ(std::memcmp(image->rowTable[0], "\x00\x00\x00\x00", 4), 0);
}

TEST_F(BmpTest, Density) {
    TestDocument document(kEditorPixel, "C:\\a.zuv", 0);
    std::string row("\x00\x00\x00\x00", 4);
    PixelBuffer* image = Read(document, Bitmap(1, 1, 8, 0, "", row, 30));
    ASSERT_NE(image, nullptr);
    EXPECT_DOUBLE_EQ(image->resolution, 0.01);          // below 48: 100 per inch
    image = Read(document, Bitmap(1, 1, 8, 0, "", row, 11811));
    ASSERT_NE(image, nullptr);
    // 11811 dots per metre is 299.9994 per inch, so the exact comparison holds only because the
    // reader rounds to 300.
    EXPECT_DOUBLE_EQ(image->resolution, 1.0 / 300);
}

TEST_F(BmpTest, DamagedAndHostileFilesAreRefused) {
    std::string row("\x00\x00\x00\x00", 4);
    std::string good = Bitmap(1, 1, 8, 0, "", row);
    // Overwrites bytes in place in a good file, so its length and all other fields stay valid and
    // only the changed field can cause the refusal.
    auto with = [&](int at, const std::string& bytes) {
        std::string b = good;
        b.replace(size_t(at), bytes.size(), bytes);
        return b;
    };
    struct Case {
        const char* name;
        std::string bytes;
        // The format code the caller asks for. The first case passes a readable bitmap under the
        // GIF code, so the code alone must cause the refusal.
        uint16_t code;
    } cases[] = {
        {"another format's code", good, kFileTypeGif},
        {"info header too small", with(14, U32(12)), 0},
        {"two planes", with(26, U16(2)), 0},
        {"bits 2", with(28, U16(2)), 0},
        {"run-length 24 bits", Bitmap(1, 1, 24, 1, "", row), 0},
        {"top-down", with(22, U32(uint32_t(-1))), 0},
        {"width over the limit", with(18, U32(40000)), 0},
        {"data offset past the end", with(10, U32(4000)), 0},
        {"rows past the end", Bitmap(4, 9, 8, 0, "", row), 0},
        {"run-length that stops", Bitmap(4, 3, 8, 1, "", std::string("\x04\x07", 2)), 0},
        {"short header", good.substr(0, 40), 0},
    };
    // Some cases have a sound header but too little data: 4 columns by 9 rows need 36 bytes and
    // get 4, and the run-length data stops after one row of three.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDocument document(kEditorPixel, "C:\\a.zuv", 0);
        // The position starts at -1, so the 0 expected below must have been set by the call.
        int64_t position = -1;
        EXPECT_EQ(ReadImageFile(Put("d.bmp", c.bytes), document.head, c.code, nullptr, ReadBmp, &position), 0u);
        EXPECT_EQ(position, 0);
        // A refusal may come after reading has begun, and no partly read image may stay in the
        // document.
        EXPECT_EQ(LastImage(document.head), nullptr);
    }
}

}  // namespace
