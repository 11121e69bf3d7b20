// A 640 x 480 device with the render system reset on it, one worker, and the
// test textures' access functions.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "raster_device.h"
#include "render/render_system.h"
#include "render/texture_access.h"
#include "test_textures.h"

namespace raster_test {

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = std::make_unique<qvd::raster::Device>(640, 480, 16);
        device->SetWorkerCount(1);
        qvd::render::SetTextureAccess(TestTextureAccess());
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

}  // namespace raster_test
