// Level files for the level-run tests: a temporary tree whose "prog" folder
// is the program folder (the working folder while the object lives) and
// holds "level<n>.lvl" and "level<n>.enl"; the enemy-list texts go into
// its parent, where the start-up's conversion looks for them.
#pragma once

#include <gtest/gtest.h>
#include "objects/object_type_ids.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "enemy_list_writer.h"
#include "level_writer.h"
#include "test_support.h"

namespace spine_levels {

constexpr uint8_t kCheckpointType = ObjType::Star;

inline zarn_writers::EnlRecord Placement(uint8_t type, int16_t triggerX, int16_t y, int16_t xOffset = 0, uint8_t p1 = 0)
{
    zarn_writers::EnlRecord r;
    r.type = type;
    r.triggerX = triggerX;
    r.xOffset = xOffset;
    r.y = y;
    r.p[0] = p1;
    return r;
}

// Checkpoint placements at step, 2 step, ... count step px.
inline std::vector<zarn_writers::EnlRecord> Checkpoints(int16_t step, int count)
{
    std::vector<zarn_writers::EnlRecord> v;
    for (int i = 1; i <= count; ++i) {
        v.push_back(Placement(kCheckpointType, static_cast<int16_t>(step * i), 200));
    }
    return v;
}

class LevelFiles {
public:
    LevelFiles() : old_(std::filesystem::current_path()), prog_(dir_.path() / "prog")
    {
        std::filesystem::create_directories(prog_);
        std::filesystem::current_path(prog_);
    }
    ~LevelFiles()
    {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
    }
    LevelFiles(const LevelFiles&) = delete;
    LevelFiles& operator=(const LevelFiles&) = delete;

    const std::filesystem::path& root() const { return dir_.path(); }
    const std::filesystem::path& prog() const { return prog_; }

    // "level<index + 1>.lvl" of the given length with nothing solid, and its
    // ".enl" list (stored sorted by trigger x, as the conversion does).
    void Write(int index, uint16_t length, std::vector<zarn_writers::EnlRecord> placements) const
    {
        Write(index, zarn_writers::LevelFileSpec(length), std::move(placements));
    }
    void Write(int index, const zarn_writers::LevelFileSpec& spec, std::vector<zarn_writers::EnlRecord> placements) const
    {
        const std::string base = "level" + std::to_string(index + 1);
        ASSERT_TRUE(zarn_writers::WriteLevelFile((prog_ / (base + ".lvl")).string(), spec));
        std::stable_sort(placements.begin(), placements.end(),
                         [](const zarn_writers::EnlRecord& a, const zarn_writers::EnlRecord& b) {
                             return a.triggerX < b.triggerX;
                         });
        testing_support::WriteFile(prog_ / (base + ".enl"), zarn_writers::BuildEnlFile(placements));
    }
    // The text "../level<index + 1>.txt" seen from the program folder.
    void WriteText(int index, const zarn_writers::EnemyListSpec& spec) const
    {
        ASSERT_TRUE(zarn_writers::WriteEnemyListText((root() / ("level" + std::to_string(index + 1) + ".txt")).string(), spec));
    }

private:
    testing_support::TempDir dir_;
    std::filesystem::path old_;
    std::filesystem::path prog_;
};

} // namespace spine_levels
