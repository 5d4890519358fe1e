// The plain parts of the editing window's frame: the kind table, layout of
// the children and the status bar, the program tick's per-window duties,
// placement rectangles, and making, quitting and closing editing windows.
#include "shell/frame.h"

#include <cctype>
#include <cstdio>

#include "core/datafile.h"
#include "core/filequeue.h"
#include "core/textbuild.h"
#include "core/undo.h"
#include "format/opensequence.h"
#include "format/savefile.h"
#include "platform/file.h"
#include "platform/messagebox.h"
#include "shell/backups.h"
#include "shell/documents.h"
#include "shell/docevents.h"
#include "shell/monitors.h"
#include "shell/quicklaunch.h"
#include "shell/resourcetext.h"
#include "shell/sound.h"
#include "shell/startup.h"
#include "shell/statuspanes.h"
#include "shell/statustexts.h"
#include "shell/worker.h"

uint32_t WindowClassCounter = 0;
uint32_t CursorHoldTicks = 0;
uint32_t ChangeCheckBusy = 0;

namespace {

// Row i belongs to editor kind i + 1, the way FrameKindOf indexes the table, so the order of the
// rows is fixed by the kind numbers.
const FrameKind kFrameKinds[9] = {
    {"QuorTxt", "Quorvanta Text Editor", "a01", "QVTXT"},
    {"QuorPcb", "TAVREL PCB Editor", "a02", "DODEZ"},
    {"QuorSch", "TAVREL Schematic Editor", "a03", "DEDIR"},
    {"QuorDwg", "TAVREL Drawing Editor", "a04", "DADIR"},
    {"QuorEmb", "Quorvanta EMB Editor", "a06", "VIZER"},   // the GIS kind's icon
    {"QuorGis", "Quorvanta GIS Editor", "a06", "ZIDOR"},
    {"QuorPix", "Quorvanta Pixel Array Editor", "a07", "VIDAV"},
    {"QuorAst", "Quorvanta Astro Imaging Editor", "a08", "DAVUD"},
    {"QuorHtm", "HTML Image Map Editor", "a09", "VIVUZ"},
};

// Queued files wait until the start-up has settled.
constexpr uint32_t kFirstOpenTick = 12;
constexpr uint32_t kOpeningMark = 0x8000;   // bit of the queued-file count while one opens

const char kExitSaveCaption[] = "Exit Save Warning";
const char kExitSaveQuestion[] = "File has been updated but has not yet been saved.\n\nSave file before exit?";
const char kSaveAnyhowCaption[] = "Save File Warning";
const char kSaveAnyhowQuestion[] = "The data portion of this file has not been modified.\n\nShall I save the file anyhow?";
constexpr uint32_t kOptionUndoBeyondSave = 0x800;   // "Un-Do Beyond Save to Disk"

// In an empty document the next member is the head itself, so that is tested before the key is
// read.
bool BeginsWithFileName(Cell* head) {
    Cell* first = NextMember(head);
    return first != head && CellKey(first) == kHeaderKeyFileName;
}

// Comparing the lengths first lets one index serve both strings. The casts keep characters above
// 127 from reaching tolower as negative values, which it does not accept.
bool SamePathIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
    return true;
}

// Windows owned by the closing frame stay, on their own; a report window
// whose log it was opens a new log next time.
void ReleaseCompanions(EditingWindow* record) {
    // Without this test a null frame would match each window whose LinkedWindow is null, and those
    // would be released from an owner they never had.
    if (!record->Frame) return;
    for (Cell* node = NextMember(&EditingWindowList); node != &EditingWindowList; node = NextMember(node)) {
        EditingWindow* other = WindowOfNode(node);
        if (other == record) continue;
        if (other->LinkedWindow == record->Frame) {
            other->LinkedWindow = nullptr;
            ReleaseFrameOwner(other->Frame);
        }
        if (other->LogWindow == record->Frame) other->LogWindow = nullptr;
    }
}

// Members with tag 0 are editing windows, the others are documents and the like. The walk starts
// after the record itself, so true means that at least one other window uses the same documents.
bool SharesRing(EditingWindow* record) {
    Cell* self = WindowRing(record);
    for (Cell* member = NextMember(self); member != self; member = NextMember(member))
        if (member->tag == 0) return true;
    return false;
}

