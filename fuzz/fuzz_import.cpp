// Fuzz target for adding a file to the shown document: the first byte
// chooses the file's name and the (EditorKind << 16) | FileTypeCode asked
// for; the rest is the file, written into the target's scratch folder and
// added to a new PCB document with ImportFileIntoDataFile, then offered to
// ReadPixelFileAsItem. An import that answers 0 must leave the document's
// items as they were and the document unmodified; one that answers 1 marks
// it modified, and one undo must bring back the items as they were and one
// redo the items as imported. A picture item that no image reader takes
// leaves nothing behind.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/decode.h"
#include "core/items.h"
#include "core/undo.h"
#include "format/nativefile.h"
#include "format/records.h"
#include "platform/posix/messagebox_fake.h"
#include "scratch.h"
#include "shell/documents.h"
#include "core/editwindow.h"
#include "shell/import.h"

namespace {

const char* const kNames[] = {"plot.drw", "board.pcb", "picture.png", "notes.txt"};
const uint32_t kKindsAndCodes[] = {0, KindAndCode(kEditorPcb, kFileTypeNative6), kEditorPixel << 16, 0x4335};

// The item records of the document (HeaderRecords, the undo stacks among
// them, left out), as the writer writes them. A picture's pending turn or
// mirror is carried out first, as showing it would: undo and redo decode
// the items they touch, which carries it out too.
std::vector<std::string> Items(EditingWindow* window, Cell* head) {
    std::vector<std::string> items;
    std::string text;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (m->tag == kTagHeaderRecord) continue;
        if (ItemKind(m) == kItemPixelArray) {
            PixelArrayData picture;
            DecodePixelArray(&picture, m);
        }
        WriteElementString(WindowRing(window), m, text, 0.0, 0.0, 0);
        items.push_back(text);
    }
    return items;
}

bool Modified(Cell* head) { return head->subType & kDocModified; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string path = fuzzscratch::Path("import", kNames[data[0] & 3]);
    const uint32_t kindAndCode = kKindsAndCodes[(data[0] >> 2) & 3];
    {
        FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) std::abort();
        std::fwrite(data + 1, 1, size - 1, out);
        std::fclose(out);
    }
    EditingWindow* window = NewEditingWindowRecord(kEditorPcb, 0);
    if (!window) return 0;
    window->SubWindowMark = kSubWindowMark;   // keeps the recall list out
    Cell* head = NewDataFile(window, fuzzscratch::Path("import", "shown.pcb").c_str(), kEditorPcb << 16);
    if (!head) std::abort();
    window->ActiveDataFile = head;
    SetModified(head, 0);

    std::vector<std::string> before = Items(window, head);
    if (ImportFileIntoDataFile(window, path.c_str(), kindAndCode)) {
        std::vector<std::string> imported = Items(window, head);
        if (!Modified(head)) std::abort();
        UndoStep(window, 0);
        if (Items(window, head) != before) std::abort();
        RedoStep(window, 0);
        if (Items(window, head) != imported) std::abort();
    } else if (Items(window, head) != before || Modified(head)) {
        std::abort();
    }

    before = Items(window, head);
    if (!ReadPixelFileAsItem(window, nullptr, path.c_str(), kindAndCode) && Items(window, head) != before)
        std::abort();

    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
    ResetMessageBoxFake();   // the boxes of this input
    return 0;
}
