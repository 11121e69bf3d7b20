/*
 * Each install starts again from the defaults, so entries put in by an earlier installer never
 * linger.
 */
#include "modules/game_modules.h"

GameModules Modules = DefaultGameModules();

namespace {
GameObjectsInstaller g_installer = nullptr;
}

void SetGameObjectsInstaller(GameObjectsInstaller installer) { g_installer = installer; }

void InstallGameModules()
{
    Modules = DefaultGameModules();
    if (g_installer) {
        g_installer(Modules);
    }
}
