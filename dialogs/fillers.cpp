// The entries of the dialogs' layer, signal, font and fixed-choice lists.
// See fillers.h.
#include "dialogs/fillers.h"

#include <algorithm>

#include "core/datafile.h"
#include "core/fonttable.h"
#include "core/items.h"
#include "core/tables.h"
#include "nets/autoroutechoice.h"
#include "core/textchain.h"
#include "core/textmatch.h"
#include "core/sound.h"
#include "platform/file.h"

// Builds the rows of list boxes and combos, mostly from the header records linked in the
// document's ring. Each list filler empties the ListFill it is given and then pushes rows, so a
// row's number is the size of the entries just before its push; selections are recorded that way.
// The layer lists share WalkLayers for the order and LayerEntry for the row. A null document or
// fill returns 0 with the fill untouched, except that the font list can be built without a
// document and the fixed list takes none.
const char* const kMirrorAxisNames[3] = {"None", "Y-axis", "X-axis"};

constexpr uint8_t kBlockLayerTag = 1;    // BlockRegion sub-cell: value = a layer of the block

int CurrentLayerOf(Cell* head) {
    Cell* display = head ? FindHeaderRecord(head, kHeaderKeyDisplay) : nullptr;
    return display ? display->value : 0;
}

void LayerNameOf(const Cell* layer, std::string& name) {
    char buffer[256];
    CopyCellText(buffer, sizeof buffer, FindSubCell(const_cast<Cell*>(layer), kCodeText));
    name = buffer;
}

uint32_t LayerScreenColour(const Cell* layer) {
    const Cell* first = layer ? layer->link : nullptr;
    return first && first->tag == kLayerCodeScreen ? first->a.u32[0] : 0;
}

// Only the first sub-cell is looked at; when it is not the screen one the type is 0. Unlike
// LayerScreenColour, this needs a non-null layer.
static uint8_t LayerTypeOf(const Cell* layer) {
    const Cell* first = layer->link;
    return first && first->tag == kLayerCodeScreen ? first->subType : 0;
}

// Calls `take` for each LayerRecord of the document in number order.
template <typename Take>
static void WalkLayers(Cell* head, Take take) {
    Cell* layer = GetHeaderRecord(head, kHeaderKeyLayer);
    // Relies on the layer records standing together: the walk ends at the first record with
    // another key, or on coming round to the head. The link is followed after `take` returns, so
    // `take` must not remove the layer.
    for (; layer && layer != head && CellKey(layer) == kHeaderKeyLayer; layer = NextMember(layer)) take(layer);
}

static ListEntry LayerEntry(Cell* layer, int withNumbers) {
    ListEntry entry{"", layer, layer->value};
    std::string name;
    LayerNameOf(layer, name);
    // Layer 3 called "Top" becomes "3 = Top"; the ratnest layer shows "***" in place of its
    // number.
    if (withNumbers) entry.text = (layer->value == kRatnestLayer ? std::string("***") : std::to_string(layer->value)) + " = ";
    entry.text += name;
    return entry;
}

int LayerListEntries(Cell* head, int withNumbers, ListFill* fill) {
    if (!head || !fill) return 0;
    *fill = ListFill{};
    int current = CurrentLayerOf(head);
    WalkLayers(head, [&](Cell* layer) {
        if (layer->value == current && fill->selection < 0) fill->selection = int(fill->entries.size());
        fill->entries.push_back(LayerEntry(layer, withNumbers));
    });
    return 1;
}

int LayerListSelectedEntries(Cell* head, Cell* record, uint8_t tag, ListFill* fill) {
    if (!head || !fill) return 0;
    *fill = ListFill{};
    // One pass over two sequences, both in ascending layer number. With sub-cells 2 and 5 and
    // layers 1, 2, 3, 5, the cursor waits at 2 during layer 1, moves on to 5 after layer 2, and
    // rows 1 and 3 are selected. A sub-cell whose layer is absent is passed over once a higher
    // layer comes.
    Cell* cursor = FindSubCell(record, tag);
    WalkLayers(head, [&](Cell* layer) {
        // Other sub-cells (the record's name text) may stand among them.
        while (cursor && (cursor->tag != tag || cursor->a.i < layer->value)) cursor = cursor->link;
        if (cursor && cursor->a.i == layer->value) {
            fill->selected.push_back(int(fill->entries.size()));
            cursor = cursor->link;
        }
        fill->entries.push_back(LayerEntry(layer, 0));
    });
    return 1;
}

int BlockLayerEntries(Cell* head, ListFill* fill) {
    if (!head || !fill) return 0;
    *fill = ListFill{};
    Cell* cursor = FindSubCell(FindHeaderRecord(head, kHeaderKeyBlockRegion), kBlockLayerTag);
    WalkLayers(head, [&](Cell* layer) {
        // Here the layer number is in the sub-cell's value, not in a.i as in
        // LayerListSelectedEntries. The cursor moves only on a match, so the sub-cells must follow
        // the order of the layers.
        if (cursor && cursor->tag == kBlockLayerTag && cursor->value == layer->value) {
            fill->selected.push_back(int(fill->entries.size()));
            cursor = cursor->link;
        }
        fill->entries.push_back(LayerEntry(layer, 0));
    });
    return 1;
}

