// The camera makers' driver libraries, bound at run time by name: the
// entry points the system calls, kept in the camera window's state, and the
// loader they come through. Windows loads the files from the program's
// folder and the system folders, never from the current folder (the lunar
// sequencer changes it); the native build answers from function tables that
// tests register (posix/cameradrivers_fake.h).
#pragma once

#include <cstdint>

using CameraLibrary = void*;

// "sbigudrv.dll": command, parameter block or null, result block or null;
// status 0 = success.
using SbigCommandEntry = uint16_t (*)(uint16_t command, void* parameters, void* results);

// "ArtemisCCD.dll" (the calls the system makes; the others are bound only to
// prove the library whole).
using ArtemisConnectEntry = intptr_t (*)(int device);
using ArtemisHandleEntry = int (*)(intptr_t handle);
using ArtemisSwitchEntry = int (*)(intptr_t handle, int on);
using ArtemisSubframeEntry = int (*)(intptr_t handle, int x, int y, int width, int height);
using ArtemisStartEntry = int (*)(intptr_t handle, float seconds);
using ArtemisImageDataEntry = int (*)(intptr_t handle, int* x, int* y, int* width, int* height, int* binX,
                                      int* binY);
using ArtemisBufferEntry = void* (*)(intptr_t handle);
using ArtemisPropertiesEntry = int (*)(intptr_t handle, void* record);
using ArtemisMessageEntry = int (*)(int message, int unused);

// "QHY8ccddll.dll" / "Q8ccddll.dll".
using QhyOpenEntry = int (*)(const char* deviceName);
using QhyStartEntry = int (*)(int time10ms, int x, int y, int width, int height, int binX, int binY, int binned,
                              int gain, int bias, int shortExposure);
using QhyPairEntry = int (*)(int* a, int* b);
using QhyVoidEntry = int (*)();
using QhyBufferEntry = int (*)(void* buffer);

constexpr int kArtemisEntryCount = 21;
constexpr int kQhyEntryCount = 8;
extern const char* const kArtemisEntryNames[kArtemisEntryCount];
extern const char* const kQhyEntryNames[kQhyEntryCount];

struct CameraDriverEntryPoints {
    SbigCommandEntry SbigDriverCommand;
    CameraLibrary SbigLibrary;
    CameraLibrary ArtemisLibrary;
    CameraLibrary QhyLibrary;
    void* Artemis[kArtemisEntryCount];   // in kArtemisEntryNames order
    void* Qhy[kQhyEntryCount];           // in kQhyEntryNames order
};

// Loads the library by its file name; null when it is not there.
CameraLibrary LoadCameraLibrary(const char* fileName);
// The entry point of that name, or null.
void* BindCameraEntry(CameraLibrary library, const char* name);
void FreeCameraLibrary(CameraLibrary library);

// Binds every name of the list into `entries`; 0 (entries cleared) when one
// is missing.
int BindCameraEntries(CameraLibrary library, const char* const* names, int count, void** entries);

// Places of the Artemis entries in CameraDriverEntryPoints::Artemis.
enum ArtemisEntry {
    kArtemisConnect, kArtemisDisconnect, kArtemisSetAmplifierSwitched, kArtemisAmplifier, kArtemisReset,
    kArtemisClearVRegs, kArtemisCameraState, kArtemisImageReady, kArtemisGetImageData, kArtemisSubframe,
    kArtemisSubframeSize, kArtemisSubframePos, kArtemisStartExposure, kArtemisStopExposure,
    kArtemisAbortExposure, kArtemisImageBuffer, kArtemisProperties, kArtemisBin, kArtemisFIFO,
    kArtemisHighPriority, kArtemisSendMessage,
};
