#include "beams/enemy_beams.h"

#include <algorithm>

#include "banks/sprite_bank.h"
#include "beams/beam_tweak.h"
#include "kit/enemy_pattern.h"
#include "kit/table_row.h"
#include "level/level.h"
#include "levelrun/level_state.h"
#include "math/angles.h"
#include "objects/callback_ids.h"
#include "objects/object_type_ids.h"
#include "objects/object_types.h"
#include "objects/work_area.h"

#include "Exception.h"

namespace {

struct HitRow {
    int32_t start, cut, step, hx, hy, side;
};

struct BeamType {
    uint8_t type;
    ChargeParams* group;
    int32_t breadth;
    int rowCount;
    HitRow rows[3];
};

const BeamType kBeams[] = {
    {ObjType::Boss1_Laserbeam, &Boss1LaserbeamTweak, 81, 3,
     {{20, 40, 14, 15, 30, 0}, {20, 40, 14, 8, 16, 20}, {20, 40, 14, 8, 16, -20}}},
    {ObjType::Boss1_Hominglaser, &Boss1HominglaserTweak, 25, 1, {{2, 4, 12, 4, 8, 0}}},
    {ObjType::Anvisierblume, &AnvisierblumeTweak, 63, 3,
     {{18, 36, 16, 4, 8, -18}, {18, 36, 16, 4, 8, 18}, {10, 20, 16, 7, 14, 0}}},
    {ObjType::Boss3_Shortlaser, &Boss3ShortlaserTweak, 79, 3,
     {{30, 60, 12, 15, 30, 0}, {20, 40, 14, 8, 16, 20}, {20, 40, 14, 8, 16, -20}}},
    {ObjType::Boss3_Anvisierlaser, &Boss3AbwehrTweak, 61, 3,
     {{15, 30, 14, 10, 20, 0}, {15, 30, 14, 6, 12, 12}, {15, 30, 14, 6, 12, -12}}},
    {ObjType::Boss4_Anvisierblubb, &Boss4AnvisierblubbTweak, 61, 3,
     {{15, 30, 14, 10, 20, 0}, {15, 30, 14, 6, 12, 12}, {15, 30, 14, 6, 12, -12}}},
    {ObjType::Boss6_Beam, &Boss6BeamTweak, 38, 1, {{10, 20, 14, 7, 14, 0}}},
    {ObjType::Boss6_Anvisiblubb, &Boss6AnvisiblubbTweak, 60, 3,
     {{10, 20, 14, 8, 16, 0}, {15, 30, 14, 4, 8, 18}, {15, 30, 14, 4, 8, -18}}},
};
constexpr int kBeamTypes = sizeof(kBeams) / sizeof(kBeams[0]);

const BankFrame& ShownFrame(const GameObject& o)
{
    return GetObjectBank(o).frames[(o.firstFrame + o.frameOffset) % kMaxFrames];
}

} // namespace

void LaserBeam_Init(GameObject& o)
{
    int row = -1;
    for (int i = 0; i < kBeamTypes; ++i) {
        if (kBeams[i].type == o.type) {
            row = i;
        }
    }
    if (row < 0) {
        throw Exception();
    }
    const BeamType& b = kBeams[row];
    o.hittable = 0;
    o.frameOffset = o.p2;
    o.drawA = LaserBeam_DrawA;
    o.drawB = DrawNothing;
    o.colourA = 0xFF000000u | b.group->color;
    LaserBeamWork& w = WorkB<LaserBeamWork>(o);
    w = LaserBeamWork{};
    w.row = static_cast<uint8_t>(row);
    const BankFrame& f = ShownFrame(o); // fatal 21 for a slot of 34 or more
    w.frameWidth = static_cast<uint16_t>(f.w < 0 ? -f.w : f.w);
    w.breadth = static_cast<uint16_t>(b.breadth);
    w.margin = static_cast<uint16_t>((std::max<int32_t>(w.frameWidth, b.breadth) + 1) / 2);
}

