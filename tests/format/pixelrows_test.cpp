// Pixel rows in native text: the exact text of every pixel type, images
// written and read back unchanged, the four output modes agreeing, image
// headers that must not make an image, rows too short, too long or too many,
// the widest rows a file line holds, and a small file written and read the
// way the data file writer and reader drive these functions.
#include "format/pixelrows.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/items.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "format/records.h"
#include "pixel/rotate.h"

namespace pixelrows_test {

namespace fs = std::filesystem;

// Checks how images are written as native text and read back, through FormatPixelRows and
// WritePixelRows one way and ReadPixelImageHeader and ReadPixelRow the other. Tests fill an image
// with raw samples, turn it into a record line and row lines, and compare what a reader makes of
// them, leaving out the parts that the text does not carry. The reader holds the current image and
// the next row between calls, so a header has to be read before its rows. The first fixture works
// in memory on a ring of parsed records; the second, built on it, sends the same records through a
// real file.
struct ImageDeleter {
    void operator()(PixelBuffer* image) const { FreePixelBuffer(image); }
};
using ImagePtr = std::unique_ptr<PixelBuffer, ImageDeleter>;

struct FileDeleter {
    void operator()(BufferedFile* file) const { FreeBufferedFile(file); }
};
using FilePtr = std::unique_ptr<BufferedFile, FileDeleter>;

// Samples of a pixel: a (4, 8) pixel is one 32-bit word, the others have one
// sample per channel.
int SamplesPerPixel(const PixelBuffer* image) { return image->channels == 4 && image->bits == 8 ? 1 : image->channels; }
// At most four bytes for the types used here, which lets one sample travel in a uint32_t: a (4,
// -32) pixel has four samples of 4 bytes, a (4, 8) pixel one sample of 4, a (1, -16) pixel one of
// 2.
int SampleBytes(const PixelBuffer* image) {
    return PixelBytes(image->channels, image->bits) / SamplesPerPixel(image);
}

// Stores raw samples (float bits for the float types) row by row.
void SetSamples(PixelBuffer* image, const std::vector<uint32_t>& samples) {
    // Only the low bytes of each word are copied, which takes a little-endian machine: 255 stored
    // in an 8-bit image copies the byte 0xFF.
    int n = SampleBytes(image), per = SamplesPerPixel(image);
    // Runs on across the rows. A list that is too short leaves the remaining pixels as they were,
    // and surplus samples are ignored, so callers may pass more than a type needs.
    size_t i = 0;
    for (int r = 0; r < image->rows; r++)
        for (int s = 0; s < image->columns * per && i < samples.size(); s++, i++)
            std::memcpy(image->rowTable[r] + size_t(s) * n, &samples[i], size_t(n));
}

// The samples as text carries them: the fourth byte of a (4, 8) pixel and
// the fourth float of a (4, -32) pixel are not written.
std::vector<uint32_t> CarriedSamples(const PixelBuffer* image) {
    std::vector<uint32_t> samples;
    int n = SampleBytes(image), per = SamplesPerPixel(image);
    for (int r = 0; r < image->rows; r++) {
        for (int s = 0; s < image->columns * per; s++) {
            // Cleared each time because a short sample fills only its low bytes. A signed 16-bit
            // -32768 therefore comes out as 0x8000 without sign extension, and expected values
            // have to be given in that form.
            uint32_t v = 0;
            std::memcpy(&v, image->rowTable[r] + size_t(s) * n, size_t(n));
            if (image->channels == 4 && image->bits == 8) v &= 0xFFFFFF;
            // Samples come in groups of four per pixel here, so index 3, 7, 11 and so on is the
            // float that the text leaves out.
            if (image->channels == 4 && image->bits == -32 && s % 4 == 3) v = 0;
            samples.push_back(v);
        }
    }
    return samples;
}

// Copies the bits instead of converting the value, so NaN and negative zero can be named and
// compared exactly.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Only the start of the record line; the formatter appends the pixel type fields to it before the
// first row.
std::string RecordText(const PixelBuffer* image) {
    return "PixelArray:: Width:" + std::to_string(image->columns) + " Height:" + std::to_string(image->rows);
}

// The whole text of the record and its rows, in keep mode.
std::string Format(const PixelBuffer* image, const std::string& record, int64_t* count = nullptr) {
    std::vector<char> text(1 << 20);
    // The terminator is copied too: the formatter finds the place to go on from by the end of the
    // text already there.
    std::memcpy(text.data(), record.c_str(), record.size() + 1);
    // Answers the bytes added, not counting the record text that was put in first.
    int64_t n = FormatPixelRows(image, text.data(), text.size(), PixelRowOutput{kPixelRowsKeep, nullptr, nullptr});
    if (count) *count = n;
    // A refusal gives an empty string, so it cannot be mistaken for the untouched record text.
    return n ? std::string(text.data()) : std::string();
}

// A text that ends in CR LF gives no empty last line: "a", CR LF, "b", CR LF makes two entries. A
// last piece without a line end is kept, so a missing one does not lose the text.
std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0, end;
    while ((end = text.find("\r\n", start)) != std::string::npos) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

class PixelRowsTest : public ::testing::Test {
protected:
    void SetUp() override { head = CreateDataFile(nullptr, nullptr, (kEditorPixel << 16) | 0x4336); }
    void TearDown() override { ReleaseCellTree(head->link); }

    // A PixelArray made by the record parser from the line, as a reader
    // makes it before reading its image fields.
    Cell* ParseItem(const std::string& line) {
        // New records go in at the end of the ring, just before the head. Remembering the old last
        // member tells a line that made nothing from one that made an item; without it an earlier
        // PixelArray would be answered.
        Cell* before = PrevMember(head);
        ParseNativeRecord(head, head, line.c_str(), 0, 0, 0, 0);
        Cell* item = PrevMember(head);
        return item != before && ItemKind(item) == kItemPixelArray ? item : nullptr;
    }