// Counts a countdown down by `step`; true on the tick it runs out.
bool CountDown(int32_t& countdown, int32_t step) {
    // Zero or less means the countdown is not running, so its end is reported once and not again
    // on later ticks. With 3 left and a step of 2 the first call leaves 1, the second passes zero,
    // stores 0 and returns true.
    if (countdown <= 0) return false;
    countdown -= step;
    if (countdown > 0) return false;
    countdown = 0;
    return true;
}

}  // namespace

const FrameKind* FrameKindOf(int editorKind) {
    // Kinds run from 1 to 9; anything else gives null, which the caller has to expect.
    return editorKind >= 1 && editorKind <= 9 ? &kFrameKinds[editorKind - 1] : nullptr;
}

std::string NextFrameClassName(int subWindow) {
    char digits[8];
    // Three hexadecimal digits of the running counter make the name: the first call gives
    // "Quorvanta000", the eleventh "Quorvanta00A". The mask keeps it at three digits, so the names
    // start over after 4096 calls.
    std::snprintf(digits, sizeof digits, "%03X", unsigned(WindowClassCounter++ & 0xFFF));
    return std::string(subWindow ? "Quorvanta-6" : "Quorvanta") + digits;
}

FrameLayout LayoutFrameChildren(int width, int height, int tabHeight, int statusHeight) {
    FrameLayout layout;
    layout.tabBar = {0, 0, width, tabHeight};
    // The view gets what the tab bar and the status bar leave: a height of 600 with 24 and 20
    // taken gives a view from 24 to 580. In a frame too low for both bars the view has height zero
    // rather than a bottom above its top.
    int viewHeight = height - tabHeight - statusHeight;
    if (viewHeight < 0) viewHeight = 0;
    layout.view = {0, tabHeight, width, tabHeight + viewHeight};
    return layout;
}

int ClampSizingRect(ScreenRect* rect) {
    int changed = 0;
    // Left and top stay where they are and the far edges are pushed out, whichever edge is being
    // dragged. The result tells the caller whether the rectangle was altered.
    if (rect->right - rect->left < kFrameMinimumWidth) {
        rect->right = rect->left + kFrameMinimumWidth;
        changed = 1;
    }
    if (rect->bottom - rect->top < kFrameMinimumHeight) {
        rect->bottom = rect->top + kFrameMinimumHeight;
        changed = 1;
    }
    return changed;
}

// Fills in the right edge of each of the five parts; a part begins where the one before it ends.
// Two equal edges therefore make an empty part, which is how the angle and distance part vanishes
// for the text editor and when its draw mode is off. With the mode on the first three edges are
// 200, 360 and 450, without it 200, 200 and 290.
void StatusPartEdges(int editorKind, uint32_t drawModes, int width, int edges[5]) {
    if (editorKind == 1) {
        edges[0] = 120;
        edges[1] = 120;
        edges[2] = 210;
    } else {
        edges[0] = 200;
        edges[1] = drawModes & kDrawModeAngleDistance ? 360 : 200;
        edges[2] = edges[1] + 90;
    }
    edges[3] = width - 100;
    edges[4] = width;
}

// A tool's id is its part number times 100 plus its place in that part, and StatusToolTip depends
// on the same numbers. The tools take top and bottom from their part, so only the horizontal split
// is worked out here.
std::vector<StatusTool> LayoutStatusTools(const ScreenRect parts[5], int charWidth) {
    std::vector<StatusTool> tools;
    auto add = [&](int id, int left, int right, const ScreenRect& part) {
        tools.push_back({id, ScreenRect{left, part.top, right, part.bottom}});
    };
    const ScreenRect& p0 = parts[0];
    int half0 = (p0.left + p0.right) / 2;
    add(0, p0.left, half0, p0);
    add(1, half0, p0.right, p0);
    ScreenRect p1 = parts[1];
    if (p1.right == p0.right) p1.left = p1.right;   // an empty part: its tools are empty too
    int half1 = (p1.left + p1.right) / 2;
    add(100, p1.left, half1, p1);
    add(101, half1, p1.right, p1);
    const ScreenRect& p2 = parts[2];
    // Four cells side by side, each two characters wide: with a part starting at 210 and a
    // character width of 8 they begin at 210, 226, 242 and 258.
    for (int i = 0; i < 4; i++) add(200 + i, p2.left + 2 * i * charWidth, p2.left + 2 * i * charWidth + 2 * charWidth, p2);
    const ScreenRect& p3 = parts[3];
    add(300, p3.left, p3.right, p3);
    // These two have no width and sit at the right edge of the part, so the message area keeps all
    // of it.
    add(301, p3.right, p3.right, p3);
    add(302, p3.right, p3.right, p3);
    const ScreenRect& p4 = parts[4];
    add(400, p4.left + 4, p4.right - 4, p4);
    return tools;
}

