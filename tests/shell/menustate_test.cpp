// Menu state: the facts read from an editing window and its documents, the
// rule each menu of the bar follows, the enabled and greyed items under each
// rule, and the rebuilt Select, Re-Open, Quit and Shut Down entries.
#include "shell/menustate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/pixelbuffer.h"
#include "core/settings.h"
#include "core/textchain.h"
#include "core/undo.h"
#include "shell/commandcodes.h"
#include "shell/trayicon.h"

namespace {

// A window with documents; everything is released at the end.
struct TestWindow {
    // Owned by this object: created with it and freed last in the destructor, because the grab
    // list emptied before that lies inside the window record.
    EditingWindow* window;
    // The document heads in the order they were added, kept so that the destructor can release
    // each one.
    std::vector<Cell*> files;

    explicit TestWindow(int kind) : window(NewEditingWindowRecord(kind, 0)) {}
    ~TestWindow() {
        for (Cell* file : files) ReleaseCellTree(file->link);   // the node closes its document
        // Takes the first member off the ring until the list head follows itself, which is how an
        // empty ring looks. Unlinking before freeing keeps the ring whole for the next step.
        Cell* grabbed;
        while ((grabbed = NextMember(&window->GrabList)) != &window->GrabList) FreeCell(ListUnlink(grabbed));
        FreeEditingWindowRecord(window);
    }
    // Creates a document without making it active. The kind goes into the upper 16 bits of the
    // flags and may differ from the window's own kind, which the test of a graphic file shown as
    // text relies on.
    Cell* AddFile(const char* path, int kind) {
        Cell* head = CreateDataFile(window, path, uint32_t(kind) << 16);
        files.push_back(head);
        return head;
    }
    // The document added last through this call is the active one, wherever it stands among the
    // window's files.
    Cell* AddActiveFile(const char* path, int kind) {
        window->ActiveDataFile = AddFile(path, kind);
        return window->ActiveDataFile;
    }
    // Gathers the facts anew at each call, so a test can change a cell or a setting and ask again.
    // A MenuFacts taken earlier doesn't follow such changes.
    MenuFacts Facts(ClipboardFacts clipboard = {}) { return GatherMenuFacts(window, clipboard); }
};

// Packs the fields as the list expects them: tag in bits 0 to 7, subtype in bits 8 to 15, layer in
// the upper 16. A flood line with tag 1, subtype 0x10 and layer 1 becomes 0x00011001.
Cell* AddItem(Cell* list, uint8_t tag, uint8_t subType, uint16_t layer) {
    return ListAppendTagged(list, tag | uint32_t(subType) << 8 | uint32_t(layer) << 16);
}

// A Component with an inner ring holding one item, as the documents hold them.
Cell* AddComponentWith(Cell* head, uint8_t innerTag, uint8_t innerSubType, uint16_t innerLayer) {
    // Tag 15 is the Component. Its link leads to the head of the inner ring, and that head's link
    // leads back, so a walk can go down into the ring and return.
    Cell* component = AddItem(head, 15, 0, 0);
    Cell* inner = AllocTaggedCell(0);
    // The new cell must be a ring of its own before anything is appended to it.
    MakeRingOfOne(inner);
    component->link = inner;
    inner->link = component;
    AddItem(inner, innerTag, innerSubType, innerLayer);
    return component;
}

// Builds a pixel array whose current image is a real 2 by 2 buffer. The depth fact is read from
// that buffer's channels and bits, so an item without the slot would not serve here.
Cell* AddPixelArray(Cell* list, int channels, int bits) {
    Cell* item = AddItem(list, kTagPixelArray, 0, 0);
    Cell* slot = ChainAppend(item, kSlotCurrentImage);
    slot->b.ptr = NewPixelBuffer(2, 2, channels, bits);
    return item;
}

// Popups and separators both have id 0 and differ in the last field, the popup flag. Code that
// looks at the id alone would mix them up.
MenuEntry Item(uint16_t id, const char* text = "") { return MenuEntry{id, text, 0}; }
MenuEntry Popup(const char* text) { return MenuEntry{0, text, 1}; }
MenuEntry Separator() { return MenuEntry{0, "", 0}; }

// The state of the entry with this id (or popup title) in a computed list.
MenuItemState StateOf(const std::vector<MenuEntry>& entries, const std::vector<MenuItemState>& states,
                      uint16_t id, const char* popup = nullptr) {
    // Looks by title among popups when one is given, otherwise by id. The first match wins, and
    // states is read at the same index because it runs parallel to entries.
    for (size_t i = 0; i < entries.size(); i++)
        if (popup ? (entries[i].isPopup && entries[i].text == popup) : entries[i].id == id) return states[i];
    // A missing entry is recorded as a failure of the test; the value returned after it just lets
    // the function finish.
    ADD_FAILURE() << "no entry " << id << (popup ? popup : "");
    return kMenuKeep;
}

TEST(MenuState, RuleOfAMenuComesFromItsPositionAndTitle) {
    struct Case { int position; const char* title; MenuRule rule; };
    // Position 0 gives the File rule even for "&Edit", while the same word at position 3 gives
    // Edit. Case doesn't matter but the ampersand does: "Edit" without it falls to the general
    // rule, and so does a null title.
    const Case cases[] = {
        {0, "&File", kRuleFile},        {0, "&Edit", kRuleFile},        {1, "&Place", kRuleOther},
        {2, "&Grab", kRuleGrab},        {3, "&EDIT", kRuleEdit},        {4, "&Delete", kRuleDelete},
        {5, "&Un-Do", kRuleUndo},       {6, "&Setup", kRuleSetup},      {7, "&block", kRuleBlock},
        {8, "&Nets", kRuleNets},        {9, "&Zoom", kRuleZoom},        {10, "Help &?", kRuleHelp},
        {5, "&Astro", kRuleAstro},      {3, "Edit", kRuleOther},        {3, nullptr, kRuleOther},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title ? c.title : "null");
        EXPECT_EQ(MenuRuleOf(c.position, c.title), c.rule);
    }
}

