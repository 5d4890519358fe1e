// The Place Component and Edit Components dialogs under Windows, driven as a
// user drives them: the preview, the body layer row, the reference spin, the
// header sort, the library search dialog, resizing and saving the set-up;
// in Edit Components the row icons, the highlight of the selected part, the
// cell editor walked by Enter, Tab and the arrows through the keyboard hook,
// Escape in a cell, and Confirm.
#include <windows.h>

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "commands/placedialogs.h"
#include "components/editcomponents.h"
#include "components/libtext.h"
#include "components/listgeometry.h"
#include "core/componentfields.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/settings.h"
#include "core/textchain.h"
#include "core/textmatch.h"
#include "core/undo.h"
#include "format/records.h"
#include "graphic/view.h"
#include "render/backbuffer.h"
#include "dialogs/win32/fields.h"
#include "shell/contexthelp.h"
#include "shell/resourcetext.h"
#include "shell/win32/contexthelp.h"
#include "tests/win32/owneddocument.h"
#include "tests/win32/window_helpers.h"

namespace {

std::string Field(HWND dialog, int id) {
    char text[256];
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

LPARAM ItemData(HWND list, int item) {
    LVITEMA it{};
    it.mask = LVIF_PARAM;
    it.iItem = item;
    ListView_GetItem(list, &it);
    return it.lParam;
}

int ItemImage(HWND list, int item) {
    LVITEMA it{};
    it.mask = LVIF_IMAGE;
    it.iItem = item;
    ListView_GetItem(list, &it);
    return it.iImage;
}

// A click on a column header, as the list view reports it.
void ClickHeader(HWND dialog, int listId, int column) {
    NMLISTVIEW notice{};
    notice.hdr.hwndFrom = GetDlgItem(dialog, listId);
    notice.hdr.idFrom = UINT_PTR(listId);
    notice.hdr.code = LVN_COLUMNCLICK;
    notice.iItem = -1;
    notice.iSubItem = column;
    SendMessageA(dialog, WM_NOTIFY, WPARAM(listId), LPARAM(&notice));
}

// Dispatches the thread's messages through the dialog manager, as a modal
// dialog's own loop does, so that Enter and Escape reach the dialog.
void PumpDialog(HWND dialog, int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 10) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessageA(dialog, &m)) {
                TranslateMessage(&m);
                DispatchMessageA(&m);
            }
        Sleep(10);
    }
}

// The document's pending component text, its lines joined by "|".
std::string PendingLine(Cell* head) {
    Cell* ring = GetDefaultComponentText(head);
    std::string text;
    for (Cell* m = ring ? NextMember(ring) : nullptr; m && m != ring; m = NextMember(m)) text += LibraryLineText(m) + "|";
    return text;
}

struct Owner : OwnedDocument {
    HWND frame;
    Owner(const char* path, int kind) : OwnedDocument(kind, path, 20, 20, 900, 700), frame(owner) { PreparePreviews(); }
};

