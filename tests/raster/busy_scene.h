// The busy frame of the raster benchmark and of the PNG helper: six
// full-screen textured layers back to front, 1,000 blended 32 x 32 sprites,
// 500 opaque sprites and 200 untextured gradient quads at 640 x 480, queued
// through the library's primitives.
#pragma once

#include <cstdint>
#include <vector>

#include "test_textures.h"

namespace raster_test {

constexpr int kBusyWidth = 640;
constexpr int kBusyHeight = 480;
constexpr int kBusyLayers = 6;
constexpr int kBusyBlendedSprites = 1000;
constexpr int kBusyOpaqueSprites = 500;
constexpr int kBusyGradients = 200;

struct SpritePlacement {
    int x, y;      // screen position
    int sx, sy;    // position in the sprite sheet
};

struct GradientPlacement {
    int x, y, w, h;
    uint32_t top, bottom;
};

struct BusyScene {
    std::vector<TestTexture> layers;   // 256 x 256, tiled across the screen
    TestTexture sheet{256, 256};       // 64 sprites of 32 x 32
    std::vector<int> layer_scroll;
    std::vector<SpritePlacement> blended;
    std::vector<SpritePlacement> opaque;
    std::vector<GradientPlacement> gradients;

    BusyScene();
};

// Queues the whole frame (depth clear, states, every primitive); the caller
// flushes. Expects the render system reset on a 640 x 480 device with the
// test texture access installed.
void QueueBusyFrame(BusyScene& scene);

}  // namespace raster_test
