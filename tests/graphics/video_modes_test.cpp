// The video-mode search and the windowed-mode checks.
#include <gtest/gtest.h>

#include <vector>

#include "Exception.h"
#include "core/video_modes.h"

namespace {

using qvd::core::DisplayMode;

// Takes the refresh rate before the format, the opposite order to QVD_VideoMode's constructor and
// to ScreenOf.
DisplayMode Mode(int w, int h, int hz, QVD_FORMAT f)
{
    DisplayMode m;
    m.width = w;
    m.height = h;
    m.refresh_rate = hz;
    m.format = f;
    return m;
}

QVD_Screen ScreenOf(int w, int h, QVD_FORMAT f, int hz)
{
    QVD_Screen s;
    s.Set(QVD_VideoMode(w, h, f, hz), QVD_SCREEN_FULLSCREEN);
    return s;
}

TEST(VideoModes, FormatSteppingFallsBackToDisplayFormats)
{
    // Indexed by the format's number, so the rows must follow the order of the enum. A format
    // added there needs its own row here, because a row left out would be filled with zero.
    const QVD_FORMAT expected[QVD_FORMAT_COUNT] = {
        QVD_FORMAT_NONE,     QVD_FORMAT_P8,       QVD_FORMAT_R5G6B5,   QVD_FORMAT_A1R5G5B5,
        QVD_FORMAT_A4R4G4B4, QVD_FORMAT_X8R8G8B8, QVD_FORMAT_X8R8G8B8, QVD_FORMAT_R5G6B5,
    };
    for (int f = 0; f < QVD_FORMAT_COUNT; ++f) {
        EXPECT_EQ(qvd::core::StepFormat(static_cast<QVD_FORMAT>(f)), expected[f]) << f;
    }
}

TEST(VideoModes, SearchStepsTheFormatUpToTwice)
{
    struct Case {
        std::vector<DisplayMode> modes;
        QVD_FORMAT requested;
        int refresh;
        bool found;
        // This field and the next are compared only when found is true. In the other rows they are
        // fillers.
        QVD_FORMAT format_after;
        int refresh_found;
    };
    // Each case searches for 640 x 480. In the second row the request becomes X8R8G8B8, finds
    // nothing, steps to R5G6B5 and matches there, which uses up both steps.
    const Case cases[] = {
        // A8R8G8B8 is searched as X8R8G8B8, then R5G6B5.
        {{Mode(640, 480, 60, QVD_FORMAT_X8R8G8B8)}, QVD_FORMAT_A8R8G8B8, 0, true, QVD_FORMAT_X8R8G8B8, 60},
        {{Mode(640, 480, 60, QVD_FORMAT_R5G6B5)}, QVD_FORMAT_A8R8G8B8, 0, true, QVD_FORMAT_R5G6B5, 60},
        {{}, QVD_FORMAT_A8R8G8B8, 0, false, QVD_FORMAT_NONE, 0},
        // Refresh 0 takes the first of any rate; a given rate must match.
        {{Mode(640, 480, 75, QVD_FORMAT_X8R8G8B8), Mode(640, 480, 60, QVD_FORMAT_X8R8G8B8)},
         QVD_FORMAT_X8R8G8B8, 0, true, QVD_FORMAT_X8R8G8B8, 75},
        {{Mode(640, 480, 75, QVD_FORMAT_X8R8G8B8), Mode(640, 480, 60, QVD_FORMAT_X8R8G8B8)},
         QVD_FORMAT_X8R8G8B8, 60, true, QVD_FORMAT_X8R8G8B8, 60},
        {{Mode(640, 480, 75, QVD_FORMAT_X8R8G8B8)}, QVD_FORMAT_X8R8G8B8, 60, false, QVD_FORMAT_NONE, 0},
        // Size must match exactly.
        {{Mode(800, 600, 60, QVD_FORMAT_X8R8G8B8), Mode(640, 400, 60, QVD_FORMAT_X8R8G8B8)},
         QVD_FORMAT_X8R8G8B8, 0, false, QVD_FORMAT_NONE, 0},
        // Formats no display lists are never found.
        {{Mode(640, 480, 60, QVD_FORMAT_X8R8G8B8)}, QVD_FORMAT_P8, 0, false, QVD_FORMAT_NONE, 0},
        {{Mode(640, 480, 60, QVD_FORMAT_R5G6B5)}, QVD_FORMAT_NONE, 0, false, QVD_FORMAT_NONE, 0},
    };
    for (const Case& c : cases) {
        // Made anew for each case because the search writes the format it ended on back into the
        // screen.
        QVD_Screen screen = ScreenOf(640, 480, c.requested, c.refresh);
        if (c.found) {
            const DisplayMode m = qvd::core::FindVideoMode(c.modes, screen);
            // The screen and the returned mode must name the same format, since a caller may go on
            // with either of them.
            EXPECT_EQ(screen.format, c.format_after);
            EXPECT_EQ(m.format, c.format_after);
            EXPECT_EQ(m.refresh_rate, c.refresh_found);
        } else {
            try {
                qvd::core::FindVideoMode(c.modes, screen);
                // Records the failure without leaving the function, so the remaining cases still
                // run.
                ADD_FAILURE() << "found a mode for format " << c.requested;
            } catch (const Exception& e) {
                EXPECT_STREQ(e.message, "Video mode not found");
                EXPECT_EQ(e.kind, kExceptionGeneral);
            }
        }
    }
}

TEST(VideoModes, WindowedModeNeedsASaneSizeAndADisplayableFormat)
{
    struct Case {
        int w, h;
        // A plain int, so that the rows can also hold bare numbers such as 8 and -1.
        int format;
        bool ok;
    };
    // Each side may be 1 to 16384, both ends included: 0 and 16385 are the first values refused.
    // A8R8G8B8 and R8G8B8 pass although the format stepping turns them into something else, while
    // P8 and A4R4G4B4 are refused.
    const Case cases[] = {
        {640, 480, QVD_FORMAT_X8R8G8B8, true}, {640, 480, QVD_FORMAT_R5G6B5, true},
        {640, 480, QVD_FORMAT_A8R8G8B8, true}, {640, 480, QVD_FORMAT_R8G8B8, true},
        {1, 1, QVD_FORMAT_X8R8G8B8, true},     {16384, 16384, QVD_FORMAT_X8R8G8B8, true},
        {0, 480, QVD_FORMAT_X8R8G8B8, false},  {640, 0, QVD_FORMAT_X8R8G8B8, false},
        {-640, 480, QVD_FORMAT_X8R8G8B8, false}, {16385, 480, QVD_FORMAT_X8R8G8B8, false},
        {640, 480, QVD_FORMAT_NONE, false},    {640, 480, QVD_FORMAT_P8, false},
        {640, 480, QVD_FORMAT_A4R4G4B4, false}, {640, 480, 8, false},
        {640, 480, -1, false},
    };
    for (const Case& c : cases) {
        QVD_Screen s;
        s.Set(QVD_VideoMode(c.w, c.h, static_cast<QVD_FORMAT>(c.format), 0), 0);
        bool ok = true;
        try {
            // The check reports only by throwing, so returning normally means the mode is
            // accepted.
            qvd::core::CheckWindowedMode(s);
        } catch (const Exception& e) {
            ok = false;
            EXPECT_STREQ(e.message, "Video mode not found");
        }
        EXPECT_EQ(ok, c.ok) << c.w << "x" << c.h << " format " << c.format;
    }
}

TEST(VideoModes, WindowIsCentredOnePixelUpAndLeft)
{
    // Half of the free space less one: 1024 - 640 = 384, half is 192, less one is 191.
    EXPECT_EQ(qvd::core::CentredWindowPosition(1024, 640), 191);
    EXPECT_EQ(qvd::core::CentredWindowPosition(768, 480), 143);
    // One spare pixel: 1 >> 1 = 0, and 0 - 1 = -1.
    EXPECT_EQ(qvd::core::CentredWindowPosition(641, 640), -1);   // halving by a shift
    // The window is one pixel too large: -1 >> 1 = -1, and less one is -2. A division would round
    // to 0 and give -1.
    EXPECT_EQ(qvd::core::CentredWindowPosition(640, 641), -2);   // shift floors negatives
}

}  // namespace
