// The pictures of the level backgrounds (banks "bg1".."bg6", "bg2b",
// "bg5b", "l3_kreuz"). Each level's effect draws the frames of its bank at
// fixed places, so a frame is painted as its piece of a whole-screen
// picture: the label of its run says which effect it belongs to and the
// frame number where on the screen it lands.
//
//   wall        level 1, 160 x 240: frames 10..17 the upper row, 18..25 the lower
//   rim         level 1, 64 x 240 over the layers: frames 26 + 4k and 27 + 4k a
//               strip along the top, 28 + 4k and 29 + 4k one along the bottom,
//               transparent elsewhere
//   band_y<N>   32-wide strips of two 640-wide pictures (frames n mod 20 across,
//               (n / 20) mod 2 which picture) drawn from screen row N, opaque:
//               under water (level 5)
//   far_y<N>    the same of open water far off (level 2's "bg2b")
//   edge        strips as above, opaque from the top to a ragged edge below
//               half the height, transparent under it (drawn upright from the
//               top of the screen and flipped from the bottom)
//   column      level 3, the frames of the four columns (256, 64, 64, 256 px
//               wide) and twelve rows of 40 px
//   lattice     level 3's girders in front of the background, mostly transparent
//   screen      level 4, whole 640 x 480 screens, frames 0 | 1 | 0 side by side
//   fill        level 6, one colour (a single texel is stretched over the screen)
//   spare       frames nothing draws
//   stars       the star field's layers (animation "stars")
#pragma once

#include <cstdint>
#include <string>

#include "canvas.h"
#include "inventory.h"

namespace datakit {

struct Theme {
    uint32_t deep, mid, light, accent;
};

Theme ThemeColours(const std::string& theme);

// Paints frame `frameNumber` (index `i` of `run`) of a background bank.
void PaintBackgroundFrame(Canvas& c, const std::string& theme, const FrameRun& run, int i, int frameNumber);

} // namespace datakit
