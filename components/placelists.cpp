// The place dialog's lists, pending component and numbering: see
// placelists.h.
#include "components/placelists.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <set>

#include "components/generate.h"
#include "components/libraryfiles.h"
#include "components/libtext.h"
#include "components/listgeometry.h"
#include "core/casefold.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/textchain.h"
#include "core/textmatch.h"
#include "core/textscan.h"
#include "dialogs/fieldtext.h"
#include "format/records.h"
#include "graphic/view.h"
#include "core/componentfields.h"

namespace {

// Lists the libraries of a document and their components as rows, keeps the text of the pending
// component, and finds reference numbers for it. A row number from LibraryListRows opens a library
// through OpenListedLibrary, and the row together with a 1-based entry number forms the selection
// code of a component. FillLibraryComponents and SelectLibraryComponent make such codes and
// LibraryEntryCell resolves them, so they must all count entries in the same way. Previewing a
// code generates the component's text; the pending-component functions then read or rewrite the
// first line of the document's default component text.
constexpr unsigned char kOhmSign = 128;

std::string ComponentName(Cell* component) { return ComponentField(component, 0); }

// The library list texts of a document, in record order.
std::vector<std::string> LibraryNames(Cell* document) {
    std::vector<std::string> names;
    if (!document) return names;
    // The header records stand together at the start of the ring, so the walk ends at the first
    // cell of another kind. Going round to the document itself ends it too.
    for (Cell* m = NextMember(document); m != document && m->tag == kTagHeaderRecord; m = NextMember(m))
        if (CellKey(m) == kHeaderKeyLibrary) names.push_back(RecordText(m));
    return names;
}

// WildcardMatch answers 0 for a match. A null or empty pattern lets every name through.
bool MatchesPattern(const std::string& name, const char* pattern) {
    return !pattern || !*pattern || WildcardMatch(name.c_str(), pattern) == 0;
}

// Splits a NameLine as the listing does: a leading "|" dropped, fields at
// "," or "|", trailing blanks dropped.
std::vector<std::string> SplitFields(const std::string& line, const char* separators) {
    std::vector<std::string> fields;
    size_t at = line.empty() || line[0] != '|' ? 0 : 1;
    // At least one field is returned, even for an empty line, so callers may read f[0] unchecked.
    // With "," as separator "|A ,B," gives "A", "B" and an empty third field.
    for (;;) {
        size_t end = line.find_first_of(separators, at);
        std::string field = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
        while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.pop_back();
        fields.push_back(field);
        if (end == std::string::npos) return fields;
        at = end + 1;
    }
}

std::string Escaped(const std::string& text) {
    std::string copy = text;
    EscapeFieldText(copy);
    return copy;
}

// What one filling of the list carries along: the caller's rows, the code to look for, and where
// to put its row index (may be null). `entries` counts components only, while `rows` also holds
// headings and separators. The rows are held by reference, so a Listing must not outlive them.
struct Listing {
    std::vector<ComponentRow>& rows;
    uint32_t code;
    int* selected;
    int entries = 0;
};

void AddRow(Listing& l, uint32_t data, const char* c1, const std::string& c2) {
    ComponentRow row{data, {}};
    // Column 0 holds the row's index in listing order; sorting by it brings that order back.
    row.column[0] = std::to_string(l.rows.size());
    row.column[1] = c1;
    row.column[2] = c2;
    l.rows.push_back(row);
}
void AddSeparator(Listing& l) { AddRow(l, uint32_t(l.rows.size()), "", ""); }

// Puts the fields in display order: the name, P8, then P1 to P7 in columns 3 to 9, and P9 last.
// ComparePlaceRows relies on P1 standing in column 3.
void AddEntry(Listing& l, uint32_t code, const std::string (&p)[10]) {
    ComponentRow row{code, {}};
    row.column[0] = std::to_string(l.rows.size());
    row.column[1] = p[0];
    row.column[2] = p[8];
    for (int n = 1; n <= 7; n++) row.column[2 + n] = p[n];
    row.column[10] = p[9];
    // Taken before the push, so the size is this row's index.
    if (code == l.code && l.selected) *l.selected = int(l.rows.size());
    l.rows.push_back(row);
    l.entries++;
}

// A text library: answers 0 when it has no banner.
int ListTextLibrary(Listing& l, Cell* library, int row, const char* pattern) {
    Cell* line = FindEntrySection(library);
    if (!line) return 0;
    // Line numbers count TextLines from the banner (1).
    int number = 1;
    // `number` must move with `line` from here on, because it becomes the entry number in the
    // selection code; LibraryEntryCell finds the line again by the same count.
    for (Cell* m = FirstTextLineOf(library); m != line; m = NextMember(m)) number++;
    // The title waits until a component passes the pattern, so a library without a match adds no
    // heading.
    bool titlePending = false, titleShown = false;
    std::string title;
    Cell* comments = nullptr;   // the first line of a pending comment run
    while (line != library) {
        // a. The defaults of the step: the ReferenceLine ahead, or none.
        std::string defaults[10];
        // Looks ahead without moving `line`, since the ReferenceLine follows the NameLines it
        // serves. Its seventh to tenth fields become the defaults of P1, P2, P3 and P9; an empty
        // line ends the search.
        for (Cell* ahead = line; ahead != library; ahead = NextMember(ahead)) {
            std::string text = LibraryLineText(ahead);
            if (text.empty()) break;
            if (text[0] != '$') continue;
            std::vector<std::string> f = SplitFields(text, ",");
            const int order[4] = {1, 2, 3, 9};
            for (int i = 0; i < 4; i++)
                if (f.size() > size_t(6 + i)) defaults[order[i]] = f[size_t(6 + i)];
            break;
        }
        // b. The lines of the step up to the ReferenceLine or empty line.
        bool setByName[10] = {};
        for (; line != library; line = NextMember(line), number++) {
            std::string text = LibraryLineText(line);
            if (text.empty() || text[0] == '$') break;
            if (text[0] == ',') {
                if (title.empty() && text.rfind(",*** ", 0) == 0) {
                    title = text.substr(5);
                    titlePending = !titleShown;
                } else if (!comments) {
                    // Only the first line of the run is kept; the loop that prints it walks on
                    // from there to the first line that is not a comment.
                    comments = line;
                }
                continue;
            }
            // A field an earlier NameLine of the step set and this one does
            // not give is empty, not the default again.
            std::vector<std::string> f = SplitFields(text, ",|");
            std::string p[10];
            for (int n = 0; n < 10; n++) p[n] = setByName[n] ? std::string() : defaults[n];
            // The name line's order differs from the field numbers: "A,B,C,D" gives name A, P8 =
            // B, P2 = C and P3 = D. P1 has no place in it and can come only from the
            // ReferenceLine.
            p[0] = f[0];
            p[8] = f.size() > 1 ? f[1] : "";
            const int order[7] = {2, 3, 4, 5, 6, 7, 9};
            for (int i = 0; i < 7; i++) {
                if (f.size() <= size_t(2 + i)) continue;
                p[order[i]] = f[size_t(2 + i)];
                setByName[order[i]] = true;
            }
            // Tested after setByName is updated, so a line the pattern leaves out still affects
            // the defaults of the lines after it. Pending comments also stay pending until a line
            // matches.
            if (!MatchesPattern(p[0], pattern)) continue;
            if (titlePending) {
                if (!l.rows.empty()) AddSeparator(l);
                AddRow(l, uint32_t(l.rows.size()), "***", title);
                titlePending = false;
                titleShown = true;
            }
            for (Cell* c = comments; c && c != library; c = NextMember(c)) {
                std::string comment = LibraryLineText(c);
                if (comment.empty() || comment[0] != ',') break;
                LibraryLineKind kind = LibraryLineKindOf(comment.c_str());
                // Title lines have their own "***" row, so they are passed over here.
                if (kind == kLibraryTitle) continue;
                const char* mark = kind == kLibraryGroup ? "---" : "";
                AddRow(l, uint32_t(l.rows.size()), mark, comment.substr(kind == kLibraryGroup ? 5 : 1));
            }
            // Cleared once printed, so that the next component of the group does not repeat the
            // comments.
            comments = nullptr;
            // A component with a reference but no P2 takes its name as P2, up to the "'": "ABC'a"
            // gives "ABC". When there is no "'", find answers npos and the minimum leaves the
            // limit of 239 characters.
            if (!p[1].empty() && p[2].empty()) p[2] = p[0].substr(0, std::min(p[0].find('\''), size_t(239)));
            AddEntry(l, SelectionCodeOf(row, uint32_t(number)), p);
        }
        // c. The body up to the next empty line, then the empty lines.
        while (line != library && !LibraryLineText(line).empty()) line = NextMember(line), number++;
        while (line != library && LibraryLineText(line).empty()) line = NextMember(line), number++;
    }
    return 1;
}

bool IsListable(Cell* m, const char* pattern) {
    // The link is tested before it is followed, and a component whose ring of sub-cells is empty
    // is refused, so that the header read next is a real cell.
    if (m->tag != kItemComponent || !m->link || NextMember(m->link) == m->link) return false;
    Cell* header = NextMember(m->link);
    if (header->tag != kTagHeaderRecord || header->subType != 0) return false;
    std::string name = ComponentName(m);
    // Names beginning with "$" are kept out of the list. An empty name may be listed, hence the
    // test before name[0].
    return (name.empty() || name[0] != '$') && MatchesPattern(name, pattern);
}

std::string FileTitle(Cell* library) {
    std::string path = RecordText(FindHeaderRecord(library, kHeaderKeyFileName));
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Lists the components by group. A filled line with a text on it serves as the box and heading of
// a group; each such box is run through `list` in document order, and a last pass without bounds
// takes whatever is left.
void ListNativeLibrary(Listing& l, Cell* library, int row, const char* pattern) {
    // Components listed so far: a set of the listing's own, so that the
    // document's highlight and carried marks are never touched.
    std::set<Cell*> listed;
    bool anything = false;
    // Adds the components not yet listed whose x and y lie in the box, edges included. A component
    // in two overlapping boxes goes to the first one only.
    auto list = [&](double x1, double y1, double x2, double y2, const std::string& name, bool last) {
        bool first = true;
        uint32_t position = 0;
        for (Cell* m = NextMember(library); m != library; m = NextMember(m)) {
            // Counted before any test, because LibraryEntryCell also counts the components that
            // are not listed here.
            if (ItemKind(m) == kItemComponent) position++;
            ComponentCells c;
            if (listed.count(m) || !IsListable(m, pattern) || !IndexComponentCells(&c, m)) continue;
            double x = c.x->a.d, y = c.y->a.d;
            if (x < x1 || x > x2 || y < y1 || y > y2) continue;
            // Headings are written at the first component found, so an empty group leaves no
            // trace. The file name comes once, before the first group that has one.
            if (first) {
                if (!anything) {
                    if (!l.rows.empty()) AddSeparator(l);
                    AddRow(l, uint32_t(l.rows.size()), "***", FileTitle(library));
                }
                AddSeparator(l);
                // The leftovers are headed "Non-grouped" only when some group came before them; in
                // a library without groups the components follow the file name directly.
                if (!name.empty()) AddRow(l, uint32_t(l.rows.size()), "---", name);
                else if (last && anything) AddRow(l, uint32_t(l.rows.size()), "---", "Non-grouped");
                first = false;
                anything = true;
            }
            listed.insert(m);
            std::string p[10];
            p[0] = ComponentName(m);
            for (int n = 1; n <= 9; n++) p[n] = Escaped(ComponentField(m, n));
            AddEntry(l, SelectionCodeOf(row, position), p);
        }
    };
    for (Cell* m = NextMember(library); m != library; m = NextMember(m)) {
        // Marked lines, lines without a fill vertex and lines without a text are not group boxes.
        if (ItemKind(m) != kItemLine || ItemMarks(m) || !FirstFillVertex(m) || !FindSubCell(m, kCodeText)) continue;
        LineCells c;
        IndexLineCells(&c, m);
        char name[256];
        CopyCellText(name, sizeof name, FindSubCell(m, kCodeText));
        list(c.x1->a.d, c.y1->a.d, c.x2->a.d, c.y2->a.d, name, false);
    }
    // The infinite bounds let every remaining listable component pass the box test.
    list(-HUGE_VAL, -HUGE_VAL, HUGE_VAL, HUGE_VAL, std::string(), true);
}

std::string Hex8(uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", code);
    return text;
}

}  // namespace

// A field written as a quoted word: backslash and double quote escaped,
// "ohms" (any case) as the ohm sign.
void AppendPlaceFieldText(std::string& line, const std::string& text) {
    line += '"';
    // At most 255 characters of the source are taken; the backslashes added on the way do not
    // count towards that.
    for (size_t i = 0; i < text.size() && i < 255; i++) {
        char c = text[i];
        if (text.size() - i >= 4 && WordEqualsNoCase(text.c_str() + i, 4, "ohms")) {
            line += char(kOhmSign);
            // Together with the loop's own step this passes over the four letters, so "10 ohms"
            // becomes "10 " and the single sign.
            i += 3;
            continue;
        }
        if (c == '\\' || c == '"') line += '\\';
        line += c;
    }
    line += '"';
}


std::vector<LibraryRow> LibraryListRows(Cell* document) {
    std::vector<LibraryRow> rows;
    // The data value is the 1-based library number. That leaves 0 for the placeholder row, which
    // callers test to skip it.
    for (const std::string& name : LibraryNames(document)) rows.push_back({name, int(rows.size()) + 1});
    if (rows.empty()) rows.push_back({"<no library files>", 0});
    rows.push_back({"<current file>", kCurrentFileRow});
    return rows;
}

Cell* OpenListedLibrary(EditingWindow* owner, EditingWindow* preview, int row) {
    Cell* document = owner ? owner->ActiveDataFile : nullptr;
    if (!document || row < 0) return nullptr;
    std::vector<std::string> names = LibraryNames(document);
    // The current file stands after the libraries: at row 3 when there are three, and at row 1
    // when there are none, because the placeholder then takes row 0. The row number that follows
    // from kCurrentFileRow is accepted as well.
    if (row == kCurrentFileRow - 1 || row == int(names.size()) + (names.empty() ? 1 : 0)) return document;
    if (row >= int(names.size())) return nullptr;
    // The part from "/" on is a suffix of the record, not of the path. Without a "/" find answers
    // npos and the whole text is used.
    std::string path = LibraryFilePath(names[size_t(row)].substr(0, names[size_t(row)].find('/')));
    return OpenLibraryFile(preview, path.c_str());
}

int LibraryKindAt(EditingWindow* owner, EditingWindow* preview, uint32_t code) {
    Cell* library = OpenListedLibrary(owner, preview, SelectionRow(code));
    return library ? DataFileKind(library) : 0;
}

// Turns an entry number back into its cell: the n-th TextLine of a text library, or the n-th
// component of any other. Numbers start at 1; 0 or a number past the end gives null.
Cell* LibraryEntryCell(Cell* library, uint32_t entry) {
    if (!library || entry == 0) return nullptr;
    uint32_t n = 0;
    if (DataFileKind(library) == kEditorText) {
        for (Cell* m = FirstTextLineOf(library); m && m != library; m = NextMember(m))
            if (++n == entry) return m;
        return nullptr;
    }
    for (Cell* m = NextMember(library); m != library; m = NextMember(m))
        if (ItemKind(m) == kItemComponent && ++n == entry) return m;
    return nullptr;
}

int FillLibraryComponents(EditingWindow* owner, EditingWindow* preview, uint32_t code, const char* pattern,
                          int crossReference, std::vector<ComponentRow>& rows, int* selected) {
    rows.clear();
    if (selected) *selected = -1;
    Cell* document = owner ? owner->ActiveDataFile : nullptr;
    if (!document) return 0;
    std::vector<LibraryRow> list = LibraryListRows(document);
    Listing l{rows, code, selected};
    // With a pattern the search covers the list's rows; without one only the row named in `code`
    // is listed.
    bool everyRow = pattern && *pattern;
    for (int row = 0; row < int(list.size()); row++) {
        if (!everyRow && row != SelectionRow(code)) continue;
        bool current = list[size_t(row)].data == kCurrentFileRow;
        if (!current && list[size_t(row)].data == 0) continue;
        // A library is taken when the presence of "/" in its text agrees with `crossReference`.
        // The current file is exempt from this test.
        if (!current && (list[size_t(row)].text.find('/') != std::string::npos) != (crossReference != 0)) continue;
        Cell* library = OpenListedLibrary(owner, preview, row);
        if (!library) continue;
        if (DataFileKind(library) == kEditorText) {
            // A text library without an entry section ends the whole filling with 0, also in a
            // search over several rows.
            if (!ListTextLibrary(l, library, row, pattern)) return 0;
        } else {
            ListNativeLibrary(l, library, row, pattern);
        }
    }
    return l.entries;
}

int PreviewLibraryComponent(EditingWindow* target, EditingWindow* owner, EditingWindow* preview, uint32_t code,
                            uint32_t gateAndOptions, int bodyLayer) {
    Cell* library = OpenListedLibrary(owner, preview, SelectionRow(code));
    if (!library || !target) return 0;
    // The low 24 bits of the code are the entry number. A negative layer is passed on as 0.
    Cell* ring = GenerateComponentText(target, LibraryEntryCell(library, code & 0xFFFFFF), gateAndOptions,
                                       bodyLayer > 0 ? bodyLayer : 0);
    Cell* first = ring ? NextMember(ring) : nullptr;
    if (first && first != ring && first->tag == kTagTextLine) {
        // The code is stored in the text itself as P@, for example P@:"0000002A" for 42, and
        // ReadPendingComponentFields gets it back from there.
        std::string line = LibraryLineText(first) + " P@:\"" + Hex8(code) + "\"";
        ReplaceCellText(first->link, line.c_str());
        // The cell stores the line's display width beside its text, so it must be set anew after
        // each replacement. The field has 16 bits, hence the cap.
        first->value = uint16_t(std::min(TextDisplayWidth(line.c_str()), 0xFFFF));
    }
    return 1;
}

int UpdatePendingComponent(EditingWindow* target, EditingWindow* preview, const PlaceFields& fields, uint32_t code) {
    Cell* ring = target && target->ActiveDataFile ? GetDefaultComponentText(target->ActiveDataFile) : nullptr;
    Cell* first = ring ? NextMember(ring) : nullptr;
    if (!first || first == ring || first->tag != kTagTextLine) return 0;
    std::string line = LibraryLineText(first);
    size_t name = line.find("Name:");
    if (name != std::string::npos) {
        // Everything from "Name:" to the end of the line is written anew, including an old P@,
        // which returns only when `code` is not 0. What stands before "Name:" is kept.
        line.erase(name);
        line += "Name:";
        for (int i = 0; i < 10; i++) {
            if (i) line += " P" + std::to_string(i) + ":";
            std::string text = fields.text[i];
            // The preview shows the reference without its gate letter, "U1a" as "U1"; any other
            // target gets the field unchanged.
            if (i == 1 && target == preview && !text.empty() && text.back() >= 'a' && text.back() <= 'z')
                text.pop_back();
            AppendPlaceFieldText(line, text);
        }
        if (code) line += " P@:\"" + Hex8(code) + "\"";
        ReplaceCellText(first->link, line.c_str());
        first->value = uint16_t(std::min(TextDisplayWidth(line.c_str()), 0xFFFF));
    }
    Cell* shown = preview ? preview->ActiveDataFile : nullptr;
    if (!shown) return 1;
    for (Cell* m = NextMember(shown); m != shown;) {
        // The next cell is fetched first, because releasing `m` would leave nothing to step on
        // from. Items other than components stay in the preview.
        Cell* next = NextMember(m);
        if (m->tag == kItemComponent) ReleaseCellTree(m);
        m = next;
    }
    ParseComponentText(shown, ring, shown, 0, 0, 1);
    preview->Zoom = 0;
    return 1;
}

namespace {

// A reference id split into its prefix (up to the first digit), number and
// gate letter (-1 none).
struct ReferenceParts {
    std::string prefix;
    long number = 0;
    // 0 for "a", 1 for "b" and so on.
    int gate = -1;
    // Tells a reference without a number, such as "R", from "R0"; both have number 0.
    bool digits = false;
};

// "U12c" gives prefix "U", number 12 and gate 2. A text without digits is all prefix.
ReferenceParts SplitReference(const std::string& text) {
    ReferenceParts r;
    size_t i = 0;
    while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i]))) i++;
    r.prefix = text.substr(0, i);
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); i++) {
        r.digits = true;
        // Further digits are ignored from 100000000 on, so the number stays below 1000000000 and
        // cannot overflow a 32-bit long.
        if (r.number < 100000000) r.number = r.number * 10 + (text[i] - '0');
    }
    if (i < text.size() && text[i] >= 'a' && text[i] <= 'z') r.gate = text[i] - 'a';
    return r;
}

