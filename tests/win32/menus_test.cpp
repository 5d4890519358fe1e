// The nine menu bars as the program's resources hold them, and
// UpdateMenuState on loaded menus: greying and enabling by the window's
// documents, the radio marks, and the File menu's rebuilt entries.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/pixelbuffer.h"
#include "core/settings.h"
#include "shell/commandcodes.h"
#include "core/editwindow.h"
#include "shell/menustate.h"
#include "shell/trayicon.h"
#include "shell/win32/menustate.h"

namespace {

// GetMenuStringA answers the number of characters copied and 0 when there is no such item or it
// has no text, so both cases come back as an empty string. byWhat decides how item is read:
// MF_BYPOSITION takes an index in this very menu, MF_BYCOMMAND an id that is also searched for in
// its submenus.
std::string TextAt(HMENU menu, UINT item, UINT byWhat) {
    char text[256];
    int n = GetMenuStringA(menu, item, text, sizeof text, byWhat);
    return n > 0 ? std::string(text, size_t(n)) : std::string();
}

// The texts keep their "&" mnemonic marks, so expected titles must be spelled with them.
// GetMenuItemCount answers -1 for a bad handle, which runs the loop zero times and gives an empty
// list.
std::vector<std::string> Titles(HMENU bar) {
    std::vector<std::string> titles;
    for (int i = 0; i < GetMenuItemCount(bar); i++) titles.push_back(TextAt(bar, UINT(i), MF_BYPOSITION));
    return titles;
}

// Compares the whole text, "&" included, and answers the first match. A title that is not found
// gives -1, which callers pass on as a position.
int PositionOf(HMENU bar, const char* title) {
    for (int i = 0; i < GetMenuItemCount(bar); i++)
        if (TextAt(bar, UINT(i), MF_BYPOSITION) == title) return i;
    return -1;
}

// GetMenuState answers UINT(-1) for an item that does not exist. Every bit is set in that value,
// so without the first test a missing item would count as greyed; here it answers false.
bool Greyed(HMENU menu, UINT item, UINT byWhat) {
    UINT state = GetMenuState(menu, item, byWhat);
    return state != UINT(-1) && (state & MF_GRAYED);
}

// Guards against the UINT(-1) of a missing item as Greyed does, since MF_CHECKED is set in that
// value too.
bool Checked(HMENU menu, UINT item, UINT byWhat) {
    UINT state = GetMenuState(menu, item, byWhat);
    return state != UINT(-1) && (state & MF_CHECKED);
}

// Titles are compared as a complete ordered list, while the items are samples looked up by command
// id at any depth of the bar. The absent ids belong to other kinds of window and must be found
// nowhere in this one.
TEST(Win32Menus, EveryBarLoadsByNameWithItsMenusAndSampleItems) {
    struct Sample { uint16_t id; const char* text; };
    struct Bar {
        const char* name;
        std::vector<std::string> titles;
        std::vector<Sample> items;
        std::vector<uint16_t> absent;
    };
    const std::vector<std::string> graphic = {"&File", "&Place", "&Grab", "&Edit", "&Delete", "&Un-Do", "&Setup", "&Block", "&Zoom", "Help &?"};
    // Index 8 of the graphic titles is "&Zoom", so the insertion puts "&Nets" between "&Block" and
    // "&Zoom".
    std::vector<std::string> nets = graphic;
    nets.insert(nets.begin() + 8, "&Nets");
    std::vector<std::string> astro = {"&File", "&Place", "&Grab", "&Edit", "&Delete", "&Astro", "&Un-Do", "&Setup", "&Zoom", "Help &?"};
    std::vector<std::string> map = {"&File", "&Place", "&Grab", "&Edit", "&Delete", "&Un-Do", "&Setup", "&Zoom", "Help &?"};
    // Texts are read through the ANSI calls, so the \xb0 in "Rotate &N" is the single byte of the
    // degree sign in the Windows Latin code page, not a UTF-8 sequence.
    const Bar bars[] = {
        {"QVTXT", {"&File", "&Edit", "&Block", "&Un-Do", "&Setup", "&Zoom", "Help &?"},
         {{CMD_FILE_OPEN, "&Open File"}, {CMD_TEXT_FIND, "&Find Text"}, {CMD_TEXT_COLUMN_SORT, "Column &Sort"},
          {CMD_UNDO_EVENT, "&Un-Do Event"}, {CMD_SETUP_SCREEN_FONT, "Screen &Font"}, {CMD_ZOOM_SAVE, "Zoom &Save"},
          {CMD_HELP_ABOUT, "&About"}, {CMD_PLACEMENT_FULL_SCREEN, "Single &Full Screen"}},
         {CMD_PLACE_LINE, CMD_FILE_GERBER_OUT}},
        {"DODEZ", nets,
         {{CMD_FILE_GERBER_OUT, "&Gerber Out"}, {CMD_REPORT_IPCD_LIST, "Signal IP&C-D List"}, {CMD_PLACE_VIA, "&Via"},
          {CMD_GRAB_ROTATE_N, "Rotate &N\xb0"}, {CMD_EDIT_CENTER_SMT, "Center SMT Inse&rtion Points"},
          {CMD_DELETE_FLOOD_LINES, "Fl&ood Lines"}, {CMD_BLOCK_TRACK_ISOLATION, "&Track Isolation"},
          {CMD_NET_IMAGE, "&Net I&mage"}, {CMD_ZOOM_BOARD, "&Board"}, {CMD_HELP_WEBSITE, "Merivolde &Website"}},
         {CMD_TEXT_FIND, CMD_ARRAY_CAMERA}},
        {"DEDIR", nets,
         {{CMD_PLACE_BUS_WIRE, "Bus W&ire"}, {CMD_FILE_BOM_IMPORT, "BOM Import"}, {CMD_NET_SCAN_LOG, "Net Scan Lo&g"},
          {CMD_SETUP_LIBRARY_FILES, "Modify List of &Files"}},
         {CMD_FILE_GERBER_OUT, CMD_ZOOM_BOARD}},
        {"DADIR", graphic, {{CMD_SETUP_MIRROR_VIEW, "Mirror Vie&w"}, {CMD_PLACE_ARROWHEAD, "A&rrowhead"}}, {CMD_NET_SCAN}},
        {"VIZER", graphic, {{CMD_EDIT_QUERY_SEQUENCE, "Query S&equence"}, {CMD_SETUP_EMBROIDERY, "&Embroidery"}}, {CMD_NET_SCAN}},
        {"ZIDOR", graphic, {{CMD_EDIT_QUERY_DATA, "Query &Data"}, {CMD_BLOCK_RECTANGLE, "Rectan&gle"}}, {CMD_BLOCK_FLOOD_FILL}},
        {"VIDAV", graphic,
         {{CMD_PLACE_PAD, "&Pad/Via"}, {CMD_ARRAY_DEPTH_RGB, "&6: 24-bit RGB Color"}, {CMD_EDIT_COLOR_ALIGN, "Color Ali&gn"},
          {CMD_FILE_LOAD_IMAGE, "Loa&d Pixel Image"}},
         {CMD_ARRAY_CAMERA}},
        {"DAVUD", astro,
         {{CMD_ARRAY_CAMERA, "&Camera Interface"}, {CMD_ARRAY_BAYER_BGGR, "&D: Bayer BG-GR"}, {CMD_FILE_PRINT, "&Print File"},
          {CMD_ARRAY_MOON_SEQUENCE, "Moo&n Sequence"}},
         {CMD_BLOCK_RECTANGLE}},
        {"VIVUZ", map, {{CMD_EDIT_RETURN_TO_TEXT, "Return to Text Vie&w"}, {CMD_EDIT_STACK_UP, "&Stack-Up"}},
         {CMD_ARRAY_DEPTH_RGB, CMD_EDIT_TEXT_VIEW, CMD_EDIT_EROSION}},
    };
    for (const Bar& bar : bars) {
        SCOPED_TRACE(bar.name);
        // The resources are looked up in the running test program itself, so they have to be
        // linked into it under these names.
        HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), bar.name);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Titles(menu), bar.titles);
        for (const Sample& s : bar.items) EXPECT_EQ(TextAt(menu, s.id, MF_BYCOMMAND), s.text) << s.id;
        for (uint16_t id : bar.absent) EXPECT_EQ(GetMenuState(menu, id, MF_BYCOMMAND), UINT(-1)) << id;
        // Windows frees a menu by itself only when it is attached to a window. These are not, so
        // each one loaded has to be destroyed here.
        DestroyMenu(menu);
    }
}

