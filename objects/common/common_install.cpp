/*
 * Binds the common object types to their handler functions at start-up. One call does it all: it
 * fills the handler rows, registers draw and update functions as callbacks, and then registers the
 * tuning groups of the common objects and the beams.
 */
#include "common/common_objects.h"
#include "beams/beam_tweak.h"
#include "common/common_tweak.h"
#include "objects/callback_ids.h"
#include "objects/object_types.h"

void InstallCommonObjects(GameModules&)
{
    // After the type number come the init, update and hit handlers; a null means the type has no
    // handler for that step.
    RegisterTypeHandlers(kTypePowerupper, Powerupper_Init, Powerupper_Update, Powerupper_Hit, nullptr);
    RegisterTypeHandlers(kTypeStar, Star_Init, Star_Update, nullptr, nullptr);
    RegisterTypeHandlers(kTypeExplosion, nullptr, Explosion_Update, nullptr, nullptr);
    RegisterTypeHandlers(kTypeBonuskiste, Bonuskiste_Init, Scenery_Update, Bonuskiste_Hit, nullptr);
    RegisterTypeHandlers(kTypeLaserAufladung, Laser_Aufladung_Init, Laser_Aufladung_Update, nullptr, nullptr);
    RegisterTypeHandlers(kTypeLaserAufladungst, Laser_Aufladungst_Init, Laser_Aufladungst_Update, nullptr, nullptr);
    RegisterTypeHandlers(kTypeLaserOutput, Laser_Output_Init, Laser_Output_Update, nullptr, nullptr);
    RegisterTypeHandlers(kTypeRoehre, Roehre_Init, Roehre_Update, nullptr, nullptr);
    RegisterTypeHandlers(kTypeLittleExploder, Little_exploder_Init, Little_exploder_Update, nullptr, nullptr);
    RegisterTypeHandlers(kTypeL1Basement, Basement_Init, Scenery_Update, nullptr, nullptr);
    RegisterTypeHandlers(kTypeL6Basement, Basement_Init, Scenery_Update, nullptr, nullptr);
    // Basement_Init stores these two functions in the object's drawA and drawB.
    ZARN_REGISTER_CALLBACK(Basement_DrawA);
    ZARN_REGISTER_CALLBACK(Basement_DrawB);
    ZARN_REGISTER_CALLBACK(Laser_Aufladungst_DrawA);
    ZARN_REGISTER_CALLBACK(Laser_Output_DrawA);
    ZARN_REGISTER_CALLBACK(Scenery_Update);
    RegisterCommonObjectTweaks();
    RegisterBeamTweaks();
}
