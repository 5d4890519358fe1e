// Typing a text in place: the Place Text command (a new text at the cursor)
// and the Edit Text command (the Text item under the cursor) start an entry
// that takes every key as the window's KeyHook. The typed text is drawn in
// XOR with a caret in the text's own font, size and turn, and the view
// follows the caret; Enter stores it with undo, Esc drops it. In a schematic
// a pin-number label typed anew renames the pin of its pad too.
#pragma once

#include <cstdint>

#include "render/strokefont.h"
#include "core/editwindow.h"

constexpr int kEntryTextSize = 4096;   // the text buffer, its zero byte included

// The entry's state, held by the window while an entry runs.
struct TextEntryState {
    TextDrawRecord record;      // the text's look, origin, pen and measures
    uint8_t heightPrecision;    // of a new text's Height cell
    uint8_t arcPrecision;       // of a new text's Arc cell
    double caretX, caretY;      // the caret's pen position, text units from the origin
    Cell* item;                 // the Text item edited, null for a new text
    Cell* source;               // the record whose text the item only shows, or null
    int32_t colour;             // the text's own colour, -1 for the layer's
    int32_t caret;              // 0 = before the first character
    uint32_t flags;             // kEntryKeyed, kEntryChanged
    char text[kEntryTextSize];
};
constexpr uint32_t kEntryKeyed = 1;     // a key came since the start
constexpr uint32_t kEntryChanged = 2;   // the text was changed

// The entry of the window, or null.
TextEntryState* TextEntryOf(EditingWindow* window);
// Ends an entry without storing or drawing anything, for a window that is
// being closed: its state points into the documents and must go before
// they do. 1 when an entry ran, else 0.
int AbandonTextEntry(EditingWindow* window);

// Mode 1 starts an entry on the Text item passed (0: a new text at the
// cursor) and installs itself as the KeyHook; mode 0 handles one key code.
// 1 when the key was used, 0 when refused (with ErrorBeep), also for a
// negative mode.
int TextEntryKey(EditingWindow* window, uintptr_t codeOrItem, int mode);
// The width of the last line; sets the widest line, the last line's width
// and the line count of the record (negative widths for a mirrored text).
double MeasureEntryText(EditingWindow* window);
// The text and caret in XOR: drawing twice removes them. Inside a screen output.
void DrawEntryText(EditingWindow* window);
// MeasureEntryText and DrawEntryText, then the view scrolls to keep the
// caret 48 pixels from the left, 32 from the right and 24 plus a line from
// the top and bottom (the output is ended and begun again around it).
void ShowEntryText(EditingWindow* window);
// Stores the typed text into the item (or the record it shows) with undo.
// 1.
int CommitEntryText(EditingWindow* window);
// Pin-number labels of a schematic: the layer they lie on, the pin text a
// pad shows (its pin name, or its pin number in decimal; empty without a
// pin), and the box of a label's text by its anchor, widened by 0.06 inch
// left, right and below: a pad whose centre lies in it is the pin it
// labels (x1, y1, x2, y2 into box).
constexpr uint16_t kPinLabelLayer = 5;
void PadPinLabel(Cell* pad, char* buffer, size_t size);
void PinLabelBox(Cell* label, double box[4]);
constexpr double kPinBoxMargin = 0.06;   // inch

// In a schematic, a pin-number label (layer 5) edited in place renames the
// pin of the pad it labels when the pad's pin matched the old label. 1 when
// a pad was changed (journalled), else 0.
int RenamePinFromLabel(EditingWindow* window);
