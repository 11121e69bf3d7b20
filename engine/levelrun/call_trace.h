// An optional log of the engine's steps by name, for tests of the order in
// which start-up, the frame and the logic step call their parts. Off (and
// free) unless a sink is installed.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using CallTraceSink = std::vector<std::string>;

// Installs a sink (nullptr turns tracing off); returns the previous one.
CallTraceSink* SetCallTraceSink(CallTraceSink* sink);

void TraceCall(const char* name);
// A step with the values it was given or set, logged as "Name(1,-2,3)".
void TraceCall(const char* name, std::initializer_list<int64_t> values);

// Whether a sink is installed (so that a caller builds a formatted name
// only when it is recorded).
bool CallTracing();

// Records a printf-style formatted name, for entries with texts or hex
// colours, e.g. "Blit(3,50,10,FFFFFFFF)".
void TraceCallf(const char* format, ...) __attribute__((format(printf, 1, 2)));
