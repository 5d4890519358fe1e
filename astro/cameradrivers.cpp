// Names of the driver libraries' entry points and binding them as a whole.
#include "astro/cameradrivers.h"

// Looks up a driver library's entry points by name and fills a table with them, whole or not at
// all; the table takes the order of the name list, so the ArtemisEntry values and the QHY index
// constants must change together with these lists.
const char* const kArtemisEntryNames[kArtemisEntryCount] = {
    "ArtemisConnect",       "ArtemisDisconnect",   "ArtemisSetAmplifierSwitched", "ArtemisAmplifier",
    "ArtemisReset",         "ArtemisClearVRegs",   "ArtemisCameraState",          "ArtemisImageReady",
    "ArtemisGetImageData",  "ArtemisSubframe",     "ArtemisSubframeSize",         "ArtemisSubframePos",
    "ArtemisStartExposure", "ArtemisStopExposure", "ArtemisAbortExposure",        "ArtemisImageBuffer",
    "ArtemisProperties",    "ArtemisBin",          "ArtemisFIFO",                 "ArtemisHighPriority",
    "ArtemisSendMessage",
};

const char* const kQhyEntryNames[kQhyEntryCount] = {
    "OpenCamera", "StartExposure", "TransferImage", "AbortExposure",
    "GetImageBuffer", "CloseCamera", "GetArraySize", "GetImageSize",
};

int BindCameraEntries(CameraLibrary library, const char* const* names, int count, void** entries) {
    for (int i = 0; i < count; i++) {
        entries[i] = BindCameraEntry(library, names[i]);
        if (!entries[i]) {
            // Clearing the entries already bound too lets callers test a single entry to learn
            // whether the library is usable.
            for (int j = 0; j < count; j++) entries[j] = nullptr;
            return 0;
        }
    }
    return 1;
}
