// UpdateMenuState: reads a pop-up menu into the portable entries, asks the
// rules of shell/menustate.cpp for their states and writes them back, and
// rebuilds the File menu's entries that depend on the window. Called by the
// frame for every WM_INITMENUPOPUP that is not about the system menu.
#include "shell/win32/menustate.h"

#include <string>
#include <vector>

#include "core/editwindow.h"
#include "shell/commandcodes.h"
#include "shell/menustate.h"

namespace {

// Brings a pop-up menu up to date as it opens. UpdateMenuState finds the rule from the pop-up's
// place and title in the menu bar, gathers facts about the window and clipboard, and has
// MenuItemStates answer a state for the entries, which ApplyStates writes back by position. The
// File menu is rebuilt first; as inserting and deleting shift positions, its entries are read
// afresh for each step. Titles take part in the decisions, so changing a caption in the resources
// can change which rule applies.
std::string MenuText(HMENU menu, int position) {
    char text[512];
    int n = GetMenuStringA(menu, UINT(position), text, sizeof text, MF_BYPOSITION);
    return n > 0 ? std::string(text, size_t(n)) : std::string();
}

std::vector<MenuEntry> ReadMenuEntries(HMENU menu) {
    std::vector<MenuEntry> entries;
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; i++) {
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_FTYPE;
        GetMenuItemInfoA(menu, UINT(i), TRUE, &info);
        MenuEntry e;
        e.isPopup = info.hSubMenu != nullptr;
        // A submenu or separator carries no command, so its id is set to 0 and cannot be mistaken
        // for one. Entries are added for all positions, keeping the vector's index equal to the
        // menu position.
        e.id = e.isPopup || (info.fType & MFT_SEPARATOR) ? 0 : uint16_t(info.wID);
        e.text = MenuText(menu, i);
        entries.push_back(e);
    }
    return entries;
}

// CF_TEXT and CF_DIB as the rules look at them; the clipboard is opened with
// the frame as owner and closed again at once.
ClipboardFacts ReadClipboardFacts(HWND owner) {
    ClipboardFacts facts = {};
    facts.image = IsClipboardFormatAvailable(CF_DIB) != 0;
    // Whether there is an image is known without opening the clipboard. If another program holds
    // it open, the text facts stay false.
    if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(owner)) return facts;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        SIZE_T size = GlobalSize(data);
        if (const char* text = static_cast<const char*>(GlobalLock(data))) {
            // The size is tested before the first character is read. The memory still belongs to
            // the clipboard, so it is unlocked but not freed.
            facts.text = size > 0 && text[0] != 0;
            facts.nativeText = IsNativeClipboardText(text, size);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return facts;
}

void SetEnabled(HMENU menu, UINT item, UINT byWhat, bool enabled) {
    EnableMenuItem(menu, item, byWhat | (enabled ? MF_ENABLED : MF_GRAYED));
}

void ApplyStates(HMENU menu, const std::vector<MenuItemState>& states) {
    // States are matched to entries by index, so the menu must not change between reading its
    // entries and this loop; kMenuKeep leaves an entry as it is.
    for (size_t i = 0; i < states.size(); i++)
        if (states[i] != kMenuKeep) SetEnabled(menu, UINT(i), MF_BYPOSITION, states[i] == kMenuEnabled);
}

// Deleting the first entry moves the others up, so position 0 is deleted until none is left.
// DeleteMenu also destroys a submenu that hangs on the entry.
void ClearMenu(HMENU menu) {
    while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
}

