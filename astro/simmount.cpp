// The simulated mount.
#include "astro/simmount.h"

#include <algorithm>
#include <cmath>

#include "core/geometry.h"

namespace {

// The mount moves only when a call brings a later tick; nothing runs between calls. The three
// relay forms all end in SetSimMountAxis, which advances the mount before it switches. The star's
// place is the drift less the mount's move, turned into a sensor pixel and drawn as a Gaussian
// spot. Rendering does not advance the mount, so bring it to the frame's tick first.
constexpr double kArcsecPerRelayMs = 0.015;   // at guide rate 1

// Moves the Dec gear by `ms` of relay time in the direction; the play is
// taken up first after a change of direction.
double DecGearMove(SimMount& m, int direction, double ms) {
    if (direction != m.gearDirection) {
        m.gearDirection = direction;
        m.gearSlack = m.decPlay;
    }
    // The play left carries over between pulses: after a reversal with 1000 ms of play, three
    // pulses of 400 ms move the mount by 0, 0 and 200 ms.
    double taken = std::min(ms, m.gearSlack);
    m.gearSlack -= taken;
    return ms - taken;
}

}  // namespace

void AdvanceSimMount(SimMount& m, int64_t now) {
    if (now <= m.lastTick) return;
    double dt = double(now - m.lastTick);
    m.drifted[0] += m.driftRa * dt;
    m.drifted[1] += m.driftDec * dt;
    for (int axis = 0; axis < 2; axis++) {
        if (!m.direction[axis]) continue;
        // A timed relay works only up to its end, while the drift runs on: from tick 100 to 1000
        // with an end at 300, the relay gives 200 ms and the drift 900.
        int64_t end = m.until[axis] >= 0 ? std::min(now, m.until[axis]) : now;
        double ms = double(std::max<int64_t>(0, end - m.lastTick));
        if (axis == 1) ms = DecGearMove(m, m.direction[axis], ms);
        int sign = axis == 0 && m.raReversed ? -m.direction[axis] : m.direction[axis];
        m.moved[axis] += sign * ms * kArcsecPerRelayMs * m.guideRate;
        if (m.until[axis] >= 0 && m.until[axis] <= now) m.direction[axis] = 0, m.until[axis] = -1;
    }
    m.lastTick = now;
}

void SetSimMountAxis(SimMount& m, int64_t now, int axis, int direction, int forMs) {
    // The time up to now belongs to the old relay state, so it must be settled before the
    // direction changes.
    AdvanceSimMount(m, now);
    m.direction[axis] = direction;
    m.until[axis] = direction && forMs > 0 ? now + forMs : -1;
}

void SimMountSxRelays(SimMount& m, int64_t now, int bits) {
    // With both bits of an axis set, West wins over East and, below, North over South.
    SetSimMountAxis(m, now, 0, (bits & 8) ? 1 : (bits & 1) ? -1 : 0);
    SetSimMountAxis(m, now, 1, (bits & 2) ? 1 : (bits & 4) ? -1 : 0);
}

void SimMountArtemisMessage(SimMount& m, int64_t now, int code) {
    switch (code) {
    case 10: SetSimMountAxis(m, now, 1, 1); break;    // North
    case 11: SetSimMountAxis(m, now, 1, -1); break;   // South
    case 12: SetSimMountAxis(m, now, 0, -1); break;   // East
    case 13: SetSimMountAxis(m, now, 0, 1); break;    // West
    case 14:                                          // all off
        SetSimMountAxis(m, now, 0, 0);
        SetSimMountAxis(m, now, 1, 0);
        break;
    default: break;
    }
}

void SimMountSbigRelays(SimMount& m, int64_t now, const uint16_t t[4]) {
    int ra = t[0] ? 1 : t[1] ? -1 : 0;
    int dec = t[2] ? 1 : t[3] ? -1 : 0;
    // A command sets both axes anew: times 0, 25, 0, 0 drive RA by -1 for 250 ms and open the Dec
    // relay.
    SetSimMountAxis(m, now, 0, ra, 10 * (t[0] ? t[0] : t[1]));
    SetSimMountAxis(m, now, 1, dec, 10 * (t[2] ? t[2] : t[3]));
}

void SimMountStarOffset(const SimMount& m, double* ra, double* dec) {
    *ra = m.drifted[0] - m.moved[0];
    *dec = m.drifted[1] - m.moved[1];
}

void SimMountStarPixel(const SimMount& m, double* x, double* y) {
    double ra, dec;
    SimMountStarOffset(m, &ra, &dec);
    double px = ra / m.scale, py = dec / m.scale;   // y up
    // The turn comes before the mirror; swapped, a mirrored camera would appear turned the other
    // way.
    RotatePointTurns(px, py, m.angle);
    *x = m.homeX + (m.mirrorX ? -px : px);
    *y = m.homeY - py;   // sensor rows run downwards
}

void RenderSimMountFrame(SimMount& m, PixelBuffer* frame, int originX, int originY) {
    double sx, sy;
    SimMountStarPixel(m, &sx, &sy);
    std::normal_distribution<double> jitter(0, m.seeing > 0 ? m.seeing : 1e-9);
    std::normal_distribution<double> noise(0, m.noise > 0 ? m.noise : 1e-9);
    if (m.seeing > 0) sx += jitter(m.random), sy += jitter(m.random);
    double twoSigma2 = 2 * m.sigma * m.sigma;
    for (int r = 0; r < frame->rows; r++) {
        uint16_t* row = reinterpret_cast<uint16_t*>(frame->rowTable[r]);
        double dy = originY + r - sy;
        for (int c = 0; c < frame->columns; c++) {
            double dx = originX + c - sx;
            double v = m.background + m.peak * std::exp(-(dx * dx + dy * dy) / twoSigma2);
            if (m.noise > 0) v += noise(m.random);
            // Without the clamp, a noisy value of -3 would wrap to 65533.
            row[c] = uint16_t(std::clamp(std::lround(v), 0L, 65535L));
        }
    }
}
