// The isolation output run: the format setting, header and trailer lines,
// tool keys, the output folder, and whole runs over a small board that
// write the drill, top, bottom and route files into a folder of the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/textchain.h"
#include "isolation/output.h"
#include "platform/file.h"
#include "tests/isolation/isofixture.h"
#include "tests/testfiles.h"

namespace output_test {

using isofixture::IsolationTest;
using namespace testitems;

// Splits at CR LF only, so a lone CR or LF stays inside its line and spoils the comparison. A rest
// without an ending is kept with a prefix: "G90\r\nM02" gives "G90" and "<no CR LF>M02". Text that
// ends in CR LF yields no empty last line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            out.push_back("<no CR LF>" + text.substr(at));
            break;
        }
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// Gives the place of the first line that matches exactly, or -1. Since -1 is smaller than every
// place, tests that compare the order of two lines first assert that the earlier one was found.
int IndexOf(const std::vector<std::string>& lines, const std::string& line) {
    for (size_t i = 0; i < lines.size(); i++)
        if (lines[i] == line) return int(i);
    return -1;
}

TEST(IsolationFormatSetting, ReadsModeDigitsAndLettersInOrder) {
    // The sign of the digit count switches zeroSuppress: -3 means 3 digits and zeroSuppress 1. One
    // character after the digits is skipped whatever it is, so "0,4A" sets no flag while "0,4,N8"
    // sets two. The letters are read in a fixed order, and 99 digits are cut to 15.
    struct Case {
        const char* text;
        int32_t mode, digits, zeroSuppress, flags;
    } cases[] = {
        {"", 0, 0, 0, 0},
        {"0,4", 0, 4, 0, 0},
        {"0,4A", 0, 4, 0, 0},   // the A is the separator after the digits
        {"0,4,N8", 0, 4, 0, kCncResolvedArcs | kCncPlainDrilling},
        {"0,3,A8", 0, 3, 0, kCncAbsoluteArcs | kCncPlainDrilling},
        {"0,-3,A18", 0, 3, 1, kCncAbsoluteArcs | kCncG01Travel | kCncPlainDrilling},
        {"0,-3,8A", 0, 3, 1, kCncPlainDrilling},   // letters out of order end the list
        {"0,-4,A1P", 0, 4, 1, kCncAbsoluteArcs | kCncG01Travel | kCncSizeInParentheses},
        {" 1,3", 1, 3, 0, 0},
        {"1;2;NP", 1, 2, 0, kCncResolvedArcs | kCncSizeInParentheses},
        {"0,99", 0, 15, 0, 0},
    };
    for (const Case& c : cases) {
        IsolationFormat f = ReadIsolationFormat(c.text);
        EXPECT_EQ(f.mode, c.mode) << c.text;
        EXPECT_EQ(f.digits, c.digits) << c.text;
        EXPECT_EQ(f.zeroSuppress, c.zeroSuppress) << c.text;
        EXPECT_EQ(f.formatFlags, c.flags) << c.text;
    }
    // Only texts already in the form the writer uses come back unchanged: commas as separators,
    // the minus sign for zeroSuppress and the letters in order. "1;2;NP" from the table above
    // would not.
    for (const char* text : {"0,-4,A1P", "1,3", "0,4,N8", "0,-2"})
        EXPECT_EQ(WriteIsolationFormat(ReadIsolationFormat(text)), text);
}

TEST(IsolationSettings, StoredValuesAndRangesTakeTheirDefaults) {
    SetSetting("Isolation Format", "0,-3,A18");
    SetSetting("Isolation Mill Down", "0.02");   // must be below 0: default stays
    SetSetting("Isolation Route Feed", "12.5");
    // In binary 6 is 01 10: the low pair of bits holds 2 and the next pair 1. The checks below
    // read the low pair for the first pass and the next pair for the later ones.
    SetSetting("Isolation Direction", "6");
    // The stored text holds backslashes and letters, not control characters. Reading the setting
    // must turn them into a real CR LF, as checked below.
    SetSetting("Isolation File Header", "G20\\r\\nG90");
    IsolationOutputSettings s = ReadIsolationOutputSettings();
    // The result is already held in s, so the keys can be cleared before the checks. SetSetting
    // takes no object of this test, so what it stored could otherwise reach later tests.
    for (const char* key : {"Isolation Format", "Isolation Mill Down", "Isolation Route Feed", "Isolation Direction",
                            "Isolation File Header"})
        SetSetting(key, "");
    EXPECT_EQ(s.format.digits, 3);
    EXPECT_EQ(s.format.zeroSuppress, 1);
    // The stored 0.02 is out of range and is dropped as a whole; it is neither negated nor moved
    // to the nearest allowed value.
    EXPECT_EQ(s.millDown, -0.01);
    EXPECT_EQ(s.routeFeed, 12.5);
    // This key was not set here, so the value shows the plain default.
    EXPECT_EQ(s.routeUp, 0.2);
    // Direction 6: CCW first pass, CW later passes.
    EXPECT_EQ(s.direction & 3, kCutFromSecond);
    EXPECT_EQ((s.direction >> 2) & 3, kCutFromFirst);
    EXPECT_EQ(s.header, "G20\r\nG90");
    EXPECT_TRUE(s.trailer.empty());
}

