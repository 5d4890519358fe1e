// Colour offset and scale, and hue, saturation and lightness, recomputed
// from the alternate image on every call.
#include "zodariv/colouradjust.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "pixel/brushes.h"
#include "pixel/colourtone.h"
#include "pixel/imageslots.h"
#include "pixel/rotate.h"

namespace {

// The current and alternate image when they can be adjusted, else false.
bool AdjustablePair(Cell* item, PixelBuffer** image, PixelBuffer** base) {
    *image = GetCurrentImage(item);
    if (!*image) return false;
    // Bits are signed, negative for float, so each type gets its own code: (1,8) gives 108, (4,8)
    // gives 408 and (4,-32) gives 400 - 32 = 368.
    const int type = (*image)->channels * 100 + (*image)->bits;
    if (type != 108 && type != 408 && type != 368) return false;   // palette, 8-bit and float colour only
    *base = AlternateImageSlot(item, kSlotOwnOrNew);
    // Size and type must agree because the loops below walk both images with the same row, column
    // and sample stride; a mismatch would read outside the base's rows.
    return *base && (*base)->rows == (*image)->rows && (*base)->columns == (*image)->columns &&
           (*base)->channels == (*image)->channels && (*base)->bits == (*image)->bits;
}

// The width of a level range, used as a divisor. Equal levels give 1 instead of 0, so a flat range
// cannot cause a division by zero; inverted levels keep their negative width, which still maps low
// to 0 and high to 1.
double Span(const DisplayLevels& l) {
    const double s = double(l.high) - l.low;
    return s != 0 ? s : 1;
}

// Runs `change` (normalised B, G, R in, out) over the palette, or over every
// pixel weighted by the selection; 8-bit results are clamped and truncated.
template <typename Change>
void AdjustPixels(Cell* item, PixelBuffer* image, const PixelBuffer* base, bool clampFloats, Change change) {
    image->state = kBufferStateChanged;
    // A palette image changes only its 256 entries and its pixel indices stay as they are. The
    // selection therefore has no say here: an entry is shared by pixels inside and outside it.
    if (image->channels == 1) {
        for (int i = 0; i < 256; i++) {
            const uint32_t e = base->palette[i];
            // Blue sits in the lowest byte, so n runs B, G, R as in the colour pixels. The top
            // byte of the entry is not carried over, since the new entry is built up from 0.
            double n[3] = {(e & 0xFF) / 255.0, ((e >> 8) & 0xFF) / 255.0, ((e >> 16) & 0xFF) / 255.0};
            change(n);
            uint32_t out = 0;
            // Truncated, not rounded: 0.5 * 255 = 127.5 is stored as 127.
            for (int k = 0; k < 3; k++) out |= uint32_t(std::clamp(n[k], 0.0, 1.0) * 255) << (8 * k);
            image->palette[i] = out;
        }
        return;
    }
    // Without a weight image each pixel counts fully (m = 1); otherwise it holds one float per
    // pixel at the same row and column.
    const PixelBuffer* weights = WeightSource(item);
    const bool bytes = image->bits == 8;
    // The channels' levels, looked up once for the whole image.
    double low[3], span[3];
    // Taken from the image being written, and used both to normalise the base's samples and to
    // scale the results back, so the two steps cancel out where nothing changes.
    for (int k = 0; k < 3; k++) {
        low[k] = image->levels[kLevelsBlue + k].low;
        span[k] = Span(image->levels[kLevelsBlue + k]);
    }
    for (int r = 0; r < image->rows; r++)
        for (int c = 0; c < image->columns; c++) {
            const double m = weights ? reinterpret_cast<const float*>(weights->rowTable[r])[c] : 1.0;
            // A pixel of weight 0 is not rewritten from the base; it keeps what the current image
            // already holds.
            if (m == 0) continue;
            double old[3], n[3];
            if (bytes) {
                const uint8_t* p = base->rowTable[r] + 4 * c;
                for (int k = 0; k < 3; k++) old[k] = p[k] / 255.0;
            } else {
                const float* p = reinterpret_cast<const float*>(base->rowTable[r]) + 4 * c;
                for (int k = 0; k < 3; k++) {
                    // With levels 100 to 300 a sample of 150 becomes 0.25, and on the way out 0.25
                    // * 200 + 100 is 150 again.
                    old[k] = (p[k] - low[k]) / span[k];
                    // The clamped value also serves as the old side of the blend below, so a
                    // sample beyond the levels is pulled to the nearest level even at a small
                    // weight.
                    if (clampFloats) old[k] = std::clamp(old[k], 0.0, 1.0);
                }
            }
            // change works in place, so it gets a copy; old must survive for the blend with the
            // weight.
            std::copy(old, old + 3, n);
            change(n);
            for (int k = 0; k < 3; k++) {
                // Clamped before the blend, so that with weights from 0 to 1 the mix stays within
                // 0..1 and the cast to a byte below cannot overflow.
                if (bytes) n[k] = std::clamp(n[k], 0.0, 1.0);
                n[k] = old[k] * (1 - m) + n[k] * m;
            }
            if (bytes) {
                uint8_t* q = image->rowTable[r] + 4 * c;
                // Three of the four samples are written; the fourth byte of the current image is
                // left as it was.
                for (int k = 0; k < 3; k++) q[k] = uint8_t(n[k] * 255);
            } else {
                float* q = reinterpret_cast<float*>(image->rowTable[r]) + 4 * c;
                for (int k = 0; k < 3; k++) q[k] = float(n[k] * span[k] + low[k]);
            }
        }
}

#if defined(__SSE2__)
// ChannelTransfer without the clamp on two samples at once: the same
// operations in the same order, so the same results.
inline __m128d TransferPair(__m128d n, double offset, double scale) {
    if (offset < 0) n = _mm_add_pd(n, _mm_set1_pd(offset));
    if (scale < 0) n = _mm_mul_pd(n, _mm_set1_pd(1 + scale));
    if (scale > 0) n = _mm_div_pd(n, _mm_set1_pd(1 - scale));
    if (offset > 0) n = _mm_add_pd(n, _mm_set1_pd(offset));
    return n;
}

// AdjustPixels' float colour loop for the offset and scale, two pixels at a
// time, one channel of both in a register: per sample the operations of the
// general loop in the same order. A pixel of weight 0 is left alone.
void OffsetScaleFloatColour(PixelBuffer* image, const PixelBuffer* base, const PixelBuffer* weights,
                            const double offset[3], const double scale[3]) {
    image->state = kBufferStateChanged;
    double low[3], span[3];
    for (int k = 0; k < 3; k++) {
        low[k] = image->levels[kLevelsBlue + k].low;
        span[k] = Span(image->levels[kLevelsBlue + k]);
    }
    const __m128d one = _mm_set1_pd(1.0), zero = _mm_setzero_pd();
    const int columns = image->columns;
    for (int r = 0; r < image->rows; r++) {
        const float* p = reinterpret_cast<const float*>(base->rowTable[r]);
        float* q = reinterpret_cast<float*>(image->rowTable[r]);
        const float* w = weights ? reinterpret_cast<const float*>(weights->rowTable[r]) : nullptr;
        for (int c = 0; c < columns; c += 2) {
            const bool pair = c + 1 < columns;
            // _mm_set_pd takes the high lane first, so pixel c lies in the low lane and c + 1 in
            // the high one. At the odd last column the absent partner gets weight 0.
            const __m128d m = w ? _mm_set_pd(pair ? double(w[c + 1]) : 0.0, double(w[c])) : one;
            // Bit 0 stands for pixel c, bit 1 for c + 1. The mask by pair is needed as well,
            // because without weights m is 1 in both lanes: at width 5 the step c = 4 must write
            // one pixel only.
            const int write = _mm_movemask_pd(_mm_cmpneq_pd(m, zero)) & (pair ? 3 : 1);
            if (!write) continue;
            // Stays zero at an odd last column, so that nothing is read past the end of the row;
            // the lane is computed all the same but not stored.
            float second[4] = {};
            if (pair) std::memcpy(second, p + 4 * (c + 1), sizeof second);
            // The conversion widens the lower two floats only, here blue and green. The next two
            // lines first move the upper half down to reach red.
            const __m128d bg0 = _mm_cvtps_pd(_mm_loadu_ps(p + 4 * c)), bg1 = _mm_cvtps_pd(_mm_loadu_ps(second));
            const __m128d r0 = _mm_cvtps_pd(_mm_movehl_ps(_mm_loadu_ps(p + 4 * c), _mm_loadu_ps(p + 4 * c)));
            const __m128d r1 = _mm_cvtps_pd(_mm_movehl_ps(_mm_loadu_ps(second), _mm_loadu_ps(second)));
            // Regrouped from pixels to channels: samples[k] holds channel k of pixel c in the low
            // lane and of pixel c + 1 in the high lane.
            const __m128d samples[3] = {_mm_unpacklo_pd(bg0, bg1), _mm_unpackhi_pd(bg0, bg1), _mm_unpacklo_pd(r0, r1)};
            const __m128d keep = _mm_sub_pd(one, m);
            // The store below writes four floats to a 16-byte boundary although two carry results,
            // hence four per channel and the alignment.
            alignas(16) float out[3][4];
            for (int k = 0; k < 3; k++) {
                const __m128d old = _mm_div_pd(_mm_sub_pd(samples[k], _mm_set1_pd(low[k])), _mm_set1_pd(span[k]));
                const __m128d n = TransferPair(old, offset[k], scale[k]);
                const __m128d blended = _mm_add_pd(_mm_mul_pd(old, keep), _mm_mul_pd(n, m));
                const __m128d value = _mm_add_pd(_mm_mul_pd(blended, _mm_set1_pd(span[k])), _mm_set1_pd(low[k]));
                _mm_store_ps(out[k], _mm_cvtpd_ps(value));
            }
            for (int l = 0; l < 2; l++)
                if (write >> l & 1)
                    for (int k = 0; k < 3; k++) q[4 * (c + l) + k] = out[k][l];
        }
    }
}
#endif

double FactorRule(double x, double f) {
    if (f >= 1) return 1;
    if (f > 0) return std::min(1.0, x / (1 - f));
    if (f < 0) return x * (1 + f);
    return x;
}

}  // namespace

