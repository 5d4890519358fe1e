// The library manager's work on library documents: see libmanager.h.
#include "components/libmanager.h"

#include <algorithm>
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
#include "core/textbuild.h"
#include "format/records.h"
#include "format/savefile.h"
#include "core/componentfields.h"
#include "core/textmatch.h"
#include "components/editcomponents.h"
#include "components/generate.h"
#include "components/libraryfiles.h"
#include "components/placelists.h"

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


// The box is written as a record line and parsed, with its corners in ring order: 0,0 to 1,2 gives
// the vertices 0,0; 1,0; 1,2; 0,2. It goes in at the library's end, so the new item is read back
// as the last member, and null is answered when that member is no group box.
Cell* MakeBox(Cell* library, double x1, double y1, double x2, double y2, const char* name) {
    std::string line = "Fill:: Layer:0 Style:3 Color:FFFF00 Width:.010 Bounds:" + RealCompact(x1, 6) + "," + RealCompact(y1, 6) + ";" +
                       RealCompact(x2, 6) + "," + RealCompact(y2, 6) + " Vertices:" + RealCompact(x1, 6) + "," + RealCompact(y1, 6) + ";" + RealCompact(x2, 6) +
                       "," + RealCompact(y1, 6) + ";" + RealCompact(x2, 6) + "," + RealCompact(y2, 6) + ";" + RealCompact(x1, 6) + "," + RealCompact(y2, 6) +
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
    // One RecordRun serves all the lines of the component, so it must live outside the loop. The
    // loop takes each line by value because normalising rewrites it, and the caller's lines have
    // to stay as they were.
    RecordRun run{};
    run.form = kRecordFormText;
    for (std::string line : lines) {
        NormaliseComponentText(line);
        Cell* was = cursor;
        cursor = ParseNativeRecord(library, cursor, line.c_str(), dx, dy, 1, 0, &run);
        // The cursor leaves the library head when a Component line has been accepted, and at that
        // moment the new Component is the last member. Later lines go in at the moved cursor, so
        // this has to be noted here.
        if (was == library && cursor != library && StartsWithNoCase(line, "Component::")) made = PrevMember(library);
    }
    // Sorting waits until the last line is parsed, because moving the Component earlier would
    // disturb a cursor still in use.
    if (made && made->tag == kItemComponent) InsertComponentSorted(library, made);
    return made;
}

std::vector<std::string> RingLines(Cell* ring) {
    std::vector<std::string> lines;
    for (Cell* m = NextMember(ring); m != ring; m = NextMember(m))
        if (m->tag == kTagTextLine) lines.push_back(LibraryLineText(m));
    return lines;
}

// AnyLibraryModified and SaveModifiedLibraries go by this flag, so an edit that does not set it is
// not saved by them. The other bits of subType are kept.
void MarkModified(Cell* library) { library->subType |= kDocModified; }

}  // namespace

void ComponentInsertionPoint(const std::string& text, double* x, double* y) {
    *x = *y = 0;
    size_t at = text.find("InsertionPoint:");
    if (at == std::string::npos) return;
    // The 15 is the length of "InsertionPoint:". When the field is missing, or its numbers cannot
    // be read, the zeros set at the start stand.
    std::sscanf(text.c_str() + at + 15, "%lf,%lf", x, y);
}

namespace {

// Rewrites a TextLine's text in place, so that lists holding the cell keep it.
void SetLineText(Cell* line, const std::string& text) {
    if (line->link && line->link->tag == 0) ReplaceCellText(line->link, text.c_str());
    else StoreCellText(line, text.c_str());
    // The width is held in 16 bits. Without the cap a width of 65536 would wrap to 0.
    line->value = uint16_t(std::min(TextDisplayWidth(text.c_str()), 0xFFFF));
}

bool HasSeparator(const std::string& text) { return text.find_first_of(",|") != std::string::npos; }

// A reference id as a library keeps it: after its leading capitals a first
// digit becomes "?" and the digits right after it go (U12a gives U?a).
std::string GenericReference(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && text[at] >= 'A' && text[at] <= 'Z') at++;
    // This is the rule NormaliseComponentText applies to a P1 field, so an edited id and a stored
    // one look alike. "12" gives "?", while "U" and "u5" come back unchanged.
    if (at >= text.size() || text[at] < '0' || text[at] > '9') return text;
    size_t end = at + 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') end++;
    return text.substr(0, at) + "?" + text.substr(end);
}