// A window with its menu bar loaded, as the frame would hold it.
struct MenuWindow {
    // The record and the bar belong to this struct and are freed by its destructor. No real window
    // is created: the menu functions work on the handles alone.
    EditingWindow* window;
    HMENU bar;
    // Heads of the files still to be released by the destructor. A test that releases one itself
    // must take it out of this list, or it would be released twice.
    std::vector<Cell*> files;

    MenuWindow(int kind, const char* menuName)
        : window(NewEditingWindowRecord(kind, 0)), bar(LoadMenuA(GetModuleHandleA(nullptr), menuName)) {
        window->Menu = reinterpret_cast<MenuHandle>(bar);
    }
    ~MenuWindow() {
        // The files go before the window record they were created for.
        for (Cell* file : files) ReleaseCellTree(file->link);
        FreeEditingWindowRecord(window);
        DestroyMenu(bar);
    }
    Cell* AddFile(const char* path, int kind, bool active = false) {
        // The editor kind travels in the upper 16 bits of the flags: a kind of 3 would be passed
        // as 0x30000.
        Cell* head = CreateDataFile(window, path, uint32_t(kind) << 16);
        files.push_back(head);
        // Without the flag the active file stays as it was, so adding a second file does not
        // switch to it.
        if (active) window->ActiveDataFile = head;
        return head;
    }
    // Opens the menu of the bar with this title; answers it.
    HMENU Open(const char* title) {
        // UpdateMenuState gets the popup and its position in the bar, the same pair that
        // WM_INITMENUPOPUP carries. It must answer 1 for a menu of the bar; submenus further down
        // answer 0. States are refreshed by this call, so a test has to open a menu again after
        // changing the window.
        int position = PositionOf(bar, title);
        HMENU popup = GetSubMenu(bar, position);
        EXPECT_EQ(UpdateMenuState(window, popup, position), 1) << title;
        return popup;
    }
};

