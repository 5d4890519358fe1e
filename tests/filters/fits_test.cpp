// FITS: the writer's files read back to the same pixels and astro fields and
// pass fitsverify; headers as cameras and other programs write them (BZERO
// and BSCALE, signed samples, bottom-up rows, range-checked fields, quoted
// texts); refusals; and astropy's own test files read to the values astropy
// reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "filters/pixelimage.h"
#include "format/chains.h"
#include "pixel/colourtone.h"
#include "pixel/displaystretch.h"
#include "platform/posix/messagebox_fake.h"
#include "render/drawpixels.h"
#include "tests/filters/image_support.h"
#include "tests/testfiles.h"

namespace {

using namespace imagetest;
using testfiles::TestDocument;

// A header of cards, padded to 2880 bytes, then the data bytes.
std::string FitsFile(const std::vector<std::string>& cards, const std::string& data) {
    std::string text;
    // Taken by copy because it is padded here. The resize also cuts a card longer than 80
    // characters, which keeps the next card on its boundary.
    for (std::string card : cards) {
        card.resize(80, ' ');
        text += card;
    }
    std::string end = "END";
    end.resize(80, ' ');
    text += end;
    // Rounds up to whole blocks: five cards and END are 480 bytes, and (480 + 2879) / 2880 is 1,
    // so the header takes 2880. The data is appended as given, without padding, so these files end
    // with their last sample.
    text.resize((text.size() + 2879) / 2880 * 2880, ' ');
    return text + data;
}

// FITS stores the high byte first. The cast to uint16_t makes the shift work on the two's
// complement bits: -2 is FF FE.
std::string BigEndian16(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) {
        s.push_back(char(uint16_t(v) >> 8));
        s.push_back(char(uint16_t(v)));
    }
    return s;
}

// Each test works in the temporary folder that the base class provides. Put() writes bytes made by
// the test and returns their path, while Path() only names a file that the writer is to make.
class FitsTest : public testfiles::TempFolderTest<> {
protected:
    FitsTest() : TempFolderTest("fits") {}
    std::string Put(const std::string& name, const std::string& bytes) {
        std::string path = (folder / name).string();
        testfiles::WriteWholeFile(path, bytes);
        return path;
    }
    std::string Path(const std::string& name) { return (folder / name).string(); }
};

// Every pixel type, odd and extreme widths: written, checked by fitsverify,
// read back to the same pixels.
TEST_F(FitsTest, WrittenImagesReadBackAndPassFitsverify) {
    struct Case {
        // The sign of `bits` is part of the type: 16 is unsigned and -16 signed, 32 is a signed
        // integer and -32 a float. 32767 is the widest image that is accepted; the refusal test
        // tries 32768.
        int channels, bits, columns, rows;
        int readBits;   // the type read back: the same
    } cases[] = {
        {1, 8, 3, 2, 8},     {1, 16, 5, 3, 16},  {1, -16, 1, 1, -16}, {1, 32, 7, 2, 32},
        {1, -32, 3, 5, -32}, {4, 8, 3, 3, 8},    {4, -32, 2, 3, -32}, {1, 16, 32767, 1, 16},
    };
    for (const Case& c : cases) {
        // Adding 100 keeps a minus sign out of the file name: -32 becomes 68 and -16 becomes 84.
        std::string name = "t" + std::to_string(c.channels) + "_" + std::to_string(c.bits + 100) + "_" +
                           std::to_string(c.columns) + ".fits";
        SCOPED_TRACE(name);
        PixelBuffer* image = PatternImage(c.columns, c.rows, c.channels, c.bits);
        // Marked as changed so that the reset to kBufferStateNew after a successful write can be
        // seen.
        image->state = kBufferStateChanged;
        std::string path = Path(name);
        ASSERT_EQ(WritePixelBuffer(nullptr, image, nullptr, path.c_str(), kFileTypeFits), kFileTypeFits);
        EXPECT_EQ(image->state, kBufferStateNew);
        std::string bytes = testfiles::ReadWholeFile(path);
        EXPECT_EQ(bytes.size() % 2880, 0u);
        std::string report;
        EXPECT_EQ(RunCommand("fitsverify -q '" + path + "'", &report), 0) << report;
        // The report must say so as well; the exit status alone is not taken as proof that the
        // file was checked.
        EXPECT_NE(report.find("verification OK"), std::string::npos) << report;

        TestDocument document(kEditorAstro, "C:\\a.fts", kFileTypeFits);
        EXPECT_EQ(ReadImageFile(path, document.head, 0), 0x84654u);
        PixelBuffer* read = LastImage(document.head);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->bits, c.readBits);
        // For four channels the last argument is three quarters of the pixel's bytes, which takes
        // in the three colour samples and leaves the fourth out of the comparison. One-channel
        // images pass 0.
        EXPECT_EQ(PixelDifference(image, read, c.channels == 4 ? PixelBytes(4, c.bits) * 3 / 4 : 0), "");
        FreePixelBuffer(image);
    }
}