// Where the P1 field of a ReferenceLine begins and ends: the first field
// ends at "," or "|", the next five at a blank, "," or "|". Both npos when
// the line has fewer fields.
void ReferenceP1Span(const std::string& line, size_t* begin, size_t* end) {
    *begin = *end = std::string::npos;
    size_t at = line.find_first_of(",|");
    // In "$$,1,2,3,4,0,U?,5V" the first search finds the comma after "$$", and five more steps
    // pass the four bounds and the 0, stopping at the comma before "U?".
    for (int n = 0; n < 5 && at != std::string::npos; n++) at = line.find_first_of(" ,|", at + 1);
    if (at == std::string::npos) return;
    *begin = at + 1;
    *end = line.find_first_of(",|", *begin);
    if (*end == std::string::npos) *end = line.size();
}

// Several NameLines may stand above one ReferenceLine, so the search walks down past them to the
// first line that starts with "$".
Cell* ReferenceLineBelow(Cell* library, Cell* nameLine) {
    for (Cell* m = NextMember(nameLine); m != library && m->tag == kTagTextLine; m = NextMember(m))
        if (LibraryLineText(m).rfind("$", 0) == 0) return m;
    return nullptr;
}

int EditTextMember(Cell* library, Cell* nameLine, int field, const std::string fields[10], std::string* refused) {
    static const char* const kNames[10] = {"Name", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"};
    // P1 is kept in the ReferenceLine and the other nine fields are written to the NameLine, hence
    // two separate paths. Editing P1 through one NameLine therefore changes it for the others that
    // share the ReferenceLine.
    if (field == 1) {
        if (HasSeparator(fields[1]) || fields[1].find_first_of(" \t") != std::string::npos) {
            if (refused) *refused = kNames[1];
            return 0;
        }
        Cell* reference = ReferenceLineBelow(library, nameLine);
        if (!reference) return 0;
        std::string line = LibraryLineText(reference);
        size_t begin, end;
        ReferenceP1Span(line, &begin, &end);
        std::string p1 = GenericReference(fields[1]);
        // A ReferenceLine too short to hold a P1 gets it added at the end; otherwise the old value
        // is cut out and the fields after it stay.
        if (begin == std::string::npos) line += "," + p1;
        else line = line.substr(0, begin) + p1 + line.substr(end);
        SetLineText(reference, line);
        return 1;
    }
    for (int n = 0; n < 10; n++) {
        if (n == 1) continue;
        // All the fields are checked, not just the edited one, because the whole NameLine is
        // rebuilt from them. A separator inside a value would shift the fields after it.
        if (HasSeparator(fields[n]) || (n == 0 && fields[0].find_first_of(" \t") != std::string::npos)) {
            if (refused) *refused = kNames[n];
            return 0;
        }
    }
    // This is the field order of a NameLine: Name, then P8, then P2 to P7, then P9. Name "LM", P8
    // "SO8" and P2 "5V" give "LM,SO8,5V"; with P8 empty the result is "LM,,5V", so P2 keeps its
    // place.
    static const int kOrder[] = {0, 8, 2, 3, 4, 5, 6, 7, 9};
    std::string line;
    for (int n : kOrder) {
        if (n) line += ",";
        line += fields[n].substr(0, n == 0 ? 63 : 253);
    }
    while (!line.empty() && line.back() == ',') line.pop_back();
    SetLineText(nameLine, line);
    // An entry of this one NameLine now carries P2, P3 and P9 in it: its
    // ReferenceLine keeps only the fields up to P1.
    Cell* before = PrevMember(nameLine);
    Cell* after = NextMember(nameLine);
    std::string above = before != library && before->tag == kTagTextLine ? LibraryLineText(before) : "x";
    // An empty line, a comma line or one starting with a blank above means that no other NameLine
    // of the entry stands there. Otherwise the ReferenceLine may serve other names, and cutting
    // its later fields would take values away from them.
    bool alone = above.empty() || above[0] == ',' || static_cast<unsigned char>(above[0]) <= ' ';
    if (alone && after != library && after->tag == kTagTextLine && LibraryLineText(after).rfind("$", 0) == 0) {
        std::string reference = LibraryLineText(after);
        size_t begin, end;
        ReferenceP1Span(reference, &begin, &end);
        // "$$,1,2,3,4,0,U?,5V" is cut to "$$,1,2,3,4,0,U?". A line that already ends with P1, or
        // has no P1, is not touched.
        if (end != std::string::npos && end < reference.size()) SetLineText(after, reference.substr(0, end));
    }
    return 1;
}

}  // namespace

