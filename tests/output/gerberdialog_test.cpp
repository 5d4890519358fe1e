// The rules of the Gerber Output dialog: the units it opens with, Apply
// storing and marking the document only after a change, Confirm's
// questions (a "No" or a refusal stores nothing) and Escape leaving what an
// earlier Apply stored.
#include <gtest/gtest.h>

#include <string>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/sound.h"
#include "core/units.h"
#include "format/headerparts.h"
#include "output/gerbersetup.h"
#include "platform/posix/messagebox_fake.h"
#include "platform/posix/sound_fake.h"
#include "tests/render/renderdoc.h"
#include "tests/testfiles.h"

namespace {

// Layers are numbered from 0 in the order of these records: Border 0, Silk 1, Top 2, Bottom 3,
// Power 4. The layer lists in the tests use these numbers, so a record added in the middle would
// shift them.
const char kLayers[] =
    "Layer:: Type:0 Screen:+FFFFFF Print:+000000 Name:Border\r\n"
    "Layer:: Type:0 Screen:+FFFFFF Print:+000000 Name:Silk\r\n"
    "Layer:: Type:2 Screen:+FF0000 Print:+000000 Name:Top\r\n"
    "Layer:: Type:10 Screen:+0000FF Print:+000000 Name:Bottom\r\n"
    "Layer:: Type:3 Screen:+00FF00 Print:+000000 Name:Power\r\n";

// Each test gets its own folder and cleared message box and sound fakes, because the tests count
// the boxes shown and the sounds played.
class GerberDialogTest : public testfiles::TempFolderTest<> {
protected:
    GerberDialogTest() : TempFolderTest("gerberdialog") {}
    void SetUp() override {
        TempFolderTest::SetUp();
        ResetMessageBoxFake();
        ResetSoundFake();
        LoadSoundResources();
    }
    // The window is freed before the base class clears up the folder its document was loaded from.
    // It is still null here if a test never opened a document.
    void TearDown() override {
        FreeDocumentWindow(window);
        TempFolderTest::TearDown();
    }
    // Writes a whole data file from the units, kLayers and the test's own records, then loads it
    // as the program would. It replaces window without freeing the old one, so a test that opens
    // several documents must free each first. Returns null after a recorded failure, so callers
    // assert the result.
    Cell* Open(const std::string& records, const char* units = "Default:1.000000\" Table:25.4mm") {
        const std::string path = (folder / "board.pcb").string();
        testfiles::WriteWholeFile(path, "Contents: Tavrel Version 6.0 Data File.\r\n\r\nFile Name: b.pcb\r\nFile Type: PCB\r\n\r\nUnits:: " +
                                            std::string(units) + "\r\n" + kLayers + records + "\r\nEND OF FILE\r\n");
        window = LoadNativeDocument(path);
        EXPECT_TRUE(window);
        if (!window) return nullptr;
        LoadUnitsTable(window);
        // Cleared after loading, so that a modified flag seen later can only come from what the
        // test did.
        SetModified(window->ActiveDataFile, 0);
        return window->ActiveDataFile;
    }
    // The header records stand at the front of the document's ring. The walk ends at the first
    // member that is none, or back at the document itself when there are only header records.
    static int GerberFileCount(Cell* document) {
        int n = 0;
        for (Cell* m = NextMember(document); m != document && m->tag == kTagHeaderRecord; m = NextMember(m))
            n += CellKey(m) == kHeaderKeyGerberFile;
        return n;
    }
    static bool Modified(Cell* document) { return (document->subType & kDocModified) != 0; }
    EditingWindow* window = nullptr;
};

// The reference points into s.tabs and holds only until that vector grows. An unknown name yields
// the first tab, so a misspelt name would quietly change the wrong one.
GerberTab& TabNamed(GerberSetup& s, const std::string& name) {
    for (GerberTab& tab : s.tabs)
        if (tab.name == name) return tab;
    return s.tabs.front();
}

}  // namespace

