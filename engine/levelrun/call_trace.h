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
