/*
 * Turns a constant list of rows into the writable table that gives each object type its bank,
 * animation, kind and four handlers. FillObjectTypeTable copies the rows and sets the shared
 * defaults that their code strings ask for, module registrations then put their own handlers on
 * top, and PrepareObjectTypes fills the hit and soak entries still empty before it runs the
 * installed hook. The calls have to come in that order, because filling overwrites whole rows and
 * registration reads the type names from the filled table. Lookups by name, bank variants and
 * handler codes read the constant rows instead, so they don't depend on this sequence or see later
 * changes to the table.
 */
#include "objects/object_types.h"
#include "objects/object_type_ids.h"

#include <cstdio>
#include <cstring>

#include "objects/callback_ids.h"

#include "fatal.h"
#include "objects/objects.h"

// Indexed by type number, in the same order as the constant rows. It is all zero until
// FillObjectTypeTable runs, so names and animations are null pointers before then.
ObjectType ObjectTypeTable[kObjectTypeCount];

namespace {

// The constant rows. `handlers` gives init, update, hit and soak: o = the
// type's own handler (registered by its module), H = DefaultHit,
// I = IgnoreHit, S = DefaultSoak, N = DoNothing, R = the scenery update
// (registered by the scenery module), - = empty.
struct ObjectTypeRow {
    // Serves as the key for ObjectTypeByName and as the first half of the ids that RegisterRole
    // builds. Names need not be unique: rows 49 and 134 are both "LasorLaser".
    const char* name;
    // The bank used unless ObjectBankForLevel picks another one for the level.
    int32_t bank;
    const char* animation;
    // Holds the ObjectKind values as plain numbers, and IsHittableKind and IsBulletKind test them
    // by range. Bullet has 11, KindScaledBullet, so it counts as a bullet and not as hittable.
    uint8_t kind;
    // Must hold at least four characters, as FillObjectTypeTable reads positions 0 to 3 without
    // checking the length. In "oo-S" the type brings its own init and update, has no hit and
    // shares DefaultSoak.
    const char* handlers;
};

// clang-format off
const ObjectTypeRow kObjectTypeRows[kObjectTypeCount] = {
    {"None", -1, "", 0, "----"}, // 0 
    {"Bullet", 0, "bullet", 11, "oo-S"}, // 1 standard
    {"Powerupper", 0, "powerupper", 9, "ooo-"}, // 2 standard
    {"Star", 1, "star", 1, "oo--"}, // 3 standard2
    {"Explosion", 2, "explo", 3, "No--"}, // 4 explosions
    {"Bonuskiste", 63, "bonuskiste", 4, "oRo-"}, // 5 enemies1_a
    {"Laser_Aufladung", 64, "aufladung", 3, "oo--"}, // 6 enemies1_b
    {"Laser_Aufladungst.", 64, "aufladung", 3, "oo--"}, // 7 enemies1_b
    {"Laser_Output", 64, "laseroutput", 3, "oo--"}, // 8 enemies1_b
    {"Knubbelshot_Big", 64, "knubbelshot", 10, "oo-o"}, // 9 enemies1_b
    {"Knubbelshot_Small", 64, "knubbelshot", 3, "oo--"}, // 10 enemies1_b
    {"Knubbelshot_Tiny", 64, "knubbelshot", 3, "oo--"}, // 11 enemies1_b
    {"Roehre", 165, "roehre", 3, "oo--"}, // 12 roehre
    {"Little exploder", 2, "explo", 3, "oo--"}, // 13 explosions
    {"Glada", 65, "glada", 3, "ooH-"}, // 14 enemies1_gbw
    {"Boga", 65, "boga", 3, "ooH-"}, // 15 enemies1_gbw
    {"Boga-Schuss", 65, "schuss", 10, "oo-S"}, // 16 enemies1_gbw
    {"Cannon", 145, "egghead", 3, "ooH-"}, // 17 egghead
    {"Flyer", 66, "flyer", 3, "ooH-"}, // 18 flyer
    {"Bully", 157, "bully", 5, "ooo-"}, // 19 bully
    {"BullyBackshot", 63, "bully_bshot", 10, "oo-o"}, // 20 enemies1_a
    {"BullyBackshotSlave", 63, "bully_bshot", 3, "oo--"}, // 21 enemies1_a
    {"Stosskanister", 63, "stosskanist", 5, "ooo-"}, // 22 enemies1_a
    {"Abprallkiste", 63, "abprallkist", 5, "ooo-"}, // 23 enemies1_a
    {"Rotatecannon", 68, "rotatcannon", 5, "ooI-"}, // 24 rotatecannon
    {"RotatecannonKugel", 64, "rotate_ball", 3, "ooo-"}, // 25 enemies1_b
    {"Walker", 65, "walker", 3, "ooH-"}, // 26 enemies1_gbw
    {"WalkerBullet", 65, "walkerbull", 11, "oo-S"}, // 27 enemies1_gbw
    {"Blaster", 67, "blaster", 5, "oo--"}, // 28 blaster
    {"BlasterBullet", 67, "blasterbull", 11, "oo-S"}, // 29 blaster
    {"Lump1", 73, "lump1", 3, "ooH-"}, // 30 lumps
    {"Lump2", 73, "lump2", 3, "ooH-"}, // 31 lumps
    {"Lump3", 73, "lump3", 3, "ooH-"}, // 32 lumps
    {"L1_Basement", 152, "tiles", 3, "oR--"}, // 33 level1_basement
    {"Planet", 142, "planet", 3, "oo--"}, // 34 planet
    {"L1_Entrance", 143, "entrance", 5, "oR--"}, // 35 l1_entrance
    {"Halterung", 144, "halterung", 3, "oR--"}, // 36 halterung
    {"Balken", 168, "balken", 5, "ooI-"}, // 37 balken
    {"Mine_L1", 64, "mine", 5, "ooo-"}, // 38 enemies1_b
    {"MineBullet_L1", 0, "bullet", 11, "oo-S"}, // 39 standard
    {"Fensterboss", 167, "fensterboss", 3, "oo--"}, // 40 fensterboss
    {"Fensterbox", 167, "fensterbox", 3, "oo--"}, // 41 fensterboss
    {"Taumel", 81, "taumel", 3, "ooH-"}, // 42 taumel
    {"TaumelBullet", 81, "taumelbull", 10, "oo-S"}, // 43 taumel
    {"Chuba", 80, "chuba", 3, "ooH-"}, // 44 chuba
    {"Plumps", 79, "plumps", 3, "ooH-"}, // 45 plumps
    {"PlumpsBullet", 84, "blumbullet", 11, "oo-S"}, // 46 blumbullet
    {"Blumes", 44, "blumes", 5, "ooH-"}, // 47 enemies2
    {"Lasor", 89, "lasor", 5, "ooH-"}, // 48 lasor
    {"LasorLaser", 90, "lasorlaser", 11, "oo-S"}, // 49 lasorlaser
    {"Buxa", 78, "buxa", 5, "ooo-"}, // 50 buxa
    {"BuxaParticle", 44, "blum", 10, "oo-S"}, // 51 enemies2
    {"Gripas", 94, "gripas", 5, "ooo-"}, // 52 gripas
    {"GripasChild", 94, "gripas", 5, "ooo-"}, // 53 gripas
    {"Big_BlumBullet", 85, "bblumbullet", 10, "oo-S"}, // 54 bigblumbullet
    {"Big_BlumBulletB", 44, "bblumbull_b", 10, "oo-S"}, // 55 enemies2
    {"TriBall", 82, "triball", 11, "oo-S"}, // 56 triball
    {"SmallBlumBullet", 44, "sblumbullet", 11, "oo-S"}, // 57 enemies2
    {"Waterfall", 44, "waterfall", 3, "oo--"}, // 58 enemies2
    {"WaterfallSlave", 44, "waterfall", 3, "oo--"}, // 59 enemies2
    {"WaterfallSlave2", 44, "waterfall", 3, "oo--"}, // 60 enemies2
    {"Korallus", 44, "korallus", 3, "ooH-"}, // 61 enemies2
    {"Flix", 86, "flix", 3, "ooH-"}, // 62 flix
    {"GravityField", 87, "gravityfld", 3, "oo--"}, // 63 gravityfield
    {"GravityParticle", 87, "gravity_p", 3, "oo--"}, // 64 gravityfield
    {"Galama", 88, "galama", 5, "ooH-"}, // 65 galama
    {"Biggor", 95, "biggor", 5, "ooH-"}, // 66 biggor
    {"BiggorFront", 44, "biggor_frnt", 5, "oo--"}, // 67 enemies2
    {"Schmucka", 155, "schmucka", 5, "ooH-"}, // 68 schmuckx
    {"Schmucku", 155, "schmucku", 5, "ooH-"}, // 69 schmuckx
    {"SchmuckuBullet", 93, "shot", 11, "oo-S"}, // 70 walker2_shot
    {"Cannon2", 160, "l3_kanone", 3, "ooH-"}, // 71 knubbe
    {"Knubbe", 160, "knubbe", 5, "ooH-"}, // 72 knubbe
    {"KnubbeSchuss", 45, "knubbe_s", 2, "oo--"}, // 73 enemies3
    {"KnubbeSchussSlave", 45, "knubbe_s", 2, "oo--"}, // 74 enemies3
    {"KnubbeSchussFunkel", 45, "knubbe_sf", 3, "oo--"}, // 75 enemies3
    {"Dreher", 91, "dreher", 3, "ooH-"}, // 76 dreher
    {"Barriere", 110, "barrikade", 5, "ooo-"}, // 77 barrikade
    {"Walker2", 92, "walker2", 3, "o-H-"}, // 78 walker2
    {"Walker2_Shot", 93, "shot", 11, "oo-o"}, // 79 walker2_shot
    {"Walker2_Shot_Sl", 93, "shot", 3, "oo--"}, // 80 walker2_shot
    {"Klampe", 111, "klampe", 5, "oo--"}, // 81 klampe
    {"Schmuckugrube", 112, "group", 5, "oo--"}, // 82 schmuckugrube
    {"Tophanger", 113, "tophanger3", 5, "ooo-"}, // 83 tophanger
    {"Tophanger_M", 114, "tophangerm", 5, "ooo-"}, // 84 tophangerm
    {"Tophanger_S", 113, "tophanger1", 5, "ooo-"}, // 85 tophanger
    {"Leuchtkegel", 115, "leuchtkegel", 3, "oo--"}, // 86 leuchtkegel
    {"L3_Bonuskiste", 45, "bonuskiste", 5, "ooH-"}, // 87 enemies3
    {"Mine", 45, "mine", 5, "ooo-"}, // 88 enemies3
    {"MineBullet", 0, "bullet", 11, "oo-S"}, // 89 standard
    {"Hinterklampe", 164, "hinterklamp", 3, "oo--"}, // 90 hinterklampe
    {"Funkel", 161, "funkel", 3, "oo--"}, // 91 funkel
    {"Cannon3", 154, "l4_cannon", 3, "ooo-"}, // 92 l4_kanone
    {"Vogel", 120, "vogel", 3, "ooH-"}, // 93 vogel
    {"VogelLead", 120, "vogel_lead", 3, "ooH-"}, // 94 vogel
    {"Dimant", 121, "dimant", 5, "ooI-"}, // 95 dimant
    {"Schmetta", 116, "schmetta", 3, "ooH-"}, // 96 schmetta
    {"Dimantstrahl", 118, "dstrahl", 3, "oo--"}, // 97 dimantstrahl
    {"Dimantskugel", 118, "dskugel", 3, "oo--"}, // 98 dimantstrahl
    {"Hugecannon", 46, "hugecannon", 5, "ooH-"}, // 99 enemies4
    {"Cannonball", 119, "cannonball", 11, "oo-S"}, // 100 cannonball
    {"L4_Base", 122, "l4_base", 5, "oN--"}, // 101 l4_base
    {"Dimantenbatterie", 159, "batterie", 5, "oN--"}, // 102 dimantbatterie
    {"L4_Bonuskiste", 123, "bonuskiste", 5, "ooH-"}, // 103 l4_kiste
    {"Schwebmant", 124, "schwebmant", 5, "oo--"}, // 104 schwebmant
    {"Walker3", 129, "walker", 3, "ooH-"}, // 105 walker3
    {"WalkerBullet3", 129, "walkerbull", 11, "oo-S"}, // 106 walker3
    {"BaseCannon", 158, "base_cannon", 5, "ooH-"}, // 107 base_cannon
    {"Funken", 158, "funken", 11, "oo-S"}, // 108 base_cannon
    {"BG_Dimant", 121, "dimant", 3, "oo--"}, // 109 dimant
    {"BG_Schmucka", 162, "bg_schmucka", 3, "oo--"}, // 110 bg_schmucka
    {"BG_Schmucka_Server", 162, "bg_schmucka", 3, "oo--"}, // 111 bg_schmucka
    {"Babbel", 96, "babbel", 5, "ooH-"}, // 112 babbel
    {"Bibbel", 98, "bibbel", 5, "ooH-"}, // 113 bibbel
    {"Wurm", 99, "wurm", 5, "ooH-"}, // 114 wurm
    {"Dendate", 100, "s1", 5, "ooH-"}, // 115 blubbel
    {"Buggel", 32, "buggel", 3, "oN--"}, // 116 level5
    {"L5_Griffel", 105, "l5_griffel", 5, "oo--"}, // 117 l5_griffel
    {"L5_Griffel_B", 106, "l5_griffel", 5, "oo--"}, // 118 l5_griffel_b
    {"L5_Griffel_C", 107, "l5_griffel", 5, "oo--"}, // 119 l5_griffel_c
    {"Gruenb", 108, "gruenb", 11, "oo-S"}, // 120 gruenb
    {"Buggel3", 156, "tiles", 3, "oR--"}, // 121 buggel3
    {"Glada_L6", 146, "glada", 3, "ooH-"}, // 122 enemies6_gb
    {"Boga_L6", 146, "boga", 3, "ooH-"}, // 123 enemies6_gb
    {"Boga-Schuss_L6", 146, "schuss", 10, "oo-S"}, // 124 enemies6_gb
    {"Chuba_L6", 147, "chuba", 3, "ooH-"}, // 125 enemies6_ct
    {"Dendate_L6", 148, "s1", 5, "ooH-"}, // 126 blubbel_l6
    {"Lump1_L6", 151, "lump1", 3, "ooH-"}, // 127 lumps_l6
    {"Lump2_L6", 151, "lump2", 3, "ooH-"}, // 128 lumps_l6
    {"Lump3_L6", 151, "lump3", 3, "ooH-"}, // 129 lumps_l6
    {"Lump1_B6", 151, "lump1", 3, "ooH-"}, // 130 lumps_l6
    {"Lump2_B6", 151, "lump2", 3, "ooH-"}, // 131 lumps_l6
    {"Lump3_B6", 151, "lump3", 3, "ooH-"}, // 132 lumps_l6
    {"Lasor_L6", 149, "lasor", 5, "ooH-"}, // 133 lasor_l6
    {"LasorLaser", 150, "lasorlaser", 10, "oo-S"}, // 134 lasorlaser_l6
    {"Taumel_L6", 147, "taumel", 3, "ooH-"}, // 135 enemies6_ct
    {"TaumelBullet_L6", 147, "taumelbull", 10, "oo-S"}, // 136 enemies6_ct
    {"L6_Basement", 153, "tiles", 3, "oR--"}, // 137 level6_basement
    {"Stosskanister_L6", 47, "stosskanist", 5, "ooo-"}, // 138 enemies6
    {"Mine_L6", 47, "mine", 5, "ooo-"}, // 139 enemies6
    {"MineBullet_L6", 0, "bullet", 11, "oo-S"}, // 140 standard
    {"Boss1", 69, "boss1", 6, "ooI-"}, // 141 boss1
    {"Boss1_Kugel", 71, "kugel", 7, "ooo-"}, // 142 boss1_k
    {"Boss1_Upper", 69, "boss1", 6, "oo--"}, // 143 boss1
    {"Boss1_Lower", 69, "boss1", 6, "oo--"}, // 144 boss1
    {"Boss1_Upper_Slave", 70, "boss1", 6, "oo--"}, // 145 boss1_b
    {"Boss1_Lower_Slave", 70, "boss1", 6, "oo--"}, // 146 boss1_b
    {"Boss1_Side", 69, "rechts", 6, "oo--"}, // 147 boss1
    {"Boss1_Ext", 169, "extension", 6, "oo--"}, // 148 boss1_ext
    {"Boss1_Laserbeam", 72, "laserbeam", 2, "oo--"}, // 149 boss1_lasers
    {"Boss1_Homingshot_Big", 64, "homingshot", 10, "oo-o"}, // 150 enemies1_b
    {"Boss1_Homingshot_Small", 64, "homingshot", 3, "oo--"}, // 151 enemies1_b
    {"Boss1_Hominglaser", 72, "hominglaser", 2, "oo--"}, // 152 boss1_lasers
    {"Boss2", 74, "boss2", 7, "ooo-"}, // 153 boss2
    {"Boss2_Slave2", 75, "boss2", 7, "ooo-"}, // 154 boss2_2
    {"Boss2_Slave3", 76, "boss2", 7, "ooo-"}, // 155 boss2_3
    {"Blumdreher", 77, "blumdreher", 3, "ooH-"}, // 156 blumdreher
    {"BlumdreherBullet", 0, "bullet", 10, "oo-S"}, // 157 standard
    {"Blumbigbull", 136, "blimb", 11, "oo-S"}, // 158 blimb
    {"Anvisierblume", 44, "anvisiblume", 3, "oo--"}, // 159 enemies2
    {"Blumbomb", 83, "blumbomb", 11, "oo-S"}, // 160 blumbomb
    {"BlumbombBullet", 44, "blumbombbul", 10, "oo-S"}, // 161 enemies2
    {"BlumBullet", 84, "blumbullet", 10, "oo-S"}, // 162 blumbullet
    {"BlumBulletBullet", 44, "blumbulletb", 10, "oo-S"}, // 163 enemies2
    {"Boss3", 101, "boss3", 6, "oo--"}, // 164 boss3
    {"Boss3_Kugel", 102, "kugel", 7, "ooo-"}, // 165 boss3_k
    {"Boss3_Shield_Mid", 101, "shieldmid", 5, "ooo-"}, // 166 boss3
    {"Boss3_Shield_Sides", 101, "shieldsides", 5, "ooo-"}, // 167 boss3
    {"Boss3_Brickbeam", 103, "brickbeam", 2, "oo--"}, // 168 boss3_s
    {"Boss3_BrickbeamSlave", 103, "brickbeam", 2, "oo--"}, // 169 boss3_s
    {"Boss3_Shortlaser", 103, "shortlaser", 2, "oo--"}, // 170 boss3_s
    {"Boss3_Anvisierlaser", 103, "anvisierlas", 2, "oo--"}, // 171 boss3_s
    {"Boss3_Knubbe", 160, "knubbe", 5, "ooH-"}, // 172 knubbe
    {"Boss3_Knubbschuss", 104, "knubbe_s2", 11, "oo-S"}, // 173 knubbe_shot2
    {"Boss4", 125, "dimantus", 6, "oo--"}, // 174 boss4
    {"Boss4_Kolben_V", 127, "kolben_vk", 7, "ooo-"}, // 175 boss4kk
    {"Boss4_Kolben_V_S", 126, "kolben_v", 6, "oo--"}, // 176 boss4k
    {"Boss4_Kolben_S", 127, "kolben_sk", 7, "ooo-"}, // 177 boss4kk
    {"Boss4_Kolben_S_S", 126, "kolben_s", 6, "oo--"}, // 178 boss4k
    {"Boss4_Reihe", 125, "reihe", 6, "oo--"}, // 179 boss4
    {"Boss4_ReiheSlave", 125, "dimantus_r", 6, "oo--"}, // 180 boss4
    {"Boss4_Knubbschuss", 104, "knubbe_s2", 11, "oo-S"}, // 181 knubbe_shot2
    {"Boss4_Laser", 128, "b4laser", 10, "oo-S"}, // 182 boss4s
    {"Boss4_Anvisierblubb", 128, "anvisiblubb", 2, "oo--"}, // 183 boss4s
    {"Boss5", 130, "boss5", 7, "ooo-"}, // 184 boss5
    {"Boss5_HC", 131, "boss5_hc", 8, "oo--"}, // 185 boss5_hc
    {"Boss5_SlaveO1", 132, "oben1", 8, "ooo-"}, // 186 boss5_oben
    {"Boss5_SlaveO2", 133, "oben2", 8, "ooo-"}, // 187 boss5_oben2
    {"Boss5_SlaveU1", 134, "unten1", 8, "ooo-"}, // 188 boss5_unten
    {"Boss5_SlaveU2", 135, "unten2", 8, "ooo-"}, // 189 boss5_unten2
    {"Boss5_Babbel", 97, "babbel", 5, "ooH-"}, // 190 babbel2
    {"Boss5_Wurm", 99, "wurm", 5, "ooH-"}, // 191 wurm
    {"Boss5_AWurm", 99, "wurm", 5, "ooH-"}, // 192 wurm
    {"Boss6", 137, "kugel_col", 7, "ooo-"}, // 193 boss6
    {"Boss6_Body", 137, "main_col", 6, "ooI-"}, // 194 boss6
    {"Boss6_Slave", 137, "boss6a", 6, "ooI-"}, // 195 boss6
    {"Boss6_SlaveB", 138, "boss6b", 6, "ooI-"}, // 196 boss6_b
    {"Boss6_SlaveC", 139, "boss6c", 6, "ooI-"}, // 197 boss6_c
    {"Boss6_SlaveD", 140, "boss6d", 6, "ooI-"}, // 198 boss6_d
    {"Boss6_Beam", 141, "beam", 2, "oo--"}, // 199 boss6_s
    {"Boss6_Anvisiblubb", 141, "anvisiblubb", 2, "oo--"}, // 200 boss6_s
    {"Boss6_Brickbeam", 141, "brickbeam", 2, "oo--"}, // 201 boss6_s
    {"Boss6_BrickbeamSlave", 141, "brickbeam", 2, "oo--"}, // 202 boss6_s
    {"Boss6_Knubbshot", 141, "knubbshot", 11, "oo-S"}, // 203 boss6_s
    {"Mine_B6", 163, "boss6_mine", 5, "ooo-"}, // 204 boss6_mine
    {"MineBullet_B6", 0, "bullet", 11, "oo-S"}, // 205 standard
};
// clang-format on

PrepareHook g_prepareHook = nullptr;

// A hit handler takes three arguments and returns a bool, so DoNothing, which takes just the
// object and returns nothing, can't fill that place.
bool DoNothingHit(GameObject&, Drawable&, int32_t) { return false; }

} // namespace

