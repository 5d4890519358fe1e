// Balancing of colour levels and chroma normalisation on float colour
// images. The curve constants are worked out once per call; only the power
// or logarithm of each sample is evaluated in the pixel loops.
#include "pixel/colourtone.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kE = 2.718281828459045;
constexpr double kStraightCurve = 0.001;   // |s| below this: a straight curve
// A curve parameter from a file can be large enough to overflow exp(); past
// this the curve is as bent as a double can show anyway.
constexpr double kSteepestCurve = 200.0;

// The constants of one stretch curve.
struct Curve {
    int kind;          // 0 straight, 1 exponential, -1 logarithmic
    double k;          // exp(e |s|)
    double whole;      // ln(1 + k)
};

Curve CurveOf(double s) {
    if (!(s >= kStraightCurve) && !(s <= -kStraightCurve)) return {0, 1, 1};
    double a = std::fabs(s) < kSteepestCurve ? std::fabs(s) : kSteepestCurve;
    double k = std::exp(kE * a);
    return {s > 0 ? 1 : -1, k, std::log1p(k)};
}

// Exponential branch and its inverse, for x >= 0.
double Rising(const Curve& c, double x) { return std::expm1(x * c.whole) / c.k; }
double RisingInverse(const Curve& c, double y) { return std::log1p(c.k * y) / c.whole; }

double Apply(const Curve& c, double x) {
    if (c.kind == 0) return x;
    double a = std::fabs(x);
    double y = c.kind > 0 ? Rising(c, a) : RisingInverse(c, a);
    return x < 0 ? -y : y;
}

double ApplyInverse(const Curve& c, double y) {
    if (c.kind == 0) return y;
    double a = std::fabs(y);
    double x = c.kind > 0 ? RisingInverse(c, a) : Rising(c, a);
    return y < 0 ? -x : x;
}

bool SameLevels(const DisplayLevels& a, const DisplayLevels& b) {
    return a.low == b.low && a.high == b.high && a.gamma == b.gamma;
}

}  // namespace

double StretchCurveAt(double s, double x) { return Apply(CurveOf(s), x); }
double InverseStretchCurveAt(double s, double y) { return ApplyInverse(CurveOf(s), y); }

void BalanceColourLevels(PixelBuffer* buffer) {
    if (!buffer) return;
    buffer->state = kBufferStateChanged;
    DisplayLevels* levels = buffer->levels;
    const int channels[3] = {kLevelsBlue, kLevelsGreen, kLevelsRed};
    double low = 0, high = 0, gamma = 0;
    for (int c : channels) low += levels[c].low, high += levels[c].high, gamma += levels[c].gamma;
    DisplayLevels mean = {float(gamma / 3), float(low / 3), float(high / 3)};
    levels[kLevelsLuminance] = mean;
    bool same = true;
    for (int c : channels) same = same && SameLevels(levels[c], mean);
    if (same) return;

    DisplayLevels old[3];
    for (int i = 0; i < 3; i++) old[i] = levels[channels[i]], levels[channels[i]] = mean;
    if (buffer->channels != 4 || buffer->bits != -32) return;

    const Curve target = CurveOf(mean.gamma);
    const double targetSpan = double(mean.high) - mean.low;
    for (int i = 0; i < 3; i++) {
        const double span = double(old[i].high) - old[i].low;
        if (!(span != 0) || !std::isfinite(span)) continue;
        const Curve own = CurveOf(old[i].gamma);
        const int word = channels[i] - kLevelsBlue;   // B, G, R are words 0, 1, 2
        for (int r = 0; r < buffer->rows; r++) {
            float* p = reinterpret_cast<float*>(buffer->rowTable[r]) + word;
            for (int x = 0; x < buffer->columns; x++, p += 4) {
                double shown = Apply(own, (*p - old[i].low) / span);
                *p = float(mean.low + ApplyInverse(target, shown) * targetSpan);
            }
        }
    }
}