TEST(Win32Menus, WithoutAFileTheEditingMenusAreGreyed) {
    MenuWindow w(kEditorPcb, "DODEZ");
    for (const char* title : {"&Place", "&Grab", "&Edit", "&Delete", "&Un-Do", "&Block", "&Nets", "&Zoom"}) {
        HMENU menu = w.Open(title);
        for (int i = 0; i < GetMenuItemCount(menu); i++) {
            if (GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_SEPARATOR) continue;
            EXPECT_TRUE(Greyed(menu, UINT(i), MF_BYPOSITION)) << title << " " << TextAt(menu, UINT(i), MF_BYPOSITION);
        }
    }
    // Setup is greyed in part: layers belong to a document, while options and page can be set
    // without one.
    HMENU setup = w.Open("&Setup");
    EXPECT_TRUE(Greyed(setup, CMD_SETUP_LAYERS, MF_BYCOMMAND));
    EXPECT_FALSE(Greyed(setup, CMD_SETUP_OPTIONS, MF_BYCOMMAND));
    EXPECT_FALSE(Greyed(setup, UINT(PositionOf(setup, "Pag&e")), MF_BYPOSITION));
    HMENU file = w.Open("&File");
    for (uint16_t id : {CMD_FILE_CLOSE, CMD_FILE_SAVE, CMD_FILE_SAVE_AS, CMD_FILE_PRINT, CMD_FILE_NEXT})
        EXPECT_TRUE(Greyed(file, id, MF_BYCOMMAND)) << id;
    EXPECT_FALSE(Greyed(file, CMD_FILE_OPEN, MF_BYCOMMAND));
    EXPECT_FALSE(Greyed(file, CMD_FILE_EXIT, MF_BYCOMMAND));
    EXPECT_TRUE(Greyed(file, UINT(PositionOf(file, "&Interactive Reports")), MF_BYPOSITION));

    // The same menu with "Always enable Menu Items": nothing stays greyed.
    w.window->OptionFlags |= kOptionAlwaysEnableMenuItems;
    // The option takes effect when the menu is next updated, hence the second opening. There is
    // still no file, so the flag alone makes the difference.
    HMENU grab = w.Open("&Grab");
    EXPECT_FALSE(Greyed(grab, CMD_GRAB_LINE, MF_BYCOMMAND));
    EXPECT_FALSE(Greyed(grab, CMD_GRAB_ROTATE_90, MF_BYCOMMAND));
}

