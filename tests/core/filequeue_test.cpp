// The file queue of an editing window: wildcard paths queued in natural
// order, duplicates, folders, project mode, taking queued files, path
// completion against the current folder, and the look-ups of documents,
// picture items and search texts in files.
#include "core/filequeue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/textchain.h"
#include "core/textmatch.h"
#include "tests/testfiles.h"

namespace {

namespace fs = std::filesystem;

using testfiles::ProgramPath;

// Each test gets its own temporary folder and editing window. Tests write files with Touch, queue
// or open them in the window's ring, then read the ring back through Queued as names relative to
// the folder, so expectations do not depend on where the folder lies.
class FileQueueTest : public testfiles::TempFolderTest<> {
protected:
    FileQueueTest() : TempFolderTest("filequeue") {}

    void SetUp() override {
        TempFolderTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so it has to be
        // checked here before the folder is used.
        if (HasFatalFailure()) return;
        folder = fs::canonical(folder);   // the names the file system stores
        window = NewEditingWindowRecord(2, 0);
        ASSERT_NE(window, nullptr);
    }
    // This also runs when SetUp stopped early, hence the null check. The cells in the ring are
    // released while the window record that leads to them still exists, and the base clean-up
    // comes last.
    void TearDown() override {
        if (window) {
            ReleaseCellTree(WindowRing(window));
            FreeEditingWindowRecord(window);
        }
        TempFolderTest::TearDown();
    }

    // Writes a small file for each name, holding that name as its text, and makes the parent
    // folders first, so "sub/inside.txt" works without preparation. A name already there is
    // overwritten.
    void Touch(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            fs::create_directories((folder / name).parent_path());
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before a test looks for it.
            std::ofstream(folder / name) << name << "\n";
        }
    }
    // Gives the form in which queued and opened paths are compared, with backslashes, whereas
    // folder.string() gives the system's own form. The tests pass the latter to the queue to
    // exercise the conversion.
    std::string In(const std::string& name) const { return ProgramPath(folder / name); }

    // The names (relative to the folder) of the queued files, in ring order.
    std::vector<std::string> Queued() const {
        std::vector<std::string> names;
        std::string prefix = ProgramPath(folder) + "\\";
        // A path outside the folder is kept whole instead of being cut, so a wrongly completed
        // path shows up in full in a failed comparison.
        for (const std::string& path : testfiles::QueuedPaths(window))
            names.push_back(path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path);
        return names;
    }

    // Made in SetUp and freed in TearDown. Its ring holds queued files and open documents side by
    // side, which several tests rely on.
    EditingWindow* window = nullptr;
};

using Names = std::vector<std::string>;

}  // namespace

// ---- Queueing

TEST_F(FileQueueTest, QueuesWildcardMatchesInNaturalOrder) {
    Touch({"file10.txt", "file2.txt", "File1.txt", "file2.dat", "other.txt"});
    fs::create_directories(folder / "file3.txt");   // a folder is never queued
    // The answer is 1 although three files match: it tells whether the path was accepted and is
    // not a count. The count is read from QueuedFileCount.
    EXPECT_EQ(QueueFilesByPattern(window, (folder.string() + "/file*.txt").c_str(), 0, -1), 1);
    EXPECT_EQ(Queued(), (Names{"File1.txt", "file2.txt", "file10.txt"}));
    EXPECT_EQ(window->QueuedFileCount, 3u);

    // A second pattern merges into the order; what is queued already stays once.
    EXPECT_EQ(QueueFilesByPattern(window, (folder.string() + "/*.txt").c_str(), 0, -1), 1);
    EXPECT_EQ(Queued(), (Names{"File1.txt", "file2.txt", "file10.txt", "other.txt"}));
    EXPECT_EQ(window->QueuedFileCount, 4u);
}

TEST_F(FileQueueTest, QueuesOneFileOnlyOnce) {
    Touch({"notes.txt"});
    std::string path = folder.string() + "/notes.txt";
    EXPECT_EQ(QueueFilesByPattern(window, path.c_str(), (1 << 16) | 0x5458, -1), 1);
    // The second call adds nothing yet still answers 1, so a caller cannot tell a new entry from a
    // duplicate by the result.
    EXPECT_EQ(QueueFilesByPattern(window, path.c_str(), (1 << 16) | 0x5458, -1), 1);
    EXPECT_EQ(Queued(), (Names{"notes.txt"}));
    EXPECT_EQ(window->QueuedFileCount, 1u);
}

