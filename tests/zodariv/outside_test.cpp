// The pixel editor's work checked against other programs on python3-skimage's
// coffee picture: the 3 x 3 filters and the crop against ImageMagick, the
// floods against OpenCV's floodFill (also through a 4000 x 4000 maze), and
// the LRGB split against ImageMagick's channel separation. Without the
// picture or the programs the tests skip.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "format/nativefile.h"
#include "pixel/imageslots.h"
#include "pixel/rotate.h"
#include "tests/filters/pixeloracle.h"
#include "tests/testfiles.h"
#include "tests/zodariv/pixeltools.h"
#include "zodariv/colouradjust.h"
#include "zodariv/cropfilter.h"
#include "zodariv/pixeledit.h"

using namespace pixeloracle;
using namespace pixeltools;

namespace {

const std::string kCoffee = std::string(kSamples) + "coffee.png";

// Temporary files carry the process id: ctest runs these tests side by side.
std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / ("qv-" + std::to_string(getpid()) + "-" + name)).string();
}

bool HaveImageMagick() { return imagetest::RunCommand("convert -version", nullptr) == 0; }

// The picture that ImageMagick's `convert SOURCE OPERATIONS` writes (as
// 8-bit RGB PNG, so that no palette stands between); null when it failed.
imagetests::Image Converted(const std::string& source, const std::string& operations, const char* name) {
    const std::string out = TempPath(name);
    std::string log;
    if (imagetest::RunCommand("convert '" + source + "' " + operations + " 'PNG24:" + out + "'", &log) != 0) {
        ADD_FAILURE() << log;
        return nullptr;
    }
    imagetests::Image image = Decode(out);
    std::remove(out.c_str());
    return image;
}

// The largest difference of B, G and R between two (4,8) images of one
// size; -1 for another size or type. `where` names the first pixel that
// differs most.
int LargestColourDifference(const PixelBuffer* a, const PixelBuffer* b, std::string* where = nullptr) {
    if (!a || !b || a->columns != b->columns || a->rows != b->rows || a->channels != 4 || b->channels != 4 ||
        a->bits != 8 || b->bits != 8)
        return -1;
    int largest = 0;
    for (int r = 0; r < a->rows; r++)
        for (int c = 0; c < a->columns; c++)
            for (int k = 0; k < 3; k++) {
                const int d = std::abs(int(a->rowTable[r][4 * c + k]) - int(b->rowTable[r][4 * c + k]));
                if (d > largest) {
                    largest = d;
                    if (where) *where = "row " + std::to_string(r) + " column " + std::to_string(c);
                }
            }
    return largest;
}

// Raw samples for the oracle, rows top first: B, G, R of a colour image,
// or the one sample of a grey one as u8 or f32.
std::string RawSamples(const PixelBuffer* b) {
    std::string raw;
    for (int r = 0; r < b->rows; r++)
        for (int c = 0; c < b->columns; c++) {
            if (b->channels == 4) raw.append(reinterpret_cast<const char*>(b->rowTable[r] + 4 * c), 3);
            else if (b->bits == 8) raw.push_back(char(b->rowTable[r][c]));
            else {
                const float v = b->bits == 16 ? float(Sample<uint16_t>(const_cast<PixelBuffer*>(b), c, r)) : 0.0f;
                raw.append(reinterpret_cast<const char*>(&v), 4);
            }
        }
    return raw;
}

// OpenCV's fixed-range flood of the samples; empty (the test skips) when it
// did not run. `seconds` gets its CPU time.
std::string OpenCvFlood(const PixelBuffer* b, int x, int y, double diff, int newValue, int connectivity,
                        double* seconds = nullptr) {
    const std::string in = TempPath("flood-in.raw"), out = TempPath("flood-out.raw");
    const std::string raw = RawSamples(b);
    if (FILE* f = std::fopen(in.c_str(), "wb")) {
        std::fwrite(raw.data(), 1, raw.size(), f);
        std::fclose(f);
    }
    const int channels = b->channels == 4 ? 3 : 1;
    const char* kind = b->bits == 8 ? "u8" : "f32";
    std::string output;
    const bool ran = RunOracle("flood '" + in + "' '" + out + "' " + std::to_string(b->columns) + " " +
                                   std::to_string(b->rows) + " " + std::to_string(channels) + " " + kind + " " +
                                   std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(diff) + " " +
                                   std::to_string(newValue) + " " + std::to_string(connectivity),
                               &output);
    std::remove(in.c_str());
    if (!ran) {
        std::remove(out.c_str());
        return "";
    }
    if (seconds) *seconds = std::atof(output.c_str());
    std::string filled = imagetests::ReadAll(out);
    std::remove(out.c_str());
    return filled;
}

