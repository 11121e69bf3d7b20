/*
 * Fills the library call table with captureless lambdas that turn the table's plain integers, C
 * strings and void pointers into the library's own types and back.
 */
#include "startup/real_library_calls.h"

#include "String.h"
#include "vantrel_qvd.h"

const LibraryCalls& RealLibraryCalls()
{
    // The entries are matched to the members of LibraryCalls by position, so their order must
    // follow that struct.
    static const LibraryCalls calls = {
        [] { QVD_Init(); },
        [] { QVD_Quit(); },
        [](int32_t width, int32_t height, int32_t refreshRate, int32_t format, uint32_t flags) -> void* {
            const QVD_VideoMode mode(width, height, static_cast<QVD_FORMAT>(format), refreshRate);
            // The table passes the screen on as a plain void*, so the const has to be cast away
            // here.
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
    return calls;
}
