// SBIG commands, shutter, probe and read-out.
#include "astro/camerasbig.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "astro/cameradrivers.h"
#include "astro/cameraprobe.h"
#include "astro/camerareadout.h"
#include "astro/camerausb.h"
#include "core/settings.h"
#include "core/textbuild.h"
#include "core/textscan.h"
#include "platform/deviceclock.h"

namespace {
// The limit counts polls, not time, so how long it lasts depends on DeviceSleep and on how fast
// the driver answers.
constexpr int kSbigPollLimit = 1000000;   // a driver that never reports the end is given up
constexpr int kSbigResultBytes = 256;     // room for every result block the system reads

// Answers the first 16-bit word of command 12's result. The failure value 0xFFFF has both 0x200
// and 0x400 set and a low byte of 0xFF, so none of the tests in WaitSbigShutter takes it for a
// shutter in place.
uint16_t StatusOf(CameraWindowState* state, int command) {
    uint16_t result[kSbigResultBytes / 2] = {};
    if (SendSbigCommand(state, 12, {uint16_t(command)}, result) != 0) return 0xFFFF;
    return result[0];
}

// Waits while the shutter moves (status bit 10).
void WaitShutterStill(CameraWindowState* state) {
    // A failed command ends the wait just as a still shutter does; the caller asks for the status
    // again before it relies on anything.
    for (int i = 0; i < kSbigPollLimit; i++) {
        uint16_t result[kSbigResultBytes / 2] = {};
        if (SendSbigCommand(state, 12, {13}, result) != 0 || !(result[0] & 0x400)) return;
        DeviceSleep(0);
    }
}

int Le16(const uint8_t* p) { return p[0] | p[1] << 8; }

// The first n characters of the text equal the prefix, letters in any case.
bool StartsWithCaseless(const char* text, const char* prefix, size_t n) {
    // Both texts ending together before n count as a match. A text that is shorter than the prefix
    // fails at its closing zero, so nothing past its end is read.
    for (size_t i = 0; i < n; i++) {
        char a = text[i], b = prefix[i];
        if (a >= 'a' && a <= 'z') a = char(a - 32);
        if (b >= 'a' && b <= 'z') b = char(b - 32);
        if (a != b) return false;
        if (!a) return true;
    }
    return true;
}
// The top byte is widened to unsigned before the shift, because a value of 0x80 or more shifted by
// 24 would not fit a signed int.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16) | uint32_t(p[3]) << 24; }

// A BCD value in hundredths of a micrometre.
float BcdMicrometres(uint32_t bcd) {
    char digits[16];
    // Printing BCD in hexadecimal gives its decimal digits: 0x740 prints as "740", which divided
    // by 100 is 7.4. Eight digits at most fit the buffer.
    std::snprintf(digits, sizeof digits, "%X", bcd);
    return float(ParseReal(digits) / 100);
}
}  // namespace

// The fields are copied so that the driver gets a block of its own instead of the caller's const
// vector; a command without fields passes null. `results` goes through unchecked and must have
// room for whatever the command writes.
uint16_t SendSbigCommand(CameraWindowState* state, int command, const std::vector<uint16_t>& fields, void* results) {
    SbigCommandEntry entry = state ? state->DriverEntryPoints.SbigDriverCommand : nullptr;
    if (!entry) return 1;
    std::vector<uint16_t> block(fields);
    return entry(uint16_t(command), block.empty() ? nullptr : block.data(), results);
}

int WaitSbigShutter(CameraWindowState* state, int slot, int shutter) {
    if (!state || slot < 0 || slot >= kCameraSlotLimit) return 0;
    const CameraSlot* judged = &state->Slots[slot];
    // The probe adds further chips directly behind the main one, so the slot before a further chip
    // belongs to the same camera.
    if (judged->HeadIndex != 0 && slot > 0) judged = &state->Slots[slot - 1];
    if (judged->VendorId != kVendorSbig) return 0;
    // Each round checks the position, commands it and waits; if the low status byte does not
    // settle the matter, command 13 with value 3 is sent before the next try. After four rounds
    // the routine gives up and still answers 0.
    for (int attempt = 0; attempt < 4; attempt++) {
        uint16_t status = StatusOf(state, 13);
        // Bit 0x400 means moving, so it must be clear in both cases: 0x000 is open and 0x200 is
        // closed. Any request other than 1 is tested as closed.
        bool there = shutter == 1 ? (status & 0x600) == 0 : (status & 0x600) == 0x200;
        if (there) return 0;
        SendSbigCommand(state, 13, {1, uint16_t(shutter), 0});
        WaitShutterStill(state);
        uint16_t low = StatusOf(state, 13) & 0xFF;
        // These three values end the attempts without another look at the position bits.
        if (low == 7 || low == 8 || low == 9) return 0;
        SendSbigCommand(state, 13, {1, 3, 0});
        WaitShutterStill(state);
    }
    return 0;
}

