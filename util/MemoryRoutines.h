// Bulk copy and fill routines for pixel and vertex data, in three variants
// chosen once from the processor's features and published as a table.
//
// Copies take the source first, then the destination (the reverse of
// memcpy). Fill counts are in bytes for every width: a 16-bit fill leaves an
// odd last byte alone, a 32-bit fill the last 1-3 bytes past a multiple of 4.
// Overlapping source and destination are not supported. All variants give
// identical bytes; only their speed differs.
#pragma once

#include <cstddef>
#include <cstdint>

using CopyMemoryFn = void (*)(const void* source, void* destination, size_t bytes);
using CopyMemoryRectFn = void (*)(const void* source, void* destination, ptrdiff_t sourcePitch,
                                  ptrdiff_t destinationPitch, size_t rowBytes, size_t rows);
using FillMemory8Fn = void (*)(void* destination, size_t bytes, uint8_t value);
using FillMemoryRect8Fn = void (*)(void* destination, ptrdiff_t pitch, size_t rowBytes, size_t rows, uint8_t value);
using FillMemory16Fn = void (*)(void* destination, size_t bytes, uint16_t value);
using FillMemoryRect16Fn = void (*)(void* destination, ptrdiff_t pitch, size_t rowBytes, size_t rows, uint16_t value);
using FillMemory32Fn = void (*)(void* destination, size_t bytes, uint32_t value);
using FillMemoryRect32Fn = void (*)(void* destination, ptrdiff_t pitch, size_t rowBytes, size_t rows, uint32_t value);

// Feature word bits.
constexpr uint32_t kCpuMmx = 0x1;
constexpr uint32_t kCpuMmxExtensions = 0x6;  // sets bits 1 and 2
constexpr uint32_t kCpuSse = 0xC;            // sets bits 2 and 3

enum class MemoryVariant : uint8_t {
    Plain,        // portable integer code
    Vector,       // 64-byte blocks through vector registers
    NonTemporal,  // as Vector, with prefetching and streaming stores for very large copies
};

// Plain routines of the portable set; usable as a reference.
void PlainCopyMemory(const void* source, void* destination, size_t bytes);
void PlainCopyMemoryRect(const void* source, void* destination, ptrdiff_t sourcePitch, ptrdiff_t destinationPitch,
                         size_t rowBytes, size_t rows);
void PlainFillMemory8(void* destination, size_t bytes, uint8_t value);
void PlainFillMemoryRect8(void* destination, ptrdiff_t pitch, size_t rowBytes, size_t rows, uint8_t value);
void PlainFillMemory16(void* destination, size_t bytes, uint16_t value);
void PlainFillMemoryRect16(void* destination, ptrdiff_t pitch, size_t rowBytes, size_t rows, uint16_t value);
void PlainFillMemory32(void* destination, size_t bytes, uint32_t value);
void PlainFillMemoryRect32(void* destination, ptrdiff_t pitch, size_t rowBytes, size_t rows, uint32_t value);

// The table. A default-constructed table holds the plain set and feature
// word 0, so it is usable before InitMemoryRoutines.
struct MemoryRoutines {
    CopyMemoryFn CopyMemory = PlainCopyMemory;
    CopyMemoryRectFn CopyMemoryRect = PlainCopyMemoryRect;
    FillMemory8Fn FillMemory8 = PlainFillMemory8;
    FillMemoryRect8Fn FillMemoryRect8 = PlainFillMemoryRect8;
    FillMemory16Fn FillMemory16 = PlainFillMemory16;
    FillMemoryRect16Fn FillMemoryRect16 = PlainFillMemoryRect16;
    FillMemory32Fn FillMemory32 = PlainFillMemory32;
    FillMemoryRect32Fn FillMemoryRect32 = PlainFillMemoryRect32;
    uint32_t features = 0;
    MemoryVariant variant = MemoryVariant::Plain;
};

// What the processor reports (all false without the identification
// instruction, and on processors other than x86).
struct CpuFeatures {
    bool hasCpuid = false;
    bool mmx = false;
    bool sse = false;
    bool mmxExtensions = false;
};

CpuFeatures DetectCpuFeatures();
// Feature word of the table for these features.
uint32_t CpuFeatureWord(const CpuFeatures& features);
// SSE or MMX extensions: non-temporal set; else MMX: vector set; else plain.
MemoryVariant ChooseMemoryVariant(const CpuFeatures& features);
// Fills the eight entries with one variant's routines (features untouched).
// The vector sets use the widest registers the processor has, up to
// maxVectorBytes (16: SSE2, 32: AVX2, 64: AVX-512).
void SetMemoryVariant(MemoryRoutines& table, MemoryVariant variant, unsigned maxVectorBytes = 64);
// Widest vector registers (16, 32 or 64 bytes) the vector sets can use
// here; 0 on processors other than x86.
unsigned MaxVectorBytes();
// Fills the table from given features (feature word, then the routines).
void InitMemoryRoutinesFor(MemoryRoutines& table, const CpuFeatures& features);
// Fills the table for this processor.
void InitMemoryRoutines(MemoryRoutines& table);
