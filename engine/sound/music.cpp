/*
 * Runs a small state machine over one music channel. PlayMusic and FadeOutMusic record what is
 * wanted in the shared State; UpdateMusic, called once a frame, moves the level, starts or stops
 * the track and sets the channel's volume. A PlayMusic from silence is the one request that starts
 * its stream directly. Without a sound system the channel work is skipped and the states advance
 * as usual. ResumeLevelMusic works out a position in milliseconds and hands it to PlayMusic.
 */
#include "sound/music.h"

#include <algorithm>

#include "Exception.h"
#include "cards/leveltitle_tweak.h"
#include "level/level.h"
#include "levelrun/game_tweak.h"
#include "levelrun/level_state.h"
#include "levelrun/level_tweak.h"
#include "math/fixed.h"
#include "save/options.h"
#include "sound/mus_tweak.h"
#include "sound/sfx.h"
#include "sound/sound.h"

namespace {

// Full level. Fade steps are level units per frame, so a step of 16 takes 64 frames between
// silence and full.
constexpr int32_t kFull = 1024;

MusicState State = {MusicSilent, -1, -1, 0, 0, 0, 0, 0};

void CheckTrack(int track)
{
    if (track < 0 || track >= kMusicTrackCount) {
        throw Exception("");
    }
}

// A fade-out step of 0 (or less) would hold the music for ever: it counts
// as at once.
int32_t OutStep(int32_t step) { return step > 0 ? step : kFull; }

// Null without a sound system, which the callers take as nothing to do.
snd::Channel* MusicChannel()
{
    snd::System* sys = SoundSystem();
    snd::Channel* ch = nullptr;
    if (sys) {
        sys->getChannel(kMusicChannel, &ch);
    }
    return ch;
}

// Starts the track silent at the stored start position. When its stream
// cannot be made nothing sounds: the channel is stopped, so that a faded-out
// track never comes back under the new one's volume.
void StartTrack(int track)
{
    snd::System* sys = SoundSystem();
    snd::Channel* ch = MusicChannel();
    if (sys && ch) {
        snd::CreateInfo info;
        info.initialPositionMs = static_cast<uint32_t>(std::max<int32_t>(State.startMs, 0));
        snd::Sound* stream = nullptr;
        bool started = false;
        if (sys->createStream(kMusicTracks[track].file, snd::ModeLoopNormal, &info, &stream) == snd::Ok) {
            // Started paused, so that the volume is already 0 when the track is let go.
            if (sys->playSound(stream, ch, true, &ch) == snd::Ok && ch) {
                ch->setVolume(0.0f);
                ch->setPaused(false);
                started = true;
            } else {
                stream->release();
            }
        }
        if (!started) {
            ch = MusicChannel();
            if (ch) {
                ch->stop();
            }
        }
    }
    // Set even when the stream failed, so that later fades and cross-fades run their normal
    // course.
    State.currentTrack = track;
    State.queuedTrack = track;
    State.level = 0;
}

// One frame of a fade-out: the delay runs out first, then the level falls. With delay 2, level
// 1024 and step 512, two calls only wait, the third gives 512 and the fourth 0.
void FallOrWait()
{
    if (State.delay > 0) {
        --State.delay;
    } else {
        State.level = std::max(State.level - OutStep(State.fadeOutStep), 0);
    }
}

} // namespace

const MusicState& GetMusicState() { return State; }

void ResetMusicState() { State = MusicState{MusicSilent, -1, -1, 0, 0, 0, 0, 0}; }

const char* GetMusicTrackName(int track)
{
    CheckTrack(track);
    return kMusicTracks[track].name;
}

const char* GetMusicTrackFile(int track)
{
    CheckTrack(track);
    return kMusicTracks[track].file;
}

int CurrentMusicTrack() { return State.currentTrack; }

// From silence the track starts at once and fadeOutStep is not used. Otherwise it is queued, and
// UpdateMusic starts it when the old track's level is 0. Start position and fade-in are stored at
// once, so of several calls during a cross-fade the last one decides.
void PlayMusic(int track, int32_t fadeOutStep, int32_t fadeInStep, int32_t startMs)
{
    CheckTrack(track);
    State.startMs = startMs;
    State.fadeInStep = fadeInStep;
    switch (State.state) {
    case MusicSilent:
        StartTrack(track);
        State.state = MusicPlaying;
        break;
    case MusicPlaying:
        State.state = MusicCrossFading;
        State.fadeOutStep = fadeOutStep;
        State.delay = 0;
        State.queuedTrack = track;
        break;
    default:
        State.state = MusicCrossFading;
        State.fadeOutStep = std::max(State.fadeOutStep, fadeOutStep);
        State.delay = 0;
        State.queuedTrack = track;
        break;
    }
}

