// New documents, the view state of a document, switching the shown document
// and bringing files into a window's ring. What the frame must do on the
// screen goes through ShowDocumentInFrame.
#include "shell/documents.h"

#include <cstring>
#include <string>

#include "core/datafile.h"
#include "core/docinfo.h"
#include "core/extents.h"
#include "core/filequeue.h"
#include "core/settings.h"
#include "core/sound.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "core/textmatch.h"
#include "core/textview.h"
#include "core/undo.h"
#include "core/units.h"
#include "format/headerparts.h"
#include "format/opensequence.h"
#include "format/savefile.h"
#include "graphic/capture.h"
#include "graphic/view.h"
#include "graphic/windowposts.h"
#include "pixel/imageslots.h"
#include "platform/file.h"
#include "shell/backups.h"
#include "shell/filetabs.h"
#include "shell/openclose.h"
#include "shell/recentlists.h"
#include "shell/resourcetext.h"
#include "text/imagemap.h"
#include "core/searchtext.h"

char FileNameBuffer[256];

namespace {

constexpr uint8_t kUnitFactorTag = 3;
constexpr uint8_t kUnitNameTag = 15;

struct DefaultUnit {
    const char* name;
    double factor;   // units per inch
    uint8_t decimals;
};
const DefaultUnit kCadUnits[] = {
    {"\"", 1.0, 5}, {"\xB5m", 25400.0, 11}, {"mm", 25.4, 11}, {"cm", 2.54, 11}, {"m", 0.0254, 11},
};
const DefaultUnit kImageUnits[] = {{"\"", 1.0, 5}, {"mm", 25.4, 11}};

struct DefaultLayer {
    uint32_t colour;
    const char* name;
};
const DefaultLayer kImageLayers[] = {
    {0x000000, "Black"}, {0xFF0000, "Red"},     {0x00FF00, "Green"},  {0x0000FF, "Blue"},
    {0x00FFFF, "Cyan"},  {0xFF00FF, "Magenta"}, {0xFFFF00, "Yellow"}, {0xFFFFFF, "White"},
};

// The layers of a pasted picture's document print in the complementary
// colours.
struct ClipboardLayer {
    uint32_t screen, print;
    const char* name;
};
const ClipboardLayer kClipboardImageLayers[] = {
    {0x000000, 0xFFFFFF, "Black"}, {0xFF0000, 0x00FFFF, "Red"},     {0x00FF00, 0xFF00FF, "Green"},
    {0x0000FF, 0xFFFF00, "Blue"},  {0x00FFFF, 0xFF0000, "Cyan"},    {0xFF00FF, 0x00FF00, "Magenta"},
    {0xFFFF00, 0x0000FF, "Yellow"}, {0xFFFFFF, 0x000000, "White"},
};
constexpr uint8_t kDisplayRatnestColourTag = 39;

const char* const kEditorTitles[] = {
    "Quorvanta",
    "Quorvanta Text Editor",
    "Tavrel PCB Editor",
    "Tavrel Schematic Editor",
    "Tavrel Drawing Editor",
    "Quorvanta EMB Editor",
    "Quorvanta GIS Editor",
    "Quorvanta Pixel Array Editor",
    "Quorvanta Astro Imaging Editor",
    "Quorvanta HTML Image Map Editor",
};

bool AddUnits(Cell* head, const DefaultUnit* units, int count) {
    Cell* record = GetHeaderRecord(head, kHeaderKeyUnits);
    if (!record) return false;
    Cell* tail = record;   // each cell goes after the last one, so the chain keeps its order
    for (int i = 0; i < count; i++) {
        Cell* factor = ChainAppendFields(tail, kUnitFactorTag, units[i].decimals, uint16_t(i),
                                         WordOf(units[i].factor), WordOfInt(0));
        Cell* name = factor ? ChainAppendFields(factor, kUnitNameTag, 0, uint16_t(i), WordOfInt(0), WordOfInt(0)) : nullptr;
        if (!name) return false;
        tail = name;
        SetCellName(name, units[i].name, std::strlen(units[i].name));
    }
    return true;
}

bool AddGridsnaps(Cell* head) {
    Cell* record = GetHeaderRecord(head, kHeaderKeyGridsnaps);
    if (!record) return false;
    Cell* tail = record;
    for (double step : {0.001, 0.01, 0.1})
        if (!(tail = ChainAppendValue(tail, 4, 3, WordOf(step), WordOfInt(0)))) return false;
    return true;
}

bool AddLayer(Cell* head, uint32_t screen, uint32_t print, const char* name) {
    Cell* layer = GetLayerByName(head, 0, screen, print, name);
    Cell* colours = FindSubCell(layer, kLayerCodeScreen);
    if (!colours) return false;
    colours->b.i = -1;
    return true;
}

bool AddDisplay(Cell* head, double dotSpacing, uint32_t background) {
    Cell* record = GetHeaderRecord(head, kHeaderKeyDisplay);
    if (!record) return false;
    struct Made { uint8_t tag, subType; CellWord a; };
    const Made cells[] = {{33, 0, WordOfInt(0x30607)},   {34, 6, WordOf(dotSpacing)},
                          {35, 0, WordOfInt(0xFFFFFF)},  {36, 0, WordOfInt(background)},
                          {37, 0, WordOfInt(0xFFFFFF)},  {38, 0, WordOfInt(0xFFFF00)}};
    Cell* tail = record;
    for (const Made& m : cells)
        if (!(tail = ChainAppendValue(tail, m.tag, m.subType, m.a, WordOfInt(0)))) return false;
    return true;
}

// Two 32-bit words, or one double, of a ViewState sub-cell.
CellWord PairOf(int32_t a, int32_t b) {
    CellWord w;
    w.u32[0] = uint32_t(a);
    w.u32[1] = uint32_t(b);
    return w;
}

// The ViewState record of the document: the member right after its
// FileNameRecord (or first when it has none). Null when that member is not one.
Cell* ViewStateRecord(Cell* head) {
    Cell* member = NextMember(head);
    if (member != head && CellKey(member) == kHeaderKeyFileName) member = NextMember(member);
    return member != head && CellKey(member) == kHeaderKeyViewState ? member : nullptr;
}

void ClearViewFields(EditingWindow* window) {
    // The client area belongs to the window, not to the document shown in
    // it: only a resize tells it again.
    int32_t clientWidth = window->Text.TextClientWidth, clientHeight = window->Text.TextClientHeight;
    window->Text = TextViewState{};
    window->Text.TextClientWidth = clientWidth;
    window->Text.TextClientHeight = clientHeight;
    window->Zoom = 0;
    window->ViewOrigin = {0, 0};
    window->CursorPoint = {0, 0};
    window->DefinedBlock = nullptr;
    window->GridStep = 0;
}

bool IsSubWindow(EditingWindow* window) { return window->SubWindowMark != kEditingWindowMark; }

// Every window record of the ring but this one that shows the document
// shows nothing afterwards.
void ForgetInOtherWindows(EditingWindow* window, Cell* dataFile) {
    Cell* self = WindowRing(window);
    for (Cell* member = NextMember(self); member != self; member = NextMember(member)) {
        if (member->tag != 0) continue;
        EditingWindow* other = WindowOfRingMember(member);
        if (other->ActiveDataFile == dataFile) {
            other->ActiveDataFile = nullptr;
            ShowDataFile(other, nullptr);
        }
    }
}

// Walks the ring from the shown document's node (or the record) forwards or
// backwards to the next DataFileNode; the record met counts as the end.
int StepDataFile(EditingWindow* window, int noWrap, bool forwards) {
    if (!window) return 0;
    Cell* self = WindowRing(window);
    Cell* start = self;
    if (window->ActiveDataFile && window->ActiveDataFile->link) start = window->ActiveDataFile->link;
    int ends = 0;
    Cell* member = start;
    for (;;) {
        member = forwards ? NextMember(member) : PrevMember(member);
        if (member == self) {
            if (noWrap || ++ends >= 2) {
                ErrorBeep();
                return 0;
            }
            continue;
        }
        if (member->tag == kTagDataFileNode && member->link) {
            ActivateDataFile(window, member->link);
            return 1;
        }
    }
}

}  // namespace

