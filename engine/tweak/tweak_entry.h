// Tweak descriptors: the records that name a tuning variable, its type,
// default, range and comments.
//
// A module keeps its tuning variables in one plain struct per group and
// describes them with one constexpr table of TweakEntry records built by the
// Tw... helpers below. The same table drives reading the tweak text files,
// giving every variable its built-in default, writing the text back,
// converting to 50 frames per second and the debug menu. See README.md.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

class String; // util/String.h

// Type codes of the tweak format. Every code from Choice on is an
// enumeration whose choices are the entry's `choices` text.
enum class TweakType : uint16_t {
    Group = 0,
    Heading = 1,
    Bool = 3,
    Int = 4,
    Time = 5,       // frames at 60 per second
    Speed = 6,      // 1/512 px per frame
    Accel = 7,      // 1/512 px per frame per frame
    SignedInt = 8,
    IntList = 9,
    TimeList = 10,
    SpeedList = 11,
    AccelList = 12,
    Byte = 13,
    ByteList = 14,
    RangedByte = 15,
    MaskedByte = 16,
    Colour = 17,
    Hex = 18,
    Size = 19,
    String = 20,
    Tuple = 21,
    Command = 22,
    Choice = 256,
};

// The variable of a size entry: width and height.
struct TweakSize {
    uint16_t width;
    uint16_t height;
};

struct TweakEntry;
using TweakList = std::span<const TweakEntry>;

// One descriptor. Which fields mean what depends on the type:
//   def   the default (Choice: default index; Size: default width;
//         Colour: 0xRRGGBB; Command: the command number)
//   arg1  list element count; RangedByte minimum; MaskedByte mask;
//         Size default height
//   arg2  RangedByte maximum
//   var   the variable (none for Group, Heading, Command, Tuple)
//   text  Choice: the choices separated by '|'; String: the default text
//   list  Group: the children; Tuple: the parts
//   comment  the comment lines, separated by '\n' (nullptr or "" for none)
// Names, choices and comments are Windows-1252 bytes (written as escapes).
struct TweakEntry {
    const char* name = nullptr;
    TweakType type = TweakType::Heading;
    int32_t def = 0;
    int32_t arg1 = 0;
    int32_t arg2 = 0;
    void* var = nullptr;
    const char* text = nullptr;
    const TweakEntry* list = nullptr;
    uint32_t listSize = 0;
    const char* comment = nullptr;

    constexpr TweakList Children() const { return TweakList(list, listSize); }
    constexpr bool IsChoice() const { return type == TweakType::Choice; }
    constexpr bool HasComment() const { return comment != nullptr && comment[0] != 0; }
};

// One text file's contents: its root entry list and its head comment lines
// (empty for the seven files of a set; the debug menu names its tree so).
struct TweakFile {
    TweakList root;
    const char* comment = nullptr;
};

// ---- Builders. Each takes the variable by reference so that a table cannot
// pair an entry with a variable of the wrong width.

constexpr TweakEntry TwGroup(const char* name, TweakList children, const char* comment = nullptr) {
    TweakEntry e;
    e.name = name;
    e.type = TweakType::Group;
    e.list = children.data();
    e.listSize = static_cast<uint32_t>(children.size());
    e.comment = comment;
    return e;
}

constexpr TweakEntry TwHeading(const char* name, const char* comment = nullptr) {
    TweakEntry e;
    e.name = name;
    e.type = TweakType::Heading;
    e.comment = comment;
    return e;
}

constexpr TweakEntry TwCommand(const char* name, int32_t number, const char* comment = nullptr) {
    TweakEntry e;
    e.name = name;
    e.type = TweakType::Command;
    e.def = number;
    e.comment = comment;
    return e;
}

namespace tweak_detail {
constexpr TweakEntry Scalar(const char* name, TweakType type, void* var, int32_t def, const char* comment) {
    TweakEntry e;
    e.name = name;
    e.type = type;
    e.var = var;
    e.def = def;
    e.comment = comment;
    return e;
}
template <size_t N>
constexpr TweakEntry List(const char* name, TweakType type, std::array<int32_t, N>& var, int32_t def,
                          const char* comment) {
    TweakEntry e = Scalar(name, type, var.data(), def, comment);
    e.arg1 = static_cast<int32_t>(N);
    return e;
}
} // namespace tweak_detail

