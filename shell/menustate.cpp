// The rules of the menu state, read from an EditingWindow and applied to a
// menu by shell/win32/menustate.cpp. Nothing here changes a document, the
// window or the settings.
#include "shell/menustate.h"

#include <cstring>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/docinfo.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/pixelbuffer.h"
#include "core/settings.h"
#include "core/textchain.h"
#include "pixel/rotate.h"
#include "shell/commandcodes.h"
#include "shell/trayicon.h"

// Works in two stages: GatherMenuFacts reads the window, its ring and the active document once
// into a MenuFacts record, and the rule functions then decide from that record and the menu entry
// alone. MenuRuleOf picks the rule from a menu's place and title, and MenuItemStates runs it over
// the entries and applies the always-enable option to the result. PlanSelectEntry also goes back
// to the ring for the document names, so its facts must come from the same window with the ring
// unchanged. WindowCommandState covers the three window commands that MenuItemStates leaves alone.
const char kClipboardTag[] = "Quorvanta Clipboard Data";
const char kSelectCaption[] = "Se&lect";
const char kReOpenCaption[] = "&Re-Open";
const char kQuitCaption[] = "&Quit -- Close Window";
const char kShutDownCaption[] = "Sh&ut Down Quorvanta";

namespace {

constexpr int kReOpenLimit = 10;
constexpr int kSelectSubmenuLimit = 10;

bool IsDrawnKind(int kind) {
    return kind == kItemLine || kind == kItemArc || kind == kItemSpiral || kind == kItemPad || kind == kItemText;
}

// The facts of the file's items, Components entered: a Component continues
// with its inner-list head, and the end of an inner list leads back through
// the head's link to the member after the Component.
void GatherItemFacts(Cell* head, MenuFacts* facts) {
    // A single loop walks nested lists without recursion. After each step the inner while climbs
    // out of as many lists as end at that point: an empty inner list is left at once, and two
    // Components ending together are left in one go. The test against head must come first,
    // because the file's own head also has a link, which leads to its node in the window ring, and
    // climbing through it would leave the file.
    Cell* member = NextMember(head);
    while (member != head) {
        const uint8_t kind = ItemKind(member);
        if (IsDrawnKind(kind)) {
            if (ItemMarks(member)) facts->highlighted = 1;
            if ((member->subType >> 4) == kOriginFloodFill) facts->floodLines = 1;
            if (member->value == kRatnestLayer) facts->ratsnest = 1;
        }
        // The link and its zero tag are checked before CellChars reads the first character, so a
        // line without such a cell is passed over.
        if (member->tag == kTagTextLine && member->link && member->link->tag == 0 && CellChars(member->link)[0] == '|')
            facts->dbaseText = 1;
        member = (kind == kTagDataFileNode && member->link) ? NextMember(member->link) : NextMember(member);
        while (member != head && member->tag == 0 && member->link) member = NextMember(member->link);
    }
}

// Only a PixelArray of the file's own ring counts as "has a pixel array".
int HasTopLevelPixelArray(Cell* head) {
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (m->tag == kTagPixelArray) return 1;
    return 0;
}

// The stack records sit among the first members after the head.
void GatherUndoFacts(Cell* head, MenuFacts* facts) {
    // At most four members are examined, so a stack record placed further back would go unnoticed.
    // A record whose link is null counts as an empty stack and leaves its fact at 0.
    Cell* m = NextMember(head);
    for (int i = 0; i < 4 && m != head; i++, m = NextMember(m)) {
        if (m->tag != kTagHeaderRecord) continue;
        if (CellKey(m) == kHeaderKeyUndoStack && m->link) facts->undoStack = 1;
        if (CellKey(m) == kHeaderKeyRedoStack && m->link) facts->redoStack = 1;
    }
}

// The file's name, or an empty text.
std::string FileNameOf(Cell* head) {
    char name[1024];
    Cell* record = FindHeaderRecord(head, kHeaderKeyFileName);
    if (!record || CopyRecordText(name, sizeof name, record) <= 0) return std::string();
    return name;
}

// Whether "Shell for .ext files" holds a command for the file: the
// extension runs from the name's last "." up to the first blank or control
// character.
int HasShellCommand(Cell* head) {
    // For "parts.dbf (2)" the dot is at 5 and the scan stops at the blank at 9, giving the key
    // "Shell for .dbf files". A name without a dot, which includes the empty name of an unnamed
    // file, has no command.
    std::string name = FileNameOf(head);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return 0;
    // The cast to uint8_t in the scan keeps characters above 127 in the extension; as signed chars
    // they would compare below the blank and cut it short.
    size_t end = dot;
    while (end < name.size() && uint8_t(name[end]) > ' ') end++;
    std::string key = "Shell for " + name.substr(dot, end - dot) + " files";
    char value[257];
    return GetSetting(key.c_str(), value, sizeof value) > 0;
}

// The window's current pixel array without choosing it: the PixelArray
// whose ordinal the DefaultPix record prefers, else the last one.
Cell* CurrentPixelArrayOf(Cell* head) {
    Cell* record = FindHeaderRecord(head, kHeaderKeyDefaultPix);
    // With no record the preferred ordinal is 0x7FFF, which an ordinary file does not reach, so
    // the last array wins. With three arrays, a record value of 2 gives the second, and 5 gives
    // the third because the count never gets there. A file without arrays gives null.
    int preferred = record ? record->value : 0x7FFF;
    Cell* last = nullptr;
    int ordinal = 0;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        // Only the low four bits of the tag are compared, so an array with higher tag bits set is
        // found here although HasTopLevelPixelArray, which compares the whole tag, does not count
        // it.
        if ((m->tag & 0x0F) != kTagPixelArray) continue;
        last = m;
        if (++ordinal == preferred) return m;
    }
    return last;
}

