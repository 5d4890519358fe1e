// TIFF reading: libtiff's test images of the kinds we read give the samples
// ImageMagick decodes, the others are refused with their reason; strips,
// byte orders, white-at-0 grey, sample limits, densities, and hostile
// directories (strips outside the file, RowsPerStrip 0, huge counts).
#include "filters/tifffile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/filters/imagetests.h"

using namespace imagetests;

namespace {

Image DecodeString(const std::string& bytes, double* density, TiffRefusal* refusal) {
    return Image(DecodeTiffBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), density, refusal));
}

// A small TIFF writer for the cases: entries (tag, type, count, value) in
// the byte order, the image data appended after the directory.
struct TiffBuilder {
    bool big;
    std::vector<std::array<uint32_t, 4>> entries;
    std::string data;   // placed after the directory
    void Put16(std::string& s, uint32_t v) const {
        if (big) s += char(v >> 8), s += char(v);
        else s += char(v), s += char(v >> 8);
    }
    void Put32(std::string& s, uint32_t v) const {
        if (big) Put16(s, v >> 16), Put16(s, v & 0xFFFF);
        else Put16(s, v & 0xFFFF), Put16(s, v >> 16);
    }
    // Offset of the data area in the file.
    uint32_t DataStart() const { return uint32_t(8 + 2 + entries.size() * 12 + 4); }
    std::string Build() const {
        std::string s = big ? std::string("MM\0\x2A", 4) : std::string("II\x2A\0", 4);
        Put32(s, 8);
        Put16(s, uint32_t(entries.size()));
        for (auto& e : entries) {
            Put16(s, e[0]);
            Put16(s, e[1]);
            Put32(s, e[2]);
            if (e[1] == 3 && e[2] == 1) Put16(s, e[3]), Put16(s, 0);   // a SHORT sits in the first bytes
            else Put32(s, e[3]);
        }
        Put32(s, 0);
        return s + data;
    }
};

// A grey image of the given rows in strips; the samples are the row number
// times 10 plus the column.
TiffBuilder GreyStrips(bool big, int bits, int width, int height, int rowsPerStrip, int photometric = 1) {
    TiffBuilder t{big, {}, {}};
    int strips = (height + rowsPerStrip - 1) / rowsPerStrip;
    t.entries = {{256, 3, 1, uint32_t(width)}, {257, 3, 1, uint32_t(height)},  {258, 3, 1, uint32_t(bits)},
                 {259, 3, 1, 1},               {262, 3, 1, uint32_t(photometric)}, {273, 4, uint32_t(strips), 0},
                 {278, 3, 1, uint32_t(rowsPerStrip)}};
    uint32_t offsets = t.DataStart();
    uint32_t pixels = offsets + uint32_t(strips) * 4;
    t.entries[5][3] = strips == 1 ? pixels : offsets;
    if (strips > 1)
        for (int k = 0; k < strips; k++) t.Put32(t.data, pixels + uint32_t(k * rowsPerStrip * width * bits / 8));
    else t.data.clear();
    if (strips == 1) t.entries[5][3] = t.DataStart();
    for (int r = 0; r < height; r++)
        for (int c = 0; c < width; c++) {
            if (bits == 8) t.data += char(r * 10 + c);
            else t.Put16(t.data, uint32_t(r * 1000 + c));
        }
    return t;
}

float FloatAt(const PixelBuffer* b, int r, int c, int k = 0) {
    float v;
    std::memcpy(&v, b->rowTable[r] + (b->channels == 4 ? c * 16 + k * 4 : c * 4), 4);
    return v;
}

}  // namespace

