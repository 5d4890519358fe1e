// The lunar image sequencer's rules: parameters, sources, offsets, output
// names, colour statistics and corner overlays.
#include "astro/moonsequence.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "core/casefold.h"
#include "core/textbuild.h"
#include "core/textmatch.h"
#include "core/textscan.h"
#include "pixel/colourtone.h"
#include "platform/file.h"
#include "resources/astro.rh"

// Holds the calculations behind a lunar image run, without touching the dialog or the window.
// Typed text becomes parameters, which are checked and then give each frame its offset, scale and
// output name, while a folder listing supplies the sources in a steady order. Two further routines
// work on pixels: one averages the dim and bright parts of a float colour image and formats them
// as a log line, the other paints a corner picture onto the output. Bad input mostly falls back to
// a default, or to a 0 answer from the pixel routines.
std::vector<double> ReadMoonNumbers(const char* text, int count, bool signedValues) {
    std::vector<double> numbers(size_t(count), 0.0);
    const char* at = text ? text : "";
    for (int i = 0; i < count; i++) {
        while (*at && !std::isdigit(uint8_t(*at)) && !(signedValues && *at == '-')) at++;
        // Numbers the text does not supply stay 0, so an empty field reads as zeros.
        if (!*at) break;
        bool negative = false;
        if (*at == '-') {
            negative = true;
            at++;
            // The lone minus still uses up a place: "- 5" read for two signed numbers gives 0 and
            // 5.
            if (!std::isdigit(uint8_t(*at))) continue;   // a lone "-" reads no number
        }
        const double value = ReadReal(at);
        numbers[size_t(i)] = negative ? -value : value;
    }
    return numbers;
}

void ReadMoonSequenceNumbers(MoonSequenceParams& p, const char* radius, const char* midCentre, const char* skew,
                             const char* size, const char* scale) {
    p.targetRadius = int32_t(ReadMoonNumbers(radius, 1, false)[0]);
    std::vector<double> mid = ReadMoonNumbers(midCentre, 2, false);
    p.midCentreX = mid[0], p.midCentreY = mid[1];
    // Only the skew's X and Y may be negative; its frame count may not.
    std::vector<double> drift = ReadMoonNumbers(skew, 2, true);
    p.skewX = drift[0], p.skewY = drift[1];
    const char* rest = skew ? skew : "";
    const char* slash = std::strchr(rest, '/');
    // The frame count follows a slash, as in "3 -2 / 40". Without one it is the third number, read
    // unsigned so that "3 -2 40" also gives 40.
    p.skewFrames = slash ? ReadMoonNumbers(slash, 1, false)[0] : ReadMoonNumbers(rest, 3, false)[2];
    std::vector<double> xy = ReadMoonNumbers(size, 2, false);
    p.sizeX = xy[0], p.sizeY = xy[1];
    p.scale = ReadMoonNumbers(scale, 1, false)[0];
}

int MoonSequenceParamsError(const MoonSequenceParams& p) {
    // An empty size field reads as 0 and is refused here. The test is written so that NaN fails it
    // as well.
    constexpr double kLargestSide = 65535;
    for (double side : {p.sizeX, p.sizeY})
        if (!(side >= 1 && side <= kLargestSide)) return MOON_SIZE;
    return 0;
}

void MoonFrameOffset(const MoonSequenceParams& p, int k, int n, double* offX, double* offY) {
    *offX = p.midCentreX, *offY = p.midCentreY;
    // Without a frame count there is no drift, and the division below is avoided.
    if (p.skewFrames == 0) return;
    // Counted from the middle of the run: a skew of 10 per 20 frames with n = 40 shifts frame 0 by
    // -10, frame 20 by 0 and frame 40 by +10.
    const double steps = k - n / 2.0;
    *offX += p.skewX / p.skewFrames * steps;
    *offY += p.skewY / p.skewFrames * steps;
}

// An unusable scale becomes 1 instead of being moved to the nearest limit: 0.1 and 2 both give 1.
double MoonOutputScale(double scale) { return std::isfinite(scale) && scale >= 0.2 && scale < 2 ? scale : 1.0; }

MoonOutputType MoonOutputTypeOf(int index) {
    static const MoonOutputType kTypes[] = {
        {".fit", 8, uint16_t('F' << 8 | 'T')}, {".bmp", 7, uint16_t('B' << 8 | 'M')},
        {".gif", 7, uint16_t('G' << 8 | 'I')}, {".jpg", 7, uint16_t('J' << 8 | 'P')},
        {".png", 7, uint16_t('P' << 8 | 'G')},
    };
    // An index outside the table falls back to .fit.
    return index >= 0 && index < 5 ? kTypes[index] : kTypes[0];
}

std::string MoonOutputName(const std::string& folder, const std::string& mask, int frame, int fileType) {
    char number[16];
    // Three digits is a minimum width: frame 7 gives "-007" and frame 1234 gives "-1234".
    std::snprintf(number, sizeof number, "%03d", frame < 0 ? 0 : frame);
    return folder + "\\" + mask + "-" + number + MoonOutputTypeOf(fileType).extension;
}

std::vector<std::string> ListMoonSources(const std::string& folder, const std::string& mask) {
    std::vector<FolderEntry> entries;
    std::vector<std::string> names;
    if (!ListFolder(folder.c_str(), entries)) return names;
    for (const FolderEntry& e : entries)
        if (!e.folder && WildcardMatch(e.name.c_str(), mask.c_str()) == 0) names.push_back(e.name);
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        for (size_t i = 0;; i++) {
            // A name that is the start of another comes first. Names equal but for case compare as
            // equal and keep their listing order. Digits compare as characters, so "m10" precedes
            // "m2".
            if (i == a.size() || i == b.size()) return a.size() < b.size();
            const int x = FoldCase(uint8_t(a[i])), y = FoldCase(uint8_t(b[i]));
            if (x != y) return x < y;
        }
    });
    return names;
}