// Pixels whose raw samples differ, with the first of them.
int DifferentPixels(const std::string& ours, const std::string& theirs, int bytesPerPixel, int columns,
                    std::string* first) {
    if (ours.size() != theirs.size()) return -1;
    int count = 0;
    for (size_t i = 0; i < ours.size(); i += size_t(bytesPerPixel))
        if (ours.compare(i, size_t(bytesPerPixel), theirs, i, size_t(bytesPerPixel)) != 0) {
            if (!count++ && first)
                *first = "column " + std::to_string((i / bytesPerPixel) % columns) + " row " +
                         std::to_string((i / bytesPerPixel) / columns);
        }
    return count;
}

class ZodArivOutside : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kCoffee)) GTEST_SKIP() << "python3-skimage's coffee.png is not installed";
        // A copy of its own to read: an open picture file is not shared.
        const std::string copy = imagetests::WriteTemp("coffee.png", imagetests::ReadAll(kCoffee));
        coffee = Decode(copy);
        std::remove(copy.c_str());
        ASSERT_NE(coffee, nullptr);
        ASSERT_EQ(coffee->channels, 4);
        ASSERT_EQ(coffee->bits, 8);
    }
    imagetests::Image coffee;
};

// Erosion and dilation are ImageMagick's minimum and maximum over 3 x 3 with
// the edge pixels repeated; the mean, truncated here, is within one of its
// rounded mean.
TEST_F(ZodArivOutside, FiltersMatchImageMagickStatistics) {
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    const struct {
        int operation;
        const char* statistic;
        int tolerance;
    } cases[] = {{kFilterMinimum, "Minimum", 0}, {kFilterMaximum, "Maximum", 0}, {kFilterMean, "Mean", 1}};
    for (const auto& c : cases) {
        testfiles::TestDocument page(kEditorPixel, "C:\\img\\coffee.pix", kFileTypeNative6);
        Cell* item = ArrayWith(page.head, DuplicatePixelBuffer(coffee.get()));
        ASSERT_EQ(ApplyConvolution3x3(page.window, item, c.operation), 1);
        imagetests::Image theirs =
            Converted(kCoffee, std::string("-virtual-pixel edge -statistic ") + c.statistic + " 3x3", "stat.png");
        ASSERT_NE(theirs, nullptr);
        std::string where;
        const int largest = LargestColourDifference(GetCurrentImage(item), theirs.get(), &where);
        EXPECT_GE(largest, 0) << c.statistic << ": another size or type";
        EXPECT_LE(largest, c.tolerance) << c.statistic << " at " << where;
    }
}

// Cutting 10 columns on the left and 5 rows at the top of a 100 x 80 piece
// keeps what ImageMagick's -crop 90x75+10+5 keeps.
TEST_F(ZodArivOutside, CropKeepsWhatImageMagickCrops) {
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    const std::string piece = TempPath("coffee-piece.png");
    ASSERT_EQ(imagetest::RunCommand("convert '" + kCoffee + "' -crop 100x80+150+200 +repage 'PNG24:" + piece + "'", nullptr), 0);
    imagetests::Image ours = Decode(piece);
    ASSERT_NE(ours, nullptr);
    ASSERT_EQ(ours->columns, 100);
    testfiles::TestDocument page(kEditorPixel, "C:\\img\\piece.pix", kFileTypeNative6);
    Cell* item = ArrayWith(page.head, ours.release());
    const PixelMargins margins{10, 5, 0, 0};
    ASSERT_EQ(CropPixelArray(item, &margins, 0), 1);
    imagetests::Image theirs = Converted(piece, "-crop 90x75+10+5 +repage", "cropped.png");
    std::remove(piece.c_str());
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(theirs->columns, 90);
    EXPECT_EQ(theirs->rows, 75);
    EXPECT_EQ(LargestColourDifference(GetCurrentImage(item), theirs.get()), 0);
}

