// The Place Component dialog under Windows, as a user drives it: a board
// naming the built-in TTL library, the part typed into the name box and
// Enter, the entry found, numbered and generated, and Confirm leaving the
// pending component for the Place command.
#include <windows.h>

#include <gtest/gtest.h>

#include <commctrl.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "commands/placedialogs.h"
#include "components/parameternames.h"
#include "components/generate.h"
#include "components/libtext.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/settings.h"
#include "core/textchain.h"
#include "format/records.h"
#include "graphic/dialogcalls.h"
#include "graphic/view.h"
#include "render/backbuffer.h"
#include "shell/initialise.h"
#include "tests/win32/owneddocument.h"
#include "tests/win32/window_helpers.h"

namespace {

// Reads a control's text through a fixed buffer, so text longer than 255 characters comes back
// cut.
std::string Field(HWND dialog, int id) {
    char text[256];
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// The steps are queued with DriveDialogWhenUp before the dialog opens, because the open call
// returns only once the dialog has ended. What the steps read goes into locals captured by
// reference and is checked afterwards.
TEST(Win32Components, PlaceComponentFindsNumbersAndPreparesThePart) {
    OwnedDocument doc(2, "C:\\boards\\parts.pcb", 40, 40, 600, 500);
    ASSERT_NE(doc.owner, nullptr);
    EditingWindow* window = doc.window;
    Cell* head = doc.head;
    ParseNativeRecord(head, head, "Library:: Name:TTL.LIB", 0, 0, 1, 1);

    int rows = 0;
    std::string name, reference;
    DriveDialogWhenUp("Place Component", [&](HWND d) {
        EXPECT_EQ(SendDlgItemMessageA(d, 2580, LB_GETCOUNT, 0, 0), 2);   // TTL.LIB, <current file>
        rows = int(SendDlgItemMessageA(d, 2570, LVM_GETITEMCOUNT, 0, 0));
        if (rows == 0) {   // no library: the search would only show its box
            // Escaping here leaves rows at 0, so the test fails on its row count below instead of
            // waiting on a box that nobody answers.
            PressButton(d, 39320);
            return;
        }
        HWND combo = GetDlgItem(d, 2510);
        SetWindowTextA(combo, "7400");
        SetFocus(combo);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(39321, BN_CLICKED), 0);   // Enter
        // Gives messages posted by the search time to be handled before the fields are read back.
        PumpFor(200);
        name = Field(d, 2510);
        reference = Field(d, 2511);
        // RDW_UPDATENOW paints the dialog and its children at once, so the picture written next
        // shows the found part and not an earlier state.
        RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpFor(200);
        WriteFramePng(d, TestOutputFolder() + "dialog-PlaceComponent.png");
        PressButton(d, 2951);
    });
    EXPECT_EQ(OpenPlaceComponentDialog(window), 1);
    EXPECT_TRUE(DrivenDialogActed);
    // A lower bound and not an exact count, so entries may be added to the library without
    // breaking the test.
    EXPECT_GT(rows, 280);
    EXPECT_EQ(name, "7400a");
    // "7400" was typed without a letter. The dialog turned it into "7400a", and the reference
    // takes the same letter. The board holds no component yet, so the numbering starts at U1.
    EXPECT_EQ(reference, "U1a");
    Cell* ring = GetDefaultComponentText(head);
    // A ring whose next member is itself is empty. The test must stop here in that case, since the
    // next line reads that member as a library line.
    ASSERT_NE(NextMember(ring), ring);
    std::string line = LibraryLineText(NextMember(ring));
    // rfind with position 0 can match only at the very start, so this is a prefix test. On failure
    // the whole line is printed.
    EXPECT_EQ(line.rfind("Component::", 0), 0u) << line;
    EXPECT_NE(line.find("Name:\"7400a\" P1:\"U1a\""), std::string::npos) << line;
}

// Reads the list and confirms without editing, which must count as no change: the open call
// returns 0 and the document stays unmarked for saving.
TEST(Win32Components, EditComponentsListsEveryComponent) {
    OwnedDocument doc(2, "C:\\boards\\edit.pcb", 40, 40, 600, 500);
    EditingWindow* window = doc.window;
    Cell* head = doc.head;
    Cell* cursor = head;
    // Each call returns the place to continue from, and the next record is parsed there. This
    // keeps every EndComp behind the Component it closes.
    for (const char* line : {"Component:: Bounds:0,0;1,1 Name:\"7400a\" P1:\"U1a\" P2:\"NAND\"",
                             "EndComp:: InsertionPoint:.5,.5", "Component:: Bounds:2,0;3,1 Name:\"R\" P1:\"R5\"",
                             "EndComp:: InsertionPoint:2.5,.5"})
        cursor = ParseNativeRecord(head, cursor, line, 0, 0, 1, 0);
    int rows = 0;
    std::string reference;
    DriveDialogWhenUp("Edit Components", [&](HWND d) {
        HWND list = GetDlgItem(d, 2870);
        rows = int(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        char text[64] = {};
        LVITEMA item{};
        // Columns and rows count from zero, so subitem 2 of row 1 is the third column of the
        // second component, where its reference "R5" stands. The list copies the text into the
        // buffer supplied here.
        item.iSubItem = 2;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(list, LVM_GETITEMTEXTA, 1, LPARAM(&item));
        reference = text;
        RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpFor(200);
        WriteFramePng(d, TestOutputFolder() + "dialog-EditComponents.png");
        PressButton(d, 2981);   // Confirm without changes: nothing written
    });
    EXPECT_EQ(OpenEditComponentsDialog(window, 2), 0);
    EXPECT_TRUE(DrivenDialogActed);
    // Four records make two rows: an EndComp record gets no row of its own.
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(reference, "R5");
    EXPECT_FALSE(NeedsSaving(head));
}

// LB_GETTEXT takes no buffer size, so an entry must fit in 256 bytes with its terminator. For a
// row that does not exist nothing is copied, and the zeroed buffer gives an empty string.
std::string ListText(HWND dialog, int id, int row) {
    char text[256] = {};
    SendDlgItemMessageA(dialog, id, LB_GETTEXT, WPARAM(row), LPARAM(text));
    return text;
}

// A list row chosen as a click would: the selection and its notice.
void ChooseRow(HWND dialog, int id, int row) {
    HWND list = GetDlgItem(dialog, id);
    // A list with extended selection does not respond to LB_SETCURSEL, so the two kinds of list
    // need different messages.
    if (GetWindowLongA(list, GWL_STYLE) & LBS_EXTENDEDSEL) {
        // Row -1 stands for all rows. Clearing them first leaves exactly one row selected, as a
        // plain click does.
        SendMessageA(list, LB_SETSEL, FALSE, -1);
        SendMessageA(list, LB_SETSEL, TRUE, row);
        SendMessageA(list, LB_SETCARETINDEX, WPARAM(row), 0);
    } else {
        SendMessageA(list, LB_SETCURSEL, WPARAM(row), 0);
    }
    // Windows sends no LBN_SELCHANGE for a selection made by message, so it is sent here by hand.
    // SendMessageA returns after the dialog has handled it, so a caller can read the dependent
    // lists straight away.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), LPARAM(list));
}

// Opened in binary mode so that the \r\n line ends stay as they are on disk, since the tests
// compare them. A file that cannot be opened gives an empty string.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}


// Walks one component through the whole cycle. The member list goes from 1 entry after the add to
// 2 after the paste and back to 1 after the delete, and Confirm then writes the library, which is
// read back from disk.
TEST(Win32Components, LibraryManagerAddsEditsCopiesPastesDeletesAndSaves) {
    PreparePreviews();
    OwnedDocument doc(2, "C:\\boards\\mine.pcb", 40, 40, 900, 640);
    ASSERT_NE(doc.owner, nullptr);
    EditingWindow* window = doc.window;
    Cell* head = doc.head;
    LibraryFolder library("qvlibmanager\\");
    const std::string& folder = library.path;
    std::string path = folder + "Mine.lib";
    {
        // The inner block closes the stream, so the text is on disk and the file is free before
        // the dialog opens it.
        std::ofstream out(path, std::ios::binary);
        // A library with one empty group: the line ",--- Parts" is what the dialog lists as
        // "Parts".
        out << kLibraryBanner << "\r\n\r\n\r\n,--- Parts\r\n";
    }

    Cell* cursor = head;
    for (const char* line : {"Library:: Name:Mine.lib", "Library:: Name:TTL.LIB/x"})
        ParseNativeRecord(head, head, line, 0, 0, 1, 1);
    for (const char* line : {"Component:: Bounds:0,0;1,1 Name:\"CHIP\" P1:\"R7\" P2:\"10K\"", "EndComp:: InsertionPoint:.5,.5",
                             "Component:: Bounds:0,0;1,1 Name:\"$HIDDEN\" P1:\"X1\"", "EndComp:: InsertionPoint:.5,.5"})
        cursor = ParseNativeRecord(head, cursor, line, 0, 0, 1, 0);

    // The counts start at -1, so a step that never ran cannot be mistaken for a list that was read
    // and found empty.
    struct Seen {
        int sources = -1, libraries = -1, groups = -1;
        std::string source, library, group;
        int afterAdd = -1, afterPaste = -1, afterDelete = -1;
        std::string reference, value, memberName;
    } seen;
    DriveDialogWhenUp("Library Management", [&](HWND d) {
        seen.sources = int(SendDlgItemMessageA(d, 2620, LB_GETCOUNT, 0, 0));
        seen.source = ListText(d, 2620, 0);
        seen.libraries = int(SendDlgItemMessageA(d, 2621, LB_GETCOUNT, 0, 0));
        seen.library = ListText(d, 2621, 0);
        ChooseRow(d, 2620, 0);
        ChooseRow(d, 2621, 0);
        // Read only after a library has been chosen, because the group list shows the groups of
        // the chosen library.
        seen.groups = int(SendDlgItemMessageA(d, 2622, LB_GETCOUNT, 0, 0));
        seen.group = ListText(d, 2622, 0);
        ChooseRow(d, 2622, 0);
        // Needs the source, library and group rows chosen above: the source component is added to
        // that group.
        PressButton(d, 2962);   // Add Component
        seen.afterAdd = int(SendDlgItemMessageA(d, 2623, LB_GETCOUNT, 0, 0));
        seen.memberName = ListText(d, 2623, 0);
        ChooseRow(d, 2623, 0);
        seen.reference = Field(d, 2631);
        seen.value = Field(d, 2632);
        TypeInto(d, 2636, "Acme");   // Vendor, stored when the edit is left
        SetFocus(GetDlgItem(d, 2623));
        SendMessageA(d, WM_COMMAND, 2712, 0);   // Copy to Clipboard
        SendMessageA(d, WM_COMMAND, 2714, 0);   // Paste from Clipboard
        seen.afterPaste = int(SendDlgItemMessageA(d, 2623, LB_GETCOUNT, 0, 0));
        ChooseRow(d, 2623, 0);   // the pasted copy, which went in first below the group line
        PumpFor(100);
        RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpFor(200);
        WriteFramePng(d, TestOutputFolder() + "dialog-LibraryManagement.png");
        // Acts on the row selected above, so the pasted copy goes and the edited original stays.
        PressButton(d, 2963);   // Delete Components
        seen.afterDelete = int(SendDlgItemMessageA(d, 2623, LB_GETCOUNT, 0, 0));
        PressButton(d, 2961);   // Confirm
    });
    int saved = OpenLibraryManagerDialog(window, nullptr, nullptr);
    EXPECT_TRUE(DrivenDialogActed);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(seen.sources, 1);   // "$HIDDEN" is not offered
    EXPECT_EQ(seen.source, "CHIP\tR7");
    EXPECT_EQ(seen.libraries, 1);   // "TTL.LIB/x" is a cross-reference, not offered
    EXPECT_EQ(seen.library, "Mine.lib");
    EXPECT_EQ(seen.groups, 1);
    EXPECT_EQ(seen.group, "Parts");
    EXPECT_EQ(seen.afterAdd, 1);
    EXPECT_EQ(seen.memberName, "CHIP");
    // Adding to the library drops the number of the placed part: "R7" becomes "R?", while its
    // value "10K" is kept.
    EXPECT_EQ(seen.reference, "R?");
    EXPECT_EQ(seen.value, "10K");
    EXPECT_EQ(seen.afterPaste, 2);
    EXPECT_EQ(seen.afterDelete, 1);
    std::string text = FileText(path);
    // The edited entry keeps only the fields up to P1 in its ReferenceLine.
    size_t entry = text.find("\r\n,--- Parts\r\nCHIP,?,10K,,,,Acme\r\n$$,");
    // The pattern starts with the group line, so it also proves that the entry stands directly
    // under Parts. "Acme" in it shows that the typed vendor reached the file.
    EXPECT_NE(entry, std::string::npos) << text;
    // The search starts at the entry, which leaves the numbers between "$$," and the reference
    // open.
    EXPECT_NE(text.find(",0,R?\r\n", entry), std::string::npos) << text;
    // Looks for a second "CHIP" just after the start of the first. With no "CHIP" at all, npos + 1
    // wraps to 0 and this check would pass too, but the entry check above covers that case.
    EXPECT_EQ(text.find("CHIP", text.find("CHIP") + 1), std::string::npos) << text;   // the pasted copy was deleted

    DeleteFileA(path.c_str());
}

namespace {

// The pixels of the dialog's preview pane over the control that differ from
// the pane's most frequent colour (its background: grid dots count); -1 when
// no pane lies there.
int PaneDrawing(HWND dialog, int control) {
    RECT place;
    GetWindowRect(GetDlgItem(dialog, control), &place);
    // The callback is a plain function pointer and cannot capture, so its input and its result
    // travel through this struct by way of LPARAM.
    struct Find { HWND dialog; RECT place; HWND pane; } find{dialog, place, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM p) -> BOOL {
        auto* f = reinterpret_cast<Find*>(p);
        RECT r;
        // A preview pane is a separate window owned by the dialog and not a child of the control.
        // It is recognised by covering the control's centre.
        POINT centre = {(f->place.left + f->place.right) / 2, (f->place.top + f->place.bottom) / 2};
        if (GetWindow(w, GW_OWNER) == f->dialog && IsWindowVisible(w) && GetWindowRect(w, &r) && PtInRect(&r, centre))
            f->pane = w;
        return TRUE;
    }, LPARAM(&find));
    if (!find.pane) return -1;
    RECT client;
    GetClientRect(find.pane, &client);
    std::vector<uint32_t> shot = Screenshot(find.pane, client.right, client.bottom);
    std::map<uint32_t, int> counts;
    for (uint32_t p : shot) counts[p]++;
    int most = 0;
    for (const auto& c : counts) most = std::max(most, c.second);
    // For example, a pane of 10,000 pixels in one colour gives 0. If 150 of them are drawn over,
    // the result is 150, whatever number of colours the drawing uses.
    return int(shot.size()) - most;
}

}  // namespace

// A part found by its name in the place dialog is drawn in its preview;
// placed, and chosen among the source components of the library manager,
// it is drawn in the source preview.
TEST(Win32Components, PlacedPartShowsInThePlacePreviewAndTheLibraryManagersSourcePreview) {
    PreparePreviews();
    OwnedDocument doc(2, "C:\\boards\\walk.pcb", 40, 40, 900, 640);
    ASSERT_NE(doc.owner, nullptr);
    EditingWindow* window = doc.window;
    Cell* head = doc.head;
    ParseNativeRecord(head, head, "Library:: Name:THD.LIB", 0, 0, 1, 1);

    int placePreview = -1;
    DriveDialogWhenUp("Place Component", [&](HWND d) {
        HWND combo = GetDlgItem(d, 2510);
        SetWindowTextA(combo, "DIP14");
        SetFocus(combo);
        // Set up before the search, because an error box raised by it would hold SendMessageA
        // until someone answers the box.
        AnswerBoxLater("Place Component Error", IDOK);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(39321, BN_CLICKED), 0);   // Enter
        PumpFor(400);
        placePreview = PaneDrawing(d, 2590);
        WriteFramePng(d, TestOutputFolder() + "dialog-PlaceComponent-DIP14.png");
        PressButton(d, 2951);
    });
    ASSERT_EQ(OpenPlaceComponentDialog(window), 1);
    EXPECT_GT(placePreview, 100);
    // Parses the pending component text into the document, so that the part exists there and the
    // library manager can offer it as a source.
    ASSERT_NE(ParseComponentText(head, GetDefaultComponentText(head), head, 1, 1, 0), nullptr);