TEST_F(FitsTest, AstroFieldsSurviveWriteAndAstroRead) {
    PixelBuffer* image = PatternImage(4, 3, 1, 16);
    image->exposure = 12.5f;
    image->focalLength = 800;
    image->aperture = 100;
    image->pixelSizeX = 7.4f;
    image->pixelSizeY = 7.5f;
    image->subExposures = 12;
    image->referenceX = 1.5;
    image->referenceY = 2.25;
    // Set on the image without turning its rows, so the file says that it is mirrored while its
    // samples stay in the order of `image`. The two reads below differ in what they do with that.
    image->flags = kPixelMirroredY;
    std::strcpy(image->colourMatrix, "GR.BG");
    // The apostrophe is there on purpose: in a FITS text it is written twice, and the reader must
    // turn the pair back into one instead of ending the text there.
    std::strcpy(image->instrument, "Cam's Imager");
    std::strcpy(image->telescope, "Newton 200");
    std::strcpy(image->observationDate, "2024-01-02");
    std::strcpy(image->observationTime, "03:04:05");
    // The order is gamma, low, high. Only the luminance levels are set, because the file keeps a
    // single set.
    image->levels[kLevelsLuminance] = {-0.5f, 100, 4000};
    std::string path = Path("fields.fits");
    ASSERT_EQ(WritePixelBuffer(nullptr, image, nullptr, path.c_str(), kFileTypeFits), kFileTypeFits);
    std::string report;
    EXPECT_EQ(RunCommand("fitsverify -q '" + path + "'", &report), 0) << report;

    // The astro callers' road: a lone PixelArray cell, code 0xFFFF.
    Cell* cell = AllocTaggedCell(kTagPixelArray);
    MakeRingOfOne(cell);
    // Read with this code, the frame stays as stored: its filter pattern is not resolved and its
    // rows are not turned.
    ASSERT_EQ(ReadImageFile(path, cell, kPixelCodeAstro, nullptr, ReadFits), 0x84654u);
    PixelBuffer* read = PlacedImage(cell);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(PixelDifference(image, read), "");   // the mirror is only recorded
    EXPECT_EQ(read->flags, kPixelMirroredY);
    EXPECT_FLOAT_EQ(read->exposure, 12.5f);
    EXPECT_FLOAT_EQ(read->focalLength, 800);
    EXPECT_FLOAT_EQ(read->aperture, 100);
    EXPECT_FLOAT_EQ(read->pixelSizeX, 7.4f);
    EXPECT_FLOAT_EQ(read->pixelSizeY, 7.5f);
    EXPECT_EQ(read->subExposures, 12);
    EXPECT_DOUBLE_EQ(read->referenceX, 1.5);
    EXPECT_DOUBLE_EQ(read->referenceY, 2.25);
    EXPECT_STREQ(read->colourMatrix, "GR.BG");
    EXPECT_STREQ(read->instrument, "Cam's Imager");
    EXPECT_STREQ(read->telescope, "Newton 200");
    EXPECT_STREQ(read->observationDate, "2024-01-02");
    EXPECT_STREQ(read->observationTime, "03:04:05");
    // The file's one set of levels is given to the channels alike, so the checks take one value
    // each from red, luminance and blue.
    EXPECT_FLOAT_EQ(read->levels[kLevelsRed].gamma, -0.5f);
    EXPECT_FLOAT_EQ(read->levels[kLevelsLuminance].low, 100);
    EXPECT_FLOAT_EQ(read->levels[kLevelsBlue].high, 4000);
    // This cell belongs to no document, so the test must release it and the image it holds.
    ReleaseCellTree(cell);

    // Through the chain the mirror is applied (to a frame without a filter
    // pattern, which the chain would de-mosaic).
    image->colourMatrix[0] = 0;
    ASSERT_EQ(WritePixelBuffer(nullptr, image, nullptr, path.c_str(), kFileTypeFits), kFileTypeFits);
    TestDocument document(kEditorAstro, "C:\\a.fts", kFileTypeFits);
    ASSERT_EQ(ReadImageFile(path, document.head, 0), 0x84654u);
    PixelBuffer* mirrored = LastImage(document.head);
    // With three rows, the first row read must be the last one written.
    EXPECT_EQ(std::memcmp(mirrored->rowTable[0], image->rowTable[2], size_t(image->rowBytes)), 0);
    FreePixelBuffer(image);
}

