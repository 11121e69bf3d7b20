#include "levelrun/call_trace.h"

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
