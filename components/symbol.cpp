// The symbol generator: see symbol.h.
#include "components/symbol.h"

#include <cstdint>

#include "components/footprint.h"
#include "core/textbuild.h"
#include "core/textscan.h"

namespace {

// Turns the schematic wizard's state into the text lines of one symbol entry and has the preview
// rebuilt from them. SymbolEntryLines clamps the shape first and hands the clamped body height to
// PinLine, so the box and its side pins are placed from the same number; BuildSymbolText passes
// the result on.
constexpr size_t kCellLimit = 31;   // characters of a pin-table cell that count


bool Placed(const std::string& text) { return !text.empty() && static_cast<unsigned char>(text[0]) > ' '; }

// Both cells must have passed Placed. Only left and right pins are centred on the body: with body
// 4, position 1 gives 1 - 2 = -1, written as -0.1, while position 5 lies on the tab and gives 7 -
// 2 = 5, or 0.5. Other sides use the position unshifted.
std::string PinLine(const PinRow& row, int body) {
    const std::string location = row.cell[kPinLocation].substr(0, kCellLimit);
    const std::string position = row.cell[kPinPosition].substr(0, kCellLimit);
    const char side = location[0];
    int64_t p = ParseInt(position.c_str());
    if (side == 'L' || side == 'R') {
        if (p > body) p += 2;   // tab positions stand two grid steps above the body
        p -= (body + 1) / 2;
    }
    std::string line(1, side);
    line += RealCompact(p * 0.1, 1);
    switch (row.cell[kPinType].empty() ? 0 : row.cell[kPinType][0]) {
    case 'R': line += "~"; break;
    case 'F': line += "~'"; break;
    case 'I': line += "'"; break;
    default: break;
    }
    std::string name = row.cell[kPinName].substr(0, kCellLimit);
    for (char& c : name)
        if (c == ' ') c = '_';
    line += "\t" + (name.empty() ? std::string("N/A") : name) + "\t";
    line += std::to_string(ParseInt(row.cell[kPinNumber].substr(0, kCellLimit).c_str()));
    return line;
}

}  // namespace

std::vector<std::string> SymbolEntryLines(const WizardState& s) {
    int t = s.tabHeight, b = s.bodyHeight, w = s.width;
    ClampSymbolShape(&t, &b, &w);
    const double h = t > 0 ? (t + 2) * 0.1 : 0;
    const double x1 = -(w + 2) * 0.1, x2 = (w + 2) * 0.1;
    // The integer halves keep both edges on the grid: a body of 4 without a tab runs from -0.3 to
    // 0.4, a body of 5 from -0.4 to 0.4.
    const double y1 = -((b + 3) / 2) * 0.1, y2 = ((b + 4) / 2) * 0.1 + h;
    std::vector<std::string> lines;
    lines.push_back(WizardNameLine(s));
    lines.push_back("$," + RealCompact(x1, 1) + "," + RealCompact(y1, 1) + "," + RealCompact(x2, 1) + "," + RealCompact(y2, 1) + "," + RealCompact(h, 1) + "," +
                    s.parameter[1]);
    for (const PinRow& row : s.rows)
        if (Placed(row.cell[kPinLocation]) && Placed(row.cell[kPinPosition])) lines.push_back(PinLine(row, b));
    return lines;
}

int BuildSymbolText(WizardState* state) {
    if (!state || !state->preview) return 0;
    return RebuildWizardPreview(state->preview, SymbolEntryLines(*state), &state->previewLayers);
}
