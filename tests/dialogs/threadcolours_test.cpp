// Tests of the thread colours window's rules: RGB and HSV numbers that
// follow each other (typed numbers out of range are clamped before they
// are combined), the picture click's corners, and writing a colour into a
// thread layer made by the DST importer: the document becomes modified, a
// hidden layer is shown again, the Only mode survives, and a layer that is
// gone is not written. A colour written is kept when the document is saved
// and opened again.
#include <gtest/gtest.h>

#include <string>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/tables.h"
#include "dialogs/threadcolours.h"
#include "filters/embroidery.h"
#include "format/nativefile.h"
#include "platform/clock.h"
#include "tests/filters/importtests.h"

namespace {

uint32_t ReadNative(EditingWindow* w, Cell* d, BufferedFile* f, const char* n, uint16_t c) {
    return ReadNativeDataFile(w, d, f, n, c);
}

std::string Describe(const ThreadColourFields& f) {
    return std::to_string(f.red) + "," + std::to_string(f.green) + "," + std::to_string(f.blue) + " / " +
           std::to_string(f.hue) + "," + std::to_string(f.saturation) + "," + std::to_string(f.value);
}

TEST(ThreadColourFieldsRules, RgbAndHsvFollowEachOther) {
    struct Case {
        const char* name;
        ThreadColourFields fields;
        const char* expected;
        uint32_t colour;
    };
    const Case cases[] = {
        {"a red layer's row", FieldsOfColour(0xFF0000), "255,0,0 / 0,100,100", 0xFF0000},
        {"the hidden bit is not a component", FieldsOfColour(0x1FF0000), "255,0,0 / 0,100,100", 0xFF0000},
        {"grey 128: value truncated", FieldsFromRgb(128, 128, 128), "128,128,128 / 0,0,50", 0x808080},
        {"value slider to 100 at H 0, S 100", FieldsFromHsv(0, 100, 100), "255,0,0 / 0,100,100", 0xFF0000},
        {"half value", FieldsFromHsv(0, 0, 50), "127,127,127 / 0,0,50", 0x7F7F7F},
        {"Red typed as 300 is 255, not a spill", FieldsFromRgb(300, 0, 0), "255,0,0 / 0,100,100", 0xFF0000},
        {"negative numbers are 0", FieldsFromRgb(-7, 256, -1), "0,255,0 / 33,100,100", 0x00FF00},
        {"HSV typed past 100", FieldsFromHsv(-3, 250, 900), "255,0,0 / 0,100,100", 0xFF0000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Describe(c.fields), c.expected) << c.name;
        EXPECT_EQ(ColourOfFields(c.fields), c.colour) << c.name;
    }
}

TEST(ThreadColourFieldsRules, PictureCorners) {
    ColourPicture* picture = BuildColourChooserPicture();
    ASSERT_NE(picture, nullptr);
    const int w = 300, h = 100;
    EXPECT_EQ(ThreadPictureColour(picture, 0, 0, w, h), 0xFFFEFEu);
    EXPECT_EQ(ThreadPictureColour(picture, -20, -5, w, h), 0xFFFEFEu);
    EXPECT_EQ(ThreadPictureColour(picture, 0, 128, 768, 256), 0xFF0000u);   // row 127
    // The lowest row and right-most column of the control: never black, never the last column.
    EXPECT_EQ(ThreadPictureColour(picture, w - 1, h - 1, w, h), ColourPicturePixel(764, 252, 2));
    EXPECT_NE(ThreadPictureColour(picture, 767, 255, 768, 256), 0u);
    EXPECT_EQ(ThreadPictureColour(picture, 767, 255, 768, 256), ColourPicturePixel(766, 254, 2));
    delete picture;
}

TEST(ThreadColourWrite, IntoTheThreadLayers) {
    std::string dst = "LA:x\rST:1\rCO:1\r+X:1\r-X:1\r+Y:1\r-Y:1\r";
    dst.resize(512, ' ');
    dst += std::string("\x01\0\x03", 3);
    importtests::ImportDocument doc(kEditorEmbroidery);
    ASSERT_NE(doc.ReadBytes(ImportDstStitches, "t.dst", dst), 0u);
    SetModified(doc.head, 0);
    EditingWindow* w = doc.window;
    ASSERT_EQ(ThreadLayerColour(doc.head, 2), 0x0A55A3u);

    w->RedrawRequest = 0;
    ASSERT_EQ(SelectThreadLayer(w, doc.head, 2), 1);
    EXPECT_EQ(GetHeaderRecord(doc.head, kHeaderKeyDisplay)->value, 2);
    EXPECT_EQ(w->RedrawRequest, kRepaintNewLayer);
    EXPECT_FALSE(doc.head->subType & kDocModified) << "selecting writes nothing";

    // Hidden layer, Only mode on: the written word shows it and the mode stays.
    FindSubCell(FindLayer(doc.head, 2), kLayerCodeScreen)->a.u = 0x1FF0000;
    w->RedrawRequest = kRepaintLayerOnly;
    ASSERT_EQ(WriteThreadColour(w, doc.head, 2, ColourOfFields(FieldsFromRgb(300, 0, 0))), 1);
    EXPECT_EQ(ThreadLayerColour(doc.head, 2), 0xFF0000u);
    EXPECT_EQ(w->RedrawRequest, kRepaintOnly);
    EXPECT_TRUE(doc.head->subType & kDocModified);
    EXPECT_EQ(ThreadLayerColour(doc.head, 1), 0x0E1F7Cu);

    // Saved and opened again, the thread keeps the colour written.
    std::string saved = importtests::WriteFile("threads.emb", "");
    BufferedFile* file = NewBufferedFile();
    ASSERT_TRUE(OpenWriteFile(file, saved.c_str()));
    LocalTime now = {2026, 12, 0, 15, 12, 0, 0, 0};
    EXPECT_NE(WriteNativeDataFile(w, file, 0, now), 0u);
    EXPECT_EQ(CloseFile(file), 1);
    FreeBufferedFile(file);
    importtests::ImportDocument reopened(kEditorEmbroidery);
    ASSERT_NE(reopened.Read(ReadNative, saved), 0u);
    EXPECT_EQ(ThreadLayerColour(reopened.head, 2), 0xFF0000u);
    EXPECT_EQ(ThreadLayerColour(reopened.head, 1), 0x0E1F7Cu);

    // A row whose layer is gone: nothing is written or made.
    SetModified(doc.head, 0);
    EXPECT_EQ(WriteThreadColour(w, doc.head, 9, 0x123456), 0);
    EXPECT_EQ(SelectThreadLayer(w, doc.head, 9), 0);
    EXPECT_EQ(FindLayer(doc.head, 9), nullptr);
    EXPECT_FALSE(doc.head->subType & kDocModified);
    EXPECT_EQ(ThreadLayerColour(doc.head, 9), 0u);
}

}  // namespace
