// The net list and BOM option dialogs: what they open with (saved defaults
// or none), the box rules, "&Save" and the confirmed results.
#include "dialogs/netlistdialogs.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/settings.h"
#include "platform/messagebox.h"
#include "platform/posix/messagebox_fake.h"
#include "resources/commandcodes.rh"
#include "resources/dialogs.rh"
#include "tests/testfiles.h"

namespace {

// Runs the dialogs' logic on a NetListFields value instead of real controls: Open fills it, clicks
// change it, Confirm turns it into the result number. Settings and the message box fake outlive a
// test, so both are cleared before and after.
struct NetlistDialogTest : testing::Test {
    void SetUp() override {
        ClearSettingsList();
        ResetMessageBoxFake();
        // The import dialog takes its opening file name from this buffer, not from the document's
        // own path.
        std::strcpy(document.window->ParameterBuffer.text, "C:\\BOARD.NET");
    }
    void TearDown() override {
        ClearSettingsList();
        ResetMessageBoxFake();
    }
    NetListFields Open(int command) {
        NetListFields f;
        EXPECT_EQ(InitNetlistDialogValues(document.window, command, &f), 1);
        return f;
    }
    // Takes the fields as const, so a test can confirm, tick more boxes and confirm again.
    intptr_t Confirm(int command, const NetListFields& f) {
        intptr_t result = 0;
        EXPECT_EQ(ConfirmNetlistDialogValues(document.window, command, f, &result), 1);
        return result;
    }
    // A click on a control whose box shows `checked` after it.
    void Tick(int command, int control, NetListFields* f, bool* box, bool checked) {
        *box = checked;
        // The box must belong to *f: it is set first because the handler works from the state
        // after the click, and may then change other boxes in f.
        NetlistDialogClicked(document.window, command, control, f);
    }
    testfiles::TestDocument document{kEditorPcb, "C:\\BOARD.PCB", 0x4336};
};

TEST_F(NetlistDialogTest, ResultsWithoutSavedDefaults) {
    NetListFields in = Open(CMD_NET_NETLIST_IN);
    // 16 plus 1 for replacing parameters and 2 for replacing mismatched footprints, the boxes
    // ticked when nothing is saved.
    EXPECT_EQ(Confirm(CMD_NET_NETLIST_IN, in), 19);
    EXPECT_EQ(in.file, "C:\\BOARD.NET");
    EXPECT_FALSE(in.saveEnabled);   // nothing to save yet
    NetListFields out = Open(CMD_NET_NETLIST_OUT);
    // 32768 plus 1 for the scan box; format 0 adds nothing.
    EXPECT_EQ(Confirm(CMD_NET_NETLIST_OUT, out), 32769);
    NetlistDialogClicked(document.window, CMD_NET_NETLIST_OUT, NETLIST_OUT_FORMAT(3), &out);   // Allegro
    EXPECT_EQ(out.format, 3);
    Tick(CMD_NET_NETLIST_OUT, NETLIST_OUT_PERMIT(1), &out, &out.offAngleJunctions, true);
    Tick(CMD_NET_NETLIST_OUT, NETLIST_OUT_PERMIT(2), &out, &out.undottedJunctions, true);
    Tick(CMD_NET_NETLIST_OUT, NETLIST_OUT_PERMIT(3), &out, &out.nakedEndpoints, true);
    Tick(CMD_NET_NETLIST_OUT, NETLIST_OUT_PERMIT(4), &out, &out.collinearSegments, true);
    Tick(CMD_NET_NETLIST_OUT, NETLIST_OUT_EXCLUDE, &out, &out.excludeUnconnected, true);
    // 32768 + 3 * 256 for the format + 128 for excluding unconnected + 31 for the scan and its
    // four permits = 33695.
    EXPECT_EQ(Confirm(CMD_NET_NETLIST_OUT, out), 33695);   // Allegro, every box
    EXPECT_TRUE(out.saveEnabled);
    EXPECT_EQ(Confirm(CMD_FILE_BOM_IMPORT, Open(CMD_FILE_BOM_IMPORT)), 19);
}

TEST_F(NetlistDialogTest, SavedExportDefaultsAndTheScanBox) {
    // Format first, then the box bits: 3 is the scan (1) plus off-angle junctions (2). An unknown
    // format falls back to 0 without discarding the bits.
    SetSetting("Netlist Export Box", "7,3");
    NetListFields out = Open(CMD_NET_NETLIST_OUT);
    EXPECT_EQ(out.format, 0);   // 7 is no format
    EXPECT_TRUE(out.scan);
    EXPECT_TRUE(out.offAngleJunctions);
    EXPECT_FALSE(out.undottedJunctions);
    Tick(CMD_NET_NETLIST_OUT, NETLIST_OUT_SCAN, &out, &out.scan, false);   // no scan: no checks to permit
    EXPECT_FALSE(out.offAngleJunctions);
    EXPECT_FALSE(out.permitsEnabled);
    // Unticking the scan removed both its own 1 and the permit's 2, so only the base value is
    // left.
    EXPECT_EQ(Confirm(CMD_NET_NETLIST_OUT, out), 32768);
    // Queued before the Save click, which asks for confirmation and takes this answer.
    TheMessageBoxFake().answers.push_back(kMessageAnswerYes);
    NetlistDialogClicked(document.window, CMD_NET_NETLIST_OUT, NETLIST_OUT_FORMAT(1), &out);
    NetlistDialogClicked(document.window, CMD_NET_NETLIST_OUT, NETLIST_OUT_SAVE, &out);
    char value[32] = "";
    GetSetting("Netlist Export Box", value, sizeof value);
    // Format 1 with no box bits. Save is disabled again afterwards, as the fields now match what
    // is stored.
    EXPECT_STREQ(value, "1,0");
    EXPECT_FALSE(out.saveEnabled);
}

TEST_F(NetlistDialogTest, ImportBoxesExcludeEachOtherAndNeedTheParameters) {
    NetListFields in = Open(CMD_NET_NETLIST_IN);
    // Replace all takes the place of replace mismatched, so the bits go from 1 + 2 to 1 + 4.
    Tick(CMD_NET_NETLIST_IN, NETLIST_IN_REPLACE_ALL, &in, &in.replaceAll, true);
    EXPECT_FALSE(in.replaceMismatched);
    EXPECT_TRUE(in.replaceParameters);
    EXPECT_TRUE(in.saveEnabled);
    EXPECT_EQ(Confirm(CMD_NET_NETLIST_IN, in), 16 + 5);
    // no parameters: no footprints either
    Tick(CMD_NET_NETLIST_IN, NETLIST_IN_REPLACE_PARAMETERS, &in, &in.replaceParameters, false);
    // Unticking the parameters also drops replace all, so 21 loses both 1 and 4.
    EXPECT_EQ(Confirm(CMD_NET_NETLIST_IN, in), 16);
    TheMessageBoxFake().answers.push_back(kMessageAnswerNo);
    NetlistDialogClicked(document.window, CMD_NET_NETLIST_IN, NETLIST_IN_SAVE, &in);
    char value[32] = "unset";
    // A result below 1 means the setting does not exist, so answering No wrote nothing at all.
    EXPECT_LT(GetSetting("Netlist Import Box", value, sizeof value), 1);   // No keeps the setting
    // The saved value uses the same bits as the result without its base 16; 4 is replace all.
    SetSetting("Netlist Import Box", "4");
    EXPECT_TRUE(Open(CMD_NET_NETLIST_IN).replaceAll);
    document.Modify();
    // Set with |= to keep the other subType bits. A read-only document still opens the BOM import
    // dialog, but with its confirm button disabled.
    document.head->subType |= kDocReadOnly;
    EXPECT_FALSE(Open(CMD_FILE_BOM_IMPORT).confirmEnabled);
}

}  // namespace