// Is `name` the base name, then optionally "'", then optionally a gate
// letter up to "a" + highest?
bool IsPartName(const std::string& name, const std::string& base, int highest) {
    if (name.compare(0, base.size(), base) != 0) return false;
    size_t i = base.size();
    if (i < name.size() && name[i] == '\'') i++;
    // With `highest` 1 the base "X" accepts "X", "X'", "Xa" and "X'b", but not "Xc". A negative
    // `highest` accepts no letter.
    if (i < name.size() && name[i] >= 'a' && highest >= 0 && name[i] <= 'a' + highest) i++;
    return i == name.size();
}

}  // namespace

// Finds the reference for a component and writes it, with the name's gate letter, into `fields`.
// `a` is the highest gate index, `b` a required gate or negative for a free one, and the sign of
// `c` the direction of the search, 0 meaning from the lowest number. Example: name "X'a",
// reference "U?", a = 3, b = -1, c = 0, with U1a and U1b of the same part in the document: number
// 1 has gates 0 and 1 used, so the result is "U1c" and "X'c".
int AssignComponentReference(Cell* owner, PlaceFields* fields, int a, int b, int c) {
    std::string reference = fields->text[1];
    if (reference.empty() || static_cast<unsigned char>(reference[0]) < '!') return 0;
    // 2. The base name: no gate letter, no "'" before it.
    std::string base = fields->text[0];
    if (a > 0 && !base.empty() && base.back() >= 'a' && base.back() <= 'a' + a) base.pop_back();
    bool quote = !base.empty() && base.back() == '\'';
    // Remembered here and put back when the name is written, so that the comparison of names works
    // on the bare base.
    if (quote) base.pop_back();
    // 3. The reference id's parts.
    for (size_t i = 1; i < reference.size(); i++)
        if (reference[i] == '?') reference[i] = '0';
    // The question marks have become zeros, so "R?" is read as prefix "R" with number 0 instead of
    // a prefix "R?".
    ReferenceParts own = SplitReference(reference);
    const long n = own.number;
    const int k = own.gate;
    // With -2 for both, the gate letter already in the reference is kept and only a number is
    // sought. The name still has its letter, since the step above drops it only for a positive
    // `a`.
    if (a == -2 && b == -2 && k >= 0) {
        if (!base.empty()) base.pop_back();
        a = 26;
        b = k;
    }
    // Every Component's reference id, and those of this part.
    struct Use { long number; int gate; bool samePart; };
    std::vector<Use> uses;
    for (Cell* m = owner ? NextMember(owner) : nullptr; m && m != owner; m = NextMember(m)) {
        if (ItemKind(m) != kItemComponent) continue;
        ReferenceParts r = SplitReference(ComponentField(m, 1));
        // References with another prefix cannot collide. Those without a number take none, so they
        // are left out too.
        if (r.prefix != own.prefix || !r.digits) continue;
        uses.push_back({r.number, r.gate, IsPartName(ComponentName(m), base, a)});
    }
    // 5. The first window, numbers in (low, high], and what counts as used
    // in it. A gate of kWholePart stands for every gate.
    constexpr int kWholePart = 1000;
    long low = 0, high = LONG_MAX;
    std::set<int> ownUsed;
    // When stepping, the reference's own number counts as found in the first round even if no
    // Component carries it; ownUsed holds the gates it has already passed.
    bool ownFound = c != 0;
    if (c > 0) {
        low = n - 1, high = n;
        if (k >= 0) {
            // Going up, the gates to and including the present one count as used, so "U3b" moves
            // on to "U3c" if that is free.
            for (int g = 0; g <= k; g++) ownUsed.insert(g);
        } else {
            // Without a gate letter the whole number is taken, and the search goes on to the next
            // one.
            ownUsed.insert(kWholePart);
        }
    } else if (c < 0) {
        low = n - 1, high = n;
        // Going down, the present gate and those above it count as used, which leaves only the
        // lower ones.
        for (int g = k; k >= 0 && g <= 26; g++) ownUsed.insert(g);
    }
    long number = n;
    int gate = b;
    for (int round = 0; round < 1000000; round++) {
        // 6. The nearest number of this part in the window.
        bool found = ownFound;
        long at = n;
        for (const Use& u : uses) {
            if (!u.samePart || u.number <= low || u.number > high) continue;
            // Keeps the lowest number in the window when going up or searching from the start, and
            // the highest when going down.
            if (!found || (c >= 0 ? u.number < at : u.number > at)) at = u.number, found = true;
        }
        if (!found) break;
        std::set<int> used = ownFound ? ownUsed : std::set<int>();
        ownFound = false;
        for (const Use& u : uses)
            if (u.samePart && u.number == at) used.insert(u.gate >= 0 ? u.gate : kWholePart);
        // 7. A free gate at the number found, or on to the next number.
        int free = -1;
        // A Component without a gate letter takes up the whole number, so no gate of it is
        // offered.
        if (!used.count(kWholePart)) {
            if (b >= 0) {
                // A required gate that is already in use here sends the search on to another
                // number; it is not exchanged for a free one.
                if (!used.count(b)) free = b;
            } else if (c >= 0) {
                for (int g = 0; g <= a && free < 0; g++)
                    if (!used.count(g)) free = g;
            } else {
                for (int g = a; g >= 0 && free < 0; g--)
                    if (!used.count(g)) free = g;
            }
        }
        if (free >= 0) {
            number = at;
            gate = free;
            goto write;
        }
        // A step moves the window on by exactly one number: after 3, going up looks at (3, 4]
        // only. If this part does not use 4, the loop ends and 4 is the first number tried below.
        if (c > 0) low = at, high = at + 1;
        else if (c == 0) low = at, high = LONG_MAX;
        else low = at - 2, high = at - 1;
    }
    // 8. No number of this part left: the next number no Component with
    // the same prefix uses.
    {
        auto usedByAny = [&](long value) {
            for (const Use& u : uses)
                if (u.number == value) return true;
            return false;
        };
        if (c == 0) {
            long highest = 0;
            for (const Use& u : uses) highest = std::max(highest, u.number);
            // One above the highest number of the prefix, whatever part uses it: with R1 and R4 in
            // use the result is R5, and the gap is not filled.
            number = std::max(highest + 1, low + 1);
        } else {
            // `high` is the number the last window stood for. Numbers in use by any part are
            // passed over in steps of `c`; going down, the test for 0 ends the loop.
            number = high;
            while (number > 0 && usedByAny(number)) number += c;
        }
        // A new number begins with its first gate, or with its last when going down; a required
        // gate stays as it is.
        if (a > 0 && b < 0) gate = c >= 0 ? 0 : a;
    }
write:
    // 9. The reference id, and the name with the gate letter.
    std::string written = own.prefix + std::to_string(number < 0 ? 0 : number);
    // Only a part with more than one gate gets a letter, and then the reference and the name get
    // the same one.
    if (a > 0 && gate >= 0) {
        written += char('a' + gate);
        fields->text[0] = base + (quote ? "'" : "") + char('a' + gate);
    }
    fields->text[1] = written;
    return 1;
}

