// Moving the telescope through the guider camera's guide port: timed pulses
// on the Dec and RA axes for the guiding loop and the calibration, and the
// relays held by the dialog's direction buttons. Each vendor reaches its
// relays its own way (an SX request block, the SBIG driver's command 7,
// Artemis messages); the simulated camera moves the target marker instead.
#pragma once

#include "astro/camerastate.h"

// GuideRelay buttons.
constexpr int kGuideAllOff = 0;
constexpr int kGuideNorth = 1;
constexpr int kGuideSouth = 2;
constexpr int kGuideEast = 3;
constexpr int kGuideWest = 4;

// Icon states of a direction button.
constexpr int kGuideIconRest = 1;
constexpr int kGuideIconActive = 2;

constexpr int kSimDecPlay = 1000;   // ms of Dec gear play of the simulated camera, each way

// Signed durations in ms (Dec + North, RA + West); blocks for the pulse
// time. Every relay closed is opened again before it returns, also when
// GuiderStop cuts the wait short. Answers 0.
int GuidePulse(CameraWindowState* state, int slot, int decMs, int raMs);
// Closes the relay of the button (1-4) or opens all (0); returns at once.
int GuideRelay(CameraWindowState* state, int slot, int button);

// GuideRelay's output without its sound: what closing the autoguider or the
// camera window sends (button 0) so that no relay stays closed.
void SetGuideRelayOutput(CameraWindowState* state, int slot, int button);

// Sleeps the ms in short steps, ending early when GuiderStop is set; 1 when
// the whole time passed.
int GuideSleep(CameraWindowState* state, int milliseconds);

// Shows the icon of a direction button (1-4) in the state (kGuideIcon*).
// Win32 sets the "pba" icon of control GUIDER_NORTH - 1 + button; the native build
// records it (posix/guideicons_fake.h).
void ShowGuideIcon(WindowHandle dialog, int button, int iconState);