// The entry at `position` becomes a submenu with this caption (made when it
// is a plain item), emptied; answers the submenu.
HMENU MakeSubmenuAt(HMENU menu, int position, const char* caption, bool insert) {
    // With `insert` a new entry is put before the one at `position`, which is left alone;
    // otherwise that entry's submenu is reused or the entry is turned into one. Once attached, the
    // submenu is owned by the menu.
    HMENU sub = insert ? nullptr : GetSubMenu(menu, position);
    if (!sub) {
        sub = CreatePopupMenu();
        if (insert)
            InsertMenuA(menu, UINT(position), MF_BYPOSITION | MF_POPUP | MF_STRING, UINT_PTR(sub), caption);
        else
            ModifyMenuA(menu, UINT(position), MF_BYPOSITION | MF_POPUP | MF_STRING, UINT_PTR(sub), caption);
    }
    ClearMenu(sub);
    return sub;
}

void RebuildReOpen(HMENU menu, const MenuFacts& facts) {
    FileMenuPlaces places = FindFileMenuPlaces(ReadMenuEntries(menu));
    if (places.reOpen < 0) return;
    // The place found may be the end of the menu or hold some other entry; if no submenu is there,
    // a new one is inserted.
    bool isPopup = places.reOpen < GetMenuItemCount(menu) && GetSubMenu(menu, places.reOpen);
    HMENU sub = MakeSubmenuAt(menu, places.reOpen, kReOpenCaption, !isPopup);
    std::vector<std::string> lines = ReOpenLines();
    for (size_t n = 0; n < lines.size(); n++)
        AppendMenuA(sub, MF_STRING, CMD_FILE_REOPEN_FIRST + n, lines[n].c_str());
    if (!lines.empty()) {
        AppendMenuA(sub, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(sub, MF_STRING, CMD_FILE_PURGE_MISSING, "Purge Non-existent Files");
        AppendMenuA(sub, MF_STRING, CMD_FILE_REMOVE_ALL_NAMES, "Remove All File Names");
    }
    SetEnabled(menu, UINT(places.reOpen), MF_BYPOSITION, !lines.empty() || facts.alwaysEnableItems);
}

void RebuildSelect(HMENU menu, EditingWindow* window, const MenuFacts& facts) {
    FileMenuPlaces places = FindFileMenuPlaces(ReadMenuEntries(menu));
    if (places.select < 0) return;
    SelectPlan plan = PlanSelectEntry(window, facts);
    if (plan.asSubmenu) {
        HMENU sub = MakeSubmenuAt(menu, places.select, kSelectCaption, false);
        for (size_t n = 0; n < plan.lines.size(); n++)
            AppendMenuA(sub, MF_STRING, CMD_FILE_SELECT_FIRST + n, plan.lines[n].c_str());
        if (plan.marked >= 0)
            CheckMenuRadioItem(sub, 0, UINT(plan.lines.size() - 1), UINT(plan.marked), MF_BYPOSITION);
        SetEnabled(menu, UINT(places.select), MF_BYPOSITION, true);
        return;
    }
    if (GetSubMenu(menu, places.select)) {   // deleting the entry destroys its submenu
        DeleteMenu(menu, UINT(places.select), MF_BYPOSITION);
        InsertMenuA(menu, UINT(places.select), MF_BYPOSITION | MF_STRING, CMD_FILE_SELECT, kSelectCaption);
    }
    SetEnabled(menu, UINT(places.select), MF_BYPOSITION, plan.enabled);
}

void RebuildQuitAndShutDown(HMENU menu, const MenuFacts& facts) {
    FileMenuPlaces places = FindFileMenuPlaces(ReadMenuEntries(menu));
    bool shutDown = WantsShutDownItem(facts);
    if (shutDown && places.shutDown < 0) AppendMenuA(menu, MF_STRING, CMD_FILE_SHUT_DOWN, kShutDownCaption);
    if (!shutDown && places.shutDown >= 0) DeleteMenu(menu, UINT(places.shutDown), MF_BYPOSITION);

    // Adding or deleting the shut-down entry may have moved the rest, so the places found before
    // no longer hold.
    places = FindFileMenuPlaces(ReadMenuEntries(menu));
    bool quit = WantsQuitItem(facts);
    if (quit && places.quit < 0) {
        // Quit goes directly before Exit, or at the end of a menu that has no Exit.
        if (places.exit >= 0)
            InsertMenuA(menu, UINT(places.exit), MF_BYPOSITION | MF_STRING, CMD_FILE_QUIT, kQuitCaption);
        else
            AppendMenuA(menu, MF_STRING, CMD_FILE_QUIT, kQuitCaption);
    }
    if (!quit && places.quit >= 0) DeleteMenu(menu, UINT(places.quit), MF_BYPOSITION);
}

void UpdateFileMenu(EditingWindow* window, HMENU menu, const MenuFacts& facts) {
    for (uint16_t id : {CMD_FILE_SLAVE_WINDOW, CMD_FILE_SIBLING_WINDOW, CMD_FILE_COUSIN_WINDOW}) {
        MenuItemState s = WindowCommandState(facts, id);
        SetEnabled(menu, id, MF_BYCOMMAND, s == kMenuEnabled);   // also inside the New submenu
    }
    RebuildReOpen(menu, facts);
    RebuildSelect(menu, window, facts);
    RebuildQuitAndShutDown(menu, facts);
    // This comes last because the states refer to the rebuilt menu's positions; a state other than
    // kMenuKeep replaces what the steps above set.
    ApplyStates(menu, MenuItemStates(kRuleFile, facts, ReadMenuEntries(menu)));
}

// The submenu titled "Color &Depth" marks the pixel type of the current image.
void MarkColorDepth(HMENU menu, const std::vector<MenuEntry>& entries, const MenuFacts& facts) {
    for (size_t i = 0; i < entries.size(); i++) {
        if (!entries[i].isPopup || entries[i].text != "Color &Depth") continue;
        HMENU depth = GetSubMenu(menu, int(i));
        int count = GetMenuItemCount(depth);
        // The old marks are cleared first, since a negative depthItem sets no new one and a stale
        // mark would remain.
        for (int k = 0; k < count && k < 7; k++) CheckMenuItem(depth, UINT(k), MF_BYPOSITION | MF_UNCHECKED);
        if (facts.depthItem >= 0 && facts.depthItem < count)
            CheckMenuRadioItem(depth, 0, UINT(count < 7 ? count - 1 : 6), UINT(facts.depthItem), MF_BYPOSITION);
    }
}

}  // namespace