double ChannelTransfer(double n, double offset, double scale, bool clamp) {
    if (offset < 0) n += offset;
    if (scale < 0) n *= 1 + scale;
    if (scale > 0) n /= 1 - scale;
    if (offset > 0) n += offset;
    return clamp ? std::clamp(n, 0.0, 1.0) : n;
}

// Three routes lead to the same curve: byte colour through a table, float colour through the SSE2
// loop where it is compiled in, and the rest through AdjustPixels.
void AdjustRgbOffsetScale(Cell* item, double redOffset, double greenOffset, double blueOffset, double redScale,
                          double greenScale, double blueScale) {
    PixelBuffer *image, *base;
    if (!AdjustablePair(item, &image, &base)) return;
    // The arguments come as red, green, blue, but the arrays are in memory order: blue, green,
    // red.
    const double offset[3] = {std::clamp(blueOffset, -1.0, 1.0), std::clamp(greenOffset, -1.0, 1.0),
                              std::clamp(redOffset, -1.0, 1.0)};
    // The upper bound of 0.99 keeps the divisor 1 - scale at 0.01 or more.
    const double scale[3] = {std::clamp(blueScale, -1.0, 0.99), std::clamp(greenScale, -1.0, 0.99),
                             std::clamp(redScale, -1.0, 0.99)};
    const bool clamp = image->bits == 8;
    if (image->channels == 4 && clamp) {
        // Each channel's new value depends on its old byte alone: one table
        // of the 256 answers per channel, then the selection's blend.
        double table[3][256];
        for (int k = 0; k < 3; k++)
            for (int i = 0; i < 256; i++)
                table[k][i] = std::clamp(ChannelTransfer(i / 255.0, offset[k], scale[k], true), 0.0, 1.0);
        // This route bypasses AdjustPixels and so has to mark the image as changed itself.
        image->state = kBufferStateChanged;
        const PixelBuffer* weights = WeightSource(item);
        for (int r = 0; r < image->rows; r++) {
            const uint8_t* p = base->rowTable[r];
            uint8_t* q = image->rowTable[r];
            const float* w = weights ? reinterpret_cast<const float*>(weights->rowTable[r]) : nullptr;
            for (int c = 0; c < image->columns; c++, p += 4, q += 4) {
                const double m = w ? w[c] : 1.0;
                if (m == 0) continue;
                // The old byte comes from the base, not from q, so repeated calls do not add up. A
                // byte of 100 with table value 0.6 and weight 0.5 gives 50 + 76.5 = 126.5, stored
                // as 126.
                for (int k = 0; k < 3; k++) q[k] = uint8_t((p[k] / 255.0 * (1 - m) + table[k][p[k]] * m) * 255);
            }
        }
        return;
    }
#if defined(__SSE2__)
    if (image->channels == 4) {
        OffsetScaleFloatColour(image, base, WeightSource(item), offset, scale);
        return;
    }
#endif
    // Palette images arrive here, and float colour too in a build without SSE2. Floats are not
    // clamped, so they may pass beyond their levels.
    AdjustPixels(item, image, base, false, [&](double n[3]) {
        for (int k = 0; k < 3; k++) n[k] = ChannelTransfer(n[k], offset[k], scale[k], clamp);
    });
}

