// Status texts against the recording status bar: the three text tables and
// their look-ups, the message pane, the indicator letters and tips, the
// function, grid and layer pane with its tools, the current function, the
// function pop-up's countdowns and options, and the menu help keys.
#include "shell/statustexts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "core/datafile.h"
#include "core/items.h"
#include "core/options.h"
#include "core/tables.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "shell/keystrokemacro.h"
#include "shell/posix/statusbar_fake.h"
#include "shell/statuspanes.h"
#include "tests/shell/status_window.h"

namespace {

// A window of the kind with no options of its own, and a board unless
// asked for none.
struct Fixture : StatusWindow {
    // Without a file the base gets a null path. The window's own option bits start at zero, so a
    // test that needs pop-ups has to switch them on itself.
    explicit Fixture(int kind, bool withFile = true) : StatusWindow(kind, withFile ? "board.pcb" : nullptr) {
        window->OptionFlags = 0;
    }
    // Makes a layer number current by writing it into the display header record of the document.
    // The record is used without a null check, so call this only on a fixture that has a document.
    void SetLayer(uint16_t number) { GetHeaderRecord(file, kHeaderKeyDisplay)->value = number; }
};

// The tests share process-wide state: the fake bar, the global OptionFlags and the keystroke
// macro. It is reset both before and after each test, so no test depends on the order in which
// they run.
class StatusTexts : public ::testing::Test {
protected:
    void SetUp() override {
        ResetStatusBarFake();
        savedOptions = OptionFlags;
        ClearKeystrokeMacro(&KeystrokeMacros.recorded);
    }
    // The recording cursor is reset here as well as in the indicator test, so a test that leaves
    // early cannot pass on a recording in progress.
    void TearDown() override {
        OptionFlags = savedOptions;
        ClearKeystrokeMacro(&KeystrokeMacros.recorded);
        KeystrokeMacros.recordingCursor = nullptr;
        ResetStatusBarFake();
    }
    static StatusBarFake& Bar() { return TheStatusBarFake(); }
    // Walks the drawings from newest to oldest and returns the first one for the part. The marker
    // keeps "drew an empty text" apart from "did not draw": a missing key that empties the status
    // gives "", while a pop-up message gives "<nothing drawn>".
    static std::string LastText(int part) {
        for (auto it = Bar().drawings.rbegin(); it != Bar().drawings.rend(); ++it)
            if (it->part == part) return it->text;
        return "<nothing drawn>";
    }
    uint32_t savedOptions = 0;
};

// The tables end with a null pointer, which is not counted. A table without that end would be read
// past its last entry.
int Count(const char* const* table) {
    int n = 0;
    while (table[n]) n++;
    return n;
}

}  // namespace

// ---- Tables

TEST_F(StatusTexts, EveryEntryIsAKeyABlankAndAMessage) {
    struct Table { const char* name; const char* const* entries; };
    const Table tables[] = {{"CommandStatusTexts", CommandStatusTexts},
                            {"FunctionPromptTexts", FunctionPromptTexts},
                            {"MenuHelpTexts", MenuHelpTexts}};
    for (const Table& t : tables) {
        for (int i = 0; t.entries[i]; i++) {
            const char* e = t.entries[i];
            // Tells the two key forms apart. "21B Illegal..." has a blank at index 3 and no dot at
            // index 1, so its key is 3 long; "C.PL Position..." has 'L' at index 3, so its key is
            // 4 long. The length test comes first and keeps the index reads inside the string.
            bool hexKey = std::strlen(e) > 4 && e[3] == ' ' && e[1] != '.';
            int keyLength = hexKey ? 3 : 4;
            SCOPED_TRACE(std::string(t.name) + ": " + e);
            EXPECT_EQ(' ', e[keyLength]);
            // More than key and blank must be there, so an entry with an empty message fails. For
            // a key of 4 the string needs at least 6 characters.
            EXPECT_GT(std::strlen(e), size_t(keyLength + 1));
            if (!hexKey) EXPECT_EQ('.', e[1]);
        }
    }
}

