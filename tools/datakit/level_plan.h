// The six levels of the placeholder set: their length, terrain, layer
// records and the enemy placements, built with the shared writers.
#pragma once

#include <string>
#include <vector>

#include "enemy_list_writer.h"
#include "level_writer.h"

namespace datakit {

// A bank a level loads: at level start (section mask 0) or with its sections.
struct LevelBank {
    int bank;
    unsigned sections; // bit s: loaded in section s; 0: the level list (whole level)
};

struct LevelPlan {
    int index = 0;                   // 0..5
    int length = 0;                  // px
    std::vector<int> sectionStarts;  // scroll x of each section
    std::vector<LevelBank> banks;    // level list and section list
};

// The plan of level index 0..5.
const LevelPlan& PlanOfLevel(int index);

// The ".lvl" content: floor and ceiling with bumps, obstacles with room to
// fly around them, the layer records that draw them.
zarn_writers::LevelFileSpec BuildLevelFile(const LevelPlan& plan);

// The enemy list: every placeable object type whose bank the level loads,
// placed in the section that has its bank, at free heights; checkpoint stars
// at the section starts; the boss cores in the last section.
zarn_writers::EnemyListSpec BuildEnemyList(const LevelPlan& plan);

// The object types an enemy list of the level places (type indices).
std::vector<int> PlacedTypes(const LevelPlan& plan);

} // namespace datakit
