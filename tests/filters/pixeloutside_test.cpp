// The pixel work checked against other programs on real pictures (the
// sample images of python3-skimage): a 10° turn of the astronaut photo
// against OpenCV's bilinear warpAffine, and the stars marked on the Hubble
// deep field against the sources sep finds there; the colour models against
// Python's colorsys, and the help windows' palette bitmap as ImageMagick
// reads it. The other programs run through tests/filters/pixel_oracle.py;
// without them the tests skip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/extents.h"
#include "core/items.h"
#include "filters/jpegfile.h"
#include "filters/pngfile.h"
#include "pixel/colourtone.h"
#include "pixel/registration.h"
#include "pixel/rotate.h"
#include "pixel/stars.h"
#include "tests/core/test_items.h"
#include "tests/filters/image_support.h"
#include "tests/filters/imagetests.h"
#include "tests/filters/pixeloracle.h"

namespace {

using namespace pixeloracle;

const uint8_t* ColourPixel(const PixelBuffer* b, int row, int column) {
    return b->rowTable[row] + size_t(column) * size_t(PixelBytes(b->channels, b->bits));
}

// A turn about the picture's centre, the output pixel (column j, row i,
// rows down) reading the source at M (j, i, 1). The warp's transform works
// in world units with y up, row 0 at the top: y = rows - 1 - i.
TEST(PixelOutside, TenDegreeTurnMatchesOpenCv) {
    const std::string picture = std::string(kSamples) + "astronaut.png";
    if (!std::filesystem::exists(picture)) GTEST_SKIP() << "python3-skimage's astronaut.png is not installed";
    imagetests::Image source = Decode(picture);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->channels, 4);
    ASSERT_EQ(source->bits, 8);
    source->resolution = 1.0;
    const int columns = source->columns, rows = source->rows;
    const double turn = 10.0 * 3.14159265358979323846 / 180.0, cs = std::cos(turn), sn = std::sin(turn);
    const double cx = (columns - 1) / 2.0, cy = (rows - 1) / 2.0;
    const double m[6] = {cs, -sn, cx - cs * cx + sn * cy, sn, cs, cy - sn * cx - cs * cy};
    const double R = rows - 1;
    const WarpTransform t{m[0], -m[3], -m[1], m[4], m[1] * R + m[2], R - m[4] * R - m[5], 0, 0};
    const Extents rect{0, 0, double(columns - 1), double(rows - 1)};
    imagetests::Image ours(WarpBuffer(rect, rect, t, source.get()));
    ASSERT_NE(ours, nullptr);
    ASSERT_EQ(ours->columns, columns);
    ASSERT_EQ(ours->rows, rows);

    const std::string theirs = imagetests::WriteTemp("opencv-warp.raw", "");
    std::ostringstream args;
    args.precision(17);
    args << "warp '" << picture << "' '" << theirs << "'";
    for (double v : m) args << ' ' << v;
    std::string output;
    if (!RunOracle(args.str(), &output)) GTEST_SKIP() << "OpenCV did not run: " << output;
    std::vector<uint8_t> cv(size_t(columns) * size_t(rows) * 3);
    FILE* f = std::fopen(theirs.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fread(cv.data(), 1, cv.size(), f), cv.size());
    std::fclose(f);
    std::filesystem::remove(theirs);

    // Away from the border, where the two programs fill differently.
    long compared = 0, withinOne = 0;
    int worst = 0;
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < columns; j++) {
            const double u = m[0] * j + m[1] * i + m[2], v = m[3] * j + m[4] * i + m[5];
            if (u < 2 || v < 2 || u > columns - 3 || v > rows - 3) continue;
            const uint8_t* p = ColourPixel(ours.get(), i, j);
            for (int k = 0; k < 3; k++) {
                const int d = std::abs(int(p[k]) - int(cv[(size_t(i) * columns + j) * 3 + size_t(k)]));
                compared++;
                withinOne += d <= 1;
                worst = std::max(worst, d);
            }
        }
    ASSERT_GT(compared, long(columns) * rows * 3 / 2);
    // OpenCV places its samples on a 1/32-pixel grid and rounds; ours are
    // exact and truncated: a level apart, a few more at sharp edges.
    EXPECT_GE(double(withinOne) / double(compared), 0.99) << "worst " << worst;
    EXPECT_LE(worst, 8);
}

