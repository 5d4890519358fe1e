// What portable code needs of the program's own resources: the bytes of a
// named resource of a given type (templates, help text, word list,
// libraries, pictures). Windows finds them in Quorvanta.exe; the native
// build reads the resource script and the files it names, so the loaders are
// tested against the very files that go into the program.
#pragma once

#include <cstddef>

// The bytes of the resource of that name and type (names and types compared
// without regard to case), kept in memory for the life of the process; 1
// with `data` and `size` set, 0 (null, 0) when there is none.
int PlatformFindResource(const char* name, const char* type, const char** data, size_t* size);

// Native build only: the resource script to read and the folder its paths
// are relative to. Until it is set no resource is found.
void SetResourceScript(const char* scriptPath, const char* rootFolder);
