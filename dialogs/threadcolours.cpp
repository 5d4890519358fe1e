// Rules of the thread colours window: see threadcolours.h.
#include "dialogs/threadcolours.h"

#include <algorithm>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/tables.h"
#include "pixel/colourtone.h"

namespace {

// Reads and writes the colour word of a layer and converts between its Red, Green, Blue and Hue,
// Saturation, Value numbers. Reading and writing share one lookup, made afresh on every call; it
// yields null for a missing document or layer, a record whose link leads back to itself, or a
// first sub-cell with another tag. The two functions that change the document do so first and then
// ask the view to redraw.
Cell* ScreenColourCell(Cell* dataFile, uint16_t layer) {
    Cell* record = dataFile ? FindLayer(dataFile, layer) : nullptr;
    Cell* first = record ? record->link : nullptr;
    return first && first != record && first->tag == kLayerCodeScreen ? first : nullptr;
}

// Replaces the pending request: one with the kRepaintLayerOnly bit becomes kRepaintOnly, any other
// kRepaintNewLayer.
void AskRedraw(EditingWindow* window) {
    if (!window) return;
    window->RedrawRequest = window->RedrawRequest & kRepaintLayerOnly ? kRepaintOnly : kRepaintNewLayer;
}

}  // namespace

uint32_t ThreadLayerColour(Cell* dataFile, uint16_t layer) {
    Cell* cell = ScreenColourCell(dataFile, layer);
    return cell ? uint32_t(cell->a.u) : 0;
}

ThreadColourFields FieldsFromRgb(int red, int green, int blue) {
    ThreadColourFields f = {std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255), 0, 0, 0};
    double h, s, v;
    RgbToHsv(f.red / 255.0, f.green / 255.0, f.blue / 255.0, &h, &s, &v);
    // Truncation makes a round trip lossy: grey 128 gives value 50, and FieldsFromHsv turns that
    // into 127.
    f.hue = int(h * 100), f.saturation = int(s * 100), f.value = int(v * 100);
    return f;
}

ThreadColourFields FieldsOfColour(uint32_t colour) {
    return FieldsFromRgb(int(colour >> 16 & 0xFF), int(colour >> 8 & 0xFF), int(colour & 0xFF));
}

ThreadColourFields FieldsFromHsv(int hue, int saturation, int value) {
    // The clamped H, S and V are kept as given, not derived again from the rounded RGB.
    ThreadColourFields f = {0, 0, 0, std::clamp(hue, 0, 100), std::clamp(saturation, 0, 100), std::clamp(value, 0, 100)};
    double r, g, b;
    HsvToRgb(f.hue / 100.0, f.saturation / 100.0, f.value / 100.0, &r, &g, &b);
    f.red = std::clamp(int(r * 255), 0, 255), f.green = std::clamp(int(g * 255), 0, 255), f.blue = std::clamp(int(b * 255), 0, 255);
    return f;
}

uint32_t ColourOfFields(const ThreadColourFields& f) {
    return uint32_t(std::clamp(f.red, 0, 255)) << 16 | uint32_t(std::clamp(f.green, 0, 255)) << 8 | uint32_t(std::clamp(f.blue, 0, 255));
}

uint32_t ThreadPictureColour(const ColourPicture* picture, int x, int y, int width, int height) {
    return PictureColourAt(picture, x < 1 ? 0 : x, y < 1 ? 0 : y, width, height);
}

int SelectThreadLayer(EditingWindow* window, Cell* dataFile, uint16_t layer) {
    if (!dataFile || !FindLayer(dataFile, layer)) return 0;
    Cell* display = GetHeaderRecord(dataFile, kHeaderKeyDisplay);
    if (!display) return 0;
    display->value = layer;
    AskRedraw(window);
    return 1;
}

int WriteThreadColour(EditingWindow* window, Cell* dataFile, uint16_t layer, uint32_t colour) {
    Cell* cell = ScreenColourCell(dataFile, layer);
    if (!cell) return 0;
    // The mask drops flag bits above the colour: 0x1FF8000 is stored as 0xFF8000.
    cell->a.u = colour & 0xFFFFFF;
    SetModified(dataFile, 1);
    AskRedraw(window);
    return 1;
}
