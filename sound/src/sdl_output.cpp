// The SDL audio device: 16-bit stereo, pulled by SDL's callback thread.
#include "internal.h"

#include <SDL.h>

#include <cstdio>

namespace snd {

namespace {

class SdlOutput final : public Output {
public:
    ~SdlOutput() override { Close(); }

    // Opens the default device; when none can be opened, SDL's dummy driver
    // stands in (it pulls the mix in real time and plays nothing), so that a
    // machine without sound still runs the game, silently.
    Result Open(int rate, int* gotRate, Pull pull, void* user) override
    {
        pull_ = pull;
        user_ = user;
        if (OpenDevice(rate, gotRate)) {
            return Ok;
        }
        std::printf("No sound device could be opened (%s): running without sound.\n", SDL_GetError());
        std::fflush(stdout);
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        const bool silent = OpenDevice(rate, gotRate);
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        return silent ? Ok : ErrOutputInit;
    }

    void Close() override
    {
        if (device_ != 0) {
            SDL_CloseAudioDevice(device_); // waits for a running callback
            device_ = 0;
        }
        if (subsystem_) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            subsystem_ = false;
        }
    }

private:
    bool OpenDevice(int rate, int* gotRate)
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return false;
        }
        subsystem_ = true;
        SDL_AudioSpec want{};
        want.freq = rate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlOutput::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device_ == 0) {
            Close();
            return false;
        }
        *gotRate = have.freq;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    static void SDLCALL Callback(void* userdata, Uint8* stream, int len)
    {
        auto* self = static_cast<SdlOutput*>(userdata);
        self->pull_(self->user_, reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(len) / 4);
    }

    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
    Pull pull_ = nullptr;
    void* user_ = nullptr;
};

} // namespace

std::unique_ptr<Output> MakeSdlOutput() { return std::make_unique<SdlOutput>(); }

} // namespace snd
