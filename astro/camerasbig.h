// The SBIG cameras through their driver's one entry point: parameter blocks
// built field by field (little-endian, 16-bit unless marked), the shutter
// routine every SBIG exposure uses, the probe, and the line read-out of a
// frame or subframe.
#pragma once

#include <cstdint>
#include <vector>

#include "astro/camerastate.h"

// Sends the command with the 16-bit fields (a 32-bit field takes two, low
// half first) and answers the driver's status (0 = success); 1 without a
// bound driver.
uint16_t SendSbigCommand(CameraWindowState* state, int command, const std::vector<uint16_t>& fields,
                         void* results = nullptr);

// Opens (1) or closes (2) the shutter of the slot's camera; nothing for
// another camera. Answers 0.
int WaitSbigShutter(CameraWindowState* state, int slot, int shutter);

// 1 when an SBIG camera was added (with its further chips).
int ProbeSbigCamera(CameraWindowState* state);

// Starts an exposure of the slot's chip (command 1) for ms with the shutter
// (0 leave, 1 open, 2 closed).
void StartSbigExposure(CameraWindowState* state, int slot, int ms, int shutter);
// Waits for the chip's exposure to end, ends it (command 2), closes the
// shutter when asked, reads the lines of the target at sensor (x, y) and
// ends the read-out (command 25). Quarter-turned sensors are turned back.
// 1 when the target was filled.
int ReadSbigFrame(CameraWindowState* state, int slot, int x, int y, PixelBuffer* target, bool binned,
                  bool closeShutter);
