// The mixer on the offline output: levels by pan and volume, saturation,
// resampling, one-shots, loops, pause, stop, glides and channel reuse.
#include <gtest/gtest.h>

#include <cmath>

#include "sound_fixture.h"

namespace {

using MixerTest = OfflineSound;

// Checks exact sample values of the mixer by playing constant tones, ramps and steps and rendering
// a chosen number of 48 kHz frames, left and right interleaved, so frame i is at out[2 * i] and
// out[2 * i + 1]. A new sound starts at its full level, but a cut, pause, volume or pan change
// glides, so exact comparisons after such a change begin kGlide frames later. Channel state is
// read between renders, as playback advances by the frames rendered.
constexpr int kGlide = 64; // frames over which a gain change or a cut glides

// Settings for one play and the levels expected from a constant tone of 8000.
struct PanCase {
    float volume;
    float pan;
    int left;
    int right;
};

// The side the pan points to keeps the full volume and the other is scaled by 1 - |pan|. Volume
// 0.5 with pan 0.5 gives 8000 * 0.5 * 0.5 = 2000 on the left and 4000 on the right.
TEST_F(MixerTest, ConstantToneGivesTheLevelsOfItsPanAndVolume)
{
    snd::Sound* s = Load("dc.wav", wavfix::Pcm16(48000, 1, Dc(8000, 4800)));
    const PanCase cases[] = {
        {1.0f, 0.0f, 8000, 8000},  {0.5f, -1.0f, 4000, 0},    {0.5f, 1.0f, 0, 4000},
        {0.5f, 0.5f, 2000, 4000},  {0.25f, -0.5f, 2000, 1000}, {0.0f, 0.0f, 0, 0},
        {2.0f, 0.0f, 8000, 8000},  // above the range: clamped to 1
        {1.0f, -7.0f, 8000, 0},    // pan clamped to -1
    };
    for (const PanCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "volume " << c.volume << " pan " << c.pan);
        Play(s, 7, c.volume, c.pan);
        // One glide for the previous case's sound on the same channel, then 100 frames to compare.
        std::vector<int16_t> out = Render(164);
        for (int i = kGlide; i < 164; ++i) { // the previous case's sound fades out first
            ASSERT_EQ(out[2 * i], c.left) << i;
            ASSERT_EQ(out[2 * i + 1], c.right) << i;
        }
    }
}

TEST_F(MixerTest, ResampledSineKeepsItsLevelOnEachSide)
{
    // A 1 kHz sine at 22,050 Hz, amplitude 16000, played at 0.5 panned to
    // -0.5: left at half amplitude, right at a quarter.
    snd::Sound* s = Load("sine.wav", wavfix::Pcm16(22050, 1, wavfix::Sine(22050, 1000, 16000, 22050)));
    Play(s, 5, 0.5f, -0.5f);
    std::vector<int16_t> out = Render(24000);
    // The RMS of a sine is its amplitude over the square root of 2, here about 11314, so about
    // 5657 is expected on the left and 2828 on the right. The 2 percent leaves room for the loss
    // in resampling.
    double amp = 16000 / std::sqrt(2.0);
    EXPECT_NEAR(Rms(out, 0, 1000, 19200), amp * 0.5, amp * 0.5 * 0.02);
    EXPECT_NEAR(Rms(out, 1, 1000, 19200), amp * 0.25, amp * 0.25 * 0.02);
}