namespace {

// The engine's own callbacks that records hold.
void RegisterEngineCallbacks()
{
    // These functions belong to no single type, so they are entered here once and not through
    // RegisterRole, whose names start with a type.
    ZARN_REGISTER_CALLBACK(DoNothing);
    ZARN_REGISTER_CALLBACK(DefaultHit);
    ZARN_REGISTER_CALLBACK(IgnoreHit);
    ZARN_REGISTER_CALLBACK(DoNothingHit);
    ZARN_REGISTER_CALLBACK(DefaultSoak);
    ZARN_REGISTER_CALLBACK(DoNothingSoak);
    // The draw callbacks have no field in ObjectType. Records hold them directly, so no
    // registration of a type's handlers would ever enter them.
    ZARN_REGISTER_CALLBACK(DefaultDrawA);
    ZARN_REGISTER_CALLBACK(DefaultDrawB);
    ZARN_REGISTER_CALLBACK(DefaultDrawPiecesB);
    // No row names this one either: it stands in as the update callback of objects created while
    // an update pass is running.
    ZARN_REGISTER_CALLBACK(DelayedFirstUpdate);
}

// Takes the handler as an untyped pointer so that one function serves all four roles, whose
// signatures differ. Type "Glada" with role "init" gives the id "Glada.init".
void RegisterRole(const void* fn, const char* typeName, const char* role)
{
    // The longest id the rows can produce is "Boss1_Homingshot_Small.update", 29 characters plus
    // the terminator, so 64 bytes leave ample room. A name too long for the buffer would be cut by
    // snprintf, and two long names could then end up as the same id.
    char name[64];
    std::snprintf(name, sizeof name, "%s.%s", typeName, role);
    RegisterCallbackId(fn, name);
}

} // namespace