int UpdateMenuState(EditingWindow* window, HMENU popup, int position) {
    if (!window || !popup) return 0;
    HWND frame = reinterpret_cast<HWND>(window->Frame);
    HMENU bar = frame ? GetMenu(frame) : nullptr;
    if (!bar) bar = reinterpret_cast<HMENU>(window->Menu);

    MenuRule rule = kRuleSubmenu;
    // For a nested submenu, `position` counts within its parent and may also fit the bar, so the
    // handle has to match as well before the title is used; otherwise kRuleSubmenu stands.
    if (bar && position >= 0 && position < GetMenuItemCount(bar) && GetSubMenu(bar, position) == popup) {
        std::string title = MenuText(bar, position);
        rule = MenuRuleOf(position, title.c_str());
    }
    ClipboardFacts clipboard = {};
    // The clipboard is read just for the two menus that need it, because other programs cannot
    // open it meanwhile.
    if (rule == kRuleEdit || rule == kRuleBlock) clipboard = ReadClipboardFacts(frame);
    MenuFacts facts = GatherMenuFacts(window, clipboard);

    if (rule == kRuleFile) {
        UpdateFileMenu(window, popup, facts);
        return 1;
    }
    std::vector<MenuEntry> entries = ReadMenuEntries(popup);
    ApplyStates(popup, MenuItemStates(rule, facts, entries));
    if (rule == kRuleSubmenu) {
        MarkColorDepth(popup, entries, facts);
        // 0 means a nested submenu, as it does for a missing window or menu; a pop-up of the bar
        // whose title gives another rule answers 1.
        return 0;
    }
    return 1;
}
