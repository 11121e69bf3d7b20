// The texture access a render queue starts with, until the surfaces code
// installs its own (qvd::surface::InstallTextureAccess): enough for the render
// and raster layers on their own, as their tests and benchmarks use them.
//
// It reads a texture's own public fields: a 32-bit texture (A8R8G8B8 or
// X8R8G8B8) whose pixels pointer is set is sampled and drawn into as
// 0xAARRGGBB rows of `pitch` bytes; anything else gives an empty view.
// X8R8G8B8 alpha is not forced here.
#include "render/texture_access.h"

#include "vantrel_qvd.h"

namespace qvd::render {

namespace {

bool IsPublicArgb32(const QVD_Texture* t)
{
    return t != nullptr && t->pixels != nullptr &&
           (t->format == QVD_FORMAT_A8R8G8B8 || t->format == QVD_FORMAT_X8R8G8B8) && t->pitch > 0 &&
           t->pitch % 4 == 0;
}

raster::TextureView PublicSampleView(const QVD_Texture* t)
{
    raster::TextureView v;
    if (IsPublicArgb32(t)) {
        v.pixels = static_cast<const uint32_t*>(t->pixels);
        v.width = t->width;
        v.height = t->height;
        v.pitch = t->pitch / 4;
    }
    return v;
}

raster::TargetView PublicTargetView(QVD_Texture* t)
{
    raster::TargetView v;
    if (IsPublicArgb32(t)) {
        v.pixels = static_cast<uint32_t*>(t->pixels);
        v.width = t->width;
        v.height = t->height;
        v.pitch = t->pitch / 4;
    }
    return v;
}

void PublicSize(const QVD_Texture* t, int* width, int* height)
{
    *width = t != nullptr ? t->width : 0;
    *height = t != nullptr ? t->height : 0;
}

}  // namespace

TextureAccess DefaultTextureAccess()
{
    return TextureAccess{PublicSampleView, PublicTargetView, PublicSize};
}

}  // namespace qvd::render
