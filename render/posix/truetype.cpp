// The native stand-in for the platform's TrueType text: no font engine, each
// character a solid block of ink over its advance (narrow for "i", "l" and
// ".", wide for "m", "w", "M" and "W", none for the space), placed, turned
// and mirrored exactly as the platform would place the glyphs. Enough to
// test what the text painter does around the font engine.
#include "render/truetype.h"

#include <algorithm>
#include <cmath>

namespace {

double AdvanceOf(unsigned char c, double cell) {
    switch (c) {
    case 'i': case 'l': case '.': case '!': return 0.3 * cell;
    case 'm': case 'w': case 'M': case 'W': return 0.9 * cell;
    default: return 0.6 * cell;
    }
}

struct Placement {
    double ox, oy, cosine, sine, mirror;
};

// Fills the block [u0, u1] x [v0, v1] of layout coordinates with ink.
void InkBlock(TrueTypeText* job, const Placement& p, double u0, double u1, double v0, double v1) {
    double xs[4], ys[4];
    const double us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; i++) {
        double u = p.mirror * us[i];
        xs[i] = p.ox + u * p.cosine + vs[i] * p.sine;
        ys[i] = p.oy - u * p.sine + vs[i] * p.cosine;
    }
    int32_t left = int32_t(std::max(0.0, std::floor(*std::min_element(xs, xs + 4))));
    int32_t right = int32_t(std::min(double(job->width - 1), std::ceil(*std::max_element(xs, xs + 4))));
    int32_t top = int32_t(std::max(0.0, std::floor(*std::min_element(ys, ys + 4))));
    int32_t bottom = int32_t(std::min(double(job->height - 1), std::ceil(*std::max_element(ys, ys + 4))));
    for (int32_t y = top; y <= bottom; y++)
        for (int32_t x = left; x <= right; x++) {
            double dx = x + 0.5 - p.ox, dy = y + 0.5 - p.oy;
            double u = p.mirror * (dx * p.cosine - dy * p.sine), v = dx * p.sine + dy * p.cosine;
            if (u >= u0 && u < u1 && v >= v0 && v < v1) job->pixels[size_t(y) * size_t(job->width) + size_t(x)] = 0;
        }
}

}  // namespace

int RenderTrueTypeText(TrueTypeText* job) {
    if (job->pixels) std::fill_n(job->pixels, size_t(job->width) * size_t(job->height), 0xFFFFFFu);
    job->widest = 0;
    if (!job->face || !job->face[0] || job->cellHeight < 1) return 0;
    const double cell = job->cellHeight;
    const double turn = job->rotation * 2 * M_PI;
    const Placement p = {job->originX, job->originY, std::cos(turn), std::sin(turn), job->mirror ? -1.0 : 1.0};
    double mono = 0;
    for (int c = 'A'; c <= 'Z'; c++) mono += AdvanceOf((unsigned char)c, cell) + AdvanceOf((unsigned char)(c + 32), cell);
    mono /= 52;
    double x = job->startX, y = job->startY;
    for (int i = 0; i < kTrueTypeTextLimit && job->text[i]; i++) {
        unsigned char c = (unsigned char)job->text[i];
        if (c == 0xFF) {
            x = job->startX;
            y += job->lineStep;
            continue;
        }
        double advance = AdvanceOf(c, cell);
        double left = job->mono ? x - (advance - mono) / 2 : x;
        if (c != ' ' && job->pixels)
            InkBlock(job, p, left + 0.05 * cell, left + advance - 0.05 * cell, y - 0.7 * cell, y);
        x += job->mono ? mono : advance;
        job->widest = std::max(job->widest, x - job->startX);
    }
    return 1;
}
