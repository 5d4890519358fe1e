// The cross-probe handlers of the reports and logs: see crossprobe.h. Each
// reads one line of the report (cut at kCrossProbeLineSize), finds what the
// column points at, sets the text window's block over it and highlights
// what it names in the linked window. Words that name nothing only clear
// the highlights; a probe never raises a message.
#include "nets/crossprobe.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/decode.h"
#include "core/documentrun.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/textchain.h"
#include "core/textscan.h"
#include "graphic/pick.h"
#include "nets/highlight.h"
#include "nets/signalreports.h"

namespace {

constexpr int kWholeLine = 32767;         // the last column of a line block
constexpr int kReportDataLine = 5;        // the first data line of a report
constexpr int kLogDataLine = 4;           // of the net scan log
constexpr int kReferenceWordMax = 64;
constexpr double kProbeTolerance = 0.001;

// One line of the report, cut at the buffer's size.
struct ProbeLine {
    char text[kCrossProbeLineSize] = "";
    int length = 0;
};

bool BlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

// While a worker (the net scan log above all, whose progress lines pass
// under the log's caret) is changing the linked document, a probe's
// highlight would change the marks the run reads: the probe waits.
bool RunHoldsLinked(const EditingWindow* linked) { return linked && DocumentRunWindow(linked->ActiveDataFile); }

// The member holding line n (from 0) of the document; null when it has
// fewer lines. The walk is the text view's, past the system records.
Cell* LineCell(Cell* document, int n) {
    if (!document || n < 0) return nullptr;
    Cell* c = document;
    for (int i = 0; i <= n; i++)
        if (!NextItem(c, document)) return nullptr;
    return c;
}

void ReadLineCell(const Cell* member, ProbeLine* line) {
    line->text[0] = 0;
    if (member && member->tag == kTagTextLine) CopyRecordText(line->text, sizeof line->text, member);
    line->length = int(std::strlen(line->text));
}

// Reads line n of the window's document; false when there is no such line.
bool ReadReportLine(EditingWindow* window, int n, ProbeLine* line) {
    Cell* member = LineCell(window ? window->ActiveDataFile : nullptr, n);
    if (!member) return false;
    ReadLineCell(member, line);
    return true;
}

// The word around the column: back to the blank before it, forward to the
// first blank or control character. `start` and `end` get its columns.
std::string WordAround(const ProbeLine& line, int column, int* start, int* end) {
    int s = std::min(column, line.length), e = s;
    while (s > 0 && !BlankOrControl(line.text[s - 1])) s--;
    while (e < line.length && !BlankOrControl(line.text[e])) e++;
    *start = s, *end = e;
    return std::string(line.text + s, size_t(e - s));
}

// The word that begins at the column, at most `limit` characters.
std::string WordAt(const ProbeLine& line, int column, int limit) {
    std::string word;
    for (int i = column; i < line.length && !BlankOrControl(line.text[i]) && int(word.size()) < limit; i++)
        word += line.text[i];
    return word;
}

void MarkCharacters(EditingWindow* window, int line, int first, int last) {
    SetCrossProbeBlock(window, kProbeBlockCharacters, line, first, line, last);
}

// A signed decimal number at the cursor, which stops on the character
// after it (the delimiter stays for the caller to check).
bool ReadNumber(const char*& c, double* value) {
    while (*c == ' ') c++;
    bool minus = *c == '-';
    if (minus || *c == '+') c++;
    int digits = 0, decimals = 0;
    double v = ReadRealDigits(c, digits, decimals);
    while (*c == ' ') c++;
    *value = minus ? -v : v;
    return digits > 0;
}

// Reads "(x,y)" at the cursor, blanks before it allowed; on success the
// cursor moves past it.
bool ReadPoint(const char*& cursor, double* x, double* y) {
    const char* c = cursor;
    while (*c == ' ') c++;
    if (*c != '(') return false;
    c++;
    if (!ReadNumber(c, x) || *c != ',') return false;
    c++;
    if (!ReadNumber(c, y) || *c != ')') return false;
    cursor = c + 1;
    return true;
}

// The words of a net scan log message: the items it names by kind and
// coordinates are marked; in a discontinuity every other word is a pin label.
void ProbeLogMessage(EditingWindow* linked, const char* message, bool discontinuity) {
    const char* p = message;
    while (*p) {
        while (*p == ' ') p++;
        if (!*p) break;
        const char* start = p;
        while (*p && *p != ' ' && *p != '(') p++;
        std::string word(start, size_t(p - start));
        if (word.size() > size_t(kReferenceWordMax)) word.resize(size_t(kReferenceWordMax));
        double x1, y1, x2, y2;
        Cell* found = nullptr;
        bool named = false;
        if (EqualNoCase(word, "pad") || EqualNoCase(word, "via") || EqualNoCase(word, "pin") ||
            (discontinuity && EqualNoCase(word, "dot"))) {
            named = true;
            if (ReadPoint(p, &x1, &y1)) found = PickPad(linked, 0, x1, y1, kProbeTolerance, nullptr);
        } else if (!discontinuity && EqualNoCase(word, "line")) {
            named = true;
            const char* c = p;
            if (ReadPoint(c, &x1, &y1) && *c == ',' && (c++, ReadPoint(c, &x2, &y2))) {
                p = c;
                found = FindLineByEnds(linked, x1, y1, x2, y2, kProbeTolerance, nullptr);
            }
        } else if (!discontinuity && EqualNoCase(word, "arc")) {
            named = true;
            if (ReadPoint(p, &x1, &y1)) found = FindArcByCentre(linked, x1, y1, kProbeTolerance, nullptr);
        }
        if (found) MarkItemAttention(linked, found);
        if (word.empty()) {   // coordinates that no keyword opened
            while (*p && *p != ' ') p++;
            continue;
        }
        if (named || !discontinuity || EqualNoCase(word, "to")) continue;
        // A pin label, possibly followed by its own "(x,y)" text.
        while (*p && *p != ' ') {
            word += *p++;
            if (word.size() > size_t(kReferenceWordMax)) word.resize(size_t(kReferenceWordMax));
        }
        HighlightPinByText(linked, word.c_str(), 1);
    }
}

// Reads a number of an IPC-D field: blanks, an optional "-", blanks, digits.
double ReadIpcdField(const ProbeLine& line, int column, int width) {
    std::string field(line.text + std::min(column, line.length), size_t(std::clamp(line.length - column, 0, width)));
    size_t i = 0;
    while (i < field.size() && field[i] == ' ') i++;
    bool negative = i < field.size() && field[i] == '-';
    if (negative) i++;
    while (i < field.size() && field[i] == ' ') i++;
    double v = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; i++) v = v * 10 + (field[i] - '0');
    return negative ? -v : v;
}

}  // namespace

