// Comparing two text windows, checked against diff on the same two files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/textview.h"
#include "platform/posix/messagebox_fake.h"
#include "text/textedit.h"
#include "tests/text/text_fixture.h"
#include "text/textcompare.h"
#include "text/textedit.h"

namespace {

// A run of blanks or tabs inside a line counts as one blank but not as none, so "foobar" and "foo
// bar" differ. Runs at either end count for nothing, which makes an empty line agree with one of
// blanks.
TEST(CompareLines, AgreementIgnoresCaseAndBlankRuns) {
    struct Case { const char* a; const char* b; bool agree; };
    const Case cases[] = {
        {"Foo  bar", "foo bar", true}, {"foobar", "foo bar", false}, {"  x\ty", "x y  ", true},
        {"abc", "abd", false}, {"", "   ", true}, {"a", "", false}, {"A\t\tB", "a b", true},
    };
    for (const Case& c : cases) EXPECT_EQ(TextLinesAgree(c.a, c.b), c.agree) << c.a << " | " << c.b;
}

// A difference as (first line in A, lines in A, first line in B, lines in B).
struct Stretch {
    // Line indexes count from 0. A count of 0 means the stretch exists only in the other text, and
    // the index then names the line before which it would stand.
    int a, aLines, b, bLines;
    bool operator==(const Stretch&) const = default;
};
// Turns the list into text so that a failed comparison prints readable positions: {5, 0, 5, 1}
// becomes "5+0/5+1 ".
std::string Describe(const std::vector<Stretch>& list) {
    std::string s;
    for (const Stretch& d : list)
        s += std::to_string(d.a) + "+" + std::to_string(d.aLines) + "/" + std::to_string(d.b) + "+" +
             std::to_string(d.bLines) + " ";
    return s;
}

// The hunks of `diff` (normal format) between the two texts.
std::vector<Stretch> DiffHunks(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::filesystem::path folder = std::filesystem::temp_directory_path();
    // The process id keeps test programs running at the same time from overwriting each other's
    // files.
    std::string pa = (folder / ("qv-compare-a-" + std::to_string(getpid()))).string();
    std::string pb = (folder / ("qv-compare-b-" + std::to_string(getpid()))).string();
    for (auto [path, lines] : {std::pair{pa, &a}, std::pair{pb, &b}}) {
        // The stream is closed at the end of each pass, so both files are completely written
        // before diff opens them.
        std::ofstream out(path);
        for (const std::string& l : *lines) out << l << "\n";
    }
    std::vector<Stretch> hunks;
    FILE* pipe = popen(("diff '" + pa + "' '" + pb + "'").c_str(), "r");
    char line[512];
    // If the pipe could not be opened the loop is skipped and the result is empty, which fails
    // every case that expects a difference.
    while (pipe && std::fgets(line, sizeof line, pipe)) {
        int a1, a2, b1, b2;
        char kind;
        // Only the change commands begin with a digit; the quoted lines begin with '<' or '>' and
        // the separator with '-'.
        if (line[0] < '0' || line[0] > '9') continue;
        const char* p = line;
        // Reads "n" or "n,m" and leaves p just behind it, so the two ranges and the letter between
        // them must be taken in this order. Without a comma the last line equals the first.
        // "5,6c5,7" gives 5 and 6, 'c', then 5 and 7, and is stored as {4, 2, 4, 3}.
        auto range = [&](int& first, int& last) {
            first = std::strtol(p, const_cast<char**>(&p), 10);
            last = first;
            if (*p == ',') last = std::strtol(p + 1, const_cast<char**>(&p), 10);
        };
        range(a1, a2);
        kind = *p++;
        range(b1, b2);
        // diff counts from 1 and names the line before an insertion.
        if (kind == 'a') hunks.push_back({a1, 0, b1 - 1, b2 - b1 + 1});
        else if (kind == 'd') hunks.push_back({a1 - 1, a2 - a1 + 1, b1, 0});
        else hunks.push_back({a1 - 1, a2 - a1 + 1, b1 - 1, b2 - b1 + 1});
    }
    if (pipe) pclose(pipe);
    std::remove(pa.c_str());
    std::remove(pb.c_str());
    return hunks;
}

// Adds a second text window to the one the base fixture provides. The ring is found through the
// window record, so the cells are released before the record is freed, and the base fixture then
// cleans up its own window.
struct CompareTest : TextWindowFixture {
    EditingWindow* second = NewEditingWindowRecord(kEditorText, 0);
    Cell* secondHead = nullptr;
    void SetUp() override { ResetMessageBoxFake(); }
    void TearDown() override {
        ReleaseCellTree(WindowRing(second));
        FreeEditingWindowRecord(second);
        TextWindowFixture::TearDown();
    }
    // Builds a new document and makes it the active one, so a test that calls this once per case
    // compares the latest text each time.
    void LoadSecond(const std::vector<std::string>& lines) {
        secondHead = CreateDataFile(second, nullptr, uint32_t(kEditorText) << 16);
        second->ActiveDataFile = secondHead;
        for (const std::string& line : lines) AppendTextLine(secondHead, line.c_str());
        second->Text.TextLineCount = int(lines.size()) + 1;
    }
    // Every difference a repeated comparison marks, from the top.
    std::vector<Stretch> CompareAll() {
        std::vector<Stretch> found;
        // Each comparison continues from the carets, so both have to start at the top, and nothing
        // may move them between the steps below.
        Caret(0, 0);
        second->Text.CaretLineIndex = 0;
        // The limit ends the loop even if a comparison stops making progress.
        for (int step = 0; step < 50; step++) {
            EXPECT_EQ(CompareTextWindows(window, second), 0);
            // A block in only one window is an inserted or deleted stretch, blocks in both are a
            // changed one, and no block in either ends the search.
            bool inA = window->Text.BlockFlags == kBlockLines, inB = second->Text.BlockFlags == kBlockLines;
            if (!inA && !inB) break;
            // Block lines are inclusive, hence the + 1. A window without a block contributes 0
            // lines, and its caret alone gives the position.
            found.push_back({window->Text.CaretLineIndex, inA ? window->Text.BlockEndLine - window->Text.BlockStartLine + 1 : 0,
                             second->Text.CaretLineIndex, inB ? second->Text.BlockEndLine - second->Text.BlockStartLine + 1 : 0});
        }
        return found;
    }
};

// Every line is different, so after an edit there is only one place where the two texts can fall
// into step again, and diff has no equally short alternative to report.
std::vector<std::string> Base(int n) {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; i++) lines.push_back("line " + std::to_string(i));
    return lines;
}

