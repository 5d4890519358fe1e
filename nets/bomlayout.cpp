// Parts list and bill of material layouts: see bomlayout.h.
#include "nets/bomlayout.h"

#include <algorithm>
#include <cstring>

#include "core/componentfields.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/textmatch.h"
#include "core/textscan.h"

namespace {

// ---- The column tables

struct ColumnDefault {
    const char* text;   // the check box text; null: parameter n's name
    int parameter;      // for a null text
    // Just the starting state for a free column; for a fixed one LoadBomOutSettings leaves this
    // value standing.
    bool on;
    int width;
    bool fixed;         // always on
    bool widthFixed;    // width not editable
};

// The position in the table is the column number. Columns 0 to 6 must stay parameters 2 to 8,
// because BomRowText reads parameter k + 2 for column k, and the kBomColumn constants index the
// last three.
const ColumnDefault kBomDefaults[kBomColumns] = {
    {"Type/Value", 2, true, 12, true, false}, {nullptr, 3, true, 12, false, false},
    {nullptr, 4, false, 12, false, false},    {nullptr, 5, false, 12, false, false},
    {nullptr, 6, false, 12, false, false},    {nullptr, 7, false, 12, false, false},
    {nullptr, 8, false, 12, false, false},    {"Pattern", 0, true, 11, true, false},
    {"Quantity", 0, true, 3, true, true},     {"Reference IDs", 0, true, 34, true, false},
};

// PartsListCell switches on these positions, and from column 6 on it reads parameter k - 4: column
// 6 is P2, column 12 is P8. Moving a row here means changing that switch and WritePartsListCsv as
// well.
const ColumnDefault kPartsListDefaults[kPartsListColumns] = {
    {"Name", 1, true, 12, true, false},        {"Rotation", 0, true, 3, false, true},
    {"X position", 0, true, 6, false, false},  {"Y position", 0, true, 6, false, false},
    {"Top/Bottom", 0, true, 3, false, true},   {"Pattern", 0, true, 12, false, false},
    {"Type/Value", 2, true, 12, false, false}, {nullptr, 3, true, 12, false, false},
    {nullptr, 4, false, 12, false, false},     {nullptr, 5, false, 12, false, false},
    {nullptr, 6, false, 12, false, false},     {nullptr, 7, false, 12, false, false},
    {nullptr, 8, false, 12, false, false},
};

// Indexed by parameter number; used where the caller gives no names or an empty one.
const char* const kBuiltInNames[9] = {"",         "Reference ID", "Type/Value", "Modifier", "Part number",
                                      "Manufacturer", "Vendor",   "Price",      "Description"};

// Tab 0 is the bill of material; any other number gets the parts list.
const ColumnDefault* DefaultsOf(int tab) { return tab == 0 ? kBomDefaults : kPartsListDefaults; }

int Clamp(int width) { return std::clamp(width, 0, kReportColumnWidthMax); }

// ---- Lines

// Writes the text into the line from `at`, growing it with blanks.
void PutAt(std::string& line, size_t at, const std::string& text) {
    // Overwrites without shifting what follows: X put at 5 into ab gives ab, three blanks and X.
    if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
    line.replace(at, text.size(), text);
}

// The text in exactly w characters: cut, or filled up with blanks.
std::string Fit(std::string text, int w) {
    // A negative width counts as 0. R12 comes out as R1 in 2 characters and with two blanks behind
    // it in 5.
    text.resize(size_t(std::max(w, 0)), ' ');
    return text;
}

// Right-aligned in w; a longer text stays whole, so a number never loses
// its leading digits.
std::string RightAligned(const std::string& text, int w) {
    // A w of 0 or less takes the first branch whatever the text, so the subtraction is reached
    // with a positive w that exceeds the text's length.
    return text.size() >= size_t(std::max(w, 0)) ? text : std::string(size_t(w) - text.size(), ' ') + text;
}

// A heading right-aligned in w, keeping its last characters when longer.
std::string RightHeading(const std::string& text, int w) {
    // X Pos in 3 characters becomes Pos, which still ends over the last digit of the numbers
    // below.
    if (w <= 0) return "";
    return text.size() > size_t(w) ? text.substr(text.size() - size_t(w)) : RightAligned(text, w);
}

// Component field n cut to a report column of w characters (never wider
// than the widest column).
std::string ReportColumnField(Cell* item, int n, int w) {
    // A negative w passes through unchanged; SortByReference and ListedReference use -1.
    return ComponentField(item, n, std::min(w, kReportColumnWidthMax));
}

// A field of the comma-separated lists, quoted as spreadsheets quote it.
// Inside quotes the BOM import reads a backslash as taking the next
// character literally, so there a backslash is written twice.
void AppendListField(std::string& row, const std::string& field) {
    std::string cell;
    AppendCsvField(cell, field);
    if (cell.empty() || cell[0] != '"') {
        row += cell;
        return;
    }
    // A quoted a\b is written a\\b, which ReadBomField turns back into a\b. Unquoted cells
    // returned above need no doubling, since there a backslash is read as it stands.
    for (char c : cell) {
        if (c == '\\') row += c;
        row += c;
    }
}

std::string TrimmedField(Cell* item, int n, int w) {
    std::string text = ReportColumnField(item, n, w);
    text = TrimRight(text, " ");
    return text;
}

std::string Real(double v, int decimals) {
    char text[64];
    FormatReal(text, sizeof text, v, decimals);
    return text;
}

std::string DocumentFileName(Cell* document) {
    // Only the document's first member is looked at. NextMember gives back the document itself
    // when the list is empty.
    Cell* record = NextMember(document);
    if (record == document || record->tag != kTagHeaderRecord || CellKey(record) != kHeaderKeyFileName) return "";
    char name[1024] = "";
    CopyRecordText(name, sizeof name, record);
    return name;
}

// The title line: the file name centred in W, the title over its start and
// the date at the end.
std::string TitleLine(const ReportSource& source, const char* title, int W) {
    std::string line(size_t(W), ' ');
    std::string name = DocumentFileName(source.document);
    // With W 80 and a name of 20 characters it starts at 30; a name wider than the line would give
    // a negative start and is put at 0.
    int start = (W - int(name.size())) / 2;
    PutAt(line, size_t(std::max(start, 0)), name);
    // The order decides who wins an overlap: the title covers the name, and the date covers both.
    // The added blanks keep the pieces apart.
    PutAt(line, 0, std::string(title) + " ");
    // A date of 8 characters ends the line exactly: in a W of 80 the blank is at 71 and the date
    // at 72 to 79.
    PutAt(line, size_t(std::max(W - 9, 0)), " " + source.date);
    line = TrimRight(line, " ");
    return line;
}

}  // namespace

