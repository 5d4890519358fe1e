// Fuzz target for the source-library conversion: the input is split at its
// line ends into the TextLines of a text document (NUL bytes dropped, as the
// text reader drops them) and converted. A conversion must keep the lines
// and their count, leave every display width right, and refuse to convert
// its own result again; a refused text must come back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/datafile.h"
#include "core/textchain.h"
#include "format/libconvert.h"

namespace {

std::vector<std::string> SplitLines(const uint8_t* data, size_t size) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < size; i++) {
        char c = char(data[i]);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < size && data[i + 1] == '\n') i++;
            lines.emplace_back();
        } else if (c != 0) {
            lines.back() += c;
        }
    }
    return lines;
}

std::vector<std::string> Texts(Cell* head, size_t longest) {
    std::vector<std::string> texts;
    std::vector<char> buffer(longest + 1);
    for (Cell* line = NextMember(head); line != head; line = NextMember(line)) {
        int n = CopyCellTextRaw(buffer.data(), buffer.size(), line->link);
        if (line->value != TextDisplayWidth(buffer.data()) && TextDisplayWidth(buffer.data()) < 0xFFFF) std::abort();
        texts.emplace_back(buffer.data(), size_t(n));
    }
    return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Cell* head = CreateDataFile(nullptr, nullptr, KindAndCode(kEditorText, 0x4154));
    if (!head) return 0;
    for (const std::string& line : SplitLines(data, size)) AppendTextLine(head, line.c_str());
    // No rule makes a line longer than its text read with every DOS sign as
    // "ohms" and a few thousand characters of fields.
    const size_t longest = size * 4 + 8192;
    const std::vector<std::string> before = Texts(head, longest);
    int converted = ConvertLegacySourceLibrary(head);
    const std::vector<std::string> after = Texts(head, longest);
    if (after.size() != before.size()) std::abort();
    if (!converted && after != before) std::abort();
    if (converted && ConvertLegacySourceLibrary(head) != 0) std::abort();
    ReleaseCellTree(head->link);
    return 0;
}
