// Fuzz target for the bracket groups, the colouring and the spelling look-up
// of the text editor: the first byte chooses the document's name (and so
// its language mode) and the caret line, the second the caret column; the
// rest is the document. Moving to the top or bottom of the group around the
// caret and marking it must leave the caret on a line of the document and a
// marked block inside it. Each line is coloured from the state the painter
// would find for it, every span inside the line. The lines, each ended by a
// NUL, are also a word list of the lexicon's layout, in which every line is
// looked up (the first 32) and offered suggestions for.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/docinfo.h"
#include "core/editwindow.h"
#include "core/textchain.h"
#include "core/textview.h"
#include "platform/posix/messagebox_fake.h"
#include "text/spelling.h"
#include "text/textcolour.h"
#include "text/textedit.h"
#include "text/textgroups.h"

namespace {

const char* const kNames[] = {"C:\\a.c", "C:\\page.html", "C:\\notes.txt", "C:\\boot.asm"};

void CheckPlaces(EditingWindow* window, int count) {
    if (window->Text.CaretLineIndex < 0 || window->Text.CaretLineIndex > count || window->Text.CaretColumn < 0) std::abort();
    if ((window->Text.BlockFlags & kBlockMarked) &&
        (window->Text.BlockStartLine < 0 || window->Text.BlockEndLine < window->Text.BlockStartLine || window->Text.BlockEndLine > count))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 1 << 14) return 0;
    std::vector<std::string> lines(1);
    for (size_t i = 2; i < size; i++) {
        if (data[i] == '\n') lines.emplace_back();
        else if (data[i]) lines.back().push_back(char(data[i]));
    }
    EditingWindow* window = NewEditingWindowRecord(kEditorText, 0);
    if (!window) return 0;
    Cell* head = CreateDataFile(window, kNames[data[0] & 3], uint32_t(kEditorText) << 16);
    if (!head) std::abort();
    window->ActiveDataFile = head;
    for (const std::string& line : lines) AppendTextLine(head, line.c_str());
    const int count = int(lines.size());
    window->Text.TextLineCount = count + 1;
    window->Text.LineHeight = 16;
    window->Text.TextClientHeight = 160;

    int (*const kCommands[])(EditingWindow*) = {TopOfGroup, BottomOfGroup, MarkGroup, MarkBracketGroup};
    for (auto command : kCommands) {
        window->Text.CaretLineIndex = (data[0] >> 2) % count;
        window->Text.CaretColumn = data[1];
        window->Text.CaretLineCell = nullptr;
        window->Text.BlockFlags = 0;
        command(window);
        CheckPlaces(window, count);
    }

    const int syntax = TextSyntaxKind(head);
    std::vector<TextSpan> spans;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (m->tag != kTagTextLine) continue;
        const std::string text = TextLineString(m);
        ColourState state = ColourStateAtLine(m, syntax);
        ColourTextLine(text.c_str(), state, spans);
        for (const TextSpan& span : spans)
            if (span.start < 0 || span.length < 0 || size_t(span.start) + size_t(span.length) > text.size())
                std::abort();
    }

    std::vector<char> list = {0, 0};
    for (const std::string& line : lines) list.insert(list.end(), line.c_str(), line.c_str() + line.size() + 1);
    list.push_back(0), list.push_back(0);
    std::vector<char> suggestions;
    for (size_t i = 0; i < lines.size() && i < 32; i++) {   // each walks the whole list
        const std::string& line = lines[i];
        LookupWord(line.c_str(), list.data(), list.size());
        int n = SuggestWords(suggestions, line.c_str(), list.data(), list.size());
        if (n < 0 || n > kMaxSuggestions || suggestions.empty() || suggestions.back() != 0) std::abort();
    }

    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
    ResetMessageBoxFake();
    return 0;
}
