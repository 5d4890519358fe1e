// Texts on the output raster: a document's TrueType fonts rendered
// through the platform's text renderer (natively a stand-in that inks one
// block per character) into the band, the same in bands of any height; a
// font without a usable name falls back to the stroke font; a stroke text
// is drawn only in the bands its stored box reaches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/editwindow.h"
#include "core/fonttable.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/units.h"
#include "output/imageexport.h"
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
    // A red text "MMMM" 0.2 inch high at 0.5, 0.5 in font 16, in a 3 by 1
    // inch region exported at 100 dots per inch.
    void Open(const char* fontRecord, int font = 16, const char* length = "1", const char* bounds = "0,0;3,1") {
        const std::string path = (folder / "text.pcb").string();
        testfiles::WriteWholeFile(
            path, std::string("Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: text.pcb\r\nFile Type: PCB\r\n\r\n"
                              "Units:: Default:1.000000\" Table:25.4mm\r\n"
                              "Print:: Flags:0,0,24,1 Scaling:100 Bounds:") + bounds + "\r\n" +
                      fontRecord +
                      "Layer:: Type:2 Screen:+FF0000 Print:+00FFFF Name:Top\r\n\r\n"
                      "Text:: Layer:\"Top\" InsertionPoint:0.5,0.5 Height:0.2 Length:" + length + " Font:" + std::to_string(font) + " Data:MMMM\r\n\r\n"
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

}  // namespace