// The colour flood fills what OpenCV's fixed-range floodFill fills, with 4
// and with 8 neighbours, the new colour lying outside the band.
TEST_F(ZodArivOutside, ColourFloodsMatchOpenCv) {
    const int x = 300, y = 60, tolerance = 18;
    const uint8_t* seed = coffee->rowTable[y] + 4 * x;
    const uint32_t reference = uint32_t(seed[0]) | uint32_t(seed[1]) << 8 | uint32_t(seed[2]) << 16;
    for (int octo : {0, 1}) {
        imagetests::Image ours(DuplicatePixelBuffer(coffee.get()));
        PixelRange range{};
        FloodRgb24(ours.get(), tolerance, reference, 0x00FFFFFFu, x, y, &range, octo);
        const std::string theirs = OpenCvFlood(coffee.get(), x, y, tolerance, 255, octo ? 8 : 4);
        if (theirs.empty()) GTEST_SKIP() << "OpenCV did not run";
        const std::string before = RawSamples(coffee.get()), after = RawSamples(ours.get());
        int filled = 0;
        for (size_t i = 0; i < after.size(); i += 3) filled += after.compare(i, 3, before, i, 3) != 0;
        EXPECT_GT(filled, 1000) << "a region worth comparing";
        std::string first;
        EXPECT_EQ(DifferentPixels(after, theirs, 3, coffee->columns, &first), 0) << "octo " << octo << ", first at " << first;
    }
}

// On a 16-bit image the typed tolerance 2.7 is the band +-2: OpenCV's fill
// with 2 is the same, its fill with 3 is not.
TEST_F(ZodArivOutside, TypedToleranceIsTruncatedOnSixteenBitImages) {
    testfiles::TestDocument page(kEditorPixel, "C:\\img\\grey.pix", kFileTypeNative6);
    PixelBuffer* grey = NewPixelBuffer(coffee->columns, coffee->rows, 1, 16);
    for (int r = 0; r < grey->rows; r++)
        for (int c = 0; c < grey->columns; c++) Sample<uint16_t>(grey, c, r) = coffee->rowTable[r][4 * c + 1];
    imagetests::Image source(DuplicatePixelBuffer(grey));
    Cell* item = ArrayWith(page.head, grey);
    const int x = 300, y = 60;
    char cursor[32];
    std::snprintf(cursor, sizeof cursor, "000000 %04X", Sample<uint16_t>(grey, x, y));
    PixelToolFields fields;
    fields.hasPosition = true, fields.column = x, fields.row = y;
    fields.cursorValue = cursor, fields.captureLeft = "000000 FFFF", fields.tolerance = 2.7;
    FloodContiguousPixels(fields, kPixelButtonLeft, page.window, item, GetCurrentImage(item), 0);
    const std::string ours = RawSamples(GetCurrentImage(item));
    int filled = 0;
    for (int r = 0; r < grey->rows; r++)
        for (int c = 0; c < grey->columns; c++) filled += Sample<uint16_t>(grey, c, r) == 0xFFFF;
    EXPECT_GT(filled, 100);
    const std::string two = OpenCvFlood(source.get(), x, y, 2, 65535, 4), three = OpenCvFlood(source.get(), x, y, 3, 65535, 4);
    if (two.empty() || three.empty()) GTEST_SKIP() << "OpenCV did not run";
    std::string first;
    EXPECT_EQ(DifferentPixels(ours, two, 4, grey->columns, &first), 0) << first;
    EXPECT_GT(DifferentPixels(ours, three, 4, grey->columns, &first), 0);
}

