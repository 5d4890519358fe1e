// What the autoguider tests share: rendered guide images with planted stars,
// a guider slot with known optics, and a simulated mount that every guide
// output of the simulated cameras and fake driver libraries reaches.
#pragma once

#include <cmath>
#include <cstring>
#include <random>

#include "astro/guidepulse.h"
#include "astro/guidestar.h"
#include "astro/guiding.h"
#include "astro/posix/guideicons_fake.h"
#include "astro/simmount.h"
#include "astro/camerausb.h"
#include "astro/cameradrivers.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/sound.h"
#include "platform/deviceclock.h"
#include "platform/posix/sound_fake.h"
#include "tests/astro/camera_fixture.h"

// A (4,-32) 64 x 64 image with every channel at `background` and the given
// luminance and channel levels.
inline PixelBuffer* NewGuideImage(float low, float high, float background = 0) {
    PixelBuffer* image = NewPixelBuffer(64, 64, 4, -32);
    for (int r = 0; r < 64; r++)
        for (int c = 0; c < 64; c++)
            for (int k = 0; k < 3; k++) reinterpret_cast<float*>(image->rowTable[r])[4 * c + k] = background;
    for (DisplayLevels& l : image->levels) l = {1, low, high};
    return image;
}

// Adds a round star (per channel) at (x, y) pixels, sigma 1.2.
inline void PlantStar(PixelBuffer* image, double x, double y, double peak, double sigma = 1.2) {
    for (int r = 0; r < image->rows; r++)
        for (int c = 0; c < image->columns; c++) {
            double d2 = (c - x) * (c - x) + (r - y) * (r - y);
            float v = float(peak * std::exp(-d2 / (2 * sigma * sigma)));
            float* p = reinterpret_cast<float*>(image->rowTable[r]) + 4 * c;
            p[0] += v, p[1] += v, p[2] += v;
        }
}

// The mount the recording outputs drive (one test at a time uses it).
inline SimMount*& ActiveMount() {
    static SimMount* mount = nullptr;
    return mount;
}

// What the fake driver entries received: Artemis message codes and SBIG
// relay commands (X+, X-, Y+, Y-), each with the device clock's tick.
struct RelayRecord {
    int64_t tick;
    int code;
    uint16_t times[4];
};
inline std::vector<RelayRecord>& RelayRecords() {
    static std::vector<RelayRecord> records;
    return records;
}

inline int FakeArtemisMessage(int code, int) {
    RelayRecords().push_back({DeviceTicks(), code, {}});
    if (ActiveMount()) SimMountArtemisMessage(*ActiveMount(), DeviceTicks(), code);
    return 0;
}
inline int FakeArtemisOther() { return 0; }

inline uint16_t FakeSbigRelays(uint16_t command, void* parameters, void*) {
    if (command != 7) return 0;
    RelayRecord r{DeviceTicks(), 7, {}};
    std::memcpy(r.times, parameters, sizeof r.times);
    RelayRecords().push_back(r);
    if (ActiveMount()) SimMountSbigRelays(*ActiveMount(), DeviceTicks(), r.times);
    return 0;
}

class GuideTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        savedOptions = OptionFlags;
        OptionFlags |= kOptionSoundblasterTones;   // signals are played, so the fake names them
        LoadSoundResources();
        ResetSoundFake();
        ClearSettingsList();
        GuideIconLog().clear();
        state->GuiderSlot = 0;
        CameraSlot& s = state->Slots[0];
        s.VendorId = kVendorSimulated;
        s.Width = 640, s.Height = 480;
        s.PixelWidth = s.PixelHeight = 10;
        s.FocalLength = 1000;   // 2.0592 arc-seconds per pixel
        s.GuideExposure = 1.0f;
        state->GuideFrameB = NewPixelBuffer(64, 64, 1, 16);
        state->IntegrationCount = 1;
    }
    // The guider slot as a camera of the vendor, its relays reaching the mount.
    void UseOutput(uint32_t vendor, SimMount* mount = nullptr) {
        CameraSlot& s = state->Slots[0];
        s.VendorId = vendor;
        ActiveMount() = mount;
        RelayRecords().clear();
        if (vendor == kVendorSx) {
            int device = AddSimSxCamera(0x0119, 1, 640, 480, 16);
            s.DeviceHandle = OpenUsbDevice(TheSimUsbBus().devices[size_t(device)].path.c_str());
            TheSimUsbBus().onRelays = [](int, int bits) {
                if (ActiveMount()) SimMountSxRelays(*ActiveMount(), DeviceTicks(), bits);
            };
        } else if (vendor == kVendorArtemis) {
            FakeCameraLibrary library;
            for (const char* name : kArtemisEntryNames) library.entries[name] = reinterpret_cast<void*>(&FakeArtemisOther);
            library.entries["ArtemisSendMessage"] = reinterpret_cast<void*>(&FakeArtemisMessage);
            RegisterFakeCameraLibrary("ArtemisCCD.dll", library);
            CameraLibrary lib = LoadCameraLibrary("ArtemisCCD.dll");
            ASSERT_EQ(BindCameraEntries(lib, kArtemisEntryNames, kArtemisEntryCount, state->DriverEntryPoints.Artemis), 1);
        } else if (vendor == kVendorSbig) {
            state->DriverEntryPoints.SbigDriverCommand = &FakeSbigRelays;
        }
    }
    // The SX relay bits written, with their ticks.
    std::vector<std::pair<int64_t, int>> SxRelays() const {
        std::vector<std::pair<int64_t, int>> out;
        for (const SimUsbBlock& b : TheSimUsbBus().blocks) {
            SxBlockView v = ViewSxBlock(b);
            if (v.request == 9) out.push_back({b.tick, v.value});
        }
        return out;
    }
    void TearDown() override {
        StopGuiderThreads(state);
        ActiveMount() = nullptr;
        OptionFlags = savedOptions;
        ClearSettingsList();
        TheSimUsbBus().onRelays = nullptr;
        CameraTest::TearDown();
    }
    uint32_t savedOptions = 0;
    double PixelArcsec() const { return state->Slots[0].PixelWidth * GuideScale(state->Slots[0]); }
};