// The order a folder's files are queued in, whatever order the system
// lists them in: natural order, digit runs by value, letters without
// regard to case, anything else by its code.
TEST_F(FileQueueTest, QueuesATableOfNamesInNaturalOrder) {
    struct Case {
        const char* name;
        Names files;
        Names queued;
    };
    // Two rows need care. "a9" comes before "a09" because both runs are worth 9 and the one with
    // fewer zeros wins. "xa1" comes before "x[1" because letters compare as capitals: 'A' is 0x41
    // and '[' is 0x5B, while a small 'a', 0x61, would sort after it.
    const Case cases[] = {
        {"digit runs by value, fewer leading zeros first",
         {"a10", "a9", "a100", "a09", "a1", "a0", "a000"},
         {"a0", "a000", "a1", "a9", "a09", "a10", "a100"}},
        {"digit runs longer than any integer",
         {"n123456789012345678901", "n123456789012345678900", "n99999999999999999999", "n7"},
         {"n7", "n99999999999999999999", "n123456789012345678900", "n123456789012345678901"}},
        {"letters without regard to case", {"b.txt", "C.txt", "A.txt", "B2.txt", "bb"}, {"A.txt", "b.txt", "B2.txt", "bb", "C.txt"}},
        {"a name before its longer names", {"file1", "file.txt", "file", "file 2"}, {"file", "file 2", "file.txt", "file1"}},
        {"other characters by their code", {"x_1", "x-1", "x~1", "x.1", "xa1", "x[1", "x\xE9"},
         {"x-1", "x.1", "xa1", "x[1", "x_1", "x~1", "x\xE9"}},
        {"numbers inside and after words", {"r2c10", "r2c9", "r10c1", "r2", "r2c09x"}, {"r2", "r2c9", "r2c09x", "r2c10", "r10c1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path sub = folder / c.name;
        fs::create_directories(sub);
        for (const std::string& file : c.files) std::ofstream(sub / file) << file;
        EXPECT_EQ(QueueFilesByPattern(window, (sub.string() + "/*").c_str(), 0, -1), 1);
        Names queued;
        // Queued still gives the subfolder in front of the name, so the part after the last
        // backslash is cut out. Without a backslash, npos + 1 wraps to 0 and the whole string
        // stays.
        for (const std::string& path : Queued()) queued.push_back(path.substr(path.rfind('\\') + 1));
        EXPECT_EQ(queued, c.queued);
        EXPECT_EQ(window->QueuedFileCount, c.queued.size());
        char path[kMaxPathSize];
        uint32_t code;
        // Empties the queue for the next case. The loop has to run until a take finds nothing,
        // because that last call is what sets QueuedFileCount back to 0; taking a file leaves the
        // count as it was.
        while (TakeQueuedFile(window, path, sizeof path, &code)) {
        }
    }
}

// Two names the order holds equal are one file as far as the queue goes:
// whichever the folder lists first is queued.
TEST_F(FileQueueTest, QueuesOneOfTwoNamesTheOrderHoldsEqual) {
    // Where the file system ignores case, the first two names are one file written twice;
    // elsewhere they are two files. The expectations hold for both. "x7" has no extension and so
    // stays outside "*.txt".
    Touch({"Same.txt", "same.txt", "x7", "x7.txt"});
    EXPECT_EQ(QueueFilesByPattern(window, (folder.string() + "/*.txt").c_str(), 0, -1), 1);
    Names queued = Queued();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_TRUE(queued[0] == "Same.txt" || queued[0] == "same.txt") << queued[0];
    EXPECT_EQ(queued[1], "x7.txt");
    EXPECT_EQ(window->QueuedFileCount, 2u);
}

// A later pattern merges into the queue around what stands in the ring:
// a file below a queued one goes in front of it, one above every queued
// file goes to the ring's end, behind a document opened in between.
TEST_F(FileQueueTest, MergesIntoTheQueueAroundOpenDocuments) {
    Touch({"b2", "b4", "a1", "b3", "b5", "c1", "b10"});
    // "b?" takes b2 to b5 but not b10, which has one character too many. That leaves a1, b10 and
    // c1 for the second pattern to place around the queued files and the document.
    ASSERT_EQ(QueueFilesByPattern(window, (folder.string() + "/b?").c_str(), 0, -1), 1);
    ASSERT_NE(CreateDataFile(window, In("open.txt").c_str(), 1 << 16), nullptr);
    ASSERT_EQ(QueueFilesByPattern(window, (folder.string() + "/*").c_str(), 0, -1), 1);
    Names ring;
    Cell* head = WindowRing(window);
    // The head is the ring's anchor and not a member, so the walk starts behind it and ends on
    // coming back to it. An empty ring gives no rounds.
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (m->tag == kTagDataFileNode) ring.push_back("<open>");
        if (m->tag != kTagQueuedFile) continue;
        char path[kMaxPathSize];
        CopyCellTextRaw(path, sizeof path, m->link);
        // Queued paths are complete, so there is a backslash to step over.
        ring.push_back(std::strrchr(path, '\\') + 1);
    }
    EXPECT_EQ(ring, (Names{"a1", "b2", "b3", "b4", "b5", "<open>", "b10", "c1"}));
    EXPECT_EQ(window->QueuedFileCount, 7u);
}

TEST_F(FileQueueTest, RefusesPathsThatQueueNothing) {
    // The file exists, so the two cases with a leading blank or control character are refused for
    // that character and not for want of a match.
    Touch({"a.txt"});
    std::string tooLong = folder.string() + "/" + std::string(kMaxPathSize, 'x');
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"empty", ""},
        {"blank first", " " + folder.string() + "/a.txt"},
        {"control character first", "\t" + folder.string() + "/a.txt"},
        {"no match", folder.string() + "/*.pcb"},
        {"missing folder", folder.string() + "/none/*.txt"},
        {"too long", tooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QueueFilesByPattern(window, c.path.c_str(), 0, -1), 0);
    }
    EXPECT_EQ(QueueFilesByPattern(window, nullptr, 0, -1), 0);
    EXPECT_EQ(QueueFilesByPattern(nullptr, (folder.string() + "/a.txt").c_str(), 0, -1), 0);
    // None of the cases empties the queue, so one check at the end covers them together.
    EXPECT_TRUE(Queued().empty());
}