TEST_F(CompareTest, DifferencesMatchDiff) {
    struct Edit {
        const char* name;
        std::vector<std::string> (*make)();
    };
    const Edit edits[] = {
        {"inserted line", [] { auto b = Base(20); b.insert(b.begin() + 5, "new"); return b; }},
        {"deleted line", [] { auto b = Base(20); b.erase(b.begin() + 7); return b; }},
        {"changed line", [] { auto b = Base(20); b[3] = "changed"; return b; }},
        {"two inserted lines", [] { auto b = Base(20); b.insert(b.begin() + 2, {"x", "y"}); return b; }},
        {"changed block of two for three",
         [] { auto b = Base(20); b[4] = "p"; b[5] = "q"; b.insert(b.begin() + 6, "r"); return b; }},
        {"insertion then deletion", [] {
             auto b = Base(24);
             b.insert(b.begin() + 3, "added");
             b.erase(b.begin() + 15);
             return b;
         }},
        {"first line changed", [] { auto b = Base(20); b[0] = "first"; return b; }},
        {"three deleted lines", [] { auto b = Base(20); b.erase(b.begin() + 9, b.begin() + 12); return b; }},
    };
    for (const Edit& e : edits) {
        // The first text must have the length the edit started from; with 20 lines against 24, the
        // tail would show up as one more difference.
        std::vector<std::string> a = e.name == std::string("insertion then deletion") ? Base(24) : Base(20);
        std::vector<std::string> b = e.make();
        LoadLines(a);
        LoadSecond(b);
        // The expected value comes from running diff, so the command has to be available where the
        // tests run.
        EXPECT_EQ(Describe(CompareAll()), Describe(DiffHunks(a, b))) << e.name;
    }
}

TEST_F(CompareTest, CaseAndBlanksDoNotCountAndIdenticalTextsMarkNothing) {
    LoadLines({"Alpha  beta", "gamma", "delta"});
    LoadSecond({"alpha beta", "GAMMA", "delta"});
    EXPECT_TRUE(CompareAll().empty());
    // With nothing left to mark, both carets rest on the last line, not behind it.
    EXPECT_EQ(window->Text.CaretLineIndex, 2);
    EXPECT_EQ(second->Text.CaretLineIndex, 2);
}

TEST_F(CompareTest, NoResynchronisationLeavesTheCaretsWithoutABlock) {
    LoadLines({"same", "a1", "a2", "a3"});
    LoadSecond({"same", "b1", "b2", "b3"});
    Caret(0, 0);
    // The return value and the empty block flags are the same as for identical texts. Only the
    // carets tell the cases apart: they stop at index 1, the first disagreement, instead of at the
    // last line.
    EXPECT_EQ(CompareTextWindows(window, second), 0);
    EXPECT_EQ(window->Text.CaretLineIndex, 1);
    EXPECT_EQ(second->Text.CaretLineIndex, 1);
    EXPECT_EQ(window->Text.BlockFlags, 0);
    EXPECT_EQ(second->Text.BlockFlags, 0);
}

TEST_F(CompareTest, ACaretBeyondTheTextIsBadData) {
    LoadLines({"one"});
    LoadSecond({"one"});
    Caret(5, 0);
    EXPECT_EQ(CompareTextWindows(window, second), -1);
    // This has to stop the test on failure, since the next lines read the first entry.
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].text, "Bad file data.");
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "File Compare");
}

TEST_F(CompareTest, AlignmentPutsCaretLinesAQuarterDown) {
    LoadLines(Base(100));
    LoadSecond(Base(100));
    window->Text.LineHeight = second->Text.LineHeight = 10;
    window->Text.TextClientHeight = second->Text.TextClientHeight = 400;
    Caret(50, 0);
    second->Text.CaretLineIndex = 5;
    // 400 / 10 gives 40 visible lines, a quarter of which is 10. The first window therefore starts
    // at 50 - 10 = 40, while 5 - 10 would be negative and is held at 0.
    AlignTextWindows(window, second);
    EXPECT_EQ(window->Text.TopLineIndex, 40);
    EXPECT_EQ(second->Text.TopLineIndex, 0);
}

}  // namespace
