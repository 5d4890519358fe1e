// The "Administration" dialog's values: the prompt that guards it, what
// Confirm refuses, and what it stores (never the password itself).
#include "shell/adminparameters.h"

#include <gtest/gtest.h>

#include "core/settings.h"
#include "core/textchain.h"
#include "platform/messagebox.h"
#include "platform/posix/messagebox_fake.h"
#include "platform/programpath.h"
#include "shell/optionsettings.h"

namespace {

// Each test runs against process-wide state: the settings list, the option values held in memory
// and the message box fake. All three are reset before and after a test, so neither a stored
// password nor a queued answer can leak into the next one.
class Administration : public ::testing::Test {
protected:
    void SetUp() override {
        ClearSettingsList();
        ResetOptionSettings();
        ResetMessageBoxFake();
    }
    void TearDown() override {
        ClearSettingsList();
        ResetOptionSettings();
        ResetMessageBoxFake();
    }
    // A negative result from GetSetting means the key is absent and comes back as "(none)", which
    // keeps a removed key distinct from one stored with an empty value.
    std::string Setting(const char* key) {
        char value[256];
        return GetSetting(key, value, sizeof value) >= 0 ? value : "(none)";
    }
    // The check value goes both into the settings list and into the copy in memory. Setting only
    // one would leave the two disagreeing about whether a password exists.
    void SetPassword(const char* password) {
        std::string stored = NewAdministratorPasswordValue(password);
        SetSetting(kAdministratorPasswordKey, stored.c_str());
        SetAdministratorPasswordSetting(stored.c_str());
    }
    AdminParameters Opened() {
        AdminParameters p;
        ReadAdminParameters(&p);
        return p;
    }
    // Every line of the settings as the file would get it.
    std::string AllSettings() {
        std::string all;
        // The list is circular with SettingsListHead as its sentinel, so the walk starts after the
        // head and ends on meeting it again. An empty list gives an empty string.
        for (Cell* m = NextMember(&SettingsListHead); m != &SettingsListHead; m = NextMember(m)) {
            char text[1024];
            CopyCellTextRaw(text, sizeof text, m->link);
            all += std::string(text) + "\n";
        }
        return all;
    }
};

}  // namespace

TEST_F(Administration, WithoutAPasswordItOpensUnlockedWithTheDefaultFolders) {
    AdminParameters p = Opened();
    EXPECT_TRUE(p.unlocked);
    char folder[1024];
    GetProgramFolder(folder, sizeof folder);
    EXPECT_TRUE(p.defaultTemplatePath);
    // The subfolder is appended directly, so GetProgramFolder has to return its path with the
    // trailing backslash.
    EXPECT_EQ(p.templatePath, std::string(folder) + "Template\\");
    EXPECT_TRUE(p.defaultLibraryPath);
    EXPECT_EQ(p.libraryPath, std::string(folder) + "LIBRARY\\");
    // A stored folder is shown as it is, its box unticked.
    SetSetting("Library Path", "D:\\Parts\\");
    // Flags are set in the variable, not in the settings list, because opening the dialog reads
    // them from there.
    AdministratorFlags = 0x14;
    p = Opened();
    EXPECT_FALSE(p.defaultLibraryPath);
    EXPECT_EQ(p.libraryPath, "D:\\Parts\\");
    EXPECT_EQ(p.flags, 0x14u);
}