void NormaliseChroma(PixelBuffer* buffer) {
    if (!buffer) return;
    buffer->state = kBufferStateChanged;
    if (buffer->channels != 4 || buffer->bits != -32) return;
    for (int r = 0; r < buffer->rows; r++) {
        float* p = reinterpret_cast<float*>(buffer->rowTable[r]);
        for (int x = 0; x < buffer->columns; x++, p += 4) {
            double b = p[0], g = p[1], red = p[2];
            double sum = b + g + red;
            if (!(sum > 0)) continue;
            // Scaled by the largest (looked for in the order R, G, B); half
            // the smaller of the other two ratios comes off all three.
            double o;
            if (red >= g && red >= b) {
                g /= red, b /= red, red = 1, o = std::fmin(g, b) / 2;
            } else if (g >= b) {
                red /= g, b /= g, g = 1, o = std::fmin(red, b) / 2;
            } else {
                red /= b, g /= b, b = 1, o = std::fmin(red, g) / 2;
            }
            b -= o, g -= o, red -= o;
            double k = sum / (b + g + red);
            p[0] = float(b * k), p[1] = float(g * k), p[2] = float(red * k);
        }
    }
}

void ApplyDisplayCurve(PixelBuffer* buffer) {
    if (!buffer) return;
    buffer->state = kBufferStateChanged;
    DisplayLevels* levels = buffer->levels;
    if (!SameLevels(levels[kLevelsBlue], levels[kLevelsGreen]) || !SameLevels(levels[kLevelsBlue], levels[kLevelsRed]))
        BalanceColourLevels(buffer);
    const DisplayLevels lum = levels[kLevelsLuminance];
    const Curve curve = CurveOf(lum.gamma);
    if (curve.kind == 0) return;
    for (DisplayLevels& l : buffer->levels) l.gamma = 0;
    if (buffer->channels != 4 || buffer->bits != -32) return;
    const double span = double(lum.high) - lum.low;
    // Without a span a sample has no place on the curve: it stays.
    if (!(span != 0) || !std::isfinite(span)) return;
    for (int r = 0; r < buffer->rows; r++) {
        float* p = reinterpret_cast<float*>(buffer->rowTable[r]);
        for (int x = 0; x < buffer->columns; x++, p += 4)
            for (int w = 0; w < 3; w++) p[w] = float(lum.low + Apply(curve, (p[w] - lum.low) / span) * span);
    }
}

void RgbToHsv(double r, double g, double b, double* h, double* s, double* v) {
    double max = std::fmax(r, std::fmax(g, b));
    double min = std::fmin(r, std::fmin(g, b));
    double d = max - min;
    double hue = 0;
    if (d != 0) {
        if (r == max) {
            hue = (g - b) / d;
            if (hue < 0) hue += 6;
        } else if (g == max) {
            hue = (b - r) / d + 2;
        } else {
            hue = (r - g) / d + 4;
        }
        hue /= 6;
    }
    if (h) *h = hue;
    if (s) *s = max != 0 ? d / max : 0;
    if (v) *v = max;
}

void HsvToRgb(double h, double s, double v, double* r, double* g, double* b) {
    double wr, wg, wb;
    if (h < 1.0 / 3) {
        wr = (1.0 / 3 - h) * 6, wg = h * 6, wb = 0;
    } else if (h < 2.0 / 3) {
        wr = 0, wg = (2.0 / 3 - h) * 6, wb = (h - 1.0 / 3) * 6;
    } else {
        wr = (h - 2.0 / 3) * 6, wg = 0, wb = (1 - h) * 6;
    }
    wr = std::fmin(wr, 1), wg = std::fmin(wg, 1), wb = std::fmin(wb, 1);
    if (r) *r = v * (1 - s + s * wr);
    if (g) *g = v * (1 - s + s * wg);
    if (b) *b = v * (1 - s + s * wb);
}