uint32_t SelectLibraryComponent(EditingWindow* owner, EditingWindow* preview, const char* text) {
    std::string name = text ? text : "";
    size_t n = name.size();
    // A gate letter is dropped only after a digit, "X12c" becoming "X12", so that a name ending in
    // an ordinary word keeps its last letter.
    if (n > 2 && name[n - 1] >= 'a' && name[n - 1] <= 'o' && std::isdigit(static_cast<unsigned char>(name[n - 2])))
        name.pop_back();
    Cell* document = owner ? owner->ActiveDataFile : nullptr;
    std::vector<LibraryRow> list = LibraryListRows(document);
    for (int row = 0; row < int(list.size()); row++) {
        // The placeholder and the libraries with a "/" suffix are not searched. Of several matches
        // the first in list order wins, and the current file comes last.
        if (list[size_t(row)].data == 0 || list[size_t(row)].text.find('/') != std::string::npos) continue;
        Cell* library = OpenListedLibrary(owner, preview, row);
        if (!library) continue;
        uint32_t position = 0;
        if (DataFileKind(library) != kEditorText) {
            for (Cell* m = NextMember(library); m != library; m = NextMember(m)) {
                if (ItemKind(m) != kItemComponent) continue;
                position++;
                // The lengths must agree as well, so a name that only begins like the other is not
                // taken.
                if (WordEqualsNoCase(name.c_str(), name.size(), ComponentName(m).c_str()) &&
                    ComponentName(m).size() == name.size())
                    return SelectionCodeOf(row, position);
            }
            continue;
        }
        Cell* section = FindEntrySection(library);
        if (!section) continue;
        for (Cell* m = FindNameLine(library, section); m; m = NextNameLine(library, m)) {
            std::string found = NameLineSearchName(LibraryLineText(m).c_str());
            if (found.size() != name.size() || !WordEqualsNoCase(name.c_str(), name.size(), found.c_str())) continue;
            uint32_t number = 0;
            // Counts the TextLines before the match; the 1 added below makes it the entry number
            // that LibraryEntryCell expects.
            for (Cell* l = FirstTextLineOf(library); l != m; l = NextMember(l)) number++;
            return SelectionCodeOf(row, number + 1);
        }
    }
    return 0;
}

