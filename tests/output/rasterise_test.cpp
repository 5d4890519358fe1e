// The output rasteriser and what is built on it: bands of any height give
// the same image; the printing colours, exclusions, mirror and negative;
// styled lines, fills, arcs and pads as the printed page shows them; the
// colour depth codes' tables and packing; and the image exports with their
// sizes, headers and files that other programs accept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/fonttable.h"
#include "core/items.h"
#include "core/units.h"
#include "output/imageexport.h"
#include "output/outputfile.h"
#include "output/postscript.h"
#include "output/rasterise.h"
#include "output/posix/printer_fake.h"
#include "output/rasterpack.h"
#include "output/rasterprint.h"
#include "platform/posix/messagebox_fake.h"
#include "render/strokefont.h"
#include "tests/filters/image_support.h"
#include "tests/output/outputboard.h"
#include "tests/render/renderdoc.h"
#include "tests/testfiles.h"

namespace rasterise_test {

bool Have(const char* program) { return imagetest::RunCommand(std::string("command -v ") + program, nullptr) == 0; }

// The image of an export's geometry, rasterised in bands of `bandRows`.
std::vector<uint32_t> ImageInBands(EditingWindow* w, int32_t bandRows, ExportGeometry* geometry = nullptr) {
    ExportGeometry g;
    uint32_t flags = 0;
    if (!FindExportGeometry(w, false, &g, &flags)) return {};
    if (geometry) *geometry = g;
    ExportBands bands;
    if (!StartExportBands(bands, w, g, flags, bandRows)) return {};
    std::vector<uint32_t> image;
    while (int32_t rows = NextBandFromTop(bands))
        for (int32_t i = 0; i < rows; i++) {
            const uint32_t* p = BandRowFromTop(bands, i);
            image.insert(image.end(), p, p + g.LastColumn + 1);
        }
    return image;
}

class OutputRasters : public testfiles::TempFolderTest<> {
protected:
    OutputRasters() : TempFolderTest("outputrasters") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        BuildLegacyStrokeFont();
        BuildDefaultStrokeFont();
        ResetMessageBoxFake();
    }
    void TearDown() override {
        for (EditingWindow* w : windows) FreeDocumentWindow(w);
        for (int font = 0; font < kFontTableSlots; font++) ReleaseFont(font);
        TempFolderTest::TearDown();
    }
    EditingWindow* Open(const std::string& text) {
        const std::string path = Path("board.pcb");
        testfiles::WriteWholeFile(path, text);
        EditingWindow* w = LoadNativeDocument(path);
        EXPECT_TRUE(w) << text;
        if (!w) return w;
        windows.push_back(w);
        LoadUnitsTable(w);
        return w;
    }
    // The board with its print record's Flags, Scaling and Bounds set.
    EditingWindow* OpenBoard(const std::string& flags, double scaling, const char* bounds = "0,0;4,3",
                             OutputBoardImages images = OutputBoardImages::kNone, double unit = 1,
                             const char* units = kInchUnits) {
        std::string text = OutputTestBoard(flags, images, unit, units);
        const size_t at = text.find("Scaling:1 Bounds:");
        const size_t end = text.find("\r\n", at);
        text.replace(at, end - at, "Scaling:" + std::to_string(scaling) + " Bounds:" + bounds);
        return Open(text);
    }
    std::string Path(const char* name) { return (folder / name).string(); }

    std::vector<EditingWindow*> windows;
};

// A document of one layer whose items are given as native record lines.
std::string Items(const std::string& lines, const std::string& layers = "Layer:: Type:0 Screen:+000000 Print:+FFFFFF Name:One\r\n") {
    return "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: t.pcb\r\nFile Type: PCB\r\n\r\n"
           "Units:: Default:1.000000\" Table:25.4mm\r\nPrint:: Flags:0,0,24,1 Scaling:10 Bounds:0,0;1,1\r\n" +
           layers + "\r\n" + lines + "\r\nEND OF FILE\r\n";
}