const char* StatusToolTip(int tool, int editorKind) {
    switch (tool) {
    case 0: return editorKind == 1 ? "Line Number" : "Cursor X Position";
    case 1: return editorKind == 1 ? "Column Number" : "Cursor Y Position";
    case 100: return "Angle";
    case 101: return "Distance";
    case 200: case 201: case 202: case 203: return "...";
    case 300: return "Message area";
    case 301: return "Current Grid Snap";
    case 302: return "Active Layer";
    case 400: return "Time of Day Clock";
    default: return nullptr;
    }
}

// Half the monitor's width and height, centred: a monitor of 1920 by 1080 at the origin gives 480,
// 270 to 1440, 810. Adding the monitor's own left and top makes it work for monitors placed
// elsewhere on the desktop.
ScreenRect NewFramePlacement(const ScreenRect& monitor) {
    int width = (monitor.right - monitor.left) / 2;
    int height = (monitor.bottom - monitor.top) / 2;
    int left = monitor.left + width / 2;
    int top = monitor.top + height / 2;
    return ScreenRect{left, top, left + width, top + height};
}

int PlacementRect(int mode, const ScreenRect& monitor, const ScreenRect& stored, ScreenRect* frame, int* maximise) {
    int L = monitor.left, T = monitor.top, W = monitor.right - monitor.left, H = monitor.bottom - monitor.top;
    int x = 0, y = 0, w = 0, h = 0;
    *maximise = 0;
    switch (mode) {
    case 0: x = L + W / 4; y = T + H / 4; w = W / 2; h = H / 2; break;   // central quarter
    case 1:                                                             // left half
    case 3: x = L; y = T; w = W / 2; h = H; break;                      // dual left/right: this the left
    case 2: x = L + W / 2; y = T; w = W / 2; h = H; break;              // right half
    case 4: x = L; y = T; w = W; h = H; break;                          // full screen
    case 5:                                                             // top half
    case 7: x = L; y = T; w = W; h = H / 2; break;                      // dual top/bottom: this the top
    case 6: x = L; y = T + H / 2; w = W; h = H / 2; break;              // bottom half
    case 9:                                                             // the stored rectangle
        // In the stored rectangle right and bottom hold the width and height, not edges. It is
        // used if it is at least 240 by 160 and lies wholly on the monitor; otherwise, for
        // instance after a change to a smaller screen, control falls through to the maximised
        // placement.
        if (stored.right >= 240 && stored.bottom >= 160 && stored.left >= L && stored.top >= T &&
            stored.left + stored.right <= monitor.right && stored.top + stored.bottom <= monitor.bottom) {
            x = stored.left; y = stored.top; w = stored.right; h = stored.bottom;
            break;
        }
        [[fallthrough]];
    // The rectangle is still filled in, with the same central one as mode 0, and the flag asks for
    // maximising on top of it.
    case 8: x = L + W / 4; y = T + H / 4; w = W / 2; h = H / 2; *maximise = 1; break;   // maximised
    case 10: {                                                          // three columns: this the right
        // The column is at most 1200 high and stands at the bottom of the monitor. On 1920 by 1440
        // d is 240, giving x 1280, y 240, width 640 and height 1200; at a height of 1080 d is 0
        // and the column takes the full height.
        int d = H - 1200 > 0 ? H - 1200 : 0;
        x = monitor.right - W / 3; y = T + d; w = W / 3; h = H - d;
        break;
    }
    default:
        // An unknown mode leaves the frame rectangle as the caller had it; only the maximise flag
        // has been cleared.
        return 0;
    }
    *frame = ScreenRect{x, y, x + w, y + h};
    return 1;
}