const char* EditorTitle(int editorKind) {
    return editorKind >= kEditorText && editorKind <= kEditorImageMap ? kEditorTitles[editorKind] : kEditorTitles[0];
}

int AddDefaultRecords(Cell* dataFile, int editorKind) {
    if (!dataFile) return 0;
    switch (editorKind) {
    case kEditorText: {   // one empty line, its empty text cell there for edits to rewrite in place
        Cell* line = AppendTextLine(dataFile, "");
        return line && ChainAppend(line, 0) ? 1 : 0;
    }
    case kEditorPcb:   // the CAD kinds: five units, one "Master" layer
    case kEditorSchematic:
    case kEditorDrawing:
    case kEditorEmbroidery:
        return AddUnits(dataFile, kCadUnits, 5) && AddGridsnaps(dataFile) &&
               AddLayer(dataFile, 0xAA00AA, 0x55FF55, "Master") && AddDisplay(dataFile, 0.1, 0x909090);
    case kEditorGisMap:   // the image kinds: inch and mm, eight colour layers
    case kEditorPixel:
    case kEditorAstro:
        if (!AddUnits(dataFile, kImageUnits, 2) || !AddGridsnaps(dataFile)) return 0;
        for (const DefaultLayer& layer : kImageLayers)
            if (!AddLayer(dataFile, layer.colour, 0xFFFFFF, layer.name)) return 0;
        return AddDisplay(dataFile, 0.0, 0x111111) ? 1 : 0;
    default:   // image maps and unknown kinds have no default records
        return 1;
    }
}

