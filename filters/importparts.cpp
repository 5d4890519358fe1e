// What the foreign CAD importers share (see importparts.h).
#include "filters/importparts.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "core/casefold.h"
#include "core/datafile.h"
#include "format/options.h"
#include "format/version3.h"

// A requested code of 0 means the caller names no format, and every rule answers it with the
// content test. Only rule B ever answers kImportTake.
ImportStep ImportStepFor(ImportRule rule, uint16_t ownCode, uint16_t requested) {
    switch (rule) {
    case kRuleA:
        return requested == 0 || requested == ownCode ? kImportTest : kImportRefuse;
    case kRuleAPrime:
        return requested == 0 || requested == ownCode || requested == 0xFFFF ? kImportTest : kImportRefuse;
    case kRuleB:
        if (requested == 0) return kImportTest;
        return requested == ownCode ? kImportTake : kImportRefuse;
    case kRuleC:   // ownCode names the one code refused
        // The test for 0 matters when ownCode is 0: such a row then refuses nothing, and an
        // unnamed format still gets its content test.
        return requested == ownCode && requested != 0 ? kImportRefuse : kImportTest;
    case kRuleD:
        return requested == 0 ? kImportTest : kImportRefuse;
    case kRuleE:
        return kImportTest;
    }
    // Reached only by a value outside the enum, which is refused.
    return kImportRefuse;
}

// The wide parameter lets the range check come before the narrowing: 65536 gives 0xFFFE here,
// where a bare cast would wrap it to layer 0. -1 and 65535 give 0xFFFE too.
uint16_t BoundImportLayer(int64_t number) {
    if (number < 0 || number > kImportSharedLayer) return kImportSharedLayer;
    return uint16_t(number);
}

Cell* GetImportLayerByName(Cell* head, uint8_t type, uint32_t screenColour, uint32_t printColour,
                           const char* name, TableCursors* cursors) {
    if (!head || !name) return GetLayerByName(head, type, screenColour, printColour, name, cursors);
    // Declared outside the loop because `name` points into it on the next pass.
    std::string own;
    // Twice at most: a suffixed name can be the Ratnest's own name only once.
    for (int tries = 0; tries < 3; tries++) {
        const std::string_view trimmed(name, TrimmedLength(name, std::strlen(name)));
        // "Ratnest" is not looked up at all: it would make the Ratnest layer.
        if (!EqualNoCase(trimmed, "Ratnest")) {
            Cell* layer = GetLayerByName(head, type, screenColour, printColour, name, cursors);
            if (!layer || layer->value != kRatnestLayer) return layer;
        }
        // On a later pass `trimmed` views the text of `own` itself, so the new name is built as a
        // temporary before the assignment replaces that text. "RATNEST" becomes "RATNEST
        // (imported)", which the next pass looks up.
        own = std::string(trimmed) + kImportOwnLayerSuffix;
        name = own.c_str();
    }
    return nullptr;
}

uint16_t ImportLayerByName(Cell* head, uint8_t type, uint32_t screenColour, uint32_t printColour,
                           const char* name, TableCursors* cursors) {
    Cell* layer = GetImportLayerByName(head, type, screenColour, printColour, name, cursors);
    return layer ? layer->value : kImportSharedLayer;
}

void ApplyImportOptions(Cell* head, const char* const* options, size_t count) {
    for (size_t i = 0; i < count; i++) ApplySettingsOption(head, options[i]);
}

void ApplyImportV3Options(Cell* head, const char* const* options, size_t count) {
    V3ImportUnit unit = {1.0, 0, 0};
    for (size_t i = 0; i < count; i++) ApplyV3SettingsOption(head, options[i], unit);
}

int HasUnitsRecord(Cell* head) { return FindHeaderRecord(head, kHeaderKeyUnits) != nullptr; }

int MoreFileBytes(BufferedFile* file) {
    // Peeked for its effect on the buffer, so it must come before position and count are compared;
    // the byte itself is not used.
    PeekFileByte(file);
    return file->position < file->count;
}

// An empty array counts as finite.
int AllFinite(const double* values, size_t count) {
    for (size_t i = 0; i < count; i++)
        if (!std::isfinite(values[i])) return 0;
    return 1;
}

int SetImportLayer(Cell* head, uint16_t number, uint8_t type, uint32_t screenColour, uint32_t printColour,
                   const char* name) {
    Cell* record = GetNumberedHeaderRecord(head, kHeaderKeyLayer, number);
    if (!record) return 0;
    // The old cells go first, so nothing of an earlier definition stays behind the new ones. When
    // an append then fails, the record is left without its full contents.
    FreeChain(record);
    CellWord screen;
    screen.u = screenColour;
    CellWord print;
    print.u = printColour;
    // Each append continues from the cell before it, giving the order screen colour with type,
    // print colour, name.
    Cell* colour = ChainAppendValue(record, kLayerCodeScreen, type, screen, WordOfInt(-1));
    Cell* printCell = colour ? ChainAppendValue(colour, kLayerCodePrint, 0, print, WordOfInt(0)) : nullptr;
    if (!printCell) return 0;
    StoreTextChunks(printCell, name);
    return 1;
}

// Without a file the starting error is 0.
ImportTally StartImportTally(const BufferedFile* file, size_t itemLimit) {
    return ImportTally{file ? file->error : 0, false, 0, itemLimit};
}

Cell* ImportMade(ImportTally* tally, Cell* item) {
    if (!item) tally->failed = true;
    return item;
}

bool ImportRoomFor(ImportTally* tally, size_t count) {
    // Subtracting keeps the comparison from overflowing, and `items` never passes the limit
    // because it grows only below. With a limit of 2000000 and 1999990 made, 10 more fit and 11
    // fail. One failure refuses all later requests.
    if (tally->failed || count > tally->itemLimit - tally->items) {
        tally->failed = true;
        return false;
    }
    tally->items += count;
    return true;
}

int ImportWhole(const ImportTally* tally, const BufferedFile* file) {
    if (tally->failed) return 0;
    // An error number already set at the start is not held against this import: with errorBefore
    // 5, a 5 at the end passes and a 7 does not.
    return file->error == 0 || file->error == tally->errorBefore;
}
