// The game's calls into the graphics library, through one table, so that the
// engine library and its tests do not need the shared library. The program
// installs the library's functions at the top of main; with nothing
// installed every call only logs its name (tests and headless runs).
#pragma once

#include <cstdint>

struct LibraryCalls {
    void (*init)();
    void (*quit)();
    void* (*setVideoMode)(int32_t width, int32_t height, int32_t refreshRate, int32_t format, uint32_t flags);
    void* (*createFont)(const char* file, uint32_t height, uint32_t embolden, int32_t mode);
    void (*updateInput)();
    bool (*takeEvent)(); // takes the oldest waiting event; false when none waits
    void (*clearBuffers)(uint32_t which, uint32_t colour, float z);
    void (*nextFrame)();
};

// nullptr: logging only. Within a table, a null clearBuffers is skipped.
void SetLibraryCalls(const LibraryCalls* calls);
// Whether a table is installed (the calls reach the library).
bool LibHasCalls();

void LibInit();
void LibQuit();
void* LibSetVideoMode(int32_t width, int32_t height, int32_t refreshRate, int32_t format, uint32_t flags);
void* LibCreateFont(const char* file, uint32_t height, uint32_t embolden, int32_t mode);
void LibUpdateInput();
// Drains the library's event ring (the events are not used).
void LibDrainEvents();
void LibClearBuffers(uint32_t which, uint32_t colour, float z);
void LibNextFrame();
