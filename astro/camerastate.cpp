// Making and freeing the camera window's shared record, and the lock of
// camera input and output.
#include "astro/camerastate.h"

#include <cstdlib>
#include <cstring>
#include <new>

SpinLock CameraIoLock;

CameraWindowState* NewCameraWindowState() {
    // Value-initialised: every number, pointer and text starts at zero.
    return new (std::nothrow) CameraWindowState();
}

void FreeCameraWindowState(CameraWindowState* state) {
    if (!state) return;
    // A thread still running is stopped first: it uses the record.
    state->CaptureRequest = 0;
    state->StopThreads = 1;
    if (state->CaptureWorker.joinable()) state->CaptureWorker.join();
    state->GuiderStop = 1;
    if (state->GuideExposureWorker.joinable()) state->GuideExposureWorker.join();
    if (state->GuidingWorker.joinable()) state->GuidingWorker.join();
    for (CameraSlot& slot : state->Slots) {
        FreePixelBuffer(slot.RawFrame);
        FreePixelBuffer(slot.HandedFrame);
        FreePixelBuffer(slot.WorkFrame);
        std::free(slot.ReadoutBuffer);
        std::free(slot.FieldBufferA);
        std::free(slot.FieldBufferB);
        std::free(slot.ScratchBuffer);
    }
    FreePixelBuffer(state->GuideFrameA);
    FreePixelBuffer(state->HandedGuideFrame);
    FreePixelBuffer(state->GuideFrameB);
    FreePixelBuffer(state->SimulatedSource);
    delete state;   // the cached calibration frames go with their last user
}

void CopyCameraText(char* field, size_t size, const char* text) {
    if (!field || !size) return;
    size_t n = text ? std::strlen(text) : 0;
    if (n >= size) n = size - 1;
    if (n) std::memcpy(field, text, n);
    field[n] = 0;
}
