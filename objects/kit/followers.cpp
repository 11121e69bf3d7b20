/*
 * Adds followers to a chain one at a time and works out their start delays.
 */
#include "kit/followers.h"

#include "math/fixed.h"

GameObject* SpawnFollower(FollowerChain& c, int32_t x, int32_t y, const SpawnRecord& record)
{
    GameObject* after = c.link == FollowerLink::BehindLeader     ? c.leader
                        : c.link == FollowerLink::BehindPrevious ? c.previous
                                                                 : Objects.tail;
    GameObject* f = SpawnObject(after, x, y, record);
    // On a failed spawn previous and created stay as they were.
    if (f) {
        c.previous = f;
        ++c.created;
    }
    return f;
}

int32_t FollowerDelay(int32_t distance, int index, int32_t speed)
{
    // Distance 16 at speed 1024 gives delays of 8 and 16 steps for indexes 0 and 1.
    return static_cast<int32_t>(SafeDiv64(int64_t(distance) * 512 * (index + 1), speed));
}
