/*
 * Holds the generators' states, puts them all on one seed, and draws bounded numbers from
 * generator A.
 */
#include "math/random.h"

#include "levelrun/call_trace.h"

uint32_t RandomStateA = 0;
uint32_t RandomStateB = 0;
uint32_t RandomStateC = 0;

void ResetRandomGenerators()
{
    TraceCall("ResetRandomGenerators");
    RandomStateA = kRandomSeed;
    RandomStateB = kRandomSeed;
    RandomStateC = kRandomSeed;
}

uint32_t RandomMod(uint32_t n)
{
    // Stepping comes before the zero test, so n = 0 still advances the generator.
    const uint32_t s = StepRandomA();
    return n == 0 ? 0 : s % n;
}