    std::string source;
    int sourcePreview = -1, before = -1;
    DriveDialogWhenUp("Library Management", [&](HWND d) {
        PumpFor(200);
        // The empty pane is measured first because its grid dots count as drawing too. The part
        // must add more than 50 pixels to this figure. If the pane is missing, both readings are
        // -1 and the check fails.
        before = PaneDrawing(d, 2624);
        source = ListText(d, 2620, 0);
        ChooseRow(d, 2620, 0);
        PumpFor(400);
        sourcePreview = PaneDrawing(d, 2624);
        WriteFramePng(d, TestOutputFolder() + "dialog-LibraryManagement-source.png");
        PressButton(d, 39320);
    });
    OpenLibraryManagerDialog(window, nullptr, nullptr);
    EXPECT_TRUE(DrivenDialogActed);
    // Only the start is compared, since a source row goes on with a tab and the reference after
    // the name.
    EXPECT_EQ(source.rfind("DIP14", 0), 0u) << source;
    EXPECT_GT(sourcePreview, before + 50) << "the chosen source component is not drawn over the empty grid";
}

// The visible windows the window owns (a dialog's preview panes).
int OwnedWindowCount(HWND owner) {
    // Counts windows owned directly by the given one. Child controls are not top-level windows and
    // are not enumerated, and hidden windows are left out.
    struct Count { HWND owner; int n; } count{owner, 0};
    EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM p) -> BOOL {
        auto* c = reinterpret_cast<Count*>(p);
        if (GetWindow(w, GW_OWNER) == c->owner && IsWindowVisible(w)) c->n++;
        return TRUE;
    }, LPARAM(&count));
    return count.n;
}

