// The game objects' side of the module table: the program installs
// InstallGameObjects with SetGameObjectsInstaller at the top of main, and the
// start-up runs it right after the type table is filled. Each module of
// objects/ adds one call here: its entries of the module table, and its
// object types' handlers (RegisterTypeHandlers) and tuning groups.
#pragma once

struct GameModules;

void InstallGameObjects(GameModules& modules);