TEST_F(Administration, ThePromptTakesThePasswordInAnyCaseAndNothingIsStoredWithoutIt) {
    SetPassword("Open Sesame");
    AdminParameters p = Opened();
    EXPECT_FALSE(p.unlocked);
    // The fields are edited while still locked. Confirm must refuse them without touching the
    // settings or AdministratorFlags, yet leave them in p for the later confirm.
    p.flags = kAdminFlagLockFiles;
    p.defaultLibraryPath = false;
    p.libraryPath = "C:\\HACK";
    EXPECT_EQ(ConfirmAdminParameters(&p, nullptr), kAdminLocked);
    EXPECT_EQ(Setting("Administrator Flags"), "(none)");
    EXPECT_EQ(Setting("Library Path"), "(none)");
    EXPECT_EQ(AdministratorFlags, 0u);

    std::string typed = "open sesamE";
    std::string wrong = "open sesame!";
    EXPECT_EQ(UnlockAdminParameters(&p, wrong), 0);
    EXPECT_TRUE(wrong.empty()) << "typed text is wiped";
    EXPECT_FALSE(p.unlocked);
    EXPECT_EQ(UnlockAdminParameters(&p, typed), 1);
    EXPECT_TRUE(typed.empty());
    // The edits made before unlocking are stored now: flag 0x10 as eight hexadecimal digits, and
    // the folder with a closing backslash added.
    EXPECT_EQ(ConfirmAdminParameters(&p, nullptr), kAdminStored);
    EXPECT_EQ(Setting("Administrator Flags"), "00000010");
    EXPECT_EQ(Setting("Library Path"), "C:\\HACK\\");
}

TEST_F(Administration, NewPasswordsMustMatchExactlyAndClearingAsksFirst) {
    SetPassword("old");
    AdminParameters p = Opened();
    std::string typed = "OLD";
    // An assertion, since a dialog that stayed locked would make each later Confirm return
    // kAdminLocked and hide what is being tested.
    ASSERT_EQ(UnlockAdminParameters(&p, typed), 1);
    std::string before = Setting(kAdministratorPasswordKey);

    p.setPassword = true;
    p.newPassword = "Fresh";
    p.confirmPassword = "fresh";   // differs only in case
    EXPECT_EQ(ConfirmAdminParameters(&p, nullptr), kAdminStaysOpen);
    // Stops here if no box was shown, because the next lines index shown[0].
    ASSERT_EQ(TheMessageBoxFake().shown.size(), 1u);
    EXPECT_EQ(TheMessageBoxFake().shown[0].caption, "ERROR");
    EXPECT_EQ(TheMessageBoxFake().shown[0].text, kAdminPasswordMismatch);
    EXPECT_TRUE(p.newPassword.empty() && p.confirmPassword.empty()) << "fields wiped";
    EXPECT_EQ(Setting(kAdministratorPasswordKey), before);

    // Clearing: No keeps the password, Yes removes the key.
    p.setPassword = true;
    // Answers are used in order, one per Confirm: No for the first call, Yes for the second. The
    // mismatch box is already shown[0], so the first warning is shown[1].
    TheMessageBoxFake().answers = {kMessageAnswerNo, kMessageAnswerYes};
    EXPECT_EQ(ConfirmAdminParameters(&p, nullptr), kAdminStaysOpen);
    EXPECT_EQ(TheMessageBoxFake().shown[1].caption, "WARNING");
    EXPECT_EQ(TheMessageBoxFake().shown[1].text, kAdminClearWarning);
    EXPECT_EQ(Setting(kAdministratorPasswordKey), before);
    // p is passed again unchanged: answering No leaves the request to clear in place, so Yes can
    // complete it.
    EXPECT_EQ(ConfirmAdminParameters(&p, nullptr), kAdminStored);
    EXPECT_EQ(Setting(kAdministratorPasswordKey), "(none)");
    EXPECT_EQ(HasAdministratorPassword(), 0);
    EXPECT_TRUE(Opened().unlocked) << "later openings ask for nothing";
}