TEST(Win32Components, LibraryManagerNewGroupAndTheEscapeWarning) {
    PreparePreviews();
    OwnedDocument doc(3, "C:\\boards\\groups.sch", 40, 40, 900, 640);
    EditingWindow* window = doc.window;
    Cell* head = doc.head;
    LibraryFolder library("qvlibgroups\\");
    const std::string& folder = library.path;
    std::string path = folder + "Groups.lib";
    // Kept as a string so that the file can be compared byte for byte after the escape.
    const std::string original = std::string(kLibraryBanner) + "\r\n\r\n\r\n,--- Parts\r\n";
    {
        std::ofstream out(path, std::ios::binary);
        out << original;
    }
    ParseNativeRecord(head, head, "Library:: Name:Groups.lib", 0, 0, 1, 1);
    std::vector<std::string> groups;
    std::string patternLabel;
    bool openAfterNo = false;
    DriveDialogWhenUp("Library Management", [&](HWND d) {
        patternLabel = Field(d, 2640);
        ChooseRow(d, 2621, 0);
        ChooseRow(d, 2622, 0);
        // A second set of steps, queued inside the first. It has to be in place before the command
        // below, because the name dialog runs inside that SendMessageA call.
        DriveDialogWhenUp("Library Group Name", [&](HWND g) {
            SetDlgItemTextA(g, 4250, "Logic");
            PressButton(g, 4955);
        });
        SendMessageA(d, WM_COMMAND, 2701, 0);   // "&Add New Group"
        for (int row = 0; row < int(SendDlgItemMessageA(d, 2622, LB_GETCOUNT, 0, 0)); row++)
            groups.push_back(ListText(d, 2622, row));
        // The added group is an unsaved change, so escaping raises the warning. Each answer is set
        // up before its press, as the press does not return while the box is open: No must keep
        // the dialog, and Yes must end it.
        AnswerBoxLater("Library Escape Warning", IDNO);
        PressButton(d, 39320);
        openAfterNo = OwnedWindowCount(d) > 0;   // its previews are still there
        AnswerBoxLater("Library Escape Warning", IDYES);
        PressButton(d, 39320);
    });
    EXPECT_EQ(OpenLibraryManagerDialog(window, nullptr, nullptr), 0);
    EXPECT_EQ(patternLabel, "Symbol");   // a schematic names P0 so
    EXPECT_EQ(groups, (std::vector<std::string>{"Logic", "Parts"}));
    EXPECT_TRUE(openAfterNo);
    EXPECT_EQ(FileText(path), original);   // escaped: nothing written
    DeleteFileA(path.c_str());
}

