// The camera window's way to the autoguider: the Guide button's checks have
// passed when this is called. Until the autoguider dialog is part of the
// program the button only sounds; this is the one place that opens it.
#include "astro/win32/camerawindow.h"

#include "core/sound.h"

namespace camwin {

void OpenGuiderWindow(HWND, CameraWindowState* state) {
    state->GuiderSlot = SlotOf(state);
    PlayBeop();
}

}  // namespace camwin