TEST_F(StatusTexts, MenuHelpHasOneEntryPerMenuAndCommandWithOneDuplicate) {
    // Pins the size of the table, the duplicate included. Adding or removing a help entry means
    // changing this number too.
    EXPECT_EQ(289, Count(MenuHelpTexts));
    std::set<std::string> keys;
    std::string duplicates;
    for (int i = 0; MenuHelpTexts[i]; i++) {
        // The first four characters are the whole key, as in "C.PU"; the blank and the message
        // after them do not take part in the comparison.
        std::string key(MenuHelpTexts[i], 4);
        // The set refuses a key it already holds, and each refusal is appended. A second
        // duplicated key would therefore make the string longer than "C.PU" and fail the test
        // below.
        if (!keys.insert(key).second) duplicates += key;
    }
    EXPECT_EQ("C.PU", duplicates);
    // The first C.PU wins.
    EXPECT_STREQ("Build a component from the items of a block.", FindStatusMessage(MenuHelpTexts, "C.PU ", 5));

    // The keys of the menu items, by menu letter and item letters.
    struct Menu { char editor; char menu; const char* items; };
    // Each row stands for as many keys as its item string has characters. Case matters: 'F' and
    // 'f' are separate menus. The items from \x80 up are single bytes and are looked up like the
    // letters.
    const Menu menus[] = {
        {'T', 'F', "siutgO0123456789>?RTCSFANVLPQXU"}, {'T', 'f', "0123456789"}, {'T', 'E', "FNRG"},
        {'T', 'U', "UAERSP"}, {'T', 'S', "SPW\x80\x81\x82\x83\x84\x85\x86\x87"}, {'T', 'Z', "IOS"},
        {'T', '?', "A"},
        {'C', 'F', "siutgORTCEDMSFANVLPGB0123456789>?QXU"}, {'C', 'f', "0123456789`abc"},
        {'C', 'P', "LO-EAYPVTCFUSB+GHMNDWIRX"}, {'C', 'G', "LEAGDPTCOFIRNXYMS"},
        {'C', 'E', "LRAPTXCOKFYEmgdneSQDZIU12345"}, {'C', 'D', "LMEAPTCFIRGH"}, {'C', 'A', "CK"},
        {'C', 'U', "UAERSP"}, {'C', 'S', "LMFUGPWTAKO\x80\x81\x82\x83\x84\x85\x86\x87"},
        {'C', 'B', "GIEMCDUBNFATOLYP"}, {'C', 'N', "IOARTLUHNCS+-G"}, {'C', 'Z', "IOSARLCBXW"},
        {'C', '?', "OHMTPA"},
    };
    for (const Menu& m : menus) {
        for (const char* c = m.items; *c; c++) {
            // Builds keys such as "T.Fs " for editor T, menu F, item s. The blank belongs to the
            // five characters compared, so a match must end where the key of the entry ends.
            const char key[6] = {m.editor, '.', m.menu, *c, ' ', 0};
            EXPECT_NE(nullptr, FindStatusMessage(MenuHelpTexts, key, 5)) << key;
        }
    }
    // A dot in the item position is the key of the menu itself, as opposed to one of its items.
    for (const char* key : {"T.F. ", "T.E. ", "T.U. ", "T.S. ", "T.Z. ", "T.?. ", "C.F. ", "C.P. ", "C.G. ",
                            "C.E. ", "C.D. ", "C.A. ", "C.U. ", "C.S. ", "C.B. ", "C.N. ", "C.Z. ", "C.?. "})
        EXPECT_NE(nullptr, FindStatusMessage(MenuHelpTexts, key, 5)) << key;
}

TEST_F(StatusTexts, LookUpTakesTheFirstMatchAndKeepsBlanksAfterTheSeparator) {
    // Length 3 leaves the separator out of the key and length 5 includes it, yet both must return
    // the start of the message. A null expected text means no match; a null table must give that
    // too, without being read.
    struct Case { const char* const* table; const char* key; int length; const char* expected; };
    const Case cases[] = {
        {CommandStatusTexts, "21B", 3, "Illegal pad overlap."},
        {CommandStatusTexts, "931", 3, "      --- PLOT VIEW MODE ---  <press any key to continue>"},
        {CommandStatusTexts, "C.PL ", 5, "Position the cursor for line placement."},
        {FunctionPromptTexts, "C.P- ", 5, "Position the cursor and click to place a rat-line."},
        {MenuHelpTexts, "T.FU ", 5, "Close all Quorvanta windows."},
        {MenuHelpTexts, "C.?A ", 5, "Information on this specific version of Quorvanta."},
        {CommandStatusTexts, "C.ZZ ", 5, nullptr},
        {nullptr, "21B", 3, nullptr},
    };
    for (const Case& c : cases) {
        const char* found = FindStatusMessage(c.table, c.key, c.length);
        if (c.expected) EXPECT_STREQ(c.expected, found) << c.key;
        else EXPECT_EQ(nullptr, found) << c.key;
    }
    // Only the one separator is skipped. The blanks after it are part of the message and place it
    // in the pane, so a look-up that trimmed them would shift the text.
    std::string blanks(30, ' ');
    EXPECT_EQ(blanks + "<press any key to cancel highlight>", FindStatusMessage(CommandStatusTexts, "941", 3));
}

