// The isolation output settings dialog's fields: first use on a new board,
// format and direction settings shown and stored, file extensions following
// the format, the folder and file-name checks of Confirm, and the records
// written back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/settings.h"
#include "core/textchain.h"
#include "isolation/outputfields.h"
#include "tests/isolation/isofixture.h"

namespace {

using isofixture::IsolationTest;

// SetUp and TearDown both blank every key in this list. A setting that the dialog's fields come to
// use belongs here too, or a value stored by one test would still be there for the next.
const char* const kKeys[] = {
    "Isolation Format",       "Isolation Direction",   "Isolation Text Tool",   "Isolation Drill Change",
    "Isolation Drill Up",     "Isolation Drill Down",  "Isolation Drill Feed",  "Isolation Mill Change",
    "Isolation Mill Up",      "Isolation Mill Down",   "Isolation Mill Feed",   "Isolation Route Change",
    "Isolation Route Up",     "Isolation Route Down",  "Isolation Route Feed",  "Isolation File Header",
    "Isolation File Trailer",
};

std::string Get(const char* key) {
    // Starting empty keeps the result a valid string even if the call writes nothing.
    char text[1100] = "";
    GetSetting(key, text, sizeof text);
    return text;
}

class IsolationFields : public IsolationTest {
public:
    void SetUp() override {
        IsolationTest::SetUp();
        // Blank settings are what make the readers fall back to their defaults, such as 4 digits
        // and a 0.01 text tool, so each test starts from a known state.
        for (const char* key : kKeys) SetSetting(key, "");
        Cell* name = GetHeaderRecord(head, kHeaderKeyFileName);
        FreeChain(name);
        // The default file names come from this name with its folder and extension dropped:
        // amp.pcb gives amp-d.plt, amp-t.plt, amp-b.plt and amp-r.plt.
        StoreCellText(name, "C:\\boards\\amp.pcb");
    }
    void TearDown() override {
        for (const char* key : kKeys) SetSetting(key, "");
        IsolationTest::TearDown();
    }
    // Meant for a record that has been stored. FindHeaderRecord gives null for an absent one, so
    // the tests check absence with that call directly.
    std::string Name(uint16_t key) {
        char text[128] = "";
        CopyCellText(text, sizeof text, FirstTextCell(FindHeaderRecord(head, key)));
        return text;
    }
};

TEST_F(IsolationFields, FirstUseOnANewBoard) {
    IsolationOutputFields f;
    InitIsolationOutputFields(head, &f);
    const char* names[4] = {"amp-d.plt", "amp-t.plt", "amp-b.plt", "amp-r.plt"};
    for (int r = 0; r < kIsolationFileRows; r++) {
        EXPECT_FALSE(f.rows[r].checked) << r;
        EXPECT_EQ(f.rows[r].name, names[r]);
    }
    EXPECT_EQ(f.folder, "C:\\CAM\\");
    EXPECT_TRUE(f.hpgl);
    EXPECT_EQ(f.digits, 4);
    EXPECT_EQ(f.textTool, 0.01);
    // A blank text tool setting reads as 0.01 but switched off here, while ReadIsoOutView reads
    // the same blank setting as 0.01 and on. The two readers are pinned separately.
    EXPECT_FALSE(f.textMill);
    // The first index picks the tool group and the second the value, in the order of kKeys:
    // z[1][2] is Mill Down and z[2][1] is Route Up.
    EXPECT_EQ(f.z[1][2], -0.01);
    EXPECT_EQ(f.header, "G90\r\nG75\r\nM03\r\nM08\r\n");

    // Changing hpgl alone leaves the names as they are; the extensions follow only once
    // SetIsolationFileExtensions runs. It replaces a present extension, as in amp-t.plt, and adds
    // one to a bare name such as bottom.
    f.hpgl = false;
    f.rows[2].name = "bottom";
    SetIsolationFileExtensions(&f);
    EXPECT_EQ(f.rows[1].name, "amp-t.cnc");
    EXPECT_EQ(f.rows[2].name, "bottom.cnc");
}

TEST_F(IsolationFields, SettingsShownAndStored) {
    // Mode 0 is not HPGL. The minus sign means zero suppression with 3 digits, A means absolute
    // arcs, 1 the G01 upfeed and 8 plain drilling. Clearing zeroSuppress and g01Upfeed below
    // therefore turns the text into 0,3,A8.
    SetSetting("Isolation Format", "0,-3,A18");
    // One number carries both passes: 6 shows as first pass 2 and later pass 1, and must be stored
    // as the same 6.
    SetSetting("Isolation Direction", "6");
    SetSetting("Isolation Mill Down", "0.5");   // out of range: the default is shown
    IsolationOutputFields f;
    InitIsolationOutputFields(head, &f);
    EXPECT_FALSE(f.hpgl);
    EXPECT_EQ(f.digits, 3);
    EXPECT_TRUE(f.zeroSuppress);
    EXPECT_EQ(f.arcs, kArcsAbsolute);
    EXPECT_TRUE(f.g01Upfeed);
    EXPECT_TRUE(f.plainDrilling);
    EXPECT_EQ(f.firstPass, 2) << "CCW First Pass";
    EXPECT_EQ(f.laterPass, 1) << "CW Subsequent Passes";
    EXPECT_EQ(f.z[1][2], -0.01);
    // The extension already follows the stored format on opening, without a call to
    // SetIsolationFileExtensions here.
    EXPECT_EQ(f.rows[0].name, "amp-d.cnc");

    f.zeroSuppress = false;
    f.g01Upfeed = false;
    f.digits = 3;
    // The off state is stored as the sign of the tool size, so 0.01 becomes -.01 and the size
    // itself is not lost.
    f.textMill = false;
    f.z[2][1] = 0.25;
    f.header = "G20\r\nG90";
    ASSERT_EQ(StoreIsolationOutputFields(head, f), 1);
    EXPECT_EQ(Get("Isolation Format"), "0,3,A8");
    EXPECT_EQ(Get("Isolation Direction"), "6");
    EXPECT_EQ(Get("Isolation Text Tool"), "-.01") << "no text milled";
    EXPECT_EQ(Get("Isolation Route Up"), ".25");
    // Line breaks are stored as written-out backslash sequences, so a header of several lines
    // becomes a single line of setting text.
    EXPECT_EQ(Get("Isolation File Header"), "G20\\r\\nG90");
    // The trailer was not edited, so the default shown on opening is what gets stored.
    EXPECT_EQ(Get("Isolation File Trailer"), "M05\\r\\nM09\\r\\nM25\\r\\nM02\\r\\n");

    // In HPGL mode the machine settings keep what they were.
    f.hpgl = true;
    f.z[2][1] = 0.5;
    f.digits = 0;
    ASSERT_EQ(StoreIsolationOutputFields(head, f), 1);
    EXPECT_EQ(Get("Isolation Route Up"), ".25");
    // The format is written in HPGL mode too: its first number turns to 1 while the A8 flags stay.
    EXPECT_EQ(Get("Isolation Format"), "1,3,A8") << "digits below 1 are stored as 3";
}

TEST_F(IsolationFields, RecordsWrittenAndReadBack) {
    IsolationOutputFields f;
    InitIsolationOutputFields(head, &f);
    f.rows[0].checked = true;
    // The name is stored as typed. Storing does not change .cnc to .plt, although the fields are
    // in HPGL mode here.
    f.rows[1].checked = true, f.rows[1].layer = 1, f.rows[1].name = "top.cnc";
    f.rows[3].checked = true, f.rows[3].layer = 2, f.rows[3].mirror = 1;
    f.folder = "D:\\mill\\";
    f.zero = true;
    ASSERT_EQ(StoreIsolationOutputFields(head, f), 1);
    EXPECT_TRUE(NeedsSaving(head));
    EXPECT_EQ(Name(kHeaderKeyTopIsolation), "top.cnc");
    EXPECT_EQ(Name(kHeaderKeyPathIsolation), "D:\\mill\\");
    // Row 2 was left unchecked, so storing makes no record for it, and it reads back unchecked
    // below.
    EXPECT_EQ(FindHeaderRecord(head, kHeaderKeyBottomIsolation), nullptr);

    // A second, fresh object makes sure the values come from the board's records and not from the
    // fields edited above.
    IsolationOutputFields back;
    InitIsolationOutputFields(head, &back);
    EXPECT_TRUE(back.rows[0].checked);
    EXPECT_TRUE(back.rows[1].checked);
    EXPECT_EQ(back.rows[1].layer, 1);
    EXPECT_FALSE(back.rows[2].checked);
    EXPECT_EQ(back.rows[3].mirror, 1);
    EXPECT_TRUE(back.zero);
    EXPECT_EQ(back.folder, "D:\\mill\\");

    // Unchecking a row deletes its record.
    back.rows[1].checked = false;
    ASSERT_EQ(StoreIsolationOutputFields(head, back), 1);
    EXPECT_EQ(FindHeaderRecord(head, kHeaderKeyTopIsolation), nullptr);
}

TEST_F(IsolationFields, ConfirmChecksTheFolderAndTheNames) {
    IsolationOutputFields f;
    InitIsolationOutputFields(head, &f);
    IsolationFieldsError error;
    // The folder is only named, not created, so the path check has to fail.
    f.folder = (std::filesystem::temp_directory_path() / "qv-no-such-folder").string();
    EXPECT_EQ(CheckIsolationOutputFields(f, &error), 0);
    EXPECT_EQ(error.caption, "Isolation Output Error");
    // Row -1 says that the fault lies with the folder and not with one of the file rows.
    EXPECT_EQ(error.row, -1);
    // Finding the text at position 0 is a prefix test, so the wording after this sentence can
    // change freely.
    EXPECT_EQ(error.text.rfind("The specified output file path does not exist.", 0), 0u);

    // An existing folder gets past the path check, which lets the row checks be reached.
    f.folder = std::filesystem::temp_directory_path().string();
    // A name must stay inside the chosen folder, so parent, drive and network paths are refused.
    // Windows device names are refused as well, even with an extension, as in nul.cnc.
    for (const char* name : {"..\\boot.ini", "C:\\autoexec.bat", "\\\\host\\share\\x.cnc", "CON", "nul.cnc"}) {
        f.rows[2].checked = true;
        f.rows[2].name = name;
        EXPECT_EQ(CheckIsolationOutputFields(f, &error), 0) << name;
        EXPECT_EQ(error.row, 2) << name;
    }
    f.rows[2].name = "amp-b.cnc";
    f.rows[2].layer = 0;   // a file of layer 0 would never be written
    EXPECT_EQ(CheckIsolationOutputFields(f, &error), 0);
    EXPECT_EQ(error.row, 2);
    // This flag tells a layer fault from a name fault, since both report the same row.
    EXPECT_TRUE(error.layer);
    EXPECT_EQ(error.text.rfind("The Bottom file needs a source layer", 0), 0u) << error.text;
    f.rows[2].layer = 2;
    EXPECT_EQ(CheckIsolationOutputFields(f, &error), 1);
    f.rows[2].checked = false;
    f.rows[2].name = "CON";   // an unchecked row's name is not used
    EXPECT_EQ(CheckIsolationOutputFields(f, &error), 1);
}

TEST_F(IsolationFields, ReadOnlyViewShowsRecordsAndTwoSettings) {
    Cell* top = GetHeaderRecord(head, kHeaderKeyTopIsolation);   // target layer 0
    CellWord a = {}, b = {};
    a.i = 0;
    Cell* last = ChainAppendValue(top, kIsoTargetLayer, 0, a, b);
    // Appending goes on from the cell returned by the first call, so the target layer and the
    // first value sit in one chain under the top record.
    ChainAppendValue(last, kIsoOutFirstValue, 0, WordOf(12000.0), WordOfInt(0));
    IsoOutView v;
    ReadIsoOutView(head, &v);
    EXPECT_EQ(v.files[0].name, "amp-d.plt");
    EXPECT_EQ(v.files[3].name, "amp-r.plt");
    EXPECT_FALSE(v.files[1].enabled) << "target layer 0";
    // A disabled file still shows its stored value. Files 0, 2 and 3 were given no record here and
    // show defaults, such as 30000 for file 0.
    EXPECT_EQ(v.files[1].values[0], 12000.0);
    EXPECT_EQ(v.files[0].values[0], 30000.0);
    EXPECT_EQ(v.files[3].values[1], 2.0);
    EXPECT_EQ(v.files[2].values[5], -0.01);
    EXPECT_TRUE(v.format.mode != 0) << "a blank format is HPGL";
    EXPECT_EQ(v.format.digits, 4);
    EXPECT_TRUE(v.textMill) << "an empty text tool is 0.01, on";
    EXPECT_EQ(v.textTool, 0.01);
    EXPECT_EQ(v.folder, "C:\\CAM\\");

    // The A counts only at the start of the third field: A18 gives three flags, while 8A gives
    // plain drilling alone.
    struct Case {
        const char* format;
        int32_t flags;
    } cases[] = {
        {"0,-3,A18", kCncAbsoluteArcs | kCncG01Travel | kCncPlainDrilling},
        {"0,-3,8A", kCncPlainDrilling},   // relative arcs: the A comes too late
    };
    for (const Case& c : cases) {
        SetSetting("Isolation Format", c.format);
        // The same view is reused for each case, so the exact flag comparison also shows that
        // nothing is left over from the read before.
        ReadIsoOutView(head, &v);
        EXPECT_EQ(v.format.mode, 0) << c.format;
        EXPECT_FALSE(v.lpkfUnits) << c.format;
        EXPECT_EQ(v.format.digits, 3) << c.format;
        EXPECT_EQ(v.format.zeroSuppress, 1) << c.format;
        EXPECT_EQ(v.format.formatFlags, c.flags) << c.format;
    }
    // With no second field, the digits fall back to 4, as they do for a blank format.
    SetSetting("Isolation Format", "3");
    SetSetting("Isolation Text Tool", "-0.02");
    ReadIsoOutView(head, &v);
    EXPECT_TRUE(v.lpkfUnits);
    EXPECT_EQ(v.format.digits, 4) << "missing digits";
    EXPECT_FALSE(v.textMill);
    EXPECT_NEAR(v.textTool, 0.02, 1e-12);
}

}  // namespace