TEST(Win32Menus, BlockAndUndoFollowTheDocument) {
    MenuWindow w(kEditorPcb, "DODEZ");
    Cell* head = w.AddFile("C:\\boards\\main.pcb", kEditorPcb, true);
    HMENU block = w.Open("&Block");
    // With a document but no block, a block can be started but not worked on. Defining one below
    // turns both answers round.
    EXPECT_FALSE(Greyed(block, CMD_BLOCK_RECTANGLE, MF_BYCOMMAND));
    EXPECT_TRUE(Greyed(block, CMD_BLOCK_ROTATE, MF_BYCOMMAND));

    // The test sets the pointer directly and draws no region: a non-null DefinedBlock is what the
    // menu goes by.
    w.window->DefinedBlock = GetHeaderRecord(head, kHeaderKeyBlockRegion);
    block = w.Open("&Block");
    EXPECT_TRUE(Greyed(block, CMD_BLOCK_RECTANGLE, MF_BYCOMMAND));
    EXPECT_TRUE(Greyed(block, CMD_BLOCK_POLYLINE, MF_BYCOMMAND));
    EXPECT_FALSE(Greyed(block, CMD_BLOCK_ROTATE, MF_BYCOMMAND));
    EXPECT_FALSE(Greyed(block, CMD_BLOCK_MOVE, MF_BYCOMMAND));

    HMENU undo = w.Open("&Un-Do");
    EXPECT_TRUE(Greyed(undo, CMD_UNDO_EVENT, MF_BYCOMMAND));
    // One record on the redo stack enables Redo and leaves Un-Do greyed, so the two items are
    // judged from separate stacks.
    ChainAppend(GetHeaderRecord(head, kHeaderKeyRedoStack), 0);   // a caret record: owns nothing
    undo = w.Open("&Un-Do");
    EXPECT_TRUE(Greyed(undo, CMD_UNDO_EVENT, MF_BYCOMMAND));
    EXPECT_FALSE(Greyed(undo, CMD_REDO_EVENT, MF_BYCOMMAND));
}

// Replaces whatever the clipboard held. ASSERT_TRUE needs a function returning void, and when it
// fails it leaves this helper, not the calling test.
void PutClipboardText(const char* text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // CF_TEXT data ends with a null character, so the terminator is counted in the size and copied
    // along.
    size_t size = strlen(text) + 1;
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, size);
    memcpy(GlobalLock(data), text, size);
    GlobalUnlock(data);
    // After a successful call the memory belongs to the system, so it is not freed here. The block
    // must be movable and unlocked by then.
    SetClipboardData(CF_TEXT, data);
    CloseClipboard();
}

