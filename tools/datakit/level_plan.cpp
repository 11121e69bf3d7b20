#include "level_plan.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>

#include "canvas.h"
#include "objects/object_types.h"

namespace datakit {

namespace {

constexpr unsigned kLevel = 0;

// The level lists (mask 0) and section lists of the six levels, and their
// section starts, as the game loads them.
std::vector<LevelPlan> MakePlans()
{
    std::vector<LevelPlan> p(6);
    auto bits = [](const char* mask) {
        unsigned m = 0;
        const size_t n = std::strlen(mask);
        for (size_t i = 0; i < n; ++i) {
            if (mask[n - 1 - i] == '1') m |= 1u << i;
        }
        return m;
    };
    struct Row { int bank; const char* mask; };
    auto add = [&](int level, std::initializer_list<Row> rows) {
        for (const Row& r : rows) p[level].banks.push_back({r.bank, r.mask ? bits(r.mask) : kLevel});
    };
    add(0, {{28, nullptr}, {35, nullptr}, {41, nullptr}, {145, nullptr}, {63, nullptr},
            {66, "0111"}, {65, "0111"}, {142, "0111"}, {167, "0011"}, {64, "1110"}, {144, "0110"}, {157, "0110"},
            {73, "0001"}, {143, "0001"}, {67, "0001"}, {152, "0001"}, {165, "0001"}, {168, "0100"}, {69, "1000"},
            {70, "1000"}, {169, "1000"}, {71, "1000"}, {72, "1000"}, {68, "0100"}});
    add(1, {{36, nullptr}, {42, nullptr}, {83, nullptr}, {44, nullptr}, {84, nullptr},
            {29, "011"}, {79, "011"}, {80, "011"}, {81, "011"}, {85, "011"}, {86, "011"}, {87, "011"}, {88, "011"},
            {94, "001"}, {82, "001"}, {95, "001"}, {90, "001"}, {89, "001"}, {136, "100"}, {78, "010"}, {77, "100"},
            {75, "100"}, {74, "100"}, {76, "100"}});
    add(2, {{30, nullptr}, {34, nullptr}, {37, nullptr}, {117, nullptr}, {45, nullptr}, {91, nullptr}, {92, nullptr},
            {93, nullptr}, {111, nullptr}, {164, nullptr}, {160, nullptr},
            {101, "100"}, {102, "100"}, {103, "100"}, {104, "100"}, {110, "011"}, {155, "011"}, {161, "011"},
            {112, "010"}, {113, "001"}, {114, "001"}, {115, "001"}});
    add(3, {{31, nullptr}, {38, nullptr}, {123, nullptr}, {116, nullptr}, {104, nullptr}, {162, nullptr}, {46, nullptr},
            {120, nullptr},
            {121, "001"}, {122, "010"}, {124, "010"}, {125, "100"}, {126, "100"}, {127, "100"}, {128, "100"},
            {154, "001"}, {159, "010"}, {166, "001"}, {118, "011"}, {119, "011"}, {129, "010"}, {93, "010"},
            {158, "010"}});
    add(4, {{39, nullptr}, {43, nullptr}, {108, nullptr}, {99, nullptr},
            {96, "0111"}, {32, "0111"}, {107, "0111"}, {106, "0111"}, {100, "0111"}, {98, "0111"}, {105, "0101"},
            {130, "1000"}, {131, "1000"}, {132, "1000"}, {133, "1000"}, {134, "1000"}, {135, "1000"}, {97, "1000"},
            {156, "0010"}});
    add(5, {{40, nullptr}, {151, nullptr}, {47, nullptr},
            {33, "011"}, {147, "011"}, {109, "011"}, {137, "100"}, {138, "100"}, {139, "100"}, {140, "100"},
            {141, "100"}, {149, "001"}, {150, "001"}, {153, "010"}, {146, "011"}, {148, "011"}, {157, "010"},
            {88, "011"}, {163, "100"}});
    const std::vector<int> starts[6] = {{0, 4800, 5840, 15940}, {0, 12800, 15110}, {0, 7640, 11740},
                                        {0, 11940, 21440},      {0, 6210, 8090, 15250}, {0, 10500, 13130}};
    // Lengths leave the last section (the boss) about 2,500 px of flight.
    const int lengths[6] = {18560, 17664, 14336, 24064, 17792, 15744};
    for (int i = 0; i < 6; ++i) {
        p[i].index = i;
        p[i].sectionStarts = starts[i];
        p[i].length = lengths[i];
    }
    return p;
}

// Permanent banks hold the common types (bullets, power-ups, stars, explosions).
bool IsPermanentBank(int bank)
{
    return bank >= 0 && bank <= 4;
}

// The first section in which the level has the bank loaded; -1 when never.
int SectionOfBank(const LevelPlan& plan, int bank)
{
    if (IsPermanentBank(bank)) {
        return 0;
    }
    for (const LevelBank& b : plan.banks) {
        if (b.bank != bank) continue;
        if (b.sections == kLevel) return 0;
        for (int s = 0; s < 8; ++s) {
            if (b.sections & (1u << s)) return s;
        }
    }
    return -1;
}

// The main boss of a level: "Boss1" .. "Boss6".
bool IsMainBoss(const char* name)
{
    return std::strlen(name) == 5 && std::strncmp(name, "Boss", 4) == 0 && name[4] >= '1' && name[4] <= '6';
}

// Types that other objects create (shots, slaves, parts, charge-ups,
// explosions): placing them alone makes no sense.
bool IsOwnerSpawned(const char* name)
{
    static const char* const parts[] = {"Slave", "Schuss", "shot", "Shot", "Bullet", "Particle", "Kugel", "LasorLaser",
                                        "Explosion", "exploder", "Aufladung", "Output", "Child", "Front", "Funken",
                                        "Lead", "Strahl", "strahl", "Laser", "Server"};
    for (const char* p : parts) {
        if (std::strstr(name, p)) {
            return true;
        }
    }
    return std::strncmp(name, "Boss", 4) == 0 && !IsMainBoss(name);
}

bool NameUsableInText(const char* name)
{
    return name && *name && std::strpbrk(name, " \t-+,<>{}[];\"") == nullptr;
}

struct Terrain {
    int ceiling[256]; // solid height from the top per 128-px column
    int floor[256];   // solid height from the bottom
};

Terrain MakeTerrain(const LevelPlan& plan)
{
    Terrain t{};
    const int blocks = plan.length >> 7;
    for (int b = 0; b < blocks; ++b) {
        const uint32_t h = Hash(std::to_string(b), 977u + plan.index * 131u);
        // Calm at the start (the ship flies in), bumpier later.
        const int rough = b < 12 ? 0 : 1 + static_cast<int>(h % 3);
        t.ceiling[b] = 24 + rough * 12 + static_cast<int>((h >> 4) % 8);
        t.floor[b] = 32 + rough * 14 + static_cast<int>((h >> 8) % 8);
    }
    return t;
}

// Level 1's list, laid out by hand over the plan's terrain: every type of
// the level with the parameters that pick its variants (mountings, rows of
// its tuning lists, followers, directions, drift), and the pairs its rules
// are about (two Bogas on one row, neighbouring Cannons and Walkers, a
// Cannon on a girder, Flyers leaving their tubes, a Bully above a
// canister). Each object is created in a section whose banks hold its
// frames.
class Level1List {
public:
    explicit Level1List(const LevelPlan& plan) : terrain_(MakeTerrain(plan)) {}