int AddClipboardImageRecords(Cell* dataFile) {
    if (!dataFile || !AddUnits(dataFile, kImageUnits, 2)) return 0;
    // The grid in use (0.01) first, then the three to choose from.
    Cell* grid = GetHeaderRecord(dataFile, kHeaderKeyGridsnaps);
    Cell* tail = grid ? ChainAppendValue(grid, 4, 3, WordOf(0.01), WordOfInt(0)) : nullptr;
    for (double step : {0.001, 0.01, 0.1})
        if (!tail || !(tail = ChainAppendValue(tail, 4, 3, WordOf(step), WordOfInt(0)))) return 0;
    for (const ClipboardLayer& layer : kClipboardImageLayers)
        if (!GetLayerByName(dataFile, kLayerDrawing, layer.screen, layer.print, layer.name)) return 0;
    if (!AddDisplay(dataFile, 0.0, 0x111111)) return 0;
    Cell* display = GetHeaderRecord(dataFile, kHeaderKeyDisplay);
    Cell* last = display;
    while (last && last->link) last = last->link;
    return last && ChainAppendValue(last, kDisplayRatnestColourTag, 0, WordOfInt(0xFFFF00), WordOfInt(0)) ? 1 : 0;
}

Cell* NewDataFile(EditingWindow* window, const char* name, uint32_t kindAndCode) {
    if (!window || !name || !*name || FindDataFile(window, name)) return nullptr;
    Cell* head = CreateDataFile(window, name, kindAndCode);
    if (!head) return nullptr;
    if (!AddDefaultRecords(head, int(KindOf(kindAndCode)) & kEditorKindMask)) {
        ReleaseCellTree(head->link);
        return nullptr;
    }
    int kind = DataFileKind(head);
    if (kind >= kEditorPcb && kind <= kEditorAstro) {
        Cell* shown = window->ActiveDataFile;
        window->ActiveDataFile = head;
        LoadUnitsTable(window);
        window->ActiveDataFile = shown;
    }
    AddFileTab(window, name, TabIndexOfDataFile(window, head));
    AddFileTabToSiblings(window, head);
    ActivateDataFile(window, head);
    return head;
}

