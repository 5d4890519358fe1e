// What the camera tests share: a camera window state over the simulated USB
// bus, the simulated device clock and the recording status texts, each
// brought back to nothing before every test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "astro/camerasim.h"
#include "astro/camerastate.h"
#include "astro/posix/cameradrivers_fake.h"
#include "astro/posix/camerastatus_fake.h"
#include "platform/posix/deviceclock_fake.h"
#include "platform/posix/messagebox_fake.h"

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSimUsbBus();
        ResetDeviceClock();
        ResetFakeCameraLibraries();
        ResetMessageBoxFake();
        CameraTextLog().clear();
        state = NewCameraWindowState();
        ASSERT_NE(state, nullptr);
    }
    void TearDown() override {
        FreeCameraWindowState(state);
        ResetSimUsbBus();
        ResetDeviceClock();
    }

    // The SX blocks written to the bus from block `from` on.
    std::vector<SxBlockView> SxBlocks(size_t from = 0) const {
        std::vector<SxBlockView> views;
        const SimUsbBus& bus = TheSimUsbBus();
        for (size_t i = from; i < bus.blocks.size(); i++)
            if (bus.devices[size_t(bus.blocks[i].device)].model == kSimModelSx) views.push_back(ViewSxBlock(bus.blocks[i]));
        return views;
    }

    // The status words written into the window, in order.
    std::vector<std::string> TextsOf(WindowHandle window) const {
        std::vector<std::string> texts;
        for (auto& [w, text] : CameraTextLog())
            if (w == window) texts.push_back(text);
        return texts;
    }

    CameraWindowState* state = nullptr;
    WindowHandle status = reinterpret_cast<WindowHandle>(0x100);
    WindowHandle progress = reinterpret_cast<WindowHandle>(0x200);
};

inline uint16_t SampleOf(const PixelBuffer* b, int x, int y) {
    return reinterpret_cast<const uint16_t*>(b->rowTable[y])[x];
}

inline void FillFrame(PixelBuffer* b, uint16_t v) {
    for (int y = 0; y < b->rows; y++)
        for (int x = 0; x < b->columns; x++) reinterpret_cast<uint16_t*>(b->rowTable[y])[x] = v;
}
