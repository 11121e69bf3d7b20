// The work-area fields the shared behaviours own. The areas are plain bytes
// (they are hashed and copied as they are); these fields are read and
// written at their fixed offsets with their own widths (a u16 phase wraps as
// a u16, a signed accumulator stays signed), through memcpy, so that they
// never alias the typed view a type keeps over the same area.
//
// The shared behaviours own these offsets (a type that uses one of them
// leaves its bytes alone):
//   area A: 2..3 fall speed (u16), 4..5 walker step accumulator (i16),
//           6 flash timer, 7 death counter, 8 burst counter, 9 burst
//           direction, 10 jump momentum, 11 airborne, 12 climb counter,
//           13 climb state, 23 burst distance, 24 period countdown,
//           25 burst count, 28..29 zoom (u16)
//   area C: 0 shooter type of a bullet; 0..1 flash accumulator (u16),
//           2..3 blast accumulator (i16), 4..5 body index (u16), 6 mid-blast
//           pause (death sequences)
// A type's own state is a small struct of fixed-width fields read in place
// through the typed views of objects/work_area.h (WorkA<T>(o), WorkB<T>(o),
// WorkC<T>(o)).
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

template <typename T, size_t N>
T ReadField(const uint8_t (&area)[N], size_t offset)
{
    static_assert(std::is_trivially_copyable_v<T>);
    T v;
    std::memcpy(&v, area + offset, sizeof v);
    return v;
}

template <typename T, size_t N>
void WriteField(uint8_t (&area)[N], size_t offset, T v)
{
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(area + offset, &v, sizeof v);
}

// Offsets of the shared fields.
namespace work {
constexpr size_t kFallSpeed = 2;       // A, u16
constexpr size_t kStepAccumulator = 4; // A, i16 (signed: steps take it below 0)
constexpr size_t kBurstCounter = 8;    // A
constexpr size_t kBurstDirection = 9;  // A
constexpr size_t kJumpMomentum = 10;   // A
constexpr size_t kAirborne = 11;       // A
constexpr size_t kClimbCounter = 12;   // A
constexpr size_t kClimbState = 13;     // A
constexpr size_t kBurstDistance = 23;  // A
constexpr size_t kPeriodCountdown = 24; // A
constexpr size_t kBurstCount = 25;     // A
constexpr size_t kFlashAccumulator = 0; // C, u16
constexpr size_t kBlastAccumulator = 2; // C, i16 (signed: a mid blast takes 2048)
constexpr size_t kBodyIndex = 4;        // C, u16
constexpr size_t kMidBlastPause = 6;    // C
} // namespace work