int RouteLayerEntries(Cell* head, ListFill* fill) {
    if (!head || !fill) return 0;
    *fill = ListFill{};
    // The router dialog stores layer numbers, so a layer keeps its choice
    // when layers before it are added or taken away.
    AutoRouteChoice choice = ReadAutoRouteChoice(head);
    bool named = !choice.layers.empty();
    WalkLayers(head, [&](Cell* layer) {
        int position = int(fill->entries.size());
        // Without a stored choice every copper layer is selected, told by the low three bits of
        // its type. A stored number that no layer has selects nothing.
        bool take = named ? std::find(choice.layers.begin(), choice.layers.end(), layer->value) != choice.layers.end()
                          : (LayerTypeOf(layer) & 7) == kLayerCopper;
        if (take) fill->selected.push_back(position);
        fill->entries.push_back(LayerEntry(layer, 0));
    });
    return 1;
}

int LayerComboEntries(Cell* head, int layer, ListFill* fill) {
    if (!head || !fill) return 0;
    *fill = ListFill{};
    int lowest = 0;
    int wanted = layer;
    // A negative argument asks for a "None" row and carries the lowest layer to list as its
    // complement: -1 gives 0, -3 gives 2. The current layer is then preselected, or "None" if that
    // layer is not listed.
    if (layer < 0) {
        lowest = uint16_t(~layer);
        wanted = CurrentLayerOf(head);
        fill->entries.push_back({"None", nullptr, 0});
        fill->selection = 0;
    }
    WalkLayers(head, [&](Cell* record) {
        if (record->value < lowest) return;
        bool isWanted = record->value == wanted;
        // A layer with a colour above the hidden limit is left out, unless it is the wanted one,
        // which must stay in the list to be shown as selected.
        if (!isWanted && LayerScreenColour(record) > kLayerColourHidden) return;
        if (isWanted) fill->selection = int(fill->entries.size());
        fill->entries.push_back(LayerEntry(record, 0));
    });
    return 1;
}

int SignalComboEntries(Cell* head, const Cell* current, ListFill* fill) {
    if (!head || !fill) return 0;
    *fill = ListFill{};
    fill->entries.push_back({"[None]", nullptr, 0});
    fill->selection = 0;
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        if (m->tag != kTagHeaderRecord) break;
        uint16_t key = CellKey(m);
        // Header records are expected in ascending key order: lower keys are skipped and the first
        // higher one ends the search. Every row's number is 0, so signals are told apart by their
        // record pointer.
        if (key < kHeaderKeySignal) continue;
        if (key != kHeaderKeySignal) break;
        char name[256];
        CopyRecordText(name, sizeof name, m);
        if (m == current) fill->selection = int(fill->entries.size());
        fill->entries.push_back({name, m, 0});
    }
    return 1;
}

int FontComboEntries(Cell* head, int font, ListFill* fill) {
    if (!fill) return 0;
    *fill = ListFill{};
    for (int slot = 0; slot < kFontTableSlots; slot++)
        if (FontTable[slot].name[0]) fill->entries.push_back({FontTable[slot].name, nullptr, slot});
    if (head)
        for (Cell* m = NextMember(head); m != head && m->tag == kTagHeaderRecord; m = NextMember(m)) {
            // Other keys are skipped without ending the loop, so font records are found anywhere
            // among the header records.
            if (CellKey(m) != kHeaderKeyFont) continue;
            char name[256];
            CopyRecordText(name, sizeof name, m);
            fill->entries.push_back({name, m, m->value});
        }
    fill->entries.push_back({"<select new font>", nullptr, -1});
    // The first row with the number wins, so a built-in slot goes before a document font of the
    // same number. An unknown font falls back to row 0, and -1 picks the "<select new font>" row.
    fill->selection = 0;
    for (size_t i = 0; i < fill->entries.size(); i++)
        if (fill->entries[i].data == font) {
            fill->selection = int(i);
            break;
        }
    return 1;
}

int FixedListEntries(const char* const* names, int count, int selection, ListFill* fill) {
    if (!names || !fill) return 0;
    *fill = ListFill{};
    for (int i = 0; i < count; i++) fill->entries.push_back({names[i], nullptr, i});
    // A selection outside 0 to count - 1 becomes -1, no row.
    fill->selection = selection >= 0 && selection < count ? selection : -1;
    return 1;
}

int FilesInFolder(const char* folder, const char* pattern, std::vector<std::string>* names) {
    names->clear();
    std::string search = folder ? folder : "";
    // The joined text serves only for the length check; the listing gets the bare folder. "lib"
    // and "*.txt" make "lib\*.txt", 9 characters.
    if (search.empty() || (search.back() != '\\' && search.back() != '/')) search += '\\';
    search += pattern ? pattern : "";
    std::vector<FolderEntry> entries;
    // A search text too long for the listing is refused rather than cut, so
    // that a cut folder name can never list another folder.
    if (search.size() > kFolderSearchLimit || !ListFolder(folder, entries)) {
        PlayBeop();
        return 0;
    }
    int matched = 0;
    for (const FolderEntry& e : entries) {
        if (WildcardMatch(e.name.c_str(), pattern ? pattern : "*") != 0) continue;   // 0: it matches
        // Set before the folder test, so a matching subfolder alone gives 1, no beep and an empty
        // `names`.
        matched = 1;
        if (!e.folder) names->push_back(e.name);
    }
    if (!matched) PlayBeop();
    return matched;
}

std::vector<std::string> KeystrokeKeyNames() {
    std::vector<std::string> names = {"F11/F12"};
    for (const char* prefix : {"F", "Alt-F", "Ctl-F", "Shift-F"})
        for (int n = 1; n <= 10; n++) names.push_back(prefix + std::to_string(n));
    // The remainder turns 10 into 0, so Alt-0 comes last. The 51 names have fixed positions: F1 at
    // 1, Alt-F1 at 11, Ctl-F1 at 21, Shift-F1 at 31, Alt-1 at 41.
    for (int n = 1; n <= 10; n++) names.push_back("Alt-" + std::to_string(n % 10));
    return names;
}
