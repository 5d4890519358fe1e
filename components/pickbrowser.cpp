// The pick browser's values: see pickbrowser.h.
#include "components/pickbrowser.h"

#include <algorithm>
#include <cmath>

#include "components/generate.h"
#include "components/libraryfiles.h"
#include "components/libtext.h"
#include "components/placelists.h"
#include "core/casefold.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/extents.h"
#include "core/items.h"
#include "core/textchain.h"
#include "core/textmatch.h"
#include "graphic/view.h"
#include "core/componentfields.h"
#include "core/componentpick.h"
#include "nets/componentmove.h"

namespace {

// How far a computed grid value may lie from a step and still count as it.
constexpr double kGridTolerance = 1e-6;

// LibraryTabNames and LoadLibraryColumn both take their order from this list, so a tab's index
// finds its library. The walk ends at the first cell that is no header record, and names ending in
// "/p", in either letter case, are left out.
std::vector<std::string> PatternlessLibraries(Cell* document) {
    std::vector<std::string> names;
    if (!document) return names;
    for (Cell* m = NextMember(document); m != document && m->tag == kTagHeaderRecord; m = NextMember(m)) {
        if (CellKey(m) != kHeaderKeyLibrary) continue;
        char text[1024];
        CopyRecordText(text, sizeof text, m);
        std::string name = text;
        if (EndsWithNoCase(name, "/p")) continue;
        names.push_back(name);
    }
    return names;
}

// Centres the component on x = 0 with its upper edge at *y, then lowers *y by its height and a gap
// of 0.1. With *y at 0, a component from y 1 to 3 moves to -2 to 0, and *y becomes -2.1.
void Stack(Cell* component, double* y) {
    ComponentCells c;
    if (!component || !IndexComponentCells(&c, component)) return;
    const double x1 = c.x1->a.d, x2 = c.x2->a.d, y1 = c.y1->a.d, y2 = c.y2->a.d;
    TranslateComponent(component, -(x1 + x2) / 2, *y - y2);
    *y -= (y2 - y1) + 0.1;
}

}  // namespace

std::vector<std::string> LibraryTabNames(Cell* document) {
    std::vector<std::string> tabs;
    for (const std::string& name : PatternlessLibraries(document)) {
        size_t dot = name.find_last_of('.');
        // Only the last extension goes, so "a.b.lib" shows as "a.b"; a name whose only dot comes
        // first stays whole.
        tabs.push_back(dot == std::string::npos || dot == 0 ? name : name.substr(0, dot));
    }
    // Keeps at least one tab. Loading it answers -1, because the library list behind it is empty.
    if (tabs.empty()) tabs.push_back("<no libraries>");
    return tabs;
}

int LoadLibraryColumn(EditingWindow* owner, EditingWindow* preview, int tab, double* columnEnd) {
    Cell* shown = preview ? preview->ActiveDataFile : nullptr;
    if (columnEnd) *columnEnd = 0;
    if (!shown || !owner) return -1;
    for (Cell* m = NextMember(shown); m != shown;) {
        // Taken before the cell may be released, since the link to the next one goes with it.
        Cell* next = NextMember(m);
        uint8_t kind = ItemKind(m);
        if ((kind >= 1 && kind <= 7) || kind == kItemComponent || m->tag == kTagTextLine) ReleaseCellTree(m);
        m = next;
    }
    std::vector<std::string> names = PatternlessLibraries(owner->ActiveDataFile);
    // Checked after the clearing, so a tab without a library leaves an empty pane, not the
    // previous column.
    if (tab < 0 || tab >= int(names.size())) return -1;
    Cell* library = OpenLibraryFile(preview, LibraryFilePath(names[size_t(tab)]).c_str());
    if (!library) return -1;
    double y = 0;
    int count = 0;
    if (DataFileKind(library) == kEditorText) {
        Cell* section = FindEntrySection(library);
        for (Cell* name = section ? FindNameLine(library, section) : nullptr; name; name = NextNameLine(library, name)) {
            // Each component is generated into the pane document's own DefaultComponent text and
            // parsed from there before the next one is generated; those that do not parse are
            // neither stacked nor counted.
            Cell* made = ParseComponentText(shown, GenerateComponentTextIn(shown, name, 0, 0), shown, 0, 0, 1);
            if (made) Stack(made, &y), count++;
        }
    } else {
        for (Cell* m = NextMember(library); m != library; m = NextMember(m)) {
            if (ItemKind(m) != kItemComponent) continue;
            Cell* made = ParseComponentText(shown, GenerateComponentTextIn(shown, m, 0, 0), shown, 0, 0, 1);
            if (made) Stack(made, &y), count++;
        }
    }
    if (columnEnd) *columnEnd = y;
    preview->Zoom = 0;
    return count;
}

