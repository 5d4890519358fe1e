// JPEG through libjpeg: files that cjpeg wrote decode to the pixels djpeg
// gives, the coefficients of progressive files kept in the image, the JFIF
// density and its units, the Exif fields with their hostile offsets and
// loops, the orientation turns, the instrument text, damaged files refused with the library's message, and the writer's Exif segment
// and files read back.
#include "filters/jpegfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "filters/imagefiles.h"
#include "filters/jpegcoefficients.h"
#include "platform/posix/messagebox_fake.h"
#include "tests/filters/imagetests.h"
#include "tests/testfiles.h"
#include "tests/testpaths.h"

using namespace imagetests;

namespace {

// A test picture as a binary PPM: smooth colours with a few edges.
std::string TestPpm(int width, int height) {
    std::string s = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int r = 0; r < height; r++)
        for (int c = 0; c < width; c++) {
            s += char(c * 255 / std::max(1, width - 1));
            s += char(r * 255 / std::max(1, height - 1));
            s += char((r / 8 + c / 8) % 2 ? 200 : 40);
        }
    return s;
}

// cjpeg's file of the picture with the options; empty when cjpeg fails.
std::string Cjpeg(const std::string& options, int width, int height) {
    std::string ppm = WriteTemp("in.ppm", TestPpm(width, height));
    bool ok = false;
    std::string jpeg = RunTool("cjpeg " + options + " '" + ppm + "'", &ok);
    std::filesystem::remove(ppm);
    return ok ? jpeg : std::string();
}

Image DecodeBytes(const std::string& bytes, JpegFacts* facts) {
    std::string path = WriteTemp("decode.jpg", bytes);
    OpenFile file = OpenForReader(path);
    Image image(DecodeJpeg(nullptr, file.get(), facts));
    std::filesystem::remove(path);
    return image;
}

std::string WrittenJpeg(PixelBuffer* image, uint32_t* answer) {
    return WrittenBytes(WriteJpeg, image, kFileTypeJpeg, answer);
}

}  // namespace

// The file cut after its first `scans` scans and closed with an end of
// image, as a progressive file whose later scans never came would be.
std::string FirstScans(const std::string& jpeg, int scans) {
    size_t at = 0;
    for (int seen = 0; seen <= scans; seen++) {
        at = jpeg.find("\xFF\xDA", at + 1);
        if (at == std::string::npos) return std::string();
    }
    return jpeg.substr(0, at) + "\xFF\xD9";
}

// Baseline, progressive, arithmetic and greyscale files decode to exactly
// what djpeg makes of them (the same library does the work), grey files into
// equal R, G and B. Files of several scans keep their coefficients in the
// image's own rows until they are output: the larger frames put most of
// them there, in every chroma layout, across the image's blocks of rows,
// and with the block smoothing that reads neighbouring bands of a
// progressive file that lacks its last scans.
TEST(JpegFile, DecodesAsDjpegDoes) {
    std::string scanScript = WriteTemp("scans.txt", "0;\n1;\n2;\n");
    struct Case {
        const char* name;
        std::string options;
        int width, height;
        int onlyScans;   // the file cut after this many scans; 0: whole
    } cases[] = {
        {"baseline", "", 37, 21, 0},
        {"progressive", "-progressive", 37, 21, 0},
        {"arithmetic", "-arithmetic", 37, 21, 0},
        {"greyscale", "-grayscale", 37, 21, 0},
        {"restart markers", "-restart 1", 37, 21, 0},
        {"progressive 4:2:0", "-progressive", 301, 203, 0},
        {"progressive 4:2:2", "-progressive -sample 2x1", 301, 203, 0},
        {"progressive 4:4:0", "-progressive -sample 1x2", 203, 301, 0},
        {"progressive 4:4:4", "-progressive -sample 1x1", 301, 203, 0},
        {"progressive greyscale", "-progressive -grayscale", 301, 203, 0},
        {"progressive arithmetic", "-progressive -arithmetic", 301, 203, 0},
        {"one scan per component", "-scans '" + scanScript + "'", 301, 203, 0},
        {"progressive over 8 MB", "-progressive", 1531, 1500, 0},
        {"progressive, first two scans", "-progressive", 301, 203, 2},
        {"progressive, half its scans", "-progressive -sample 1x1", 301, 203, 5},
    };
    for (const Case& c : cases) {
        std::string jpeg = Cjpeg(c.options, c.width, c.height);
        ASSERT_FALSE(jpeg.empty()) << "cjpeg missing (libjpeg-turbo-progs)? " << c.name;
        if (c.onlyScans) jpeg = FirstScans(jpeg, c.onlyScans);
        ASSERT_FALSE(jpeg.empty()) << c.name;
        JpegFacts facts;
        Image image = DecodeBytes(jpeg, &facts);
        ASSERT_TRUE(image) << c.name;
        std::string path = WriteTemp("ref.jpg", jpeg);
        bool ok = false;
        NetpbmImage ref = ParseNetpbm(RunTool("djpeg '" + path + "'", &ok));
        ASSERT_TRUE(ok) << c.name;
        EXPECT_EQ(LargestDifference(image.get(), ref), 0) << c.name;
        std::filesystem::remove(path);
    }
    std::filesystem::remove(scanScript);
}

