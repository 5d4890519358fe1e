// Tests of Net Image: which net the highlight names, which file beside the
// board belongs to it (plain names only, paths that fit only), and the
// command from the Net menu showing it or beeping.
#include "tests/nets/netfixture.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/textchain.h"
#include "dialogs/posix/commanddialogs_fake.h"
#include "nets/netimage.h"
#include "resources/commandcodes.rh"

using namespace netfixture;

namespace {

// Every test gets its own folder on disk, and the fixture writes the path of a board.pcb inside it
// into the document's file name record. That board is never created, because only its folder
// matters to a lookup. Touch makes candidate files through the native path, while the program is
// given the same folder in backslash form. Highlights are set directly in the items' tag bits, so
// no net scan has to run before HighlightedSignal or the menu command is asked.
class NetImageTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        ResetCommandDialogFake();
        // The process id and the test's name keep test programs running at the same time out of
        // each other's folders.
        made = std::filesystem::temp_directory_path() /
               ("qv-netimage-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was broken off may have left files under the same name, and one stray picture
        // would change which file is found.
        std::filesystem::remove_all(made);
        std::filesystem::create_directories(made);
        // The closing backslash belongs to folder, so an expected path is just folder plus the
        // file name.
        folder = ProgramForm(made.string()) + "\\";
        board = folder + "board.pcb";
        ReplaceCellText(FindHeaderRecord(head, kHeaderKeyFileName)->link, board.c_str());
    }
    void TearDown() override {
        std::filesystem::remove_all(made);
        ResetCommandDialogFake();
        NetTest::TearDown();
    }
    static std::string ProgramForm(std::string path) {
        for (char& c : path)
            if (c == '/') c = '\\';
        return path;
    }
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next lookup.
    void Touch(const std::string& name) { std::ofstream(made / name) << "x"; }
    // The buffer is exactly `size` bytes of '?', with no zero among them. The strlen check
    // therefore relies on the lookup ending its text within the buffer, also when it finds nothing
    // and answers 0.
    std::string Find(const char* signal, size_t size = kNetImagePathSize) {
        std::vector<char> out(size, '?');
        size_t n = FindNetImageFile(board.c_str(), signal, out.data(), out.size());
        EXPECT_EQ(n, std::strlen(out.data())) << signal;
        return out.data();
    }

    std::filesystem::path made;
    std::string folder, board;
};

TEST_F(NetImageTest, TheSignalOfTheFirstMarkedItemThatHasOne) {
    Cell* vcc = Signal("VCC");
    Cell* gnd = Signal("GND");
    Cell* bare = Line(0, 0, 1, 0);
    Cell* track = WithSignal(Line(0, 1, 1, 1), vcc);
    Component part = Part("U1", 3, 3, {{{0, 0}, gnd}});
    EXPECT_EQ(HighlightedSignal(head), nullptr) << "nothing marked";
    bare->tag |= kItemMarkHighlighted;
    EXPECT_EQ(HighlightedSignal(head), nullptr) << "a marked item without signal is passed over";
    // The Component's ring can hold members ahead of its pads, so the walk goes on to the first
    // pad. Coming back to the head would mean there is none.
    Cell* pad = NextMember(part.head);
    while (pad != part.head && ItemKind(pad) != kItemPad) pad = NextMember(pad);
    ASSERT_NE(pad, part.head);
    pad->tag |= kItemMarkAttention;
    EXPECT_EQ(HighlightedSignal(head), gnd) << "a Component's pad counts";
    track->tag |= kItemMarkGrabbed;
    EXPECT_EQ(HighlightedSignal(head), vcc) << "a carried item counts, and comes first in the walk";
    EXPECT_EQ(HighlightedSignal(nullptr), nullptr);
}

TEST_F(NetImageTest, TheFileBesideTheBoardNamedAfterTheSignal) {
    Touch("VCC.png");
    Touch("vcc.bmp");
    Touch("VCCX.png");
    Touch("GND");
    // This file does exist, so the empty answer for "a..b" comes from the name being refused and
    // not from a missing picture.
    Touch("a..b.png");
    // Split at the dot, this folder's name would match the signal CLK, which leaves its being a
    // folder as the only reason to pass it over.
    std::filesystem::create_directories(made / "CLK.d");
    struct Case {
        const char* name;
        const char* signal;
        std::string found;   // the file name, empty for none
    } cases[] = {
        {"first in name order, letter case aside", "VCC", "vcc.bmp"},
        {"other case of the signal", "Vcc", "vcc.bmp"},
        {"no extension is no match", "GND", ""},
        {"a folder is no match", "CLK", ""},
        {"nothing of that name", "RESET", ""},
        {"a parent folder", "..\\VCC", ""},
        {"a slash", "sub/VCC", ""},
        {"a drive", "C:VCC", ""},
        {"a wildcard", "VC?", ""},
        {"two dots in the name", "a..b", ""},
        {"a device", "NUL", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Find(c.signal), c.found.empty() ? "" : folder + c.found) << c.name;
}

TEST_F(NetImageTest, APathThatDoesNotFitIsNotTried) {
    Touch("VCC.png");
    const std::string whole = folder + "VCC.png";
    // One byte more than the path's length is the exact fit, since the closing zero needs a place
    // too.
    EXPECT_EQ(Find("VCC", whole.size() + 1), whole);
    EXPECT_EQ(Find("VCC", whole.size()), "") << "cut short it would name another file";
    EXPECT_EQ(Find("VCC", folder.size() + 3), "");
    char out[8] = "?";
    EXPECT_EQ(FindNetImageFile("board.pcb", "VCC", out, sizeof out), 0u) << "a document without folder";
    EXPECT_STREQ(out, "");
}

TEST_F(NetImageTest, NetImageFromTheNetMenu) {
    Cell* vcc = Signal("VCC");
    Cell* track = WithSignal(Line(0, 1, 1, 1), vcc);
    Touch("VCC.jpg");

    // Nothing highlighted: the Beep, no dialog.
    EXPECT_EQ(Command(CMD_NET_IMAGE, kSourceMouse), 1);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    EXPECT_TRUE(TheCommandDialogFake().netImages.empty());

    track->tag |= kItemMarkHighlighted;
    // Taken after the mark is set, so that the mark itself cannot count as a change made by the
    // command.
    const std::string before = Text();
    EXPECT_EQ(Command(CMD_NET_IMAGE, kSourceMouse), 1);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(TheCommandDialogFake().netImages, std::vector<std::string>{"VCC|" + folder + "VCC.jpg"});
    EXPECT_STREQ(window->SignalNameText, "VCC");
    EXPECT_EQ(Text(), before) << "showing a picture changes nothing";

    // No file of that net: the Beep.
    std::filesystem::remove(made / "VCC.jpg");
    EXPECT_EQ(Command(CMD_NET_IMAGE, kSourceMouse), 1);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Beep"});
    // Still the one entry from before: the track is still highlighted, but without a file no
    // second dialog opens.
    EXPECT_EQ(TheCommandDialogFake().netImages.size(), 1u);
}

}  // namespace
