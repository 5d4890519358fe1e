// Texts on the output raster: a document's TrueType fonts rendered
// through the platform's text renderer (natively a stand-in that inks one
// block per character) into the band, the same in bands of any height; a
// font without a usable name falls back to the stroke font; a stroke text
// is drawn only in the bands its stored box reaches; the screen preview
// cuts its arcs into fewer chords only where the pixels cannot show it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/editwindow.h"
#include "core/fonttable.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/units.h"
#include "output/imageexport.h"
#include "output/rasterise.h"
#include "render/strokefont.h"
#include "tests/render/renderdoc.h"
#include "tests/testfiles.h"

namespace {

class OutputTexts : public testfiles::TempFolderTest<> {
protected:
    OutputTexts() : TempFolderTest("outputtexts") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        BuildLegacyStrokeFont();
        BuildDefaultStrokeFont();
    }
    void TearDown() override {
        FreeDocumentWindow(window);
        for (int font = 0; font < kFontTableSlots; font++) ReleaseFont(font);
        TempFolderTest::TearDown();
    }
    // A red text ("MMMM") 0.2 inch high at 0.5, 0.5 in font 16, in a 3 by 1
    // inch region exported at 100 dots per inch.
    void Open(const char* fontRecord, int font = 16, const char* length = "1", const char* bounds = "0,0;3,1",
              const char* data = "MMMM") {
        const std::string path = (folder / "text.pcb").string();
        testfiles::WriteWholeFile(
            path, std::string("Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: text.pcb\r\nFile Type: PCB\r\n\r\n"
                              "Units:: Default:1.000000\" Table:25.4mm\r\n"
                              "Print:: Flags:0,0,24,1 Scaling:100 Bounds:") + bounds + "\r\n" +
                      fontRecord +
                      "Layer:: Type:2 Screen:+FF0000 Print:+00FFFF Name:Top\r\n\r\n"
                      "Text:: Layer:\"Top\" InsertionPoint:0.5,0.5 Height:0.2 Length:" + length + " Font:" + std::to_string(font) + " Data:" + data + "\r\n\r\n"
                      "END OF FILE\r\n");
        window = LoadNativeDocument(path);
        ASSERT_NE(window, nullptr);
        LoadUnitsTable(window);
    }
    // The image drawn in bands of that many rows (0: one band), top row first.
    std::vector<uint32_t> Image(int32_t bandRows, ExportGeometry* geometry) {
        uint32_t flags;
        EXPECT_TRUE(FindExportGeometry(window, false, geometry, &flags));
        ExportBands bands;
        EXPECT_TRUE(StartExportBands(bands, window, *geometry, flags, bandRows));
        std::vector<uint32_t> image;
        while (int32_t rows = NextBandFromTop(bands))
            for (int32_t i = 0; i < rows; i++) {
                const uint32_t* row = BandRowFromTop(bands, i);
                image.insert(image.end(), row, row + geometry->LastColumn + 1);
            }
        return image;
    }
    EditingWindow* window = nullptr;
};

int Count(const std::vector<uint32_t>& image, uint32_t colour) {
    int n = 0;
    for (uint32_t p : image) n += p == colour;
    return n;
}

TEST_F(OutputTexts, TheTextIsInkedWhereItStandsInBandsOfAnyHeight) {
    Open("Font:: Sequence:16 Name:Arial/B\r\n");
    ExportGeometry g;
    const std::vector<uint32_t> whole = Image(0, &g);
    ASSERT_EQ(g.LastColumn, 300);
    // The stand-in inks four wide blocks in red from x 0.5 on, above the
    // baseline at y 0.5.
    const int red = Count(whole, 0xFF0000);
    EXPECT_GT(red, 4 * 10 * 15);
    const auto at = [&](double x, double y) {
        return whole[size_t(int(100 * (1 - y))) * size_t(g.LastColumn + 1) + size_t(int(100 * x))];
    };
    EXPECT_EQ(at(0.55, 0.55), 0xFF0000u) << "inside the first character";
    EXPECT_EQ(at(0.4, 0.55), 0xFFFFFFu) << "before the text";
    EXPECT_EQ(at(0.55, 0.45), 0xFFFFFFu) << "below the baseline";
    for (int32_t rows : {1, 7, 53}) EXPECT_EQ(Image(rows, &g), whole) << rows << "-row bands";
}

