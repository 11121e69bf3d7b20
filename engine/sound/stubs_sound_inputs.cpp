// Stand-in for the scroll position until the level scrolling exists; the
// music's level resume reads it. Replaced by the scrolling's camera x.
#include "sound/stubs_sound_inputs.h"

int32_t MusicScrollX_Stub = 0;