// ---- Components

std::vector<Cell*> ListedComponents(Cell* document) {
    // Collects components in document order. One is listed when its own member list starts with
    // two header records, of subType 0 and then 1; a component without them is left out.
    std::vector<Cell*> list;
    for (Cell* m = NextMember(document); m != document; m = NextMember(m)) {
        if (m->tag != kItemComponent || !m->link || m->link->tag != 0) continue;
        Cell* header = NextMember(m->link);
        if (header == m->link || header->tag != kTagHeaderRecord || header->subType != 0) continue;
        Cell* first = NextMember(header);
        if (first == m->link || first->tag != kTagHeaderRecord || first->subType != 1) continue;
        list.push_back(m);
    }
    return list;
}

// The reference ids are fetched once into keyed, not at every comparison, and equal ids keep their
// document order.
void SortByReference(std::vector<Cell*>& list) {
    std::vector<std::pair<std::string, Cell*>> keyed;
    for (Cell* c : list) keyed.emplace_back(ReportColumnField(c, 1, -1), c);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return NaturalCompare(a.first.c_str(), b.first.c_str()) < 0; });
    for (size_t i = 0; i < list.size(); i++) list[i] = keyed[i].second;
}

// Finds the first silk and copper layer of either side. The scan ends at the first member that is
// no header record, so it relies on these standing at the head of the document.
SideLayers FindSideLayers(Cell* document) {
    SideLayers s;
    for (Cell* m = NextMember(document); m != document && m->tag == kTagHeaderRecord; m = NextMember(m)) {
        if (CellKey(m) != kHeaderKeyLayer || m->value == 0) continue;
        Cell* type = FindSubCell(m, kLayerCodeScreen);
        if (!type) continue;
        int* slot = nullptr;
        // Bit 8 added to the kind marks the bottom side's layer of that kind.
        switch (type->subType) {
        case kLayerSilk: slot = &s.silk; break;
        case kLayerSilk + 8: slot = &s.bottomSilk; break;
        case kLayerCopper: slot = &s.copper; break;
        case kLayerCopper + 8: slot = &s.bottomCopper; break;
        default: break;
        }
        // A negative slot means not found yet, so a second layer of the same kind changes nothing.
        if (slot && *slot < 0) *slot = m->value;
    }
    return s;
}

