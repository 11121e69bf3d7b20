// The frame's calls into the render queue (graphics/render/): set up after a
// device is created, release before it goes, flush a frame. Each does
// nothing while the render queue is not part of the library.
#pragma once

namespace qvd::raster {
class Device;
}

namespace qvd::core {

void RenderDeviceCreated(raster::Device& device);
void RenderDeviceReleasing();
void RenderFlushFrame();
// QVD_Init: no render target and no target size yet.
void RenderLibraryInit();

}  // namespace qvd::core