// Ten scroll steps to a unit, rounded up. The tolerance keeps rounding noise from adding a step:
// an end of -2.1 gives 21 even when the product comes out slightly above 21, while -2.15 gives 22.
int PickScrollRange(double columnEnd) { return int(std::ceil(-10 * columnEnd - kGridTolerance)); }

int PickHoverMove(PickHover* hover, int x, int y) {
    // Movement of up to 3 pixels, both axes summed, is ignored. The stored point stays put
    // meanwhile, so a slow drift still adds up and counts once it passes 3.
    if (std::abs(x - hover->x) + std::abs(y - hover->y) <= 3) return 0;
    hover->x = x, hover->y = y;
    hover->countdown = 4;
    return 1;
}

int PickHoverTick(PickHover* hover) {
    // Answers 1 on a single tick, the fourth after the last counted move; later ticks stop here
    // until PickHoverMove starts the countdown again.
    if (hover->countdown <= 0) return 0;
    return --hover->countdown == 0;
}

int PickPopupTop(int componentTop, int componentBottom, int popupHeight, int monitorBottom) {
    int below = componentBottom + 10;
    // With a component from 600 to 700, a popup 300 high and a monitor ending at 1000, below would
    // end at 1010, so the popup goes above, at 290.
    if (below + popupHeight <= monitorBottom) return below;
    return componentTop - 10 - popupHeight;
}

int NumberPickedComponent(Cell* document, int highestGate, int gate, int step) {
    PlaceFields fields;
    int32_t code = -1;
    if (!ReadPendingComponentFields(document, &fields, &code) || fields.text[0].empty() || fields.text[1].empty())
        return 0;
    // The last Component of the same name (an optional "'" after it) lends
    // its P2 to P9.
    std::string base = fields.text[0];
    // The mark is stripped so that a pending "R'" and a pending "R" both find Components named
    // either way.
    if (!base.empty() && base.back() == '\'') base.pop_back();
    // The loop runs on after a match, so a later Component overwrites what an earlier one lent,
    // including with empty fields.
    for (Cell* m = NextMember(document); m != document; m = NextMember(m)) {
        if (ItemKind(m) != kItemComponent) continue;
        std::string name = ComponentField(m, 0);
        if (name != base && name != base + "'") continue;
        for (int n = 2; n <= 9; n++) fields.text[n] = ComponentField(m, n);
    }
    // On failure the DefaultComponent text has not been touched yet.
    if (!AssignComponentReference(document, &fields, highestGate, gate, step)) return 0;
    // Only the non-empty fields are written back.
    Cell* ring = GetDefaultComponentText(document);
    Cell* first = NextMember(ring);
    std::string line = LibraryLineText(first);
    size_t at = line.find("Name:");
    if (at == std::string::npos) return 0;
    // Everything from "Name:" on is built anew, while the part of the line before it is kept as it
    // was.
    line.erase(at);
    line += "Name:";
    AppendPlaceFieldText(line, fields.text[0]);
    for (int n = 1; n <= 9; n++) {
        if (fields.text[n].empty()) continue;
        line += " P" + std::to_string(n) + ":";
        AppendPlaceFieldText(line, fields.text[n]);
    }
    ReplaceCellText(first->link, line.c_str());
    // The width must follow the new text, because LibraryLineText sizes its buffer by it and a
    // stale smaller one would cut the line. The cap keeps a wide line from wrapping in 16 bits.
    first->value = uint16_t(std::min(TextDisplayWidth(line.c_str()), 0xFFFF));
    return 1;
}

