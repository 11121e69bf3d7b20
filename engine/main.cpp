// The game program's entry. It reads neither its command line nor its
// environment.
#include "Exception.h"
#include "String.h"
#include "input/input_recording.h"
#include "input/key_source.h"
#include "registry.h"
#include "startup/library_calls.h"
#include "startup/main_flow.h"
#include "vantrel_qvd.h"

namespace {

const LibraryCalls kLibrary = {
    [] { QVD_Init(); },
    [] { QVD_Quit(); },
    [](int32_t width, int32_t height, int32_t refreshRate, int32_t format, uint32_t flags) -> void* {
        const QVD_VideoMode mode(width, height, static_cast<QVD_FORMAT>(format), refreshRate);
        return const_cast<QVD_Screen*>(QVD_SetVideoMode(mode, flags));
    },
    [](const char* file, uint32_t height, uint32_t embolden, int32_t mode) -> void* {
        return QVD_CreateFont(String(file), height, embolden, static_cast<QVD_FONT_LOAD_MODE>(mode));
    },
    [] { QVD_UpdateInput(); },
    [] { return QVD_GetEvent() != nullptr; },
    [](uint32_t which, uint32_t colour, float z) { QVD_ClearBuffers(which, colour, z); },
    [] { QVD_NextFrame(); },
};

} // namespace

int main()
{
    // Anything that escapes the top-level handler (another thread, a throw
    // during unwinding) is still reported before the process ends.
    InstallExceptionTerminateHandler();
    SetLibraryCalls(&kLibrary);
    SetObjectTypeRegistration(RegisterAllObjectTypes);
    SetKeyStateSource(&LibraryKeyStates());
    return ZarnMain(FindProgramFolder());
}
