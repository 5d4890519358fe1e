// Resequence Components: see resequence.h.
#include "commands/resequence.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/casefold.h"
#include "core/charclass.h"
#include "core/componentfields.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/measure.h"
#include "core/textchain.h"
#include "core/undo.h"
#include "nets/netlistin.h"

// Collects a design's files into slots, then renumbers their Reference IDs one prefix at a time.
// ApplyResequencing fills the slots by file name and ResequenceDesign drives the loop: NextPrefix
// finds a prefix still to do, Pick the component that comes next from the chosen corner, and
// Renumber numbers it together with its namesakes. A Run carries the current slot, number and
// prefix between them. The tag bit kRenumbered hides finished components from ReferenceRecord, and
// so from later searches, until the closing pass of ResequenceDesign takes it off again.
ResequenceParams TheResequenceParams;

namespace {

constexpr uint8_t kRenumbered = 0x80;   // in the tag byte for the call

// The range 65 to 122 also takes in the six characters between Z and a, such as the underscore.
bool PrefixChar(char c) { return static_cast<unsigned char>(c) >= 65 && static_cast<unsigned char>(c) <= 122; }

// A Reference ID taken apart.
struct ReferenceParts {
    std::string text;
    size_t prefixLength = 0;   // 0 when it has no usable prefix
    long number = 0;
    char gate = 0;             // lower case, 0 none
    std::string suffix;        // from a "-" on
};

// Reads prefix, spaces, signed number, gate letter and suffix from left to right. "U12A-1" gives
// prefix length 1, number 12, gate a and suffix "-1"; "R-5" gives the number -5, since a sign
// directly before digits belongs to the number.
ReferenceParts ReadReference(const std::string& text) {
    ReferenceParts r;
    r.text = text;
    size_t n = 0;
    while (n < text.size() && PrefixChar(text[n])) n++;
    // A run of six or more prefix characters counts as no prefix, so NextPrefix passes such a
    // component over.
    r.prefixLength = n >= 1 && n <= 5 ? n : 0;
    size_t at = n;
    while (at < text.size() && text[at] == ' ') at++;
    size_t digitsStart = at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) at++;
    size_t digits = at;
    while (at < text.size() && IsDigit(static_cast<unsigned char>(text[at]))) at++;
    // With at back at n it cannot exceed digits, so the tests below leave number, gate and suffix
    // empty.
    if (at == digits) at = digitsStart = n;   // no digits: nothing read
    r.number = at > digits ? std::strtol(text.c_str() + digitsStart, nullptr, 10) : 0;
    if (at > digits && at < text.size() && std::isalpha(static_cast<unsigned char>(text[at]))) {
        r.gate = char(std::tolower(static_cast<unsigned char>(text[at])));
        // The suffix after a gate letter stays too: U12A-1 is gate a of U12,
        // pin group 1.
        if (at + 1 < text.size() && text[at + 1] == '-') r.suffix = text.substr(at + 1);
    } else if (at > digits && at < text.size() && text[at] == '-') {
        r.suffix = text.substr(at);
    }
    return r;
}

// The Reference ID record of a component taking part (tag byte exactly 15,
// P1 right after the name), or null.
Cell* ReferenceRecord(Cell* m) {
    if (m->tag != kItemComponent || !m->link || m->link->tag != 0) return nullptr;
    Cell* header = NextMember(m->link);
    if (header == m->link || header->tag != kTagHeaderRecord || header->subType != 0) return nullptr;
    Cell* ref = NextMember(header);
    return ref != m->link && ref->tag == kTagHeaderRecord && ref->subType == 1 ? ref : nullptr;
}

std::string TypeValue(Cell* component) {
    char text[300];
    GetComponentField(component, text, sizeof text, 2, -1);
    // Components without a type all read as "?", so they match one another in Renumber.
    return static_cast<unsigned char>(text[0]) <= ' ' ? "?" : text;
}

struct Run {
    ResequenceFiles* files;
    const ResequenceParams* params;
    std::vector<std::string>* log;
    // Changes journaled so far in each slot; UndoJoinAt gets the count so that a file's later
    // changes join its first.
    int counter[100] = {};
    int p = 0;
    // The number the next picked component gets.
    long n = 0;
    std::string prefix;
};