// The first item that lies on one of the four layers decides, in the order of the component's
// list; later ones are not consulted. An empty text means that no item told the side.
std::string BoardSide(Cell* component, const SideLayers& s) {
    Cell* list = component->link;
    for (Cell* m = NextMember(list); m != list; m = NextMember(m)) {
        if (m->tag == kTagHeaderRecord || ItemLayer(m) == 0) continue;
        switch (ItemKind(m)) {
        case kItemLine:
        case kItemArc:
        case kItemSpiral:
            if (ItemLayer(m) == s.silk) return "Top";
            if (ItemLayer(m) == s.bottomSilk) return "Bot";
            break;
        case kItemPad:
            // A pad without the surface flag says nothing about the side, even if its layer
            // matches.
            if (!(ItemStyle(m) & kPadSurface)) break;
            if (ItemLayer(m) == s.copper) return "Top";
            if (ItemLayer(m) == s.bottomCopper) return "Bot";
            break;
        default: break;
        }
    }
    return "";
}

namespace {

// ---- The parts list

// The numbers of one component's columns 1 to 3 (rotation, x, y).
struct Placement {
    std::string rotation, x, y;
};

Placement PlacementOf(Cell* component, const ReportSource& source) {
    ComponentData data;
    DecodeComponent(&data, component);
    // The rotation is kept in turns, so 0.25 gives 90. Positions are taken from the source's zero
    // point and not from the document's own origin.
    return Placement{Real(data.rotation * 360.0, 0), Real(data.x - source.zeroX, 3), Real(data.y - source.zeroY, 3)};
}

// The widths of the text list: a number column widens to its widest number.
std::vector<int> PartsListWidths(const ReportColumns& columns, const std::vector<Placement>& rows) {
    std::vector<int> w(kPartsListColumns);
    for (int k = 0; k < kPartsListColumns; k++) w[size_t(k)] = Clamp(columns.width[k]);
    // Only the three number columns grow, and they may pass the limit Clamp sets. The title and
    // the rules still follow reportWidth, which is not recomputed.
    for (const Placement& p : rows) {
        w[1] = std::max(w[1], int(p.rotation.size()));
        w[2] = std::max(w[2], int(p.x.size()));
        w[3] = std::max(w[3], int(p.y.size()));
    }
    return w;
}

// Takes the numbers and the side ready-made: PartsListWidths needs the numbers of all rows before
// the first cell can be written. Text cells may come back shorter than w, and the caller pads
// them.
std::string PartsListCell(Cell* component, int k, int w, const Placement& p, const std::string& side) {
    switch (k) {
    case 0: return ReportColumnField(component, 1, w);
    case 1: return RightAligned(p.rotation, w);
    case 2: return RightAligned(p.x, w);
    case 3: return RightAligned(p.y, w);
    case 4: return side;
    case 5: return ReportColumnField(component, 0, w);
    default: return ReportColumnField(component, k - 4, w);   // 6 to 12: P2 to P8
    }
}

// The lower bound matters: with no column selected ComputeReportColumns gives -2, which as a
// string size would be huge.
int PartsListWidth(const ReportColumns& columns) { return std::clamp(columns.reportWidth, 0, kPartsListWidthMax); }

int BomWidth(const ReportColumns& columns) { return std::clamp(columns.reportWidth, 0, kBomWidthMax); }

// ---- The bill of material

struct BomGroup {
    std::vector<Cell*> members;
};

// The widths the key is built with: unselected parameters leave theirs out.
void BomKeyWidths(const ReportColumns& columns, int widths[kPartsListWidthCount]) {
    for (int k = 0; k < 7; k++) widths[k] = columns.selected[k] ? Clamp(columns.width[k]) : 0;
    widths[7] = Clamp(columns.width[kBomColumnPattern]);
    // The place of the quantity stays 0, as a count exists only once the groups are made.
    widths[8] = 0;
    widths[9] = Clamp(columns.width[kBomColumnReferences]);
}

// The row text by which equal parts group: the selected parameters and the
// pattern, each at its width and in the form of the report.
std::string BomRowText(const ReportColumns& columns, Cell* component, bool csv) {
    std::string row;
    for (int k = 0; k < 7; k++) {
        if (!columns.selected[k]) continue;
        int w = Clamp(columns.width[k]);
        if (csv) {
            // Trimmed for the CSV form, where padding would end up as part of the value.
            AppendListField(row, TrimmedField(component, k + 2, w));
            row += ',';
        } else {
            row += Fit(ReportColumnField(component, k + 2, w), w) + "  ";
        }
    }
    int w = Clamp(columns.width[kBomColumnPattern]);
    if (csv) {
        AppendListField(row, TrimmedField(component, 0, w));
        row += ',';
    } else {
        // No gap follows the pattern here; WriteBomText adds it by aligning the count in two
        // characters more than its column.
        row += Fit(ReportColumnField(component, 0, w), w);
    }
    return row;
}

// Sorts the components by key and then starts a new group wherever the row text changes. Only
// neighbours are compared, so the sort has to bring equal parts together. Values are cut to their
// columns first: with a width of 4, 100nF and 100nX both read 100n and share a group if the rest
// agrees.
std::vector<BomGroup> GroupComponents(const ReportColumns& columns, Cell* document, bool csv) {
    std::vector<Cell*> list = ListedComponents(document);
    int widths[kPartsListWidthCount];
    BomKeyWidths(columns, widths);
    std::vector<std::pair<std::string, Cell*>> keyed;
    // One byte more than the key, for the zero that ends it when it is read as a text.
    std::vector<char> key(size_t(PartsListSortKeyLength(widths)) + 1);
    for (Cell* c : list) {
        PartsListSortKey(c, key.data(), widths);
        keyed.emplace_back(std::string(key.data()), c);
    }
    // Parts with the same key stay in document order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<BomGroup> groups;
    std::string last;
    for (const auto& [k, c] : keyed) {
        std::string row = BomRowText(columns, c, csv);
        if (groups.empty() || row != last) groups.push_back({});
        groups.back().members.push_back(c);
        last = row;
    }
    return groups;
}

// A reference id as the lists show it: at most 32 characters, up to its
// first blank.
std::string ListedReference(Cell* component) {
    std::string ref = ReportColumnField(component, 1, -1).substr(0, 32);
    size_t blank = ref.find(' ');
    return blank == std::string::npos ? ref : ref.substr(0, blank);
}

std::string QuantityHeading(int w) { return w >= 8 ? "Quantity" : "Qty"; }

}  // namespace

