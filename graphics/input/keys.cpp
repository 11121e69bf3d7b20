/*
 * Holds the lookups between key codes, modifier bits, names and characters. Names come from a
 * table built at compile time, so KeyName only checks the range and indexes. Modifier bits are
 * derived either from a whole key array or from one key code. For characters there are two routes:
 * the US layout, where UsLayoutCharacter gives the base that TranslateCharacter then modifies, and
 * text from the system, which CharactersOfUtf8 packs into two bytes, with CharacterWithoutText for
 * keys that came without any. No function here changes shared state.
 */
#include "input/keys.h"

#include "vantrel_qvd.h"

namespace qvd::input {

namespace {

struct ModifierBit {
    uint8_t code;
    uint32_t bit;
};

// Unlike ModifierKeyBit, this table includes both alt keys. The lock entries report the key's own
// array entry, not whether the lock is switched on.
constexpr ModifierBit kMaskKeys[] = {
    {kKeyLeftShift, QVD_MOD_LSHIFT},  {kKeyRightShift, QVD_MOD_RSHIFT},
    {kKeyLeftCtrl, QVD_MOD_LCTRL},    {kKeyRightCtrl, QVD_MOD_RCTRL},
    {kKeyLeftAlt, QVD_MOD_LALT},      {kKeyRightAlt, QVD_MOD_RALT},
    {kKeyCapsLock, QVD_MOD_CAPSLOCK}, {kKeyNumLock, QVD_MOD_NUMLOCK},
    {kKeyScrollLock, QVD_MOD_SCROLLLOCK},
};

// Names of the scan codes 0-255 (null: "?").
struct ScanName {
    uint8_t code;
    const char* name;
};

// The order is free, as each name is stored by its code. Codes left out keep the "?" set
// beforehand.
constexpr ScanName kScanNames[] = {
    {1, "escape"}, {2, "1"}, {3, "2"}, {4, "3"}, {5, "4"}, {6, "5"}, {7, "6"}, {8, "7"},
    {9, "8"}, {10, "9"}, {11, "0"}, {12, "-"}, {13, "="}, {14, "backspace"}, {15, "tab"},
    {16, "q"}, {17, "w"}, {18, "e"}, {19, "r"}, {20, "t"}, {21, "y"}, {22, "u"}, {23, "i"},
    {24, "o"}, {25, "p"}, {26, "("}, {27, ")"}, {28, "return"}, {29, "left ctrl"},
    {30, "a"}, {31, "s"}, {32, "d"}, {33, "f"}, {34, "g"}, {35, "h"}, {36, "j"}, {37, "k"},
    {38, "l"}, {39, ";"}, {40, "'"}, {41, "^"}, {42, "left shift"}, {43, "\\"},
    {44, "z"}, {45, "x"}, {46, "c"}, {47, "v"}, {48, "b"}, {49, "n"}, {50, "m"},
    {51, ","}, {52, "."}, {53, "/"}, {54, "right shift"}, {55, "[*]"}, {56, "left alt"},
    {57, "space"}, {58, "caps lock"}, {59, "F1"}, {60, "F2"}, {61, "F3"}, {62, "F4"},
    {63, "F5"}, {64, "F6"}, {65, "F7"}, {66, "F8"}, {67, "F9"}, {68, "F10"},
    {69, "num lock"}, {70, "scroll lock"}, {71, "[7]"}, {72, "[8]"}, {73, "[9]"},
    {74, "[-]"}, {75, "[4]"}, {76, "[5]"}, {77, "[6]"}, {78, "[+]"}, {79, "[1]"},
    {80, "[2]"}, {81, "[3]"}, {82, "[0]"}, {83, "[.]"}, {87, "F11"}, {88, "F12"},
    {100, "F13"}, {101, "F14"}, {102, "F15"}, {141, "[=]"}, {146, ":"}, {147, "_"},
    {156, "[enter]"}, {157, "right ctrl"}, {160, "mute"}, {161, "calculator"},
    {162, "play / pause"}, {164, "media stop"}, {174, "volume down"}, {176, "volume up"},
    {178, "web home"}, {179, "[,]"}, {181, "[/]"}, {184, "right alt"}, {197, "pause"},
    {199, "home"}, {200, "up"}, {201, "page up"}, {203, "left"}, {205, "right"},
    {207, "end"}, {208, "down"}, {209, "page down"}, {210, "insert"}, {211, "delete"},
    {219, "left OS"}, {220, "right OS"}, {221, "app menu"}, {222, "power"}, {223, "sleep"},
    {227, "wake"}, {229, "web search"}, {230, "web favorites"}, {231, "web refresh"},
    {232, "web stop"}, {233, "web forward"}, {234, "web back"}, {235, "my computer"},
    {236, "mail"}, {237, "media select"},
};

constexpr const char* kJoystickParts[4] = {" left", " right", " up", " down"};

// The whole table of 512 names as constant data, built at compile time.
struct NameTable {
    // One row for each of the 8 * 32 joystick keys. The longest name, "Joystick1 button 16", takes
    // 20 bytes with its terminator; a longer wording has to stay within 24.
    char joystick[256][24];
    // The joystick entries point into the array above in the same object, so a copy of the table
    // would still refer to the original's text.
    const char* names[512];

