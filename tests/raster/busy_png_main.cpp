// Test helper: renders the busy frame of the raster benchmark and saves it
// as an RGB PNG, to look at. Usage: raster_busy_png <file.png>
#include <png.h>

#include <cstdio>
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

    FILE* f = std::fopen(argv[1], "wb");
    if (f == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "PNG write failed\n");
        std::fclose(f);
        return 1;
    }
    png_init_io(png, f);
    const int w = device.Width(), h = device.Height();
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = device.Colour() + static_cast<size_t>(y) * device.ColourPitch();
        for (int x = 0; x < w; ++x) {
            row[static_cast<size_t>(x) * 3 + 0] = static_cast<png_byte>(src[x] >> 16);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    qvd::render::ReleaseRendering();
    return 0;
}
