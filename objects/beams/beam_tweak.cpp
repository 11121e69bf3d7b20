#include "beams/beam_tweak.h"

#include "tweak/tweak_registry.h"

ChargeParams Boss1LaserbeamTweak;
ChargeParams Boss1HominglaserTweak;
ChargeParams AnvisierblumeTweak;
ChargeParams Boss3ShortlaserTweak;
ChargeParams Boss3AbwehrTweak;
ChargeParams Boss4AnvisierblubbTweak;
ChargeParams Boss6BeamTweak;
ChargeParams Boss6AnvisiblubbTweak;
ChargeParams DimantChargeTweak;
ChargeParams HugecannonChargeTweak;
BrickbeamTweakVars Boss3BrickbeamTweak;
BrickbeamTweakVars Boss6BrickbeamTweak;

namespace {

// The twelve charge-up keys every charge group begins with.
#define CHARGE_ENTRIES(v)                                                                                      \
    TwSignedInt("auflad_dposition", v.auflad_dposition, 0, "Verschiebung in Richtung der Aufladung"),        \
        TwInt("auflad_radius_x", v.auflad_radius_x, 62), TwInt("auflad_radius_y", v.auflad_radius_y, 62),    \
        TwInt("auflad_radius_rand", v.auflad_radius_rand, 5), TwSpeed("auflad_strength", v.auflad_strength, 100), \
        TwTime("auflad_time", v.auflad_time, 40, "Zeit der Aufladung"),                                        \
        TwTime("auflad_time_to_laser", v.auflad_time_to_laser, 30),                                            \
        TwTime("auflad_strongest_time", v.auflad_strongest_time, 30,                                           \
               "Zu dieser Zeit werden die meisten Kugeln hinzugef\xFCgt"),                                     \
        TwSpeed("auflad_part_fly_speed", v.auflad_part_fly_speed, 768),                                        \
        TwSpeed("auflad_part_shrink_speed", v.auflad_part_shrink_speed, 12),                                   \
        TwSpeed("auflad_part_shrink_speed_rand", v.auflad_part_shrink_speed_rand, 8),                          \
        TwInt("auflad_part_angle_range", v.auflad_part_angle_range, 80)

#define BEAM_ENTRIES(v, speedDefault)                                                                          \
    CHARGE_ENTRIES(v), TwSpeed("speed", v.speed, speedDefault), TwColour("color", v.color, 0xFFFFFF)

constexpr TweakEntry kBoss1Laserbeam[] = {BEAM_ENTRIES(Boss1LaserbeamTweak, 4096)};
constexpr TweakEntry kBoss1Hominglaser[] = {BEAM_ENTRIES(Boss1HominglaserTweak, 1024)};
constexpr TweakEntry kAnvisierblume[] = {BEAM_ENTRIES(AnvisierblumeTweak, 1024)};
constexpr TweakEntry kBoss3Shortlaser[] = {BEAM_ENTRIES(Boss3ShortlaserTweak, 1024)};
constexpr TweakEntry kBoss3Abwehr[] = {
    CHARGE_ENTRIES(Boss3AbwehrTweak),
    TwSpeed("laser_speed", Boss3AbwehrTweak.speed, 1024),
    TwColour("laser_color", Boss3AbwehrTweak.color, 0xFFFFFF),
};
constexpr TweakEntry kBoss4Anvisierblubb[] = {BEAM_ENTRIES(Boss4AnvisierblubbTweak, 1024)};
constexpr TweakEntry kBoss6Beam[] = {BEAM_ENTRIES(Boss6BeamTweak, 1024)};
constexpr TweakEntry kBoss6Anvisiblubb[] = {BEAM_ENTRIES(Boss6AnvisiblubbTweak, 1536)};
constexpr TweakEntry kDimant[] = {CHARGE_ENTRIES(DimantChargeTweak)};
constexpr TweakEntry kHugecannon[] = {CHARGE_ENTRIES(HugecannonChargeTweak)};

#define BRICK_ENTRIES(v)                                                                                       \
    TwIntList("angle_start", v.angle_start, 32), TwIntList("angle_end", v.angle_end, 128),                    \
        TwSpeedList("angle_speed", v.angle_speed, 32), TwTimeList("start_delay", v.start_delay, 30),          \
        TwTimeList("end_delay", v.end_delay, 30), TwSpeedList("strahl_speed", v.strahl_speed, 1024),          \
        TwTimeList("strahl_period", v.strahl_period, 60), TwIntList("strahl_mid_length", v.strahl_mid_length, 60), \
        TwColour("strahl_color", v.strahl_color, 0xFFFFFF)

constexpr TweakEntry kBoss3Brickbeam[] = {BRICK_ENTRIES(Boss3BrickbeamTweak)};
constexpr TweakEntry kBoss6Brickbeam[] = {BRICK_ENTRIES(Boss6BrickbeamTweak)};

const TweakGroupDef kGroups[] = {
    {"enemies_l1.boss1_laserbeam", kBoss1Laserbeam},
    {"enemies_l1.boss1_hominglaser", kBoss1Hominglaser},
    {"enemies_l2.anvisierblume", kAnvisierblume},
    {"enemies_l3.boss3_abwehr", kBoss3Abwehr},
    {"enemies_l3.boss3_brickbeam", kBoss3Brickbeam},
    {"enemies_l3.boss3_shortlaser", kBoss3Shortlaser},
    {"enemies_l4.dimant", kDimant},
    {"enemies_l4.hugecannon", kHugecannon},
    {"enemies_l4.boss4_anvisierblubb", kBoss4Anvisierblubb},
    {"enemies_l6.boss6_beam", kBoss6Beam},
    {"enemies_l6.boss6_anvisiblubb", kBoss6Anvisiblubb},
    {"enemies_l6.boss6_brickbeam", kBoss6Brickbeam},
};

} // namespace

void RegisterBeamTweaks()
{
    for (const TweakGroupDef& g : kGroups) {
        RegisterTweakGroup(g);
    }
}