int CountColour(const std::vector<uint32_t>& image, uint32_t colour) {
    int n = 0;
    for (uint32_t p : image) n += p == colour;
    return n;
}


TEST_F(OutputRasters, BandsOfAnyHeightGiveTheSameImage) {
    EditingWindow* w = OpenBoard("0,0,24,1", 100, "0,0;4,3", OutputBoardImages::kGreyAndColour);
    ASSERT_TRUE(w);
    ExportGeometry g;
    const std::vector<uint32_t> whole = ImageInBands(w, 0, &g);
    ASSERT_EQ(whole.size(), size_t(401 * 301));
    EXPECT_GT(CountColour(whole, 0xFF0000), 1000) << "the track and the fill";
    EXPECT_GT(CountColour(whole, 0x0000FF), 1000) << "the circle";
    for (int32_t rows : {1, 7, 53}) {
        const std::vector<uint32_t> banded = ImageInBands(w, rows);
        ASSERT_EQ(banded.size(), whole.size());
        int differ = 0;
        for (size_t i = 0; i < whole.size(); i++)
            if (banded[i] != whole[i] && differ++ < 5)
                ADD_FAILURE() << rows << " rows a band: pixel " << i % 401 << ", row " << i / 401 << " from the top: "
                              << std::hex << banded[i] << " against " << whole[i];
        EXPECT_EQ(differ, 0) << rows << " rows a band";
    }
}