// ---- The column table

ReportColumns DefaultReportColumns(int tab, const char* const* names) {
    // The defaults of one tab as a complete column set, report width included. names may be null;
    // otherwise it is indexed by parameter number.
    ReportColumns c;
    c.count = tab == 0 ? kBomColumns : kPartsListColumns;
    const ColumnDefault* d = DefaultsOf(tab);
    for (int k = 0; k < c.count; k++) {
        c.selected[k] = d[k].on;
        c.width[k] = d[k].width;
        if (d[k].text) {
            c.text[k] = d[k].text;
        } else {
            const char* name = names ? names[d[k].parameter] : nullptr;
            c.text[k] = name && *name ? name : kBuiltInNames[d[k].parameter];
        }
    }
    int starts[kMaxReportColumns];
    ComputeReportColumns(c, starts, &c.reportWidth);
    return c;
}

bool ReportColumnFixed(int tab, int column) {
    int count = tab == 0 ? kBomColumns : kPartsListColumns;
    // Columns outside the table count as not fixed, so callers need not check the number first.
    return column >= 0 && column < count && DefaultsOf(tab)[column].fixed;
}

bool ReportWidthFixed(int tab, int column) {
    int count = tab == 0 ? kBomColumns : kPartsListColumns;
    return column >= 0 && column < count && DefaultsOf(tab)[column].widthFixed;
}

