// The guide exposure thread and the guiding and calibration thread.
#include "astro/guiding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "astro/cameraexposure.h"
#include "astro/guidepulse.h"
#include "astro/guidestar.h"
#include "core/geometry.h"
#include "core/sound.h"
#include "platform/deviceclock.h"
#include "platform/threadend.h"

namespace {

// Turns requests for guide frames into telescope pulses by passing frames between two threads. A
// request moves from GuideRequest to GuideExposureActive; the exposure thread then raises
// GuideFrameReady, which the guiding thread clears when its pass is over. That pass shifts the
// measured star position into a history, smooths it and, by mode, sends a correcting pulse or runs
// a calibration step. Calibration is a state machine driven by arriving frames: CalibrationStep
// names the leg, and CalibrationCounter is negative while a Dec move is being searched out, zero
// or more while sampling.
constexpr int kPoll = 10;   // ms between looks at a hand-off word

// Null when GuiderSlot is outside the slot table, so callers test the pointer instead of the
// index.
CameraSlot* GuiderSlotOf(CameraWindowState* state) {
    int i = state->GuiderSlot;
    return i >= 0 && i < kCameraSlotLimit ? &state->Slots[i] : nullptr;
}

void ShowNumber(WindowHandle window, double value, int decimals) {
    if (!window) return;
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, std::isfinite(value) ? value : 0.0);
    SetCameraText(window, text);
}

}  // namespace

// ---- Exposure thread.

int GuideExposureBlocked(int exposureRemaining, int ms) {
    // 0 means no main exposure. For a 1000 ms guide frame, 1749 ms left blocks and 1750 does not;
    // -1 blocks too, being below the sum. The 64-bit sum cannot overflow for a large ms.
    return exposureRemaining != 0 && int64_t(exposureRemaining) < int64_t(ms) + 750;
}

// Worked case: a 640 x 480 sensor without marker or mirror flags gives the centre (320, 240), and
// taking off half the 64-pixel frame gives the origin (288, 208). A marker at (10, 470) flips to
// row 10, and both coordinates are then held at 0.
void GuideFrameOrigin(const CameraSlot& slot, int haveMarker, int markerX, int markerY, int* ox, int* oy) {
    int x = slot.Width / 2, y = slot.Height / 2;
    if (haveMarker) x = markerX, y = markerY;
    if (slot.FlagBits & kCameraMirrorX) x = slot.Width - x;
    if (!(slot.FlagBits & kCameraMirrorY)) y = slot.Height - y;   // rows run down, world y up
    x -= 32;
    y -= 32;
    if (x < 0) x = 0;
    if (x > slot.Width - 64) x = slot.Width - 64;
    if (y < 0) y = 0;
    if (y > slot.Height - 64) y = slot.Height - 64;
    // Rounding down cannot leave the sensor, since the coordinates were held at 0 or more just
    // above.
    if (slot.CfaCode != 0) x &= ~1, y &= ~1;   // start on the same colour cell
    *ox = x;
    *oy = y;
}

