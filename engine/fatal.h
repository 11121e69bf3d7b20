// Fatal errors: the game's stop for states it cannot recover from.
//
// Fatal(code, sub) prints the fatal-error block on the console and stops.
// The stop itself is a replaceable handler: the program's handler sleeps for
// ever (the library's thread keeps the window alive so the text stays
// readable), while tests install one that throws FatalError instead.
#pragma once

struct FatalError {
    int code;
    int sub;
};

using FatalHandler = void (*)(int code, int sub);

// Prints the block, then calls the installed handler. Never returns: if a
// handler returns, the default stop follows.
[[noreturn]] void Fatal(int code, int sub);

// Installs a handler (nullptr restores the default) and returns the previous one.
FatalHandler SetFatalHandler(FatalHandler handler);

// Formats the block exactly as it is printed, for tests and logs.
void FormatFatalBlock(char* out, unsigned size, int code, int sub);

// The default stop: sleeps for ever without spinning.
[[noreturn]] void FatalStopForever(int code, int sub);

// Handler for tests: throws FatalError{code, sub}.
void FatalThrowHandler(int code, int sub);
