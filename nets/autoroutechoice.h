// What the autorouter is asked to do, as the "Auto-Router Setup" dialog
// leaves it in the document's AutoRoute record (0x280E): the routing passes
// chosen (bit i for entry i of the dialog's algorithm list) and the layers
// to route on. A plain record read and written here, so that the dialog
// and the autorouter agree on one form.
#pragma once

#include <cstdint>
#include <vector>

#include "core/cell.h"

constexpr uint8_t kAutoRouteCodePasses = 32;   // low 16 bits of word A
constexpr uint8_t kAutoRouteCodeLayer = 33;    // word A the layer, word B its Layer record
// The passes taken when the record names none: the first eight.
constexpr uint32_t kDefaultRoutePasses = 0xFF;
// The lengths a run gives a document whose DefaultLine width or DefaultVia
// size or hole is missing or 0 (inches, written with three decimals).
constexpr double kDefaultTrackWidth = 0.009;
constexpr double kDefaultViaSize = 0.04;
constexpr double kDefaultViaHole = 0.028;

struct AutoRouteChoice {
    uint32_t passes;                  // bit i: algorithm entry i
    std::vector<uint16_t> layers;     // in list order
};

// The document's choice: the passes (kDefaultRoutePasses when the record,
// its pass cell or the value is missing or 0) and the layers it names.
AutoRouteChoice ReadAutoRouteChoice(Cell* head);
// Rewrites the AutoRoute record (made when missing) with the choice; each
// layer cell also points at the layer's record (null when there is none).
// 0 when the pool gives out.
int StoreAutoRouteChoice(Cell* head, const AutoRouteChoice& choice);
