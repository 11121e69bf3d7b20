/*
 * Gives the lookup lists one place to throw their error from: a default-constructed Exception.
 */
#include "lists/list_error.h"

#include "Exception.h"

[[noreturn]] void ThrowListError()
{
    throw Exception();
}
