// Pixel-format conversion and nearest-neighbour resizing of pixel areas.
//
// Each kind of job gets a function of x86-64 machine code (formats, width,
// key and palette count built in as constants; addresses, row advances and
// height read from an argument block), written once per thread and kept. Every job also has a plain C++ form with the same results: it is
// the reference the tests compare the generated code with, and it runs where
// generated code cannot (another processor, or a system that refuses
// executable memory).
//
// Conversion rules, per pixel: load by the source's bytes per pixel (24-bit as
// R,G,B bytes), decode to 0xAARRGGBB (P8 the palette entry; 16-bit formats by
// repeating their top bits; R5G6B5, R8G8B8 and X8R8G8B8 get alpha 0xFF only
// when the destination has alpha, R5G6B5 and R8G8B8 else 0, X8R8G8B8 else its
// own top byte), the colour key (a colour equal to the key loses its alpha),
// encode for the destination (P8 the nearest palette entry, 16-bit formats by
// their top bits, 24/32-bit unchanged), store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "executable_code.h"
#include "x64_emitter.h"

namespace qvd::codegen {

struct ConversionParams {
    int srcFormat = 0;
    const uint8_t* src = nullptr;
    int32_t srcPitch = 0;
    const uint32_t* srcPalette = nullptr;   // 256 entries, for a P8 source
    int dstFormat = 0;
    uint8_t* dst = nullptr;
    int32_t dstPitch = 0;
    const uint32_t* dstPalette = nullptr;   // 256 entries, for a P8 destination
    uint32_t dstPaletteCount = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t key = 0;                       // 0xAARRGGBB, 0 = none
};

struct ResizeParams {
    int bytesPerPixel = 0;  // 1..4
    const uint8_t* src = nullptr;
    int32_t srcPitch = 0;
    uint32_t srcWidth = 0;
    uint32_t srcHeight = 0;
    uint8_t* dst = nullptr;
    int32_t dstPitch = 0;
    uint32_t dstWidth = 0;
    uint32_t dstHeight = 0;
};

// Which implementation the jobs use. Auto: generated code where this build
// and system run it, else the C++ form. An internal switch for tests and
// benchmarks, not part of the library's interface.
enum class Engine { Auto, Generated, Reference };
void SetEngine(Engine e);
Engine GetEngine();
// Lets the generator use AVX2 where the processor has it (default); tests
// turn it off to cover the SSE2 loops too.
void SetAvx2Allowed(bool allowed);

// The key a conversion uses: 0 unless the destination has alpha and the
// key's alpha byte is not 0.
uint32_t EffectiveKey(int dstFormat, uint32_t key);
// Equal formats other than P8 without a key are copied row by row.
bool IsDirectCopy(int srcFormat, int dstFormat, uint32_t effectiveKey);

// The C++ forms.
void ConvertReference(const ConversionParams& p);
void ResizeReference(const ResizeParams& p);

// The values a run of generated conversion code reads from the block it is
// called with (System V: its first argument); everything else is built into
// the code. Rows advance by pitch - bytes per pixel * width.
struct ConversionArgs {
    const uint8_t* src = nullptr;          // offset 0
    uint8_t* dst = nullptr;                // 8
    const uint32_t* srcPalette = nullptr;  // 16
    const uint32_t* dstPalette = nullptr;  // 24
    int64_t srcAdvance = 0;                // 32
    int64_t dstAdvance = 0;                // 40
    uint32_t height = 0;                   // 48
};
ConversionArgs MakeConversionArgs(const ConversionParams& p);
// What the code of a conversion depends on: formats, width, key, the
// destination palette's count and the vector choice. Jobs with equal keys run
// the same code (with their own ConversionArgs).
CodeKey ConversionCodeKey(const ConversionParams& p);

// Emits the generated function for a job into the buffer: void(const
// ConversionArgs*).
void GenerateConversion(const ConversionParams& p, CodeBuffer& code);
void GenerateResize(const ResizeParams& p, CodeBuffer& code);

// Copies height rows of rowBytes (pitches may be negative) with the
// library's copy routine.
void CopyRows(const uint8_t* src, uint8_t* dst, int32_t srcPitch, int32_t dstPitch, size_t rowBytes,
              uint32_t height);

class ConversionJob {
public:
    // Stores the job, normalises the key and decides direct copy.
    void Setup(const ConversionParams& p);
    // Copies, or runs this thread's cached code for the job (written,
    // protected and kept on the first run of its kind), or the C++ form.
    void Run();

    bool DirectCopy() const { return directCopy_; }
    uint32_t Key() const { return params_.key; }
    bool UsesGeneratedCode() const { return useGenerated_; }

private:
    ConversionParams params_;
    bool directCopy_ = false;
    bool useGenerated_ = false;
    bool empty_ = true;
};

class ResizeJob {
public:
    void Setup(const ResizeParams& p);
    void Run();
    bool UsesGeneratedCode() const { return useGenerated_; }

private:
    ResizeParams params_;
    CodeBuffer code_;
    bool useGenerated_ = false;
    bool empty_ = true;
};

} // namespace qvd::codegen