// The sum reaches 64 * 20000 = 1,280,000, far outside 16 bits, and must be clamped to the limits
// rather than wrapped.
TEST_F(MixerTest, SixtyFourChannelsSaturateAndNeverWrap)
{
    snd::Sound* up = Load("up.wav", wavfix::Pcm16(44100, 1, Dc(20000, 4410)));
    snd::Sound* down = Load("down.wav", wavfix::Pcm16(44100, 1, Dc(-20000, 4410)));
    for (int c = 0; c < 64; ++c) {
        Play(up, c);
    }
    std::vector<int16_t> out = Render(1000);
    // Checked from the very first sample, as new sounds on idle channels do not glide in.
    for (int16_t v : out) {
        ASSERT_EQ(v, 32767);
    }
    // The old sounds still play here, so these plays cut them and their tails mix in for one
    // glide.
    for (int c = 0; c < 64; ++c) {
        Play(down, c);
    }
    out = Render(1000);
    // The index counts samples, not frames, hence twice the glide.
    for (size_t i = 2 * kGlide; i < out.size(); ++i) { // once the cut sounds have faded
        ASSERT_EQ(out[i], -32768);
    }
    // Sixty-four full-scale voices of opposite signs cancel exactly.
    for (int c = 0; c < 64; ++c) {
        Play(c % 2 ? up : down, c);
    }
    out = Render(100);
    for (size_t i = 2 * kGlide; i < out.size(); ++i) {
        ASSERT_EQ(out[i], 0);
    }
}

// At 24 kHz a source frame spans two output frames, so output frame i reads source position i / 2.
// Frame 3 lies midway between 100 and 200 and gives 150.
TEST_F(MixerTest, UpsamplingInterpolatesBetweenSourceFrames)
{
    std::vector<int16_t> ramp;
    for (int i = 0; i < 100; ++i) {
        ramp.push_back(static_cast<int16_t>(i * 100));
    }
    snd::Sound* s = Load("ramp.wav", wavfix::Pcm16(24000, 1, ramp));
    Play(s, 10);
    std::vector<int16_t> out = Render(300);
    // Frame 197 is the last that lies between two source frames, 9800 and 9900.
    for (int i = 0; i < 198; ++i) {
        ASSERT_EQ(out[2 * i], i * 50) << i;
    }
    // The last source frame is held for its own span, then the channel ends.
    EXPECT_EQ(out[2 * 198], 9900);
    EXPECT_EQ(out[2 * 199], 9900);
    EXPECT_EQ(out[2 * 200], 0);
    snd::Channel* ch;
    sys->getChannel(10, &ch);
    EXPECT_FALSE(ch->isPlaying());
}

TEST_F(MixerTest, StereoSourcesKeepTheirSides)
{
    std::vector<int16_t> st;
    for (int i = 0; i < 480; ++i) {
        st.push_back(1000);
        st.push_back(-3000);
    }
    snd::Sound* s = Load("st.wav", wavfix::Pcm16(48000, 2, st));
    // For a stereo source the pan scales the sides and does not move sound across: the left goes
    // from 1000 to 500 and none of it reaches the right.
    Play(s, 3, 1.0f, 0.5f); // balance: the left side is halved
    std::vector<int16_t> out = Render(10);
    EXPECT_EQ(out[0], 500);
    EXPECT_EQ(out[1], -3000);
}

TEST_F(MixerTest, OneShotFreesItsChannelAtItsEnd)
{
    snd::Sound* s = Load("shot.wav", wavfix::Pcm16(48000, 1, Dc(1000, 1000)));
    snd::Channel* ch = Play(s, 20);
    ch->setLoopCount(0);
    // Stops one frame short of the end, so that the channel must still be playing.
    std::vector<int16_t> out = Render(999);
    EXPECT_TRUE(ch->isPlaying());
    EXPECT_EQ(out[2 * 998], 1000);
    out = Render(10);
    EXPECT_EQ(out[0], 1000); // frame 999, the last one
    EXPECT_EQ(out[2], 0);
    EXPECT_FALSE(ch->isPlaying());
    snd::ChannelInfo info;
    ch->getInfo(&info);
    // The ended channel no longer refers to its sound, though the sound itself is still loaded.
    EXPECT_EQ(info.sound, nullptr);
    // Further calls on the free channel are harmless.
    EXPECT_EQ(ch->setVolume(0.5f), snd::Ok);
    EXPECT_EQ(ch->setPaused(false), snd::Ok);
    EXPECT_EQ(ch->stop(), snd::Ok);
    out = Render(10);
    EXPECT_EQ(out[0], 0);
}

// The first half holds value0 and the second value1, so a reader can tell where in a pass a frame
// lies.
std::vector<int16_t> Steps(int frames, int value0, int value1)
{
    std::vector<int16_t> v;
    for (int i = 0; i < frames; ++i) {
        v.push_back(static_cast<int16_t>(i < frames / 2 ? value0 : value1));
    }
    return v;
}

