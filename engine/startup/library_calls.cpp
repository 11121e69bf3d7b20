/*
 * Passes the game's library calls on to the installed table, logging their names first except in
 * the event drain. Without a table, the calls that return a handle give the address of a static
 * token, so callers still get a non-null pointer.
 */
#include "startup/library_calls.h"
#include "input/input_script.h"

#include "levelrun/call_trace.h"

namespace {
// Not copied or owned: the table must stay alive while it is installed.
const LibraryCalls* g_calls = nullptr;
int g_screenToken = 0;
int g_fontToken = 0;
} // namespace

void SetLibraryCalls(const LibraryCalls* calls) { g_calls = calls; }

bool LibHasCalls() { return g_calls != nullptr; }

void LibInit()
{
    TraceCall("QVD_Init");
    if (g_calls) {
        g_calls->init();
    }
}

void LibQuit()
{
    TraceCall("QVD_Quit");
    if (g_calls) {
        g_calls->quit();
    }
}

void* LibSetVideoMode(int32_t width, int32_t height, int32_t refreshRate, int32_t format, uint32_t flags)
{
    TraceCall("QVD_SetVideoMode");
    return g_calls ? g_calls->setVideoMode(width, height, refreshRate, format, flags) : &g_screenToken;
}

void* LibCreateFont(const char* file, uint32_t height, uint32_t embolden, int32_t mode)
{
    TraceCall("QVD_CreateFont");
    return g_calls ? g_calls->createFont(file, height, embolden, mode) : &g_fontToken;
}

void LibUpdateInput()
{
    TraceCall("QVD_UpdateInput");
    if (g_calls) {
        g_calls->updateInput();
    }
    // Advances with or without a table, and after the library's own update.
    AdvanceInputScript();
}

// Returns only when takeEvent reports that nothing is waiting.
void LibDrainEvents()
{
    if (g_calls) {
        while (g_calls->takeEvent()) {
        }
    }
}

void LibClearBuffers(uint32_t which, uint32_t colour, float z)
{
    TraceCall("QVD_ClearBuffers");
    if (g_calls && g_calls->clearBuffers) {
        g_calls->clearBuffers(which, colour, z);
    }
}

void LibNextFrame()
{
    TraceCall("QVD_NextFrame");
    if (g_calls) {
        g_calls->nextFrame();
    }
}
