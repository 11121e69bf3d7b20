// Registration of every object-type module's handlers, run once at start-up
// right after the type table is filled (the program installs it with
// SetObjectTypeRegistration). A module of object types adds one call to
// RegisterAllObjectTypes, for example RegisterLevel1Enemies().
#pragma once

void RegisterAllObjectTypes();