std::string SourceComponentRow(Cell* item) {
    if (!item || ItemKind(item) != kItemComponent) return std::string();
    char name[256], reference[256];
    GetComponentField(item, name, sizeof name, 0, -1);
    // An empty name is caught by the first test too, since its first character is the terminating
    // zero. Callers can take an empty row as "do not list this item".
    if (static_cast<unsigned char>(name[0]) <= ' ' || name[0] == '$') return std::string();
    GetComponentField(item, reference, sizeof reference, 1, -1);
    return std::string(name) + "\t" + reference;
}

std::string GroupMemberName(Cell* member) {
    if (!member) return std::string();
    if (member->tag == kTagTextLine) {
        std::string text = LibraryLineText(member);
        size_t end = 0;
        while (end < text.size() && static_cast<unsigned char>(text[end]) > ' ' && text[end] != ',') end++;
        return text.substr(0, end);
    }
    char name[256];
    GetComponentField(member, name, sizeof name, 0, -1);
    return name;
}

void GroupMemberFields(Cell* member, std::string fields[10]) {
    for (int n = 0; n < 10; n++) fields[n].clear();
    if (!member) return;
    if (member->tag == kTagTextLine) {
        LibraryParameters p;
        // The ReferenceLine is read first and the NameLine last, both into the same p, so whatever
        // ReadNameLine sets is what stands. With no ReferenceLine found, the NameLine alone fills
        // it.
        LibraryReference reference;
        // The ReferenceLine below the entry's NameLines.
        for (Cell* m = NextMember(member); m != member && m->tag == kTagTextLine; m = NextMember(m)) {
            std::string text = LibraryLineText(m);
            if (text.rfind("$", 0) == 0) {
                ReadReferenceLine(text.c_str(), &reference, &p);
                break;
            }
            // An empty line, a comma line or one starting with a blank ends the search, which
            // keeps it from taking the ReferenceLine of a later entry.
            if (text.empty() || static_cast<unsigned char>(text[0]) <= ' ' || text[0] == ',') break;
        }
        ReadNameLine(LibraryLineText(member).c_str(), &p);
        for (int n = 0; n < 10; n++) fields[n] = p.p[n];
        return;
    }
    for (int n = 0; n < 10; n++) {
        char text[256];
        GetComponentField(member, text, sizeof text, n, -1);
        fields[n] = text;
    }
}

int ShowInPreviewPane(EditingWindow* pane, Cell* start) {
    Cell* doc = pane ? pane->ActiveDataFile : nullptr;
    if (!doc) return 0;
    for (Cell* m = NextMember(doc); m != doc;) {
        // The next member is fetched before the release, since m cannot be followed once it is
        // gone.
        Cell* next = NextMember(m);
        switch (ItemKind(m)) {
        case kItemLine:
        case kItemArc:
        case kItemSpiral:
        case kItemPad:
        case kItemText:
        case kItemComponent: ReleaseCellTree(m); break;
        default: break;   // header records, pictures and the lines of an entry stay
        }
        m = next;
    }
    // A null start just leaves the pane cleared. Otherwise the Component reaches the pane as text,
    // generated from start and parsed into the pane's own document.
    if (start) {
        Cell* ring = GenerateComponentText(pane, start, 0, 0);
        if (ring) ParseComponentText(doc, ring, doc, 0, 0, 1);
    }
    pane->Zoom = 0;
    // The extents are taken after the old items are gone and the new ones parsed, so they fit what
    // the pane now holds.
    ListExtents(doc, &pane->Extents[0], &pane->Extents[1], &pane->Extents[2], &pane->Extents[3]);
    return 1;
}

bool AnyLibraryModified(EditingWindow* window) {
    if (!window) return false;
    Cell* ring = WindowRing(window);
    for (Cell* node = NextMember(ring); node != ring; node = NextMember(node)) {
        Cell* library = node->tag == kTagDataFileNode ? node->link : nullptr;
        // The library open in the window itself does not count here, just as SaveModifiedLibraries
        // passes it over.
        if (library && library != window->ActiveDataFile && (library->subType & kDocModified)) return true;
    }
    return false;
}

std::vector<std::string> ManagerLibraryNames(Cell* document) {
    std::vector<std::string> names;
    for (const LibraryRow& row : LibraryListRows(document))
        if (row.data > 0 && row.data != kCurrentFileRow && row.text.find('/') == std::string::npos)
            names.push_back(row.text);
    return names;
}

Cell* OpenManagerLibrary(EditingWindow* holder, const std::string& name) {
    if (!holder || name.empty()) return nullptr;
    return OpenLibraryFile(holder, LibraryFilePath(name).c_str());
}