// The ring's head is the starting point and is not counted, so an empty ring gives 0.
int CountRing(Cell* ring) {
    int n = 0;
    for (Cell* m = NextMember(ring); m != ring; m = NextMember(m)) n++;
    return n;
}

// A range test: it relies on the order of the syntax constants, and a kind inserted between these
// two would be taken in as well.
bool IsSyntaxWithGroups(int kind) { return kind >= kSyntaxCLike && kind <= kSyntaxHtml; }

MenuItemState StateOf(bool enabled) { return enabled ? kMenuEnabled : kMenuGreyed; }

// Submenus have id 0 too, so the id alone does not tell a separator.
bool IsSeparator(const MenuEntry& e) { return e.id == 0 && !e.isPopup; }

// Rule C.
MenuItemState GrabState(const MenuFacts& f, const MenuEntry& e) {
    // Without a document the whole menu is grey. With one, just the commands that transform the
    // grabbed items depend on a grab, and a command not listed in the switch is enabled.
    if (!f.hasFile) return kMenuGreyed;
    switch (e.id) {
    case CMD_GRAB_ROTATE_90:
    case CMD_GRAB_ROTATE_N:
    case CMD_GRAB_MIRROR_X:
    case CMD_GRAB_MIRROR_Y:
    case CMD_GRAB_MIRROR_TB:
    case CMD_GRAB_SCALE:
        return StateOf(f.grabbing);
    default:
        return kMenuEnabled;
    }
}

