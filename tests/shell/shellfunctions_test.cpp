// The shell functions' entries: read from the settings, split, committed
// and stored back; the mouse wheel step.
#include "shell/shellfunctions.h"

#include <gtest/gtest.h>

#include "core/settings.h"
#include "shell/optionsettings.h"

namespace {

// The settings list is shared by the whole process, so it is emptied before each test as well as
// after it; otherwise the exact counts checked below would include another test's settings.
class ShellFunctions : public ::testing::Test {
protected:
    void SetUp() override { ClearSettingsList(); }
    void TearDown() override {
        ClearSettingsList();
        ResetOptionSettings();
    }
    std::string Setting(const char* key) {
        // A negative result means the key is missing, which "(none)" keeps apart from a setting
        // stored with an empty value.
        char value[512];
        return GetSetting(key, value, sizeof value) >= 0 ? value : "(none)";
    }
};

// An entry is one string: the suffix, twenty blanks, then the command. The expected texts below
// depend on that exact gap.
const std::string kPad(20, ' ');

}  // namespace

TEST_F(ShellFunctions, SettingsBecomeEntriesWithTheSuffixInUpperCase) {
    SetSetting("Shell for .txt files", "C:\\Tools\\view.exe /r %1");
    SetSetting("Shell for .PDF files", "reader");
    // Shares its first five letters with the real keys but lacks the rest of the "Shell for ."
    // form, so the count stays at two.
    SetSetting("Shelly", "not one");
    std::vector<std::string> entries = ShellSettingEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], "PDF" + kPad + "reader");
    EXPECT_EQ(entries[1], "TXT" + kPad + "C:\\Tools\\view.exe /r %1");
}

TEST_F(ShellFunctions, AnEntrySplitsAfterTheProgramsName) {
    struct Case {
        const char* name;
        std::string entry;
        ShellFields fields;
    } cases[] = {
        {"path and two arguments", "TXT" + kPad + "C:\\Tools\\View.EXE /r %1", {"TXT", "C:\\Tools\\View.EXE", "/r %1"}},
        {"quoted path", "DOC" + kPad + "\"C:\\Program Files\\w.exe\" -p", {"DOC", "\"C:\\Program Files\\w.exe\"", "-p"}},
        {"no .exe: all application", "PDF" + kPad + "reader -x", {"PDF", "reader -x", ""}},
        {"program alone", "BAT" + kPad + "cmd.exe", {"BAT", "cmd.exe", ""}},
    };
    for (const Case& c : cases) {
        // The application ends after ".exe" in either case, with a closing quote kept as part of
        // it; the blank before the arguments belongs to neither field. Without ".exe" the
        // arguments stay in the application, as in "reader -x".
        ShellFields f = SplitShellEntry(c.entry);
        EXPECT_EQ(f.suffix, c.fields.suffix) << c.name;
        EXPECT_EQ(f.application, c.fields.application) << c.name;
        EXPECT_EQ(f.commandLine, c.fields.commandLine) << c.name;
    }
}

TEST_F(ShellFunctions, CommittingReplacesTheSuffixsEntryOrAddsOneBeforeNew) {
    std::vector<std::string> entries = {"PDF" + kPad + "reader", kNewShellEntry};
    EXPECT_EQ(CommittedShellSuffix("txt.bak"), "TXT");
    EXPECT_EQ(CommittedShellSuffix(" txt"), "");
    EXPECT_EQ(TypedShellSuffix("txt files"), "txt");
    // The result is the entry's index: TXT is new, so it takes index 1 and pushes the "new" row to
    // 2.
    EXPECT_EQ(CommitShellEntry(entries, ShellEntryOf("TXT", "view.exe", "%1")), 1);
    // "pdf" finds "PDF" whatever the case and replaces it at index 0, taking over the spelling
    // just given.
    EXPECT_EQ(CommitShellEntry(entries, ShellEntryOf("pdf", "other.exe", "")), 0);
    ASSERT_EQ(entries.size(), 3u);
    // The blank that joins application and command line is written even when the command line is
    // empty.
    EXPECT_EQ(entries[0], "pdf" + kPad + "other.exe ");
    EXPECT_EQ(entries[1], "TXT" + kPad + "view.exe %1");
    EXPECT_EQ(entries[2], kNewShellEntry);
}

TEST_F(ShellFunctions, StoringReplacesEveryShellSettingAndKeepsTheTypedCase) {
    SetSetting("Shell for .OLD files", "gone");
    SetSetting("Other", "kept");
    std::vector<std::string> entries = {"txt" + kPad + "view.exe %1", kNewShellEntry};
    // The count leaves out the "new" row, which is a list row and not a setting. The .OLD setting
    // goes because the list passed in has no entry for it.
    EXPECT_EQ(StoreShellEntries(entries), 1);
    EXPECT_EQ(Setting("Shell for .OLD files"), "(none)");
    EXPECT_EQ(Setting("Shell for .txt files"), "view.exe %1");
    EXPECT_EQ(Setting("Other"), "kept");
    EXPECT_EQ(StoreShellEntries({kNewShellEntry}), 0);
    EXPECT_TRUE(ShellSettingEntries().empty());
}

TEST_F(ShellFunctions, TheWheelStepIsWrittenAsTypedAndUsedOnlyInRange) {
    struct Case {
        const char* typed;
        const char* written;
        int inForce;
    } cases[] = {{"7", "7", 7}, {"0", "0", 4}, {"-3", "-3", 4}, {"300", "300", 4}, {"abc", "0", 4}};
    for (const Case& c : cases) {
        // Nothing is reset between the cases, so "0" following "7" shows that a refused step puts
        // 4 in force and does not leave the earlier 7 standing.
        StoreMouseWheelStep(c.typed);
        EXPECT_EQ(Setting("Mouse Wheel Step"), c.written) << c.typed;
        EXPECT_EQ(MouseWheelStep, c.inForce) << c.typed;
    }
}