// Works in stages that are undone in reverse order: library, entry point, command 17, then command
// 27. A failure after 27 sends 28 and 18, a failure of 27 itself sends only 18, and fail() then
// drops the library. The camera is counted only once its slot is complete.
int ProbeSbigCamera(CameraWindowState* state) {
    if (!state || state->CameraCount >= kCameraSlotLimit) return 0;
    if (FindUsbDevice(kUsbClassDevice, kVendorSbig, 0, 0, nullptr) != (kVendorSbig << 16 | 0x0101)) return 0;
    CameraDriverEntryPoints& e = state->DriverEntryPoints;
    CameraLibrary library = LoadCameraLibrary("sbigudrv.dll");
    if (!library) return 0;
    e.SbigDriverCommand = reinterpret_cast<SbigCommandEntry>(BindCameraEntry(library, "SBIGUnivDrvCommand"));
    // Clearing the entry point makes later SendSbigCommand calls answer 1 instead of jumping into
    // an unloaded library. Closing commands must be sent before this runs, since they need the
    // entry.
    auto fail = [&]() {
        FreeCameraLibrary(library);
        e.SbigDriverCommand = nullptr;
        return 0;
    };
    if (!e.SbigDriverCommand) return fail();
    uint8_t result[kSbigResultBytes] = {};
    if (SendSbigCommand(state, 17, {}) != 0) return fail();
    if (SendSbigCommand(state, 27, {0x7F00, 0, 0, 0}) != 0) {
        SendSbigCommand(state, 18, {});
        return fail();
    }
    // Both commands write to the same block. The name, size and pixel size read below come from
    // command 11, which runs last; the further chips are read at the same offsets.
    if (SendSbigCommand(state, 9, {}, result) != 0 || SendSbigCommand(state, 11, {0}, result) != 0) {
        SendSbigCommand(state, 28, {});
        SendSbigCommand(state, 18, {});
        return fail();
    }
    e.SbigLibrary = library;
    // One byte more than is copied, so the name ends in a zero even when all 64 bytes are used.
    char driverName[65] = {};
    std::memcpy(driverName, result + 4, 64);
    // This is the first slot past the counted ones; until CameraCount rises, an early return
    // leaves no half-filled camera in the list.
    CameraSlot& slot = state->Slots[state->CameraCount];
    slot = CameraSlot{};
    slot.ImageExposure = 1.0f;
    slot.FocusExposure = 0.1f;
    slot.VendorId = kVendorSbig;
    slot.ProductId = 0x0101;
    slot.Bits = 16;
    // A name that matches neither prefix gets the ST-2000XCM settings, so a new model needs its
    // own branch ahead of the last one.
    if (StartsWithCaseless(driverName, "SBIG ST-4K", 10)) {
        CopyCameraText(slot.Name, "ST-4000XCM");
        slot.ReadoutKind = kSbigReadoutQuarterTurned;
        slot.CfaCode = 0x10101;
    } else if (StartsWithCaseless(driverName, "SBIG ST-L-6K 3 CCD Camera", 25)) {
        CopyCameraText(slot.Name, "STL-6303E");
        slot.ReadoutKind = kSbigReadoutThreeCcd;
        slot.CfaCode = 0;
    } else {
        CopyCameraText(slot.Name, "ST-2000XCM");
        slot.ReadoutKind = kReadoutWhole;
        slot.CfaCode = 0x10101;
    }
    int width = Le16(result + 74), height = Le16(result + 76);
    // The size is checked before any buffer is sized from it. The library handle is cleared here
    // because fail() resets only the entry point.
    if (width < 1 || height < 1 || width > kPixelSizeLimit || height > kPixelSizeLimit) {
        slot = CameraSlot{};
        SendSbigCommand(state, 28, {});
        SendSbigCommand(state, 18, {});
        e.SbigLibrary = nullptr;
        return fail();
    }
    slot.Width = width;
    slot.Height = height;
    slot.PixelWidth = BcdMicrometres(Le32(result + 80));
    slot.PixelHeight = BcdMicrometres(Le32(result + 84));
    if (slot.ReadoutKind == kSbigReadoutQuarterTurned) {
        // Scratch space for TurnQuarter, which needs two bytes for each pixel of the frame.
        slot.ReadoutBytes = size_t(width) * size_t(height) * 2;
        slot.ReadoutBuffer = static_cast<uint8_t*>(std::calloc(slot.ReadoutBytes, 1));
    }
    slot.RawFrame = NewPixelBuffer(width, height, 1, 16);
    // The chip temperature set point kept in the settings.
    char key[96], value[64];
    OutCursor out = OutCursorOf(key, sizeof key);
    AppendNameChars(out, slot.Name);
    AppendText(out, " Chip Temperature");
    if (GetSetting(key, value, sizeof value) < 0) value[0] = 0;
    // Taken as unsigned so that bytes above 127 land beyond '9' and not below the space. An empty
    // value, "OFF" or a leading space selects OFF, while "-10" passes because '-' lies inside the
    // range.
    uint8_t first = uint8_t(value[0]);
    if (first <= ' ' || first > '9') {
        CopyCameraText(slot.TemperatureText, "OFF");
        SetSetting(key, "OFF");
    } else {
        const char* cursor = value;
        double t = ReadReal(cursor);
        bool rewrite = false;
        // A set point outside -25 to 25 is clamped and stored back, so "-40" becomes -25 in the
        // settings too.
        if (t < -25) { t = -25; rewrite = true; }
        if (t > 25) { t = 25; rewrite = true; }
        // What follows the number must be exactly the degree sign and C.
        const char* number = value;
        while (*number == ' ') number++;
        if (*number == '-' || *number == '+') number++;
        while ((*number >= '0' && *number <= '9') || *number == '.') number++;
        // The literal is split because a hexadecimal escape would take the C as a further digit. A
        // bare "-10" fails the test and is rewritten with its unit.
        if (std::strcmp(number, "\xB0" "C") != 0) rewrite = true;
        char text[32];
        OutCursor t2 = OutCursorOf(text, sizeof text);
        AppendRealTrimmed(t2, t, 1);
        AppendText(t2, "\xB0" "C");
        CopyCameraText(slot.TemperatureText, text);
        if (rewrite) SetSetting(key, text);
        // CameraCount has not been raised yet, so it is still the index of this slot.
        SetSbigCooling(state, state->CameraCount, t);
    }
    CopyCameraText(slot.CoolerPowerText, "N/A");
    CopyCameraText(slot.GainText, "N/A");
    CopyCameraText(slot.BiasText, "N/A");
    // The index is kept because the loop below raises the count again for each chip it adds.
    int mainIndex = state->CameraCount++;
    // The further chips of the same camera.
    static const char* const kChipSuffix[3] = {"", "-OAG", "-XGC"};
    // The request number serves as command 11's field, as the chip's HeadIndex and as the index of
    // its name suffix. A chip that fails or reports no usable size is skipped and the next one is
    // still tried.
    for (int request = 1; request <= 2 && state->CameraCount < kCameraSlotLimit; request++) {
        uint8_t chip[kSbigResultBytes] = {};
        if (SendSbigCommand(state, 11, {uint16_t(request)}, chip) != 0) continue;
        int w = Le16(chip + 74), h = Le16(chip + 76);
        if (w < 1 || h < 1 || w > kPixelSizeLimit || h > kPixelSizeLimit) continue;
        const CameraSlot& main = state->Slots[mainIndex];
        CameraSlot& head = state->Slots[state->CameraCount];
        head = CameraSlot{};
        head.ImageExposure = 1.0f;
        head.FocusExposure = 0.1f;
        head.VendorId = kVendorSbig;
        head.ProductId = 0x0101;
        head.HeadIndex = request;
        head.Bits = 16;
        head.Width = w;
        head.Height = h;
        head.PixelWidth = BcdMicrometres(Le32(chip + 80));
        head.PixelHeight = BcdMicrometres(Le32(chip + 84));
        char name[48];
        std::snprintf(name, sizeof name, "%s%s", main.Name, kChipSuffix[request]);
        CopyCameraText(head.Name, name);
        for (char* field : {head.TemperatureText, head.CoolerPowerText, head.GainText, head.BiasText}) CopyCameraText(field, 32, "N/A");
        head.RawFrame = NewPixelBuffer(w, h, 1, 16);
        // Without a frame the chip is left uncounted and the search ends, but the main camera
        // stays and the probe still answers 1.
        if (!head.RawFrame) {
            head = CameraSlot{};
            break;
        }
        state->CameraCount++;
    }
    return 1;
}

