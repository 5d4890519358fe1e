// The native build has no camera window: the processing thread's jobs for
// the window's thread are done at once on the calling thread, and the
// focus view and progress bars record what they were asked to draw.
#include "astro/cameradisplay.h"
#include "astro/cameraprocessing.h"
#include "astro/posix/cameraview_fake.h"

#include <mutex>

namespace {
std::mutex guard;
}

std::vector<FrameViewCall>& FrameViewCalls() {
    static std::vector<FrameViewCall> calls;
    return calls;
}

void RunOnCameraWindow(CameraWindowState* state, CameraWindowJob* job) { ServeCameraWindowJob(state, job); }

int DrawFrameView(EditingWindow* window, WindowHandle target, PixelBuffer* buffer, double angle, int kind) {
    if (!window || !target || !buffer) return 0;
    std::lock_guard<std::mutex> hold(guard);
    FrameViewCalls().push_back({target, buffer->columns, buffer->rows, angle, kind});
    return 1;
}

int PaintProgressBar(WindowHandle, int32_t value, int32_t total) {
    if (total <= 0) return 0;
    int64_t percent = int64_t(value) * 100 / total;
    return int(percent < 0 ? 0 : percent > 100 ? 100 : percent);
}