// Lays the selected columns out with two blanks between them, in positions counted from 1; the
// others get -1. Widths 12 and 12 start at 1 and 15 and give a report width of 26. starts must
// have room for kMaxReportColumns entries, as the slots past columns.count are set too.
int ComputeReportColumns(const ReportColumns& columns, int starts[kMaxReportColumns], int* reportWidth) {
    int at = -1, selected = 0;
    for (int k = 0; k < kMaxReportColumns; k++) {
        starts[k] = -1;
        if (k >= columns.count || !columns.selected[k]) continue;
        starts[k] = at + 2;
        at += 2 + Clamp(columns.width[k]);
        selected++;
    }
    if (reportWidth) *reportWidth = at - 1;
    return selected;
}

// ---- The parts list

std::vector<std::string> WritePartsListText(const ReportColumns& columns, const ReportSource& source) {
    std::vector<std::string> lines;
    if (!source.document) return lines;
    int W = PartsListWidth(columns);
    std::vector<Cell*> list = ListedComponents(source.document);
    SortByReference(list);
    std::vector<Placement> places;
    // Built after the sort, so that places[i] belongs to list[i] in the loop below.
    for (Cell* c : list) places.push_back(PlacementOf(c, source));
    std::vector<int> w = PartsListWidths(columns, places);
    lines.push_back(TitleLine(source, "COMPONENT PARTS LIST", W));
    lines.push_back(std::string(size_t(W), '-'));
    std::string heading;
    size_t at = 0;
    for (int k = 0; k < kPartsListColumns; k++) {
        if (!columns.selected[k]) continue;
        // The widened width, not the one in columns, so that headings stay above columns whose
        // numbers made them grow.
        int wk = w[size_t(k)];
        std::string text;
        switch (k) {
        case 0: text = "Name"; break;
        case 1: text = "Rot"; break;
        case 2: text = RightHeading("X Pos", wk); break;
        case 3: text = RightHeading("Y Pos", wk); break;
        case 4: text = "T/B"; break;
        default: text = columns.text[k].substr(0, size_t(wk)); break;
        }
        // A heading longer than its column runs on until the next one
        // overwrites it.
        if (heading.size() > at) heading.resize(at);
        PutAt(heading, at, text);
        at += size_t(wk) + 2;
    }
    heading = TrimRight(heading, " ");
    lines.push_back(heading);
    lines.push_back(std::string(size_t(W), '-'));
    lines.push_back("");
    SideLayers sides = FindSideLayers(source.document);
    for (size_t i = 0; i < list.size(); i++) {
        std::string line;
        for (int k = 0; k < kPartsListColumns; k++) {
            if (!columns.selected[k]) continue;
            int wk = w[size_t(k)];
            // The side is looked up for its own column alone, since BoardSide walks through the
            // component's items.
            std::string cell = PartsListCell(list[i], k, wk, places[i], k == 4 ? BoardSide(list[i], sides) : "");
            // Top and Bot need 3 characters even in a narrower column. With a width of 1 the cell
            // takes 3 + 2 and the next line removes 2, which leaves 3 = 1 + 2, so the following
            // column starts where its heading does.
            line += Fit(cell, k == 4 ? std::max(wk, 3) : wk) + "  ";
            if (k == 4 && wk < 3) line.resize(line.size() - size_t(3 - wk));   // the side in 3 of its w + 2
        }
        line = TrimRight(line, " ");
        lines.push_back(line);
    }
    return lines;
}

