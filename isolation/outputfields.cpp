// The isolation output settings dialog's fields: read from the document's
// records and the settings, checked and stored back.
#include "isolation/outputfields.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/datafile.h"
#include "core/foldernames.h"
#include "core/settings.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "dialogs/fieldtext.h"
#include "format/headerparts.h"
#include "isolation/isolation.h"
#include "isolation/output.h"
#include "platform/file.h"

namespace {

// The row number ties this table to kRowLetters, kDefaults in ReadIsoOutView and the rows of both
// views. Row 0 must stay the drill row, because the loops below test r == 0 or start at 1 to treat
// it differently.
const uint16_t kRowKeys[kIsolationFileRows] = {kHeaderKeyDrillIsolation, kHeaderKeyTopIsolation,
                                               kHeaderKeyBottomIsolation, kHeaderKeyRouteIsolation};
const char kRowLetters[kIsolationFileRows] = {'d', 't', 'b', 'r'};

const char kDefaultFolder[] = "C:\\CAM\\";
// Shown in place of a blank trailer setting. It ends in a line break, while kStoredTrailer,
// written when the user leaves the field blank, does not.
const char kShownTrailer[] = "M05\r\nM09\r\nM25\r\nM02\r\n";
const char kStoredHeader[] = "G90\r\nG75\r\nM03\r\nM08";
const char kStoredTrailer[] = "M05\r\nM09\r\nM25\r\nM02";

// The Z table: keys and defaults by row (drill, mill, route) and column
// (change, up, down, feed); down must be below 0, the others above.
const char* const kZKeys[3][4] = {
    {"Isolation Drill Change", "Isolation Drill Up", "Isolation Drill Down", "Isolation Drill Feed"},
    {"Isolation Mill Change", "Isolation Mill Up", "Isolation Mill Down", "Isolation Mill Feed"},
    {"Isolation Route Change", "Isolation Route Up", "Isolation Route Down", "Isolation Route Feed"},
};
const double kZDefaults[3][4] = {{1.0, 0.05, -0.1, 5.0}, {1.0, 0.05, -0.01, 5.0}, {1.0, 0.05, -0.1, 5.0}};

// Zero fails for every column, and so does a value that is not a number, since both comparisons
// are then false. Reading and storing both use this test to fall back to kZDefaults.
bool InRange(int column, double v) { return column == 2 ? v < 0 : v > 0; }

bool Blank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The buffer has one byte more than the limit for the terminator, and the result is cut at the
// first terminator. A negative answer from GetSetting reads as an empty text.
std::string Setting(const char* key, size_t limit) {
    std::string text(limit + 1, '\0');
    if (GetSetting(key, text.data(), text.size()) < 0) return "";
    text.resize(std::strlen(text.c_str()));
    return text;
}

// A null record, a missing sub-cell and a stored 0 all answer 0, so callers need no null check but
// cannot tell the three apart.
int32_t WordA(Cell* record, uint8_t tag) {
    Cell* c = record ? FindSubCell(record, tag) : nullptr;
    return c ? int32_t(c->a.i) : 0;
}

// The document's file name without folder, from its first blank, control
// character or point on.
std::string BaseName(Cell* dataFile) {
    std::string name = IsolationRecordName(FindHeaderRecord(dataFile, kHeaderKeyFileName));
    size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    // "C:\work\my board.pcb" gives "my". The cast keeps characters above 127 from comparing as
    // negative, which would end the name early. A name that starts with a point gives an empty
    // base, and the rows then become "-d.plt" and so on.
    size_t end = 0;
    while (end < name.size() && (unsigned char)name[end] > ' ' && name[end] != '.') end++;
    return name.substr(0, end);
}

std::string Compact(double value) {
    char text[64];
    FormatRealCompact(text, sizeof text, value, 5);
    return text;
}

}  // namespace

IsolationFormat ReadShownIsolationFormat(const std::string& text) {
    IsolationFormat format = ReadIsolationFormat(text.c_str());
    if (Blank(text)) format.mode = 1;
    // The text is scanned a second time only to learn whether anything follows the mode: "1" gets
    // 4 digits, while "1,3" keeps the 3 that ReadIsolationFormat found.
    const char* cursor = text.c_str();
    ReadInt(cursor);
    if (Blank(text) || *cursor == '\0') format.digits = 4;
    return format;
}