// Every kind of item, alone on a page of 401 by 301 pixels, comes out the
// same whether the page is drawn in one band or in bands of 1, 7 or 53 rows:
// patterns keep their rows, and shapes that cross a band's edge are cut, not
// moved.
TEST_F(OutputRasters, EveryKindOfItemIsTheSameInBandsOfAnyHeight) {
    struct Case {
        const char* name;
        const char* item;
    };
    const Case cases[] = {
        {"plain line", "Line:: Layer:\"One\" Width:.02\" Vertices:.5,.5;3.5,2.5"},
        {"wide slanted line", "Line:: Layer:\"One\" Width:.37\" Vertices:.5,.7;3.3,2.1"},
        {"wide flat line", "Line:: Layer:\"One\" Width:.29\" Vertices:.5,1.5;3.5,1.5"},
        {"dotted line", "Line:: Layer:\"One\" Style:1 Width:.05\" Vertices:.3,.4;3.7,2.6"},
        {"dashed line", "Line:: Layer:\"One\" Style:2 Width:.03\" Vertices:.3,2.6;3.7,.4"},
        {"centre line", "Line:: Layer:\"One\" Style:3 Width:.02\" Vertices:.3,.3;3.6,2.8"},
        {"bulged line", "Line:: Layer:\"One\" Width:.04\" Bulge:.3 Vertices:3.5,.5;.5,2.5"},
        {"circle", "Arc:: Layer:\"One\" Center:2,1.5 Radius:1.1\" Width:.06\""},
        {"partial arc", "Arc:: Layer:\"One\" Center:2,1.5 Radius:1.2\" Width:.05\" Angle:.1 Sweep:.3"},
        {"tiny arcs", "Arc:: Layer:\"One\" Center:1.003,1.234 Radius:.004\" Width:.013\"\r\n"
                      "Arc:: Layer:\"One\" Center:2.017,1.527 Radius:.012\" Width:.021\" Angle:.2 Sweep:.4\r\n"
                      "Arc:: Layer:\"One\" Center:3.101,.713 Radius:.007\" Width:.004\""},
        {"ellipse", "Arc:: Layer:\"One\" Center:2,1.5 Radius:1.3\" Width:.03\" Eccentricity:.5 Rotation:.1"},
        {"spiral", "Spiral:: Layer:\"One\" Width:.02\" Center:2,1.5 Radii:.2\",1.3\" Angles:.1,.9"},
        {"round pad with hole", "Pad:: Layer:\"One\" Type:T1 Center:2.003,1.497 Size:.6\" Hole:.23\""},
        {"oval pad", "Pad:: Layer:\"One\" Type:S1 Center:2,1.5 Size:1.2\",.4\" Rotation:.07"},
        {"rectangular pad", "Pad:: Layer:\"One\" Type:T2 Center:2,1.5 Size:1.1\",.7\" Hole:.2\""},
        {"turned rectangular pads", "Pad:: Layer:\"One\" Type:T2 Center:1.2,1.5 Size:1.1\",.7\" Rotation:.1 Hole:.2\"\r\n"
                                    "Pad:: Layer:\"One\" Type:S2 Center:3,1.4 Size:.5\",1.3\" Rotation:.3"},
        {"slanted solid fill", "Fill:: Layer:\"One\" Style:0 Width:.01\" Bounds:.4,.3;3.6,2.7 "
                               "Vertices:.4,.3;3.6,1.1;2.2,2.7;1.1,1.9"},
        {"sparse fill", "Fill:: Layer:\"One\" Style:1 Width:0 Bounds:.4,.3;3.6,2.7 Vertices:.4,.3;3.6,.9;2.2,2.7"},
        {"dot fill", "Fill:: Layer:\"One\" Style:2 Width:0 Bounds:.4,.3;3.6,2.7 Vertices:.4,.3;3.6,.9;2.2,2.7"},
        {"dotted outline", "Fill:: Layer:\"One\" Style:4 Width:.04\" Bounds:.4,.3;3.6,2.7 "
                           "Vertices:.4,.3;3.6,.9;2.2,2.7"},
        {"dashed outline", "Fill:: Layer:\"One\" Style:5 Width:.03\" Bounds:.4,.3;3.6,2.7 "
                           "Vertices:.4,.3;3.6,.9;2.2,2.7"},
        {"thin outline", "Fill:: Layer:\"One\" Style:6 Width:0 Bounds:.4,.3;3.6,2.7 Vertices:.4,.3;3.6,.9;2.2,2.7"},
        {"turned text", "Text:: Layer:\"One\" InsertionPoint:.4,.6 Height:.45\" Length:3\" Rotation:.05 "
                        "Style:1 Data:Quorvanta 0123"},
        {"text on an arc", "Text:: Layer:\"One\" InsertionPoint:2,1.2 Height:.3\" Length:2\" Arc:1\" Anchor:1 "
                           "Data:ROUND ABOUT"},
    };
    for (const Case& c : cases) {
        std::string text = Items(c.item);
        text.replace(text.find("Scaling:10 Bounds:0,0;1,1"), 25, "Scaling:100 Bounds:0,0;4,3");
        EditingWindow* w = Open(text);
        ASSERT_TRUE(w) << c.name;
        const std::vector<uint32_t> whole = ImageInBands(w, 0);
        ASSERT_EQ(whole.size(), size_t(401 * 301)) << c.name;
        EXPECT_GT(CountColour(whole, 0), 0) << c.name << " draws something";
        for (int32_t rows : {1, 7, 53}) {
            const std::vector<uint32_t> banded = ImageInBands(w, rows);
            ASSERT_EQ(banded.size(), whole.size()) << c.name;
            int differ = 0;
            size_t first = 0;
            for (size_t i = 0; i < whole.size(); i++)
                if (banded[i] != whole[i] && differ++ == 0) first = i;
            EXPECT_EQ(differ, 0) << c.name << " in bands of " << rows << " rows: first at column " << first % 401
                                 << ", row " << first / 401 << " from the top";
        }
    }
}