namespace {

std::vector<std::string> Names(const std::vector<IsoOutTab>& tabs) {
    std::vector<std::string> names;
    for (const IsoOutTab& t : tabs) names.push_back(t.name);
    return names;
}

TEST(IsoOutTabs, MillingTabsComeAfterTheFilesAndGoAgain) {
    std::vector<IsoOutTab> tabs = IsoOutOpeningTabs();
    ASSERT_EQ(Names(tabs), (std::vector<std::string>{"General", "Drill", "Top", "Bottom", "Route"}));
    // The return value is the index of the tab to show next; a refused deletion gives back the
    // index it was passed.
    EXPECT_EQ(DeleteIsoOutTab(&tabs, 2), 2) << "a file tab is not deleted";
    EXPECT_EQ(tabs.size(), 5u);
    tabs.push_back({"Later", 6});   // a tab of a kind after the milling files
    // Milling tabs go in by kind, behind the files and any earlier milling tabs but ahead of
    // Later: index 5 first, then 6.
    EXPECT_EQ(AddIsoOutMillTab(&tabs), 5);
    EXPECT_EQ(AddIsoOutMillTab(&tabs), 6);
    EXPECT_EQ(Names(tabs), (std::vector<std::string>{"General", "Drill", "Top", "Bottom", "Route", "Mill 1", "Mill 2", "Later"}));
    EXPECT_EQ(DeleteIsoOutTab(&tabs, 5), 5) << "the tab that took its place";
    // Deleting Mill 1 does not renumber the tabs that remain.
    EXPECT_EQ(tabs[5].name, "Mill 2");
    // With Later gone, Mill 2 at index 5 is the last tab, so deleting it has to step back to 4.
    tabs.pop_back();
    EXPECT_EQ(DeleteIsoOutTab(&tabs, 5), 4) << "the last one was deleted: the new last";
    EXPECT_EQ(tabs.size(), 5u);
    // Each kind owns its block of 256 control ids.
    EXPECT_EQ(IsoOutControl(0, 17), 4113);
    // An id is 4096 + 256 * kind + number. 4096 + 0 + 17 is 4113 and 4096 + 5 * 256 + 31 is 5407,
    // so the milling kind is 5 and the kind 6 used above sorts after it.
    EXPECT_EQ(IsoOutControl(kIsoOutMillKind, 31), 5407);
}

}  // namespace