void SetReference(Run& run, int slot, Cell* component, Cell* record, const std::string& text) {
    // The record is journaled before its text is replaced, so that undo has the old Reference ID.
    JournalModified(run.files->slot[slot], record, UndoJoinAt(run.counter[slot]++));
    Cell* first = FirstTextCell(record);
    if (first) ReplaceCellText(first, text.c_str());
    else StoreCellText(LastAttribute(record), text.c_str());
    // From here on ReferenceRecord, which wants the exact component tag, answers null for this
    // component, so it is numbered only once.
    component->tag |= kRenumbered;
}

std::string FilePart(const Run& run, int slot) {
    return run.files->fileCount >= 2 ? "File " + std::to_string(slot) + ": " : "";
}

// Gives the picked component the number run.n, and with it the other components that share its
// prefix, old number and type, so that the gates of one part stay together. With n at 7, "U3A" and
// "U3B" of the same type become "U7a" and "U7b"; the gate is written in lower case, while the
// prefix keeps each component's own letter case.
void Renumber(Run& run, Cell* pick) {
    Cell* record = ReferenceRecord(pick);
    ReferenceParts b = ReadReference(RecordText(record));
    size_t L = run.prefix.size();
    // Without annotation, a plain reference has no gates or other files to follow, so the search
    // for namesakes is skipped.
    if (!run.params->Annotate && !b.gate && b.suffix.empty()) {
        std::string text = b.text.substr(0, L) + std::to_string(run.n);
        run.log->push_back(b.text + " -> " + text);
        SetReference(run, run.p, pick, record, text);
        return;
    }
    std::string T = TypeValue(pick);
    // A pick without a gate letter on a sheet is a whole part, so no other sheet component may
    // share its number.
    bool closed = !(b.gate || run.p == 0);
    uint32_t mask = 0;   // gate letters a to z
    for (int d = 0; d <= run.files->maxIndex; d++) {
        Cell* doc = run.files->slot[d];
        if (!doc) continue;
        for (Cell* m = NextMember(doc); m != doc; m = NextMember(m)) {
            Cell* rec = ReferenceRecord(m);
            if (!rec || (m != pick && m->tag != kItemComponent)) continue;
            ReferenceParts e = ReadReference(RecordText(rec));
            if (e.text.size() < L || !EqualNoCase(e.text.substr(0, L), run.prefix)) continue;
            if (std::strtol(e.text.c_str() + L, nullptr, 10) != b.number) continue;
            if (!EqualNoCase(TypeValue(m), T)) continue;
            // Between sheet components a namesake follows only with a gate letter not yet used for
            // this number: after "U3A" a second "U3A" is left for a later pick, while "U3B" goes
            // along. The board in slot 0 is exempt, both as the source of the pick and as a
            // follower.
            if (run.p != 0 && d != 0 && m != pick) {
                if (closed || !e.gate || (mask & (1u << (e.gate - 'a')))) continue;
            }
            std::string text = e.text.substr(0, L) + std::to_string(run.n) + (e.gate ? std::string(1, e.gate) : "") + e.suffix;
            run.log->push_back(FilePart(run, d) + e.text + " -> " + text);
            SetReference(run, d, m, rec, text);
            // A component without a gate sets all 26 bits, as it uses up the whole part.
            if (d != 0) mask |= e.gate ? 1u << (e.gate - 'a') : (1u << 26) - 1;
        }
    }
}

