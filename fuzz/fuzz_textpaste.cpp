// Fuzz target for text pasted into a text window from other programs or as
// one of the three block kinds: the first byte chooses the kind (character,
// column or line block) and the caret line, the second the caret column; the
// rest is the pasted text, with whatever line breaks, NULs and tabs it holds.
// The paste must keep the window's line count true to the document, and one
// undo must bring back the document's lines as they were.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/textchain.h"
#include "core/textview.h"
#include "platform/posix/messagebox_fake.h"
#include "text/textclip.h"
#include "text/textedit.h"
#include "text/textundo.h"

namespace {

const char* const kLines[] = {"alpha", "", "\tbeta  gamma", "delta ", "epsilon zeta eta theta"};
const int kKinds[] = {kClipCharacters, kClipColumns, kClipLines, kClipCharacters};

std::vector<std::string> Lines(Cell* head) {
    std::vector<std::string> lines;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (m->tag == kTagTextLine) lines.push_back(TextLineString(m));
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 1 << 16) return 0;
    EditingWindow* window = NewEditingWindowRecord(kEditorText, 0);
    if (!window) return 0;
    Cell* head = CreateDataFile(window, nullptr, uint32_t(kEditorText) << 16);
    if (!head) std::abort();
    window->ActiveDataFile = head;
    const int count = sizeof kLines / sizeof kLines[0];
    for (const char* line : kLines) AppendTextLine(head, line);
    window->Text.TextLineCount = count + 1;
    window->Text.LineHeight = 16;
    window->Text.TextClientHeight = 160;

    window->Text.CaretLineIndex = (data[0] >> 2) % count;
    window->Text.CaretColumn = data[1];
    window->Text.CaretLineCell = nullptr;
    const std::vector<std::string> before = Lines(head);
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    PasteTextAs(window, text, kKinds[data[0] & 3]);
    std::vector<std::string> after = Lines(head);
    if (window->Text.TextLineCount != int(after.size()) + 1) std::abort();
    if (window->Text.CaretLineIndex < 0 || window->Text.CaretLineIndex > int(after.size())) std::abort();
    UndoTextEvent(window, 0);
    if (Lines(head) != before) std::abort();

    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
    ResetMessageBoxFake();
    return 0;
}
