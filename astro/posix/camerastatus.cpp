// Status texts of the camera window, recorded natively.
#include "astro/camerastate.h"
#include "astro/posix/camerastatus_fake.h"

#include <mutex>

namespace {
// Each writer below leaves at once for a null window and otherwise changes its record under this
// one mutex. The records are function-local statics, made at first use. The accessors hand out
// plain references without locking, so a test must read them when no other thread is still
// writing.
std::mutex guard;
}

std::vector<std::pair<WindowHandle, std::string>>& CameraTextLog() {
    static std::vector<std::pair<WindowHandle, std::string>> log;
    return log;
}

void SetCameraText(WindowHandle window, const char* text) {
    if (!window) return;
    std::lock_guard<std::mutex> hold(guard);
    // A null text is recorded as an empty one, so the call still leaves its entry.
    CameraTextLog().emplace_back(window, text ? text : "");
}

std::map<WindowHandle, std::vector<std::string>>& CameraListLines() {
    static std::map<WindowHandle, std::vector<std::string>> lists;
    return lists;
}

void ResetCameraList(WindowHandle list) {
    if (!list) return;
    std::lock_guard<std::mutex> hold(guard);
    // The index makes a missing entry, so a list that was only reset shows up with no lines.
    CameraListLines()[list].clear();
}

void AddCameraListLine(WindowHandle list, const char* text) {
    if (!list) return;
    std::lock_guard<std::mutex> hold(guard);
    CameraListLines()[list].push_back(text ? text : "");
}

std::map<WindowHandle, int>& CameraRedraws() {
    static std::map<WindowHandle, int> redraws;
    return redraws;
}

void RedrawCameraControl(WindowHandle window) {
    if (!window) return;
    std::lock_guard<std::mutex> hold(guard);
    CameraRedraws()[window]++;
}