// The next component of the file in slot p to number with the prefix.
Cell* Pick(Run& run) {
    Cell* doc = run.files->slot[run.p];
    Cell* best = nullptr;
    double bestFirst = 0, bestSecond = 0;
    size_t L = run.prefix.size();
    for (Cell* m = NextMember(doc); m != doc; m = NextMember(m)) {
        Cell* rec = ReferenceRecord(m);
        if (!rec) continue;
        std::string text = RecordText(rec);
        if (text.size() < L || !EqualNoCase(text.substr(0, L), run.prefix)) continue;
        // Keeps a shorter prefix from taking a longer one's components: "R" must not pick "RN1".
        if (text.size() > L && PrefixChar(text[L])) continue;
        ComponentData c;
        DecodeComponent(&c, m);
        double x = run.params->LocateBy == 1 ? c.x : (c.x1 + c.x2) / 2;
        double y = run.params->LocateBy == 1 ? c.y : (c.y1 + c.y2) / 2;
        // Keys are negated so that the smallest always comes first: bit 1 of StartCorner starts at
        // the bottom, bit 2 at the right. From the upper left by rows, (5,20), (10,20) and (1,10)
        // get the keys (-20,5), (-20,10) and (-10,1) and are picked in that order. Components
        // share a row only when their y values are exactly equal.
        double k = run.params->StartCorner & 1 ? y : -y;
        double j = run.params->StartCorner & 2 ? -x : x;
        double first = run.params->Pattern == 1 ? j : k, second = run.params->Pattern == 1 ? k : j;
        if (!best || first < bestFirst || (first == bestFirst && second < bestSecond)) {
            best = m;
            bestFirst = first;
            bestSecond = second;
        }
    }
    return best;
}

// The first unnumbered component with a usable prefix decides, so prefixes are done in the order
// the file holds them; empty when none is left.
std::string NextPrefix(Cell* doc) {
    for (Cell* m = NextMember(doc); m != doc; m = NextMember(m)) {
        Cell* rec = ReferenceRecord(m);
        if (!rec) continue;
        ReferenceParts r = ReadReference(RecordText(rec));
        if (r.prefixLength) return r.text.substr(0, r.prefixLength);
    }
    return "";
}

int NextFilled(const ResequenceFiles& f, int p) {
    for (int d = p + 1; d <= f.maxIndex; d++)
        if (f.slot[d]) return d;
    return -1;
}

}  // namespace

// "SH2" and "S02" both give slot 2, and "SCH" shares slot 1 with "SH1"; "SH0" and "S00" give -1.
int ResequenceFileIndex(const std::string& ext) {
    if (EqualNoCase(ext, "PCB")) return 0;
    if (EqualNoCase(ext, "SCH")) return 1;
    if (ext.size() == 3 && (ext[0] == 'S' || ext[0] == 's') && (ext[1] == 'H' || ext[1] == 'h') && IsDigit(ext[2]))
        return ext[2] == '0' ? -1 : ext[2] - '0';
    if (ext.size() == 3 && (ext[0] == 'S' || ext[0] == 's') && IsDigit(ext[1]) && IsDigit(ext[2])) {
        int v = (ext[1] - '0') * 10 + ext[2] - '0';
        return v ? v : -1;
    }
    return -1;
}

int AddResequenceFile(ResequenceFiles* files, Cell* document, const std::string& base, bool active) {
    Cell* record = FindHeaderRecord(document, kHeaderKeyFileName);
    std::string name = record ? RecordText(record) : "";
    if (name.size() < base.size() || !EqualNoCase(name.substr(0, base.size()), base)) return 0;
    // The base ends with the dot, so what follows it is the extension alone.
    int index = ResequenceFileIndex(name.substr(base.size()));
    if (index < 0) return 0;
    // A later file with the same slot replaces the earlier one.
    files->slot[index] = document;
    files->name[index] = name;
    files->fileCount++;
    if (index > files->maxIndex) files->maxIndex = index;
    if (active) files->active = index;
    return 1;
}