TEST_F(OutputRasters, ColoursExclusionsMirrorAndNegative) {
    // 10 pixels per inch over 1 by 1 inch: 11 by 11 pixels, row 0 the top.
    struct Case {
        const char* name;
        std::string items;
        const char* flags;
        std::vector<std::pair<int, uint32_t>> pixels;   // index into the image, colour
    };
    const char* twoLayers = "Layer:: Type:0 Screen:+000000 Print:+FFFFFF Name:One\r\n"
                            "Layer:: Type:0 Screen:+000000 Print:-00FFFF Name:Hidden\r\n";
    const std::string dot = "Line:: Layer:\"One\" Width:.15\" Vertices:.05,.9;.15,.9\r\n";   // columns 1-2, row 1
    const Case cases[] = {
        {"a print colour of FFFFFF draws black", dot, "0,0,24,1", {{12, 0x000000}, {120, 0xFFFFFF}}},
        {"an own colour wins over the layer's", "Line:: Layer:\"One\" Color:FF0000 Width:.15\" Vertices:.05,.9;.15,.9",
         "0,0,24,1", {{12, 0xFF0000}}},
        {"mirror: column 1 becomes column 9", dot, "64,0,24,1", {{12, 0xFFFFFF}, {20, 0x000000}}},
        {"negative: the last column complemented too", dot, "128,0,24,1", {{12, 0xFFFFFF}, {10, 0x000000}}},
        {"lines excluded", dot, "0,16,24,1", {{12, 0xFFFFFF}}},
        {"a style of 7 draws nothing", "Line:: Layer:\"One\" Style:7 Width:.15\" Vertices:.05,.9;.15,.9", "0,0,24,1",
         {{12, 0xFFFFFF}}},
        {"an item of a layer without a record is not drawn", "Line:: Layer:9 Width:.15\" Vertices:.05,.9;.15,.9",
         "0,0,24,1", {{12, 0xFFFFFF}}},
    };
    for (const Case& c : cases) {
        std::string text = Items(c.items);
        text.replace(text.find("Flags:0,0,24,1"), 14, std::string("Flags:") + c.flags);
        EditingWindow* w = Open(text);
        ASSERT_TRUE(w);
        const std::vector<uint32_t> image = ImageInBands(w, 0);
        ASSERT_EQ(image.size(), 121u) << c.name;
        for (auto [at, colour] : c.pixels) EXPECT_EQ(image[size_t(at)], colour) << c.name << ", pixel " << at;
    }
    // A through-hole pad on a layer that is not printed comes out in the
    // lowest layer's colour.
    EditingWindow* w = Open(Items("Pad:: Layer:\"Hidden\" Type:T1 Center:.5,.5 Size:.3\"\r\n", twoLayers));
    ASSERT_TRUE(w);
    EXPECT_EQ(ImageInBands(w, 0)[60], 0x000000u);
}

TEST_F(OutputRasters, FillsArcsAndPads) {
    // 100 pixels per inch over 1 by 1 inch: 101 by 101 pixels, row 0 the top.
    auto at = [](const std::vector<uint32_t>& image, int x, int yFromBottom) {
        return image[size_t((100 - yFromBottom) * 101 + x)];
    };
    auto open = [&](const std::string& item) {
        std::string text = Items(item);
        text.replace(text.find("Scaling:10"), 10, "Scaling:100");
        return Open(text);
    };
    // Fill mode 2: inside its outline, dots on the even rows, one in four
    // columns.
    EditingWindow* fill = open("Fill:: Layer:\"One\" Style:2 Width:.01\" Bounds:.2,.2;.8,.8 Vertices:.2,.2;.8,.2;.8,.8;.2,.8");
    ASSERT_TRUE(fill);
    std::vector<uint32_t> image = ImageInBands(fill, 0);
    int dots = 0, oddRowDots = 0;
    for (int y = 30; y <= 70; y++)
        for (int x = 30; x <= 70; x++)
            if (at(image, x, y) == 0) {
                dots++;
                if (y & 1) oddRowDots++;
                EXPECT_EQ(x & 3, y & 2) << x << ", " << y;
            }
    EXPECT_EQ(oddRowDots, 0);
    EXPECT_EQ(dots, 11 * 11 + 10 * 10) << "one dot in four columns on every even row";
    EXPECT_EQ(at(image, 20, 50), 0u) << "the outline";
    // A bulge of 0.25 makes a quarter arc whatever the style.
    EditingWindow* bulge = open("Line:: Layer:\"One\" Style:2 Width:.02\" Bulge:.25 Vertices:.9,.5;.5,.9");
    ASSERT_TRUE(bulge);
    image = ImageInBands(bulge, 0);
    EXPECT_GT(CountColour(image, 0), 100);
    // A round pad with a hole as wide as itself leaves a ring; with holes
    // excluded it is solid.
    EditingWindow* ring = open("Pad:: Layer:\"One\" Type:T1 Center:.5,.5 Size:.2\" Hole:.2\"");
    ASSERT_TRUE(ring);
    image = ImageInBands(ring, 0);
    EXPECT_EQ(at(image, 50, 50), 0xFFFFFFu);
    EXPECT_EQ(at(image, 40, 50), 0u);
    std::string solid = Items("Pad:: Layer:\"One\" Type:T1 Center:.5,.5 Size:.2\" Hole:.2\"");
    solid.replace(solid.find("Scaling:10"), 10, "Scaling:100");
    solid.replace(solid.find("Flags:0,0,24,1"), 14, "Flags:0,1,24,1");
    EditingWindow* noHole = Open(solid);
    ASSERT_TRUE(noHole);
    EXPECT_EQ(at(ImageInBands(noHole, 0), 50, 50), 0u);
}