TEST(MenuState, NativeClipboardTextNeedsTheWholeTagInAnyCase) {
    // The tag is exactly 24 characters long, so the same buffer passes with length 24 and fails
    // with 23. The function has to go by the given length, not by the terminator.
    const char lower[] = "quorvanta clipboard data";
    const char longer[] = "Quorvanta Clipboard Data\r\nLine::";
    EXPECT_TRUE(IsNativeClipboardText(lower, 24));
    EXPECT_FALSE(IsNativeClipboardText(lower, 23));
    // The subtraction leaves out the terminator that sizeof counts. Text after the tag is allowed.
    EXPECT_TRUE(IsNativeClipboardText(longer, sizeof longer - 1));
    // Right length but a wrong last character, so comparing a shorter prefix would not be enough.
    EXPECT_FALSE(IsNativeClipboardText("Quorvanta Clipboard Dat!", 24));
    EXPECT_FALSE(IsNativeClipboardText(nullptr, 24));
}

TEST(MenuState, ColorDepthItemFollowsThePixelType) {
    struct Case { int channels, bits, item; };
    // Seven pairs of channels and bits have an item, 0 to 6; other pairs give -1. The sign of bits
    // is part of the type: 1 channel with 16 is item 0, with -16 item 1.
    const Case cases[] = {{1, 16, 0}, {1, -16, 1}, {1, 32, 2}, {1, -32, 3}, {1, 8, 4},
                          {4, 8, 5},  {4, -32, 6}, {4, 16, -1}, {3, 8, -1}};
    for (const Case& c : cases) EXPECT_EQ(ColorDepthItem(c.channels, c.bits), c.item) << c.channels << "," << c.bits;
}