// ---- Statistics

namespace {

// (value − low) / (high − low) in 0..1; 0 for levels that span nothing.
double Normalised(double value, const DisplayLevels& l) {
    const double span = double(l.high) - l.low;
    // The negated test also catches NaN. A high level below the low one is allowed and reverses
    // the scale.
    if (!(span != 0) || !std::isfinite(span)) return 0;
    const double t = (value - l.low) / span;
    return std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
}

double Stretched(double t, double gamma) {
    const double e = 2.718281828459045;
    const double k = std::exp(-gamma * e);
    const double d = std::log1p(k);
    // A large gamma makes k vanish and d 0, a very negative one makes them infinite; both return t
    // unchanged.
    if (!(d > 0) || !std::isfinite(d)) return t;
    // Keeps 0 at 0 and 1 at 1 and lifts what lies between: with gamma 0, k is 1 and 0.5 becomes ln
    // 1.5 / ln 2, about 0.585.
    const double v = std::log1p(t * k) / d;
    return std::isfinite(v) ? v : 0;
}

void ClassColour(const double sum[3], int64_t count, const PixelBuffer* image, double gamma, double hsv[3]) {
    double mean[3] = {0, 0, 0};   // B, G, R
    for (int w = 0; w < 3; w++) mean[w] = count > 0 ? sum[w] / double(count) : 0;
    // The sums run B, G, R, matching levels 1 to 3; level 0 supplies the gamma.
    const double r = Stretched(Normalised(mean[2], image->levels[3]), gamma);
    const double g = Stretched(Normalised(mean[1], image->levels[2]), gamma);
    const double b = Stretched(Normalised(mean[0], image->levels[1]), gamma);
    RgbToHsv(r, g, b, &hsv[0], &hsv[1], &hsv[2]);
}

}  // namespace

// The columns must stay in the order in which MoonStatisticsLine writes its fields.
const char kMoonLogHeader[] = "|File Name|Dim|H|S|V|Bright|H|S|V\r\n";

int MeasureMoonColours(const PixelBuffer* image, MoonStatistics* s) {
    if (!image || !s || image->channels != 4 || image->bits != -32) return 0;
    *s = MoonStatistics();
    const double low = image->levels[0].low, gamma = image->levels[0].gamma;
    double dim[3] = {0, 0, 0}, bright[3] = {0, 0, 0};
    for (int r = 0; r < image->rows; r++) {
        const float* p = reinterpret_cast<const float*>(image->rowTable[r]);
        for (int c = 0; c < image->columns; c++, p += 4) {
            const double a = (double(p[0]) + p[1] + p[2]) / 3;
            if (!(a >= low)) continue;   // below the low level, or not a number
            // Averages from 500 up to but not including 2000 belong to neither class and are left
            // out of both means and counts.
            double* sum = a < 500 ? dim : a >= 2000 ? bright : nullptr;
            if (!sum) continue;
            for (int w = 0; w < 3; w++) sum[w] += p[w];
            (a < 500 ? s->dim : s->bright)++;
        }
    }
    ClassColour(dim, s->dim, image, gamma, s->dimHsv);
    ClassColour(bright, s->bright, image, gamma, s->brightHsv);
    return 1;
}

std::string MoonStatisticsLine(const std::string& name, const MoonStatistics& s) {
    char text[512];
    OutCursor out = OutCursorOf(text, sizeof text);
    // Writes the three H, S, V cells, each with its leading bar, for either class.
    auto colours = [&out](const double hsv[3]) {
        for (int i = 0; i < 3; i++) {
            AppendText(out, "|");
            AppendReal(out, hsv[i], 5);
        }
    };
    AppendText(out, "|");
    AppendText(out, name.c_str());
    AppendText(out, "|");
    AppendText(out, std::to_string(s.dim).c_str());
    colours(s.dimHsv);
    AppendText(out, "|");
    AppendText(out, std::to_string(s.bright).c_str());
    colours(s.brightHsv);
    AppendText(out, "\r\n");
    return text;
}

// ---- Corners

int DrawCornerOverlay(PixelBuffer* output, const PixelBuffer* corner, int cornerIndex) {
    // The corner must be 8-bit and the output float, both with four channels; otherwise the output
    // is left untouched.
    if (!output || !corner || corner->channels != 4 || corner->bits != 8 || output->channels != 4 || output->bits != -32)
        return 0;
    // Bit 0 of the index picks the right edge and bit 1 the last rows, so 3 is the corner where
    // both meet.
    const int column = (cornerIndex & 1) ? output->columns - corner->columns : 0;
    const int row = (cornerIndex & 2) ? output->rows - corner->rows : 0;
    // A corner larger than the output would start before its first pixel.
    if (column < 0 || row < 0) return 0;
    const double low = output->levels[0].low, high = output->levels[0].high;
    for (int r = 0; r < corner->rows; r++) {
        const uint8_t* p = corner->rowTable[r];
        float* q = reinterpret_cast<float*>(output->rowTable[row + r]) + 4 * size_t(column);
        for (int c = 0; c < corner->columns; c++, p += 4, q += 4) {
            if (p[0] == 0 && p[1] == 255 && p[2] == 0) continue;   // pure green: transparent
            // Bytes are spread over the output's display range, so the corner looks as it did in
            // its own file: with levels 100 to 2100, byte 51 becomes 500. The fourth channel is
            // not written.
            for (int w = 0; w < 3; w++) q[w] = float(low + p[w] * (high - low) / 255);
        }
    }
    output->state = kBufferStateChanged;
    return 1;
}
