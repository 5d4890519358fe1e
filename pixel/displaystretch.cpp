// The display-stretch table. The curves advance their position by repeated
// addition of 1/65535, as the images already stretched this way were made,
// so a table built here matches them byte for byte.
#include "pixel/displaystretch.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "pixel/pixeltype.h"

uint8_t StretchTable[65536];
double StretchTableKey = DBL_MIN;

namespace {

// trunc(v) as a byte. A curve parameter read from a file can be large
// enough to make the curve overflow; such values saturate instead.
uint8_t DisplayByte(double v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return uint8_t(v);
}

}  // namespace

void BuildStretchTable(uint8_t* table, double s) {
    constexpr double e = 2.718281828459045;
    if (!(s < -0.001) && !(s > 0.001)) {
        for (int i = 0; i < 65536; i++) table[i] = uint8_t(i >> 8);
        return;
    }
    double k = std::exp(e * std::fabs(s));
    double c = 0.0;
    if (s > 0.001) {
        for (int i = 0; i < 65536; i++, c += 1.0 / 65535) table[i] = DisplayByte((std::pow(1 + k, c) - 1) * 255 / k);
    } else {
        double whole = std::log(1 + k);
        for (int i = 0; i < 65536; i++, c += 1.0 / 65535) table[i] = DisplayByte(255 * std::log(1 + k * c) / whole);
    }
}

void BuildStretchCurve(float* values, double s) {
    constexpr double e = 2.718281828459045;
    double k = std::exp(e * std::fabs(s));
    for (int i = 0; i <= 16384; i++) {
        double t = i / 16384.0;
        if (s > 0.001) values[i] = float((std::pow(1 + k, t) - 1) / k);
        else if (s < -0.001) values[i] = float(std::log(1 + k * t) / std::log(1 + k));
        else values[i] = float(t);
    }
}

void BuildFeatherCurve(int mode, float* values) {
    long long m = mode < 0 ? -(long long)mode : mode;
    auto q = [](double x) { return x * x / 2; };
    for (int i = 0; i < 16384; i++) {
        double v;
        int quarter = i / 4096;
        switch (m) {
        case 1:   // dim: 1 at black, 0 from the middle up
            v = quarter == 0 ? 1 - q(i / 4096.0) : quarter == 1 ? q((8192 - i) / 4096.0) : 0;
            break;
        case 2:   // medium: 0 at both ends, 1 in the middle
            v = quarter == 0 ? q(i / 4096.0) : quarter == 1 ? 1 - q((8192 - i) / 4096.0)
              : quarter == 2 ? 1 - q((i - 8192) / 4096.0) : q((16384 - i) / 4096.0);
            break;
        case 3:   // bright: 0 up to the middle, 1 at white
            v = quarter < 2 ? 0 : quarter == 2 ? q((i - 8192) / 4096.0) : 1 - q((16384 - i) / 4096.0);
            break;
        default:  // the whole range, never inverted
            values[i] = 1;
            continue;
        }
        values[i] = float(mode < 0 ? 1 - v : v);
    }
}

void ComputeDisplayLevels(PixelBuffer* buffer, int mode) {
    if (!buffer || buffer->channels != 4 || buffer->bits != -32) return;
    int64_t n = int64_t(buffer->rows) * buffer->columns;
    int64_t lowCount, highCount, peakBudget = 0;
    if (mode == 0) {
        lowCount = n / 1000;
        highCount = n / 1000;
    } else if (mode >= 2) {
        lowCount = 9 * n / 10;
        peakBudget = 9 * n / 10;
        highCount = 1;
    } else {   // 1 and negative modes
        lowCount = n / 50;
        highCount = n / 3000;
        peakBudget = 2 * n / 3;
    }
    // One working area for the three histograms, B, G and R, and a fourth
    // for the grey pixels (three equal samples), which a grey frame made
    // colour consists of: counted once there, added to all three after.
    std::vector<int64_t> bins(4 * 65536, 0);
    auto binOf = [](float v) { return !(v > 0) ? 0 : v >= 65535 ? 65535 : int(NearestWhole(v)); };
    int64_t* greyBins = bins.data() + 3 * 65536;
    for (int r = 0; r < buffer->rows; r++) {
        const float* p = reinterpret_cast<const float*>(buffer->rowTable[r]);
        for (int c = 0; c < buffer->columns; c++, p += 4) {
            if (p[0] == p[1] && p[0] == p[2]) {
                greyBins[binOf(p[0])]++;
                continue;
            }
            for (int k = 0; k < 3; k++) bins[size_t(k) * 65536 + size_t(binOf(p[k]))]++;
        }
    }
    for (int k = 0; k < 3; k++)
        for (size_t i = 0; i < 65536; i++) bins[size_t(k) * 65536 + i] += greyBins[i];
    int lows[3], highs[3];
    for (int k = 0; k < 3; k++) {
        const int64_t* bin = bins.data() + size_t(k) * 65536;
        auto at = [bin](int i) { return i < 0 || i > 65535 ? int64_t(0) : bin[i]; };
        int i = 0;
        int64_t sum = 0;
        while (i < 65520 && sum < lowCount) sum += bin[i++];
        int low = i;
        if (mode != 0) {
            int peak = low;
            int64_t best = 0;
            while (i < 65520 && sum < peakBudget) {
                sum += bin[i];
                int64_t w = at(i - 2) + at(i - 1) + at(i) + at(i + 1) + at(i + 2);
                if (w > best) {
                    best = w;
                    peak = i;
                }
                i++;
            }
            low = peak;
        }
        int j = 65535;
        sum = 0;
        while (j > 0 && sum < highCount) sum += bin[j--];
        int high = j;
        if (high < low + 16) high = low + 16;
        lows[k] = low;
        highs[k] = high;
    }
    for (int k = 0; k < 3; k++) {
        buffer->levels[kLevelsBlue + k].low = float(lows[k]);
        buffer->levels[kLevelsBlue + k].high = float(highs[k]);
    }
    buffer->levels[kLevelsLuminance].low = float((lows[0] + lows[1] + lows[2]) / 3.0);
    buffer->levels[kLevelsLuminance].high = float((highs[0] + highs[1] + highs[2]) / 3.0);
}

int FitFloatDisplayLevels(PixelBuffer* buffer) {
    if (!buffer || buffer->bits != -32 || (buffer->channels != 1 && buffer->channels != 4)) return 0;
    int step = buffer->channels;
    int samples = buffer->channels == 4 ? 3 : 1;   // not z, the count of a stack
    float low = INFINITY, high = -INFINITY;
    for (int r = 0; r < buffer->rows; r++) {
        const float* p = reinterpret_cast<const float*>(buffer->rowTable[r]);
        for (int c = 0; c < buffer->columns; c++, p += step)
            for (int k = 0; k < samples; k++) {
                float v = p[k];
                if (!std::isfinite(v)) continue;
                low = std::min(low, v);
                high = std::max(high, v);
            }
    }
    if (!(low <= high)) return 0;
    // A flat image; where a float cannot add 1, the next float up.
    if (high == low) high = low + 1 > low ? low + 1 : std::nextafter(low, INFINITY);
    for (DisplayLevels& levels : buffer->levels) {
        levels.low = low;
        levels.high = high;
    }
    return 1;
}
