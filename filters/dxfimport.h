// The DXF importer: an ASCII DXF drawing becomes a drawing document. Layers
// come from the TABLES section; LINE, POLYLINE, SPLINE, SOLID, TRACE,
// CIRCLE, ARC, TEXT and ATTRIB entities become Items; INSERTs become
// Components holding copies of their blocks (dxfblocks.cpp). Shared by the
// two files of the importer; only ImportDxf is used outside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/bufferedfile.h"
#include "core/cell.h"
#include "core/tables.h"
#include "filters/importparts.h"

struct EditingWindow;

constexpr uint16_t kFileTypeDxf = 0x4458;   // "DX"

// Reads a DXF drawing; 0x44458, or 0 when the file is not taken. A name
// ending in ".dxf" is taken without a content test. A taken file is
// refused (0) too when a read error cut it short, an item could not be
// made, or its INSERTs would make more than kDxfInsertItems items: that is
// counted before any of them is made.
uint32_t ImportDxf(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName, uint16_t code);

// ImportDxf with another bound on the items that INSERTs may make.
uint32_t ImportDxfBounded(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                          uint16_t code, size_t insertItems);

// Bounds of the block expansion: a reference nested deeper than this adds
// nothing (so a cycle of blocks ends), and no file makes more items than
// this through its INSERTs.
constexpr int kDxfInsertDepth = 16;
constexpr size_t kDxfInsertItems = kImportItemLimit;
// Nor are more references followed than this, so blocks that reference
// one another and make few or no items still end soon.
constexpr size_t kDxfInsertReferences = 2000000;

// One block of the BLOCKS section, held apart from the document while the
// file is read: its base point and a ring of its Items and references.
struct DxfBlock {
    std::string name;
    double baseX, baseY;
    Cell* ring;   // a ring head of its own
};

// A reference: where a block goes, how scaled and turned.
struct DxfTransform {
    double baseX, baseY;       // the block's base point
    double scaleX, scaleY;
    double rotation;           // turns
    double insertX, insertY;
    double sine, cosine;       // of the rotation, found once for all the points it turns
};

// An INSERT read inside a block; its placeholder cell holds its index
// (word A).
struct DxfInsert {
    uint32_t name;             // index into DxfImportState::insertNames
    DxfTransform place;
};

// Names as written in the file (before letters are folded), hashed for
// look-ups by a string_view of the group's value, each with a number: a
// layer's number, or the index of an INSERT's block name.
struct DxfNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
using DxfNameNumbers = std::unordered_map<std::string, uint32_t, DxfNameHash, std::equal_to<>>;

// Distinct layer names remembered per import; further names are looked up
// in the document's layer table each time.
constexpr size_t kDxfLayerNamesKept = 4096;

// The layer names met last, tried before the table of names: a drawing's
// entities mostly take turns among a few layers.
constexpr int kDxfRecentLayers = 4;
struct DxfRecentLayer {
    std::string name;
    uint16_t number;
};

struct DxfImportState {
    BufferedFile* file;
    Cell* dataFile;
    Cell* target;                  // the DataFile ring or a block's ring
    int code;                      // of the current group, -1 at the end of the file
    std::string_view value;        // of the current group, blanks and CR cut off its end; it lies in
                                   //   the file's buffer or line, valid until the next group is read
    TableCursors cursors;          // layer look-ups by name
    DxfNameNumbers layerNumbers;   // name -> layer number of the names met so far
    DxfRecentLayer recentLayers[kDxfRecentLayers];
    int recentLayerNext;           // the entry the next name met replaces
    std::vector<DxfBlock> blocks;
    std::vector<DxfInsert> inserts;
    std::vector<std::string> insertNames;     // the block names INSERTs give, each once
    DxfNameNumbers insertNameIndex;           // name -> its index in insertNames
    uint32_t lastInsertName;                  // the index found last, tried first
    // Per insert name, the blocks of that name (letters folded), found when
    // the name is first placed; emptied when a block is added.
    std::vector<std::vector<uint32_t>> blocksOfName;
    std::vector<bool> blocksOfNameFound;
    std::vector<DxfTransform> transforms;     // scratch of MakeComponent
    size_t expanded;               // items made by INSERTs so far
    size_t insertItems;            // at most this many
    size_t followed;               // references followed by INSERTs so far
    // Per block and depth, the items it makes when placed there (SIZE_MAX:
    // not counted yet); emptied when a block is added.
    std::vector<size_t> expansionCounts;
    ImportTally tally;             // read errors, items not made, INSERTs past insertItems
};

// The next group into the state; its code, -1 at the end of the file.
int ReadDxfGroup(DxfImportState& s);
double DxfGroupReal(const DxfImportState& s);
int32_t DxfGroupInteger(const DxfImportState& s);
uint16_t DxfLayerNumber(DxfImportState& s);
// Reads entities from the current group (a code-0 name) while they are of
// a kind it reads; returns on the first other name or the end of the file.
void ReadDxfEntity(DxfImportState& s);

// dxfblocks.cpp
void ReadDxfBlocks(DxfImportState& s);
void ReadDxfEntities(DxfImportState& s);
void ReadDxfInsert(DxfImportState& s);
// Frees the blocks' rings.
void ReleaseDxfBlocks(DxfImportState& s);