int ServeGuideRequest(CameraWindowState* state) {
    int request = state->GuideExposureActive;
    CameraSlot* slot = GuiderSlotOf(state);
    int handed = 0;
    // A request value other than 1 takes no frame but still has its active word cleared at the
    // end.
    if (request == 1 && slot && state->GuideFrameB) {
        WindowHandle status = state->Guider.FrameStatus;
        float seconds = slot->GuideExposure;
        state->GuideFrameB->exposure = seconds;
        int ms = int(seconds * 1000);
        if (!GuideExposureBlocked(state->ExposureRemaining, ms)) {
            int mx = 0, my = 0, marker;
            {
                // The lock covers the marker read alone; the exposure that follows may last
                // seconds and must not hold it.
                std::lock_guard<std::mutex> hold(state->TargetMarkerGuard);
                marker = TargetMarkerCentre(*slot, &mx, &my);
            }
            int x, y;
            GuideFrameOrigin(*slot, marker, mx, my, &x, &y);
            // A failed exposure leaves the old samples: they are not handed on
            // as a new frame.
            if (GuideFrameExposure(state, state->GuiderSlot, ms, x, y, state->GuideFrameB, status) == 0) {
                // The previous frame is still being processed. The wait also ends on GuiderStop;
                // otherwise joining this thread could hang once the guiding thread has left its
                // loop.
                if (state->GuideFrameReady != 0) SetCameraText(status, "Waiting");
                while (state->GuideFrameReady != 0 && !state->GuiderStop) DeviceSleep(kPoll);
                if (!state->GuiderStop) {
                    // The origin is stored before GuideFrameReady is raised, because the raised
                    // word lets the guiding thread start on the frame and its origin must already
                    // match.
                    state->GuideOriginX = x;
                    state->GuideOriginY = y;
                    if (state->GuideFrameReady == 0) state->GuideFrameReady = request, handed = 1;
                }
            }
        }
    }
    // Reached on refusal, failure and stop as well, so the active word does not stay set after a
    // request that gave no frame.
    state->GuideExposureActive = 0;
    return handed;
}

void GuideExposureThread(CameraWindowState* state) {
    while (!state->GuiderStop) {
        if (state->GuideRequest == 0) {
            DeviceSleep(kPoll);
            continue;
        }
        // Active is set before the request is cleared, so between the two lines there is no moment
        // when both words read 0 while work is pending.
        state->GuideExposureActive = state->GuideRequest.load();
        state->GuideRequest = 0;
        ServeGuideRequest(state);
    }
    state->GuideExposureActive = 0;
}

// ---- The loop's arithmetic.

double SmoothedError(const double* history, int n) {
    // Keeps the divisor below from being 0. The caller must keep n within the history's length.
    if (n < 1) n = 1;
    double sum = 0;
    for (int i = 0; i < n; i++) sum += double(n - i) * history[i];
    // The weights n to 1 add up to n(n+1)/2. For n = 3 and a history of 4, 1, 1 the sum is 12 + 2
    // + 1 = 15, and 15 / 6 gives 2.5.
    return sum / (n * (n + 1) / 2.0);
}

// The allowance is added after the limit, so 10 becomes 15 and 900 becomes 755; negative pulses
// mirror this.
int LimitGuidePulse(int p) {
    if (p > 0) return std::min(p, kGuidePulseLimit) + 5;
    if (p < 0) return std::max(p, -kGuidePulseLimit) - 5;
    return 0;
}

double EffectiveGuideRate(double g) {
    // A rate that is zero, negative or not a number counts as full rate, not as the lowest one;
    // 0.2, being positive, is raised to 0.333.
    if (!(g > 0) || g >= 1.0) g = 1.0;   // NaN too
    if (g < 0.333) g = 0.333;
    return g;
}

int GuideAxisPulse(double cur, double prev, double integral, double derivative, double nullZone, double g) {
    if (std::fabs(cur) < nullZone) return 0;
    // Arc-seconds divided by arc-seconds per ms give ms. With cur 1.5, prev 1.0, gains 0.5 and 0.2
    // and g 0.5, this is (0.75 + 0.1) / 0.0075, which truncates to 113.
    double ms = (integral * cur + (cur - prev) * derivative) / (kArcsecPerMs * g);
    // A NaN error passes the null zone test, since its comparison is false, and is stopped here.
    if (!std::isfinite(ms)) return 0;
    // Converting a double beyond the range of int is undefined, so the value is bounded first.
    ms = std::clamp(ms, -1e6, 1e6);
    return int(ms);
}

int ParseResolution(const char* text, double* r1, double* r2) {
    char* end = nullptr;
    double a = std::strtod(text, &end);
    if (end == text || !std::isfinite(a)) return 0;
    double b = a;
    // The separator needs its spaces: "1.2 x 1.3" gives 1.2 and 1.3, but "1.2x1.3" gives 1.2
    // twice. A second number that does not parse also leaves the first standing for both.
    const char* sep = std::strstr(end, " x ");
    if (sep) {
        char* end2 = nullptr;
        double v = std::strtod(sep + 3, &end2);
        if (end2 != sep + 3 && std::isfinite(v)) b = v;
    }
    *r1 = a;
    *r2 = b;
    return 1;
}

