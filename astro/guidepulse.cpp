// Guide pulses and relays.
#include "astro/guidepulse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "astro/camerasbig.h"
#include "astro/camerawire.h"
#include "astro/guidestar.h"
#include "core/sound.h"
#include "platform/deviceclock.h"

namespace {

// SX relay bits.
constexpr int kSxNorth = 2, kSxSouth = 4, kSxEast = 1, kSxWest = 8;
// Artemis guide messages.
constexpr int kArtemisNorth = 10, kArtemisSouth = 11, kArtemisEast = 12, kArtemisWest = 13, kArtemisStop = 14;
constexpr int kSbigActivateRelay = 7;
constexpr int kSbigHeldTime = 1000;   // 10 s in the driver's 10 ms units

// The bits travel in the block's value field with no data, and 0 opens the relays. The result of
// the write is dropped, so a pulse runs its full course even if the camera did not take it.
void SendSxRelays(const CameraSlot& slot, int bits) { SendSxBlock(slot.DeviceHandle, kSxGuideRelays, bits, 0, nullptr, 0); }

void SendArtemis(CameraWindowState* state, int code) {
    // Without a loaded entry point no message goes out, yet the caller's icons and waits proceed
    // as usual.
    auto send = reinterpret_cast<ArtemisMessageEntry>(state->DriverEntryPoints.Artemis[kArtemisSendMessage]);
    if (send) send(code, 0);
}

// Times in the driver's order X+, X-, Y+, Y- (10 ms units).
void SendSbigRelays(CameraWindowState* state, uint16_t xPlus, uint16_t xMinus, uint16_t yPlus, uint16_t yMinus) {
    SendSbigCommand(state, kSbigActivateRelay, {xPlus, xMinus, yPlus, yMinus});
}

// Positive means north here and west below. Zero would come out as south or east, so callers test
// for zero first.
int DecButton(int ms) { return ms > 0 ? kGuideNorth : kGuideSouth; }
int RaButton(int ms) { return ms > 0 ? kGuideWest : kGuideEast; }

// Whole 10 ms units, rounded down: 256 ms gives 25 and anything under 10 ms gives 0. The cap comes
// before the narrowing to 16 bits, which would otherwise wrap.
uint16_t SbigTime(int ms) { return uint16_t(std::min(std::abs(ms) / 10, 65535)); }

// The part of a Dec pulse that the simulated camera's gear lets through:
// the play is taken up once each time the direction changes.
int SimulatedDecShift(CameraWindowState* state, int decMs) {
    // A zero pulse leaves the remembered direction and the remaining play untouched.
    if (decMs == 0) return 0;
    int direction = decMs > 0 ? 1 : -1;
    if (direction != state->SimDecDirection) {
        state->SimDecDirection = direction;
        state->SimDecSlack = kSimDecPlay;
    }
    int length = std::abs(decMs);
    // With 100 of play left, a pulse of -250 uses up the 100 and returns -150; the next -250
    // passes whole. A pulse shorter than the play returns 0 and only reduces it.
    int taken = std::min(length, int(state->SimDecSlack));
    state->SimDecSlack -= taken;
    return direction * (length - taken);
}

}  // namespace

// Waits in slices, 120 ms as 50, 50 and 20, and looks at the stop flag before each one. Answers 0
// when a stop cut the wait short and 1 otherwise, also at once for zero or negative times. A stop
// raised during the last slice still gives 1, so callers that care look at the flag again.
int GuideSleep(CameraWindowState* state, int milliseconds) {
    constexpr int kStep = 50;   // how soon a stop is noticed
    while (milliseconds > 0) {
        if (state->GuiderStop) return 0;
        int step = std::min(milliseconds, kStep);
        DeviceSleep(step);
        milliseconds -= step;
    }
    return 1;
}

