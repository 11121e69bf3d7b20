// The default way the render queue reaches texture pixels.
#pragma once

#include "render/render_queue.h"

namespace qvd::render {

// The access functions a new queue starts with: 32-bit textures through
// their public pixels field (texture_access.cpp). The surfaces code installs
// its own with SetTextureAccess.
TextureAccess DefaultTextureAccess();

}  // namespace qvd::render
