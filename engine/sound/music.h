// Music: one looping stream at a time on channel 64, with fade-in, delayed
// fade-out and cross-fades to a queued track, and the level music resumed
// where the level's time puts it.
#pragma once

#include <cstdint>

constexpr int kMusicTrackCount = 17;

// The tracks by number: tuning key and file.
struct MusicTrackInfo {
    const char* name;
    const char* file;
};

inline constexpr MusicTrackInfo kMusicTracks[kMusicTrackCount] = {
    {"stage1", "music/zarn_stage1.wav"},     {"boss1", "music/zarn_boss.wav"},
    {"stage2", "music/zarn_stage2.wav"},     {"boss2", "music/zarn_boss.wav"},
    {"stage3", "music/zarn_stage3.wav"},     {"boss3", "music/zarn_boss.wav"},
    {"stage4", "music/zarn_stage4.wav"},     {"boss4", "music/zarn_boss.wav"},
    {"stage5", "music/zarn_stage5.wav"},     {"boss5", "music/zarn_boss.wav"},
    {"stage6", "music/zarn_stage6.wav"},     {"boss6", "music/zarn_boss.wav"},
    {"title", "music/zarn_title.wav"},       {"highscore", "music/zarn_highscore.wav"},
    {"gameover", "music/zarn_gameover.wav"}, {"fanfare", "music/zarn_fanfare.wav"},
    {"credits", "music/zarn_credits.wav"},
};

enum MusicStateCode : uint8_t {
    MusicSilent = 0,
    MusicCrossFading = 1,  // fading out toward the queued track
    MusicPlaying = 2,      // fading in or steady
    MusicFadingOut = 3,    // fading to silence after the delay
};

struct MusicState {
    uint8_t state;
    int32_t currentTrack;  // -1 when none
    int32_t queuedTrack;   // -1 when none; holds the track while it plays normally
    int32_t level;         // 0..1024
    int32_t fadeInStep;
    int32_t fadeOutStep;
    int32_t delay;         // frames before the fade-out begins
    int32_t startMs;       // where the queued track starts
};
const MusicState& GetMusicState();

// Silent, no track current or queued (start-up).
void ResetMusicState();

// Raises Exception for a track outside 0..16.
const char* GetMusicTrackName(int track);
const char* GetMusicTrackFile(int track);

void PlayMusic(int track, int32_t fadeOutStep, int32_t fadeInStep, int32_t startMs);
void FadeOutMusic(int32_t delay, int32_t step);
// Once per frame in every frame loop.
void UpdateMusic();
// The current level's stage or boss track, at the position its time gives.
void ResumeLevelMusic();
int CurrentMusicTrack();