    constexpr NameTable() : joystick{}, names{}
    {
        // Starts at 1, so code 0 keeps its null name.
        for (int i = 1; i < 256; ++i) {
            names[i] = "?";
        }
        for (const ScanName& n : kScanNames) {
            names[n.code] = n.name;
        }
        for (int j = 0; j < 8; ++j) {
            for (int n = 0; n < 32; ++n) {
                const int index = 32 * j + n;
                if (n >= 20) {
                    names[256 + index] = "?";
                    continue;
                }
                char* out = joystick[index];
                int len = 0;
                for (const char* p = "Joystick"; *p != 0; ++p) {
                    out[len++] = *p;
                }
                out[len++] = static_cast<char>('1' + j);
                const char* part = n < 4 ? kJoystickParts[n] : " button ";
                for (const char* p = part; *p != 0; ++p) {
                    out[len++] = *p;
                }
                if (n >= 4) {
                    // Key 19 of the third joystick (j = 2) is code 256 + 64 + 19 = 339: button 16,
                    // written as '1' and then '6'. The fixed '1' holds for buttons 10 to 19 only.
                    const int button = n - 3;
                    if (button >= 10) {
                        out[len++] = '1';
                    }
                    out[len++] = static_cast<char>('0' + button % 10);
                }
                out[len] = 0;
                names[256 + index] = out;
            }
        }
    }
};

// constinit makes the build fail if the table can't be computed at compile time, so names are
// there even for code that runs during static initialisation.
constinit const NameTable kNameTable{};

// US layout, unshifted and shifted characters of the scan codes 0-83.
constexpr char kUsPlain[84] = {
    0,   27,  '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '=', 8,   9,
    'q', 'w', 'e', 'r', 't', 'y', 'u', 'i', 'o', 'p', '[', ']', 13,  0,   'a', 's',
    'd', 'f', 'g', 'h', 'j', 'k', 'l', ';', '\'', '`', 0,  '\\', 'z', 'x', 'c', 'v',
    'b', 'n', 'm', ',', '.', '/', 0,   '*', 0,   ' ', 0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   '-', 0,   0,   0,   '+', 0,
    0,   0,   0,   0,
};

// Characters without a shifted form, such as space, return and tab, come back unchanged.
char UsShifted(char c)
{
    if (c >= 'a' && c <= 'z') {
        return static_cast<char>(c - 'a' + 'A');
    }
    switch (c) {
    case '1': return '!';
    case '2': return '@';
    case '3': return '#';
    case '4': return '$';
    case '5': return '%';
    case '6': return '^';
    case '7': return '&';
    case '8': return '*';
    case '9': return '(';
    case '0': return ')';
    case '-': return '_';
    case '=': return '+';
    case '[': return '{';
    case ']': return '}';
    case ';': return ':';
    case '\'': return '"';
    case '`': return '~';
    case '\\': return '|';
    case ',': return '<';
    case '.': return '>';
    case '/': return '?';
    default: return c;
    }
}

}  // namespace

uint32_t ModifierMask(const uint8_t* keys)
{
    uint32_t mask = 0;
    for (const ModifierBit& m : kMaskKeys) {
        if (keys[m.code] != 0) {
            mask |= m.bit;
        }
    }
    return mask;
}

// Alt falls to the default on purpose of the contract in the header: UpdateKeyboard therefore asks
// for its character and lets it repeat like an ordinary key.
uint32_t ModifierKeyBit(uint8_t code)
{
    switch (code) {
    case kKeyLeftShift: return QVD_MOD_LSHIFT;
    case kKeyRightShift: return QVD_MOD_RSHIFT;
    case kKeyLeftCtrl: return QVD_MOD_LCTRL;
    case kKeyRightCtrl: return QVD_MOD_RCTRL;
    case kKeyCapsLock: return QVD_MOD_CAPSLOCK;
    case kKeyNumLock: return QVD_MOD_NUMLOCK;
    case kKeyScrollLock: return QVD_MOD_SCROLLLOCK;
    default: return 0;
    }
}

const char* KeyName(uint32_t code)
{
    if (code == 0 || code >= static_cast<uint32_t>(kKeyCodes)) {
        return nullptr;
    }
    return kNameTable.names[code];
}

uint16_t UsLayoutCharacter(uint8_t code)
{
    // The table has one byte per code, so its size is also the first code outside it. The two
    // extended keys that give a character are handled below.
    if (code < sizeof(kUsPlain)) {
        return static_cast<uint8_t>(kUsPlain[code]);
    }
    if (code == 156) {
        return 13;  // keypad enter
    }
    if (code == 181) {
        return '/';  // keypad divide
    }
    return 0;
}

uint16_t TranslateCharacter(uint16_t base, const uint8_t* keys, bool caps)
{
    // Past this check the base fits a plain char without changing sign.
    if (base == 0 || base >= 127) {
        return 0;
    }
    const bool shift = keys[kKeyLeftShift] != 0 || keys[kKeyRightShift] != 0;
    const bool ctrl = keys[kKeyLeftCtrl] != 0 || keys[kKeyRightCtrl] != 0;
    const bool alt = keys[kKeyLeftAlt] != 0 || keys[kKeyRightAlt] != 0;
    const char c = static_cast<char>(base);
    const bool letter = c >= 'a' && c <= 'z';
    if (ctrl) {
        // Ctrl with a letter gives its control character; ctrl with alt (the
        // US layout has no third level) and ctrl with other keys give none,
        // except keys that are control characters already. Alt alone
        // changes nothing.
        if (letter && !alt) {
            // Keeps the low five bits: 'c' is 0x63 and gives 3, 'z' is 0x7A and gives 26.
            return static_cast<uint16_t>(c & 0x1F);
        }
        return base < 32 ? base : 0;
    }
    if (letter) {
        // Shift and caps lock cancel each other out for letters: both together give the small
        // letter again.
        return static_cast<uint8_t>(shift != caps ? UsShifted(c) : c);
    }
    // Caps lock has no part here: with it on, '1' stays '1' and needs shift to become '!'.
    return static_cast<uint8_t>(shift ? UsShifted(c) : c);
}

namespace {

// Windows-1252 bytes 0x80-0x9F and the characters they stand for (0: none).
constexpr uint16_t kCodePage80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The code page byte of a character, 0 when the code page lacks it.
uint8_t CodePageByte(uint32_t c)
{
    // These ranges have the same value in Unicode and in the code page. 0x80 to 0x9F is left to
    // the table, where those values are not found and give 0.
    if ((c >= 0x01 && c < 0x80) || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<uint8_t>(c);
    }
    for (int i = 0; i < 32; ++i) {
        // The test for 0 keeps unused entries from matching a character of value 0. A match gives
        // its position: 0x2019 is entry 18 and becomes 0x92.
        if (kCodePage80[i] != 0 && kCodePage80[i] == c) {
            return static_cast<uint8_t>(0x80 + i);
        }
    }
    return 0;
}

}  // namespace

uint16_t CharactersOfUtf8(const char* text)
{
    if (text == nullptr) {
        return 0;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    uint16_t out = 0;
    int count = 0;
    // The bytes C3 A9 decode to (3 << 6) | 0x29 = 0xE9 and give 0x00E9; the text "^e" fills both
    // places and gives 0x655E.
    while (*p != 0 && count < 2) {
        uint32_t c = *p;
        int more = 0;
        if (c >= 0xF0 && c < 0xF8) {
            c &= 0x07;
            more = 3;
        } else if (c >= 0xE0) {
            c &= 0x0F;
            more = 2;
        } else if (c >= 0xC0) {
            c &= 0x1F;
            more = 1;
        } else if (c >= 0x80) {
            ++p;  // a stray continuation byte
            continue;
        }
        ++p;
        bool broken = false;
        for (int k = 0; k < more; ++k) {
            // The terminating zero fails this test as well, so a text cut off inside a sequence is
            // not read past its end.
            if ((*p & 0xC0) != 0x80) {
                broken = true;
                break;
            }
            c = (c << 6) | (*p & 0x3F);
            ++p;
        }
        if (broken) {
            // The byte that broke the sequence has not been consumed and is read next as a
            // possible start of its own.
            continue;
        }
        const uint8_t b = CodePageByte(c);
        // A character outside the code page takes up no place, so a later one can still become the
        // first.
        if (b != 0) {
            out = static_cast<uint16_t>(out | (b << (8 * count)));
            ++count;
        }
    }
    return out;
}

uint16_t CharacterWithoutText(uint16_t base, const uint8_t* keys, bool caps)
{
    if (base == 0 || base >= 127) {
        return 0;
    }
    const bool shift = keys[kKeyLeftShift] != 0 || keys[kKeyRightShift] != 0;
    const bool ctrl = keys[kKeyLeftCtrl] != 0 || keys[kKeyRightCtrl] != 0;
    const bool alt = keys[kKeyLeftAlt] != 0 || keys[kKeyRightAlt] != 0;
    // Comes before the ctrl test, so that return, tab and the like are given whatever modifiers
    // are held.
    if (base < 32) {
        return base;
    }
    if (ctrl) {
        return !alt && base >= 'a' && base <= 'z' ? static_cast<uint16_t>(base & 0x1F) : 0;
    }
    // The active layout's shifted characters are not known here, so nothing is guessed, in
    // contrast to TranslateCharacter. Caps lock rules out digits too, since a layout may change
    // them.
    return shift || alt || caps ? 0 : base;
}

}  // namespace qvd::input
