// The "not built yet" failure of exports whose code has not been written.
#pragma once

namespace qvd::core {

// Throws InternalException "QVD: not built yet: <what>".
[[noreturn]] void ThrowNotBuiltYet(const char* what);

}  // namespace qvd::core