    // Created at (x, y), triggered as it scrolls in.
    void Add(const char* type, int x, int y, std::vector<uint8_t> params = {})
    {
        zarn_writers::PlacementSpec p;
        p.x = x;
        p.y = y;
        p.params = std::move(params);
        Block(type).placements.push_back(p);
    }
    // Top of an object of height h standing on the floor under [x, x + w).
    int OnFloor(int x, int w, int h) const
    {
        int top = 480;
        for (int b = x >> 7; b <= (x + w - 1) >> 7; ++b) {
            top = std::min(top, 480 - terrain_.floor[b]);
        }
        return top - h;
    }
    // Top of an object hanging from the ceiling over [x, x + w).
    int UnderCeiling(int x, int w) const
    {
        int bottom = 0;
        for (int b = x >> 7; b <= (x + w - 1) >> 7; ++b) {
            bottom = std::max(bottom, terrain_.ceiling[b]);
        }
        return bottom;
    }

    zarn_writers::EnemyListSpec Build()
    {
        zarn_writers::EnemyListSpec spec;
        zarn_writers::EnemyListSpec::Section section;
        section.hasGlobalOffset = true;
        for (auto& [type, block] : blocks_) {
            section.blocks.push_back(std::move(block));
        }
        spec.sections.push_back(std::move(section));
        return spec;
    }

private:
    zarn_writers::PlacementBlock& Block(const char* type)
    {
        const int t = ObjectTypeByName(type);
        if (t == 0) {
            throw std::logic_error(std::string("level 1 places an unknown type ") + type);
        }
        zarn_writers::PlacementBlock& b = blocks_[t];
        b.type = type;
        return b;
    }