// Refuses blanks and control characters. The cast keeps bytes from 128 up from reading as
// negative, so they pass; a null or empty text is valid.
int IsValidReferenceId(const char* text) {
    for (const char* p = text; p && *p; p++)
        if (static_cast<unsigned char>(*p) < '!') return 0;
    return 1;
}

int HasWildCards(const char* text) {
    // Stops at the first blank, control character or the end, so a wild card in a second word is
    // not seen: "A B*" answers 0.
    for (const char* p = text; p && uint8_t(*p) >= uint8_t('!'); p++)
        if (*p == '?' || *p == '*') return 1;
    return 0;
}

std::string SearchPatternOf(const std::string& text) {
    // A text without wild cards becomes a search for names that begin with it, "74" turning into
    // "74*"; an empty text gives "*".
    return text.find_first_of("?*") != std::string::npos ? text : text + "*";
}

int ComparePlaceRows(const ComponentRow& a, const ComponentRow& b, int column, int descending) {
    if (column < 0 || column > 10) return 0;
    // Column 0 is the listing index and column 3 holds P1, the reference id; both would sort
    // wrongly as plain text. A column outside the table makes all rows equal.
    const ListCompareKind kind = column == 0 ? kCompareNumbers : column == 3 ? kCompareReferenceIds : kCompareNaturally;
    return CompareListCellTexts(a.column[column].substr(0, 239), b.column[column].substr(0, 239), kind, descending);
}