// Each field gets its default first and is replaced only by a usable stored value. The extensions
// come last because they depend on hpgl, which is known only once the format setting has been
// read; the ".plt" given to the rows before that is provisional.
void InitIsolationOutputFields(Cell* dataFile, IsolationOutputFields* f) {
    *f = IsolationOutputFields();
    const std::string base = BaseName(dataFile);
    for (int r = 0; r < kIsolationFileRows; r++) {
        IsolationFileRow& row = f->rows[r];
        row.name = base + "-" + kRowLetters[r] + ".plt";
        Cell* record = FindHeaderRecord(dataFile, kRowKeys[r]);
        if (!record) continue;
        // The drill row is checked as soon as its record exists, whatever layer is stored there.
        // The other rows also need a layer other than 0.
        row.layer = r == 0 ? 0 : WordA(record, kIsoTargetLayer);
        row.checked = r == 0 || row.layer != 0;
        row.mirror = WordA(record, kIsoMirror);
        std::string name = IsolationRecordName(record);
        if (!Blank(name)) row.name = name;
    }
    Cell* path = GetHeaderRecord(dataFile, kHeaderKeyPathIsolation);
    f->folder = IsolationRecordName(path);
    if (Blank(f->folder)) f->folder = kDefaultFolder;
    f->zero = WordA(path, kIsoZero) != 0;

    const IsolationFormat read = ReadShownIsolationFormat(Setting("Isolation Format", 64));
    f->hpgl = read.mode != 0;
    f->digits = read.digits;
    f->zeroSuppress = read.zeroSuppress != 0;
    // The absolute flag wins if a stored format carries both arc flags.
    f->arcs = (read.formatFlags & kCncAbsoluteArcs) ? kArcsAbsolute
              : (read.formatFlags & kCncResolvedArcs) ? kArcsResolved : kArcsRelative;
    f->g01Upfeed = read.formatFlags & kCncG01Travel;
    f->plainDrilling = read.formatFlags & kCncPlainDrilling;
    f->sizeInParentheses = read.formatFlags & kCncSizeInParentheses;

    // Two bits for each pass: 9 is binary 1001, so the first pass is 1 (CW) and the later passes
    // are 2 (CCW). The value 3 matches no choice and becomes 0, unordered.
    const int32_t direction = ParseInt(Setting("Isolation Direction", 32).c_str());
    f->firstPass = direction & 3;
    f->laterPass = (direction >> 2) & 3;
    if (f->firstPass == 3) f->firstPass = 0;
    if (f->laterPass == 3) f->laterPass = 0;

    // The sign carries the check box and the magnitude the size, so -0.02 shows 0.02 with
    // engraving off. A 0 shows 0.01, also off.
    double tool = ParseReal(Setting("Isolation Text Tool", 64).c_str());
    f->textMill = tool > 0;
    f->textTool = tool == 0 ? 0.01 : std::abs(tool);

    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 4; column++) {
            double v = ParseReal(Setting(kZKeys[row][column], 64).c_str());
            f->z[row][column] = InRange(column, v) ? v : kZDefaults[row][column];
        }
    std::string header = Setting("Isolation File Header", kIsolationTextLimit);
    std::string trailer = Setting("Isolation File Trailer", kIsolationTextLimit);
    UnescapeFieldText(header.data());
    UnescapeFieldText(trailer.data());
    // Unescaping works inside the string's own buffer and leaves size() at the old length, so both
    // strings are cut at their new terminator before Blank judges them.
    header.resize(std::strlen(header.c_str()));
    trailer.resize(std::strlen(trailer.c_str()));
    f->header = Blank(header) ? kDefaultCncHeader : header;
    f->trailer = Blank(trailer) ? kShownTrailer : trailer;
    SetIsolationFileExtensions(f);
}

void SetIsolationFileExtensions(IsolationOutputFields* f) {
    const char* extension = f->hpgl ? ".plt" : ".cnc";
    for (IsolationFileRow& row : f->rows) {
        std::string name = row.name.substr(0, kIsolationNameLimit);
        // Only the last extension is replaced: "amp.v2.cnc" becomes "amp.v2.plt" for HPGL. A dot
        // in first place does not count as one, so ".top" becomes ".top.plt".
        size_t dot = name.rfind('.');
        if (dot != std::string::npos && dot >= 1) name.erase(dot);
        row.name = name + extension;
    }
}