    // Reads a record line and its row lines; answers the item's image.
    // Each row line is read from a buffer of its own size, so that a read
    // past its end cannot go unnoticed.
    PixelBuffer* Read(const std::vector<std::string>& lines, int64_t textBytes = 1 << 30) {
        // If the formatter refused, there are no lines, and at() then throws instead of reading
        // outside the vector.
        Cell* item = ParseItem(lines.at(0));
        if (!item) return nullptr;
        PixelRowReader reader = {};
        // The default text size is large enough that the limit on pixels per text byte does not
        // come into play unless a test asks for it.
        ReadPixelImageHeader(&reader, item, lines[0].c_str(), textBytes);
        for (size_t i = 1; i < lines.size(); i++) {
            std::unique_ptr<char[]> line(new char[lines[i].size() + 1]);
            std::memcpy(line.get(), lines[i].c_str(), lines[i].size() + 1);
            ReadPixelRow(&reader, line.get());
        }
        // The image belongs to its item in the ring, so callers use it without freeing it or
        // putting it in an ImagePtr.
        return GetCurrentImage(item);
    }
    PixelBuffer* ReadText(const std::string& text) { return Read(SplitCrLf(text)); }

    Cell* head = nullptr;
};

// ---- The text of every pixel type

std::string Palette(uint32_t first, uint32_t last) {
    // Six hex digits and the terminator need seven bytes.
    char entry[8];
    std::string text;
    for (int i = 0; i < 256; i++) {
        std::snprintf(entry, sizeof entry, "%06X", i == 0 ? first : i == 255 ? last : 0);
        text += entry;
        // Blanks stand between entries and the closing quote follows the last one; the opening
        // quote comes from the caller. The result is 256 * 6 digits, 255 blanks and the quote,
        // 1792 characters, which is what a text must have room for besides the fields.
        text += i < 255 ? " " : "\"";
    }
    return text;
}

// One image with its exact text. The samples go in as raw bits, so float rows give their values
// through Bits, and the expected part ends with the line end of the last row.
struct TextCase {
    const char* name;
    int channels, bits, columns, rows;
    std::vector<uint32_t> samples;   // raw, row by row
    const char* levels;              // "" or the levels to set: see SetLevels
    std::string expected;            // after the record text
};

// "L lo hi g" sets the luminance levels and gamma; "C r0 r1 g0 g1 b0 b1 g"
// the colour levels and the luminance gamma.
void SetLevels(PixelBuffer* image, const char* spec) {
    // An empty spec matches neither form and leaves the levels of a new image as they are, which
    // is how some rows come to expect 0,65535 and a gamma of zero.
    DisplayLevels* l = image->levels;
    float v[7];
    if (std::sscanf(spec, "L %f %f %f", &v[0], &v[1], &v[2]) == 3) {
        // The members are gamma, low, high, while the spec gives low, high, gamma.
        l[kLevelsLuminance] = DisplayLevels{v[2], v[0], v[1]};
    } else if (std::sscanf(spec, "C %f %f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]) == 7) {
        l[kLevelsRed].low = v[0], l[kLevelsRed].high = v[1];
        l[kLevelsGreen].low = v[2], l[kLevelsGreen].high = v[3];
        l[kLevelsBlue].low = v[4], l[kLevelsBlue].high = v[5];
        // The text has one GammaExponent for all channels, and the writer takes it from the
        // luminance levels.
        l[kLevelsLuminance].gamma = v[6];
    }
}

// Floats are written as the hex digits of their bits with trailing zeros dropped: 1.0 is 3F800000
// and becomes 3F8, -2.0 becomes C, while 00000001 needs all eight. Levels lose their fraction
// toward zero, 10.9 to 10 and -3.7 to -3. Gamma has four decimals for integer types and six for
// float types. Float colour is stored blue, green, red and a fourth value but written red first,
// so 0.5, 0, 1, 7 becomes 3F8,0,3F.
const TextCase kTextCases[] = {
    {"palette colour", 1, 8, 2, 1, {0, 255}, "",
     " SpectralBands:1 BitsPerBand:8 RgbPalette:\"" + Palette(0x123456, 0xABCDEF) + "\r\n|0 255\r\n"},
    {"palette bytes of one, two and three digits", 1, 8, 5, 1, {7, 42, 100, 0, 255}, "",
     " SpectralBands:1 BitsPerBand:8 RgbPalette:\"" + Palette(0x123456, 0xABCDEF) + "\r\n|7 42 100 0 255\r\n"},
    {"unsigned grey, levels cut toward zero", 1, 16, 3, 1, {0, 65535, 1234}, "L 10.9 -3.7 1.23456",
     " SpectralBands:1 BitsPerBand:16 RangeOfValues:10,-3 GammaExponent:1.2346\r\n|0 65535 1234\r\n"},
    {"signed 16-bit grey", 1, -16, 2, 1, {0x8000, 0x7FFF}, "",
     " SpectralBands:1 BitsPerBand:-16 RangeOfValues:0,65535 GammaExponent:0.0000\r\n|-32768 32767\r\n"},
    {"signed 32-bit grey", 1, 32, 3, 1, {0x80000000, 0x7FFFFFFF, 0}, "L 0 1000 2",
     " SpectralBands:1 BitsPerBand:32 RangeOfValues:0,1000 GammaExponent:2.0000\r\n|-2147483648 2147483647 0\r\n"},
    {"float grey: the example image", 1, -32, 2, 2, {Bits(1.0f), Bits(0.0f), Bits(-2.0f), Bits(0.5f)}, "",
     " SpectralBands:1 BitsPerBand:-32 RangeOfValues:0,65535 GammaExponent:0.000000\r\n|3F8 0\r\n|C 3F\r\n"},
    {"float grey: smallest, NaN, negative zero", 1, -32, 3, 1, {0x00000001, 0x7FC00000, 0x80000000}, "L 0 1 0.4",
     " SpectralBands:1 BitsPerBand:-32 RangeOfValues:0,1 GammaExponent:0.400000\r\n|00000001 7FC 8\r\n"},
    {"24-bit colour: six digits, the fourth byte left out", 4, 8, 2, 1, {0x00123456, 0xFF0000FF}, "",
     " SpectralBands:3 BitsPerBand:8\r\n|123456 0000FF\r\n"},
    {"float colour: red, green, blue", 4, -32, 2, 1,
     {Bits(0.5f), Bits(0.0f), Bits(1.0f), Bits(7.0f), Bits(-1.0f), Bits(2.0f), Bits(3.0f), 0}, "C 1 2 3 4 5 6 2.5",
     " SpectralBands:3 BitsPerBand:-32 RangeOfValues:1,2;3,4;5,6 GammaExponent:2.500000\r\n|3F8,0,3F 404,4,BF8\r\n"},
};

TEST_F(PixelRowsTest, EveryPixelTypeHasItsTextAndReadsBackFromIt) {
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(c.name);
        ImagePtr image(NewPixelBuffer(c.columns, c.rows, c.channels, c.bits));
        ASSERT_TRUE(image);
        SetSamples(image.get(), c.samples);
        SetLevels(image.get(), c.levels);
        // Set on images of every type; only the (1, 8) rows expect them in the text.
        image->palette[0] = 0x123456;
        image->palette[255] = 0xABCDEF;
        std::string record = RecordText(image.get());
        int64_t count = 0;
        std::string text = Format(image.get(), record, &count);
        EXPECT_EQ(text, record + c.expected);
        // The count covers what was added, fields and rows with their line ends, but not the
        // record text in front.
        EXPECT_EQ(count, int64_t(c.expected.size()));

        PixelBuffer* read = ReadText(text);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->channels, c.channels);
        EXPECT_EQ(read->bits, c.bits);
        // Both sides go through CarriedSamples: the fourth byte or float is lost in the text and
        // would otherwise differ.
        EXPECT_EQ(CarriedSamples(read), CarriedSamples(image.get()));
    }
}