int AddBuiltComponent(Cell* library, Cell* group, Cell* built, Cell* scratch) {
    if (!library || !group || !built) return 0;
    if (group->tag == kTagTextLine) {
        // The position is fixed before the first insertion. Each line goes in before that same
        // cell, so the lines keep their order right below the GroupLine.
        Cell* position = NextMember(group);
        int added = 0;
        for (Cell* m = FirstTextLineOf(built); m && m != built; m = NextMember(m))
            if (m->tag == kTagTextLine && AppendTextLine(position, LibraryLineText(m).c_str())) added++;
        if (!added) return 0;
        MarkModified(library);
        return 1;
    }
    Cell* component = nullptr;
    // The loop runs to the end of the ring, so if built holds several Components the last one is
    // taken.
    for (Cell* m = NextMember(built); m != built; m = NextMember(m))
        if (ItemKind(m) == kItemComponent) component = m;
    if (!component || !scratch) return 0;
    // For a native library the Component is turned into text in scratch, and AddGroupComponent
    // then checks its fields, places it and marks the library modified.
    Cell* ring = GenerateComponentTextIn(scratch, component, 0, 0);
    return ring ? AddGroupComponent(library, group, ring, nullptr) : 0;
}

int EditGroupComponentField(Cell* library, Cell* member, int field, const std::string fields[10],
                            std::string* refused) {
    if (!library || !member || field < 0 || field > 9) return 0;
    if (member->tag == kTagTextLine) {
        // A text member needs valid values in all ten fields unless P1 is edited, because its
        // NameLine is rebuilt from them. A native Component has just the one field set, cut to 239
        // characters.
        if (!EditTextMember(library, member, field, fields, refused)) return 0;
    } else if (!SetComponentFieldText(member, field, fields[field].substr(0, 239))) {
        return 0;
    }
    MarkModified(library);
    return 1;
}

std::vector<std::string> GroupComponentText(Cell* scratch, Cell* member) {
    Cell* ring = scratch && member ? GenerateComponentTextIn(scratch, member, 0, 0) : nullptr;
    return ring ? RingLines(ring) : std::vector<std::string>();
}

Cell* AddLibraryGroup(Cell* library, Cell* before, const std::string& name) {
    if (!library || name.empty() || static_cast<unsigned char>(name[0]) <= ' ') return nullptr;
    Cell* made = nullptr;
    if (IsText(library)) {
        std::vector<Cell*> groups = LibraryGroups(library);
        // Without a place given, the new group goes above the first one. LibraryGroups may itself
        // create a default group here, so even a library without groups normally has a place.
        Cell* place = before ? before : (groups.empty() ? nullptr : groups[0]);
        if (!place) return nullptr;
        made = AppendTextLine(place, (",--- " + name).c_str());
        // The lone comma line goes in after the GroupLine and so separates the new group from the
        // one below it.
        if (made) AppendTextLine(place, ",");
    } else {
        double x1, y1, x2, y2;
        ListExtents(library, &x1, &y1, &x2, &y2);   // all 0 for an empty library
        // The box is 0.5 by 0.5, 0.1 to the right of everything drawn and level with its top. In
        // an empty library that is 0.1,-0.5 to 0.6,0.
        made = MakeBox(library, x2 + 0.1, y2 - 0.5, x2 + 0.6, y2, name.c_str());
        if (made && before) ListMoveBefore(made, before);
    }
    if (made) MarkModified(library);
    return made;
}

int RenameLibraryGroup(Cell* library, Cell* group, const std::string& name) {
    if (!library || !group || name.empty() || static_cast<unsigned char>(name[0]) <= ' ') return 0;
    if (group->tag == kTagTextLine) {
        SetLineText(group, ",--- " + name);
    } else {
        double x1, y1, x2, y2;
        BoxOf(group, &x1, &y1, &x2, &y2);
        Cell* box = MakeBox(library, x1, y1, x2, y2, name.c_str());
        if (!box) return 0;
        // The new box takes the old one's place in the list before the old one is released, so the
        // order of groups is kept, and a failed MakeBox leaves the old box standing. Afterwards
        // the caller's group pointer is no longer valid for a native library.
        ListMoveBefore(box, group);
        ReleaseCellTree(group);
    }
    MarkModified(library);
    return 1;
}

