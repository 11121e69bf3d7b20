// Registration of every module's object-type handlers, called once at
// start-up after the type table is filled. Each module of object types adds
// one call here (for example RegisterLevel1Enemies()).
#pragma once

void RegisterAllObjectTypes();