TEST(TiffFile, LibtiffImagesReadOrRefused) {
    std::string folder = SuiteFolder("tiffimages");
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder << ": run scripts/setup";
    struct Case {
        const char* file;
        TiffRefusal refusal;
    } cases[] = {
        {"minisblack-1c-8b.tiff", kTiffRead},       {"minisblack-1c-16b.tiff", kTiffRead},
        {"palette-1c-8b.tiff", kTiffRead},          {"rgb-3c-8b.tiff", kTiffRead},
        {"rgb-3c-16b.tiff", kTiffRead},             {"test_two_ifds.tif", kTiffRead},
        {"custom_dir_EXIF_GPS.tiff", kTiffRead},    {"minisblack-2c-8b-alpha.tiff", kTiffCompressed},
        {"miniswhite-1c-1b.tiff", kTiffUnsupported}, {"palette-1c-1b.tiff", kTiffUnsupported},
        {"palette-1c-4b.tiff", kTiffUnsupported},   {"lzw-single-strip.tiff", kTiffCompressed},
        {"quad-lzw-compat.tiff", kTiffCompressed},  {"quad-tile.jpg.tiff", kTiffCompressed},
        {"logluv-3c-16b.tiff", kTiffCompressed},    {"testfax4.tiff", kTiffCompressed},
        {"deflate-last-strip-extra-data.tiff", kTiffCompressed},
        {"ojpeg_zackthecat_subsamp22_single_strip.tiff", kTiffCompressed},
        {"tiff_with_subifd_chain.tif", kTiffCompressed},
        {"test_float64_predictor2_le_lzw.tif", kTiffCompressed},
    };
    for (const Case& c : cases) {
        std::string path = folder + "/" + c.file;
        OpenFile file = OpenForReader(path);
        ASSERT_TRUE(file) << path;
        double density = 0;
        TiffRefusal refusal = kTiffNotTiff;
        Image image(DecodeTiff(file.get(), &density, &refusal));
        EXPECT_EQ(refusal, c.refusal) << c.file;
        EXPECT_EQ(ReadFileByte(file.get()), uint8_t(ReadAll(path)[0])) << c.file;
        if (!image) continue;
        bool ok = false;
        NetpbmImage ref = ParseNetpbm(RunTool("convert '" + path + "' pam:- 2>/dev/null", &ok));
        ASSERT_TRUE(ok) << "ImageMagick's convert failed on " << c.file;
        ASSERT_EQ(image->columns, ref.width) << c.file;
        ASSERT_EQ(image->rows, ref.height) << c.file;
        int mismatches = 0;
        for (int r = 0; r < ref.height; r++)
            for (int col = 0; col < ref.width; col++)
                for (int k = 0; k < (image->channels == 4 ? 3 : 1); k++) {
                    int want = ref.at(r, col, ref.depth >= 3 ? k : 0);
                    int got;
                    if (image->bits == -32) got = int(FloatAt(image.get(), r, col, 2 - k));
                    else if (image->channels == 4) got = image->rowTable[r][col * 4 + 2 - k];
                    else got = int(image->palette[image->rowTable[r][col]] >> (16 - 8 * k) & 255);
                    if (image->bits == 8 && ref.maxval == 65535) want >>= 8;
                    // A palette keeps the high byte of each 16-bit colour;
                    // ImageMagick rounds: one apart at most.
                    if (std::abs(got - want) > (image->bits == 8 && image->channels == 1 ? 1 : 0)) mismatches++;
                }
        EXPECT_EQ(mismatches, 0) << c.file;
    }
}

TEST(TiffFile, StripsByteOrdersAndWhiteAtZero) {
    double density = 0;
    TiffRefusal refusal;
    // 10 rows in strips of 4: strips of 4, 4 and 2 rows.
    for (bool big : {false, true}) {
        Image image = DecodeString(GreyStrips(big, 8, 3, 10, 4).Build(), &density, &refusal);
        ASSERT_TRUE(image) << big;
        for (int r = 0; r < 10; r++) EXPECT_EQ(image->rowTable[r][2], r * 10 + 2) << r;
    }
    // 16 bits: both byte orders give the same floats; without sample limits
    // the display levels are the image's own smallest and largest sample.
    Image little = DecodeString(GreyStrips(false, 16, 4, 3, 2).Build(), &density, &refusal);
    Image big = DecodeString(GreyStrips(true, 16, 4, 3, 2).Build(), &density, &refusal);
    ASSERT_TRUE(little && big);
    EXPECT_EQ(little->bits, -32);
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++) {
            EXPECT_EQ(FloatAt(little.get(), r, c), float(r * 1000 + c));
            EXPECT_EQ(FloatAt(big.get(), r, c), float(r * 1000 + c));
        }
    EXPECT_EQ(little->levels[kLevelsLuminance].low, 0);
    EXPECT_EQ(little->levels[kLevelsLuminance].high, 2003);
    // Sample limits in the file win.
    TiffBuilder limited = GreyStrips(false, 16, 4, 3, 3);
    limited.entries.push_back({280, 3, 1, 5});
    limited.entries.push_back({281, 3, 1, 60000});
    Image withLimits = DecodeString(limited.Build(), &density, &refusal);
    ASSERT_TRUE(withLimits);
    EXPECT_EQ(withLimits->levels[kLevelsLuminance].low, 5);
    EXPECT_EQ(withLimits->levels[kLevelsLuminance].high, 60000);
    // White at 0: inverted, as every viewer shows it.
    Image white = DecodeString(GreyStrips(false, 8, 3, 2, 2, 0).Build(), &density, &refusal);
    ASSERT_TRUE(white);
    EXPECT_EQ(white->rowTable[1][1], 255 - 11);
}

