// The pixel-array commands of the image menus: those that change the
// target's images in place (colour depth, alternate and mask image, flat
// rendering, gradient removal, profile view), those that build new
// documents (Pin/Barrel, Combine LRGB and Split LRGB), and Stack Images,
// which opens the stacking wizard.
#pragma once

#include <cstdint>

#include "core/editwindow.h"

// Runs the command on the pixel array under the cross-hair (else the
// window's current one; none: a beep). Pin/Barrel makes that array the
// current one. Without a document: nothing, silently. A code it does not
// handle plays Beop. Always 1.
int OnArrayCommand(EditingWindow* window, uint32_t code, int32_t source);
