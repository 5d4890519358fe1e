// The layer tables' views that placing and the previews share: a
// document's LayerRecords in order, and the look of the layers the system's
// own components name.
#pragma once

#include <cstdint>
#include <vector>

#include "core/cell.h"

// The LayerRecords of a document in table order; empty for a null head.
std::vector<Cell*> LayerRecords(Cell* head);

// The layers the system's own components name, with the kind and colours
// they are made with: first the layers of a symbol preview, in the order it
// makes them, then the paste layers of generated footprints.
struct LayerLook {
    const char* name;
    uint8_t type;
    uint32_t screen, print;
};
constexpr int kSymbolPreviewLayerCount = 12;
constexpr int kStandardLayerCount = 14;
extern const LayerLook kStandardLayers[kStandardLayerCount];
// The look of one of those names (letters folded), or null.
const LayerLook* StandardLayerLook(const char* name);

// Parsing an item makes a layer it names but the document lacks as a
// hidden Drawing layer. Placing a component shows such a layer instead:
// with its standard look when it has one, else as a white Drawing layer.
// 1 when the record was such a layer and now shows, else 0 (unchanged).
int ShowLayerMadeByName(Cell* record);