TEST_F(PixelRowsTest, OtherPixelTypesWriteTheirFieldsButNoRows) {
    // Built by hand and zeroed, so its row table is null and any step into the rows would crash
    // the test. The record line is still completed and ended.
    PixelBuffer odd = {};
    odd.channels = 3;
    odd.bits = 8;
    odd.rows = odd.columns = 4;   // no row table: nothing may look at the rows
    EXPECT_EQ(Format(&odd, "PixelArray::"), "PixelArray:: SpectralBands:3 BitsPerBand:8\r\n");
    odd.channels = 1;
    odd.bits = 24;
    EXPECT_EQ(Format(&odd, "PixelArray::"), "PixelArray:: SpectralBands:1 BitsPerBand:24\r\n");
}

// ---- Round trips

TEST_F(PixelRowsTest, EveryPixelTypeReadsBackAsItWasWritten) {
    // Channels and bits of every type that has rows; a negative bit count marks signed 16-bit or
    // float samples, and 32 without a sign is the signed integer type.
    static const int kTypes[7][2] = {{1, 8}, {1, 16}, {1, -16}, {1, 32}, {1, -32}, {4, 8}, {4, -32}};
    // The fixed seed gives the same samples on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (const auto& type : kTypes) {
        SCOPED_TRACE(testing::Message() << "(" << type[0] << ", " << type[1] << ")");
        ImagePtr image(NewPixelBuffer(9, 6, type[0], type[1]));
        ASSERT_TRUE(image);
        // Sized for four samples per pixel, 216 words; one-sample types use the first 54.
        std::vector<uint32_t> samples(9 * 6 * 4);
        // Shifting by 0 to 31 places mixes small and large numbers, so the rows hold texts of many
        // lengths. Random 32-bit words alone would nearly always be long ones.
        for (uint32_t& s : samples) s = random() >> (random() % 32);   // short and long values
        samples[0] = 0;
        samples[1] = 0xFFFFFFFF;
        SetSamples(image.get(), samples);
        // Kept to 24 bits because the text has six digits per entry; anything above would not come
        // back.
        for (uint32_t& entry : image->palette) entry = random() & 0xFFFFFF;
        // The levels are whole numbers and the gammas exact in binary, since the text cuts levels
        // to integers and rounds gamma; other values could not be compared for equality
        // afterwards.
        SetLevels(image.get(), type[0] == 4 ? "C -5 100 20 30 40 1e6 0.75" : "L -40000 70000 1.5");

        std::string text = Format(image.get(), "PixelArray:: Anchor:TR Width:9 Height:6");
        PixelBuffer* read = ReadText(text);
        ASSERT_TRUE(read);
        EXPECT_EQ(CarriedSamples(read), CarriedSamples(image.get()));
        if (type[1] == 8 && type[0] == 1) {
            EXPECT_EQ(std::memcmp(read->palette, image->palette, sizeof image->palette), 0);
        }
        // For colour only the three channels are compared. The luminance range is not written: the
        // reader works it out from the channels, so it need not match what the image had.
        int first = type[0] == 4 ? kLevelsBlue : kLevelsLuminance;
        int last = type[0] == 4 ? kLevelsRed : kLevelsLuminance;
        for (int k = first; k <= last; k++) {
            if (type[1] == 8) break;   // the 8-bit types carry no levels
            EXPECT_EQ(read->levels[k].low, image->levels[k].low) << k;
            EXPECT_EQ(read->levels[k].high, image->levels[k].high) << k;
        }
        if (type[1] != 8) {
            // One number in the text, read into the levels of all four entries.
            for (const DisplayLevels& l : read->levels) EXPECT_EQ(l.gamma, image->levels[kLevelsLuminance].gamma);
        }
        // Written again, the image read gives the same text.
        EXPECT_EQ(Format(read, "PixelArray:: Anchor:TR Width:9 Height:6"), text);
    }
}

