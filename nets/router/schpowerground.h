// The power and ground pass of a schematic: each supply pin on the top or
// bottom edge of its component gets a ground or supply symbol 0.1 beyond
// it, joined to it by a wire. The symbols are Components read from their
// record texts, so they draw, save and undo like any placed part.
#pragma once

#include "core/cell.h"
#include "nets/router/routerstate.h"

enum class SupplySymbol : int {
    kNone,
    kGround,     // below the pin
    kHanging,    // a negative supply, below the pin
    kStanding,   // a positive supply, above the pin
};

// The symbol of a signal name, letter case aside: GND the ground; a name
// beginning with "-", Vss or Vee the hanging supply; one beginning with
// "+", Vcc or Vdd the standing supply; any other none.
SupplySymbol ChooseSupplySymbol(const char* name);

// The symbol's record lines, ending with a null. A Pad line ending with
// "Signal:*" takes the pin's signal in place of the "*".
const char* const* SupplySymbolLines(SupplySymbol symbol);

// The pass: unmarked pins on layer 0 with a supply signal, within 0.025 of
// their Component's bottom (ground, negative supply) or top (positive
// supply) bound and with 0.15 free beyond it, get their symbol 0.1 away
// and a wire to it on layer 2, in the run's undo step.
PassCounts RouteSchPowerGround(RouterState* state);

// Asked of the layer that reads record texts (shell/autoroute.cpp): parses
// one record line into the document with its coordinates moved by (x, y),
// the cursor as the record parser takes and answers it.
Cell* ParseRouterSymbolRecord(Cell* document, Cell* cursor, const char* line, double x, double y);
