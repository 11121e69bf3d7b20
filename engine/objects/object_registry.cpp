#include "objects/object_registry.h"

void RegisterAllObjectTypes()
{
    // No object-type module exists yet: every type keeps the table's
    // defaults until its module registers its handlers here.
}
