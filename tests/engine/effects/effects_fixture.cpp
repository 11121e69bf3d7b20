/*
 * Builds small sprite banks and sound files in code and gives the effect tests their set-up and
 * tear-down. Banks are described as structures, encoded to bytes and passed to the game's own
 * loader, so the tests go through real loading without data files. The sound and render fixtures
 * extend the basic one: each runs the basic set-up first and the basic tear-down last. Tests rely
 * on the frame numbers and texture positions chosen here, so a change to a bank changes their
 * expected values.
 */
#include "effects_fixture.h"

#include <cstring>

#include "banks/bank_ids.h"
#include "sound/sfx.h"
#include "sound/sound.h"
#include "startup/game_state.h"

namespace effects_test {

namespace {

// Indexed by blast size: large, mid, hit. Both hex digits of every channel are equal, so four bits
// per channel hold these colours without loss.
constexpr uint32_t kBlastColours[3] = {0xFFFF8844u, 0xFFFFFF00u, 0xFFFFFFFFu};

zarn_writers::SpbFrame Frame(int tx, int ty, int w, int h)
{
    zarn_writers::SpbFrame f;
    f.tx = uint16_t(tx);
    f.ty = uint16_t(ty);
    f.w = int16_t(w);
    f.h = int16_t(h);
    f.cw = int16_t(w);
    f.ch = int16_t(h);
    return f;
}

zarn_writers::SpbAnimation Anim(const char* name, int first, int w, int h)
{
    zarn_writers::SpbAnimation a;
    a.name = name;
    // Stored in one byte, so an animation has to start at frame 255 or lower.
    a.firstFrame = uint8_t(first);
    a.width = uint16_t(w);
    a.height = uint16_t(h);
    a.boxWidth = uint16_t(w);
    a.boxHeight = uint16_t(h);
    return a;
}

// A 256 x 256 A4R4G4B4 image, transparent but for the rectangles given.
struct Paint {
    int x, y, w, h;
    uint32_t colour;
};
zarn_writers::SpbImage Image(const std::vector<Paint>& rects)
{
    zarn_writers::SpbImage img;
    img.format = 4;
    img.width = 256;
    img.height = 256;
    // Zero has an alpha of 0, which makes the unpainted area transparent.
    img.pixels.assign(256 * 256, 0);
    // Later rectangles overwrite earlier ones. There is no clipping, so a rectangle must lie
    // within the 256 x 256 pixels.
    for (const Paint& p : rects) {
        for (int y = p.y; y < p.y + p.h; ++y) {
            for (int x = p.x; x < p.x + p.w; ++x) {
                img.pixels[size_t(y) * 256 + x] = zarn_writers::SpbPackA4R4G4B4(p.colour);
            }
        }
    }
    return img;
}

// One tone of 0.05 s per effect, enough to be seen playing.
std::vector<uint8_t> ToneWav(int id)
{
    // At 22050 samples a second this is 1102 / 22050, just under 0.05 s.
    const uint32_t samples = 1102;
    std::vector<uint8_t> out;
    // WAV numbers are little-endian, so the lowest byte goes out first.
    auto u32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(uint8_t(v >> (8 * i)));
        }
    };
    auto u16 = [&out](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte header: 36 bytes of headers plus 2204 of samples
    // make 2240.
    u32(36 + samples * 2);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    // Bytes per second: 22050 samples of 2 bytes on one channel.
    u32(44100);
    u16(2);
    u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(samples * 2);
    for (uint32_t i = 0; i < samples; ++i) {
        // A square wave that flips when bit 6 of the product changes. For id 0 the product is 60
        // at sample 6 and 70 at sample 7, so the first flip comes at sample 7; a larger id flips
        // sooner.
        u16(uint16_t(((i * (10 + id)) & 64) ? 6000 : -6000));
    }
    return out;
}

} // namespace

uint32_t BlastColour(int size) { return kBlastColours[size]; }

// Frames 0 to 19 are large, 20 to 39 mid and 40 to 45 hit, and the frames of one size share a
// single image rectangle. Without `withHit` the hit frames remain and just the animation that
// names them is absent, so a lookup by name fails.
zarn_writers::SpbBank ExplosionsBank(bool withHit)
{
    zarn_writers::SpbBank b;
    for (int i = 0; i < 20; ++i) {
        b.frames.push_back(Frame(0, 0, 76, 76));
    }
    for (int i = 0; i < 20; ++i) {
        b.frames.push_back(Frame(0, 128, 128, 128));
    }
    for (int i = 0; i < 6; ++i) {
        b.frames.push_back(Frame(128, 0, 32, 32));
    }
    b.animations.push_back(Anim("explo", 0, 76, 76));
    b.animations.push_back(Anim("explo_mid", 20, 128, 128));
    if (withHit) {
        b.animations.push_back(Anim("hit", 40, 32, 32));
    }
    b.image = Image(
        {{0, 0, 76, 76, kBlastColours[0]}, {0, 128, 128, 128, kBlastColours[1]}, {128, 0, 32, 32, kBlastColours[2]}});
    return b;
}