namespace {

// Uses the same cut and the same default as StoreIsolationOutputFields, so the folder that is
// checked is the one that gets stored. The blank test must come before back(), which needs a
// string that is not empty.
std::string FolderOf(const std::string& typed) {
    std::string folder = typed.substr(0, kIsolationFolderLimit);
    if (Blank(folder)) folder = kDefaultFolder;
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

}  // namespace

// Stops at the first problem, in the order folder, names, layers. The error's layer flag is set
// but never cleared here, so the caller should pass a fresh error.
int CheckIsolationOutputFields(const IsolationOutputFields& f, IsolationFieldsError* error) {
    if (GetPathKind(FolderOf(f.folder).c_str()) != kPathFolder) {
        error->text = "The specified output file path does not exist.\n\nPlease check the name for correctness "
                      "and create\nthe directory manually (if necessary).";
        error->caption = "Isolation Output Error";
        error->row = -1;
        return 0;
    }
    // A name travels with the document: one that reaches out of the folder
    // (a drive, "..", a share or a device) could overwrite any file.
    for (int r = 0; r < kIsolationFileRows; r++) {
        // An unchecked row may hold any name, since storing deletes its record instead of writing
        // the name.
        if (!f.rows[r].checked) continue;
        // The name is cut to the stored length before the test, so what is tested is what the
        // record will hold.
        if (IsNameInsideFolder(f.rows[r].name.substr(0, kIsolationNameLimit))) continue;
        error->text = "The file name \"" + f.rows[r].name +
                      "\" must name a file in the output folder\n(no drive, \"..\", share or device name).";
        error->caption = "Isolation Output Error";
        error->row = r;
        return 0;
    }
    for (int r = 1; r < kIsolationFileRows; r++) {
        if (!f.rows[r].checked || f.rows[r].layer != 0) continue;
        static const char* const kRowNames[kIsolationFileRows] = {"Drill", "Top", "Bottom", "Route"};
        error->text = std::string("The ") + kRowNames[r] +
                      " file needs a source layer: choose the layer that holds its paths.\n(Layer 0 holds none, "
                      "so no file would be written.)";
        error->caption = "Isolation Output Error";
        error->row = r;
        error->layer = true;
        return 0;
    }
    return 1;
}

// Expects fields that CheckIsolationOutputFields has accepted, as nothing is checked again here
// except the Z table. A 0 is returned before the document is marked modified and before any
// setting is written, but rows handled earlier have already changed.
int StoreIsolationOutputFields(Cell* dataFile, const IsolationOutputFields& f) {
    for (int r = 0; r < kIsolationFileRows; r++) {
        const IsolationFileRow& row = f.rows[r];
        if (!row.checked) {
            if (Cell* record = FindHeaderRecord(dataFile, kRowKeys[r])) DeleteRecord(record);
            continue;
        }
        Cell* record = GetHeaderRecord(dataFile, kRowKeys[r]);
        Cell* layer = record ? AttributeOf(record, kIsoTargetLayer) : nullptr;
        Cell* mirror = record ? AttributeOf(record, kIsoMirror) : nullptr;
        // Both sub-cells must be there before either is written, so layer and mirror change
        // together or not at all.
        if (!layer || !mirror) return 0;
        layer->a.i = r == 0 ? 0 : row.layer;
        mirror->a.i = row.mirror;
        SetRecordText(record, row.name.substr(0, kIsolationNameLimit));
    }
    Cell* path = GetHeaderRecord(dataFile, kHeaderKeyPathIsolation);
    if (!path) return 0;
    FreeChain(path);
    Cell* zero = AttributeOf(path, kIsoZero);
    if (!zero) return 0;
    zero->a.i = f.zero ? 1 : 0;
    std::string folder = f.folder.substr(0, kIsolationFolderLimit);
    SetRecordText(path, Blank(folder) ? std::string(kDefaultFolder) : folder);
    // The records are saved with the board.
    SetModified(dataFile, 1);

    // The reverse of the split in InitIsolationOutputFields: first pass CW gives 1 and later
    // passes CCW give 8, stored as 9. A pass value other than 1 or 2 sets no bit and reads back as
    // unordered.
    const int direction = (f.firstPass == 1) | (f.firstPass == 2) << 1 | (f.laterPass == 1) << 2 |
                          (f.laterPass == 2) << 3;
    SetSetting("Isolation Direction", std::to_string(direction).c_str());
    // The size is kept as a negative number when engraving is off, so it comes back when the box
    // is checked again.
    SetSetting("Isolation Text Tool", Compact(f.textMill ? f.textTool : -f.textTool).c_str());
    IsolationFormat format;
    format.mode = f.hpgl ? kCncHpgl : kCncGcode;
    // A digit count below 1 is stored as 3.
    format.digits = f.digits < 1 ? 3 : f.digits;
    format.zeroSuppress = f.zeroSuppress;
    format.formatFlags = (f.arcs == kArcsAbsolute ? kCncAbsoluteArcs : f.arcs == kArcsResolved ? kCncResolvedArcs : 0) |
                         (f.g01Upfeed ? kCncG01Travel : 0) | (f.plainDrilling ? kCncPlainDrilling : 0) |
                         (f.sizeInParentheses ? kCncSizeInParentheses : 0);
    SetSetting("Isolation Format", WriteIsolationFormat(format).c_str());
    // With HPGL the heights, feeds, header and trailer are not written, so the settings keep their
    // last stored values for the next CNC run.
    if (f.hpgl) return 1;
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 4; column++) {
            double v = f.z[row][column];
            SetSetting(kZKeys[row][column], Compact(InRange(column, v) ? v : kZDefaults[row][column]).c_str());
        }
    // The limit counts characters before escaping, and the blank test sees the text after the cut.
    std::string header = f.header.substr(0, kIsolationStoredTextLimit);
    std::string trailer = f.trailer.substr(0, kIsolationStoredTextLimit);
    if (Blank(header)) header = kStoredHeader;
    if (Blank(trailer)) trailer = kStoredTrailer;
    EscapeFieldText(header);
    EscapeFieldText(trailer);
    SetSetting("Isolation File Header", header.c_str());
    SetSetting("Isolation File Trailer", trailer.c_str());
    return 1;
}