TEST(IsolationHeaderLines, BreaksLimitsAndTheDefault) {
    // A text that is empty or starts with a blank selects the default lines. CR LF counts as one
    // break, not two, which the kept empty line between two of them proves. Of 70 characters the
    // first 63 are written and the other 7 are dropped, not moved to a new line.
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty: default", "", {"G90", "G75", "M03", "M08"}},
        {"blank first: default", " G20", {"G90", "G75", "M03", "M08"}},
        {"CR LF, LF, CR, TAB each one break", "A\r\nB\nC\rD\tE", {"A", "B", "C", "D", "E"}},
        {"empty line between breaks kept", "A\r\n\r\nB", {"A", "", "B"}},
        {"trailing blanks dropped", "G90   \nM02", {"G90", "M02"}},
        {"63 characters a line", std::string(70, 'X'), {std::string(63, 'X')}},
    };
    for (const Case& c : cases) {
        CncWriter w;
        WriteCncTextLines(&w, c.text, kDefaultCncHeader);
        EXPECT_EQ(Lines(w.text), c.lines) << c.name;
    }
    CncWriter w;
    WriteCncTextLines(&w, "", kDefaultCncTrailer);
    // Compared as raw text, so the CR LF after the last line is checked as well.
    EXPECT_EQ(w.text, "M05\r\nM09\r\nM25\r\nM02\r\n");
}

TEST(IsolationToolKeys, StepsOfATenThousandthWithoutWrapping) {
    EXPECT_EQ(CncToolKey(0.01), 100);
    // The key is cut off, not rounded: 0.01296 is 129.6 steps and gives 129. Output names such a
    // tool by its key, as 0.0129.
    EXPECT_EQ(CncToolKey(0.01296), 129);
    EXPECT_EQ(CncToolKey(6.5535), 65535);
    EXPECT_EQ(CncToolKey(6.5536), 65536);   // a 16-bit key would wrap to 0
    // Converting a double beyond the range of int32_t is undefined in C++, so the key has to be
    // limited before the cast. NaN and negative sizes give 0.
    EXPECT_EQ(CncToolKey(1e300), INT32_MAX);
    EXPECT_EQ(CncToolKey(NAN), 0);
    EXPECT_EQ(CncToolKey(-1), 0);
}

// ---- Whole runs

