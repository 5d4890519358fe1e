// The isolation output run: settings, the four files in order, their work
// lists and tool groups. Each file is built in memory and replaces its
// target only when complete; what could not be written is collected and
// told to the user at the end.
#include "isolation/output.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "commands/block.h"
#include "core/casefold.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/foldernames.h"
#include "core/items.h"
#include "core/settings.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "dialogs/fieldtext.h"
#include "isolation/isolation.h"
#include "isolation/isolationcalls.h"
#include "nets/highlight.h"
#include "platform/file.h"
#include "resources/filedialogs.rh"

// Reads the output settings and writes the drill, top, bottom and route files one after another
// through a single CncWriter. For each file WriteIsolationOutput looks up its header record,
// StartFile resets the writer, a walk over the block's items fills the work list, the cutting
// routines empty it, and FinishFile delivers the text. Paths are cut in groups of one tool size,
// smallest first. Run carries the writer, block shape and report through all of this. StartFile
// must come before the list is filled, because it clears the list.
const char kDefaultCncHeader[] = "G90\r\nG75\r\nM03\r\nM08\r\n";
// The last line needs no line break, as WriteCncTextLines also writes a remainder without one.
const char kDefaultCncTrailer[] = "M05\r\nM09\r\nM25\r\nM02";

// ---- Settings

IsolationFormat ReadIsolationFormat(const char* text) {
    IsolationFormat f;
    if (!text) return f;
    const char* cursor = text;
    // ReadInt passes over the character after the number, which is the
    // separator the format skips whatever it is.
    f.mode = ReadInt(cursor);
    int32_t digits = ReadInt(cursor);
    // The minus sign carries the zero suppression: "1,-4,A8" means mode 1, four decimals, zeros
    // suppressed, absolute arcs and plain drilling.
    if (digits < 0) {
        f.zeroSuppress = 1;
        // The lowest int32_t has no positive counterpart, so negating it would overflow.
        digits = digits == INT32_MIN ? INT32_MAX : -digits;
    }
    // More decimals than a double holds would only print noise.
    f.digits = std::min(digits, 15);
    // The letters are accepted only in this order, because the cursor stays where a test fails: in
    // "8A" the 8 is taken and the A is ignored. WriteIsolationFormat must keep to the same order.
    if (*cursor == 'A') f.formatFlags |= kCncAbsoluteArcs, cursor++;
    else if (*cursor == 'N') f.formatFlags |= kCncResolvedArcs, cursor++;
    if (*cursor == '1') f.formatFlags |= kCncG01Travel, cursor++;
    if (*cursor == '8') f.formatFlags |= kCncPlainDrilling, cursor++;
    if (*cursor == 'P') f.formatFlags |= kCncSizeInParentheses, cursor++;
    return f;
}

std::string WriteIsolationFormat(const IsolationFormat& format) {
    std::string text = std::to_string(format.mode) + "," + (format.zeroSuppress ? "-" : "") +
                       std::to_string(format.digits);
    std::string letters;
    // Absolute arcs win if both arc flags are set, as the reader takes just one of the two
    // letters.
    if (format.formatFlags & kCncAbsoluteArcs) letters += 'A';
    else if (format.formatFlags & kCncResolvedArcs) letters += 'N';
    if (format.formatFlags & kCncG01Travel) letters += '1';
    if (format.formatFlags & kCncPlainDrilling) letters += '8';
    if (format.formatFlags & kCncSizeInParentheses) letters += 'P';
    if (!letters.empty()) text += "," + letters;
    return text;
}

namespace {

enum class Range { kAbove0, kBelow0 };

// Leaves the value as it was when the setting is absent or has the wrong sign. Zero fails both
// ranges, and so does NaN.
void ReadLength(const char* key, Range range, double* value) {
    char text[64];
    if (GetSetting(key, text, sizeof text) < 0) return;
    double v = ParseReal(text);
    if (range == Range::kAbove0 ? v > 0 : v < 0) *value = v;
}

// A missing setting gives an empty text, for which WriteCncTextLines later puts in the default
// header or trailer.
std::string ReadEscapedText(const char* key) {
    char text[kIsolationTextLimit + 1];
    if (GetSetting(key, text, sizeof text) < 0) return "";
    UnescapeFieldText(text);
    return text;
}

}  // namespace