TEST(MenuState, FactsOfTheItemsLookInsideComponents) {
    struct Case {
        const char* name;
        uint8_t tag, subType;
        uint16_t layer;
        bool inComponent;
        int highlighted, flood, ratsnest;
    };
    // Each row puts one item in a document and expects at most one fact from it. Subtypes 0x10 and
    // 0x13 count as flood fill and 0x20 doesn't, so the upper half of the byte decides. Layer
    // 0xFFFF makes a rat line. The last row carries all three signs at once and still counts for
    // none, because a pixel array is passed over.
    const Case cases[] = {
        {"plain line", 1, 0, 1, false, 0, 0, 0},
        {"highlighted pad", 0x35, 0, 1, false, 1, 0, 0},
        {"highlighted text in a component", 0x16, 0, 1, true, 1, 0, 0},
        {"flood line", 1, 0x10, 1, false, 0, 1, 0},
        {"flood arc in a component", 3, 0x13, 1, true, 0, 1, 0},
        {"origin 2 is not the flood fill", 1, 0x20, 1, false, 0, 0, 0},
        {"rat line", 1, 0, 0xFFFF, false, 0, 0, 1},
        {"rat line in a component", 4, 0, 0xFFFF, true, 0, 0, 1},
        {"marked pixel array does not count", 0x37, 0x10, 0xFFFF, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each row, so an item of an earlier row can't raise a fact in a later
        // one.
        TestWindow w(kEditorPcb);
        Cell* head = w.AddActiveFile("board.pcb", kEditorPcb);
        if (c.inComponent) AddComponentWith(head, c.tag, c.subType, c.layer);
        else AddItem(head, c.tag, c.subType, c.layer);
        AddItem(head, 6, 0, 2);   // an item after it is still reached
        MenuFacts f = w.Facts();
        EXPECT_EQ(f.highlighted, c.highlighted);
        EXPECT_EQ(f.floodLines, c.flood);
        EXPECT_EQ(f.ratsnest, c.ratsnest);
    }
}

TEST(MenuState, PixelArrayCountsOnlyUnmarkedAtTheTopAndGivesTheDepthMark) {
    TestWindow w(kEditorPixel);
    Cell* head = w.AddActiveFile("a.pix", kEditorPixel);
    // Placed inside a Component, where it must not count: the fact looks at the top level alone.
    AddComponentWith(head, kTagPixelArray, 0, 0);
    EXPECT_EQ(w.Facts().hasPixelArray, 0);
    Cell* marked = AddPixelArray(head, 1, 16);
    // Setting this bit marks the item. It then no longer counts as a pixel array, yet its image
    // still supplies the depth below.
    marked->tag |= 0x80;
    EXPECT_EQ(w.Facts().hasPixelArray, 0);
    EXPECT_EQ(w.Facts().depthItem, 0);   // the current image is marked, not gone
    AddPixelArray(head, 4, -32);
    MenuFacts f = w.Facts();
    EXPECT_EQ(f.hasPixelArray, 1);
    EXPECT_EQ(f.depthItem, 6);   // the last one without a preferred ordinal
    // The preferred ordinal counts from 1, so 1 selects the first array, with 1 channel and 16
    // bits, and the depth goes back from 6 to 0.
    GetHeaderRecord(head, kHeaderKeyDefaultPix)->value = 1;
    EXPECT_EQ(w.Facts().depthItem, 0);   // the preferred first one
}

TEST(MenuState, FactsOfTheRingAndTheDocuments) {
    TestWindow w(kEditorText);
    MenuFacts none = w.Facts();
    EXPECT_EQ(none.hasFile, 0);
    EXPECT_EQ(none.fileCount, 0);
    // A window alone still counts itself in its ring.
    EXPECT_EQ(none.ringWindows, 1);
    EXPECT_EQ(none.otherWindowInRing, 0);

    // Three documents with the active one in the middle, so that both neighbours exist and the
    // index, counted from 0, is 1.
    Cell* a = w.AddFile("a.txt", kEditorText);
    Cell* b = w.AddActiveFile("b.dbf", kEditorPcb);   // a graphic file shown as text
    Cell* c = w.AddFile("c.txt", kEditorText);
    // The outer two are modified and the active one isn't. This shows that modifiedFiles counts
    // all documents while fileModified speaks for the active one.
    SetModified(a, 1);
    SetModified(c, 1);
    AppendTextLine(b, "plain");
    // The marker is in the second line, so looking at the first line alone would not find it.
    AppendTextLine(b, "|dBASE| row");
    // One undo record and no redo record, so the two stack facts must come out different.
    PushUndoRecord(b, kUndoTextCaret, WordOfInt(0), WordOfInt(0), kUndoNewStep);
    SetModified(b, 0);   // journalling marked it
    // Expected to come back unchanged as textBlockFlags.
    w.window->Text.BlockFlags = 2;
    MenuFacts f = w.Facts();
    EXPECT_EQ(f.hasFile, 1);
    EXPECT_EQ(f.fileCount, 3);
    EXPECT_EQ(f.activeFileIndex, 1);
    EXPECT_EQ(f.modifiedFiles, 2);
    EXPECT_EQ(f.fileModified, 0);
    EXPECT_EQ(f.nextIsFile, 1);
    EXPECT_EQ(f.previousIsFile, 1);
    // The document keeps the kind it was created with, although the window is a text editor.
    EXPECT_EQ(f.fileOwnKind, kEditorPcb);
    EXPECT_EQ(f.dbaseText, 1);
    EXPECT_EQ(f.undoStack, 1);
    EXPECT_EQ(f.redoStack, 0);
    EXPECT_EQ(f.textBlockFlags, 2);

    w.window->ActiveDataFile = a;   // the first file: nothing before it but the window
    f = w.Facts();
    EXPECT_EQ(f.previousIsFile, 0);
    EXPECT_EQ(f.nextIsFile, 1);
    EXPECT_EQ(f.dbaseText, 0);
    EXPECT_EQ(f.fileModified, 1);
}

TEST(MenuState, WindowsOfTheRingListAndSlaves) {
    TestWindow w(kEditorPcb);
    EditingWindow* sibling = NewEditingWindowRecord(kEditorPcb, 0);
    // Joins the sibling to the window's ring, while the other window stays outside it. This
    // separates ringWindows, which is 2, from editingWindows, which is 3.
    ListInsertBefore(WindowRing(sibling), WindowRing(w.window));
    int marker;
    // The address of a local variable stands in for a handle; it just has to be non-null to say
    // that a slave window exists.
    sibling->LogWindow = reinterpret_cast<WindowHandle>(&marker);   // the sibling has a slave
    EditingWindow* other = NewEditingWindowRecord(kEditorText, 0);
    // The window counts in editingWindows come from this global list, so all three have to be
    // entered by hand.
    for (EditingWindow* e : {w.window, sibling, other}) ListInsertBefore(e->Header.link, &EditingWindowList);

    MenuFacts f = w.Facts();
    EXPECT_EQ(f.ringWindows, 2);
    EXPECT_EQ(f.ringWindowsWithSlave, 1);
    EXPECT_EQ(f.otherWindowInRing, 1);
    EXPECT_EQ(f.editingWindows, 3);
    // There is a window outside the ring and its slave, or a further one in the ring, so Quit is
    // wanted. With the two others gone it isn't.
    EXPECT_EQ(WantsQuitItem(f), 1);
    EXPECT_EQ(WantsShutDownItem(f), 0);   // 3 windows = 2 in the ring + 1 slave

    // The expectations below need the freed windows to be gone from both the ring and the global
    // list.
    FreeEditingWindowRecord(other);
    FreeEditingWindowRecord(sibling);
    f = w.Facts();
    EXPECT_EQ(WantsQuitItem(f), 0);
    EXPECT_EQ(WantsShutDownItem(f), 0);
    // The tray flag is global, so its value is kept and put back for the tests that follow.
    int tray = TrayIconShown;
    TrayIconShown = 1;
    EXPECT_EQ(WantsShutDownItem(w.Facts()), 1);
    TrayIconShown = tray;
    // Takes the window out of the global list before its record is freed, and makes the node a
    // ring of one so that it no longer points at the list.
    ListUnlink(w.window->Header.link);
    MakeRingOfOne(w.window->Header.link);
}

// The menus of a graphic bar as the rules see them (a few items each).
const std::vector<MenuEntry> kPlace = {Item(CMD_PLACE_LINE, "&Line"), Separator(), Item(CMD_PLACE_TEXT, "&Text")};
// Holds a plain grab command beside three transforms, which the rule treats differently: the
// transforms also need something carried.
const std::vector<MenuEntry> kGrab = {Item(CMD_GRAB_LINE), Item(CMD_GRAB_ROTATE_90), Item(CMD_GRAB_SCALE),
                                      Item(CMD_GRAB_MIRROR_TB)};
// Mixes graphic and text commands, because both editor kinds use the Edit rule. A case names just
// the entries that matter for its kind.
const std::vector<MenuEntry> kEdit = {Item(CMD_EDIT_LINE), Item(CMD_EDIT_PASTE), Popup("&Image Processing"),
                                      Item(CMD_TEXT_TOP_OF_GROUP), Item(CMD_TEXT_IMAGE_MAP), Item(CMD_TEXT_DBASE_COMPACT),
                                      Item(CMD_TEXT_FILE_COMPARISON), Item(CMD_TEXT_SHELL_EXECUTE),
                                      Item(CMD_TEXT_RETURN_TO_GRAPHICS)};
const std::vector<MenuEntry> kDelete = {Item(CMD_DELETE_LINE), Item(CMD_DELETE_GRABBED), Item(CMD_DELETE_HIGHLIGHTED),
                                        Item(CMD_DELETE_FLOOD_LINES)};
const std::vector<MenuEntry> kUndo = {Item(CMD_UNDO_EVENT), Item(CMD_REDO_EVENT), Item(CMD_PURGE_UNDO),
                                      Item(CMD_PURGE_REDO)};
const std::vector<MenuEntry> kBlock = {Item(CMD_BLOCK_RECTANGLE), Item(CMD_BLOCK_POLYLINE), Item(CMD_BLOCK_ROTATE),
                                       Item(CMD_BLOCK_ISOLATION_OUTPUT), Item(CMD_BLOCK_PASTE)};
// The Block menu of a text window; it goes through the same rule as kBlock, and the editor kind in
// the facts tells them apart.
const std::vector<MenuEntry> kTextBlock = {Item(CMD_TEXT_CUT), Item(CMD_TEXT_COLUMN_SORT), Item(CMD_TEXT_POINT_PLOT),
                                           Item(CMD_TEXT_MARK_GROUP), Item(CMD_TEXT_PASTE)};
const std::vector<MenuEntry> kSetup = {Item(CMD_SETUP_LAYERS, "&Layers"), Item(CMD_SETUP_OPTIONS, "&Options"),
                                       Item(CMD_SETUP_SCREEN_FONT, "Screen &Font"), Popup("Pag&e")};
const std::vector<MenuEntry> kNets = {Item(CMD_NET_SCAN), Item(CMD_NET_NAME), Item(CMD_NET_UNRATNEST)};
const std::vector<MenuEntry> kZoom = {Item(CMD_ZOOM_IN), Item(CMD_ZOOM_ABSOLUTE)};
const std::vector<MenuEntry> kHelp = {Item(CMD_HELP_OVERVIEW), Item(CMD_HELP_ABOUT)};
const std::vector<MenuEntry> kAstro = {Item(CMD_ARRAY_CAMERA), Item(CMD_ARRAY_STACK_IMAGES), Item(CMD_ARRAY_PROFILE_LINE),
                                       Popup("Color Ma&trix"), Item(CMD_ARRAY_MOON_SEQUENCE)};

// With a popup title the id is left at 0 and the entry is found by its title; with a null popup
// the id is used.
struct Expect { uint16_t id; const char* popup; MenuItemState state; };
// One run of MenuItemStates. The entries are held by pointer, so they must outlive the case; the
// lists used are constants at namespace scope. The expected list names chosen entries, not all of
// them.
struct RuleCase {
    const char* name;
    MenuRule rule;
    const std::vector<MenuEntry>* entries;
    MenuFacts facts;
    std::vector<Expect> expected;
};

// Takes the facts by value, so the caller's copy stays unchanged. The file gets the editor's own
// kind, which leaves Return to Graphics greyed unless a case sets another kind.
MenuFacts WithFile(MenuFacts f) { f.hasFile = 1; f.fileOwnKind = f.editorKind; return f; }
// Starts from zeroed facts. The index and the depth item are set to -1 because 0 is a real value
// for both: the first document and the first depth entry.
MenuFacts Kind(int kind) { MenuFacts f = {}; f.editorKind = kind; f.activeFileIndex = -1; f.depthItem = -1; return f; }

constexpr MenuItemState E = kMenuEnabled, G = kMenuGreyed, K = kMenuKeep;

// Each group of cases starts from a copy of a base and sets just the facts under test, so what a
// case depends on can be read from the lines before it.
std::vector<RuleCase> RuleCases() {
    std::vector<RuleCase> cases;
    MenuFacts none = Kind(kEditorPcb);
    // Without a document the editing menus are greyed through and through.
    cases.push_back({"no file: place", kRuleOther, &kPlace, none, {{CMD_PLACE_LINE, nullptr, G}, {CMD_PLACE_TEXT, nullptr, G}}});
    cases.push_back({"no file: grab", kRuleGrab, &kGrab, none, {{CMD_GRAB_LINE, nullptr, G}, {CMD_GRAB_SCALE, nullptr, G}}});
    cases.push_back({"no file: edit", kRuleEdit, &kEdit, none, {{CMD_EDIT_LINE, nullptr, G}, {0, "&Image Processing", G}}});
    cases.push_back({"no file: delete", kRuleDelete, &kDelete, none, {{CMD_DELETE_LINE, nullptr, G}}});
    cases.push_back({"no file: undo", kRuleUndo, &kUndo, none, {{CMD_UNDO_EVENT, nullptr, G}}});
    cases.push_back({"no file: block", kRuleBlock, &kBlock, none, {{CMD_BLOCK_RECTANGLE, nullptr, G}}});
    cases.push_back({"no file: nets", kRuleNets, &kNets, none, {{CMD_NET_SCAN, nullptr, G}}});
    cases.push_back({"no file: zoom", kRuleZoom, &kZoom, none, {{CMD_ZOOM_IN, nullptr, G}, {CMD_ZOOM_ABSOLUTE, nullptr, G}}});
    cases.push_back({"no file: setup keeps the program's entries", kRuleSetup, &kSetup, none,
                     {{CMD_SETUP_LAYERS, nullptr, G}, {CMD_SETUP_OPTIONS, nullptr, E}, {CMD_SETUP_SCREEN_FONT, nullptr, E},
                      {0, "Pag&e", E}}});
    cases.push_back({"no file: help", kRuleHelp, &kHelp, none, {{CMD_HELP_OVERVIEW, nullptr, E}, {CMD_HELP_ABOUT, nullptr, E}}});
    // Even without a document the camera, stacking and moon sequence commands stay enabled; the
    // entries that work on an existing pixel array are greyed.
    cases.push_back({"no file: astro", kRuleAstro, &kAstro, Kind(kEditorAstro),
                     {{CMD_ARRAY_CAMERA, nullptr, E}, {CMD_ARRAY_STACK_IMAGES, nullptr, E}, {CMD_ARRAY_PROFILE_LINE, nullptr, G},
                      {0, "Color Ma&trix", G}, {CMD_ARRAY_MOON_SEQUENCE, nullptr, E}}});

    MenuFacts pcb = WithFile(Kind(kEditorPcb));
    cases.push_back({"file: place", kRuleOther, &kPlace, pcb, {{CMD_PLACE_LINE, nullptr, E}}});
    cases.push_back({"nothing carried: transforms greyed", kRuleGrab, &kGrab, pcb,
                     {{CMD_GRAB_LINE, nullptr, E}, {CMD_GRAB_ROTATE_90, nullptr, G}, {CMD_GRAB_MIRROR_TB, nullptr, G}}});
    // Highlighted and flood items are set as well, so the Delete case shows that carrying takes
    // precedence: those two commands are greyed although their items exist.
    MenuFacts carrying = pcb;
    carrying.grabbing = 1;
    carrying.highlighted = 1;
    carrying.floodLines = 1;
    cases.push_back({"carrying: transforms enabled", kRuleGrab, &kGrab, carrying,
                     {{CMD_GRAB_ROTATE_90, nullptr, E}, {CMD_GRAB_SCALE, nullptr, E}}});
    cases.push_back({"carrying: only the grabbed items can be deleted", kRuleDelete, &kDelete, carrying,
                     {{CMD_DELETE_GRABBED, nullptr, E}, {CMD_DELETE_HIGHLIGHTED, nullptr, G}, {CMD_DELETE_FLOOD_LINES, nullptr, G}}});
    // Without anything carried the same highlighted fact now enables its Delete command, and it
    // enables the net commands that need a highlighted item.
    MenuFacts marked = pcb;
    marked.highlighted = 1;
    marked.ratsnest = 1;
    cases.push_back({"highlighted: delete", kRuleDelete, &kDelete, marked,
                     {{CMD_DELETE_GRABBED, nullptr, G}, {CMD_DELETE_HIGHLIGHTED, nullptr, E}, {CMD_DELETE_FLOOD_LINES, nullptr, G}}});
    cases.push_back({"highlighted: nets", kRuleNets, &kNets, marked, {{CMD_NET_NAME, nullptr, E}, {CMD_NET_UNRATNEST, nullptr, E}}});
    cases.push_back({"plain: nets", kRuleNets, &kNets, pcb, {{CMD_NET_SCAN, nullptr, E}, {CMD_NET_NAME, nullptr, G},
                                                             {CMD_NET_UNRATNEST, nullptr, G}}});
    MenuFacts undo = pcb;
    undo.undoStack = 1;
    cases.push_back({"undo stack only", kRuleUndo, &kUndo, undo,
                     {{CMD_UNDO_EVENT, nullptr, E}, {CMD_PURGE_UNDO, nullptr, E}, {CMD_REDO_EVENT, nullptr, G}, {CMD_PURGE_REDO, nullptr, G}}});
    // Without a block the commands that define one are enabled and those that work on one are
    // greyed; the next case turns this round.
    cases.push_back({"no block: define one", kRuleBlock, &kBlock, pcb,
                     {{CMD_BLOCK_RECTANGLE, nullptr, E}, {CMD_BLOCK_ROTATE, nullptr, G}, {CMD_BLOCK_ISOLATION_OUTPUT, nullptr, G},
                      {CMD_BLOCK_PASTE, nullptr, G}}});
    MenuFacts block = pcb;
    block.blockDefined = 1;
    // Block Paste is enabled by native text on the clipboard. The clipboard is empty in the case
    // before, where Paste is greyed.
    block.clipboard.nativeText = 1;
    cases.push_back({"block defined: operate on it", kRuleBlock, &kBlock, block,
                     {{CMD_BLOCK_RECTANGLE, nullptr, G}, {CMD_BLOCK_POLYLINE, nullptr, G}, {CMD_BLOCK_ROTATE, nullptr, E},
                      {CMD_BLOCK_ISOLATION_OUTPUT, nullptr, E}, {CMD_BLOCK_PASTE, nullptr, E}}});
    cases.push_back({"graphic edit without pixel array or clipboard", kRuleEdit, &kEdit, pcb,
                     {{CMD_EDIT_LINE, nullptr, E}, {CMD_EDIT_PASTE, nullptr, G}, {0, "&Image Processing", G}}});
    // The facts serve the graphic Edit and Astro cases both. An image on the clipboard is enough
    // for Edit Paste, and the pixel array enables Image Processing.
    MenuFacts pixels = WithFile(Kind(kEditorAstro));
    pixels.hasPixelArray = 1;
    pixels.clipboard.image = 1;
    cases.push_back({"graphic edit with pixel array and image", kRuleEdit, &kEdit, pixels,
                     {{CMD_EDIT_PASTE, nullptr, E}, {0, "&Image Processing", E}}});
    cases.push_back({"zoom absolute needs a pixel array", kRuleZoom, &kZoom, pcb,
                     {{CMD_ZOOM_IN, nullptr, E}, {CMD_ZOOM_ABSOLUTE, nullptr, G}}});
    // The array turns the Astro menu round in one place: the moon sequence was enabled without a
    // document and is greyed here.
    cases.push_back({"astro with a pixel array", kRuleAstro, &kAstro, pixels,
                     {{CMD_ARRAY_PROFILE_LINE, nullptr, E}, {0, "Color Ma&trix", E}, {CMD_ARRAY_MOON_SEQUENCE, nullptr, G}}});

    // These facts are meant to be the opposite of the .txt ones below in syntax kind, ring window,
    // shell command, dBASE text and file kind, so each entry checked in both cases changes its
    // state.
    MenuFacts htm = WithFile(Kind(kEditorText));
    htm.syntaxKind = 4;
    htm.otherWindowInRing = 1;
    htm.shellCommand = 1;
    cases.push_back({"text .htm", kRuleEdit, &kEdit, htm,
                     {{CMD_TEXT_TOP_OF_GROUP, nullptr, E}, {CMD_TEXT_IMAGE_MAP, nullptr, E}, {0, "&Image Processing", E},
                      {CMD_TEXT_DBASE_COMPACT, nullptr, G}, {CMD_TEXT_FILE_COMPARISON, nullptr, E},
                      {CMD_TEXT_SHELL_EXECUTE, nullptr, E}, {CMD_TEXT_RETURN_TO_GRAPHICS, nullptr, G}}});
    cases.push_back({"text .htm block", kRuleBlock, &kTextBlock, htm,
                     {{CMD_TEXT_CUT, nullptr, E}, {CMD_TEXT_MARK_GROUP, nullptr, E}, {CMD_TEXT_COLUMN_SORT, nullptr, G},
                      {CMD_TEXT_POINT_PLOT, nullptr, G}, {CMD_TEXT_PASTE, nullptr, G}}});
    MenuFacts txt = WithFile(Kind(kEditorText));
    txt.syntaxKind = 9;
    txt.dbaseText = 1;
    // A schematic file shown in a text window, which is what enables Return to Graphics.
    txt.fileOwnKind = kEditorSchematic;
    // Flag value 2 enables the column commands and greys Mark Group; with 0 in the .htm case it is
    // the other way round.
    txt.textBlockFlags = 2;
    txt.clipboard.text = 1;
    cases.push_back({"text .txt", kRuleEdit, &kEdit, txt,
                     {{CMD_TEXT_TOP_OF_GROUP, nullptr, G}, {CMD_TEXT_IMAGE_MAP, nullptr, G}, {CMD_TEXT_DBASE_COMPACT, nullptr, E},
                      {CMD_TEXT_FILE_COMPARISON, nullptr, G}, {CMD_TEXT_SHELL_EXECUTE, nullptr, G},
                      {CMD_TEXT_RETURN_TO_GRAPHICS, nullptr, E}}});
    cases.push_back({"text .txt column block", kRuleBlock, &kTextBlock, txt,
                     {{CMD_TEXT_MARK_GROUP, nullptr, G}, {CMD_TEXT_COLUMN_SORT, nullptr, E}, {CMD_TEXT_POINT_PLOT, nullptr, E},
                      {CMD_TEXT_PASTE, nullptr, E}}});
    cases.push_back({"submenu: every item enabled", kRuleSubmenu, &kPlace, none,
                     {{CMD_PLACE_LINE, nullptr, E}, {CMD_PLACE_TEXT, nullptr, E}}});
    return cases;
}

TEST(MenuState, ItemStatesUnderEachRule) {
    for (const RuleCase& c : RuleCases()) {
        SCOPED_TRACE(c.name);
        std::vector<MenuItemState> states = MenuItemStates(c.rule, c.facts, *c.entries);
        // One state per entry in the same order. The loops below index both lists together, so a
        // different length must stop the test.
        ASSERT_EQ(states.size(), c.entries->size());
        for (const Expect& e : c.expected)
            EXPECT_EQ(StateOf(*c.entries, states, e.id, e.popup), e.state) << "id " << e.id;
        for (size_t i = 0; i < states.size(); i++) {
            // Id 0 alone would also match popups, which do get a state; the popup flag tells the
            // two apart.
            if ((*c.entries)[i].id == 0 && !(*c.entries)[i].isPopup) {
                EXPECT_EQ(states[i], K) << "separator left alone";
            }
        }

        // With "Always enable Menu Items" nothing is greyed, whatever the rule.
        MenuFacts always = c.facts;
        always.alwaysEnableItems = 1;
        // Checks for not greyed instead of enabled, because separators keep their state even with
        // the option on.
        for (MenuItemState s : MenuItemStates(c.rule, always, *c.entries)) EXPECT_NE(s, G);
    }
}

// The File menu of a PCB bar, as far as the rules look at it.
const std::vector<MenuEntry> kFile = {
    Popup("Ne&w"), Item(CMD_FILE_OPEN), Popup("&Re-Open"), Item(CMD_FILE_TOTAL_RECALL), Item(CMD_FILE_CLOSE),
    Item(CMD_FILE_SAVE_PIXEL_IMAGE), Item(CMD_FILE_SAVE), Item(CMD_FILE_SAVE_MODIFIED), Item(CMD_FILE_NEXT),
    Item(CMD_FILE_PREVIOUS), Item(CMD_FILE_SELECT), Item(CMD_FILE_BOM_OUT), Item(CMD_FILE_BOM_IMPORT),
    Popup("&Interactive Reports"), Separator(), Item(CMD_FILE_EXIT)};

TEST(MenuState, FileMenuPlacesAndStates) {
    // The places are positions in kFile, counted from 0 with separators included, so inserting an
    // entry in that list shifts these numbers. Quit and Shut Down aren't in it, hence -1.
    FileMenuPlaces p = FindFileMenuPlaces(kFile);
    EXPECT_EQ(p.reOpen, 2);
    EXPECT_EQ(p.pixelImage, 5);
    EXPECT_EQ(p.select, 10);
    EXPECT_EQ(p.reportsPopup, 13);
    EXPECT_EQ(p.exit, 15);
    EXPECT_EQ(p.quit, -1);
    EXPECT_EQ(p.shutDown, -1);

    struct Case {
        const char* name;
        // The facts given to the rule, in the order of the assignments in the loop; the line below
        // has the expected states in the order of the checks.
        int hasFile, modified, modifiedFiles, alwaysSave, next, previous, pixels;
        MenuItemState close, save, saveModified, nextState, previousState, pixelImage, reports;
    };
    // Save follows the active file, or the option that keeps it enabled, while Save Modified needs
    // some modified file. With another file modified Save is greyed and Save Modified enabled;
    // with nothing modified and the option on it is the reverse.
    const Case cases[] = {
        {"no file", 0, 0, 0, 0, 0, 0, 0, G, G, G, G, G, G, G},
        {"active file modified alone", 1, 1, 1, 0, 1, 0, 0, E, E, E, E, G, G, E},
        {"two files modified", 1, 1, 2, 0, 1, 0, 0, E, E, E, E, G, G, E},
        {"active file modified alone, save always", 1, 1, 1, 1, 1, 0, 0, E, E, E, E, G, G, E},
        {"another file modified", 1, 0, 1, 0, 0, 1, 1, E, G, E, G, E, E, E},
        {"nothing modified, save always", 1, 0, 0, 1, 0, 0, 0, E, E, G, G, G, G, E},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuFacts f = Kind(kEditorPcb);
        f.hasFile = c.hasFile;
        f.fileModified = c.modified;
        f.modifiedFiles = c.modifiedFiles;
        f.alwaysEnableSave = c.alwaysSave;
        f.nextIsFile = c.next;
        f.previousIsFile = c.previous;
        f.hasPixelArray = c.pixels;
        std::vector<MenuItemState> s = MenuItemStates(kRuleFile, f, kFile);
        EXPECT_EQ(StateOf(kFile, s, CMD_FILE_CLOSE), c.close);
        EXPECT_EQ(StateOf(kFile, s, CMD_FILE_SAVE), c.save);
        EXPECT_EQ(StateOf(kFile, s, CMD_FILE_SAVE_MODIFIED), c.saveModified);
        EXPECT_EQ(StateOf(kFile, s, CMD_FILE_NEXT), c.nextState);
        EXPECT_EQ(StateOf(kFile, s, CMD_FILE_PREVIOUS), c.previousState);
        // Read by position, as found by FindFileMenuPlaces above: 5 is the pixel image entry and
        // 13 the reports popup, which has no id to look up.
        EXPECT_EQ(s[5], c.pixelImage);
        EXPECT_EQ(s[13], c.reports);
        // These entries come back as Keep whatever the facts are, so the rule neither enables nor
        // greys them. The enabled state of Select is worked out separately by PlanSelectEntry.
        for (uint16_t kept : {CMD_FILE_OPEN, CMD_FILE_TOTAL_RECALL, CMD_FILE_EXIT, CMD_FILE_SELECT})
            EXPECT_EQ(StateOf(kFile, s, kept), K) << kept;
        EXPECT_EQ(s[0], K);   // the New submenu itself
    }
}

TEST(MenuState, WindowCommandsOfTheNewSubmenu) {
    struct Case { int master, slave, always; MenuItemState slaveWindow, sibling, cousin; };
    // Columns: master, slave, option. Having a slave greys a further slave window but not a
    // sibling or cousin; having a master greys all three. The last row has both and still enables
    // them, since the option overrides.
    const Case cases[] = {
        {0, 0, 0, E, E, E}, {0, 1, 0, G, E, E}, {1, 0, 0, G, G, G}, {1, 1, 1, E, E, E},
    };
    for (const Case& c : cases) {
        MenuFacts f = Kind(kEditorText);
        f.hasMaster = c.master;
        f.hasSlave = c.slave;
        f.alwaysEnableItems = c.always;
        EXPECT_EQ(WindowCommandState(f, CMD_FILE_SLAVE_WINDOW), c.slaveWindow);
        EXPECT_EQ(WindowCommandState(f, CMD_FILE_SIBLING_WINDOW), c.sibling);
        EXPECT_EQ(WindowCommandState(f, CMD_FILE_COUSIN_WINDOW), c.cousin);
        EXPECT_EQ(WindowCommandState(f, CMD_FILE_OPEN), K);
    }
    // The submenu rule leaves them to the File menu's states.
    std::vector<MenuEntry> newMenu = {Item(CMD_FILE_NEW_TEXT), Item(CMD_FILE_SLAVE_WINDOW)};
    // An ordinary command is enabled even with no document, but the window command comes back as
    // Keep, because enabling it here would undo the state given by WindowCommandState.
    std::vector<MenuItemState> s = MenuItemStates(kRuleSubmenu, Kind(kEditorText), newMenu);
    EXPECT_EQ(s[0], E);
    EXPECT_EQ(s[1], K);
}

TEST(MenuState, SelectEntryByNumberOfDocuments) {
    struct Case { int files; int submenu, enabled; };
    // The rows stand at the edges: a submenu appears at 2 documents and is still used at 10, while
    // 11 go back to a plain entry, which is enabled.
    const Case cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {10, 1, 1}, {11, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        TestWindow w(kEditorText);
        for (int n = 0; n < c.files; n++) {
            std::string name = "file" + std::to_string(n) + ".txt";
            // Puts the active file in the middle, index 5 of 10 and index 1 of 2, so the marked
            // line differs from the first one. With no documents the loop doesn't run and none is
            // active.
            if (n == c.files / 2) w.AddActiveFile(name.c_str(), kEditorText);
            else w.AddFile(name.c_str(), kEditorText);
        }
        SelectPlan plan = PlanSelectEntry(w.window, w.Facts());
        EXPECT_EQ(plan.asSubmenu, c.submenu);
        EXPECT_EQ(plan.enabled, c.enabled);
        // A plain entry has no lines, so the row ends here; the checks below would index an empty
        // list.
        if (!c.submenu) {
            EXPECT_TRUE(plan.lines.empty());
            continue;
        }
        ASSERT_EQ(int(plan.lines.size()), c.files);
        EXPECT_EQ(plan.lines[0], "&0:  file0.txt");
        // Each line is an ampersand, the index from 0, a colon, two blanks and the file name. At
        // 10 documents the last is "&9:  file9.txt", so the key to press stays a single digit.
        EXPECT_EQ(plan.lines[c.files - 1], "&" + std::to_string(c.files - 1) + ":  file" + std::to_string(c.files - 1) + ".txt");
        EXPECT_EQ(plan.marked, c.files / 2);
    }
    TestWindow lone(kEditorText);
    lone.AddActiveFile("only.txt", kEditorText);
    // The facts are changed after gathering, so the option is tested without touching a global
    // setting. One document would otherwise give a greyed entry.
    MenuFacts f = lone.Facts();
    f.alwaysEnableItems = 1;
    EXPECT_EQ(PlanSelectEntry(lone.window, f).enabled, 1);   // never greyed with the option on
}

TEST(MenuState, ReOpenListShowsTheFirstTenPaths) {
    // The settings are shared by the whole program, so entries left by an earlier test have to go
    // first.
    DeleteSetting("Re-Open List");
    EXPECT_TRUE(ReOpenLines().empty());
    // Pushes from 11 down to 0 because the newest entry comes first, which leaves f0 at the top.
    // Twelve paths fit the limit of 16, so the cut to ten below comes from ReOpenLines and not
    // from the stored list.
    for (int n = 11; n >= 0; n--) PushRecentEntry("Re-Open List", ("C:\\work\\f" + std::to_string(n) + ".txt").c_str(), 16);
    std::vector<std::string> lines = ReOpenLines();
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "0:  C:\\work\\f0.txt");
    EXPECT_EQ(lines[9], "9:  C:\\work\\f9.txt");
    // Deletes the entry at index 0 until nothing is left to delete; the later ones move up, so the
    // index stays 0.
    while (DeleteSettingN("Re-Open List", 0) > 0) {
    }
    EXPECT_EQ(CountSetting("Re-Open List"), 0);
}

