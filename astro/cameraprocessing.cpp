// Sequence file names, log texts and the raw frame write.
#include "astro/cameraprocessing.h"

#include <cstdio>
#include <cstring>

#include "core/textbuild.h"
#include "core/textscan.h"
#include "format/chains.h"

namespace {

bool EndsWith(const char* text, char c) {
    size_t n = std::strlen(text);
    return n > 0 && text[n - 1] == c;
}

std::string ThreeDigits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", n);
    return text;
}

// The temperature part of a dark-frame name: the whole degrees and "_",
// nothing for a camera without a temperature.
std::string TemperaturePart(const CameraSlot& s) {
    const char* t = s.TemperatureText;
    if ((t[0] | 0x20) == 'n' && t[1] == '/' && (t[2] | 0x20) == 'a' && t[3] == 0) return "";
    return std::to_string(ParseInt(t)) + "_";
}

std::string WholeSeconds(double seconds) {
    char text[32];
    OutCursor out = OutCursorOf(text, sizeof text);
    AppendReal(out, seconds, 0);
    return text;
}

}  // namespace

std::string SequenceFileName(const CameraWindowState* state, int frameNumber) {
    std::string name = state->AutosavePath;
    if (!EndsWith(state->AutosavePath, '\\')) name += "\\";
    name += state->AutosaveFile;
    if (!EndsWith(state->AutosaveFile, '-')) name += "-";
    return name + ThreeDigits(frameNumber) + ".fit";
}

std::string SequenceLogText(const CameraWindowState* state, int slot, int action, int mode, int frameNumber) {
    if (action != kCaptureSequence || slot < 0 || slot >= kCameraSlotLimit) return "";
    const CameraSlot& s = state->Slots[slot];
    std::string n = ThreeDigits(frameNumber);
    switch (mode) {
    case kSaveIndividualFits:
        return "\"" + std::string(state->AutosaveFile) + (EndsWith(state->AutosaveFile, '-') ? "" : "-") + n + "\" ";
    case kSaveRawDark:
        return "\"" + std::string(state->DarkPrefix) + (EndsWith(state->DarkPrefix, '_') ? "" : "_") +
               TemperaturePart(s) + WholeSeconds(s.ImageExposure) + "-" + n + "\" ";
    case kSaveRawFlat:
    case kSaveRenderedFlat:
        return "\"" + std::string(state->FlatPrefix) + (EndsWith(state->FlatPrefix, '_') ? "" : "_") +
               WholeSeconds(s.ImageExposure) + "-" + n + "\" ";
    case kSaveNone:
        return "Image_" + std::to_string(frameNumber) + " ";
    default:
        return "";
    }
}

int WriteSequenceFrame(CameraWindowState* state, int slot, WindowHandle status) {
    if (!state || slot < 0 || slot >= kCameraSlotLimit || !state->Slots[slot].HandedFrame) return 0;
    std::string name = SequenceFileName(state, state->FrameNumber);
    SetCameraText(status, "Writing");
    return WritePixelBuffer(state->Owner, state->Slots[slot].HandedFrame, nullptr, name.c_str(), kFileTypeFits) != 0;
}
