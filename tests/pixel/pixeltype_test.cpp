// Pixel type conversion: what each pair of types makes of known samples and
// levels, the automatic and raw-colour requests, the quantisers' palettes
// and carries, round trips, and what is handed back or freed.
#include "pixel/pixeltype.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "filters/pixelimage.h"
#include "pixel/demosaic.h"
#include "pixel/rotate.h"
#include "tests/filters/image_support.h"
#include "tests/testfiles.h"

namespace {

// A one-row image of the samples, of a one-channel type.
template <class T>
PixelBuffer* Row(int bits, std::vector<T> samples) {
    // T has to match the size that bits names, because the samples are copied as raw bytes:
    // int16_t for 16 or -16, four-byte types for 32 or -32.
    PixelBuffer* image = NewPixelBuffer(int(samples.size()), 1, 1, bits);
    std::memcpy(image->rowTable[0], samples.data(), samples.size() * sizeof(T));
    return image;
}

// Copying the bytes out avoids reading the row through a pointer of the wrong type. The offset
// counts samples, not pixels, so x is a column only in one-channel images.
template <class T> T At(const PixelBuffer* image, int x, int y = 0) {
    T v;
    std::memcpy(&v, image->rowTable[y] + sizeof(T) * size_t(x), sizeof v);
    return v;
}

// A (4,-32) image of one row, B, G, R per pixel, sample count 1.
PixelBuffer* FloatColourRow(std::vector<std::array<float, 3>> pixels) {
    PixelBuffer* image = NewPixelBuffer(int(pixels.size()), 1, 4, -32);
    for (size_t i = 0; i < pixels.size(); i++) {
        float* p = reinterpret_cast<float*>(image->rowTable[0]) + 4 * i;
        p[0] = pixels[i][0], p[1] = pixels[i][1], p[2] = pixels[i][2];
        // The fourth slot of a float colour pixel holds an integer count, so the bits of the
        // integer 1 are copied in. Assigning 1.0f would store a different pattern.
        const int32_t one = 1;
        std::memcpy(p + 3, &one, 4);
    }
    return image;
}

PixelBuffer* ByteColour(int columns, int rows, uint8_t b, uint8_t g, uint8_t r) {
    PixelBuffer* image = NewPixelBuffer(columns, rows, 4, 8);
    for (int y = 0; y < rows; y++)
        for (int x = 0; x < columns; x++) {
            uint8_t* p = image->rowTable[y] + 4 * x;
            p[0] = b, p[1] = g, p[2] = r;
        }
    return image;
}

void SetLevels(PixelBuffer* image, int triplet, float low, float high, float curve = 0) {
    // The triplet is laid out curve first, then low and high, unlike the order of the parameters.
    image->levels[triplet] = {curve, low, high};
}

}  // namespace

TEST(CubePalette, Entries) {
    // Colours read 0xRRGGBB. The cube starts at 20 with steps of 0x33, at index 20 + blue + 6 x
    // green + 36 x red, so white is 20 + 5 x 43 = 235. Greys in steps of 0x11 lie on both sides of
    // it, 0x77 at 19 and 0x88 at 236.
    const struct {
        int index;
        uint32_t colour;
    } entries[] = {
        {0, 0},          {1, 0x0000AA},   {2, 0x00AA00},   {4, 0xAA0000},   {7, 0xAAAAAA},   {8, 0},
        {12, 0},         {13, 0x111111},  {19, 0x777777},  {20, 0},         {21, 0x000033},  {26, 0x003300},
        {56, 0x330000},  {235, 0xFFFFFF}, {236, 0x888888}, {243, 0xFFFFFF}, {244, 0xFFFFFF}, {247, 0xFFFFFF},
        {248, 0x555555}, {249, 0x5555FF}, {252, 0xFF5555}, {255, 0xFFFFFF},
    };
    for (const auto& e : entries) EXPECT_EQ(CubePalette()[e.index], e.colour) << e.index;
}

