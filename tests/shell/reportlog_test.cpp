// Report log windows: the log's name and heading, opening and reopening,
// lines appended by their ends, taken back and replaced, and the save asked
// for by the option.
#include "shell/reportlog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/docinfo.h"
#include "core/textchain.h"
#include "format/savefile.h"
#include "shell/commandcodes.h"
#include "shell/documents.h"
#include "shell/filetabs.h"
#include "shell/posix/documents_fake.h"
#include "shell/posix/filetabs_fake.h"
#include "shell/posix/reportlog_fake.h"
#include "tests/shell/loglines.h"
#include "tests/testfiles.h"

namespace {

using testfiles::LogLinesOf;
using Texts = std::vector<std::string>;

// Gives a test one window whose active document is a PCB file at C:\work\board.pcb. The log's name
// comes from that path, so tests that compare names depend on it.
class ReportLogTest : public ::testing::Test {
protected:
    // The fakes are shared by the tests and keep what was recorded in them, so they are reset
    // before a window is made.
    void SetUp() override {
        ResetTabBarFake();
        ResetDocumentFrameFake();
        ResetLogFrameFake();
        report = NewEditingWindowRecord(2, 0);
        ASSERT_NE(report, nullptr);
        // The editor kind goes in the upper 16 bits of the last argument, hence the shift.
        report->ActiveDataFile = CreateDataFile(report, "C:\\work\\board.pcb", uint32_t(kEditorPcb) << 16);
    }
    void TearDown() override {
        ResetLogFrameFake();
        // The window's ring is found through its record, so it is released before the record is
        // freed.
        ReleaseCellTree(WindowRing(report));
        FreeEditingWindowRecord(report);
    }

    EditingWindow* report = nullptr;
};

TEST_F(ReportLogTest, NameAndHeading) {
    EXPECT_EQ(LogDocumentName("C:\\work\\board.pcb"), "C:\\work\\board.pcb.LOG");
    EXPECT_EQ(LogDocumentName(""), ".LOG");
    // The text is padded to the given width and the date follows. "Net Scan" has 8 characters, so
    // a width of 60 leaves 52 blanks. The numbers are year, month and day, written as
    // month/day/two-digit year.
    std::string line = LogHeadingLine("Net Scan", 60, 2026, 2, 3);
    EXPECT_EQ(line, "Net Scan" + std::string(52, ' ') + "02/03/26");
    // A heading of 16 characters in a width of 4 is neither cut nor set apart from the date by a
    // blank.
    EXPECT_EQ(LogHeadingLine("A longer heading", 4, 2000, 12, 31), "A longer heading12/31/00");
}

TEST_F(ReportLogTest, OpensATextDocumentBesideTheWindow) {
    EditingWindow* log = OpenLogWindow(report, nullptr, 0);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(report->LogWindow, log->Frame);
    EXPECT_EQ(EditingWindowOfFrame(report->LogWindow), log);
    Cell* head = log->ActiveDataFile;
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(DataFileKind(head), kEditorText);
    // This type code is what makes the document count as a log. Once a test below changes it, the
    // append call refuses the window.
    EXPECT_EQ(head->value, FileTypeCodeOf('A', 'T'));
    EXPECT_EQ(DocumentPath(head), "C:\\work\\board.pcb.LOG");
    // The tab shows the name without its folder, while the document keeps the full path.
    EXPECT_EQ(FakeTabTexts(log->FileTabBar), (Texts{"board.pcb.LOG"}));
    EXPECT_EQ(LogWindowOf(report), log);
    // No heading was passed, so the new log has no lines at all.
    EXPECT_TRUE(LogLinesOf(report).empty());
}

TEST_F(ReportLogTest, TheLogFrameShowsTheReportsColumns) {
    // A report 80 columns wide opened beside a frame whose third holds
    // only about 40 of them gets its 80.
    EditingWindow* log = OpenLogWindow(report, "Report", 80);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(TheLogFrameFake().columns, std::vector<int>{80});
    struct Case {
        const char* name;
        int frame, columns, charWidth, chrome, limit, width;
    };
    // The width is the larger of a third of the frame and columns * charWidth + chrome, held to
    // the limit. With 80 columns of 8 and 40 of chrome the text needs 680: that beats 1200 / 3 =
    // 400, loses to 3000 / 3 = 1000, and is cut to 650 in the last case.
    const Case cases[] = {
        {"80 columns are wider than a third", 1200, 80, 8, 40, 2000, 680},
        {"a third already shows them", 3000, 80, 8, 40, 4000, 1000},
        {"no columns: the third", 1200, 0, 8, 40, 2000, 400},
        {"no font measured: the third", 1200, 80, 0, 40, 2000, 400},
        {"not past the monitor's left", 700, 80, 8, 40, 650, 650},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogFrameWidth(c.frame, c.columns, c.charWidth, c.chrome, c.limit), c.width) << c.name;
}

TEST_F(ReportLogTest, ASecondOpenEmptiesTheSameLog) {
    EditingWindow* log = OpenLogWindow(report, nullptr, 0);
    Cell* head = log->ActiveDataFile;
    AppendLogLines(report, "first run\nsecond line");
    // Both flags are set by hand so that the second open has something to clear.
    head->subType |= kDocModified | kDocAutosaveDirty;
    EXPECT_EQ(OpenLogWindow(report, "Report", 10), log);
    EXPECT_EQ(TheLogFrameFake().made.size(), 1u);
    EXPECT_EQ(TheLogFrameFake().restores, 1);
    EXPECT_EQ(log->ActiveDataFile, head);
    EXPECT_EQ(DataFileNodeOfTab(log, 1), nullptr);   // no second log document
    EXPECT_EQ(DocumentPath(head), "C:\\work\\board.pcb.LOG");
    EXPECT_EQ(head->subType & (kDocModified | kDocAutosaveDirty), 0);
    Texts lines = LogLinesOf(report);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 10), "Report    ");
    // "Report" padded to 10 and a date of 8 characters make 18. The date is not passed in, so its
    // text is left unchecked.
    EXPECT_EQ(lines[0].size(), 18u);
}

