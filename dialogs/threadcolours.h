// The thread colours window's portable half: the colour of a thread layer,
// the Red, Green, Blue and Hue, Saturation, Value numbers that follow each
// other, the picture click, and writing the colour into the layer. Rows
// are held by layer number and the layer is looked up at each use, so a
// row never points at a record the layer dialog or a document switch has
// freed. The window itself is in win32/.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "dialogs/colourchooser.h"

struct EditingWindow;

// The numbers the window shows: R, G, B 0-255 and H, S, V 0-100.
struct ThreadColourFields {
    int red, green, blue;
    int hue, saturation, value;
};

// The screen colour word of the layer with this number: word A of its
// first sub-cell when that sub-cell has tag 16, else 0 (also for no layer).
uint32_t ThreadLayerColour(Cell* dataFile, uint16_t layer);

// The six numbers of a colour word (its low 24 bits); H, S and V truncated.
ThreadColourFields FieldsOfColour(uint32_t colour);
// After an RGB slider moved: R, G, B clamped into 0-255 give H, S, V.
ThreadColourFields FieldsFromRgb(int red, int green, int blue);
// After an HSV slider moved: H, S, V clamped into 0-100 give R, G, B.
ThreadColourFields FieldsFromHsv(int hue, int saturation, int value);
// The colour word R x 65536 + G x 256 + B of the fields.
uint32_t ColourOfFields(const ThreadColourFields& fields);

// The picture pixel under a point of the picture control (relative to its
// top-left corner) whose client area is width x height: never the last row
// or column.
uint32_t ThreadPictureColour(const ColourPicture* picture, int x, int y, int width, int height);

// Selecting a row: the layer becomes the document's current layer and the
// view is asked to redraw (keeping its Only mode). 0 when there is no such
// layer; nothing then changes.
int SelectThreadLayer(EditingWindow* window, Cell* dataFile, uint16_t layer);
// Writes the colour into the layer (the whole word, so a hidden layer is
// shown again), marks the document modified and asks the view to redraw.
// 0, with nothing changed, when there is no such layer or its first
// sub-cell is not the screen colour.
int WriteThreadColour(EditingWindow* window, Cell* dataFile, uint16_t layer, uint32_t colour);