// One item in a colour of the caller's, whatever the Flags leave out: the
// line in green though lines are excluded, the pad in green on a layer
// that is not printed; the Layer record draws nothing.
TEST_F(OutputRasters, AnItemInAGivenColour) {
    EditingWindow* w = Open(Items("Line:: Layer:\"One\" Width:.1\" Vertices:.2,.5;.8,.5\r\n"
                                  "Pad:: Layer:\"Hidden\" Type:T1 Center:.5,.2 Size:.2\"\r\n",
                                  "Layer:: Type:0 Screen:+000000 Print:+FFFFFF Name:One\r\n"
                                  "Layer:: Type:0 Screen:+000000 Print:-00FFFF Name:Hidden\r\n"));
    ASSERT_TRUE(w);
    std::vector<uint32_t> pixels(101 * 101, 0xFFFFFF);
    OutputRaster r;
    r.Document = w->ActiveDataFile;
    r.Band = {0xFFFFFF, -1, pixels.data(), 100, 100, 101 * 4};
    r.Scale = 100;
    r.Flags = 0x1000 | 0x400;   // lines and pads left out
    std::vector<Cell*> items;
    for (Cell* m = NextMember(r.Document); m != r.Document; m = NextMember(m)) items.push_back(m);
    for (Cell* m : items) RasteriseItemInColour(r, m, 0x00FF00);
    auto at = [&](int x, int y) { return pixels[size_t(y * 101 + x)]; };
    EXPECT_EQ(at(50, 50), 0x00FF00u) << "the line";
    EXPECT_EQ(at(50, 20), 0x00FF00u) << "the pad";
    EXPECT_EQ(CountColour(pixels, 0xFFFFFF) + CountColour(pixels, 0x00FF00), 101 * 101) << "nothing else";
    EXPECT_EQ(at(50, 90), 0xFFFFFFu);
}

