// Fuzz target for find and replace in a text window: the first byte holds
// the search flags (case, verbatim, whole word) and the caret line, the
// input's first line is the search text or pattern, its second the
// replacement with its escapes, the rest the document. A search hit must be
// marked as a one-line block on an existing line; Replace All must end, and
// one undo must bring back the document's lines as they were.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/searchtext.h"
#include "core/textchain.h"
#include "core/textview.h"
#include "platform/posix/messagebox_fake.h"
#include "text/textsearch.h"
#include "text/textedit.h"
#include "text/textundo.h"

namespace {

std::vector<std::string> Lines(Cell* head) {
    std::vector<std::string> lines;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m))
        if (m->tag == kTagTextLine) lines.push_back(TextLineString(m));
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 14) return 0;
    const int flags =
        data[0] & (kTextSearchCaseSensitive | kTextSearchVerbatim | kTextSearchWholeWord);
    std::vector<std::string> parts(1);
    for (size_t i = 1; i < size; i++) {
        if (data[i] == '\n') parts.emplace_back();
        else if (data[i]) parts.back().push_back(char(data[i]));
    }
    while (parts.size() < 3) parts.emplace_back();
    const std::string pattern = parts[0].substr(0, kTextSearchSize - 1);
    const std::string replacement = parts[1].substr(0, kTextSearchSize - 1);

    EditingWindow* window = NewEditingWindowRecord(kEditorText, 0);
    if (!window) return 0;
    Cell* head = CreateDataFile(window, nullptr, uint32_t(kEditorText) << 16);
    if (!head) std::abort();
    window->ActiveDataFile = head;
    for (size_t i = 2; i < parts.size(); i++) AppendTextLine(head, parts[i].c_str());
    const int count = int(parts.size()) - 2;
    window->Text.TextLineCount = count + 1;
    window->Text.LineHeight = 16;
    window->Text.TextClientHeight = 160;
    window->Text.CaretLineIndex = (data[0] >> 4) % count;
    window->Text.CaretColumn = 0;
    window->Text.CaretLineCell = nullptr;
    const std::vector<std::string> before = Lines(head);

    if (FindText(window, pattern.c_str(), flags, 0)) {
        if (window->Text.BlockStartLine != window->Text.BlockEndLine || window->Text.BlockStartLine < 0 ||
            window->Text.BlockStartLine >= count)
            std::abort();
        ReplaceFoundText(window, replacement.c_str());
        UndoTextEvent(window, 0);
        if (Lines(head) != before) std::abort();
    }
    window->Text.CaretLineIndex = 0;
    window->Text.CaretColumn = 0;
    window->Text.CaretLineCell = nullptr;
    window->Text.BlockFlags = 0;
    if (ReplaceAllText(window, pattern.c_str(), replacement.c_str(), flags)) {
        if (window->Text.TextLineCount != int(Lines(head).size()) + 1) std::abort();
        UndoTextEvent(window, 0);
        if (Lines(head) != before) std::abort();
    }

    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
    ResetMessageBoxFake();
    return 0;
}