TEST_F(FitsTest, CentroidMovesTheWindowsZeroPoint) {
    PixelBuffer* image = PatternImage(4, 5, 1, 16);
    image->referenceX = 2;
    image->referenceY = 1;
    std::string path = Path("centroid.fits");
    ASSERT_EQ(WritePixelBuffer(nullptr, image, nullptr, path.c_str(), kFileTypeFits), kFileTypeFits);
    FreePixelBuffer(image);
    TestDocument document(kEditorAstro, "C:\\a.fts", 0);
    ASSERT_EQ(ReadImageFile(path, document.head, 0, document.window), 0x84654u);
    double size = LastImage(document.head)->resolution;
    EXPECT_DOUBLE_EQ(document.window->ZeroPoint.x, 2 * size);
    // The reference y counts rows down from the top, while the window's y goes up from the bottom
    // row: row 1 of 5 becomes 5 - 1 - 1 = 3 pixels, times the size of a pixel.
    EXPECT_DOUBLE_EQ(document.window->ZeroPoint.y, (5 - 1 - 1) * size);
    // The zero point is also kept in the document as a header record. Its link leads to a cell for
    // x, and that cell's link to one for y.
    Cell* record = FindHeaderRecord(document.head, kHeaderKeyZeroPoint);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->link, nullptr);
    EXPECT_EQ(record->link->tag, 4);   // x, then y
    EXPECT_DOUBLE_EQ(record->link->a.d, 2 * size);
    ASSERT_NE(record->link->link, nullptr);
    EXPECT_EQ(record->link->link->tag, 8);
    EXPECT_DOUBLE_EQ(record->link->link->a.d, 3 * size);
}

// A signed 16-bit image of 2 x 2, with the cards in the order the reader requires. The tests add
// their own cards after these, and FitsFile() pads them and writes END.
const std::vector<std::string> kPlainCards = {"SIMPLE  =                    T", "BITPIX  =                   16",
                                              "NAXIS   =                    2", "NAXIS1  =                    2",
                                              "NAXIS2  =                    2"};

// `cards` is a copy, so the shared kPlainCards is not changed. With an empty `more` it only turns
// a braced list into a vector.
std::vector<std::string> With(std::vector<std::string> cards, std::initializer_list<std::string> more) {
    cards.insert(cards.end(), more);
    return cards;
}

// Reads a 2 x 2 16-bit file with the cards; the image, or null.
struct ReadResult {
    uint32_t answer;
    int64_t position;
    PixelBuffer* image;
};

