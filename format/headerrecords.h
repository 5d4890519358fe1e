// Header records in the native text format: a document's set-up (units,
// grids, display, layers, print, block, net-scan, isolation and output
// set-ups, the defaults of new items) written one record line each and read
// back into the HeaderRecords at the head of a DataFile. The record line
// grammar and the dispatch by keyword are records.h's; item records are not
// here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/cell.h"
#include "core/tables.h"
#include "core/textcursor.h"

// ---- Layer renumbering for a file. A data file numbers its layers by the
// order of their Layer lines, so a save writes every layer number through
// this map (old number -> number written): the k-th LayerRecord becomes k,
// the ratsnest layer stays 0xFFFF, and every other number becomes 0. Only
// the text is renumbered; the open document keeps its numbers. The map
// holds one entry per layer the document has, so building it costs what
// the document's layers cost, not what the number range would.
struct LayerNumberChange {
    uint16_t old;       // the number in the document
    uint16_t written;   // the number in the file
};
struct LayerRenumbering {
    int changed;                              // layers whose number changes; 0: the map is the identity
    std::vector<LayerNumberChange> layers;    // ascending by old number, one entry per number
};

// Builds the map for the document's LayerRecords, visited in number order up
// to the ratsnest layer or the first record that is not a LayerRecord.
// Answers the number of layers whose number changes; with 0 the map leaves
// every number as it is. 0 (an identity map) for a null head.
int BuildLayerRenumbering(Cell* head, LayerRenumbering* map);
// The number a layer is written with: mapped through the map when it
// changes anything, else the layer itself (also for a null map).
uint16_t RenumberedLayer(const LayerRenumbering* map, uint16_t layer);
// The layer a number without a LayerRecord joins in the file: when the map
// writes it as the number of the first LayerRecord (it changes something
// and the layer is neither among its records nor the ratsnest layer), the
// document's number of that record, which the reader will give the item;
// -1 when the layer is written as itself or as its own record's number.
int JoinedLayer(const LayerRenumbering* map, uint16_t layer);

// ---- Writing

// Writes the record line of a HeaderRecord at the cursor (NUL-terminated,
// no line end). The unit context is an EditingWindow's header or a
// DataFileNode (values.h); the EditorKind of its DataFile decides which
// records a file holds. `mode` 0 writes every record and field; any other
// mode (the file writer's 2) leaves out the Sequence fields, the Font,
// Signal and Pin records and the FileType of Units, writes the net-scan,
// flood-fill, isolation and Gerber records only for a PCB and AutoRoute only
// for a PCB or a schematic. Layer numbers are written through `renumbering`
// when it is given. A record without a writer is written as "Unknown::
// CtlCode:" and its number.
//
// Answers the characters written; 0 for a record left out, and 0 with the
// cursor marked truncated and nothing written when the line did not fit.
int WriteHeaderRecord(Cell* context, Cell* record, OutCursor& out, int mode,
                      const LayerRenumbering* renumbering = nullptr);

// A unit name as the Units record keeps it, so that it reads back whole
// wherever it is written right behind a number: at most 7 characters;
// blanks, control characters, "," and ";" become "_", and so does a first
// character that the number would take when read (a digit, ".", "/").
std::string UnitNameOf(const char* text, size_t length);

// ---- Reading

// A new HeaderRecord of the key (Library, GerberFile) after the last one of
// its key, numbered one above the highest (0 for the first), so that it
// never takes the number of another. Null for a null head, when 0xFFFF is
// taken or when the pool gives out.
Cell* AddNumberedHeaderRecord(Cell* head, uint16_t key);

// Reads the fields of one header record line (the text after "::") into
// the DataFile: the record of `key` is found or made and, for most records,
// emptied and given its initial cells before the fields are read; Layer
// and Font lines find or make their layer or font by name, Library and
// GerberFile lines add a record, PlaceComponent lines update theirs.
// Unknown fields are skipped; nothing is reported. `cursors` (optional)
// serve the signal, pin and layer look-ups of one run. With `layerPerLine`,
// which a data file's reader sets, each Layer line makes a layer of its own
// at the next number, also one without a name or with the name of another:
// the file numbers its layers by their lines, so leaving one out would move
// every later layer, and each item written by number, onto another (the
// "Ratnest" line still names layer 0xFFFF). Without it a Layer line finds
// or makes its layer by name. Answers 1 when the key is a record that is
// read, else 0 and nothing changes.
int ParseHeaderRecord(Cell* head, uint16_t key, const char* fields, TableCursors* cursors = nullptr,
                      bool layerPerLine = false);

// A data file knows the ratsnest layer (0xFFFF) only by a Layer line named
// "Ratnest" (case aside, trailing blanks and tabs aside), wherever the line
// stands. An old file's layer options follow the same rule so that what they
// build saves and reopens unchanged: a layer of that name is the ratsnest
// layer, and the ratsnest layer keeps that name whatever the option calls it.
bool NamesRatnestLayer(const std::string& name);
uint16_t OldLayerByRatnestRule(uint16_t layer, std::string& name);

// Appends to a record of `key` the initial cells that ParseHeaderRecord
// gives a record line of that key and that the record lacks (by tag), so
// that a record made some other way (an old file's option) saves a line
// that reads back into the cells it has. False when the pool gave out.
bool AddMissingReadCells(Cell* record, uint16_t key);
