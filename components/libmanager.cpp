// The library manager's work on library documents: see libmanager.h.
#include "components/libmanager.h"

#include <cstdio>

#include "components/liblayout.h"
#include "components/liblines.h"
#include "components/libtext.h"
#include "core/casefold.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/extents.h"
#include "core/items.h"
#include "core/textchain.h"
#include "format/records.h"
#include "format/savefile.h"
#include "core/componentfields.h"

namespace {

// Clipboard lines longer than this are no record line of a component.
constexpr size_t kLongestRecordLine = 65535;

bool IsText(Cell* library) { return DataFileKind(library) == kEditorText; }

std::string BoxName(Cell* box) {
    char text[256];
    CopyCellText(text, sizeof text, FindSubCell(box, kCodeText));
    return text;
}

void BoxOf(Cell* box, double* x1, double* y1, double* x2, double* y2) {
    LineCells c;
    IndexLineCells(&c, box);
    *x1 = c.x1->a.d, *y1 = c.y1->a.d, *x2 = c.x2->a.d, *y2 = c.y2->a.d;
}

std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

Cell* MakeBox(Cell* library, double x1, double y1, double x2, double y2, const char* name) {
    std::string line = "Fill:: Layer:0 Style:3 Color:FFFF00 Width:.010 Bounds:" + Number(x1) + "," + Number(y1) + ";" +
                       Number(x2) + "," + Number(y2) + " Vertices:" + Number(x1) + "," + Number(y1) + ";" + Number(x2) +
                       "," + Number(y1) + ";" + Number(x2) + "," + Number(y2) + ";" + Number(x1) + "," + Number(y2) +
                       " Data:" + name;
    ParseNativeRecord(library, library, line.c_str(), 0, 0, 0, 0);
    Cell* box = PrevMember(library);
    return IsLibraryGroupBox(box) ? box : nullptr;
}

// Parses one component's lines, normalised, into a native library at its
// end, offset by (dx, dy); answers the new Component, put in sort order.
Cell* ParseIntoNative(Cell* library, const std::vector<std::string>& lines, double dx, double dy) {
    Cell* cursor = library;
    Cell* made = nullptr;
    RecordRun run{};
    run.form = kRecordFormText;
    for (std::string line : lines) {
        NormaliseComponentText(line);
        Cell* was = cursor;
        cursor = ParseNativeRecord(library, cursor, line.c_str(), dx, dy, 1, 0, &run);
        if (was == library && cursor != library && StartsWithNoCase(line, "Component::")) made = PrevMember(library);
    }
    if (made && made->tag == kItemComponent) InsertComponentSorted(library, made);
    return made;
}

std::vector<std::string> RingLines(Cell* ring) {
    std::vector<std::string> lines;
    for (Cell* m = NextMember(ring); m != ring; m = NextMember(m))
        if (m->tag == kTagTextLine) lines.push_back(LibraryLineText(m));
    return lines;
}

void MarkModified(Cell* library) { library->subType |= kDocModified; }

// The first InsertionPoint of a component's EndComp line.
void InsertionPointOf(const std::string& line, double* x, double* y) {
    *x = *y = 0;
    size_t at = line.find("InsertionPoint:");
    if (at == std::string::npos) return;
    std::sscanf(line.c_str() + at + 15, "%lf,%lf", x, y);
}

}  // namespace

std::vector<Cell*> LibraryGroups(Cell* library) {
    std::vector<Cell*> groups;
    if (!library) return groups;
    if (!IsText(library)) {
        for (Cell* m = NextMember(library); m != library; m = NextMember(m))
            if (IsLibraryGroupBox(m)) groups.push_back(m);
        if (groups.empty()) {
            double x1, y1, x2, y2;
            if (!ListExtents(library, &x1, &y1, &x2, &y2)) x1 = y1 = x2 = y2 = 0;
            if (Cell* box = MakeBox(library, x1 - 0.1, y1 - 0.1, x2 + 0.1, y2 + 0.1, "Default Group"))
                groups.push_back(box);
        }
        return groups;
    }
    Cell* section = FindEntrySection(library);
    if (!section) return groups;
    for (Cell* m = section; m != library; m = NextMember(m))
        if (LibraryLineKindOf(LibraryLineText(m).c_str()) == kLibraryGroup) groups.push_back(m);
    if (groups.empty()) {
        // Where the entries begin, past the comment lines standing there.
        Cell* place = section;
        while (place != library && LibraryLineText(place).rfind(",", 0) == 0) place = NextMember(place);
        AppendTextLine(place, ",");
        if (Cell* group = AppendTextLine(place, ",--- Default Group")) groups.push_back(group);
    }
    return groups;
}

std::string LibraryGroupName(Cell* group) {
    if (!group) return std::string();
    if (group->tag == kTagTextLine) return LibraryLineText(group).substr(5);
    return BoxName(group);
}

