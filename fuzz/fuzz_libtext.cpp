// Fuzz target for component source-library text: the input is split at its
// line ends into the TextLines of a text document, which is listed as the
// place dialog lists it, searched by the names it lists, and each of its
// first components generated (every gate option), parsed into a board and
// stored back as library lines; the same input is pasted as clipboard text
// into a group of a text library and of a native one. Nothing may crash or
// hang; every generated text that parses gives one Component.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "components/generate.h"
#include "components/libmanager.h"
#include "components/liblines.h"
#include "components/libtext.h"
#include "components/placelists.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/textchain.h"

namespace {

constexpr int kComponentsTried = 24;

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EditingWindow* owner = NewEditingWindowRecord(kEditorText, 0);
    if (!owner) return 0;
    Cell* library = CreateDataFile(owner, "fuzz.lib", KindAndCode(kEditorText, 0x4154));
    Cell* board = CreateDataFile(nullptr, nullptr, KindAndCode(kEditorPcb, 0x4336));
    Cell* stored = CreateDataFile(nullptr, nullptr, KindAndCode(kEditorText, 0x4154));
    owner->ActiveDataFile = library;
    for (const char* line : {kLibraryBanner, "", ""}) AppendTextLine(stored, line);
    for (const std::string& line : SplitLines(data, size)) AppendTextLine(library, line.c_str());

    // Listed as "<current file>" (row 1 after "<no library files>"), then
    // searched by every name listed.
    std::vector<ComponentRow> rows;
    int selected = -1;
    FillLibraryComponents(owner, owner, SelectionCodeOf(1, 0), nullptr, 0, rows, &selected);
    for (size_t i = 0; i < rows.size() && i < size_t(kComponentsTried); i++)
        SelectLibraryComponent(owner, owner, rows[i].column[1].c_str());

    Cell* section = FindEntrySection(library);
    int tried = 0;
    for (Cell* name = section ? FindNameLine(library, section) : nullptr; name && tried < kComponentsTried;
         name = NextNameLine(library, name), tried++) {
        const uint32_t words[3] = {0, 'c' | kGenerateFlip, 'a' | kGenerateAlternate};
        for (uint32_t word : words) {
            Cell* ring = GenerateComponentTextIn(board, name, word, 7);
            if (!ring) std::abort();
            Cell* component = ParseComponentText(board, ring, board, 0, 0, 1);
            if (component && ItemKind(component) != kItemComponent) std::abort();
            std::string field;
            StoreComponentLines(stored, ring, &field);
            if (component) ReleaseCellTree(component);
        }
    }
    // The input as clipboard text pasted into the manager's groups.
    std::string clipboard(reinterpret_cast<const char*>(data), size);
    std::string refused;
    std::vector<Cell*> textGroups = LibraryGroups(stored);
    if (!textGroups.empty()) PasteGroupComponents(stored, textGroups[0], clipboard, &refused);
    std::vector<Cell*> boxes = LibraryGroups(board);
    if (!boxes.empty()) PasteGroupComponents(board, boxes[0], clipboard, &refused);
    ReleaseCellTree(stored->link);
    ReleaseCellTree(board->link);
    ReleaseCellTree(WindowRing(owner));
    FreeEditingWindowRecord(owner);
    return 0;
}
