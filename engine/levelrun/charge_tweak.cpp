/*
 * Describes three tweak groups as constant tables that tie a name and a default to each field of a
 * global struct, and hands them to the tweak registry. The globals start as zero; the defaults
 * stand only in the tables.
 */
#include "levelrun/charge_tweak.h"

#include "tweak/tweak_registry.h"

BeamAufladTweakVars BeamAufladTweak;
PodAufladTweakVars PodAufladTweak;
PodAufladTweakVars PodAuflad2Tweak;

namespace {

// The names match those of the pod tables, but the defaults for dx and angle_range differ: 0 and
// 40 here, 20 and 256 there.
constexpr TweakEntry kBeamEntries[] = {
    TwTimeList("min_force", BeamAufladTweak.min_force, 512),
    TwTime("max_force", BeamAufladTweak.max_force, 512),
    TwSpeedList("speed", BeamAufladTweak.speed, 256),
    TwIntList("dx", BeamAufladTweak.dx, 0),
    TwInt("angle_range", BeamAufladTweak.angle_range, 40),
    TwInt("dist", BeamAufladTweak.dist, 40),
    TwInt("dist_rand", BeamAufladTweak.dist_rand, 10),
    TwInt("plus_dist", BeamAufladTweak.plus_dist, 0),
    TwSpeed("add_speed", BeamAufladTweak.add_speed, 256),
    TwTime("start_time", BeamAufladTweak.start_time, 5),
};

// Both pod groups expand this one list, so a changed name or default reaches both. The argument
// must be a global object, as the constexpr tables refer to its fields.
#define ZARN_POD_AUFLAD_ENTRIES(v)                                                                                     \
    TwTimeList("min_force", v.min_force, 512), TwTime("max_force", v.max_force, 512),                                 \
        TwSpeedList("speed", v.speed, 256), TwIntList("dx", v.dx, 20), TwInt("angle_range", v.angle_range, 256),      \
        TwInt("dist", v.dist, 40), TwInt("dist_rand", v.dist_rand, 10), TwInt("plus_dist", v.plus_dist, 0),           \
        TwSpeed("add_speed", v.add_speed, 256), TwTime("start_time", v.start_time, 5)

constexpr TweakEntry kPodEntries[] = {ZARN_POD_AUFLAD_ENTRIES(PodAufladTweak)};
constexpr TweakEntry kPod2Entries[] = {ZARN_POD_AUFLAD_ENTRIES(PodAuflad2Tweak)};

#undef ZARN_POD_AUFLAD_ENTRIES

const TweakGroupDef kBeamGroup{"beam_auflad", kBeamEntries};
const TweakGroupDef kPodGroup{"pod_auflad", kPodEntries};
const TweakGroupDef kPod2Group{"pod_auflad2", kPod2Entries};

} // namespace

void RegisterChargeTweaks()
{
    RegisterTweakGroup(kBeamGroup);
    RegisterTweakGroup(kPodGroup);
    RegisterTweakGroup(kPod2Group);
}
