/*
 * Prints a fatal error block and hands control to an atomically swapped handler, falling back to
 * an endless loop of one-second sleeps when none is installed or it returns.
 */
#include "fatal.h"

#include <atomic>
#include <cstdio>
#include <ctime>

namespace {
std::atomic<FatalHandler> g_handler{nullptr};
}

void FormatFatalBlock(char* out, unsigned size, int code, int sub)
{
    std::snprintf(out, size, "\nFatal Error\n-----------\nCode    : %d ($%08X)\nSub Code: %d ($%08X)\n",
                  code, static_cast<unsigned>(code), sub, static_cast<unsigned>(sub));
}

void Fatal(int code, int sub)
{
    char block[160];
    FormatFatalBlock(block, sizeof block, code, sub);
    std::fputs(block, stdout);
    // Flushed now because the process may sleep for ever and never reach the exit that would flush
    // stdout.
    std::fflush(stdout);
    FatalHandler h = g_handler.load();
    if (h) {
        h(code, sub);
    }
    FatalStopForever(code, sub);
}

FatalHandler SetFatalHandler(FatalHandler handler)
{
    return g_handler.exchange(handler);
}

void FatalStopForever(int, int)
{
    for (;;) {
        timespec ts{1, 0};
        nanosleep(&ts, nullptr);
    }
}

void FatalThrowHandler(int code, int sub)
{
    throw FatalError{code, sub};
}
