// The Library Management dialog: the document's library files, their groups
// and components with a preview, the ten parameters of one component, and
// adding, deleting, copying and pasting components and groups. Every rule
// is the portable library manager's (components/libmanager.h); this
// procedure moves its values into the lists and shows its refusals.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/placedialogs.h"
#include "components/generate.h"
#include "components/libmanager.h"
#include "components/libtext.h"
#include "components/previewpanes.h"
#include "components/wizard.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/framehooks.h"
#include "core/items.h"
#include "core/settings.h"
#include "core/sound.h"
#include "core/casefold.h"
#include "core/componentfields.h"
#include "core/textchain.h"
#include "core/win32/handles.h"
#include "dialogs/parameterdialog.h"
#include "dialogs/win32/dialogs.h"
#include "format/opensequence.h"
#include "graphic/dialogcalls.h"
#include "graphic/view.h"
#include "platform/clipboard.h"
#include "resources/commandcodes.rh"
#include "resources/dialogbuttons.rh"
#include "resources/components.rh"

namespace {

// The items of the two pop-up menus.
constexpr int kMenuAddGroup = 2701;
constexpr int kMenuRenameGroup = 2702;
constexpr int kMenuDeleteGroup = 2703;
constexpr int kMenuAddSource = 2711;
constexpr int kMenuCopy = 2712;
constexpr int kMenuCut = 2713;
constexpr int kMenuPaste = 2714;
constexpr int kMenuDelete = 2715;
// OnCommand has no case for this id, so choosing it only closes the menu.
constexpr int kMenuEscape = 2799;

// The two letters are packed high byte first: 0x50 and 0x43 give 0x5043. OpenPane hands it to both
// preview panes.
constexpr uint16_t kFileTypePlaceComponent = ('P' << 8) | 'C';
// Bit 0 of AdministratorFlags. When it is set, Open disables the Confirm, Add and Delete buttons.
constexpr uint32_t kAdminNoSourceChanges = 1;

// One instance sits on the stack of OpenLibraryManagerDialog and is reached through the dialog's
// user data, so it lives exactly as long as the modal loop. The Cell pointers refer into documents
// held elsewhere, and the lists must be refilled after a change to a library.
struct LibraryManagerDialog {
    EditingWindow* owner;        // the document's window
    Cell* built;                 // a wizard's preview document, or null (the Setup menu)
    EditingWindow* sourcePane;   // the source component
    EditingWindow* libraryPane;  // a library component; holds the opened libraries
    Cell* library;               // the library chosen, null for none
    std::string libraryName;     // its row of the library list
    // Row n of the group list is groups[n]. The "<library not found>" row has no entry here, so
    // SelectedGroup answers null for it.
    std::vector<Cell*> groups;
    // Row n of the component list is members[n]. The "<no components>" row has no entry, so
    // MemberAt answers null for it.
    std::vector<Cell*> members;
    bool filling;                // the dialog writes its own edits: no parameter change from their notices
};


Cell* PaneDocument(EditingWindow* pane) { return pane ? pane->ActiveDataFile : nullptr; }

bool BuildMode(const LibraryManagerDialog* s) { return s->built != nullptr; }

void Refuse(HWND dialog, const char* caption, const char* text) { MessageBoxA(dialog, text, caption, MB_OK); }

const char kNoLibrary[] =
    "No target library file has been selected from\nthe list of available libraries.\n\nPlease select a library and "
    "try your request\nagain.";
const char kNoGroup[] =
    "No target component group has been selected from\nthe list of library groups.\n\nPlease select a component "
    "group and try your request\nagain.";
const char kBadGroup[] =
    "The target component group is not valid.\n\nPlease select a different component group and try\nyour request "
    "again.";

// Answers LB_ERR, which is -1, when no row is selected; callers therefore test for a negative row
// before indexing.
int Selected(HWND dialog, int id) { return int(SendDlgItemMessageA(dialog, id, LB_GETCURSEL, 0, 0)); }

// The component list allows several selected rows, so LB_GETCURSEL does not serve here. A count of
// LB_ERR or 0 gives an empty vector. The rows may include the placeholder row, which is why
// callers pass them through MemberAt.
std::vector<int> SelectedMembers(HWND dialog) {
    int count = int(SendDlgItemMessageA(dialog, LIBRARY_MEMBER_LIST, LB_GETSELCOUNT, 0, 0));
    std::vector<int> rows(size_t(count > 0 ? count : 0));
    if (count > 0) SendDlgItemMessageA(dialog, LIBRARY_MEMBER_LIST, LB_GETSELITEMS, WPARAM(count), LPARAM(rows.data()));
    return rows;
}

// The range check also covers the placeholder row: with no members, row 0 is not below size 0 and
// the answer is null.
Cell* MemberAt(LibraryManagerDialog* s, int row) {
    return row >= 0 && row < int(s->members.size()) ? s->members[size_t(row)] : nullptr;
}

Cell* SelectedGroup(HWND dialog, LibraryManagerDialog* s) {
    int row = Selected(dialog, LIBRARY_GROUP_LIST);
    return row >= 0 && row < int(s->groups.size()) ? s->groups[size_t(row)] : nullptr;
}

// The redraw request is set before the window is invalidated, so that it is already in place when
// the paint message arrives.
void Repaint(EditingWindow* pane) {
    if (!pane || !pane->View) return;
    pane->RedrawRequest = kRepaintAll;
    InvalidateRect(reinterpret_cast<HWND>(pane->View), nullptr, TRUE);
}

// Callers pass a null start when no single component is to be previewed; the repaint then follows
// all the same.
void ShowInPane(EditingWindow* pane, Cell* start) {
    ShowInPreviewPane(pane, start);
    Repaint(pane);
}

// Empties the ten edits without this counting as typing: `filling` makes OnCommand ignore their
// notices meanwhile, and the cleared modify flag keeps EditLeft from storing the blanks into a
// component later.
void ClearEdits(HWND dialog, LibraryManagerDialog* s) {
    s->filling = true;
    for (int n = 0; n < 10; n++) {
        SetDlgItemTextA(dialog, LIBRARY_FIELD(n), "");
        SendDlgItemMessageA(dialog, LIBRARY_FIELD(n), EM_SETMODIFY, FALSE, 0);
    }
    s->filling = false;
}

// Lists a group's components (a text library's NameLines, a native one's
// Components inside the box); "<no components>" when it has none.
void FillGroupComponents(HWND dialog, LibraryManagerDialog* s, Cell* group) {
    SendDlgItemMessageA(dialog, LIBRARY_MEMBER_LIST, LB_RESETCONTENT, 0, 0);
    // Without a library or a group the vector is empty, and the list then gets the placeholder row
    // below. The vector and the list box must be refilled together, because rows are matched to
    // cells by index alone.
    s->members = s->library && group ? GroupComponents(s->library, group) : std::vector<Cell*>();
    for (Cell* m : s->members)
        SendDlgItemMessageA(dialog, LIBRARY_MEMBER_LIST, LB_ADDSTRING, 0, LPARAM(GroupMemberName(m).c_str()));
    if (s->members.empty()) SendDlgItemMessageA(dialog, LIBRARY_MEMBER_LIST, LB_ADDSTRING, 0, LPARAM("<no components>"));
}

// Opens the named library into the library pane (or finds it open there, so
// that its changes accumulate) and lists its groups, selecting row `select`
// when there is one, and that group's components. Answers 0 and lists
// "<library not found>" when the library does not open.
int FillLibraryGroups(HWND dialog, LibraryManagerDialog* s, const std::string& name, int select) {
    SendDlgItemMessageA(dialog, LIBRARY_GROUP_LIST, LB_RESETCONTENT, 0, 0);
    s->libraryName = name;
    s->library = OpenManagerLibrary(s->libraryPane, name);
    s->groups.clear();
    if (!s->library) {
        SendDlgItemMessageA(dialog, LIBRARY_GROUP_LIST, LB_ADDSTRING, 0, LPARAM("<library not found>"));
        // The old members belong to the library shown before, so they go together with their rows.
        s->members.clear();
        SendDlgItemMessageA(dialog, LIBRARY_MEMBER_LIST, LB_RESETCONTENT, 0, 0);
        return 0;
    }
    s->groups = LibraryGroups(s->library);
    for (Cell* g : s->groups)
        SendDlgItemMessageA(dialog, LIBRARY_GROUP_LIST, LB_ADDSTRING, 0, LPARAM(LibraryGroupName(g).c_str()));
    // A row outside the groups, such as -1, or 3 with three groups, leaves nothing selected.
    if (select >= 0 && select < int(s->groups.size())) SendDlgItemMessageA(dialog, LIBRARY_GROUP_LIST, LB_SETCURSEL, WPARAM(select), 0);
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the components are listed here directly. With no row
    // selected the group is null and "<no components>" appears.
    FillGroupComponents(dialog, s, SelectedGroup(dialog, s));
    return 1;
}

// Drops everything that belongs to the previous library first, so an early return leaves a
// consistent empty state in which NeedGroup refuses every group operation.
void ChooseLibrary(HWND dialog, LibraryManagerDialog* s) {
    ClearEdits(dialog, s);
    ShowInPane(s->libraryPane, nullptr);
    s->library = nullptr;
    s->groups.clear();
    s->members.clear();
    s->libraryName.clear();
    SendDlgItemMessageA(dialog, LIBRARY_GROUP_LIST, LB_RESETCONTENT, 0, 0);
    SendDlgItemMessageA(dialog, LIBRARY_MEMBER_LIST, LB_RESETCONTENT, 0, 0);
    // The file list was filled by Open from this same function, and a row is matched to its name
    // by index, so both calls must give the same order.
    std::vector<std::string> names = ManagerLibraryNames(s->owner->ActiveDataFile);
    int row = Selected(dialog, LIBRARY_FILE_LIST);
    // With no libraries the list holds only "<no library files>": row 0 is not below size 0, and
    // the method ends with no library chosen.
    if (row < 0 || row >= int(names.size())) return;
    FillLibraryGroups(dialog, s, names[size_t(row)], -1);
}

// The edits and the preview describe exactly one component. With none or several rows selected,
// both stay empty.
void ChooseMembers(HWND dialog, LibraryManagerDialog* s) {
    ClearEdits(dialog, s);
    std::vector<int> rows = SelectedMembers(dialog);
    Cell* member = rows.size() == 1 ? MemberAt(s, rows[0]) : nullptr;
    ShowInPane(s->libraryPane, member);
    if (!member) return;
    std::string fields[10];
    GroupMemberFields(member, fields);
    // Setting the text makes the edits send notices; the flag holds for the whole loop, so none of
    // them is taken for a user's change.
    s->filling = true;
    for (int n = 0; n < 10; n++) {
        SetDlgItemTextA(dialog, LIBRARY_FIELD(n), fields[n].c_str());
        // EditLeft stores a field only when this flag is set, so after loading it must be off
        // until the user types.
        SendDlgItemMessageA(dialog, LIBRARY_FIELD(n), EM_SETMODIFY, FALSE, 0);
    }
    s->filling = false;
}

// An edit left with its text changed: the one selected component takes it.
void EditLeft(HWND dialog, LibraryManagerDialog* s, int id) {
    // Leaving a field that was not typed in ends here, so merely tabbing through the edits does
    // not alter the component.
    if (!SendDlgItemMessageA(dialog, id, EM_GETMODIFY, 0, 0)) return;
    // Cleared before the change is tried: a refused text stays in the edit, but is not tried again
    // at the next focus loss unless it is typed in again.
    SendDlgItemMessageA(dialog, id, EM_SETMODIFY, FALSE, 0);
    std::vector<int> rows = SelectedMembers(dialog);
    Cell* member = rows.size() == 1 ? MemberAt(s, rows[0]) : nullptr;
    if (!member) {
        ErrorBeep();
        return;
    }
    std::string fields[10];
    // All ten fields are read although only one changed, because EditGroupComponentField takes the
    // full set together with the index of the changed one. Leaving LIBRARY_FIELD(3), for example,
    // passes index 3.
    for (int n = 0; n < 10; n++) {
        char text[256];
        GetDlgItemTextA(dialog, LIBRARY_FIELD(n), text, sizeof text);
        fields[n] = text;
    }
    std::string refused;
    if (!EditGroupComponentField(s->library, member, id - LIBRARY_FIELD(0), fields, &refused)) {
        ErrorBeep();
        // `refused` names the field whose characters are not allowed. When it is empty the change
        // failed for another reason, and the beep is the only sign.
        if (!refused.empty()) ShowStatusText(s->owner, (refused + " may not hold \",\" or \"|\"; the name no blank").c_str());
        return;
    }
    // Refilling the list loses its selection, so the row is remembered here and selected again
    // afterwards.
    int keep = rows[0];
    FillGroupComponents(dialog, s, SelectedGroup(dialog, s));
    SendDlgItemMessageA(dialog, LIBRARY_MEMBER_LIST, LB_SETSEL, TRUE, keep);
    // LB_SETSEL sends no LBN_SELCHANGE, so the preview is refreshed by hand. The member is looked
    // up again by row, since the refill has replaced the vector's contents.
    ShowInPane(s->libraryPane, MemberAt(s, keep));
}

// The library and group every group operation needs: 1 when both are
// there, else the refusal shown.
int NeedGroup(HWND dialog, LibraryManagerDialog* s, Cell** group) {
    // The checks run from the outside in, library, selected row, then group cell, so the user is
    // told of the first thing missing. The comma expression shows the message and then answers 0.
    if (!s->library) return Refuse(dialog, "Target Library Error", kNoLibrary), 0;
    if (Selected(dialog, LIBRARY_GROUP_LIST) < 0) return Refuse(dialog, "Component Group Error", kNoGroup), 0;
    *group = SelectedGroup(dialog, s);
    if (!*group) return Refuse(dialog, "Component Group Error", kBadGroup), 0;
    return 1;
}

// The component is taken from the source pane's document, not from the list row; the selection in
// the list has put it there. In build mode the list is hidden and the pane already holds the
// wizard's lines, so no row is needed.
void AddSource(HWND dialog, LibraryManagerDialog* s) {
    int source = Selected(dialog, LIBRARY_SOURCE_LIST);
    if (!BuildMode(s) && source < 0) {
        Refuse(dialog, "Source Component Error",
               "No source component has been selected from\nthe current data file to be added to the target\nlibrary "
               "file.\n\nPlease select a component and try your request\nagain.");
        return;
    }
    Cell* group = nullptr;
    if (!NeedGroup(dialog, s, &group)) return;
    Cell* pane = s->sourcePane ? s->sourcePane->ActiveDataFile : nullptr;
    std::string refused;
    // Only AddGroupComponent can report a refused field; a failed AddBuiltComponent gives just the
    // beep.
    int added = BuildMode(s) ? AddBuiltComponent(s->library, group, pane, PaneDocument(s->libraryPane))
                             : AddGroupComponent(s->library, group, pane ? GetDefaultComponentText(pane) : nullptr, &refused);
    if (!added) {
        ErrorBeep();
        if (!refused.empty()) ShowStatusText(s->owner, (refused + " may not hold \",\" or \"|\"; the name no blank").c_str());
        return;
    }
    // The selected row is an argument, so it is read before FillLibraryGroups empties the group
    // list. The same group is thus selected again and shows its new component.
    FillLibraryGroups(dialog, s, s->libraryName, Selected(dialog, LIBRARY_GROUP_LIST));
}

// Deletes the selected components; `quiet` after a Cut, whose checks ran.
void DeleteMembers(HWND dialog, LibraryManagerDialog* s) {
    Cell* group = nullptr;
    if (!NeedGroup(dialog, s, &group)) return;
    // The cells are collected before anything is deleted, so the rows are all resolved against the
    // same list. A selected placeholder row yields no cell and leads to the refusal below.
    std::vector<Cell*> doomed;
    for (int row : SelectedMembers(dialog))
        if (Cell* m = MemberAt(s, row)) doomed.push_back(m);
    if (doomed.empty()) {
        Refuse(dialog, "Target Component Error",
               "No target components have been selected to be\ndeleted from the specified library file.\n\nPlease select "
               "a component and try your request\nagain.");
        return;
    }
    // The pane may be showing one of the components about to go, so it is emptied before they are
    // deleted.
    ShowInPane(s->libraryPane, nullptr);
    for (Cell* m : doomed) DeleteGroupComponent(s->library, m);
    ClearEdits(dialog, s);
    FillGroupComponents(dialog, s, group);
}

// Answers 1 only after the text has been handed to the clipboard call. Cut depends on this answer:
// it deletes the members only when it gets 1.
int CopyMembers(HWND dialog, LibraryManagerDialog* s) {
    Cell* group = nullptr;
    if (!NeedGroup(dialog, s, &group)) return 0;
    std::vector<int> rows = SelectedMembers(dialog);
    if (rows.empty()) {
        Refuse(dialog, "Target Component Error",
               "No target components have been selected for\nprocessing.\n\nPlease select one or more components and "
               "try\nyour request again.");
        return 0;
    }
    // The caret row, the one with the focus rectangle, must be a real component. This also stops a
    // copy of the "<no components>" row, which counts as selected but has no member.
    int caret = int(SendDlgItemMessageA(dialog, LIBRARY_MEMBER_LIST, LB_GETCARETINDEX, 0, 0));
    if (!MemberAt(s, caret)) {
        Refuse(dialog, "Component Error",
               "The target component is not valid.\n\nPlease select a different component and try\nyour request again.");
        return 0;
    }
    // One text is gathered for each selected component, in list order, and ComponentClipboardText
    // joins them into a single clipboard text.
    std::vector<std::vector<std::string>> texts;
    for (int row : rows)
        if (Cell* m = MemberAt(s, row)) texts.push_back(GroupComponentText(PaneDocument(s->libraryPane), m));
    PutClipboardText(s->owner->Frame, ComponentClipboardText(texts), nullptr, 0);
    PlayPeep();
    return 1;
}

void PasteMembers(HWND dialog, LibraryManagerDialog* s) {
    Cell* group = nullptr;
    if (!NeedGroup(dialog, s, &group)) return;
    std::string text;
    size_t recordSize = 0;
    if (!GetClipboardText(dialog, &text, nullptr, &recordSize)) {
        Refuse(dialog, "Clipboard Error",
               "The clipboard format is not valid.\n\nPlease copy a different component and try\nyour request again.");
        return;
    }
    std::string refused;
    // A negative answer means a refusal with nothing pasted, with `refused` naming the field or
    // empty for an incomplete component. Zero leaves the list as it is, and a positive answer
    // refills it.
    int pasted = PasteGroupComponents(s->library, group, text, &refused);
    if (pasted < 0) {
        ErrorBeep();
        ShowStatusText(s->owner, refused.empty() ? "The clipboard holds an incomplete component: nothing was pasted"
                                                 : (refused + " may not hold \",\" or \"|\"; nothing was pasted").c_str());
        return;
    }
    if (pasted > 0) FillGroupComponents(dialog, s, group);
}

// The LibraryGroupName dialog with a proposed name; the confirmed name, or
// empty when escaped.
std::string AskGroupName(LibraryManagerDialog* s, const std::string& proposed) {
    // The owner window's parameter buffer carries the name both ways: the proposal is written into
    // it before the dialog opens, and the answer is read from it afterwards.
    char* buffer = s->owner->ParameterBuffer.text;
    // A proposal longer than the buffer is cut and still terminated.
    std::snprintf(buffer, sizeof s->owner->ParameterBuffer.text, "%s", proposed.c_str());
    if (OpenCommandDialog(s->owner, "LibraryGroupName", kParamLibraryGroupName) <= 0) return std::string();
    // strnlen limits the read to the buffer, so the result does not depend on a terminator being
    // there.
    return std::string(buffer, strnlen(buffer, sizeof s->owner->ParameterBuffer.text));
}

// Adding needs only a library, since the selected group may be null; renaming and deleting need a
// selected group. OnCommand passes just these three commands, so whatever is neither add nor
// rename is a delete.
void GroupCommand(HWND dialog, LibraryManagerDialog* s, int command) {
    if (!s->library) {
        Refuse(dialog, "Target Library Error", kNoLibrary);
        return;
    }
    int row = Selected(dialog, LIBRARY_GROUP_LIST);
    if (command == kMenuAddGroup) {
        // A library that lists no groups gets only a beep, before any name is asked for.
        if (s->groups.empty()) return ErrorBeep(), void();
        std::string name = AskGroupName(s, "");
        if (!AddLibraryGroup(s->library, SelectedGroup(dialog, s), name)) return;
        // Keeps the row that was selected before the addition, or takes the first group when there
        // was none.
        FillLibraryGroups(dialog, s, s->libraryName, row < 0 ? 0 : row);
        return;
    }
    Cell* group = nullptr;
    if (!NeedGroup(dialog, s, &group)) return;
    if (command == kMenuRenameGroup) {
        std::string name = AskGroupName(s, LibraryGroupName(group));
        if (!RenameLibraryGroup(s->library, group, name)) return;
    } else if (!DeleteLibraryGroup(s->library, group)) {
        Refuse(dialog, "Component Group Error",
               "The target component group is not empty.\n\nPlease delete all members from the group\nand try your "
               "request again.");
        return;
    }
    ShowInPane(s->libraryPane, nullptr);
    // A renamed group keeps its row. After a deletion the row would name a different group, so
    // nothing is selected.
    FillLibraryGroups(dialog, s, s->libraryName, command == kMenuRenameGroup ? row : -1);
}

// Decides only whether the Paste entry is enabled; PasteMembers reads the clipboard again and does
// its own checks. The expected heading has 24 characters, so a text of 23 or fewer is turned down
// before the comparison, which ignores case.
bool ClipboardHoldsComponents(HWND dialog) {
    std::string text;
    size_t recordSize = 0;
    if (!GetClipboardText(dialog, &text, nullptr, &recordSize) || text.size() <= 23) return false;
    return StartsWithNoCase(text, "Quorvanta Clipboard Data");
}

void PopUpMenu(HWND dialog, LibraryManagerDialog* s, HWND list, int x, int y) {
    HMENU menu = CreatePopupMenu();
    if (GetDlgCtrlID(list) == LIBRARY_GROUP_LIST) {
        AppendMenuA(menu, MF_STRING, kMenuAddGroup, "&Add New Group");
        AppendMenuA(menu, MF_STRING, kMenuRenameGroup, "&Rename Selected Group");
        AppendMenuA(menu, MF_STRING, kMenuDeleteGroup, "&Delete Selected Group");
    } else {
        bool group = Selected(dialog, LIBRARY_GROUP_LIST) >= 0;
        // This counts selected rows, not components; CopyMembers and DeleteMembers look up the
        // cells themselves.
        bool any = !SelectedMembers(dialog).empty();
        auto state = [](bool on) { return UINT(MF_STRING | (on ? MF_ENABLED : MF_GRAYED)); };
        // In build mode there is no source row to select, so a selected group is enough to enable
        // this entry.
        AppendMenuA(menu, state(group && (BuildMode(s) || Selected(dialog, LIBRARY_SOURCE_LIST) >= 0)), kMenuAddSource,
                    "&Add Source Component");
        AppendMenuA(menu, state(any), kMenuCopy, "Copy to Clipboard");
        AppendMenuA(menu, state(any), kMenuCut, "Cut to Clipboard");
        AppendMenuA(menu, state(group && ClipboardHoldsComponents(dialog)), kMenuPaste, "Paste from Clipboard");
        AppendMenuA(menu, state(any), kMenuDelete, "&Delete from Library");
    }
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, kMenuEscape, "<E&scape>");
    // Without TPM_RETURNCMD the choice reaches the dialog as a WM_COMMAND with the entry's id, so
    // OnCommand handles menu entries and buttons alike.
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, 0, dialog, nullptr);
    // The menu belongs to no window, so it must be destroyed here or it would leak at each right
    // click.
    DestroyMenu(menu);
}