// Writes the same rows as the text list, but in a form ReadBomText accepts: the heading has to
// begin with Name and a comma for BomImportLayoutOf to know the layout. That holds as long as
// column 0 is selected, and it is marked as fixed.
std::vector<std::string> WritePartsListCsv(const ReportColumns& columns, const ReportSource& source) {
    std::vector<std::string> lines;
    if (!source.document) return lines;
    static const char* const kWhole[5] = {"Name", "Rot", "X Pos", "Y Pos", "T/B"};
    std::string heading;
    for (int k = 0; k < kPartsListColumns; k++) {
        if (!columns.selected[k]) continue;
        // CSV headings stay whole: the import maps its columns by them.
        AppendListField(heading, k < 5 ? kWhole[k] : columns.text[k]);
        heading += ',';
    }
    // Takes off the comma after the last column, and those of empty columns at the end.
    heading = TrimRight(heading, " ,");
    lines.push_back(heading);
    std::vector<Cell*> list = ListedComponents(source.document);
    SortByReference(list);
    SideLayers sides = FindSideLayers(source.document);
    for (Cell* c : list) {
        Placement p = PlacementOf(c, source);
        std::string line;
        for (int k = 0; k < kPartsListColumns; k++) {
            if (!columns.selected[k]) continue;
            // Used for the text fields only; numbers are written whole, so nothing has to be
            // widened.
            int wk = Clamp(columns.width[k]);
            switch (k) {
            case 0: AppendListField(line, TrimmedField(c, 1, wk)); break;
            case 1: line += p.rotation; break;
            case 2: line += p.x; break;
            case 3: line += p.y; break;
            case 4: line += BoardSide(c, sides); break;
            case 5: AppendListField(line, TrimmedField(c, 0, wk)); break;
            default: AppendListField(line, TrimmedField(c, k - 4, wk)); break;
            }
            line += ',';
        }
        // Empty fields at the end vanish with their commas. The import does not miss them, as
        // ReadBomField answers an empty text past the end of a line.
        line = TrimRight(line, " ,");
        lines.push_back(line);
    }
    return lines;
}

// ---- The bill of material

