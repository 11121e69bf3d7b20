#include "levelrun/call_trace.h"

#include <cstdarg>
#include <cstdio>

namespace {
CallTraceSink* g_sink = nullptr;
}

CallTraceSink* SetCallTraceSink(CallTraceSink* sink)
{
    CallTraceSink* old = g_sink;
    g_sink = sink;
    return old;
}

void TraceCall(const char* name)
{
    if (g_sink) {
        g_sink->emplace_back(name);
    }
}

bool CallTracing() { return g_sink != nullptr; }

void TraceCallf(const char* format, ...)
{
    if (!g_sink) {
        return;
    }
    char line[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_sink->emplace_back(line);
}
