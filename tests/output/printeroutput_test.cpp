// What the Printer Output dialog decides: the form it opens with (a
// document without a Print record, an empty manual rectangle falling back),
// the Flags its controls compose, the Scaling field switching between a
// factor and dots per inch, the layer colour edits that Escape takes back
// and Apply keeps, and the record it writes, which marks the document.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/tables.h"
#include "core/textbuild.h"
#include "core/units.h"
#include "format/headerrecords.h"
#include "output/printer.h"
#include "output/printeroutput.h"
#include "output/printsetup.h"
#include "tests/render/renderdoc.h"
#include "tests/testfiles.h"

namespace {

// Fixture for the tests that need a document. Open writes a small board file and loads it into
// window; a test then opens form on that window, changes it and writes it back, and the helpers
// read the outcome from the document's own cells rather than from the form, so a change that only
// reached the form is noticed.
class PrinterOutputDialog : public testfiles::TempFolderTest<> {
protected:
    PrinterOutputDialog() : TempFolderTest("printeroutput") {}
    // The window goes before the base class tears down the folder its document came from. A test
    // that never calls Open, such as the one composing Flags, passes null here.
    void TearDown() override {
        FreeDocumentWindow(window);
        TempFolderTest::TearDown();
    }
    // The header text goes between the Units record and the two layers, where a test places its
    // Print record or nothing. Top is shown on screen and has a print colour; Bottom is hidden
    // (the minus sign) and has none, which the FASC test relies on. Call it once per test: a
    // second call would overwrite window and the first document would not be freed. Returns null
    // when loading fails, so callers assert on the result.
    Cell* Open(const std::string& header) {
        const std::string path = (folder / "board.pcb").string();
        testfiles::WriteWholeFile(path,
                                  "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: board.pcb\r\n"
                                  "File Type: PCB\r\n\r\nUnits:: Default:1.000000\" Table:25.4mm\r\n" +
                                      header +
                                      "Layer:: Type:2 Screen:+FF0000 Print:+00FFFF Name:Top\r\n"
                                      "Layer:: Type:10 Screen:-0000FF Name:Bottom\r\n\r\n"
                                      "Line:: Layer:\"Top\" Width:0.05 Vertices:0.5,0.5;3,0.5\r\n\r\nEND OF FILE\r\n");
        window = LoadNativeDocument(path);
        EXPECT_NE(window, nullptr);
        if (!window) return nullptr;
        LoadUnitsTable(window);
        return window->ActiveDataFile;
    }
    // Gives the Print record as the text a saved file would hold, so sub-cell order and left-out
    // sub-cells can be compared. The buffer starts zeroed and is returned up to its first zero
    // byte.
    std::string PrintLine() {
        Cell* record = FindHeaderRecord(window->ActiveDataFile, kHeaderKeyPrint);
        if (!record) return "(none)";
        std::vector<char> buffer(4096);
        OutCursor out = OutCursorOf(buffer.data(), buffer.size());
        WriteHeaderRecord(WindowRing(window), record, out, 0);
        return buffer.data();
    }
    // Reads the print colour from the layer's record, not from the form's copy. The top byte is 0
    // for a printed layer and 1 for one left out, the lower three are the colour: 0x0100FFFF is
    // 00FFFF, not printed. 0xDEAD marks a missing sub-cell and equals no value a test expects. The
    // form must have been opened first, as its layers lead to the records.
    uint32_t StoredPrint(int layer) {
        Cell* cell = FindSubCell(form.layers[size_t(layer)].record, kLayerCodePrint);
        return cell ? cell->a.u32[0] : 0xDEAD;
    }
    bool Modified() { return window->ActiveDataFile->subType & kDocModified; }

