// Stand-in texture access for the render queue, in place until the surfaces
// and textures code provides DefaultTextureAccess() from its device images
// (it then deletes this file).
//
// The stand-in reads a texture's own public fields: a 32-bit texture
// (A8R8G8B8 or X8R8G8B8) whose pixels pointer is set is sampled and drawn
// into as 0xAARRGGBB rows of `pitch` bytes; anything else gives an empty view.
// X8R8G8B8 alpha is not forced here.
#include "render/texture_access.h"

#include "vantrel_qvd.h"

namespace qvd::render {

namespace {

bool IsArgb32_Stub(const QVD_Texture* t)
{
    return t != nullptr && t->pixels != nullptr &&
           (t->format == QVD_FORMAT_A8R8G8B8 || t->format == QVD_FORMAT_X8R8G8B8) && t->pitch > 0 &&
           t->pitch % 4 == 0;
}

raster::TextureView SampleView_Stub(const QVD_Texture* t)
{
    raster::TextureView v;
    if (IsArgb32_Stub(t)) {
        v.pixels = static_cast<const uint32_t*>(t->pixels);
        v.width = t->width;
        v.height = t->height;
        v.pitch = t->pitch / 4;
    }
    return v;
}

raster::TargetView TargetView_Stub(QVD_Texture* t)
{
    raster::TargetView v;
    if (IsArgb32_Stub(t)) {
        v.pixels = static_cast<uint32_t*>(t->pixels);
        v.width = t->width;
        v.height = t->height;
        v.pitch = t->pitch / 4;
    }
    return v;
}

void Size_Stub(const QVD_Texture* t, int* width, int* height)
{
    *width = t != nullptr ? t->width : 0;
    *height = t != nullptr ? t->height : 0;
}

}  // namespace

TextureAccess DefaultTextureAccess()
{
    return TextureAccess{SampleView_Stub, TargetView_Stub, Size_Stub};
}

}  // namespace qvd::render