void StartSbigExposure(CameraWindowState* state, int slot, int ms, int shutter) {
    const CameraSlot& s = state->Slots[slot];
    // The driver is given units of 10 ms, rounded down: 700,000 ms is 70,000 units, sent as low
    // half 4,464 and high half 1. Less than 10 ms becomes 0.
    uint32_t units = uint32_t(ms / 10);
    SendSbigCommand(state, 1, {uint16_t(s.HeadIndex), uint16_t(units), uint16_t(units >> 16), 1, uint16_t(shutter)});
}

int ReadSbigFrame(CameraWindowState* state, int slot, int x, int y, PixelBuffer* target, bool binned,
                  bool closeShutter) {
    CameraSlot& s = state->Slots[slot];
    uint16_t ccd = uint16_t(s.HeadIndex);
    // The main chip's state is in status bits 0-1 and a further chip's in bits 2-3; the pair reads
    // binary 10 while the exposure runs.
    int busyMask = s.HeadIndex == 0 ? 0x3 : 0xC, busyValue = s.HeadIndex == 0 ? 0x2 : 0x8;
    for (int i = 0; i < kSbigPollLimit; i++) {
        uint16_t result[kSbigResultBytes / 2] = {};
        if (SendSbigCommand(state, 12, {1}, result) != 0 || (result[0] & busyMask) != busyValue) break;
        DeviceSleep(0);
    }
    SendSbigCommand(state, 2, {ccd});
    if (closeShutter) WaitSbigShutter(state, slot, 2);
    int w = target->columns, h = target->rows;
    // A target of the full sensor size is read from column 0, and x and y are then ignored.
    bool subframe = w != s.Width || h != s.Height;
    if (subframe) {
        // Binned windows are given in blocks, not pixels: x = 100 and w = 64 are sent as 50 and
        // 32. `first` below must use the same unit.
        if (binned) SendSbigCommand(state, 35, {ccd, 1, uint16_t(y / 2), uint16_t(x / 2), uint16_t(h / 2), uint16_t(w / 2)});
        else SendSbigCommand(state, 35, {ccd, 0, uint16_t(y), uint16_t(x), uint16_t(h), uint16_t(w)});
    }
    int first = subframe ? (binned ? x / 2 : x) : 0;
    std::vector<uint16_t> line(size_t(w) + 64);
    // Command 3 carries no row number, so the lines have to be requested in order from the top.
    for (int row = 0; row < h; row += binned ? 2 : 1) {
        uint16_t* out = reinterpret_cast<uint16_t*>(target->rowTable[row]);
        if (!binned) {
            SendSbigCommand(state, 3, {ccd, 0, uint16_t(first), uint16_t(w)}, out);
            continue;
        }
        if (row + 1 >= h) break;   // an odd last row keeps its old samples
        SendSbigCommand(state, 3, {ccd, 1, uint16_t(first), uint16_t(w / 2)}, line.data());
        uint16_t* next = reinterpret_cast<uint16_t*>(target->rowTable[row + 1]);
        // Each block sample fills four pixels. With w = 5 only columns 0 to 3 are written and the
        // odd last one keeps its old value.
        for (int c = 0; c + 1 < w; c += 2) out[c] = out[c + 1] = next[c] = next[c + 1] = line[size_t(c / 2)];
    }
    int done = 1;
    if (s.ReadoutKind == kSbigReadoutQuarterTurned) done = TurnQuarter(target, s.ReadoutBuffer, s.ReadoutBytes);
    // Sent even when the turn was refused, so that the read-out is ended either way.
    SendSbigCommand(state, 25, {ccd});
    return done;
}
