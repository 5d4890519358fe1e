// Hover and menu help: lookup with the shortened key, the default texts,
// wrapping with forced breaks, where the windows open, and the hover
// window's registrations and countdown.
#include "shell/contexthelp.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/datafile.h"
#include "platform/resource.h"
#include "shell/resourcetext.h"
#include "tests/testpaths.h"

namespace {

// Follows help from source text to a tip on the screen: entries are parsed into a list of cells,
// looked up by a key of caption and control id, given default texts where nothing is found,
// wrapped to a width and placed inside a monitor. The HelpList tests share this source, while the
// ShippedHelp test loads the real script into the global ContextHelpList. The hover state is
// driven tick by tick, and each tip that comes up is reported through HoverTipShown with its line
// count, which sets how long it stays.
const char kHelpSource[] =
    "Setup 0x0FA3\n"
    "Layer name\n"
    "The name of the layer.\n"
    "\n"
    "Layers 0x03F4\n"
    "Colour\n"
    "First sentence.\\nSecond sentence.\n"
    "\n"
    "Menu 18003\n"
    "Open\n"
    "Opens a file.\n"
    "\n"
    "Menu 18004\n"
    "Recall\n"
    "\n"
    "Grid 0x0010\n"
    "\n";

// An entry in the source is a key line, an optional title and an optional text, closed by an empty
// line. Ids may be decimal or hexadecimal there, but the list is searched by four hexadecimal
// digits: Menu 18004 is found as Menu 4654.
class HelpList : public ::testing::Test {
protected:
    // The head links back to itself, which makes an empty ring for the parser to fill.
    Cell list = {&list, 0, 0, 0, 0, {&list}, {&list}};
    void SetUp() override {
        ResourceLineReader reader = ResourceBytesReader(kHelpSource, sizeof kHelpSource - 1);
        ASSERT_GT(ParseContextHelp(&reader, &list), 0);
    }
    void TearDown() override { ReleaseCellTree(&list); }
};

// With the flag set, words drop off the end of the caption while the digits stay: Setup Layers
// Dialog 0FA3 is tried down to Setup 0FA3. Without it only the whole key counts.
TEST_F(HelpList, KeysAreFoundIgnoringCaseAndShortenedWordByWord) {
    struct Case {
        const char* name;
        const char* key;
        int shorten;
        const char* title;   // null: not found
    } cases[] = {
        {"exact", "Setup 0FA3", 0, "Layer name"},
        {"letter case", "SETUP 0fa3", 0, "Layer name"},
        {"caption of three words shortened to its first", "Setup Layers Dialog 0FA3", 1, "Layer name"},
        {"not shortened without the flag", "Setup Layers 0FA3", 0, nullptr},
        {"no entry for the digits at all", "Setup Layers 0FA9", 1, nullptr},
        {"a title line is not a key", "Layer name", 1, nullptr},
        {"entry of a key and a title only", "Menu 4654", 0, "Recall"},
    };
    for (const Case& c : cases) {
        HelpEntry entry;
        int found = FindHelpEntry(&list, c.key, c.shorten, &entry);
        EXPECT_EQ(found, c.title ? 1 : 0) << c.name;
        if (c.title && found) {
            EXPECT_EQ(entry.title, c.title) << c.name;
        }
    }
}

TEST_F(HelpList, WhatTheHoverTipAndTheTooltipShow) {
    // Blanks in the caption collapse first, giving Setup Layers 0FA3, which has no entry;
    // shortened to Setup 0FA3 it has one.
    HelpEntry shown = HoverHelpFor(&list, "Setup   Layers ", "", 0x0FA3);
    EXPECT_EQ(shown.title, "Layer name");
    EXPECT_EQ(shown.text, "The name of the layer.");

    // Without help the user reads the dialog's caption, never a control id.
    shown = HoverHelpFor(&list, "Layers", "", 1011);
    EXPECT_EQ(shown.title, "Layers");
    EXPECT_EQ(shown.text, "There is no help message available for this item.");

    // An entry that exists but is bare gets another default sentence than a missing one. The title
    // is the whole cleaned caption, although the entry was found under Grid 0010.
    shown = HoverHelpFor(&list, " Grid\t  Setup ", "", 0x10);   // an entry without title or text
    EXPECT_EQ(shown.title, "Grid Setup");
    EXPECT_EQ(shown.text, "There is no help available for this item");

    int found = 1;
    EXPECT_EQ(ContextHelpTipText(&list, "Layers", 1011, &found),
              "Layers\nThere is no help message available for this item.");
    EXPECT_EQ(found, 0);
    // 1012 is 0x03F4. Found help puts an empty line between title and text, and the two characters
    // backslash and n in the source become a real line break.
    EXPECT_EQ(ContextHelpTipText(&list, "Layers", 1012, &found), "Colour\r\n\r\nFirst sentence.\r\nSecond sentence.");
    EXPECT_EQ(found, 1);
    // The tooltip's key is the caption as it stands: no shortening.
    ContextHelpTipText(&list, "Setup Layers", 0x0FA3, &found);
    EXPECT_EQ(found, 0);
}

// The shipped help explains the buttons every dialog has, whatever its
// caption, in the hover tip and in a dialog's own tooltips.
TEST(ShippedHelp, EscapeAndConfirmHaveTheirTextInEveryDialog) {
    SetResourceScript(TestData("/../../resources/quorvanta.rc").c_str(), TestData("/../..").c_str());
    ASSERT_GT(LoadContextHelp(), 0);
    struct Case {
        const char* name;
        const char* caption;
        int id;
        const char* title;
    } cases[] = {
        {"Escape of the open dialog", "Select File", 39320, "Escape"},
        {"Confirm of the open dialog", "Select File", 39321, "Confirm"},
        {"Escape of a one-word caption", "Layers", 39320, "Escape"},
        {"Confirm of a set-up dialog", "System Parameters", 39321, "Confirm"},
    };
    for (const Case& c : cases) {
        HelpEntry shown = HoverHelpFor(&ContextHelpList, c.caption, "", c.id);
        EXPECT_EQ(shown.title, c.title) << c.name;
        EXPECT_NE(shown.text, kNoHelpMessage) << c.name;
        // 39320 is 0x9998, so its key ends in 9998; those digits must not turn up in what the user
        // reads.
        EXPECT_EQ(shown.text.find("9998"), std::string::npos) << c.name;
        int found = 0;
        std::string tip = ContextHelpTipText(&ContextHelpList, c.caption, c.id, &found);
        EXPECT_EQ(found, 1) << c.name;
        EXPECT_EQ(tip.rfind(std::string(c.title) + "\r\n\r\n", 0), 0u) << c.name << ": " << tip;
    }
    ReleaseCellTree(&ContextHelpList);
}

TEST_F(HelpList, MenuHelpNeedsATitleAndAText) {
    EXPECT_EQ(MenuHelpText(&list, 18003), "Opens a file.");
    EXPECT_EQ(MenuHelpText(&list, 18004), "Menu 4654");   // a title alone
    EXPECT_EQ(MenuHelpText(&list, 18005), "Menu 4655");
}

TEST(HelpKeys, TabAndColumnTextsJoinTheCaptionAndBlanksCollapse) {
    EXPECT_EQ(HoverHelpKey("  Setup\t Layers  ", "", 0x0FA3), "Setup Layers 0FA3");
    EXPECT_EQ(HoverHelpKey("File Open", "Size", 0), "File Open Size 0000");
    // Only the low 16 bits make the four digits, so ids that differ above them share a key.
    EXPECT_EQ(HelpIdDigits(0x12345), "2345");
}

TEST(HelpWrap, WordsWrapAtTheWidthAndForcedBreaksEndInCarriageReturns) {
    int widths[256];
    for (int& w : widths) w = 1;   // one pixel a character
    struct Case {
        const char* name;
        const char* text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"fits", "aa bb", 5, {"aa bb"}},
        {"wraps and loses the blank", "aa bb cc", 5, {"aa bb\n", "cc"}},
        {"forced break", "aa\\nbb cc", 10, {"aa\r", "bb cc"}},
        {"forced break after a wrap", "aaaa bbbb\\ncc", 6, {"aaaa\n", "bbbb\r", "cc"}},
        {"a word longer than the width stays whole", "abcdefgh", 3, {"abcdefgh"}},
        {"empty", "", 10, {""}},
    };
    // The ending tells the breaks apart: a newline for a wrap, a carriage return for a forced
    // break, nothing on the last line. The width is inclusive, as aa bb fits in 5.
    for (const Case& c : cases) EXPECT_EQ(WrapHelpText(c.text, c.width, widths), c.lines) << c.name;
}