// ---- The program tick

int OpenQueuedFileOfWindow(EditingWindow* window) {
    // The open code shows the document that comes in, with its tab.
    Cell* shown = window->ActiveDataFile;
    // An open counts when the active document is now a different one, so a queued file that was
    // handled without changing the view's document gives 0.
    return OpenNextQueuedFile(window) && window->ActiveDataFile && window->ActiveDataFile != shown ? 1 : 0;
}

// Does one tick's work for a window and returns what remains to be done on the screen as a set of
// kTick bits. The caller carries these out; nothing is repainted or popped up from here.
uint32_t RunFrameTimerDuties(EditingWindow* window, int hoverCountdown) {
    uint32_t actions = 0;
    if (CursorHoldTicks) CursorHoldTicks--;
    if (window->ActiveDataFile) TickAutoSave(window);
    uint32_t queued = window->QueuedFileCount;
    // With the mark set the count is at least 0x8000 and fails this test, so a tick that arrives
    // while a file is still being opened does not start a second one. A count of 3, for example,
    // stands at 0x8003 during the open.
    if (queued > 0 && queued < kOpeningMark && TimerTicks >= kFirstOpenTick) {
        window->QueuedFileCount |= kOpeningMark;   // an open in progress: the next tick waits
        if (OpenQueuedFileOfWindow(window)) actions |= kTickDocumentOpened | kTickInvalidateView;
        // Clears the mark alone instead of restoring the old value, so that a change made to the
        // count during the open is kept.
        window->QueuedFileCount &= ~kOpeningMark;
    }
    if (CountDown(window->GridHoldCountdown, 1)) actions |= kTickInvalidateStatus;
    // A running hover countdown makes the pop-up close sooner: with 10 left and a hover countdown
    // of 4 the step is 5, and it runs out on the second tick instead of the tenth.
    if (CountDown(window->FunctionPopupCountdown, 1 + (hoverCountdown > 0 ? hoverCountdown : 0)))
        actions |= kTickCloseFunctionPopup;
    if (CountDown(window->ViewOverlayCountdown, 1)) actions |= kTickInvalidateView;
    // The pending letter is not cleared here. Once the ticks have run out the action is raised on
    // each further tick until the letter is taken away.
    if (window->PendingMenuLetter) {
        if (--window->MenuLetterTicks <= 0) {
            window->MenuLetterTicks = 0;
            actions |= kTickOpenMenuLetter;
        }
    }
    return actions;
}

// ---- Making and closing

void InsertEditingWindow(EditingWindow* record, EditingWindow* share) {
    if (share) {
        record->CreationTick = share->CreationTick;
        record->OptionFlags = share->OptionFlags;
        record->Header.subType = uint8_t((record->Header.subType & 0xF0) | EditorKindOf(share));
        ListInsertBefore(WindowRing(record), WindowRing(share));
        ListInsertBefore(record->Header.link, share->Header.link);
    } else {
        ListInsertBefore(record->Header.link, &EditingWindowList);
    }
}

// The record is linked in before its frame is opened, so a failed open has to be undone through
// CloseEditingWindow. That frees the record, including one the caller passed in, which must not be
// touched again after a null result.
EditingWindow* CreateEditingWindow(EditingWindow* record, EditingWindow* share) {
    std::string className = NextFrameClassName(0);
    if (!record) record = NewEditingWindowRecord(0, 0);
    if (!record) return nullptr;
    // A record may name a monitor that is not there now: with two monitors, index 2 or more
    // becomes 1.
    if (MonitorTable.count > 0 && record->Monitor >= MonitorTable.count) record->Monitor = MonitorTable.count - 1;
    InsertEditingWindow(record, share);
    if (OpenFrameWindow(record, className.c_str())) return record;
    CloseEditingWindow(record);
    return nullptr;
}