// The decoder takes its image without clearing it, so it must write every
// byte of every row itself, fourth bytes included, whatever the memory held:
// decoded twice into memory that last held an image of the same size filled
// with different bytes, a file gives the same bytes both times. The images
// are large enough that their blocks are kept when freed and handed to the
// next image of their size.
TEST(JpegFile, DecodeWritesEveryByteWhateverTheMemoryHeld) {
    struct Case {
        const char* name;
        std::string options;
        int width, height;
    } cases[] = {
        {"baseline", "", 1100, 700},
        {"greyscale", "-grayscale", 1100, 700},
        {"progressive over 8 MB", "-progressive", 1531, 1500},
    };
    for (const Case& c : cases) {
        std::string jpeg = Cjpeg(c.options, c.width, c.height);
        ASSERT_FALSE(jpeg.empty()) << "cjpeg missing (libjpeg-turbo-progs)? " << c.name;
        std::string decoded[2];
        for (int k = 0; k < 2; k++) {
            {
                Image stale(NewPixelBuffer(c.width, c.height, 4, 8));
                ASSERT_TRUE(stale) << c.name;
                for (int r = 0; r < c.height; r++) std::memset(stale->rowTable[r], k ? 0x5A : 0xA5, size_t(stale->rowBytes));
            }
            JpegFacts facts;
            Image image = DecodeBytes(jpeg, &facts);
            ASSERT_TRUE(image) << c.name;
            for (int r = 0; r < image->rows; r++)
                decoded[k].append(reinterpret_cast<const char*>(image->rowTable[r]), size_t(image->rowBytes));
        }
        size_t differs = 0;
        while (differs < decoded[0].size() && decoded[0][differs] == decoded[1][differs]) differs++;
        EXPECT_EQ(differs, decoded[0].size()) << c.name << ": the first differing byte";
    }
}

// The point of keeping coefficients in the image: a progressive 4:2:0 frame
// puts all of them there but for its last bands, so the decode needs little
// more memory than the image.
TEST(JpegFile, ProgressiveCoefficientsLieInTheImage) {
    const int width = 640, height = 480;
    std::string jpeg = Cjpeg("-progressive", width, height);
    ASSERT_FALSE(jpeg.empty()) << "cjpeg missing (libjpeg-turbo-progs)?";
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRX;
    Image image(NewPixelBuffer(width, height, 4, 8));
    ASSERT_TRUE(image);
    KeepJpegCoefficientsInImage(&info, image.get());
    jpeg_start_decompress(&info);
    // A band is a row of 40 MCUs of six blocks of 64 two-byte coefficients.
    const size_t band = 40 * 6 * 128;
    size_t outside = JpegCoefficientBytesOutsideImage(&info);
    EXPECT_GT(outside, 0u);
    EXPECT_LE(outside, 3 * band);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, image->rowTable + info.output_scanline, info.output_height - info.output_scanline);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);

    std::string path = WriteTemp("ref.jpg", jpeg);
    bool ok = false;
    NetpbmImage ref = ParseNetpbm(RunTool("djpeg '" + path + "'", &ok));
    ASSERT_TRUE(ok);
    EXPECT_EQ(LargestDifference(image.get(), ref), 0);
    std::filesystem::remove(path);
}

