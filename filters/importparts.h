// What the foreign CAD importers share: the requested-code rules, their
// document set-up by option strings, layers that numbers and names from a
// file may ask for (bounded, never layer 0 by wrap-around nor the Ratnest),
// and small tests on the bytes of the first block. Each importer's own
// reading is in its own file beside this one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/bufferedfile.h"
#include "core/cell.h"
#include "core/tables.h"

struct EditingWindow;

// The six ways an importer treats the requested code (only its low 16 bits
// count): whether it runs its content test, takes the file without one, or
// answers 0 at once.
enum ImportRule {
    kRuleA,        // 0 and own code: content test; else 0
    kRuleAPrime,   // 0, own code and 0xFFFF: content test; else 0
    kRuleB,        // 0: content test; own code: taken untested; else 0
    kRuleC,        // content test for every code but the one refused
    kRuleD,        // 0: content test; else 0
    kRuleE,        // content test for every code
};

// What a rule says for a requested code.
enum ImportStep { kImportRefuse, kImportTest, kImportTake };
ImportStep ImportStepFor(ImportRule rule, uint16_t ownCode, uint16_t requested);

// The layer that items go to once no layer number is free, and that numbers
// from a file outside 0..0xFFFE go to: every such item shares it.
constexpr uint16_t kImportSharedLayer = 0xFFFE;

// A layer number read from a file as it stands when it lies in 0..0xFFFE,
// else kImportSharedLayer.
uint16_t BoundImportLayer(int64_t number);

// GetLayerByName for a name read from a file, which never answers the
// Ratnest layer: a name that would reach it ("Ratnest" in any letter case,
// or the name the document's Ratnest layer carries) gets a drawing layer of
// its own under the name with kImportOwnLayerSuffix added, the same one
// each time. Null when no number is free or the pool gives out.
Cell* GetImportLayerByName(Cell* head, uint8_t type, uint32_t screenColour, uint32_t printColour,
                           const char* name, TableCursors* cursors = nullptr);
constexpr const char* kImportOwnLayerSuffix = " (imported)";

// GetImportLayerByName's number; kImportSharedLayer when no number is free
// (or the pool gave out).
uint16_t ImportLayerByName(Cell* head, uint8_t type, uint32_t screenColour, uint32_t printColour,
                           const char* name, TableCursors* cursors = nullptr);

// Applies the option strings in order with ApplySettingsOption.
void ApplyImportOptions(Cell* head, const char* const* options, size_t count);
// Applies the layer options "-yN:colourIndex,type,name" of the HPGL and
// G-code importers as the version 3 parser reads them.
void ApplyImportV3Options(Cell* head, const char* const* options, size_t count);

// 1 when the DataFile has a Units record: a document the file is added into.
int HasUnitsRecord(Cell* head);

// 1 when the file still has bytes to read from its position.
int MoreFileBytes(BufferedFile* file);

// 1 when every value is a finite number.
int AllFinite(const double* values, size_t count);

// Writes the LayerRecord of the number (replacing what it held) as the
// "-y" option does, for numbers the option cannot carry (it keeps eight
// bits). 1, or 0 when the pool gives out.
int SetImportLayer(Cell* head, uint16_t number, uint8_t type, uint32_t screenColour, uint32_t printColour,
                   const char* name);

// ---- Whether an import read its whole file and made every item.

// The most items one import may make through definitions it repeats (a
// GenCAD shape placed by each of its components, DXF blocks inserted into
// one another): past it a small file could fill the memory, so the import
// is refused.
constexpr size_t kImportItemLimit = 2000000;

// Kept by an importer from its start: a read error ends the lines as the
// file's end would, and the pool may give out while an item is made, so
// the importer asks at its end whether what it read and made is whole. One
// that is not answers 0, and its caller releases what it added. The picture
// readers that read on by the file's size keep one for the read error too.
struct ImportTally {
    int errorBefore;    // the file's error number when the import began
    bool failed;        // an item could not be made, or would pass the limit
    size_t items;       // items made through repeated definitions so far
    size_t itemLimit;   // at most this many
};
ImportTally StartImportTally(const BufferedFile* file, size_t itemLimit = kImportItemLimit);
// The item (or record) just made, answered as it is; null (the pool gave
// out) marks the import failed.
Cell* ImportMade(ImportTally* tally, Cell* item);
// Room for `count` more items made from repeated definitions: false, and
// the import marked failed, when they would pass the limit. Asked before
// they are made, so a refused file costs no more than the items allowed.
bool ImportRoomFor(ImportTally* tally, size_t count);
// 1 when no read error cut the file short since the start and every item
// was made: the import may answer its code.
int ImportWhole(const ImportTally* tally, const BufferedFile* file);