// Works through the rows in order and translates each code string into function pointers. Only H,
// I, S and N set anything; o, R and - all leave a null pointer, so an entry that waits for a
// module looks the same as one that is meant to be empty. ObjectTypeHandlerCodes keeps the two
// apart.
void FillObjectTypeTable()
{
    RegisterEngineCallbacks();
    for (int i = 0; i < kObjectTypeCount; ++i) {
        const ObjectTypeRow& r = kObjectTypeRows[i];
        ObjectType& t = ObjectTypeTable[i];
        // Replaces the whole entry, handlers included, so a second call would drop every
        // registration made since the first. The name and animation pointers are shared with the
        // constant row, not copied.
        t = ObjectType{r.name, r.bank, r.animation, r.kind, nullptr, nullptr, nullptr, nullptr};
        const char* h = r.handlers;
        // Explosion has "No--": its init becomes DoNothing here, while its update stays null until
        // a module registers one.
        if (h[0] == 'N') {
            t.init = DoNothing;
        }
        // L4_Base has "oN--", the reverse case: its module supplies init, and update is DoNothing
        // from the start.
        if (h[1] == 'N') {
            t.update = DoNothing;
        }
        // Glada's "ooH-" gives DefaultHit and Balken's "ooI-" gives IgnoreHit. With "ooo-" or
        // "oo--" the entry stays null; PrepareObjectTypes later turns it into IgnoreHit unless a
        // module has registered a hit by then.
        if (h[2] == 'H') {
            t.hit = DefaultHit;
        } else if (h[2] == 'I') {
            t.hit = IgnoreHit;
        } else if (h[2] == 'N') {
            t.hit = DoNothingHit;
        }
        // Bullet's "oo-S" gets DefaultSoak here. A row with o, such as Knubbelshot_Big's "oo-o",
        // waits for its module, and what is still null later becomes DoNothingSoak.
        if (h[3] == 'S') {
            t.soak = DefaultSoak;
        } else if (h[3] == 'N') {
            t.soak = DoNothingSoak;
        }
    }
}

