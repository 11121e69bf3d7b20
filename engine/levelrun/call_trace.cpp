/*
 * Appends step names to a list the caller owns, through one shared pointer that both TraceCall
 * forms test first. The list must outlive its time as the sink, since only the pointer is kept.
 */
#include "levelrun/call_trace.h"

#include <utility>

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

void TraceCall(const char* name, std::initializer_list<int64_t> values)
{
    if (!g_sink) {
        return;
    }
    std::string entry = name;
    char sep = '(';
    for (int64_t v : values) {
        entry += sep;
        entry += std::to_string(v);
        sep = ',';
    }
    entry += ')';
    g_sink->push_back(std::move(entry));
}
