// Fuzz target for BOM import: the input is a comma-separated bill of
// material or parts list applied to a board with two components. Whatever
// the text holds, the document stays whole, fields stay within their
// limits and no more components are applied than the text has fields.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/componentfields.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/textchain.h"
#include "nets/bomimport.h"
#include "platform/posix/messagebox_fake.h"

namespace {

Cell* AddPart(Cell* head, const char* reference) {
    Cell* item = ListAppendTagged(head, MakeItemTagWord(kItemComponent, 0, 0));
    Cell* inner = AllocCell();
    if (!item || !inner) std::abort();
    MakeRingOfOne(inner);
    item->link = inner;
    inner->link = item;
    Cell* header = ListAppendTagged(inner, kHeaderKeyFileName);
    Cell* last = header;
    for (uint8_t code : {kCompX, kCompY, kCompX1, kCompY1, kCompX2, kCompY2})
        last = ChainAppendValue(last, code, 6, WordOf(0.0), WordOfInt(0));
    StoreCellText(last, "0805");
    Cell* label = ListAppendTagged(inner, uint32_t(kTagHeaderRecord) | 1u << 8);
    StoreCellText(label, reference);
    return item;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 13) return 0;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    EditingWindow* window = NewEditingWindowRecord(kEditorPcb, 0);
    if (!window) std::abort();
    Cell* head = CreateDataFile(window, "C:\\board.pcb", uint32_t(kEditorPcb) << 16);
    window->ActiveDataFile = head;
    Cell* parts[2] = {AddPart(head, "R1"), AddPart(head, "C1")};
    const std::string names[10] = {"Pattern", "Reference ID", "Type/Value", "Modifier", "Part number",
                                   "Manufacturer", "Vendor", "Price", "Description", "SCH Symbol"};
    NetlistRun run;
    if (!BeginNetlistRun(&run, window, data[0] & 7)) std::abort();
    int applied = ReadBomText(&run, text, names);
    // A grouped row names one component per reference field, a
    // per-component row one: never more than fields there are.
    int fields = 1;
    for (char c : text) fields += c == ',' || c == '\n';
    if (applied < 0 || applied > fields) std::abort();
    EndBomImport(&run);
    if (window->ActiveDataFile != head) std::abort();
    for (Cell* part : parts) {
        char field[300];
        for (int n = 0; n < 10; n++)
            if (size_t(GetComponentField(part, field, sizeof field, n, -1)) > kNetlistFieldLimit + 4 * 253) std::abort();
    }
    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
    ResetMessageBoxFake();
    return 0;
}
