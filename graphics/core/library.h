// The library's frame as the other parts of the library see it: the device,
// the screen record, the library mutex, the device-lost state and the
// pointer state that the window reports.
#pragma once

#include <cstdint>

#include "vantrel_qvd.h"

struct MemoryRoutines;

namespace qvd {
class Mutex;
namespace raster {
class Device;
}
}  // namespace qvd

namespace qvd::core {

// The device, or null before QVD_SetVideoMode and after QVD_Quit. Used by
// the caller's thread between commands only.
raster::Device* CurrentDevice();
// The device, or throws Exception "QVD: no video mode set" (a call before
// QVD_SetVideoMode or after QVD_Quit).
raster::Device& RequireDevice();
bool IsInitialised();

// The library's copy and fill routines, chosen for the processor at QVD_Init
// (the portable set before).
const MemoryRoutines& LibraryMemoryRoutines();

// The screen record (QVD_GetScreen).
const QVD_Screen& Screen();

// Guards presenting, the device-lost state, the cursor and all input state.
Mutex& LibraryMutex();

// Device-lost state: 0 none, 1 detected by the library thread, 2 reported
// as QVD_EVENT_DEVICELOST. Read and written under the library mutex.
enum DeviceLostState : uint8_t { kDeviceOk = 0, kDeviceLostDetected = 1, kDeviceLostReported = 2 };
DeviceLostState GetDeviceLostState();
void SetDeviceLostState(DeviceLostState state);

// The mouse as the window reports it, under the library mutex: the pointer
// position in client coordinates (sampled by the library thread; it may lie
// outside the window), the held buttons (1 left, 2 middle, 4 right) and the
// accumulated wheel (120 units a notch).
struct WindowMouse {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t buttons = 0;
    int32_t wheel = 0;
};
WindowMouse& WindowMouseState();

// The mouse position that the last QVD_UpdateInput read (client
// coordinates), under the library mutex: the library thread shows the cursor
// only while it lies outside the screen.
void SetInputMousePosition(int32_t x, int32_t y);

}  // namespace qvd::core
