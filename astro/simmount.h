// A simulated telescope mount for the simulated sky: the guide star drifts
// in RA and Dec, a closed guide relay moves the mount at the guide rate, the
// Dec gear has play, and the guider camera is turned on the sky and may be
// mirrored. Guide frames are rendered at the star's place with seeing and
// noise. Relays reach it as the cameras would drive them: SX relay bits,
// Artemis messages, timed SBIG relay commands.
#pragma once

#include <cstdint>
#include <random>

#include "core/pixelbuffer.h"

struct SimMount {
    // Sky and mount.
    double driftRa = 0, driftDec = 0;   // arc-seconds per ms the star drifts
    double guideRate = 1.0;             // fraction of sidereal: 0.015 * g arc-seconds per ms of relay
    double decPlay = 1000;              // ms of Dec gear play, taken up at each change of direction
    bool raReversed = false;            // the RA relays are wired the other way round
    // Camera.
    double scale = 1.0;                 // arc-seconds per pixel
    double angle = 0;                   // camera turn, turns (counter-clockwise)
    bool mirrorX = false;               // the sensor sees the sky mirrored left-right
    double homeX = 32, homeY = 31;      // sensor pixel of the star at no offset
    double peak = 6000, sigma = 1.2;    // star counts above background, pixels
    double background = 1000, noise = 10, seeing = 0;   // counts, counts, pixels (RMS jitter)
    // Where things are (arc-seconds).
    double drifted[2] = {0, 0};         // the drift so far (RA, Dec)
    double moved[2] = {0, 0};           // the mount's move so far (West +, North +)
    int64_t lastTick = 0;
    int direction[2] = {0, 0};          // relay state of the RA and Dec axes: +1, -1, 0
    int64_t until[2] = {-1, -1};        // when a timed relay opens; -1 held
    int gearDirection = 0;              // way the Dec gear last moved
    double gearSlack = 0;               // play still to take up that way, ms
    std::mt19937 random{12345};
};

// Brings the mount and the drift forward to the tick.
void AdvanceSimMount(SimMount& mount, int64_t now);
// Sets one axis (0 RA, 1 Dec) from the tick on: direction +1 West/North,
// -1 East/South, 0 open; `forMs` > 0 opens it again after that time.
void SetSimMountAxis(SimMount& mount, int64_t now, int axis, int direction, int forMs = 0);
// SX relay bits (North 2, South 4, East 1, West 8).
void SimMountSxRelays(SimMount& mount, int64_t now, int bits);
// Artemis guide messages 10-13 (North, South, East, West), 14 all off.
void SimMountArtemisMessage(SimMount& mount, int64_t now, int code);
// The SBIG relay command's times (10 ms units) X+, X-, Y+, Y-.
void SimMountSbigRelays(SimMount& mount, int64_t now, const uint16_t times[4]);

// The star's true offset from home (arc-seconds, RA and Dec as the
// calibration names them) and its sensor place.
void SimMountStarOffset(const SimMount& mount, double* ra, double* dec);
void SimMountStarPixel(const SimMount& mount, double* x, double* y);
// Renders the 64 x 64 (1,16) frame at sensor origin (x, y); the star
// jitters by the seeing.
void RenderSimMountFrame(SimMount& mount, PixelBuffer* frame, int originX, int originY);