TEST_F(GerberDialogTest, AMetricFirstUnitOpensInMillimetres) {
    struct Case {
        const char* units;
        const char* records;
        uint16_t flags;
    };
    // The first three rows have no GerberOut record, so the default unit alone decides, in small
    // or capital letters. The last two have inch units and a stored record, whose flags come
    // through as they are.
    const Case cases[] = {
        {"Default:1.000000\" Table:25.4mm", "", 0},
        {"Default:1.000000mm Table:1/25.4\"", "", kGerberOutMillimetres},
        {"Default:1.000000MM Table:1/25.4\"", "", kGerberOutMillimetres},
        {"Default:1.000000\" Table:25.4mm", "GerberOut:: Flags:1\r\n", kGerberOutMillimetres},
        {"Default:1.000000\" Table:25.4mm", "GerberOut:: Flags:2\r\n", kGerberOutNoStamp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.units) + " " + c.records);
        // Null on the first pass, and the previous case's document on the later ones.
        FreeDocumentWindow(window);
        ASSERT_TRUE(Open(c.records, c.units));
        // Compares the whole flag word, so a stray extra flag fails as well.
        EXPECT_EQ(OpenGerberDialog(window).setup.flags, c.flags);
    }
}

TEST_F(GerberDialogTest, ApplyStoresAndMarksOnlyAfterAChangeAndEscapeKeepsIt) {
    Cell* document = Open("GerberFile:: Type:0 Suffix:TOP Layers:2\r\n");
    ASSERT_TRUE(document);
    GerberDialogState state = OpenGerberDialog(window);
    // Apply with nothing changed: the records are written again, the
    // document stays unmodified.
    ASSERT_EQ(ApplyGerberDialog(document, state), 1);
    EXPECT_EQ(GerberFileCount(document), 1);
    EXPECT_FALSE(Modified(document));
    // The bottom copper file enabled, then applied: stored and marked, Apply
    // disabled again.
    GerberTab& copper = TabNamed(state.setup, "Copper");
    // Index 0 is the top file of a tab and index 1 the bottom one. Layer 3 is Bottom.
    copper.flags[1] = kGerberFileEnabled;
    SetGerberLayers(copper, 1, {3});
    // The test edits the set-up directly, so it must also raise the flag that tells Apply there is
    // a change. The first Apply above ran without it and left the document unmodified.
    state.applyEnabled = true;
    ASSERT_EQ(ApplyGerberDialog(document, state), 1);
    EXPECT_FALSE(state.applyEnabled);
    EXPECT_TRUE(Modified(document));
    // The top copper file read from the document plus the bottom one just enabled.
    EXPECT_EQ(GerberFileCount(document), 2);
    // A later change escaped (never stored): the applied set-up stays.
    copper.flags[0] = 0;
    state.applyEnabled = true;
    // Reads the records again instead of looking at state, where the flag is already cleared. The
    // top file is still enabled there because nothing was applied after that change.
    EXPECT_EQ(ReadGerberSetup(document).tabs[kGerberCopper].flags[0], kGerberFileEnabled);
    EXPECT_TRUE(TheMessageBoxFake().shown.empty()) << "Apply asks nothing";
}

TEST_F(GerberDialogTest, ConfirmAsksBeforeStoringAndANoStoresNothing) {
    // Items on Top (copper) and Power (plane); the set-up takes neither.
    Cell* document = Open(
        "GerberFile:: Type:6 Suffix:TSS Layers:1\r\n"
        "Line:: Layer:\"Top\" Width:.01\" Vertices:0,0;1,0\r\n"
        "Pad:: Layer:\"Power\" Type:T1 Center:1,1 Size:.06\" Hole:.03\"\r\n");
    ASSERT_TRUE(document);
    GerberDialogState state = OpenGerberDialog(window);
    GerberTab& silk = TabNamed(state.setup, "Silk");
    silk.flags[1] = kGerberFileEnabled;   // the bottom silk file, its layers unchanged
    state.applyEnabled = true;

    // Gets the questions without showing a box. The only file takes layer 1, so the track on layer
    // 2 and the pad on layer 4 are both left out, and the checks come in layer order.
    const std::vector<GerberCheck> checks = GerberConfirmChecks(document, state.setup);
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[0].text,
              "The copper layer \"Top\" contains source data\nelements but has not been selected into any of the "
              "copper\noutput files.\n\nDo you wish to continue?");
    EXPECT_EQ(checks[1].text,
              "The plane layer \"Power\" contains source data elements\nbut has not been selected into any of the "
              "mid-layer\noutput files.\n\nDo you wish to continue?");
    EXPECT_STREQ(checks[0].caption, "Gerber Output Warning");

    // The first question answered No: the dialog stays, nothing stored.
    TheMessageBoxFake().answers = {7};
    EXPECT_EQ(ConfirmGerberDialog(nullptr, document, state), 0);
    // One box, not two: the first No ends the questions.
    EXPECT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(GerberFileCount(document), 1);
    EXPECT_FALSE(Modified(document));
    // Both answered Yes: stored and marked.
    TheMessageBoxFake().answers = {6, 6};
    // Uses the same state again, so the No above must have left both the set-up and its pending
    // change in place.
    EXPECT_EQ(ConfirmGerberDialog(nullptr, document, state), 1);
    // The top silk file from the document and the bottom silk file enabled above.
    EXPECT_EQ(GerberFileCount(document), 2);
    EXPECT_TRUE(Modified(document));
}

