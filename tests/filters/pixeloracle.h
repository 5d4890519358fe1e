// What the tests that check pixel work against other programs share: the
// sample pictures of python3-skimage, decoding one, and running
// tests/filters/pixel_oracle.py (OpenCV, sep, colorsys) with arguments.
#pragma once

#include <string>

#include "filters/jpegfile.h"
#include "filters/pngfile.h"
#include "tests/filters/image_support.h"
#include "tests/filters/imagetests.h"
#include "tests/testpaths.h"

namespace pixeloracle {

inline const char kSamples[] = "/usr/lib/python3/dist-packages/skimage/data/";

inline std::string Oracle() { return TestData("/../filters/pixel_oracle.py"); }

// The oracle's run with these arguments, its output in `output`; false (the
// caller skips) when it or the program it drives failed.
inline bool RunOracle(const std::string& arguments, std::string* output) {
    std::string out;
    const bool ran = imagetest::RunCommand("/usr/bin/python3 '" + Oracle() + "' " + arguments, &out) == 0;
    if (output) *output = out;
    return ran;
}

// A PNG or JPEG picture as a PixelBuffer; null when it cannot be read.
inline imagetests::Image Decode(const std::string& path) {
    imagetests::OpenFile file = imagetests::OpenForReader(path);
    if (!file) return nullptr;
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) {
        double density = 0;
        return imagetests::Image(DecodePng(file.get(), &density));
    }
    JpegFacts facts{};
    return imagetests::Image(DecodeJpeg(nullptr, file.get(), &facts));
}

}  // namespace pixeloracle