// The frame control in the dialog template only marks the place: its screen rectangle becomes the
// pane's position and size, and the control itself is hidden.
EditingWindow* OpenPane(HWND dialog, int frameId, uint32_t kind, const char* name) {
    HWND frame = GetDlgItem(dialog, frameId);
    RECT r;
    GetWindowRect(frame, &r);
    ShowWindow(frame, SW_HIDE);
    return OpenPreviewPane(reinterpret_cast<WindowHandle>(dialog), r.left, r.top, r.right - r.left, r.bottom - r.top,
                           KindAndCode(kind, kFileTypePlaceComponent), name);
}

// The panes are placed in screen coordinates and do not move with the dialog. The hidden frame
// controls do, as its children, so their rectangles still tell where each pane belongs.
void FollowFrames(HWND dialog, LibraryManagerDialog* s) {
    const struct { EditingWindow* pane; int frame; } panes[] = {{s->sourcePane, LIBRARY_SOURCE_FRAME}, {s->libraryPane, LIBRARY_PREVIEW_FRAME}};
    for (const auto& p : panes) {
        // Open centres the dialog before it creates the panes, and that move already brings a
        // WM_MOVE here while both are null.
        if (!p.pane || !p.pane->Frame) continue;
        RECT r;
        GetWindowRect(GetDlgItem(dialog, p.frame), &r);
        SetWindowPos(reinterpret_cast<HWND>(p.pane->Frame), nullptr, r.left, r.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// The setting is read as hexadecimal: "3" has bit 0 set, while "10" is 16 and has not. The buffer
// starts as zeros, so if nothing is written into it the result is 0.
uint32_t AdministratorFlags() {
    char value[33] = {};
    GetSetting(kAdministratorFlagsKey, value, sizeof value);
    return uint32_t(std::strtoul(value, nullptr, 16));
}

void Open(HWND dialog, LibraryManagerDialog* s) {
    SetDialogIcon(dialog);
    if (AdministratorFlags() & kAdminNoSourceChanges)
        for (int id : {LIBRARY_CONFIRM, LIBRARY_ADD, LIBRARY_DELETE}) EnableWindow(GetDlgItem(dialog, id), FALSE);
    HWND owner = GetWindow(dialog, GW_OWNER);
    RECT o, d;
    // Centres the dialog over its owner: with the owner from 100 to 900 and a width of 400, left
    // is (100 + 900 - 400) / 2 = 300. It comes before the panes open because they take their
    // position from the frames.
    if (owner && GetWindowRect(owner, &o) && GetWindowRect(dialog, &d)) {
        int w = d.right - d.left, h = d.bottom - d.top;
        SetWindowPos(dialog, nullptr, (o.left + o.right - w) / 2, (o.top + o.bottom - h) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Cell* document = s->owner->ActiveDataFile;
    // In a schematic the first and the last of the ten fields are labelled differently; the field
    // numbers stay the same.
    if (DataFileKind(document) == kEditorSchematic) {
        SetDlgItemTextA(dialog, LIBRARY_LABEL(0), "Symbol");
        SetDlgItemTextA(dialog, LIBRARY_LABEL(9), "Footprint");
    }
    s->sourcePane = OpenPane(dialog, LIBRARY_SOURCE_FRAME, kEditorSchematic, "Current File");
    if (s->sourcePane) CopyFootprintPreviewLayers(document, s->sourcePane->ActiveDataFile);
    s->libraryPane = OpenPane(dialog, LIBRARY_PREVIEW_FRAME, kEditorDrawing, "Place Component");
    if (s->libraryPane) MakeSymbolPreviewLayers(PaneDocument(s->libraryPane));
    if (BuildMode(s)) {
        ShowWindow(GetDlgItem(dialog, LIBRARY_SOURCE_LIST), SW_HIDE);
        if (s->sourcePane) {
            Cell* pane = s->sourcePane->ActiveDataFile;
            // The members form a ring that leads back to the document, so reaching `built` ends
            // the walk, as does a null. Only text lines are copied, as text, so the pane gets its
            // own lines and the wizard's document is merely read.
            for (Cell* m = FirstTextLineOf(s->built); m && m != s->built; m = NextMember(m))
                if (m->tag == kTagTextLine) AppendTextLine(pane, LibraryLineText(m).c_str());
            ShowInPane(s->sourcePane, FirstTextLineOf(pane));
        }
    } else {
        ShowWindow(GetDlgItem(dialog, LIBRARY_WIZARD_TEXT), SW_HIDE);
        // List box tab stops are in dialog units, a quarter of the average character width each,
        // so 72 puts the second column at about 18 characters.
        int tabStop = 72;
        SendDlgItemMessageA(dialog, LIBRARY_SOURCE_LIST, LB_SETTABSTOPS, 1, LPARAM(&tabStop));
        // The ring starts and ends at the document cell. Cells that give an empty row are not
        // offered as sources.
        for (Cell* m = NextMember(document); m != document; m = NextMember(m)) {
            std::string row = SourceComponentRow(m);
            if (row.empty()) continue;
            int at = int(SendDlgItemMessageA(dialog, LIBRARY_SOURCE_LIST, LB_ADDSTRING, 0, LPARAM(row.c_str())));
            // Each row carries its own cell, stored under the index LB_ADDSTRING returned.
            // OnCommand reads it back from there, so this list, unlike the others, does not depend
            // on rows matching a vector.
            SendDlgItemMessageA(dialog, LIBRARY_SOURCE_LIST, LB_SETITEMDATA, WPARAM(at), LPARAM(m));
        }
    }
    std::vector<std::string> names = ManagerLibraryNames(document);
    for (const std::string& name : names) SendDlgItemMessageA(dialog, LIBRARY_FILE_LIST, LB_ADDSTRING, 0, LPARAM(name.c_str()));
    if (names.empty()) SendDlgItemMessageA(dialog, LIBRARY_FILE_LIST, LB_ADDSTRING, 0, LPARAM("<no library files>"));
    // The bit and the check box have opposite senses: a set bit means the tips are shown, so the
    // "hide" box is checked when the bit is clear.
    if (!(s->owner->OptionFlags & 0x8000)) CheckDlgButton(dialog, DLG_HIDE_HELP_TIPS, BST_CHECKED);
    RegisterHoverHelp(dialog, 1);
    SetFocus(GetDlgItem(dialog, DLG_ESCAPE));
}

// The single way out for Confirm and Escape. Any saving must be done before it, since the library
// pane holds the opened libraries.
void Close(HWND dialog, LibraryManagerDialog* s, INT_PTR result) {
    ClosePreviewPane(s->sourcePane);
    ClosePreviewPane(s->libraryPane);
    // Cleared so that the closing calls after DialogBoxParamA in OpenLibraryManagerDialog do not
    // get panes that are already closed.
    s->sourcePane = s->libraryPane = nullptr;
    RegisterHoverHelp(dialog, 0);
    EndDialog(dialog, result);
}

// Closes the dialog only when no library failed to save, and the number from SaveModifiedLibraries
// becomes the dialog's result.
void Confirm(HWND dialog, LibraryManagerDialog* s) {
    std::string failed;
    int saved = SaveModifiedLibraries(s->libraryPane, &failed);
    if (!failed.empty()) {
        // What could not be written stays open with its changes.
        MessageBoxA(dialog, ("The library file\n" + failed + "\ncould not be written.").c_str(), "Library Save Error",
                    MB_OK);
        return;
    }
    Close(dialog, s, saved);
}

// Asks only when there are changes to lose. No is the default button, and any answer but Yes keeps
// the dialog open. The result 0 tells the caller that nothing was saved.
void Escape(HWND dialog, LibraryManagerDialog* s) {
    if (AnyLibraryModified(s->libraryPane) &&
        MessageBoxA(dialog,
                    "One or more library files have been modified during\nthis session.\n\nSelecting [YES] will discard "
                    "those changes and your\nwork will be lost.\n\nARE YOU SURE?",
                    "Library Escape Warning", MB_YESNOCANCEL | MB_DEFBUTTON2) != IDYES)
        return;
    Close(dialog, s, 0);
}

void OnCommand(HWND dialog, LibraryManagerDialog* s, int id, int notice) {
    // Relies on the ten field ids being consecutive, as EditLeft does when it turns an id into a
    // field index.
    if (id >= LIBRARY_FIELD(0) && id <= LIBRARY_FIELD(9)) {
        if (notice == EN_KILLFOCUS && !s->filling) EditLeft(dialog, s, id);
        return;
    }
    switch (id) {
    case LIBRARY_SOURCE_LIST:
        if (notice == LBN_SELCHANGE) {
            int row = Selected(dialog, LIBRARY_SOURCE_LIST);
            Cell* m = row >= 0 ? reinterpret_cast<Cell*>(SendDlgItemMessageA(dialog, LIBRARY_SOURCE_LIST, LB_GETITEMDATA, WPARAM(row), 0))
                               : nullptr;
            ShowInPane(s->sourcePane, m);
        }
        return;
    case LIBRARY_FILE_LIST:
        if (notice == LBN_SELCHANGE) ChooseLibrary(dialog, s);
        return;
    case LIBRARY_GROUP_LIST:
        if (notice == LBN_SELCHANGE) {
            // Another group makes the shown component out of date, so its fields and preview go
            // before the new components are listed.
            ClearEdits(dialog, s);
            ShowInPane(s->libraryPane, nullptr);
            FillGroupComponents(dialog, s, SelectedGroup(dialog, s));
        }
        return;
    case LIBRARY_MEMBER_LIST:
        if (notice == LBN_SELCHANGE) ChooseMembers(dialog, s);
        return;
    case LIBRARY_ADD:
    case kMenuAddSource: AddSource(dialog, s); return;
    case LIBRARY_DELETE:
    case kMenuDelete: DeleteMembers(dialog, s); return;
    case kMenuCopy: CopyMembers(dialog, s); return;
    case kMenuCut:
        // The members are deleted only after a successful copy, so a refused copy leaves the
        // library untouched.
        if (CopyMembers(dialog, s)) DeleteMembers(dialog, s);
        return;
    case kMenuPaste: PasteMembers(dialog, s); return;
    case kMenuAddGroup:
    case kMenuRenameGroup:
    case kMenuDeleteGroup: GroupCommand(dialog, s, id); return;
    case DLG_HIDE_HELP_TIPS:
        // The check box changes its mark at each click, so flipping the bit keeps the two in step
        // with the state Open set up.
        s->owner->OptionFlags ^= 0x8000;
        return;
    case LIBRARY_CONFIRM: Confirm(dialog, s); return;
    case DLG_ESCAPE:
    // IDCANCEL comes from the Esc key and the close box, which thus get the same warning as the
    // Escape button.
    case IDCANCEL: Escape(dialog, s); return;
    default: return;
    }
}

INT_PTR CALLBACK LibraryManagerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    LibraryManagerDialog* s = DialogState<LibraryManagerDialog>(dialog);
    switch (message) {
    case WM_INITDIALOG:
        s = reinterpret_cast<LibraryManagerDialog*>(lParam);
        // Must come before Open, which moves the dialog and so re-enters this procedure with
        // WM_MOVE.
        SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(s));
        Open(dialog, s);
        // Open has set the focus itself; TRUE would let the system move it to the default control.
        return FALSE;
    case WM_COMMAND:
        if (s) OnCommand(dialog, s, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_CONTEXTMENU: {
        HWND list = reinterpret_cast<HWND>(wParam);
        int id = GetDlgCtrlID(list);
        if (!s || (id != LIBRARY_GROUP_LIST && id != LIBRARY_MEMBER_LIST)) break;
        // The casts to short keep the sign of screen coordinates left of or above the primary
        // monitor: 0xFFF6 becomes -10, not 65526.
        PopUpMenu(dialog, s, list, short(LOWORD(lParam)), short(HIWORD(lParam)));
        return TRUE;
    }
    case WM_MOVE:
        if (s) FollowFrames(dialog, s);
        return FALSE;
    default: break;
    }
    return FALSE;
}

}  // namespace

// Answers 0 without opening anything unless the window holds a PCB or schematic document.
// Otherwise it answers the positive result of Confirm, and 0 for an escape or a dialog that could
// not be created.
int OpenLibraryManagerDialog(EditingWindow* window, WindowHandle owner, Cell* built) {
    if (!window || !window->ActiveDataFile) return 0;
    const int kind = DataFileKind(window->ActiveDataFile);
    if (kind != kEditorPcb && kind != kEditorSchematic) return 0;
    // A local is enough because DialogBoxParamA returns only after the dialog has ended.
    LibraryManagerDialog state{window, built, nullptr, nullptr, nullptr, {}, {}, {}, false};
    HWND parent = reinterpret_cast<HWND>(owner ? owner : window->Frame);
    INT_PTR answer = DialogBoxParamA(GetModuleHandleA(nullptr), "SetupLibraryAddDel", parent, LibraryManagerProc,
                                     LPARAM(&state));
    // After Close both pointers are null; these calls matter when the dialog ended without passing
    // through it.
    ClosePreviewPane(state.sourcePane);
    ClosePreviewPane(state.libraryPane);
    return answer > 0 ? int(answer) : 0;
}