TEST(Win32ComponentDialogs, PlaceComponentPreviewSpinSortSearchResizeAndSave) {
    Owner owner("C:\\boards\\dialog.pcb", kEditorPcb);
    ParseNativeRecord(owner.head, owner.head, "Library:: Name:TTL.LIB", 0, 0, 1, 1);
    DeleteSetting("Place Component Box");
    struct Seen {
        bool bgEnabled = true, frameShown = true, previewShown = false, previewHasPart = false;
        std::string pendingUp;
        std::string reference, up, down, firstAscending, firstDescending, patternFirst, patternText;
        int patternRows = 0, libraries = 0, librariesAfter = -1;
        int listRightGap = -1, escapeRightGap = -1, grewBy = 0;
        bool saveEnabledAtStart = true, saveEnabledAfterSizing = false;
    } seen;
    DriveDialogWhenUp("Place Component", [&](HWND d) {
        ShowWindow(d, SW_SHOW);   // the timer may come before the modal loop first shows it
        HWND list = GetDlgItem(d, 2570);
        seen.bgEnabled = IsWindowEnabled(GetDlgItem(d, 2547));
        seen.frameShown = IsWindowVisible(GetDlgItem(d, 2590));
        seen.saveEnabledAtStart = IsWindowEnabled(GetDlgItem(d, 2954));
        seen.libraries = int(SendDlgItemMessageA(d, 2580, LB_GETCOUNT, 0, 0));
        // 7400 typed and Enter: the part, numbered, shown in the preview.
        HWND combo = GetDlgItem(d, 2510);
        SetWindowTextA(combo, "7400");
        SetFocus(combo);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(39321, BN_CLICKED), 0);
        PumpFor(300);
        seen.reference = Field(d, 2511);
        RECT frame;
        GetWindowRect(GetDlgItem(d, 2590), &frame);
        HWND pane = WindowFromPoint({(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2});
        seen.previewShown = pane && pane != d && GetAncestor(pane, GA_ROOTOWNER) == GetAncestor(d, GA_ROOTOWNER);
        // The spin: one up, one down.
        HWND spin = GetDlgItem(d, 2521);
        SendMessageA(d, WM_VSCROLL, SB_LINEUP, LPARAM(spin));
        seen.up = Field(d, 2511);
        seen.pendingUp = PendingLine(owner.head);
        SendMessageA(d, WM_VSCROLL, SB_LINEDOWN, LPARAM(spin));
        seen.down = Field(d, 2511);
        // The header of the name column: ascending, then descending.
        ClickHeader(d, 2570, 1);
        seen.firstAscending = ListViewCellText(list, 0, 1);
        ClickHeader(d, 2570, 1);
        seen.firstDescending = ListViewCellText(list, 0, 1);
        // "Pattern:" opens the search; a name without wild cards searches its beginning.
        DriveDialogWhenUp("Library Search", [&](HWND search) {
            seen.patternText = Field(search, 2510);
            SetDlgItemTextA(search, 2510, "74LS13");
            PressButton(search, 2951);
        });
        PressButton(d, 2530);
        seen.patternRows = ListView_GetItemCount(list);
        seen.patternFirst = ListViewCellText(list, 0, 1);
        // "&Modify Library List" opens the library files dialog; the list is filled again.
        DriveDialogWhenUp("Setup Library Files", [&](HWND files) { PressButton(files, 39320); });
        PressButton(d, 2952);
        seen.librariesAfter = int(SendDlgItemMessageA(d, 2580, LB_GETCOUNT, 0, 0));
        // Resized from its right edge: the list and the buttons follow.
        RECT before;
        GetWindowRect(d, &before);
        SendMessageA(d, WM_SIZING, WMSZ_RIGHT, 0);
        SetWindowPos(d, nullptr, 0, 0, before.right - before.left + 160, before.bottom - before.top + 80,
                     SWP_NOMOVE | SWP_NOZORDER);
        SendMessageA(d, WM_EXITSIZEMOVE, 0, 0);
        PumpFor(200);
        RECT client, l = ControlRect(d, 2570), e = ControlRect(d, 39320);
        GetClientRect(d, &client);
        seen.listRightGap = client.right - l.right;
        seen.escapeRightGap = client.right - e.right;
        RECT after;
        GetWindowRect(d, &after);
        seen.grewBy = (after.right - after.left) - (before.right - before.left);
        seen.saveEnabledAfterSizing = IsWindowEnabled(GetDlgItem(d, 2954));
        RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpFor(300);
        WriteFramePng(d, TestOutputFolder() + "dialog-PlaceComponent-resized.png");
        AnswerBoxLater("Save Setup Warning", IDYES);
        PressButton(d, 2954);
        PressButton(d, 39320);
    });
    EXPECT_EQ(OpenPlaceComponentDialog(owner.window), 0);
    EXPECT_TRUE(DrivenDialogActed);
    EXPECT_FALSE(seen.bgEnabled);   // a board has no body layer
    EXPECT_FALSE(seen.frameShown);  // the pane lies where the frame was
    EXPECT_TRUE(seen.previewShown);
    EXPECT_FALSE(seen.saveEnabledAtStart);
    EXPECT_EQ(seen.reference, "U1a");
    EXPECT_EQ(seen.up, "U1b");   // the next free gate
    // Generated as gate b, the gate the step chose: its pins 4 to 6, not gate a's 1 to 3.
    EXPECT_NE(seen.pendingUp.find("Name:\"7400b\" P1:\"U1b\""), std::string::npos) << seen.pendingUp;
    EXPECT_NE(seen.pendingUp.find("Pin:4"), std::string::npos) << seen.pendingUp;
    EXPECT_EQ(seen.pendingUp.find("Pin:1 "), std::string::npos) << seen.pendingUp;
    EXPECT_EQ(seen.down, "U1a");
    EXPECT_LT(NaturalCompare(seen.firstAscending.c_str(), seen.firstDescending.c_str()), 0)
        << seen.firstAscending << " " << seen.firstDescending;
    EXPECT_EQ(seen.patternText, "7400a");
    EXPECT_GT(seen.patternRows, 0);
    EXPECT_EQ(seen.patternFirst.rfind("74LS13", 0), 0u) << seen.patternFirst;
    EXPECT_EQ(seen.librariesAfter, seen.libraries);
    EXPECT_EQ(seen.grewBy, 160);
    EXPECT_EQ(seen.listRightGap, seen.escapeRightGap);
    EXPECT_GT(seen.listRightGap, 0);
    EXPECT_LT(seen.listRightGap, 20);
    EXPECT_TRUE(seen.saveEnabledAfterSizing);
    ListGeometry saved;
    ASSERT_EQ(ReadListGeometry("Place Component Box", 5, 11, &saved), 1);
    EXPECT_EQ(saved.sort, 1 | kSortDescending);
    EXPECT_GE(saved.rect[2], 240);
    DeleteSetting("Place Component Box");
}

