// The default way the render queue reaches texture pixels.
#pragma once

#include "render/render_queue.h"

namespace qvd::render {

// The access functions a new queue starts with (see stubs_texture_access.cpp
// until the surfaces provide theirs).
TextureAccess DefaultTextureAccess();

}  // namespace qvd::render