EastWestResult EvaluateEastWest(const double w0[2], double w1[2], double w3[2], const double w4[2], double avg) {
    EastWestResult r{0, 0, 0};
    double d[2] = {w4[0] - w0[0], w4[1] - w0[1]};
    // W1 was sampled after one of the four moves and W3 after three, so with a total drift of 4
    // arc-seconds they lose 1 and 3. The caller's arrays are changed in place.
    for (int i = 0; i < 2; i++) {   // the drift, taken as linear over the four moves
        w1[i] -= d[i] / 4;
        w3[i] -= 3 * d[i] / 4;
    }
    double dist = PointDistance(w1[0], w1[1], w3[0], w3[1]);
    double angle = DirectionTurns(w1[0], w1[1], w3[0], w3[1]);
    // From about 359.5 degrees on, the angle would be displayed as 360, so it becomes 0.
    if (angle >= 0.9986111) angle = 0;
    // Each RA move lasts avg * 1600 ms, which at 0.015 arc-seconds per ms is 24 * avg at full
    // rate; West to East spans two moves, hence 48. With avg 2, a measured 48 arc-seconds gives a
    // rate of 0.5.
    double rate = dist / (avg * 48);
    r.angle = angle;
    r.rate = rate;
    // The accepted range is wider than the stored one: 0.4 passes and is then raised to 0.5, while
    // 0.3 fails and is returned raw with ok 0.
    if (!std::isfinite(rate) || rate < 0.333 || rate > 1.333) return r;
    r.rate = std::clamp(rate, 0.5, 1.0);
    r.ok = 1;
    return r;
}

// ---- Calibration.

