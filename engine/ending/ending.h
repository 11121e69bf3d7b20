// The ending after the sixth level: five picture pages over the credits
// music, each fading in from white, staying and fading out again.
#pragma once

#include <cstdint>

inline constexpr int kEndingPages = 5;

// Loads "credits" and "misc10", plays the credits track, shows pages 0..4
// and unloads the banks again.
void RunEnding();
// One page, then its after-delay.
void ShowEndingPage(int page);

// The page's opacity at step c of a page with the given fade-in, stay and
// fade-out times; `done` is set once c is past all three. A time of 0 is
// at once.
int32_t EndingOpacity(int32_t c, int32_t in, int32_t stay, int32_t out, bool& done);