TEST_F(FitsTest, SamplesAsOtherSoftwareReadsThem) {
    // The same four stored samples serve each case, so the differences in the results come from
    // the headers alone.
    std::string data = BigEndian16({-2, 0, 1, 32767});
    struct Case {
        const char* name;
        std::vector<std::string> cards;
        int bits;
        // A sample is BZERO + BSCALE * stored. With 32768 the stored -2 becomes 32766 and the
        // image is unsigned 16-bit; with 1500 and 0.5 it becomes 1499 and the image is float. The
        // bottom-up file exchanges its two rows, so 1, 32767 comes first.
        double expected[4];
    } cases[] = {
        {"signed 16-bit", kPlainCards, -16, {-2, 0, 1, 32767}},
        {"unsigned with BZERO 32768", With(kPlainCards, {"BZERO   =                32768"}), 16, {32766, 32768, 32769, 65535}},
        {"BZERO and BSCALE", With(kPlainCards, {"BZERO   =               1500.0", "BSCALE  =                  0.5"}),
         -32, {1499, 1500, 1500.5, 1500 + 16383.5}},
        {"bottom-up", With({"SIMPLE  = T / Bottom-Up", "BITPIX  =                   16", "NAXIS   =                    2",
                            "NAXIS1  =                    2", "NAXIS2  =                    2"}, {}),
         -16, {1, 32767, -2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Put("s.fits", FitsFile(c.cards, data));
        TestDocument document(kEditorPixel, "C:\\a.zuv", 0);
        ASSERT_EQ(ReadImageFile(path, document.head, 0), 0x84654u);
        PixelBuffer* image = LastImage(document.head);
        ASSERT_EQ(image->bits, c.bits);
        for (int i = 0; i < 4; i++) {
            // `i` runs over the pixels row by row: i / 2 is the row and i % 2 the column.
            const uint8_t* row = image->rowTable[i / 2];
            double v = c.bits == 16 ? reinterpret_cast<const uint16_t*>(row)[i % 2]
                     : c.bits == -16 ? reinterpret_cast<const int16_t*>(row)[i % 2]
                                     : reinterpret_cast<const float*>(row)[i % 2];
            EXPECT_DOUBLE_EQ(v, c.expected[i]) << i;
        }
    }
}

// 32-bit integers with an offset stay integers while a signed 32-bit sample
// holds every value; unsigned samples above 2^31 have no exact pixel type,
// so they become floats and the user is told how many lost their lowest bits.
TEST_F(FitsTest, ThirtyTwoBitIntegersWithAnOffsetStayExactOrTheLossIsTold) {
    const std::vector<std::string> cards32 = {"SIMPLE  =                    T", "BITPIX  =                   32",
                                              "NAXIS   =                    2", "NAXIS1  =                    2",
                                              "NAXIS2  =                    2"};
    const std::string unsigned32 = "BZERO   =           2147483648";
    struct Case {
        const char* name;
        std::vector<std::string> cards;
        int64_t raw[4];
        int bits;
        // 16777217 is 2^24 + 1, the first whole number a 32-bit float cannot hold, and becomes
        // 16777216. In the third case the stored 5 means 2147483653, too large for a signed 32-bit
        // sample, so the whole image turns to float and three of the four samples are rounded.
        // Doubled, 16777217 is 33554434, which rounds to 33554432 and is the one loss of the
        // scaled case.
        double expected[4];
        int lost;   // samples the message counts; 0: no message
    } cases[] = {
        {"unsigned, all below 2^31", With(cards32, {unsigned32}),
         {-2147483648LL, -2147483648LL + 16777217, -1, -2}, 32, {0, 16777217, 2147483647, 2147483646}, 0},
        {"a negative offset", With(cards32, {"BZERO   =                 -100"}), {-5, 0, 100, 2147483647},
         32, {-105, -100, 0, 2147483547}, 0},
        {"unsigned above 2^31", With(cards32, {unsigned32}),
         {-2147483648LL, -2147483648LL + 16777217, 5, 2147483647}, -32, {0, 16777216, 2147483648.0, 4294967296.0}, 3},
        {"scaled", With(cards32, {"BSCALE  =                    2"}), {1, 16777217, -3, 0}, -32,
         {2, 33554432, -6, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string data;
        // High byte first. The cast keeps the low 32 bits, so -1 is written as FF FF FF FF.
        for (int64_t v : c.raw)
            for (int shift = 24; shift >= 0; shift -= 8) data.push_back(char(uint32_t(v) >> shift));
        std::string path = Put("i.fits", FitsFile(c.cards, data));
        TestDocument document(kEditorAstro, "C:\a.fts", 0);
        // Cleared for each case so that `shown` holds this read's messages alone.
        ResetMessageBoxFake();
        ASSERT_EQ(ReadImageFile(path, document.head, 0), 0x84654u);
        PixelBuffer* image = LastImage(document.head);
        ASSERT_EQ(image->bits, c.bits);
        for (int i = 0; i < 4; i++) {
            const uint8_t* row = image->rowTable[i / 2];
            double v = c.bits == 32 ? double(reinterpret_cast<const int32_t*>(row)[i % 2])
                                    : double(reinterpret_cast<const float*>(row)[i % 2]);
            // Compared exactly, because the test is about the last bit: a tolerance would hide the
            // rounding that the message has to report.
            EXPECT_EQ(v, c.expected[i]) << i;
        }
        const auto& shown = TheMessageBoxFake().shown;
        if (c.lost == 0) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            // The ": " before the number makes the match exact, so a count of 13 would not pass
            // for 3.
            EXPECT_NE(shown[0].text.find(": " + std::to_string(c.lost) + " samples lost"), std::string::npos) << shown[0].text;
        }
    }
    // The fake is shared, so the last case's message is removed before other tests look at it.
    ResetMessageBoxFake();
}

// A float image without levels in its file (a radio map in fractions of a
// unit, blank pixels NaN) is shown from its least to its greatest finite
// sample; levels the file gives are kept.
TEST_F(FitsTest, FloatImagesWithoutLevelsAreShownOverTheirFiniteSamples) {
    const float values[6] = {NAN, 0.5f, 1.0f, 1.5f, INFINITY, -INFINITY};
    std::string data;
    for (float v : values) {
        uint32_t bits;
        // The bits are copied instead of converting the value, so NaN and the infinities reach the
        // file as they are.
        std::memcpy(&bits, &v, 4);
        for (int shift = 24; shift >= 0; shift -= 8) data.push_back(char(bits >> shift));
    }
    const std::vector<std::string> cards = {"SIMPLE  =                    T", "BITPIX  =                  -32",
                                            "NAXIS   =                    2", "NAXIS1  =                    6",
                                            "NAXIS2  =                    1"};
    struct Case {
        const char* name;
        std::vector<std::string> cards;
        float low, high;
    } cases[] = {
        {"no levels", cards, 0.5f, 1.5f},
        {"levels given", With(cards, {"DISPMIN =                  0.0", "DISPMAX =                  4.0"}), 0.0f, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Put("f.fits", FitsFile(c.cards, data));
        TestDocument document(kEditorAstro, "C:\\a.fts", 0);
        ASSERT_EQ(ReadImageFile(path, document.head, 0), 0x84654u);
        PixelBuffer* image = LastImage(document.head);
        ASSERT_EQ(image->bits, -32);
        // Each set of levels in the image gets the same range, whether it was fitted to the
        // samples or given by the file.
        for (const DisplayLevels& levels : image->levels) {
            EXPECT_EQ(levels.low, c.low);
            EXPECT_EQ(levels.high, c.high);
        }
        // Only the fitted case is drawn; the grey values below follow from its range of 0.5 to
        // 1.5.
        if (c.low != 0.5f) continue;
        // Drawn: the finite samples on the grey ramp, not all black.
        std::vector<uint32_t> pixels(8, 0x111111);
        Canvas canvas = {0xFFFFFF, -1, pixels.data(), 0, 7, 8 * 4};
        ASSERT_EQ(BlitPixelArray(&canvas, 0, 0, 7, 0, 1.0, 0.0, 0.0, 6, 1, image), 1);
        EXPECT_EQ(pixels[1] & 0xFFFFFF, 0x000000u);   // the least
        // (1.0 - 0.5) / (1.5 - 0.5) is one half, which gives 0x80 in each colour.
        EXPECT_EQ(pixels[2] & 0xFFFFFF, 0x808080u);   // halfway
        EXPECT_EQ(pixels[3] & 0xFFFFFF, 0xFFFFFFu);   // the greatest
    }
    // Flat and blank images.
    PixelBuffer* flat = NewPixelBuffer(2, 1, 1, -32);
    const float flatValues[2] = {3.0f, NAN};
    std::memcpy(flat->rowTable[0], flatValues, 8);
    // An answer of 1 means that levels were set. With 3.0 as the one finite sample the range would
    // have no width, so the high level is put one above the low.
    EXPECT_EQ(FitFloatDisplayLevels(flat), 1);
    EXPECT_EQ(flat->levels[kLevelsLuminance].low, 3.0f);
    EXPECT_EQ(flat->levels[kLevelsLuminance].high, 4.0f);
    const float blank[2] = {NAN, INFINITY};
    std::memcpy(flat->rowTable[0], blank, 8);
    // Without a finite sample the answer is 0 and the levels stay as they were, here the 3.0 of
    // the call before.
    EXPECT_EQ(FitFloatDisplayLevels(flat), 0);
    EXPECT_EQ(flat->levels[kLevelsLuminance].low, 3.0f);
    FreePixelBuffer(flat);
}

// Frames large enough to be read on several threads, whose sizes are no
// multiple of the rows a thread takes at once, of the image's row blocks or
// of the sixteen bytes turned at a time: every sample lands in its row and
// column, turned as a row at a time would turn it, and the file is left at
// the end of the data.
TEST_F(FitsTest, LargeFramesReadInPiecesKeepEverySample) {
    struct Case {
        const char* name;
        int bitpix;
        bool unsignedBzero, bottomUp;
        // 2053 four-byte samples make a row of 8212 bytes, 4 more than a multiple of sixteen, and
        // 4099 two-byte samples one of 8198, 6 more. Each row so ends in a piece that has to be
        // turned separately.
        int columns, rows;
        int bits;   // of the image read
    } cases[] = {
        {"floats", -32, false, false, 2053, 1031, -32},
        {"floats bottom-up", -32, false, true, 2053, 1031, -32},
        {"signed 32-bit", 32, false, false, 2053, 1031, 32},
        {"unsigned 16-bit", 16, true, false, 4099, 1031, 16},
        {"signed 16-bit bottom-up", 16, false, true, 4099, 1031, -16},
    };
    // A word per sample whose four bytes all differ from row to row and
    // column to column; float samples keep their bits, NaNs included.
    auto word = [](int r, int c) { return uint32_t(r) * 0x01000193u ^ uint32_t(c) * 0x9E3779B1u; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sign of BITPIX only tells floats from integers; the size is in its absolute value.
        int sampleBytes = std::abs(c.bitpix) / 8;
        std::vector<std::string> cards = {
            c.bottomUp ? "SIMPLE  = T / Bottom-Up" : "SIMPLE  =                    T",
            "BITPIX  = " + std::to_string(c.bitpix), "NAXIS   = 2",
            "NAXIS1  = " + std::to_string(c.columns), "NAXIS2  = " + std::to_string(c.rows)};
        if (c.unsignedBzero) cards.push_back("BZERO   = 32768");
        std::string data(size_t(c.columns) * c.rows * sampleBytes, 0);
        for (int r = 0; r < c.rows; r++)
            for (int col = 0; col < c.columns; col++) {
                uint32_t w = word(r, col);
                char* p = &data[(size_t(r) * c.columns + col) * sampleBytes];
                // Writes the low bytes of the word, high byte first: for two-byte samples w >> 8
                // and then w, so the upper half of the word is dropped.
                for (int b = 0; b < sampleBytes; b++) p[b] = char(w >> (8 * (sampleBytes - 1 - b)));
            }
        std::string bytes = FitsFile(cards, data);
        std::string path = Put("large.fits", bytes);
        TestDocument document(kEditorAstro, "C:\\a.fts", 0);
        int64_t position = -1;
        ASSERT_EQ(ReadImageFile(path, document.head, kPixelCodeAstro, nullptr, ReadFits, &position), 0x84654u);
        // FitsFile() does not pad the data, so the end of the data is also the end of the file.
        EXPECT_EQ(position, int64_t(bytes.size()));
        PixelBuffer* image = LastImage(document.head);
        ASSERT_EQ(image->bits, c.bits);
        int wrong = 0;
        // Stops after five wrong samples; a fault in a frame of millions of samples would
        // otherwise flood the report.
        for (int r = 0; r < c.rows && wrong < 5; r++) {
            // A bottom-up file's first row belongs at the bottom of the image, so file row r is
            // looked up at rows - 1 - r.
            const uint8_t* row = image->rowTable[c.bottomUp ? c.rows - 1 - r : r];
            for (int col = 0; col < c.columns && wrong < 5; col++) {
                uint32_t expected = word(r, col), got;
                if (sampleBytes == 2) {
                    uint16_t v;
                    std::memcpy(&v, row + 2 * col, 2);
                    got = v;
                    // Adding 32768 to a signed 16-bit sample is the same as turning over its top
                    // bit: FFFE, which is -2, becomes 7FFE, which is 32766.
                    expected = (expected & 0xFFFF) ^ (c.unsignedBzero ? 0x8000 : 0);
                } else {
                    // The bytes are compared as a whole number. As floats, a NaN would differ from
                    // itself and two unlike bit patterns could count as equal.
                    std::memcpy(&got, row + 4 * col, 4);
                }
                if (got != expected) {
                    ADD_FAILURE() << "row " << r << " column " << col << ": " << got << " for " << expected;
                    wrong++;
                }
            }
        }
    }
}

TEST_F(FitsTest, HeaderFields) {
    std::string data = BigEndian16({1, 2, 3, 4});
    struct Case {
        const char* name;
        std::string card;
        // A value outside the accepted range leaves the field at 0 and the file is still read:
        // 20000 is dropped, 30.5 is kept. The same holds for the frame count, where 12 is kept and
        // 1000 is not.
        float exposure;
        int frames;
        // The pattern comes from the MATRIX card, without its quotes and trailing blanks, or from
        // a known camera name in INSTRUME when there is no such card.
        const char* matrix;
        // From a combined date and time, the date field keeps the T that divides the two.
        const char* date;
    } cases[] = {
        {"exposure out of range", "EXPTIME =              20000.0", 0, 0, "", ""},
        {"exposure", "EXPOSURE=                 30.5", 30.5f, 0, "", ""},
        {"frames", "NSUBEXPS=                   12", 0, 12, "", ""},
        {"frames out of range", "NSUBEXPS=                 1000", 0, 0, "", ""},
        {"Digital Rebel", "INSTRUME= 'Canon EOS Digital Rebel XT'", 0, 0, "RG.GB", ""},
        {"matrix", "MATRIX  = 'GB.RG   '", 0, 0, "GB.RG", ""},
        {"date and time", "DATE-OBS= '2024-01-02T03:04:05'", 0, 0, "", "2024-01-02T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Put("h.fits", FitsFile(With(kPlainCards, {c.card}), data));
        // As the astro callers read it: a pattern name keeps the frame raw.
        TestDocument document(kEditorAstro, "C:\\a.fts", 0);
        ASSERT_EQ(ReadImageFile(path, document.head, kPixelCodeAstro, nullptr, ReadFits), 0x84654u);
        PixelBuffer* image = LastImage(document.head);
        EXPECT_FLOAT_EQ(image->exposure, c.exposure);
        EXPECT_EQ(image->subExposures, c.frames);
        EXPECT_STREQ(image->colourMatrix, c.matrix);
        EXPECT_STREQ(image->observationDate, c.date);
        EXPECT_EQ(image->flags, 0u);
    }
}

// A raw frame of a colour camera opens as a colour image: by its pattern
// name, or by the size of a camera that writes none; the astro callers'
// code keeps it raw, and a 16-bit frame of another size stays grey.
TEST_F(FitsTest, RawColourFramesAreDemosaicedOnOpening) {
    struct Case {
        const char* name;
        int width, height;
        const char* matrix;
        // 0 lets the read go on to de-mosaic the frame; kPixelCodeAstro keeps it as stored, even
        // with a known pattern name.
        uint16_t code;
        int channels;
    } cases[] = {
        {"Bayer by name", 8, 6, "BG.GR", 0, 4},
        {"complementary by name", 8, 8, "CY.GM.CY.MG", 0, 4},
        {"Bayer by camera size", 659, 494, "", 0, 4},
        {"another size", 660, 494, "", 0, 1},
        {"unknown name", 8, 6, "RGGB", 0, 1},
        {"astro callers", 8, 6, "BG.GR", kPixelCodeAstro, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBuffer* frame = NewPixelBuffer(c.width, c.height, 1, 16);
        // A ramp that rises by 10 for each column and 1 for each row, so the direction survives
        // whatever colour a sample is taken for. The largest value, for 660 x 494, is 8083 and
        // fits in 16 bits.
        for (int r = 0; r < c.height; r++)
            for (int x = 0; x < c.width; x++) reinterpret_cast<uint16_t*>(frame->rowTable[r])[x] = uint16_t(1000 + 10 * x + r);
        std::strcpy(frame->colourMatrix, c.matrix);
        std::string path = Path("raw.fits");
        ASSERT_EQ(WritePixelBuffer(nullptr, frame, nullptr, path.c_str(), kFileTypeFits), kFileTypeFits);
        TestDocument document(kEditorAstro, "C:\\a.fts", 0);
        ASSERT_EQ(ReadImageFile(path, document.head, c.code, nullptr, ReadFits), 0x84654u);
        PixelBuffer* image = LastImage(document.head);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->channels, c.channels);
        // A de-mosaiced image has float samples; a frame left raw keeps its 16 bits.
        EXPECT_EQ(image->bits, c.channels == 4 ? -32 : 16);
        // The pattern name is cleared once it has been used, so the colour image is not taken for
        // a raw frame again. A name that is not known stays as it was.
        EXPECT_STREQ(image->colourMatrix, c.channels == 4 ? "" : c.matrix);
        EXPECT_EQ(image->state, kBufferStateNew);
        if (c.channels == 4) {
            // Every channel rises to the right as the raw samples do.
            const float* row = reinterpret_cast<const float*>(image->rowTable[c.height / 2]);
            // The samples compared are two pixels in from either side, on the middle row, which
            // keeps them off the edges where neighbours are missing. The fourth sample is not a
            // colour and is not compared.
            for (int w = 0; w < 3; w++) EXPECT_LT(row[4 * 2 + w], row[4 * (c.width - 3) + w]) << w;
        }
        FreePixelBuffer(frame);
    }
}

// The file keeps one set of display levels: a colour image shown through
// levels of its own per channel is written as it displays, balanced, and
// the image in the document is not touched.
TEST_F(FitsTest, ColourWithChannelLevelsIsWrittenBalanced) {
    PixelBuffer* image = NewPixelBuffer(3, 2, 4, -32);
    for (int r = 0; r < 2; r++)
        for (int x = 0; x < 3; x++) {
            float* p = reinterpret_cast<float*>(image->rowTable[r]) + 4 * x;
            for (int w = 0; w < 3; w++) p[w] = float(300 + 100 * x + 10 * w + r);
            const int32_t one = 1;   // the sample count, as the reader gives it
            // The fourth sample holds the integer 1 in the four bytes of a float, so it has to be
            // copied in; an assignment would store the float 1.0.
            std::memcpy(p + 3, &one, 4);
        }
    image->levels[kLevelsLuminance] = {0, 0, 1000};
    image->levels[kLevelsBlue] = {0, 0, 1000};
    image->levels[kLevelsGreen] = {0, 0, 1000};
    // Red alone is shown over a shifted range, so the image cannot be written with one set of
    // levels unless its samples are changed.
    image->levels[kLevelsRed] = {0, 300, 1300};
    // Two copies, because one is kept as it was to show that writing changes nothing in `image`,
    // and the other is balanced here to give the samples the file should hold.
    PixelBuffer* before = DuplicatePixelBuffer(image);
    PixelBuffer* expected = DuplicatePixelBuffer(image);
    BalanceColourLevels(expected);
    std::string path = Path("colour.fits");
    ASSERT_EQ(WritePixelBuffer(nullptr, image, nullptr, path.c_str(), kFileTypeFits), kFileTypeFits);
    EXPECT_EQ(PixelDifference(image, before), "");
    // Levels are compared apart from the pixels, since balancing would change both.
    EXPECT_EQ(std::memcmp(image->levels, before->levels, sizeof image->levels), 0);
    std::string report;
    EXPECT_EQ(RunCommand("fitsverify -q '" + path + "'", &report), 0) << report;

    TestDocument document(kEditorAstro, "C:\\a.fts", 0);
    ASSERT_EQ(ReadImageFile(path, document.head, 0), 0x84654u);
    PixelBuffer* read = LastImage(document.head);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(PixelDifference(expected, read), "");
    // These are the means over the three colours: (0 + 0 + 300) / 3 = 100 for the low level and
    // (1000 + 1000 + 1300) / 3 = 1100 for the high one.
    EXPECT_FLOAT_EQ(read->levels[kLevelsRed].low, 100);
    EXPECT_FLOAT_EQ(read->levels[kLevelsRed].high, 1100);
    FreePixelBuffer(image);
    FreePixelBuffer(before);
    FreePixelBuffer(expected);
}

TEST_F(FitsTest, RefusedFilesLeaveNothingAndTheFileAtItsStart) {
    std::string data = BigEndian16({1, 2, 3, 4});
    struct Case {
        const char* name;
        std::string bytes;
        // 0 leaves the format open. With the code of another format the reader must decline even a
        // file that is in order.
        uint16_t code;
    } cases[] = {
        {"another format's code", FitsFile(kPlainCards, data), kFileTypeGif},
        {"BITPIX 7", FitsFile(With({"SIMPLE  = T", "BITPIX  = 7", "NAXIS   = 2", "NAXIS1  = 2", "NAXIS2  = 2"}, {}), data), 0},
        {"two planes", FitsFile(With(kPlainCards, {"NAXIS3  = 2"}), data + data), 0},
        {"truncated data", FitsFile(kPlainCards, data.substr(0, 6)), 0},
        {"too wide", FitsFile({"SIMPLE  = T", "BITPIX  = 8", "NAXIS   = 2", "NAXIS1  = 32768", "NAXIS2  = 1"},
                              std::string(32768, 'x')), 0},
        {"no size", FitsFile({"SIMPLE  = T", "BITPIX  = 8", "NAXIS   = 2", "NAXIS1  = 0", "NAXIS2  = 1"}, ""), 0},
        {"cards out of order", FitsFile({"SIMPLE  = T", "NAXIS   = 2", "BITPIX  = 8", "NAXIS1  = 2", "NAXIS2  = 2"}, data), 0},
        {"short file", std::string("SIMPLE  = T"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Put("r.fits", c.bytes);
        TestDocument document(kEditorAstro, "C:\\a.fts", 0);
        int64_t position = -1;
        EXPECT_EQ(ReadImageFile(path, document.head, c.code, nullptr, ReadFits, &position), 0u);
        // `position` started at -1, so 0 shows that the reader went back to the start, also after
        // it had read a header before refusing.
        EXPECT_EQ(position, 0);
        // The member after the head is still a header record, so no image cell was put in front of
        // it.
        EXPECT_EQ(NextMember(document.head)->tag, kTagHeaderRecord);
        EXPECT_EQ(LastImage(document.head), nullptr);
    }
}

// ---- astropy's test files

const char kAstropyData[] = "/usr/lib/python3/dist-packages/astropy/io/fits/tests/data/";

// The primary array as astropy reads it, flattened row by row; fails the
// test when astropy cannot be run (a set-up fault, not a reason to skip).
std::vector<double> AstropyValues(const std::string& path) {
    std::string output;
    // The path goes in as an argument instead of inside the Python text. repr() prints enough
    // digits to read the same double back, and warnings are silenced so that they cannot mix with
    // the numbers.
    int status = RunCommand("/usr/bin/python3 -c \"import sys, warnings; warnings.simplefilter('ignore');"
                            "from astropy.io import fits; d = fits.getdata(sys.argv[1], 0);"
                            "print(' '.join(repr(float(v)) for v in d.ravel()))\" '" + path + "'",
                            &output);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. The test goes on with what was read and then fails on the number
    // of values.
    EXPECT_EQ(status, 0) << "astropy (python3-astropy) must be installed: " << output;
    std::vector<double> values;
    std::istringstream in(output);
    // Reading stops at the first word that is not a number, so an error text gives a short or
    // empty list.
    for (double v; in >> v;) values.push_back(v);
    return values;
}

// For images of one channel: `c` counts samples, which are pixels only then. The default case
// reads floats, the remaining type with -32 bits.
double SampleAt(const PixelBuffer* image, int r, int c) {
    const uint8_t* row = image->rowTable[r];
    switch (image->bits) {
    case 8: return row[c];
    case 16: return reinterpret_cast<const uint16_t*>(row)[c];
    case -16: return reinterpret_cast<const int16_t*>(row)[c];
    case 32: return reinterpret_cast<const int32_t*>(row)[c];
    default: return reinterpret_cast<const float*>(row)[c];
    }
}

TEST(FitsAstropyFiles, ReadToTheValuesAstropyReads) {
    struct Case {
        const char* file;
        int bits;
    } cases[] = {
        {"checksum.fits", -16},     // signed 16-bit
        {"fixed-1890.fits", 16},    // unsigned 16-bit: BZERO 32768
        {"scale.fits", -32},        // BSCALE and BZERO
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = std::string(kAstropyData) + c.file;
        std::vector<double> expected = AstropyValues(path);
        TestDocument document(kEditorAstro, "C:\\a.fts", 0);
        ASSERT_EQ(ReadImageFile(path, document.head, 0), 0x84654u);
        PixelBuffer* image = LastImage(document.head);
        ASSERT_EQ(image->bits, c.bits);
        // Checked before the loop, which uses the image's size to index `expected`.
        ASSERT_EQ(expected.size(), size_t(image->rows) * size_t(image->columns));
        int wrong = 0;
        for (int r = 0; r < image->rows; r++)
            for (int col = 0; col < image->columns; col++) {
                double want = expected[size_t(r) * image->columns + col];
                // Integers must match exactly. Scaled samples are floats here and doubles in
                // astropy, so they may differ by a millionth of the value, plus a fixed 1e-6 for
                // values near 0: for 1000 that is 0.001001.
                double tolerance = c.bits == -32 ? std::fabs(want) * 1e-6 + 1e-6 : 0;
                // `wrong` is raised only for a sample outside the tolerance, and only the first
                // five are reported.
                if (std::fabs(SampleAt(image, r, col) - want) > tolerance && wrong++ < 5)
                    ADD_FAILURE() << "row " << r << " column " << col << ": " << SampleAt(image, r, col) << " against " << want;
            }
    }
}

TEST(FitsAstropyFiles, FilesWithoutAnImageOfOurKindAreRefused) {
    // Seven planes, 64-bit integers, random groups, a width of 777777701,
    // tables without a primary image.
    for (const char* file : {"arange.fits", "blank.fits", "group.fits", "zerowidth.fits", "table.fits", "test0.fits"}) {
        SCOPED_TRACE(file);
        TestDocument document(kEditorAstro, "C:\\a.fts", 0);
        // These are well-formed files of other programs, so the reader must refuse them by their
        // headers, with the same answer of 0 as for damaged ones.
        EXPECT_EQ(ReadImageFile(std::string(kAstropyData) + file, document.head, 0, nullptr, ReadFits), 0u);
        EXPECT_EQ(LastImage(document.head), nullptr);
    }
}

}  // namespace