void FitPickColumn(EditingWindow* preview, int widthPixels, int heightPixels) {
    Cell* doc = preview ? preview->ActiveDataFile : nullptr;
    if (!doc) return;
    double x1, y1, x2, y2;
    ListExtents(doc, &x1, &y1, &x2, &y2);
    if (x2 <= x1) x1 = -0.5, x2 = 0.5;   // an empty column
    const double ratio = widthPixels > 0 ? double(heightPixels) / widthPixels : 1;
    preview->Zoom = 0;
    preview->Extents[0] = x1;
    preview->Extents[2] = x2;
    // The top edge is 0, where Stack puts the first component, and the bottom follows from the
    // pane's shape: a column 2 wide in a pane of 200 by 600 pixels shows y from 0 down to -6.
    preview->Extents[3] = 0;
    preview->Extents[1] = -(x2 - x1) * ratio;
}

namespace {

constexpr uint8_t kMarkBits = 0x30;
constexpr uint8_t kHighlightMark = 0x20;

void ClearMarks(Cell* list) {
    for (Cell* m = NextMember(list); m != list; m = NextMember(m)) {
        // These two kinds are recognised by their whole tag, so clearing bits in it could turn
        // them into something else.
        if (m->tag == kTagHeaderRecord || m->tag == kTagTextLine) continue;
        m->tag &= uint8_t(~kMarkBits);
        // A Component's items sit in a list of their own and carry marks too, so the clearing
        // descends into it.
        if (ItemKind(m) == kItemComponent && m->link) ClearMarks(m->link);
    }
}

}  // namespace

Cell* MarkHoveredComponent(Cell* document, bool over, double x, double y, double t) {
    if (!document) return nullptr;
    // Old marks go first, even when the pointer is not over the pane, so at most one Component is
    // highlighted afterwards.
    ClearMarks(document);
    Cell* m = over ? ComponentAt(document, x, y, t) : nullptr;
    if (!m) return nullptr;
    m->tag |= kHighlightMark;
    for (Cell* i = NextMember(m->link); m->link && i != m->link; i = NextMember(i)) {
        uint8_t kind = ItemKind(i);
        if (kind >= 1 && kind <= 7) i->tag |= kHighlightMark;
    }
    return m;
}

namespace {

struct PadCentre {
    double x, y;
};

// Collects the centres of the pads that ThroughPadSnap may match; a null component or one without
// a list gives none.
std::vector<PadCentre> ThroughPads(Cell* component) {
    std::vector<PadCentre> pads;
    Cell* list = component ? component->link : nullptr;
    for (Cell* i = list ? NextMember(list) : nullptr; i && i != list; i = NextMember(i)) {
        PadCells p;
        if (ItemKind(i) != kItemPad || !IndexPadCells(&p, i) || !p.centerX || !p.centerY) continue;
        if (p.type->subType & 4) continue;   // a surface-mount or single-layer type
        pads.push_back({p.centerX->a.d, p.centerY->a.d});
    }
    return pads;
}

}  // namespace

int ThroughPadSnap(Cell* carried, double shiftX, double shiftY, Cell* target, double* dx, double* dy) {
    std::vector<PadCentre> from = ThroughPads(carried), to = ThroughPads(target);
    // Negative means no pair yet, so the first pair is taken at whatever distance.
    double best = -1;
    for (const PadCentre& a : from) {
        for (const PadCentre& b : to) {
            const double ax = a.x + shiftX, ay = a.y + shiftY;
            // Distance is the sum of both axes, and on a tie the earlier pair stays. A carried pad
            // at (1, 1) shifted by (0.5, 0) against a target pad at (2, 1) gives dx 0.5 and dy 0.
            double d = std::fabs(b.x - ax) + std::fabs(b.y - ay);
            if (best >= 0 && d >= best) continue;
            best = d;
            *dx = b.x - ax;
            *dy = b.y - ay;
        }
    }
    // Without a pair the answer is 0 and dx and dy keep what the caller put there. No distance
    // limit applies here, so even far pads give an offset.
    return best >= 0;
}

Cell* HighlightedComponent(Cell* document) {
    if (!document) return nullptr;
    // Searches from the end of the ring, so the last of several highlighted Components would be
    // the one found.
    for (Cell* m = PrevMember(document); m != document; m = PrevMember(m))
        if (ItemKind(m) == kItemComponent && (m->tag & kHighlightMark)) return m;
    return nullptr;
}
