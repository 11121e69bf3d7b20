/*
 * Matches a requested screen against the listed display modes, checks windowed screens, and tells
 * which pixel formats are accepted. FindVideoMode and CheckWindowedMode both walk the StepFormat
 * chain for up to three attempts, but the first edits the caller's screen and the second steps a
 * local copy. No state is kept between calls.
 */
#include "core/video_modes.h"

#include "Exception.h"

namespace qvd::core {

QVD_FORMAT StepFormat(QVD_FORMAT format)
{
    // The longest chain has two steps, A8R8G8B8 to X8R8G8B8 to R5G6B5, which is why three attempts
    // are enough for callers.
    switch (format) {
    case QVD_FORMAT_R8G8B8:
    case QVD_FORMAT_A8R8G8B8:
        return QVD_FORMAT_X8R8G8B8;
    case QVD_FORMAT_X8R8G8B8:
        return QVD_FORMAT_R5G6B5;
    default:
        return format;
    }
}

namespace {

const DisplayMode* Search(const std::vector<DisplayMode>& modes, const QVD_Screen& screen)
{
    for (const DisplayMode& m : modes) {
        if (m.width == screen.width && m.height == screen.height && m.format == screen.format &&
            (screen.refreshRate == 0 || m.refresh_rate == screen.refreshRate)) {
            return &m;
        }
    }
    return nullptr;
}

}  // namespace

DisplayMode FindVideoMode(const std::vector<DisplayMode>& modes, QVD_Screen& screen)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) {
            // When all attempts fail, the caller's screen is left with the stepped format, not the
            // one it asked for.
            screen.format = StepFormat(screen.format);
        }
        if (const DisplayMode* m = Search(modes, screen)) {
            return *m;
        }
    }
    throw Exception("Video mode not found");
}

void CheckWindowedMode(const QVD_Screen& screen)
{
    const bool size_ok = screen.width >= 1 && screen.height >= 1 &&
                         screen.width <= kMaxScreenSide && screen.height <= kMaxScreenSide;
    QVD_FORMAT f = screen.format;
    bool format_ok = false;
    for (int attempt = 0; attempt < 3 && !format_ok; ++attempt) {
        if (attempt > 0) {
            f = StepFormat(f);
        }
        format_ok = f == QVD_FORMAT_R5G6B5 || f == QVD_FORMAT_X8R8G8B8;
    }
    if (!size_ok || !format_ok) {
        throw Exception("Video mode not found");
    }
}

int32_t CentredWindowPosition(int32_t desktop_size, int32_t window_size)
{
    // Desktop 1920 and window 1280 give 640 >> 1 = 320, then 319. A window larger than the desktop
    // gets a negative position.
    return ((desktop_size - window_size) >> 1) - 1;
}

bool IsTextureFormatSupported(int format)
{
    switch (format) {
    case QVD_FORMAT_R5G6B5:
    case QVD_FORMAT_A1R5G5B5:
    case QVD_FORMAT_A4R4G4B4:
    case QVD_FORMAT_A8R8G8B8:
    case QVD_FORMAT_X8R8G8B8:
        return true;
    default:
        return false;
    }
}

bool IsSurfaceFormatSupported(int format) { return format >= 1 && format <= 7; }

}  // namespace qvd::core
