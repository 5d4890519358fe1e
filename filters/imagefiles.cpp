// Shared steps of the PNG, JPEG, GIF, TIFF and DICOM readers and writers:
// densities, whole-file copies, writer targets and the display mapping.
#include "filters/imagefiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/editwindow.h"
#include "core/units.h"
#include "pixel/displaystretch.h"
#include "platform/file.h"
#include "platform/messagebox.h"

double InchFactor(EditingWindow* window) {
    double factor = 1.0;
    if (window) GetUnitFactor(&window->Header, "\"", &factor);
    if (!(factor > 0)) factor = 1.0;
    return factor;
}

double PixelSizeOfDensity(double density, double inchFactor) {
    if (!(density > 0)) density = kDefaultImageDensity;
    return 1.0 / (density * inchFactor);
}

bool ReadWholeImageFile(BufferedFile* file, std::vector<uint8_t>* bytes, int64_t limit) {
    bytes->clear();
    bool whole = file->size >= 0 && file->size <= limit;
    if (whole) {
        bytes->resize(size_t(file->size));
        SeekFile(file, 0);
        int64_t done = 0;
        while (done < file->size) {
            int want = int(std::min<int64_t>(kFileBufferSize, file->size - done));
            int got = ReadFileBytes(file, bytes->data() + done, want);
            if (got <= 0) break;
            done += got;
        }
        whole = done == file->size;
    }
    if (!whole) bytes->clear();
    SeekFile(file, 0);
    return whole;
}

bool OpenImageOutput(ImageOutput* out, BufferedFile* given, const char* fileName) {
    out->file = nullptr;
    out->owned = false;
    if (!fileName) {
        if (!given || !given->handle || !given->writing) return false;
        out->file = given;
        return true;
    }
    BufferedFile* file = NewBufferedFile();
    if (file && OpenWriteFile(file, fileName)) {
        out->file = file;
        out->owned = true;
        return true;
    }
    FreeBufferedFile(file);
    ShowMessageBox(nullptr, "Unable to open target data file.", "Quorvanta", kMessageBoxOk);
    return false;
}

bool CloseImageOutput(ImageOutput* out, const char* fileName) {
    if (!out->file) return false;
    bool good = !out->file->failed;
    if (out->owned) {
        good = FlushFile(out->file) != 0 && good;
        good = CloseFile(out->file) != 0 && good;
        FreeBufferedFile(out->file);
        if (!good && fileName) DeleteFileAt(fileName);
    }
    out->file = nullptr;
    return good;
}

void BuildImageStretchTable(const PixelBuffer* image, uint8_t* table) {
    BuildStretchTable(table, image->levels[kLevelsLuminance].gamma);
}

namespace {

// Position s in 0..65535 of v between the levels, as the display mapping
// takes it: integer levels for the integer types, floats for float samples.
int IntegerPosition(int64_t v, const DisplayLevels& levels) {
    int64_t lo = int64_t(levels.low);
    int64_t range = int64_t(levels.high) - lo;
    if (range == 0) range = 1;
    int64_t s = (v - lo) * 65536 / range;
    return int(std::clamp<int64_t>(s, 0, 65535));
}

int FloatPosition(float v, const DisplayLevels& levels) {
    double range = double(levels.high) - double(levels.low);
    if (range == 0) range = 1;
    double s = (double(v) - levels.low) * 65536.0 / range;
    if (!(s >= 0)) return 0;   // NaN too
    if (s > 65535) return 65535;
    return int(s);
}

}  // namespace

uint8_t MapGreySample(const PixelBuffer* image, const uint8_t* pixel, const uint8_t* table) {
    const DisplayLevels& lum = image->levels[kLevelsLuminance];
    switch (image->bits) {
    case 8: return pixel[0];
    case 16: {
        uint16_t v;
        std::memcpy(&v, pixel, 2);
        return table[IntegerPosition(v, lum)];
    }
    case -16: {
        int16_t v;
        std::memcpy(&v, pixel, 2);
        return table[IntegerPosition(v, lum)];
    }
    case 32: {
        int32_t v;
        std::memcpy(&v, pixel, 4);
        return table[IntegerPosition(v, lum)];
    }
    case -32: {
        float v;
        std::memcpy(&v, pixel, 4);
        return table[FloatPosition(v, lum)];
    }
    default: return 0;
    }
}

void MapImageRowToRgb(const PixelBuffer* image, int row, const uint8_t* table, uint8_t* rgb) {
    const uint8_t* p = image->rowTable[row];
    int columns = image->columns;
    if (image->channels == 4 && image->bits == 8) {
        for (int c = 0; c < columns; c++, p += 4, rgb += 3) {
            rgb[0] = p[2];
            rgb[1] = p[1];
            rgb[2] = p[0];
        }
    } else if (image->channels == 4) {   // float B, G, R, z
        for (int c = 0; c < columns; c++, p += 16, rgb += 3) {
            float v[3];
            std::memcpy(v, p, sizeof v);
            rgb[0] = table[FloatPosition(v[2], image->levels[kLevelsRed])];
            rgb[1] = table[FloatPosition(v[1], image->levels[kLevelsGreen])];
            rgb[2] = table[FloatPosition(v[0], image->levels[kLevelsBlue])];
        }
    } else if (image->bits == 8) {
        for (int c = 0; c < columns; c++, rgb += 3) {
            uint32_t colour = image->palette[p[c]];
            rgb[0] = uint8_t(colour >> 16);
            rgb[1] = uint8_t(colour >> 8);
            rgb[2] = uint8_t(colour);
        }
    } else {
        int bytes = PixelBytes(image->channels, image->bits);
        for (int c = 0; c < columns; c++, p += bytes, rgb += 3)
            rgb[0] = rgb[1] = rgb[2] = MapGreySample(image, p, table);
    }
}