TEST_F(OutputTexts, AFontWithoutAUsableNameDrawsInTheStrokeFont) {
    ExportGeometry g;
    Open("", 0);
    const std::vector<uint32_t> strokes = Image(0, &g);
    EXPECT_GT(Count(strokes, 0xFF0000), 50);
    FreeDocumentWindow(window);
    // No FontRecord, and a name that begins with a blank.
    Open("");
    EXPECT_EQ(Image(0, &g), strokes) << "no record";
    FreeDocumentWindow(window);
    Open("Font:: Sequence:16 Name:Arial\r\n");
    EXPECT_NE(Image(0, &g), strokes) << "a usable name";
    ASSERT_TRUE(ReplaceCellText(FirstTextCell(FindFontRecord(window->ActiveDataFile, 16)), " Arial"));
    EXPECT_EQ(Image(0, &g), strokes) << "a blank first";
}

TEST_F(OutputTexts, AStrokeTextIsDrawnOnlyWhereItsStoredBoxReaches) {
    // The four glyphs reach about x 1.5; a region to the right of x 1.2 meets
    // them, but not the box of a text stored as 0.1 long.
    ExportGeometry g;
    Open("", 0, "1", "1.2,0;3,1");
    EXPECT_GT(Count(Image(0, &g), 0xFF0000), 10) << "the stored length reaches the region";
    FreeDocumentWindow(window);
    Open("", 0, "0.1", "1.2,0;3,1");
    EXPECT_EQ(Count(Image(0, &g), 0xFF0000), 0) << "the box lies left of the region";
}

// The document drawn into one band of that size at that scale (pixels per
// inch), with the arcs of stroke texts cut as the tolerance allows.
std::vector<uint32_t> Drawn(EditingWindow* window, double scale, double tolerance, int32_t columns, int32_t rows) {
    std::vector<uint32_t> pixels(size_t(columns) * size_t(rows));
    OutputRaster r;
    r.Document = window->ActiveDataFile;
    r.Band = {0xFFFFFF, -1, pixels.data(), rows - 1, columns - 1, columns * 4};
    r.Scale = scale;
    r.ChordTolerance = tolerance;
    RasteriseDocument(r);
    return pixels;
}

// Whether every pixel of that colour in a has one within a pixel in b.
bool InkedNear(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int32_t columns, uint32_t colour) {
    const int32_t rows = int32_t(a.size()) / columns;
    for (int32_t y = 0; y < rows; y++)
        for (int32_t x = 0; x < columns; x++) {
            if (a[size_t(y) * columns + x] != colour) continue;
            bool near = false;
            for (int32_t dy = -1; dy <= 1 && !near; dy++)
                for (int32_t dx = -1; dx <= 1 && !near; dx++) {
                    const int32_t yy = y + dy, xx = x + dx;
                    near = yy >= 0 && yy < rows && xx >= 0 && xx < columns && b[size_t(yy) * columns + xx] == colour;
                }
            if (!near) return false;
        }
    return true;
}

TEST_F(OutputTexts, ThePreviewCutsTextArcsIntoFewerChordsOnlyWhereThePixelsHideIt) {
    // "OOOO" 0.2 inch high: its arcs have a radius of about 0.1 inch.
    Open("", 0, "1", "0,0;3,1", "OOOO");
    struct Case {
        double scale;        // pixels per inch
        bool sameAsExports;  // the arcs span enough pixels for every chord
    };
    for (const Case c : {Case{20, false}, Case{60, false}, Case{2000, true}}) {
        const int32_t columns = int32_t(1.6 * c.scale), rows = int32_t(0.8 * c.scale);   // the text lies inside
        const std::vector<uint32_t> exported = Drawn(window, c.scale, 0, columns, rows);
        const std::vector<uint32_t> preview = Drawn(window, c.scale, 0.5, columns, rows);
        ASSERT_GT(Count(exported, 0xFF0000), 0) << c.scale;
        if (c.sameAsExports) {
            EXPECT_TRUE(preview == exported) << c.scale;
            continue;
        }
        EXPECT_FALSE(preview == exported) << c.scale << ": fewer chords for a small text";
        EXPECT_TRUE(InkedNear(preview, exported, columns, 0xFF0000)) << c.scale;
        EXPECT_TRUE(InkedNear(exported, preview, columns, 0xFF0000)) << c.scale;
    }
}

}  // namespace
