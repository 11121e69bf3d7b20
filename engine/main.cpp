// The game program's entry. It reads neither its command line nor its
// environment.
#include "Exception.h"
#include "input/input_recording.h"
#include "input/key_source.h"
#include "modules/game_modules.h"
#include "registry.h"
#include "startup/main_flow.h"

int main()
{
    // Anything that escapes the top-level handler (another thread, a throw
    // during unwinding) is still reported before the process ends.
    InstallExceptionTerminateHandler();
    SetGameObjectsInstaller(InstallGameObjects);
    SetKeyStateSource(&LibraryKeyStates());
    return ZarnMain(FindProgramFolder());
}