std::vector<std::string> WriteBomText(const ReportColumns& columns, const ReportSource& source) {
    std::vector<std::string> lines;
    if (!source.document) return lines;
    int W = BomWidth(columns);
    lines.push_back(TitleLine(source, "BILL OF MATERIAL", W));
    lines.push_back(std::string(size_t(W), '-'));
    std::string heading;
    size_t at = 0;
    for (int k = 0; k < kBomColumns; k++) {
        if (!columns.selected[k]) continue;
        int w = Clamp(columns.width[k]);
        if (k == kBomColumnQuantity && w < 3) {
            at -= size_t(3 - w);   // the column starts inside the gap before it
            w = 3;
        }
        std::string text = k == kBomColumnQuantity ? RightAligned(QuantityHeading(w), w)
                                                   : columns.text[k].substr(0, size_t(w));
        PutAt(heading, at, text);
        at += size_t(w) + 2;
    }
    // Keeps the heading within the rules above and below it.
    if (heading.size() > size_t(W)) heading.resize(size_t(W));
    heading = TrimRight(heading, " ");
    lines.push_back(heading);
    lines.push_back(std::string(size_t(W), '-'));
    lines.push_back("");
    int quantityWidth = std::max(Clamp(columns.width[kBomColumnQuantity]), 3);
    for (const BomGroup& g : GroupComponents(columns, source.document, false)) {
        // The members of a group share this text, so the first one can stand for them all.
        std::string line = BomRowText(columns, g.members[0], false);
        line += RightAligned(std::to_string(g.members.size()), quantityWidth + 2) + "  ";
        // Continuation lines are indented to here, so that the references of a part stay in one
        // block.
        size_t listStart = line.size();
        for (size_t i = 0; i < g.members.size(); i++) {
            // Tested before a reference is added, so a long one may still run past W. The i > 0
            // keeps the first reference on the line with the quantity, however narrow the report
            // is.
            if (i > 0 && int(line.size()) >= W - 3) {
                line = TrimRight(line, " ");
                lines.push_back(line);
                line.assign(listStart, ' ');
            }
            line += ListedReference(g.members[i]);
            size_t offset = line.size() - listStart;
            size_t rest = offset % 6;
            // References fall on stops six characters apart, with at least one blank between them:
            // R12 ends at 3 and gets 3 blanks, C1000 ends at 5 and gets 1. After CONN12 the rest
            // is 0, and a single blank is added instead of six.
            line.append(rest <= 1 ? 1 : 6 - rest, ' ');
        }
        line = TrimRight(line, " ");
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> WriteBomCsv(const ReportColumns& columns, const ReportSource& source) {
    std::vector<std::string> lines;
    if (!source.document) return lines;
    std::string heading;
    int selected = 0;
    for (int k = 0; k < kBomColumns; k++) {
        // The references are written even when their column is off, because the rows below list
        // them in any case.
        if (!columns.selected[k] && k != kBomColumnReferences) continue;
        selected++;
        int w = Clamp(columns.width[k]);
        if (k == kBomColumnQuantity) {
            // The quantity heading is shortened to Qty below a width of 8, and padded on the left
            // like the numbers of the text report.
            heading += RightAligned(QuantityHeading(w), std::max(w, 3));
        } else {
            AppendListField(heading, columns.text[k]);
        }
        if (k != kBomColumnReferences) heading += ',';
    }
    lines.push_back(heading);
    // References per line: at least one, so a narrow column still lists
    // every part.
    int perLine = std::max((Clamp(columns.width[kBomColumnReferences]) + 2) / 5, 1);
    for (const BomGroup& g : GroupComponents(columns, source.document, true)) {
        std::string line = BomRowText(columns, g.members[0], true) + std::to_string(g.members.size()) + ",";
        for (size_t i = 0; i < g.members.size(); i++) {
            // The default width of 34 gives (34 + 2) / 5 = 7 references a line, so new lines start
            // at i = 7, 14 and so on.
            if (i > 0 && i % size_t(perLine) == 0) {
                lines.push_back(line);
                // One comma for each column before the references. With Type/Value, one parameter,
                // Pattern and Quantity that makes 4, the number by which ReadBomText recognises a
                // continued row.
                line.assign(size_t(std::max(selected - 1, 0)), ',');
            } else if (i > 0) {
                line += ',';
            }
            AppendListField(line, ListedReference(g.members[i]));
        }
        lines.push_back(line);
    }
    return lines;
}

// ---- The BomOut record

std::string ReportFileExtension(const std::string& fileName) {
    size_t dot = fileName.rfind('.');
    // A text without a dot is taken as an extension already: csv and parts.csv both give csv.
    std::string ext = dot == std::string::npos || dot == 0 ? fileName : fileName.substr(dot + 1);
    size_t blank = ext.find(' ');
    if (blank != std::string::npos) ext.resize(blank);
    // Seven characters are what SetExtension stores.
    if (ext.size() > 7) ext.resize(7);
    return ext;
}

// The extension has to bring its own dot. A dot in a folder name does not count: out.d/parts with
// .csv becomes out.d/parts.csv, and a name without an extension just gets one added.
std::string ReplaceReportExtension(const std::string& fileName, const char* extension) {
    size_t dot = fileName.rfind('.');
    size_t slash = fileName.find_last_of("/\\");
    if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot < slash))
        return fileName + extension;
    return fileName.substr(0, dot) + extension;
}

namespace {

// In the BomOut record a file cell holds a report's format in subType and its extension in words A
// and B; a column cell holds a width in word A, negative for a column that is off.
constexpr uint8_t kTagBomFile = 32;
constexpr uint8_t kTagBomColumn = 33;
constexpr uint8_t kTagPartsFile = 34;
constexpr uint8_t kTagPartsColumn = 35;

// Reads the two words as one run of characters. The array is one byte longer than both and zeroed,
// so the text ends even when the words are full.
std::string ExtensionOf(const Cell* cell) {
    char name[2 * sizeof(CellWord) + 1] = {};
    std::memcpy(name, &cell->a, sizeof(CellWord));
    std::memcpy(name + sizeof(CellWord), &cell->b, sizeof(CellWord));
    return std::string(name, strnlen(name, 15));
}

void SetExtension(Cell* cell, const std::string& text) {
    char name[2 * sizeof(CellWord)] = {};
    // The rest of the array stays zero, so a short extension is ended within the words and leaves
    // no old bytes behind it.
    std::memcpy(name, text.data(), std::min(text.size(), size_t(7)));
    std::memcpy(&cell->a, name, sizeof(CellWord));
    std::memcpy(&cell->b, name + sizeof(CellWord), sizeof(CellWord));
}

}  // namespace