// Rule D.
MenuItemState EditState(const MenuFacts& f, const MenuEntry& e) {
    if (!f.hasFile) return kMenuGreyed;
    // Submenus carry no command id, so this one is recognised by its exact caption before the
    // switch; under another caption it would reach the default and be enabled. In a text window it
    // follows the syntax, in other windows the pixel array.
    if (e.isPopup && e.text == "&Image Processing")
        return StateOf(f.editorKind == kEditorText ? IsSyntaxWithGroups(f.syntaxKind) : f.hasPixelArray);
    switch (e.id) {
    case CMD_EDIT_PASTE:
        return StateOf(f.clipboard.image || f.clipboard.nativeText);
    case CMD_TEXT_TOP_OF_GROUP:
    case CMD_TEXT_BOTTOM_OF_GROUP:
        return StateOf(IsSyntaxWithGroups(f.syntaxKind));
    case CMD_TEXT_DBASE_COLUMNIZE:
    case CMD_TEXT_MULTI_DBASE_COLUMNIZE:
    case CMD_TEXT_DBASE_COMPACT:
        return StateOf(f.dbaseText);
    case CMD_TEXT_FILE_ALIGNMENT:
    case CMD_TEXT_FILE_COMPARISON:
        return StateOf(f.otherWindowInRing);
    case CMD_TEXT_SHELL_EXECUTE:
        return StateOf(f.shellCommand);
    case CMD_TEXT_IMAGE_MAP:
        return StateOf(f.syntaxKind == kSyntaxHtml);
    case CMD_TEXT_RETURN_TO_GRAPHICS:
        // This asks for the document's own kind, not the window's editor kind: a drawing being
        // viewed as text has a kind of its own to return to, a plain text file has not.
        return StateOf(f.fileOwnKind != kEditorText);
    default:
        return kMenuEnabled;
    }
}

// Rule E.
MenuItemState DeleteState(const MenuFacts& f, const MenuEntry& e) {
    if (!f.hasFile) return kMenuGreyed;
    switch (e.id) {
    case CMD_DELETE_GRABBED: return StateOf(f.grabbing);
    // A grab takes precedence: with items both grabbed and highlighted, deleting the grabbed ones
    // is offered and the highlighted and flood-line deletions are grey.
    case CMD_DELETE_HIGHLIGHTED: return StateOf(!f.grabbing && f.highlighted);
    case CMD_DELETE_FLOOD_LINES: return StateOf(!f.grabbing && f.floodLines);
    default: return kMenuEnabled;
    }
}

// Rule F.
MenuItemState UndoState(const MenuFacts& f, const MenuEntry& e) {
    if (!f.hasFile) return kMenuGreyed;
    switch (e.id) {
    case CMD_UNDO_EVENT:
    case CMD_UNDO_ALL:
    case CMD_PURGE_UNDO:
        return StateOf(f.undoStack);
    case CMD_REDO_EVENT:
    case CMD_REDO_ALL:
    case CMD_PURGE_REDO:
        return StateOf(f.redoStack);
    default:
        return kMenuEnabled;
    }
}

// Rule G.
MenuItemState BlockState(const MenuFacts& f, const MenuEntry& e) {
    if (!f.hasFile) return kMenuGreyed;
    if (f.editorKind == kEditorText) {
        switch (e.id) {
        // The flags are bits, so a line block (4) greys the column sort, which needs bit 2, but
        // enables the point plot, which accepts any of the three kinds.
        case CMD_TEXT_COLUMN_SORT: return StateOf(f.textBlockFlags & 2);
        case CMD_TEXT_POINT_PLOT: return StateOf(f.textBlockFlags & 7);
        case CMD_TEXT_MARK_GROUP: return StateOf(IsSyntaxWithGroups(f.syntaxKind));
        case CMD_TEXT_PASTE: return StateOf(f.clipboard.text);
        default: return kMenuEnabled;
        }
    }
    // Outside text windows the commands split on one fact: the two that define a block are open
    // while there is none, and those that act on a block are open once there is one. Pasting
    // depends on the clipboard instead, and needs the tagged text where a text window takes any
    // text.
    switch (e.id) {
    case CMD_BLOCK_RECTANGLE:
    case CMD_BLOCK_POLYLINE:
        return StateOf(!f.blockDefined);
    case CMD_BLOCK_RELEASE:
    case CMD_BLOCK_LAYERS:
    case CMD_BLOCK_ROTATE:
    case CMD_BLOCK_MOVE:
    case CMD_BLOCK_COPY:
    case CMD_BLOCK_DELETE_INSIDE:
    case CMD_BLOCK_DELETE_OUTSIDE:
    case CMD_BLOCK_COPY_TO_CLIPBOARD:
    case CMD_BLOCK_BUILD_COMPONENT:
    case CMD_BLOCK_NEST_COMPONENT:
    case CMD_BLOCK_FLOOD_FILL:
    case CMD_BLOCK_TEAR_DROP:
    case CMD_BLOCK_TRACK_ISOLATION:
    case CMD_BLOCK_ISOLATION_OUTPUT:
        return StateOf(f.blockDefined);
    case CMD_BLOCK_PASTE:
        return StateOf(f.clipboard.nativeText);
    default:
        return kMenuEnabled;
    }
}

