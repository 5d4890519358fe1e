// PNG writing and reading for the golden-image comparison, through libpng's
// simplified interface, 8-bit RGB in both directions.
#include "tests/render/image_compare.h"
#include "tests/testpaths.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The suffix carries the extension, so one test name gives both the golden path and the ".new.png"
// path beside it.
std::string GoldenPath(const std::string& name, const char* suffix) {
    return TestData("/../golden/render/") + name + suffix;
}

// Pixels come back packed, a row being exactly `*width` long, with the top byte zero. On false,
// none of the three outputs has been touched.
bool ReadRasterPng(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // The format must be set before PNG_IMAGE_SIZE, which uses it to size the buffer; libpng then
    // converts whatever the file holds to three bytes a pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return false;
    *width = int(image.width);
    *height = int(image.height);
    pixels->resize(size_t(*width) * size_t(*height));
    for (size_t i = 0; i < pixels->size(); i++)
        (*pixels)[i] = uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
    return true;
}

}  // namespace

bool WriteRasterPng(const std::string& path, const uint32_t* pixels, int width, int height, int stride) {
    std::vector<uint8_t> bytes(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            // The source advances by stride, the output by width: with width 160 and stride 320,
            // pixel (2, 1) is read from index 322 and written at byte 486. The top byte is
            // dropped.
            uint32_t p = pixels[size_t(y) * size_t(stride) + size_t(x)];
            uint8_t* out = &bytes[(size_t(y) * size_t(width) + size_t(x)) * 3];
            out[0] = uint8_t(p >> 16);
            out[1] = uint8_t(p >> 8);
            out[2] = uint8_t(p);
        }
    }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

::testing::AssertionResult MatchesGolden(const std::string& name, const uint32_t* pixels, int width, int height,
                                         int stride) {
    std::string golden = GoldenPath(name, ".png"), fresh = GoldenPath(name, ".new.png");
    const char* update = std::getenv("QV_UPDATE_GOLDEN");
    // Only the exact value "1" accepts a new picture; unset or anything else compares.
    if (update && std::string(update) == "1") {
        if (!WriteRasterPng(golden, pixels, width, height, stride))
            return ::testing::AssertionFailure() << "cannot write " << golden;
        std::remove(fresh.c_str());
        return ::testing::AssertionSuccess() << "wrote " << golden;
    }
    std::vector<uint32_t> expected;
    int goldenWidth = 0, goldenHeight = 0;
    if (!ReadRasterPng(golden, &expected, &goldenWidth, &goldenHeight)) {
        WriteRasterPng(fresh, pixels, width, height, stride);
        return ::testing::AssertionFailure() << "no golden image " << golden << "; wrote " << fresh
                                             << " (run with QV_UPDATE_GOLDEN=1 to accept it)";
    }
    // This has to come before the pixel loop, which indexes the golden pixels with the caller's
    // width and height and would run past the end of a smaller image.
    if (goldenWidth != width || goldenHeight != height) {
        WriteRasterPng(fresh, pixels, width, height, stride);
        return ::testing::AssertionFailure() << golden << " is " << goldenWidth << " x " << goldenHeight << ", the picture "
                                             << width << " x " << height << "; wrote " << fresh;
    }
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            // The PNG holds no top byte and reads back with zero there, so the raster's own top
            // byte must be masked off or equal colours would differ.
            uint32_t got = pixels[size_t(y) * size_t(stride) + size_t(x)] & 0xFFFFFF;
            uint32_t want = expected[size_t(y) * size_t(width) + size_t(x)];
            if (got == want) continue;
            // The scan goes row by row from the top, so the pixel reported is the leftmost
            // difference in the topmost differing row.
            WriteRasterPng(fresh, pixels, width, height, stride);
            char text[96];
            std::snprintf(text, sizeof text, "first difference at x %d, y %d: 0x%06X, golden 0x%06X", x, y,
                          unsigned(got), unsigned(want));
            return ::testing::AssertionFailure() << name << ": " << text << "; wrote " << fresh;
        }
    }
    // A match clears the picture left by an earlier failure.
    std::remove(fresh.c_str());
    return ::testing::AssertionSuccess();
}
