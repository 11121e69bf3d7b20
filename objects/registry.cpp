#include "registry.h"

void RegisterAllObjectTypes()
{
    // No object-type module exists yet: every type keeps the table's
    // defaults (objects that do nothing) until its module registers here.
}