TEST(Win32Menus, GraphicPasteNeedsTheWholeClipboardTag) {
    MenuWindow w(kEditorDrawing, "DADIR");
    w.AddFile("sheet.dwg", kEditorDrawing, true);
    struct Case { const char* text; bool enabled; };
    // The tag has 24 characters and must lead the text, in either letter case; what follows it
    // does not matter. The third case stops after 23 characters, so a match on a mere beginning of
    // the tag would wrongly enable Paste.
    const Case cases[] = {
        {"quorvanta clipboard data", true},
        {"QUORVANTA CLIPBOARD DATA\r\nLine:: Layer:1", true},
        {"quorvanta clipboard dat", false},
        {"plain words", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PutClipboardText(c.text);
        // Paste appears in two menus under different command ids, and both must follow the same
        // rule.
        EXPECT_EQ(!Greyed(w.Open("&Block"), CMD_BLOCK_PASTE, MF_BYCOMMAND), c.enabled);
        EXPECT_EQ(!Greyed(w.Open("&Edit"), CMD_EDIT_PASTE, MF_BYCOMMAND), c.enabled);
    }
    MenuWindow text(kEditorText, "QVTXT");
    text.AddFile("notes.txt", kEditorText, true);
    // The clipboard still holds "plain words" from the last case, which the graphic window refused
    // and the text window accepts.
    EXPECT_FALSE(Greyed(text.Open("&Block"), CMD_TEXT_PASTE, MF_BYCOMMAND));   // any text will do here
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
    // An emptied clipboard greys the item at the next opening, so the state is taken afresh each
    // time.
    EXPECT_TRUE(Greyed(text.Open("&Block"), CMD_TEXT_PASTE, MF_BYCOMMAND));
}

TEST(Win32Menus, ColorDepthMarksThePixelTypeOfTheCurrentImage) {
    MenuWindow w(kEditorPixel, "VIDAV");
    Cell* head = w.AddFile("photo.pix", kEditorPixel, true);
    // The image hangs below the file: a tagged item under the head, with the pixel buffer in that
    // item's current-image slot.
    Cell* item = ListAppendTagged(head, kTagPixelArray);
    ChainAppend(item, kSlotCurrentImage)->b.ptr = NewPixelBuffer(4, 4, 4, 8);

    HMENU edit = w.Open("&Edit");
    int imagePosition = PositionOf(edit, "&Image Processing");
    HMENU image = GetSubMenu(edit, imagePosition);
    EXPECT_FALSE(Greyed(edit, UINT(imagePosition), MF_BYPOSITION));
    EXPECT_EQ(UpdateMenuState(w.window, image, imagePosition), 0);   // a submenu
    HMENU depth = GetSubMenu(image, PositionOf(image, "Color &Depth"));
    ASSERT_NE(depth, nullptr);
    // Checks all seven entries, so a second mark left beside the one at position 5 would fail too.
    for (int i = 0; i < 7; i++) EXPECT_EQ(Checked(depth, UINT(i), MF_BYPOSITION), i == 5) << i;

    ReleaseCellTree(item);   // no image: no mark
    // Updating the submenu must also take the old mark away. The popup handles stay valid, because
    // the menu was changed and not loaded again.
    UpdateMenuState(w.window, image, imagePosition);
    for (int i = 0; i < 7; i++) EXPECT_FALSE(Checked(depth, UINT(i), MF_BYPOSITION)) << i;
    // Now the parent is opened again, and its Image Processing entry is greyed as a whole for want
    // of an image.
    EXPECT_TRUE(Greyed(w.Open("&Edit"), UINT(imagePosition), MF_BYPOSITION));
}

TEST(Win32Menus, FileMenuRebuildsSelectReOpenQuitAndShutDown) {
    // The list is a stored setting, so entries left from earlier would fill the Re-Open menu. It
    // is deleted again at the end for the same reason.
    DeleteSetting("Re-Open List");
    // A shown tray icon is enough to add Shut Down, so the global is cleared for the window counts
    // and put back at the end.
    int tray = TrayIconShown;
    TrayIconShown = 0;
    MenuWindow w(kEditorText, "QVTXT");
    // Shut Down depends on the windows in this list, and a new record is not entered in it by
    // NewEditingWindowRecord.
    ListInsertBefore(w.window->Header.link, &EditingWindowList);

    // One file: Select greyed, no list to re-open, one window: no Quit, no Shut Down.
    w.AddFile("C:\\src\\a.c", kEditorText, true);
    HMENU file = w.Open("&File");
    EXPECT_TRUE(Greyed(file, CMD_FILE_SELECT, MF_BYCOMMAND));
    EXPECT_EQ(TextAt(file, CMD_FILE_SELECT, MF_BYCOMMAND), "Se&lect");
    int reOpen = PositionOf(file, "&Re-Open");
    ASSERT_GT(reOpen, 0);
    EXPECT_EQ(GetMenuItemID(file, reOpen - 1), UINT(CMD_FILE_OPEN));
    // GetMenuItemCount would answer -1 for a null handle, so 0 also shows that the submenu exists
    // and is merely empty.
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(file, reOpen)), 0);
    EXPECT_TRUE(Greyed(file, UINT(reOpen), MF_BYPOSITION));
    // UINT(-1) means the item is not in the menu at all, which is more than being greyed.
    EXPECT_EQ(GetMenuState(file, CMD_FILE_QUIT, MF_BYCOMMAND), UINT(-1));
    EXPECT_EQ(GetMenuState(file, CMD_FILE_SHUT_DOWN, MF_BYCOMMAND), UINT(-1));

    // Three files: Select becomes a list with the active one marked.
    w.AddFile("C:\\src\\b.c", kEditorText);
    w.window->ActiveDataFile = w.AddFile("C:\\src\\c.h", kEditorText);
    PushRecentEntry("Re-Open List", "C:\\old\\notes.txt", kReOpenListLimits);
    file = w.Open("&File");
    // Select is now a popup, so it is found by title and position instead of by CMD_FILE_SELECT.
    // The position is kept, because the plain item must come back in the same place.
    int select = PositionOf(file, "Se&lect");
    HMENU list = GetSubMenu(file, select);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(GetMenuItemCount(list), 3);
    EXPECT_EQ(TextAt(list, 0, MF_BYPOSITION), "&0:  C:\\src\\a.c");
    // Ids run on from CMD_FILE_SELECT_FIRST in file order: c.h is the third file, so it has index
    // 2 and the id with 2 added.
    EXPECT_EQ(GetMenuItemID(list, 2), UINT(CMD_FILE_SELECT_FIRST + 2));
    EXPECT_TRUE(Checked(list, 2, MF_BYPOSITION));
    EXPECT_FALSE(Checked(list, 0, MF_BYPOSITION));
    HMENU recent = GetSubMenu(file, reOpen);
    ASSERT_EQ(GetMenuItemCount(recent), 4);   // the path, a separator, Purge, Remove All
    EXPECT_EQ(TextAt(recent, CMD_FILE_REOPEN_FIRST, MF_BYCOMMAND), "0:  C:\\old\\notes.txt");
    EXPECT_EQ(GetMenuItemID(recent, 3), UINT(CMD_FILE_REMOVE_ALL_NAMES));
    EXPECT_FALSE(Greyed(file, UINT(reOpen), MF_BYPOSITION));

    // A sibling shares the ring and another window opens: Quit before Exit,
    // Shut Down at the end.
    EditingWindow* sibling = NewEditingWindowRecord(kEditorText, 0);
    // The ring joins sibling windows and decides about Quit; EditingWindowList holds all windows
    // and decides about Shut Down. The sibling therefore enters both, the other window the list
    // alone.
    ListInsertBefore(WindowRing(sibling), WindowRing(w.window));
    EditingWindow* other = NewEditingWindowRecord(kEditorPcb, 0);
    ListInsertBefore(sibling->Header.link, &EditingWindowList);
    ListInsertBefore(other->Header.link, &EditingWindowList);
    file = w.Open("&File");
    int exit = PositionOf(file, "E&xit -- Close Editor");
    EXPECT_EQ(GetMenuItemID(file, exit - 1), UINT(CMD_FILE_QUIT));
    EXPECT_EQ(TextAt(file, CMD_FILE_QUIT, MF_BYCOMMAND), "&Quit -- Close Window");
    EXPECT_EQ(GetMenuItemID(file, GetMenuItemCount(file) - 1), UINT(CMD_FILE_SHUT_DOWN));
    file = w.Open("&File");   // opened again: nothing added twice
    EXPECT_EQ(PositionOf(file, "E&xit -- Close Editor"), exit);
    EXPECT_EQ(GetMenuItemID(file, exit + 1), UINT(CMD_FILE_SHUT_DOWN));
    // With Exit at position 10, say, Shut Down is at 11 and the count is 12. A repeated Quit would
    // move Exit, and a repeated Shut Down would raise the count.
    EXPECT_EQ(GetMenuItemCount(file), exit + 2);

    // Back to one window and one file: both items go, Select is a plain item again.
    FreeEditingWindowRecord(other);
    // Neither window is unlinked here: the checks below rely on freeing a record to take it out of
    // the list and the ring.
    FreeEditingWindowRecord(sibling);
    ReleaseCellTree(w.files[2]->link);
    ReleaseCellTree(w.files[1]->link);
    // The two files just released leave the list so that the destructor does not release them
    // again.
    w.files.resize(1);
    // The active file was c.h, which is gone, so the pointer has to be moved before the menu is
    // opened.
    w.window->ActiveDataFile = w.files[0];
    file = w.Open("&File");
    EXPECT_EQ(GetMenuState(file, CMD_FILE_QUIT, MF_BYCOMMAND), UINT(-1));
    EXPECT_EQ(GetMenuState(file, CMD_FILE_SHUT_DOWN, MF_BYCOMMAND), UINT(-1));
    EXPECT_EQ(GetSubMenu(file, select), nullptr);
    EXPECT_EQ(GetMenuItemID(file, select), UINT(CMD_FILE_SELECT));
    EXPECT_TRUE(Greyed(file, CMD_FILE_SELECT, MF_BYCOMMAND));

    // The tray icon alone brings Shut Down back.
    TrayIconShown = 1;
    file = w.Open("&File");
    EXPECT_NE(GetMenuState(file, CMD_FILE_SHUT_DOWN, MF_BYCOMMAND), UINT(-1));
    TrayIconShown = tray;
    // Takes the window out of the global list while the record is still alive. Its link is then
    // made a ring of its own, so that freeing the record later touches no other window.
    ListUnlink(w.window->Header.link);
    MakeRingOfOne(w.window->Header.link);
    DeleteSetting("Re-Open List");
}