// Rule H: the program's own set-up entries do not need a document.
MenuItemState SetupState(const MenuFacts& f, const MenuEntry& e) {
    static const char* const kAlways[] = {
        "Pag&e", "&Admin", "&Options", "&User Preferences", "&Components", "&Keystroke Macros",
        "Screen &Font", "&Printer Font", "Mouse &Wheel", "Shell E&xecute",
    };
    // The comparison is exact, "&" and case included, so a caption changed in the menu resource
    // must be changed in this list too; otherwise the entry falls back to needing a document.
    for (const char* title : kAlways)
        if (e.text == title) return kMenuEnabled;
    return StateOf(f.hasFile);
}

// Rule I.
MenuItemState NetsState(const MenuFacts& f, const MenuEntry& e) {
    if (!f.hasFile) return kMenuGreyed;
    switch (e.id) {
    case CMD_NET_NAME:
    case CMD_NET_IMAGE:
    case CMD_NET_CLEAR_HIGHLIGHT:
        // The highlight may sit on an item inside a Component, since GatherItemFacts enters those.
        return StateOf(f.highlighted);
    case CMD_NET_UNRATNEST:
        return StateOf(f.ratsnest);
    default:
        return kMenuEnabled;
    }
}

// Rule L. Camera and stacking need no document; Moon Sequence runs without
// one and is greyed while a document is open.
MenuItemState AstroState(const MenuFacts& f, const MenuEntry& e) {
    // There is no early exit for a missing document as in the other rules. The entries that need a
    // pixel array still turn grey then, because hasPixelArray stays 0 without a file.
    if (e.isPopup) return e.text == "Color Ma&trix" ? StateOf(f.hasPixelArray) : kMenuEnabled;
    switch (e.id) {
    case CMD_ARRAY_CAMERA:
    case CMD_ARRAY_STACK_IMAGES:
        return kMenuEnabled;
    case CMD_ARRAY_MOON_SEQUENCE:
        return StateOf(!f.hasFile);
    case CMD_ARRAY_PROFILE_LINE:
    case CMD_ARRAY_PROFILE_VIEW:
    case CMD_ARRAY_REMOVE_GRADIENT:
    case CMD_ARRAY_RENDER_FLAT:
    case CMD_ARRAY_ALTERNATE_IMAGE:
    case CMD_ARRAY_MASK_IMAGE:
    case CMD_ARRAY_SUBTRACTION:
    case CMD_ARRAY_DIVISION:
    case CMD_ARRAY_MOON_CENTER:
        return StateOf(f.hasPixelArray);
    default:
        return kMenuEnabled;
    }
}

// Rule B, for the entries of the File menu itself; the New submenu's window
// commands are set by WindowCommandState.
MenuItemState FileState(const MenuFacts& f, const MenuEntry& e, int position, const FileMenuPlaces& places) {
    // These two places are compared before the id, since a submenu has id 0 and can be told only
    // by position. An absent place is -1, which no position equals.
    if (position == places.reportsPopup) return StateOf(f.hasFile);
    if (position == places.pixelImage) return StateOf(f.hasPixelArray);
    switch (e.id) {
    case CMD_FILE_LOAD_IMAGE:
    case CMD_FILE_CLOSE:
    case CMD_FILE_ERASE:
    case CMD_FILE_SAVE_AS:
    case CMD_FILE_PRINT:
    case CMD_FILE_GERBER_OUT:
    case CMD_FILE_BOM_OUT:
    case CMD_FILE_BOM_IMPORT:
        return StateOf(f.hasFile);
    case CMD_FILE_SAVE:
        // With the option on, an unmodified document can still be saved; without it, Save waits
        // for a modification.
        return StateOf(f.alwaysEnableSave ? f.hasFile : f.fileModified);
    case CMD_FILE_SAVE_MODIFIED:
        // The command saves every modified document, the active one too: it
        // is offered whenever one of them is modified.
        return StateOf(f.modifiedFiles > 0);
    case CMD_FILE_NEXT:
        return StateOf(f.nextIsFile);
    case CMD_FILE_PREVIOUS:
        return StateOf(f.previousIsFile);
    default:
        return kMenuKeep;   // Open, Total Recall, Exit ...; the rebuilt entries are set apart
    }
}

}  // namespace

