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