TEST(JpegFile, JfifDensity) {
    struct Case {
        const char* name;
        int unit, x, y;
        double density;   // 0: the default applies
    } cases[] = {
        {"72 per inch", 1, 72, 72, 72},
        {"30 per centimetre", 2, 30, 30, 76},
        {"10 per inch is too coarse", 1, 10, 10, 0},
        {"unit 0 is an aspect ratio", 0, 300, 300, 0},
        {"mean of x and y", 1, 100, 200, 150},
    };
    std::string jpeg = Cjpeg("", 8, 8);
    ASSERT_EQ(jpeg.substr(6, 5), std::string("JFIF\0", 5));
    for (const Case& c : cases) {
        std::string bytes = jpeg;
        bytes[13] = char(c.unit);
        bytes[14] = char(c.x >> 8), bytes[15] = char(c.x);
        bytes[16] = char(c.y >> 8), bytes[17] = char(c.y);
        JpegFacts facts;
        Image image = DecodeBytes(bytes, &facts);
        ASSERT_TRUE(image) << c.name;
        EXPECT_DOUBLE_EQ(facts.density, c.density) << c.name;
    }
}

// The written file starts with our Exif segment and no JFIF; its fields read
// back; an orientation patched into it turns the image.
TEST(JpegFile, ExifWrittenAndReadBack) {
    Image image(NewPixelBuffer(64, 48, 4, 8));
    for (int r = 0; r < 8; r++)   // a blue top-left corner block
        for (int c = 0; c < 8; c++) image->rowTable[r][c * 4] = 255;
    image->resolution = 1.0 / 300;
    std::snprintf(image->telescope, sizeof image->telescope, "Acme Optics");
    std::snprintf(image->instrument, sizeof image->instrument, "Acme Z9");
    std::snprintf(image->observationDate, sizeof image->observationDate, "2024:05:17");
    std::snprintf(image->observationTime, sizeof image->observationTime, "13:45:00");
    image->exposure = 0.125f;
    image->focalLength = 50;
    image->aperture = 25;
    uint32_t answer = 0;
    std::string bytes = WrittenJpeg(image.get(), &answer);
    ASSERT_EQ(answer, kFileTypeJpeg);
    EXPECT_EQ(bytes.substr(0, 4), "\xFF\xD8\xFF\xE1");
    EXPECT_EQ(bytes.substr(6, 6), std::string("Exif\0\0", 6));
    EXPECT_EQ(bytes.find("JFIF"), std::string::npos);
    JpegFacts facts;
    Image back = DecodeBytes(bytes, &facts);
    ASSERT_TRUE(back);
    EXPECT_EQ(facts.make, "Acme Optics");
    EXPECT_EQ(facts.model, "Acme Z9");
    EXPECT_EQ(facts.dateTime, "2024:05:17 13:45:00");
    EXPECT_DOUBLE_EQ(facts.density, 300);
    EXPECT_DOUBLE_EQ(facts.exposureTime, 0.125);
    EXPECT_DOUBLE_EQ(facts.fNumber, 2);
    EXPECT_EQ(std::string(back->instrument), "Acme Z9");   // "Acme " once
    EXPECT_EQ(std::string(back->observationDate), "2024:05:17");
    EXPECT_EQ(std::string(back->observationTime), "13:45:00");
    EXPECT_FLOAT_EQ(back->aperture, 25);

    // Orientation 6: the 64 x 48 frame becomes 48 x 64, turned clockwise, so
    // the top-left pixel goes to the top-right corner.
    std::string turned = bytes;
    ASSERT_EQ(uint8_t(turned[12 + 10 + 24]), 0x01);   // entry 3: tag 274
    ASSERT_EQ(uint8_t(turned[12 + 10 + 24 + 1]), 0x12);
    turned[12 + 10 + 24 + 9] = 6;
    Image rotated = DecodeBytes(turned, &facts);
    ASSERT_TRUE(rotated);
    EXPECT_EQ(rotated->columns, 48);
    EXPECT_EQ(rotated->rows, 64);
    EXPECT_GT(Blue(rotated.get(), 0, 47), 150);
    EXPECT_LT(Blue(rotated.get(), 63, 0), 60);
}