void LaserBeam_Update(GameObject& o)
{
    LaserBeamWork& w = WorkB<LaserBeamWork>(o);
    const BeamType& b = kBeams[ClampRow(w.row, kBeamTypes)];
    w.progress += b.group->speed;
    const int32_t d = w.progress >> 9;
    for (int i = 0; i < b.rowCount; ++i) {
        const HitRow& r = b.rows[i];
        BeamHitsPlayer(d - r.start, w.frameWidth - r.cut, o, r.step, r.hx, r.hy, o.p1 * 16, r.side);
    }
    // The middle of the picture, with the sine scaled by 63/64.
    const int64_t q = w.progress - int64_t(w.frameWidth) * 256;
    const int64_t c = (int64_t(SineTable[(2 * o.p1 + 128) & 511]) * 63) >> 6;
    const int64_t s = (int64_t(SineTable[(2 * o.p1) & 511]) * 63) >> 6;
    const int64_t mx = (o.x + ((c * q) >> 9)) >> 9;
    const int64_t my = (o.y - ((s * q) >> 9)) >> 9;
    const int32_t m = w.margin;
    if (mx < ActiveLevel.scrollX - m || mx > ActiveLevel.scrollX + 640 + m || my < ActiveLevel.cameraY - m ||
        my > ActiveLevel.cameraY + 480 + m) {
        RemoveObject(o);
    }
}

void LaserBeam_DrawA(Drawable& r)
{
    GameObject& o = static_cast<GameObject&>(r);
    const LaserBeamWork& w = WorkB<LaserBeamWork>(o);
    const BankFrame& f = ShownFrame(o);
    const QVD_ShortRect src{static_cast<int16_t>(f.tx), static_cast<int16_t>(f.ty), f.w, f.h};
    DrawBeamQuad(o, w.frameWidth, src, w.progress >> 9, o.p1 * 16, true, (w.breadth + 1) / 2);
}

// ---- brick beams ---------------------------------------------------------------------

namespace {

const BrickbeamTweakVars& BrickGroup(const GameObject& o)
{
    return (o.type == ObjType::Boss6_Brickbeam || o.type == ObjType::Boss6_BrickbeamSlave) ? Boss6BrickbeamTweak
                                                                                          : Boss3BrickbeamTweak;
}

int Pattern(const GameObject& o) { return ClampRow(o.p1, 8); }

// The end of the sweep: a >= e (a <= e for a negative speed), inverted when
// they lie more than half a turn apart.
bool SweepEnded(int32_t a, int32_t e, int32_t speed)
{
    bool r = speed >= 0 ? a >= e : a <= e;
    if ((a > e ? a - e : e - a) > 256) {
        r = !r;
    }
    return r;
}

} // namespace

void Brickbeam_SetUp(GameObject& o)
{
    const BrickbeamTweakVars& g = BrickGroup(o);
    o.colourA = 0;
    o.hittable = 0;
    BrickbeamWork& w = WorkB<BrickbeamWork>(o);
    w = BrickbeamWork{};
    w.angle = static_cast<uint16_t>(g.angle_start[Pattern(o)] * 64);
    w.timer = static_cast<uint16_t>(g.start_delay[Pattern(o)]);
}

void Brickbeam_Update(GameObject& o)
{
    const BrickbeamTweakVars& g = BrickGroup(o);
    const int p = Pattern(o);
    BrickbeamWork& w = WorkB<BrickbeamWork>(o);
    // 1. a segment every strahl_period + 1 steps, the first at once
    if (w.countdown == 0) {
        w.countdown = static_cast<uint16_t>(g.strahl_period[p]);
        // The dying flag of boss 3 is cleared at every level start, so that
        // boss 6's beams never inherit it.
        if (w.state < 3 && LevelObjects.boss3Flag == 0) {
            SpawnRecord r;
            r.type = static_cast<uint8_t>(o.type + 1);
            r.p1 = o.p1;
            r.flags = kSpawnOwnerGiven;
            r.owner = &o;
            GameObject* seg = SpawnObject(Objects.tail, (o.x + o.width * 256) >> 9, (o.y + o.height * 256) >> 9, r);
            if (seg) {
                AddChild(o, *seg);
            }
        }
    } else {
        --w.countdown;
    }
    // 2. the whole row turns with the emitter
    for (ObjectRef ref : o.parts) {
        if (GameObject* seg = Resolve(ref)) {
            WorkB<BrickbeamSlaveWork>(*seg).beamAngle = static_cast<uint16_t>(w.angle / 4);
        }
    }
    // 3. the sweep
    switch (w.state) {
    case 0:
        if (w.timer == 0 || --w.timer == 0) {
            w.state = 1;
        }
        break;
    case 1: {
        w.angle = static_cast<uint16_t>(w.angle + g.angle_speed[p]);
        const int32_t a = (w.angle >> 5) & 511;
        const int32_t e = (g.angle_end[p] & 255) * 2;
        if (SweepEnded(a, e, g.angle_speed[p])) {
            w.angle = static_cast<uint16_t>(g.angle_end[p] * 64);
            w.state = 2;
            w.timer = static_cast<uint16_t>(g.end_delay[p]);
        }
        break;
    }
    case 2:
        if (w.timer == 0 || --w.timer == 0) {
            w.state = 3;
        }
        break;
    default:
        if (LiveChildCount(o) == 0) {
            RemoveObject(o);
            return;
        }
        break;
    }
}