// A name without wildcards that no file answers is queued as named, so that
// opening it can tell the user; wildcards that match nothing name no file.
TEST_F(FileQueueTest, ANameOfNoFileIsQueuedAsNamed) {
    Touch({"a.txt"});
    struct Case {
        const char* name;
        const char* file;
        int mode;
        int answer;
        Names queued;
    };
    // The project case shows the fallback: with mode 1 and no board or sheet on disk, the search
    // for project files yields nothing and the typed name is queued alone. The wildcard rows
    // answer 0 and leave the queue empty, although a.txt is in the folder.
    const Case cases[] = {
        {"a file that is not there", "b.txt", -1, 1, {"b.txt"}},
        {"in a folder that is not there", "none/b.txt", -1, 1, {"none\\b.txt"}},
        {"a project with neither board nor sheet", "board.sch", 1, 1, {"board.sch"}},
        {"a wildcard that matches nothing", "b*.txt", -1, 0, {}},
        {"a single-character wildcard", "b?.txt", -1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QueueFilesByPattern(window, (folder.string() + "/" + c.file).c_str(), 0, c.mode), c.answer);
        EXPECT_EQ(Queued(), c.queued);
        EXPECT_EQ(window->QueuedFileCount, c.queued.size());
        char path[kMaxPathSize];
        uint32_t code;
        while (TakeQueuedFile(window, path, sizeof path, &code)) {
        }
    }
    // Named twice, it is queued once.
    std::string missing = folder.string() + "/b.txt";
    EXPECT_EQ(QueueFilesByPattern(window, missing.c_str(), 0, -1), 1);
    EXPECT_EQ(QueueFilesByPattern(window, missing.c_str(), 0, -1), 1);
    EXPECT_EQ(Queued(), (Names{"b.txt"}));
}