TEST_F(GerberDialogTest, ConfirmRefusesUnnamedFilesAndWarnsOfWrongLayerTypes) {
    Cell* document = Open("");
    ASSERT_TRUE(document);
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(GerberSetup&);
        bool refusal;
        const char* text;   // how the one check begins
    };
    const Case cases[] = {
        {"an enabled mid layer without a suffix",
         [](GerberSetup& s) { s.tabs[AddGerberTab(s, kGerberMidLayer)].flags[0] = kGerberFileEnabled; }, true,
         "The \"Layer 1\" tab contains an enabled\nbut unnamed output file."},
        {"top copper made of the silk layer",
         [](GerberSetup& s) {
             s.tabs[kGerberCopper].flags[0] = kGerberFileEnabled;
             // Layer 1 is Silk, so a copper file would be made of a layer that is not copper.
             SetGerberLayers(s.tabs[kGerberCopper], 0, {1});
         },
         false, "The Top Copper output file contains one or\nmore non-copper source layers."},
        {"an auto-negative plane made of copper",
         [](GerberSetup& s) {
             GerberTab& tab = s.tabs[AddGerberTab(s, kGerberMidLayer)];
             tab.flags[0] = kGerberFileEnabled | kGerberAutoNegative;
             tab.suffix[0] = "GP1";
             // Layers 2 and 3 are both copper, yet they give a single warning for the file. The
             // next case puts copper layer 2 into a mid layer without the auto-negative flag and
             // gets none.
             SetGerberLayers(tab, 0, {2, 3});
         },
         false, "The auto-negative Mid Layer 1 output file contains\none or more copper source layers."},
        {"a normal mid layer of copper: nothing to say",
         [](GerberSetup& s) {
             GerberTab& tab = s.tabs[AddGerberTab(s, kGerberMidLayer)];
             tab.flags[0] = kGerberFileEnabled;
             tab.suffix[0] = "G1";
             SetGerberLayers(tab, 0, {2});
         },
         false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, because the sound count at the end of the loop is per case.
        ResetMessageBoxFake();
        ResetSoundFake();
        // A new state from the unchanged document, so that tabs added by one case don't carry over
        // and the next new tab is "Layer 1" again.
        GerberDialogState state = OpenGerberDialog(window);
        c.change(state.setup);
        const std::vector<GerberCheck> checks = GerberConfirmChecks(document, state.setup);
        if (!c.text) {
            EXPECT_TRUE(checks.empty());
            // The case without a check stops before Confirm, so no case stores anything and the
            // file count of 0 below holds for each of them.
            continue;
        }
        ASSERT_EQ(checks.size(), 1u);
        EXPECT_EQ(checks[0].refusal, c.refusal);
        EXPECT_EQ(checks[0].text.substr(0, std::string(c.text).size()), c.text);
        // Even a Yes to the refusal's box leaves the dialog open.
        TheMessageBoxFake().answers = {c.refusal ? 1 : 7};
        EXPECT_EQ(ConfirmGerberDialog(nullptr, document, state), 0);
        EXPECT_EQ(GerberFileCount(document), 0);
        EXPECT_EQ(TheSoundFake().played.size(), c.refusal ? 1u : 0u) << "the warning sound before a refusal";
    }
}