TEST_F(PixelRowsTest, EveryModeCountsTheSameAndHandsOnTheSameLines) {
    // The process number keeps test programs that run side by side from using the same file.
    fs::path path = fs::temp_directory_path() / ("qv-pixelrows-" + std::to_string(getpid()) + ".txt");
    for (int bits : {8, -32}) {
        SCOPED_TRACE(bits);
        ImagePtr image(NewPixelBuffer(5, 4, 4, bits));
        // 5 * 4 pixels with four floats each take all 80 words; the 8-bit image takes the first
        // 20. The value has no trailing zeros, so as a float it is written with all eight digits.
        SetSamples(image.get(), std::vector<uint32_t>(80, 0x3F812345));
        const std::string record = "PixelArray:: Width:5 Height:4";
        int64_t kept = 0;
        std::string whole = Format(image.get(), record, &kept);
        // The count from keep mode is the yardstick for the other modes, so it is first checked
        // against the text itself.
        ASSERT_EQ(kept, int64_t(whole.size() - record.size()));
        std::vector<std::string> lines = SplitCrLf(whole);

        // Measure and list modes build each line at the start of a text
        // that holds only the longest line.
        std::vector<char> text(200);
        // The record is put back before each call, because these modes build every line over the
        // one before. The 200 bytes prove it: a float row here is 137 bytes with its line end, so
        // four of them would not fit one after another.
        std::strcpy(text.data(), record.c_str());
        EXPECT_EQ(FormatPixelRows(image.get(), text.data(), text.size(), {kPixelRowsMeasure, nullptr, nullptr}), kept);
        std::strcpy(text.data(), record.c_str());
        // A negative mode counts just as the measure mode does, whereas an unknown positive one is
        // refused, as the test after this one shows.
        EXPECT_EQ(FormatPixelRows(image.get(), text.data(), text.size(), {-7, nullptr, nullptr}), kept);

        Cell* list = head;
        std::strcpy(text.data(), record.c_str());
        EXPECT_EQ(FormatPixelRows(image.get(), text.data(), text.size(), {kPixelRowsList, nullptr, list}), kept);
        std::vector<std::string> listed;
        char line[256];
        // List mode leaves one member per line in the ring, the completed record line first, with
        // the line ends taken off.
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
            CopyRecordText(line, sizeof line, m);
            listed.push_back(line);
        }
        EXPECT_EQ(listed, lines);
        while (NextMember(head) != head) ListDeleteCell(NextMember(head));

        FilePtr file(NewBufferedFile());
        ASSERT_EQ(OpenWriteFile(file.get(), path.c_str()), 1);
        // WritePixelRows takes up the record text from the file's own line buffer, so it has to be
        // there before the call.
        std::strcpy(file->line, record.c_str());
        EXPECT_EQ(WritePixelRows(file.get(), image.get()), 1);
        // Flushed and closed before the size is taken, or bytes still in the buffer would be
        // missing from it.
        ASSERT_EQ(FlushFile(file.get()), kFileBufferSize);
        ASSERT_EQ(CloseFile(file.get()), 1);
        std::string written(size_t(fs::file_size(path)), 0);
        // Read back with the C library and not with the project's own reader, so the bytes on disk
        // are checked by themselves.
        FILE* in = std::fopen(path.c_str(), "rb");
        ASSERT_TRUE(in);
        EXPECT_EQ(std::fread(written.data(), 1, written.size(), in), written.size());
        std::fclose(in);
        EXPECT_EQ(written, whole);
    }
    fs::remove(path);
}

