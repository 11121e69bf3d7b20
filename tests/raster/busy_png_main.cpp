// Test helper: renders the busy frame of the raster benchmark and saves it
// as an RGB PNG, to look at. Usage: raster_busy_png <file.png>
#include "png_snapshot.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "busy_scene.h"
#include "raster_device.h"
#include "render/render_system.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
        return 2;
    }
    raster_test::BusyScene scene;
    qvd::raster::Device device(raster_test::kBusyWidth, raster_test::kBusyHeight, 16);
    qvd::render::SetTextureAccess(raster_test::TestTextureAccess());
    qvd::render::ResetRendering(&device);
    raster_test::QueueBusyFrame(scene);
    qvd::render::FlushFrame();

    try {
        testing_support::SaveRgbPng(argv[1], device.Colour(), device.Width(), device.Height(), device.ColourPitch());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    qvd::render::ReleaseRendering();
    return 0;
}
