// The graphics library's own functions as the call table: what the program
// installs at the top of main, and what tests that run the whole program on
// the headless library install too.
#pragma once

#include "startup/library_calls.h"

const LibraryCalls& RealLibraryCalls();