TEST_F(FileQueueTest, AFolderWithItsBackslashBecomesTheCurrentFolder) {
    Touch({"sub/inside.txt"});
    for (std::string path : {folder.string() + "/sub/", ProgramPath(folder / "sub") + "\\"}) {
        SCOPED_TRACE(path);
        // Going back to the saved folder before each spelling makes sure the change seen below
        // comes from this round's call and is not left over from the previous one.
        ASSERT_TRUE(SetCurrentFolder(saved.c_str()));
        // The answer is 0 because nothing was queued, even though the call had an effect. A caller
        // must not read 0 as "nothing happened".
        EXPECT_EQ(QueueFilesByPattern(window, path.c_str(), 0, -1), 0);
        char current[kMaxPathSize];
        GetCurrentFolder(current, sizeof current);
        EXPECT_EQ(std::string(current), ProgramPath(folder / "sub"));
        EXPECT_TRUE(Queued().empty());
    }
}

// A folder named as a file is named (on the command line, dropped) is
// queued as named, so that opening it says it cannot be opened, as for a
// missing file; the current folder stays.
TEST_F(FileQueueTest, AFolderNamedLikeAFileIsQueuedAsNamed) {
    Touch({"sub/inside.txt"});
    ASSERT_TRUE(SetCurrentFolder(saved.c_str()));
    // The missing slash at the end is the whole difference from the test above: the path is then
    // treated as a file name, answers 1 and leaves the current folder alone.
    EXPECT_EQ(QueueFilesByPattern(window, (folder.string() + "/sub").c_str(), 0, -1), 1);
    EXPECT_EQ(Queued(), (Names{"sub"}));
    char current[kMaxPathSize];
    GetCurrentFolder(current, sizeof current);
    EXPECT_EQ(std::string(current), saved);
}

TEST_F(FileQueueTest, QueuesRelativePathsFromTheCurrentFolder) {
    Touch({"Sub/b.txt", "Sub/a.txt"});
    ASSERT_TRUE(SetCurrentFolder(folder.string().c_str()));
    // Both the folder and the extension are typed in another case than on disk. They match
    // regardless, and the queue receives the stored spelling, "Sub\a.txt".
    EXPECT_EQ(QueueFilesByPattern(window, "sub\\*.TXT", 0, -1), 1);
    EXPECT_EQ(Queued(), (Names{"Sub\\a.txt", "Sub\\b.txt"}));
}