// Enters the four handlers under their role names first, then stores the ones that are given. A
// module can call it more than once for a type and pass just the handlers it wants to change.
void RegisterTypeHandlers(int type, InitFn init, UpdateFn update, HitFn hit, SoakFn soak)
{
    // Rejects negative numbers as well as those above 205, before the number is used as an index.
    // Type 0, the None row, is accepted.
    if (type < 0 || type > kMaxObjectType) {
        Fatal(9, type);
    }
    ObjectType& t = ObjectTypeTable[type];
    // The ids are built from the name in the table, so FillObjectTypeTable must have run: before
    // that, t.name is a null pointer.
    RegisterRole(reinterpret_cast<const void*>(init), t.name, "init");
    RegisterRole(reinterpret_cast<const void*>(update), t.name, "update");
    RegisterRole(reinterpret_cast<const void*>(hit), t.name, "hit");
    RegisterRole(reinterpret_cast<const void*>(soak), t.name, "soak");
    // A given handler replaces whatever is there, shared defaults included: a hit registered for
    // Glada takes the place of DefaultHit. As nullptr means "keep", a handler can be replaced
    // through this call but not cleared.
    if (init) {
        t.init = init;
    }
    if (update) {
        t.update = update;
    }
    if (hit) {
        t.hit = hit;
    }
    if (soak) {
        t.soak = soak;
    }
}

