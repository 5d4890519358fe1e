// File tabs: the tab bar kept in step with the window's document ring, the
// drag that reorders documents, the information tip of a tab and the
// neighbouring-window search. The tab control is reached only through the
// TabBar calls of filetabs.h.
#include "shell/filetabs.h"

#include <cstring>
#include <vector>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/docinfo.h"
#include "core/pixelbuffer.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "format/savefile.h"
#include "pixel/rotate.h"
#include "shell/backups.h"
#include "shell/commandcodes.h"
#include "shell/quicklaunch.h"

// Ties tab positions to a circular ring that holds both the documents' nodes and the records of
// the windows sharing them. A tab is known by its index alone, found by counting document nodes
// from the window's own place in the ring, so a change to the ring must be followed by a rebuild
// or a matching tab change. Mouse messages gather in this one drag state until a drop moves a node
// in the ring and rebuilds the bars of the windows in it. The tip reads the document behind a tab,
// and the neighbour search compares the frames of the ring's windows.
TabDragStatus TabDragState = {0, 0, -1, {}, {}};

namespace {

// The other EditingWindow records of the window's ring (its SiblingWindows),
// in ring order; null after the last.
EditingWindow* NextSibling(EditingWindow* window, EditingWindow* after) {
    // The walk ends when it is back at `window`, which is therefore not returned itself. `after`
    // must be in the same ring, or that end would not be reached.
    Cell* self = WindowRing(window);
    Cell* from = after ? WindowRing(after) : self;
    for (Cell* member = NextMember(from); member != self; member = NextMember(member))
        if (member->tag == 0) return WindowOfRingMember(member);
    return nullptr;
}

bool BeginsWithFileName(Cell* head) {
    // An empty ring has its head as its own next member, so the head must be ruled out before its
    // key is read as a record's.
    Cell* first = NextMember(head);
    return first != head && CellKey(first) == kHeaderKeyFileName;
}

}  // namespace