    // Owned by the fixture from Open until TearDown.
    EditingWindow* window = nullptr;
    PrinterOutputForm form;
};

TEST_F(PrinterOutputDialog, ADocumentWithoutAPrintRecordOpensAsABitmapPrintAndConfirmsCode128) {
    Cell* document = Open("");
    ASSERT_TRUE(document);
    form = OpenPrinterOutputForm(window);
    EXPECT_EQ(form.output, kOutputDibToPrinter);
    EXPECT_STREQ(kDepthListTexts[form.depthIndex], "24-bit color");
    EXPECT_EQ(form.scaleMode, uint32_t(kPrintToScale));
    EXPECT_EQ(form.region, uint32_t(kVisibleArea)) << "0,0,0,0 is empty and there is no block";
    EXPECT_EQ(PrinterOutputCode(form), 128);
    // The document had no Print record, so this call has to create one; PrintLine below would
    // otherwise give "(none)".
    ASSERT_TRUE(WritePrinterOutputRecord(document, form, false));
    // The word holds the four Flags numbers from its low byte upwards: 2 is the visible area, 0 no
    // excluded items, 0x18 is 24-bit depth and the top byte 0 a bitmap to the printer. The text
    // form leaves that last zero out, hence "2,0,24".
    EXPECT_EQ(ReadPrintSetup(document).Flags, 0x00180002u);
    EXPECT_TRUE(Modified()) << "closing asks before the set-up is lost";
    // The sub-cells in the record's text order, without a transparency.
    EXPECT_EQ(PrintLine(), "Print:: Flags:2,0,24 Bounds:0,0;0,0 Scaling:0");
}

// Region, scale mode and options are or-ed into the low byte, the excluded items fill the second,
// the depth in bits the third and the output the fourth. For the template's row that is 3 | 0x0C |
// 0x20 = 0x2F, or 47, then 0, then 24. The dialog's code equals the output byte except for the
// bitmap print, whose byte is 0 and whose code is 128.
TEST_F(PrinterOutputDialog, ControlsComposeTheFlagsWord) {
    struct Case {
        const char* name;
        uint32_t region, scaleMode, options, excluded;
        int depthIndex;
        PrinterOutputButton output;
        uint32_t flags;
        int code;
    };
    const Case cases[] = {
        {"scale to page, entire file", kEntireFile, kScaleToPage, 0, 0, 6, kOutputDibToPrinter, 0x0018000F, 128},
        {"holes and texts left out", kManualRectangle, 0, 0, 0x21, 6, kOutputDibToPrinter, 0x00182100, 128},
        {"the template's 47,0,24", kEntireFile, kScaleToPage, kCentreOnPage, 0, 6, kOutputDibToPrinter, 0x0018002F,
         128},
        {"no depth chosen is 32 bits", kBlockRectangle, 0, 0x80 | 0x40, 0, -1, kOutputPixelFile, 0x012000C1, 1},
        {"PDF file, 1-bit", kVisibleArea, 0, kUseScreenBackground, 0, 0, kOutputPdfFile, 0x04010012, 4},
        {"PostScript to the printer", kEntireFile, kScaleToX, 0, 0x08, 4, kOutputPostScriptToPrinter, 0x02060807, 2},
    };
    for (const Case& c : cases) {
        // No document is opened here: both functions work from the form's fields alone.
        PrinterOutputForm f;
        f.region = c.region, f.scaleMode = c.scaleMode, f.options = c.options, f.excluded = c.excluded;
        f.depthIndex = c.depthIndex, f.output = c.output;
        EXPECT_EQ(ComposePrinterOutputFlags(f), c.flags) << c.name;
        EXPECT_EQ(PrinterOutputCode(f), c.code) << c.name;
    }
}

// Flags 44 is 0x2C: manual rectangle (0), scale to page (0x0C) and centred (0x20). The second
// number, 33, is the excluded mask 0x21, 8 the depth, and 4 the PDF output.
TEST_F(PrinterOutputDialog, TheStoredRecordOpensWithItsFallbacks) {
    Cell* document = Open("Print:: Flags:44,33,8,4 Scaling:2.5 Bounds:1,1;3,2 TransparencyColor:00FF80");
    ASSERT_TRUE(document);
    form = OpenPrinterOutputForm(window);
    EXPECT_EQ(form.region, uint32_t(kManualRectangle));
    EXPECT_EQ(form.options, uint32_t(kCentreOnPage));
    EXPECT_EQ(form.excluded, 0x21u);
    EXPECT_STREQ(kDepthListTexts[form.depthIndex], "8-bit gray");
    EXPECT_EQ(form.output, kOutputPdfFile);
    EXPECT_EQ(form.scaling, "2.5");
    EXPECT_EQ(form.scalingLabel, "Scaling Factor") << "a file output prints to scale";
    EXPECT_EQ(form.transparency, "00FF80");
    // The depth list is off for a PDF, while the next test finds it on for a pixel file; the
    // stored depth of 8 is kept all the same and written back.
    EXPECT_FALSE(DepthListEnabled(form));
    // Rewritten as it came, with the transparency last.
    ASSERT_TRUE(WritePrinterOutputRecord(document, form, false));
    // The first number is 32 and no longer 44: a file output prints to scale, so the scale-to-page
    // bits 0x0C are gone and only the centring bit remains.
    EXPECT_EQ(PrintLine(), "Print:: Flags:32,33,8,4 Bounds:1,1;3,2 Scaling:2.5 TransparencyColor:00FF80");
    // A manual rectangle that is empty falls back to the visible area.
    form.bounds[2] = 1;
    // The rectangle now runs from 1,1 to 1,2 and has no width. Writing it still succeeds; the
    // fallback shows when the form is opened again.
    ASSERT_TRUE(WritePrinterOutputRecord(document, form, false));
    EXPECT_EQ(OpenPrinterOutputForm(window).region, uint32_t(kVisibleArea));
    // An empty transparency field writes no sub-cell.
    form.transparency = " ";
    ASSERT_TRUE(WritePrinterOutputRecord(document, form, false));
    // A field of blanks counts as empty, and a record without the sub-cell reads back as -1.
    EXPECT_EQ(ReadPrintSetup(document).TransparencyColour, -1);
}

// A factor of 1 corresponds to 300 dots per inch. Switching to a pixel file multiplies the field
// by 300, switching away divides by it, and choosing the output already in force must leave the
// number alone.
TEST_F(PrinterOutputDialog, TheScalingFieldTurnsIntoDotsPerInchAndBack) {
    ASSERT_TRUE(Open("Print:: Flags:3,0,24 Scaling:1 Bounds:0,0;0,0\r\n"));
    form = OpenPrinterOutputForm(window);
    EXPECT_EQ(form.scaling, "1");
    ChoosePrinterOutput(form, kOutputPixelFile);
    EXPECT_EQ(form.scaling, "300");
    EXPECT_EQ(form.scalingLabel, "Dots Per Inch");
    EXPECT_TRUE(DepthListEnabled(form));
    ChoosePrinterOutput(form, kOutputPixelFile);
    EXPECT_EQ(form.scaling, "300") << "not multiplied twice";
    // 300 / 300 gives 1, now written with four decimals; the "1" seen at first was the stored
    // number.
    ChoosePrinterOutput(form, kOutputDibToPrinter);
    EXPECT_EQ(form.scaling, "1.0000");
    EXPECT_EQ(form.scalingLabel, "Scaling Factor");
    ChoosePrinterOutput(form, kOutputPixelFile);
    form.scaling = "600";
    // The typed 600 is what gets converted: 600 / 300 = 2.
    ChoosePrinterOutput(form, kOutputPdfFile);
    EXPECT_EQ(form.scaling, "2.0000");
    EXPECT_EQ(PrinterOutputCode(form), 4);
    // The scale buttons.
    ChooseScaleMode(form, kScaleToX, 8.0, 10.5);
    // The two sizes passed in are what the field offers: the first for X, the second for Y. Going
    // back to print to scale resets the factor to 1 instead of keeping the last size.
    EXPECT_EQ(form.scaling, "8.0000");
    EXPECT_EQ(form.scalingLabel, "X Size");
    ChooseScaleMode(form, kScaleToY, 8.0, 10.5);
    EXPECT_EQ(form.scaling, "10.5000");
    ChooseScaleMode(form, kScaleToPage, 8.0, 10.5);
    EXPECT_EQ(form.scalingLabel, "");
    ChooseScaleMode(form, kPrintToScale, 8.0, 10.5);
    EXPECT_EQ(form.scaling, "1.0000");
}

// Edits go straight into the layer records, so Escape needs a baseline to restore. Opening the
// form sets it, and writing the record with true as the last argument, as Apply does, replaces it
// with the current colours.
TEST_F(PrinterOutputDialog, LayerColoursChangeAtOnceEscapeTakesThemBackApplyKeepsThem) {
    Cell* document = Open("");
    ASSERT_TRUE(document);
    form = OpenPrinterOutputForm(window);
    ASSERT_EQ(form.layers.size(), 2u);
    EXPECT_EQ(form.layers[0].name, "Top");
    EXPECT_EQ(form.layers[0].print, 0x0000FFFFu);

    // "&Disable" then Escape.
    SetLayerPrinted(document, form.layers[0], false);
    EXPECT_EQ(StoredPrint(0), 0x0100FFFFu) << "written into the record at once";
    EXPECT_TRUE(Modified());
    EscapePrinterOutput(document, form);
    EXPECT_EQ(StoredPrint(0), 0x0000FFFFu);

    // "&FASC": the screen colour complemented, a hidden layer stays unprinted.
    FascLayerColours(document, form);
    EXPECT_EQ(StoredPrint(0), 0x0000FFFFu) << "screen 0x00FF0000";
    // Bottom's screen colour 0000FF complements to FFFF00, and the top byte 1 keeps it out of the
    // print.
    EXPECT_EQ(StoredPrint(1), 0x01FFFF00u) << "hidden on screen";
    // "&New CMY Color", a double click, a cancelled colour dialog.
    SetLayerColour(document, form.layers[0], 0x00FF00);
    // The colour passed in is a screen colour and is stored complemented: FFFFFF less 00FF00 is
    // FF00FF.
    EXPECT_EQ(StoredPrint(0), 0x00FF00FFu);
    // 0xFFFFFFFF stands for a cancelled colour dialog and must change nothing.
    SetLayerColour(document, form.layers[0], 0xFFFFFFFFu);
    EXPECT_EQ(StoredPrint(0), 0x00FF00FFu);
    ToggleLayerPrinted(document, form.layers[0]);
    EXPECT_EQ(StoredPrint(0), 0x01FF00FFu);

    // Apply makes the colours the baseline: Escape keeps them.
    ASSERT_TRUE(WritePrinterOutputRecord(document, form, true));
    // This edit comes after Apply, so Escape undoes it alone: the layer returns to unprinted, as
    // it was when applied.
    SetLayerPrinted(document, form.layers[0], true);
    EscapePrinterOutput(document, form);
    EXPECT_EQ(StoredPrint(0), 0x01FF00FFu);
    EXPECT_EQ(StoredPrint(1), 0x01FFFF00u);
}

TEST(PrintPageInfo, TheSetupTabReadsThePrintersPage) {
    // 8.5 by 11 inches at 600 dpi with 0.167 inch margins (100 dots).
    PrinterPageFacts facts;
    facts.known = true;
    facts.caps = {600, 600, 4900, 6400, 5100, 6600, 100, 100, 0};
    facts.device = "Office Laser";
    facts.copies = 2;
    facts.bitsPerPixel = 1;
    const std::array<std::string, 14> expected = {
        "Office Laser", "Monochrome",  "1 bit per pixel", "Portrait", "600x600 dpi", "2 sheets", "4900 pixels",
        "6400 pixels",  "8.500\"",     "11.000\"",       "0.167\"",  "0.167\"",     "0.167\"",  "0.167\""};
    // Sizes are dots over resolution: 5100 / 600 = 8.5 inches. The far margins are what the
    // printable area and the near offset leave of the sheet: 5100 - 100 - 4900 = 100 dots, or
    // 0.167 inch.
    EXPECT_EQ(PrintPageInfoTexts(facts), expected);
    facts.colour = true, facts.bitsPerPixel = 24, facts.copies = 1;
    // A sheet wider than high reads as landscape. The printable area is not swapped along with it,
    // so the margin texts are not checked here.
    facts.caps.PhysicalWidth = 6600, facts.caps.PhysicalHeight = 5100;
    const std::array<std::string, 14> landscape = PrintPageInfoTexts(facts);
    EXPECT_EQ(landscape[1], "Color");
    EXPECT_EQ(landscape[2], "24 bits per pixel");
    EXPECT_EQ(landscape[3], "Landscape");
    EXPECT_EQ(landscape[5], "1 sheet");
    PrinterPageFacts none;
    // Facts left at their defaults, as when there is no printer, must give "Unknown" in all
    // fourteen places rather than zeros.
    for (const std::string& text : PrintPageInfoTexts(none)) EXPECT_EQ(text, "Unknown");
}

TEST(PrintPageInfo, ThePreviewFramesFitThePage) {
    PrinterPageFacts facts;
    facts.known = true;
    facts.caps = {600, 600, 4900, 6400, 5100, 6600, 100, 100, 0};
    // A portrait page in a 300 by 300 frame: as high as the frame, centred.
    PreviewFrames p = LayOutPreview(facts, false, 300, 300);
    EXPECT_EQ(p.pageHeight, 300);
    // The scale is 300 pixels to 6600 dots, and fractions are cut off: 5100 dots give 231.8, so
    // 231. The page then starts at (300 - 231) / 2 = 34, the 100-dot offset becomes 4 and the 4900
    // printable dots 222.
    EXPECT_EQ(p.pageWidth, 231);
    EXPECT_EQ(p.pageX, 34);
    EXPECT_EQ(p.areaX, 34 + 4);
    EXPECT_EQ(p.areaY, 4);
    EXPECT_EQ(p.areaWidth, 222);
    // Without a printer the area lies 8 pixels inside the frame; a file
    // output has no page and the whole frame to draw in.
    p = LayOutPreview(PrinterPageFacts{}, false, 300, 200);
    EXPECT_EQ(p.pageWidth, 300);
    EXPECT_EQ(p.areaX, 8);
    // 8 pixels are taken off at both ends: 200 - 16 = 184.
    EXPECT_EQ(p.areaHeight, 184);
    p = LayOutPreview(facts, true, 300, 200);
    EXPECT_EQ(p.pageWidth, 0);
    EXPECT_EQ(p.areaWidth, 300);
    EXPECT_EQ(p.areaHeight, 200);
}

// A setting is left, top, width and height, while the result is a rectangle with right and bottom:
// 100,50,600,400 ends at 700,450. Without one, each side moves in by an eighth of the view: 800 by
// 600 at 40,20 gives 140,95 and a box of 600 by 450. A box that is too small is still returned,
// but move is false. In the small view 340 / 8 is cut to 42 and the width is three quarters of
// 340, 255.
TEST(PlotterOutputBox, TheSettingOrTheViewPlacesTheDialog) {
    const ScreenRect view = {40, 20, 840, 620};   // 800 by 600
    struct Case {
        const char* name;
        const char* setting;
        ScreenRect view, expected;
        bool move;
    };
    const Case cases[] = {
        {"stored", "100,50,600,400;", view, {100, 50, 700, 450}, true},
        {"none: the view moved in by an eighth", "", view, {140, 95, 740, 545}, true},
        {"stored too narrow", "10,10,255,400;", view, {10, 10, 265, 410}, false},
        {"stored too low", "-20,10,900,200;", view, {-20, 10, 880, 210}, false},
        {"a small view", nullptr, {0, 0, 340, 800}, {42, 100, 297, 700}, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so a call that never sets it fails the test.
        bool move = !c.move;
        const ScreenRect r = PlotterOutputBoxRect(c.setting, c.view, &move);
        EXPECT_EQ(r.left, c.expected.left) << c.name;
        EXPECT_EQ(r.top, c.expected.top) << c.name;
        EXPECT_EQ(r.right, c.expected.right) << c.name;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.name;
        EXPECT_EQ(move, c.move) << c.name;
    }
    // "&Save" writes what the next opening reads back.
    const std::string saved = FormatPlotterOutputBox({-8, 30, 792, 630});
    // The corners are saved as a position and a size: 792 - (-8) = 800 and 630 - 30 = 600. The
    // negative left edge, a dialog partly off the screen, has to survive the round trip.
    EXPECT_EQ(saved, "-8,30,800,600;");
    bool move = false;
    const ScreenRect back = PlotterOutputBoxRect(saved.c_str(), view, &move);
    EXPECT_TRUE(move);
    EXPECT_EQ(back.left, -8);
    EXPECT_EQ(back.bottom, 630);
}

TEST(PlotterOutputBox, ResizingKeepsTheButtonsInOneRowAndGrowsThePreview) {
    // The template's pieces at base units of 6 by 13 pixels (client pixels).
    ScreenRect pieces[kPlotterOutputPieces];
    pieces[kPieceEscape] = {597, 393, 669, 416};
    pieces[kPieceSetup] = {15, 351, 90, 374};
    pieces[kPieceSave] = {354, 393, 426, 416};
    pieces[kPieceFasc] = {15, 351, 75, 374};
    pieces[kPieceApply] = {435, 393, 507, 416};
    pieces[kPieceConfirm] = {516, 393, 588, 416};
    pieces[kPieceHelpTips] = {6, 399, 111, 415};
    pieces[kPieceTabs] = {6, 6, 348, 383};
    pieces[kPieceLayerList] = {15, 35, 339, 344};
    pieces[kPiecePreview] = {357, 26, 669, 383};
    pieces[kPieceTitle] = {357, 6, 669, 22};
    const DialogUnits units = {6, 13, 1};
    for (int width : {678, 1000}) {
        const int height = width == 678 ? 426 : 700;
        ScreenRect p[kPlotterOutputPieces];
        // The layout changes the rectangles in place, so each size starts from a fresh copy of the
        // template and not from the previous result.
        std::copy(pieces, pieces + kPlotterOutputPieces, p);
        LayOutPlotterOutput(p, width, height, units);
        const std::string at = std::to_string(width) + " by " + std::to_string(height);
        // Half of the base height 13 is 6, and two borders of 1 make 2; at a height of 426 the row
        // ends at 418.
        const int bottom = height - 6 - 2;   // half a unit and two borders
        for (PlotterOutputPiece b : {kPieceEscape, kPieceSetup, kPieceSave, kPieceFasc, kPieceApply, kPieceConfirm}) {
            EXPECT_EQ(p[b].bottom, bottom) << at << " button " << int(b);
            EXPECT_EQ(p[b].bottom - p[b].top, 23) << at << " button " << int(b);
            EXPECT_EQ(p[b].right - p[b].left, pieces[b].right - pieces[b].left) << at << " button " << int(b);
        }
        EXPECT_EQ(p[kPieceEscape].right, width - 6 - 2) << at;
        EXPECT_EQ(p[kPieceFasc].left, 15) << at << ": the Layers tab's button stays under its tab";
        EXPECT_EQ(p[kPieceSetup].left, 15) << at;
        // Leftwards from "&Escape" without overlap, "&Hide Help Tips" centred
        // between "&Save" and "&Escape", a quarter unit below the row's middle.
        EXPECT_LT(p[kPieceConfirm].right, p[kPieceApply].left) << at;
        EXPECT_LT(p[kPieceApply].right, p[kPieceSave].left) << at;
        EXPECT_LT(p[kPieceSave].right, p[kPieceHelpTips].left) << at;
        EXPECT_LT(p[kPieceHelpTips].right, p[kPieceEscape].left) << at;
        // The gaps on both sides may differ by one pixel, because an odd remainder cannot be split
        // evenly.
        EXPECT_NEAR(p[kPieceHelpTips].left - p[kPieceSave].right, p[kPieceEscape].left - p[kPieceHelpTips].right, 1)
            << at;
        EXPECT_EQ(p[kPieceHelpTips].right - p[kPieceHelpTips].left, 105) << at;
        // The row is 23 high, so its middle lies 11.5 above the bottom; the 3 is a quarter of 13,
        // cut off.
        EXPECT_NEAR((p[kPieceHelpTips].top + p[kPieceHelpTips].bottom) / 2.0, bottom - 11.5 + 3, 1) << at;
        // The tab control and the list keep their widths and grow down.
        const int rowTop = bottom - 23;
        EXPECT_EQ(p[kPieceTabs].right, 348) << at;
        EXPECT_EQ(p[kPieceTabs].bottom, rowTop - 6) << at;
        EXPECT_EQ(p[kPieceLayerList].right, 339) << at;
        EXPECT_EQ(p[kPieceLayerList].bottom, rowTop - 13) << at;
        EXPECT_EQ(p[kPiecePreview].left, 357) << at;
        EXPECT_EQ(p[kPiecePreview].right, width - 6) << at;
        EXPECT_EQ(p[kPiecePreview].bottom, rowTop - 6) << at;
        EXPECT_EQ(p[kPieceTitle].right - p[kPieceTitle].left, 312) << at;
        // Left plus right is twice the centre, so a tolerance of 1 allows half a pixel.
        EXPECT_NEAR(p[kPieceTitle].left + p[kPieceTitle].right, p[kPiecePreview].left + p[kPiecePreview].right, 1)
            << at << ": the title centred over the preview";
    }
    // Dragging stops where the "Output Formatting" group still fits.
    const ScreenPoint least = PlotterOutputLeastCorner({115, 300, 445, 450}, units);
    // The group's right edge 445 plus its own width, 445 - 115 = 330. Below it there must be room
    // for three base heights, 39, less 2.
    EXPECT_EQ(least.x, 445 + 330);
    EXPECT_EQ(least.y, 450 + 39 - 2);
}

// The stored name may be the cut-off beginning of a local printer's name, compared without regard
// to case. The test only goes that way round: "Office Laser 2 colour" is longer than "office laser
// 2" and does not match it. "OFFICE LASER" begins two names and takes the first. A name without a
// match comes back unchanged, and an empty one stays empty although it would begin every name.
TEST(PrinterSetup, AStoredDeviceNameFindsItsLocalPrinter) {
    const std::vector<std::string> local = {"Office Laser", "Plotter on the second floor, room 214, west wing",
                                            "office laser 2"};
    struct Case {
        const char* name;
        std::string device, expected;
    };
    const Case cases[] = {
        {"whole name", "Office Laser", "Office Laser"},
        {"other case, first match wins", "OFFICE LASER", "Office Laser"},
        {"cut to 31 characters", "Plotter on the second floor, ro", "Plotter on the second floor, room 214, west wing"},
        {"not among them", "Photo Printer", "Photo Printer"},
        {"longer than each", "Office Laser 2 colour", "Office Laser 2 colour"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchPrinterName(local, c.device), c.expected) << c.name;
}

}  // namespace