// A library that cannot be read is reported in a box while the dialog waits:
// the dialog must not take clicks under it (the same handler would run again,
// or Escape could end the dialog under the code still filling its lists).
TEST(Win32Components, LibraryManagerIsDisabledUnderTheUnreadableLibraryBox) {
    PreparePreviews();
    OwnedDocument doc(2, "C:\\boards\\missing.pcb", 40, 40, 900, 640);
    EditingWindow* window = doc.window;
    Cell* head = doc.head;
    LibraryFolder library("qvlibmissing\\");
    ParseNativeRecord(head, head, "Library:: Name:Missing.lib", 0, 0, 1, 1);

    // Static because the timer callback below captures nothing and can reach only variables with
    // static storage.
    static HWND dialog;
    static int boxes, ticks;
    static bool dialogEnabledUnderBox;
    // Statics keep their values when the test is repeated in one process, so they are set anew.
    // The flag starts as true so that the test fails if the callback never gets to look at the
    // box.
    dialog = nullptr;
    boxes = ticks = 0;
    dialogEnabledUnderBox = true;
    std::string group;
    DriveDialogWhenUp("Library Management", [&](HWND d) {
        dialog = d;
        // The timer belongs to no window, so the message loop of the box dispatches it. That lets
        // the callback run while the choice of the library below is still waiting for an answer.
        SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) {
            // The box can be found before its modal loop has disabled its
            // owner, and on a busy machine a tick or two later: its owner
            // is given five seconds to turn disabled.
            HWND box = FindWindowA("#32770", "Quorvanta");
            if (!box) return;
            // At 200 ms a tick, the first 24 ticks return while the dialog is still enabled. The
            // 25th, after five seconds, goes on regardless and records the dialog as enabled,
            // which fails the test.
            if (IsWindowEnabled(dialog) && ++ticks < 25) return;
            KillTimer(nullptr, id);
            boxes++;
            dialogEnabledUnderBox = IsWindowEnabled(dialog) != FALSE;
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        });
        // Does not return until the timer callback has closed the box. The group list is read
        // after that.
        ChooseRow(d, 2621, 0);
        group = ListText(d, 2622, 0);
        PressButton(d, 39320);
    });
    EXPECT_EQ(OpenLibraryManagerDialog(window, nullptr, nullptr), 0);
    EXPECT_EQ(boxes, 1);
    EXPECT_FALSE(dialogEnabledUnderBox);
    EXPECT_EQ(group, "<library not found>");
}