TEST(OutputPacking, ColourDepthCodes) {
    struct Case {
        const char* name;
        uint32_t code;
        uint32_t pixel;
        uint8_t first;   // the first packed byte of a row of eight such pixels
    };
    const Case cases[] = {
        {"1-bit: grey 128 is white", 1, 0x808080, 0xFF},
        {"1-bit: grey 127 is black", 1, 0x7F7F7F, 0x00},
        {"EGA: pure red is 4", 4, 0xFF0000, 0x44},
        {"EGA: grey 128 is 7", 4, 0x808080, 0x77},
        {"EGA: white is 15", 4, 0xFFFFFF, 0xFF},
        {"EGA: black is 0", 4, 0x000000, 0x00},
        {"8-bit colour: black is 20", 6, 0x000000, 20},
        {"8-bit colour: white is 235", 6, 0xFFFFFF, 235},
        {"8-bit grey", 8, 0x102030, 0x20},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> pixels(8, c.pixel);
        std::vector<uint8_t> carry(24, CarryStart(c.code));
        OutputRaster r;
        r.Band.pixels = pixels.data();
        r.Band.lastRow = 0, r.Band.lastColumn = 7, r.Band.stride = 32;
        PackOutputRow(r, carry.data(), c.code);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(pixels.data())[0], c.first) << c.name;
    }
    // Error diffusion of a uniform grey of 128 to one bit: half white.
    std::vector<uint32_t> grey(64 * 64, 0x808080);
    std::vector<uint8_t> carry(64, CarryStart(2));
    OutputRaster r;
    r.Band.pixels = grey.data();
    r.Band.lastRow = 63, r.Band.lastColumn = 63, r.Band.stride = 256;
    EXPECT_EQ(PackOutputRow(r, carry.data(), 2), 64 * 8);
    int white = 0;
    for (int i = 0; i < 64 * 8; i++) white += __builtin_popcount(reinterpret_cast<uint8_t*>(grey.data())[i]);
    EXPECT_NEAR(white, 64 * 32, 64);
    // Table sizes, and codes 0 and 32 as 32 bits without a table.
    uint8_t table[1024];
    EXPECT_EQ(BuildOutputPalette(table, 1), 8);
    EXPECT_EQ(BuildOutputPalette(table, 4), 64);
    EXPECT_EQ(BuildOutputPalette(table, 8), 1024);
    EXPECT_EQ(BuildOutputPalette(table, 24), 0);
    EXPECT_EQ(OutputBitsPerPixel(0), 32);
    EXPECT_EQ(PackedRowLength(2, 24), 8);
}

TEST_F(OutputRasters, ImageSizesFollowTheRegionAndTheDotsPerInch) {
    struct Case {
        const char* name;
        const char* bounds;
        DrawingFileKind kind;
        int width, height;
    };
    const Case cases[] = {
        {"BMP 2 by 1 inches", "0,0;2,1", kDrawingBmp, 601, 301},
        {"PNG 2 by 1 inches", "0,0;2,1", kDrawingPng, 601, 301},
        {"BMP 2.0018 by 1.0018: truncated", "0,0;2.0018,1.0018", kDrawingBmp, 601, 301},
        {"PNG 2.0018 by 1.0018: rounded", "0,0;2.0018,1.0018", kDrawingPng, 602, 302},
    };
    for (const Case& c : cases) {
        EditingWindow* w = OpenBoard("0,0,24,1", 300, c.bounds);
        ASSERT_TRUE(w);
        const std::string path = Path(c.kind == kDrawingPng ? "size.png" : "size.bmp");
        ASSERT_EQ(WriteDrawingFile(w, path.c_str(), c.kind), kExportWritten) << c.name;
        std::string out;
        ASSERT_EQ(imagetest::RunCommand("identify -format '%w %h' '" + path + "'", &out), 0) << c.name << out;
        EXPECT_EQ(out, std::to_string(c.width) + " " + std::to_string(c.height)) << c.name;
    }
    // A millimetre board at 254 dots per inch: 10 pixels a millimetre.
    EditingWindow* mm = OpenBoard("0,0,24,1", 254, "0,0;10,5", OutputBoardImages::kNone, 25.4, kMillimetreUnits);
    ASSERT_TRUE(mm);
    ExportGeometry g;
    uint32_t flags;
    ASSERT_TRUE(FindExportGeometry(mm, false, &g, &flags));
    EXPECT_EQ(g.LastColumn, 100);
    EXPECT_EQ(g.LastRow, 50);
}