int ResequenceDesign(ResequenceFiles* files, const ResequenceParams& params, std::vector<std::string>* log) {
    if (files->active < 0) {
        log->push_back("Error -- No files found");
        return 0;
    }
    for (int d = 0; d <= files->maxIndex; d++)
        if (files->slot[d])
            log->push_back(files->fileCount >= 2 ? "File " + std::to_string(d) + ": " + files->name[d]
                                                 : "File: " + files->name[d]);
    log->push_back("");
    Run run{files, &params, log};
    // A step of 0 would give every component the same number.
    const long step = params.StepValue ? params.StepValue : 1;
    // Going over the sheets is possible only from slot 1; from the board or a later sheet just the
    // active file is picked from.
    const int sheetMode = files->active == 1 ? params.SheetMode : 0;
    // With StartValue 1 and SheetStep 100, sheet 1 starts at 1 and sheet 3 at 201.
    auto sheetStart = [&](int p) { return long(p - 1) * params.SheetStep + params.StartValue; };
    run.p = files->active;
    // Each prefix is numbered through to its end; a prefix found nowhere
    // more ends the run. The loop count is bounded by the components there
    // are, each numbered once.
    for (;;) {
        std::string prefix = NextPrefix(files->slot[run.p]);
        if (prefix.empty() && sheetMode) {
            // The current sheet has no prefix left, so the later ones are searched, and numbering
            // starts on the first that has one.
            int q = run.p;
            while (prefix.empty() && (q = NextFilled(*files, q)) >= 0) prefix = NextPrefix(files->slot[q]);
            if (prefix.empty()) break;
            run.p = q;
        }
        if (prefix.empty()) break;
        run.prefix = prefix;
        run.n = sheetMode == 2 ? sheetStart(run.p) : params.StartValue;
        for (;;) {
            Cell* pick = Pick(run);
            if (pick) {
                Renumber(run, pick);
                run.n += step;
                continue;
            }
            if (!sheetMode) break;
            int next = NextFilled(*files, run.p);
            if (next < 0) {
                // Back to the first sheet for the next prefix; slot 1 is filled, since sheet mode
                // requires it to be the active file.
                run.p = 1;
                break;
            }
            run.p = next;
            // In mode 1 the number is left alone here and runs on from the sheet before.
            if (sheetMode == 2) run.n = sheetStart(run.p);
        }
    }
    for (int d = 0; d <= files->maxIndex; d++) {
        Cell* doc = files->slot[d];
        if (!doc) continue;
        // Collected first, so that the walk round the file is over before InsertComponentSorted
        // puts components in their new places.
        std::vector<Cell*> marked;
        for (Cell* m = NextMember(doc); m != doc; m = NextMember(m))
            if (m->tag == (kItemComponent | kRenumbered)) marked.push_back(m);
        for (Cell* m : marked) {
            // The plain tag must be back before the component is sorted in, or later searches
            // would not take it for a component.
            m->tag = kItemComponent;
            for (Cell* t = NextMember(m->link); t != m->link; t = NextMember(t)) {
                if (ItemKind(t) != kItemText || RecordText(t) != "&1") continue;
                // Takes the next count of the same file, so the text's new length is undone
                // together with the Reference IDs.
                JournalModified(doc, t, UndoJoinAt(run.counter[d]++));
                MeasureTextLength(t);
            }
            InsertComponentSorted(doc, m);
        }
    }
    log->push_back("");
    log->push_back("Resequencing complete");
    return 1;
}

int ApplyResequencing(EditingWindow* window) {
    Cell* active = window ? window->ActiveDataFile : nullptr;
    if (!active) return 0;
    std::vector<std::string> log = {std::string(80, '-'), ""};
    Cell* record = FindHeaderRecord(active, kHeaderKeyFileName);
    std::string name = record ? RecordText(record) : "";
    size_t slash = name.find_last_of('\\');
    size_t dot = name.rfind('.');
    // Cuts after the last dot of the file name itself; a dot in a folder name does not count.
    // Without an extension, the added zero character makes the base longer than the active file's
    // name, so that file is not entered and ResequenceDesign logs its error.
    std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? name.substr(0, dot + 1)
                                                                                                : name + std::string(1, '\0');
    ResequenceFiles files;
    if (TheResequenceParams.Annotate) {
        Cell* ring = WindowRing(window);
        for (Cell* m = NextMember(ring); m != ring; m = NextMember(m)) {
            if (m->tag != kTagDataFileNode || !m->link || m->link == active) continue;
            int kind = DataFileKind(m->link);
            if (kind == kEditorPcb || kind == kEditorSchematic) AddResequenceFile(&files, m->link, base, false);
        }
    }
    // Entered last, so the active file keeps its slot even if another file had the same one.
    AddResequenceFile(&files, active, base, true);
    int answer = ResequenceDesign(&files, TheResequenceParams, &log);
    // The log is shown after a refusal too, as it holds the error line.
    ShowNetlistLog(window, "COMPONENT RESEQUENCING LOG", log);
    return answer;
}
