// The program's resources as Windows finds them in the executable (this
// test binary carries the same resource script as Quorvanta.exe): the text
// resources through the loaders, the icons, cursors and view classes of the
// start-up's Win32 share, and the fonts made from the default descriptions.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/datafile.h"
#include "core/tables.h"
#include "format/nativefile.h"
#include "format/textreaders.h"
#include "platform/resource.h"
#include "shell/framekinds.h"
#include "shell/initialise.h"
#include "shell/resourcetext.h"
#include "shell/startup.h"
#include "shell/win32/initialise.h"

namespace {

// A program folder without any file that could replace a resource.
class WinResources : public ::testing::Test {
protected:
    // The process id in the folder name keeps two test runs at the same time from sharing a
    // folder. The path stem must be set before a test calls a loader.
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        folder = std::string(temp) + "qv_res_" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(folder.c_str(), nullptr);
        SetProgramPathStem((folder + "Quorvanta.exe").c_str());
    }
    void TearDown() override {
        // The help list is a global that outlives the test, so it is emptied here before the next
        // test can load into it.
        ReleaseCellTree(&ContextHelpList);
        SetProgramPathStem("Quorvanta.exe");
        // RemoveDirectoryA removes only an empty folder, so a test that writes a file here must
        // delete it itself.
        RemoveDirectoryA(folder.c_str());
    }
    std::string folder;
};

}  // namespace

TEST_F(WinResources, EveryTextResourceIsInTheProgram) {
    struct Case {
        const char* name;
        const char* type;
    };
    // The last entry repeats the first in lower case, which checks that the lookup ignores the
    // case of both name and type.
    std::vector<Case> cases = {{"QVcontext", "PTH"}, {"QVlex", "LEX"}, {"qvcontext", "pth"}};
    for (const char* name : kBuiltInTemplates) cases.push_back({name, "TPL"});
    for (const char* name : kBuiltInLibraries) cases.push_back({name, "LIB"});
    for (const Case& c : cases) {
        const char* data = nullptr;
        size_t size = 0;
        EXPECT_EQ(PlatformFindResource(c.name, c.type, &data, &size), 1) << c.name;
        EXPECT_GT(size, 20u) << c.name;
    }
    const char* data = nullptr;
    // Starts at 7 so that the 0 expected below can only come from the failed lookup itself.
    size_t size = 7;
    EXPECT_EQ(PlatformFindResource("NOTHING", "TPL", &data, &size), 0);
    EXPECT_EQ(size, 0u);
}

TEST_F(WinResources, TheLoadersReadTheBuiltInTexts) {
    EXPECT_GT(LoadContextHelp(), 20);

    std::string path = folder + "Size A.sch";   // not on the disk
    Cell* head = CreateDataFile(nullptr, path.c_str(), 0);
    ASSERT_EQ(LoadTemplate(head, path.c_str()), 1);
    EXPECT_EQ(DataFileKind(head), kEditorSchematic);
    EXPECT_EQ(head->value, kFileTypeNative6);
    EXPECT_TRUE(FindLayer(head, 2));
    ReleaseCellTree(head->link);

    head = CreateDataFile(nullptr, nullptr, 0);
    ASSERT_EQ(LoadLibraryText(head, "ttl_lib"), 1);
    EXPECT_EQ(head->value, kFileTypeText);
    ReleaseCellTree(head->link);

    LoadLexicon();
    EXPECT_GT(LexiconWords.size(), 500u);
    // The program folder is empty, so no font file is found and the result is 0.
    EXPECT_EQ(LoadFontFiles(), 0);
}

TEST_F(WinResources, TheStartUpFindsItsIconsCursorsAndClasses) {
    LoadStartupResources();
    for (int i = 0; i < 10; i++) EXPECT_TRUE(FrameIcons[i]) << "a0" << i;
    EXPECT_TRUE(LockIcon);
    EXPECT_TRUE(UnlockIcon);
    for (int row = 0; row < 4; row++)
        for (int column = 0; column < 3; column++) EXPECT_TRUE(AutoguiderIcons[row][column]) << row << column;
    EXPECT_TRUE(UpFolderIcon);
    EXPECT_TRUE(ArrowCursor);
    for (const char* name : {"Hand", "Drag", "Null"})
        EXPECT_TRUE(LoadCursorA(GetModuleHandleA(nullptr), name)) << name;

    RegisterViewClasses();
    // The kinds are walked as consecutive numbers, so each value between the two ends needs an
    // entry in FrameKindOf, whose result is used without a check.
    for (int kind = kEditorText; kind <= kEditorImageMap; kind++) {
        WNDCLASSA info = {};
        const char* name = FrameKindOf(kind)->viewClass;
        EXPECT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), name, &info)) << name;
    }

    // The settings are read before the fonts are made from them.
    ReadFontSettings(ScreenPixelsPerInchY());
    CreateSharedFonts();
    // Starts at kScreenFont, so handles in lower slots are not checked.
    for (int i = kScreenFont; i < kSharedFontCount; i++) EXPECT_TRUE(SharedFontHandles[i]) << kSharedFontKeys[i];
    EXPECT_GT(ScreenFontMetrics.tmHeight, 0);
    PreparePrintSetup();
    // Compares the whole flag word, so an additional flag fails the test as surely as a lost one.
    EXPECT_EQ(PrintDialogState.Flags, DWORD(PD_PRINTSETUP | PD_RETURNDC));
}