// bool: u8 0/1, written "true"/"false".
constexpr TweakEntry TwBool(const char* name, uint8_t& var, bool def, const char* comment = nullptr) {
    return tweak_detail::Scalar(name, TweakType::Bool, &var, def ? 1 : 0, comment);
}
constexpr TweakEntry TwInt(const char* name, int32_t& var, int32_t def, const char* comment = nullptr) {
    return tweak_detail::Scalar(name, TweakType::Int, &var, def, comment);
}
constexpr TweakEntry TwTime(const char* name, int32_t& var, int32_t def, const char* comment = nullptr) {
    return tweak_detail::Scalar(name, TweakType::Time, &var, def, comment);
}
constexpr TweakEntry TwSpeed(const char* name, int32_t& var, int32_t def, const char* comment = nullptr) {
    return tweak_detail::Scalar(name, TweakType::Speed, &var, def, comment);
}
constexpr TweakEntry TwAccel(const char* name, int32_t& var, int32_t def, const char* comment = nullptr) {
    return tweak_detail::Scalar(name, TweakType::Accel, &var, def, comment);
}
constexpr TweakEntry TwSignedInt(const char* name, int32_t& var, int32_t def, const char* comment = nullptr) {
    return tweak_detail::Scalar(name, TweakType::SignedInt, &var, def, comment);
}
constexpr TweakEntry TwHex(const char* name, uint32_t& var, uint32_t def, const char* comment = nullptr) {
    return tweak_detail::Scalar(name, TweakType::Hex, &var, static_cast<int32_t>(def), comment);
}
// colour: default 0xRRGGBB, stored as 0xFFRRGGBB.
constexpr TweakEntry TwColour(const char* name, uint32_t& var, uint32_t def, const char* comment = nullptr) {
    return tweak_detail::Scalar(name, TweakType::Colour, &var, static_cast<int32_t>(def), comment);
}
constexpr TweakEntry TwByte(const char* name, uint8_t& var, uint8_t def, const char* comment = nullptr) {
    return tweak_detail::Scalar(name, TweakType::Byte, &var, def, comment);
}
constexpr TweakEntry TwRangedByte(const char* name, uint8_t& var, uint8_t def, uint8_t min, uint8_t max,
                                  const char* comment = nullptr) {
    TweakEntry e = tweak_detail::Scalar(name, TweakType::RangedByte, &var, def, comment);
    e.arg1 = min;
    e.arg2 = max;
    return e;
}
constexpr TweakEntry TwMaskedByte(const char* name, uint8_t& var, uint8_t def, uint8_t mask,
                                  const char* comment = nullptr) {
    TweakEntry e = tweak_detail::Scalar(name, TweakType::MaskedByte, &var, def, comment);
    e.arg1 = mask;
    return e;
}
constexpr TweakEntry TwSize(const char* name, TweakSize& var, uint16_t width, uint16_t height,
                            const char* comment = nullptr) {
    TweakEntry e = tweak_detail::Scalar(name, TweakType::Size, &var, width, comment);
    e.arg1 = height;
    return e;
}
// string: the variable is a util String; the default is a text.
constexpr TweakEntry TwString(const char* name, String& var, const char* def, const char* comment = nullptr) {
    TweakEntry e = tweak_detail::Scalar(name, TweakType::String, &var, 0, comment);
    e.text = def;
    return e;
}
// enumeration: u8 index into the choices "a|b|c".
constexpr TweakEntry TwChoice(const char* name, uint8_t& var, const char* choices, uint8_t defIndex,
                              const char* comment = nullptr) {
    TweakEntry e = tweak_detail::Scalar(name, TweakType::Choice, &var, defIndex, comment);
    e.text = choices;
    return e;
}
// tuple: the parts are full entries with their own variables.
constexpr TweakEntry TwTuple(const char* name, TweakList parts, const char* comment = nullptr) {
    TweakEntry e;
    e.name = name;
    e.type = TweakType::Tuple;
    e.list = parts.data();
    e.listSize = static_cast<uint32_t>(parts.size());
    e.comment = comment;
    return e;
}

template <size_t N>
constexpr TweakEntry TwIntList(const char* name, std::array<int32_t, N>& var, int32_t def,
                               const char* comment = nullptr) {
    return tweak_detail::List(name, TweakType::IntList, var, def, comment);
}
template <size_t N>
constexpr TweakEntry TwTimeList(const char* name, std::array<int32_t, N>& var, int32_t def,
                                const char* comment = nullptr) {
    return tweak_detail::List(name, TweakType::TimeList, var, def, comment);
}
template <size_t N>
constexpr TweakEntry TwSpeedList(const char* name, std::array<int32_t, N>& var, int32_t def,
                                 const char* comment = nullptr) {
    return tweak_detail::List(name, TweakType::SpeedList, var, def, comment);
}
template <size_t N>
constexpr TweakEntry TwAccelList(const char* name, std::array<int32_t, N>& var, int32_t def,
                                 const char* comment = nullptr) {
    return tweak_detail::List(name, TweakType::AccelList, var, def, comment);
}
template <size_t N>
constexpr TweakEntry TwByteList(const char* name, std::array<uint8_t, N>& var, uint8_t def,
                                const char* comment = nullptr) {
    TweakEntry e = tweak_detail::Scalar(name, TweakType::ByteList, var.data(), def, comment);
    e.arg1 = static_cast<int32_t>(N);
    return e;
}
