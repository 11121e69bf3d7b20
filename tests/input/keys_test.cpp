// Key names, characters, and the table between the library's key codes and
// SDL's scancodes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <set>
#include <string>

#include "input/keys.h"
#include "platform/sdl_input.h"
#include "platform/sdl_input_keys.h"
#include "vantrel_qvd.h"

namespace {

using qvd::input::TranslateCharacter;
using qvd::platform::KeyCodeOfSdlScancode;
using qvd::platform::SdlScancodeOfKeyCode;

// Checks the library's key lookups without starting the library: names for key codes, characters
// for a key under its modifiers, UTF-8 text turned into code page bytes, and the two-way map
// between key codes and SDL scancodes. Larger sets of cases are rows of input and expected result
// run through a loop, with the failing code or text streamed into the message. Modifier state is
// passed in as an array indexed by key code, so setting an entry to 1 stands in for holding that
// key. Each test builds its own array, so the tests share no state and need no order.
TEST(KeyNames, NamedScanCodesJoysticksAndUnnamedCodes)
{
    // Joystick codes start at 256 with 32 codes for each joystick: four directions, sixteen
    // buttons and twelve codes without a name. Code 300 is 256 + 32 + 12, so it belongs to the
    // second joystick, and 12 - 4 + 1 makes it button 9.
    const struct {
        uint32_t code;
        const char* name;
    } cases[] = {
        {1, "escape"}, {11, "0"}, {26, "("}, {41, "^"}, {43, "\\"}, {55, "[*]"},
        {57, "space"}, {68, "F10"}, {83, "[.]"}, {84, "?"}, {90, "?"}, {102, "F15"},
        {156, "[enter]"}, {162, "play / pause"}, {203, "left"}, {211, "delete"},
        {237, "media select"}, {238, "?"}, {255, "?"},
        {256, "Joystick1 left"}, {257, "Joystick1 right"}, {258, "Joystick1 up"},
        {259, "Joystick1 down"}, {260, "Joystick1 button 1"}, {275, "Joystick1 button 16"},
        {276, "?"}, {287, "?"}, {300, "Joystick2 button 9"}, {467, "Joystick7 button 16"}, {479, "?"},
        {480, "Joystick8 left"}, {499, "Joystick8 button 16"}, {500, "?"}, {511, "?"},
    };
    for (const auto& c : cases) {
        const char* name = QVD_GetKeyName(c.code);
        ASSERT_NE(name, nullptr) << c.code;
        EXPECT_STREQ(name, c.name) << c.code;
    }
    // Null means the code is out of range, while a code in range without a name gives "?". Callers
    // that print the name have to handle both.
    EXPECT_EQ(QVD_GetKeyName(0), nullptr);
    EXPECT_EQ(QVD_GetKeyName(512), nullptr);
    EXPECT_EQ(QVD_GetKeyName(0xFFFFFFFFu), nullptr);
}

TEST(KeyNames, EveryCodeFrom1To511HasAName)
{
    int named = 0;
    for (uint32_t c = 1; c < 512; ++c) {
        const char* name = QVD_GetKeyName(c);
        ASSERT_NE(name, nullptr) << c;
        ASSERT_GT(std::strlen(name), 0u) << c;
        // Counting the real names catches one added to or lost from a part of the table that the
        // rows of the test above don't touch.
        if (std::strcmp(name, "?") != 0) {
            ++named;
        }
    }
    // 129 named scan codes and 8 x 20 joystick keys.
    EXPECT_EQ(named, 129 + 160);
}

TEST(KeyCharacters, ShiftCapsAndCtrl)
{
    uint8_t keys[256] = {};
    EXPECT_EQ(TranslateCharacter('a', keys, false), 'a');
    EXPECT_EQ(TranslateCharacter('a', keys, true), 'A');
    EXPECT_EQ(TranslateCharacter('1', keys, true), '1');  // caps shifts letters only
    EXPECT_EQ(TranslateCharacter(13, keys, false), 13);
    EXPECT_EQ(TranslateCharacter(0, keys, false), 0);
    EXPECT_EQ(TranslateCharacter(127, keys, false), 0);
    keys[54] = 1;  // right shift
    EXPECT_EQ(TranslateCharacter('a', keys, false), 'A');
    // Shift and caps lock cancel out for a letter.
    EXPECT_EQ(TranslateCharacter('a', keys, true), 'a');
    EXPECT_EQ(TranslateCharacter('1', keys, false), '!');
    EXPECT_EQ(TranslateCharacter('/', keys, false), '?');
    EXPECT_EQ(TranslateCharacter(' ', keys, false), ' ');
    keys[54] = 0;
    keys[157] = 1;  // right ctrl
    // Ctrl turns a letter into its control character: 'c' is 99, and 99 - 96 is 3. A digit has no
    // such character and gives 0, while 8 already is one and stays as it is.
    EXPECT_EQ(TranslateCharacter('c', keys, false), 3);
    EXPECT_EQ(TranslateCharacter('1', keys, false), 0);
    EXPECT_EQ(TranslateCharacter(8, keys, false), 8);
    keys[157] = 0;
    keys[56] = 1;  // alt alone changes nothing
    EXPECT_EQ(TranslateCharacter('x', keys, false), 'x');
}

TEST(KeyCharacters, UsLayout)
{
    EXPECT_EQ(qvd::input::UsLayoutCharacter(30), 'a');
    EXPECT_EQ(qvd::input::UsLayoutCharacter(2), '1');
    EXPECT_EQ(qvd::input::UsLayoutCharacter(57), ' ');
    EXPECT_EQ(qvd::input::UsLayoutCharacter(28), 13);
    // Left shift and the up arrow are real keys that type nothing, so 0 here means no character
    // rather than a bad code.
    EXPECT_EQ(qvd::input::UsLayoutCharacter(42), 0);
    EXPECT_EQ(qvd::input::UsLayoutCharacter(200), 0);
}

TEST(SdlKeyTable, KnownPairs)
{
    const struct {
        uint8_t code;
        SDL_Scancode scancode;
    } cases[] = {
        {1, SDL_SCANCODE_ESCAPE}, {2, SDL_SCANCODE_1}, {11, SDL_SCANCODE_0},
        {16, SDL_SCANCODE_Q}, {17, SDL_SCANCODE_W}, {30, SDL_SCANCODE_A},
        {41, SDL_SCANCODE_GRAVE}, {44, SDL_SCANCODE_Z}, {57, SDL_SCANCODE_SPACE},
        {59, SDL_SCANCODE_F1}, {86, SDL_SCANCODE_NONUSBACKSLASH}, {87, SDL_SCANCODE_F11},
        {156, SDL_SCANCODE_KP_ENTER}, {157, SDL_SCANCODE_RCTRL}, {184, SDL_SCANCODE_RALT},
        {200, SDL_SCANCODE_UP}, {203, SDL_SCANCODE_LEFT}, {205, SDL_SCANCODE_RIGHT},
        {208, SDL_SCANCODE_DOWN}, {201, SDL_SCANCODE_PAGEUP}, {209, SDL_SCANCODE_PAGEDOWN},
        {219, SDL_SCANCODE_LGUI}, {237, SDL_SCANCODE_MEDIASELECT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SdlScancodeOfKeyCode(c.code), c.scancode) << int(c.code);
        EXPECT_EQ(KeyCodeOfSdlScancode(c.scancode), c.code) << int(c.code);
    }
    // 0 is the answer for no key. The values just below and just past SDL's range are tried
    // because a plain table lookup would read outside the table there.
    EXPECT_EQ(KeyCodeOfSdlScancode(SDL_SCANCODE_UNKNOWN), 0);
    EXPECT_EQ(KeyCodeOfSdlScancode(static_cast<SDL_Scancode>(-1)), 0);
    EXPECT_EQ(KeyCodeOfSdlScancode(static_cast<SDL_Scancode>(SDL_NUM_SCANCODES)), 0);
}

TEST(SdlKeyTable, RoundTripsAndCoversEveryNamedKey)
{
    std::set<int> scancodes;
    for (int code = 0; code < 256; ++code) {
        const SDL_Scancode s = SdlScancodeOfKeyCode(static_cast<uint8_t>(code));
        // Code 0 has a null name, which strcmp can't take, so code 1 is looked up in its place.
        // The result doesn't matter, as the check below skips code 0.
        const bool named = std::strcmp(QVD_GetKeyName(code == 0 ? 1 : code), "?") != 0;
        if (s == SDL_SCANCODE_UNKNOWN) {
            // Only these named keys have no SDL scancode.
            if (code != 0 && named) {
                EXPECT_TRUE(code == 146 || code == 147 || code == 227) << code;
            }
            continue;
        }
        // insert reports false for a scancode already in the set, which would mean that two key
        // codes share it and one of them could not round trip.
        EXPECT_TRUE(scancodes.insert(s).second) << "scancode used twice: " << code;
        EXPECT_EQ(KeyCodeOfSdlScancode(s), code);
    }
    // The loop above starts from key codes, so it can't see a further scancode that leads to a
    // code owned by another one. Walking all scancodes finds that case.
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
        const uint8_t code = KeyCodeOfSdlScancode(static_cast<SDL_Scancode>(s));
        if (code != 0) {
            EXPECT_EQ(SdlScancodeOfKeyCode(code), s);
        }
    }
    // The keys the game maps to buttons and debug functions.
    for (int code : {1, 15, 16, 17, 28, 29, 30, 31, 32, 33, 41, 42, 56, 59, 60, 61, 62, 63, 64, 65,
                     66, 67, 68, 86, 184, 200, 201, 203, 205, 208, 209}) {
        EXPECT_NE(SdlScancodeOfKeyCode(static_cast<uint8_t>(code)), SDL_SCANCODE_UNKNOWN) << code;
    }
}