TEST(JpegFile, ExifSegmentLayout) {
    Image image(NewPixelBuffer(1, 1, 4, 8));
    image->resolution = 1.0 / 72;
    LocalTime now = {2025, 3, 0, 4, 5, 6, 7, 0};
    std::vector<uint8_t> exif = BuildExifSegment(image.get(), now);
    const uint8_t* tiff = exif.data() + 6;
    EXPECT_EQ(GetU16BE(tiff + 8), 13);
    // Every entry in order; texts of 4 bytes or less sit in the value field.
    const uint16_t tags[13] = {271, 272, 274, 282, 283, 296, 305, 306, 531, 33434, 33437, 37378, 37386};
    for (int i = 0; i < 13; i++) EXPECT_EQ(GetU16BE(tiff + 10 + i * 12), tags[i]) << i;
    EXPECT_EQ(GetU32BE(tiff + 10 + 4), 1u);   // empty Make: its zero alone
    JpegFacts facts;
    ReadExifFields(tiff, exif.size() - 6, &facts);
    EXPECT_EQ(facts.dateTime, "2025:03:04 05:06:07");   // no date in the image: now
    EXPECT_DOUBLE_EQ(facts.fNumber, 8);                  // no focal length: 8/1
    EXPECT_DOUBLE_EQ(facts.density, 72);
    EXPECT_EQ(facts.orientation, 1);
    EXPECT_EQ(exif.size() % 2, 0u);
}

