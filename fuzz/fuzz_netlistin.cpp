// Fuzz target for net list input: the input is one net list file's text,
// read in the own form or the Protel/Tango form (its first line decides)
// into a board with two components, a signal and a track; a second pass
// reads it into a schematic. Whatever the text holds, the documents stay
// whole and the node count stays within the lines read.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/tables.h"
#include "core/textchain.h"
#include "nets/netlistin.h"
#include "platform/posix/messagebox_fake.h"

namespace {

void AddPart(Cell* head, const char* reference, double x) {
    Cell* item = ListAppendTagged(head, MakeItemTagWord(kItemComponent, 0, 0));
    Cell* inner = AllocCell();
    if (!item || !inner) std::abort();
    MakeRingOfOne(inner);
    item->link = inner;
    inner->link = item;
    Cell* header = ListAppendTagged(inner, kHeaderKeyFileName);
    Cell* last = header;
    for (uint8_t code : {kCompX, kCompY, kCompX1, kCompY1, kCompX2, kCompY2})
        last = ChainAppendValue(last, code, 6, WordOf(code == kCompX ? x : 0.0), WordOfInt(0));
    StoreCellText(last, "DIP");
    Cell* label = ListAppendTagged(inner, uint32_t(kTagHeaderRecord) | 1u << 8);
    StoreCellText(label, reference);
    for (int pin = 1; pin <= 3; pin++)
        NewPadItem(inner, 1, 1, 0, 0.06, 0.06, 0.03, x + 0.1 * pin, 0, 0, pin, nullptr, nullptr);
}

void ReadInto(int kind, const std::string& text, const uint8_t options) {
    EditingWindow* window = NewEditingWindowRecord(kind, 0);
    if (!window) std::abort();
    Cell* head = CreateDataFile(window, "C:\\board.pcb", uint32_t(kind) << 16);
    window->ActiveDataFile = head;
    char name[] = "GND";
    Cell* signal = GetSignalName(head, name);
    AddPart(head, "R1", 0);
    AddPart(head, "U1a", 1);
    NewLineItem(head, 1, 0, 6, 0.01, 0, 0, 1, 0, signal);
    NetlistRun run;
    if (!BeginNetlistRun(&run, window, options & 7)) std::abort();
    // A line may list many nodes ("|signal|R1-1|U1-3"), but each node
    // connected is a text of its own: never more nodes than characters.
    int nodes = ReadNetlistText(&run, text);
    if (nodes < 0 || nodes > int(text.size())) std::abort();
    EndNetlistRun(&run);
    if (window->ActiveDataFile != head) std::abort();
    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 13) return 0;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    ReadInto(kEditorPcb, text, data[0]);
    ReadInto(kEditorSchematic, text, data[0]);
    ResetMessageBoxFake();
    return 0;
}
