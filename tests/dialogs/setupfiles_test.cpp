// The library files and help path set-up: what the fields show, which
// controls the restrictions and a read-only document leave usable, and
// what Confirm stores in the settings and the document.
#include "dialogs/setupfiles.h"

#include <gtest/gtest.h>

#include "core/datafile.h"
#include "core/settings.h"
#include "core/textchain.h"
#include "tests/testfiles.h"
#include "resources/setupdialogs.rh"

namespace {

// Each test follows the dialog's round trip: Opened reads the settings and the document's Library
// records into a LibraryFilesState, the test edits that state as the controls would, and
// ConfirmLibraryFiles writes it back. Setting and Libraries then look at the stores directly, so a
// mistake in reading the state cannot hide one in writing it. The help path makes the same trip
// with its own state and needs no document.
class SetupFiles : public ::testing::Test {
protected:
    // The settings list lives outside the fixture, so it is emptied before and after each test to
    // keep paths and restriction flags from reaching the next one.
    void SetUp() override { ClearSettingsList(); }
    void TearDown() override { ClearSettingsList(); }
    std::string Setting(const char* key) {
        char value[512];
        // A negative result means the key is missing. "(none)" keeps a deleted setting apart from
        // one stored as empty text.
        return GetSetting(key, value, sizeof value) >= 0 ? value : "(none)";
    }
    // The Library records as "text (number)", in ring order.
    std::vector<std::string> Libraries() {
        std::vector<std::string> out;
        // The walk ends back at the head or at the first member whose tag is not 14, so only the
        // leading run of such records is searched. Those with another key are skipped.
        for (Cell* r = NextMember(head); r != head && r->tag == 14; r = NextMember(r)) {
            if (CellKey(r) != kHeaderKeyLibrary) continue;
            char text[512];
            CopyRecordText(text, sizeof text, r);
            out.push_back(std::string(text) + " (" + std::to_string(r->value) + ")");
        }
        return out;
    }
    LibraryFilesState Opened() {
        LibraryFilesState s;
        ReadLibraryFiles(head, &s);
        return s;
    }
    // Has to be declared before head, because members are initialised in declaration order and
    // head is taken from it.
    testfiles::TestDocument document{kEditorPcb, "C:\\board.pcb", 0x4336};
    Cell* head = document.head;
};

}  // namespace

TEST_F(SetupFiles, TheLibraryPathIsStoredWithItsBackslashAndOnlyWhenItChanged) {
    struct Case {
        const char* name;
        const char* stored;     // before, null for none
        bool useDefault;
        const char* field;
        const char* after;
    } cases[] = {
        {"backslash added", nullptr, false, "C:\\LIBS", "C:\\LIBS\\"},
        {"case-only change kept as stored", "C:\\Libs\\", false, "c:\\LIBS", "C:\\Libs\\"},
        {"use default deletes", "C:\\Libs\\", true, "C:\\Other", "(none)"},
        {"empty deletes", "C:\\Libs\\", false, "", "(none)"},
    };
    for (const Case& c : cases) {
        // Settings outlast a pass of the loop, so each case first removes what the one before it
        // stored.
        DeleteSetting("Library Path");
        if (c.stored) SetSetting("Library Path", c.stored);
        LibraryFilesState s = Opened();
        // The default box starts checked exactly when no path is stored.
        EXPECT_EQ(s.useDefault, c.stored == nullptr) << c.name;
        s.useDefault = c.useDefault;
        s.path = c.field;
        EXPECT_EQ(ConfirmLibraryFiles(head, s), 1) << c.name;
        // The comparison ignores case and comes after the backslash is added: "c:\\LIBS" counts as
        // equal to the stored "C:\\Libs\\", whose spelling stays.
        EXPECT_EQ(Setting("Library Path"), c.after) << c.name;
    }
    // The last case deleted the setting, so the path field now falls back to the default folder.
    EXPECT_EQ(Opened().path, DefaultLibraryFolder());
}

TEST_F(SetupFiles, TheFileListBecomesNumberedRecordsPrivateOnesLast) {
    LibraryFilesState s = Opened();
    // The /p mark makes a library private. Its line is trimmed and moves behind the others, so
    // MY.LIB, typed second, gets number 2 and CMOS.LIB gets 1.
    s.files = "TTL.LIB\r\n  MY.LIB /p   \r\nCMOS.LIB\r\n";
    ASSERT_EQ(ConfirmLibraryFiles(head, s), 1);
    EXPECT_EQ(Libraries(), (std::vector<std::string>{"TTL.LIB (0)", "CMOS.LIB (1)", "MY.LIB /p (2)"}));
    // Opening again shows them in stored order.
    EXPECT_EQ(Opened().files, "TTL.LIB\r\nCMOS.LIB\r\nMY.LIB /p\r\n");

    // A one-character or blank line is passed over, not the end of the list;
    // the whole list is read however long.
    s.files = "A.LIB\r\nx\r\n\r\nB.LIB\r\n";
    for (int i = 0; i < 200; i++) s.files += "LONGNAME" + std::to_string(i) + ".LIB\r\n";
    // The last line has no line break and must still be read.
    s.files += "LAST.LIB";
    ASSERT_EQ(ConfirmLibraryFiles(head, s), 1);
    std::vector<std::string> records = Libraries();
    // A.LIB, B.LIB, the 200 long names and LAST.LIB make 203, numbered 0 to 202. The three records
    // of the first Confirm are gone, since each Confirm replaces the whole set.
    ASSERT_EQ(records.size(), 203u);
    EXPECT_EQ(records[0], "A.LIB (0)");
    EXPECT_EQ(records[1], "B.LIB (1)");
    EXPECT_EQ(records.back(), "LAST.LIB (202)");
}

