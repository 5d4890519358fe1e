// The net list and BOM option dialogs: what they open with (saved defaults
// or none), the box rules, "&Save" and the confirmed results.
#include "dialogs/netlistdialogs.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/settings.h"
#include "platform/messagebox.h"
#include "platform/posix/messagebox_fake.h"
#include "resources/commandcodes.rh"
#include "tests/testfiles.h"

namespace {

struct NetlistDialogTest : testing::Test {
    void SetUp() override {
        ClearSettingsList();
        ResetMessageBoxFake();
        std::strcpy(document.window->ParameterBuffer.text, "C:\\BOARD.NET");
    }
    void TearDown() override {
        ClearSettingsList();
        ResetMessageBoxFake();
    }
    DialogValues Open(int command) {
        DialogValues v;
        EXPECT_EQ(InitNetlistDialogValues(document.window, command, &v), 1);
        return v;
    }
    intptr_t Confirm(int command, const DialogValues& v) {
        intptr_t result = 0;
        EXPECT_EQ(ConfirmNetlistDialogValues(document.window, command, v, &result), 1);
        return result;
    }
    void Click(int command, int control, DialogValues* v, int checked) {
        v->checks[control] = checked;
        NetlistDialogClicked(document.window, command, control, v);
    }
    testfiles::TestDocument document{kEditorPcb, "C:\\BOARD.PCB", 0x4336};
};

TEST_F(NetlistDialogTest, ResultsWithoutSavedDefaults) {
    DialogValues in = Open(CMD_NET_NETLIST_IN);
    EXPECT_EQ(Confirm(CMD_NET_NETLIST_IN, in), 19);
    EXPECT_EQ(FieldText(in, 4220), std::string("C:\\BOARD.NET"));
    EXPECT_TRUE(in.disabled.count(4926));   // nothing to save yet
    DialogValues out = Open(CMD_NET_NETLIST_OUT);
    EXPECT_EQ(Confirm(CMD_NET_NETLIST_OUT, out), 32769);
    Click(CMD_NET_NETLIST_OUT, 4244, &out, 1);
    for (int id : {4233, 4234, 4235, 4236, 4232}) Click(CMD_NET_NETLIST_OUT, id, &out, 1);
    EXPECT_EQ(Confirm(CMD_NET_NETLIST_OUT, out), 33695);   // Allegro, every box
    EXPECT_FALSE(out.disabled.count(4936));
    EXPECT_EQ(Confirm(CMD_FILE_BOM_IMPORT, Open(CMD_FILE_BOM_IMPORT)), 19);
}

TEST_F(NetlistDialogTest, SavedExportDefaultsAndTheScanBox) {
    SetSetting("Netlist Export Box", "7,3");
    DialogValues out = Open(CMD_NET_NETLIST_OUT);
    EXPECT_TRUE(IsChecked(out, 4241));   // 7 is no format
    EXPECT_TRUE(IsChecked(out, 4231));
    EXPECT_TRUE(IsChecked(out, 4233));
    EXPECT_FALSE(IsChecked(out, 4234));
    Click(CMD_NET_NETLIST_OUT, 4231, &out, 0);   // no scan: no checks to permit
    EXPECT_FALSE(IsChecked(out, 4233));
    EXPECT_TRUE(out.disabled.count(4233));
    EXPECT_EQ(Confirm(CMD_NET_NETLIST_OUT, out), 32768);
    TheMessageBoxFake().answers.push_back(kMessageAnswerYes);
    Click(CMD_NET_NETLIST_OUT, 4242, &out, 1);
    NetlistDialogClicked(document.window, CMD_NET_NETLIST_OUT, 4936, &out);
    char value[32] = "";
    GetSetting("Netlist Export Box", value, sizeof value);
    EXPECT_STREQ(value, "1,0");
    EXPECT_TRUE(out.disabled.count(4936));
}

TEST_F(NetlistDialogTest, ImportBoxesExcludeEachOtherAndNeedTheParameters) {
    DialogValues in = Open(CMD_NET_NETLIST_IN);
    Click(CMD_NET_NETLIST_IN, 4221, &in, 1);   // replace all
    EXPECT_FALSE(IsChecked(in, 4222));
    EXPECT_TRUE(IsChecked(in, 4223));
    EXPECT_EQ(Confirm(CMD_NET_NETLIST_IN, in), 16 + 5);
    Click(CMD_NET_NETLIST_IN, 4223, &in, 0);   // no parameters: no footprints either
    EXPECT_EQ(Confirm(CMD_NET_NETLIST_IN, in), 16);
    TheMessageBoxFake().answers.push_back(kMessageAnswerNo);
    NetlistDialogClicked(document.window, CMD_NET_NETLIST_IN, 4926, &in);
    char value[32] = "unset";
    EXPECT_LT(GetSetting("Netlist Import Box", value, sizeof value), 1);   // No keeps the setting
    SetSetting("Netlist Import Box", "4");
    EXPECT_TRUE(IsChecked(Open(CMD_NET_NETLIST_IN), 4221));
    document.Modify();
    document.head->subType |= kDocReadOnly;
    EXPECT_TRUE(Open(CMD_FILE_BOM_IMPORT).disabled.count(4944));
}

}  // namespace