int ReadPendingComponentFields(Cell* document, PlaceFields* fields, int32_t* code) {
    Cell* ring = document ? GetDefaultComponentText(document) : nullptr;
    Cell* first = ring ? NextMember(ring) : nullptr;
    if (!first || first == ring || NextMember(first) == ring || first->tag != kTagTextLine) return 0;
    std::string line = LibraryLineText(first);
    if (line.size() < 11 || !WordEqualsNoCase(line.c_str(), 11, "Component::")) return 0;
    // Fields the line does not mention come back empty, not with the caller's old text. The copy
    // is handed over only at the end, so the failures above leave `fields` untouched.
    PlaceFields read;
    size_t at = 11;
    while (at < line.size()) {
        while (at < line.size() && line[at] == ' ') at++;
        size_t colon = line.find(':', at);
        if (colon == std::string::npos) break;
        std::string key = line.substr(at, colon - at);
        at = colon + 1;
        // The value: a quoted text with its escapes undone, or a word.
        std::string value;
        if (at < line.size() && line[at] == '"') {
            for (at++; at < line.size() && line[at] != '"'; at++) {
                // A backslash makes the next character literal, so an escaped quote does not end
                // the value.
                if (line[at] == '\\' && at + 1 < line.size()) at++;
                value += line[at];
            }
            at++;
        } else {
            while (at < line.size() && line[at] != ' ') value += line[at++];
        }
        if (value.size() > 255) value.resize(255);
        // "Name" and "P0" both mean field 0. "P@" gives 16, the distance from "0" to "@" in ASCII,
        // which lies beyond the ten fields and so goes to `code`. Other keys are passed over with
        // their values.
        int index = -1;
        if (key.size() == 4 && WordEqualsNoCase(key.c_str(), 4, "Name")) index = 0;
        else if (key.size() == 2 && key[0] == 'P' && key[1] >= '0' && key[1] <= '@') index = key[1] - '0';
        if (index < 0) continue;
        // P2 is kept in escaped form in the fields; WritePendingComponentFields undoes this before
        // it writes, so the two must be changed together.
        if (index <= 9) read.text[index] = index == 2 ? Escaped(value) : value;
        else if (code) *code = int32_t(ParseHex(value.c_str()));
    }
    *fields = read;
    return 1;
}

