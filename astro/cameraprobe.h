// Finding the cameras when the camera window opens: the SX cameras (with
// guide heads), the MX7C, the vendor-library cameras and, when nothing else
// answers, the simulated camera read from "SimCam-000.fit". Each probe
// fills slots from CameraCount on and allocates their frame and read-out
// buffers. Also the SBIG cooler set point.
#pragma once

#include <cstdint>

#include "astro/camerastate.h"

struct SxProduct {
    uint16_t product;
    const char* name;
    uint32_t readoutKind;
    uint32_t cfaCode;
};
extern const SxProduct kSxProducts[];
extern const int kSxProductCount;

// The number of SX interfaces looked at.
int ProbeSxUsbCameras(CameraWindowState* state);
// 1 when a camera was added, else 0.
int ProbeMx7cCamera(CameraWindowState* state);
int ProbeArtemisCamera(CameraWindowState* state);
int ProbeQhy8Camera(CameraWindowState* state);
int ProbeSimulatedCamera(CameraWindowState* state);
// All probes in their order; the simulated camera only when no other camera
// was found. Answers CameraCount.
int ProbeCameras(CameraWindowState* state);

// The thermistor counts the SBIG driver is given for a set point (°C) and
// whether regulation stays on; the inverse reads a temperature back.
struct SbigSetPoint {
    int regulation;   // 1 on, 0 off
    int counts;
};
SbigSetPoint SbigSetPointOf(double celsius);
// The temperature (°C) of thermistor counts; false outside 1-4095, where the
// text shows no temperature.
bool SbigTemperatureOf(int counts, double* celsius);
// Sends the set point (command 5); does nothing unless the slot is an SBIG.
int SetSbigCooling(CameraWindowState* state, int slot, double celsius);

// Closes every slot's device files (a handle shared by two heads once),
// disconnects the Artemis camera, closes the SBIG device and driver and
// frees the driver libraries. The threads are stopped before.
void CloseCameraDevices(CameraWindowState* state);

// A FITS image file read into a new PixelBuffer (the caller frees it), or
// null. `opened` (when given) tells whether the file could be opened.
PixelBuffer* ReadCameraFitsFile(EditingWindow* window, const char* path, int* opened);