TEST_F(PixelRowsTest, NothingIsProducedWithoutAnImageOrRoomForALine) {
    char text[64] = "PixelArray::";
    PixelRowOutput keep{kPixelRowsKeep, nullptr, nullptr};
    EXPECT_EQ(FormatPixelRows(nullptr, text, sizeof text, keep), 0);
    // A refusal for want of an image leaves the caller's text untouched.
    EXPECT_STREQ(text, "PixelArray::");
    ImagePtr image(NewPixelBuffer(3, 1, 1, 16));
    EXPECT_EQ(FormatPixelRows(image.get(), nullptr, 64, keep), 0);
    // Four letters and no terminator: there is no end to append at, and the search for it must
    // stay within the size given.
    char unended[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(FormatPixelRows(image.get(), unended, sizeof unended, keep), 0);
    // File mode without a file to write to.
    EXPECT_EQ(FormatPixelRows(image.get(), text, sizeof text, {kPixelRowsFile, nullptr, nullptr}), 0);
    EXPECT_EQ(FormatPixelRows(image.get(), text, sizeof text, {5, nullptr, nullptr}), 0) << "no such mode";
    EXPECT_EQ(WritePixelRows(nullptr, image.get()), 0);

    // A text too small for a line: refused, never written past its end.
    ImagePtr wide(NewPixelBuffer(60, 1, 1, 32));
    // Sixty pixels need at least 60 digits, 59 blanks, the bar and CR LF, 122 bytes, so no values
    // in the row could make it fit in 100.
    std::vector<char> small(100, 'x');
    std::strcpy(small.data(), "PixelArray::");
    EXPECT_EQ(FormatPixelRows(wide.get(), small.data(), small.size(), {kPixelRowsMeasure, nullptr, nullptr}), 0);
    ImagePtr palette(NewPixelBuffer(1, 1, 1, 8));
    EXPECT_EQ(FormatPixelRows(palette.get(), small.data(), small.size(), {kPixelRowsMeasure, nullptr, nullptr}), 0)
        << "the palette does not fit";

    // Rows of bytes: a row that fits is written even when the room would not
    // hold the longest row of its width; one that does not fit is refused.
    PixelRowOutput measure{kPixelRowsMeasure, nullptr, nullptr};
    // The room lies between the two cases. 600 pixels of 7 make 600 digits, 599 blanks, the bar
    // and CR LF, 1202 bytes; 600 pixels of 255 make 2402. The line with the palette, 1849 bytes,
    // fits in both.
    std::vector<char> room(2100, 'x'), roomy(100000, 'x');
    for (uint32_t sample : {7u, 255u}) {
        ImagePtr bytes(NewPixelBuffer(600, 1, 1, 8));
        SetSamples(bytes.get(), std::vector<uint32_t>(600, sample));
        std::strcpy(room.data(), "PixelArray::");
        std::strcpy(roomy.data(), "PixelArray::");
        // The roomy text gives the count to compare with and shows that the image as such can be
        // written.
        int64_t whole = FormatPixelRows(bytes.get(), roomy.data(), roomy.size(), measure);
        EXPECT_GT(whole, 0);
        EXPECT_EQ(FormatPixelRows(bytes.get(), room.data(), room.size(), measure), sample == 7 ? whole : 0) << sample;
    }
}

// ---- Image headers

struct HeaderCase {
    // A record line with the size of the text it is said to come from, and the pixel type it must
    // give.
    const char* name;
    const char* line;
    // Bounds the image: there may be no more pixels than bytes of text, so a short file cannot ask
    // for a huge buffer. 100 * 100 is refused at 9999 and made at 10000.
    int64_t textBytes;
    int channels, bits;   // 0: no image is made
};

// Fields count in the order they stand: the image is made at BitsPerBand, so sizes or bands that
// come later are too late, and a second width after it changes nothing. A height of 65539 is 3 in
// the record's 16 bits and must not make a three-row image. In a quoted name a backslash before
// the quote is part of the path and the name ends there; in a quoted layer the same pair is an
// escaped quote and the text goes on.
const HeaderCase kHeaderCases[] = {
    {"grey", "PixelArray:: Width:2 Height:3 SpectralBands:1 BitsPerBand:16", 100, 1, 16},
    {"one-letter sizes, colour", "PixelArray:: X:2 Y:3 SpectralBands:3 BitsPerBand:-32", 100, 4, -32},
    {"names in any case", "pixelarray:: WIDTH:2 height:3 spectralbands:1 bitsperband:8", 100, 1, 8},
    {"no BitsPerBand", "PixelArray:: Width:2 Height:3 SpectralBands:1", 100, 0, 0},
    {"no width", "PixelArray:: Height:3 SpectralBands:1 BitsPerBand:8", 100, 0, 0},
    {"BitsPerBand before the width", "PixelArray:: Height:3 SpectralBands:1 BitsPerBand:8 Width:2", 100, 0, 0},
    {"zero height", "PixelArray:: Width:2 Height:0 SpectralBands:1 BitsPerBand:8", 100, 0, 0},
    {"zero bands", "PixelArray:: Width:2 Height:3 SpectralBands:0 BitsPerBand:8", 100, 0, 0},
    {"zero bits", "PixelArray:: Width:2 Height:3 SpectralBands:1 BitsPerBand:0", 100, 0, 0},
    {"negative width", "PixelArray:: Width:-2 Height:3 SpectralBands:1 BitsPerBand:8", 100, 0, 0},
    {"width beyond a PixelBuffer", "PixelArray:: Width:32768 Height:1 SpectralBands:1 BitsPerBand:8", 1 << 20, 0, 0},
    {"height cut to 16 bits by the record", "PixelArray:: Width:1 Height:65539 SpectralBands:1 BitsPerBand:8", 1 << 20, 0, 0},
    {"a second width after the image", "PixelArray:: Width:2 Height:3 SpectralBands:1 BitsPerBand:8 Width:9", 100, 1, 8},
    {"widest", "PixelArray:: Width:32767 Height:1 SpectralBands:1 BitsPerBand:8", 1 << 20, 1, 8},
    {"two bands", "PixelArray:: Width:2 Height:3 SpectralBands:2 BitsPerBand:8", 100, 0, 0},
    {"four bands", "PixelArray:: Width:2 Height:3 SpectralBands:4 BitsPerBand:8", 100, 0, 0},
    {"bits of no pixel type", "PixelArray:: Width:2 Height:3 SpectralBands:1 BitsPerBand:12", 100, 0, 0},
    {"signed 8 bits", "PixelArray:: Width:2 Height:3 SpectralBands:1 BitsPerBand:-8", 100, 0, 0},
    {"colour of 16 bits", "PixelArray:: Width:2 Height:3 SpectralBands:3 BitsPerBand:16", 100, 0, 0},
    {"more pixels than the text holds", "PixelArray:: Width:100 Height:100 SpectralBands:1 BitsPerBand:8", 9999, 0, 0},
    {"as many pixels as the text holds", "PixelArray:: Width:100 Height:100 SpectralBands:1 BitsPerBand:8", 10000, 1, 8},
    {"fields inside a quoted name", "PixelArray:: Width:2 Height:3 SpectralBands:1 Name:\"x BitsPerBand:8\"", 100, 0, 0},
    {"a name ending in a backslash", "PixelArray:: Width:2 Height:3 Name:\"C:\\dir\\\" SpectralBands:1 BitsPerBand:8", 100, 1, 8},
    {"an unquoted name is the rest of the line", "PixelArray:: Width:2 Height:3 SpectralBands:1 Name:a.png BitsPerBand:8", 100, 0, 0},
    {"data is the rest of the line", "PixelArray:: Width:2 Height:3 SpectralBands:1 D:x BitsPerBand:8", 100, 0, 0},
    {"fields inside a quoted layer", "PixelArray:: Width:2 Height:3 SpectralBands:1 Layer:\"a \\\" BitsPerBand:8\"", 100, 0, 0},
};

TEST_F(PixelRowsTest, AnImageIsMadeOnlyFromAHeaderThatDescribesOne) {
    for (const HeaderCase& c : kHeaderCases) {
        SCOPED_TRACE(c.name);
        Cell* item = ParseItem(c.line);
        // Headers that give no image still leave a PixelArray item; only the image is withheld.
        ASSERT_TRUE(item);
        PixelRowReader reader{reinterpret_cast<PixelBuffer*>(item), 5};   // stale: must be reset
        int made = ReadPixelImageHeader(&reader, item, c.line, c.textBytes);
        PixelBuffer* image = GetCurrentImage(item);
        EXPECT_EQ(made, c.channels != 0);
        EXPECT_EQ(reader.image, image);
        EXPECT_EQ(reader.row, 0);
        if (!c.channels) {
            EXPECT_EQ(image, nullptr);
            // With the reader cleared, the rows that follow a refused header are passed over
            // instead of landing in an earlier image.
            EXPECT_EQ(ReadPixelRow(&reader, "|1 2"), 0);
            continue;
        }
        ASSERT_TRUE(image);
        EXPECT_EQ(image->channels, c.channels);
        EXPECT_EQ(image->bits, c.bits);
        Cell* slot = FindSubCell(item, kSlotCurrentImage);
        // The slot in the record keeps its own copy of the size, which has to agree with the
        // buffer it points to.
        EXPECT_EQ(SlotColumns(slot), image->columns);
        EXPECT_EQ(SlotRows(slot), image->rows);
    }
}

TEST_F(PixelRowsTest, TheImageTakesThePlacementOfItsRecord) {
    const char* line = "PixelArray:: InsertionPoint:1.5,-2 Resolution:.25 Anchor:TR Width:4 Height:2 "
                       "Name:\"a.png\" SpectralBands:1 BitsPerBand:16";
    // Parsed first, because the image takes its position, resolution and anchor from the item, not
    // from the line.
    Cell* item = ParseItem(line);
    PixelRowReader reader = {};
    ASSERT_EQ(ReadPixelImageHeader(&reader, item, line, 100), 1);
    PixelBuffer* image = reader.image;
    EXPECT_EQ(image, GetCurrentImage(item));
    EXPECT_EQ(image->columns, 4);
    EXPECT_EQ(image->rows, 2);
    EXPECT_DOUBLE_EQ(image->x, 1.5);
    EXPECT_DOUBLE_EQ(image->y, -2);
    EXPECT_DOUBLE_EQ(image->resolution, 0.25);
    EXPECT_EQ(image->anchorCode, FindSubCell(item, kSlotCurrentImage)->subType);
    EXPECT_EQ(image->anchorCode, kAnchorRight | kAnchorTop);
    EXPECT_EQ(image->state, kBufferStateNew);
    // The colour levels start at 0 to 255 even in a grey image, which uses only its luminance
    // levels.
    EXPECT_EQ(image->levels[kLevelsBlue].high, 255.0f);
    EXPECT_EQ(image->levels[kLevelsGreen].high, 255.0f);
    EXPECT_EQ(image->levels[kLevelsRed].high, 255.0f);

    // An item that has its image keeps it.
    EXPECT_EQ(ReadPixelImageHeader(&reader, item, line, 100), 0);
    // The reader is left without an image, so rows after such a repeated header cannot overwrite
    // the pixels already there.
    EXPECT_EQ(reader.image, nullptr);
    EXPECT_EQ(GetCurrentImage(item), image);

    EXPECT_EQ(ReadPixelImageHeader(&reader, head, line, 100), 0) << "not a PixelArray";
    // A single colon does not make a record name.
    EXPECT_EQ(ReadPixelImageHeader(&reader, item, "PixelArray: Width:1", 100), 0) << "not a record line";
    EXPECT_EQ(ReadPixelImageHeader(nullptr, item, line, 100), 0);
}

TEST_F(PixelRowsTest, PaletteAndLevelsAreReadIntoTheImageMadeBeforeThem) {
    std::string start = "PixelArray:: Width:1 Height:1 SpectralBands:1 BitsPerBand:8";
    // Two entries instead of 256, one of them in lower case: a short palette sets what it has and
    // leaves the rest at zero.
    PixelBuffer* image = Read({start + " RgbPalette:\"ff0000 00FF00\" GammaExponent:2.5"});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->palette[0], 0xFF0000u);
    EXPECT_EQ(image->palette[1], 0x00FF00u);
    EXPECT_EQ(image->palette[2], 0u) << "the palette ends at the closing quote";
    for (const DisplayLevels& l : image->levels) EXPECT_EQ(l.gamma, 2.5f) << "and the fields after it are read";

    struct RangeCase {
        const char* range;
        // The order differs from the text, which gives red; green; blue. Luminance is the mean of
        // the three: lows of 0, 20 and 40 give 20. When blue is missing it takes the green range,
        // so 1,2;3,4 counts green twice. A single range goes to all four.
        float levels[4][2];   // luminance, blue, green, red: low, high
    } const kRanges[] = {
        {"0,255", {{0, 255}, {0, 255}, {0, 255}, {0, 255}}},
        {"0,10;20,30;40,50", {{20, 30}, {40, 50}, {20, 30}, {0, 10}}},
        {"1,2;3,4", {{(1 + 3 + 3) / 3.0f, (2 + 4 + 4) / 3.0f}, {3, 4}, {3, 4}, {1, 2}}},
    };
    for (const RangeCase& c : kRanges) {
        SCOPED_TRACE(c.range);
        // Three bands of float, so that separate ranges have channels to go to.
        image = Read({"PixelArray:: Width:1 Height:1 SpectralBands:3 BitsPerBand:-32 RangeOfValues:" +
                      std::string(c.range) + " GammaExponent:.5"});
        ASSERT_TRUE(image);
        for (int k = 0; k < 4; k++) {
            // Compared with a tolerance of a few units in the last place, since a mean such as 7/3
            // is rounded.
            EXPECT_FLOAT_EQ(image->levels[k].low, c.levels[k][0]) << k;
            EXPECT_FLOAT_EQ(image->levels[k].high, c.levels[k][1]) << k;
            EXPECT_EQ(image->levels[k].gamma, 0.5f);
        }
    }

    // Before an image there is nothing to set: the fields are passed over.
    Cell* item = ParseItem("PixelArray:: Width:1 Height:1 RgbPalette:\"FF0000\" RangeOfValues:1,2 SpectralBands:1");
    PixelRowReader reader = {};
    // This line is not the one the item was parsed from: its only BitsPerBand stands inside the
    // quoted palette. If the reader looked there, or tried to set a palette or levels without an
    // image, this call would show it.
    EXPECT_EQ(ReadPixelImageHeader(&reader, item,
                                   "PixelArray:: Width:1 Height:1 RgbPalette:\"FF0000 BitsPerBand:8\" "
                                   "RangeOfValues:1,2 GammaExponent:3 SpectralBands:1",
                                   100),
              0);
}

