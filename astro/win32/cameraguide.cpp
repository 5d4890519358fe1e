// The camera window's way to the autoguider: the Guide button's checks have
// passed when this is called, and the chosen camera becomes the guider.
#include "astro/win32/autoguider.h"
#include "astro/win32/camerawindow.h"

namespace camwin {

void OpenGuiderWindow(HWND dialog, CameraWindowState* state) {
    state->GuiderSlot = SlotOf(state);
    OpenAutoGuiderDialog(GetParent(dialog), state);
}

}  // namespace camwin
