// The colour chooser's picture and rules. See colourchooser.h.
#include "dialogs/colourchooser.h"

#include "core/textscan.h"

// Computes the colour chooser's picture and the values its controls exchange. The picture is
// filled pixel by pixel from ColourPicturePixel and read back by PictureColourAt, which scales a
// point of the control to the picture; swatches, scroll bars and typed fields are worked out from
// their arguments alone.
ColourPicture* ColourChooserPicture = nullptr;

uint32_t ColourPicturePixel(int x, int y, int step) {
    int columns = 256 / step;
    int rows = 256 / step;   // each half
    if (step < 1 || x < 0 || y < 0 || x >= 6 * columns || y >= 2 * rows) return 0;
    int sector = x / columns;
    int t = (x % columns) * step;
    bool upper = y < rows;
    // With step 2, u falls from 254 at the top of each half to 0 at its bottom, so the upper half
    // runs from near white to the pure hue and the lower half on to black. At x = 200 the sector
    // is 1 and t is 144: row 127 gives (111, 255, 0) and row 128 (111, 254, 0).
    int u = (upper ? rows - 1 - y : 2 * rows - 1 - y) * step;
    int r = 0, g = 0, b = 0;
    if (!upper) {
        switch (sector) {
        case 0: r = u; g = (t * (u + 1)) >> 8; b = 0; break;
        case 1: r = (u * (256 - t)) >> 8; g = u; b = 0; break;
        case 2: r = 0; g = u; b = t * (u + 1) / 256; break;
        case 3: r = 0; g = (u * (256 - t)) >> 8; b = u; break;
        case 4: r = (t * (u + 1)) >> 8; g = 0; b = u; break;
        default: r = u; g = 0; b = (256 - t) * u / 256; break;
        }
    } else {
        switch (sector) {
        case 0: r = 255; g = t + (256 - t) * u / 256; b = u; break;
        case 1: r = (65280 - t * (255 - u)) >> 8; g = 255; b = u; break;
        case 2: r = u; g = 255; b = t + (256 - t) * u / 256; break;
        case 3: r = u; g = (65280 - t * (255 - u)) >> 8; b = 255; break;
        case 4: r = t + (256 - t) * u / 256; g = u; b = 255; break;
        default: r = 255; g = u; b = 255 - t + t * (u + 1) / 256; break;
        }
    }
    return ColourOfComponents(r, g, b);
}

ColourPicture* BuildColourChooserPicture() {
    ColourPicture* picture = new ColourPicture{};
    // The negative height makes the bitmap top-down, matching the row order in which the pixels
    // are stored.
    picture->header = BitmapInfoHeader{40, kPictureWidth, -kPictureHeight, 1, 32, 0, 0, 3937, 3937, 0, 0};
    picture->pixels.resize(size_t(kPictureWidth) * kPictureHeight);
    for (int y = 0; y < kPictureHeight; y++)
        for (int x = 0; x < kPictureWidth; x++)
            picture->pixels[size_t(y) * kPictureWidth + size_t(x)] = ColourPicturePixel(x, y, 2);
    return picture;
}

int32_t SwatchColour(int id) {
    static const int kLevels[4] = {0x00, 0x55, 0xAA, 0xFF};
    if (id >= kFirstSwatchId && id < kFirstGreyId) {
        int n = id - kFirstSwatchId;
        // n holds three base-4 digits: 27 is 1, 2, 3 and gives 0x55AAFF.
        return int32_t(ColourOfComponents(kLevels[n >> 4], kLevels[(n >> 2) & 3], kLevels[n & 3]));
    }
    if (id >= kFirstGreyId && id < kFirstGreyId + 16) return int32_t(0x111111u * uint32_t(id - kFirstGreyId));
    return -1;
}

uint32_t PictureColourAt(const ColourPicture* picture, int x, int y, int width, int height) {
    if (!picture || width <= 0 || height <= 0) return 0;
    // In a control 384 wide, x = 100 gives column 199. Points outside the control are held to the
    // nearest edge.
    int column = (x < 0 ? 0 : x) * (kPictureWidth - 1) / width;
    int row = (y < 0 ? 0 : y) * (kPictureHeight - 1) / height;
    if (column >= kPictureWidth) column = kPictureWidth - 1;
    if (row >= kPictureHeight) row = kPictureHeight - 1;
    return picture->pixels[size_t(row) * kPictureWidth + size_t(column)];
}

int ScrollComponentPosition(int position, int request, int track) {
    switch (request) {
    case 0: position -= 1; break;
    case 1: position += 1; break;
    case 2: position -= 16; break;
    case 3: position += 16; break;
    case 4: position = track; break;
    default: break;
    }
    return position < 0 ? 0 : position > 255 ? 255 : position;
}

// The mask wraps instead of clamping, so -1 gives 255.
int TypedComponent(const char* text) { return ParseInt(text ? text : "") & 0xFF; }
