/*
 * Runs a boss attack as a small state machine whose step, wait and tick live with the caller: one
 * call advances one frame, and only a Tick result asks for a shot.
 */
#include "kit/boss_table_attack.h"

int32_t TableAttackTicks(const TableAttack& a)
{
    if (a.numTicks <= 0) {
        return 0;
    }
    return a.overrunFatal || a.numTicks <= a.tableLength ? a.numTicks : a.tableLength;
}

TableTick TableAttackStepCore(uint8_t& step, int32_t& wait, int32_t& tick, const TableAttack& a)
{
    if (wait != 0) {
        --wait;
        return {TablePhase::Waiting, 0};
    }
    const int32_t n = TableAttackTicks(a);
    switch (step) {
    case 0:
        wait = a.preDelay;
        step = 1;
        return {TablePhase::Waiting, 0};
    case 1:
        if (tick < n) {
            const int32_t t = tick;
            if (t >= a.tableLength) {
                Fatal(21, 0);
            }
            ++tick;
            // The cap at n lets a repeat above 0 restart the index before step 2 can be chosen:
            // with n 10 and repeat 3 the ticks run 0, 1, 2, 0.
            const int32_t repeat = a.repeatTicks < n ? a.repeatTicks : n;
            if (repeat > 0 && tick >= repeat) {
                tick = 0;
            } else if (tick >= n) {
                step = 2;
            }
            wait = a.tickPeriod;
            return {TablePhase::Tick, t};
        }
        [[fallthrough]]; // no ticks at all: straight to the post-delay
    case 2:
        wait = a.postDelay;
        step = 3;
        return {TablePhase::Waiting, 0};
    default:
        return {TablePhase::Done, 0};
    }
}