// ---- Rows

// For each type: three pixels as text and the samples they give.
struct RowCase {
    // The channels are those of the buffer; a header gives 3 bands for a buffer of 4.
    int channels, bits;
    const char* pixels[3];
    uint32_t samples[3][3];   // per pixel; a (4, -32) pixel's floats as red, green, blue
};

// Numbers out of range keep their low bits: 300 becomes 44 in a byte, 65536 becomes 0 in 16 bits.
// Colour digits are right aligned, so "1" is 000001, but float digits fill from the left, so "1"
// is 10000000. Digits after the eighth are dropped. A component left empty between commas is zero,
// as green is in "4,,5".
const RowCase kRowCases[] = {
    {1, 8, {"7", "300", "-1"}, {{7}, {300 & 0xFF}, {0xFF}}},
    {1, 16, {"7", "65535", "65536"}, {{7}, {0xFFFF}, {0}}},
    {1, -16, {"-7", "32767", "-32768"}, {{0xFFF9}, {0x7FFF}, {0x8000}}},
    {1, 32, {"-7", "+12", "2147483647"}, {{0xFFFFFFF9}, {12}, {0x7FFFFFFF}}},
    {1, -32, {"3F8", "c", "123456789"}, {{0x3F800000}, {0xC0000000}, {0x12345678}}},
    {4, 8, {"123456", "abcdef", "1"}, {{0x123456}, {0xABCDEF}, {1}}},
    // A blank after a float ends the pixel: "1" alone is red 1.
    {4, -32, {"3F8,0,3F", "1", "4,,5"}, {{0x3F800000, 0, 0x3F000000}, {0x10000000, 0, 0}, {0x40000000, 0, 0x50000000}}},
};

