// The component type, parts and pin lists: see componentreports.h. The
// components listed and their side come from the parts list layouts
// (bomlayout.h), so the reports and the bill of material agree.
#include "nets/componentreports.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/componentfields.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/sound.h"
#include "core/tables.h"
#include "core/textbuild.h"
#include "core/textchain.h"
#include "core/textmatch.h"
#include "core/textscan.h"
#include "nets/bomlayout.h"
#include "nets/highlight.h"
#include "nets/signalreports.h"
#include "platform/messagebox.h"

namespace {

constexpr int kLineWidth = 80;
// Pin lines are composed in a buffer wider than what is printed; the text is cut at kPinLineEnd
// when the line goes out.
constexpr int kPinLineWidth = 128;
constexpr int kPinLineEnd = 82;
constexpr int kTypeListReferences = 46;   // the column the references start at
constexpr int kTypeListLineEnd = 77;      // a line is full once the cursor reaches it
constexpr int kTypeListReferenceMax = 32;
// The widths PartsListSortKey groups the type list by: P2 to P8, P0, the
// quantity and the reference list.
constexpr int kTypeListKeyWidths[kPartsListWidthCount] = {12, 12, 0, 0, 0, 0, 0, 11, 3, 34};

// The single way out for report lines: into the vector when the caller gave one, else straight to
// the signal report of the window.
void Log(EditingWindow* window, std::vector<std::string>* lines, const std::string& line) {
    if (lines) lines->push_back(line);
    else SignalReportLine(window, line.c_str());
}

void Heading(EditingWindow* window, std::vector<std::string>* lines, const char* columns) {
    Log(window, lines, std::string(kLineWidth, '-'));
    Log(window, lines, columns);
    Log(window, lines, std::string(kLineWidth, '-'));
    Log(window, lines, "");
}

// Writes the text into the line from the column on, cut at the line's end.
void PutAt(std::string& line, int column, const std::string& text) {
    // Overwrites in place and never lengthens the line, so the columns to the right keep their
    // positions.
    for (size_t i = 0; i < text.size() && size_t(column) + i < line.size(); i++) line[size_t(column) + i] = text[i];
}

// Right-aligned in w; a longer number stays whole (its column widens), so
// no leading digit is ever lost.
std::string NumberIn(const std::string& text, int w) {
    return text.size() >= size_t(w) ? text : std::string(size_t(w) - text.size(), ' ') + text;
}

std::string Real(double v, int decimals) {
    char text[64];
    FormatReal(text, sizeof text, v, decimals);
    return text;
}

// The flag tells a missing layer from one without a name, as both give an empty text. The pin list
// drops the pad in the first case only.
std::string LayerName(Cell* document, uint16_t layer, bool* exists) {
    Cell* record = FindLayer(document, layer);
    *exists = record != nullptr;
    char name[64] = "";
    if (record)
        if (Cell* print = FindSubCell(record, kLayerCodePrint)) CopyCellText(name, sizeof name, print->link);
    return name;
}

std::string SignalName(Cell* signal) {
    char name[256] = "";
    if (signal) CopyRecordText(name, sizeof name, signal);
    return name;
}

}  // namespace

// ---- The parts list

int ComponentPartsList(EditingWindow* window, std::vector<std::string>* lines) {
    if (!window || !window->ActiveDataFile) return 0;
    Cell* document = window->ActiveDataFile;
    Heading(window, lines, "Name      Rot   X Pos   Y Pos  T/B  Pattern       Type/Value    Modifier");
    SideLayers sides = FindSideLayers(document);
    std::vector<Cell*> list = ListedComponents(document);
    SortByReference(list);
    for (Cell* c : list) {
        ComponentData d;
        DecodeComponent(&d, c);
        std::string side = BoardSide(c, sides);
        // Brought to exactly three characters so that the pattern column starts at the same place
        // whatever the side text is.
        side.resize(3, ' ');
        // Rotation is held in turns, so 0.25 prints as 90. Number columns widen rather than cut,
        // which pushes the rest of that line to the right.
        std::string line = ComponentField(c, 1, 8) + "  " + NumberIn(Real(d.rotation * 360.0, 0), 3) + "  " +
                           NumberIn(Real(d.x, 3), 6) + "  " + NumberIn(Real(d.y, 3), 6) + "  " + side + "  " +
                           ComponentField(c, 0, 12) + "  " + ComponentField(c, 2, 12) + "  " + ComponentField(c, 3, 30);
        line = TrimRight(line, " ");
        Log(window, lines, line);
    }
    return 0;
}