// Hostile Exif blocks: the walk stays inside the block, and directories that
// point back at themselves or at the first one end it.
TEST(JpegFile, ExifWalkIsBounded) {
    auto block = [](std::vector<uint8_t> entries, uint16_t count) {
        std::vector<uint8_t> b = {'M', 'M', 0, 42, 0, 0, 0, 8, uint8_t(count >> 8), uint8_t(count)};
        b.insert(b.end(), entries.begin(), entries.end());
        return b;
    };
    auto entry = [](uint16_t tag, uint16_t type, uint32_t n, uint32_t v) {
        return std::vector<uint8_t>{uint8_t(tag >> 8), uint8_t(tag), uint8_t(type >> 8), uint8_t(type),
                                    uint8_t(n >> 24),  uint8_t(n >> 16), uint8_t(n >> 8),  uint8_t(n),
                                    uint8_t(v >> 24),  uint8_t(v >> 16), uint8_t(v >> 8),  uint8_t(v)};
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int orientation;
    } cases[] = {
        {"Exif IFD points at the first IFD", block(entry(34665, 4, 1, 8), 1), 0},
        {"count beyond the block", block(entry(274, 3, 1, 0x00060000), 60000), 6},
        {"text offset beyond the block", block(entry(271, 2, 100, 0xFFFFFF00), 1), 0},
        {"rational offset beyond the block", block(entry(282, 5, 1, 0xFFFFFFFC), 1), 0},
        {"IFD offset beyond the block", {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 0},
    };
    // An Exif IFD that points at itself: the first IFD jumps to 22, which
    // jumps to 22 again.
    std::vector<uint8_t> self = block(entry(34665, 4, 1, 22), 1);
    std::vector<uint8_t> second = {0, 2};
    auto a = entry(34665, 4, 1, 22), b = entry(274, 3, 1, 0x00030000);
    self.insert(self.end(), second.begin(), second.end());
    self.insert(self.end(), a.begin(), a.end());
    self.insert(self.end(), b.begin(), b.end());
    for (const Case& c : cases) {
        JpegFacts facts;
        ReadExifFields(c.bytes.data(), c.bytes.size(), &facts);
        EXPECT_EQ(facts.orientation, c.orientation) << c.name;
        EXPECT_TRUE(facts.make.empty()) << c.name;
    }
    JpegFacts facts;
    ReadExifFields(self.data(), self.size(), &facts);
    EXPECT_EQ(facts.orientation, 0) << "the walk ends at the self-pointer and does not come back";
}

TEST(JpegFile, InstrumentText) {
    struct Case {
        const char* make;
        const char* model;
        const char* instrument;
    } cases[] = {
        {"Acme Corp", "Acme Z9 Mark II", "Acme Z9 Mark II"},
        {"ACME corp", "acme Z9", "ACME Z9"},
        {"Acme", "Z9", "Acme Z9"},
        {"Longcompanyname Inc", "LX-1", "LX-1"},
        {"Acme", "", "Acme"},
        {"", "Z9", "Z9"},
    };
    for (const Case& c : cases) {
        JpegFacts facts;
        facts.make = c.make;
        facts.model = c.model;
        Image image(NewPixelBuffer(1, 1, 4, 8));
        SetJpegCameraFields(image.get(), facts);
        EXPECT_EQ(std::string(image->instrument), c.instrument) << c.make << " / " << c.model;
    }
}

// A file the library cannot decode whole is refused with its message; a file
// we do not read is refused without one; either way the read position is
// back at the start.
TEST(JpegFile, DamagedAndUnreadFilesAreRefused) {
    std::string jpeg = Cjpeg("", 64, 64);
    std::string lossless = jpeg;
    size_t sof = lossless.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    lossless[sof + 1] = char(0xC3);
    std::string noFrame = jpeg.substr(0, 20) + "\xFF\xD9";
    std::string badTable = jpeg;
    size_t dht = badTable.find("\xFF\xC4");
    badTable[dht + 4] = char(0x7F);   // a Huffman table of class 7
    struct Case {
        const char* name;
        std::string bytes;
        bool message;
    } cases[] = {
        {"truncated in the scan", jpeg.substr(0, jpeg.size() * 2 / 3), true},
        {"bad Huffman table", badTable, true},
        {"lossless frame", lossless, false},
        {"end before any frame", noFrame, false},
        {"not a JPEG", "\xFF\xD8\x00 plain bytes", false},
        // Found by the fuzzer: a 16145 x 21507 progressive frame in 200 bytes
        // took gigabytes before the decoder found the data missing.
        {"frame far beyond its file", ReadAll(TestData("/../damaged/jpeg-frame-beyond-file.jpg")), false},
    };
    for (const Case& c : cases) {
        ResetMessageBoxFake();
        std::string path = WriteTemp("damaged.jpg", c.bytes);
        OpenFile file = OpenForReader(path);
        JpegFacts facts;
        EXPECT_EQ(DecodeJpeg(nullptr, file.get(), &facts), nullptr) << c.name;
        EXPECT_EQ(ReadFileByte(file.get()), 0xFF) << c.name;
        EXPECT_EQ(!TheMessageBoxFake().shown.empty(), c.message) << c.name;
        if (!TheMessageBoxFake().shown.empty()) {
            EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "JPEG Message") << c.name;
        }
        std::filesystem::remove(path);
    }
}