// The samples expected of a row of three when only the first count pixels were given; the others
// must be zero, not left over from anything else.
std::vector<uint32_t> Pixels(const RowCase& c, int count) {
    std::vector<uint32_t> samples;
    for (int i = 0; i < 3; i++) {
        if (c.channels == 4 && c.bits == -32) {   // stored blue, green, red, z
            uint32_t blue = i < count ? c.samples[i][2] : 0, green = i < count ? c.samples[i][1] : 0;
            uint32_t red = i < count ? c.samples[i][0] : 0;
            samples.insert(samples.end(), {blue, green, red, 0});
        } else {
            samples.push_back(i < count ? c.samples[i][0] : 0);
        }
    }
    return samples;
}

std::vector<uint32_t> RowSamples(const PixelBuffer* image, int row) {
    std::vector<uint32_t> all = CarriedSamples(image);
    // Samples per row: 3 for the one-sample types and 12 for (4, -32), whose second row thus
    // begins at sample 12.
    size_t per = all.size() / size_t(image->rows);
    return std::vector<uint32_t>(all.begin() + long(per * row), all.begin() + long(per * (row + 1)));
}

TEST_F(PixelRowsTest, RowsTooShortEndInZerosAndRowsTooLongAreCut) {
    for (const RowCase& c : kRowCases) {
        SCOPED_TRACE(testing::Message() << "(" << c.channels << ", " << c.bits << ")");
        std::string p0 = c.pixels[0], p1 = c.pixels[1], p2 = c.pixels[2];
        // The file counts three bands for colour, though the buffer has four channels.
        std::string header = "PixelArray:: Width:3 Height:4 SpectralBands:" + std::to_string(c.channels == 1 ? 1 : 3) +
                             " BitsPerBand:" + std::to_string(c.bits);
        // In order: a full row, one pixel, five pixels for a width of three, and a bar alone. The
        // long row stands before the empty one, so pixels spilling past its end would show up in
        // the next row.
        PixelBuffer* image = Read({header, "|" + p0 + " " + p1 + " " + p2, "|" + p0,
                                   "|" + p0 + " " + p1 + " " + p2 + " " + p0 + " " + p1, "|"});
        ASSERT_TRUE(image);
        EXPECT_EQ(RowSamples(image, 0), Pixels(c, 3));
        EXPECT_EQ(RowSamples(image, 1), Pixels(c, 1)) << "a short row";
        EXPECT_EQ(RowSamples(image, 2), Pixels(c, 3)) << "a long row";
        EXPECT_EQ(RowSamples(image, 3), Pixels(c, 0)) << "an empty row";
    }
}

TEST_F(PixelRowsTest, RowsBeyondTheHeightAndLinesThatAreNoRowsAreIgnored) {
    std::string header = "PixelArray:: Width:2 Height:3 SpectralBands:1 BitsPerBand:8";
    Cell* item = ParseItem(header);
    PixelRowReader reader = {};
    ASSERT_EQ(ReadPixelImageHeader(&reader, item, header.c_str(), 100), 1);
    // A line without a bar must not use up a row either: the next line still fills row 0.
    EXPECT_EQ(ReadPixelRow(&reader, "1 2"), 0) << "no bar";
    EXPECT_EQ(ReadPixelRow(&reader, "|1 2"), 1);
    EXPECT_EQ(ReadPixelRow(&reader, "|3 4"), 1);
    EXPECT_EQ(ReadPixelRow(&reader, "|5 6"), 1);
    EXPECT_EQ(ReadPixelRow(&reader, "|7 8"), 0) << "a fourth row of three";
    // The count stops at the height, so further rows cannot move it out of range.
    EXPECT_EQ(reader.row, 3);
    EXPECT_EQ(CarriedSamples(reader.image), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ReadPixelRow(&reader, nullptr), 0);
    EXPECT_EQ(ReadPixelRow(nullptr, "|1"), 0);
    PixelRowReader none = {};
    // A reader that has had no header takes no rows.
    EXPECT_EQ(ReadPixelRow(&none, "|1"), 0);
}

// ---- Files

