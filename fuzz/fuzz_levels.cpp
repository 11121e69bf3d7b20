// Fuzz target over the level-file reader, the ".enl" reader and the
// enemy-list text converter. The first byte chooses the reader; the rest is
// the file. Every damaged input must end in the reader's exception or fatal
// error, never in a read or write outside a buffer.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Exception.h"
#include "fatal.h"
#include "level/enemy_list.h"
#include "level/level.h"
#include "levelrun/level_tweak.h"
#include "objects/object_types.h"

namespace {

bool Init()
{
    SetFatalHandler(FatalThrowHandler);
    FillObjectTypeTable();
    LevelTweak.scroll_speed.fill(1408);
    LevelTweak.bg_speed2.fill(512);
    LevelTweak.bg_speed2_self.fill(0);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = Init();
    (void)ready;
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0] % 3;
    ++data;
    --size;
    try {
        if (mode == 2) {
            DecodeEnemyList(ActiveLevel, data, size, "fuzz.enl");
            return 0;
        }
        if (size == 0) {
            return 0; // fmemopen refuses an empty buffer; the tests cover empty files
        }
        FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
        if (f == nullptr) {
            return 0;
        }
        try {
            if (mode == 0) {
                LevelReadStream(ActiveLevel, f, "fuzz.lvl", size % 6);
            } else {
                std::vector<EnemyPlacement> records = ParseEnemyList(f, "fuzz.txt");
                SortPlacements(records);
                const std::vector<uint8_t> bytes = EncodeEnemyList(records);
                DecodeEnemyList(ActiveLevel, bytes.data(), bytes.size(), "fuzz.enl");
            }
        } catch (...) {
            std::fclose(f);
            throw;
        }
        std::fclose(f);
    } catch (const Exception&) {
    } catch (const FatalError&) {
    }
    return 0;
}