// There is room for one hook. A later call replaces the earlier hook, and nullptr switches the
// step off.
void SetPrepareObjectTypesHook(PrepareHook hook) { g_prepareHook = hook; }

// Can run repeatedly: the defaults go only into empty entries, so registered handlers survive and
// a second pass over the table changes nothing. The hook, however, runs on every call.
void PrepareObjectTypes()
{
    for (ObjectType& t : ObjectTypeTable) {
        if (!t.hit) {
            t.hit = IgnoreHit;
        }
        if (!t.soak) {
            t.soak = DoNothingSoak;
        }
    }
    // Runs after the loop, so the hook sees a table without empty hit or soak entries. A hook that
    // scales values in place needs freshly loaded values before each call, or it would scale the
    // same numbers twice.
    if (g_prepareHook) {
        g_prepareHook();
    }
}

// Searches the constant rows, so it also works before the table is filled. A result of 0 can mean
// a null name, an unknown name or "None" itself, and the caller can't tell which.
int ObjectTypeByName(const char* name)
{
    if (!name) {
        return 0;
    }
    // The lowest row wins when a name occurs twice: "LasorLaser" gives 49, so type 134 can't be
    // reached by name. "bullet" gives 0, because the row is spelled "Bullet".
    for (int i = 0; i < kObjectTypeCount; ++i) {
        if (std::strcmp(kObjectTypeRows[i].name, name) == 0) {
            return i;
        }
    }
    return 0;
}