// A loop count of 2 means three passes, 300 frames in all; frame 310 is already silent. The file
// has no loop of its own, so the whole sound repeats.
TEST_F(MixerTest, LoopCountPlaysTheSoundThatManyMoreTimes)
{
    snd::Sound* s = Load("loop.wav", wavfix::Pcm16(48000, 1, Steps(100, 100, 200)), snd::ModeLoopNormal);
    snd::Channel* ch = Play(s, 30);
    ch->setLoopCount(2);
    std::vector<int16_t> out = Render(400);
    for (int pass = 0; pass < 3; ++pass) {
        // Frames 10 and 60 of a pass lie well inside its two halves.
        EXPECT_EQ(out[2 * (pass * 100 + 10)], 100) << pass;
        EXPECT_EQ(out[2 * (pass * 100 + 60)], 200) << pass;
    }
    EXPECT_EQ(out[2 * 310], 0);
    EXPECT_FALSE(ch->isPlaying());
}

TEST_F(MixerTest, SampleLoopOfTheFileLoopsUntilTheLoopCountEndsIt)
{
    // 0..99 = 1000, loop region 100..199 = 2000, tail 200..299 = 3000.
    std::vector<int16_t> v(300, 1000);
    for (int i = 100; i < 200; ++i) v[i] = 2000;
    for (int i = 200; i < 300; ++i) v[i] = 3000;
    snd::Sound* s = Load("smpl.wav", wavfix::Pcm16(48000, 1, v, true, 100, 199));
    snd::Channel* ch = Play(s, 1);
    std::vector<int16_t> out = Render(1050);
    EXPECT_EQ(out[2 * 50], 1000);
    // The region is entered once at frame 100 and then repeats without end: 950 frames are nine
    // and a half passes, with no sign of the head or the tail.
    for (int i = 100; i < 1050; ++i) {
        ASSERT_EQ(out[2 * i], 2000) << i;
    }
    EXPECT_TRUE(ch->isPlaying());
    // Out of loops: it plays on through its tail and ends.
    ch->setLoopCount(0);
    // Playback stands in the middle of the region, so about 50 frames of it remain, then the 100
    // of the tail, then silence.
    out = Render(400);
    int tail = 0;
    for (int i = 0; i < 400; ++i) {
        if (out[2 * i] == 3000) ++tail;
    }
    EXPECT_EQ(tail, 100);
    EXPECT_FALSE(ch->isPlaying());

    // Loop-off mode ignores the file's loop.
    snd::Sound* once = Load("smpl2.wav", wavfix::Pcm16(48000, 1, v, true, 100, 199), snd::ModeLoopOff);
    ch = Play(once, 2);
    out = Render(400);
    // Without the loop, output frame 250 is source frame 250, inside the tail.
    EXPECT_EQ(out[2 * 250], 3000);
    EXPECT_FALSE(ch->isPlaying());
}

// The ramp's value equals its frame number, so a sample at full level tells the playback position.
TEST_F(MixerTest, PausedChannelIsSilentAndKeepsItsPlace)
{
    std::vector<int16_t> ramp;
    for (int i = 0; i < 1000; ++i) ramp.push_back(static_cast<int16_t>(i));
    snd::Sound* s = Load("r.wav", wavfix::Pcm16(48000, 1, ramp));
    snd::Channel* ch = Play(s, 8);
    std::vector<int16_t> out = Render(100);
    EXPECT_EQ(out[2 * 99], 99);
    ch->setPaused(true);
    out = Render(500);
    // The cut fades over one glide, then silence.
    EXPECT_GT(out[0], 0);
    // Without the fade this sample would be 110.
    EXPECT_LT(out[2 * 10], 110);
    for (size_t i = 2 * kGlide; i < out.size(); ++i) ASSERT_EQ(out[i], 0);
    snd::ChannelInfo info;
    ch->getInfo(&info);
    EXPECT_TRUE(info.paused);
    // The faded tail does not count as playback: the position stays at the 100 frames heard before
    // the pause.
    EXPECT_EQ(info.position, 100u);
    ch->setPaused(false);
    out = Render(100);
    EXPECT_LT(out[0], 10);          // it rises from silence ...
    // The glide is over by frame 80, so the sample is source frame 100 + 80 at full level.
    EXPECT_EQ(out[2 * 80], 180);    // ... at the place where it stopped
}