TEST(TiffFile, Density) {
    struct Case {
        const char* name;
        uint32_t unit, x, y, denominator;
        double density;
    } cases[] = {
        {"300 per inch", 2, 300, 300, 1, 300},
        {"118 per centimetre", 3, 118, 118, 1, 300},
        {"zero", 2, 0, 0, 1, 0},
        // A rational counts by its integer part: 145/2 is 72, not 72.5
        // rounded up; the mean of the two is then rounded.
        {"half a dot per inch dropped", 2, 145, 145, 2, 72},
        {"mean of 72 and 73 rounded", 2, 145, 147, 2, 73},
        {"a zero denominator counts as 1", 2, 96, 96, 0, 96},
    };
    for (const Case& c : cases) {
        TiffBuilder t = GreyStrips(false, 8, 2, 2, 2);
        uint32_t at = t.DataStart() + uint32_t(t.data.size()) + 24;   // after the entries added below
        (void)at;
        // Rationals go behind the pixel data.
        uint32_t base = uint32_t(t.Build().size()) + 36;   // three more entries
        t.entries.push_back({282, 5, 1, base});
        t.entries.push_back({283, 5, 1, base + 8});
        t.entries.push_back({296, 3, 1, c.unit});
        t.entries[5][3] += 36;
        t.Put32(t.data, c.x), t.Put32(t.data, c.denominator), t.Put32(t.data, c.y), t.Put32(t.data, c.denominator);
        double density = -1;
        TiffRefusal refusal;
        Image image = DecodeString(t.Build(), &density, &refusal);
        ASSERT_TRUE(image) << c.name;
        EXPECT_DOUBLE_EQ(density, c.density) << c.name;
    }
}

TEST(TiffFile, HostileDirectories) {
    struct Case {
        const char* name;
        std::string bytes;
        bool read;
        TiffRefusal refusal;
    };
    std::vector<Case> cases;
    TiffBuilder zeroRows = GreyStrips(false, 8, 3, 5, 5);
    zeroRows.entries[6][3] = 0;   // RowsPerStrip 0: one strip of the whole height
    cases.push_back({"rows per strip 0", zeroRows.Build(), true, kTiffRead});
    std::string good = GreyStrips(false, 8, 3, 10, 4).Build();
    cases.push_back({"truncated pixel data", good.substr(0, good.size() - 1), false, kTiffDamaged});
    TiffBuilder far = GreyStrips(false, 8, 3, 10, 10);
    far.entries[5][3] = 0xFFFFFFF0;
    cases.push_back({"strip offset beyond the file", far.Build(), false, kTiffDamaged});
    TiffBuilder few = GreyStrips(false, 8, 3, 10, 4);
    few.entries[5][2] = 2;   // three strips needed, two given
    cases.push_back({"too few strips", few.Build(), false, kTiffDamaged});
    TiffBuilder many = GreyStrips(false, 8, 3, 10, 4);
    many.entries[5][2] = 0x7FFFFFFF;   // a count the file cannot hold
    cases.push_back({"huge strip count", many.Build(), false, kTiffDamaged});
    TiffBuilder wide = GreyStrips(false, 8, 3, 10, 10);
    wide.entries[0] = {256, 4, 1, 0x7FFFFFFF};
    cases.push_back({"huge width", wide.Build(), false, kTiffDamaged});
    std::string ifdFar = good;
    ifdFar[4] = char(0xF0);
    cases.push_back({"directory beyond the file", ifdFar, false, kTiffDamaged});
    std::string entriesFar = good;
    entriesFar[8] = char(0xFF), entriesFar[9] = char(0x7F);
    cases.push_back({"entry count beyond the file", entriesFar, false, kTiffDamaged});
    TiffBuilder tiled = GreyStrips(false, 8, 3, 10, 10);
    tiled.entries.push_back({322, 3, 1, 16});
    cases.push_back({"tiled", tiled.Build(), false, kTiffUnsupported});
    TiffBuilder planar = GreyStrips(false, 8, 3, 10, 10);
    planar.entries.push_back({284, 3, 1, 2});
    cases.push_back({"separate planes", planar.Build(), false, kTiffUnsupported});
    cases.push_back({"not a TIFF", "II*\x01 and more bytes", false, kTiffNotTiff});
    for (const Case& c : cases) {
        double density = 0;
        TiffRefusal refusal = kTiffRead;
        Image image = DecodeString(c.bytes, &density, &refusal);
        EXPECT_EQ(bool(image), c.read) << c.name;
        EXPECT_EQ(refusal, c.refusal) << c.name;
    }
}
