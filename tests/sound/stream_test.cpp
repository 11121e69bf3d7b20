// Streams: start offsets, looping across the end, the feeder thread, and
// the release of a stream with its channel.
#include <gtest/gtest.h>

#include "sound_fixture.h"

namespace {

using StreamTest = OfflineSound;

// Frame i holds i modulo 30000 (exact at unity gain and the output rate).
std::vector<int16_t> Counting(int frames)
{
    std::vector<int16_t> v;
    for (int i = 0; i < frames; ++i) {
        // The modulo keeps each value inside int16_t, whose top is 32,767. In a file longer than
        // 30,000 frames the count starts over, so frame 30,001 holds 1.
        v.push_back(static_cast<int16_t>(i % 30000));
    }
    return v;
}

// Opens a stream that starts at ms. Without r a failed open counts as a test failure here; with r
// the result goes back to the caller, which can then expect an error. The sound pointer starts as
// null, so a refused open can be checked by comparing the return value with nullptr.
snd::Sound* OpenStream(snd::System* sys, const std::string& path, unsigned mode, uint32_t ms, snd::Result* r = nullptr)
{
    snd::CreateInfo info;
    info.initialPositionMs = ms;
    snd::Sound* s = nullptr;
    snd::Result got = sys->createStream(path.c_str(), mode, &info, &s);
    if (r) {
        *r = got;
    } else {
        EXPECT_EQ(got, snd::Ok);
    }
    return s;
}

TEST_F(StreamTest, PlaysFromItsStartOffsetAndLoopsAcrossItsEnd)
{
    std::string path = Write("m.wav", wavfix::Pcm16(48000, 1, Counting(30000)));
    snd::Sound* s = OpenStream(sys, path, snd::ModeLoopNormal, 500); // frame 24,000
    snd::Channel* ch = Play(s, 64);
    std::vector<int16_t> out = Render(12000);
    for (int i = 0; i < 12000; ++i) {
        // The output is interleaved stereo, so frame i sits at 2 * i and 2 * i + 1, and the mono
        // file must appear on both sides. The value runs up to 29,999 at i = 5,999 and drops to 0
        // at i = 6,000, where the loop joins.
        ASSERT_EQ(out[2 * i], (24000 + i) % 30000) << i;
        ASSERT_EQ(out[2 * i + 1], (24000 + i) % 30000) << i;
    }
    snd::ChannelInfo info;
    ch->getInfo(&info);
    EXPECT_TRUE(info.isStream);
    // 24,000 + 12,000 rendered frames is 36,000, less one pass of 30,000.
    EXPECT_EQ(info.position, 6000u);
}

TEST_F(StreamTest, StartBeyondTheEndIsTakenIntoTheTrack)
{
    std::string path = Write("m.wav", wavfix::Pcm16(48000, 1, Counting(30000)));
    // Looping: 2,500 ms = frame 120,000 = four whole passes, so frame 0.
    snd::Sound* s = OpenStream(sys, path, snd::ModeLoopNormal, 2500);
    Play(s, 64);
    std::vector<int16_t> out = Render(10);
    EXPECT_EQ(out[2 * 5], 5);
    // Not looping: it starts at its end, and so ends at once.
    snd::Sound* once = OpenStream(sys, path, snd::ModeLoopOff, 100000);
    snd::Channel* ch = Play(once, 63);
    out = Render(10);
    EXPECT_FALSE(ch->isPlaying());
}

TEST_F(StreamTest, ResampledStreamMatchesTheSameSoundInMemory)
{
    // The 60,000 sine values are read as interleaved stereo, which makes 30,000 frames whose left
    // and right differ slightly. At 48,000 Hz output one pass lasts about 65,306 frames, so each
    // render of 100,000 also compares the resampling across the loop point.
    std::vector<uint8_t> bytes = wavfix::Pcm16(22050, 2, wavfix::Sine(22050, 440, 12000, 2 * 30000));
    std::string path = Write("s.wav", bytes);
    snd::Sound* mem = Load("s2.wav", bytes, snd::ModeLoopNormal);
    Play(mem, 1, 0.7f, 0.3f);
    std::vector<int16_t> a = Render(100000);
    // The stream must be heard alone in the second render, so the sound in memory goes first.
    mem->release();
    snd::Sound* st = OpenStream(sys, path, snd::ModeLoopNormal, 0);
    Play(st, 64, 0.7f, 0.3f);
    std::vector<int16_t> b = Render(100000);
    EXPECT_EQ(a, b);
}

TEST_F(StreamTest, NonLoopingStreamEndsAndIsFreed)
{
    std::string path = Write("m.wav", wavfix::Pcm16(48000, 1, Counting(1000)));
    snd::Sound* s = OpenStream(sys, path, snd::ModeLoopOff, 0);
    snd::Channel* ch = Play(s, 64);
    EXPECT_EQ(sys->soundCount(), 1);
    std::vector<int16_t> out = Render(2000);
    EXPECT_EQ(out[2 * 999], 999);
    EXPECT_EQ(out[2 * 1000], 0);
    EXPECT_FALSE(ch->isPlaying());
    // Nobody called release: the stream went away with the end of its playback.
    EXPECT_EQ(sys->soundCount(), 0);
}

TEST_F(StreamTest, StreamIsReleasedWhenItsChannelStopsOrIsReused)
{
    std::string path = Write("m.wav", wavfix::Pcm16(48000, 1, Counting(30000)));
    snd::Channel* ch = nullptr;
    sys->getChannel(64, &ch);
    for (int track = 0; track < 50; ++track) {
        snd::Sound* s = OpenStream(sys, path, snd::ModeLoopNormal, 0);
        // Playing on the channel that still holds the previous track pushes that stream out. A
        // count of 1 after every round shows that the old one was freed and the new one kept.
        ASSERT_EQ(sys->playSound(s, ch, false, &ch), snd::Ok);
        Render(100);
        EXPECT_EQ(sys->soundCount(), 1) << "track " << track;
    }
    ch->stop();
    EXPECT_EQ(sys->soundCount(), 0);
    // A stream that never played is released by its owner.
    snd::Sound* unused = OpenStream(sys, path, snd::ModeLoopNormal, 0);
    EXPECT_EQ(sys->soundCount(), 1);
    unused->release();
    EXPECT_EQ(sys->soundCount(), 0);
}

TEST_F(StreamTest, PausedStreamKeepsItsPlace)
{
    std::string path = Write("m.wav", wavfix::Pcm16(48000, 1, Counting(30000)));
    snd::Sound* s = OpenStream(sys, path, snd::ModeLoopNormal, 0);
    snd::Channel* ch = Play(s, 64);
    Render(100);
    ch->setPaused(true);
    std::vector<int16_t> out = Render(1000);
    // Frame 500 is far enough into the render for a fade after the pause to be over.
    EXPECT_EQ(out[2 * 500], 0);
    ch->setPaused(false);
    out = Render(100);
    // The first render used frames 0 to 99, so playback resumes at frame 100, and 100 + 80 = 180.
    // The 1,000 frames rendered during the pause must not move the position.
    EXPECT_EQ(out[2 * 80], 180); // resumed where it stopped, after the glide up
}

TEST_F(StreamTest, MissingOrBadStreamFileIsRefused)
{
    snd::Result r;
    EXPECT_EQ(OpenStream(sys, (dir / "none.wav").string(), 0, 0, &r), nullptr);
    EXPECT_EQ(r, snd::ErrFileNotFound);
    // Sixteen bytes that stop after the fmt id, while the RIFF size promises 40 more after its own
    // field. The file therefore reads as cut short.
    std::string bad = Write("bad.wav", {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    EXPECT_EQ(OpenStream(sys, bad, 0, 0, &r), nullptr);
    EXPECT_EQ(r, snd::ErrFileEof);
    EXPECT_EQ(sys->soundCount(), 0);
}

TEST_F(StreamTest, TruncatedStreamPlaysWhatItHolds)
{
    std::vector<uint8_t> bytes = wavfix::Pcm16(48000, 1, Counting(1000));
    // A 44-byte header, 600 two-byte frames and one stray byte, which is half a frame and must not
    // count towards the length.
    bytes.resize(44 + 2 * 600 + 1);
    std::string path = Write("cut.wav", bytes);
    snd::Sound* s = OpenStream(sys, path, snd::ModeLoopNormal, 0);
    EXPECT_EQ(s->lengthFrames(), 600u);
    Play(s, 64);
    std::vector<int16_t> out = Render(1300);
    EXPECT_EQ(out[2 * 599], 599);
    EXPECT_EQ(out[2 * 600], 0); // looped back to its start
    // Two passes of 600 frames end at 1,200, so frame 1,250 is frame 50 of the third.
    EXPECT_EQ(out[2 * 1250], 50);
}

class FeederThreadTest : public OfflineSound {
protected:
    // This override runs in place of the base fixture's SetUp, so the Start call here is the one
    // that counts.
    void SetUp() override { Start(48000, true); }
};

TEST_F(FeederThreadTest, FeederKeepsALongStreamFedWithoutRenderOrUpdate)
{
    // Longer than the ring several times over: only the feeder thread can
    // keep the frames coming, and every frame must arrive in order.
    const int frames = 250000;
    std::string path = Write("long.wav", wavfix::Pcm16(48000, 1, Counting(frames)));
    snd::Sound* s = OpenStream(sys, path, snd::ModeLoopOff, 0);
    snd::Channel* ch = Play(s, 64);
    int at = 0;
    while (at < frames) {
        // Waiting before each render keeps the result independent of thread timing: the render
        // must not overtake the feeder.
        ASSERT_EQ(sys->waitForFeeder(), snd::Ok);
        std::vector<int16_t> out = Render(8192);
        // 250,000 is not a multiple of 8,192. The 31st render starts at frame 245,760, and only
        // its first 4,240 frames belong to the file.
        for (int i = 0; i < 8192 && at + i < frames; ++i) {
            ASSERT_EQ(out[2 * i], (at + i) % 30000) << "frame " << at + i;
        }
        at += 8192;
    }
    sys->waitForFeeder();
    Render(10);
    EXPECT_FALSE(ch->isPlaying());
    sys->waitForFeeder(); // the feeder frees the ended stream
    sys->update();
    EXPECT_EQ(sys->soundCount(), 0);
}

} // namespace
