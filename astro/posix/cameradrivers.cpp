// Native driver libraries: registered function tables.
#include "astro/cameradrivers.h"
#include "astro/posix/cameradrivers_fake.h"

namespace {
std::map<std::string, FakeCameraLibrary>& Libraries() {
    // Built on first call, so registering from another file's static initialiser also works.
    static std::map<std::string, FakeCameraLibrary> libraries;
    return libraries;
}
}

void RegisterFakeCameraLibrary(const std::string& fileName, const FakeCameraLibrary& library) {
    // Registering a name again overwrites its whole entry in place, counters included, while
    // handles already given out stay valid and see the new table.
    Libraries()[fileName] = library;
}

FakeCameraLibrary* FindFakeCameraLibrary(const std::string& fileName) {
    auto found = Libraries().find(fileName);
    return found == Libraries().end() ? nullptr : &found->second;
}

void ResetFakeCameraLibraries() {
    // Destroys the entries that loaded handles point into, so no handle may be used or freed after
    // this.
    Libraries().clear();
    FakeCameraLibraryRequests().clear();
}

std::vector<std::string>& FakeCameraLibraryRequests() {
    static std::vector<std::string> requests;
    return requests;
}

CameraLibrary LoadCameraLibrary(const char* fileName) {
    // Logged before the lookup, so failed loads are recorded too, a null name as an empty string.
    FakeCameraLibraryRequests().push_back(fileName ? fileName : "");
    FakeCameraLibrary* library = fileName ? FindFakeCameraLibrary(fileName) : nullptr;
    if (library) library->loads++;
    return library;
}

void* BindCameraEntry(CameraLibrary library, const char* name) {
    if (!library || !name) return nullptr;
    auto& entries = static_cast<FakeCameraLibrary*>(library)->entries;
    auto found = entries.find(name);
    return found == entries.end() ? nullptr : found->second;
}

void FreeCameraLibrary(CameraLibrary library) {
    // Only counts the call; the table stays registered and can be loaded again.
    if (library) static_cast<FakeCameraLibrary*>(library)->frees++;
}
