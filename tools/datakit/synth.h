// Synthesized sounds: the 37 effects and the 17 music tracks as 16-bit PCM
// WAV files (22,050 Hz mono). Effects meant to loop carry a 'smpl' loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

constexpr int kSampleRate = 22050;

struct Sound {
    std::vector<int16_t> samples;
    bool loop = false;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0; // exclusive
};

// The effect of the given name (the game's effect names); unknown names get
// a generic blip.
Sound SynthesizeEffect(const std::string& name);

// A music track: a melody of its own per stage (seeded by the track name),
// bass and drums, a few bars long, looping as a whole.
Sound SynthesizeMusic(const std::string& trackName, int seconds);

// RIFF/WAVE bytes: "fmt " PCM mono 16-bit, "data", and "smpl" when looped.
std::vector<uint8_t> EncodeWav(const Sound& sound);

} // namespace datakit