int CrossProbeReferenceList(EditingWindow* window, EditingWindow* linked, int line, int column) {
    if (RunHoldsLinked(linked)) return 0;
    ProbeLine text;
    if (!window || !linked || line < kReportDataLine || !ReadReportLine(window, line, &text)) return 0;
    ProbeLine heading;
    ReadReportLine(window, 2, &heading);
    int R = heading.length;
    for (int i = 0; i + 9 <= heading.length; i++)
        if (EqualNoCase(heading.text + i, "Reference", 9)) {
            R = i;
            break;
        }
    if (column >= R) {
        if (column >= text.length || BlankOrControl(text.text[column])) return 0;
        int start, end;
        std::string word = WordAround(text, column, &start, &end);
        HighlightPinByText(linked, word.c_str(), 0);
        MarkCharacters(window, line, start, end);
        return 1;
    }
    // A row: its group line, then its continuation lines below.
    Cell* document = window->ActiveDataFile;
    int group = line;
    ProbeLine current = text;
    while (group > 0 && BlankOrControl(current.text[0])) ReadReportLine(window, --group, &current);
    int last = group;
    int keep = 0;
    Cell* member = LineCell(document, group);
    for (int n = group; member; n++, member = NextItem(member, document) ? member : nullptr) {
        ReadLineCell(member, &current);
        if (n != group && !BlankOrControl(current.text[0])) break;
        last = n;
        for (int i = R; i < current.length;) {
            if (BlankOrControl(current.text[i])) {
                i++;
                continue;
            }
            std::string word = WordAt(current, i, kReferenceWordMax);
            while (i < current.length && !BlankOrControl(current.text[i])) i++;
            HighlightPinByText(linked, word.c_str(), keep);
            keep = 1;
        }
    }
    SetCrossProbeBlock(window, kProbeBlockLines, group, 0, last, kWholeLine);
    return 1;
}

