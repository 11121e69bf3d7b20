// An optional log of the engine's steps by name, for tests of the order in
// which start-up, the frame and the logic step call their parts. Off (and
// free) unless a sink is installed.
#pragma once

#include <string>
#include <vector>

using CallTraceSink = std::vector<std::string>;

// Installs a sink (nullptr turns tracing off); returns the previous one.
CallTraceSink* SetCallTraceSink(CallTraceSink* sink);

void TraceCall(const char* name);

// Whether a sink is installed (so that a caller builds a formatted name
// only when it is recorded).
bool CallTracing();

// Records a printf-style formatted name, e.g. "AddPodSlice(-1)".
void TraceCallf(const char* format, ...) __attribute__((format(printf, 1, 2)));