int IsNativeClipboardText(const char* data, size_t size) {
    // The terminating zero is left out, giving 24 characters. The size is checked before the
    // comparison, so a shorter clipboard block is not read past its end.
    size_t n = sizeof kClipboardTag - 1;
    return data && size >= n && EqualNoCase(data, kClipboardTag, n);
}

// The row number is itself the answer, so the rows must stay in the order of the submenu's
// entries. For example (1, -32) gives 3, (4, -32) gives 6, and (3, 8) matches no row and gives -1.
int ColorDepthItem(int channels, int bits) {
    struct DepthRow { int channels, bits; };
    static const DepthRow kDepths[] = {{1, 16}, {1, -16}, {1, 32}, {1, -32}, {1, 8}, {4, 8}, {4, -32}};
    for (int i = 0; i < int(sizeof kDepths / sizeof kDepths[0]); i++)
        if (kDepths[i].channels == channels && kDepths[i].bits == bits) return i;
    return -1;
}

MenuFacts GatherMenuFacts(EditingWindow* window, const ClipboardFacts& clipboard) {
    MenuFacts f = {};
    f.clipboard = clipboard;
    // Zero is a valid index for both of these, so "none" has to be set explicitly, and before the
    // early returns below.
    f.activeFileIndex = -1;
    f.depthItem = -1;
    f.trayIcon = TrayIconShown != 0;
    f.editingWindows = CountRing(&EditingWindowList);
    // Without a window just the clipboard, the tray icon and the window count are known;
    // everything else keeps its zero or -1.
    if (!window) return f;

    f.editorKind = EditorKindOf(window);
    f.alwaysEnableItems = (window->OptionFlags & kOptionAlwaysEnableMenuItems) != 0;
    f.alwaysEnableSave = (window->OptionFlags & kOptionAlwaysEnableFileSave) != 0;
    f.hasMaster = window->LinkedWindow != nullptr;
    f.hasSlave = window->LogWindow != nullptr;
    f.grabbing = NextMember(&window->GrabList) != &window->GrabList;
    f.blockDefined = window->DefinedBlock != nullptr;
    if (f.editorKind == kEditorText) f.textBlockFlags = window->Text.BlockFlags;

    Cell* ring = WindowRing(window);
    Cell* head = window->ActiveDataFile;
    Cell* activeNode = head ? head->link : nullptr;
    // The loop tests at the bottom so that the starting record, this window's own, is counted too.
    // The active index is taken before the count rises: with a window, file A, a second window and
    // the active file B in the ring, the results are two windows, two files and index 1.
    for (Cell* m = ring;;) {
        if (m->tag == 0) {
            f.ringWindows++;
            if (WindowOfRingMember(m)->LogWindow) f.ringWindowsWithSlave++;
        } else if (m->tag == kTagDataFileNode) {
            if (m == activeNode) f.activeFileIndex = f.fileCount;
            f.fileCount++;
            if (m->link && (m->link->subType & kDocModified)) f.modifiedFiles++;
        }
        m = NextMember(m);
        if (m == ring) break;
    }
    for (Cell* m = NextMember(ring); m != ring; m = NextMember(m)) {
        if (m->tag == 0) {   // the first record after this one: another window shares the ring
            f.otherWindowInRing = 1;
            break;
        }
    }
    if (!head) return f;

    f.hasFile = 1;
    f.fileModified = (head->subType & kDocModified) != 0;
    f.fileOwnKind = DataFileKind(head);
    // Only the direct neighbours are looked at, so a window record beside the active node ends the
    // run of files in that direction, even if more files follow beyond it.
    if (activeNode && activeNode->tag == kTagDataFileNode) {
        f.nextIsFile = NextMember(activeNode)->tag == kTagDataFileNode;
        f.previousIsFile = PrevMember(activeNode)->tag == kTagDataFileNode;
    }
    f.syntaxKind = TextSyntaxKind(head);
    f.shellCommand = HasShellCommand(head);
    GatherItemFacts(head, &f);
    f.hasPixelArray = HasTopLevelPixelArray(head);
    GatherUndoFacts(head, &f);
    // When there is no image, depthItem keeps its -1 and no Color Depth entry is marked.
    if (PixelBuffer* image = GetCurrentImage(CurrentPixelArrayOf(head)))
        f.depthItem = ColorDepthItem(image->channels, image->bits);
    return f;
}