class IsolationOutputRun : public IsolationTest {
public:
    // The base comes first because it sets head, which Square and Record use. The process number
    // and test name keep tests that run at the same time apart. The folder is removed but not
    // created, since the output run has to make it; the test that keeps files in memory relies on
    // its absence.
    void SetUp() override {
        IsolationTest::SetUp();
        folder = std::filesystem::temp_directory_path() /
                 ("qv-isoout-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        testfiles::RemoveTestFolder(folder);
        Square(0, 0, 4, 4);
        settings.format = ReadIsolationFormat("0,4");
        Record(kHeaderKeyPathIsolation, (folder.string() + "/").c_str(), {});
    }
    void TearDown() override {
        testfiles::RemoveTestFolder(folder);
        IsolationTest::TearDown();
    }
    // A record as documents keep it: word-A sub-cells, then the name.
    Cell* Record(uint16_t key, const char* name, std::initializer_list<std::pair<uint8_t, int>> cells) {
        // The old chain is freed first, so a second call for the same key replaces the record's
        // values and name instead of adding to them. Tests with several cases depend on this.
        Cell* record = GetHeaderRecord(head, key);
        FreeChain(record);
        Cell* last = record;
        for (auto [tag, value] : cells) {
            CellWord a = {}, b = {};
            a.i = value;
            last = ChainAppendValue(last, tag, 0, a, b);
        }
        // The name goes behind the last sub-cell, so it has to be stored after the loop; with no
        // sub-cells it follows the record itself.
        StoreCellText(last, name);
        return record;
    }
    // A round pad on layer 0 with a hole. Pad() takes no hole size, so the value is appended at
    // the end of the finished chain.
    Cell* DrillPad(double x, double y, double hole) {
        Cell* pad = Pad(x, y, 0x01, 0.06, 0.06, 0);
        Cell* last = pad;
        while (last->link) last = last->link;
        AppendDoubles(last, {{kPadHole, hole}});
        return pad;
    }
    // Starts from an empty report, so filesWritten and the failures belong to this run alone. The
    // result is 1 even when files could not be written; what went wrong is found only in the
    // returned text, which is empty when everything asked for was written.
    std::string Run() {
        report = {};
        EXPECT_EQ(WriteIsolationOutput(window, settings, &report), 1);
        return IsolationOutputFailureText(report);
    }
    // Reads in binary so that CR LF arrives unchanged. A file that cannot be opened gives one
    // marker line instead of an empty list, so a call of back() stays valid and the failure
    // message shows the cause.
    std::vector<std::string> File(const char* name) {
        std::ifstream in(folder / name, std::ios::binary);
        if (!in) return {"<missing>"};
        return Lines(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    bool Exists(const char* name) { return std::filesystem::exists(folder / name); }

    std::filesystem::path folder;
    IsolationOutputSettings settings;
    IsolationOutputReport report;
};

TEST_F(IsolationOutputRun, DrillFileSmallestHolesFirstAndToolsRunOnIntoTheTopFile) {
    DrillPad(1, 1, 0.035);
    DrillPad(2, 1, 0.028);
    DrillPad(3, 1, 0.0005);   // too small to drill, and not counted
    // The track is as wide as the smaller hole, so both files need size 0.0280. This is what lets
    // the test see whether the tool number is shared.
    Line(1, 2, 2, 2, 0.028);
    Record(kHeaderKeyDrillIsolation, "drill.cnc", {});
    Record(kHeaderKeyTopIsolation, "top.cnc", {{kIsoTargetLayer, 1}});
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(report.filesWritten, 2);
    std::vector<std::string> drill = File("drill.cnc");
    // Has to stop the test here, because the next check reads the first five lines without looking
    // at the size.
    ASSERT_GE(drill.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(drill.begin(), drill.begin() + 5),
              (std::vector<std::string>{"G90", "G75", "M03", "M08", "G00 Z1.0000"}));
    // The hole of 0.028 was placed second but gets T1, which shows that tools are numbered by size
    // and not by document order.
    const int t1 = IndexOf(drill, "M06 T1 / Tool=Drill, Size=0.0280");
    const int t2 = IndexOf(drill, "M06 T2 / Tool=Drill, Size=0.0350");
    ASSERT_GE(t1, 0);
    EXPECT_GT(t2, t1);
    int holes = 0;
    // rfind with position 0 asks whether the line starts with the text. Two drilling lines for
    // three pads show that the hole of 0.0005 is left out.
    for (const std::string& l : drill) holes += l.rfind("G81", 0) == 0;
    EXPECT_EQ(holes, 2);
    EXPECT_EQ(drill.back(), "M02");
    std::vector<std::string> top = File("top.cnc");
    EXPECT_GE(IndexOf(top, "M06 T1 / Tool=Mill, Size=0.0280"), 0) << "the top file reuses T1";
    EXPECT_GE(IndexOf(top, "G01 X2.0000 Y2.0000"), 0) << testing::PrintToString(top);
}

// Names are compared as text, so "$ISO_10" comes before "$ISO_2", and the line without a signal is
// cut last. Only $ISO_1 counts as the first pass.
TEST_F(IsolationOutputRun, PassesInNameOrderFirstPassDirectionOnlyForIso1) {
    WithSignal(Line(1, 1, 2, 1, 0.01), "$ISO_2");
    WithSignal(Line(1.5, 3, 2.5, 3, 0.01), "$ISO_10");
    WithSignal(Line(1, 2, 2, 2, 0.01), "$ISO_1");
    Line(3, 3.5, 3.5, 3.5, 0.01);
    Record(kHeaderKeyTopIsolation, "top.cnc", {{kIsoTargetLayer, 1}});
    settings.direction = kCutFromSecond;   // first pass from its second point, later passes any end
    EXPECT_EQ(Run(), "");
    std::vector<std::string> top = File("top.cnc");
    const int iso1 = IndexOf(top, "G00 X2.0000 Y2.0000");    // its second point, though (1, 2) is nearer
    // Cut from its second point, $ISO_1 leaves the tool at (1, 2). From there (1.5, 3) is about
    // 1.12 away and (2.5, 3) about 1.80, so the nearer end starts this cut. The tool then stands
    // at (2.5, 3), from where (2, 1) is nearer than (1, 1), and so on for the last line.
    const int iso10 = IndexOf(top, "G00 X1.5000 Y3.0000");
    const int iso2 = IndexOf(top, "G00 X2.0000 Y1.0000");
    const int rest = IndexOf(top, "G00 X3.0000 Y3.5000");
    // With the first place known to be 0 or more, each later comparison also proves that its line
    // was found.
    ASSERT_GE(iso1, 0) << testing::PrintToString(top);
    EXPECT_GT(iso10, iso1);
    EXPECT_GT(iso2, iso10);
    EXPECT_GT(rest, iso2);
}

TEST_F(IsolationOutputRun, KeysThatMatchNoToolAreCutInTheirOwnGroup) {
    // 0.01296 has key 129 (tool 0.0129) but 13 thousandths; 7.0 does not fit
    // a 16-bit key. Both are cut, and the run ends.
    Line(1, 1, 2, 1, 0.01296);
    // The key of this width is 70000; in 16 bits it would be 4464 and stand for a tool of 0.4464.
    Line(1, 2, 2, 2, 7.0);
    Record(kHeaderKeyTopIsolation, "top.cnc", {{kIsoTargetLayer, 1}});
    EXPECT_EQ(Run(), "");
    std::vector<std::string> top = File("top.cnc");
    EXPECT_GE(IndexOf(top, "M06 T1 / Tool=Mill, Size=0.0129"), 0);
    EXPECT_GE(IndexOf(top, "M06 T2 / Tool=Mill, Size=7.0000"), 0);
    // Counts the straight cuts in the plane; a move that only lowers the tool does not begin with
    // "G01 X". Two in all means that each track is cut exactly once, even though neither has a
    // size that fits its key neatly.
    int cuts = 0;
    for (const std::string& l : top) cuts += l.rfind("G01 X", 0) == 0;
    EXPECT_EQ(cuts, 2);
}

TEST_F(IsolationOutputRun, BottomMirrorsRouteLayerAndMissingLayers) {
    Line(1, 0.5, 2, 0.5, 0.01);
    Line(1, 1.5, 2, 1.5, 0.0625, 2);
    Record(kHeaderKeyTopIsolation, "top.cnc", {});             // no layer: no file, and the user is told
    // The bottom record names layer 1 on purpose: the mirroring follows from the record's kind and
    // not from the layer, so y = 0.5 becomes -0.5.
    Record(kHeaderKeyBottomIsolation, "bottom.cnc", {{kIsoTargetLayer, 1}});
    Record(kHeaderKeyRouteIsolation, "route.cnc", {});         // layer 2, mirrored
    // The whole message is compared, so it also shows that nothing is reported for the bottom and
    // route files.
    EXPECT_EQ(Run(), "Isolation output is incomplete:\nThe top isolation file was not written: it has no source "
                     "layer (layer 0 holds no isolation)");
    EXPECT_FALSE(Exists("top.cnc"));
    std::vector<std::string> bottom = File("bottom.cnc");
    EXPECT_GE(IndexOf(bottom, "G00 X1.0000 Y-0.5000"), 0);
    std::vector<std::string> route = File("route.cnc");
    // The bottom file used T1 for 0.01, so the router goes on with T2. The top side, which wrote
    // no file, took no number.
    EXPECT_GE(IndexOf(route, "M06 T2 / Tool=Router, Size=0.0625"), 0);
    EXPECT_GE(IndexOf(route, "G00 X1.0000 Y-1.5000"), 0);
    EXPECT_EQ(route.back(), "M02");
}

// A file the user asked for is written, or the message says why not: a
// side without a source layer, or nothing in the block to drill or mill
// (such a file is not written, so an earlier one is not replaced by an
// empty one).
TEST_F(IsolationOutputRun, EveryFileAskedForIsWrittenOrTheMessageSaysWhyNot) {
    struct Case {
        const char* name;
        bool holes, lines;
        std::vector<std::pair<uint16_t, int>> layers;   // record and its layer
        // Counts the drill file too. "All there" is drill, top and bottom, 3 in all; with the
        // bottom on layer 0 only the drill file is left.
        int written;
        std::vector<std::string> said;   // parts of the message, "" for none
    } cases[] = {
        {"all there", true, true, {{kHeaderKeyTopIsolation, 1}, {kHeaderKeyBottomIsolation, 2}}, 3, {}},
        {"bottom on layer 0", true, true, {{kHeaderKeyBottomIsolation, 0}}, 1,
         {"The bottom isolation file was not written: it has no source layer"}},
        {"nothing to drill", false, true, {{kHeaderKeyTopIsolation, 1}}, 1,
         {"The drill file " + (folder / "drill.cnc").string() + " was not written: no pad with a hole lies in the block"}},
        {"nothing on the layer", true, false, {{kHeaderKeyTopIsolation, 1}, {kHeaderKeyRouteIsolation, 3}}, 1,
         {"The top isolation file " + (folder / "top.cnc").string() + " was not written: no line or arc",
          "The route file " + (folder / "route.cnc").string() + " was not written"}},
    };
    const std::map<uint16_t, const char*> names = {
        {kHeaderKeyTopIsolation, "top.cnc"}, {kHeaderKeyBottomIsolation, "bottom.cnc"}, {kHeaderKeyRouteIsolation, "route.cnc"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (Cell* m = NextMember(head); m != head;) m = m->tag == kTagHeaderRecord ? NextMember(m) : DeleteRecord(m);
        // The loop above keeps header records, so the side records are removed here; one left from
        // an earlier case would ask for a file this case does not expect. The record with the
        // output folder has to stay.
        for (auto [key, name] : names)
            if (Cell* record = FindHeaderRecord(head, key)) DeleteRecord(record);
        // Without this, drill.cnc from an earlier case would still be there when the case without
        // holes checks that none was written.
        testfiles::RemoveTestFolder(folder);
        if (c.holes) DrillPad(1, 1, 0.035);
        // One track for each of layers 1 and 2, so that the top and the bottom both have something
        // to cut. No item lies on layer 3, which the route of the last case names.
        if (c.lines) Line(1, 2, 2, 2, 0.01), Line(1, 3, 2, 3, 0.01, 2);
        Record(kHeaderKeyDrillIsolation, "drill.cnc", {});
        for (auto [key, layer] : c.layers) Record(key, names.at(key), {{kIsoTargetLayer, layer}});
        std::string text = Run();
        EXPECT_EQ(report.filesWritten, c.written);
        // A case that expects no message must get an entirely empty text; the others only look for
        // their parts, whatever else is said.
        if (c.said.empty()) EXPECT_EQ(text, "");
        for (const std::string& part : c.said) EXPECT_NE(text.find(part), std::string::npos) << text;
        EXPECT_EQ(Exists("drill.cnc"), c.holes);
    }
}

// Items are marked as they are cut; at the end of the run no mark is left,
// so the board looks as before and a later flood or isolation, which passes
// marked items over, still sees every pad and track.
TEST_F(IsolationOutputRun, NoItemStaysMarkedAfterTheRun) {
    Cell* pad = DrillPad(1, 1, 0.035);
    Cell* line = Line(1, 2, 2, 2, 0.01);
    Record(kHeaderKeyDrillIsolation, "drill.cnc", {});
    Record(kHeaderKeyTopIsolation, "top.cnc", {{kIsoTargetLayer, 1}});
    EXPECT_EQ(Run(), "");
    // Both files were written, so both items were cut and had been marked; otherwise the checks
    // below would prove nothing.
    EXPECT_EQ(report.filesWritten, 2);
    // The mark is a bit within the tag itself, so equality with the bare kind shows that no mark
    // of any sort is left.
    EXPECT_EQ(pad->tag, kItemPad);
    EXPECT_EQ(line->tag, kItemLine);
}

TEST_F(IsolationOutputRun, HpglHasNoHeaderAndEndsAtTheOrigin) {
    Line(1, 1, 2, 1, 0.01);
    Record(kHeaderKeyTopIsolation, "top.plt", {{kIsoTargetLayer, 1}});
    // Mode 1 selects HPGL, and 3 digits scale the coordinates by 1000: the end (2, 1) becomes
    // 2000,1000. The pen command takes the width in thousandths, 10 for 0.01.
    settings.format = ReadIsolationFormat("1,3");
    EXPECT_EQ(Run(), "");
    std::vector<std::string> top = File("top.plt");
    EXPECT_EQ(top, (std::vector<std::string>{"TC10;", "PU1000,1000;", "PD2000,1000;", "PU;", "PU0,0;"}));
}

TEST_F(IsolationOutputRun, NamesThatLeaveTheFolderAreNeverUsed) {
    Line(1, 1, 2, 1, 0.01);
    DrillPad(1, 1, 0.035);
    // The names climb out of the folder, start at a drive or a server, or are Windows device
    // names, which are reserved with an extension and in lower case as well.
    for (const char* name : {"../escape.cnc", "C:\\x.cnc", "\\\\server\\x.cnc", "NUL.cnc", "con"}) {
        Record(kHeaderKeyDrillIsolation, name, {});
        Record(kHeaderKeyTopIsolation, "top.cnc", {{kIsoTargetLayer, 1}});
        std::string text = Run();
        // The refused name has to appear in the message, and the count of 1 shows that the top
        // file is still written after the drill file was refused.
        EXPECT_NE(text.find(name), std::string::npos) << name;
        EXPECT_EQ(report.filesWritten, 1) << name;
    }
    // This is where "../escape.cnc" would land if it were joined to the folder.
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "escape.cnc"));
}

TEST_F(IsolationOutputRun, FailuresNameTheFolderAndTheFiles) {
    Line(1, 1, 2, 1, 0.01);
    // A plain file where the folder should be: the folder cannot be made.
    { std::ofstream(folder.string()) << "x"; }
    Record(kHeaderKeyTopIsolation, "top.cnc", {{kIsoTargetLayer, 1}});
    // The run goes on after the folder fails, so the message names both the folder and the file
    // that could not be written in it.
    std::string text = Run();
    std::filesystem::remove(folder);
    EXPECT_EQ(report.filesWritten, 0);
    EXPECT_NE(text.find("Unable to create the folder " + folder.string()), std::string::npos) << text;
    EXPECT_NE(text.find("Unable to write the file " + folder.string() + "/top.cnc"), std::string::npos) << text;
}

TEST_F(IsolationOutputRun, KeptInMemoryNothingTouchesTheDisk) {
    Line(1, 1, 2, 1, 0.01);
    Record(kHeaderKeyTopIsolation, "top.cnc", {{kIsoTargetLayer, 1}});
    // Calls the writer directly, because Run() clears the report and would lose the keepInMemory
    // setting.
    report = {};
    report.keepInMemory = true;
    ASSERT_EQ(WriteIsolationOutput(window, settings, &report), 1);
    ASSERT_EQ(report.files.size(), 1u);
    // The entry holds the full path the file would have had, followed by its text with the same
    // line endings.
    EXPECT_EQ(report.files[0].first, folder.string() + "/top.cnc");
    EXPECT_NE(report.files[0].second.find("G01 X2.0000 Y1.0000\r\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder)) << "not even the folder is made";
}

// What hp2xx reads from the HPGL file: its pen-down points, in its own
// units, which fit the drawing into 200 along its longer side.
std::vector<std::vector<std::pair<double, double>>> Hp2xxPolylines(const std::string& plt, std::string* log) {
    std::string gpt = plt + ".gpt";
    // Error output is joined to normal output so that the log holds both. If hp2xx is not
    // installed, popen still succeeds, since it starts a shell; the shell's complaint then ends up
    // in the log and the result is empty.
    std::string command = "hp2xx -q -m gpt -f '" + gpt + "' '" + plt + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) *log += buffer;
    // Waits until the program has ended, so the point file is complete before it is opened.
    pclose(pipe);
    std::ifstream in(gpt);
    std::vector<std::vector<std::pair<double, double>>> lines;
    std::string line;
    bool down = false;
    while (std::getline(in, line)) {
        // A pen-up line starts a new polyline, and the coordinates after it join that one. Other
        // lines with '#' are skipped, and so are coordinates before the first pen-up.
        if (line == "#PU") {
            lines.push_back({});
            down = false;
        } else if (line == "#PD") {
            down = true;
        } else if (!line.empty() && line[0] != '#' && !lines.empty()) {
            double x = 0, y = 0;
            if (std::sscanf(line.c_str(), "%lf %lf", &x, &y) == 2) lines.back().push_back({x, y});
            (void)down;
        }
    }
    return lines;
}

TEST_F(IsolationOutputRun, Hp2xxReadsTheHpglAsTheItems) {
    Line(1, 1, 2, 1, 0.01);
    Line(1, 2, 1.5, 2.5, 0.01);
    // A sweep of 0 stands for the full circle, here from x = 2.5 to 3.5 and y = 1.5 to 2.5.
    Arc(3, 2, 0.5, 0, 0, 0.01);
    Record(kHeaderKeyTopIsolation, "top.plt", {{kIsoTargetLayer, 1}});
    settings.format = ReadIsolationFormat("1,3");
    ASSERT_EQ(Run(), "");
    std::string log;
    auto polylines = Hp2xxPolylines((folder / "top.plt").string(), &log);
    ASSERT_FALSE(polylines.empty()) << log;
    // Ours in hp2xx's units: the items' extent (1, 1) to (3.5, 2.5) fitted
    // into 200 along x.
    const double scale = 200 / 2.5;
    // Takes a point back to board units and asks whether it lies on the circle or on one of the
    // tracks. The scale is 200 / 2.5 = 80, so u = 80 is x = 2.
    auto onItem = [&](double u, double v) {
        double x = u / scale + 1, y = v / scale + 1;
        const double tolerance = 0.003;
        if (std::fabs(std::hypot(x - 3, y - 2) - 0.5) < tolerance) return true;
        for (auto [x1, y1, x2, y2] : {std::array<double, 4>{1, 1, 2, 1}, std::array<double, 4>{1, 2, 1.5, 2.5}}) {
            double dx = x2 - x1, dy = y2 - y1;
            // Place of the nearest point along the track, limited to 0 to 1, so that a point
            // beyond an end is measured from that end and not from the endless line.
            double t = std::clamp(((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            if (std::hypot(x - x1 - t * dx, y - y1 - t * dy) < tolerance) return true;
        }
        return false;
    };
    int points = 0;
    // Lying on an item does not prove that the item is drawn in full, so each track must also turn
    // up once as a segment from end to end.
    bool lineEnds[2] = {false, false};
    for (const auto& polyline : polylines)
        for (size_t i = 0; i < polyline.size(); i++) {
            auto [u, v] = polyline[i];
            EXPECT_TRUE(onItem(u, v)) << u << " " << v;
            points++;
            if (i == 0) continue;
            auto [pu, pv] = polyline[i - 1];
            double a[4] = {pu / scale + 1, pv / scale + 1, u / scale + 1, v / scale + 1};
            // Either direction counts, because the milling order may start a track from either of
            // its ends.
            auto is = [&](double x1, double y1, double x2, double y2) {
                return (std::hypot(a[0] - x1, a[1] - y1) < 0.003 && std::hypot(a[2] - x2, a[3] - y2) < 0.003) ||
                       (std::hypot(a[0] - x2, a[1] - y2) < 0.003 && std::hypot(a[2] - x1, a[3] - y1) < 0.003);
            };
            lineEnds[0] |= is(1, 1, 2, 1);
            lineEnds[1] |= is(1, 2, 1.5, 2.5);
        }
    // The two tracks account for only a few points, so more than 30 can come only from a circle
    // drawn in short steps.
    EXPECT_GT(points, 30) << "the circle is drawn";
    EXPECT_TRUE(lineEnds[0] && lineEnds[1]);
}

// A G-code file read back as a machine would move: straight cuts, and arcs
// with their centres (relative to the start, or absolute with "A"), while
// the tool is below 0.
struct GcodeCuts {
    std::vector<std::array<double, 4>> lines;   // x0, y0, x1, y1
    // The centre is always kept absolute, whichever form the file uses, so one check fits both.
    struct Arc {
        double x0, y0, x1, y1, cx, cy;
        bool clockwise;
    };
    std::vector<Arc> arcs;
};

// Follows the tool through the file: a word missing from a line keeps its last value, so "G01 X2"
// moves along x only. The tool starts at the origin and above the board, at z = 1, so moves before
// the first plunge are not taken for cuts.
GcodeCuts ReadGcode(const std::vector<std::string>& file, bool absoluteCentres) {
    GcodeCuts cuts;
    double x = 0, y = 0, z = 1;
    for (const std::string& line : file) {
        if (line.size() < 3 || line[0] != 'G') continue;
        const int code = std::atoi(line.c_str() + 1);
        // Only the moves G00 to G03 matter here; header codes such as G90 and G75 would otherwise
        // be read as moves.
        if (code > 3) continue;
        auto value = [&](char letter, double current) {
            // The blank in front of the letter is part of the search, so only the start of a word
            // matches.
            size_t at = line.find(std::string(" ") + letter);
            return at == std::string::npos ? current : std::atof(line.c_str() + at + 2);
        };
        double nx = value('X', x), ny = value('Y', y);
        z = value('Z', z);
        if (code >= 2) {
            double i = value('I', 0), j = value('J', 0);
            double cx = absoluteCentres ? i : x + i, cy = absoluteCentres ? j : y + j;
            cuts.arcs.push_back({x, y, nx, ny, cx, cy, code == 2});
        } else if (z < 0 && (nx != x || ny != y)) {
            cuts.lines.push_back({x, y, nx, ny});
        }
        x = nx, y = ny;
    }
    return cuts;
}

// Files with four digits are off by at most 0.00005 from rounding, so 1e-4 accepts the rounding
// and little more.
bool Near(double a, double b) { return std::fabs(a - b) < 1e-4; }

TEST_F(IsolationOutputRun, GcodeReadBackCutsEveryItem) {
    Line(1, 1, 2, 1.25, 0.01);
    Line(2, 1.25, 2, 2, 0.01);
    Arc(3, 2, 0.2, 0, 0.5, 0.01);   // from (3.2, 2) over the top to (2.8, 2)
    struct Case {
        const char* name;
        const char* format;
        uint16_t record;
        double ySign;
    } cases[] = {
        {"relative centres", "0,4", kHeaderKeyTopIsolation, 1},
        {"absolute centres", "0,4,A", kHeaderKeyTopIsolation, 1},
        {"bottom mirrors y", "0,4", kHeaderKeyBottomIsolation, -1},
    };
    for (const Case& c : cases) {
        // Both sides are emptied because all the cases write the same file name; a record left
        // from the case before would write side.cnc a second time.
        FreeChain(GetHeaderRecord(head, kHeaderKeyTopIsolation));
        FreeChain(GetHeaderRecord(head, kHeaderKeyBottomIsolation));
        Record(c.record, "side.cnc", {{kIsoTargetLayer, 1}});
        settings.format = ReadIsolationFormat(c.format);
        ASSERT_EQ(Run(), "") << c.name;
        GcodeCuts cuts = ReadGcode(File("side.cnc"), settings.format.formatFlags & kCncAbsoluteArcs);
        // Looks for a track in either direction, with y mirrored first where the side calls for
        // it.
        auto cutLine = [&](double x0, double y0, double x1, double y1) {
            y0 *= c.ySign, y1 *= c.ySign;
            for (const auto& l : cuts.lines)
                if ((Near(l[0], x0) && Near(l[1], y0) && Near(l[2], x1) && Near(l[3], y1)) ||
                    (Near(l[0], x1) && Near(l[1], y1) && Near(l[2], x0) && Near(l[3], y0)))
                    return true;
            return false;
        };
        EXPECT_TRUE(cutLine(1, 1, 2, 1.25)) << c.name;
        EXPECT_TRUE(cutLine(2, 1.25, 2, 2)) << c.name;
        // Together with the two checks above this rules out extra cuts, such as a tool that stays
        // down between items.
        EXPECT_EQ(cuts.lines.size(), 2u) << c.name;
        ASSERT_EQ(cuts.arcs.size(), 1u) << c.name;
        const GcodeCuts::Arc& a = cuts.arcs[0];
        // Read with the wrong kind of centre, the position would be off by the arc's start point,
        // so this check tells the two formats apart.
        EXPECT_TRUE(Near(a.cx, 3) && Near(a.cy, 2 * c.ySign)) << c.name << ": centre " << a.cx << "," << a.cy;
        // The arc runs over the top of the circle (the bottom when
        // mirrored): its middle lies where the item's does.
        const bool forward = Near(a.x0, 3.2);
        EXPECT_TRUE(Near(forward ? a.x1 : a.x0, 2.8)) << c.name;
        const bool counterClockwise = !a.clockwise;
        // The item runs counter-clockwise from 3.2 to 2.8. Cutting it from the other end reverses
        // the turn, and so does mirroring: a bottom file that starts at 3.2 must go clockwise, and
        // one that starts at 2.8 counter-clockwise.
        EXPECT_EQ(counterClockwise, forward == (c.ySign > 0)) << c.name;
    }
}

// The milling order through its point grid against a rescan of the work
// list for every cut: the same files, byte for byte, for a board after an
// isolation of three passes and an area flood, with holes to drill, in
// every direction setting, mirrored or not.
TEST_F(IsolationOutputRun, GridOrderIsTheRescansOrder) {
    RandomCopper(21, 50);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> at(0.1, 0.9);
    // Two hole sizes, so the drill file has two tool groups to put in order, with 14 holes of
    // 0.035 and 26 of 0.028.
    for (int i = 0; i < 40; i++) DrillPad(at(rng), at(rng), i % 3 ? 0.028 : 0.035);
    Cell* top = GetHeaderRecord(head, kHeaderKeyTopIsolation);
    FreeChain(top);
    GetSubCell(top, kIsoPassCount)->a.i = 3;
    SetCellDouble(GetSubCell(top, kIsoTool), 0.01);
    SetCellDouble(GetSubCell(top, kIsoOverlap), 0.002);
    SetCellDouble(GetSubCell(top, kIsoClearance), 0.004);
    SetCellDouble(GetSubCell(top, kIsoFloodTool), 0.012);
    SetCellDouble(GetSubCell(top, kIsoFloodClearance), 0.004);
    // No other item here is on layer 9, so the output reads only what the isolation run made and
    // not the copper it was made from.
    GetSubCell(top, kIsoTargetLayer)->a.i = 9;
    CellWord one = {}, none = {};
    one.i = 1;
    ChainAppendValue(GetSubCell(top, kIsoTargetLayer), kIsoSourceLayer, 0, one, none);
    window->WorkerCommand = kIsolateTop;
    // Runs once on this thread, before the loops. Record() below frees the passes and tools set
    // above, which does no harm because the items already exist.
    TrackIsolationThread(window);
    Record(kHeaderKeyDrillIsolation, "drill.cnc", {});
    // 0 leaves the end free for all passes. The other two, 9 and 6, fix one end for the first pass
    // and the opposite end for the later ones.
    for (int32_t direction : {0, 1 | 2 << 2, 2 | 1 << 2})
        for (int mirror : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "direction " << direction << ", mirror " << mirror);
            Record(kHeaderKeyTopIsolation, "top.cnc", {{kIsoTargetLayer, 9}, {kIsoMirror, mirror}});
            settings.direction = direction;
            std::vector<std::pair<std::string, std::string>> files[2];
            for (int plain = 0; plain < 2; plain++) {
                // The report also carries the switches, so it is cleared and set again before each
                // of the two runs.
                report = {};
                report.keepInMemory = true;
                report.plainLoops = plain == 1;
                ASSERT_EQ(WriteIsolationOutput(window, settings, &report), 1);
                files[plain] = report.files;
            }
            ASSERT_EQ(files[0].size(), 2u);
            // The drill file comes first, so entry 1 is the top file. Its length guards against
            // two short files that agree because there was hardly anything to order.
            EXPECT_GT(Lines(files[0][1].second).size(), 500u) << "the top file cuts the passes and the hatch";
            for (size_t f = 0; f < files[0].size(); f++)
                EXPECT_TRUE(files[0][f].second == files[1][f].second) << files[0][f].first << " differs";
        }
}

}  // namespace output_test
