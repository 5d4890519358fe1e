// The native build has no camera window: the command's calls are counted so
// that the image menu's routing can be tested, and nothing opens.
#include "commands/astrocommands.h"

int CameraWindowOpenings = 0;

int OpenCameraWindow(EditingWindow*) {
    CameraWindowOpenings++;
    return 0;
}