void SaveViewState(EditingWindow* window) {
    if (!window || !window->ActiveDataFile) return;
    Cell* head = window->ActiveDataFile;
    if (window->AutosaveCountdown > 0 && (head->subType & kDocModified) && (head->subType & kDocAutosaveDirty))
        AutoSaveDataFile(window);
    Cell* record = GetHeaderRecord(head, kHeaderKeyViewState);
    if (!record) return;
    FreeChain(record->link);
    record->link = nullptr;
    const TextViewState& t = window->Text;
    CellWord words[kViewStateCells][2] = {
        {PairOf(t.TopLineIndex, t.ScrollPixelsX), WordOfInt(0)},
        {PairOf(t.CaretLineIndex, t.CaretColumn), WordOfInt(0)},
        {PairOf(t.TextLineCount, t.WidestLineWidth), WordOfInt(0)},
        {PairOf(t.BlockStartLine, t.BlockStartColumn), WordOfInt(0)},
        {PairOf(t.BlockEndLine, t.BlockEndColumn), WordOfInt(0)},
        {WordOf(window->Zoom), WordOfInt(0)},
        {WordOf(window->ViewOrigin.x), WordOfInt(0)},
        {WordOf(window->ViewOrigin.y), WordOfInt(0)},
        {WordOf(window->CursorPoint.x), WordOfInt(0)},
        {WordOf(window->CursorPoint.y), WordOfInt(0)},
    };
    Cell* tail = record;
    for (int i = 0; i < kViewStateCells; i++) {
        uint8_t subType = i == 3 ? uint8_t(t.BlockFlags) : 0;
        if (!(tail = ChainAppendValue(tail, 0, subType, words[i][0], words[i][1]))) break;
    }
    ClearViewFields(window);
}

namespace {

// ShowDataFile's body. A document given sets the window's editor kind; with
// none the window keeps its own, so that a document can be shown in a view
// of another kind (a graphic document as text). The view is made anew when
// the kind changes or `remakeView` asks for it.
void ShowDocument(EditingWindow* window, Cell* dataFile, bool remakeView) {
    if (!window) return;
    // Carried items and a text typed in place belong to the document shown
    // until now; they never follow the view to another one.
    if (!window->ActiveDataFile || (dataFile && dataFile != window->ActiveDataFile)) ReleaseViewHolds(window);
    if (dataFile) window->ActiveDataFile = dataFile;
    Cell* head = window->ActiveDataFile;
    int kind = dataFile ? DataFileKind(dataFile) : EditorKindOf(window);
    int kindChanged = kind != EditorKindOf(window) || remakeView;
    if (kindChanged) window->Header.subType = uint8_t((window->Header.subType & 0xF0) | kind);

    std::string title = head ? DocumentPath(head) : std::string();
    if (title.empty()) title = EditorTitle(EditorKindOf(window));

    ClearViewFields(window);
    if (Cell* record = head ? ViewStateRecord(head) : nullptr) {
        Cell* c = record->link;
        TextViewState& t = window->Text;
        for (int i = 0; c && i < kViewStateCells; i++, c = c->link) {
            int32_t a = int32_t(c->a.u32[0]), b = int32_t(c->a.u32[1]);
            switch (i) {
            case 0: t.TopLineIndex = a; t.ScrollPixelsX = b; break;
            case 1: t.CaretLineIndex = a; t.CaretColumn = b; break;
            case 2: t.TextLineCount = a; t.WidestLineWidth = b; break;
            case 3: t.BlockFlags = c->subType; t.BlockStartLine = a; t.BlockStartColumn = b; break;
            case 4: t.BlockEndLine = a; t.BlockEndColumn = b; break;
            case 5: window->Zoom = c->a.d; break;
            case 6: window->ViewOrigin.x = c->a.d; break;
            case 7: window->ViewOrigin.y = c->a.d; break;
            case 8: window->CursorPoint.x = c->a.d; break;
            case 9: window->CursorPoint.y = c->a.d; break;
            }
        }
    }

    if (head && kind == kEditorText) {
        // The size cache is computed when the record did not hold it.
        if (window->Text.TextLineCount == 0) {
            int lines = 0, widest = 0;
            // A text just read was counted by its reader.
            if (!PeekReadTextCounts(head, &lines, &widest)) {
                for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
                    if (m->tag == kTagHeaderRecord) continue;
                    lines++;
                    int width = m->tag == 13 ? m->value : 256;
                    if (width > widest) widest = width;
                }
            }
            window->Text.TextLineCount = lines;
            window->Text.WidestLineWidth = widest + 4;
        }
    } else if (head) {
        LoadUnitsTable(window);
        LoadZeroPoint(window);
        LoadViewSettings(window);
        LoadBlockRegion(window);
        ListExtents(head, &window->Extents[0], &window->Extents[1], &window->Extents[2], &window->Extents[3]);
    }
    // The current pixel array belongs to the document shown: chosen afresh
    // from the document's preference, so that its image is drawn on top.
    window->PixelArrayIndex = window->PixelArrayCount = 0;
    window->CurrentPixelArray = nullptr;
    if (head && kind != kEditorText) SelectPixelArray(window, SelectPixelArray(window, nullptr));
    window->RedrawRequest = kRepaintAll;
    ShowDocumentInFrame(window, title.c_str(), kindChanged, kindChanged || kind != kEditorText);
    PostToolMessage(window, kZodArivWindow, kMsgDataFileShown, 0, 0);
    PostToolMessage(window, kQuickZoomWindow, kMsgCommand, kCmdQuickZoomAttach, 0);
    SelectDataFileTab(window, head);
}

}  // namespace