class PixelRowsFileTest : public PixelRowsTest {
protected:
    void SetUp() override {
        PixelRowsTest::SetUp();
        // The test name is part of the file name as well as the process number, so tests started
        // in parallel do not share a file.
        path = (fs::temp_directory_path() /
                ("qv-pixelrows-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                   .string();
    }
    void TearDown() override {
        fs::remove(path);
        PixelRowsTest::TearDown();
    }

    // Writes each item's record as the file writer does: the record built in
    // the line buffer, then the image (or the record alone without one).
    bool WriteItems(const std::vector<Cell*>& items) {
        FilePtr file(NewBufferedFile());
        if (OpenWriteFile(file.get(), path.c_str()) != 1) return false;
        // Once an item fails, the short-circuit keeps the later ones from being written, but the
        // loop still ends normally so that the file is flushed and closed.
        bool whole = true;
        for (Cell* item : items) {
            OutCursor out = OutCursorOf(file->line, sizeof file->line);
            // Builds the record in the file's line buffer and leaves it without a line end,
            // because WritePixelRows still has to append the pixel type fields to it there.
            WriteElementText(head->link, item, out, 2);
            if (PixelBuffer* image = GetCurrentImage(item)) {
                whole = whole && WritePixelRows(file.get(), image);
            } else {
                // Without an image nobody else ends the line, so it is ended here, and the cursor
                // then gives the number of bytes to write.
                EndTextLine(out, file->line);
                whole = whole && WriteFileBytes(file.get(), file->line, out.at - file->line);
            }
        }
        return FlushFile(file.get()) && CloseFile(file.get()) && whole;
    }

    // Reads the file as the data file reader does; answers the items made.
    std::vector<Cell*> ReadItems(Cell* into) {
        std::vector<Cell*> items;
        FilePtr file(NewBufferedFile());
        if (OpenReadFile(file.get(), path.c_str()) != 1) return items;
        // Lives outside the loop: it carries the image and the row reached from one line to the
        // next.
        PixelRowReader reader = {};
        while (ReadFileLine(file.get())) {
            const char* line = file->line;
            // Row lines are told by their bar alone and never reach the record parser.
            if (line[0] == '|') {
                ReadPixelRow(&reader, line);
                continue;
            }
            // As in ParseItem, an unchanged last member means that the line made no record. Such a
            // line does not end the image being read.
            Cell* before = PrevMember(into);
            ParseNativeRecord(into, into, line, 0, 0, 0, 0);
            Cell* item = PrevMember(into);
            if (item == before) continue;   // no record: the rows go on
            items.push_back(item);
            // A PixelArray points the reader at its own image, or at none if it has no pixel data.
            // Any other record clears the reader, so stray rows after it cannot go into an earlier
            // image. The file's size is the bound on the number of pixels.
            if (ItemKind(item) == kItemPixelArray) ReadPixelImageHeader(&reader, item, line, file->size);
            else reader = PixelRowReader{};
        }
        CloseFile(file.get());
        return items;
    }

    Cell* NewImageItem(const char* record, int columns, int rows, int channels, int bits, uint32_t sample) {
        Cell* item = ParseItem(record);
        PixelBuffer* image = NewPixelBuffer(columns, rows, channels, bits);
        // One word per channel is enough for every type; a (4, 8) image simply uses a quarter of
        // them.
        SetSamples(image, std::vector<uint32_t>(size_t(columns) * rows * channels, sample));
        Cell* slot = FindSubCell(item, kSlotCurrentImage);
        // The slot now holds the pointer, which is where GetCurrentImage finds it; from here on
        // the image goes with the item.
        slot->b = WordOfPtr(image);
        // The records passed in name no Width or Height, so the size written to the file comes
        // from here. Without it the reader would have no width when it reaches BitsPerBand and
        // would make no image.
        SetSlotSize(slot, columns, rows);
        return item;
    }

    std::string path;
};

TEST_F(PixelRowsFileTest, ImagesTravelThroughAFileWithTheRecordsAroundThem) {
    Cell* first = NewImageItem("PixelArray:: InsertionPoint:1,2 Anchor:C Name:\"a.png\"", 3, 2, 4, -32, Bits(0.25f));
    // Takes the branch for records alone: no pixel fields are written, so reading it back must
    // give an item without an image, even though it has a size.
    Cell* named = ParseItem("PixelArray:: Width:4 Height:4 Name:\"b.png\"");   // its image is in its file
    // A record of another kind between two images shows that the reader lets go of the first and
    // starts afresh with the second.
    ParseNativeRecord(head, head, "Line:: Width:.01\" Vertices:0,0;1,1", 0, 0, 0, 0);
    Cell* line = PrevMember(head);
    // 513 is 0x0201, so swapped or lost bytes would change it.
    Cell* last = NewImageItem("PixelArray:: Name:\"c.png\"", 2, 3, 1, 16, 513);
    ASSERT_TRUE(WriteItems({first, named, line, last}));

    Cell* copy = CreateDataFile(nullptr, nullptr, (kEditorPixel << 16) | 0x4336);
    std::vector<Cell*> items = ReadItems(copy);
    ASSERT_EQ(items.size(), 4u);
    // Only the first and the last item have pixels.
    for (int i : {0, 3}) {
        PixelBuffer* written = GetCurrentImage(i ? last : first);
        PixelBuffer* read = GetCurrentImage(items[size_t(i)]);
        ASSERT_TRUE(read) << i;
        EXPECT_EQ(read->channels, written->channels);
        EXPECT_EQ(read->rows, written->rows);
        EXPECT_EQ(CarriedSamples(read), CarriedSamples(written)) << i;
    }
    EXPECT_EQ(GetCurrentImage(items[1]), nullptr);
    // The anchor went out as text and came back: "C" means centred both ways.
    EXPECT_EQ(GetCurrentImage(items[0])->anchorCode, kAnchorCentreX | kAnchorCentreY);
    EXPECT_DOUBLE_EQ(GetCurrentImage(items[0])->y, 2);
    // This second data file is not the fixture's, so TearDown does not release it.
    ReleaseCellTree(copy->link);
}

// The widest rows of the types whose rows can outgrow a file line: at the
// widest, every pixel at its longest, the line is exactly as long as a file
// line may be and reads back whole; one pixel more and nothing can be
// written.
TEST_F(PixelRowsFileTest, TheWidestRowsFillAFileLineAndWiderOnesAreRefused) {
    // With a separator each, the longest pixels take 12, 9 and 27 characters: "-2147483648", eight
    // hex digits, and three times eight with two commas. The bar makes up for the blank missing
    // after the last pixel, so a row before its line end is 21845 * 12 = 262140, 29127 * 9 =
    // 262143 or 9709 * 27 = 262143 characters. One pixel more makes at least 262152.
    struct WidthCase {
        int channels, bits, widest;
        // Raw bits whose text has the greatest length: the lowest 32-bit integer, or a word
        // without trailing zeros that could be dropped.
        uint32_t longest;
    } const kWidths[] = {
        {1, 32, 21845, 0x80000000},
        {1, -32, 29127, 0x12345678},
        {4, -32, 9709, 0x12345678},
    };
    for (const WidthCase& c : kWidths) {
        SCOPED_TRACE(testing::Message() << "(" << c.channels << ", " << c.bits << ")");
        for (int width : {c.widest, c.widest + 1}) {
            // Both items stay in the fixture's ring, but only the one passed on is written.
            Cell* item = NewImageItem("PixelArray:: Name:\"w.png\"", width, 2, c.channels, c.bits, c.longest);
            bool written = WriteItems({item});
            // The refusal has to come back through WriteItems; a row cut to fit the line would
            // otherwise go unnoticed here.
            EXPECT_EQ(written, width == c.widest);
            if (!written) continue;
            // A new data file for each type, so that the count of items is that of this file
            // alone.
            Cell* copy = CreateDataFile(nullptr, nullptr, (kEditorPixel << 16) | 0x4336);
            std::vector<Cell*> items = ReadItems(copy);
            ASSERT_EQ(items.size(), 1u);
            ASSERT_TRUE(GetCurrentImage(items[0]));
            // Every pixel is compared, so a row that lost its last digits at the line limit fails
            // here.
            EXPECT_EQ(CarriedSamples(GetCurrentImage(items[0])), CarriedSamples(GetCurrentImage(item)));
            ReleaseCellTree(copy->link);
        }
    }
}

}  // namespace pixelrows_test
