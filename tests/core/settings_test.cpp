// The SettingsList: look-ups, changes and their order, most-recent lists,
// Yes/No switches, the keystroke defaults, and the settings file and byte
// blocks on disk: byte-for-byte round trips, line breaks inside values, and
// writes that fail without harming the old file.
#include "core/settings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/textchain.h"
#include "tests/testpaths.h"

namespace {

// Every line of the list, in list order.
std::vector<std::string> ListLines() {
    std::vector<std::string> lines;
    // The list is a ring closed by its head, which holds no line of its own. An empty list
    // therefore leads straight back to the head and gives no lines.
    for (Cell* line = NextMember(&SettingsListHead); line != &SettingsListHead; line = NextMember(line)) {
        std::string text(8192, '\0');
        // The buffer is filled first and then shortened to the length the copy answers, so the
        // zero bytes behind the text do not take part in comparisons.
        text.resize(size_t(CopyCellTextRaw(text.data(), text.size(), line->link)));
        lines.push_back(text);
    }
    return lines;
}

std::string Value(const char* key, int index = 0) {
    char buffer[1024];
    int n = GetSettingN(key, buffer, sizeof buffer, index);
    // A negative answer means there is no such line, which keeps a missing setting apart from one
    // with an empty value.
    return n < 0 ? "<missing>" : std::string(buffer, size_t(n));
}

std::string ReadWholeFile(const std::string& path) {
    // Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
    // string, so callers that need its content must check for that.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteWholeFile(const std::string& path, const std::string& text) {
    // The stream is a temporary and closes at the end of the statement, so the bytes are in the
    // file before the caller goes on.
    std::ofstream(path, std::ios::binary) << text;
}

// This is true for a folder as well as for a file.
bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Each test starts from an empty, clean list and a folder of its own.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        // The list is global and outlives a test, so it is emptied before and after each one.
        ClearSettingsList();
        // mkdtemp writes the final name over the X characters, which is why this is an array of
        // its own and not a pointer to a literal.
        char pattern[] = "/tmp/qv_settings_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        iniPath = folder + "/Quorvanta.ini";
        SetSettingsFilePath(iniPath.c_str());
    }
    void TearDown() override {
        ClearSettingsList();
        SetSettingsFilePath(nullptr);
        // The removal is recursive because one test puts a folder with a file inside it where the
        // settings file belongs.
        std::string command = "rm -rf '" + folder + "'";
        std::system(command.c_str());
    }
    std::string folder;
    std::string iniPath;
};

}  // namespace

// ---- Looking up and changing

TEST_F(Settings, KeysKeepTheirSortedPlace) {
    SetSetting("Gamma", "3");
    SetSetting("alpha", "1");
    SetSetting("Beta", "2");
    SetSetting("gamma ray", "4");
    // Keys are sorted without regard to capitals and apart from their values. Comparing whole
    // lines would put "gamma ray=4" before "Gamma=3", since a blank sorts before "=".
    const std::vector<std::string> expected = {"alpha=1", "Beta=2", "Gamma=3", "gamma ray=4"};
    EXPECT_EQ(ListLines(), expected);
    EXPECT_EQ(Value("ALPHA"), "1");
    EXPECT_EQ(Value("Gamm"), "<missing>");   // "=" must follow the key
}

TEST_F(Settings, SetSettingRewritesOnlyARealChange) {
    SetSetting("Library Path", "C:\\Lib\\");
    // The head's value is 0 while list and file are in step; a change sets it to 1. Clearing it
    // here lets the next checks see whether a call counts as a change.
    SettingsListHead.value = 0;

    EXPECT_EQ(SetSetting("library path", "C:\\Lib\\"), 0);   // same value: the capitals stay
    EXPECT_EQ(ListLines(), std::vector<std::string>{"Library Path=C:\\Lib\\"});
    EXPECT_EQ(SettingsListHead.value, 0);

    // A changed value replaces the whole line, so the key takes on the new capitals as well.
    EXPECT_EQ(SetSetting("library path", "c:\\lib\\"), 1);   // the value compares case-sensitively
    EXPECT_EQ(ListLines(), std::vector<std::string>{"library path=c:\\lib\\"});
    EXPECT_EQ(SettingsListHead.value, 1);

    EXPECT_EQ(SetSetting("Library Path", ""), 1);            // an empty value deletes
    EXPECT_EQ(CountSetting("Library Path"), 0);
    EXPECT_EQ(SetSetting("Library Path", nullptr), 0);       // nothing left to delete
}