int WritePendingComponentFields(Cell* document, const PlaceFields& fields) {
    Cell* ring = document ? GetDefaultComponentText(document) : nullptr;
    Cell* first = ring ? NextMember(ring) : nullptr;
    if (!first || first == ring || NextMember(first) == ring || first->tag != kTagTextLine) return 0;
    std::string line = LibraryLineText(first);
    if (line.size() < 11 || !WordEqualsNoCase(line.c_str(), 11, "Component::")) return 0;
    // If the line has no field yet, nothing is cut and the fields are added at its end.
    size_t from = line.size();
    for (size_t at = 0; at < line.size(); at++) {
        // A key counts only at the start of the line or after a blank, so "Name:" inside a longer
        // word is not taken for the field.
        if (at > 0 && line[at - 1] != ' ') continue;
        if (WordEqualsNoCase(line.c_str() + at, std::min<size_t>(3, line.size() - at), "P0:") ||
            WordEqualsNoCase(line.c_str() + at, std::min<size_t>(5, line.size() - at), "Name:")) {
            from = at;
            break;
        }
    }
    // Drops everything from the first field on, a P@ code included; this method does not write one
    // back.
    line.erase(from);
    if (!line.empty() && line.back() != ' ') line += ' ';
    line += "Name:";
    for (int i = 0; i < 10; i++) {
        if (i) line += " P" + std::to_string(i) + ":";
        std::string text = fields.text[i];
        if (i == 2) {
            // UnescapeFieldText works in place on a null-terminated text, hence the writable copy
            // with a 0 added.
            std::vector<char> copy(text.begin(), text.end());
            copy.push_back(0);
            UnescapeFieldText(copy.data());
            text = copy.data();
        }
        AppendPlaceFieldText(line, text);
    }
    ReplaceCellText(first->link, line.c_str());
    first->value = uint16_t(std::min(TextDisplayWidth(line.c_str()), 0xFFFF));
    return 1;
}