int DeleteLibraryGroup(Cell* library, Cell* group) {
    // A group that still has Components is refused, so deleting a group does not leave its entries
    // to the group above.
    if (!library || !group || !GroupComponents(library, group).empty()) return 0;
    if (group->tag == kTagTextLine) {
        Cell* before = PrevMember(group);
        // The lone comma line above a GroupLine is its separator and goes with it. A comma line
        // with more text is a comment and stays.
        if (before != library && before->tag == kTagTextLine && LibraryLineText(before) == ",") ReleaseCellTree(before);
    }
    ReleaseCellTree(group);
    MarkModified(library);
    return 1;
}

// Asking for the groups can change the library: when it has none, a default group is inserted so
// that callers have one to work with. That insertion does not call MarkModified.
std::vector<Cell*> LibraryGroups(Cell* library) {
    std::vector<Cell*> groups;
    if (!library) return groups;
    if (!IsText(library)) {
        for (Cell* m = NextMember(library); m != library; m = NextMember(m))
            if (IsLibraryGroupBox(m)) groups.push_back(m);
        if (groups.empty()) {
            double x1, y1, x2, y2;
            ListExtents(library, &x1, &y1, &x2, &y2);   // all 0 for an empty library
            // The margin of 0.1 on each side puts whatever lies within the extents inside the box,
            // so GroupComponents finds the loose Components under the default group.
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
    // The five characters skipped are ",--- ", the same prefix that AddLibraryGroup and
    // RenameLibraryGroup write.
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
        // The edges count as inside, so a Component on the shared edge of two boxes is listed in
        // both.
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
        // Every line of the ring is checked before the first is parsed, so a refused component
        // leaves no part of itself in the library.
        for (const std::string& line : lines)
            if (StartsWithNoCase(line, "Component:: ") && !CheckLibraryFields(line.c_str(), refused)) return 0;
        double x1, y1, x2, y2;
        BoxOf(group, &x1, &y1, &x2, &y2);
        // The centre of the box is the offset: for a box from 0,0 to 1,2 it is 0.5,1. Lines whose
        // insertion point is 0,0 thus land in the middle of the group.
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
    // Another NameLine directly above, or something other than a ReferenceLine directly below,
    // means the entry may have other names that still need its records. Then just this NameLine
    // goes; otherwise the whole entry does.
    if (sharedAbove || !referenceBelow) {
        ReleaseCellTree(member);
    } else {
        Cell* m = member;
        while (m != library) {
            Cell* following = NextMember(m);
            // Both the next cell and the test for the closing empty line must be read before the
            // release. The empty line is released too, so no stray gap remains between the
            // neighbouring entries.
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
    // PasteGroupComponents skips lines until the first Component line, so this heading and the
    // empty line after it do not get in the way when the text is read back.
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
        // A carriage return followed by a line feed is one line break, not two; either character
        // alone also ends a line. Text that ends in a break yields one last empty line, which does
        // no harm outside a component.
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
    // A component without its EndComp line refuses the whole text. The answer -1 sets a refusal
    // apart from 0, which also stands for a text without components.
    if (open) return -1;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (group->tag != kTagTextLine) BoxOf(group, &x1, &y1, &x2, &y2);
    for (const std::vector<std::string>& component : components) {
        if (group->tag == kTagTextLine) {
            // The position is looked up again for each component, so a later one lands above an
            // earlier one: pasting A and B leaves B first.
            Cell* position = NextMember(group);   // the lines in their order, right after the GroupLine
            for (const std::string& line : component) ComponentToLibraryLines(position, line.c_str(), 0, 0);
            continue;
        }
        double ix, iy;
        // The last line is the EndComp line, because a component is closed by nothing else, and
        // its insertion point is read there. Taking that point off the centre moves the Component
        // into the box: centre 0.5,1 and point 3,4 give the offset -2.5,-3.
        ComponentInsertionPoint(component.back(), &ix, &iy);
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
        // The layout runs before the save so that the file gets the tidied columns. It makes fresh
        // boxes, so group cells fetched earlier should be fetched again.
        if (!IsText(library)) LayOutNativeLibrary(library);
        char path[1024];
        CopyRecordText(path, sizeof path, FindHeaderRecord(library, kHeaderKeyFileName));
        // SaveDataFileAs is given the window and not the library, so the library is made the
        // active document for the call. The shown one is put back before the result is tested,
        // which keeps the window right on failure too.
        window->ActiveDataFile = library;
        uint32_t written = SaveDataFileAs(window, path, KindAndCode(DataFileKind(library), library->value));
        window->ActiveDataFile = shown;
        if (!written) {
            if (failed) *failed = path;
            // The first failure ends the run: the count covers the libraries written before it,
            // and those after it in the ring are not tried.
            return saved;
        }
        saved++;
    }
    return saved;
}
