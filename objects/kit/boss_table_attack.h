// The table attacks of bosses 2 to 6: a boss state that waits its pre-delay,
// then fires one tick every tick period, numTicks times (tick t fires entry
// t of each of the attack's tables, 0 meaning no shot), then waits its
// post-delay and is done. The waits count before the step, as BossWaitOver
// does: a step that sets the wait to w is followed w + 1 frames later.
#pragma once

#include <cstdint>

#include "fatal.h"
#include "kit/table_row.h"

struct TableAttack {
    int32_t preDelay;
    int32_t tickPeriod;
    int32_t numTicks;
    int32_t postDelay;
    int32_t tableLength; // entries in each of the attack's tables
    bool overrunFatal;   // ticks beyond the tables are fatal error 21 (else they are clamped to the tables)
    int32_t repeatTicks; // above 0: the tick index starts again at 0 on reaching it, before numTicks can end
                         // the ticks (an opening that repeats until the boss says otherwise)
};

enum class TablePhase : uint8_t {
    Waiting, // a wait ran, or a delay was set
    Tick,    // fire entry `tick` of the tables now
    Done,    // the attack is over: the boss selects its next state
};

struct TableTick {
    TablePhase phase;
    int32_t tick;
};

// The number of ticks the attack runs: numTicks, clamped to the tables'
// length unless an overrun is fatal.
int32_t TableAttackTicks(const TableAttack& attack);
// The step of the attack in `step` (0 pre-delay, 1 ticks, 2 post-delay, 3
// done) after its wait; `tick` counts the ticks. A boss entering the state
// clears all three.
TableTick TableAttackStepCore(uint8_t& step, int32_t& wait, int32_t& tick, const TableAttack& attack);
template <typename Wait, typename Tick>
TableTick TableAttackStep(uint8_t& step, Wait& wait, Tick& tick, const TableAttack& attack)
{
    int32_t w = wait, t = tick;
    const TableTick r = TableAttackStepCore(step, w, t, attack);
    wait = static_cast<Wait>(w);
    tick = static_cast<Tick>(t);
    return r;
}

// Entry t of a tick table; t clamped into the table (a bad tick count reads its last entry).
template <typename T, size_t N>
T TickEntry(const T (&table)[N], int64_t t)
{
    return TableRow(table, t);
}
