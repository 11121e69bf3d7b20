// The benchmark's busy frame through the queue: its batch structure, and the
// same pixels for any worker count and with the fast path off.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "busy_scene.h"
#include "raster_device.h"
#include "render/render_system.h"
#include "render/texture_access.h"

namespace {

using raster_test::BusyScene;

std::vector<uint32_t> RenderBusy(BusyScene& scene, int workers, bool fast, size_t* batches = nullptr)
{
    qvd::raster::Device device(raster_test::kBusyWidth, raster_test::kBusyHeight, 16);
    device.SetWorkerCount(workers);
    device.SetFastPathEnabled(fast);
    qvd::render::SetTextureAccess(raster_test::TestTextureAccess());
    qvd::render::ResetRendering(&device);
    raster_test::QueueBusyFrame(scene);
    if (batches != nullptr) {
        *batches = qvd::render::Queue().Batches().size();
    }
    qvd::render::FlushFrame();
    std::vector<uint32_t> frame(device.Colour(), device.Colour() + device.Width() * device.Height());
    qvd::render::ReleaseRendering();
    qvd::render::SetTextureAccess(qvd::render::DefaultTextureAccess());
    return frame;
}

TEST(BusyFrame, SpritesOfOneSheetMergeAndStatesSplitTheRuns)
{
    BusyScene scene;
    size_t batches = 0;
    RenderBusy(scene, 1, true, &batches);
    // Reset: target + 4 states; layers: 4 states + 6 quads of different
    // textures; opaque sprites one batch; 4 states; blended sprites one batch;
    // gradients one batch.
    EXPECT_EQ(batches, 5u + 4u + 6u + 1u + 4u + 1u + 1u);
}

TEST(BusyFrame, SameFrameForAnyWorkerCountAndWithoutTheFastPath)
{
    BusyScene scene;
    const std::vector<uint32_t> one = RenderBusy(scene, 1, true);
    EXPECT_EQ(one, RenderBusy(scene, 3, true));
    EXPECT_EQ(one, RenderBusy(scene, 8, true));
    EXPECT_EQ(one, RenderBusy(scene, 15, true));
    EXPECT_EQ(one, RenderBusy(scene, 0, true));  // threads chosen from the work
    EXPECT_EQ(one, RenderBusy(scene, 15, false));
    EXPECT_EQ(one, RenderBusy(scene, 1, false));
    int black = 0;
    for (uint32_t p : one) {
        black += p == 0xFF000000u;
    }
    EXPECT_EQ(black, 0);  // the opaque sky layer covers the screen
}

}  // namespace
