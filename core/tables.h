// The reference tables of a document: LayerRecords, FontRecords,
// SignalRecords and PinRecords, kept as HeaderRecords at the head of a
// DataFile. Items name layers and fonts by number and signals and pins by
// record; here are the look-ups that find an entry and the find-or-create
// functions that add one without ever reusing a number or a name.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/items.h"

// ---- Records. Each is a HeaderRecord (tag 14) of its key; its 16-bit value:
//   LayerRecord  0x150E  the layer number; ordered by number. Sub-cells: code
//                        16 (sub-type = layer type, word A = screen colour,
//                        word B = -1), code 17 (word A = print colour), then
//                        the name.
//   FontRecord   0x160E  the font number (16 and up); ordered by number; the
//                        name is its chain.
//   SignalRecord 0x700E  the reference count; ordered by name, letters
//                        folded; the name is its chain.
//   PinRecord    0x710E  the reference count; ordered by name byte by byte;
//                        the name is its chain.
// Names compare as stored text with trailing blanks and tabs removed; a given
// name is trimmed the same way before it is compared or stored.

constexpr uint8_t kLayerCodeScreen = 16;   // sub-cell: type, screen colour
constexpr uint8_t kLayerCodePrint = 17;    // sub-cell: print colour

// Layer types, in the low three bits of the type byte (8 marks the bottom side).
enum LayerType {
    kLayerSilk = 0,
    kLayerMask = 1,
    kLayerCopper = 2,
    kLayerPlane = 3,
    kLayerSymbols = 4,
    kLayerPaste = 5,
    kLayerSchematic = 6,
    kLayerDrawing = 7,
};

// What the "Ratnest" layer (kRatnestLayer, 0xFFFF) is made with.
constexpr uint8_t kRatnestLayerType = kLayerDrawing;
constexpr uint32_t kRatnestScreenColour = 0xFFFF00;
constexpr uint32_t kRatnestPrintColour = 0x00FFFF;

// A colour above this (bit 24 set) hides the layer on screen or in print.
constexpr uint32_t kLayerColourHidden = 0xFFFFFF;

// Fonts 0-15 are the slots of the renderer's FontTable; document fonts
// (FontRecords) take the numbers from 16 to 31.
constexpr int kFontTableSlots = 16;
constexpr int kFirstDocumentFont = 16;
constexpr int kLastDocumentFont = 31;

// ---- Look-up positions. A run of look-ups in one document (a file being
// read or imported) keeps one of these, zeroed at the start, and passes it to
// every call, so that each look-up starts where the last one ended. It
// belongs to the caller's run: no position is kept between runs, so it must
// be dropped, or cleared, before records of its document are released or the
// tables rebuilt. Every look-up works without one (null), from the start of
// its table. A call for another document clears every position.
struct TableCursors {
    Cell* dataFile;         // the document the positions belong to
    Cell* layerNameCache;   // LayerRecord last found by name
    Cell* layerNamesBefore[3];   // those found by name before it, the latest first: items
                                 //   of a file often take turns between a few layers
    uint32_t layerNameKeys[4];   // of each of those, layerNameCache first: the length and
                                 //   first letter of the name it was found by, so a look-up
                                 //   compares names only with the layers whose key it has
    Cell* signalCursor;     // SignalRecord last returned
    Cell* pinCursor;        // PinRecord last returned
    Cell* recent[16];       // records found lately, placed by a hash of table and name;
                            //   an entry serves only when its name still matches
};

// The length of a name without the blanks and tabs at its end: what the
// tables compare of it.
size_t TrimmedLength(const char* text, size_t length);

// ---- Layers

// The LayerRecord with this number, or null (also for a null head).
Cell* FindLayer(Cell* head, uint16_t number);

// The LayerRecord of this name (letters folded), made when missing with the
// type and colours given, under the number one above the highest numbered
// layer (0 when there is none), placed before the "Ratnest" layer; when
// that number would be 0xFFFF the lowest free number is taken. The name
// "Ratnest" (any case) is made as layer 0xFFFF with type 7 and the colours
// 0xFFFF00 and 0x00FFFF whatever was passed; when layer 0xFFFF exists under
// another name, that record is the answer. Null for an empty name, when no
// number is free or the pool gives out (the tables are then unchanged). A
// null head clears the cursors' layer cache and gives null. A record found
// (not one made) becomes the cursors' cached layer.
Cell* GetLayerByName(Cell* head, uint8_t type, uint32_t screenColour, uint32_t printColour,
                     const char* name, TableCursors* cursors = nullptr);
// Clears the layer, signal and pin look-up positions kept between calls,
// which may point into a document being read anew or released.
void ForgetTableLookUps();
// The same for a name of `length` bytes, not NUL-terminated (a name read in
// place from a line).
Cell* GetLayerByName(Cell* head, uint8_t type, uint32_t screenColour, uint32_t printColour,
                     const char* name, size_t length, TableCursors* cursors);

// The first LayerRecord whose name equals this one with letter case
// counting; null when there is none, for a null head or name. Never creates.
Cell* FindLayerByExactName(Cell* head, const char* name);

// ---- Fonts

// The FontRecord with this number, or null.
Cell* FindFontRecord(Cell* head, uint16_t number);

// The font number of a name (letters folded): the first FontTable slot that
// carries it (0-15; `fontTableNames` holds the 16 slot names, a null or empty
// entry being an unused slot, or is null when the table is not to be
// searched), else the number of the document's FontRecord of that name, else
// with `create` set the number of a new FontRecord: one above the highest in
// 16-30 (16 when there is none), or when that is taken the lowest free number
// from 16 to 31. Answers 0 when nothing is found or made (no number free, no
// head, the pool gives out, an empty name): callers then use font 0.
int FindFont(Cell* head, const char* name, int create, const char* const* fontTableNames);

// ---- Signals and pins

// Replaces in place every character that is not a letter A-Z or a-z, a digit
// or one of ! @ # $ % ^ & * ( ) . - _ + = < > / ' by "_". 1, or 0 for null.
int CleanSignalName(char* text);

// Cleans the name in place, then answers the SignalRecord of that name
// (letters folded) with one more reference, or one made at its place in name
// order with count 1. Counts stop at 65535. Null for a null or empty name or
// when the pool gives out; a null head clears the cursors' signal position
// and gives null. The answer becomes the cursors' signal position.
Cell* GetSignalName(Cell* head, char* name, TableCursors* cursors = nullptr);

// Gives the SignalRecord the new name (cleaned in place first) and moves it to
// its place in name order; its count stays, so every item that refers to it
// shows the new name. Refused (0, the record unchanged) for a null argument,
// an empty name, a record that is not a SignalRecord, when another
// SignalRecord already carries the name (letters folded) or the pool gives
// out. Clears the cursors' signal position. 1 after the rename.
int RenameSignal(Cell* head, Cell* record, char* name, TableCursors* cursors = nullptr);

// As GetSignalName for PinRecords, with names compared byte by byte (letter
// case counts) and not cleaned.
Cell* GetPinName(Cell* head, const char* name, TableCursors* cursors = nullptr);