// Builds the editing window by hand around a plain owner window. It checks that Defaults refills
// the fields, and that Confirm changes both the names in memory and the stored setting.
TEST(Win32Components, ComponentParametersDefaultsAndConfirm) {
    RegisterTestClass("QvComponentOwner", DefWindowProcA);
    HWND owner = CreateWindowExA(0, "QvComponentOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 600, 500,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    EditingWindow* window = NewEditingWindowRecord(2, 0);
    window->Frame = reinterpret_cast<WindowHandle>(owner);
    window->ActiveDataFile = CreateDataFile(window, "C:\\boards\\names.pcb", 2u << 16);
    std::string first, modifierEnabled, nameEnabled, afterDefaults;
    DriveDialogWhenUp("Component Parameters", [&](HWND d) {
        first = Field(d, 2510);
        modifierEnabled = IsWindowEnabled(GetDlgItem(d, 2513)) ? "yes" : "no";
        nameEnabled = IsWindowEnabled(GetDlgItem(d, 2510)) ? "yes" : "no";
        SetDlgItemTextA(d, 2515, "Maker");
        PressButton(d, 2958);   // Defaults: Manufacturer again
        afterDefaults = Field(d, 2515);
        SetDlgItemTextA(d, 2516, "Supplier");
        PressButton(d, 2959);
    });
    EXPECT_EQ(OpenComponentParametersDialog(window), 1);
    EXPECT_EQ(first, "Pattern");
    EXPECT_EQ(modifierEnabled, "yes");
    EXPECT_EQ(nameEnabled, "no");
    EXPECT_EQ(afterDefaults, "Manufacturer");
    // Index 6 belongs to control 2516, counting from 2510 for the first name, and to the setting
    // "Component P6".
    EXPECT_EQ(ComponentParametersValues(2).text[6], "Supplier");
    char stored[64] = {};
    GetSetting("Component P6", stored, sizeof stored);
    EXPECT_STREQ(stored, "Supplier");
    // Back to the initial name for the tests that follow.
    ParameterNameFields names = ComponentParametersValues(2);
    names.text[6] = "Vendor";
    ConfirmComponentParameters(names);
    // Deleted after the confirm above, so that nothing the confirm may store under this key is
    // left behind.
    DeleteSetting("Component P6");
    DestroyWindow(owner);
    // The cell tree is reached through the window record, so it is released before the record is
    // freed.
    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
}

// Finds a dialog by its owner and by "#32770", the standard window class for dialogs. Returns null
// when none is visible, which the pick test uses to show that the pop-up has not come yet.
HWND VisibleOwnedDialog(HWND owner) {
    struct Search { HWND owner, found; } search{owner, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        if (GetWindow(w, GW_OWNER) == s->owner && IsWindowVisible(w) && ClassOf(w) == "#32770") s->found = w;
        return TRUE;
    }, LPARAM(&search));
    return search.found;
}