TEST_F(Administration, ANewPasswordGoesToTheSettingsOnlyAsItsCheckValue) {
    AdminParameters p = Opened();
    p.setPassword = true;
    std::string longest(31, 'x');   // the prompt compares 30 characters
    longest.back() = 'Q';
    // The password has 41 characters: 10 from the prefix and 31 from longest. The final Q lies
    // beyond the 30 that count, so the prefix and twenty x's must be enough to pass the check
    // below.
    p.newPassword = p.confirmPassword = "Tr0ub4dor " + longest;
    EXPECT_EQ(ConfirmAdminParameters(&p, nullptr), kAdminStored);
    // Searches every stored line, not just the password key, so the plain text can't slip in under
    // another name.
    std::string all = AllSettings();
    EXPECT_EQ(all.find("Tr0ub4dor"), std::string::npos) << all;
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(Setting(kAdministratorPasswordKey).rfind("$S1$", 0), 0u);
    std::string first30 = ("Tr0ub4dor " + longest).substr(0, 30);
    EXPECT_EQ(CheckAdministratorPassword(first30.c_str()), 1);
    EXPECT_EQ(Opened().unlocked, false);
}

TEST_F(Administration, FoldersAndFlagsAreStoredInTheirForms) {
    struct Case {
        const char* name;
        bool useDefault;
        const char* field;
        const char* stored;
    } cases[] = {
        {"trailing blanks", false, "C:\\LIBS  ", "C:\\LIBS\\"},
        {"backslash kept", false, "D:\\A\\", "D:\\A\\"},
        {"empty field", false, "", "(none)"},
        {"default ticked", true, "E:\\X", "(none)"},
    };
    for (const Case& c : cases) {
        // Both keys start with an old folder, so "(none)" proves that Confirm removed them and not
        // merely that it wrote nothing.
        SetSetting("Library Path", "Z:\\old\\");
        SetSetting("Template Path", "Z:\\old\\");
        AdminParameters p = Opened();
        // Both folders get the same input, which holds them to the same rules. In the last case
        // the ticked box wins over the typed E:\X.
        p.defaultLibraryPath = p.defaultTemplatePath = c.useDefault;
        p.libraryPath = p.templatePath = c.field;
        EXPECT_EQ(ConfirmAdminParameters(&p, nullptr), kAdminStored) << c.name;
        EXPECT_EQ(Setting("Library Path"), c.stored) << c.name;
        EXPECT_EQ(Setting("Template Path"), c.stored) << c.name;
    }
    // Only the lock box: 00000010; unchanged flags write nothing.
    AdminParameters p = Opened();
    p.flags = kAdminFlagLockFiles;
    ConfirmAdminParameters(&p, nullptr);
    EXPECT_EQ(Setting("Administrator Flags"), "00000010");
    EXPECT_EQ(AdministratorFlags, 0x10u);
    // With the key deleted but AdministratorFlags still 0x10, the reopened dialog holds equal
    // flags. Confirm sees no change, so the key stays absent; a needless write would bring it
    // back.
    DeleteSetting("Administrator Flags");
    p = Opened();
    ConfirmAdminParameters(&p, nullptr);
    EXPECT_EQ(Setting("Administrator Flags"), "(none)");
}

namespace {

// A typed password longer than the prompt compares is cut to 30 characters
// in its own buffer: the characters cut off are wiped, not left behind the
// string's end; a password within the limit is left as typed.
TEST(AdministratorPasswordText, CuttingALongPasswordWipesWhatIsCutOff) {
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {
        {"abcdefghijklmnopqrstuvwxyz0123SECRET-TAIL", "abcdefghijklmnopqrstuvwxyz0123"},
        {"abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvwxyz0123"},
        {"short", "short"},
    };
    for (const auto& c : cases) {
        std::string text = c.typed;
        // The address and length are taken before the cut, as afterwards the string no longer
        // tells where the removed characters were.
        const char* buffer = text.data();
        const size_t typed = text.size();
        LimitPasswordText(text);
        EXPECT_EQ(text, c.kept) << c.typed;
        // Must hold before the loop reads through buffer: had the string moved, the old pointer
        // would be dangling.
        ASSERT_EQ(text.data(), buffer) << "cut in place";
        // For the first case 41 characters become 30. Index 30 is the terminator, so indexes 31 to
        // 40 must be zero. The other two cases keep their length and the loop does not run.
        for (size_t i = text.size() + 1; i < typed; i++) EXPECT_EQ(buffer[i], 0) << c.typed << " at " << i;
    }
}

}  // namespace