TEST(HelpPlacement, TipsTurnAtTheMonitorsEdges) {
    const ScreenRect monitor = {0, 0, 1000, 800};
    struct Case {
        const char* name;
        ScreenPoint p;
        ScreenPoint at;
    } cases[] = {
        {"right of and below the pointer", {100, 100}, {106, 116}},
        {"left of the pointer near the right edge", {950, 100}, {950 - 200 - 6, 116}},
        {"pushed up from the bottom", {100, 780}, {106, 800 - 60}},
        {"not past the left of a narrow monitor", {50, 100}, {0, 116}},
    };
    ScreenRect narrow = {0, 0, 240, 800};
    // The tip is 200 by 60, placed 6 right of and 16 below the pointer. At x 950 it would end at
    // 1156, past 1000, so it turns left to 744. At y 780 it would end at 856, so it moves up to
    // 740. On the narrow monitor, turning left from 50 gives -156, which is held at 0.
    for (const Case& c : cases) {
        ScreenPoint at = PlaceHoverTip(c.p, 200, 60, std::strcmp(c.name, "not past the left of a narrow monitor") ? monitor : narrow);
        EXPECT_EQ(at.x, c.at.x) << c.name;
        EXPECT_EQ(at.y, c.at.y) << c.name;
    }
    // Left, top, width and height of the item. To its right the window would span 980 to 1180,
    // past 1000, so it goes to 900 - 200.
    const int item[4] = {900, 300, 80, 20};
    ScreenPoint at = PlaceMenuHelp(item, 200, 40, monitor);
    EXPECT_EQ(at.x, 700);   // left of the item
    EXPECT_EQ(at.y, 300);
}