// ---- The type list

int ComponentTypeList(EditingWindow* window, std::vector<std::string>* lines) {
    if (!window || !window->ActiveDataFile) return 0;
    Cell* document = window->ActiveDataFile;
    Heading(window, lines, "Type/Value    Modifier      Pattern      Qty  Reference IDs");
    std::vector<std::pair<std::string, Cell*>> keyed;
    std::vector<char> key(size_t(PartsListSortKeyLength(kTypeListKeyWidths)) + 1);
    for (Cell* c : ListedComponents(document)) {
        PartsListSortKey(c, key.data(), kTypeListKeyWidths);
        keyed.emplace_back(std::string(key.data()), c);
    }
    // Equal parts must end up next to each other, since the grouping below only compares
    // neighbours. The stable sort keeps components with equal keys in the order ListedComponents
    // gave them.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The printed columns double as the group's identity: 12 + 2 + 12 + 2 + 11 = 39 characters.
    // The quantity (5) and two blanks bring the line to 46, where the references start.
    auto lineStart = [](Cell* c) { return ComponentField(c, 2, 12) + "  " + ComponentField(c, 3, 12) + "  " + ComponentField(c, 0, 11); };
    for (size_t first = 0; first < keyed.size();) {
        std::string start = lineStart(keyed[first].second);
        size_t end = first + 1;
        while (end < keyed.size() && lineStart(keyed[end].second) == start) end++;
        std::string line = start + NumberIn(std::to_string(end - first), 5) + "  ";
        for (size_t i = first; i < end; i++) {
            // Tested before a reference is added, so a continuation line always receives at least
            // one. With two-character references the cursor is at 76 after five of them, still
            // below 77, so a sixth fits on the line.
            if (int(line.size()) >= kTypeListLineEnd) {   // references remain: a continuation line
                Log(window, lines, line);
                line.assign(size_t(kTypeListReferences), ' ');
            }
            std::string reference = ComponentField(keyed[i].second, 1, kTypeListReferenceMax);
            // The reference ends at its first blank or control character. The unsigned cast keeps
            // characters above 127 from counting as negative and ending it early.
            size_t stop = 0;
            while (stop < reference.size() && static_cast<unsigned char>(reference[stop]) > ' ') stop++;
            line += reference.substr(0, stop);
            // References sit on stops six columns apart from column 46. "R1" ends at 48, so four
            // blanks lead to 52. "R12345" ends at 52 and the next stop is 58; those six blanks are
            // reduced to one, and the next reference starts at 53.
            int next = kTypeListReferences + (int(line.size()) - kTypeListReferences) / 6 * 6 + 6;
            int blanks = next - int(line.size());
            line.append(size_t(blanks >= 5 ? 1 : blanks), ' ');
        }
        Log(window, lines, line);
        first = end;
    }
    return 0;
}

// ---- The pin list

std::string PinListErrorText(int sequence, const char* reference) {
    // The sequence number is printed as given, counted from 1 by the caller; a null reference
    // shows as empty text.
    return std::string("A component has been encountered with a Reference ID\n"
                       "field that does not begin with a upper case alphabetic\n"
                       "character.\n\nComponent sequence number:  ") +
           std::to_string(sequence) + "\nComponent Reference ID:  " + (reference ? reference : "") +
           "\n\nUse the \"Edit Components\" function to correct this\ncondition.";
}

namespace {

// Where a surface pad's signal reaches a through hole: the nearest round
// via of the signal, else the nearest through pin of it in a Component.
Cell* ConnectionPoint(Cell* document, const PadData& pad) {
    Cell* best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    auto consider = [&](Cell* item) {
        PadData d;
        DecodePad(&d, item);
        // Only pads of the same signal compete. The caller asks only for pads that have a signal,
        // so pads without one are never matched to each other.
        if (d.signal != pad.signal) return;
        double dx = d.centerX - pad.centerX, dy = d.centerY - pad.centerY;
        double distance = dx * dx + dy * dy;
        // Squared distances order the same way as real ones, so no root is needed. The strict
        // comparison keeps the first of equally near pads.
        if (distance < bestDistance) bestDistance = distance, best = item;
    };
    for (Cell* m = NextMember(document); m != document; m = NextMember(m))
        if (ItemKind(m) == kItemPad && ItemStyle(m) == kPadVia) consider(m);
    // Any via of the signal wins over a pin, even a nearer one; the Components are searched only
    // when there is no via.
    if (best) return best;
    for (Cell* m = NextMember(document); m != document; m = NextMember(m)) {
        if (m->tag != kItemComponent || !m->link) continue;
        for (Cell* i = NextMember(m->link); i != m->link; i = NextMember(i))
            if (ItemKind(i) == kItemPad && !(ItemStyle(i) & kPadSurface)) consider(i);
    }
    return best;
}

}  // namespace