// Position 0 is settled before the title is looked at. Elsewhere a null or unlisted title gives
// kRuleOther. kRuleSubmenu is never returned, so a caller handling a submenu has to pass that rule
// itself.
MenuRule MenuRuleOf(int position, const char* title) {
    if (position == 0) return kRuleFile;
    static const struct { const char* title; MenuRule rule; } kTitles[] = {
        {"&Grab", kRuleGrab}, {"&Edit", kRuleEdit}, {"&Delete", kRuleDelete}, {"&Un-Do", kRuleUndo},
        {"&Block", kRuleBlock}, {"&Setup", kRuleSetup}, {"&Nets", kRuleNets}, {"&Zoom", kRuleZoom},
        {"Help &?", kRuleHelp}, {"&Astro", kRuleAstro},
    };
    for (const auto& row : kTitles)
        if (title && EqualNoCase(title, row.title)) return row.rule;
    return kRuleOther;
}

// Entries without a command id of their own are located by their distance from a neighbour that
// has one: with "&BOM Out" at 12 the reports submenu is 14, or -1 if the menu ends before that.
// The positions hold only for the list passed in; inserting or removing entries shifts them, so
// they must then be looked up again.
FileMenuPlaces FindFileMenuPlaces(const std::vector<MenuEntry>& entries) {
    FileMenuPlaces p = {-1, -1, -1, -1, -1, -1, -1};
    int n = int(entries.size());
    for (int i = 0; i < n; i++) {
        switch (entries[i].id) {
        case CMD_FILE_BOM_OUT: p.reportsPopup = i + 2 < n ? i + 2 : -1; break;
        case CMD_FILE_SAVE_PIXEL_IMAGE: p.pixelImage = i; break;
        case CMD_FILE_OPEN: p.reOpen = i + 1; break;
        case CMD_FILE_QUIT: p.quit = i; break;
        case CMD_FILE_SHUT_DOWN: p.shutDown = i; break;
        case CMD_FILE_EXIT: p.exit = i; break;
        case CMD_FILE_PREVIOUS: p.select = i + 1 < n ? i + 1 : -1; break;
        default: break;
        }
    }
    return p;
}

std::vector<MenuItemState> MenuItemStates(MenuRule rule, const MenuFacts& facts,
                                          const std::vector<MenuEntry>& entries) {
    // Starting from kMenuKeep leaves separators untouched and keeps the result aligned with the
    // entries, index for index.
    std::vector<MenuItemState> states(entries.size(), kMenuKeep);
    FileMenuPlaces places = FindFileMenuPlaces(entries);
    for (size_t i = 0; i < entries.size(); i++) {
        const MenuEntry& e = entries[i];
        if (IsSeparator(e)) continue;
        MenuItemState s = kMenuKeep;
        switch (rule) {
        case kRuleSubmenu:   // the New submenu's window commands keep the File menu's states
            s = (e.id == CMD_FILE_SLAVE_WINDOW || e.id == CMD_FILE_SIBLING_WINDOW || e.id == CMD_FILE_COUSIN_WINDOW)
                    ? kMenuKeep : kMenuEnabled;
            break;
        case kRuleFile: s = FileState(facts, e, int(i), places); break;
        case kRuleGrab: s = GrabState(facts, e); break;
        case kRuleEdit: s = EditState(facts, e); break;
        case kRuleDelete: s = DeleteState(facts, e); break;
        case kRuleUndo: s = UndoState(facts, e); break;
        case kRuleBlock: s = BlockState(facts, e); break;
        case kRuleSetup: s = SetupState(facts, e); break;
        case kRuleNets: s = NetsState(facts, e); break;
        case kRuleZoom: s = StateOf(e.id == CMD_ZOOM_ABSOLUTE ? facts.hasPixelArray : facts.hasFile); break;
        case kRuleHelp: s = kMenuEnabled; break;
        case kRuleAstro: s = AstroState(facts, e); break;
        case kRuleOther: s = StateOf(facts.hasFile); break;
        }
        // Applying the option here spares the rules from knowing about it. Only grey is
        // overridden; kMenuKeep stays, so entries that are set elsewhere are not disturbed.
        if (s == kMenuGreyed && facts.alwaysEnableItems) s = kMenuEnabled;
        states[i] = s;
    }
    return states;
}