void AdjustHueSatLightness(Cell* item, double hue, double saturation, double lightness) {
    PixelBuffer *image, *base;
    if (!AdjustablePair(item, &image, &base)) return;
    // An infinite or NaN hue would come out of fmod as NaN or slip past the comparisons, and then
    // spoil each pixel.
    if (!std::isfinite(hue)) hue = 0;
    // fmod keeps the sign: 2.25 becomes 0.25 and -1.25 becomes -0.25. Either way one correction by
    // a whole turn is enough further down.
    if (hue >= 1 || hue < -1) hue = std::fmod(hue, 1.0);   // whole turns off: into [-1, 1)
    const double fs = std::clamp(saturation, -1.0, 1.0), fv = std::clamp(lightness, -1.0, 1.0);
    // Unlike the offset and scale, this asks for float samples to be clamped to their levels
    // first, since the HSV steps work on values in 0..1.
    AdjustPixels(item, image, base, true, [&](double n[3]) {
        double h, s, v;
        RgbToHsv(n[2], n[1], n[0], &h, &s, &v);
        // The hue is a circle: 0.9 + 0.25 = 1.15 wraps round to 0.15.
        h += hue;
        if (h < 0) h += 1;
        else if (h >= 1) h -= 1;
        HsvToRgb(h, FactorRule(s, fs), FactorRule(v, fv), &n[2], &n[1], &n[0]);
    });
}

