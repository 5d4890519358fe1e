// Which report a text window shows by its first line, and when a probe
// reaches a handler at all.
#include "text/textcrossprobe.h"

#include <gtest/gtest.h>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/textchain.h"
#include "text/textedit.h"
#include "text/textundo.h"
#include "tests/text/text_fixture.h"

namespace {

// A heading matches as the start of the line in any letter case, so further text may follow but a
// leading blank prevents a match. For the caret the IPC-D heading needs only 16 characters, up to
// the blank after SIGNAL; the case with 15 fails.
TEST(ReportKind, TheFirstLineNamesTheReport) {
    struct {
        const char* line;
        bool caretProbe;
        int kind;
    } cases[] = {
        {"BILL OF MATERIAL      12/15/26", false, kReportBom},
        {"Component Type List for board.pcb", false, kReportBom},   // the same handler, any case
        {"component parts list", false, kReportPartsList},
        {"NETLIST INPUT", false, kReportNetlistInput},
        {"NETSCAN ERROR LOG", false, kReportNetScanLog},
        {"COMPONENT PIN LIST", false, kReportPinList},
        {"SIGNAL WIRE LIST", false, kReportWireList},
        {"C  IPC-D SIGNAL LIST", false, kReportIpcdList},
        {"C  IPC-D SIGNAL LI", false, kReportNone},       // the whole heading for the mouse
        {"C  IPC-D SIGNAL LI", true, kReportIpcdList},    // its first 16 characters for the caret
        {"C  IPC-D SIGNAL", true, kReportNone},
        {"BILL OF MATERIALS", false, kReportBom},
        {"BILL OF", false, kReportNone},
        {" BILL OF MATERIAL", false, kReportNone},
        {"", false, kReportNone},
    };
    for (auto& c : cases) EXPECT_EQ(ReportKindOfLine(c.line, c.caretProbe), c.kind) << '"' << c.line << '"';
    // A missing line is accepted and counts as no report.
    EXPECT_EQ(ReportKindOfLine(nullptr, false), kReportNone);
}

// The linked window starts without a document, which the first check of the test depends on.
struct ProbeFixture : TextWindowFixture {
    EditingWindow* linked = NewEditingWindowRecord(kEditorPcb, 0);
    void TearDown() override {
        ReleaseCellTree(WindowRing(linked));
        FreeEditingWindowRecord(linked);
        TextWindowFixture::TearDown();
    }
};

TEST_F(ProbeFixture, OnlyAReportWithBothDocumentsIsProbed) {
    LoadLines({"SIGNAL WIRE LIST", "GND  U1-7  U2-8"});
    EXPECT_EQ(CrossProbeTextLine(window, linked, 1, 3, false), 0) << "the linked window shows nothing";
    // An empty document is enough: the 1 below says that a handler was reached, not that it found
    // anything.
    linked->ActiveDataFile = CreateDataFile(linked, nullptr, uint32_t(kEditorPcb) << 16);
    EXPECT_EQ(CrossProbeTextLine(window, linked, 1, 3, false), 1);
    EXPECT_EQ(CrossProbeTextLine(window, nullptr, 1, 3, false), 0);
    ReplaceLineText(window, NextMember(head), "plain text", kUndoNewStep);
    EXPECT_EQ(CrossProbeTextLine(window, linked, 1, 3, false), 0);
}

}  // namespace