// The pick window is modeless: ToggleToolWindow returns with it open, so the test works on it
// directly. Only the Component Parameters dialog raised by the pick needs queued steps.
TEST(Win32Components, PickBrowserShowsAPartsPopUpAndPicksItNumbered) {
    PreparePreviews();
    OwnedDocument doc(2, "C:\\boards\\pick.pcb", 20, 20, 900, 640);
    ASSERT_NE(doc.owner, nullptr);
    EditingWindow* window = doc.window;
    Cell* head = doc.head;
    LibraryFolder library("qvpickbrowser\\");
    const std::string& folder = library.path;
    std::string path = folder + "Mine.lib";
    {
        std::ofstream out(path, std::ios::binary);
        // Two parts with different extents: R reaches from -.05 to .05, 0.1 tall, and C from -.1
        // to .1, 0.2 tall. R has a description and C has none.
        out << kLibraryBanner << "\r\n\r\n\r\n,--- Passives\r\nR,Resistor\r\n$$,-.1,-.05,.1,.05,0,R?\r\n"
            << "3 CT 6 -.1 0 .05 .05 0 0 1\r\n3 CT 6 .1 0 .05 .05 0 0 2\r\n\r\nC,\r\n$$,-.1,-.1,.1,.1,0,C?\r\n"
            << "3 CT 6 -.1 0 .05 .05 0 0 1\r\n\r\n";
    }
    for (const char* line : {"Library:: Name:Mine.lib", "Library:: Name:Mine.lib/p"})
        ParseNativeRecord(head, head, line, 0, 0, 1, 1);
    Cell* cursor = head;
    // The placed R5 matters twice later: its number decides the next free reference, and its value
    // is given to the picked part.
    for (const char* line : {"Component:: Bounds:0,0;1,1 Name:\"R\" P1:\"R5\" P2:\"4K7\"", "EndComp:: InsertionPoint:.5,.5"})
        cursor = ParseNativeRecord(head, cursor, line, 0, 0, 1, 0);

    ASSERT_EQ(ToggleToolWindow(window, kPickComponentsWindow), 1);
    HWND dialog = reinterpret_cast<HWND>(window->ToolWindows[kPickComponentsWindow]);
    ASSERT_NE(dialog, nullptr);
    PumpFor(300);
    HWND tabs = GetDlgItem(dialog, 4096);
    EXPECT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 1);   // the "/p" library has no tab
    char tab[64] = {};
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = tab;
    item.cchTextMax = sizeof tab;
    SendMessageA(tabs, TCM_GETITEMA, 0, LPARAM(&item));
    EXPECT_STREQ(tab, "Mine");
    SCROLLINFO scroll{};
    scroll.cbSize = sizeof scroll;
    scroll.fMask = SIF_RANGE | SIF_PAGE;
    GetScrollInfo(GetDlgItem(dialog, 4098), SB_CTL, &scroll);
    // The heights and gaps add up to 0.1 + 0.1 + 0.2 + 0.1 = 0.5, which the scroll bar holds as 5,
    // ten units to one.
    EXPECT_EQ(scroll.nMax, 5);   // 0.1 tall, a gap of 0.1, 0.2 tall, a gap: the column ends at -0.5
    // Resting on the first part: the pop-up comes on the fourth tick.
    RECT place;
    GetWindowRect(GetDlgItem(dialog, 4097), &place);
    POINT at = {(place.left + place.right) / 2, place.top + 20};
    // The parts are shown in a window lying over control 4097. Mouse positions are given in that
    // window's client coordinates, although the messages go to the dialog.
    HWND view = WindowFromPoint(at);
    ASSERT_NE(view, dialog);
    SetCursorPos(at.x, at.y);
    POINT client = at;
    ScreenToClient(view, &client);
    SendMessageA(dialog, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
    // The ticks are sent by hand with no pumping between them, so the count does not depend on the
    // clock. After three the pop-up must still be absent.
    for (int tick = 0; tick < 3; tick++) SendMessageA(dialog, WM_TIMER, 0, 0);
    EXPECT_EQ(VisibleOwnedDialog(dialog), nullptr);
    SendMessageA(dialog, WM_TIMER, 0, 0);
    HWND popup = VisibleOwnedDialog(dialog);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(TextOf(GetDlgItem(popup, 4096)), "Resistor");
    EXPECT_EQ(TextOf(GetDlgItem(popup, 4129)), "R?");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(popup, 4130)));   // no value: no row
    RECT pop;
    GetWindowRect(popup, &pop);
    EXPECT_GT(pop.top, at.y);   // below the part
    PumpFor(200);
    WriteFramePng(dialog, TestOutputFolder() + "window-PickComponents.png");
    WriteFramePng(popup, TestOutputFolder() + "window-PickPopup.png");

    // A click picks it: numbered above R5, with R's value, confirmed.
    std::string reference, value;
    // Queued before the click, because the pick opens this dialog inside the SendMessageA call
    // that delivers the button press.
    DriveDialogWhenUp("Component Parameters", [&](HWND d) {
        reference = Field(d, 2511);
        value = Field(d, 2512);
        PressButton(d, 2959);
    });
    SendMessageA(dialog, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.x, client.y));
    EXPECT_TRUE(DrivenDialogActed);
    EXPECT_EQ(reference, "R6");
    // The library entry for R has no value, as the missing row in the pop-up showed. "4K7"
    // therefore comes from the R5 already on the board.
    EXPECT_EQ(value, "4K7");
    Cell* ring = GetDefaultComponentText(head);
    ASSERT_NE(NextMember(ring), ring);
    std::string line = LibraryLineText(NextMember(ring));
    EXPECT_NE(line.find("Name:\"R\" P1:\"R6\" P2:\"4K7\""), std::string::npos) << line;

    // The menu command again closes it.
    ASSERT_EQ(ToggleToolWindow(window, kPickComponentsWindow), 1);
    PumpFor(200);
    // Both ends are checked: the slot in the window record is cleared, and the window itself is
    // destroyed and not merely hidden.
    EXPECT_EQ(window->ToolWindows[kPickComponentsWindow], nullptr);
    EXPECT_FALSE(IsWindow(dialog));

    DeleteFileA(path.c_str());
}

}  // namespace