IsolationOutputSettings ReadIsolationOutputSettings() {
    // Starts from the struct's own defaults; each setting that is absent or refused leaves its
    // default standing.
    IsolationOutputSettings s;
    char text[64];
    if (GetSetting("Isolation Format", text, sizeof text) >= 0) s.format = ReadIsolationFormat(text);
    if (GetSetting("Isolation Direction", text, sizeof text) >= 0) s.direction = ParseInt(text);
    if (GetSetting("Isolation Text Tool", text, sizeof text) >= 0) s.textTool = ParseReal(text);
    ReadLength("Isolation Drill Up", Range::kAbove0, &s.drillUp);
    ReadLength("Isolation Mill Up", Range::kAbove0, &s.millUp);
    ReadLength("Isolation Route Up", Range::kAbove0, &s.routeUp);
    ReadLength("Isolation Drill Down", Range::kBelow0, &s.drillDown);
    ReadLength("Isolation Mill Down", Range::kBelow0, &s.millDown);
    ReadLength("Isolation Route Down", Range::kBelow0, &s.routeDown);
    ReadLength("Isolation Drill Change", Range::kAbove0, &s.drillChange);
    ReadLength("Isolation Mill Change", Range::kAbove0, &s.millChange);
    ReadLength("Isolation Route Change", Range::kAbove0, &s.routeChange);
    ReadLength("Isolation Drill Feed", Range::kAbove0, &s.drillFeed);
    ReadLength("Isolation Mill Feed", Range::kAbove0, &s.millFeed);
    ReadLength("Isolation Route Feed", Range::kAbove0, &s.routeFeed);
    s.header = ReadEscapedText("Isolation File Header");
    s.trailer = ReadEscapedText("Isolation File Trailer");
    return s;
}

void WriteCncTextLines(CncWriter* writer, const std::string& text, const char* fallback) {
    // A text that begins with a blank or a control character counts as not set, so even a single
    // space brings the fallback.
    std::string body = text.empty() || (unsigned char)text[0] <= ' ' ? std::string(fallback) : text;
    std::string line;
    size_t i = 0;
    while (i < body.size()) {
        char c = body[i++];
        if (c == '\r' || c == '\n' || c == '\t') {
            // CR LF is taken as one break, where it would otherwise produce an empty line in
            // between. A tab ends a line too.
            if (c == '\r' && i < body.size() && body[i] == '\n') i++;
            // Characters past the 63rd of a line are dropped, not carried over to the next.
            WriteCncLine(writer, line.substr(0, 63));
            line.clear();
            continue;
        }
        line += c;
    }
    if (!line.empty()) WriteCncLine(writer, line.substr(0, 63));
}

int32_t CncToolKey(double size) {
    // The key counts ten-thousandths, and key * 0.0001 gives the size back. The added 0.05 stops a
    // product just under a whole number from losing one: 0.035 gives 350.05 and so 350. It does
    // not round, so 0.03506 is 350 as well.
    double key = size * 10000.0 + 0.05;
    // The negated test sends NaN to 0 along with negative sizes.
    if (!(key >= 0)) return 0;
    if (key >= double(INT32_MAX)) return INT32_MAX;
    return int32_t(key);
}

std::string IsolationRecordName(Cell* record) {
    if (!record) return "";
    // The name follows the record's attribute cells.
    char name[512] = "";
    CopyCellText(name, sizeof name, FirstTextCell(record));
    return name;
}

