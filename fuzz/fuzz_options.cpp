// Fuzz target for the settings option strings and the header records they
// set: every line of the input is applied as an option to a DataFile, as
// the old data file readers and the importers do; then every header record
// is written (both unit contexts, both modes, with and without a layer
// renumbering) and the lines parsed back into a second document. Nothing
// may crash, hang or touch memory it does not own.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "format/headerrecords.h"
#include "format/options.h"
#include "format/records.h"
#include "core/editwindow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EditingWindow* window = NewEditingWindowRecord(kEditorPcb, 0);
    if (!window) return 0;
    Cell* head = CreateDataFile(window, "C:\\fuzz.pcb", KindAndCode(kEditorPcb, 0x4336));
    window->ActiveDataFile = head;
    std::string line;
    for (size_t i = 0; i <= size; i++) {
        if (i == size || data[i] == '\n') {
            ApplySettingsOption(head, line.c_str());
            line.clear();
        } else if (data[i]) {
            line.push_back(char(data[i]));
        }
    }

    LayerRenumbering map = {};
    BuildLayerRenumbering(head, &map);
    Cell* copy = CreateDataFile(nullptr, nullptr, KindAndCode(kEditorSchematic, 0x4336));
    std::vector<char> buffer(1 << 16);
    Cell* contexts[2] = {WindowRing(window), head->link};
    for (Cell* m = NextMember(head); m != head && m->tag == kTagHeaderRecord; m = NextMember(m)) {
        for (Cell* context : contexts) {
            for (int mode : {0, 2}) {
                OutCursor out = OutCursorOf(buffer.data(), buffer.size());
                int length = WriteHeaderRecord(context, m, out, mode, mode ? &map : nullptr);
                if (length < 0 || size_t(length) >= buffer.size()) std::abort();
                ParseNativeRecord(copy, copy, buffer.data(), 0, 0, 0, 1);
            }
        }
    }
    ReleaseCellTree(copy->link);
    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
    return 0;
}
