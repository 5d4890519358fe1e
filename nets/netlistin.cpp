// Net list input: see netlistin.h.
#include "nets/netlistin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/bufferedfile.h"
#include "core/casefold.h"
#include "core/componentfields.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/editwindow.h"
#include "core/extents.h"
#include "core/filequeue.h"
#include "core/sound.h"
#include "core/undo.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "graphic/capture.h"
#include "graphic/dialogcalls.h"
#include "graphic/view.h"
#include "platform/messagebox.h"
#include "resources/commandcodes.rh"
#include "nets/componentmove.h"
#include "nets/highlight.h"
#include "nets/netscan.h"

namespace {

// Reads net list text into the window's document: components are placed, compared or replaced, and
// signals are written into the pads of the nodes. One NetlistRun carries the state across all
// files of a command: options, placement position, reference index, log, node count and the
// changed and stripped flags. BeginNetlistRun must come first, then ReadNetlistText once for each
// text, then EndNetlistRun. The first line of a text picks the table form or the block form, and
// both end in FetchLibraryComponent for components and ConnectNetlistNode for nodes. ReadNetlist
// wraps this in the dialog, the file queue and the log display.
const char* const kMessages[25] = {
    "Signal/layer match      Name:  ",
    "Pin not found           Name:  ",
    "Component not found     Name:  ",
    nullptr, nullptr, nullptr,
    "Crosslinked pin         Name:  ",
    "Pattern not found       Name:  ",
    "Pattern mismatch        Input: ",
    "Component replaced      Input: ",
    "Component replaced      Name:  ",
    "Type/value mismatch     Input: ",
    "Type/value replaced     Input: ",
    "Paramater 3 mismatch    Input: ",
    "Parameter 3 replaced    Input: ",
    "Parameter 4 mismatch    Input: ",
    "Parameter 4 replaced    Input: ",
    "Parameter 5 mismatch    Input: ",
    "Parameter 5 replaced    Input: ",
    "Parameter 6 mismatch    Input: ",
    "Parameter 6 replaced    Input: ",
    "Parameter 7 mismatch    Input: ",
    "Parameter 7 replaced    Input: ",
    "Parameter 8 mismatch    Input: ",
    "Parameter 8 replaced    Input: ",
};

// Unsigned, because 128 does not fit a signed char; StoredFieldText casts it when it writes the
// byte.
constexpr unsigned char kOhmSign = 128;

// The text with A-Z folded to a-z, as the reference index keys it.
std::string Folded(std::string text) {
    // Only ASCII letters change, whatever the locale, so a key is the same when the index is built
    // and when it is searched.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// Drops a final letter in the range (a gate letter).
std::string WithoutGate(std::string ref, char last) {
    // Takes off one lower case letter at most: "U1a" becomes "U1", while "U1A" stays. With 'o' as
    // the last letter "U1p" stays too.
    if (!ref.empty() && ref.back() >= 'a' && ref.back() <= last) ref.pop_back();
    return ref;
}

// The input value padded to 16 (at least one blank), then "File: " and the
// document's value.
std::string MismatchData(const std::string& input, const std::string& file) {
    // A value of 6 characters gets 10 blanks, so "File: " starts in column 17; one of 16 or more
    // pushes it to the right.
    return input + std::string(input.size() < 16 ? 16 - input.size() : 1, ' ') + "File: " + file;
}

// The top-level Components whose second inner record is field 1.
bool IsListedComponent(Cell* m) {
    // The component's link leads to the head of its inner ring, tag 0, with the header record
    // first. A component without a reference field right behind the header is not listed, so
    // neither the search by reference nor the index sees it.
    if (m->tag != kItemComponent || !m->link || m->link->tag != 0) return false;
    Cell* header = NextMember(m->link);
    if (header == m->link) return false;
    Cell* second = NextMember(header);
    return second != m->link && second->tag == kTagHeaderRecord && second->subType == 1;
}

// "ohms" back to the ohm sign.
std::string StoredFieldText(std::string text) {
    // The search goes on behind the single byte just written: "100ohms" shrinks from 7 to 4 bytes
    // and the next look starts at position 4.
    for (size_t at = text.find("ohms"); at != std::string::npos; at = text.find("ohms", at + 1))
        text.replace(at, 4, 1, char(kOhmSign));
    return text;
}

// The field record n of a component, made at its place when missing.
Cell* FieldRecordOf(Cell* component, int n, bool create) {
    Cell* inner = component->link;
    // The field records stand in ascending order of subType, and the walk stops at the first one
    // not below n. With fields 1, 2 and 5, a new field 3 goes in before 5. When the walk reaches
    // the ring head, inserting before it appends at the end.
    Cell* m = NextMember(inner);
    while (m != inner && m->tag == kTagHeaderRecord && m->subType < n) m = NextMember(m);
    if (m != inner && m->tag == kTagHeaderRecord && m->subType == n) return m;
    if (!create) return nullptr;
    // The record's tag is in the low byte and the field number in the byte above it, so n must
    // stay below 256.
    Cell* record = AllocTaggedCell(uint32_t(kTagHeaderRecord) | uint32_t(n) << 8);
    if (record) ListInsertBefore(record, m);
    return record;
}

void SetFieldText(Cell* record, const std::string& text) {
    Cell* first = FirstTextCell(record);
    Cell* last = LastAttribute(record);
    // The old text is cut off behind the last attribute before it is freed, so the record never
    // points at freed cells. Empty text leaves the record in place without any text.
    if (first) {
        last->link = nullptr;
        FreeChain(first);
    }
    if (!text.empty()) StoreCellText(last, text.c_str());
    // StoreCellText replaced the chain behind `last`, which has no attributes
    // after it, so nothing else was dropped.
}

// Drops the component's field records from P1 on and writes the non-empty
// fields 1 to 9 (P1 with the gate letter when given).
void ReplaceComponentFields(Cell* component, const NetlistFields& f, char gate) {
    Cell* inner = component->link;
    Cell* header = NextMember(inner);
    // Starts behind the header, which keeps the component's name. The next member is fetched
    // before DeleteRecord, because the deleted one can no longer lead to it.
    for (Cell* m = NextMember(header); m != inner && m->tag == kTagHeaderRecord;) {
        Cell* next = NextMember(m);
        DeleteRecord(m);
        m = next;
    }
    for (int n = 1; n <= 9; n++) {
        // With gate 'b' the reference "U1" is written as "U1b". Empty fields get no record at all.
        std::string text = n == 1 && gate ? f.f[1] + gate : f.f[n];
        if (text.empty()) continue;
        Cell* record = FieldRecordOf(component, n, true);
        if (record) SetFieldText(record, n == 2 ? StoredFieldText(text) : text);
    }
}

// Answers the first match in document order. The reference passed in has already lost its gate
// letter, so in a schematic the document's one is dropped as well, and the first gate found stands
// for its siblings.
Cell* FindDocumentComponent(NetlistRun* run, const std::string& reference) {
    Cell* doc = run->document;
    for (Cell* m = NextMember(doc); m != doc; m = NextMember(m)) {
        if (!IsListedComponent(m)) continue;
        std::string ref = ComponentField(m, 1);
        if ((run->options & kNetlistInSchematic) && !ref.empty()) ref = WithoutGate(ref, 'o');
        if (EqualNoCase(ref, reference)) return m;
    }
    return nullptr;
}

void CompareParameters(NetlistRun* run, Cell* component, NetlistFields* f, int lineNumber) {
    // Field 9 is not compared; it is written only when a component is placed or replaced.
    for (int n = 2; n <= 8; n++) {
        std::string current = ComponentField(component, n);
        // The comparison is exact, letter case included. An empty input field also differs from a
        // filled one, and with the replace option it clears the document's text.
        if (f->f[n] == current) continue;
        // The messages come in pairs from index 11 on: field 2 gives 11 for a mismatch and 12 for
        // a replacement, field 8 gives 23 and 24.
        bool replace = run->options & kNetlistInReplaceParameters;
        LogNetlistMessage(run, lineNumber, f->f[1].c_str(), 7 + 2 * n + (replace ? 1 : 0),
                          MismatchData(f->f[n], current));
        if (!replace) continue;
        Cell* record = FieldRecordOf(component, n, true);
        if (!record) continue;
        SetFieldText(record, n == 2 ? StoredFieldText(f->f[n]) : f->f[n]);
        run->changed = true;
    }
}

// Puts the generated footprint in the old component's place, turned as the
// old one was, with the listed fields.
void ReplaceFootprint(NetlistRun* run, Cell* old, const NetlistFields& f) {
    ComponentData data;
    DecodeComponent(&data, old);
    int q = PinPairQuadrant(old);
    // An answer of 4 or more holds the quadrant in its low two bits. Below that the rotation, in
    // turns, is rounded to the nearest quarter: 0.25 gives floor(1.5) = 1, and 0.9 gives
    // floor(4.1) = 4, which wraps to 0.
    q = q >= 4 ? q & 3 : int(std::floor((data.rotation + 0.125) * 4)) & 3;
    // Position, rotation and follower are all taken before the old component is released. The
    // follower puts the new one at the same place in the document's ring.
    Cell* follower = NextMember(old);
    ListUnlink(old);
    ReleaseCellTree(old);
    // The index holds plain cell pointers, one of them to the component just released, so it must
    // be rebuilt before the next lookup.
    run->byReferenceValid = false;
    Cell* made = PlaceDefaultComponent(run->document, follower, data.x, data.y);
    run->changed = true;
    if (!made) return;
    // Adding 4 keeps the difference positive: old quadrant 1 and new quadrant 3 give 2, a rotation
    // by 0.5 turn.
    int turns = (q - (PinPairQuadrant(made) & 3) + 4) % 4;
    if (turns) RotateComponent(made, turns * 0.25);
    ReplaceComponentFields(made, f, 0);
}

void PlaceNewComponents(NetlistRun* run, NetlistFields* f, int lineNumber) {
    // With gate -1 the answer serves as the number of the last gate: 3 places gates a to d, 0
    // places one component without a gate letter.
    int g = FindSourceLibraryComponent(run, f->f[0].c_str(), -1, nullptr);
    for (int k = 0; k <= g; k++) {
        char gate = g ? char('a' + k) : 0;
        std::string library;
        // A name that is not found is logged under the reference, and the loop goes on with the
        // next gate.
        if (!FindSourceLibraryComponent(run, f->f[0].c_str(), gate, &library)) {
            LogNetlistMessage(run, lineNumber, f->f[1].c_str(), 2, f->f[0]);
            continue;
        }
        // Placed at the origin first, because its extents are needed to choose the final position.
        Cell* made = PlaceDefaultComponent(run->document, run->document, 0, 0);
        if (!made) continue;
        run->changed = true;
        run->byReferenceValid = false;
        ReplaceComponentFields(made, *f, gate);
        Extents box;
        ComponentExtents(made, &box, 0);
        double w = box.maxX - box.minX;
        // Rows are as wide as the drawing was when the run began. With maxX 4, placeX 3.5 and
        // width 1 the right edge would be 4.5, so a new row starts. The second test keeps a
        // component wider than the drawing from asking for a new row while it already stands at
        // the start of one.
        if (run->placeX + w > run->maxX && run->placeX > run->minX) {
            // A new row below everything placed so far.
            double minY = 0;
            ListExtents(run->document, nullptr, &minY, nullptr, nullptr);
            run->minY = minY - 0.1;
            run->placeX = run->minX;
        }
        // The left edge goes to placeX and the top edge to the row's minY, so components hang down
        // from the row line, 0.1 apart.
        TranslateComponent(made, run->placeX - box.minX, run->minY - box.maxY);
        run->placeX += w + 0.1;
        InsertComponentSorted(run->document, made);
    }
}

// Removes the derived signals: of lines, arcs and spirals; of pads in a
// board, and in a schematic of every pad but named pins on a layer.
void StripSignals(NetlistRun* run) {
    bool schematic = run->options & kNetlistInSchematic;
    WalkDocumentItems(run->document, [&](Cell* item, Cell*) {
        uint8_t kind = ItemKind(item);
        if (kind != kItemLine && kind != kItemArc && kind != kItemSpiral && kind != kItemPad) return;
        // Pads of the schematic pin type on a nonzero layer keep their signal.
        if (kind == kItemPad && schematic && (ItemStyle(item) & kPadTypeMask) == kPadSchematicPin &&
            ItemLayer(item) != 0)
            return;
        // Looks for the cell in front of the signal, since a singly linked chain can only be cut
        // there. The search ends at the text, so a text cell is never taken for an attribute.
        Cell* before = item;
        while (before->link && before->link->tag != kLineSignal && before->link->tag != kCodeText)
            before = before->link;
        Cell* signal = before->link;
        if (!signal || signal->tag != kLineSignal) return;
        // The signal cell leaves the chain alone: what followed it is joined to the cell before,
        // and its own link is cleared ahead of FreeCell.
        before->link = signal->link;
        signal->link = nullptr;
        FreeCell(signal);
        run->changed = true;
    });
    run->stripped = true;
}

// The signal of a row and the layer named exactly like it (0 when none).
Cell* RowSignal(NetlistRun* run, const std::string& name, int lineNumber, int* layer) {
    std::string text = name.substr(0, kNetlistNameLimit);
    // GetSignalName gets a writable copy with its own NUL, not the string's storage.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    Cell* signal = GetSignalName(run->document, buffer.data());
    Cell* record = FindLayerByExactName(run->document, text.c_str());
    *layer = record ? record->value : 0;
    // A signal named like a layer is logged for information only; the row is still read, and its
    // pads may be put on that layer.
    if (record) LogNetlistMessage(run, lineNumber, nullptr, 0, text);
    return signal;
}


// Empty fields are kept: "a||b" gives three, and a closing bar adds an empty last one. Even empty
// text gives one field, so callers may use the first without a test.
std::vector<std::string> SplitBars(const std::string& text) {
    std::vector<std::string> fields;
    size_t at = 0;
    for (;;) {
        size_t bar = text.find('|', at);
        fields.push_back(text.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos) return fields;
        at = bar + 1;
    }
}

std::string Cut(const std::string& text, size_t limit) { return text.substr(0, limit); }

// A line that begins with a blank gives an empty word.
std::string FirstWord(const std::string& line) {
    size_t end = line.find_first_of(" \t");
    return Cut(line.substr(0, end), kNetlistNameLimit);
}

// Called by the row and block readers instead of at the start, so a run without any row or block
// leaves the old signals alone. The flag limits it to once a run; otherwise a second file would
// wipe the signals set by the first.
void EnsureStripped(NetlistRun* run) {
    if (!run->stripped) StripSignals(run);
}

// One row of the own form's component table: "|Ref ID|Name|P2|...|P9|".
void ReadOwnComponentRow(NetlistRun* run, const std::string& line, int lineNumber) {
    EnsureStripped(run);
    std::vector<std::string> cells = SplitBars(line.substr(1));
    NetlistFields f;
    // Short rows are filled up with empty cells, so the fields up to 9 can be read without a
    // check. "|U1a|DIP14|7400|" gives reference "U1", name "DIP14" and field 2 "7400".
    cells.resize(std::max<size_t>(cells.size(), 10));
    f.f[1] = WithoutGate(Cut(cells[0], kNetlistNameLimit), 't');
    f.f[0] = Cut(cells[1], kNetlistNameLimit);
    for (int n = 2; n <= 9; n++) f.f[n] = Cut(cells[size_t(n)], kNetlistFieldLimit);
    FetchLibraryComponent(run, &f, lineNumber);
}

// One row of the own form's signal table: "|Signal|node|node|..."; answers
// the nodes connected.
int ReadOwnSignalRow(NetlistRun* run, const std::string& line, int lineNumber) {
    EnsureStripped(run);
    std::vector<std::string> cells = SplitBars(line.substr(1));
    int layer = 0, nodes = 0;
    Cell* signal = RowSignal(run, cells[0], lineNumber, &layer);
    // The empty cell after a closing bar has no pin separator, so it connects nothing and counts
    // as 0.
    for (size_t k = 1; k < cells.size(); k++)
        nodes += ConnectNetlistNode(run, lineNumber, signal, layer, Cut(cells[k], kNetlistFieldLimit));
    return nodes;
}

// The component block whose "[" line is lines[i]: its reference, name and
// fields up to the "]". Answers the index of the block's last line read;
// lines.size() when the file ends before the block's pattern does.
size_t ReadProtelComponentBlock(NetlistRun* run, const std::vector<std::string>& lines, size_t i) {
    size_t start = i;
    // A block needs a reference and a name line. Without them the answer ends the caller's loop,
    // before any signal is stripped.
    if (i + 2 >= lines.size()) return lines.size();
    EnsureStripped(run);
    NetlistFields f;
    std::string ref = lines[++i];
    f.f[1] = WithoutGate(Cut(ref.substr(0, ref.find('|')), kNetlistNameLimit), 't');
    f.f[0] = Cut(lines[++i], kNetlistNameLimit);
    int n = 2;
    // An empty line is an empty field, not the end of the block. Without a "]" the block runs to
    // the end of the text.
    while (i + 1 < lines.size() && (lines[i + 1].empty() || lines[i + 1][0] != ']')) {
        f.f[n] = Cut(lines[++i], kNetlistFieldLimit);
        // The number stops at 9, so each further line overwrites field 9 and the last one stays.
        if (n < 9) n++;
    }
    FetchLibraryComponent(run, &f, int(start) + 1);
    return i;
}

// The net block whose "(" line is lines[i]: the signal's name, then a node
// a line up to the ")". Adds the nodes connected to *nodes and answers as
// ReadProtelComponentBlock does.
size_t ReadProtelNetBlock(NetlistRun* run, const std::vector<std::string>& lines, size_t i, int* nodes) {
    if (i + 1 >= lines.size()) return lines.size();
    EnsureStripped(run);
    int layer = 0;
    // Logged line numbers count from 1, and the name stands one line below the "(", hence i + 2.
    Cell* signal = RowSignal(run, FirstWord(lines[i + 1]), int(i) + 2, &layer);
    i++;
    while (i + 1 < lines.size() && (lines[i + 1].empty() || lines[i + 1][0] != ')')) {
        i++;
        std::string node = FirstWord(lines[i]);
        if (!node.empty()) *nodes += ConnectNetlistNode(run, int(i) + 1, signal, layer, node);
    }
    return i;
}

int ReadOwnText(NetlistRun* run, const std::vector<std::string>& lines) {
    int nodes = 0;
    // A table ends at the first line that does not begin with a bar. A second table's heading
    // directly below the first would be read as a row, so a line must separate them.
    auto isRow = [&](size_t at) { return at < lines.size() && !lines[at].empty() && lines[at][0] == '|'; };
    for (size_t i = 0; i < lines.size(); i++) {
        if (StartsWithNoCase(lines[i], "|Ref ID|")) {
            while (isRow(i + 1)) i++, ReadOwnComponentRow(run, lines[i], int(i) + 1);
        } else if (EqualNoCase(lines[i], "|Signal|Nodes")) {
            while (isRow(i + 1)) i++, nodes += ReadOwnSignalRow(run, lines[i], int(i) + 1);
        }
    }
    return nodes;
}

int ReadProtelText(NetlistRun* run, const std::vector<std::string>& lines) {
    int nodes = 0;
    for (size_t i = 0; i < lines.size(); i++) {
        // The block readers answer the last line they used, and the loop's own step then moves on
        // to the closing bracket, which starts nothing.
        if (!lines[i].empty() && lines[i][0] == '[') i = ReadProtelComponentBlock(run, lines, i);
        else if (!lines[i].empty() && lines[i][0] == '(') i = ReadProtelNetBlock(run, lines, i, &nodes);
    }
    return nodes;
}

}  // namespace

// Blank lines are kept, so index + 1 is the line number for the log. A final line end adds no
// extra line: "a\r\nb\n" gives "a" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

int BeginNetlistRun(NetlistRun* run, EditingWindow* window, int options) {
    Cell* doc = window ? window->ActiveDataFile : nullptr;
    if (!doc) return 0;
    run->window = window;
    run->document = doc;
    // The caller's option bits are cut to the low three; whether the run is for a schematic is
    // decided by the document alone.
    run->options = (options & 7) | (IsSchematicDocument(doc) ? kNetlistInSchematic : 0);
    ListExtents(doc, &run->minX, &run->minY, &run->maxX, &run->maxY);
    // The first row of new components starts 0.1 below the existing drawing.
    run->minY -= 0.1;
    run->placeX = run->minX;
    return 1;
}

void LogNetlistMessage(NetlistRun* run, int lineNumber, const char* reference, int message, const std::string& data) {
    // A null, empty or blank reference is replaced by the line number.
    std::string line = reference && static_cast<unsigned char>(reference[0]) > ' '
                           ? std::string(reference)
                           : "Line: " + std::to_string(lineNumber);
    line += ' ';
    // The first column is 12 wide, as in the log heading: "Line: 7" and its blank take 8 and get 4
    // more. A longer reference pushes the message to the right.
    if (line.size() < 12) line.resize(12, ' ');
    if (message >= 0 && message < 25 && kMessages[message]) line += kMessages[message];
    line += data;
    size_t end = line.find_last_not_of(' ');
    line.resize(end == std::string::npos ? 0 : end + 1);
    run->log.push_back(line);
}

int FetchLibraryComponent(NetlistRun* run, NetlistFields* f, int lineNumber) {
    Cell* component = FindDocumentComponent(run, f->f[1]);
    if (!component) {
        PlaceNewComponents(run, f, lineNumber);
        return 1;
    }
    std::string pattern = ComponentField(component, 0);
    // A missing name or "?" means that the component keeps its present pattern, so unless all are
    // to be replaced only its parameters are compared.
    if (f->f[0].empty() || static_cast<unsigned char>(f->f[0][0]) <= ' ' || f->f[0] == "?") f->f[0] = pattern;
    if (!(run->options & kNetlistInReplaceAll) && EqualNoCase(f->f[0], pattern)) {
        CompareParameters(run, component, f, lineNumber);
        return 1;
    }
    // Without a replace option a different pattern is only reported, and the parameters are not
    // compared.
    if (!(run->options & (kNetlistInReplaceMismatched | kNetlistInReplaceAll))) {
        LogNetlistMessage(run, lineNumber, f->f[1].c_str(), 8, MismatchData(f->f[0], pattern));
        return 1;
    }
    std::string library;
    // Looked up before anything is removed: when the library lacks the pattern, the old component
    // stays as it is.
    if (!FindSourceLibraryComponent(run, f->f[0].c_str(), 0, &library)) {
        LogNetlistMessage(run, lineNumber, f->f[1].c_str(), 7, f->f[0]);
        return 1;
    }
    if (run->options & kNetlistInReplaceAll) {
        std::string data = f->f[0];
        data += std::string(data.size() < 16 ? 16 - data.size() : 1, ' ') + "Library: " + library;
        LogNetlistMessage(run, lineNumber, f->f[1].c_str(), 10, data);
    } else {
        LogNetlistMessage(run, lineNumber, f->f[1].c_str(), 9, MismatchData(f->f[0], pattern));
    }
    ReplaceFootprint(run, component, *f);
    return 1;
}

int ConnectNetlistNode(NetlistRun* run, int lineNumber, Cell* signal, int layer, const std::string& node) {
    // Splits at the first '-' or ',': "U1a-5" is pin "5" of "U1". Text with neither is no node and
    // answers 0.
    size_t split = node.find_first_of("-,");
    if (split == std::string::npos) return 0;
    std::string ref = WithoutGate(node.substr(0, split), 't');
    std::string pin = node.substr(split + 1);
    std::string reference = "Line: " + std::to_string(lineNumber);
    bool componentFound = false, pinFound = false;
    // Rebuilt only when components were placed or replaced since the last node. The keys have no
    // gate letter, so the gates of one reference share a list and the pin is searched in all of
    // them.
    if (!run->byReferenceValid) {
        run->byReference.clear();
        Cell* doc = run->document;
        for (Cell* m = NextMember(doc); m != doc; m = NextMember(m))
            if (IsListedComponent(m)) run->byReference[Folded(WithoutGate(ComponentField(m, 1), 't'))].push_back(m);
        run->byReferenceValid = true;
    }
    auto found = run->byReference.find(Folded(ref));
    static const std::vector<Cell*> kNone;
    for (Cell* m : found == run->byReference.end() ? kNone : found->second) {
        componentFound = true;
        Cell* inner = m->link;
        for (Cell* p = NextMember(inner); p != inner; p = NextMember(p)) {
            // There is no stop at the first match: every pad with this label gets the signal.
            if (ItemKind(p) != kItemPad || !EqualNoCase(PadPinLabel(p), pin)) continue;
            pinFound = true;
            // Comes before the signal test, so a crosslinked pin is marked too.
            p->tag = uint8_t((p->tag & ~kItemMarkHighlight) | kItemMarkHighlighted);
            // Pads without the surface flag take the layer named like the signal, or 0 when there
            // is none.
            if (!(ItemStyle(p) & kPadSurface)) p->value = uint16_t(layer);
            Cell* cell = FindSubCell(p, kPadSignal);
            if (!cell) {
                ChainAppendValue(LastAttribute(p), kPadSignal, 0, WordOfInt(0), WordOfPtr(signal));
            } else if (!cell->b.cell) {
                cell->b.cell = signal;
            } else if (cell->b.cell != signal) {
                // A pin that already has another signal keeps it; the node is logged and the next
                // pad is tried.
                LogNetlistMessage(run, lineNumber, nullptr, 6, node);
                continue;
            }
            run->changed = true;
        }
    }
    if (!componentFound) LogNetlistMessage(run, lineNumber, reference.c_str(), 2, ref);
    else if (!pinFound) LogNetlistMessage(run, lineNumber, reference.c_str(), 1, node);
    // A node that was not found or is crosslinked counts as well, so the summary gives the nodes
    // read, not the connections made.
    return 1;
}

int ReadNetlistText(NetlistRun* run, const std::string& text) {
    std::vector<std::string> lines = SplitLines(text);
    // Only the first line decides; a text with any other first line is read as bracketed blocks.
    bool own = !lines.empty() &&
               (StartsWithNoCase(lines[0], "Contents: PCB Net List") || StartsWithNoCase(lines[0], "Contents: Schematic Net List"));
    int nodes = own ? ReadOwnText(run, lines) : ReadProtelText(run, lines);
    run->nodeCount += nodes;
    return nodes;
}

void EndNetlistRun(NetlistRun* run) {
    run->log.push_back("");
    run->log.push_back("Summary:");
    run->log.push_back("");
    run->log.push_back("");
    run->log.push_back("Total input node count:  " + std::to_string(run->nodeCount));
    run->log.push_back("");
    run->log.push_back("END OF FILE");
    // A run that only reported differences leaves the document's modified state alone.
    if (run->changed) SetModified(run->document, 1);
}

// ---- The command

namespace {

// A net list or bill is text of a few megabytes at most; a larger file is
// read only this far.
constexpr int64_t kNetlistFileLimit = int64_t(64) << 20;

int ReadTextFile(const char* path, std::string* text) {
    BufferedFile* file = NewBufferedFile();
    if (!file) return 0;
    int ok = OpenReadFile(file, path);
    if (ok) {
        int64_t size = std::min(file->size, kNetlistFileLimit);
        text->resize(size_t(std::max<int64_t>(size, 0)));
        // Shrinks the text to the bytes really read. A negative answer counts as 0, so a failed
        // read gives empty text while the function still answers success.
        text->resize(size_t(std::max<int64_t>(ReadFileDirect(file, text->data(), int64_t(text->size())), 0)));
        CloseFile(file);
    }
    FreeBufferedFile(file);
    return ok;
}

std::string NetlistLogTitle(const char* title, Cell* document) {
    char name[512] = "";
    if (Cell* record = FindHeaderRecord(document, kHeaderKeyFileName)) CopyRecordText(name, sizeof name, record);
    return std::string(title) + name;
}

void AppendLogHeading(std::vector<std::string>* log) {
    log->push_back(std::string(80, '-'));
    log->push_back("INPUT       WARNING/ERROR           DETAILED");
    log->push_back("REFERENCE   MESSAGE                 DESCRIPTION");
    log->push_back(std::string(80, '-'));
    log->push_back("");
}

// The document's file name with its extension (a "." among its last four
// characters) replaced.
std::string WithExtension(Cell* document, const char* extension) {
    char name[512] = "";
    if (Cell* record = FindHeaderRecord(document, kHeaderKeyFileName)) CopyRecordText(name, sizeof name, record);
    std::string text = name;
    size_t dot = text.rfind('.');
    // The count includes the dot: "board.pcb" leaves 4 and is cut to "board", while "board.json"
    // leaves 5 and keeps its ending.
    if (dot != std::string::npos && text.size() - dot <= 4) text.resize(dot);
    return text + extension;
}

}  // namespace

int ReadNetlistFile(const char* path, std::string* text) { return ReadTextFile(path, text); }

std::string NetlistDocumentName(Cell* document, const char* extension) { return WithExtension(document, extension); }

void AppendNetlistLogHeading(std::vector<std::string>* log) { AppendLogHeading(log); }

std::string NetlistLogTitleOf(const char* title, Cell* document) { return NetlistLogTitle(title, document); }

int ReadNetlist(EditingWindow* window) {
    Cell* document = window ? window->ActiveDataFile : nullptr;
    if (!document) return 0;
    ReleaseCursorCapture(window);
    // 255 characters and the NUL are the most that is copied into the dialog's buffer.
    std::string proposal = WithExtension(document, ".N??").substr(0, 255);
    std::memcpy(window->ParameterBuffer.text, proposal.c_str(), proposal.size() + 1);
    intptr_t answer = OpenCommandDialog(window, "NetListIn", CMD_NET_NETLIST_IN);
    // Up to here the document and its undo history are untouched, so leaving the dialog costs
    // nothing.
    if (answer == 0 || answer == kNoSuchDialog) return 0;
    std::string pattern(window->ParameterBuffer.text, strnlen(window->ParameterBuffer.text, 255));
    if (QueueFilesByPattern(window, pattern.c_str(), uint32_t(kEditorText) << 16, -1) != 1) {
        ShowMessageBox(window->Frame, "No netlist input files can be located\nusing the specified pattern mask.",
                       "File Not Found", kMessageBoxOk);
        return 0;
    }
    // The run is no undo step: the history goes, now that a file is there.
    PurgeUndoStack(document, 0);
    PurgeRedoStack(document, 0);
    // One run serves all queued files, so new components continue in the same rows and a pin given
    // two signals by different files is reported.
    NetlistRun run;
    BeginNetlistRun(&run, window, int(answer) & 0xF);
    AppendLogHeading(&run.log);
    // Clears old highlights first, so that the pads marked by this run stand out afterwards.
    ClearItemHighlights(window, document);
    char path[1024];
    uint32_t kind = 0;
    while (TakeQueuedFile(window, path, sizeof path, &kind)) {
        std::string text;
        // A file that cannot be opened is passed over without a log entry.
        if (!ReadTextFile(path, &text)) continue;
        run.log.push_back("");
        run.log.push_back(std::string(path) + ":");
        run.log.push_back("");
        ReadNetlistText(&run, text);
    }
    EndNetlistRun(&run);
    ShowNetlistLog(window, NetlistLogTitle("NETLIST INPUT -- ", document), run.log);
    return 1;
}