namespace {

// Pixel scales in arc-seconds and the RA and Dec move lengths in ms, worked out afresh on each
// calibration step.
struct Moves {
    double r1, r2, avg, mix;
    int raP, decP;
    bool ok;   // a plate scale is known
};

Moves CalibrationMoves(CameraWindowState* state, const CameraSlot& slot, double g) {
    Moves m{};
    if (!ParseResolution(state->Guider.Resolution, &m.r1, &m.r2)) return m;
    m.avg = (m.r1 + m.r2) / 2;
    double a = slot.CameraAngle;
    // Folds the angle, in turns, onto the first quarter, since the pixel scale along an axis is
    // the same in both directions and mirrored: 0.9 becomes 0.4 and then 0.1.
    if (a > 0.5) a -= 0.5;
    if (a > 0.25) a = 0.5 - a;
    // The weight runs from 0 at no rotation, where mix is r2, to 1 at a quarter turn, where it is
    // r1.
    double w = 4 * a;
    m.mix = m.r1 * w + (1 - w) * m.r2;
    m.ok = m.avg > 0 && m.mix > 0 && std::isfinite(m.avg) && std::isfinite(m.mix) && GuideScale(slot) > 0 &&
           slot.PixelWidth > 0 && slot.PixelHeight > 0;
    if (!m.ok) return m;
    m.raP = int(m.avg * 1600);
    // Dividing by g makes the move 16 pixels long at any rate: mix 2 and g 0.5 give 4266 ms, about
    // 32 arc-seconds. RA moves are not scaled this way, because their measured length is what
    // yields the rate.
    m.decP = int(m.mix * 3200 / (3 * g));
    return m;
}

void CalibrationStatus(CameraWindowState* state, const char* text) { SetCameraText(state->Guider.CalibrationStatus, text); }

void EndCalibration(CameraWindowState* state, const char* status) {
    state->CalibrationCounter = 0;
    state->CalibrationStep = 0;
    state->Guider.Calibrating = 0;
    SetCameraText(state->Guider.CalibrateButton, "Calibrate");
    CalibrationStatus(state, status);
}

// Leaves the message up for 2.5 s before the reset. Nothing is rolled back, so a failure in the
// Dec legs keeps the rate and angle stored by the East-West leg.
void FailCalibration(CameraWindowState* state, const char* message) {
    CalibrationStatus(state, message);
    PlayScreech();
    GuideSleep(state, 2500);
    EndCalibration(state, "Auto-Exposing");
}

// One step's move, then the settling pause.
void MoveAndSettle(CameraWindowState* state, const char* moving, int decMs, int raMs, const char* settling,
                   const char* sampling) {
    CalibrationStatus(state, moving);
    // Dec comes before RA in the argument order. In the steps below a positive RA pulse is West
    // and a positive Dec pulse is North.
    GuidePulse(state, state->GuiderSlot, decMs, raMs);
    CalibrationStatus(state, settling);
    GuideSleep(state, 2000);
    CalibrationStatus(state, sampling);
}

// While the Dec position is nearer than `distance` to `from`: a nudge per
// frame (the search factor grows on the way South), failing 63 frames after
// the move; then the sampling starts. 0 after a failure.
int NudgeDec(CameraWindowState* state, GuidingContext* c, double from, double distance, int nudge,
             const char* failure, const char* sampling) {
    if (std::fabs(c->curDec - from) >= distance) {
        CalibrationStatus(state, sampling);
        // Zero switches the counter from searching to sampling, so the following frames are
        // counted upwards until the step advances.
        state->CalibrationCounter = 0;
        return 1;
    }
    // The counter is -1 after the move and is lowered before each call, so it reads -2 on the
    // first frame and -64 on the 63rd.
    if (-state->CalibrationCounter >= 64) {
        FailCalibration(state, failure);
        return 0;
    }
    GuidePulse(state, state->GuiderSlot, nudge, 0);
    // A nudge is an eighth of a 16-pixel move, so k grows by the 2 pixels just commanded; the 5 ms
    // allowance is not counted.
    if (nudge < 0) c->k += 2;
    GuideSleep(state, 500);
    return 1;
}

void RunCalibrationStep(CameraWindowState* state, GuidingContext* c, const PixelBuffer* image, double g) {
    // In a search the step number stands still and each frame goes straight to the step's case.
    if (state->CalibrationCounter < 0) {
        state->CalibrationCounter--;
    } else {
        int n = std::clamp(int(state->IntegrationCount), 1, kGuideSmoothing);
        // Waiting twice the smoothing length fills the averaged window with positions taken after
        // the move. With an integration count of 4 the step advances on the eighth frame.
        if (++state->CalibrationCounter < 2 * n) return;
        state->CalibrationCounter = 0;
        state->CalibrationStep++;
    }
    CameraSlot& slot = state->Slots[state->GuiderSlot];
    Moves mv = CalibrationMoves(state, slot, g);
    if (!mv.ok) {   // no plate scale: the rate test would divide by 0
        FailCalibration(state, "East-West Guidance Failure");
        return;
    }
    double P[2] = {c->curRa, c->curDec};
    int slotIndex = state->GuiderSlot;
    switch (state->CalibrationStep) {
    case 1:
        std::copy(P, P + 2, c->w0);
        MoveAndSettle(state, "Moving telescope West", 0, mv.raP, "Settling on West point", "Sampling West position");
        break;
    case 2:
        std::copy(P, P + 2, c->w1);
        MoveAndSettle(state, "Moving telescope Home", 0, -mv.raP, "Settling on Home point", "Sampling Home position");
        break;
    // The Home sample on the way East is not stored; the drift is judged from the first and last
    // Home samples alone.
    case 3:
        MoveAndSettle(state, "Moving telescope East", 0, -mv.raP, "Settling on East point", "Sampling East position");
        break;
    case 4:
        std::copy(P, P + 2, c->w3);
        MoveAndSettle(state, "Moving telescope Home", 0, mv.raP, "Settling on Home point", "Sampling Home position");
        break;
    // P is the closing Home sample here, and the rate and angle are stored only once the East-West
    // test has passed.
    case 5: {
        EastWestResult ew = EvaluateEastWest(c->w0, c->w1, c->w3, P, mv.avg);
        if (!ew.ok) {
            FailCalibration(state, "East-West Guidance Failure");
            return;
        }
        state->GuideRate = float(ew.rate);
        slot.CameraAngle = float(ew.angle);
        ShowNumber(state->Guider.RateField, ew.rate, 3);
        ShowNumber(state->Guider.AngleField, ew.angle * 360, 0);
        DrawGuideView(state, image);   // shown again under the new angle
        // The Dec search measures its distance from this point.
        std::copy(P, P + 2, c->w0);
        CalibrationStatus(state, "Moving telescope North");
        GuidePulse(state, slotIndex, mv.decP + 5, 0);   // the move length of the rate before
        state->CalibrationStep = 6;
        // Setting the step by hand with a negative counter skips the sampling wait, so the next
        // frame already checks whether North was reached.
        state->CalibrationCounter = -1;
        break;
    }
    case 6:
        // 16 pixels is the length the North move was meant to cover; the nudges make up what the
        // gears swallowed.
        if (!NudgeDec(state, c, c->w0[1], mv.mix * 16, mv.decP / 8 + 5, "Failure to achieve North point",
                      "Sampling North position"))
            return;
        break;
    case 7:
        std::copy(P, P + 2, c->north);
        CalibrationStatus(state, "Moving telescope South");
        // Twice the North move, to pass Home and end as far South of it.
        GuidePulse(state, slotIndex, -(2 * mv.decP + 5), 0);
        // The double move is 32 pixels; from here k is the commanded travel South in pixels.
        c->k = 32;
        state->CalibrationStep = 8;
        state->CalibrationCounter = -1;
        break;
    case 8:
        if (!NudgeDec(state, c, c->north[1], mv.mix * 32, -(mv.decP / 8 + 5), "Failure to achieve South point",
                      "Sampling South position"))
            return;
        break;
    case 9: {
        std::copy(P, P + 2, c->south);
        double angle = DirectionTurns(c->north[0], c->north[1], c->south[0], c->south[1]);
        // The bounds are 72 and 108 degrees.
        if (angle < 0.2 || angle > 0.3) PlayBeop();   // a warning only
        double dist = PointDistance(c->north[0], c->north[1], c->south[0], c->south[1]);
        // Travel commanded but not seen is backlash. With mix 2 and two nudges, k is 36 and 72
        // arc-seconds were commanded; a measured 60 leaves 72 - 60 - 5 = 7.
        double backlash = std::max(0.0, mv.mix * c->k - dist - 5);
        state->DecBacklash = float(backlash);
        ShowNumber(state->Guider.BacklashField, backlash, 0);
        int ra = int(c->curRa / (kArcsecPerMs * g));
        // The last Dec move went South, so the way back North must first take up the backlash. An
        // error of 30 with a backlash of 7 at rate 0.5 gives 37 / 0.0075 = 4933 ms.
        int dec = int((c->curDec + backlash) / (kArcsecPerMs * g));
        MoveAndSettle(state, "Moving telescope Home", dec, ra, "Settling at Home point", "Sampling Home position");
        break;
    }
    case 10:
        CalibrationStatus(state, "Calibration complete");
        for (int i = 0; i < 3; i++) {
            PlayBeeBeep();
            GuideSleep(state, 750);
        }
        // The running pass read its mode at the start, so guiding begins with the next frame.
        state->Guider.Autoguide = 1;
        state->Guider.Calibrating = 0;
        SetCameraText(state->Guider.CalibrateButton, "Calibrate");
        CalibrationStatus(state, "Auto-guiding in progress");
        break;
    default:
        break;
    }
}

}  // namespace