// The caller owns the four buffers on success. An unsuitable source leaves out untouched; when an
// allocation fails, the buffers already made are freed and their entries set to null.
int SplitLrgbBuffers(const PixelBuffer* source, PixelBuffer* out[4]) {
    if (!source || source->channels != 4 || (source->bits != 8 && source->bits != -32)) return 0;
    const int W = source->columns, H = source->rows;
    for (int i = 0; i < 4; i++) {
        out[i] = NewPixelBuffer(W, H, 1, source->bits);
        if (!out[i]) {
            for (int j = 0; j < i; j++) FreePixelBuffer(out[j]), out[j] = nullptr;
            return 0;
        }
        CopyPixelHeader(out[i], source);
        out[i]->state = kBufferStateNew;
        for (uint32_t e = 0; e < 256; e++) {
            // For e = 0x80 the four entries are 0x808080, 0x800000, 0x008000 and 0x000080,
            // matching the order luminance, red, green, blue.
            const uint32_t ramps[4] = {e << 16 | e << 8 | e, e << 16, e << 8, e};
            out[i]->palette[e] = ramps[i];
        }
    }
    for (int r = 0; r < H; r++) {
        if (source->bits == 8) {
            const uint8_t* p = source->rowTable[r];
            for (int c = 0; c < W; c++, p += 4) {
                // The sum is formed in int, so three bytes cannot overflow; the mean is truncated,
                // 10, 20 and 31 giving 61 / 3 = 20.
                out[0]->rowTable[r][c] = uint8_t((p[0] + p[1] + p[2]) / 3);
                out[1]->rowTable[r][c] = p[2];
                out[2]->rowTable[r][c] = p[1];
                out[3]->rowTable[r][c] = p[0];
            }
        } else {
            const float* p = reinterpret_cast<const float*>(source->rowTable[r]);
            float* o[4];
            for (int i = 0; i < 4; i++) o[i] = reinterpret_cast<float*>(out[i]->rowTable[r]);
            for (int c = 0; c < W; c++, p += 4) {
                o[0][c] = float((double(p[0]) + p[1] + p[2]) / 3.0);
                o[1][c] = p[2], o[2][c] = p[1], o[3][c] = p[0];
            }
        }
    }
    if (source->bits == -32) {
        DisplayLevels mean{};
        const DisplayLevels& b = source->levels[kLevelsBlue];
        const DisplayLevels& g = source->levels[kLevelsGreen];
        const DisplayLevels& rr = source->levels[kLevelsRed];
        mean.gamma = (b.gamma + g.gamma + rr.gamma) / 3, mean.low = (b.low + g.low + rr.low) / 3;
        mean.high = (b.high + g.high + rr.high) / 3;
        const DisplayLevels each[4] = {mean, rr, g, b};
        // Each level slot of a one-channel image gets the same values, so it does not matter which
        // slot a reader picks.
        for (int i = 0; i < 4; i++)
            for (DisplayLevels& l : out[i]->levels) l = each[i];
    }
    return 1;
}

