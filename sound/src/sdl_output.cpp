// The SDL audio device: 16-bit stereo, pulled by SDL's callback thread.
#include "internal.h"

#include <SDL.h>

namespace snd {

namespace {

class SdlOutput final : public Output {
public:
    ~SdlOutput() override { Close(); }

    Result Open(int rate, int* gotRate, Pull pull, void* user) override
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return ErrOutputInit;
        }
        subsystem_ = true;
        pull_ = pull;
        user_ = user;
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
            return ErrOutputInit;
        }
        *gotRate = have.freq;
        SDL_PauseAudioDevice(device_, 0);
        return Ok;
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