TEST_F(MixerTest, StopFreesTheChannelAtOnceAndFadesWithinOneGlide)
{
    snd::Sound* s = Load("dc.wav", wavfix::Pcm16(48000, 1, Dc(6400, 48000)));
    snd::Channel* ch = Play(s, 40);
    Render(10);
    ch->stop();
    // The channel counts as free at once, even though its tail is still to be rendered.
    EXPECT_FALSE(ch->isPlaying());
    std::vector<int16_t> out = Render(100);
    for (int i = 0; i < kGlide; ++i) {
        // 6400 divides evenly by 64, so the tail drops by 100 a frame: 6300 in the first frame and
        // 0 in the last.
        EXPECT_EQ(out[2 * i], 6400 - 100 * (i + 1)) << i;
    }
    for (size_t i = 2 * kGlide; i < out.size(); ++i) ASSERT_EQ(out[i], 0);
    // A sound that was never heard leaves nothing behind.
    ch = Play(s, 41);
    // Stopped before anything was rendered, so there is no level to fade from.
    ch->stop();
    out = Render(10);
    EXPECT_EQ(out[0], 0);
}

TEST_F(MixerTest, VolumeChangesGlideWithoutAJump)
{
    snd::Sound* s = Load("dc.wav", wavfix::Pcm16(48000, 1, Dc(16000, 48000)));
    snd::Channel* ch = Play(s, 12, 1.0f);
    std::vector<int16_t> out = Render(10);
    EXPECT_EQ(out[18], 16000);
    ch->setVolume(0.0f);
    out = Render(100);
    int prev = 16000;
    for (int i = 0; i < 64; ++i) {
        int v = out[2 * i];
        EXPECT_LE(v, prev);
        // A glide step is 16000 / 64 = 250; the 1 allows for rounding.
        EXPECT_LE(prev - v, 16000 / 64 + 1) << i; // no step larger than one glide step
        prev = v;
    }
    EXPECT_EQ(out[2 * 63], 0);
    EXPECT_EQ(out[2 * 99], 0);
    // A pan change glides too.
    ch->setVolume(1.0f);
    // Lets the glide back to full volume finish, so that the next render shows the pan change
    // alone.
    Render(100);
    ch->setPan(1.0f);
    out = Render(100);
    EXPECT_GT(out[2 * 10], 0);
    EXPECT_LT(out[2 * 10], 16000);
    EXPECT_EQ(out[2 * 70], 0);
    // The right side was already at full level and a pan to the right leaves it there.
    EXPECT_EQ(out[2 * 70 + 1], 16000);
}

TEST_F(MixerTest, VolumeFadeFollowsEachFrameSetting)
{
    // A fade driven at 60 frames per second reaches each level it is given.
    snd::Sound* s = Load("dc.wav", wavfix::Pcm16(48000, 1, Dc(10000, 48000)));
    // 64 is the highest channel index, as the bad-call test below shows by having 65 refused.
    snd::Channel* ch = Play(s, 64, 0.0f);
    for (int step = 1; step <= 10; ++step) {
        ch->setVolume(step / 10.0f);
        std::vector<int16_t> out = Render(800);
        // 800 frames are a sixtieth of a second, far longer than a glide, so the last frame has
        // settled. The tolerance covers rounding of steps such as 0.3.
        EXPECT_NEAR(out[2 * 799], 1000 * step, 1) << step;
    }
}

