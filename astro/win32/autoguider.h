// The autoguider dialog ("DazurOvede"): the guider camera's data, the
// guiding parameters, the guide star, manual moves, calibration and the
// modes, with the error charts. It runs the two guider threads while it is
// open.
#pragma once

#include <windows.h>

#include "astro/camerastate.h"

// Opens the modeless dialog for the state's GuiderSlot with `parent` as its
// parent; the state's owner window keeps its handle as its autoguider tool
// window until it closes. Null when the dialog could not be made.
HWND OpenAutoGuiderDialog(HWND parent, CameraWindowState* state);
