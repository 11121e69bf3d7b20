// A 640 x 480 device with the render system reset on it, one worker, and the
// test textures' access functions.
#pragma once

#include <gtest/gtest.h>

#include "render_device_fixture.h"
#include "test_textures.h"

namespace raster_test {

class RenderFixture : public testing_support::RenderDeviceTest {
protected:
    void SetUp() override { StartRendering(TestTextureAccess()); }
};

}  // namespace raster_test