TEST_F(MixerTest, ReusingAChannelCutsTheOldSound)
{
    snd::Sound* a = Load("a.wav", wavfix::Pcm16(48000, 1, Dc(1111, 48000)));
    snd::Sound* b = Load("b.wav", wavfix::Pcm16(48000, 1, Dc(2222, 48000)));
    Play(a, 6);
    Render(100);
    snd::Channel* ch = Play(b, 6);
    std::vector<int16_t> out = Render(100);
    // The old sound has lost one glide step, so the sum lies just below 1111 + 2222 = 3333.
    EXPECT_GT(out[0], 2222); // the old sound fades out under the new one
    EXPECT_LT(out[0], 3333);
    EXPECT_EQ(out[2 * kGlide], 2222);
    snd::ChannelInfo info;
    ch->getInfo(&info);
    EXPECT_EQ(info.sound, b);
    // Counted from the start of the new sound; the frames the old one had played do not carry
    // over.
    EXPECT_EQ(info.position, 100u);
}

TEST_F(MixerTest, ReleasingASoundStopsItsChannels)
{
    snd::Sound* a = Load("a.wav", wavfix::Pcm16(48000, 1, Dc(1111, 48000)));
    snd::Channel* c1 = Play(a, 1);
    snd::Channel* c2 = Play(a, 2);
    // Counts loaded sounds, not the two channels that play this one.
    EXPECT_EQ(sys->soundCount(), 1);
    a->release();
    EXPECT_FALSE(c1->isPlaying());
    EXPECT_FALSE(c2->isPlaying());
    EXPECT_EQ(sys->soundCount(), 0);
    std::vector<int16_t> out = Render(10);
    // Nothing was rendered before the release, so no tail is left to fade.
    EXPECT_EQ(out[0], 0);
}

TEST_F(MixerTest, BadCallsAreRefusedWithResults)
{
    snd::Channel* ch = nullptr;
    EXPECT_EQ(sys->getChannel(65, &ch), snd::ErrInvalidParam);
    EXPECT_EQ(sys->getChannel(-1, &ch), snd::ErrInvalidParam);
    // A refused call leaves the caller's pointer as it was.
    EXPECT_EQ(ch, nullptr);
    EXPECT_EQ(sys->playSound(nullptr, nullptr, false, &ch), snd::ErrInvalidParam);
    snd::Sound* s = nullptr;
    EXPECT_EQ(sys->createSound((dir / "missing.wav").c_str(), 0, nullptr, &s), snd::ErrFileNotFound);
    EXPECT_EQ(s, nullptr);
    // A RIFF header with the form type AVI instead of WAVE: the file exists but is not a usable
    // sound.
    Write("bad.wav", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '});
    EXPECT_EQ(sys->createSound((dir / "bad.wav").c_str(), 0, nullptr, &s), snd::ErrFileBad);
    // The fixture's system is already running, so its format and channel count can no longer be
    // changed.
    EXPECT_EQ(sys->setSoftwareFormat(44100), snd::ErrInitialized);
    EXPECT_EQ(sys->init(65, 0, nullptr), snd::ErrInitialized);
    std::vector<int16_t> buf(2);
    EXPECT_EQ(sys->renderOffline(nullptr, 1), snd::ErrInvalidParam);

    snd::System* other = nullptr;
    ASSERT_EQ(snd::System_Create(&other), snd::Ok);
    // The missing file is not what gets reported here: an uninitialized system refuses the call
    // before that matters.
    EXPECT_EQ(other->createSound((dir / "missing.wav").c_str(), 0, nullptr, &s), snd::ErrUninitialized);
    EXPECT_EQ(other->init(0, 0, nullptr), snd::ErrInvalidParam);
    other->release();
}

TEST_F(MixerTest, PlayWithoutAChannelTakesTheFirstFreeOne)
{
    snd::Sound* s = Load("dc.wav", wavfix::Pcm16(48000, 1, Dc(1, 48000)));
    snd::Channel* ch = nullptr;
    ASSERT_EQ(sys->playSound(s, nullptr, false, &ch), snd::Ok);
    EXPECT_EQ(ch->index(), 0);
    // The first play still holds channel 0, since nothing has been rendered in between, so the
    // search moves on to 1.
    ASSERT_EQ(sys->playSound(s, nullptr, false, &ch), snd::Ok);
    EXPECT_EQ(ch->index(), 1);
}

} // namespace