TEST_F(Settings, KeysThatCouldNotBeReadBackAreRefused) {
    // These keys would come back from the file as something else: "a=b" would be split at its
    // first equals sign, a line with a leading blank is skipped by the reader, and a line break
    // would cut the line in two.
    const char* refused[] = {nullptr, "", " Lead", "\tTab", "a=b", "x\ny", "x\rz"};
    for (const char* key : refused) {
        EXPECT_EQ(SetSetting(key, "v"), 0) << (key ? key : "(null)");
        EXPECT_EQ(PushRecentEntry(key, "v", 0), 0);
    }
    EXPECT_TRUE(ListLines().empty());
    // A refused call must not start the countdown to a write either.
    EXPECT_EQ(SettingsListHead.value, 0);
}

TEST_F(Settings, IndexedLinesOfARepeatedKey) {
    const char text[] = "K=one\r\nK=two\r\nK=three\r\n";
    // Repeated keys are loaded as text because SetSetting replaces the line of a key that is
    // already there.
    ReadSettingsText(text, std::strlen(text));
    EXPECT_EQ(CountSetting("k"), 3);
    // An index below zero counts as the first line, down to the lowest int.
    EXPECT_EQ(Value("K", -5), "one");
    EXPECT_EQ(Value("K", INT32_MIN), "one");
    EXPECT_EQ(Value("K", 2), "three");
    EXPECT_EQ(Value("K", 3), "<missing>");

    EXPECT_EQ(DeleteSetting("K"), 1);                        // the first line only
    EXPECT_EQ(ListLines(), (std::vector<std::string>{"K=two", "K=three"}));
    EXPECT_EQ(Value("K", 2), "<missing>");
    // The old content shows that a failed look-up empties the buffer instead of leaving it alone.
    char buffer[8] = "junk";
    EXPECT_EQ(GetSettingN("K", buffer, sizeof buffer, 2), -1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(DeleteSettingN("K", 1), 1);
    // After "three" is gone, index 1 lies past the end, so the same call now finds nothing to
    // delete.
    EXPECT_EQ(DeleteSettingN("K", 1), 0);
    EXPECT_EQ(ListLines(), std::vector<std::string>{"K=two"});
}

TEST_F(Settings, GetSettingCutsToTheBuffer) {
    SetSetting("Ten", "0123456789  ");
    char buffer[5];
    // Five bytes hold four characters and the ending zero. The answer is the number copied, not
    // the full length of 12.
    EXPECT_EQ(GetSetting("Ten", buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "0123");
    char wide[32];
    EXPECT_EQ(GetSetting("Ten", wide, sizeof wide), 12);     // untrimmed
    // With no buffer at all the answer still tells a present setting, 0, from a missing one, -1.
    EXPECT_EQ(GetSetting("Ten", nullptr, 0), 0);
    EXPECT_EQ(GetSetting("None", nullptr, 0), -1);
}

// ---- Most-recent lists

TEST_F(Settings, RecentListsKeepOrderAndLimit) {
    for (int i = 0; i < 10; i++) PushRecentEntry("Re-Open List", ("file" + std::to_string(i)).c_str(), kReOpenListLimits);
    EXPECT_EQ(CountSetting("Re-Open List"), 10);
    EXPECT_EQ(Value("Re-Open List", 0), "file9");
    EXPECT_EQ(Value("Re-Open List", 9), "file0");

    // An entry already in the middle moves to the top; nothing is lost.
    EXPECT_EQ(PushRecentEntry("Re-Open List", "FILE5", kReOpenListLimits), 9);
    EXPECT_EQ(CountSetting("Re-Open List"), 10);
    EXPECT_EQ(Value("Re-Open List", 0), "FILE5");
    EXPECT_EQ(Value("Re-Open List", 5), "file4");
    EXPECT_EQ(Value("Re-Open List", 9), "file0");

    // An 11th distinct entry drops the oldest.
    EXPECT_EQ(PushRecentEntry("Re-Open List", "new", kReOpenListLimits), 10);
    EXPECT_EQ(CountSetting("Re-Open List"), 10);
    EXPECT_EQ(Value("Re-Open List", 0), "new");
    EXPECT_EQ(Value("Re-Open List", 9), "file1");
}

TEST_F(Settings, RecentListsCompareFromTheirOffset) {
    SetSetting("Re-Open List", "a");
    SetSetting("Zeta", "z");
    // The date and time take 18 characters and are left out of the comparison. The third entry has
    // another time but the same path apart from capitals, so it replaces the first.
    PushRecentEntry("Re-Call List", "03/13/24 12:40 pm C:\\b.pcb", kReCallListLimits);
    PushRecentEntry("Re-Call List", "03/13/24 12:41 pm C:\\a.pcb", kReCallListLimits);
    EXPECT_EQ(PushRecentEntry("Re-Call List", "03/14/24 09:05 am c:\\B.PCB", kReCallListLimits), 1);
    const std::vector<std::string> expected = {
        "Re-Call List=03/14/24 09:05 am c:\\B.PCB",
        "Re-Call List=03/13/24 12:41 pm C:\\a.pcb",
        "Re-Open List=a",
        "Zeta=z",
    };
    EXPECT_EQ(ListLines(), expected);
}

TEST_F(Settings, RecentListDefaultsToSixteen) {
    for (int i = 0; i < 20; i++) PushRecentEntry("Text Search List", std::to_string(i).c_str(), 0);
    // A limit of 0 means sixteen. Of the entries 0 to 19 the newest sixteen remain, with 19 on top
    // and 4 at index 15.
    EXPECT_EQ(CountSetting("Text Search List"), 16);
    EXPECT_EQ(Value("Text Search List", 15), "4");
    EXPECT_EQ(PushRecentEntry("Text Search List", nullptr, 0), 0);
}

// ---- Switches and keystroke keys

TEST_F(Settings, YesNoSwitchesDecideByTheCapitalLetter) {
    // Just the first character counts, and it has to be the capital that turns the default round:
    // N switches off what is on, Y switches on what is off. Anything else leaves the default, so
    // "no" stays on and " Yes" stays off.
    struct Case { const char* value; int onByDefault; int expected; };
    const Case cases[] = {
        {nullptr, 1, 1}, {nullptr, 0, 0},
        {"No", 1, 0},    {"N", 1, 0},     {"no", 1, 1},   {"Nope", 1, 0}, {"Yes", 1, 1},
        {"Yes", 0, 1},   {"Y", 0, 1},     {"yes", 0, 0},  {"No", 0, 0},   {" Yes", 0, 0},
    };
    for (const Case& c : cases) {
        // Without this the value of the case before would still be there when a case wants no
        // setting at all.
        ClearSettingsList();
        if (c.value) SetSetting("Switch", c.value);
        EXPECT_EQ(GetSettingSwitch("Switch", c.onByDefault), c.expected)
            << (c.value ? c.value : "(none)") << " default " << c.onByDefault;
    }
    SetSettingSwitch("Switch", 0);
    EXPECT_EQ(Value("Switch"), "No");
    SetSettingSwitch("Switch", 1);
    EXPECT_EQ(Value("Switch"), "Yes");
}

TEST_F(Settings, KeystrokeKeysFallBackToTheirDefaults) {
    SetSetting("Keystroke F2", "Home \"x\"");
    SetSetting("Keystroke Alt-F1", " ");
    // The name may come with or without "Keystroke " and in any capitals. Numbers out of range,
    // such as F0 and F11, and text behind the number, as in F1x, give an empty text and not an
    // error.
    struct Case { const char* name; const char* text; };
    const Case cases[] = {
        {"Keystroke Shift-F5", "<DM>"},
        {"Keystroke Alt-F9", ""},
        {"F1", "<PL>"},
        {"keystroke f10", "<ZY>"},
        {"Ctl-F9", "<ES>"},
        {"Keystroke F2", "Home \"x\""},     // a setting wins
        {"Keystroke Alt-F1", " "},          // even a blank one: only an empty one does not
        {"Keystroke Alt-7", ""},
        {"Keystroke F11", ""},
        {"Keystroke F0", ""},
        {"Keystroke F1x", ""},
        {"Keystroke Alt-12", ""},
        {"Something", ""},
    };
    for (const Case& c : cases) {
        // The buffer starts filled so that the cases with an empty result show that it is really
        // cleared.
        char buffer[32] = "junk";
        EXPECT_EQ(GetKeystrokeSetting(c.name, buffer, sizeof buffer), int(std::strlen(c.text))) << c.name;
        EXPECT_STREQ(buffer, c.text) << c.name;
    }
    char small[3];
    EXPECT_EQ(GetKeystrokeSetting("Shift-F8", small, sizeof small), 2);
    EXPECT_STREQ(small, "<D");
}

// ---- The settings file

TEST_F(Settings, AFileOfThePartsFormReadsAndWritesBackByteForByte) {
    const std::string original = ReadWholeFile(TestData("/settings/part_form.ini"));
    // Without this check a missing sample would be an empty string and the failures below would
    // point to the wrong cause.
    ASSERT_FALSE(original.empty());
    // The test works on a copy, so the write further down does not touch the sample itself.
    WriteWholeFile(iniPath, original);
    ASSERT_EQ(ReadSettingsFile(iniPath.c_str()), 1);
    EXPECT_EQ(SettingsListHead.value, 0);

    // Ordinary values, backslashes and all, are kept as they are.
    EXPECT_EQ(Value("Library Path"), "C:\\new\\reports\\Library\\");
    EXPECT_EQ(Value("Network Library"), "\\\\server\\share\\parts\\");
    // The line is split at its first equals sign, and blanks at the end belong to the value.
    EXPECT_EQ(Value("Text Search List", 1), "x = y  ");
    EXPECT_EQ(Value("Empty Value"), "");
    // The literal is in two pieces because C is a hex digit and would otherwise be read as part of
    // the escape.
    EXPECT_EQ(Value("Temperature Unit"), "\xb0" "C");

    // The old copy has to go first, or a write that did nothing would pass the comparison.
    std::remove(iniPath.c_str());
    ASSERT_EQ(WriteSettingsFile(), 1);
    EXPECT_EQ(ReadWholeFile(iniPath), original);
    EXPECT_FALSE(Exists(iniPath + ".tmp"));
}

TEST_F(Settings, AWrittenFileOfTwoSettingsHoldsSixLines) {
    SetSetting("B", "2");
    SetSetting("A", "1");
    ASSERT_EQ(WriteSettingsFile(), 1);
    EXPECT_EQ(ReadWholeFile(iniPath), "Quorvanta Initialization File\r\n\r\nA=1\r\nB=2\r\n\r\nEnd of File\r\n");
    EXPECT_EQ(SettingsListHead.value, 0);
}

TEST_F(Settings, LineBreaksInAValueCannotAddASetting) {
    const char esc = 0x10;
    // The values cover both line break characters at the start, middle and end, and the escape
    // byte 0x10 alone, doubled, at the end and before a plain n or r, where it must not be
    // mistaken for a coded line break.
    const std::string values[] = {
        "first\r\nInjected=1",
        "\nleading and trailing\r",
        std::string("escape byte ") + esc + " alone",
        std::string("escape then n ") + esc + "n and r " + esc + "r",
        std::string("escapes before a break ") + esc + esc + "\n" + esc,
        std::string(1, esc),
        "C:\\new\\reports\\",
    };
    for (size_t i = 0; i < std::size(values); i++)
        PushRecentEntry("Macro", values[i].c_str(), 0);
    ASSERT_EQ(WriteSettingsFile(), 1);
    const std::string written = ReadWholeFile(iniPath);

    // One file line per setting: 4 fixed lines plus one per value.
    size_t lineEnds = 0;
    for (char c : written) lineEnds += c == '\n';
    EXPECT_EQ(lineEnds, 4 + std::size(values));
    EXPECT_EQ(written.find("Injected"), written.find("first") + 9);   // "first", 0x10 "r", 0x10 "n"

    // The list is emptied so that the values compared below can come only from the file.
    ClearSettingsList();
    ASSERT_EQ(ReadSettingsFile(iniPath.c_str()), 1);
    ASSERT_EQ(CountSetting("Macro"), int(std::size(values)));
    // Each push goes on top, so the order is reversed: of seven values, number 0 is found at index
    // 6.
    for (size_t i = 0; i < std::size(values); i++)
        EXPECT_EQ(Value("Macro", int(std::size(values) - 1 - i)), values[i]) << i;
    EXPECT_EQ(CountSetting("Injected"), 0);

    // Written again, the file comes out the same.
    std::remove(iniPath.c_str());
    ASSERT_EQ(WriteSettingsFile(), 1);
    EXPECT_EQ(ReadWholeFile(iniPath), written);
}

TEST_F(Settings, ReadingTakesOnlySettingLinesAndSplitsOldLists) {
    using namespace std::string_literals;
    // The s suffix keeps the zero byte inside the text, where a plain literal would end. The lines
    // mix all three kinds of line end, and the last has none.
    const std::string text =
        "Quorvanta Initialization File\n"
        " Indented=no\r"
        "No equals sign\r\n"
        "File Re-Open List=a.pcb ;b.pcb;;c.pcb\r\n"
        "History for Search=x\x7f" "y\x7f\r\n"
        "history for replace="s + std::string(300, 'r') +
        "\r\nAstro Directory List=\r\n"
        "Zed=last\0hidden\r\n"
        "\r\n"
        "End of File"s;
    // Six lines result: two from the re-open list, which ends at its empty entry so that c.pcb is
    // lost, two from the search history split at 0x7F, one from the replace history cut from 300
    // to 239 characters, and Zed without its zero byte. The old keys take their new names, and the
    // empty list adds nothing.
    EXPECT_EQ(ReadSettingsText(text.data(), text.size()), 6);
    const std::vector<std::string> expected = {
        "Re-Open List=a.pcb", "Re-Open List=b.pcb", "Text Search List=x", "Text Search List=y",
        "Text Replace List=" + std::string(239, 'r'), "Zed=lasthidden",
    };
    EXPECT_EQ(ListLines(), expected);
    // Renaming and splitting old lines does not count as a change.
    EXPECT_EQ(SettingsListHead.value, 0);
}

TEST_F(Settings, AMissingFileLeavesTheListEmptyAndIsCreatedLater) {
    EXPECT_EQ(ReadSettingsFile(iniPath.c_str()), 0);
    EXPECT_TRUE(ListLines().empty());
    SetSetting("Key", "v");
    ASSERT_EQ(WriteSettingsFile(), 1);
    EXPECT_TRUE(Exists(iniPath));
}

TEST_F(Settings, AFailedWriteKeepsTheOldFileAndTheChanges) {
    // The target is a folder that rename cannot replace: the temporary file
    // is written and then removed, the folder stays.
    ASSERT_EQ(mkdir(iniPath.c_str(), 0755), 0);
    WriteWholeFile(iniPath + "/keep", "x");
    SetSetting("Key", "v");
    // A count past the write delay makes the reset visible: after the failure it must be 1,
    // neither 0, which would drop the change, nor still 30.
    SettingsListHead.value = 30;
    EXPECT_EQ(WriteSettingsFile(), 0);
    EXPECT_EQ(SettingsListHead.value, 1);   // tried again kSettingsWriteDelay ticks later
    EXPECT_FALSE(Exists(iniPath + ".tmp"));
    EXPECT_EQ(ReadWholeFile(iniPath + "/keep"), "x");

    // A folder that does not exist: nothing can be created.
    SetSettingsFilePath((folder + "/missing/Quorvanta.ini").c_str());
    EXPECT_EQ(WriteSettingsFile(), 0);
    EXPECT_EQ(SettingsListHead.value, 1);
}

TEST_F(Settings, TheTimerWritesTwentyFourTicksAfterTheLastChange) {
    SetSetting("Key", "v");
    // The loop stops one tick short of the delay, at 23 of 24, so the file must not be written
    // yet.
    for (int tick = 1; tick < kSettingsWriteDelay; tick++) ASSERT_EQ(TickSettingsWriteBack(), 0) << tick;
    SetSetting("Key", "w");   // a change starts the count again
    for (int tick = 1; tick < kSettingsWriteDelay; tick++) ASSERT_EQ(TickSettingsWriteBack(), 0) << tick;
    // By now 46 ticks have passed, far more than the delay, but just 23 since the last change.
    EXPECT_FALSE(Exists(iniPath));
    EXPECT_EQ(TickSettingsWriteBack(), 1);
    EXPECT_EQ(SettingsListHead.value, 0);
    EXPECT_NE(ReadWholeFile(iniPath).find("Key=w\r\n"), std::string::npos);
    EXPECT_EQ(TickSettingsWriteBack(), 0);   // in step: nothing to do
}

// ---- Byte blocks

TEST_F(Settings, BlobsLiveBesideTheSettingsFile) {
    // The zero byte, 0xFF and the line break would not survive being handled as text.
    const unsigned char data[] = {0, 1, 2, 0xFF, '\r', '\n', 7};
    EXPECT_EQ(WriteSettingsBlob("Printer Setup", data, int(sizeof data)), 1);
    EXPECT_EQ(ReadWholeFile(folder + "/Printer Setup.bin"), std::string(reinterpret_cast<const char*>(data), sizeof data));

    unsigned char back[16] = {};
    EXPECT_EQ(ReadSettingsBlob("Printer Setup", back, sizeof back), int(sizeof data));
    EXPECT_EQ(std::memcmp(back, data, sizeof data), 0);
    // A buffer that is too small gets the first bytes, and the answer is the number read.
    EXPECT_EQ(ReadSettingsBlob("Printer Setup", back, 3), 3);

    EXPECT_EQ(WriteSettingsBlob("Printer Setup", data, 0), 1);   // deletes
    EXPECT_FALSE(Exists(folder + "/Printer Setup.bin"));
    EXPECT_EQ(ReadSettingsBlob("Printer Setup", back, sizeof back), 0);
    // Deleting a block that does not exist still succeeds, and a negative length deletes just as 0
    // does.
    EXPECT_EQ(WriteSettingsBlob("Printer Setup", nullptr, -1), 1);   // already gone
}

TEST_F(Settings, BlobKeysMayNotLeaveTheFolder) {
    // The keys become file names, so path separators, the drive colon, wildcards, the pipe, quotes
    // and control characters are refused, as is an empty key.
    const char* refused[] = {"", "..\\up", "../up", "sub/x", "C:x", "a*b", "q?", "pipe|", "tab\there", "quote\""};
    const char data[] = "x";
    for (const char* key : refused) {
        EXPECT_EQ(WriteSettingsBlob(key, data, 1), 0) << key;
        char back[4];
        EXPECT_EQ(ReadSettingsBlob(key, back, sizeof back), 0) << key;
    }
    EXPECT_EQ(WriteSettingsBlob(nullptr, data, 1), 0);
    // From the test's folder, "../up" would lead to this path.
    EXPECT_FALSE(Exists("/tmp/up.bin"));
    std::string leftover = "find '" + folder + "' -type f | grep -q .";
    // The shell answers with the status of grep, which is 0 as soon as find lists one file, so a
    // status other than 0 means there was none.
    EXPECT_NE(std::system(leftover.c_str()), 0);   // nothing was written anywhere in the folder
}