// Compares the number without touching the table, so an out-of-range type simply gives false.
bool IsBlendedType(int type)
{
    // L3_Bonuskiste draws its core as a sprite and must never be in a core list.
    return type == ObjType::L3_Bonuskiste;
}

// Only the bank varies with the level. The row's animation name stays the same, so a variant bank
// has to contain an animation of that name. A level index without a case of its own, even one
// outside 0 to 5, gives the row's bank.
int32_t ObjectBankForLevel(int type, int levelIndex)
{
    // Returns -1, the bank of the None row, where RegisterTypeHandlers would stop with a fatal
    // error.
    if (type < 0 || type > kMaxObjectType) {
        return -1;
    }
    // Read from the constant row, so a bank changed in ObjectTypeTable has no effect on the
    // result.
    const int32_t own = kObjectTypeRows[type].bank;
    switch (type) {
    case 5:
        // Bonuskiste uses bank 63, except 44 at level index 1 and 47 at index 5. The index counts
        // from 0, so index 1 is the second level.
        return levelIndex == 1 ? 44 : levelIndex == 5 ? 47 : own;
    case 6:
    case 7:
    case 8:
        // The three Laser types have the most variants. Indexes 0 and 4 have no case and fall back
        // to the row's bank 64.
        switch (levelIndex) {
        case 1: return 44;
        case 2: return 45;
        case 3: return 46;
        case 5: return 47;
        default: return own;
        }
    case 9:
    case 10:
    case 11:
        return levelIndex == 1 ? 44 : own;
    case 12:
        return levelIndex == 3 ? 166 : own;
    case 19:
    case 20:
    case 21:
        // Type 19 has bank 157 in its row already, so this case makes a difference only for its
        // two shot types, 20 and 21, which move from 63 to 157.
        return levelIndex == 5 ? 157 : own;
    case 23:
        // Type 22 has no case here although it shares bank 63 with this one: its bank 47
        // counterpart is a separate type, 138.
        return levelIndex == 5 ? 47 : own;
    case 120:
        return levelIndex == 5 ? 109 : own;
    default:
        return own;
    }
}

// Describes the row and not the current table: Glada still gives "ooH-" after a module has
// replaced its handlers. The result is never null, and an unknown type gives the same "----" as
// None, so callers can read all four positions without a check.
const char* ObjectTypeHandlerCodes(int type)
{
    return (type >= 0 && type <= kMaxObjectType) ? kObjectTypeRows[type].handlers : "----";
}
