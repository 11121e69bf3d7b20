// The frame loop of a screen (included by screen.h).
#pragma once

#include "frontend/menu_tweak.h"
#include "modules/game_modules.h"

template <typename React>
void RunScreenLoop(Screen& screen, React react)
{
    const uint32_t s = StyleIndex(screen);
    Modules.holdFrames(MenuTweak.pre_delay[s]);
    do {
        ScreenFade(screen);
        ScreenPollInput(screen);
        react();
        ScreenFrameEnd(screen);
    } while (!screen.finished);
    Modules.holdFrames(MenuTweak.after_delay[s]);
}
