// Fuzz target for the record parser: the input's lines are parsed one after
// the other into a DataFile, as a file or a pasted block is, with and
// without header records and with offsets taken from the input. Every item
// made is then written back (into a bounded buffer and a growing string),
// the written text parsed again, and the pads of every list put in pin
// order, so the writer and the pin sort see every shape the parser can
// build. Nothing may crash, hang or touch memory it does not own.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/items.h"
#include "core/textscan.h"
#include "format/records.h"
#include "core/editwindow.h"

namespace {

// Splits at LF, keeping a CR, as lines arrive from a file or clipboard.
std::vector<std::string> SplitLines(const uint8_t* data, size_t size) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < size; i++) {
        if (data[i] == '\n') lines.emplace_back();
        else if (data[i]) lines.back().push_back(char(data[i]));
    }
    return lines;
}

// Writes every member from the cursor's walk, checking that a record that
// fits the bounded buffer is the text the growing string holds.
void WriteEverything(Cell* context, Cell* head, std::vector<std::string>& written) {
    Cell* item = head;
    LayerRefCache cache = {};
    std::vector<char> bounded(512);
    while (NextItem(item)) {
        std::string text;
        int length = WriteElementString(context, item, text, 0.5, -0.25, 0, &cache);
        if (length < 0 || size_t(length) != text.size()) std::abort();
        OutCursor out = OutCursorOf(bounded.data(), bounded.size());
        int small = WriteElementRecord(context, item, out, 0.5, -0.25, 0, &cache);
        if (out.truncated ? small != 0 || bounded[0] != 0 : text != bounded.data()) std::abort();
        if (ItemKind(item) == kItemComponent || item->tag == 0) SortPadsByPin(item->tag == 0 ? item : item->link);
        written.push_back(text);
    }
    SortPadsByPin(head);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EditingWindow* window = NewEditingWindowRecord(kEditorPcb, 0);
    if (!window) return 0;
    Cell* head = CreateDataFile(window, "C:\\fuzz.pcb", KindAndCode(kEditorPcb, 0x4336));
    window->ActiveDataFile = head;
    int headerFlag = size > 0 && (data[0] & 1);
    double dx = size > 1 ? data[1] / 16.0 : 0.0;

    // Line by line as a file reader does, with the state of a run.
    RecordRun run = {};
    Cell* cursor = head;
    for (const std::string& line : SplitLines(data, size))
        cursor = ParseNativeRecord(head, cursor, line.c_str(), dx, -dx, 3, headerFlag, &run);
    // A whole text passed at once, as block copies do.
    std::string whole(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    ParseNativeRecord(head, head, whole.c_str(), 0, 0, 0, headerFlag);

    std::vector<std::string> written;
    WriteEverything(WindowRing(window), head, written);
    WriteEverything(head->link, head, written);

    // What was written must read back without trouble, into its own list,
    // both with and without the state of a run.
    Cell* copy = CreateDataFile(nullptr, nullptr, KindAndCode(kEditorPcb, 0x4336));
    cursor = copy;
    RecordRun copyRun = {};
    for (const std::string& text : written)
        cursor = ParseNativeRecord(copy, cursor, text.c_str(), 0.5, -0.25, 0, 0, size % 2 ? &copyRun : nullptr);
    ReleaseCellTree(copy->link);

    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
    return 0;
}
