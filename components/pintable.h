// The pin table of the schematic wizard, without its window: the rows that
// follow the pin count, the position lists of the Position column with their
// menu commands, the choices of the drop-down cell editor, and the texts the
// cell menus write. The list view, its cell editors and the thread hooks
// that move between cells are components/win32/'s.
#pragma once

#include <string>
#include <vector>

#include "components/wizard.h"
#include "resources/pinmenus.rh"

// The type, side and "Blank" commands of the pin-table menus are named in
// resources/pinmenus.rh; the position commands follow from these bases.
constexpr int kVerticalPositionBase = 28672;     // + n, n = 1 .. B + T
constexpr int kHorizontalPositionBase = 28929;   // + t + W, t = -W .. W
constexpr int kPositionRange = 254;              // commands in each range

// One entry of a position list: its text and its menu command.
struct PositionItem {
    std::string text;
    int command;
};

// The vertical positions from the top, B + T down to 1 ("8 (Top)" ...
// "1 (Bottom)"), and the horizontal ones from the left, -W to W ("-1
// (Left)", "0 (Center)", "1 (Right)"), of the state's shape fields,
// clamped as the generator takes them so that every command stays inside
// its range.
std::vector<PositionItem> VerticalPositions(const WizardState& state);
std::vector<PositionItem> HorizontalPositions(const WizardState& state);

// Sets the number of rows (clamped, wizard.h): new rows get their 1-based
// number in the Pin cell and nothing else; rows beyond the count are
// dropped with their values.
void SetPinRowCount(WizardState* state, int count);

// The items of the drop-down editor of a cell (columns 2 to 4; empty for
// others) and the one to select for the cell's text: the first item that
// begins with the cell's first character (column 4: its text up to the
// first blank), an empty cell taking "N" (Type) or "L" (Location); 0 when
// nothing matches. An empty Position cell of a Top or Bottom row reads "0".
std::vector<std::string> PinCellChoices(const WizardState& state, int row, int column);
int PinCellChoice(const std::vector<std::string>& choices, std::string cellText, int column);

// A menu command applied to a row's cell: the type and side items write
// their text into `column`'s cell, a position command its list text, "Blank"
// empties Name, Type, Location and Position. Answers 1 when the symbol is to
// be regenerated and the change counted, 2 when only regenerated (Blank),
// 0 for an unknown command or row.
int ApplyPinMenuCommand(WizardState* state, int row, int column, int command);
