// The CommandCodes of the menu bars, pop-ups and two-key commands. The
// numbers live in resources/commandcodes.rh, which the resource script reads
// too, so a menu item and the code that handles it cannot disagree.
#pragma once

#include <cstdint>

#include "resources/commandcodes.rh"

// The code of a menu letter and an item letter ('G','L' = Grab Line).
constexpr uint16_t CommandCodeOf(char menuLetter, char itemLetter) {
    return uint16_t(uint8_t(menuLetter) << 8 | uint8_t(itemLetter));
}
// The menu letter of a code, the byte the graphic dispatcher switches on.
constexpr char MenuLetterOf(uint16_t code) { return char(code >> 8); }
