// Which report a text window shows, and the call of its cross-probe handler.
#include "text/textcrossprobe.h"

#include <cstring>
#include <string>

#include "core/casefold.h"
#include "core/editwindow.h"
#include "core/textscan.h"
#include "core/textview.h"
#include "text/textedit.h"

namespace {

struct ReportHeading {
    const char* heading;
    int kind;
};

// In the order they are compared.
const ReportHeading kReportHeadings[] = {
    {"BILL OF MATERIAL", kReportBom},
    {"COMPONENT PARTS LIST", kReportPartsList},
    {"NETLIST INPUT", kReportNetlistInput},
    {"NETSCAN ERROR LOG", kReportNetScanLog},
    {"COMPONENT TYPE LIST", kReportBom},
    {"COMPONENT PIN LIST", kReportPinList},
    {"SIGNAL WIRE LIST", kReportWireList},
    {"C  IPC-D SIGNAL LIST", kReportIpcdList},
};

// SetCrossProbeBlock stores a handler's kind in BlockFlags as it comes, so the constants of both
// headers must hold the same bits.
static_assert(kProbeBlockCharacters == (kBlockMarked | kBlockStream) && kProbeBlockLines == (kBlockMarked | kBlockLines),
              "the handlers' blocks are marked blocks of the text view");

// Sixteen characters reach through "C  IPC-D SIGNAL " with its closing blank, so for the caret's
// probe a line going on with another word than LIST still counts.
constexpr size_t kCaretProbeLastHeading = 16;   // characters of the last heading the caret's probe compares

}  // namespace

int ReportKindOfLine(const char* firstLine, bool caretProbe) {
    if (!firstLine) return kReportNone;
    size_t count = sizeof kReportHeadings / sizeof kReportHeadings[0];
    size_t available = std::strlen(firstLine);
    for (size_t i = 0; i < count; i++) {
        size_t length = std::strlen(kReportHeadings[i].heading);
        // The short comparison goes by position, so a heading added to the table must stand before
        // the last row.
        if (caretProbe && i == count - 1) length = kCaretProbeLastHeading;
        // A line shorter than the heading is passed over before the comparison; text after the
        // heading does not matter.
        if (available >= length && EqualNoCase(firstLine, kReportHeadings[i].heading, length))
            return kReportHeadings[i].kind;
    }
    return kReportNone;
}

int CrossProbeTextLine(EditingWindow* window, EditingWindow* linked, int line, int column, bool caretProbe) {
    if (!window || !linked || !window->ActiveDataFile || !linked->ActiveDataFile) return 0;
    Cell* first = window->ActiveDataFile;
    // Steps from the head to the document's first member; an empty document has none and gives 0.
    if (!NextItem(first)) return 0;
    std::string heading = TextLineString(first);
    switch (ReportKindOfLine(heading.c_str(), caretProbe)) {
    // The result tells that a handler was called, not that it found or marked an item.
    case kReportBom: CrossProbeBomLine(window, linked, line, column); return 1;
    case kReportPartsList: CrossProbePartsListLine(window, linked, line, column); return 1;
    case kReportNetlistInput: CrossProbeNetlistInputLine(window, linked, line, column); return 1;
    case kReportNetScanLog: CrossProbeNetScanLogLine(window, linked, line, column); return 1;
    case kReportPinList: CrossProbePinListLine(window, linked, line, column); return 1;
    case kReportWireList: CrossProbeWireListLine(window, linked, line, column); return 1;
    case kReportIpcdList: CrossProbeIpcdListLine(window, linked, line, column); return 1;
    default: return 0;   // not a report
    }
}

void SetCrossProbeBlock(EditingWindow* window, int32_t kind, int firstLine, int firstColumn, int lastLine,
                        int lastColumn) {
    if (!window) return;
    // The old block goes first, while its lines are still in the fields: ClearTextBlock repaints
    // the rows they name. The new corners are then filled in before InvalidateTextBlock reads
    // them, and the flags must be set by then because it does nothing when they are 0.
    if (window->Text.BlockFlags) ClearTextBlock(window);
    window->Text.BlockFlags = kind;
    window->Text.BlockStartLine = firstLine;
    window->Text.BlockStartColumn = firstColumn;
    window->Text.BlockEndLine = lastLine;
    window->Text.BlockEndColumn = lastColumn;
    InvalidateTextBlock(window);
}