void SetUpBrickbeamSlave(GameObject& s)
{
    const BrickbeamTweakVars& g = BrickGroup(s);
    s.drawA = LevelIndex == 5 ? BrickbeamSlave_DrawA2 : BrickbeamSlave_DrawA;
    s.drawB = DrawNothing;
    s.hittable = 0;
    const SpriteBank& bank = GetObjectBank(s); // fatal 21 for a slot of 34 or more
    BrickbeamSlaveWork& w = WorkB<BrickbeamSlaveWork>(s);
    w = BrickbeamSlaveWork{};
    w.texX = bank.frames[s.firstFrame].tx;
    w.texY = bank.frames[s.firstFrame].ty;
    s.depthLayer = 4;
    s.colourA = 0xFF000000u | g.strahl_color;
}

void BrickbeamSlave_LeaveOwner(GameObject* owner, GameObject& segment)
{
    if (owner) {
        DetachChild(*owner, segment);
    }
}

void BrickbeamSlave_Update(GameObject& s)
{
    const BrickbeamTweakVars& g = BrickGroup(s);
    const int p = Pattern(s);
    const int32_t L = g.strahl_mid_length[p];
    const int32_t v = g.strahl_speed[p];
    BrickbeamSlaveWork& w = WorkB<BrickbeamSlaveWork>(s);
    w.distance += v;
    if ((w.distance >> 9) - (L + 34) >= 640) {
        BrickbeamSlave_LeaveOwner(Resolve(s.owner), s);
        RemoveObject(s);
        return;
    }
    const int32_t d = (w.distance + v) >> 9;
    BeamHitsPlayer(d - 15, L + 4, s, 12, 5, 8, w.beamAngle, 7);
    BeamHitsPlayer(d - 15, L + 4, s, 12, 5, 8, w.beamAngle, -7);
    BeamHitsPlayer(d - 5, L + 24, s, 12, 5, 8, w.beamAngle, 0);
}

namespace {

void DrawBrickSegment(GameObject& s, int16_t pieceHeight, int32_t halfWidth)
{
    const BrickbeamTweakVars& g = BrickGroup(s);
    const int32_t L = g.strahl_mid_length[Pattern(s)];
    const BrickbeamSlaveWork& w = WorkB<BrickbeamSlaveWork>(s);
    const int32_t d = w.distance >> 9;
    const int16_t tx = static_cast<int16_t>(w.texX), ty = static_cast<int16_t>(w.texY);
    DrawBeamQuad(s, 17, QVD_ShortRect{tx, ty, 17, pieceHeight}, d, w.beamAngle, true, halfWidth);
    DrawBeamQuad(s, L, QVD_ShortRect{static_cast<int16_t>(tx + 17), ty, 17, pieceHeight}, d - 17, w.beamAngle, false,
                 halfWidth);
    DrawBeamQuad(s, 17, QVD_ShortRect{static_cast<int16_t>(tx + 34), ty, 17, pieceHeight}, d - 17 - L, w.beamAngle,
                 true, halfWidth);
}

} // namespace

void BrickbeamSlave_DrawA(Drawable& r) { DrawBrickSegment(static_cast<GameObject&>(r), 35, 18); }
void BrickbeamSlave_DrawA2(Drawable& r) { DrawBrickSegment(static_cast<GameObject&>(r), 34, 17); }

void InstallEnemyBeams(GameModules&)
{
    for (const BeamType& b : kBeams) {
        RegisterTypeHandlers(b.type, LaserBeam_Init, LaserBeam_Update, nullptr, nullptr);
    }
    RegisterTypeHandlers(ObjType::Boss3_Brickbeam, Brickbeam_SetUp, Brickbeam_Update, nullptr, nullptr);
    RegisterTypeHandlers(ObjType::Boss6_Brickbeam, Brickbeam_SetUp, Brickbeam_Update, nullptr, nullptr);
    RegisterTypeHandlers(ObjType::Boss3_BrickbeamSlave, SetUpBrickbeamSlave, BrickbeamSlave_Update, nullptr, nullptr);
    RegisterTypeHandlers(ObjType::Boss6_BrickbeamSlave, SetUpBrickbeamSlave, BrickbeamSlave_Update, nullptr, nullptr);
    ZARN_REGISTER_CALLBACK(LaserBeam_DrawA);
    ZARN_REGISTER_CALLBACK(BrickbeamSlave_DrawA);
    ZARN_REGISTER_CALLBACK(BrickbeamSlave_DrawA2);
    RegisterBeamTweaks();
}
