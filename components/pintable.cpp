// The pin table without its window: see pintable.h.
#include "components/pintable.h"

#include "core/casefold.h"
#include "resources/pinmenus.rh"

namespace {

// Builds the texts and menu commands of the pin table from a WizardState and writes a chosen
// command back into a row's cells. The position lists come from the shape fields, and both the
// cell's choices and the command lookup rebuild them at the time of the call. A position command
// is thus matched against the shape as it is now, so a menu must be answered before the shape
// changes. Nothing is kept here between calls; the rows live in the state.
struct MenuText {
    int command;
    int column;
    const char* text;
};
const MenuText kMenuTexts[] = {
    {CMD_PIN_TYPE_NORMAL, kPinType, "Normal"},       {CMD_PIN_TYPE_INVERTED, kPinType, "Inverted"},
    {CMD_PIN_TYPE_RISING, kPinType, "Rising Edge"},  {CMD_PIN_TYPE_FALLING, kPinType, "Falling Edge"},
    {CMD_PIN_SIDE_LEFT, kPinLocation, "Left"},       {CMD_PIN_SIDE_RIGHT, kPinLocation, "Right"},
    {CMD_PIN_SIDE_TOP, kPinLocation, "Top"},         {CMD_PIN_SIDE_BOTTOM, kPinLocation, "Bottom"},
};

// Clamps copies, so the state's own shape fields keep the values the user gave.
void Shape(const WizardState& s, int* t, int* b, int* w) {
    *t = s.tabHeight, *b = s.bodyHeight, *w = s.width;
    ClampSymbolShape(t, b, w);
}

bool TopOrBottom(const std::string& location) { return !location.empty() && (location[0] == 'T' || location[0] == 'B'); }

}  // namespace

std::vector<PositionItem> VerticalPositions(const WizardState& s) {
    int t, b, w;
    Shape(s, &t, &b, &w);
    std::vector<PositionItem> items;
    // With B + T = 8 this runs from "8 (Top)", command 28680, down to "1 (Bottom)", command 28673.
    for (int n = b + t; n >= 1; n--) {
        std::string text = std::to_string(n);
        if (n == 1) text += " (Bottom)";
        else if (n == b + t) text += " (Top)";
        items.push_back({text, kVerticalPositionBase + n});
    }
    return items;
}

std::vector<PositionItem> HorizontalPositions(const WizardState& s) {
    int t, b, w;
    Shape(s, &t, &b, &w);
    std::vector<PositionItem> items;
    for (int x = -w; x <= w; x++) {
        std::string text = std::to_string(x);
        if (x == 0) text += " (Center)";
        else if (x == -w) text += " (Left)";
        else if (x == w) text += " (Right)";
        // Adding W keeps the offset from going below 0: with W = 1 the commands are 28929, 28930
        // and 28931.
        items.push_back({text, kHorizontalPositionBase + x + w});
    }
    return items;
}

void SetPinRowCount(WizardState* s, int count) {
    const size_t n = size_t(ClampPinCount(count));
    while (s->rows.size() < n) {
        PinRow row;
        // The size before the push plus one is the new row's number; rows already there keep their
        // cells.
        row.cell[kPinNumber] = std::to_string(s->rows.size() + 1);
        s->rows.push_back(row);
    }
    s->rows.resize(n);
}

std::vector<std::string> PinCellChoices(const WizardState& s, int row, int column) {
    std::vector<std::string> choices;
    switch (column) {
    case kPinType: choices = {"Normal", "Inverted", "Rising Edge", "Falling Edge"}; break;
    case kPinLocation: choices = {"Left", "Right", "Top", "Bottom"}; break;
    case kPinPosition: {
        // The row is checked before its cell is read; a row out of range gets the vertical list.
        bool across = row >= 0 && size_t(row) < s.rows.size() && TopOrBottom(s.rows[size_t(row)].cell[kPinLocation]);
        for (const PositionItem& item : across ? HorizontalPositions(s) : VerticalPositions(s)) choices.push_back(item.text);
        break;
    }
    default: break;
    }
    return choices;
}

int PinCellChoice(const std::vector<std::string>& choices, std::string cell, int column) {
    if (column == kPinPosition) {
        // The word in brackets depends on the shape, so it is cut off: a stored "8 (Top)" still
        // finds a plain "8" after the symbol has grown to 9.
        cell = cell.substr(0, cell.find(' '));
    } else {
        cell = cell.substr(0, 1);
        if (cell.empty()) cell = column == kPinType ? "N" : "L";
    }
    if (cell.empty()) return 0;
    for (size_t i = 0; i < choices.size(); i++)
        if (StartsWithNoCase(choices[i], cell.c_str())) return int(i);
    return 0;
}

int ApplyPinMenuCommand(WizardState* s, int row, int column, int command) {
    if (row < 0 || size_t(row) >= s->rows.size()) return 0;
    PinRow& r = s->rows[size_t(row)];
    // The Pin cell keeps its number. The loop relies on the column constants from kPinName to
    // kPinPosition being consecutive.
    if (command == CMD_PIN_BLANK) {
        for (int c = kPinName; c <= kPinPosition; c++) r.cell[c].clear();
        return 2;
    }
    for (const MenuText& m : kMenuTexts)
        if (m.command == command) {
            r.cell[m.column] = m.text;
            return 1;
        }
    // The vertical commands end below kHorizontalPositionBase, so one comparison tells the two
    // lists apart. A command beyond the present shape matches no item and answers 0.
    std::vector<PositionItem> items = command >= kHorizontalPositionBase ? HorizontalPositions(*s) : VerticalPositions(*s);
    for (const PositionItem& item : items)
        if (item.command == command) {
            r.cell[kPinPosition] = item.text.substr(0, 31);
            return 1;
        }
    return 0;
}