// Tears a window down without asking about unsaved documents; QuitEditingWindow does the asking.
// The worker is stopped first, while the record and the documents still exist.
int CloseEditingWindow(EditingWindow* record) {
    if (!record) return 0;
    StopWorkerThread(record);
    Cell* node = record->Header.link;
    if (node) ListUnlink(node);
    // Has to come before the frame is destroyed: the companions are found by its handle, and the
    // window system destroys owned windows together with their owner.
    ReleaseCompanions(record);
    DestroyFrameWindows(record);
    // The documents go with the last window of the ring; while another window shares them they
    // stay.
    if (!SharesRing(record)) ReleaseCellTree(WindowRing(record));
    FreeEditingWindowRecord(record);
    return 1;
}

// Closes one window and returns 0 if it stays open, because the user cancelled or a document could
// not be saved.
int QuitEditingWindow(EditingWindow* window) {
    if (!window) return 0;
    if (SharesRing(window)) {   // the documents stay with the other windows
        // Taken out of the ring first, the record is alone when CloseEditingWindow looks at it, so
        // the release there cannot reach the documents the other windows go on using.
        ListUnlink(WindowRing(window));
        MakeRingOfOne(WindowRing(window));
        window->ActiveDataFile = nullptr;
        return CloseEditingWindow(window);
    }
    Cell* self = WindowRing(window);
    for (Cell* member = NextMember(self); member != self; member = NextMember(member)) {
        if (member->tag != kTagDataFileNode || !member->link || !NeedsSaving(member->link)) continue;
        Cell* document = member->link;
        PlayBeop();
        int answer = ShowMessageBox(window->Frame, kExitSaveQuestion, kExitSaveCaption,
                                    kMessageBoxYesNoCancel | kMessageBoxIconWarning);
        if (answer == kMessageAnswerYes) {
            // A document is written as the active one; one that cannot be
            // saved keeps the window open rather than lose its changes.
            Cell* shown = window->ActiveDataFile;
            window->ActiveDataFile = document;
            std::string path = DocumentPath(document);
            // The editor kind goes into the upper 16 bits and the file type into the lower ones,
            // the same packing that LoadDataFile is given on a reload.
            uint32_t value = (uint32_t(DataFileKind(document)) << 16) | document->value;
            // A document without a path counts as not saved, and the window stays open.
            uint32_t saved = path.empty() ? 0 : SaveDataFileAs(window, path.c_str(), value);
            // Put back before the result is looked at, so a failed save also leaves the window
            // showing what it showed before.
            window->ActiveDataFile = shown;
            if (!saved) {
                if (path.empty()) ErrorBeep();
                return 0;
            }
        } else if (answer == kMessageAnswerNo) {
            DeleteAutoSaveCopy(document);
        } else {
            return 0;   // Cancel, or no box could be shown: nothing is lost
        }
    }
    ReleaseCellTree(self);
    // The active document was part of the tree just released, so the pointer must not survive into
    // the closing.
    window->ActiveDataFile = nullptr;
    return CloseEditingWindow(window);
}

// Closes the other windows of the ring first, then quits this one. Each sibling is made a ring of
// its own before it closes, which leaves the documents with this window; QuitEditingWindow then
// finds the ring unshared and asks about all unsaved documents.
int ExitEditingWindow(EditingWindow* window) {
    if (!window) return 0;
    Cell* self = WindowRing(window);
    for (Cell* member = PrevMember(self); member != self;) {
        // Fetched in advance, because a sibling's record is freed in the course of the loop and
        // could not be asked for its neighbour afterwards.
        Cell* before = PrevMember(member);
        if (member->tag == 0) {
            EditingWindow* sibling = WindowOfRingMember(member);
            ListUnlink(member);
            MakeRingOfOne(member);
            sibling->ActiveDataFile = nullptr;
            CloseEditingWindow(sibling);
        }
        member = before;
    }
    return QuitEditingWindow(window);
}