TEST_F(ReportLogTest, AppendSplitsAtEveryLineEnd) {
    struct Case { const char* name; std::string text; Texts lines; };
    const Case cases[] = {
        {"LF, CR LF and a lone CR", "a\nb\r\nc", {"a", "b", "c"}},
        {"a final line end adds no line", "a\n", {"a"}},
        {"lone CR", "x\ry", {"x", "y"}},
        {"empty lines in between stay", "a\n\nb", {"a", "", "b"}},
        {"empty text", "", {}},
        {"only a line end", "\n", {""}},
        {"long line split", std::string(5000, 'q'), {std::string(4095, 'q'), std::string(905, 'q')}},
    };
    for (const Case& c : cases) {
        // Opening empties the log left by the previous case, so lines do not add up from case to
        // case.
        OpenLogWindow(report, nullptr, 0);
        // The answer tells that a log took the text and is no count of lines: it is 1 for empty
        // text too.
        EXPECT_EQ(AppendLogLines(report, c.text.c_str()), 1) << c.name;
        EXPECT_EQ(LogLinesOf(report), c.lines) << c.name;
        EditingWindow* log = LogWindowOf(report);
        EXPECT_EQ(log->Text.TextLineCount, int(c.lines.size())) << c.name;
        // The caret follows the last line, and stays at 0 when there is none.
        int caret = c.lines.empty() ? 0 : int(c.lines.size()) - 1;
        EXPECT_EQ(log->Text.CaretLineIndex, caret) << c.name;
    }
}

TEST_F(ReportLogTest, RemoveAndReplaceLastLines) {
    OpenLogWindow(report, nullptr, 0);
    AppendLogLines(report, "one\ntwo\nthree\n");
    EXPECT_EQ(ReplaceLastLogLine(report, "3 of 3"), 1);
    EXPECT_EQ(LogLinesOf(report), (Texts{"one", "two", "3 of 3"}));
    EXPECT_EQ(RemoveLastLogLines(report, 2), 1);
    EXPECT_EQ(LogLinesOf(report), (Texts{"one"}));
    // One line is left and ten are asked for. Running out of lines still answers 1.
    EXPECT_EQ(RemoveLastLogLines(report, 10), 1);   // stops at the file name
    EXPECT_TRUE(LogLinesOf(report).empty());
    EditingWindow* log = LogWindowOf(report);
    Cell* head = log->ActiveDataFile;
    // The file name record belongs to the document's header and must outlive its lines.
    EXPECT_EQ(CellKey(NextMember(head)), kHeaderKeyFileName);
    EXPECT_EQ(log->Text.TextLineCount, 0);
}

TEST_F(ReportLogTest, WithoutALogTheLineCallsDoNothing) {
    EXPECT_EQ(AppendLogLines(report, "x"), 0);
    EXPECT_EQ(RemoveLastLogLines(report, 1), 0);
    EXPECT_EQ(ReplaceLastLogLine(report, "x"), 0);
    // With the option on, the 0 that follows can come only from the missing log.
    report->OptionFlags |= kOptionWriteLogFiles;
    EXPECT_EQ(RequestLogSave(report), 0);
    // A log window that shows another kind of document is no log.
    EditingWindow* log = OpenLogWindow(report, nullptr, 0);
    log->ActiveDataFile->value = FileTypeCodeOf('C', 'S');
    EXPECT_EQ(AppendLogLines(report, "x"), 0);
    TheLogFrameFake().framesWork = false;
    // A fresh window is needed here: the first one already has a log frame, which a further open
    // could reuse without making one.
    EditingWindow* lone = NewEditingWindowRecord(2, 0);
    EXPECT_EQ(OpenLogWindow(lone, nullptr, 0), nullptr);
    FreeEditingWindowRecord(lone);
}

TEST_F(ReportLogTest, SaveFollowsTheOption) {
    EditingWindow* log = OpenLogWindow(report, nullptr, 0);
    AppendLogLines(report, "x");
    EXPECT_EQ(RequestLogSave(report), 0);
    // Appending does not mark the log as modified. The flag appears only after a save request with
    // the option on.
    EXPECT_EQ(log->ActiveDataFile->subType & kDocModified, 0);
    EXPECT_TRUE(TheLogFrameFake().commands.empty());
    report->OptionFlags |= kOptionWriteLogFiles;
    EXPECT_EQ(RequestLogSave(report), 1);
    EXPECT_TRUE(log->ActiveDataFile->subType & kDocModified);
    ASSERT_EQ(TheLogFrameFake().commands.size(), 1u);
    // The save command goes to the log's own frame, not to the window being reported on.
    EXPECT_EQ(TheLogFrameFake().commands[0].first, log->Frame);
    EXPECT_EQ(TheLogFrameFake().commands[0].second, CMD_FILE_SAVE);
}

}  // namespace