// ---- The message pane

TEST_F(StatusTexts, CommandStatusTextByCode) {
    // The code is matched by its hexadecimal digits: 0x21B is looked up as "21B". A code with no
    // entry must leave the pane as it was.
    struct Case { uint32_t code; const char* shown; };
    const Case cases[] = {
        {0x21B, "Illegal pad overlap."},
        {0x946, "<Illegal pad overlap>"},
        {0x92E, "Active layer must be conductive for this function."},
        {0x945, "<Spacing/Clearance violation>"},
        {0x123, nullptr},
        {0x1946, nullptr},   // four digits: no key of three
    };
    for (const Case& c : cases) {
        Fixture f(kEditorPcb);
        // Drops what earlier cases and the set-up of the window have recorded, so that the
        // drawings and the validation count below belong to this call alone.
        ResetStatusBarFake();
        // Any count above zero would do. A message that is shown ends the hold of the grid display
        // and sets this to 0; an unknown code must leave the 72 alone.
        f.window->GridHoldCountdown = 72;
        ShowCommandStatusText(f.window, c.code);
        if (c.shown) {
            EXPECT_EQ(c.shown, LastText(kStatusMessage)) << std::hex << c.code;
            EXPECT_EQ(0, f.window->GridHoldCountdown);
            EXPECT_EQ(1, Bar().validations);
        } else {
            EXPECT_TRUE(Bar().drawings.empty()) << std::hex << c.code;
            EXPECT_EQ(72, f.window->GridHoldCountdown);
        }
    }
}

// Each update must give up before it touches anything when the window has no status bar. The count
// of 5 shows this for the messages, which would otherwise set it to 0.
TEST_F(StatusTexts, NoStatusBarDrawsNothing) {
    Fixture f(kEditorPcb);
    f.window->StatusBar = nullptr;
    f.window->GridHoldCountdown = 5;
    ShowStatusText(f.window, "text");
    ShowCommandStatusText(f.window, 0x21B);
    UpdateIndicatorPane(f.window);
    UpdateGridLayerPane(f.window);
    EXPECT_TRUE(Bar().drawings.empty());
    EXPECT_TRUE(Bar().tips.empty());
    EXPECT_EQ(5, f.window->GridHoldCountdown);
    // A null window must be accepted as well. There is no result to compare; returning at all is
    // the check.
    ShowStatusText(nullptr, "text");
}

// ---- Indicators