// Sends one correction and returns after its waits have run. Signed milliseconds give direction
// and length for each axis. The answer is 0 on every path, so it tells nothing about success.
int GuidePulse(CameraWindowState* state, int slotIndex, int decMs, int raMs) {
    if (!state || slotIndex < 0 || slotIndex >= kCameraSlotLimit) return 0;
    if (decMs == 0 && raMs == 0) return 0;
    CameraSlot& slot = state->Slots[slotIndex];
    WindowHandle dialog = state->Guider.Dialog;
    int dec = (state->GuiderFlags & kGuiderInvertDec) ? -decMs : decMs;
    int ra = (state->GuiderFlags & kGuiderInvertRa) ? -raMs : raMs;
    // One axis after the other through a relay output; the icon follows the
    // requested sign, the output the inverted one.
    auto sequential = [&](auto close, auto open) {
        if (decMs != 0) {
            ShowGuideIcon(dialog, DecButton(decMs), kGuideIconActive);
            close(true, dec);
            GuideSleep(state, std::abs(decMs));
            // Runs whether the wait finished or was cut short, so a stop does not leave the output
            // closed.
            open();
            ShowGuideIcon(dialog, DecButton(decMs), kGuideIconRest);
        }
        // A stop during the Dec pulse drops the RA pulse altogether.
        if (raMs != 0 && !state->GuiderStop) {
            ShowGuideIcon(dialog, RaButton(raMs), kGuideIconActive);
            close(false, ra);
            GuideSleep(state, std::abs(raMs));
            open();
            ShowGuideIcon(dialog, RaButton(raMs), kGuideIconRest);
        }
    };
    switch (slot.VendorId) {
    case kVendorSx:   // relay bits in a request block
        sequential(
            [&](bool isDec, int ms) {
                SendSxRelays(slot, isDec ? (ms > 0 ? kSxNorth : kSxSouth) : (ms > 0 ? kSxWest : kSxEast));
            },
            [&]() { SendSxRelays(slot, 0); });
        break;
    case kVendorArtemis:   // one message per direction, then the stop
        sequential(
            [&](bool isDec, int ms) {
                SendArtemis(state, isDec ? (ms > 0 ? kArtemisNorth : kArtemisSouth)
                                         : (ms > 0 ? kArtemisWest : kArtemisEast));
            },
            [&]() { SendArtemis(state, kArtemisStop); });
        break;
    case kVendorSbig: {   // the camera times both axes at once
        // The sign picks one time of each pair and the other stays 0: ra = -250 and dec = 120 send
        // X- 25 and Y+ 12.
        SendSbigRelays(state, ra > 0 ? SbigTime(ra) : 0, ra < 0 ? SbigTime(ra) : 0, dec > 0 ? SbigTime(dec) : 0,
                       dec < 0 ? SbigTime(dec) : 0);
        if (decMs) ShowGuideIcon(dialog, DecButton(decMs), kGuideIconActive);
        if (raMs) ShowGuideIcon(dialog, RaButton(raMs), kGuideIconActive);
        int d = std::abs(decMs), r = std::abs(raMs);
        // The shorter of two pulses, or the only one when the other axis is zero. For Dec 120 and
        // RA -250 the first wait is 120 ms, then the Dec icon rests, and the second wait is the
        // remaining 130 ms.
        int first = (d && r) ? std::min(d, r) : std::max(d, r);
        bool whole = GuideSleep(state, first);
        // With equal lengths both flags are true, so both icons rest together and the second wait
        // is 0.
        bool decFirst = d && (!r || d <= r);
        bool raFirst = r && (!d || r <= d);
        if (decFirst) ShowGuideIcon(dialog, DecButton(decMs), kGuideIconRest);
        if (raFirst) ShowGuideIcon(dialog, RaButton(raMs), kGuideIconRest);
        if (whole) whole = GuideSleep(state, std::max(d, r) - first);
        if (!decFirst && d) ShowGuideIcon(dialog, DecButton(decMs), kGuideIconRest);
        if (!raFirst && r) ShowGuideIcon(dialog, RaButton(raMs), kGuideIconRest);
        // The camera is timing the pulses by itself, so ending the wait here would not end them;
        // four zero times replace the running ones.
        if (!whole) SendSbigRelays(state, 0, 0, 0, 0);   // stopped early: open them now
        break;
    }
    case kVendorSimulated: {   // the marker moves in place of the telescope
        // Empty actions: only the icons and the waits of a real pulse are wanted.
        sequential([](bool, int) {}, []() {});
        // A stopped pulse neither moves the marker nor uses up any play.
        if (state->GuiderStop) break;
        double s = GuideScale(slot);
        // Only Dec passes through the simulated play; RA moves the marker by its full length.
        int shift = SimulatedDecShift(state, dec);
        // Both divisors below must be positive. Each millisecond counts 0.0001 before the
        // division, so 500 ms gives 0.05 divided by pixel size times scale.
        if (s > 0 && slot.PixelWidth > 0 && slot.PixelHeight > 0) {
            double dx = ra * 0.0001 / (slot.PixelWidth * s);
            double dy = shift * 0.0001 / (slot.PixelHeight * s);
            MoveTargetMarker(state, slotIndex, dx, dy);
        }
        break;
    }
    default:   // no guide output
        break;
    }
    return 0;
}