int ProcessGuideFrame(CameraWindowState* state, GuidingContext* c) {
    int measured = 0;
    CameraSlot* slot = GuiderSlotOf(state);
    bool guiding = state->Guider.Autoguide != 0;
    bool calibrating = state->Guider.Calibrating != 0;
    if (!guiding) state->LastDecDirection = 0;   // a new guiding run starts without a direction
    WindowHandle status = state->Guider.FrameStatus;
    c->star = 0;
    c->decPulse = c->raPulse = 0;
    // A frame is dropped unmeasured when the main exposure has less than a second left, or -1;
    // GuideFrameReady is still cleared below.
    if (slot && state->GuideFrameReady == 1 && !(state->ExposureRemaining != 0 && state->ExposureRemaining < 1000)) {
        SetCameraText(status, "Computing");
        GuideMeasurement m{};
        if (!MeasureGuideStar(state, &m)) {
            if (guiding || calibrating) PlayBlast();
            FreePixelBuffer(m.image);
            SetCameraText(status, "Idle");
        } else {
            measured = c->star = 1;
            int n = std::clamp(int(state->IntegrationCount), 1, kGuideSmoothing);
            // Without auto-exposure a frame stands alone: older positions would belong to another
            // moment, so the histories are emptied and no smoothing is done.
            if (!state->Guider.Autoexpose) {
                n = 1;
                std::fill(c->raPositions, c->raPositions + kGuideSmoothing, 0.0);
                std::fill(c->decPositions, c->decPositions + kGuideSmoothing, 0.0);
                std::fill(state->RaErrorHistory, state->RaErrorHistory + kGuideChartLength, 0.0f);
                std::fill(state->DecErrorHistory, state->DecErrorHistory + kGuideChartLength, 0.0f);
            }
            // The previous error must be taken before the shift, as the derivative term needs
            // both. With n = 2, positions 1, 1 and a new 4, prev is 1 and cur is (2 * 4 + 1) / 3 =
            // 3.
            c->prevRa = SmoothedError(c->raPositions, n);
            c->prevDec = SmoothedError(c->decPositions, n);
            // The ranges overlap towards higher indexes, so the copy runs from the back; the
            // oldest position drops out.
            std::copy_backward(c->raPositions, c->raPositions + kGuideSmoothing - 1, c->raPositions + kGuideSmoothing);
            std::copy_backward(c->decPositions, c->decPositions + kGuideSmoothing - 1, c->decPositions + kGuideSmoothing);
            // A value that is not finite would spoil the mean for as long as it stayed in the
            // history.
            c->raPositions[0] = std::isfinite(m.ra) ? m.ra : 0;
            c->decPositions[0] = std::isfinite(m.dec) ? m.dec : 0;
            c->curRa = SmoothedError(c->raPositions, n);
            c->curDec = SmoothedError(c->decPositions, n);
            for (int i = 0; i < 2; i++) {
                ShowNumber(state->Guider.RaPosition[i], c->curRa, 2);
                ShowNumber(state->Guider.DecPosition[i], c->curDec, 2);
            }
            std::copy_backward(state->RaErrorHistory, state->RaErrorHistory + kGuideChartLength - 1,
                               state->RaErrorHistory + kGuideChartLength);
            std::copy_backward(state->DecErrorHistory, state->DecErrorHistory + kGuideChartLength - 1,
                               state->DecErrorHistory + kGuideChartLength);
            state->RaErrorHistory[0] = float(c->curRa);
            state->DecErrorHistory[0] = float(c->curDec);
            RedrawGuideCharts(state);
            double sr = 0, sd = 0;
            // Divides by 16 even when fewer frames have come in: after a clearing, a single error
            // of 4 shows as 1.
            for (int i = 0; i < 16; i++) {
                sr += double(state->RaErrorHistory[i]) * state->RaErrorHistory[i];
                sd += double(state->DecErrorHistory[i]) * state->DecErrorHistory[i];
            }
            c->rmsRa = std::sqrt(sr / 16);
            c->rmsDec = std::sqrt(sd / 16);
            ShowNumber(state->Guider.RaAverage, c->rmsRa, 1);
            ShowNumber(state->Guider.DecAverage, c->rmsDec, 1);
            double g = EffectiveGuideRate(state->GuideRate);
            if (guiding) {
                int ra = LimitGuidePulse(GuideAxisPulse(c->curRa, c->prevRa, state->RaIntegralGain,
                                                        state->RaDerivativeGain, state->NullZone, g));
                int dec = LimitGuidePulse(GuideAxisPulse(c->curDec, c->prevDec, state->DecIntegralGain,
                                                         state->DecDerivativeGain, state->NullZone, g));
                double take = state->DecBacklash / (kArcsecPerMs * g);
                // Added after the pulse limit, so a Dec reversal may run longer than 755 ms: 6
                // arc-seconds at rate 0.5 add 800 ms.
                int backlash = std::isfinite(take) ? int(std::clamp(take, 0.0, 1e5)) : 0;
                // A zero pulse leaves the direction alone, so a reversal after quiet frames still
                // takes up the backlash. With direction 0 nothing is added.
                if (dec > 0) {
                    if (state->LastDecDirection < 0) dec += backlash;
                    state->LastDecDirection = 1;
                } else if (dec < 0) {
                    if (state->LastDecDirection > 0) dec -= backlash;
                    state->LastDecDirection = -1;
                }
                c->raPulse = ra;
                c->decPulse = dec;
                if (ra || dec) {
                    SetCameraText(status, "Guiding");
                    GuidePulse(state, state->GuiderSlot, dec, ra);
                }
            }
            if (calibrating) RunCalibrationStep(state, c, m.image, g);
            FreePixelBuffer(m.image);
            SetCameraText(status, "Idle");
        }
    }
    // Cleared last and on each path, because this releases the exposure thread's wait for its next
    // hand-over.
    state->GuideFrameReady = 0;
    return measured;
}