TEST_F(FileQueueTest, ProjectModeQueuesTheBoardAndItsSheets) {
    Touch({"board.pcb", "board.sch", "board.sh1", "board.s12", "board.sxy", "board.s1", "board.txt",
           "other.sch"});
    // This is natural order again: after "board.s" come '1', 'c' and 'h'. Left out are board.sxy,
    // whose ending has no digits, board.s1, which has one digit where board.s12 has two, and
    // other.sch, which has another base name.
    const Names project = {"board.pcb", "board.s12", "board.sch", "board.sh1"};
    struct Case {
        const char* name;
        const char* file;
        int mode;
        bool option;
        Names queued;
    };
    // Mode 1 asks for the project whatever the option says, mode 0 leaves it to the option, and
    // mode -1 queues the named file alone even with the option on. A file that is not part of a
    // project is queued alone in mode 1 too.
    const Case cases[] = {
        {"named sheet, mode 1", "board.sch", 1, false, project},
        {"named board, mode 1", "board.pcb", 1, false, project},
        {"sheet number, mode 1", "board.sh1", 1, false, project},
        {"mode 0 with the option on", "board.sch", 0, true, project},
        {"mode 0 with the option off", "board.sch", 0, false, {"board.sch"}},
        {"mode -1 with the option on", "board.sch", -1, true, {"board.sch"}},
        {"not a project file", "board.txt", 1, true, {"board.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->OptionFlags = c.option ? kOptionAutoOpenProject : 0;
        EXPECT_EQ(QueueFilesByPattern(window, (folder.string() + "/" + c.file).c_str(), 0, c.mode), 1);
        EXPECT_EQ(Queued(), c.queued);
        char path[kMaxPathSize];
        uint32_t code;
        while (TakeQueuedFile(window, path, sizeof path, &code)) {
        }
    }
}

TEST_F(FileQueueTest, ProjectModeLeavesOutWhatIsOpenOrMissing) {
    Touch({"board.sch", "board.sh2"});
    // board.sh2 is on disk as well, so being open in the window is the one reason it is left out.
    // The board is left out because no board.pcb exists.
    ASSERT_NE(CreateDataFile(window, In("board.sh2").c_str(), 3 << 16), nullptr);
    EXPECT_EQ(QueueFilesByPattern(window, (folder.string() + "/board.sch").c_str(), 0, 1), 1);
    EXPECT_EQ(Queued(), (Names{"board.sch"}));
}

// ---- Taking

TEST_F(FileQueueTest, TakesQueuedFilesInOrderWithTheirCodes) {
    Touch({"b.txt", "a.pcb"});
    // The document enters the ring before the queued files, so taking has to step over it to reach
    // them.
    ASSERT_NE(CreateDataFile(window, In("open.txt").c_str(), 1 << 16), nullptr);
    QueueFilesByPattern(window, (folder.string() + "/b.txt").c_str(), 0, -1);   // detect the kind
    // Queued second but taken first, since the order follows the names and not the calls. The code
    // travels with its file and comes back unchanged.
    QueueFilesByPattern(window, (folder.string() + "/a.pcb").c_str(), (2 << 16) | 0x4336, -1);

    char path[kMaxPathSize];
    uint32_t code = 99;
    ASSERT_EQ(TakeQueuedFile(window, path, sizeof path, &code), 1);
    EXPECT_EQ(std::string(path), In("a.pcb"));
    EXPECT_EQ(code, (2u << 16) | 0x4336);
    ASSERT_EQ(TakeQueuedFile(window, path, sizeof path, &code), 1);
    EXPECT_EQ(std::string(path), In("b.txt"));
    EXPECT_EQ(code, 0u);   // a kind to detect is still a file taken

    // The taken path opens: completion kept a path the system understands.
    BufferedFile* file = NewBufferedFile();
    EXPECT_EQ(OpenReadFile(file, path), 1);
    FreeBufferedFile(file);

    // Both files are gone from the ring, yet the count still says 2. It falls to 0 when a take
    // finds the queue empty, so it is the size of the batch and not the number of files left.
    EXPECT_EQ(window->QueuedFileCount, 2u);
    EXPECT_EQ(TakeQueuedFile(window, path, sizeof path, &code), 0);
    EXPECT_EQ(window->QueuedFileCount, 0u);
    EXPECT_STREQ(path, "");
    // The document stays; only queued files were taken.
    EXPECT_NE(FindDataFile(window, "*open.txt"), nullptr);
}

TEST_F(FileQueueTest, DropsAQueuedPathThatDoesNotFitTheBuffer) {
    Touch({"a-long-name.txt", "b.txt"});
    QueueFilesByPattern(window, (folder.string() + "/*.txt").c_str(), 0, -1);
    // The buffer holds the path of b.txt and its terminator exactly. The longer name sorts first,
    // so one call has to discard it and go on to b.txt, after which the queue is empty.
    size_t fits = In("b.txt").size() + 1;
    std::vector<char> small(fits, 'x');
    uint32_t code;
    ASSERT_EQ(TakeQueuedFile(window, small.data(), small.size(), &code), 1);
    EXPECT_EQ(std::string(small.data()), In("b.txt"));
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(TakeQueuedFile(window, nullptr, 0, &code), 0);
}

// ---- Path completion

TEST_F(FileQueueTest, CompletesPathsAgainstTheCurrentFolder) {
    Touch({"Sub/Deeper/x.txt", "Star/y.txt"});
    ASSERT_TRUE(SetCurrentFolder(folder.string().c_str()));
    std::string here = ProgramPath(folder);
    struct Case {
        const char* name;
        std::string typed;
        std::string completed;
    };
    // Folder parts take the stored spelling, while the last part stays as typed:
    // "sub/deeper/X.TXT" becomes "Sub\Deeper\X.TXT" although the disk has x.txt. A wildcard folder
    // is settled by its first match without looking further: "S*" gives Star before Sub, even
    // though x.txt is not in Star. After a missing folder the rest is copied, so "sub" below
    // "none" keeps its small letter.
    const Case cases[] = {
        {"relative, stored case", "sub/deeper/X.TXT", here + "\\Sub\\Deeper\\X.TXT"},
        {"wildcard folder", "S?b\\D*\\x.txt", here + "\\Sub\\Deeper\\x.txt"},
        {"first match in natural order", "S*\\x.txt", here + "\\Star\\x.txt"},
        {"missing folder ends the look-up", "none\\sub\\x.txt", here + "\\none\\sub\\x.txt"},
        {"dot folders stay", "sub\\..\\star\\y.txt", here + "\\Sub\\..\\Star\\y.txt"},
        {"from the root", ProgramPath(folder / "SUB" / "a.txt"), here + "\\Sub\\a.txt"},
        {"a folder keeps its backslash", "sub/", here + "\\Sub\\"},
        {"network path unchanged", "\\\\server\\share\\a.txt", "\\\\server\\share\\a.txt"},
        {"drive path looked up as written", "Q:\\no\\a.txt", "Q:\\no\\a.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char out[kMaxPathSize];
        // The result is the length without the terminator, and 0 stands for failure.
        EXPECT_EQ(CompletePath(c.typed.c_str(), out, sizeof out), int(c.completed.size()));
        EXPECT_EQ(std::string(out), c.completed);
    }
    // The buffer starts with text in it, so the empty string afterwards proves that a path too
    // long for it clears the output instead of leaving old or cut-off text.
    char small[8] = "junk";
    EXPECT_EQ(CompletePath("a.txt", small, sizeof small), 0);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(CompletePath("", small, sizeof small), 0);
}

// ---- Look-ups

TEST_F(FileQueueTest, FindsDocumentsByNamePattern) {
    // Created first, so it is the first document a search meets. A pattern of "*" would return it
    // if documents without a name were not passed over.
    Cell* unnamed = CreateDataFile(window, nullptr, 2 << 16);
    Cell* board = CreateDataFile(window, "C:\\Work\\Board.PCB", 2 << 16);
    Cell* sheet = CreateDataFile(window, "C:\\Work\\board.sch", 3 << 16);
    ASSERT_TRUE(unnamed && board && sheet);
    EXPECT_EQ(FindDataFile(window, "*board.pcb"), board);
    EXPECT_EQ(FindDataFile(window, "C:\\WORK\\BOARD.S?H"), sheet);
    EXPECT_EQ(FindDataFile(window, "*"), board);   // the unnamed document has no name to match
    EXPECT_EQ(FindDataFile(window, "*.txt"), nullptr);
    EXPECT_EQ(FindDataFile(nullptr, "*"), nullptr);
}

TEST_F(FileQueueTest, FindsPictureItemsByName) {
    Cell* head = AllocCell();
    MakeRingOfOne(head);
    // Builds an item whose chain runs from the item to an attribute and then to the name. The text
    // has to be stored first, because the attribute is then put in front of it, and the search
    // must walk past the attribute to find the name.
    auto addItem = [&](uint8_t tag, const char* name) {
        Cell* item = ListAppendTagged(head, tag);
        StoreCellText(item, name);
        // Attributes come before the name in an item's chain.
        Cell* attribute = AllocTaggedCell(4);
        attribute->link = item->link;
        item->link = attribute;
        return item;
    };
    // This item and the next carry the wanted name and stand before the real picture, so a search
    // that ignored the tags would return one of them.
    addItem(6, "moon.png");                        // a text item
    addItem(0x17, "moon.png");                     // a marked PixelArray
    Cell* moon = addItem(7, "Moon.png");
    Cell* picture = addItem(8, "logo.bmp");
    EXPECT_EQ(FindPictureItem(head, "moon.PNG"), moon);
    EXPECT_EQ(FindPictureItem(head, "*.bmp"), picture);
    EXPECT_EQ(FindPictureItem(head, "star*"), nullptr);
    EXPECT_EQ(FindPictureItem(nullptr, "*"), nullptr);
    ReleaseCellTree(head);
    // This ring belongs to the test and not to the window, so TearDown does not reach it. Its
    // members are released first, then the head itself.
    FreeCell(head);
}

TEST_F(FileQueueTest, FindsTheFirstLineHoldingASearchText) {
    Touch({});
    std::string path = (folder / "search.txt").string();
    std::ofstream(path) << "first line\r\nabcd here\nABCD again\n";
    struct Case {
        const char* name;
        const char* text;
        int flags;
        int line;
    };
    const Case cases[] = {
        {"pattern", "b?d", 0, 2},
        {"case folded", "ABCD", 0, 2},
        {"case-sensitive", "ABCD", kSearchCaseSensitive, 3},
        {"anchored at the start", "<first", 0, 1},
        {"not there", "zzz", 0, 0},
        {"empty search text", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileContainsPattern(path.c_str(), c.text, c.flags), c.line);
    }
    // A file that cannot be opened answers 0 as well, the same as a text that is not there.
    EXPECT_EQ(FileContainsPattern((folder / "missing.txt").string().c_str(), "a", 0), 0);
}
