// The symbol generator: the schematic wizard's shape fields, parameters and
// pin table turned into one source-library entry (a NameLine, a "$"
// ReferenceLine asking for a generated box with an optional title tab, one
// PinLine for every placed pin), generated and parsed into the wizard's
// symbol preview. Symbols lie on a grid of 0.1 inch.
#pragma once

#include <string>
#include <vector>

#include "components/wizard.h"

// The lines of the entry, without the closing empty line. T, B and W are
// clamped (wizard.h); rows whose Location or Position is empty are left out.
std::vector<std::string> SymbolEntryLines(const WizardState& state);

// Rebuilds the symbol preview from the entry (as BuildFootprintText does).
// 1, or 0 without a state or preview document.
int BuildSymbolText(WizardState* state);