std::vector<Cell*> GroupComponents(Cell* library, Cell* group) {
    std::vector<Cell*> members;
    if (!library || !group) return members;
    if (group->tag == kTagTextLine) {
        for (Cell* m = NextMember(group); m != library; m = NextMember(m)) {
            std::string text = LibraryLineText(m);
            if (text.empty() || static_cast<unsigned char>(text[0]) <= ' ') continue;
            if (text[0] == ',') break;
            if (text[0] == '$') {
                while (NextMember(m) != library && !LibraryLineText(NextMember(m)).empty()) m = NextMember(m);
                continue;
            }
            members.push_back(m);
        }
        return members;
    }
    double x1, y1, x2, y2;
    BoxOf(group, &x1, &y1, &x2, &y2);
    for (Cell* m = NextMember(library); m != library; m = NextMember(m)) {
        ComponentCells c;
        if (ItemKind(m) != kItemComponent || !IndexComponentCells(&c, m)) continue;
        double x = c.x->a.d, y = c.y->a.d;
        if (x >= x1 && x <= x2 && y >= y1 && y <= y2) members.push_back(m);
    }
    return members;
}

int AddGroupComponent(Cell* library, Cell* group, Cell* ring, std::string* refused) {
    if (!library || !group || !ring) return 0;
    if (group->tag == kTagTextLine) {
        if (!StoreComponentLines(NextMember(group), ring, refused)) return 0;
    } else {
        std::vector<std::string> lines = RingLines(ring);
        for (const std::string& line : lines)
            if (StartsWithNoCase(line, "Component:: ") && !CheckLibraryFields(line.c_str(), refused)) return 0;
        double x1, y1, x2, y2;
        BoxOf(group, &x1, &y1, &x2, &y2);
        if (!ParseIntoNative(library, lines, (x1 + x2) / 2, (y1 + y2) / 2)) return 0;
    }
    MarkModified(library);
    return 1;
}

int DeleteGroupComponent(Cell* library, Cell* member) {
    if (!library || !member) return 0;
    if (member->tag != kTagTextLine) {
        ReleaseCellTree(member);
        MarkModified(library);
        return 1;
    }
    Cell* next = NextMember(member);
    Cell* previous = PrevMember(member);
    std::string before = previous != library ? LibraryLineText(previous) : std::string();
    bool sharedAbove = !before.empty() && static_cast<unsigned char>(before[0]) > ' ' && before[0] != ',' &&
                       before[0] != '$' && previous->tag == kTagTextLine;
    bool referenceBelow = next != library && LibraryLineText(next).rfind("$", 0) == 0;
    if (sharedAbove || !referenceBelow) {
        ReleaseCellTree(member);
    } else {
        Cell* m = member;
        while (m != library) {
            Cell* following = NextMember(m);
            bool end = LibraryLineText(m).empty();
            ReleaseCellTree(m);
            m = following;
            if (end) break;
        }
    }
    MarkModified(library);
    return 1;
}

std::string ComponentClipboardText(const std::vector<std::vector<std::string>>& components) {
    std::string text = "Quorvanta Clipboard Data\r\n\r\n";
    for (const std::vector<std::string>& lines : components)
        for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

int PasteGroupComponents(Cell* library, Cell* group, const std::string& text, std::string* refused) {
    if (!library || !group) return 0;
    // The components of the text, each a run of lines from its Component line
    // to its EndComp line; checked whole before anything is written.
    std::vector<std::vector<std::string>> components;
    std::vector<std::string> lines;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') end++;
        at = end + 1;
    }
    bool open = false;
    for (const std::string& line : lines) {
        if (line.size() > kLongestRecordLine) return -1;
        if (!open) {
            if (!StartsWithNoCase(line, "Component:: ")) continue;
            components.emplace_back();
            open = true;
        }
        components.back().push_back(line);
        if (StartsWithNoCase(line, "Component:: ") && !CheckLibraryFields(line.c_str(), refused)) return -1;
        if (StartsWithNoCase(line, "EndComp:: ")) open = false;
    }
    if (open) return -1;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (group->tag != kTagTextLine) BoxOf(group, &x1, &y1, &x2, &y2);
    for (const std::vector<std::string>& component : components) {
        if (group->tag == kTagTextLine) {
            Cell* position = NextMember(group);   // the lines in their order, right after the GroupLine
            for (const std::string& line : component) ComponentToLibraryLines(position, line.c_str(), 0, 0);
            continue;
        }
        double ix, iy;
        InsertionPointOf(component.back(), &ix, &iy);
        ParseIntoNative(library, component, (x1 + x2) / 2 - ix, (y1 + y2) / 2 - iy);
    }
    if (!components.empty()) MarkModified(library);
    return int(components.size());
}

int SaveModifiedLibraries(EditingWindow* window, std::string* failed) {
    if (!window) return 0;
    Cell* shown = window->ActiveDataFile;
    int saved = 0;
    Cell* ring = WindowRing(window);
    for (Cell* node = NextMember(ring); node != ring; node = NextMember(node)) {
        Cell* library = node->tag == kTagDataFileNode ? node->link : nullptr;
        if (!library || library == shown || !(library->subType & kDocModified)) continue;
        if (!IsText(library)) LayOutNativeLibrary(library);
        char path[1024];
        CopyRecordText(path, sizeof path, FindHeaderRecord(library, kHeaderKeyFileName));
        window->ActiveDataFile = library;
        uint32_t written = SaveDataFileAs(window, path, KindAndCode(DataFileKind(library), library->value));
        window->ActiveDataFile = shown;
        if (!written) {
            if (failed) *failed = path;
            return saved;
        }
        saved++;
    }
    return saved;
}