void ShowDataFile(EditingWindow* window, Cell* dataFile) { ShowDocument(window, dataFile, false); }

void SwitchEditorView(EditingWindow* window) {
    Cell* head = window ? window->ActiveDataFile : nullptr;
    if (!head) return;
    SaveViewState(window);
    if (EditorKindOf(window) == kEditorText && TextSyntaxKind(head) == kSyntaxHtml) ImportImageMap(window);
    // The document's own kind (an image map once imported).
    ShowDataFile(window, head);
}

void ShowInEditorKind(EditingWindow* window, int kind) {
    if (!window || kind < kEditorText || kind > kEditorImageMap) return;
    ReleaseCursorCapture(window);
    SaveViewState(window);
    // An image map goes back to its page before the page is shown as text.
    if (EditorKindOf(window) == kEditorImageMap && kind == kEditorText && window->ActiveDataFile)
        WriteImageMap(window);
    window->Header.subType = uint8_t((window->Header.subType & 0xF0) | kind);
    ShowDocument(window, nullptr, true);
}

void ActivateDataFile(EditingWindow* window, Cell* dataFile) {
    if (!window) return;
    // Cross-hair tracking ends here and a carried grab in ShowDataFile; the
    // view state is stored so that coming back finds the document as left.
    ReleaseCursorCapture(window);
    SaveViewState(window);
    ShowDataFile(window, dataFile);
}

int RightClickFileTab(EditingWindow* window, int tab) {
    Cell* node = DataFileNodeOfTab(window, tab);
    if (!node || !node->link) return 0;
    if (tab != SelectedTab(window) || window->ActiveDataFile != node->link) ActivateDataFile(window, node->link);
    return 1;
}

int NextDataFile(EditingWindow* window, int noWrap) { return StepDataFile(window, noWrap, true); }
int PreviousDataFile(EditingWindow* window, int noWrap) { return StepDataFile(window, noWrap, false); }

int MakeUniqueFileName(EditingWindow* window, char* name, size_t size) {
    if (!window || !name) return 0;
    int changes = 0;
    while (FindDataFile(window, name)) {
        std::string all = name;
        size_t dot = all.rfind('.');
        size_t slash = all.find_last_of("\\/");
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = all.size();
        std::string stem = all.substr(0, dot), extension = all.substr(dot);
        size_t n = stem.size();
        auto digit = [&](size_t back) { return n >= back && stem[n - back] >= '0' && stem[n - back] <= '9'; };
        if (n >= 2 && stem[n - 2] == '_' && digit(1)) {
            if (stem[n - 1] < '9') stem[n - 1]++;
            else stem.replace(n - 1, 1, "10");
        } else if (n >= 3 && stem[n - 3] == '_' && digit(2) && digit(1) && stem[n - 2] != '0') {
            if (stem[n - 1] < '9') {
                stem[n - 1]++;
            } else {
                stem[n - 1] = '0';
                stem[n - 2] = stem[n - 2] == '9' ? '0' : char(stem[n - 2] + 1);
            }
        } else {
            stem += "_1";
        }
        std::string made = stem + extension;
        if (made.size() + 1 > size) return 0;
        std::memcpy(name, made.c_str(), made.size() + 1);
        changes++;
    }
    return changes;
}

