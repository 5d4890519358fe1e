// The Gerber and drill files of a board: which items each layer file
// plots (copper adds every through-hole pad and clears its hole, masks
// swell pads), in the units the set-up chose, the Excellon tools by hole
// size, and the files written beside the document by their suffixes.
#include "output/gerberwriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/textchain.h"
#include "core/units.h"
#include "format/headerparts.h"
#include "output/gerbersetup.h"
#include "platform/posix/messagebox_fake.h"
#include "render/strokefont.h"
#include "tests/render/renderdoc.h"
#include "tests/testfiles.h"

namespace {

// Layers count from 0, so TOP takes Top (2), BOT Bottom (3), TSS Silk (1) and TSM TopMask (4),
// while DRL names none. The three pads stand at x 1, 2 and 3, so a coordinate in the output tells
// which pad was plotted: the through-hole pad, the via or the mask's surface pad.
const char kBoard[] =
    "Layer:: Type:0 Screen:+FFFFFF Print:+000000 Name:Border\r\n"
    "Layer:: Type:0 Screen:+FFFFFF Print:+000000 Name:Silk\r\n"
    "Layer:: Type:2 Screen:+FF0000 Print:+000000 Name:Top\r\n"
    "Layer:: Type:10 Screen:+0000FF Print:+000000 Name:Bottom\r\n"
    "Layer:: Type:1 Screen:+00AA00 Print:+000000 Name:TopMask\r\n"
    "GerberFile:: Type:0 Suffix:TOP Layers:2\r\n"
    "GerberFile:: Type:8 Suffix:BOT Layers:3\r\n"
    "GerberFile:: Type:6 Suffix:TSS Layers:1\r\n"
    "GerberFile:: Type:2 Suffix:TSM Layers:4\r\n"
    "GerberFile:: Type:4 Suffix:DRL\r\n"
    "Line:: Layer:\"Top\" Width:.01\" Vertices:0,0;1,0\r\n"
    "Pad:: Layer:\"Top\" Type:T1 Center:1,1 Size:.06\" Hole:.03\"\r\n"
    "Pad:: Layer:\"Top\" Type:T3 Center:2,1 Size:.04\" Hole:.02\"\r\n"
    "Pad:: Layer:\"TopMask\" Type:S2 Center:3,1 Size:.1\",.05\"\r\n"
    "Arc:: Layer:\"Bottom\" Center:2,2 Radius:.5\" Width:.02\"\r\n"
    "Text:: Layer:\"Silk\" InsertionPoint:.3,1 Height:.1\" Length:.5\" Data:AB\r\n";

class GerberWriterTest : public testfiles::TempFolderTest<> {
protected:
    GerberWriterTest() : TempFolderTest("gerberwriter") {}
    // The stroke fonts are built before a document is opened, as the silk file plots its text as
    // strokes.
    void SetUp() override {
        TempFolderTest::SetUp();
        BuildLegacyStrokeFont();
        BuildDefaultStrokeFont();
        ResetMessageBoxFake();
    }
    void TearDown() override {
        FreeDocumentWindow(window);
        TempFolderTest::TearDown();
    }
    // Puts the test's GerberOut record ahead of the board's own records, so each test chooses its
    // units, stamp and swells. Returns null after a recorded failure.
    Cell* Open(const std::string& gerberOut) {
        const std::string path = (folder / "board.pcb").string();
        testfiles::WriteWholeFile(path, "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: b.pcb\r\nFile Type: PCB\r\n\r\n"
                                        "Units:: Default:1.000000\" Table:25.4mm\r\n" +
                                            gerberOut + kBoard + "\r\nEND OF FILE\r\n");
        window = LoadNativeDocument(path);
        EXPECT_TRUE(window);
        if (!window) return nullptr;
        LoadUnitsTable(window);
        Cell* record = GetHeaderRecord(window->ActiveDataFile, kHeaderKeyFileName);
        // The text says b.pcb, but RunGerberOutput takes the folder and base name of its files
        // from this record. With the real path they land in the test's folder as board.TOP and so
        // on.
        EXPECT_TRUE(record && ReplaceCellText(FirstTextCell(record), path.c_str()));
        return window->ActiveDataFile;
    }
    // Finds the job by its suffix among those made from the GerberFile records and returns its
    // text without writing a file. An unknown suffix fails the test and gives an empty text.
    std::string Text(const char* suffix, const GerberWriteContext& context) {
        for (const GerberFileJob& job : GerberFileJobs(window->ActiveDataFile))
            if (job.suffix == suffix) return GerberFileText(window->ActiveDataFile, job, context);
        ADD_FAILURE() << "no file " << suffix;
        return "";
    }
    EditingWindow* window = nullptr;
};

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST_F(GerberWriterTest, EachLayerFilePlotsItsOwnItems) {
    Cell* document = Open("GerberOut:: MaskPadSwell:.005\" Flags:2\r\n");
    ASSERT_TRUE(document);
    const GerberWriteContext context = GerberContextOf(document, 1, "b.pcb");
    const std::string top = Text("TOP", context);
    // rfind with position 0 tests how the text begins. Flags:2 leaves out the stamp line, and
    // format 26 has six decimals, so 1 inch is written as 1000000.
    EXPECT_EQ(top.rfind("G04 Layer file TOP*\n%FSLAX26Y26*%\n%MOIN*%\n", 0), 0u) << "no stamp asked for:\n" << top;
    EXPECT_TRUE(Holds(top, "%ADD10C,0.010000*%\n")) << top;
    EXPECT_TRUE(Holds(top, "X0Y0D02*\nX1000000Y0D01*\n")) << "the track";
    EXPECT_TRUE(Holds(top, "X1000000Y1000000D03*\n")) << "the pad";
    EXPECT_TRUE(Holds(top, "X2000000Y1000000D03*\n")) << "the via";
    // The holes are cleared after everything else, the surface pad is not here.
    const size_t clear = top.find("%LPC*%\n");
    ASSERT_NE(clear, std::string::npos);
    EXPECT_TRUE(Holds(top, "C,0.030000*%")) << top;
    // Searches only from the switch on: the pad's position must come a second time, now flashed
    // with the 0.03 hole aperture.
    EXPECT_TRUE(Holds(top.substr(clear), "X1000000Y1000000D03*\n")) << top;
    EXPECT_FALSE(Holds(top, "X3000000")) << "the mask's pad";
    EXPECT_EQ(top.substr(top.size() - 5), "M02*\n");

    const std::string bottom = Text("BOT", context);
    // A full circle starts and ends at the same point: centre 2,2 and radius 0.5 give x 2.5, and
    // I-500000 leads from there back to the centre.
    EXPECT_TRUE(Holds(bottom, "X2500000Y2000000D02*\nG03*\nX2500000Y2000000I-500000J0D01*\n")) << bottom;
    EXPECT_TRUE(Holds(bottom, "X1000000Y1000000D03*\n")) << "through-hole pads are on every copper layer";

    const std::string silk = Text("TSS", context);
    EXPECT_FALSE(Holds(silk, "D03*")) << "no pads on the silk screen";
    EXPECT_FALSE(Holds(silk, "%LPC*%"));
    EXPECT_TRUE(Holds(silk, "D01*")) << "the text's strokes";

    // The mask swells its own pad and the through-hole pad, but tents the via.
    const std::string mask = Text("TSM", context);
    // The swell is added on both sides: 0.1 + 2 x 0.005 = 0.11 and 0.05 + 0.01 = 0.06. The round
    // through-hole pad grows from 0.06 to 0.07 in the same way.
    EXPECT_TRUE(Holds(mask, "R,0.110000X0.060000*%")) << mask;
    EXPECT_TRUE(Holds(mask, "C,0.070000*%")) << mask;
    EXPECT_FALSE(Holds(mask, "X2000000Y1000000")) << mask;
    EXPECT_FALSE(Holds(mask, "%LPC*%"));
}

TEST_F(GerberWriterTest, MillimetresStampAndDrillTools) {
    Cell* document = Open("GerberOut:: Flags:1\r\n");
    ASSERT_TRUE(document);
    GerberWriteContext context = GerberContextOf(document, 1, "b.pcb");
    // A fixed stamp replaces the context's own, so the expected text is the same on each run.
    context.stamp = "b.pcb 2026-01-02 03:04";
    const std::string top = Text("TOP", context);
    // Format 46 also has six decimals, now of a millimetre: 1 inch is 25.4 mm and is written as
    // 25400000.
    EXPECT_EQ(top.rfind("G04 b.pcb 2026-01-02 03:04*\nG04 Layer file TOP*\n%FSLAX46Y46*%\n%MOMM*%\n", 0), 0u) << top;
    EXPECT_TRUE(Holds(top, "X25400000Y0D01*\n")) << top;
    EXPECT_TRUE(Holds(top, "%ADD10C,0.254000*%")) << top;
    // Tools are numbered from the smallest hole up, not in pad order. The via's 0.02 inch is 0.508
    // mm and becomes T01 at 50.8,25.4, and the pad's 0.03 inch is 0.762 mm and becomes T02.
    EXPECT_EQ(Text("DRL", context),
              "M48\n;b.pcb 2026-01-02 03:04\nMETRIC,TZ\nT01C0.508\nT02C0.762\n%\nG90\nG05\nT01\nX50.800Y25.400\n"
              "T02\nX25.400Y25.400\nT00\nM30\n");
}

TEST_F(GerberWriterTest, RunWritesEveryFileBesideTheDocument) {
    Cell* document = Open("GerberOut:: Flags:2\r\n");
    ASSERT_TRUE(document);
    // The result counts the files written, one for each GerberFile record of the board.
    EXPECT_EQ(RunGerberOutput(window), 5);
    const GerberWriteContext context = GerberContextOf(document, 1, "b.pcb");
    // Flags:2 keeps the stamp out, so each file on disk can be compared byte for byte with text
    // made here.
    for (const char* suffix : {"TOP", "BOT", "TSS", "TSM", "DRL"})
        EXPECT_EQ(testfiles::ReadWholeFile((folder / ("board." + std::string(suffix))).string()), Text(suffix, context))
            << suffix;
    EXPECT_TRUE(TheMessageBoxFake().shown.empty());
    // A suffix that would lead out of the folder (the last file's): told,
    // not written.
    Cell* last = nullptr;
    // Ends on the last GerberFile record, the drill file's.
    for (Cell* m = NextMember(document); m != document && m->tag == kTagHeaderRecord; m = NextMember(m))
        if (CellKey(m) == kHeaderKeyGerberFile) last = m;
    ASSERT_TRUE(last);
    // Sub-cell 1 carries the suffix as its name, and 4 is the length of the text once the doubled
    // backslash is read as one.
    SetCellName(FindSubCell(last, 1), "..\\X", 4);
    // The result is 0 although the four files before this one have ordinary suffixes.
    EXPECT_EQ(RunGerberOutput(window), 0);
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(folder / ".." / "X"));
    ResetMessageBoxFake();
    // A folder that is gone: told, nothing written.
    Cell* record = GetHeaderRecord(document, kHeaderKeyFileName);
    ASSERT_TRUE(ReplaceCellText(FirstTextCell(record), (folder / "gone" / "board.pcb").string().c_str()));
    EXPECT_EQ(RunGerberOutput(window), 0);
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "File Error");
}

