// Adding files to the shown document: what no reader takes changes nothing,
// a native data file merges its items as one undo step, and the refusals
// (no path, no document, read-only, a file that cannot be opened).
#include "shell/import.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/options.h"
#include "core/undo.h"
#include "platform/posix/messagebox_fake.h"
#include "platform/posix/sound_fake.h"
#include "shell/documents.h"
#include "tests/testfiles.h"

namespace {

namespace fs = std::filesystem;

const char kTwoLines[] =
    "Contents: Quorvanta Version 6.0 Data File.\r\n\r\nFile Name: plot.drw\r\nFile Type: Graphics\r\n\r\n"
    "Line:: Vertices:0,0;1,1\r\nLine:: Vertices:2,2;3,1\r\nEND OF FILE\r\n";

class ImportTest : public testfiles::TempFolderTest<> {
protected:
    ImportTest() : TempFolderTest("import") {}

    void SetUp() override {
        ResetSoundFake();
        ResetMessageBoxFake();
        savedOptions = OptionFlags;
        OptionFlags |= kOptionSoundblasterTones;   // the Beep reaches the sound fake
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        window = NewEditingWindowRecord(kEditorPcb, 0);
        window->SubWindowMark = kSubWindowMark;   // keeps the recall list out of the tests
        head = NewDataFile(window, Path("board.pcb").c_str(), uint32_t(kEditorPcb) << 16);
        ASSERT_NE(head, nullptr);
        SetModified(head, 0);
    }
    void TearDown() override {
        ReleaseCellTree(WindowRing(window));
        FreeEditingWindowRecord(window);
        TempFolderTest::TearDown();
        OptionFlags = savedOptions;
    }
    // The file's path as the program writes it.
    std::string Path(const char* name) {
        std::string path = testfiles::ProgramPath(folder / name);
        return path;
    }
    std::string Put(const char* name, const std::string& bytes) {
        testfiles::WriteWholeFile(Path(name), bytes);
        return Path(name);
    }
    int Count(uint8_t kind) {
        int n = 0;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) n += ItemKind(m) == kind && m->tag != kTagHeaderRecord;
        return n;
    }
    int Members() {
        int n = 0;
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) n++;
        return n;
    }
    bool Modified() { return head->subType & kDocModified; }
    // Sounds made: played as a WAV, or the system beep without one.
    static int Signals() { return TheSoundFake().beeps + int(TheSoundFake().played.size()); }

    uint32_t savedOptions = 0;
    EditingWindow* window = nullptr;
    Cell* head = nullptr;
};

TEST_F(ImportTest, ANativeDataFileMergesItsItemsAsOneUndoStep) {
    std::string plot = Put("plot.drw", kTwoLines);
    int before = Members();
    EXPECT_EQ(ImportFileIntoDataFile(window, plot.c_str(), 0), 1);
    EXPECT_EQ(Members(), before + 3);   // the two lines and the undo stack
    EXPECT_EQ(Count(kItemLine), 2);
    EXPECT_EQ(Count(kItemPixelArray), 0);   // the image readers did not take it
    EXPECT_TRUE(Modified());
    EXPECT_EQ(Signals(), 0);

    // One undo takes the whole import back and the document is as saved.
    EXPECT_EQ(UndoStep(window, 0), 1);
    EXPECT_EQ(Count(kItemLine), 0);
    EXPECT_EQ(Members(), before + 2);   // the undo and redo stacks
    EXPECT_FALSE(Modified());
    EXPECT_EQ(PurgeUndoStack(head, 1), 0);
    EXPECT_EQ(RedoStep(window, 0), 1);
    EXPECT_EQ(Count(kItemLine), 2);
    EXPECT_TRUE(Modified());
}

TEST_F(ImportTest, WhatNoReaderTakesChangesNothing) {
    // A text file: neither an image reader nor an importer takes it.
    std::string text = Put("notes.txt", "just some words\nand more\n");
    int before = Members();
    EXPECT_EQ(ImportFileIntoDataFile(window, text.c_str(), 0), 0);
    EXPECT_EQ(Count(kItemPixelArray), 0);
    EXPECT_EQ(Members(), before);
    EXPECT_FALSE(Modified());
    EXPECT_EQ(PurgeUndoStack(head, 1), 0);
    EXPECT_EQ(Signals(), 1);   // the Beep tells the user
    EXPECT_TRUE(TheMessageBoxFake().shown.empty());
}

TEST_F(ImportTest, RefusalsChangeNothing) {
    std::string plot = Put("plot.drw", kTwoLines);
    int before = Members();
    struct Case {
        const char* name;
        const char* path;
    };
    const std::string missing = Path("missing.drw");
    const Case cases[] = {
        {"no path", nullptr},
        {"an empty path", ""},
        {"a path beginning with a blank", " plot.drw"},
        {"a file that cannot be opened", missing.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImportFileIntoDataFile(window, c.path, 0), 0);
        EXPECT_EQ(Members(), before);
    }

    EXPECT_EQ(ImportFileIntoDataFile(nullptr, plot.c_str(), 0), 0);
    Cell* shown = window->ActiveDataFile;
    window->ActiveDataFile = nullptr;
    EXPECT_EQ(ImportFileIntoDataFile(window, plot.c_str(), 0), 0);
    window->ActiveDataFile = shown;

    // A protected document is not changed behind the user's back.
    SetReadOnly(head, 1);
    EXPECT_EQ(ImportFileIntoDataFile(window, plot.c_str(), 0), 0);
    EXPECT_EQ(Members(), before);
    EXPECT_FALSE(Modified());
}

TEST_F(ImportTest, NoImageReaderTakesAFileSoNoItemIsLeft) {
    std::string plot = Put("plot.drw", kTwoLines);
    std::string text = Put("notes.txt", "words\n");
    int before = Members();
    EXPECT_EQ(ReadPixelFileAsItem(window, nullptr, text.c_str(), 0), nullptr);
    EXPECT_EQ(ReadPixelFileAsItem(window, nullptr, plot.c_str(), 0x7FFFF), nullptr);
    EXPECT_EQ(ReadPixelFileAsItem(window, head, text.c_str(), 0), nullptr);
    EXPECT_EQ(ReadPixelFileAsItem(window, nullptr, Path("missing.png").c_str(), 0), nullptr);
    EXPECT_EQ(ReadPixelFileAsItem(window, nullptr, "", 0), nullptr);
    EXPECT_EQ(ReadPixelFileAsItem(nullptr, nullptr, text.c_str(), 0), nullptr);
    EXPECT_EQ(Members(), before);
    EXPECT_EQ(Count(kItemPixelArray), 0);
    EXPECT_FALSE(Modified());
}

}  // namespace