    Terrain terrain_;
    std::map<int, zarn_writers::PlacementBlock> blocks_; // by type index, so the list keeps the table's order
};

zarn_writers::EnemyListSpec BuildLevel1List(const LevelPlan& plan)
{
    Level1List l(plan);
    // Common objects: carriers (shown item, hidden item), crates (content,
    // count), the checkpoint stars at each section start.
    l.Add("Powerupper", 700, 128);
    l.Add("Powerupper", 4282, 209, {1, 0});
    l.Add("Bonuskiste", 3848, 241, {1, 1});
    l.Add("Bonuskiste", 9700, 148, {2, 1});
    for (int start : plan.sectionStarts) {
        for (int k = 0; k < 3; ++k) {
            l.Add("Star", start + 700 + 40 * k, 240);
        }
    }

    // Section 0 (0..4800): the ground and wall pieces, the tubes and their
    // Flyers, the lumps, the first waves. Up to x 3200 nothing fires or
    // crosses the ship's start height, so a ship left alone flies the first
    // thousand steps unharmed.
    l.Add("L1_Entrance", 1100, l.OnFloor(1100, 128, 64), {0});
    l.Add("L1_Entrance", 2050, l.UnderCeiling(2050, 128), {1});
    l.Add("L1_Basement", 1750, l.OnFloor(1750, 40, 40));
    l.Add("L1_Basement", 4300, l.OnFloor(4300, 40, 40), {2});
    l.Add("Glada", 900, 330, {0, 0, 1}); // never fires
    l.Add("Glada", 960, 370, {1, 3, 3}); // never fires, pays early_score
    l.Add("Stosskanister", 1300, 300); // below the rows where the ship enters and waits
    l.Add("Planet", 1600, 90, {100}); // drifts 400/512 px a step against the view
    l.Add("Fensterboss", 1800, 0);
    l.Add("Fensterbox", 2300, 140, {0, 1, 0});
    l.Add("Lump1", 1900, 300, {0});
    l.Add("Roehre", 2200, 330);
    l.Add("Flyer", 2200, 300, {0, 3}); // three followers out of the tube
    l.Add("Roehre", 2700, 60);
    l.Add("Flyer", 2700, 30, {1});
    l.Add("Lump2", 2900, 330, {5});
    l.Add("Glada", 3350, 280, {0, 9, 0});
    l.Add("Abprallkiste", 3400, 200, {0});
    l.Add("Abprallkiste", 3700, 260, {1});
    l.Add("Cannon", 3450, l.UnderCeiling(3450, 58), {0});
    l.Add("Cannon", 3500, l.OnFloor(3500, 58, 50), {1});
    l.Add("Cannon", 3580, l.OnFloor(3500, 58, 50), {1}); // the same row, 80 px on: neighbours
    l.Add("Cannon", 3800, 230, {2});
    l.Add("Boga", 3600, 180);
    l.Add("Boga", 3660, 180); // one row: only the left one fires
    l.Add("Boga", 4000, 320);
    l.Add("Flyer", 3750, 200, {3});
    l.Add("Flyer", 4150, 260, {4, 1}); // waits until the ship has passed von_hinten_x
    l.Add("Blaster", 3900, l.OnFloor(3900, 128, 48), {0});
    l.Add("Blaster", 4200, l.UnderCeiling(4200, 128), {1});
    // Two Walkers on the floor of one 128-px block, 56 px apart (one row,
    // within neighbors_max_x_dist), and one walking right.
    l.Add("Walker", 3840, l.OnFloor(3840, 128, 32) - 8, {0, 0});
    l.Add("Walker", 3896, l.OnFloor(3840, 128, 32) - 8, {0, 0});
    l.Add("Walker", 4020, l.OnFloor(4020, 72, 32) - 8, {1, 1});
    l.Add("Lump3", 4100, 330, {19});
    l.Add("Lump2", 4250, 200, {0});
    l.Add("Fensterbox", 4300, 300, {1, 2, 3});

    // Section 1 (4800..5840): the Bully, the holders.
    l.Add("Bully", 5200, 200, {0});
    l.Add("Halterung", 5400, l.UnderCeiling(5400, 40), {0});
    l.Add("Halterung", 5700, l.OnFloor(5700, 40, 40), {3});
    l.Add("Mine_L1", 5650, 150);

    // Section 2 (5840..15940): the Rotatecannons, the girders with what
    // they carry, a second Bully over a canister, and the busiest stretch.
    l.Add("Planet", 6000, 60, {60});
    l.Add("Rotatecannon", 7000, 150);
    l.Add("Balken", 8000, 260, {0, 4, 1});
    l.Add("Cannon", 8060, 210, {1}); // stands on the girder
    l.Add("Balken", 8600, 90, {1, 0, 2});
    l.Add("Bonuskiste", 8700, 226, {3, 2}); // hangs under the girder
    l.Add("Bully", 9200, 140, {1});
    l.Add("Stosskanister", 9200, 360);
    l.Add("Halterung", 9500, l.UnderCeiling(9500, 40), {7});
    for (int i = 0; i < 6; ++i) {
        l.Add("Glada", 10400 + 30 * i, 90 + 55 * i, {static_cast<uint8_t>(i & 1), static_cast<uint8_t>(i), 0});
    }
    l.Add("Boga", 10500, 160);
    l.Add("Boga", 10560, 160);
    l.Add("Boga", 10620, 330);
    l.Add("Walker", 10450, l.OnFloor(10450, 72, 32) - 8, {0, 1});
    l.Add("Walker", 10700, l.OnFloor(10700, 72, 32) - 8, {1, 0});
    l.Add("Cannon", 10600, l.OnFloor(10600, 58, 50), {1});
    l.Add("Cannon", 10800, l.UnderCeiling(10800, 58), {0});
    l.Add("Flyer", 10650, 380, {2, 2});
    l.Add("Flyer", 10900, 40, {5});
    l.Add("Rotatecannon", 12000, 150);
    l.Add("Abprallkiste", 12600, 240, {0});
    l.Add("Glada", 13200, 240, {1, 5, 0});
    l.Add("Walker", 13400, l.OnFloor(13400, 72, 32) - 8, {0, 0});

    // Section 3 (15940..): the boss, its right edge on the level's end, so
    // that its scroll stop is where the scroll ends (the core is 494 px wide
    // in the data kit's bank); it fills the screen's height from its top.
    l.Add("Mine_L1", 16200, 250);
    constexpr int kBoss1Width = 494;
    l.Add("Boss1", plan.length - kBoss1Width, 0);
    return l.Build();
}

// Placements some types need beyond a spot. The canisters stand still in
// the level, so they keep below the rows where the ship enters and waits;
// the Bully's two copies take energy rows 0 and 1.
void AdjustPlacement(const char* name, int copy, zarn_writers::PlacementSpec& p)
{
    if (std::strcmp(name, "Stosskanister") == 0 || std::strcmp(name, "Stosskanister_L6") == 0) {
        p.y = copy == 0 ? 300 : 360;
    } else if (std::strcmp(name, "Bully") == 0) {
        p.params = {static_cast<uint8_t>(copy)};
    }
}

} // namespace

const LevelPlan& PlanOfLevel(int index)
{
    static const std::vector<LevelPlan> plans = MakePlans();
    return plans.at(static_cast<size_t>(std::clamp(index, 0, 5)));
}

zarn_writers::LevelFileSpec BuildLevelFile(const LevelPlan& plan)
{
    zarn_writers::LevelFileSpec spec(static_cast<uint16_t>(plan.length));
    const Terrain t = MakeTerrain(plan);
    const int blocks = plan.length >> 7;
    // Level 3 reads chunk 4 into layer 1 (its odd layers are drawn from the
    // level bank and the even ones generated from them).
    const int terrainChunk = plan.index == 2 ? 4 : 0;
    const int obstacleChunk = plan.index == 2 ? 5 : 2;
    auto& terrain = spec.layers[terrainChunk];
    auto& obstacles = spec.layers[obstacleChunk];
    for (int b = 0; b < blocks; ++b) {
        const int x = b * 128;
        spec.SetSolid(x, 0, 128, t.ceiling[b]);
        spec.SetSolid(x, 480 - t.floor[b], 128, t.floor[b]);
        // Tiles 0..47 of the level bank: 128 x 128, solid body inside a thin rim.
        terrain.push_back({static_cast<uint8_t>((b * 5) % 24), static_cast<int16_t>(x), static_cast<int16_t>(t.ceiling[b] - 128 + 8)});
        terrain.push_back({static_cast<uint8_t>(24 + (b * 7) % 24), static_cast<int16_t>(x), static_cast<int16_t>(480 - t.floor[b] - 8)});
        // An obstacle every ninth block after the start, alternately hanging
        // and standing, leaving at least 220 px of room.
        if (b > 14 && b % 9 == 0 && b < blocks - 8) {
            const bool hanging = (b / 9) % 2 == 0;
            const int hgt = 96 + static_cast<int>(Hash(std::to_string(b), 5u + plan.index) % 64);
            const int y = hanging ? t.ceiling[b] : 480 - t.floor[b] - hgt;
            spec.SetSolid(x + 32, y, 64, hgt);
            obstacles.push_back({static_cast<uint8_t>(40 + b % 8), static_cast<int16_t>(x), static_cast<int16_t>(hanging ? y + hgt - 128 : y)});
        }
    }
    return spec;
}

std::vector<int> PlacedTypes(const LevelPlan& plan)
{
    std::vector<int> types;
    for (int type = 1; type < kObjectTypeCount; ++type) {
        const ObjectType& row = ObjectTypeTable[type];
        // Bullets, effects and boss parts are made by their owners.
        if (row.kind == KindNone || row.kind == KindEffect || row.kind == KindBullet || row.kind == KindScaledBullet) {
            continue;
        }
        if (!NameUsableInText(row.name) || IsOwnerSpawned(row.name)) {
            continue;
        }
        const int bank = ObjectBankForLevel(type, plan.index);
        if (bank < 0 || SectionOfBank(plan, bank) < 0) {
            continue;
        }
        // A boss only in its own level.
        if (IsMainBoss(row.name) && row.name[4] - '1' != plan.index) {
            continue;
        }
        types.push_back(type);
    }
    return types;
}

zarn_writers::EnemyListSpec BuildEnemyList(const LevelPlan& plan)
{
    using namespace zarn_writers;
    if (plan.index == 0) {
        return BuildLevel1List(plan);
    }
    EnemyListSpec spec;
    EnemyListSpec::Section section;
    section.hasGlobalOffset = true;
    const int sections = static_cast<int>(plan.sectionStarts.size());
    auto sectionEnd = [&](int s) { return s + 1 < sections ? plan.sectionStarts[s + 1] : plan.length - 640; };
    int slotInSection[8] = {};
    for (int type : PlacedTypes(plan)) {
        const ObjectType& row = ObjectTypeTable[type];
        PlacementBlock block;
        block.type = row.name;
        const int s = SectionOfBank(plan, ObjectBankForLevel(type, plan.index));
        const int a = plan.sectionStarts[s] + 700;
        const int e = std::max(a + 200, sectionEnd(s) - 300);
        const bool boss = IsMainBoss(row.name);
        const int copies = boss ? 1 : (row.kind == KindScoreStar ? 0 : 2);
        for (int k = 0; k < copies; ++k) {
            const int n = slotInSection[s]++;
            PlacementSpec p;
            const uint32_t h = Hash(row.name, 31u * (k + 1));
            p.x = boss ? sectionEnd(s) - 200 : a + static_cast<int>((int64_t(e - a) * ((n * 7919) % 997)) / 997);
            p.y = boss ? 180 : 120 + static_cast<int>(h % 220);
            if (std::strcmp(row.name, "Boss1") == 0) {
                // Boss 1 (494 px wide) ends at the level's end and fills the
                // screen's height from its top: its muzzles lie at fixed heights.
                p.x = plan.length - 494;
                p.y = 0;
            }
            AdjustPlacement(row.name, k, p);
            block.placements.push_back(p);
        }
        if (row.kind == KindScoreStar) {
            // Star rows after each section start (the first is also the checkpoint).
            for (int sx = 0; sx < sections; ++sx) {
                for (int k = 0; k < 3; ++k) {
                    PlacementSpec p;
                    p.x = plan.sectionStarts[sx] + 700 + 40 * k;
                    p.y = 240;
                    block.placements.push_back(p);
                }
            }
        }
        if (!block.placements.empty()) {
            section.blocks.push_back(std::move(block));
        }
    }
    spec.sections.push_back(std::move(section));
    return spec;
}

} // namespace datakit
