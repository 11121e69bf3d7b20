// The four mine groups' parameter blocks, bound by one entry list.
#pragma once

#include "kit/param_block.h"

extern MineParams MineL1Tweak; // enemies_l3.mine_l1 (type 38)
extern MineParams MineTweak;   // enemies_l3.mine (type 88)
extern MineParams MineL6Tweak; // enemies_l6.mine_l6 (type 139)
extern MineParams MineB6Tweak; // enemies_l6.mine_b6 (type 204)

// The block of a mine type (or of its bullet type, mine type + 1): 38
// mine_l1, 139 mine_l6, 204 mine_b6, any other mine.
const MineParams& MineParamsForType(int type);

void RegisterMineTweaks();
