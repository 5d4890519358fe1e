// What the pixel operation parameter dialog decides apart from its
// controls: the packed pair of distortion amounts, the locked pin/barrel
// amounts, which open documents fill the LRGB frame buttons by their
// names, the order in which a chosen LRGB combination is checked, and the
// sorted list of the "Select Image" template. The dialog procedure itself
// lives in win32/pixoperationdialog.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cell.h"

struct EditingWindow;

// (vertical << 16) | (horizontal & 0xFFFF): the callers read both halves
// as signed 16-bit amounts. Both 0 give 0, which the callers take as Escape.
intptr_t PackPixAmounts(int32_t horizontal, int32_t vertical);

// The amount of the other field while the pin/barrel lock is on, for an
// image of `columns` by `rows`: a typed horizontal amount h gives the
// vertical h * C / R, a typed vertical v gives the horizontal v * R / C
// (truncated). 0 without an image or with a zero divisor (the other field
// then stays); 1 with *other set.
int CoupledPixAmount(int32_t typed, bool typedHorizontal, int columns, int rows, int32_t* other);

// LRGB frame slots, in the order of PixOperationValues::frames; the
// selection flag of slot i is 1 << i.
enum LrgbSlot { kLrgbRed = 0, kLrgbGreen = 1, kLrgbBlue = 2, kLrgbLuminance = 3, kLrgbColour = 4 };

// The slot a file name (without folder) names by its "L_", "R_", "G_" or
// "B_" start, or -1. With a base (not null), the name must continue with
// the base (without regard to case) followed by its end or a dot.
int LrgbNameSlot(const std::string& fileName, const std::string* base);
// Fills the empty luminance, red, green and blue slots of `frames` from the
// window's documents whose names qualify against the active document's
// base name (its name cut at the first dot after a "L_"-like start; no base
// otherwise) and that hold exactly one PixelArray; the first in ring order
// wins. The colour slot is never filled here.
void AutoFillLrgbFrames(EditingWindow* window, Cell* frames[5]);
int LrgbSelectionFlags(Cell* const frames[5]);

// What Confirm of the LRGB choice does with the selection flags.
enum LrgbCheckAnswer {
    kLrgbRefused,    // Beop and the message; the dialog stays open
    kLrgbAsk,        // error beep and the Yes/No/Cancel question; only Yes goes on
    kLrgbAccepted,   // the frames are stored and the dialog ends with the flags
};
struct LrgbCheck {
    LrgbCheckAnswer answer;
    const char* text;      // the message or question; null when accepted
    const char* caption;
};
LrgbCheck CheckLrgbSelection(int flags);

// The entries of "Select Image": the active document's items whose tag is
// exactly a PixelArray's, sorted by name without regard to case, each with
// its item.
struct PixImageEntry {
    std::string name;
    Cell* item;
};
std::vector<PixImageEntry> PixSubtractionEntries(EditingWindow* window);

// The document of the window's ring whose ring holds the item, or null.
Cell* DocumentOfItem(EditingWindow* window, const Cell* item);