void GuidingThread(CameraWindowState* state) {
    // Lives as long as the thread, so the smoothing history and calibration points start from zero
    // after a restart.
    GuidingContext context{};
    while (!state->GuiderStop) {
        if (state->GuideFrameReady == 0) {
            DeviceSleep(kPoll);
            continue;
        }
        ProcessGuideFrame(state, &context);
    }
}

int StartGuiderThreads(CameraWindowState* state) {
    if (state->GuideExposureWorker.joinable() || state->GuidingWorker.joinable()) return 0;
    if (!state->GuideFrameB) state->GuideFrameB = NewPixelBuffer(64, 64, 1, 16);
    if (!state->GuideFrameB) return 0;
    // Must precede the threads, whose loops would otherwise end at once.
    state->GuiderStop = 0;
    try {
        state->GuideExposureWorker = std::thread([state] {
            ThreadEndGuard ending;
            GuideExposureThread(state);
        });
        state->GuidingWorker = std::thread([state] {
            ThreadEndGuard ending;
            GuidingThread(state);
        });
    } catch (...) {   // the system cannot make a thread: none runs
        // The first thread may already be running when the second cannot be made; this joins it.
        StopGuiderThreads(state);
        return 0;
    }
    return 1;
}

// Must not be called from either worker, since a thread cannot join itself.
void StopGuiderThreads(CameraWindowState* state) {
    state->Guider.Autoexpose = 0;
    state->Guider.Autoguide = 0;
    state->GuideRequest = 0;
    state->GuiderStop = 1;
    if (state->GuideExposureWorker.joinable()) state->GuideExposureWorker.join();
    if (state->GuidingWorker.joinable()) state->GuidingWorker.join();
    // The hand-off words are reset after both joins, as the threads still write them while they
    // run down.
    state->GuideExposureActive = 0;
    state->GuideFrameReady = 0;
    state->GuiderStop = 0;
    // Opened after the guiding thread has ended, so no later pulse from it can close a relay
    // again.
    if (GuiderSlotOf(state)) SetGuideRelayOutput(state, state->GuiderSlot, kGuideAllOff);
}
