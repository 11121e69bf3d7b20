/*
 * Cuts the formatted message to kExceptionMessageSize if it is too long, then throws it.
 */
#include "core/not_built.h"

#include <cstdio>

#include "Exception.h"

namespace qvd::core {

void ThrowNotBuiltYet(const char* what)
{
    char message[kExceptionMessageSize];
    std::snprintf(message, sizeof message, "QVD: not built yet: %s", what);
    throw InternalException(message);
}

}  // namespace qvd::core