TEST(Win32ComponentDialogs, PlaceComponentInASchematicOffersBodyLayers) {
    Owner owner("C:\\boards\\dialog.sch", kEditorSchematic);
    ParseNativeRecord(owner.head, owner.head, "Library:: Name:TTL.LIB", 0, 0, 1, 1);
    // Layers 0 to 7; the body layers are those from 6 up.
    for (const char* name : {"Board", "Symbols", "Signals", "Busses", "Pins", "Dots", "Body", "Fill"}) {
        const std::string line = std::string("Layer:: Type:6 Screen:+C0C0C0 Print:-000000 Name:") + name;
        ParseNativeRecord(owner.head, owner.head, line.c_str(), 0, 0, 1, 1);
    }
    ParseNativeRecord(owner.head, owner.head, "PlaceComponent:: BgLayer:7", 0, 0, 1, 1);
    std::string first, chosen, patternButton, flip;
    bool enabled = false;
    DriveDialogWhenUp("Place Component", [&](HWND d) {
        ShowWindow(d, SW_SHOW);
        PumpFor(200);
        HWND combo = GetDlgItem(d, 2547);
        enabled = IsWindowEnabled(combo);
        char text[64] = {};
        SendMessageA(combo, CB_GETLBTEXT, 0, LPARAM(text));
        first = text;
        const LRESULT at = SendMessageA(combo, CB_GETCURSEL, 0, 0);
        if (at >= 0) {
            SendMessageA(combo, CB_GETLBTEXT, WPARAM(at), LPARAM(text));
            chosen = text;
        }
        patternButton = Field(d, 2530);
        flip = Field(d, 2591);
        WriteFramePng(d, TestOutputFolder() + "dialog-PlaceComponent-schematic.png");
        PressButton(d, 39320);
    });
    EXPECT_EQ(OpenPlaceComponentDialog(owner.window), 0);
    EXPECT_TRUE(DrivenDialogActed);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(first, "None");
    EXPECT_EQ(chosen, "Fill");   // the stored body layer, by its number
    EXPECT_EQ(patternButton, "Symbol:");
    EXPECT_EQ(flip, "Use alternate schematic symbol type");
}