SelectPlan PlanSelectEntry(EditingWindow* window, const MenuFacts& facts) {
    SelectPlan plan = {};
    plan.marked = -1;
    int k = facts.fileCount;
    // This matters where no submenu is built: with no or one document the plain item is grey
    // unless the option is on, and with more than ten it is enabled.
    plan.enabled = k >= kSelectSubmenuLimit || facts.alwaysEnableItems;
    if (k < 2 || k > kSelectSubmenuLimit || !window) return plan;
    plan.asSubmenu = 1;
    Cell* ring = WindowRing(window);
    Cell* activeNode = window->ActiveDataFile ? window->ActiveDataFile->link : nullptr;
    for (Cell* m = NextMember(ring); m != ring; m = NextMember(m)) {
        if (m->tag != kTagDataFileNode) continue;
        int n = int(plan.lines.size());
        // Taken before the line is added, so n is the index that the active document's line is
        // about to get.
        if (m == activeNode) plan.marked = n;
        std::string line = "&0:  ";
        // One character holds the number, which works because the submenu is limited to ten
        // documents, 0 to 9.
        line[1] = char('0' + n);
        if (m->link) line += FileNameOf(m->link);
        plan.lines.push_back(line);
    }
    return plan;
}

std::vector<std::string> ReOpenLines() {
    std::vector<std::string> lines;
    char path[257];
    for (int n = 0; n < kReOpenLimit; n++) {
        // The first negative answer ends the list, so entries stored after a gap are not shown.
        if (GetSettingN("Re-Open List", path, sizeof path, n) < 0) break;
        std::string line = "0:  ";
        line[0] = char('0' + n);
        lines.push_back(line + path);
    }
    return lines;
}

// The count includes this window, so two means that another one shares its ring.
int WantsQuitItem(const MenuFacts& facts) { return facts.ringWindows >= 2; }

int WantsShutDownItem(const MenuFacts& facts) {
    // The ring's windows and their slaves are subtracted from all editing windows; anything left
    // over lies outside this ring. With one ring window and its slave, two editing windows do not
    // ask for the item, but three do. A tray icon is enough by itself.
    return facts.editingWindows > facts.ringWindows + facts.ringWindowsWithSlave || facts.trayIcon;
}

MenuItemState WindowCommandState(const MenuFacts& facts, uint16_t id) {
    MenuItemState s = kMenuKeep;
    switch (id) {
    // A slave window can be opened only from a window that is neither a slave nor already has one;
    // the other two commands merely require that it is not a slave.
    case CMD_FILE_SLAVE_WINDOW: s = StateOf(!facts.hasMaster && !facts.hasSlave); break;
    case CMD_FILE_SIBLING_WINDOW:
    case CMD_FILE_COUSIN_WINDOW: s = StateOf(!facts.hasMaster); break;
    default: return kMenuKeep;
    }
    // These commands bypass the override in MenuItemStates, so the always-enable option is applied
    // again here.
    return s == kMenuGreyed && facts.alwaysEnableItems ? kMenuEnabled : s;
}