const char* FileTabText(const char* path) {
    // The answer points into `path` and lasts only as long as that text does. "C:\work\a.pcb"
    // gives "a.pcb".
    const char* slash = std::strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

Cell* DataFileNodeOfTab(EditingWindow* window, int index) {
    if (!window || index < 0) return nullptr;
    // Counting starts after the window's own record, so windows at different places number the
    // same documents differently. In a ring of window 1, A, window 2, B, the first window has the
    // tabs A, B and the second B, A.
    Cell* self = WindowRing(window);
    for (Cell* member = NextMember(self); member != self; member = NextMember(member)) {
        if (member->tag != kTagDataFileNode) continue;
        // Answers the ring node, whose link is the document. Index 2 lets two document nodes pass
        // and takes the third.
        if (index-- == 0) return member;
    }
    return nullptr;
}

int TabIndexOfDataFile(EditingWindow* window, Cell* dataFile) {
    if (!window || !dataFile) return -1;
    Cell* self = WindowRing(window);
    int index = 0;
    for (Cell* member = NextMember(self); member != self; member = NextMember(member)) {
        if (member->tag != kTagDataFileNode) continue;
        if (member->link == dataFile) return index;
        index++;
    }
    return -1;
}

// Selects the tab it inserts, so callers that want another selection must set it afterwards. An
// index outside the bar appends. The answer is the number of tabs before the insertion, which is
// the new tab's index when it was appended.
int AddFileTab(EditingWindow* window, const char* path, int index) {
    if (!window || !window->FileTabBar) return 0;
    int count = TabBarCount(window->FileTabBar);
    if (index < 0 || index > count) index = count;
    int at = TabBarInsert(window->FileTabBar, index, FileTabText(path ? path : ""));
    if (at >= 0) TabBarSelect(window->FileTabBar, at);
    return count;
}

int DeleteFileTab(EditingWindow* window, int index) {
    if (!window || !window->FileTabBar) return -1;
    return TabBarDelete(window->FileTabBar, index);
}

int SelectedTab(EditingWindow* window) {
    if (!window || !window->FileTabBar) return -1;
    return TabBarSelection(window->FileTabBar);
}

int SelectTab(EditingWindow* window, int index) {
    if (!window || !window->FileTabBar) return -1;
    TabBarSelect(window->FileTabBar, index);
    return 1;
}

int SelectDataFileTab(EditingWindow* window, Cell* dataFile) {
    if (!window || !window->FileTabBar) return -1;
    // No document means no selected tab; the answer is -1 although the selection was changed.
    if (!dataFile) {
        TabBarClearSelection(window->FileTabBar);
        return -1;
    }
    int index = TabIndexOfDataFile(window, dataFile);
    if (index < 0) return -1;
    TabBarPostSelect(window->FileTabBar, index);
    return 1;
}

void RebuildFileTabs(EditingWindow* window) {
    if (!window || !window->FileTabBar) return;
    TabBarDeleteAll(window->FileTabBar);
    Cell* self = WindowRing(window);
    for (Cell* member = NextMember(self); member != self; member = NextMember(member)) {
        // A node without a document, or whose document does not start with its file name record,
        // has no path to show and gets no tab.
        if (member->tag != kTagDataFileNode || !member->link || !BeginsWithFileName(member->link)) continue;
        AddFileTab(window, DocumentPath(member->link).c_str(), -1);
    }
    // Must follow the loop: each AddFileTab has moved the selection to its own tab, and this
    // brings it back to the active document, or clears it when there is none.
    SelectDataFileTab(window, window->ActiveDataFile);
}

int RefreshActiveTab(EditingWindow* window) {
    if (!window || !window->FileTabBar || !window->ActiveDataFile) return -1;
    int index = TabIndexOfDataFile(window, window->ActiveDataFile);
    if (index < 0) return -1;
    // A tab's text is renewed by deleting and inserting it at the same index, which was looked up
    // beforehand; AddFileTab then selects it again. Success answers 0 here, not 1.
    TabBarDelete(window->FileTabBar, index);
    AddFileTab(window, DocumentPath(window->ActiveDataFile).c_str(), index);
    return 0;
}

void AddFileTabToSiblings(EditingWindow* window, Cell* dataFile) {
    if (!window || !dataFile) return;
    std::string path = DocumentPath(dataFile);
    for (EditingWindow* other = NextSibling(window, nullptr); other; other = NextSibling(window, other)) {
        if (!other->FileTabBar) continue;
        int kept = SelectedTab(other);
        // The index is looked up for each window, since the same document can have another
        // position there. A document not found gives -1, and the tab is appended.
        AddFileTab(other, path.c_str(), TabIndexOfDataFile(other, dataFile));
        if (kept >= 0) SelectTab(other, kept);
    }
}

void RebuildSiblingFileTabs(EditingWindow* window) {
    if (!window) return;
    // NextSibling leaves the window itself out, so its own bar is rebuilt first.
    RebuildFileTabs(window);
    for (EditingWindow* other = NextSibling(window, nullptr); other; other = NextSibling(window, other))
        RebuildFileTabs(other);
}

// ---- Dragging

int DropFileTab(EditingWindow* window, int dragged, int target, const ScreenRect& targetRect, int x) {
    Cell* moved = DataFileNodeOfTab(window, dragged);
    if (!moved) return 0;
    Cell* before;
    if (target < 0) {
        int count = 0;
        while (DataFileNodeOfTab(window, count)) count++;
        // Dropped beside the tabs: at an x above 3 the document goes behind the last one,
        // otherwise in front of the first.
        if (x > 3) {
            target = count - 1;
            Cell* last = DataFileNodeOfTab(window, target);
            before = last ? NextMember(last) : nullptr;
        } else {
            before = DataFileNodeOfTab(window, 0);
        }
    } else {
        before = DataFileNodeOfTab(window, target);
        if (!before) return 0;
        // The right half of a tab, its middle included, means behind it. With A, B, C and A
        // dropped on the right half of C, the order becomes B, C, A. The next member may be a
        // window's record, which serves as the place to insert just as well.
        if (x >= (targetRect.left + targetRect.right) / 2) before = NextMember(before);
    }
    // Nothing moves when the document would land where it already is, either before itself or
    // before its present successor; the bars are then not rebuilt.
    if (!before || before == moved || NextMember(moved) == before) return 0;
    ListMoveBefore(moved, before);
    RebuildSiblingFileTabs(window);
    return 1;
}

int DragFileTab(EditingWindow* window, const TabMouseEvent& event) {
    TabDragStatus& drag = TabDragState;
    WindowHandle bar = window ? window->FileTabBar : nullptr;
    if (!bar) return 1;
    switch (event.kind) {
    // The state is 0 when idle and 1 after a press, and each move adds one. At 4, the third move,
    // the drag begins, so a click with a slight movement does not reorder the tabs.
    case kTabMouseLeftDown:   // a press: a drag may follow
        drag.mousePos = {event.x, event.y};
        drag.draggedTab = TabBarHitTest(bar, event.x, event.y);
        drag.itemRect = {};
        if (drag.draggedTab >= 0 && TabBarItemRect(bar, drag.draggedTab, &drag.itemRect)) {
            drag.itemRect.right++;
            drag.itemRect.bottom++;
        }
        drag.state = 1;
        break;
    case kTabMouseMove:   // the third move on starts the floating tab
        if (!drag.state) break;
        drag.state++;
        // The first two moves leave mousePos at the press, so the third shifts the rectangle by
        // the whole distance: pressed at x 10 and now at 16, it moves by 6.
        if (drag.state < 4) break;
        // A move with the button up means that the release was not seen here. The drag ends
        // without a drop.
        if (!event.leftDown) {
            if (drag.imageShown) HideTabDragImage();
            drag.imageShown = 0;
            drag.state = 0;
            break;
        }
        // Only the move that reaches 4 creates the floating tab; later ones shift it. A press
        // beside the tabs has draggedTab -1 and shows none, though the state goes on counting.
        if (drag.state == 4 && drag.draggedTab >= 0) {
            char text[257];
            if (!TabBarText(bar, drag.draggedTab, text, sizeof text)) text[0] = 0;
            ShowTabDragImage(bar, text, drag.itemRect);
            drag.imageShown = 1;
        }
        drag.itemRect.left += event.x - drag.mousePos.x;
        drag.itemRect.right += event.x - drag.mousePos.x;
        drag.itemRect.top += event.y - drag.mousePos.y;
        drag.itemRect.bottom += event.y - drag.mousePos.y;
        drag.mousePos = {event.x, event.y};
        if (drag.imageShown) MoveTabDragImage(bar, drag.itemRect);
        break;
    case kTabMouseLeftUp:   // the drop
        if (drag.imageShown) HideTabDragImage();
        drag.imageShown = 0;
        if (drag.state >= 4 && drag.draggedTab >= 0) {
            // Tested at the fixed height 2, so that x alone picks the target and a pointer above
            // or below the bar can still drop.
            int target = TabBarHitTest(bar, event.x, 2);
            ScreenRect rect = {};
            // Without a target the rectangle stays zero, and DropFileTab does not read it then.
            if (target >= 0) TabBarItemRect(bar, target, &rect);
            DropFileTab(window, drag.draggedTab, target, rect, event.x);
        }
        drag.state = 0;
        break;
    case kTabMouseRightDown:   // either right-button message cancels
    case kTabMouseRightUp:
        if (drag.imageShown) HideTabDragImage();
        drag.imageShown = 0;
        drag.state = 0;
        break;
    default:
        break;
    }
    return 1;
}

// ---- The tab pop-up

void FileTabMenuTexts(Cell* dataFile, TabMenuText texts[kTabMenuStateItems]) {
    // The project items take their wording from this one file's state as well; the project is not
    // asked. Both wordings of an item keep the same access key: f, t, l and k.
    bool readOnly = dataFile && CheckReadOnly(dataFile, kReadOnlySilently);
    bool locked = dataFile && IsDataFileLocked(dataFile);
    texts[0] = {CMD_TAB_PROTECT, readOnly ? "Un-protect this &file" : "Protect this &file"};
    texts[1] = {CMD_TAB_PROTECT_PROJECT, readOnly ? "Un-protect this projec&t" : "Protect this projec&t"};
    texts[2] = {CMD_TAB_LOCK, locked ? "Un-&lock this file" : "&Lock this file"};
    texts[3] = {CMD_TAB_LOCK_PROJECT, locked ? "Un-loc&k this project" : "Loc&k this project"};
}

// ---- The information tip

namespace {

void AppendPartCounts(OutCursor& out, uint32_t throughHole, uint32_t surface) {
    // 12 and 30 give "12 THD, 30 SMD", 12 and 0 give "12 THD", and two zeros give "none".
    if (throughHole) {
        AppendInt(out, int32_t(throughHole));
        AppendText(out, surface ? " THD, " : " THD");
    }
    if (surface) {
        AppendInt(out, int32_t(surface));
        AppendText(out, " SMD");
    }
    if (!throughHole && !surface) AppendText(out, "none");
}

void AppendStamp(OutCursor& out, Cell* dataFile) {
    Cell* fileName = FindHeaderRecord(dataFile, kHeaderKeyFileName);
    Cell* time = FindSubCell(fileName, 1);
    if (!time) return;
    // The time is kept as two halves, the low 32 bits in the first field. The mask stops higher
    // bits of that field from getting into the upper half.
    uint64_t fileTime = (time->a.u & 0xFFFFFFFFu) | (time->b.u << 32);
    LocalTime local;
    if (!fileTime || !FileTimeToLocalTime(fileTime, &local)) return;
    int hour = local.hour % 12;
    AppendText(out, "\nStamp:  ");
    AppendIntDigits(out, local.month, 2);
    PutChar(out, '/');
    AppendIntDigits(out, local.day, 2);
    PutChar(out, '/');
    AppendIntDigits(out, local.year, 4);
    AppendText(out, "  ");
    AppendIntDigits(out, hour ? hour : 12, 2);
    PutChar(out, ':');
    AppendIntDigits(out, local.minute, 2);
    PutChar(out, ':');
    AppendIntDigits(out, local.second, 2);
    AppendText(out, local.hour >= 12 ? "pm" : "am");
}

// The name of a pixel type by channels × 256 + the bits field as a byte.
const char* PixelTypeName(const PixelBuffer* image) {
    // The cast wraps a negative bits value into one byte: one channel with 16 gives 272, and with
    // -16, which becomes 240, it gives 496.
    switch (image->channels * 256 + uint8_t(image->bits)) {
    case 264: return "8-bit Palette";
    case 272: return "Unsigned 16-bit Gray";
    case 496: return "16-bit Gray";
    case 288: return "32-bit Gray";
    case 480: return "Floating Point Gray";
    case 1032: return "24-bit RGB";
    case 1248: return "Floating Point BGRz";
    default: return "Unknown";
    }
}

// A text field of an image header, which a file filled: up to its NUL or
// its end, whichever comes first.
template <size_t N>
std::string HeaderText(const char (&field)[N]) {
    size_t length = 0;
    while (length < N && field[length]) length++;
    return std::string(field, length);
}

// A named text line when the text begins with something above the blank.
void AppendNamedText(OutCursor& out, const char* name, const std::string& text) {
    // The cast matters for characters from 128 up: where char is signed they would be negative and
    // the text would be dropped.
    if (text.empty() || uint8_t(text[0]) <= ' ') return;
    AppendText(out, name);
    AppendText(out, text.c_str());
}

// The lines of the one image of a pixel or astro document: size, type,
// resolution and what the camera and telescope recorded.
void AppendImageFacts(OutCursor& out, const PixelBuffer* image) {
    AppendText(out, "\nPixels:  ");
    AppendInt(out, image->columns);
    AppendText(out, " x ");
    AppendInt(out, image->rows);
    AppendText(out, "\nColors:  ");
    AppendText(out, PixelTypeName(image));
    if (image->resolution > 0) {   // a resolution of 0 has no dots per inch
        AppendText(out, "\nResolution:  ");
        // The field holds inches per dot, so the reciprocal is shown: 0.005 gives 200 dpi.
        AppendReal(out, 1.0 / image->resolution, 0);
        AppendText(out, " dpi");
    }
    AppendNamedText(out, "\nCamera: ", HeaderText(image->instrument));
    double exposure = image->exposure;
    if (exposure != 0) {
        AppendText(out, "\nExposure time: ");
        if (exposure == 1) AppendText(out, "1.0");
        else AppendRealOrReciprocal(out, exposure, 3);
        AppendText(out, exposure > 1 ? " seconds" : " second");
    }
    // A count of 1 is a single exposure and gets no line.
    if (image->subExposures > 1) {
        AppendText(out, "\nStack count: ");
        AppendInt(out, image->subExposures);
        AppendText(out, " frames");
    }
    AppendNamedText(out, "\nTelescope: ", HeaderText(image->telescope));
    double aperture = image->aperture;
    if (aperture != 0) {
        AppendText(out, "\nAperture Diameter: ");
        AppendRealTrimmed(out, aperture, aperture < 8 ? 3 : aperture < 60 ? 2 : 1);
        AppendText(out, "mm");
    }
    double focal = image->focalLength;
    if (focal != 0) {
        AppendText(out, "\nFocal Length: ");
        AppendReal(out, focal, focal < 10 ? 3 : focal < 50 ? 2 : focal < 250 ? 1 : 0);
        AppendText(out, "mm");
    }
    // A focal length of 0 would divide by zero below, and a pixel size of 0 would give an empty
    // field of view, so both lines need all three values.
    if (focal != 0 && image->pixelSizeX != 0 && image->pixelSizeY != 0) {
        double scale = 205.92 / focal;   // arcseconds per micrometre at this focal length
        // With a focal length of 1000 and pixels of 5, one pixel covers 1.0296 arcseconds, and
        // 3000 columns cover 51.48 arcminutes.
        double px = image->pixelSizeX * scale, py = image->pixelSizeY * scale;
        AppendText(out, "\nPixel Size: ");
        // Square pixels are shown once with three decimals, others as two numbers with one decimal
        // each.
        if (px != py) {
            AppendReal(out, px, 1);
            AppendText(out, "\" x ");
            AppendReal(out, py, 1);
        } else {
            AppendReal(out, px, 3);
        }
        AppendText(out, "\"");
        double fx = image->columns / 60.0 * px, fy = image->rows / 60.0 * py;   // arcminutes
        AppendText(out, "\nField of View: ");
        // Both sides share a unit: once either reaches 90 arcminutes, both are shown in degrees.
        // 102.96 arcminutes read 1.72.
        if (fx < 90 && fy < 90) {
            AppendReal(out, fx, 2);
            AppendText(out, "' x ");
            AppendReal(out, fy, 2);
            AppendText(out, "'");
        } else {
            AppendReal(out, fx / 60, 2);
            AppendText(out, "\xB0 x ");
            AppendReal(out, fy / 60, 2);
            AppendText(out, "\xB0");
        }
    }
    AppendNamedText(out, "\nDate of Origin: ", HeaderText(image->observationDate));
    AppendNamedText(out, "\nTime of Origin: ", HeaderText(image->observationTime));
}

}  // namespace

std::string FileInformationTip(EditingWindow* window, int index) {
    Cell* node = DataFileNodeOfTab(window, index);
    if (!node || !node->link) return std::string();
    Cell* dataFile = node->link;
    std::string path = DocumentPath(dataFile);
    // The path is written once, as folder and name, and the buffer grows with it, so a long path
    // does not use up the room for the lines after it.
    std::vector<char> buffer(4096 + path.size() * 2);
    OutCursor out = OutCursorOf(buffer.data(), buffer.size());

    size_t slash = path.rfind('\\');
    AppendText(out, "Path:  ");
    AppendText(out, slash == std::string::npos ? "<none>" : path.substr(0, slash).c_str());
    AppendText(out, "\nFile:  ");
    AppendText(out, FileTabText(path.c_str()));
    AppendStamp(out, dataFile);
    AppendText(out, "\nType:  ");
    FileKindName(out, dataFile);

    ElementCounts n{};
    // One count serves both the lines of each kind and the size line near the end, which therefore
    // shows n.memoryBytes and not the length of the file on disk.
    CountElements(dataFile, &n);
    uint16_t code = dataFile->value;
    switch (DataFileKind(dataFile)) {
    case kEditorText:   // words and lines
        AppendText(out, "\nWords: ");
        AppendInt(out, int32_t(n.words));
        AppendText(out, "  Lines:  ");
        AppendInt(out, int32_t(n.textLines));
        break;
    case kEditorPcb:   // only the native codes C3 to C6 count their parts
        // Other codes leave the switch without these lines, and the tip goes on with its size.
        if (code < FileTypeCodeOf('C', '3') || code > FileTypeCodeOf('C', '6')) break;
        AppendText(out, "\nLines:  ");
        AppendInt(out, int32_t(n.lines));
        AppendText(out, "  Arcs:  ");
        AppendInt(out, int32_t(n.arcs));
        AppendText(out, "\nPads:  ");
        AppendPartCounts(out, n.throughHolePads, n.surfaceMountPads);
        AppendText(out, "\nParts:  ");
        AppendPartCounts(out, n.throughHoleComponents, n.surfaceMountComponents);
        break;
    case kEditorDrawing:   // what is there, nothing of what is not
    case kEditorEmbroidery:
        AppendText(out, "\nLines:  ");
        AppendInt(out, int32_t(n.lines));
        if (n.arcs) {
            AppendText(out, " Arcs:  ");
            AppendInt(out, int32_t(n.arcs));
        }
        if (n.throughHolePads || n.surfaceMountPads) {
            AppendText(out, "\nPads:  ");
            AppendPartCounts(out, n.throughHolePads, n.surfaceMountPads);
        }
        if (n.throughHoleComponents || n.surfaceMountComponents) {
            AppendText(out, "\nParts:  ");
            AppendPartCounts(out, n.throughHoleComponents, n.surfaceMountComponents);
        }
        if (n.layerRecords) {
            AppendText(out, "\nLayers:  ");
            // One record is not counted as a layer: 5 records show 4. The test for zero above
            // keeps the line from showing -1.
            AppendInt(out, int32_t(n.layerRecords - 1));
        }
        break;
    case kEditorPixel:   // one image: its facts; more: how many
    case kEditorAstro: {
        int images = 0;
        Cell* only = nullptr;
        for (Cell* m = NextMember(dataFile); m != dataFile; m = NextMember(m)) {
            // Only the low four bits must name a pixel array, so members that differ in the higher
            // bits count too. Header records are ruled out first by their whole tag.
            if (m->tag == kTagHeaderRecord || (m->tag & 0x0F) != kTagPixelArray) continue;
            images++;
            only = m;
        }
        if (images == 1) {
            // `only` is the last image found and is used when it is the single one. Without a
            // current image the facts are left out.
            if (const PixelBuffer* image = GetCurrentImage(only)) AppendImageFacts(out, image);
        } else if (images > 1) {
            AppendText(out, "\nImages:  ");
            AppendInt(out, images);
        }
        break;
    }
    default:
        break;
    }

    AppendText(out, "\nSize:  ");
    double bytes = double(n.memoryBytes);
    // 500 bytes read "500 Bytes", 1536 "1.5 Kb" and 1,048,576 "1.0 Mb".
    if (bytes >= 1048576.0) {
        AppendReal(out, bytes / 1048576.0, 1);
        AppendText(out, " Mb");
    } else if (bytes >= 1024.0) {
        AppendReal(out, bytes / 1024.0, 1);
        AppendText(out, " Kb");
    } else {
        AppendReal(out, bytes, 0);
        AppendText(out, " Bytes");
    }
    if (dataFile->subType & kDocModified) AppendText(out, "\nModified:  YES");
    if (dataFile->subType & kDocReadOnly) AppendText(out, "\nProtected:  YES");
    if (IsDataFileLocked(dataFile)) AppendText(out, "\nLocked:  YES");
    return std::string(buffer.data());
}

// ---- Neighbours

EditingWindow* FocusNeighbourWindow(EditingWindow* window, int direction) {
    // The directions lie as on the numeric keypad: 2 down, 4 left, 6 right, 8 up. The window found
    // is only answered; the focus is not set here.
    if (!window || (direction != 2 && direction != 4 && direction != 6 && direction != 8)) return nullptr;
    ScreenRect own;
    if (!FrameScreenRect(window->Frame, &own)) return nullptr;
    int cx = (own.left + own.right) / 2, cy = (own.top + own.bottom) / 2;
    EditingWindow* best = nullptr;
    int bestX = 0, bestY = 0;
    for (EditingWindow* other = NextSibling(window, nullptr); other; other = NextSibling(window, other)) {
        ScreenRect r;
        // A window whose frame has no rectangle to compare is passed over.
        if (!FrameScreenRect(other->Frame, &r)) continue;
        int bx = (r.left + r.right) / 2, by = (r.top + r.bottom) / 2;
        bool better = false;
        switch (direction) {
        case 2:   // below: the nearest lower centre; on one row, the nearest to the right
            // Screen y grows downwards, so a larger y is lower. Sideways distance does not count:
            // from a centre at (100, 100), one at (300, 250) wins over (120, 400). With equal
            // distances the first in ring order stays, as the comparison is strict.
            better = (by > cy && (!best || by < bestY)) || (by == cy && bx > cx && (!best || bx < bestX));
            break;
        case 8:   // above
            better = (by < cy && (!best || by > bestY)) || (by == cy && bx < cx && (!best || bx > bestX));
            break;
        case 6:   // right: the nearest centre to the right; in one column, the nearest below
            better = (bx > cx && (!best || bx < bestX)) || (bx == cx && by > cy && (!best || by < bestY));
            break;
        case 4:   // left
            better = (bx < cx && (!best || bx > bestX)) || (bx == cx && by < cy && (!best || by > bestY));
            break;
        }
        if (better) {
            best = other;
            bestX = bx;
            bestY = by;
        }
    }
    return best;
}