// Every type the writer takes, read back by djpeg (the field's own decoder)
// and by us, close to the display mapping's colours (JPEG is lossy).
TEST(JpegFile, WriterTableReadsBack) {
    struct Case {
        const char* name;
        int columns, rows, channels, bits;
    } cases[] = {
        {"colour odd width", 33, 17, 4, 8}, {"palette", 16, 8, 1, 8},       {"unsigned 16", 16, 16, 1, 16},
        {"float grey", 15, 9, 1, -32},      {"float colour", 16, 8, 4, -32}, {"one pixel", 1, 1, 4, 8},
        {"widest", 32767, 1, 1, 16},
    };
    for (const Case& c : cases) {
        Image image(NewPixelBuffer(c.columns, c.rows, c.channels, c.bits));
        ASSERT_TRUE(image) << c.name;
        for (int i = 0; i < 256; i++) image->palette[i] = uint32_t(i * 0x010101);
        for (DisplayLevels& l : image->levels) l = {0, 0, 1000};
        int bytes = PixelBytes(c.channels, c.bits);
        for (int r = 0; r < c.rows; r++)
            for (int col = 0; col < c.columns; col++) {
                uint8_t* p = image->rowTable[r] + col * bytes;
                int level = (col / 4 % 2) * 150 + 50;   // blocks of grey, gentle on the coder
                if (c.bits == 8) std::memset(p, level, size_t(bytes));
                if (c.bits == 16) {
                    uint16_t v = uint16_t(level * 4);
                    std::memcpy(p, &v, 2);
                }
                if (c.bits == -32)
                    for (int k = 0; k < c.channels; k++) {
                        float v = float(level * 4);
                        std::memcpy(p + k * 4, &v, 4);
                    }
            }
        uint32_t answer = 0;
        std::string written = WrittenJpeg(image.get(), &answer);
        ASSERT_EQ(answer, kFileTypeJpeg) << c.name;
        std::string path = WriteTemp("table.jpg", written);
        bool ok = false;
        NetpbmImage ref = ParseNetpbm(RunTool("djpeg '" + path + "'", &ok));
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(ref.width, c.columns) << c.name;
        JpegFacts facts;
        Image back = DecodeBytes(written, &facts);
        ASSERT_TRUE(back) << c.name;
        EXPECT_EQ(LargestDifference(back.get(), ref), 0) << c.name;
        auto mapping = std::make_unique<DisplayMapping>();
        PrepareDisplayMapping(mapping.get(), image.get());
        std::vector<uint8_t> rgb(size_t(c.columns) * 3), scratch(rgb.size());
        int worst = 0;
        for (int r = 0; r < c.rows; r++) {
            MapImageRowToRgb(mapping.get(), image.get(), r, rgb.data(), scratch.data());
            for (int col = 0; col < c.columns; col++)
                worst = std::max(worst, std::abs(Red(back.get(), r, col) - rgb[col * 3]));
        }
        EXPECT_LE(worst, 12) << c.name;
        std::filesystem::remove(path);
    }
}

TEST(JpegFile, WriterRefusals) {
    Image image(NewPixelBuffer(2, 2, 4, 8));
    uint32_t answer = 1;
    WrittenBytes(WriteJpeg, image.get(), kFileTypePng, &answer);
    EXPECT_EQ(answer, 0u) << "another code";
    WrittenBytes(WriteJpeg, nullptr, kFileTypeJpeg, &answer);
    EXPECT_EQ(answer, 0u) << "no image";
    EXPECT_EQ(WriteJpeg(nullptr, image.get(), nullptr, nullptr, kFileTypeJpeg), 0u) << "no file";
    OpenFile out(NewBufferedFile());
    ASSERT_TRUE(testfiles::OpenFullDevice(out.get()));
    Image big(NewPixelBuffer(3000, 3000, 4, 8));
    for (int r = 0; r < 3000; r++)
        for (int i = 0; i < 12000; i++) big->rowTable[r][i] = uint8_t(r * 7 + i * 13);
    EXPECT_EQ(WriteJpeg(nullptr, big.get(), out.get(), nullptr, kFileTypeJpeg), 0u) << "disk full";
}