// Every star marked on the deep field is a source sep finds: its centre
// within the source's size (at least 3 pixels) of one.
TEST(PixelOutside, StarsMarkedOnTheDeepFieldAreSourcesSepFinds) {
    const std::string picture = std::string(kSamples) + "hubble_deep_field.jpg";
    if (!std::filesystem::exists(picture)) GTEST_SKIP() << "python3-skimage's hubble_deep_field.jpg is not installed";
    imagetests::Image colour = Decode(picture);
    ASSERT_NE(colour, nullptr);
    const int columns = colour->columns, rows = colour->rows;
    const int step = PixelBytes(colour->channels, colour->bits);
    ASSERT_EQ(colour->bits, 8);

    Cell* doc = testitems::NewDocument();
    Cell* item = testitems::AddPixelArray(doc, 1, 1, 0, 0, 0, 1.0);
    Cell* slot = FindSubCell(item, kSlotCurrentImage);
    FreePixelBuffer(static_cast<PixelBuffer*>(slot->b.ptr));
    PixelBuffer* grey = NewPixelBuffer(columns, rows, 1, -32);
    ASSERT_NE(grey, nullptr);
    slot->b = WordOfPtr(grey);
    slot->a = WordOfInt(int64_t(uint16_t(columns)) | int64_t(uint16_t(rows)) << 16);
    std::vector<float> samples;
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) {
            const uint8_t* p = colour->rowTable[r] + size_t(c) * size_t(step);
            const float g = colour->channels >= 3 ? (float(p[0]) + p[1] + p[2]) / 3.0f : float(p[0]);
            reinterpret_cast<float*>(grey->rowTable[r])[c] = g;
            samples.push_back(g);
        }
    // Shown as an astronomer would: the sky's median black, the brightest
    // half percent white.
    std::vector<float> sorted = samples;
    std::sort(sorted.begin(), sorted.end());
    for (DisplayLevels& l : grey->levels) l = {1, sorted[sorted.size() / 2], sorted[sorted.size() * 995 / 1000]};

    const int markers = DetectStars(nullptr, doc, item, 41);
    ASSERT_GE(markers, 10);
    std::string raw(reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(float));
    const std::string path = imagetests::WriteTemp("deepfield.f32", raw);
    std::string output;
    const bool ran = RunOracle("sources '" + path + "' " + std::to_string(columns) + " " + std::to_string(rows), &output);
    std::filesystem::remove(path);
    if (!ran) {
        testitems::CloseDocument(doc);
        GTEST_SKIP() << "sep did not run: " << output;
    }
    struct Source {
        double x, y, a;
    };
    std::vector<Source> sources;
    std::istringstream lines(output);
    for (Source s; lines >> s.x >> s.y >> s.a;) sources.push_back(s);
    ASSERT_GT(sources.size(), size_t(markers));

    int found = 0, seen = 0;
    std::string missed;
    for (Cell* m = NextMember(doc); m != doc; m = NextMember(m)) {
        if (m->tag != kItemArc || m->value != 41) continue;
        seen++;
        const double x = GetCellValue(FindSubCell(m, kArcCenterX));
        const double y = rows - 1 - GetCellValue(FindSubCell(m, kArcCenterY));
        bool near = false;
        for (const Source& s : sources) near = near || std::hypot(s.x - x, s.y - y) <= std::max(3.0, 2 * s.a);
        found += near;
        if (!near) missed += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
    EXPECT_EQ(seen, markers);
    EXPECT_EQ(found, markers) << "markers on no source:" << missed;
    testitems::CloseDocument(doc);
}