TEST_F(OutputRasters, BmpHeadersHoldTheFileLength) {
    struct Case {
        const char* name;
        const char* depth;   // the Flags' colour depth byte
        size_t offset, length;
    };
    // 10 by 10 pixels: 1 by 1 inch at 9 dots per inch.
    const Case cases[] = {
        {"24-bit", "24", 54, 374},
        {"8-bit grey", "8", 1078, 1078 + 120},
        {"1-bit", "1", 62, 62 + 40},
        {"32-bit", "32", 54, 54 + 400},
    };
    for (const Case& c : cases) {
        EditingWindow* w = OpenBoard(std::string("0,0,") + c.depth + ",1", 9, "0,0;1,1");
        ASSERT_TRUE(w);
        ASSERT_EQ(WriteDrawingFile(w, Path("ten.bmp").c_str(), kDrawingBmp), kExportWritten);
        const std::string bmp = testfiles::ReadWholeFile(Path("ten.bmp"));
        ASSERT_EQ(bmp.size(), c.length) << c.name;
        uint32_t size, offset;
        std::memcpy(&size, bmp.data() + 2, 4);
        std::memcpy(&offset, bmp.data() + 10, 4);
        EXPECT_EQ(size, c.length) << c.name;
        EXPECT_EQ(offset, c.offset) << c.name;
        std::string out;
        EXPECT_EQ(imagetest::RunCommand("identify -format '%w %h' '" + Path("ten.bmp") + "'", &out), 0) << out;
        EXPECT_EQ(out, "10 10") << c.name;
    }
}

TEST_F(OutputRasters, PixelTextAndPngFilesAsOtherProgramsReadThem) {
    EditingWindow* w = OpenBoard("0,0,24,1", 300, "0,0;.003333,0");
    ASSERT_TRUE(w);
    // A region of no height is empty: the pixel text is not written.
    EXPECT_EQ(WriteDrawingFile(w, Path("empty.zuv").c_str(), kDrawingPixelText), kExportEmptyRegion);
    EditingWindow* small = OpenBoard("0,0,24,1", 300, "0,0;.0034,.0001");
    ASSERT_TRUE(small);
    ASSERT_EQ(WriteDrawingFile(small, Path("two.zuv").c_str(), kDrawingPixelText), kExportWritten);
    EXPECT_EQ(testfiles::ReadWholeFile(Path("two.zuv")),
              "Contents: Pixel array\r\nHeight: 1\r\nWidth: 2\r\nResolution: 300.000000\r\nSpectral bands: 3\r\n"
              "Bits per band: 8\r\n|255,255,255|255,255,255\r\n\r\nEnd of file.\r\n");
    if (!Have("pngcheck")) GTEST_SKIP() << "pngcheck is not installed";
    EditingWindow* board = OpenBoard("0,0,24,1", 300, "0,0;4,3", OutputBoardImages::kGreyAndColour);
    ASSERT_TRUE(board);
    ASSERT_EQ(WriteDrawingFile(board, Path("board.png").c_str(), kDrawingPng), kExportWritten);
    std::string out;
    EXPECT_EQ(imagetest::RunCommand("pngcheck -v '" + Path("board.png") + "'", &out), 0) << out;
    EXPECT_NE(out.find("11811x11811 pixels/meter"), std::string::npos) << out;
}

TEST_F(OutputRasters, ThePrintedImageMatchesGhostscriptsDrawingOfThePostScript) {
    if (!Have("gs") || !Have("compare")) GTEST_SKIP() << "ghostscript or ImageMagick is not installed";
    // The PNG at 300 dots per inch; the PostScript at true size, drawn by
    // ghostscript at 300 dots per inch. The PNG has a row and a column more
    // (its last ones lie on the region's far edges): compared on the page's.
    EditingWindow* png = OpenBoard("0,0,24,1", 300, "0,0;4,3");
    ASSERT_TRUE(png);
    ASSERT_EQ(WriteDrawingFile(png, Path("board.png").c_str(), kDrawingPng), kExportWritten);
    EditingWindow* ps = OpenBoard("0,0,24,3", 1, "0,0;4,3");
    ASSERT_TRUE(ps);
    ASSERT_EQ(WriteDrawingFile(ps, Path("board.ps").c_str(), kDrawingPostScript), kExportWritten);
    std::string out;
    ASSERT_EQ(imagetest::RunCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r300 -sOutputFile='" +
                                        Path("gs.png") + "' '" + Path("board.ps") + "'",
                                    &out),
              0)
        << out;
    ASSERT_EQ(imagetest::RunCommand("convert '" + Path("board.png") + "' -gravity SouthWest -crop 1200x900+0+0 +repage '" +
                                        Path("page.png") + "'",
                                    &out),
              0)
        << out;
    imagetest::RunCommand("compare -metric AE -fuzz 20% '" + Path("page.png") + "' '" + Path("gs.png") + "' null:", &out);
    EXPECT_LT(std::atof(out.c_str()) / (1200.0 * 900.0), 0.005) << out;
}