// ---- Opening and loading

int OpenNextQueuedFile(EditingWindow* window) {
    if (!window) return 0;
    // Every path the queue takes (up to the system's longest) is opened;
    // FileNameBuffer keeps as much of it as it holds.
    char path[kMaxPathSize];
    uint32_t kindAndCode = 0;
    auto remember = [&] {
        std::strncpy(FileNameBuffer, path, sizeof FileNameBuffer - 1);
        FileNameBuffer[sizeof FileNameBuffer - 1] = 0;
    };
    if (!TakeQueuedFile(window, path, sizeof path, &kindAndCode)) return 0;
    remember();
    if (FindDataFile(window, path)) return 1;
    while (SearchTextGiven == 2 && TextSearchString[0] && !FileContainsPattern(path, TextSearchString, 0)) {
        if (!TakeQueuedFile(window, path, sizeof path, &kindAndCode)) return 1;
        remember();
        if (FindDataFile(window, path)) return 1;
    }
    // The head starts without a kind: a reader that takes the file gives it
    // one. A file that no reader could open is not kept as an empty
    // document; the open sequence has told the user already.
    Cell* head = CreateDataFile(window, path, 0);
    if (!head) return 1;
    AutoSaveReloadCheck(window, head, path, kindAndCode);
    if (DataFileKind(head) == 0) {
        ReleaseCellTree(head->link);
        return 1;
    }
    if (window->FileTabBar) AddFileTab(window, path, TabIndexOfDataFile(window, head));
    if (!IsSubWindow(window)) AddRecentFile(path);
    ActivateDataFile(window, head);
    AddFileTabToSiblings(window, head);
    return 1;
}

Cell* LoadDataFile(EditingWindow* window, const char* path, uint32_t kindAndCode, int reload) {
    if (!window || !path || !*path) return nullptr;
    std::strncpy(FileNameBuffer, path, sizeof FileNameBuffer - 1);
    FileNameBuffer[sizeof FileNameBuffer - 1] = 0;
    Cell* old = FindDataFile(window, path);
    if (old && !reload) return old;

    // The new document is read while the old one stays whole; it goes into
    // the ring only when a reader took the file.
    if (old && !kindAndCode) kindAndCode = KindAndCode(DataFileKind(old), old->value);
    Cell* head = CreateDataFile(nullptr, path, kindAndCode);
    if (!head) return nullptr;
    if (!reload && !kindAndCode) {
        size_t length = std::strlen(path);
        char folder[8];
        if (length >= 4 && WildcardMatch(path + length - 4, ".lib") == 0 && GetSetting("Library Path", folder, sizeof folder) <= 0 &&
            GetPathKind(path) == kPathMissing) {
            std::string name = ResourceNameOfFile(path);
            if (LoadLibraryText(head, name.c_str())) {
                ListInsertBefore(head->link, WindowRing(window));
                AddFileTab(window, path, TabIndexOfDataFile(window, head));
                AddFileTabToSiblings(window, head);
                return head;
            }
        }
    }
    if (!OpenDocumentFile(window, head, path, kindAndCode)) {
        ReleaseCellTree(head->link);
        return nullptr;
    }

    if (old) {
        Cell* oldNode = old->link;
        ListInsertBefore(head->link, oldNode);
        ForgetInOtherWindows(window, old);
        if (window->ActiveDataFile == old) window->ActiveDataFile = nullptr;
        ListUnlink(oldNode);
        ReleaseCellTree(oldNode);
    } else {
        // After the window's last document, in front of the record otherwise.
        Cell* self = WindowRing(window);
        Cell* place = self;
        for (Cell* m = NextMember(self); m != self; m = NextMember(m))
            if (m->tag == kTagDataFileNode) place = NextMember(m);
        ListInsertBefore(head->link, place);
    }
    if (reload) {
        if (!IsSubWindow(window)) AddRecentFile(path);
        RebuildSiblingFileTabs(window);
        ShowDataFile(window, head);
    } else {
        AddFileTab(window, path, TabIndexOfDataFile(window, head));
        AddFileTabToSiblings(window, head);
    }
    return head;
}
