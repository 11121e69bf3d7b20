// Seams for tests (and tools) that reach past the exported interface. None
// of these is exported from the shared library; tests link the library's
// objects directly.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace qvd::raster {
class Device;
}

namespace qvd::core {

// Creates the raster device (width, height, depth bits 16 or 24); may throw
// to stand for a device that cannot be created. Null restores the real one.
using DeviceFactory = std::unique_ptr<raster::Device> (*)(int width, int height, int depth_bits);
void SetDeviceFactoryForTesting(DeviceFactory factory);

// Makes the device report "lost, not yet reset" to the library thread, which
// notes it as device-lost state 1. A restore creates a device that is not lost.
void SimulateDeviceNotReset();

// Blocks until the library thread has run one whole pass (window events,
// presenting, cursor, title) after this call. Nothing when it does not run.
void SyncWithLibraryThread();

// Frame capture: with capture on, the library thread keeps a copy of every
// frame it shows.
void EnableFrameCapture(bool on);
// Number of frames QVD_NextFrame has handed to the library thread so far.
uint64_t PostedFrameCount();
// Waits (at most timeout_ms) until the library thread has shown frame
// `serial` or a later one; false on time-out.
bool WaitForShownFrame(uint64_t serial, int timeout_ms);
// The last captured frame (0xAARRGGBB, pitch = width); returns its serial,
// 0 when none was captured.
uint64_t CopyLastShownFrame(std::vector<uint32_t>& pixels, int& width, int& height);

// State of the window as the library thread keeps it.
struct WindowStateForTesting {
    bool thread_running;
    bool window_open;
    bool active;
    bool minimised;
    bool cursor_shown;
    uint8_t device_lost_state;
};
WindowStateForTesting GetWindowStateForTesting();

}  // namespace qvd::core
