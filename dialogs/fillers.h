// What the layer, signal, font, fixed-choice and file lists of the dialogs hold:
// each entry's text and the data it stands for (a LayerRecord, a
// SignalRecord, a font number, an index), and which entries start
// selected. The Win32 skin (win32/fillers.cpp) puts a ListFill into a list
// or combo box and reads the choice back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cell.h"

#include "resources/dialogs.rh"
#include "resources/layercombo.rh"

// The fixed control ids of the item dialogs' common combo boxes are named in
// resources/dialogs.rh (ITEM_..._COMBO) and resources/layercombo.rh
// (LAYER_COMBO).

struct ListEntry {
    std::string text;
    Cell* record;    // LayerRecord or SignalRecord; null for "None" and fixed entries
    int32_t data;    // the layer number, font number or index the entry stands for
};

struct ListFill {
    std::vector<ListEntry> entries;
    int selection = -1;             // single-select lists and combo boxes; -1 none
    std::vector<int> selected;      // multi-select lists: the indexes selected
};

// The selected entry of a single-select list or combo box, or null.
inline const ListEntry* SelectedEntry(const ListFill& fill) {
    int s = fill.selection;
    return s >= 0 && s < int(fill.entries.size()) ? &fill.entries[size_t(s)] : nullptr;
}

// Answers the current layer (the Display record's value), 0 without one.
int CurrentLayerOf(Cell* head);
// The name of a LayerRecord (its first text sub-cell, trimmed) into `name`.
void LayerNameOf(const Cell* layer, std::string& name);
// The screen colour of a LayerRecord (code-16 sub-cell first), 0 without one;
// above 0xFFFFFF when the layer is hidden.
uint32_t LayerScreenColour(const Cell* layer);

// Every layer of the document by name, the current layer selected. With
// `withNumbers` the entry reads number " = " name, the Ratnest layer's
// number "***". A document without layers gets an empty layer 0 (as the
// find-or-create record look-up makes one). 0 for a null head.
int LayerListEntries(Cell* head, int withNumbers, ListFill* fill);
// Multi-select: the layers that `record`'s sub-cells with `tag` list in
// their first data word, in ascending order, are selected.
int LayerListSelectedEntries(Cell* head, Cell* record, uint8_t tag, ListFill* fill);
// Multi-select: the layers of the BlockRegion record (tag-1 sub-cells).
int BlockLayerEntries(Cell* head, ListFill* fill);
// Multi-select: the routing layers of the AutoRoute record (tag-33
// sub-cells, by layer number), or every Copper layer when it names none.
int RouteLayerEntries(Cell* head, ListFill* fill);
// A layer combo box: `layer` negative asks for a first entry "None" (with
// data 0) and lists the layers from ~layer up with the current layer to
// select; otherwise `layer` is selected. Hidden layers are listed only when
// they are the one to select.
int LayerComboEntries(Cell* head, int layer, ListFill* fill);
// "[None]", then every signal name; the current signal selected, else "[None]".
int SignalComboEntries(Cell* head, const Cell* current, ListFill* fill);
// The named FontTable slots, the document's fonts, "<select new font>"
// (data -1); the entry of `font` selected, else the first.
int FontComboEntries(Cell* head, int font, ListFill* fill);
// A fixed list of names, entry i standing for i; `selection` chosen when it
// is one of them.
int FixedListEntries(const char* const* names, int count, int selection, ListFill* fill);
extern const char* const kMirrorAxisNames[3];

// ---- The files of a folder that match a pattern (the library listing of
// the set-up dialogs)

// The longest search text (folder, backslash, pattern) the listing takes.
constexpr size_t kFolderSearchLimit = 255;
// The names of the files (not the folders) in the folder whose names match
// the pattern (* and ?, letter case ignored), in the folder's order. Answers
// 1 when any entry matched, a folder too; 0 with the Beop when none did or
// the folder cannot be read, and when the search text would be longer than
// kFolderSearchLimit (nothing is listed then).
int FilesInFolder(const char* folder, const char* pattern, std::vector<std::string>* names);

// ---- The keys a keystroke macro can lie on, as the macro set-up lists them:
// "F11/F12"; "F1" to "F10"; "Alt-F", "Ctl-F" and "Shift-F" with 1 to 10;
// "Alt-1" to "Alt-9" and "Alt-0". 51 names.
std::vector<std::string> KeystrokeKeyNames();