// Requests during a fade merge: delay 60 with step 8, then delay 10 with step 4, leaves delay 10
// and step 8.
void FadeOutMusic(int32_t delay, int32_t step)
{
    switch (State.state) {
    case MusicPlaying:
        State.state = MusicFadingOut;
        State.fadeOutStep = step;
        State.delay = delay;
        break;
    case MusicFadingOut:
        State.delay = std::min(State.delay, delay);
        State.fadeOutStep = std::max(State.fadeOutStep, step);
        break;
    case MusicCrossFading:
        State.delay = std::min(State.delay, delay);
        State.fadeOutStep = std::max(State.fadeOutStep, step);
        State.fadeInStep = 0; // the queued track is dropped as soon as it would start
        break;
    default:
        break;
    }
}

void UpdateMusic()
{
    switch (State.state) {
    case MusicSilent:
        return;
    case MusicPlaying:
        // Seen when a track was started from silence with no fade-in: its level is still 0, so the
        // next frame stops it.
        if (State.fadeInStep == 0) {
            State.state = MusicFadingOut;
        }
        State.level = std::clamp(State.level + State.fadeInStep, 0, kFull);
        break;
    case MusicFadingOut:
        if (State.level == 0 && State.queuedTrack != -1) {
            if (snd::Channel* ch = MusicChannel()) {
                ch->stop(); // frees the stream too
            }
            State.queuedTrack = -1;
            State.currentTrack = -1;
            State.state = MusicSilent;
        }
        FallOrWait();
        break;
    case MusicCrossFading:
        if (State.level == 0) {
            StartTrack(State.queuedTrack);
            if (State.fadeInStep == 0) {
                State.state = MusicFadingOut;
                State.delay = 0;
            } else {
                State.state = MusicPlaying;
            }
        }
        FallOrWait();
        break;
    default:
        break;
    }
    float volume = 0.0f;
    if (State.currentTrack >= 0) {
        // Tuning, option in thirds and fade level multiply: 255, 3 and 512 give 0.5.
        volume = static_cast<float>(MusTweak.volume[static_cast<size_t>(State.currentTrack)] / 255.0 *
                                    (GameOptions.musicVolume / 3.0) * (State.level / 1024.0));
    }
    if (snd::Channel* ch = MusicChannel()) {
        ch->setVolume(volume);
    }
}

void ResumeLevelMusic()
{
    size_t level = std::min<size_t>(LevelIndex, 5);
    // Stage and boss tracks alternate, so level 2 has stage track 4 ("stage3") and boss track 5.
    int stage = static_cast<int>(2 * level);
    if (BossMusicRunning) {
        int64_t ms = static_cast<int64_t>(BossMusicFrames) * 1000 / 60;
        PlayMusic(stage + 1, GameTweak.boss_music_fade_speed[0], GameTweak.boss_music_fade_speed[1],
                  static_cast<int32_t>(std::clamp<int64_t>(ms, 0, INT32_MAX)));
        return;
    }
    // Counted in frames: a scrollX of 300 at speed 256 is 600 frames, to which the title's phases
    // are added.
    int64_t frames = SafeDiv64(static_cast<int64_t>(ActiveLevel.scrollX) * 512, LevelTweak.scroll_speed[level]) -
                     LeveltitleTweak.music_time[level] + LeveltitleTweak.fade_in_time +
                     LeveltitleTweak.stay_time + LeveltitleTweak.fade_out_time + LeveltitleTweak.after_delay;
    // At 60 frames a second, 600 frames are 10000 ms; a negative result starts the track at 0.
    int64_t ms = frames * 1000 / 60;
    PlayMusic(stage, kFull, GameTweak.checkpoint_music_fade_in_speed,
              static_cast<int32_t>(std::clamp<int64_t>(ms, 0, INT32_MAX)));
}