TEST_F(GerberWriterTest, AnAutoNegativePlaneClearsAroundHolesOrPads) {
    Cell* document = Open("GerberOut:: PlanePadSwell:.005\" PlaneHoleSwell:.01\" Flags:2\r\n");
    ASSERT_TRUE(document);
    const GerberWriteContext context = GerberContextOf(document, 1, "b.pcb");
    // The board has no plane file, so the job is made by hand. It names no layers, and the
    // clearances come from the drilled pads alone.
    GerberFileJob plane;
    plane.type = 1;
    plane.suffix = "GP1";
    const std::string holes = GerberFileText(document, plane, context);
    // Negative image polarity: what the file draws is where the plane has no copper.
    EXPECT_TRUE(Holds(holes, "%IPNEG*%\n")) << holes;
    // 0.03 + 2 x 0.01 = 0.05 for the pad, and 0.02 + 2 x 0.01 = 0.04 for the via below.
    EXPECT_TRUE(Holds(holes, "C,0.050000*%")) << "the 0.03 hole and twice the hole swell:\n" << holes;
    EXPECT_TRUE(Holds(holes, "C,0.040000*%")) << "the via's 0.02 hole:\n" << holes;
    EXPECT_FALSE(Holds(holes, "%LPC*%")) << "a negative plane is not drilled";
    plane.option = true;   // "Clearance around pads"
    const std::string pads = GerberFileText(document, plane, context);
    // With the option set, pad size and pad swell count instead: 0.06 + 2 x 0.005 = 0.07.
    EXPECT_TRUE(Holds(pads, "C,0.070000*%")) << "the 0.06 pad and twice the pad swell:\n" << pads;
    EXPECT_FALSE(Holds(pads, "X3000000")) << "surface pads go through no plane";
}