// ---- The read-only view

void ReadIsoOutView(Cell* dataFile, IsoOutView* v) {
    *v = IsoOutView();
    static const double kDefaults[kIsolationFileRows][kIsoOutValues] = {
        {30000, 15, 2, 1, 0.05, -0.1}, {20000, 15, 5, 1, 0.05, -0.01},
        {20000, 15, 5, 1, 0.05, -0.01}, {15000, 2, 2, 1, 0.05, -0.1}};
    const std::string base = BaseName(dataFile);
    for (int r = 0; r < kIsolationFileRows; r++) {
        IsoOutFile& file = v->files[r];
        file.name = base + "-" + kRowLetters[r] + ".plt";
        // The record may be null here. The helpers below accept that, so a file without a record
        // still gets its default name and values and is shown as not enabled.
        Cell* record = FindHeaderRecord(dataFile, kRowKeys[r]);
        file.layer = r == 0 ? 0 : WordA(record, kIsoTargetLayer);
        file.enabled = record && (r == 0 || file.layer != 0);
        const int32_t mirror = WordA(record, kIsoMirror);
        file.mirrorY = mirror == 1;
        file.mirrorX = mirror == 2;
        std::string name = IsolationRecordName(record);
        if (!name.empty() && (unsigned char)name[0] > ' ') file.name = name;
        for (int k = 0; k < kIsoOutValues; k++) {
            // Each value falls back by itself: k = 3 reads sub-cell 52, the change height, and if
            // only that one is missing only it takes its default.
            Cell* c = record ? FindSubCell(record, uint8_t(kIsoOutFirstValue + k)) : nullptr;
            file.values[k] = c ? GetCellValue(c) : kDefaults[r][k];
        }
    }
    Cell* path = GetHeaderRecord(dataFile, kHeaderKeyPathIsolation);
    v->folder = IsolationRecordName(path);
    if (v->folder.empty() || (unsigned char)v->folder[0] <= ' ') v->folder = kDefaultFolder;
    v->zero = WordA(path, kIsoZero) != 0;
    v->format = ReadShownIsolationFormat(Setting("Isolation Format", 64));
    v->lpkfUnits = (v->format.mode & 2) != 0;
    const double tool = ParseReal(Setting("Isolation Text Tool", 64).c_str());
    v->textTool = tool == 0 ? 0.01 : std::abs(tool);
    v->textMill = tool >= 0;
}

std::vector<IsoOutTab> IsoOutOpeningTabs() {
    return {{"General", 0}, {"Drill", 1}, {"Top", 2}, {"Bottom", 3}, {"Route", 4}};
}

// With the five opening tabs the insert position is 5 and the tab is "Mill 1"; the next is "Mill
// 2" at 6. A tab of a kind above 5 stays behind the milling tabs.
int AddIsoOutMillTab(std::vector<IsoOutTab>* tabs) {
    int mills = 0;
    size_t at = 0;
    for (size_t i = 0; i < tabs->size(); i++) {
        if ((*tabs)[i].kind == kIsoOutMillKind) mills++;
        if ((*tabs)[i].kind <= kIsoOutMillKind) at = i + 1;
    }
    tabs->insert(tabs->begin() + long(at), IsoOutTab{"Mill " + std::to_string(mills + 1), kIsoOutMillKind});
    return int(at);
}

int DeleteIsoOutTab(std::vector<IsoOutTab>* tabs, int selected) {
    // The range tests come first so that an index such as -1 is answered unchanged and never used
    // on the list.
    if (selected < 0 || selected >= int(tabs->size()) || (*tabs)[size_t(selected)].kind != kIsoOutMillKind)
        return selected;
    tabs->erase(tabs->begin() + selected);
    // With milling tabs at 5 and 6, deleting 5 answers 5, where the second one now stands.
    // Deleting 6 also answers 5, the new last tab.
    return std::min(selected, int(tabs->size()) - 1);
}
