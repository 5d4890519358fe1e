// The stacking wizard's settings keys: their written form, what reads back,
// and the folders the wizard opens with.
#include "astro/stacksettings.h"

#include <gtest/gtest.h>

#include "core/settings.h"

namespace {

// The settings list is shared by the whole process, so it is emptied before and after each test to
// keep keys from leaking between them.
class StackSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ClearSettingsList(); }
    void TearDown() override { ClearSettingsList(); }
    static std::string Value(const char* key) {
        char text[512];
        // A negative result means the key does not exist; "<unset>" keeps that apart from a key
        // holding an empty value.
        return GetSetting(key, text, sizeof text) < 0 ? "<unset>" : text;
    }
};

TEST_F(StackSettingsTest, KeysReadBackWhatWasWritten) {
    EXPECT_EQ(ReadAstroOpenFlags(), 0);
    // The flags are stored as hexadecimal digits without a prefix: 42 becomes "2A".
    WriteAstroOpenFlags(0x2A);
    EXPECT_EQ(Value("Astro Open Flags"), "2A");
    EXPECT_EQ(ReadAstroOpenFlags(), 0x2A);

    AstroOpenStack s;
    // 2.5 is exact in binary and fits the three written decimals, so the comparison after reading
    // back can be exact.
    s.DeviationFactor = 2.5;
    s.HorizontalSkew = -12, s.VerticalSkew = 7, s.SkewFileCount = 6, s.reserved = 3;
    s.ColorType = 2, s.ColorXOffset = 1, s.ColorYOffset = 0;
    WriteAstroOpenStack(s);
    EXPECT_EQ(Value("Astro Open Stack"), "2.500 -12 7 6 3 2 1 0");
    AstroOpenStack r;
    ASSERT_EQ(ReadAstroOpenStack(r), 1);
    EXPECT_EQ(r.DeviationFactor, 2.5);
    EXPECT_EQ(r.HorizontalSkew, -12);
    EXPECT_EQ(r.VerticalSkew, 7);
    EXPECT_EQ(r.SkewFileCount, 6);
    EXPECT_EQ(r.reserved, 3);
    EXPECT_EQ(r.ColorType, 2);
    EXPECT_EQ(r.ColorXOffset, 1);
    EXPECT_EQ(r.ColorYOffset, 0);

    AstroOpenBox b;
    b.left = -8, b.top = 20, b.width = 900, b.height = 600, b.splitter = 337;
    // Unlike the flags, the sort value is written in decimal: 0x13 appears as 19 in the expected
    // text.
    b.scroll = 14, b.sort = 0x13;
    const int widths[5] = {98, 56, 98, 98, 63};
    std::copy(widths, widths + 5, b.widths);
    WriteAstroOpenBox(b);
    EXPECT_EQ(Value("Astro Open Box"), "-8,20,900,600,337;14,19:98,56,98,98,63");
    AstroOpenBox rb;
    ASSERT_EQ(ReadAstroOpenBox(rb), 1);
    const int32_t got[12] = {rb.left, rb.top, rb.width, rb.height, rb.splitter, rb.scroll, rb.sort,
                             rb.widths[0], rb.widths[1], rb.widths[2], rb.widths[3], rb.widths[4]};
    const int32_t want[12] = {-8, 20, 900, 600, 337, 14, 0x13, 98, 56, 98, 98, 63};
    for (int i = 0; i < 12; i++) EXPECT_EQ(got[i], want[i]) << i;
}

TEST_F(StackSettingsTest, UnsetKeysLeaveTheRecords) {
    AstroOpenStack s;
    // The 9 is a marker: a reader that reset the record before finding the key missing would wipe
    // it.
    s.SkewFileCount = 9;
    EXPECT_EQ(ReadAstroOpenStack(s), 0);
    EXPECT_EQ(s.SkewFileCount, 9);
    AstroOpenBox b;
    b.width = 5;
    EXPECT_EQ(ReadAstroOpenBox(b), 0);
    EXPECT_EQ(b.width, 5);
}

TEST_F(StackSettingsTest, OpeningFoldersNewestFirst) {
    std::vector<std::string> folders;
    // Without the library path the empty value pushed last is the newest.
    SetSetting("Skylumen Autosave Path", "C:\\Auto");
    OpenAstroStackList("C:\\Sky\\M42.fit", folders);
    EXPECT_TRUE(folders.empty());

    // The next call puts the library folder in front of the autosave folder and the file's own
    // folder. The list then holds four values, but three folders come back.
    SetSetting("Skylumen Library Path", "C:\\Lib");
    OpenAstroStackList("C:\\Sky\\M42.fit", folders);
    EXPECT_EQ(folders, (std::vector<std::string>{"C:\\Lib", "C:\\Auto", "C:\\Sky"}));
    EXPECT_EQ(CountSetting("Astro Stack List"), 4) << "the empty value stays once, the others move up";

    // Without a file name there is no file folder to add, and the list must keep its order and
    // gain no duplicates.
    OpenAstroStackList(nullptr, folders);
    EXPECT_EQ(folders, (std::vector<std::string>{"C:\\Lib", "C:\\Auto", "C:\\Sky"}));
}

}  // namespace
