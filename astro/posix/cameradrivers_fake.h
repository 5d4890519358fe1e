// The native build's driver libraries: function tables that tests register
// under a library's file name. Loading a name without a table fails, as a
// missing library does. Only native tests include this.
#pragma once

#include <map>
#include <string>
#include <vector>

struct FakeCameraLibrary {
    std::map<std::string, void*> entries;   // entry name -> function
    int loads = 0;                          // LoadCameraLibrary calls that found it
    int frees = 0;
};

// Registers (or replaces) the table; it lives until ResetFakeCameraLibraries.
void RegisterFakeCameraLibrary(const std::string& fileName, const FakeCameraLibrary& library);
FakeCameraLibrary* FindFakeCameraLibrary(const std::string& fileName);
void ResetFakeCameraLibraries();
// File names asked for, found or not, in order.
std::vector<std::string>& FakeCameraLibraryRequests();
