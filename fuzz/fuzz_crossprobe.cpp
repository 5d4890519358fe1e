// Fuzz target for cross-probing from a report's lines: the first byte
// chooses the report's heading (or leaves the input's first line as its
// own) and whether the caret or the mouse probes, the second the column;
// the rest are the report's lines. Every line is probed into a PCB window,
// which must be left with its document, whatever the line holds.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/textchain.h"
#include "core/textview.h"
#include "platform/posix/messagebox_fake.h"
#include "text/textcrossprobe.h"

namespace {

const char* const kHeadings[] = {"BILL OF MATERIAL",  "COMPONENT PARTS LIST", "NETLIST INPUT",
                                 "NETSCAN ERROR LOG", "COMPONENT PIN LIST",   "SIGNAL WIRE LIST",
                                 "C  IPC-D SIGNAL LIST"};
constexpr size_t kHeadingCount = sizeof kHeadings / sizeof kHeadings[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 1 << 13) return 0;
    std::vector<std::string> lines(1);
    const size_t heading = (data[0] >> 1) % (kHeadingCount + 1);
    if (heading < kHeadingCount) lines.back() = kHeadings[heading], lines.emplace_back();
    for (size_t i = 2; i < size; i++) {
        if (data[i] == '\n') lines.emplace_back();
        else if (data[i]) lines.back().push_back(char(data[i]));
    }
    const bool caretProbe = data[0] & 1;
    if (ReportKindOfLine(lines[0].c_str(), caretProbe) == kReportNone && heading < kHeadingCount && !caretProbe)
        std::abort();   // a whole heading always names its report

    EditingWindow* window = NewEditingWindowRecord(kEditorText, 0);
    EditingWindow* linked = NewEditingWindowRecord(kEditorPcb, 0);
    if (!window || !linked) std::abort();
    Cell* head = CreateDataFile(window, nullptr, uint32_t(kEditorText) << 16);
    window->ActiveDataFile = head;
    for (const std::string& line : lines) AppendTextLine(head, line.c_str());
    window->Text.TextLineCount = int(lines.size()) + 1;
    Cell* board = CreateDataFile(linked, nullptr, uint32_t(kEditorPcb) << 16);
    linked->ActiveDataFile = board;

    for (int line = 0; line <= int(lines.size()); line++) {
        CrossProbeTextLine(window, linked, line, data[1], caretProbe);
        if (linked->ActiveDataFile != board) std::abort();
    }

    ReleaseCellTree(WindowRing(linked));
    FreeEditingWindowRecord(linked);
    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
    ResetMessageBoxFake();
    return 0;
}
