// The display-stretch table. The curves advance their position by repeated
// addition of 1/65535, as the images already stretched this way were made,
// so a table built here matches them byte for byte.
#include "pixel/displaystretch.h"

#include <cfloat>
#include <cmath>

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