namespace {

// Rests the pointer on p as a hand brings it, in two steps (the first hides
// the tip of the control before, the second starts the wait), and answers
// the text the hover window shows, "" when it stays hidden.
std::string HoverTextAt(HWND help, POINT p) {
    SetCursorPos(p.x - 3, p.y - 3);
    SendMessageA(help, WM_TIMER, 0, 0);
    SetCursorPos(p.x, p.y);
    for (int tick = 0; tick <= kHoverDelayTicks; tick++) SendMessageA(help, WM_TIMER, 0, 0);
    return IsWindowVisible(help) ? Field(help, 4098) : std::string();
}

// The controls of a registered dialog on which a resting pointer finds no
// help of its own, each with what it found; a label without an id may show
// nothing, and a control covered by a preview pane is passed over. A list
// view is rested on in each of its columns.
std::vector<std::string> ControlsWithoutHelp(HWND help, HWND dialog, int* rested) {
    std::vector<std::string> missing;
    struct Panes { HWND dialog; std::vector<RECT> rects; } panes{dialog, {}};
    EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM p) -> BOOL {
        auto* found = reinterpret_cast<Panes*>(p);
        RECT r;
        if (GetWindow(w, GW_OWNER) == found->dialog && IsWindowVisible(w) && GetWindowRect(w, &r)) found->rects.push_back(r);
        return TRUE;
    }, LPARAM(&panes));
    auto check = [&](HWND control, POINT p, const std::string& what) {
        for (const RECT& r : panes.rects)
            if (PtInRect(&r, p)) return;   // under a pane
        ++*rested;
        std::string text = HoverTextAt(help, p);
        if (text.empty() && (GetDlgCtrlID(control) & 0xFFFF) == 0xFFFF) return;
        if (text.empty() || text == kNoHelpMessage || text == kNoHelpText) missing.push_back(what + ": \"" + text + "\"");
    };
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c)) continue;
        RECT r;
        GetWindowRect(c, &r);
        const std::string name = std::to_string(GetDlgCtrlID(c));
        if (ClassOf(c) != "SysListView32") {
            check(c, {(r.left + r.right) / 2, (r.top + r.bottom) / 2}, name);
            continue;
        }
        RECT header;
        GetWindowRect(ListView_GetHeader(c), &header);
        int x = r.left + 2;
        for (int column = 0; column < Header_GetItemCount(ListView_GetHeader(c)); column++) {
            const int width = ListView_GetColumnWidth(c, column);
            if (x + width / 2 < r.right - 4) check(c, {x + width / 2, header.bottom + 6}, name + " column " + std::to_string(column));
            x += width;
        }
    }
    return missing;
}

}  // namespace