TEST(KeyCharacters, Utf8TextInTheCodePage)
{
    // The first character goes into the low byte and the second into the high byte, so "ab" is
    // 0x61 | (0x62 << 8), or 0x6261. A character without a byte in the code page takes up no
    // place, so the one after it still lands in the low byte.
    const struct {
        const char* text;
        uint16_t expected;
    } cases[] = {
        {"", 0},
        {"a", 'a'},
        {"ab", 'a' | ('b' << 8)},
        {"abc", 'a' | ('b' << 8)},         // two at most
        {"\xC3\xA4", 0xE4},                // a umlaut
        {"\xC3\x9F", 0xDF},                // sharp s
        {"\xE2\x82\xAC", 0x80},            // euro sign
        {"\xE2\x80\x9E", 0x84},            // low double quote
        {"\xC5\xB8", 0x9F},                // Y with diaeresis
        {"\xC2\x81", 0},                   // a control character the code page has no byte for
        {"\xD0\x96x", 'x'},                // a Cyrillic letter is left out
        {"\xF0\x9F\x98\x80", 0},           // so is a character beyond the first plane
        {"\xC3", 0},                       // a broken sequence
        {"\x80q", 'q'},                     // a stray continuation byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qvd::input::CharactersOfUtf8(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(qvd::input::CharactersOfUtf8(nullptr), 0);
}

TEST(KeyCharacters, KeysTheSystemGaveNoTextFor)
{
    uint8_t keys[512] = {};
    using qvd::input::CharacterWithoutText;
    EXPECT_EQ(CharacterWithoutText('z', keys, false), 'z');
    // The fallback knows only the layout's unshifted key. Where a modifier would make the layout
    // choose another character it gives 0 instead of guessing, while control characters such as
    // return pass through.
    EXPECT_EQ(CharacterWithoutText('z', keys, true), 0);
    EXPECT_EQ(CharacterWithoutText(13, keys, true), 13);
    EXPECT_EQ(CharacterWithoutText(0, keys, false), 0);
    EXPECT_EQ(CharacterWithoutText(0xE4, keys, false), 0);
    keys[42] = 1;
    EXPECT_EQ(CharacterWithoutText('7', keys, false), 0);  // the layout's shifted 7 is unknown
    EXPECT_EQ(CharacterWithoutText(8, keys, false), 8);
    keys[42] = 0;
    keys[157] = 1;
    EXPECT_EQ(CharacterWithoutText('c', keys, false), 3);
    EXPECT_EQ(CharacterWithoutText('1', keys, false), 0);
    EXPECT_EQ(CharacterWithoutText(27, keys, false), 27);
    keys[184] = 1;
    // Ctrl together with right alt no longer makes a control character, so 3 becomes 0. Right alt
    // alone gives 0 as well, unlike TranslateCharacter above, where alt left the character
    // unchanged.
    EXPECT_EQ(CharacterWithoutText('c', keys, false), 0);
    keys[157] = 0;
    EXPECT_EQ(CharacterWithoutText('c', keys, false), 0);
}

TEST(SdlJoystick, AxisScale)
{
    EXPECT_EQ(qvd::platform::JoystickAxisOfSdl(32767), 1000);
    EXPECT_EQ(qvd::platform::JoystickAxisOfSdl(-32768), -1000);
    EXPECT_EQ(qvd::platform::JoystickAxisOfSdl(0), 0);
    // The fraction is dropped, not rounded: 29491 * 1000 / 32767 is 900.02 and gives 900, while
    // 26213 * 1000 / 32767 is 799.99 and gives 799. Dividing by 32768 would already turn 26214
    // into 799.
    EXPECT_EQ(qvd::platform::JoystickAxisOfSdl(29491), 900);
    EXPECT_EQ(qvd::platform::JoystickAxisOfSdl(26214), 800);
    EXPECT_EQ(qvd::platform::JoystickAxisOfSdl(26213), 799);
    EXPECT_EQ(qvd::platform::JoystickAxisOfSdl(-26215), -800);
}

}  // namespace