TEST(ConvertPixelType, SourceHandedBackUntouched) {
    struct Case {
        const char* name;
        int channels, bits;        // of the source
        int toChannels, toBits;    // requested
    } cases[] = {
        {"own type", 1, 16, 1, 16},   {"own colour type", 4, 8, 4, 8},
        {"automatic on 32-bit", 1, 32, 0, 0}, {"automatic on float", 1, -32, 0, 0},
        {"automatic on float colour", 4, -32, 0, 0}, {"(3,-32) asks for float colour", 4, -32, 3, -32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBuffer* image = imagetest::PatternImage(5, 3, c.channels, c.bits);
        PixelBuffer* before = DuplicatePixelBuffer(image);
        // The last argument asks for the source to be freed. When the source itself is the result
        // it has to survive, so the test goes on to compare it and frees it afterwards.
        EXPECT_EQ(ConvertPixelType(image, c.toChannels, c.toBits, 1), image);   // not freed
        EXPECT_EQ(imagetest::PixelDifference(image, before), "");
        FreePixelBuffer(before);
        FreePixelBuffer(image);
    }
    PixelBuffer* image = imagetest::PatternImage(5, 3, 1, 16);
    // A refusal also leaves the source alive despite the request to free it, which is why its rows
    // can still be read below.
    EXPECT_EQ(ConvertPixelType(image, 2, 8, 1), nullptr);   // no such type: kept
    EXPECT_EQ(ConvertPixelType(image, 3, 16, 1), nullptr);
    EXPECT_EQ(image->rows, 3);
    FreePixelBuffer(image);
    EXPECT_EQ(ConvertPixelType(nullptr, 1, 8, 1), nullptr);
}

TEST(ConvertPixelType, GreyTypesHoldTheirRanges) {
    // The limits show in the numbers: signed 16-bit stops at -32767, so -32768 becomes -32767 as
    // well. Halves go to the even neighbour, so 2.5 gives 2, 3.5 gives 4 and -7.5 gives -8. A
    // float of 3e9 ends at the largest 32-bit value.
    struct Case {
        const char* name;
        PixelBuffer* source;
        int bits;
        std::vector<double> expected;
    } cases[] = {
        {"signed to unsigned 16", Row<int16_t>(-16, {-5, 0, 32767}), 16, {0, 0, 32767}},
        {"32-bit to unsigned 16", Row<int32_t>(32, {-1, 70000, 65535}), 16, {0, 65535, 65535}},
        {"float to unsigned 16, halves to even", Row<float>(-32, {2.5f, 3.5f, -0.4f}), 16, {2, 4, 0}},
        {"unsigned to signed 16", Row<uint16_t>(16, {40000, 32767, 7}), -16, {32767, 32767, 7}},
        {"32-bit to signed 16", Row<int32_t>(32, {-40000, 40000, -32768}), -16, {-32767, 32767, -32767}},
        {"float to 32-bit, no clamp", Row<float>(-32, {1e6f, -7.5f, 3e9f}), 32, {1000000, -8, 2147483647}},
        {"signed 16 to 32-bit", Row<int16_t>(-16, {-300, 300, 0}), 32, {-300, 300, 0}},
        {"32-bit to float", Row<int32_t>(32, {-70000, 5, 1 << 24}), -32, {-70000, 5, 16777216}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The conversion frees the source, so each row built in the table can be used for one
        // conversion only.
        PixelBuffer* made = ConvertPixelType(c.source, 1, c.bits, 1);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->bits, c.bits);
        EXPECT_EQ(made->state, kBufferStateChanged);
        for (int x = 0; x < 3; x++) {
            double v = 0;   // each type read as itself, not through a common float
            if (c.bits == 16) v = At<uint16_t>(made, x);
            if (c.bits == -16) v = At<int16_t>(made, x);
            if (c.bits == 32) v = At<int32_t>(made, x);
            if (c.bits == -32) v = At<float>(made, x);
            EXPECT_EQ(v, c.expected[x]) << x;
        }
        FreePixelBuffer(made);
    }
}

TEST(ConvertPixelType, LevelsFollowTheSamples) {
    PixelBuffer* signed16 = Row<int16_t>(-16, {1});
    // Only the luminance triplet is set, yet all four triplets of the grey result carry it. The
    // low level of -100 is raised to 0, which unsigned samples cannot go below.
    SetLevels(signed16, kLevelsLuminance, -100, 900, 0.5f);
    PixelBuffer* made = ConvertPixelType(signed16, 1, 16, 1);
    for (const DisplayLevels& l : made->levels) {
        EXPECT_EQ(l.gamma, 0.5f);
        EXPECT_EQ(l.low, 0);
        EXPECT_EQ(l.high, 900);
    }
    FreePixelBuffer(made);

    PixelBuffer* unsigned16 = Row<uint16_t>(16, {1});
    // Four different low levels show that, between these two types, each triplet is carried over
    // by itself. The high level of 60000 is cut to the signed maximum.
    for (int c = 0; c < 4; c++) SetLevels(unsigned16, c, 10.0f * c, 60000);
    made = ConvertPixelType(unsigned16, 1, -16, 1);
    for (int c = 0; c < 4; c++) {
        EXPECT_EQ(made->levels[c].low, 10.0f * c) << c;   // kept
        EXPECT_EQ(made->levels[c].high, 32767) << c;
    }
    FreePixelBuffer(made);

    PixelBuffer* colour = FloatColourRow({{30, 60, 90}});
    SetLevels(colour, kLevelsBlue, 0, 300), SetLevels(colour, kLevelsGreen, 30, 600), SetLevels(colour, kLevelsRed, 60, 900);
    // The curve of the grey result comes from this triplet but its levels do not: they are the
    // means of the colour channels, (0 + 30 + 60) / 3 = 30 and (300 + 600 + 900) / 3 = 600.
    SetLevels(colour, kLevelsLuminance, 5, 5, -0.25f);
    made = ConvertPixelType(colour, 1, -32, 1);
    EXPECT_FLOAT_EQ(At<float>(made, 0), 60.0f);   // the mean of the channels
    for (const DisplayLevels& l : made->levels) {
        EXPECT_FLOAT_EQ(l.low, 30);
        EXPECT_FLOAT_EQ(l.high, 600);
        EXPECT_EQ(l.gamma, -0.25f);
    }
    FreePixelBuffer(made);
}

// Float colour to unsigned 16: each channel from its own levels to 341 ..
// 10922, the three summed and one added.
TEST(ConvertPixelType, FloatColourToUnsigned16) {
    // The first pixel sits at the low level of each channel and the second at the high one,
    // although the channels have different ranges. The last two lie far outside and test the
    // limits.
    PixelBuffer* colour = FloatColourRow({{0, 100, 1000}, {200, 300, 3000}, {1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}});
    SetLevels(colour, kLevelsBlue, 0, 200, 0.1f), SetLevels(colour, kLevelsGreen, 100, 300), SetLevels(colour, kLevelsRed, 1000, 3000);
    PixelBuffer* made = ConvertPixelType(colour, 1, 16, 1);
    ASSERT_NE(made, nullptr);
    // At the low levels 3 x 341 + 1 = 1024, at the high levels 3 x 10922 + 1 = 32767. Far above,
    // the result stops at 65535; far below, the channels add nothing and only the added one is
    // left.
    const uint16_t expected[] = {1024, 32767, 65535, 1};
    for (int x = 0; x < 4; x++) EXPECT_EQ(At<uint16_t>(made, x), expected[x]) << x;
    EXPECT_EQ(made->levels[kLevelsBlue].gamma, 0.1f);
    for (const DisplayLevels& l : made->levels) {
        // The new levels are what the old ones turn into, so the display range still covers the
        // same brightness.
        EXPECT_EQ(l.low, 1024);
        EXPECT_EQ(l.high, 32767);
    }
    FreePixelBuffer(made);
}

TEST(ConvertPixelType, IntegerGreyDisplayBytes) {
    PixelBuffer* grey = Row<uint16_t>(16, {100, 1099, 5000, 50, 600});
    // The fractions are dropped, giving 100 to 1100, or 1000 steps. A sample of 600 is then step
    // 500, and 500 x 65536 / 1000 = 32768 gives byte 128; with the fractions kept it would fall
    // just below.
    SetLevels(grey, kLevelsLuminance, 100.9f, 1100.2f);
    PixelBuffer* made = ConvertPixelType(grey, 1, 8, 0);
    ASSERT_NE(made, nullptr);
    // The straight curve's table is entry >> 8: indexes 0, 65470, 65470, 0, 32768.
    const uint8_t expected[] = {0, 255, 255, 0, 128};
    for (int x = 0; x < 5; x++) EXPECT_EQ(made->rowTable[0][x], expected[x]) << x;
    EXPECT_EQ(made->palette[77], 0x4D4D4Du);   // the grey ramp
    FreePixelBuffer(made);
    // The first conversion kept the source for this one, which frees it. The grey byte appears in
    // the colour channels: offset 2 is the red of pixel 1, and 4 x 4 is the blue of pixel 4.
    made = ConvertPixelType(grey, 4, 8, 1);
    EXPECT_EQ(made->rowTable[0][4 * 1 + 2], 255);
    EXPECT_EQ(made->rowTable[0][4 * 4], 128);
    FreePixelBuffer(made);

    PixelBuffer* negative = Row<int16_t>(-16, {-5, 32767});
    // A range of 100 steps cannot reach full white: the last step gives 99 x 65536 / 100 = 64880,
    // and 64880 >> 8 = 253.
    SetLevels(negative, kLevelsLuminance, 0, 100);
    made = ConvertPixelType(negative, 1, 8, 1);
    EXPECT_EQ(made->rowTable[0][0], 0);
    EXPECT_EQ(made->rowTable[0][1], 253);   // held at the range's last step, 99 of 100
    FreePixelBuffer(made);
}

// Byte colour to palette: six levels of red and blue, seven of green, with
// a carry of 13 at every row's start and half of each remainder passed down.
TEST(ConvertPixelType, ByteColourQuantiser) {
    // The index is 2 + 42 x red + 6 x green + blue, so black is 2 and white is 2 + 210 + 36 + 5 =
    // 253. In a single column each pixel starts a row and gets the carry: 38 + 13 = 51 reaches
    // level 1 in all three channels, where 38 alone would not reach the 51 that red and blue need.
    struct Case {
        const char* name;
        int columns, rows;
        uint8_t b, g, r;
        uint8_t index;   // every pixel's
    } cases[] = {
        {"black", 7, 3, 0, 0, 0, 2},
        {"white", 7, 3, 255, 255, 255, 253},
        {"the carry lifts a single column", 1, 5, 38, 38, 38, 2 + 42 + 6 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBuffer* made = ConvertPixelType(ByteColour(c.columns, c.rows, c.b, c.g, c.r), 1, 8, 1);
        ASSERT_NE(made, nullptr);
        for (int y = 0; y < c.rows; y++)
            for (int x = 0; x < c.columns; x++) ASSERT_EQ(made->rowTable[y][x], c.index) << x << "," << y;
        // Red level 5 is 255, green level 3 of 6 is 127 and blue level 1 is 51. The 252 colours
        // fill 2 to 253, and the greys checked next lie just outside them.
        EXPECT_EQ(made->palette[2 + 42 * 5 + 6 * 3 + 1], 0xFF7F33u);
        EXPECT_EQ(made->palette[1], 0x555555u);
        EXPECT_EQ(made->palette[254], 0xAAAAAAu);
        FreePixelBuffer(made);
    }
    // A mid grey keeps its mean through the dithering.
    PixelBuffer* made = ConvertPixelType(ByteColour(60, 40, 100, 100, 100), 1, 8, 1);
    // No channel has a level at 100: red and blue offer 51 and 102, green 85 and 127. Green in
    // particular can only come within 3 of it by mixing levels over the 2400 pixels.
    double sum[3] = {};
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 60; x++) {
            // The mean is taken over the palette's colours, because neighbouring indexes do not
            // stand for neighbouring brightness.
            uint32_t c = made->palette[made->rowTable[y][x]];
            sum[0] += c & 255, sum[1] += c >> 8 & 255, sum[2] += c >> 16 & 255;
        }
    for (double s : sum) EXPECT_NEAR(s / 2400, 100, 3);
    FreePixelBuffer(made);
}

TEST(ConvertPixelType, FloatColourToCubePalette) {
    PixelBuffer* colour = FloatColourRow({{1000, 1000, 1000}, {0, 0, 1000}, {0, 0, 0}});
    // Triplets 1 to 3 are the colour channels; the luminance triplet is left as the buffer was
    // made.
    for (int c = 1; c < 4; c++) SetLevels(colour, c, 0, 1000);
    PixelBuffer* made = ConvertPixelType(colour, 1, 8, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::memcmp(made->palette, CubePalette(), sizeof made->palette), 0);
    EXPECT_EQ(made->rowTable[0][0], 235);   // white of the cube
    // The second pixel is pure red, as samples are stored blue first. Only the red byte of its
    // palette colour is compared, so the check says nothing about the other two channels.
    EXPECT_EQ(CubePalette()[made->rowTable[0][1]] & 0xFF0000, 0xFF0000u);
    FreePixelBuffer(made);
}

TEST(ConvertPixelType, RoundTrips) {
    struct Case {
        const char* name;
        int channels, bits, viaChannels, viaBits;
    } cases[] = {
        {"unsigned 16 through float", 1, 16, 1, -32},
        {"signed 16 through 32-bit", 1, -16, 1, 32},
        {"byte colour through float colour", 4, 8, 4, -32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBuffer* image = imagetest::PatternImage(7, 5, c.channels, c.bits);
        // The source is kept here because the result is compared with it at the end. The second
        // conversion frees the intermediate image.
        PixelBuffer* via = ConvertPixelType(image, c.viaChannels, c.viaBits, 0);
        ASSERT_NE(via, nullptr);
        PixelBuffer* back = ConvertPixelType(via, c.channels, c.bits, 1);
        ASSERT_NE(back, nullptr);
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 7; x++) {
                // Colour pixels are compared over three bytes, since the fourth holds no colour.
                // One-channel pixels are compared whole. The intermediate types can hold the
                // samples exactly, so no difference is allowed.
                int bytes = PixelBytes(c.channels, c.bits), compared = c.channels == 4 ? 3 : bytes;
                EXPECT_EQ(std::memcmp(back->rowTable[y] + x * bytes, image->rowTable[y] + x * bytes, size_t(compared)), 0)
                    << x << "," << y;
            }
        FreePixelBuffer(back);
        FreePixelBuffer(image);
    }
}

TEST(ConvertPixelType, AutomaticFloatType) {
    // The palette decides the outcome: as long as its entries are all grey, the result has one
    // channel holding the grey level, so index 200 gives 200. The first conversion keeps the image
    // so that its palette can be altered for the second.
    PixelBuffer* ramp = NewPixelBuffer(256, 1, 1, 8);
    for (int i = 0; i < 256; i++) ramp->rowTable[0][i] = uint8_t(i), ramp->palette[i] = uint32_t(i) * 0x010101u;
    PixelBuffer* made = ConvertPixelType(ramp, 0, 0, 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->channels, 1);
    EXPECT_EQ(made->bits, -32);
    EXPECT_FLOAT_EQ(At<float>(made, 200), 200.0f);
    EXPECT_EQ(made->levels[kLevelsLuminance].high, 255);
    FreePixelBuffer(made);
    // Green is 0x0A against 0x09 in the other two channels; this single difference makes the
    // result four channels.
    ramp->palette[9] = 0x090A09;   // one entry not grey: colour
    made = ConvertPixelType(ramp, 0, 0, 1);
    EXPECT_EQ(made->channels, 4);
    EXPECT_EQ(made->bits, -32);
    FreePixelBuffer(made);
    made = ConvertPixelType(Row<int16_t>(-16, {-3}), 0, 0, 1);
    EXPECT_EQ(made->bits, -32);
    EXPECT_FLOAT_EQ(At<float>(made, 0), -3.0f);
    FreePixelBuffer(made);
}

TEST(ConvertPixelType, RawColourRequest) {
    auto frame = [](int width, int height, const char* name) {
        PixelBuffer* f = NewPixelBuffer(width, height, 1, 16);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) reinterpret_cast<uint16_t*>(f->rowTable[y])[x] = uint16_t(1000 + (x * 7 + y * 13) % 500);
        std::strcpy(f->colourMatrix, name);
        return f;
    };
    // Without a name the camera size alone brings on the de-mosaic, at phase 0, 0. A known name
    // sets the phase: BG.GR is the RGGB pattern moved by one column and one row. An unknown name
    // is not overruled by the size.
    struct Case {
        const char* name;
        int width, height;
        const char* pattern;
        int columnPhase, rowPhase;   // of the de-mosaic expected; -1 none
    } cases[] = {
        {"camera size", 1392, 1040, "", 0, 0},
        {"named", 1392, 1040, "BG.GR", 1, 1},
        {"unknown name: grey, whatever the size", 1392, 1040, "QQ.QQ", -1, -1},
        {"other size", 40, 30, "", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBuffer* source = frame(c.width, c.height, c.pattern);
        PixelBuffer* made = ConvertPixelType(source, 0, -32, 0);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->channels, 4);
        EXPECT_EQ(made->bits, -32);
        // This request sets the same curve in all four triplets, whether or not the samples were
        // de-mosaiced.
        for (const DisplayLevels& l : made->levels) EXPECT_EQ(l.gamma, -1.6666666f);
        if (c.columnPhase >= 0) {
            // The source was kept by the conversion, so the expected image can be made from the
            // same samples with the phase given directly.
            PixelBuffer* expected = DemosaicRggb(source, c.columnPhase, c.rowPhase, 1);
            EXPECT_EQ(imagetest::PixelDifference(expected, made), "");
            FreePixelBuffer(expected);
        } else {
            // Without a de-mosaic the sample is repeated in blue, green and red. Row 3, column 5
            // lies inside the smallest frame too.
            const float* p = reinterpret_cast<const float*>(made->rowTable[3]) + 4 * 5;
            float sample = reinterpret_cast<const uint16_t*>(source->rowTable[3])[5];
            EXPECT_EQ(p[0], sample);
            EXPECT_EQ(p[1], sample);
            EXPECT_EQ(p[2], sample);
        }
        FreePixelBuffer(made);
        FreePixelBuffer(source);
    }
    PixelBuffer* colour = FloatColourRow({{1, 2, 3}, {400, 500, 600}});
    // The samples already have the requested type, so the same buffer comes back and is not freed,
    // but its levels are replaced. A return of the source therefore does not always mean an
    // untouched one.
    EXPECT_EQ(ConvertPixelType(colour, 0, -32, 1), colour);   // re-levelled in place
    for (const DisplayLevels& l : colour->levels) EXPECT_EQ(l.gamma, -1.6666666f);
    FreePixelBuffer(colour);
}

