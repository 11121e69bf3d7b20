// A 640 x 480 raster device with the render system reset on it and one
// worker (no library thread), for tests that draw through the render queue
// and read the device's pixels. Header only: zarn_test_support links none of
// the library.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "raster_device.h"
#include "render/render_system.h"
#include "render/texture_access.h"

namespace testing_support {

class RenderDeviceTest : public ::testing::Test {
protected:
    // Makes the device and resets rendering on it with `access` for textures.
    void StartRendering(const qvd::render::TextureAccess& access)
    {
        device = std::make_unique<qvd::raster::Device>(640, 480, 16);
        device->SetWorkerCount(1);
        qvd::render::SetTextureAccess(access);
        qvd::render::ResetRendering(device.get());
    }
    void TearDown() override
    {
        qvd::render::ReleaseRendering();
        qvd::render::SetTextureAccess(qvd::render::DefaultTextureAccess());
    }
    static qvd::render::RenderQueue& Queue() { return qvd::render::Queue(); }
    uint32_t Pixel(int x, int y) const { return device->Colour()[y * device->ColourPitch() + x]; }

    std::unique_ptr<qvd::raster::Device> device;
};

}  // namespace testing_support