TEST_F(SetupFiles, RestrictionsReadOnlyAndTheListingDisableWhatTheyGuard) {
    const int controls[] = {SETUPLIB_DEFAULT_PATH, SETUPLIB_PATH_BROWSE, SETUPLIB_PATH, SETUPLIB_FILES, SETUPLIB_FILES_BROWSE, SETUPLIB_CONFIRM};
    // Flag 2 guards the path controls and flag 4 the file list; 6 is both, which leaves nothing to
    // store and so disables Confirm too. A read-only document or an open listing disables Confirm
    // alone and leaves the other controls as they were.
    struct Case {
        const char* name;
        const char* flags;
        bool readOnly, listing, useDefault;
        std::vector<int> enabled;   // in the order of `controls`
    } cases[] = {
        {"free", nullptr, false, false, false, {1, 1, 1, 1, 1, 1}},
        {"default path ticked", nullptr, false, false, true, {1, 0, 0, 1, 1, 1}},
        {"path restricted", "00000002", false, false, false, {0, 0, 0, 1, 1, 1}},
        {"file set restricted", "00000004", false, false, false, {1, 1, 1, 0, 0, 1}},
        {"both restricted", "00000006", false, false, false, {0, 0, 0, 0, 0, 0}},
        {"read-only", nullptr, true, false, false, {1, 1, 1, 1, 1, 0}},
        {"listing shown", nullptr, false, true, false, {1, 1, 1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        // Removed first, because a case without flags would otherwise run under those of the case
        // before.
        DeleteSetting("Administrator Flags");
        if (c.flags) SetSetting("Administrator Flags", c.flags);
        SetReadOnly(head, c.readOnly);
        // Opened only after the flags and the read-only mark are set, since LibraryControlEnabled
        // is given this state and not the document.
        LibraryFilesState s = Opened();
        s.listing = c.listing;
        s.useDefault = c.useDefault;
        for (size_t i = 0; i < std::size(controls); i++)
            EXPECT_EQ(LibraryControlEnabled(s, controls[i]), c.enabled[i]) << c.name << " control " << controls[i];
    }
    // Read-only: showing and leaving the listing leaves Confirm disabled, and
    // a Confirm reaching the code anyway stores nothing.
    DeleteSetting("Administrator Flags");
    SetReadOnly(head, 1);
    LibraryFilesState s = Opened();
    ToggleLibraryListing(&s);
    EXPECT_STREQ(LibraryBrowseCaption(s), "&Listing");
    // The listing takes the place of the file list, so just one of the two shows at a time.
    EXPECT_TRUE(LibraryControlShown(s, SETUPLIB_FILES_LIST) && !LibraryControlShown(s, SETUPLIB_FILES));
    ToggleLibraryListing(&s);
    EXPECT_STREQ(LibraryBrowseCaption(s), "&Browse");
    EXPECT_EQ(LibraryControlEnabled(s, SETUPLIB_CONFIRM), 0);
    s.files = "NEW.LIB\r\n";
    s.useDefault = false;
    s.path = "C:\\X";
    EXPECT_EQ(ConfirmLibraryFiles(head, s), 0);
    EXPECT_TRUE(Libraries().empty());
    EXPECT_EQ(Setting("Library Path"), "(none)");
    SetReadOnly(head, 0);

    // The file set restricted: Confirm stores the path and leaves the records.
    ASSERT_EQ(ConfirmLibraryFiles(head, [&] { LibraryFilesState t = Opened(); t.files = "KEEP.LIB\r\n"; return t; }()), 1);
    // Set only after KEEP.LIB is stored; under this restriction that Confirm would have left the
    // records alone. The state is then opened again to take up the flag.
    SetSetting("Administrator Flags", "00000004");
    s = Opened();
    s.files = "OTHER.LIB\r\n";
    s.useDefault = false;
    s.path = "D:\\P";
    EXPECT_EQ(ConfirmLibraryFiles(head, s), 1);
    EXPECT_EQ(Libraries(), std::vector<std::string>{"KEEP.LIB (0)"});
    EXPECT_EQ(Setting("Library Path"), "D:\\P\\");
}

TEST_F(SetupFiles, AListedLibraryIsAppendedAndTheFileListComesBack) {
    LibraryFilesState s = Opened();
    s.files = "TTL.LIB";
    ToggleLibraryListing(&s);
    // The file list has no final line break, so one is added before the new name; otherwise the
    // two names would run together as one line. Choosing also closes the listing, which makes
    // Confirm usable again.
    ChooseListedLibrary(&s, "NEW.LIB");
    EXPECT_FALSE(s.listing);
    EXPECT_EQ(s.files, "TTL.LIB\r\nNEW.LIB\r\n");
    EXPECT_EQ(LibraryControlEnabled(s, SETUPLIB_CONFIRM), 1);
}

TEST_F(SetupFiles, TheHelpPathIsStoredLikeTheLibraryPath) {
    HelpPathState s;
    ReadHelpPath(&s);
    EXPECT_TRUE(s.useDefault);
    EXPECT_EQ(s.path, DefaultHelpFolder());
    s.useDefault = false;
    s.path = "C:\\My Help";
    ConfirmHelpPath(s);
    EXPECT_EQ(Setting("Help Path"), "C:\\My Help\\");
    ReadHelpPath(&s);
    EXPECT_FALSE(s.useDefault);
    // Differs from the stored path only in case, so the stored spelling is kept, as with the
    // library path.
    s.path = "c:\\my help\\";
    ConfirmHelpPath(s);
    EXPECT_EQ(Setting("Help Path"), "C:\\My Help\\");
    // The default box outweighs the path still in the field, and the setting is deleted.
    s.useDefault = true;
    ConfirmHelpPath(s);
    EXPECT_EQ(Setting("Help Path"), "(none)");
}