zarn_writers::SpbBank StandardBank()
{
    zarn_writers::SpbBank b;
    // Eight bullet frames come first so that the particles start at frame 8. They point at an
    // unpainted part of the image; the painted strip covers the 16 particle frames of 8 pixels.
    for (int i = 0; i < 8; ++i) {
        b.frames.push_back(Frame(64, 64, 16, 16));
    }
    for (int i = 0; i < 16; ++i) {
        b.frames.push_back(Frame(8 * i, 0, 8, 8));
    }
    b.animations.push_back(Anim("bullet", 0, 16, 16));
    b.animations.push_back(Anim("particles", 8, 8, 8));
    b.image = Image({{0, 0, 128, 8, kParticleColour}});
    return b;
}

zarn_writers::SpbBank StarBank()
{
    zarn_writers::SpbBank b;
    // Five frames ahead of the stars put layer l at frame 5 + l.
    for (int i = 0; i < 5; ++i) {
        b.frames.push_back(Frame(64, 64, 16, 16));
    }
    for (int l = 0; l < 10; ++l) {
        // Sizes vary with the layer so that a wrong frame shows up as a wrong size: layer 4 is 4 x
        // 4 and layer 9 is 2 x 6.
        b.frames.push_back(Frame(8 * l, 0, 2 + 2 * (l % 3), 4 + 2 * (l % 2)));
    }
    b.animations.push_back(Anim("stars", 5, 2, 4));
    b.image = Image({{0, 0, 80, 8, kStarColour}});
    return b;
}

zarn_writers::SpbBank SpanBank(int16_t w, int16_t h, const std::vector<uint16_t>& rows,
                               const std::vector<uint16_t>& columns)
{
    zarn_writers::SpbBank b;
    zarn_writers::SpbFrame f = Frame(0, 0, w, h);
    // Both are word offsets into spanWords. The column words follow the row words, so with 5 row
    // words the columns start at 5.
    f.rowSpans = 0;
    f.columnSpans = uint16_t(rows.size());
    b.frames.push_back(f);
    b.spanWords = rows;
    b.spanWords.insert(b.spanWords.end(), columns.begin(), columns.end());
    b.animations.push_back(Anim("anim", 0, w, h));
    b.image = Image({});
    return b;
}

void LoadBank(int slot, int32_t bankId, const zarn_writers::SpbBank& bank, bool texture)
{
    const std::vector<uint8_t> bytes = zarn_writers::EncodeSpb(bank);
    // The encoded bytes are a local buffer that lasts until this function returns.
    LoadGraphicsBankFromMemory(slot, bankId, texture ? 0 : 1, bytes.data(), bytes.size());
}

void EffectsTest::SetUp()
{
    previousFatal_ = SetFatalHandler(FatalThrowHandler);
    ResetGameState();
}

void EffectsTest::TearDown()
{
    FreeAllBankResources();
    ResetBankSlots();
    SetFatalHandler(previousFatal_);
}

void EffectsTest::LoadEffectBanks(bool texture)
{
    LoadBank(0, BankId::standard, StandardBank(), texture);
    LoadBank(2, BankId::explosions, ExplosionsBank(), texture);
    LoadBank(6, BankId::bg1, StarBank(), texture);
}

// Writes one tone per entry of the effect table into "_sfx" and makes its sibling "prog" the
// current folder, so the effects lie at "../_sfx" when the sound system starts.
void EffectsSoundTest::SetUp()
{
    EffectsTest::SetUp();
    previousDir_ = std::filesystem::current_path();
    std::filesystem::create_directories(root_.path() / "_sfx");
    std::filesystem::create_directories(root_.path() / "prog");
    for (int i = 0; i < SfxCount; ++i) {
        testing_support::WriteFile(root_.path() / "_sfx" / (std::string(kSfxTable[i].name) + ".wav"), ToneWav(i));
    }
    std::filesystem::current_path(root_.path() / "prog");
    SoundOutputConfig config;
    config.offline = true;
    InitSoundWithOutput(config);
    UpdateSfxVolumes();
    ResetSfxState();
}

void EffectsSoundTest::TearDown()
{
    ShutdownSound();
    std::filesystem::current_path(previousDir_);
    EffectsTest::TearDown();
}

// Returns the effect playing on a channel, -1 when the channel is silent, or -2 when it plays a
// sound that is not in the effect table. The effect is found by comparing sound handles, so the
// lowest matching id wins.
int EffectsSoundTest::SoundOn(int channel)
{
    snd::Channel* ch = nullptr;
    SoundSystem()->getChannel(channel, &ch);
    snd::ChannelInfo info;
    ch->getInfo(&info);
    if (!info.playing) {
        return -1;
    }
    for (int id = 0; id < SfxCount; ++id) {
        if (info.sound == SfxSound(id)) {
            return id;
        }
    }
    return -2;
}

void EffectsRenderTest::SetUp()
{
    EffectsTest::SetUp();
    testing_support::UseHeadlessLibrary(&clock_);
    qvd::core::EnableFrameCapture(true);
    QVD_Init();
    // The 640 x 480 mode sets the screen width that the draw tests expect, such as water bands 640
    // pixels wide.
    ASSERT_NE(QVD_SetVideoMode(QVD_VideoMode(640, 480, QVD_FORMAT_X8R8G8B8, 0), 0x10), nullptr);
}

void EffectsRenderTest::TearDown()
{
    // The banks' textures are released while the library is still running. EffectsTest::TearDown
    // makes the same call again afterwards, so it must accept banks that are already freed.
    FreeAllBankResources();
    testing_support::QuitHeadlessLibrary();
    qvd::core::EnableFrameCapture(false);
    EffectsTest::TearDown();
}

} // namespace effects_test