PixelBuffer* CombineLrgbBuffers(const LrgbFrames& f) {
    // The reference fixes size, bits and header of the result, and the other frames are measured
    // against it.
    const PixelBuffer* ref = f.colour ? f.colour : f.luminance ? f.luminance : f.green ? f.green : f.red ? f.red : f.blue;
    if (!ref || (ref->bits != 8 && ref->bits != -32)) return nullptr;
    auto usable = [&](const PixelBuffer* b) -> const PixelBuffer* {
        return b && b->bits == ref->bits && b->rows == ref->rows && b->columns == ref->columns ? b : nullptr;
    };
    const PixelBuffer* colour = usable(f.colour);
    const PixelBuffer* lum = usable(f.luminance);
    // Blue, green, red, each from its frame or else the colour image.
    const PixelBuffer* src[3] = {usable(f.blue), usable(f.green), usable(f.red)};
    // A separate frame wins over the colour image, which only fills the gaps. A channel with
    // neither stays null and is skipped in the loops below.
    for (const PixelBuffer*& s : src)
        if (!s) s = colour;
    if (!lum) lum = colour;
    PixelBuffer* out = NewPixelBuffer(ref->columns, ref->rows, 4, ref->bits);
    if (!out) return nullptr;
    CopyPixelHeader(out, ref);
    const int W = ref->columns, H = ref->rows;
    // Channel k is read at channel (0, n / 4, n / 2)[k] of a source of n channels.
    auto at = [](const PixelBuffer* s, int k) { return k == 0 ? 0 : k == 1 ? s->channels / 4 : s->channels / 2; };
    if (ref->bits == 8) {
        for (int r = 0; r < H; r++)
            for (int c = 0; c < W; c++)
                for (int k = 0; k < 3; k++)
                    if (src[k]) out->rowTable[r][4 * c + k] = src[k]->rowTable[r][c * src[k]->channels + at(src[k], k)];
        return out;
    }
    // A four-channel source keeps levels per channel, a one-channel source under luminance.
    for (int k = 0; k < 3; k++)
        if (src[k]) out->levels[kLevelsBlue + k] = src[k]->levels[src[k]->channels == 4 ? kLevelsBlue + k : kLevelsLuminance];
    DisplayLevels& l = out->levels[kLevelsLuminance];
    const DisplayLevels *b = &out->levels[kLevelsBlue], *g = &out->levels[kLevelsGreen], *rr = &out->levels[kLevelsRed];
    // Averaged from the result's own channels, so this has to come after the loop that sets them.
    l.gamma = (b->gamma + g->gamma + rr->gamma) / 3, l.low = (b->low + g->low + rr->low) / 3;
    l.high = (b->high + g->high + rr->high) / 3;
    for (int r = 0; r < H; r++) {
        float* o = reinterpret_cast<float*>(out->rowTable[r]);
        for (int c = 0; c < W; c++) {
            // Luminance goes into all three channels first and the frames then replace theirs.
            // With a luminance and a red frame alone, blue and green show the luminance and red
            // its own frame.
            if (lum) {
                const float* p = reinterpret_cast<const float*>(lum->rowTable[r]) + c * lum->channels;
                const float v = lum->channels == 4 ? float((double(p[0]) + p[1] + p[2]) / 3) : p[0];
                o[4 * c] = o[4 * c + 1] = o[4 * c + 2] = v;
            }
            for (int k = 0; k < 3; k++)
                if (src[k])
                    o[4 * c + k] = reinterpret_cast<const float*>(src[k]->rowTable[r])[c * src[k]->channels + at(src[k], k)];
        }
    }
    return out;
}
