/*
 * Forwards the four calls to the render queue if its header is found at compile time. Otherwise
 * they compile to empty bodies, so callers need no conditional code.
 */
#include "core/render_bridge.h"

#if __has_include("render/render_system.h")
#include "render/render_system.h"
#define QVD_HAVE_RENDER_SYSTEM 1
#endif

namespace qvd::core {

#ifdef QVD_HAVE_RENDER_SYSTEM
void RenderDeviceCreated(raster::Device& device) { qvd::render::ResetRendering(&device); }
void RenderDeviceReleasing() { qvd::render::ReleaseRendering(); }
void RenderFlushFrame() { qvd::render::FlushFrame(); }
void RenderLibraryInit() { qvd::render::ClearRenderTarget(); }
#else
void RenderDeviceCreated(raster::Device&) {}
void RenderDeviceReleasing() {}
void RenderFlushFrame() {}
void RenderLibraryInit() {}
#endif

}  // namespace qvd::core
