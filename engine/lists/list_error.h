// The error a lookup list throws when it is full, when an object is listed
// twice or missing, or when the list is inconsistent.
#pragma once

[[noreturn]] void ThrowListError();
