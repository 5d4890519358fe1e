// Resources of Quorvanta.exe: FindResource and LoadResource; a loaded
// resource stays mapped for the life of the process, so no copy is made.
#include "platform/resource.h"

#include <windows.h>

int PlatformFindResource(const char* name, const char* type, const char** data, size_t* size) {
    *data = nullptr;
    *size = 0;
    if (!name || !type || !*name) return 0;
    HRSRC resource = FindResourceA(nullptr, name, type);
    if (!resource) return 0;
    HGLOBAL loaded = LoadResource(nullptr, resource);
    const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    if (!bytes) return 0;
    *data = bytes;
    *size = SizeofResource(nullptr, resource);
    return 1;
}

void SetResourceScript(const char*, const char*) {}