// A user rests the pointer on the controls of the place dialog (on a board
// and in a schematic, where labels and columns read otherwise) and of the
// library manager: each says what it is for.
TEST(Win32ComponentDialogs, EveryControlOfThePlaceDialogAndTheLibraryManagerHasItsHelp) {
    ASSERT_GT(LoadContextHelp(), 0);
    HWND help = CreateDialogParamA(GetModuleHandleA(nullptr), "ContextHelp", nullptr, ContextHelpProc, 0);
    ASSERT_NE(help, nullptr);
    struct Case {
        const char* name;
        const char* path;
        int kind;
        const char* caption;
        int (*open)(EditingWindow*);
    };
    const Case cases[] = {
        {"place on a board", "C:\\boards\\help.pcb", kEditorPcb, "Place Component",
         [](EditingWindow* w) { return OpenPlaceComponentDialog(w); }},
        {"place in a schematic", "C:\\boards\\help.sch", kEditorSchematic, "Place Component",
         [](EditingWindow* w) { return OpenPlaceComponentDialog(w); }},
        {"library manager", "C:\\boards\\help.pcb", kEditorPcb, "Library Management",
         [](EditingWindow* w) { return OpenLibraryManagerDialog(w, nullptr, nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owner owner(c.path, c.kind);
        ParseNativeRecord(owner.head, owner.head, "Library:: Name:TTL.LIB", 0, 0, 1, 1);
        std::vector<std::string> missing;
        int rested = 0;
        DriveDialogWhenUp(c.caption, [&](HWND d) {
            ShowWindow(d, SW_SHOW);
            SetWindowPos(d, HWND_TOP, 10, 10, 0, 0, SWP_NOSIZE);
            PumpFor(300);
            CheckDlgButton(d, 39317, BST_UNCHECKED);
            missing = ControlsWithoutHelp(help, d, &rested);
            WriteFramePng(d, TestOutputFolder() + "hover-dialog-" + std::string(c.name) + ".png");
            WriteFramePng(help, TestOutputFolder() + "hover-help-" + std::string(c.name) + ".png");
            PressButton(d, 39320);
        });
        c.open(owner.window);
        EXPECT_TRUE(DrivenDialogActed);
        EXPECT_GT(rested, 20);
        EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
    }
    SendMessageA(help, WM_COMMAND, IDCANCEL, 0);
    ReleaseCellTree(&ContextHelpList);
}

// Whether any pad of the n-th Component (from 0) carries a highlight mark.
bool PadMarked(Cell* head, int n) {
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (ItemKind(m) != kItemComponent || n-- != 0) continue;
        for (Cell* i = NextMember(m->link); i != m->link; i = NextMember(i))
            if (ItemKind(i) == kItemPad && (i->tag & 0x30)) return true;
        return false;
    }
    return false;
}

TEST(Win32ComponentDialogs, EditComponentsWalksCellsHighlightsSortsAndSaves) {
    Owner owner("C:\\boards\\cells.pcb", kEditorPcb);
    Cell* cursor = owner.head;
    for (const char* line : {
             "Component:: Bounds:0,0;1,1 Name:\"7400a\" P1:\"U1a\" P2:\"NAND\"", "Pad:: Type:T1 Center:.5,.5 Size:.06\" Hole:.03\" Pin:1",
             "EndComp:: InsertionPoint:.5,.5", "Component:: Bounds:2,0;3,1 Name:\"R\" P1:\"R5\" P2:\"4K7\"",
             "Pad:: Type:T1 Center:2.5,.5 Size:.06\" Hole:.03\" Pin:1", "EndComp:: InsertionPoint:2.5,.5",
             "Component:: Bounds:4,0;5,1 Name:\"TO92\" P1:\"Q1\" P2:\"2N2222 NPN\"",
             "Pad:: Type:T1 Center:4.5,.5 Size:.06\" Hole:.03\" Pin:1", "EndComp:: InsertionPoint:4.5,.5"})
        cursor = ParseNativeRecord(owner.head, cursor, line, 0, 0, 1, 0);
    DeleteSetting("Edit Components Box");
    struct Seen {
        std::vector<int> images;
        int selectedData = -1;
        bool secondMarked = false, firstMarked = true, saveAtStart = true;
        bool editShown = false, reopened = false, closedByEscape = false;
        std::string opened, typedCell, rowMark, next, afterEscape;
        LPARAM ascendingFirst = -1, descendingFirst = -1;
        int listGrew = 0;
    } seen;
    DriveDialogWhenUp("Edit Components", [&](HWND d) {
        HWND list = GetDlgItem(d, 2870), edit = GetDlgItem(d, 2860);
        ShowWindow(d, SW_SHOW);   // the timer may come before the modal loop first shows it
        PumpFor(100);
        for (int i = 0; i < 3; i++) seen.images.push_back(ItemImage(list, i));
        const int selected = ListView_GetNextItem(list, -1, LVNI_SELECTED);
        seen.selectedData = selected >= 0 ? int(ItemData(list, selected)) : -1;
        seen.secondMarked = PadMarked(owner.head, 1);
        seen.firstMarked = PadMarked(owner.head, 0);
        seen.saveAtStart = IsWindowEnabled(GetDlgItem(d, 2983));
        // Enter in the list opens the Reference ID cell of the part it opened on.
        SetFocus(list);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(39321, BN_CLICKED), 0);
        seen.editShown = IsWindowVisible(edit) && GetFocus() == edit;
        char text[256] = {};
        GetWindowTextA(edit, text, sizeof text);
        seen.opened = text;
        // Typed over, then Tab: stored, and the next cell to the right opened.
        SetWindowTextA(edit, "R9");
        SendKey(VK_TAB);
        PumpDialog(d, 600);
        seen.typedCell = ListViewCellText(list, selected, 2);
        seen.rowMark = ListViewCellText(list, selected, 0);
        seen.reopened = IsWindowVisible(edit) && GetFocus() == edit;
        GetWindowTextA(edit, text, sizeof text);
        seen.next = text;
        // Escape in a cell leaves the cell as it was and the dialog open.
        SetWindowTextA(edit, "changed");
        SendKey(VK_ESCAPE);
        PumpDialog(d, 400);
        seen.closedByEscape = !IsWindow(d);
        if (seen.closedByEscape) return;
        seen.afterEscape = ListViewCellText(list, selected, 3);
        // The reference column sorted, then turned.
        ClickHeader(d, 2870, 2);
        seen.ascendingFirst = ItemData(list, 0);
        ClickHeader(d, 2870, 2);
        seen.descendingFirst = ItemData(list, 0);
        // Resized: the list follows, "&Save" comes on; saved with Yes.
        RECT l0 = ControlRect(d, 2870), r;
        GetWindowRect(d, &r);
        SetWindowPos(d, nullptr, 0, 0, r.right - r.left + 120, r.bottom - r.top + 40, SWP_NOMOVE | SWP_NOZORDER);
        PumpFor(100);
        RECT l1 = ControlRect(d, 2870);
        seen.listGrew = (l1.right - l1.left) - (l0.right - l0.left);
        RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpFor(200);
        WriteFramePng(d, TestOutputFolder() + "dialog-EditComponents-cells.png");
        AnswerBoxLater("Save Setup Warning", IDYES);
        PressButton(d, 2983);
        PressButton(d, 2981);
    });
    const int written = OpenEditComponentsDialog(owner.window, 2);
    EXPECT_TRUE(DrivenDialogActed);
    EXPECT_EQ(seen.images, (std::vector<int>{23, 21, 10}));   // U, R, NPN
    EXPECT_EQ(seen.selectedData, 1);
    EXPECT_TRUE(seen.secondMarked);
    EXPECT_FALSE(seen.firstMarked);
    EXPECT_FALSE(seen.saveAtStart);
    EXPECT_TRUE(seen.editShown);
    EXPECT_EQ(seen.opened, "R5");
    EXPECT_EQ(seen.typedCell, "R9");
    EXPECT_EQ(seen.rowMark, "2*");
    EXPECT_TRUE(seen.reopened);
    EXPECT_EQ(seen.next, "4K7");   // Tab went on to Type/Value
    EXPECT_FALSE(seen.closedByEscape);
    EXPECT_EQ(seen.afterEscape, "4K7");
    EXPECT_EQ(seen.ascendingFirst, 2);   // Q1, R9, U1a
    EXPECT_EQ(seen.descendingFirst, 0);
    EXPECT_EQ(seen.listGrew, 120);
    EXPECT_GT(written, 0);
    EXPECT_FALSE(PadMarked(owner.head, 0) || PadMarked(owner.head, 1) || PadMarked(owner.head, 2));
    char reference[32] = {};
    Cell* second = nullptr;
    for (Cell* m = NextMember(owner.head); m != owner.head; m = NextMember(m)) {
        char name[32] = {};
        GetComponentField(m, name, sizeof name, 0, -1);
        if (ItemKind(m) == kItemComponent && std::string(name) == "R") second = m;
    }
    ASSERT_NE(second, nullptr);
    GetComponentField(second, reference, sizeof reference, 1, -1);
    EXPECT_STREQ(reference, "R9");
    ASSERT_EQ(UndoStep(owner.window, 0), 1);   // one Undo takes the confirmation back
    GetComponentField(second, reference, sizeof reference, 1, -1);
    EXPECT_STREQ(reference, "R5");
    ListGeometry saved;
    ASSERT_EQ(ReadListGeometry("Edit Components Box", 4, 13, &saved), 1);
    EXPECT_EQ(saved.sort, 2 | kSortDescending);
    DeleteSetting("Edit Components Box");
}

}  // namespace