int SaveActiveDocument(EditingWindow* window) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    // A document that does not begin with its FileNameRecord has no path to be saved under.
    if (!head || !BeginsWithFileName(head)) return 0;
    if (!NeedsSaving(head)) {
        PlayBeop();
        int answer = ShowMessageBox(window->Frame, kSaveAnyhowQuestion, kSaveAnyhowCaption,
                                    kMessageBoxYesNoCancel | kMessageBoxIconWarning);
        if (answer != kMessageAnswerYes) return 0;
    }
    std::string path = DocumentPath(head);
    uint32_t value = (uint32_t(DataFileKind(head)) << 16) | head->value;
    if (!SaveDataFileAs(window, path.c_str(), value)) return 0;
    // Unless the option is on, a save ends the undo history, so that the user cannot step back
    // past the state on disk. This happens after the save has succeeded; a failed one keeps both
    // stacks.
    if (!(window->OptionFlags & kOptionUndoBeyondSave)) {
        PurgeUndoStack(head, 0);
        PurgeRedoStack(head, 0);
    }
    UpdateIndicatorPane(window);
    // Other windows of the ring may show the same document, and their indicator panes must follow
    // its saved state too.
    Cell* self = WindowRing(window);
    for (Cell* member = NextMember(self); member != self; member = NextMember(member))
        if (member->tag == 0 && WindowOfRingMember(member)->ActiveDataFile == head)
            UpdateIndicatorPane(WindowOfRingMember(member));
    // Saving the program's own .pth file loads the context help again. Case is ignored: with a
    // stem of "C:\App\Prog" the path "c:\app\PROG.PTH" matches as well.
    if (!ProgramPathStem.empty() && SamePathIgnoringCase(path, ProgramPathStem + ".pth")) LoadContextHelp();
    return 1;
}

// ---- Files changed on disk

namespace {

const char kFileUpdateCaption[] = "File Update Warning";
const char kRefreshCaption[] = "Refresh Update Warning";
const char kRefreshQuestion[] = "File has been updated and has not been saved.\n\nShall I discard changes and refresh anyhow?";

// A file time as the change check shows it: "02/03/26  14:05:09" (local).
std::string ChangeCheckTime(uint64_t fileTime) {
    LocalTime t{};
    FileTimeToLocalTime(fileTime, &t);
    char text[32];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendIntDigits(out, t.month, 2);
    PutChar(out, '/');
    AppendIntDigits(out, t.day, 2);
    PutChar(out, '/');
    // The remainder of a negative number is negative in C++, so 100 is added and the remainder
    // taken again to keep the result within 0 to 99; 2026 gives 26.
    AppendIntDigits(out, ((t.year % 100) + 100) % 100, 2);
    AppendText(out, "  ");
    AppendIntDigits(out, t.hour, 2);
    PutChar(out, ':');
    AppendIntDigits(out, t.minute, 2);
    PutChar(out, ':');
    AppendIntDigits(out, t.second, 2);
    return text;
}

// The file-time sub-cell of a document's FileNameRecord; null without one.
Cell* StoredFileTime(Cell* head) {
    if (!BeginsWithFileName(head)) return nullptr;
    return FindSubCell(NextMember(head), 1);   // the last-write time of the last load or save
}

// The time is kept in two halves, the low 32 bits in a and the high ones in b. The mask keeps
// anything above bit 31 of a out of the high half: a of 0x10 and b of 1 give 0x100000010.
uint64_t FileTimeOfCell(const Cell* time) { return (time->a.u & 0xFFFFFFFFu) | (time->b.u << 32); }

// Reads the document's file again; on success the new document takes its
// place in every window of the ring that showed it. 1 when reloaded.
int ReloadChangedDocument(EditingWindow* window, Cell* head, const std::string& path) {
    // Noted before the load, while the old head can still be compared with. The walk starts after
    // the window itself, which is handed to LoadDataFile directly.
    std::vector<EditingWindow*> showing;
    Cell* self = WindowRing(window);
    for (Cell* member = NextMember(self); member != self; member = NextMember(member))
        if (member->tag == 0 && WindowOfRingMember(member)->ActiveDataFile == head)
            showing.push_back(WindowOfRingMember(member));
    uint32_t code = (uint32_t(DataFileKind(head)) << 16) | head->value;
    DeleteAutoSaveCopy(head);
    Cell* fresh = LoadDataFile(window, path.c_str(), code, 1);
    if (!fresh) return 0;   // the reader told the user; the old document stays
    for (EditingWindow* other : showing) ShowDataFile(other, fresh);
    // The kept line pointers are dropped in this window and in all others of the ring, not just in
    // those that showed the document.
    window->TextViewLines[0] = window->TextViewLines[1] = nullptr;
    for (Cell* member = NextMember(self); member != self; member = NextMember(member))
        if (member->tag == 0) {
            EditingWindow* other = WindowOfRingMember(member);
            other->TextViewLines[0] = other->TextViewLines[1] = nullptr;
        }
    return 1;
}

}  // namespace