int ComponentPinList(EditingWindow* window, std::vector<std::string>* lines) {
    if (!window || !window->ActiveDataFile) return 0;
    Cell* document = window->ActiveDataFile;
    Heading(window, lines, "REF ID  PATTERN     PIN   TYPE  X POS   Y POS   SIGNAL      TYPE  X POS   Y POS");
    std::vector<Cell*> list = ListedComponents(document);
    // All references are checked before the sort and before any pin line is written. The number in
    // the error box is therefore the place in the unsorted list, and a refused report holds only
    // its heading.
    for (size_t i = 0; i < list.size(); i++) {
        std::string reference = ComponentField(list[i], 1, -1);
        if (reference.empty() || reference[0] < 'A' || reference[0] > 'Z') {
            PlayBeop();
            ShowMessageBox(window->Frame, PinListErrorText(int(i + 1), reference.c_str()).c_str(), "Pin List Error",
                           kMessageBoxOk | kMessageBoxIconWarning);
            return 0;
        }
    }
    SortByReference(list);
    for (Cell* c : list) {
        // One buffer serves all pads of a component. Reference and pattern are put in once, and
        // the pad columns are rewritten for each pad.
        std::string line(kPinLineWidth, ' ');
        PutAt(line, 0, ComponentField(c, 1, 8));
        PutAt(line, 8, ComponentField(c, 0, 12));
        HighlightComponentItems(window, c, 0);   // the component being listed shows
        for (Cell* m = NextMember(c->link); m != c->link; m = NextMember(m)) {
            if (ItemKind(m) != kItemPad) continue;
            PadData d;
            DecodePad(&d, m);
            bool surface = d.flags & kPadSurface;
            // Clears what the previous pad left from column 20 on; otherwise a surface pad's
            // connection columns would show again behind a through pad.
            std::fill(line.begin() + 20, line.end(), ' ');
            std::string type = "THD";
            if (surface) {
                bool exists = false;
                std::string layer = LayerName(document, d.layer, &exists);
                // Leaves before the first 20 columns are blanked, so reference and pattern still
                // appear on the first pad that does get a line.
                if (!exists) continue;   // a pad on no layer gets no line
                // Only the first letter of the layer name counts. An unnamed layer reads as a
                // terminating zero here and prints SMD.
                type = layer[0] == 'T' ? "Top" : layer[0] == 'B' ? "Bot" : "SMD";
            }
            PutAt(line, 20, PadPinLabel(m));
            PutAt(line, 26, type);
            PutAt(line, 32, Real(d.centerX, 3));
            PutAt(line, 40, Real(d.centerY, 3));
            PutAt(line, 48, SignalName(d.signal));
            if (surface && d.signal) {
                // With no via or through pin on the signal, the connection columns stay blank.
                if (Cell* hole = ConnectionPoint(document, d)) {
                    PadData h;
                    DecodePad(&h, hole);
                    PutAt(line, 60, (h.flags & kPadShapeMask) == kPadShapeRound ? "VIA" : "PAD");
                    PutAt(line, 66, Real(h.centerX, 3));
                    PutAt(line, 74, Real(h.centerY, 3));
                }
            }
            std::string out = line.substr(0, kPinLineEnd);
            out = TrimRight(out, " ");
            Log(window, lines, out);
            // Reference and pattern show on the component's first printed line only; later pads
            // start with blanks.
            std::fill(line.begin(), line.begin() + 20, ' ');
        }
        Log(window, lines, "");
    }
    // Each component was highlighted as its turn came, so the whole document is cleared once at
    // the end.
    ClearItemHighlights(window, document);
    Log(window, lines, "");
    Log(window, lines, "END OF FILE");
    Log(window, lines, "");
    return 0;
}