int CrossProbeBomLine(EditingWindow* window, EditingWindow* linked, int line, int column) {
    return CrossProbeReferenceList(window, linked, line, column);
}

int CrossProbePartsListLine(EditingWindow* window, EditingWindow* linked, int line, int column) {
    if (RunHoldsLinked(linked)) return 0;
    if (!window || !linked) return 0;
    SetCrossProbeBlock(window, kProbeBlockLines, line, 0, line, kWholeLine);
    ProbeLine text;
    if (line < kReportDataLine || !ReadReportLine(window, line, &text)) return 0;
    HighlightPinByText(linked, WordAt(text, 0, kCrossProbeLineSize).c_str(), 0);
    return 1;
}

int CrossProbeNetlistInputLine(EditingWindow* window, EditingWindow* linked, int line, int column) {
    if (RunHoldsLinked(linked)) return 0;
    ProbeLine text;
    return window && linked && line >= kReportDataLine && ReadReportLine(window, line, &text) ? 1 : 0;
}

int CrossProbeNetScanLogLine(EditingWindow* window, EditingWindow* linked, int line, int column) {
    if (RunHoldsLinked(linked)) return 0;
    constexpr int kTargetColumn = 24, kMessageColumn = 48;
    ProbeLine text;
    if (!window || !linked || line < kLogDataLine || !ReadReportLine(window, line, &text) || column < 0 ||
        column >= text.length)
        return 0;
    if (column < kMessageColumn) {
        if (BlankOrControl(text.text[column])) return 0;
        int start, end;
        std::string word = WordAround(text, column, &start, &end);
        SelectSignalByName(linked, word.c_str());
        MarkCharacters(window, line, column < kTargetColumn ? 0 : kTargetColumn, end);
        return 1;
    }
    ClearItemHighlights(linked, linked->ActiveDataFile);
    MarkCharacters(window, line, kMessageColumn, text.length);
    const char* message = text.text + kMessageColumn;
    static const char kClearance[] = "Clearance from ";
    static const char kDiscontinuity[] = "Discontinuity from ";
    if (StartsWithNoCase(message, kClearance)) ProbeLogMessage(linked, message + sizeof kClearance - 1, false);
    else if (StartsWithNoCase(message, kDiscontinuity))
        ProbeLogMessage(linked, message + sizeof kDiscontinuity - 1, true);
    return 1;
}

int CrossProbePinListLine(EditingWindow* window, EditingWindow* linked, int line, int column) {
    if (RunHoldsLinked(linked)) return 0;
    constexpr int kPinColumn = 20, kSignalColumn = 48, kSignalEnd = 60;
    ProbeLine text;
    if (!window || !linked || line < kReportDataLine || !ReadReportLine(window, line, &text)) return 0;
    bool signal = false;
    if (column >= kSignalColumn && column < kSignalEnd && column < text.length && !BlankOrControl(text.text[column])) {
        int start, end;
        std::string word = WordAround(text, column, &start, &end);
        SelectSignalByName(linked, word.c_str());
        MarkCharacters(window, line, kPinColumn, end);
        signal = true;
    }
    std::string pin;
    if (column >= kPinColumn) {
        if (kPinColumn >= text.length || BlankOrControl(text.text[kPinColumn])) return 0;
        pin = WordAt(text, kPinColumn, kCrossProbeLineSize);
        if (!signal) MarkCharacters(window, line, kPinColumn, kSignalColumn - 1);
    }
    int componentLine = line;
    ProbeLine owner = text;
    while (componentLine > 0 && BlankOrControl(owner.text[0])) ReadReportLine(window, --componentLine, &owner);
    std::string target = WordAt(owner, 0, kCrossProbeLineSize);
    if (!pin.empty()) target += "-" + pin;
    HighlightPinByText(linked, target.c_str(), signal ? 1 : 0);
    if (column < kPinColumn && !signal) MarkCharacters(window, componentLine, 0, kPinColumn - 1);
    return 1;
}

