// Direction icons of the native build: recorded for tests.
#include <mutex>

#include "astro/guidepulse.h"
#include "astro/posix/guideicons_fake.h"

namespace {
std::mutex guard;
}

std::vector<GuideIconChange>& GuideIconLog() {
    static std::vector<GuideIconChange> log;
    return log;
}

void ShowGuideIcon(WindowHandle, int button, int iconState) {
    std::lock_guard<std::mutex> hold(guard);
    GuideIconLog().push_back({button, iconState});
}