// A perfect maze of 2000 x 2000 cells on 4000 x 4000 pixels (walls 0,
// passages 200), carved by a depth-first walk from a fixed seed.
PixelBuffer* Maze() {
    const int cells = 2000, size = 2 * cells;
    PixelBuffer* b = NewPixelBuffer(size, size, 1, 8);
    if (!b) return nullptr;
    for (int r = 0; r < size; r++) std::memset(b->rowTable[r], 0, size_t(size));
    std::vector<uint8_t> seen(size_t(cells) * cells, 0);
    std::vector<int> stack = {0};
    seen[0] = 1;
    b->rowTable[1][1] = 200;
    uint32_t random = 12345;
    while (!stack.empty()) {
        const int at = stack.back(), cx = at % cells, cy = at / cells;
        int options[4], n = 0;
        const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
        for (int k = 0; k < 4; k++) {
            const int nx = cx + dx[k], ny = cy + dy[k];
            if (nx >= 0 && ny >= 0 && nx < cells && ny < cells && !seen[size_t(ny) * cells + nx]) options[n++] = k;
        }
        if (!n) {
            stack.pop_back();
            continue;
        }
        random = random * 1664525u + 1013904223u;
        const int k = options[(random >> 16) % uint32_t(n)];
        const int nx = cx + dx[k], ny = cy + dy[k];
        seen[size_t(ny) * cells + nx] = 1;
        b->rowTable[2 * cy + 1 + dy[k]][2 * cx + 1 + dx[k]] = 200;
        b->rowTable[2 * ny + 1][2 * nx + 1] = 200;
        stack.push_back(ny * cells + nx);
    }
    return b;
}

// Every passage of the maze is reached, as OpenCV reaches it.
TEST(ZodArivOutsideMaze, FloodThroughAMazeMatchesOpenCv) {
    imagetests::Image maze(Maze());
    ASSERT_NE(maze, nullptr);
    for (int octo : {0, 1}) {
        imagetests::Image ours(DuplicatePixelBuffer(maze.get()));
        PixelRange range{};
        FloodPalette8(ours.get(), 10, 200, 255, 1, 1, &range, octo);
        const std::string theirs = OpenCvFlood(maze.get(), 1, 1, 10, 255, octo ? 8 : 4);
        if (theirs.empty()) GTEST_SKIP() << "OpenCV did not run";
        std::string first;
        EXPECT_EQ(DifferentPixels(RawSamples(ours.get()), theirs, 1, maze->columns, &first), 0) << octo << " " << first;
        EXPECT_EQ(ours->rowTable[3999][3999], 255) << "the far corner";
    }
}

// Split LRGB's red, green and blue frames are ImageMagick's separated
// channels, and combining them gives the picture back.
TEST_F(ZodArivOutside, SplitMatchesImageMagickSeparateAndCombiningRestores) {
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    PixelBuffer* split[4] = {};
    ASSERT_EQ(SplitLrgbBuffers(coffee.get(), split), 1);
    imagetests::Image frames[4] = {imagetests::Image(split[0]), imagetests::Image(split[1]),
                                   imagetests::Image(split[2]), imagetests::Image(split[3])};
    const char* const channels[3] = {"R", "G", "B"};
    for (int k = 0; k < 3; k++) {
        imagetests::Image theirs = Converted(kCoffee, std::string("-channel ") + channels[k] + " -separate", "channel.png");
        ASSERT_NE(theirs, nullptr);
        const PixelBuffer* ours = frames[k + 1].get();
        ASSERT_EQ(theirs->columns, ours->columns);
        ASSERT_EQ(theirs->rows, ours->rows);
        const int step = PixelBytes(theirs->channels, theirs->bits);
        int different = 0;
        for (int r = 0; r < ours->rows; r++)
            for (int c = 0; c < ours->columns; c++) different += theirs->rowTable[r][step * c] != ours->rowTable[r][c];
        EXPECT_EQ(different, 0) << channels[k] << " (type " << theirs->channels << "," << theirs->bits << ")";
    }
    const LrgbFrames rgb{frames[1].get(), frames[2].get(), frames[3].get(), nullptr, nullptr};
    imagetests::Image combined(CombineLrgbBuffers(rgb));
    ASSERT_NE(combined, nullptr);
    EXPECT_EQ(LargestColourDifference(combined.get(), coffee.get()), 0);
}

}  // namespace