// Both column sets start from the defaults, so a missing record or missing column cells leave
// usable columns. With no record it answers 0 and does not touch format or extension.
int LoadBomOutSettings(Cell* document, const char* const* names, BomOutSettings* settings) {
    for (int t = 0; t < 2; t++) settings->columns[t] = DefaultReportColumns(t, names);
    Cell* record = document ? FindHeaderRecord(document, kHeaderKeyBomOut) : nullptr;
    if (!record) return 0;
    int counts[2] = {0, 0};
    for (Cell* c = record->link; c && c->tag != 0; c = c->link) {
        int tab = c->tag == kTagBomFile || c->tag == kTagBomColumn ? 0 : 1;
        switch (c->tag) {
        case kTagBomFile:
        case kTagPartsFile:
            // A format number above the known range is read as disabled.
            settings->format[tab] = c->subType <= kReportCsv ? int(c->subType) : int(kReportDisabled);
            settings->extension[tab] = ExtensionOf(c);
            break;
        case kTagBomColumn:
        case kTagPartsColumn: {
            ReportColumns& cols = settings->columns[tab];
            int n = counts[tab]++;   // counted in order; the stored numbers are not read
            // More cells than the tab has columns are passed over, which keeps n inside the
            // arrays.
            if (n >= cols.count) break;
            int64_t width = c->a.i;
            // The sign tells whether the column is on and the size its width: -12 is a column of
            // 12 that is off. Limiting it while still 64 bits wide keeps the cast to int from
            // changing a large number.
            cols.width[n] = Clamp(int(std::clamp<int64_t>(width < 0 ? -width : width, 0, kReportColumnWidthMax)));
            // A stored 0 counts as off. Fixed columns ignore the sign and stay as the defaults set
            // them.
            if (!ReportColumnFixed(tab, n)) cols.selected[n] = width > 0;
            break;
        }
        default: break;
        }
    }
    int starts[kMaxReportColumns];
    // The stored record has no report width, so it is worked out once the columns are final.
    for (int t = 0; t < 2; t++) ComputeReportColumns(settings->columns[t], starts, &settings->columns[t].reportWidth);
    return 1;
}

// Replaces the cells before the record's text and keeps the text itself. The old cells are freed
// before the new ones are made, so a 0 after that point leaves the record incomplete.
int StoreBomOutSettings(Cell* document, const BomOutSettings& settings) {
    Cell* record = document ? GetHeaderRecord(document, kHeaderKeyBomOut) : nullptr;
    if (!record) return 0;
    Cell* text = FirstTextCell(record);
    Cell* old = record->link;
    // The text is hung on the record before the loop, which then frees the old cells up to it.
    record->link = text;
    for (Cell* c = old; c && c != text;) {
        Cell* next = c->link;
        // Detached first, so that the cell being freed no longer points at the rest of the chain.
        c->link = nullptr;
        FreeCell(c);
        c = next;
    }
    Cell* after = record;
    static const uint8_t kFileTags[2] = {kTagBomFile, kTagPartsFile};
    static const uint8_t kColumnTags[2] = {kTagBomColumn, kTagPartsColumn};
    for (int t = 0; t < 2; t++) {
        Cell* file = ChainAppendValue(after, kFileTags[t], uint8_t(settings.format[t]), WordOfInt(0), WordOfInt(0));
        if (!file) return 0;
        SetExtension(file, ReportFileExtension(settings.extension[t]));
        // Going on from the newest cell keeps the columns in table order, which LoadBomOutSettings
        // depends on when it counts them.
        after = file;
        const ReportColumns& cols = settings.columns[t];
        for (int k = 0; k < cols.count; k++) {
            int w = Clamp(cols.width[k]);
            // A column that is on with a width of 0 is stored as 0 and, unless fixed, comes back
            // as off.
            Cell* cell = ChainAppendFields(after, kColumnTags[t], 0, uint16_t(k), WordOfInt(cols.selected[k] ? w : -w),
                                           WordOfInt(0));
            if (!cell) return 0;
            after = cell;
        }
    }
    return 1;
}