int CrossProbeWireListLine(EditingWindow* window, EditingWindow* linked, int line, int column) {
    if (RunHoldsLinked(linked)) return 0;
    constexpr int kFromColumn = 16, kLengthColumn = 48;
    ProbeLine text;
    if (!window || !linked || line < kReportDataLine || !ReadReportLine(window, line, &text) || column < 0 ||
        column >= text.length)
        return 0;
    int start, end;
    std::string word = WordAround(text, column, &start, &end);
    if (BlankOrControl(text.text[start]) || text.text[start] == '[') return 0;
    MarkCharacters(window, line, start, end);
    if (start < kFromColumn) {
        SelectSignalByName(linked, word.c_str());
        return 1;
    }
    if (start < kLengthColumn) {
        HighlightPinByText(linked, word.c_str(), 0);
        return 1;
    }
    return 0;   // a length or remark is only marked
}

int CrossProbeIpcdListLine(EditingWindow* window, EditingWindow* linked, int line, int column) {
    if (RunHoldsLinked(linked)) return 0;
    constexpr int kNameColumn = 3, kReferenceColumn = 20, kDashColumn = 26, kXColumn = 42, kYColumn = 50;
    constexpr int kNameMax = 14, kReferenceMax = 6, kPinMax = 5, kNumberWidth = 7;
    constexpr double kNearOutputUnits = 1.5;
    if (!window || !linked) return 0;
    double scale = IpcdOutputScale(linked, nullptr);
    ProbeLine text;
    if (line < kReportDataLine || !ReadReportLine(window, line, &text) || text.text[0] != '3' || column < 0 ||
        column >= text.length)
        return 0;
    if (column < kNameColumn) MarkCharacters(window, line, 0, text.length);
    else if (column < kReferenceColumn) MarkCharacters(window, line, kNameColumn, kReferenceColumn);
    else MarkCharacters(window, line, kReferenceColumn, text.length);
    if (column < kReferenceColumn) {
        SelectSignalByName(linked, WordAt(text, kNameColumn, kNameMax).c_str());
        if (column >= kNameColumn) return 1;
    }
    std::string reference = WordAt(text, kReferenceColumn, kReferenceMax);
    if (kDashColumn < text.length && text.text[kDashColumn] == '-') {
        std::string target = reference + "-" + WordAt(text, kDashColumn + 1, kPinMax);
        HighlightPinByText(linked, target.c_str(), column < kNameColumn ? 1 : 0);
        return 1;
    }
    if (column >= kReferenceColumn && scale > 0) {
        // A via record: the top-level pads at its point, in output units.
        double x = ReadIpcdField(text, kXColumn, kNumberWidth), y = ReadIpcdField(text, kYColumn, kNumberWidth);
        Cell* document = linked->ActiveDataFile;
        for (Cell* m = NextMember(document); m != document; m = NextMember(m)) {
            if (ItemKind(m) != kItemPad) continue;
            PadData d;
            DecodePad(&d, m);
            if (std::fabs(d.centerX * scale - x) < kNearOutputUnits && std::fabs(d.centerY * scale - y) < kNearOutputUnits)
                HighlightItem(linked, m, 0);
        }
    }
    return 1;
}