std::string IsolationOutputFolder(Cell* pathRecord) {
    std::string folder = IsolationRecordName(pathRecord);
    while (!folder.empty() && (folder.back() == ' ' || folder.back() == '\t')) folder.pop_back();
    // A record without a usable name falls back to this folder. The check for emptiness comes
    // first, so back() on the next line has a character to look at.
    if (folder.empty() || (unsigned char)folder[0] <= ' ') folder = "C:\\CAM\\";
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

// ---- The run

namespace {

// The values index kFiles, so both must keep the same order.
enum FileKind { kDrillFile, kTopFile, kBottomFile, kRouteFile };

struct FileRecord {
    uint16_t key;
    const char* title;
    int32_t defaultMirror;
    int32_t defaultLayer;
    const char* what;       // the file in a message
    const char* nothing;    // why it has nothing to cut
};

const FileRecord kFiles[4] = {
    {kHeaderKeyDrillIsolation, "Drill File", 0, 0, "drill", "no pad with a hole lies in the block"},
    {kHeaderKeyTopIsolation, "Top Isolation File", 0, 0, "top isolation",
     "no line or arc of its source layer lies in the block"},
    {kHeaderKeyBottomIsolation, "Bottom Isolation File", 1, 0, "bottom isolation",
     "no line or arc of its source layer lies in the block"},
    {kHeaderKeyRouteIsolation, "Route File", 1, 2, "route", "no line or arc of its source layer lies in the block"},
};

// State of one run, handed to all its steps. The pointers are borrowed from the caller and must
// outlive the run; the writer is used again for each file.
struct Run {
    EditingWindow* window;
    Cell* head;
    const IsolationOutputSettings* settings;
    CncWriter writer;
    BlockShape shape;
    IsolationOutputReport* report;
};

void Label(Run* run, const std::string& text) {
    if (run->writer.progressDialog) IsolationProgressRow(run->window, 0, text.c_str(), nullptr);
}

// The items of the ring in list order, a Component's own items where it
// stands, that have exactly the tag (no marks yet) and lie in the block.
template <typename Wanted, typename Take>
void WalkItems(Run* run, Cell* ring, Wanted wanted, Take take, int depth) {
    // Bounds the recursion through Components nested in one another; deeper items are left out.
    if (depth > 64) return;
    for (Cell* m = NextMember(ring); m && m != ring; m = NextMember(m)) {
        // A Component is replaced by its contents, which are tested one by one, so one that lies
        // partly in the block gives only the items inside it.
        if (m->tag == kItemComponent && m->link) {
            WalkItems(run, m->link, wanted, take, depth + 1);
            continue;
        }
        if (!wanted(m) || !ClassifyItemInBlock(&run->shape, m, nullptr)) continue;
        take(m);
    }
}

// Whatever is not an arc is decoded as a line, so callers must sort out texts and pads first.
double ItemWidth(Cell* item) {
    if (item->tag == kItemArc) {
        ArcData d;
        DecodeArc(&d, item);
        return d.width;
    }
    LineData d;
    DecodeLine(&d, item);
    return d.width;
}

void CollectPaths(Run* run, int32_t layer, bool texts) {
    CncWriter& w = run->writer;
    auto add = [&](Cell* item) {
        if (ItemLayer(item) != layer) return;
        // A Fill shares the Line's tag; it has no path to mill.
        if (item->tag == kItemLine && FirstFillVertex(item)) return;
        // Texts are cut with the text tool whatever their own width. A path of zero width counts
        // as 0.001 and gets key 10, so it still has a tool group.
        double size = item->tag == kItemText ? run->settings->textTool : std::max(ItemWidth(item), 0.001);
        w.workList.push_back({item, CncToolKey(size), item->tag});
    };
    // One walk for every kind keeps the document's order in the work list.
    auto kind = [texts](const Cell* m) {
        return m->tag == kItemLine || m->tag == kItemArc || (texts && m->tag == kItemText);
    };
    WalkItems(run, run->head, kind, add, 0);
}

// Puts the writer into its starting state for one file and, for G-code, writes the header.
// Whatever the previous file left behind, such as position, tool or list, has to be reset here.
void StartFile(Run* run, FileKind kind, int32_t mirror) {
    CncWriter& w = run->writer;
    const IsolationOutputSettings& s = *run->settings;
    w.text.clear();
    w.workList.clear();
    w.mirror = mirror;
    w.toolSize = 0;
    w.currentX = w.currentY = 0;
    w.zState = kZUp;
    w.toolDown = 0;
    // CncToolKey never returns a negative number, so -1 matches no group.
    w.groupKey = -1;
    if (w.progressDialog) {
        IsolationProgressCaption(run->window, kFiles[kind].title);
        IsolationProgressRow(run->window, 0, kind == kDrillFile ? "Creating Drill Holes" : "Creating Item List", "0");
    }
    if (kind != kDrillFile) {
        w.itemsDone = 0;
        // A total of 1 with nothing done shows an empty bar while the list is gathered; the real
        // total is set once it is complete.
        w.itemsTotal = 1;
        ShowOutputProgress(&w, 0);
    }
    // The other modes have no header, heights or feeds, so their text starts empty.
    if (w.mode != kCncGcode) return;
    switch (kind) {
    case kDrillFile: w.change = s.drillChange, w.up = s.drillUp, w.down = s.drillDown, w.feed = s.drillFeed; break;
    case kTopFile:
    case kBottomFile: w.change = s.millChange, w.up = s.millUp, w.down = s.millDown, w.feed = s.millFeed; break;
    case kRouteFile: w.change = s.routeChange, w.up = s.routeUp, w.down = s.routeDown, w.feed = s.routeFeed; break;
    }
    w.toolKind = kind == kDrillFile ? kToolDrill : kind == kTopFile ? kToolMillTop
                                                : kind == kBottomFile ? kToolMillBottom : kToolRouter;
    w.feedWritten = 0;
    WriteCncTextLines(&w, s.header, kDefaultCncHeader);
    // The first move after the header takes the tool to its change height, before any tool is
    // asked for.
    std::string line = (w.formatFlags & kCncG01Travel) ? "G01 Z" : "G00 Z";
    AppendCncNumber(&w, line, w.change);
    WriteCncLine(&w, line);
}

void FinishFile(Run* run, const std::string& path) {
    CncWriter& w = run->writer;
    // Passes no window once the data file has gone, so the flush has nothing to draw on.
    FlushRunDrawing(w.window && w.window->ActiveDataFile ? w.window : nullptr, &w.drawing);
    if (w.mode == kCncGcode)
        WriteCncTextLines(&w, run->settings->trailer, kDefaultCncTrailer);
    else
        WriteCncLine(&w, "PU0,0;");
    w.workList.clear();
    w.groupKey = -1;
    // The caller gets path and text in the report and the disk is left alone; the file still
    // counts as written.
    if (run->report->keepInMemory) {
        run->report->files.push_back({path, w.text});
        run->report->filesWritten++;
    } else if (WriteCncFile(path.c_str(), w.text))
        run->report->filesWritten++;
    else
        run->report->failures.push_back("Unable to write the file " + path);
    w.text.clear();
}

// A file whose work list is empty is not written (it would replace an
// earlier file with one that cuts nothing); the report says why.
bool NothingToCut(Run* run, FileKind kind, const std::string& path) {
    // On true the caller throws away the header that StartFile has already put into the text, and
    // skips FinishFile.
    if (!run->writer.workList.empty()) return false;
    run->report->failures.push_back(std::string("The ") + kFiles[kind].what + " file " + path +
                                    " was not written: " + kFiles[kind].nothing);
    return true;
}

int32_t SmallestKey(const std::vector<CncEntry>& list) {
    // An empty list would give INT32_MAX, so callers ask only while there are entries.
    int32_t key = INT32_MAX;
    for (const CncEntry& e : list) key = std::min(key, e.key);
    return key;
}

// Takes a group's leftovers when nothing of the group could be cut, so
// that the group loop always ends.
void DropGroupIfStuck(CncWriter* w, size_t before, int32_t key) {
    // A list that became shorter shows progress, so the leftovers get another pass under the same
    // key. An unchanged length means the next pass would do no better, and the group's entries are
    // removed uncut.
    if (w->workList.size() < before) return;
    std::erase_if(w->workList, [key](const CncEntry& e) { return e.key == key; });
}

std::string SignalName(Cell* signal) {
    char name[256] = "";
    CopyRecordText(name, sizeof name, signal);
    return name;
}

void MillSideGroups(Run* run) {
    CncWriter& w = run->writer;
    // Two directions are packed into one number, the low two bits for $ISO_1 and the next two for
    // the other $ISO_ signals: 6 gives first = 2 and later = 1.
    const int32_t first = run->settings->direction & 3, later = (run->settings->direction >> 2) & 3;
    // The signal records are collected once, as the loop below goes through them several times for
    // each tool size.
    std::vector<Cell*> signals;
    for (Cell* m = NextMember(run->head); m && m != run->head; m = NextMember(m))
        if (m->tag == kTagHeaderRecord && CellKey(m) == kHeaderKeySignal) signals.push_back(m);
    // Each pass takes the smallest tool size left and offers its entries to the sources in a fixed
    // order: $ISO_ signals, $IS signals with a digit, $FLOOD, then no particular signal, and texts
    // last. The order decides what is cut first with each tool.
    while (!w.workList.empty()) {
        const size_t before = w.workList.size();
        const int32_t key = SmallestKey(w.workList);
        w.groupKey = key;
        ChangeTool(&w, key * 0.0001);
        // The records are kept in name order, so $ISO_10 comes before $ISO_2.
        for (Cell* signal : signals) {
            std::string name = SignalName(signal);
            if (!StartsWithNoCase(name, "$ISO_")) continue;
            Label(run, "Source: " + name);
            MillLayerItems(&w, signal, EqualNoCase(name.c_str(), "$ISO_1") ? first : later);
        }
        for (Cell* signal : signals) {
            std::string name = SignalName(signal);
            // The length test protects name[3]. Names such as $ISO_1 do not come through here
            // again, since their fourth character is a letter.
            if (name.size() < 4 || name[0] != '$' || name[1] != 'I' || name[2] != 'S' || name[3] < '0' || name[3] > '9')
                continue;
            Label(run, "Source: " + name);
            MillLayerItems(&w, signal, kCutAnyEnd);
        }
        for (Cell* signal : signals) {
            std::string name = SignalName(signal);
            if (name.empty() || !EqualNoCase(name.c_str(), "$FLOOD")) continue;
            Label(run, "Source: $FLOOD");
            MillFloodLines(&w, signal);
            // Only the first record of this name is milled.
            break;
        }
        Label(run, "Source: ???");
        MillLayerItems(&w, nullptr, kCutAnyEnd);
        // Same condition as the one under which texts were put into the list.
        if (run->settings->textTool > 0) EngraveTexts(&w);
        DropGroupIfStuck(&w, before, key);
    }
}

void MillRouteGroups(Run* run) {
    CncWriter& w = run->writer;
    // Signals play no part in the route file, so one call without a signal serves each tool size.
    while (!w.workList.empty()) {
        const size_t before = w.workList.size();
        const int32_t key = SmallestKey(w.workList);
        w.groupKey = key;
        ChangeTool(&w, key * 0.0001);
        char size[64];
        OutCursor out = OutCursorOf(size, sizeof size);
        // Four decimals show the size as finely as the group key can tell sizes apart.
        AppendRealCompact(out, w.toolSize, 4);
        Label(run, std::string("Tool Size; ") + size);
        MillLayerItems(&w, nullptr, kCutAnyEnd);
        DropGroupIfStuck(&w, before, key);
    }
}

// A missing record and a missing cell both give the caller's default, so callers need not test the
// record first.
int32_t SubValue(Cell* record, uint8_t tag, int32_t missing) {
    Cell* c = record ? FindSubCell(record, tag) : nullptr;
    return c ? int32_t(c->a.i) : missing;
}

// The file's path, or "" when its record names no file. A name that would
// leave the folder is never used; the report says so.
std::string FilePath(Run* run, const std::string& folder, Cell* record, bool needsPrintable) {
    std::string name = IsolationRecordName(record);
    // The isolation and drill records need a name that starts with a printable character; the
    // route record is asked only for one that is not empty.
    if (name.empty() || (needsPrintable && (unsigned char)name[0] <= ' ')) return "";
    if (!IsNameInsideFolder(name)) {
        run->report->failures.push_back("The file name " + name + " does not name a file in the output folder");
        return "";
    }
    return folder + name;
}

}  // namespace

int WriteIsolationOutput(EditingWindow* window, const IsolationOutputSettings& settings,
                         IsolationOutputReport* report) {
    // Nothing has been changed yet at this point, and the report is not filled in.
    if (!window || !window->ActiveDataFile || !report) return 0;
    Run run{window, window->ActiveDataFile, &settings, {}, {}, report};
    CncWriter& w = run.writer;
    w.window = window;
    w.plainLoops = report->plainLoops;
    w.progressDialog = window->ProgressWindow != nullptr;
    w.counterId = PROGRESS_VALUE(0);   // row 1's counter
    w.mode = settings.format.mode;
    w.digits = settings.format.digits;
    w.zeroSuppress = settings.format.zeroSuppress;
    w.formatFlags = settings.format.formatFlags;
    w.direction = settings.direction;
    w.textTool = settings.textTool;
    w.drillChange = settings.drillChange, w.drillUp = settings.drillUp;
    w.drillDown = settings.drillDown, w.drillFeed = settings.drillFeed;
    w.millChange = settings.millChange, w.millUp = settings.millUp;
    w.millDown = settings.millDown, w.millFeed = settings.millFeed;
    w.routeChange = settings.routeChange, w.routeUp = settings.routeUp;
    w.routeDown = settings.routeDown, w.routeFeed = settings.routeFeed;

    Cell* path = GetHeaderRecord(run.head, kHeaderKeyPathIsolation);
    // With this flag set, the output's origin is the window's source reference point.
    if (SubValue(path, kIsoZero, 0)) {
        w.useBlockOrigin = 1;
        w.originX = window->SourceReferencePoint.x;
        w.originY = window->SourceReferencePoint.y;
    }
    const std::string folder = IsolationOutputFolder(path);
    // The folder is made only for files that go to disk. If that fails the run carries on, and
    // each file that cannot be written then adds its own line to the report.
    if (!report->keepInMemory && GetPathKind(folder.c_str()) == kPathMissing && !CreateFolder(folder.c_str()))
        report->failures.push_back("Unable to create the folder " + folder);
    // The last early return: from here on every path leads to ReleaseBlockShape at the end.
    if (!CaptureBlockShape(&run.shape, window->DefinedBlock)) return 0;
    // Marks from earlier work have to go before the lists are made, because a marked item has a
    // different tag and the walks would miss it.
    ClearItemHighlights(window, run.head);

    Cell* drill = FindHeaderRecord(run.head, kHeaderKeyDrillIsolation);
    std::string target = FilePath(&run, folder, drill, true);
    if (!target.empty()) {
        StartFile(&run, kDrillFile, SubValue(drill, kIsoMirror, 0));
        auto isPad = [](const Cell* m) { return m->tag == kItemPad; };
        WalkItems(&run, run.head, isPad, [&](Cell* pad) {
            PadData d;
            DecodePad(&d, pad);
            // Surface pads and holes under 0.001 are not drilled; the negated comparison refuses
            // NaN as well.
            if ((pad->subType & kPadSurface) || !(d.hole >= 0.001)) return;
            w.workList.push_back({pad, CncToolKey(d.hole), kCncEntryHole});
        }, 0);
        w.itemsDone = 0;
        w.itemsTotal = int32_t(w.workList.size());
        if (NothingToCut(&run, kDrillFile, target)) {
            w.text.clear();
        } else {
            // Gets the whole list in one call, unlike the milling files, whose tool groups are
            // looped over here.
            WriteDrillHoles(&w);
            FinishFile(&run, target);
        }
    }
    for (FileKind kind : {kTopFile, kBottomFile}) {
        Cell* record = FindHeaderRecord(run.head, kFiles[kind].key);
        int32_t layer = SubValue(record, kIsoTargetLayer, 0);
        // Tested before the layer, so a record without a name is passed over in silence and not
        // reported for its missing layer.
        if (IsolationRecordName(record).empty()) continue;
        if (layer == 0) {
            // The record is there and names a file: the user asked for it.
            report->failures.push_back(std::string("The ") + kFiles[kind].what +
                                       " file was not written: it has no source layer (layer 0 holds no isolation)");
            continue;
        }
        target = FilePath(&run, folder, record, true);
        if (target.empty()) continue;
        StartFile(&run, kind, SubValue(record, kIsoMirror, kFiles[kind].defaultMirror));
        CollectPaths(&run, layer, settings.textTool > 0);
        w.itemsDone = 0;
        w.itemsTotal = int32_t(w.workList.size());
        // The list is complete, and the cutting starts from the origin with no tool chosen.
        w.toolSize = 0, w.currentX = 0, w.currentY = 0;
        if (NothingToCut(&run, kind, target)) {
            w.text.clear();
            continue;
        }
        MillSideGroups(&run);
        FinishFile(&run, target);
    }
    Cell* route = FindHeaderRecord(run.head, kHeaderKeyRouteIsolation);
    // A record that names no layer is routed from layer 2; only an explicit 0 is refused below.
    int32_t routeLayer = SubValue(route, kIsoTargetLayer, 2);
    if (route && routeLayer == 0 && !IsolationRecordName(route).empty())
        report->failures.push_back("The route file was not written: it has no source layer");
    // An empty target skips the whole route section, whether the layer is 0 or there is no usable
    // name.
    target = routeLayer ? FilePath(&run, folder, route, false) : "";
    if (!target.empty()) {
        StartFile(&run, kRouteFile, SubValue(route, kIsoMirror, 1));
        CollectPaths(&run, routeLayer, false);
        w.itemsDone = 0;
        w.itemsTotal = int32_t(w.workList.size());
        w.toolSize = 0, w.currentX = 0, w.currentY = 0;
        if (NothingToCut(&run, kRouteFile, target)) {
            w.text.clear();
        } else {
            MillRouteGroups(&run);
            // Comes before FinishFile, so that the lift stands ahead of the trailer in the text.
            if (w.mode == kCncGcode) LiftTool(&w);
            FinishFile(&run, target);
        }
    }
    ReleaseBlockShape(&run.shape);
    // The cut items were marked as they were cut; the marks go, so that the
    // board looks as it did and later runs, which pass marked items over,
    // see every item again.
    ClearItemHighlights(window, run.head);
    // 1 means the run reached its end, not that every file was written; for that the caller must
    // look at the report's failures.
    return 1;
}

std::string IsolationOutputFailureText(const IsolationOutputReport& report) {
    // An empty text tells the caller that there is nothing to show.
    if (report.failures.empty()) return "";
    std::string text = "Isolation output is incomplete:";
    for (const std::string& line : report.failures) text += "\n" + line;
    return text;
}

uint32_t IsolationOutputThread(EditingWindow* window) {
    IsolationOutputReport report;
    // The settings are read here, at the start of the run, and this copy serves all four files.
    WriteIsolationOutput(window, ReadIsolationOutputSettings(), &report);
    std::string text = IsolationOutputFailureText(report);
    if (!text.empty()) ReportIsolationOutputFailure(window, text.c_str());
    return 0;
}
