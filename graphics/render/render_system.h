// The render queue and frame state as the rest of the library sees it.
//
// The library frame calls:
//  - ResetRendering(device) when the device has been created (QVD_SetVideoMode,
//    device restore): queue reset, Z 0, drawing offset 0, render target the
//    screen (queued again), render state {1, 128, 7, 1}, whole-target clip
//    rectangle, empty clip stack;
//  - FlushFrame() at the start of QVD_NextFrame, before presenting the
//    device's colour buffer;
//  - ReleaseRendering() before the device is destroyed.
// Every path that frees or re-creates a texture calls FlushIfTextureQueued
// first.
#pragma once

#include "render/render_queue.h"
#include "vantrel_qvd.h"

namespace qvd::render {

void ResetRendering(raster::Device* device);
void ReleaseRendering();
// No render target and no target size (QVD_Init): until a device exists the
// clip rectangle has no target to be cut to.
void ClearRenderTarget();
// Draws everything queued and empties the queue.
void FlushFrame();
// Flushes when a queued batch refers to the texture (as sampled texture or
// as render target).
void FlushIfTextureQueued(const QVD_Texture* texture);

// Replaces how the queue reaches texture pixels (the surfaces' functions).
void SetTextureAccess(const TextureAccess& access);

RenderQueue& Queue();

// Size of the current render target (the screen's for null).
int TargetWidth();
int TargetHeight();

}  // namespace qvd::render
