// The video-mode list and its search.
#pragma once

#include <vector>

#include "core/window_system.h"
#include "vantrel_qvd.h"

namespace qvd::core {

// The format a search falls back to: R8G8B8 and A8R8G8B8 become X8R8G8B8,
// X8R8G8B8 becomes R5G6B5, others stay.
QVD_FORMAT StepFormat(QVD_FORMAT format);

// The list entry for the screen: equal width, height and format, and equal
// refresh rate unless the screen's is 0 (any). Up to three searches, the
// screen's format stepped before the second and the third (the screen record
// keeps the format that was found). Throws Exception "Video mode not found".
DisplayMode FindVideoMode(const std::vector<DisplayMode>& modes, QVD_Screen& screen);

// Largest width or height of a window.
constexpr int32_t kMaxScreenSide = 16384;

// A windowed screen needs no display mode of its size; it needs a size of
// 1..kMaxScreenSide and a format that steps to R5G6B5 or X8R8G8B8, as a
// display mode would have. Throws Exception "Video mode not found" otherwise.
void CheckWindowedMode(const QVD_Screen& screen);

// Window position of a windowed screen: centred on the desktop, one pixel up and left.
int32_t CentredWindowPosition(int32_t desktop_size, int32_t window_size);

// Formats that textures and off-screen surfaces may have.
bool IsTextureFormatSupported(int format);
bool IsSurfaceFormatSupported(int format);

}  // namespace qvd::core
