// Direction icons, guide views and chart repaints of the native build:
// recorded for tests.
#include <mutex>

#include "astro/guidepulse.h"
#include "astro/guidestar.h"
#include "astro/guiding.h"
#include "astro/posix/guideicons_fake.h"

namespace {
// Guards both logs while they are written: icon changes are kept in order, views and chart
// repaints are only counted. The accessors return references without locking, so tests read after
// the writers are done.
std::mutex guard;
}

std::vector<GuideIconChange>& GuideIconLog() {
    static std::vector<GuideIconChange> log;
    return log;
}

void ShowGuideIcon(WindowHandle, int button, int iconState) {
    std::lock_guard<std::mutex> hold(guard);
    // The window is ignored, so a change is logged even for a null one.
    GuideIconLog().push_back({button, iconState});
}

GuideViewLog& TheGuideViewLog() {
    static GuideViewLog log;
    return log;
}

void DrawGuideView(CameraWindowState* state, const PixelBuffer* image) {
    if (!state || !image || !state->Guider.FrameView) return;
    std::lock_guard<std::mutex> hold(guard);
    TheGuideViewLog().views++;
}

void RedrawGuideCharts(CameraWindowState* state) {
    // One chart is enough, and a call with both still counts once.
    if (!state || (!state->Guider.RaChart && !state->Guider.DecChart)) return;
    std::lock_guard<std::mutex> hold(guard);
    TheGuideViewLog().charts++;
}
