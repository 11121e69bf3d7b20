// The value records of the interface. Their members are defined in the
// public header (clients compile them into themselves); this file makes the
// library emit and export every one of them, and defines the one member
// that clients bind: QVD_RGBA's constructor without arguments.
#define QVD_EMIT_INLINE_EXPORTS
#include "vantrel_qvd.h"

QVD_RGBA::QVD_RGBA() {}