TEST(MenuState, ShellExecuteNeedsACommandForTheExtension) {
    struct Case { const char* path; int expected; };
    const Case cases[] = {
        {"C:\\web\\index.htm", 1},
        {"C:\\web\\index.HTM", 1},       // settings keys compare without case
        {"C:\\web\\page.old.htm", 1},    // the last dot starts the extension
        {"C:\\web.htm\\notes", 0},       // ".htm\notes" has no command
        {"C:\\web\\noext", 0},
        {"C:\\web\\index.html", 0},
    };
    // The key contains the extension with its dot, which is how the file's path leads to its
    // command. Only .htm gets a command, so "index.html" must not match by its beginning.
    SetSetting("Shell for .htm files", "C:\\bin\\browser.exe %1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TestWindow w(kEditorText);
        w.AddActiveFile(c.path, kEditorText);
        // The fact says whether a command is set for the extension; the path needn't exist on
        // disk.
        EXPECT_EQ(w.Facts().shellCommand, c.expected);
    }
    // Cleans up the shared settings and at the same time prepares the last check: a path that gave
    // 1 above gives 0 once the command is gone.
    DeleteSetting("Shell for .htm files");
    TestWindow w(kEditorText);
    w.AddActiveFile("C:\\web\\index.htm", kEditorText);
    EXPECT_EQ(w.Facts().shellCommand, 0);
}

}  // namespace