// Both conversions over colorsys's grid, ties of the largest channel and
// the hue's sector boundaries among them.
TEST(PixelOutside, ColourModelsAgreeWithColorsys) {
    std::string output;
    if (!RunOracle("hsv", &output)) GTEST_SKIP() << "colorsys did not run: " << output;
    std::istringstream lines(output);
    std::string kind;
    int rgb = 0, hsv = 0;
    for (double in[3], want[3]; lines >> kind >> in[0] >> in[1] >> in[2] >> want[0] >> want[1] >> want[2];) {
        SCOPED_TRACE(testing::Message() << kind << " " << in[0] << " " << in[1] << " " << in[2]);
        double got[3];
        if (kind == "rgb") {
            RgbToHsv(in[0], in[1], in[2], &got[0], &got[1], &got[2]);
            rgb++;
        } else {
            HsvToRgb(in[0], in[1], in[2], &got[0], &got[1], &got[2]);
            hsv++;
        }
        for (int k = 0; k < 3; k++) EXPECT_NEAR(got[k], want[k], 1e-12) << k;
    }
    EXPECT_GT(rgb, 1000);
    EXPECT_GT(hsv, 300);
}

// The block a palette PixelArray becomes, behind a BMP file header, is a
// bitmap ImageMagick reads as the same picture: rows of 5 pixels padded to
// 8 bytes, bottom row first, each index showing its palette colour.
TEST(PixelOutside, PaletteDibReadsAsTheSameImage) {
    std::string version;
    if (imagetest::RunCommand("identify -version", &version) != 0) GTEST_SKIP() << "ImageMagick is not installed";
    Cell* doc = testitems::NewDocument();
    Cell* item = testitems::AddPixelArray(doc, 5, 2, 0, 0, 0, 1.0);   // indices 1 to 10
    PixelBuffer* image = static_cast<PixelBuffer*>(FindSubCell(item, kSlotCurrentImage)->b.ptr);
    for (int i = 0; i < 256; i++) image->palette[i] = uint32_t(i * 25 % 256) << 16 | uint32_t(255 - i) << 8 | uint32_t(i * 7 % 256);
    std::vector<uint32_t> expected;
    for (int r = 0; r < 2; r++)
        for (int c = 0; c < 5; c++) expected.push_back(image->palette[image->rowTable[r][c]]);
    ASSERT_EQ(ConvertPixelArrayToDib(item), 1);
    const size_t blockBytes = kDibHeaderBytes + kDibPaletteBytes + 16;
    const uint8_t* block = static_cast<const uint8_t*>(FindSubCell(item, kSlotCurrentImage)->b.ptr);
    std::string file = "BM";
    auto put32 = [&file](uint32_t v) {
        for (int i = 0; i < 4; i++) file += char(v >> (8 * i));
    };
    put32(uint32_t(14 + blockBytes));
    put32(0);
    put32(14 + kDibHeaderBytes + kDibPaletteBytes);
    file.append(reinterpret_cast<const char*>(block), blockBytes);
    testitems::CloseDocument(doc);

    const std::string path = imagetests::WriteTemp("palette.bmp", file);
    std::string report;
    EXPECT_EQ(imagetest::RunCommand("identify '" + path + "'", &report), 0) << report;
    EXPECT_NE(report.find(" 5x2 "), std::string::npos) << report;
    bool ok = false;
    const std::string rgb = imagetests::RunTool("convert '" + path + "' -depth 8 rgb:-", &ok);
    std::filesystem::remove(path);
    ASSERT_TRUE(ok);
    ASSERT_EQ(rgb.size(), 30u);
    for (size_t i = 0; i < expected.size(); i++) {
        const uint32_t got = uint32_t(uint8_t(rgb[3 * i])) << 16 | uint32_t(uint8_t(rgb[3 * i + 1])) << 8 |
                             uint32_t(uint8_t(rgb[3 * i + 2]));
        EXPECT_EQ(got, expected[i]) << "pixel " << i;
    }
}

}  // namespace
