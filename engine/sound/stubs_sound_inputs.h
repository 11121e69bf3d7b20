// Stand-ins for values the effects and the music read from parts of the
// game that are not built yet. Each is replaced by the real one named.
#pragma once

#include <cstdint>

// The camera x in whole pixels; replaced by the scroll position of the
// level scrolling (Part of the scrolling and spawning work).
extern int32_t MusicScrollX_Stub;