TEST(Win32Menus, TheNewSubmenuKeepsTheWindowCommandStates) {
    MenuWindow w(kEditorText, "QVTXT");
    int marker;
    // The address merely serves as a non-null handle; there is no window behind it.
    w.window->LinkedWindow = reinterpret_cast<WindowHandle>(&marker);   // a slave window
    HMENU file = w.Open("&File");
    HMENU newMenu = GetSubMenu(file, 0);
    EXPECT_TRUE(Greyed(newMenu, CMD_FILE_SLAVE_WINDOW, MF_BYCOMMAND));
    EXPECT_TRUE(Greyed(newMenu, CMD_FILE_SIBLING_WINDOW, MF_BYCOMMAND));
    // New is at position 0 of the File menu, just as File is at position 0 of the bar. The answer
    // 0 shows that the popup itself is told apart, not just its number, and the states set through
    // File must survive the call.
    EXPECT_EQ(UpdateMenuState(w.window, newMenu, 0), 0);
    EXPECT_TRUE(Greyed(newMenu, CMD_FILE_COUSIN_WINDOW, MF_BYCOMMAND));
    EXPECT_FALSE(Greyed(newMenu, CMD_FILE_NEW_TEXT, MF_BYCOMMAND));
    // marker goes out of scope before w is destroyed, so the pointer is cleared first.
    w.window->LinkedWindow = nullptr;
}

}  // namespace
