// The own pixel text format: every pixel type written and read back (16-bit
// becoming signed, floats bit for bit), the two endings, and the reader's
// rules: resolution, origin, palette, levels, default pixels, recognition,
// short files, and sizes the file cannot stand for.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/datafile.h"
#include "filters/pixelimage.h"
#include "format/chains.h"
#include "tests/filters/image_support.h"
#include "tests/testfiles.h"

namespace {

using namespace imagetest;
using testfiles::TestDocument;

// Gives each test a folder to write in and one short way to push a text through the reader. Tests
// free the images they make themselves with NewPixelBuffer or PatternImage; the ones LastImage
// returns are left to the document.
class PixelTextTest : public testfiles::TempFolderTest<> {
protected:
    PixelTextTest() : TempFolderTest("pixeltext") {}
    std::string Path(const std::string& name) { return (folder / name).string(); }
    // Each call writes over the same r.zuv and names ReadPixelText as the reader, so no other
    // format is tried. Null means the text was refused; otherwise the result is the newest image,
    // which lets one document take many reads.
    PixelBuffer* Read(TestDocument& document, const std::string& text, uint16_t code = 0) {
        std::string path = Path("r.zuv");
        testfiles::WriteWholeFile(path, text);
        return ReadImageFile(path, document.head, code, nullptr, ReadPixelText) ? LastImage(document.head) : nullptr;
    }
};

// The column counts samples, not pixels, so both helpers fit one-channel images only, and the
// caller must already know the sample type.
float FloatAt(const PixelBuffer* image, int r, int c) { return reinterpret_cast<const float*>(image->rowTable[r])[c]; }
int Int16At(const PixelBuffer* image, int r, int c) { return reinterpret_cast<const int16_t*>(image->rowTable[r])[c]; }

TEST_F(PixelTextTest, WrittenImagesReadBack) {
    // Negative bits mark signed 16-bit and float samples. Unsigned 16-bit is left out because it
    // comes back as -16 and so would not compare equal.
    struct Case {
        int channels, bits;
    } cases[] = {{1, 8}, {1, -16}, {1, -32}, {4, 8}, {4, -32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + "," + std::to_string(c.bits));
        PixelBuffer* image = PatternImage(7, 3, c.channels, c.bits);
        image->resolution = 0.02;
        // Differs from the grey ramp's 0x050505, so a palette that was not carried over would
        // show.
        image->palette[5] = 0x123456;
        // Set on the luminance levels alone but looked for on the red ones after reading: the
        // file's one gamma has to reach the other levels too.
        image->levels[kLevelsLuminance].gamma = -0.25f;
        std::string path = Path("w.zuv");
        ASSERT_EQ(WritePixelBuffer(nullptr, image, nullptr, path.c_str(), kFileTypePixelText), kFileTypePixelText);
        std::string text = testfiles::ReadWholeFile(path);
        EXPECT_EQ(text.rfind("Contents: Pixel array\r\nHeight: 3\r\nWidth: 7\r\nResolution: 0.020000\r\n", 0), 0u);
        // The 18 characters are two line ends, the 12 of the closing line and its own line end.
        EXPECT_EQ(text.substr(text.size() - 18), "\r\n\r\nEnd of file.\r\n");
        TestDocument document(kEditorPixel, "C:\\a.zuv", 0);
        // With code 0 and no reader named, unlike in Read, the format has to be recognised from
        // the file itself.
        ASSERT_EQ(ReadImageFile(path, document.head, 0), 0x75156u);
        PixelBuffer* read = LastImage(document.head);
        // For four channels only three quarters of each pixel count, 3 of 4 bytes at 8 bits and 12
        // of 16 for floats, so the fourth channel is not compared.
        EXPECT_EQ(PixelDifference(image, read, c.channels == 4 ? PixelBytes(4, c.bits) * 3 / 4 : 0), "");
        EXPECT_DOUBLE_EQ(read->resolution, 0.02);
        if (c.bits == 8 && c.channels == 1) {
            EXPECT_EQ(read->palette[5], 0x123456u);
        }
        if (c.bits != 8) {
            EXPECT_FLOAT_EQ(read->levels[kLevelsRed].gamma, -0.25f);
        }
        FreePixelBuffer(image);
    }
}

TEST_F(PixelTextTest, UnsignedAndIntegerImagesComeBackAsTheReaderTakesThem) {
    PixelBuffer* image = NewPixelBuffer(3, 1, 1, 16);
    uint16_t samples[3] = {5, 32767, 40000};
    std::memcpy(image->rowTable[0], samples, 6);
    std::string path = Path("u.zuv");
    // Asked for another type, the writer still answers with the code of the format it wrote.
    ASSERT_EQ(WritePixelBuffer(nullptr, image, nullptr, path.c_str(), kFileTypeTi), kFileTypePixelText);
    TestDocument document(kEditorPixel, "C:\\a.zuv", 0);
    ASSERT_EQ(ReadImageFile(path, document.head, 0), 0x75156u);
    PixelBuffer* read = LastImage(document.head);
    ASSERT_EQ(read->bits, -16);
    EXPECT_EQ(Int16At(read, 0, 0), 5);
    EXPECT_EQ(Int16At(read, 0, 2), 32767);   // above the signed range: cut
    FreePixelBuffer(image);
}

TEST_F(PixelTextTest, SaveEntryEndingAndHexFloats) {
    PixelBuffer* image = NewPixelBuffer(4, 1, 1, -32);
    float samples[4] = {1.0f, -2.0f, 0.0f, 0};
    // Set as a bit pattern because its leading zeros matter: they must stay in the text, while
    // trailing zeros go.
    uint32_t bits = 0x00400000;
    std::memcpy(&samples[3], &bits, 4);
    std::memcpy(image->rowTable[0], samples, 16);
    std::string path = Path("s.zuv");
    testfiles::FilePtr file(NewBufferedFile());
    ASSERT_TRUE(OpenWriteFile(file.get(), path.c_str()));
    ASSERT_EQ(WritePixelBuffer(nullptr, image, file.get(), nullptr, kFileTypePixelText), kFileTypePixelText);
    // The text is read back through the path next, so everything buffered has to be on disk by
    // then.
    FlushFile(file.get());
    CloseFile(file.get());
    std::string text = testfiles::ReadWholeFile(path);
    // Floats are the hex digits of their bits without trailing zeros: 1.0 is 3F800000, written
    // 3F8, and -2.0 is C0000000, written C. Written to a file the caller opened, the text ends
    // with the image, not the file.
    EXPECT_NE(text.find("Gamma exponent: 0.0000\r\n|3F8|C|0|004\r\nEnd of image.\r\n"), std::string::npos) << text;
    FreePixelBuffer(image);
}

TEST_F(PixelTextTest, ReaderRules) {
    TestDocument document(kEditorPixel, "C:\\a.zuv", 0);
    // Resolution as a count per inch, and as inches per pixel.
    PixelBuffer* image = Read(document, "Contents: Pixel array\nHeight: 1\nWidth: 1\nResolution: 100\nBits per band: 8\n|1\n");
    ASSERT_NE(image, nullptr);
    EXPECT_DOUBLE_EQ(image->resolution, 0.01);
    // The heading also matches in another case, with a tab and extra blanks, and with "image" for
    // "array".
    image = Read(document, "contents:\t  PIXEL IMAGE\nHeight: 1\nWidth: 1\nResolution: 0.02\nBits per band: 8\n|1\n");
    ASSERT_NE(image, nullptr);
    EXPECT_DOUBLE_EQ(image->resolution, 0.02);
    // Origin x 2, y 1 on a 4 x 3 image: text row 1, column 2 is image row 0, column 0.
    image = Read(document, "Contents: Pixel array\nHeight: 3\nWidth: 4\nBits per band: 8\nOrigin: 2,1\n"
                           "|1|2|3|4\n|5|6|7|8\n|9|10|11|12\n");
    ASSERT_NE(image, nullptr);
    // The origin shifts with wrap-around: image row r, column c comes from text row (r + 1) % 3,
    // column (c + 2) % 4. Row 2, column 2 therefore lands on text row 0, column 0, the 1 checked
    // next.
    EXPECT_EQ(image->rowTable[0][0], 7);
    EXPECT_EQ(image->rowTable[2][2], 1);
    // A palette of one entry leaves the grey ramp; default pixels fill short
    // rows and missing rows; a first bare bar only opens the rows.
    image = Read(document, "Contents: Pixel array\nHeight: 3\nWidth: 3\nBits per band: 8\nRGB palette: 1,2,3\n"
                           "Default pixel: 9\n|\n|4|x\n");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->palette[1], 0x010101u);
    // The 4 is read, the x is no number and the third sample is missing, so both become 9.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(image->rowTable[0]), 3), std::string("\x04\x09\x09", 3));
    EXPECT_EQ(image->rowTable[2][1], 9);
    // Signed 16-bit samples keep their sign; levels repeat the first pair.
    image = Read(document, "Contents: Pixel array\nHeight: 1\nWidth: 2\nBits per band: -16\n"
                           "Range of values: -100,200\n|-5|70000\n");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Int16At(image, 0, 0), -5);
    // 70000 is cut to the largest signed value rather than wrapped.
    EXPECT_EQ(Int16At(image, 0, 1), 32767);
    EXPECT_FLOAT_EQ(image->levels[kLevelsBlue].low, -100);
    EXPECT_FLOAT_EQ(image->levels[kLevelsLuminance].high, 200);
    // 32-bit rows are reals; bad bits and bands fall back to float grey.
    image = Read(document, "Contents: Pixel array\nHeight: 1\nWidth: 2\nBits per band: 32\n|-1.5|.25\n");
    ASSERT_NE(image, nullptr);
    EXPECT_FLOAT_EQ(FloatAt(image, 0, 0), -1.5f);
    EXPECT_FLOAT_EQ(FloatAt(image, 0, 1), 0.25f);
    image = Read(document, "Contents: Pixel array\nHeight: 1\nWidth: 1\nBits per band: 12\nSpectral bands: 2\n|3F8\n");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->channels, 1);
    // The fallback is -32, not 32, so the sample is read as hex bits: 3F8 stands for 3F800000,
    // which is 1.0. Positive 32 above took decimal reals.
    EXPECT_FLOAT_EQ(FloatAt(image, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(image->levels[kLevelsLuminance].high, 65535);
}

// Each text is refused with nothing added to the document. 30000 by 30000 keeps both sides under
// the limit, so only the 900 million pixels set against so short a file can rule it out.
TEST_F(PixelTextTest, RefusedTexts) {
    struct Case {
        const char* name;
        std::string text;
        uint16_t code;
    } cases[] = {
        {"another code", "Contents: Pixel array\nHeight: 1\nWidth: 1\n|1\n", kFileTypeBmp},
        {"no height", "Contents: Pixel array\nWidth: 1\n|1\n", 0},
        {"zero width", "Contents: Pixel array\nHeight: 1\nWidth: 0\n|1\n", 0},
        {"over the limit", "Contents: Pixel array\nHeight: 32768\nWidth: 1\n|1\n", 0},
        {"a width of 54 digits", "Contents: Pixel image\nHeight: 3\nWidth: " + std::string(54, '2') + "\n|1\n", 0},
        {"more than the file stands for", "Contents: Pixel array\nHeight: 30000\nWidth: 30000\n|1\n", 0},
        {"other contents", "Contents: Drawing\nHeight: 1\nWidth: 1\n|1\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each case, so an image let in by one cannot fail the next.
        TestDocument document(kEditorPixel, "C:\\a.zuv", 0);
        std::string path = Path("d.zuv");
        testfiles::WriteWholeFile(path, c.text);
        // Starts at -1 so that the 0 expected below must have been stored by the call.
        int64_t position = -1;
        EXPECT_EQ(ReadImageFile(path, document.head, c.code, nullptr, ReadPixelText, &position), 0u);
        EXPECT_EQ(position, 0);
        EXPECT_EQ(LastImage(document.head), nullptr);
    }
}

}  // namespace
