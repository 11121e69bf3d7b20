// How the render queue reaches the pixels of textures: the sampling view
// (32-bit ARGB, rebuilt after changes for formats other than A8R8G8B8) and
// the render-target view of 32-bit textures.
#include "render/render_system.h"
#include "surface/surface_internal.h"
#include "vantrel_qvd.h"

namespace qvd::render {

namespace {

// The raster device's view of the same pixels.
template <typename View, typename From>
View ViewOf(const From& v)
{
    View view;
    view.pixels = v.pixels;
    view.width = v.width;
    view.height = v.height;
    view.pitch = v.pitch;
    return view;
}

raster::TextureView Sample(const QVD_Texture* texture)
{
    return ViewOf<raster::TextureView>(qvd::surface::SampleView(const_cast<QVD_Texture*>(texture)));
}

raster::TargetView Target(QVD_Texture* texture)
{
    return ViewOf<raster::TargetView>(qvd::surface::RenderTargetView(texture));
}

void Size(const QVD_Texture* texture, int* width, int* height)
{
    *width = texture ? texture->width : 0;
    *height = texture ? texture->height : 0;
}

} // namespace

} // namespace qvd::render

namespace qvd::surface {

qvd::render::TextureAccess SurfaceTextureAccess()
{
    return qvd::render::TextureAccess{qvd::render::Sample, qvd::render::Target, qvd::render::Size};
}

void InstallTextureAccess()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    qvd::render::SetTextureAccess(SurfaceTextureAccess());
}

} // namespace qvd::surface