std::string FileChangedQuestion(const std::string& path, uint64_t storedTime, uint64_t diskTime) {
    return "File date/time change on disk.\n\nFile: " + path + "\nOld time:  " + ChangeCheckTime(storedTime) +
           "\nNew time:  " + ChangeCheckTime(diskTime) + "\n\nDo you want to reload the file?";
}

// Goes through the ring's documents, asks about each one whose file is newer on disk, and returns
// how many were reloaded.
int CheckFilesChangedOnDisk(EditingWindow* window) {
    // A message box runs its own message loop, so the check can be called again while a question
    // is still up; the flag turns that call away. The loop below leaves a document with continue,
    // never with return, since the flag must be cleared at the end.
    if (!window || ChangeCheckBusy) return 0;
    ChangeCheckBusy = 1;
    // The documents are listed first: a reload replaces a document in the ring.
    std::vector<Cell*> documents;
    Cell* self = WindowRing(window);
    for (Cell* member = NextMember(self); member != self; member = NextMember(member))
        if (member->tag == kTagDataFileNode && member->link) documents.push_back(member->link);
    int reloaded = 0;
    for (Cell* head : documents) {
        Cell* time = StoredFileTime(head);
        if (!time) continue;
        std::string path = DocumentPath(head);
        uint64_t stored = FileTimeOfCell(time);
        uint64_t disk = GetFileWriteTime(path.c_str());
        // The order matters: the times are unsigned, so a file older than the stored time has to
        // be sorted out before the subtraction, which would otherwise wrap to a huge difference. A
        // time of 0 is skipped, and so is a difference below the margin.
        if (disk == 0 || disk < stored || disk - stored < kFileChangeMargin) continue;
        std::string question = FileChangedQuestion(path, stored, disk);
        // The new time is stored before the question is put, so a user who declines is not asked
        // about the same change again. The question text is built first because it shows the old
        // time.
        StoreDocumentFileTime(head, disk);
        int answer = ShowMessageBox(window->Frame, question.c_str(), kFileUpdateCaption,
                                    kMessageBoxYesNoCancel | kMessageBoxIconWarning);
        if (answer != kMessageAnswerYes) continue;
        // Reloading would throw away unsaved edits, so this takes a second Yes; any other answer
        // keeps the document as it is.
        if (NeedsSaving(head)) {
            PlayBeop();
            answer = ShowMessageBox(window->Frame, kRefreshQuestion, kRefreshCaption,
                                    kMessageBoxYesNoCancel | kMessageBoxIconWarning);
            if (answer != kMessageAnswerYes) continue;
        }
        reloaded += ReloadChangedDocument(window, head, path);
    }
    ChangeCheckBusy = 0;
    return reloaded;
}

int IsFrameCommand(uint32_t id) {
    // Must stand before the range test, as 18000 lies inside the File menu's range. That range is
    // the code of 'F', 70, times 256 plus 0 to 255, which gives 17920 to 18175.
    if (id == 18000) return 0;                         // print: the view's
    if (id >= 17920 && id <= 18175) return 1;          // the File menu ('F')
    switch (id) {
    case 21313: case 21315: case 21323: case 21327: case 21333:   // set-up dialogs
        return 1;
    default:
        break;
    }
    if (id >= 21376 && id <= 21386) return 1;          // window placement
    if (id >= 21569 && id <= 21605) return 1;          // the file tab pop-up
    if (id >= 26160 && id <= 26169) return 1;          // the document list
    if (id >= 30720 && id <= 31007) return 1;          // grid-snap and layer pop-ups
    return 0;
}
