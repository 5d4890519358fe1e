// The footprint generator: the open package tab of the footprint wizard
// turned into one source-library entry (a NameLine, a "$$" ReferenceLine,
// the pads, the silk-screen outline, the pin-1 mark and the reference text),
// and that entry generated and parsed into the wizard's footprint preview,
// so that the preview shows exactly what "&Place in File" and "&Add to
// Library" produce.
#pragma once

#include <string>
#include <vector>

#include "components/wizard.h"

// The NameLine of a wizard's parameters: the name ("$$NUL" when empty),
// the Description ("?" when empty), then Type/value, Modifier, Part number,
// Manufacturer, Vendor, Price and the cross-reference, each without its
// trailing blanks, the trailing commas of the line dropped.
std::string WizardNameLine(const WizardState& state);

// The lines of the entry for the open tab (state.tab), without the closing
// empty line. Pad sizes and holes are written in the unit and decimals of
// their fields, named by the window's units table (`units`, the wizard's
// logical preview). The counts are clamped to their limits (wizard.h).
std::vector<std::string> FootprintEntryLines(const WizardState& state, EditingWindow* units);

// The name of BGA row r (from 0): A .. Y, then AA .. AY, BA .. YY; empty
// from row 420 on.
std::string BgaRowName(int row);

// Rebuilds the footprint preview: the preview document's items and lines
// are removed, the entry's lines and an empty line are appended, generated
// into the preview window's DefaultComponent and parsed into the document,
// and the preview is set to fit on its next paint. 1, or 0 without a state
// or preview document.
int BuildFootprintText(WizardState* state);

// Removes every item and TextLine of a preview document; its header
// records (layers, units) stay. Nothing for null.
void ClearPreviewDocument(Cell* doc);

// The wizard's entry written into a preview document and parsed, shared by
// both generators: removes the document's items and TextLines, appends the
// lines and an empty line, generates the component from the first and
// parses it after them. The layers the entry names but the document lacks
// show with their standard look (ShowLayerMadeByName) while the entry names
// them: `madeLayers` holds the layers the last entry made, which go before
// the new entry is parsed, and receives those the new one made. Answers 1,
// 0 without a preview document.
int RebuildWizardPreview(EditingWindow* preview, const std::vector<std::string>& lines,
                         std::vector<Cell*>* madeLayers);