TEST_F(OutputRasters, ThePrinterGetsBandsOfOneMegabyte) {
    // 8.5 by 11 inches at true size on a 600-dpi page of 4800 by 6600
    // printable pixels: 4800 columns (the page's last is 4799), rows 0 to
    // 6599, bands of 53 rows: 125 bands, the last of 28 rows.
    EditingWindow* w = OpenBoard("0,0,24,0", 1, "0,0;8.5,11");
    ASSERT_TRUE(w);
    ResetFakePrinter();
    SetFakePrinterPage(8.5, 11, 600, 0.25);
    FakePrinter.caps.VertRes = 6600;
    ASSERT_EQ(PrintDrawingBands(w), 1);
    ASSERT_EQ(FakePrinter.pageJobs.size(), 1u);
    const auto& job = FakePrinter.pageJobs[0];
    EXPECT_TRUE(job.ended);
    ASSERT_EQ(job.bands.size(), 125u);
    EXPECT_EQ(job.bands.front().width, 4800);
    EXPECT_EQ(job.bands.front().height, 53);
    EXPECT_EQ(job.bands.front().bits, 24);
    EXPECT_EQ(job.bands.back().height, 28);
    EXPECT_EQ(job.bands.back().y, 124 * 53);
    // A band the device refuses ends the job with the system's message.
    ResetFakePrinter();
    ResetMessageBoxFake();
    SetFakePrinterPage(8.5, 11, 600, 0.25);
    FakePrinter.failAt = "band";
    EXPECT_EQ(PrintDrawingBands(w), 0);
    ASSERT_EQ(FakePrinter.pageJobs.size(), 1u);
    EXPECT_TRUE(FakePrinter.pageJobs[0].aborted);
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "Set_DIBits_To_Device Failure");
    // Without a printer the call is refused.
    ResetFakePrinter();
    EXPECT_EQ(PrintDrawingBands(w), 0);
}

TEST_F(OutputRasters, ThePreviewOfAFileFitsTheBoxAtTheFilesScale) {
    // A PDF of 4 by 3 inches at Scaling 1 is 288 by 216 points: fitted into
    // 800 by 600 pixels (a factor of 599 / 217, the height ruling) it is
    // drawn 795 by 597.
    EditingWindow* inch = OpenBoard("0,0,24,4", 1, "0,0;4,3");
    ASSERT_TRUE(inch);
    const std::vector<uint8_t> a = RenderDrawingToDib(inch, 800, 600, 0x04180000, 0, 0, 4, 3, 1, 0xFFFFFF, -1);
    ASSERT_GT(a.size(), 40u);
    uint32_t width, height;
    std::memcpy(&width, a.data() + 4, 4);
    std::memcpy(&height, a.data() + 8, 4);
    EXPECT_EQ(width, 795u);
    EXPECT_EQ(height, 597u);
    // A box under 32 pixels gives nothing, and so does a printer output
    // without a printer.
    EXPECT_TRUE(RenderDrawingToDib(inch, 31, 600, 0x04180000, 0, 0, 4, 3, 1, 0xFFFFFF, -1).empty());
    ResetFakePrinter();
    EXPECT_TRUE(RenderDrawingToDib(inch, 800, 600, 0x00180000, 0, 0, 4, 3, 1, 0xFFFFFF, -1).empty());
}

}  // namespace rasterise_test