int GuideRelay(CameraWindowState* state, int slotIndex, int button) {
    if (!state || slotIndex < 0 || slotIndex >= kCameraSlotLimit) return 0;
    // The sound tells a direction button from any other code. Codes outside the four directions
    // still go on to the output, where they open the relays.
    if (button >= kGuideNorth && button <= kGuideWest) ErrorBeep();
    else PlayPeep();
    SetGuideRelayOutput(state, slotIndex, button);
    return 0;
}

// Sets the output and returns without waiting, so the caller has to call again with a
// non-direction code to open it.
void SetGuideRelayOutput(CameraWindowState* state, int slotIndex, int button) {
    if (!state || slotIndex < 0 || slotIndex >= kCameraSlotLimit) return;
    // Swaps the button under the same flags that negate the times in GuidePulse, so held buttons
    // and timed pulses drive an axis the same way.
    if (state->GuiderFlags & kGuiderInvertDec) {
        if (button == kGuideNorth) button = kGuideSouth;
        else if (button == kGuideSouth) button = kGuideNorth;
    }
    if (state->GuiderFlags & kGuiderInvertRa) {
        if (button == kGuideEast) button = kGuideWest;
        else if (button == kGuideWest) button = kGuideEast;
    }
    CameraSlot& slot = state->Slots[slotIndex];
    switch (slot.VendorId) {
    case kVendorSx: {
        static const int kBits[5] = {0, kSxNorth, kSxSouth, kSxEast, kSxWest};
        // The range check guards the table index; a code outside 1 to 4 sends 0.
        SendSxRelays(slot, button >= 1 && button <= 4 ? kBits[button] : 0);
        break;
    }
    case kVendorSbig: {
        // A non-direction code leaves all four at zero, which opens the relays. West is X+ and
        // north Y+, matching the positive signs in GuidePulse. A held button closes its relay for
        // at most the fixed held time per call.
        uint16_t t[4] = {0, 0, 0, 0};   // X+, X-, Y+, Y-
        if (button == kGuideNorth) t[2] = kSbigHeldTime;
        if (button == kGuideSouth) t[3] = kSbigHeldTime;
        if (button == kGuideEast) t[1] = kSbigHeldTime;
        if (button == kGuideWest) t[0] = kSbigHeldTime;
        SendSbigRelays(state, t[0], t[1], t[2], t[3]);
        break;
    }
    case kVendorArtemis: {
        static const int kCodes[5] = {kArtemisStop, kArtemisNorth, kArtemisSouth, kArtemisEast, kArtemisWest};
        SendArtemis(state, button >= 1 && button <= 4 ? kCodes[button] : kArtemisStop);
        break;
    }
    default:   // no relays
        break;
    }
}