TEST(HoverState, SlotsKeepSixteenDialogsOnceEach) {
    HoverHelpState state = {};
    int dialogs[17] = {};
    RegisterHoverDialog(&state, &dialogs[0]);
    RegisterHoverDialog(&state, &dialogs[0]);
    EXPECT_EQ(state.dialogs[1], nullptr) << "the same dialog twice takes one slot";
    for (int i = 1; i < 17; i++) RegisterHoverDialog(&state, &dialogs[i]);
    EXPECT_EQ(state.dialogs[0], &dialogs[1]) << "the 17th dropped the first";
    EXPECT_EQ(state.dialogs[15], &dialogs[16]);
    // Slot i holds dialog i + 1 by now. Taking dialog 5 out of slot 4 closes the gap, so the later
    // ones move down and the last slot empties.
    UnregisterHoverDialog(&state, &dialogs[5]);
    EXPECT_EQ(state.dialogs[4], &dialogs[6]);
    EXPECT_EQ(state.dialogs[14], &dialogs[16]);
    EXPECT_EQ(state.dialogs[15], nullptr);
}

TEST(HoverState, ATipComesAfterTheRestAndGoesOnMovementOrAHeldKey) {
    HoverHelpState state = {};
    int dialog = 0;
    EXPECT_EQ(HoverHelpTick(&state, {10, 10}, false), kHoverNothing) << "nothing registered";
    RegisterHoverDialog(&state, &dialog);
    EXPECT_EQ(HoverHelpTick(&state, {200, 200}, false), kHoverNothing);   // a movement restarts the wait
    // The step from 200 to 201 on both axes is too small to count as a movement, so the wait
    // started above runs on.
    int ticks = 0;
    HoverAction a = kHoverNothing;
    while (a == kHoverNothing && ticks < 100) a = HoverHelpTick(&state, {201, 201}, false), ticks++;
    EXPECT_EQ(a, kHoverShow);
    EXPECT_EQ(ticks, kHoverDelayTicks);
    HoverTipShown(&state, 2);
    EXPECT_EQ(HoverHelpTick(&state, {201, 201}, true), kHoverHide) << "a held key hides it";
    for (int i = 0; i < 100; i++) EXPECT_NE(HoverHelpTick(&state, {201, 201}, true), kHoverShow) << "never while held";

    // Shown, then it times out after 120 ticks a line.
    RegisterHoverDialog(&state, &dialog);
    HoverHelpTick(&state, {300, 300}, false);
    for (int i = 0; i < kHoverDelayTicks - 1; i++) HoverHelpTick(&state, {300, 300}, false);
    ASSERT_EQ(HoverHelpTick(&state, {300, 300}, false), kHoverShow);
    HoverTipShown(&state, 1);
    for (int i = 0; i < kHoverTicksPerLine - 1; i++) ASSERT_EQ(HoverHelpTick(&state, {300, 300}, false), kHoverNothing);
    EXPECT_EQ(HoverHelpTick(&state, {300, 300}, false), kHoverHide);

    // A movement of 4 pixels while it shows hides it at once; 3 do not.
    for (int i = 0; i < kHoverDelayTicks; i++) HoverHelpTick(&state, {300, 300}, false);
    HoverTipShown(&state, 1);
    // The distance is both axes added, taken from where the pointer rested: 2 + 1 stays, 2 + 2
    // hides, although the second step is only 1 pixel from the first.
    EXPECT_EQ(HoverHelpTick(&state, {302, 301}, false), kHoverNothing);
    EXPECT_EQ(HoverHelpTick(&state, {302, 302}, false), kHoverHide);
}

}  // namespace
