// Flattening a drawing: the area and pixel size of the document's first
// image rendered into a new pixel document, with the Print record's
// exclusions and over black.
#include <gtest/gtest.h>

#include <string>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/decode.h"
#include "core/items.h"
#include "core/units.h"
#include "filters/pixelimage.h"
#include "format/chains.h"
#include "format/nativefile.h"
#include "format/savefile.h"
#include "output/flatten.h"
#include "shell/flatten.h"
#include "tests/render/renderdoc.h"
#include "tests/testfiles.h"

namespace {

class Flatten : public testfiles::TempFolderTest<> {
protected:
    Flatten() : TempFolderTest("flatten") {}
    void TearDown() override {
        FreeDocumentWindow(window);
        TempFolderTest::TearDown();
    }
    // A 100 by 50 image of 0.01 inch pixels at 3, 2, black on its left half
    // and white on its right, under a red track
    // at y 2.25 and a blue one outside the image.
    EditingWindow* Open(const char* flags) {
        std::string rows;
        for (int r = 0; r < 50; r++) {
            rows += "|";
            for (int c = 0; c < 100; c++) rows += std::string(c ? " " : "") + (c < 50 ? "000000" : "FFFFFF");
            rows += "\r\n";
        }
        const std::string path = (folder / "board.pcb").string();
        testfiles::WriteWholeFile(
            path, "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: board.pcb\r\nFile Type: PCB\r\n\r\n"
                  "Units:: Default:1.000000\" Table:25.4mm\r\n"
                  "Print:: Flags:" + std::string(flags) + " Scaling:1 Bounds:0,0;0,0\r\n"
                  "Layer:: Type:2 Screen:+FF0000 Print:+00FFFF Name:Top\r\n"
                  "Layer:: Type:10 Screen:+0000FF Print:+FFFF00 Name:Bottom\r\n\r\n"
                  "PixelArray:: InsertionPoint:3,2 Resolution:0.01 Anchor:BL Width:100 Height:50 Name:\"img.png\" "
                  "SpectralBands:3 BitsPerBand:8\r\n" + rows +
                  "Line:: Layer:\"Top\" Width:0.02 Vertices:3.2,2.25;3.8,2.25\r\n"
                  "Line:: Layer:\"Bottom\" Width:0.02 Vertices:0,0;1,0\r\n\r\nEND OF FILE\r\n");
        window = LoadNativeDocument(path);
        EXPECT_NE(window, nullptr);
        if (window) LoadUnitsTable(window);
        return window;
    }
    static uint32_t Pixel(const PixelBuffer* image, int row, int column) {
        const uint8_t* p = image->rowTable[row] + 4 * column;
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    EditingWindow* window = nullptr;
};

TEST_F(Flatten, TheImagesAreaBecomesANewPixelDocument) {
    ASSERT_TRUE(Open("3,0,24"));
    Cell* board = window->ActiveDataFile;
    ASSERT_EQ(FlattenDrawing(window), 1);
    Cell* flat = window->ActiveDataFile;
    ASSERT_NE(flat, board);
    EXPECT_EQ(DataFileKind(flat), kEditorPixel);
    EXPECT_EQ(flat->value, kFileTypeBmp);
    EXPECT_EQ(DocumentPath(flat), "C:\\test\\F_render.bmp") << "named after the board";
    Cell* item = nullptr;
    for (Cell* m = NextMember(flat); m != flat; m = NextMember(m))
        if (m->tag == kItemPixelArray) item = m;
    ASSERT_TRUE(item);
    PixelArrayData d;
    DecodePixelArray(&d, item);
    EXPECT_EQ(d.columns, 100);
    EXPECT_EQ(d.rows, 50);
    EXPECT_DOUBLE_EQ(d.x1, 0);
    EXPECT_DOUBLE_EQ(d.y1, 0);
    EXPECT_DOUBLE_EQ(d.resolution, 0.01);
    const PixelBuffer* image = d.image;
    ASSERT_TRUE(image);
    EXPECT_EQ(image->channels, 4);
    // Row 0 is y 2.49: the track at 2.25 lies on row 24, from column 20 to 80.
    EXPECT_EQ(Pixel(image, 24, 50), 0xFF0000u);
    EXPECT_EQ(Pixel(image, 5, 75), 0xFFFFFFu) << "the image itself";
    // A second flattening gets a name of its own.
    window->ActiveDataFile = board;
    ASSERT_EQ(FlattenDrawing(window), 1);
    EXPECT_NE(DocumentPath(window->ActiveDataFile), DocumentPath(flat));
}

TEST_F(Flatten, ExcludedImagesLeaveTheOtherItemsOverBlack) {
    ASSERT_TRUE(Open("3,8,24"));
    PixelBuffer* image = FlattenImageOf(window);
    ASSERT_TRUE(image);
    EXPECT_EQ(Pixel(image, 24, 50), 0xFF0000u);
    EXPECT_EQ(Pixel(image, 5, 75), 0u);
    FreePixelBuffer(image);
    // Without an image there is nothing to flatten.
    Cell* board = window->ActiveDataFile;
    Cell* empty = CreateDataFile(window, "empty.pcb", (uint32_t(kEditorPcb) << 16) | kFileTypeNative6);
    window->ActiveDataFile = empty;
    EXPECT_EQ(FlattenImageOf(window), nullptr);
    EXPECT_EQ(FlattenDrawing(window), 0);
    window->ActiveDataFile = board;
}

}  // namespace