TEST_F(StatusTexts, IndicatorLettersAndTips) {
    // The four letters stand at the even positions of the text with blanks between them, and
    // letter i belongs to tip 200 + i. In "M \x95 + K" the '+' at index 4 is letter 2, so its tip
    // is number 202.
    struct Case {
        const char* name;
        int kind;
        bool file;
        uint8_t flags;
        double zeroX;
        int ortho;
        int macro;   // 0 none, 1 recorded, 2 recording
        const char* text;
        const char* tips[4];
    };
    const Case cases[] = {
        {"no file", kEditorPcb, false, 0, 0, 0, 0, "\x95 \x95 \x95 \x95",
         {"No Active File", "Absolute XY Position", "Ortho-Snap OFF", "Keystroke Macro Inactive"}},
        {"modified wins over read-only", kEditorPcb, true, kDocModified | kDocReadOnly, 0, 1, 1, "M \x95 + K",
         {"The File has been Modified", "Absolute XY Position", "90\xB0 Ortho-Snap", "Keystroke Macro Available"}},
        {"read-only, relative, 45", kEditorDrawing, true, kDocReadOnly, 2.5, 2, 2, "R Z \xD7 R",
         {"The File CANNOT be Modified", "Relative Zero Point in Effect", "45\xB0 Ortho-Snap",
          "Recording Keystroke Macro"}},
        {"both orthos", kEditorPixel, true, 0, 0, 3, 0, "\x95 \x95 * \x95",
         {"The File has NOT been Modified", "Absolute XY Position", "90\xB0 + 45\xB0 Ortho-Snap",
          "Keystroke Macro Inactive"}},
        {"text window shows no zero or ortho", kEditorText, true, kDocModified, 1.0, 3, 0, "M \x95 \x95 \x95",
         {"The File has been Modified", "Relative Zero Point Disabled in Text Mode",
          "Ortho-Snap Disabled in Text Mode", "Keystroke Macro Inactive"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.kind, c.file);
        ResetStatusBarFake();
        // The flags are added with OR, because the subtype byte may already hold other bits of the
        // document.
        if (f.file) f.file->subType |= c.flags;
        f.window->ZeroPoint = {c.zeroX, 0.0};
        f.window->OrthoMode = OrthoModes(c.ortho);
        Cell recordedEvent = {};
        // A macro counts as available when its chain has a first cell, and as being recorded when
        // the cursor is set. Case 2 sets only the cursor, so the recording letter does not depend
        // on a recorded event.
        KeystrokeMacros.recorded.link = c.macro == 1 ? &recordedEvent : nullptr;
        KeystrokeMacros.recordingCursor = c.macro == 2 ? &KeystrokeMacros.recorded : nullptr;
        UpdateIndicatorPane(f.window);
        // Unlinked before the checks, because recordedEvent lives only for this pass of the loop.
        // Left in place, the link would dangle by the time TearDown clears the macro.
        KeystrokeMacros.recorded.link = nullptr;
        KeystrokeMacros.recordingCursor = nullptr;
        EXPECT_EQ(c.text, LastText(kStatusIndicators));
        for (int i = 0; i < 4; i++) EXPECT_EQ(c.tips[i], Bar().tips[200 + i]) << "tool " << 200 + i;
    }
}

// ---- Function, grid and layer pane

TEST_F(StatusTexts, LongFormWithGridAndLayerAndItsTools) {
    Fixture f(kEditorPcb);
    // The arguments are tag, two values, decimals and unit: 0.5 with 3 decimals and unit 1 reads
    // "0.500mm".
    f.AddGrid(4, 0.5, 0, 3, 1);     // in use
    f.AddGrid(4, 0.5, 0, 3, 1);
    Cell* top = f.AddLayer("Top", 0x1200A0B0);
    f.SetLayer(top->value);
    // The code is the two letters 'P' and 'L' in one number, 0x50 and 0x4C. Setting the function
    // also redraws the pane, so no separate update is needed before the checks.
    SetFunctionMessage(f.window, 0x504C, "Place: Line");

    // XXX holds the place of the colour box, which is painted over these three characters.
    const char* expected = "Place: Line  Grid: 0.500mm  Layer: XXX Top";
    EXPECT_EQ(expected, LastText(kStatusMessage));
    const StatusDrawing& d = Bar().drawings.back();
    // Part 3 is 450..924 wide, 8 pixels a character.
    int boxChars = int(std::strlen("Place: Line  Grid: 0.500mm  Layer: "));
    ASSERT_TRUE(d.hasBox);
    EXPECT_EQ(450 + 4 + boxChars * 8, d.box.left);
    EXPECT_EQ(d.box.left + 3 * 8 + 4, d.box.right);
    EXPECT_EQ(4, d.box.top);
    EXPECT_EQ(17, d.box.bottom);
    EXPECT_EQ(0x00A0B0u, d.colour);   // bits above 24 ignored

    // Each tool ends two characters after its part of the text, which is where the next part
    // begins. With 11, 26 and 42 characters the ends are 554, 674 and 802, so the tools meet
    // without gap or overlap.
    int messageEnd = 450 + (11 + 2) * 8;
    int gridEnd = 450 + (int(std::strlen("Place: Line  Grid: 0.500mm")) + 2) * 8;
    int layerEnd = 450 + (int(std::strlen(expected)) + 2) * 8;
    EXPECT_EQ("Current Function", Bar().tips[300]);
    EXPECT_EQ(450, Bar().tools[300].left);
    EXPECT_EQ(messageEnd, Bar().tools[300].right);
    EXPECT_EQ(messageEnd, Bar().tools[301].left);
    EXPECT_EQ(gridEnd, Bar().tools[301].right);
    EXPECT_EQ(gridEnd, Bar().tools[302].left);
    EXPECT_EQ(layerEnd, Bar().tools[302].right);
    // The window keeps the same two rectangles as tools 301 and 302, and both copies have to
    // change together.
    EXPECT_EQ(messageEnd, f.window->GridPaneRect.left);
    EXPECT_EQ(gridEnd, f.window->GridPaneRect.right);
    EXPECT_EQ(gridEnd, f.window->LayerPaneRect.left);
    EXPECT_EQ(layerEnd, f.window->LayerPaneRect.right);
    EXPECT_EQ(20, f.window->LayerPaneRect.bottom);
}

TEST_F(StatusTexts, PaneTextByGridValueLayerAndPrompts) {
    // Tag 8 shows the two values as a ratio and ignores the decimals; tag 4 shows the first value
    // with the given decimals. Parts that are missing leave no blanks behind, so a grid without a
    // command starts at "Grid:".
    struct Case {
        const char* name;
        int kind;
        uint8_t gridTag;     // 0: no grid record
        double a, b;
        int decimals, unit;
        const char* layer;   // null: none
        uint32_t colour;
        const char* command, *step, *priority;
        int hold;
        const char* text;
    };
    const Case cases[] = {
        {"ratio grid in mm, no blank before the unit", kEditorPcb, 8, 1, 3, 2, 1, nullptr, 0, "", "", "", 0,
         "Grid: 1/3mm"},
        {"inch grid keeps its decimals", kEditorDrawing, 4, 0.025, 0, 4, 0, nullptr, 0, "", "", "", 0,
         "Grid: 0.0250\""},
        {"hidden layer still named", kEditorSchematic, 0, 0, 0, 0, 0, "Hidden", 0x1FF0000, "", "", "", 0,
         "Layer: XXX Hidden"},
        {"step prompt wins", kEditorPcb, 4, 0.1, 0, 1, 0, nullptr, 0, "Place: Line", "Pick end", "", 0,
         "Pick end"},
        {"priority before step", kEditorPcb, 4, 0.1, 0, 1, 0, nullptr, 0, "Place: Line", "Pick end",
         "Zoom window", 0, "Zoom window"},
        {"held grid shows the long form", kEditorPcb, 4, 0.1, 0, 1, 0, nullptr, 0, "Place: Line", "Pick end",
         "", 72, "Place: Line  Grid: 0.1\""},
        {"pixel window does not hold", kEditorPixel, 4, 0.1, 0, 1, 0, nullptr, 0, "Place: Line", "Pick end",
         "", 72, "Pick end"},
        {"GIS shows the long form", kEditorGisMap, 4, 2, 0, 0, 1, nullptr, 0, "", "", "", 0, "Grid: 2mm"},
        {"a value of another tag shows its unit", kEditorPcb, 5, 7, 0, 0, 1, nullptr, 0, "", "", "", 0,
         "Grid: mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.kind);
        if (c.gridTag) f.AddGrid(c.gridTag, c.a, c.b, c.decimals, c.unit);
        // The display record holds the layer's number, not its name. Number 77 matches no layer
        // here, and the layer part must then be left out of the text.
        if (c.layer) f.SetLayer(f.AddLayer(c.layer, c.colour)->value);
        else f.SetLayer(77);   // no such layer
        CopyText(f.window->CommandPrompt, kPromptSize, c.command);
        CopyText(f.window->StepPrompt, kPromptSize, c.step);
        CopyText(f.window->PriorityStepPrompt, kPromptSize, c.priority);
        f.window->GridHoldCountdown = c.hold;
        GridLayerText pane;
        // Builds the text from the window alone, so these cases need no drawing and can check the
        // colour directly. The colour of the hidden layer, 0x1FF0000, must come out as 0xFF0000.
        BuildGridLayerText(f.window, &pane);
        EXPECT_STREQ(c.text, pane.text);
        if (c.layer) EXPECT_EQ(c.colour & 0xFFFFFF, pane.layerColour);
    }
}

TEST_F(StatusTexts, ShortFormAndOtherKindsLeaveToolsAtTheRightEdge) {
    // The flag separates a pane drawn with an empty text, as with no document, from a pane that is
    // not drawn at all, as in text and image map windows.
    struct Case { const char* name; int kind; bool file; const char* step; bool drawn; };
    const Case cases[] = {
        {"step prompt", kEditorPcb, true, "Pick end", true},
        {"no document", kEditorPcb, false, "", true},
        {"text window", kEditorText, true, "", false},
        {"image map", kEditorImageMap, true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.kind, c.file);
        ResetStatusBarFake();
        CopyText(f.window->StepPrompt, kPromptSize, c.step);
        UpdateGridLayerPane(f.window);
        EXPECT_EQ(c.drawn ? c.step : "<nothing drawn>", LastText(kStatusMessage));
        EXPECT_EQ("Message area", Bar().tips[300]);
        // Tool 300 takes the whole pane from 450 to 924, and the grid and layer tools shrink to
        // zero width at its right edge. They have to be moved even when nothing is drawn, or they
        // would keep the places of an earlier long form.
        EXPECT_EQ(450, Bar().tools[300].left);
        EXPECT_EQ(924, Bar().tools[300].right);
        EXPECT_EQ(924, Bar().tools[301].left);
        EXPECT_EQ(924, Bar().tools[302].right);
        EXPECT_EQ(924, f.window->GridPaneRect.left);
    }
}

TEST_F(StatusTexts, OverlongPromptIsCutAndToolsStayInThePane) {
    Fixture f(kEditorPcb);
    f.AddGrid(4, 0.1, 0, 1, 0);
    f.SetLayer(f.AddLayer("Top", 0xFF)->value);
    // A prompt filled to the last byte without a NUL.
    std::memset(f.window->CommandPrompt, 'p', kPromptSize);
    UpdateGridLayerPane(f.window);
    GridLayerText pane;
    BuildGridLayerText(f.window, &pane);
    // The prompt uses up the room, so the text is cut at exactly the limit. The box position is
    // then -1, and the drawing must go without a box.
    EXPECT_EQ(size_t(kStatusTextLimit), std::strlen(pane.text));
    EXPECT_EQ(-1, pane.layerBoxAt);   // the placeholder did not fit
    EXPECT_FALSE(Bar().drawings.back().hasBox);
    // Text that is wider than the pane would put the tool ends beyond 924. They are held at the
    // edge, and a left side must not pass its right side.
    for (int tool : {300, 301, 302}) {
        EXPECT_LE(Bar().tools[tool].right, 924) << tool;
        EXPECT_LE(Bar().tools[tool].left, Bar().tools[tool].right) << tool;
    }
}

// ---- The current function

TEST_F(StatusTexts, SetFunctionMessageClearsTheStepsAndTellsWhatWasCurrent) {
    Fixture f(kEditorPcb);
    // A lambda without captures converts to the plain function pointer that the step members hold.
    // It is not called here; only whether the pointers survive matters.
    auto step = [](EditingWindow*) { return 0; };
    f.window->ClickStep = step;
    f.window->CancelStep = step;
    f.window->PriorityClickStep = step;
    CopyText(f.window->StepPrompt, kPromptSize, "Pick end");
    CopyText(f.window->PriorityStepPrompt, kPromptSize, "Zoom");

    EXPECT_EQ(0, SetFunctionMessage(f.window, 0x504C, "Place: Line"));
    EXPECT_EQ(nullptr, f.window->ClickStep);
    EXPECT_EQ(nullptr, f.window->CancelStep);
    // A priority step runs on top of the current function, so changing the function clears the
    // ordinary steps and leaves this one with its prompt. That is why the pane still shows "Zoom"
    // and not "Place: Line".
    EXPECT_NE(nullptr, f.window->PriorityClickStep);
    EXPECT_STREQ("", f.window->StepPrompt);
    EXPECT_STREQ("Zoom", f.window->PriorityStepPrompt);
    EXPECT_EQ(0x504C, f.window->PendingCommand);
    EXPECT_STREQ("Place: Line", f.window->CommandPrompt);
    EXPECT_EQ("Zoom", LastText(kStatusMessage));

    EXPECT_EQ(1, SetFunctionMessage(f.window, 0, nullptr));   // a function was current
    EXPECT_STREQ("", f.window->CommandPrompt);
    // The priority step and its prompt are still set at this point, and they do not count as a
    // current function.
    EXPECT_EQ(0, SetFunctionMessage(f.window, 0, nullptr));   // nothing was
    // A prompt counts even with a pending command of 0, so the result depends on either of the
    // two.
    CopyText(f.window->CommandPrompt, kPromptSize, "prompt alone");
    EXPECT_EQ(1, SetFunctionMessage(f.window, 0, nullptr));
}

TEST_F(StatusTexts, CommandFunctionMessageGoesToStatusBarOrPopUp) {
    // A null status means the bar is not drawn and a null pop-up means none opens. The same code
    // PL has a different text for each way of showing it.
    struct Case { const char* name; bool popups; char a, b; const char* status; const char* popup; };
    const Case cases[] = {
        {"status bar", false, 'P', 'L', "Position the cursor for line placement.", nullptr},
        {"pop-up", true, 'P', 'L', nullptr, "Position the cursor and click to place a line."},
        {"pop-up only prompt", true, 'B', 'G', nullptr, "Select first corner of rectangular block or <escape> to cancel."},
        {"missing key empties the status", false, 'P', 'O', "", nullptr},
        {"missing key opens no pop-up", true, 'P', 'K', nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(kEditorPcb);
        ResetStatusBarFake();
        f.window->OptionFlags = c.popups ? kOptionPopupFunctionMessages : 0;
        // 'P' and 'L' are packed to 0x504C and looked up under "C.PL ". The cast to uint8_t keeps
        // a character above 0x7F from spreading its sign over the upper byte. The result is 1 even
        // when the key has no entry.
        EXPECT_EQ(1, ShowCommandFunctionMessage(f.window, 'C', uint32_t(c.a) << 8 | uint8_t(c.b)));
        EXPECT_EQ(c.status ? c.status : "<nothing drawn>", LastText(kStatusMessage));
        if (c.popup) {
            ASSERT_EQ(1u, Bar().popupsOpened.size());
            EXPECT_EQ(c.popup, Bar().popupsOpened[0]);
            EXPECT_EQ(kFunctionPopupTicks, f.window->FunctionPopupCountdown);
        } else {
            EXPECT_TRUE(Bar().popupsOpened.empty());
            EXPECT_EQ(nullptr, f.window->FunctionPopup);
        }
    }
}

TEST_F(StatusTexts, FunctionPopUpCountdowns) {
    Fixture f(kEditorPcb);
    f.window->OptionFlags = kOptionPopupFunctionMessages;
    ShowFunctionMessage(f.window, "first");
    ASSERT_NE(nullptr, f.window->FunctionPopup);
    // Lowered by hand so that the restart to the full count by the second message can be seen.
    f.window->FunctionPopupCountdown = 10;
    ShowFunctionMessage(f.window, "second");   // the existing pop-up takes it
    EXPECT_EQ(1u, Bar().popupsOpened.size());
    ASSERT_EQ(1u, Bar().popupTexts.size());
    EXPECT_EQ("second", Bar().popupTexts[0]);
    EXPECT_EQ(kFunctionPopupTicks, f.window->FunctionPopupCountdown);
    // An empty text closes the pop-up through its countdown and does not destroy it at once. The
    // old text stays on view until then, so popupTexts does not grow.
    ShowFunctionMessage(f.window, "");
    EXPECT_EQ(1, f.window->FunctionPopupCountdown);   // closes on the next tick
    ShowFunctionMessage(f.window, nullptr);
    EXPECT_EQ(1, f.window->FunctionPopupCountdown);
    EXPECT_EQ(1u, Bar().popupTexts.size());

    // A pop-up that cannot be made starts no countdown.
    Fixture g(kEditorPcb);
    g.window->OptionFlags = kOptionPopupFunctionMessages;
    // The countdown may start only once there is a pop-up; otherwise it would run down with
    // nothing to close.
    Bar().popupsWork = false;
    ShowFunctionMessage(g.window, "text");
    EXPECT_EQ(0, g.window->FunctionPopupCountdown);
    EXPECT_EQ(nullptr, g.window->FunctionPopup);
}

TEST_F(StatusTexts, HidePopupMessagesKeepsItLongerThenSilencesOnlyThatWindow) {
    OptionFlags = kDefaultOptionFlags | kOptionPopupFunctionMessages;
    Fixture one(kEditorPcb), two(kEditorPcb);
    // Each window has its own copy of the option bits, and showing a message asks that copy, so it
    // must be set before the first message.
    one.window->OptionFlags = two.window->OptionFlags = OptionFlags;
    ShowFunctionMessage(one.window, "text");
    FunctionPopupHideClicked(one.window);
    // The click gives the pop-up 96 ticks beyond the normal time and leaves the option alone. The
    // option is decided when the pop-up closes.
    EXPECT_EQ(kFunctionPopupTicks + 96, one.window->FunctionPopupCountdown);

    // The 1 reports the hide box as ticked. It clears the option in this window's copy only, so
    // the global setting and the other window keep their pop-ups.
    FunctionPopupClosed(one.window, 1);
    EXPECT_EQ(nullptr, one.window->FunctionPopup);
    EXPECT_EQ(0u, one.window->OptionFlags & kOptionPopupFunctionMessages);
    EXPECT_NE(0u, OptionFlags & kOptionPopupFunctionMessages);

    ShowFunctionMessage(one.window, "again");
    ShowFunctionMessage(two.window, "again");
    EXPECT_EQ(nullptr, one.window->FunctionPopup);
    EXPECT_NE(nullptr, two.window->FunctionPopup);
    // The first pop-up of window one and the one of window two; the second message to window one
    // opened none.
    EXPECT_EQ(2u, Bar().popupsOpened.size());

    // Closed without the tick: pop-ups stay on.
    FunctionPopupClosed(two.window, 0);
    EXPECT_NE(0u, two.window->OptionFlags & kOptionPopupFunctionMessages);
}

// ---- Menu help

TEST_F(StatusTexts, MenuHelpKeysAndMessages) {
    // For a menu bar, item is the position counted from 0 and its meaning depends on the window
    // kind. For a command it is two letters in one number: 0x4630 is 'F' and '0', giving "T.F0 "
    // in a text window, and 0x4655 gives "C.FU " in a drawing.
    struct Case {
        const char* name;
        int kind;
        int isMenuBar;
        uint32_t item;
        int submenu;
        int keyed;
        const char* message;   // null: nothing shown
    };
    const Case cases[] = {
        {"text File menu", kEditorText, 1, 0, 1, 1, "File functions act upon an entire data set."},
        {"text Zoom menu", kEditorText, 1, 4, 1, 1, "Zoom functions change scale of view."},
        {"PCB Net menu", kEditorPcb, 1, 8, 1, 1, "Signal net processing functions aid in routing."},
        {"GIS has no Block menu", kEditorGisMap, 1, 7, 1, 1, "Zoom and redraw functions change the viewpoint."},
        {"pixel Astro menu", kEditorPixel, 1, 5, 1, 1, "Astro imaging functions."},
        {"position past the letters", kEditorText, 1, 6, 1, 0, nullptr},
        {"text command", kEditorText, 0, 0x4630, 0, 1, "Open this data file."},
        {"graphic command", kEditorDrawing, 0, 0x4655, 0, 1, "Close all Quorvanta windows."},
        {"submenu inside a menu", kEditorPcb, 0, 3, 1, 1, nullptr},
        {"command without help", kEditorPcb, 0, 0x5A5A, 0, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.kind);
        ResetStatusBarFake();
        // Five key characters and the terminator.
        char key[6];
        EXPECT_EQ(c.keyed, MenuHelpKey(key, c.kind, c.isMenuBar, c.item, c.submenu));
        // Without a key the buffer has no defined contents, so it must not be passed on.
        if (!c.keyed) continue;
        // Making a key and finding its help are separate steps. A submenu inside a menu and the
        // command 0x5A5A both get a key, yet no entry matches, so the result is 0 and the pane
        // stays as it was.
        EXPECT_EQ(c.message ? 1 : 0, ShowMenuHelpStatus(f.window, key));
        EXPECT_EQ(c.message ? c.message : "<nothing drawn>", LastText(kStatusMessage));
    }
    // The kinds just outside the range at either end must give null instead of reading beyond the
    // letters.
    EXPECT_EQ(nullptr, MenuBarLetters(0));
    EXPECT_EQ(nullptr, MenuBarLetters(10));
}