TEST(ConvertPixelArrayType, ReplacesTheCurrentImage) {
    testfiles::TestDocument document(kEditorPixel, "C:\\a.zuv", 0);
    Cell* item = PlacePixelImage(nullptr, document.head, imagetest::PatternImage(4, 3, 1, 16), "i.zuv", 6);
    ASSERT_NE(item, nullptr);
    ConvertPixelArrayType(nullptr, item, 1, -32);
    // The current image is fetched anew after each call, because a successful conversion puts
    // another buffer in its place and a pointer kept from before would be stale.
    EXPECT_EQ(GetCurrentImage(item)->bits, 16);   // no window: nothing
    ConvertPixelArrayType(document.window, item, 7, 7);
    EXPECT_EQ(GetCurrentImage(item)->bits, 16);   // no such type: kept
    ConvertPixelArrayType(document.window, item, 1, -32);
    EXPECT_EQ(GetCurrentImage(item)->bits, -32);
    EXPECT_EQ(GetCurrentImage(item)->columns, 4);
}

// A spare buffer full of stale samples and header gives exactly the buffer
// a fresh conversion gives (every sample, every header field), and is taken
// only when its size and type are the result's.
TEST(ConvertPixelType, ReusingASpareGivesTheSameBuffer) {
    struct Case {
        const char* name;
        int channels, bits, toChannels, toBits;
    } cases[] = {
        {"raw frame to colour float", 1, 16, 0, -32},   {"float grey to colour float", 1, -32, 4, -32},
        {"float grey to unsigned 16", 1, -32, 1, 16},   {"byte colour to palette", 4, 8, 1, 8},
        {"float colour to byte colour", 4, -32, 4, 8},  {"signed 16 to 32-bit", 1, -16, 1, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelBuffer* source = imagetest::PatternImage(9, 6, c.channels, c.bits);
        PixelBuffer* fresh = ConvertPixelType(source, c.toChannels, c.toBits, 0);
        ASSERT_NE(fresh, nullptr);
        // Were the source itself handed back, the comparison below would be of no use and the same
        // buffer would be in play twice.
        ASSERT_NE(fresh, source);
        // A stale spare of the result's size and type: every byte 0xA5.
        PixelBuffer* spare = NewPixelBuffer(9, 6, fresh->channels, fresh->bits);
        const PixelBuffer* spareAt = spare;
        // The fill runs from anchorCode up to the row table. The row pointers are spared, since
        // the rows could not be reached without them, and rowBytes, read again below, must also
        // lie outside the filled part.
        std::memset(reinterpret_cast<uint8_t*>(spare) + offsetof(PixelBuffer, anchorCode), 0xA5,
                    offsetof(PixelBuffer, rowTable) - offsetof(PixelBuffer, anchorCode));
        spare->rows = 6, spare->columns = 9;   // the shape stays true
        for (int y = 0; y < 6; y++) std::memset(spare->rowTable[y], 0xA5, size_t(spare->rowBytes));
        // The source is not used again after this call; what is left to free is the result and the
        // fresh buffer.
        PixelBuffer* reused = ConvertPixelTypeReusing(source, c.toChannels, c.toBits, &spare);
        ASSERT_EQ(reused, spareAt);
        // The pointer is cleared when the spare is taken: the buffer now belongs to the result,
        // and an owner that freed its spare as well would free it twice.
        EXPECT_EQ(spare, nullptr);
        // Comparing the bytes up to the row table covers the whole header, so a field that the
        // conversion forgets to set shows up as leftover 0xA5.
        EXPECT_EQ(std::memcmp(reused, fresh, offsetof(PixelBuffer, rowTable)), 0) << "header";
        for (int y = 0; y < 6; y++)
            EXPECT_EQ(std::memcmp(reused->rowTable[y], fresh->rowTable[y], size_t(fresh->rowBytes)), 0) << "row " << y;
        FreePixelBuffer(reused);
        FreePixelBuffer(fresh);
    }
    // A spare of another size or type is left to its owner.
    for (auto [columns, channels, bits] : {std::array<int, 3>{8, 4, -32}, std::array<int, 3>{9, 1, -32}}) {
        // The result is 9 columns of float colour. The first spare has the right type but 8
        // columns, the second the right width but one channel, so each fails on one point only.
        PixelBuffer* source = imagetest::PatternImage(9, 6, 1, 16);
        PixelBuffer* spare = NewPixelBuffer(columns, 6, channels, bits);
        PixelBuffer* made = ConvertPixelTypeReusing(source, 4, -32, &spare);
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made, spare);
        // A spare that was not taken keeps its pointer, and the caller still has to free it beside
        // the result.
        EXPECT_NE(spare, nullptr);
        FreePixelBuffer(made);
        FreePixelBuffer(spare);
    }
}
