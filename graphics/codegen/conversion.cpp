#include "conversion.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>

#include "../surface/pixel_formats.h"
#include "MemoryRoutines.h"
#include "core/library.h"

namespace qvd::codegen {

using namespace qvd::surface;

namespace {

std::atomic<Engine> gEngine{Engine::Auto};
std::atomic<bool> gUseAvx2{true};

bool HasSsse3()
{
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
#else
    return false;
#endif
}

bool HasAvx2()
{
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

bool WantGenerated()
{
    switch (gEngine.load()) {
    case Engine::Reference:
        return false;
    case Engine::Generated:
    case Engine::Auto:
        break;
    }
#if defined(QVD_NO_GENERATED_CODE)
    return false;
#else
    return GeneratedCodeSupported();
#endif
}

// ---- the C++ form ----

uint32_t DecodeForConversion(int srcFormat, uint32_t p, const uint32_t* palette, bool dstAlpha)
{
    switch (srcFormat) {
    case kFormatR5G6B5:
        return (PixelToColor(kFormatR5G6B5, p, nullptr) & 0x00FFFFFFu) | (dstAlpha ? 0xFF000000u : 0u);
    case kFormatR8G8B8:
        return p | (dstAlpha ? 0xFF000000u : 0u);
    case kFormatX8R8G8B8:
        return dstAlpha ? (p | 0xFF000000u) : p;
    default:
        return PixelToColor(srcFormat, p, palette);
    }
}

} // namespace

void SetEngine(Engine e) { gEngine.store(e); }
void SetAvx2Allowed(bool allowed) { gUseAvx2.store(allowed); }
Engine GetEngine() { return gEngine.load(); }

uint32_t EffectiveKey(int dstFormat, uint32_t key)
{
    if (!HasAlpha(dstFormat) || (key >> 24) == 0)
        return 0;
    return key;
}

bool IsDirectCopy(int srcFormat, int dstFormat, uint32_t effectiveKey)
{
    return srcFormat == dstFormat && srcFormat != kFormatP8 && effectiveKey == 0;
}

void CopyRows(const uint8_t* src, uint8_t* dst, int32_t srcPitch, int32_t dstPitch, size_t rowBytes,
              uint32_t height)
{
    if (rowBytes == 0 || height == 0)
        return;
    qvd::core::LibraryMemoryRoutines().CopyMemoryRect(src, dst, srcPitch, dstPitch, rowBytes, height);
}

void ConvertReference(const ConversionParams& p)
{
    if (p.width == 0 || p.height == 0)
        return;
    const uint32_t key = EffectiveKey(p.dstFormat, p.key);
    const int sb = BytesPerPixel(p.srcFormat);
    const int db = BytesPerPixel(p.dstFormat);
    if (sb == 0 || db == 0)
        return;
    if (IsDirectCopy(p.srcFormat, p.dstFormat, key)) {
        CopyRows(p.src, p.dst, p.srcPitch, p.dstPitch, size_t(p.width) * sb, p.height);
        return;
    }
    const bool dstAlpha = HasAlpha(p.dstFormat);
    for (uint32_t y = 0; y < p.height; ++y) {
        const uint8_t* s = p.src + ptrdiff_t(y) * p.srcPitch;
        uint8_t* d = p.dst + ptrdiff_t(y) * p.dstPitch;
        for (uint32_t x = 0; x < p.width; ++x) {
            uint32_t c = DecodeForConversion(p.srcFormat, LoadPixel(s, sb), p.srcPalette, dstAlpha);
            if (key != 0 && c == key)
                c &= 0x00FFFFFFu;
            StorePixel(d, db, ColorToPixel(p.dstFormat, c, p.dstPalette, p.dstPaletteCount));
            s += sb;
            d += db;
        }
    }
}

void ResizeReference(const ResizeParams& p)
{
    if (p.dstWidth == 0 || p.dstHeight == 0 || p.srcWidth == 0 || p.srcHeight == 0)
        return;
    const uint64_t sx = (uint64_t(p.srcWidth) << 16) / p.dstWidth;
    const uint64_t sy = (uint64_t(p.srcHeight) << 16) / p.dstHeight;
    const int b = p.bytesPerPixel;
    for (uint32_t y = 0; y < p.dstHeight; ++y) {
        const uint8_t* srow = p.src + ptrdiff_t((uint64_t(y) * sy) >> 16) * p.srcPitch;
        uint8_t* d = p.dst + ptrdiff_t(y) * p.dstPitch;
        for (uint32_t x = 0; x < p.dstWidth; ++x) {
            std::memcpy(d, srow + ((uint64_t(x) * sx) >> 16) * b, size_t(b));
            d += b;
        }
    }
}

// ---- the generated form ----
//
// Registers: rsi source pixel, rdi destination pixel, ecx pixels left in the
// row, r8d rows left, r9 source palette, r10 destination palette, eax the
// pixel, edx and r11d scratch; the palette search uses rbx and r12-r15, which
// are saved. The function takes no arguments and calls nothing.

namespace {

constexpr Width W32 = Width::W32;
constexpr Width W64 = Width::W64;

void AddImm64(CodeBuffer& c, Reg r, int64_t v)
{
    if (v == 0)
        return;
    if (v >= INT32_MIN && v <= INT32_MAX) {
        c.OpImm(Alu::Add, W64, r, v);
    } else {
        c.MovImm(W64, RAX, uint64_t(v));
        c.Op(Alu::Add, W64, r, RAX);
    }
}

void EmitLoad(CodeBuffer& c, int bytes)
{
    switch (bytes) {
    case 1: c.LoadZxByte(RAX, Ptr(RSI)); break;
    case 2: c.LoadZxWord(RAX, Ptr(RSI)); break;
    case 3:
        // b0 b1 b2 -> b0 << 16 | b1 << 8 | b2, without reading past the pixel
        c.LoadZxWord(RAX, Ptr(RSI));
        c.LoadZxByte(RDX, Ptr(RSI, 2));
        c.ShiftImm(Shift::Shl, W32, RDX, 16);
        c.Op(Alu::Or, W32, RAX, RDX);
        c.Bswap(W32, RAX);
        c.ShiftImm(Shift::Shr, W32, RAX, 8);
        break;
    case 4: c.Load(W32, RAX, Ptr(RSI)); break;
    }
}

void EmitStore(CodeBuffer& c, int bytes)
{
    switch (bytes) {
    case 1: c.Store(Width::W8, Ptr(RDI), RAX); break;
    case 2: c.Store(Width::W16, Ptr(RDI), RAX); break;
    case 3:
        c.Mov(W32, RDX, RAX);
        c.ShiftImm(Shift::Shr, W32, RDX, 16);
        c.Store(Width::W8, Ptr(RDI), RDX);
        c.Store(Width::W8, Ptr(RDI, 1), AH);
        c.Store(Width::W8, Ptr(RDI, 2), RAX);
        break;
    case 4: c.Store(W32, Ptr(RDI), RAX); break;
    }
}

// dst |= (src_register shifted) & mask, through r11d
void EmitFieldOr(CodeBuffer& c, Reg dst, Reg from, Shift dir, uint8_t count, uint32_t mask, bool first)
{
    const Reg t = first ? dst : R11;
    c.Mov(W32, t, from);
    if (count)
        c.ShiftImm(dir, W32, t, count);
    c.OpImm(Alu::And, W32, t, int32_t(mask));
    if (!first)
        c.Op(Alu::Or, W32, dst, t);
}

void EmitDecode(CodeBuffer& c, int fmt, bool dstAlpha)
{
    switch (fmt) {
    case kFormatP8:
        c.Load(W32, RAX, Ptr(R9, RAX, 4));
        break;
    case kFormatR5G6B5:
        EmitFieldOr(c, RDX, RAX, Shift::Shl, 8, 0xF80000, true);
        EmitFieldOr(c, RDX, RAX, Shift::Shl, 5, 0x00FC00, false);
        EmitFieldOr(c, RDX, RAX, Shift::Shl, 3, 0x0000F8, false);
        // repeat the top bits into the low ones
        EmitFieldOr(c, RDX, RDX, Shift::Shr, 5, 0x070007, false);
        EmitFieldOr(c, RDX, RDX, Shift::Shr, 6, 0x000300, false);
        c.Mov(W32, RAX, RDX);
        if (dstAlpha)
            c.OpImm(Alu::Or, W32, RAX, int32_t(0xFF000000u));
        break;
    case kFormatA1R5G5B5:
        EmitFieldOr(c, RDX, RAX, Shift::Shl, 9, 0xF80000, true);
        EmitFieldOr(c, RDX, RAX, Shift::Shl, 6, 0x00F800, false);
        EmitFieldOr(c, RDX, RAX, Shift::Shl, 3, 0x0000F8, false);
        EmitFieldOr(c, RDX, RDX, Shift::Shr, 5, 0x070707, false);
        // bit 15 -> alpha 0xFF or 0
        c.ShiftImm(Shift::Shl, W32, RAX, 16);
        c.ShiftImm(Shift::Sar, W32, RAX, 31);
        c.OpImm(Alu::And, W32, RAX, int32_t(0xFF000000u));
        c.Op(Alu::Or, W32, RAX, RDX);
        break;
    case kFormatA4R4G4B4:
        EmitFieldOr(c, RDX, RAX, Shift::Shl, 16, 0xF0000000u, true);
        EmitFieldOr(c, RDX, RAX, Shift::Shl, 12, 0x00F00000, false);
        EmitFieldOr(c, RDX, RAX, Shift::Shl, 8, 0x0000F000, false);
        EmitFieldOr(c, RDX, RAX, Shift::Shl, 4, 0x000000F0, false);
        c.Mov(W32, RAX, RDX);
        c.ShiftImm(Shift::Shr, W32, RAX, 4);
        c.Op(Alu::Or, W32, RAX, RDX);
        break;
    case kFormatR8G8B8:
    case kFormatX8R8G8B8:
        if (dstAlpha)
            c.OpImm(Alu::Or, W32, RAX, int32_t(0xFF000000u));
        break;
    default:
        break;
    }
}

void EmitKey(CodeBuffer& c, uint32_t key)
{
    if (key == 0)
        return;
    c.OpImm(Alu::Cmp, W32, RAX, int32_t(key));
    const size_t skip = c.JumpForward(Cond::Ne);
    c.OpImm(Alu::And, W32, RAX, 0x00FFFFFF);
    c.PatchForward(skip);
}

void EmitNearestEntry(CodeBuffer& c, uint32_t count)
{
    // r12d best distance, r13d best index, r14d entry, ebx distance, r15d/edx scratch
    c.MovImm(W32, R12, 0xFFFFFFFFu);
    c.Op(Alu::Xor, W32, R13, R13);
    if (count > 0) {
        c.Op(Alu::Xor, W32, R14, R14);
        const size_t loop = c.Position();
        c.Op(Alu::Xor, W32, RBX, RBX);
        for (int k = 0; k < 4; ++k) {
            c.LoadZxByte(RDX, Ptr(R10, R14, 4, k));
            c.Mov(W32, R15, RAX);
            if (k > 0)
                c.ShiftImm(Shift::Shr, W32, R15, uint8_t(8 * k));
            if (k < 3)
                c.OpImm(Alu::And, W32, R15, 0xFF);
            c.Op(Alu::Sub, W32, RDX, R15);
            // absolute value by the sign mask
            c.Mov(W32, R15, RDX);
            c.ShiftImm(Shift::Sar, W32, R15, 31);
            c.Op(Alu::Xor, W32, RDX, R15);
            c.Op(Alu::Sub, W32, RDX, R15);
            c.Op(Alu::Add, W32, RBX, RDX);
        }
        c.Op(Alu::Cmp, W32, RBX, R12);
        const size_t worse = c.JumpForward(Cond::Hi);  // unsigned: equal distances take the later entry
        c.Mov(W32, R12, RBX);
        c.Mov(W32, R13, R14);
        c.PatchForward(worse);
        c.Inc(W32, R14);
        c.OpImm(Alu::Cmp, W32, R14, int32_t(count));
        c.JumpBack(Cond::Cs, loop);
    }
    c.Mov(W32, RAX, R13);
}

void EmitEncode(CodeBuffer& c, int fmt, uint32_t paletteCount)
{
    switch (fmt) {
    case kFormatP8:
        EmitNearestEntry(c, paletteCount);
        break;
    case kFormatR5G6B5:
        EmitFieldOr(c, RDX, RAX, Shift::Shr, 8, 0xF800, true);
        EmitFieldOr(c, RDX, RAX, Shift::Shr, 5, 0x07E0, false);
        EmitFieldOr(c, RDX, RAX, Shift::Shr, 3, 0x001F, false);
        c.Mov(W32, RAX, RDX);
        break;
    case kFormatA1R5G5B5:
        EmitFieldOr(c, RDX, RAX, Shift::Shr, 16, 0x8000, true);
        EmitFieldOr(c, RDX, RAX, Shift::Shr, 9, 0x7C00, false);
        EmitFieldOr(c, RDX, RAX, Shift::Shr, 6, 0x03E0, false);
        EmitFieldOr(c, RDX, RAX, Shift::Shr, 3, 0x001F, false);
        c.Mov(W32, RAX, RDX);
        break;
    case kFormatA4R4G4B4:
        EmitFieldOr(c, RDX, RAX, Shift::Shr, 16, 0xF000, true);
        EmitFieldOr(c, RDX, RAX, Shift::Shr, 12, 0x0F00, false);
        EmitFieldOr(c, RDX, RAX, Shift::Shr, 8, 0x00F0, false);
        EmitFieldOr(c, RDX, RAX, Shift::Shr, 4, 0x000F, false);
        c.Mov(W32, RAX, RDX);
        break;
    default:
        break;  // 24- and 32-bit formats keep the colour
    }
}

const Reg kSaved[] = {RBX, R12, R13, R14, R15};

// Vector row parts, SSE2 (always present on x86-64). Each emits a loop over
// `count` blocks of `lanes` registers of four pixels (nothing for 0).
template <typename Body>
void EmitBlockLoop(CodeBuffer& c, uint32_t count, Body body)
{
    if (count == 0)
        return;
    c.MovImm(W32, RCX, count);
    c.Align(32);
    const size_t loop = c.Position();
    body();
    c.Dec(W32, RCX);
    c.JumpBack(Cond::Ne, loop);
}

// Four 32-bit pixels in xmm `x`: alpha forced for an X8R8G8B8 source into a
// format with alpha (xmm7 the alpha mask), then the key (xmm6) applied; xmm
// `t` is scratch. Leaves the result in `x`.
void EmitVectorDecode32(CodeBuffer& c, const ConversionParams& p, uint32_t key, bool dstAlpha, Xmm x, Xmm t)
{
    if ((p.srcFormat == kFormatX8R8G8B8 || p.srcFormat == kFormatR8G8B8) && dstAlpha)
        c.Por(x, XMM7);
    if (key != 0) {
        // lanes equal to the key lose their alpha: their alpha bits are the
        // key's (xmm15), so x ^= (x == key) & key alpha clears them
        c.Movdqa(t, x);
        c.Pcmpeqd(t, XMM6);
        c.Pand(t, XMM15);
        c.Pxor(x, t);
    }
}

// A loop over ecx (> 0) steps of the body.
template <typename Body>
void EmitCountedLoop(CodeBuffer& c, Body body)
{
    c.Align(32);
    const size_t loop = c.Position();
    body();
    c.Dec(W32, RCX);
    c.JumpBack(Cond::Ne, loop);
}

// 32-bit sources into 32-bit destinations with AVX2. Each row starts with the
// pixels up to the destination's next 64-byte boundary (32-byte for rows
// under 64 pixels), 0 to 15 of them, in pieces of 1, 2, 4 and 8 as the bits
// of their count say, smallest first so that each piece leaves the
// destination aligned for the next. The main loop then stores whole cache
// lines, 32 pixels a step, and the rest of the row goes in pieces of 16, 8,
// 4, 2 and 1. Pieces under 8 pixels move 16, 8 or 4 bytes, so nothing beyond
// the row is read or written. The counts are worked out per row from the
// destination address (ecx the head, edx the pixels after it, r11d scratch).
// No SSE instruction between AVX ones.
void EmitVectorRow32AvxAligned(CodeBuffer& c, const ConversionParams& p, uint32_t key, bool dstAlpha)
{
    const Xmm data[4] = {XMM0, XMM1, XMM2, XMM3};
    const Xmm temp[4] = {XMM4, XMM5, XMM8, XMM9};
    auto convert = [&](int i) {
        if (p.srcFormat == kFormatX8R8G8B8 && dstAlpha)
            c.Vpor256(data[i], data[i], XMM7);
        if (key != 0) {
            c.Vpcmpeqd256(temp[i], data[i], XMM6);
            c.Vpand256(temp[i], temp[i], XMM15);
            c.Vpxor256(data[i], data[i], temp[i]);
        }
    };
    auto advance = [&](int bytes) {
        c.OpImm(Alu::Add, W64, RSI, bytes);
        c.OpImm(Alu::Add, W64, RDI, bytes);
    };
    auto step = [&](int lanes) {
        for (int i = 0; i < lanes; ++i)
            c.Vmovdqu256Load(data[i], Ptr(RSI, 32 * i));
        for (int i = 0; i < lanes; ++i)
            convert(i);
        for (int i = 0; i < lanes; ++i)
            c.Vmovdqu256Store(Ptr(RDI, 32 * i), data[i]);
        advance(32 * lanes);
    };
    // 1, 2 or 4 pixels through the low lanes of ymm0
    auto piece = [&](int pixels) {
        switch (pixels) {
        case 1: c.VmovdLoad(XMM0, Ptr(RSI)); break;
        case 2: c.VmovqLoad(XMM0, Ptr(RSI)); break;
        default: c.Vmovdqu128Load(XMM0, Ptr(RSI)); break;
        }
        convert(0);
        switch (pixels) {
        case 1: c.VmovdStore(Ptr(RDI), XMM0); break;
        case 2: c.VmovqStore(Ptr(RDI), XMM0); break;
        default: c.Vmovdqu128Store(Ptr(RDI), XMM0); break;
        }
        advance(4 * pixels);
    };
    auto pieceOrSteps = [&](int pixels) {
        if (pixels >= 8)
            step(pixels / 8);
        else
            piece(pixels);
    };
    // when bit `pixels` of `count` is set, that many pixels
    auto pieceIf = [&](Reg count, int pixels) {
        c.Mov(W32, R11, count);
        c.OpImm(Alu::And, W32, R11, pixels);
        const size_t skip = c.JumpForward(Cond::Eq);
        pieceOrSteps(pixels);
        c.PatchForward(skip);
    };
    const int alignBytes = p.width >= 64 ? 64 : 32;
    // head = (-dst & (alignBytes - 1)) / 4, rest = width - head
    c.Op(Alu::Xor, W32, RCX, RCX);
    c.Op(Alu::Sub, W32, RCX, RDI);
    c.OpImm(Alu::And, W32, RCX, alignBytes - 1);
    c.ShiftImm(Shift::Shr, W32, RCX, 2);
    c.MovImm(W32, RDX, p.width);
    c.Op(Alu::Sub, W32, RDX, RCX);
    for (int pixels = 1; pixels < alignBytes / 4; pixels *= 2)
        pieceIf(RCX, pixels);
    c.Mov(W32, RCX, RDX);
    c.ShiftImm(Shift::Shr, W32, RCX, 5);
    const size_t skip = c.JumpForwardNear(Cond::Eq);
    EmitCountedLoop(c, [&] { step(4); });
    c.PatchForwardNear(skip);
    for (int pixels = 16; pixels >= 1; pixels /= 2)
        pieceIf(RDX, pixels);
}

// 32-bit sources into 32-bit destinations: 16 pixels a step, then 4.
uint32_t EmitVectorRow32(CodeBuffer& c, const ConversionParams& p, uint32_t key, bool dstAlpha)
{
    const Xmm data[4] = {XMM0, XMM1, XMM2, XMM3};
    const Xmm temp[4] = {XMM4, XMM5, XMM8, XMM9};
    auto step = [&](int lanes) {
        for (int i = 0; i < lanes; ++i)
            c.MovdquLoad(data[i], Ptr(RSI, 16 * i));
        for (int i = 0; i < lanes; ++i)
            EmitVectorDecode32(c, p, key, dstAlpha, data[i], temp[i]);
        for (int i = 0; i < lanes; ++i)
            c.MovdquStore(Ptr(RDI, 16 * i), data[i]);
        c.OpImm(Alu::Add, W64, RSI, 16 * lanes);
        c.OpImm(Alu::Add, W64, RDI, 16 * lanes);
    };
    const uint32_t big = p.width / 16;
    const uint32_t small = (p.width % 16) / 4;
    EmitBlockLoop(c, big, [&] { step(4); });
    EmitBlockLoop(c, small, [&] { step(1); });
    return big * 16 + small * 4;
}

struct Field16 {
    uint8_t shift;
    uint32_t mask;
};

// The fields of a 16-bit destination as (shift right, mask) of the colour.
int Fields16(int dstFormat, Field16* f)
{
    switch (dstFormat) {
    case kFormatR5G6B5:
        f[0] = {8, 0xF800}; f[1] = {5, 0x07E0}; f[2] = {3, 0x001F};
        return 3;
    case kFormatA1R5G5B5:
        f[0] = {16, 0x8000}; f[1] = {9, 0x7C00}; f[2] = {6, 0x03E0}; f[3] = {3, 0x001F};
        return 4;
    case kFormatA4R4G4B4:
        f[0] = {16, 0xF000}; f[1] = {12, 0x0F00}; f[2] = {8, 0x00F0}; f[3] = {4, 0x000F};
        return 4;
    default:
        return 0;
    }
}

void EmitBroadcast(CodeBuffer& c, Xmm x, uint32_t value)
{
    c.MovImm(W32, RAX, value);
    c.MovdToXmm(x, RAX);
    c.Pshufd(x, x, 0);
}

// One register of four 0xAARRGGBB pixels -> four 16-bit values of the
// destination format, sign-extended in 32-bit lanes of `out` (ready for the
// signed pack); the masks wait in xmm10...
void EmitEncode16(CodeBuffer& c, const ConversionParams& p, Xmm in, Xmm out, Xmm t)
{
    Field16 f[4];
const int n = Fields16(p.dstFormat, f);
    if (p.dstFormat == kFormatR5G6B5) {
        // red and blue in one multiply-add: the words (B & F8) and (R & F8)
        // of each lane give B + R * 2048 = (B5 + R5 << 11) << 3
        c.Movdqa(out, in);
        c.Pand(out, XMM10);    // 0x00F800F8
        c.Pmaddwd(out, XMM11); // words 1, 2048
        c.Psrld(out, 3);
        c.Movdqa(t, in);
        c.Pand(t, XMM12);      // 0x0000FC00
        c.Psrld(t, 5);
        c.Por(out, t);
        c.Pslld(out, 16);
        c.Psrad(out, 16);
        return;
    }
    for (int i = 0; i < n; ++i) {
        const Xmm r = i == 0 ? out : t;
        c.Movdqa(r, in);
        c.Psrld(r, f[i].shift);
        c.Pand(r, Xmm(XMM10 + i));
        if (i > 0)
            c.Por(out, t);
    }
    // values below 0x10000 -> signed 16-bit, so that the signed pack keeps every bit
    c.Pslld(out, 16);
    c.Psrad(out, 16);
}

// The AVX2 form of EmitVectorDecode32 and EmitEncode16, eight pixels a
// register (the same constants, broadcast to 256 bits).
void EmitVectorDecode32Avx(CodeBuffer& c, const ConversionParams& p, uint32_t key, bool dstAlpha, Xmm x, Xmm t)
{
    if (p.srcFormat == kFormatX8R8G8B8 && dstAlpha)
        c.Vpor256(x, x, XMM7);
    if (key != 0) {
        c.Vpcmpeqd256(t, x, XMM6);
        c.Vpand256(t, t, XMM15);
        c.Vpxor256(x, x, t);
    }
}

void EmitEncode16Avx(CodeBuffer& c, const ConversionParams& p, Xmm in, Xmm out, Xmm t)
{
    if (p.dstFormat == kFormatR5G6B5) {
        c.Vpand256(out, in, XMM10);
        c.Vpmaddwd256(out, out, XMM11);
        c.Vpsrld256(out, out, 3);
        c.Vpand256(t, in, XMM12);
        c.Vpsrld256(t, t, 5);
        c.Vpor256(out, out, t);
    } else {
        Field16 f[4];
        const int n = Fields16(p.dstFormat, f);
        for (int i = 0; i < n; ++i) {
            const Xmm r = i == 0 ? out : t;
            c.Vpsrld256(r, in, f[i].shift);
            c.Vpand256(r, r, Xmm(XMM10 + i));
            if (i > 0)
                c.Vpor256(out, out, t);
        }
    }
    c.Vpslld256(out, out, 16);
    c.Vpsrad256(out, out, 16);
}

// 32-bit sources into 16-bit destinations with AVX2: 16 pixels a step; the
// rest goes to the scalar tail. The signed pack works within 128-bit lanes,
// so a quadword permutation puts the pixels back in order.
uint32_t EmitVectorRowTo16Avx(CodeBuffer& c, const ConversionParams& p, uint32_t key, bool dstAlpha)
{
    const uint32_t blocks = p.width / 16;
    EmitBlockLoop(c, blocks, [&] {
        c.Vmovdqu256Load(XMM0, Ptr(RSI));
        c.Vmovdqu256Load(XMM3, Ptr(RSI, 32));
        EmitVectorDecode32Avx(c, p, key, dstAlpha, XMM0, XMM4);
        EmitVectorDecode32Avx(c, p, key, dstAlpha, XMM3, XMM4);
        EmitEncode16Avx(c, p, XMM0, XMM1, XMM2);
        EmitEncode16Avx(c, p, XMM3, XMM5, XMM2);
        c.Vpackssdw256(XMM1, XMM1, XMM5);
        c.Vpermq256(XMM1, XMM1, 0xD8);
        c.Vmovdqu256Store(Ptr(RDI), XMM1);
        c.OpImm(Alu::Add, W64, RSI, 64);
        c.OpImm(Alu::Add, W64, RDI, 32);
    });
    return blocks * 16;
}

// 32-bit sources into R5G6B5, A1R5G5B5 or A4R4G4B4: 8 pixels a step, then
// 4; the field masks wait in xmm10...
uint32_t EmitVectorRowTo16(CodeBuffer& c, const ConversionParams& p, uint32_t key, bool dstAlpha)
{
    auto encode = [&](Xmm in, Xmm out, Xmm t) { EmitEncode16(c, p, in, out, t); };
    auto step = [&](bool two) {
        c.MovdquLoad(XMM0, Ptr(RSI));
        EmitVectorDecode32(c, p, key, dstAlpha, XMM0, XMM4);
        encode(XMM0, XMM1, XMM2);
        if (two) {
            c.MovdquLoad(XMM3, Ptr(RSI, 16));
            EmitVectorDecode32(c, p, key, dstAlpha, XMM3, XMM4);
            encode(XMM3, XMM5, XMM2);
            c.Packssdw(XMM1, XMM5);
            c.MovdquStore(Ptr(RDI), XMM1);
        } else {
            c.Packssdw(XMM1, XMM1);
            c.MovqStore(Ptr(RDI), XMM1);
        }
        c.OpImm(Alu::Add, W64, RSI, two ? 32 : 16);
        c.OpImm(Alu::Add, W64, RDI, two ? 16 : 8);
    };
    const uint32_t big = p.width / 8;
    const uint32_t small = (p.width % 8) / 4;
    EmitBlockLoop(c, big, [&] { step(true); });
    EmitBlockLoop(c, small, [&] { step(false); });
    return big * 8 + small * 4;
}

// R8G8B8 sources (with SSSE3): four pixels a step, their 12 bytes spread to
// 0x00RRGGBB words by a byte shuffle (xmm14), then as a 32-bit source. A
// step reads 16 bytes, so the steps stop while 4 more bytes of the row are
// still there; the scalar tail does the rest.
uint32_t EmitVectorRow24(CodeBuffer& c, const ConversionParams& p, uint32_t key, bool dstAlpha)
{
    const uint32_t rowBytes = p.width * 3;
    uint32_t blocks = rowBytes >= 16 ? (rowBytes - 4) / 12 : 0;
    blocks = std::min(blocks, p.width / 4);
    const int db = BytesPerPixel(p.dstFormat);
    EmitBlockLoop(c, blocks, [&] {
        c.MovdquLoad(XMM0, Ptr(RSI));
        c.Pshufb(XMM0, XMM14);
        EmitVectorDecode32(c, p, key, dstAlpha, XMM0, XMM4);
        if (db == 4) {
            c.MovdquStore(Ptr(RDI), XMM0);
        } else {
            EmitEncode16(c, p, XMM0, XMM1, XMM2);
            c.Packssdw(XMM1, XMM1);
            c.MovqStore(Ptr(RDI), XMM1);
        }
        c.OpImm(Alu::Add, W64, RSI, 12);
        c.OpImm(Alu::Add, W64, RDI, db == 4 ? 16 : 8);
    });
    return blocks * 4;
}

// Four 0x00RRGGBB-style lanes of `x` stored as 12 bytes R, G, B per pixel
// (xmm13 the byte shuffle), exactly: nothing past the last pixel is written.
void EmitStore24(CodeBuffer& c, Xmm x, const Mem& at)
{
    c.Pshufb(x, XMM13);
    c.MovqStore(at, x);
    c.Pshufd(x, x, 0x02);
    c.MovdStore(Mem{at.base, at.index, at.scale, at.disp + 8}, x);
}

// Four R5G6B5 pixels zero-extended in the lanes of `x` -> 0x00RRGGBB as the
// scalar decoder widens them (xmm8..xmm12 the masks), then alpha and key.
void EmitDecode565(CodeBuffer& c, const ConversionParams& p, uint32_t key, bool dstAlpha, Xmm x, Xmm t, Xmm u)
{
    c.Movdqa(t, x);
    c.Pslld(t, 8);
    c.Pand(t, XMM8);   // 0x00F80000
    c.Movdqa(u, x);
    c.Pslld(u, 5);
    c.Pand(u, XMM9);   // 0x0000FC00
    c.Por(t, u);
    c.Pslld(x, 3);
    c.Pand(x, XMM10);  // 0x000000F8
    c.Por(x, t);
    c.Movdqa(t, x);
    c.Psrld(t, 5);
    c.Pand(t, XMM11);  // 0x00070007
    c.Por(x, t);
    c.Movdqa(t, x);
    c.Psrld(t, 6);
    c.Pand(t, XMM12);  // 0x00000300
    c.Por(x, t);
    if (dstAlpha)
        c.Por(x, XMM7);
    EmitVectorDecode32(c, p, key, dstAlpha, x, t);  // the key (no alpha step for this source)
}

// R5G6B5 sources into 24- and 32-bit destinations: 8 pixels a step (16
// source bytes, never past the row); xmm5 is zero.
uint32_t EmitVectorRow565(CodeBuffer& c, const ConversionParams& p, uint32_t key, bool dstAlpha)
{
    const int db = BytesPerPixel(p.dstFormat);
    const uint32_t blocks = p.width / 8;
    EmitBlockLoop(c, blocks, [&] {
        c.MovdquLoad(XMM0, Ptr(RSI));
        c.Movdqa(XMM1, XMM0);
        c.Punpcklwd(XMM0, XMM5);
        c.Punpckhwd(XMM1, XMM5);
        EmitDecode565(c, p, key, dstAlpha, XMM0, XMM2, XMM3);
        EmitDecode565(c, p, key, dstAlpha, XMM1, XMM2, XMM3);
        if (db == 4) {
            c.MovdquStore(Ptr(RDI), XMM0);
            c.MovdquStore(Ptr(RDI, 16), XMM1);
        } else {
            EmitStore24(c, XMM0, Ptr(RDI));
            EmitStore24(c, XMM1, Ptr(RDI, 12));
        }
        c.OpImm(Alu::Add, W64, RSI, 16);
        c.OpImm(Alu::Add, W64, RDI, 8 * db);
    });
    return blocks * 8;
}

// 32-bit sources into R8G8B8 (with SSSE3): 8 pixels a step.
uint32_t EmitVectorRow32To24(CodeBuffer& c, const ConversionParams& p)
{
    const uint32_t blocks = p.width / 8;
    EmitBlockLoop(c, blocks, [&] {
        c.MovdquLoad(XMM0, Ptr(RSI));
        c.MovdquLoad(XMM1, Ptr(RSI, 16));
        EmitStore24(c, XMM0, Ptr(RDI));
        EmitStore24(c, XMM1, Ptr(RDI, 12));
        c.OpImm(Alu::Add, W64, RSI, 32);
        c.OpImm(Alu::Add, W64, RDI, 24);
    });
    return blocks * 8;
}

// Single pixels, ecx (> 0) of them.
void EmitScalarLoop(CodeBuffer& c, const ConversionParams& p, uint32_t key, bool dstAlpha)
{
    const int sb = BytesPerPixel(p.srcFormat);
    const int db = BytesPerPixel(p.dstFormat);
    c.Align(16);
    const size_t pixel = c.Position();
    EmitLoad(c, sb);
    EmitDecode(c, p.srcFormat, dstAlpha);
    EmitKey(c, key);
    EmitEncode(c, p.dstFormat, p.dstPaletteCount);
    EmitStore(c, db);
    c.OpImm(Alu::Add, W64, RSI, sb);
    c.OpImm(Alu::Add, W64, RDI, db);
    c.Dec(W32, RCX);
    c.JumpBack(Cond::Ne, pixel);
}

void EmitScalarPixels(CodeBuffer& c, const ConversionParams& p, uint32_t count, uint32_t key, bool dstAlpha)
{
    if (count == 0)
        return;
    c.MovImm(W32, RCX, count);
    EmitScalarLoop(c, p, key, dstAlpha);
}

} // namespace

void GenerateConversion(const ConversionParams& p, CodeBuffer& c)
{
    c.Clear();
    const uint32_t key = EffectiveKey(p.dstFormat, p.key);
    const int sb = BytesPerPixel(p.srcFormat);
    const int db = BytesPerPixel(p.dstFormat);
    const bool dstAlpha = HasAlpha(p.dstFormat);
    const bool paletteSearch = p.dstFormat == kFormatP8;

    // rbp holds the argument block (ConversionArgs) throughout
    c.Push(RBP);
    if (paletteSearch)
        for (Reg r : kSaved)
            c.Push(r);
    c.Mov(W64, RBP, RDI);
    c.Load(W64, RSI, Ptr(RBP, offsetof(ConversionArgs, src)));
    c.Load(W64, RDI, Ptr(RBP, offsetof(ConversionArgs, dst)));
    if (p.srcFormat == kFormatP8)
        c.Load(W64, R9, Ptr(RBP, offsetof(ConversionArgs, srcPalette)));
    if (paletteSearch)
        c.Load(W64, R10, Ptr(RBP, offsetof(ConversionArgs, dstPalette)));

    const bool src32 = sb == 4;
    const bool vector24 = p.srcFormat == kFormatR8G8B8 && (db == 4 || db == 2) && p.dstFormat != kFormatP8 &&
                          HasSsse3();
    const bool vector32 = src32 && db == 4 && (p.srcFormat != p.dstFormat || key != 0);
    const bool avx32 = vector32 && p.width >= 8 && HasAvx2() && gUseAvx2.load();
    const bool avx16 = src32 && db == 2 && p.width >= 16 && HasAvx2() && gUseAvx2.load();
    const bool avx = avx32 || avx16;
    const bool vector16 = (src32 || vector24) && db == 2;
    const bool vector565 = p.srcFormat == kFormatR5G6B5 && (db == 4 || (db == 3 && HasSsse3()));
    const bool vector32to24 = src32 && db == 3 && HasSsse3();
    if (vector32 || vector16 || vector24 || vector565)
        EmitBroadcast(c, XMM7, 0xFF000000u);
    if (vector565) {
        c.Pxor(XMM5, XMM5);
        EmitBroadcast(c, XMM8, 0x00F80000);
        EmitBroadcast(c, XMM9, 0x0000FC00);
        EmitBroadcast(c, XMM10, 0x000000F8);
        EmitBroadcast(c, XMM11, 0x00070007);
        EmitBroadcast(c, XMM12, 0x00000300);
    }
    if ((vector565 && db == 3) || vector32to24) {
        // lanes b g r a -> bytes r g b of four pixels, then four zero bytes
        c.MovImm(W64, RAX, 0x8080'8080'0C0D'0E08ull);
        c.MovqToXmm(XMM14, RAX);
        c.MovImm(W64, RAX, 0x090A'0405'0600'0102ull);
        c.MovqToXmm(XMM13, RAX);
        c.Punpcklqdq(XMM13, XMM14);
    }
    if (vector24) {
        // bytes r g b of each pixel -> b g r 0 (0x80 selects zero)
        c.MovImm(W64, RAX, 0x8009'0A0B'8006'0708ull);
        c.MovqToXmm(XMM13, RAX);
        c.MovImm(W64, RAX, 0x8003'0405'8000'0102ull);
        c.MovqToXmm(XMM14, RAX);
        c.Punpcklqdq(XMM14, XMM13);
    }
    if ((vector32 || vector16 || vector24 || vector565) && key != 0) {
        EmitBroadcast(c, XMM6, key);
        EmitBroadcast(c, XMM15, key & 0xFF000000u);
    }
    if (vector16 && p.dstFormat == kFormatR5G6B5) {
        EmitBroadcast(c, XMM10, 0x00F800F8);
        EmitBroadcast(c, XMM11, 0x08000001);
        EmitBroadcast(c, XMM12, 0x0000FC00);
    } else if (vector16) {
        Field16 f[4];
        const int n = Fields16(p.dstFormat, f);
        for (int i = 0; i < n; ++i)
            EmitBroadcast(c, Xmm(XMM10 + i), f[i].mask);
    }
    if (avx) {
        // the same constants, 256 bits wide
        c.Vpbroadcastd256(XMM7, XMM7);
        if (key != 0) {
            c.Vpbroadcastd256(XMM6, XMM6);
            c.Vpbroadcastd256(XMM15, XMM15);
        }
        if (avx16)
            for (int i = 0; i < 4; ++i)
                c.Vpbroadcastd256(Xmm(XMM10 + i), Xmm(XMM10 + i));
    }

    c.Load(W32, R8, Ptr(RBP, offsetof(ConversionArgs, height)));
    const size_t row = c.Position();
    uint32_t done = 0;
    if (vector24)
        done = EmitVectorRow24(c, p, key, dstAlpha);
    else if (avx32) {
        EmitVectorRow32AvxAligned(c, p, key, dstAlpha);
        done = p.width;
    }
    else if (vector32)
        done = EmitVectorRow32(c, p, key, dstAlpha);
    else if (avx16)
        done = EmitVectorRowTo16Avx(c, p, key, dstAlpha);
    else if (vector16)
        done = EmitVectorRowTo16(c, p, key, dstAlpha);
    else if (vector565)
        done = EmitVectorRow565(c, p, key, dstAlpha);
    else if (vector32to24)
        done = EmitVectorRow32To24(c, p);
    EmitScalarPixels(c, p, p.width - done, key, dstAlpha);
    c.Load(W64, R11, Ptr(RBP, offsetof(ConversionArgs, srcAdvance)));
    c.Op(Alu::Add, W64, RSI, R11);
    c.Load(W64, R11, Ptr(RBP, offsetof(ConversionArgs, dstAdvance)));
    c.Op(Alu::Add, W64, RDI, R11);
    c.Dec(W32, R8);
    c.JumpBack(Cond::Ne, row);

    if (avx)
        c.Vzeroupper();
    if (paletteSearch)
        for (int i = 4; i >= 0; --i)
            c.Pop(kSaved[i]);
    c.Pop(RBP);
    c.Ret();
}

void GenerateResize(const ResizeParams& p, CodeBuffer& c)
{
    c.Clear();
    const uint32_t sx = uint32_t((uint64_t(p.srcWidth) << 16) / p.dstWidth);
    const uint32_t sy = uint32_t((uint64_t(p.srcHeight) << 16) / p.dstHeight);
    const uint32_t intX = sx >> 16, fracX = sx & 0xFFFF;
    const uint32_t intY = sy >> 16, fracY = sy & 0xFFFF;
    const int b = p.bytesPerPixel;

    // rsi source row, rdi destination pixel, edx x index, ecx x fraction,
    // r11d pixels left, r8d rows left, r9d y fraction, eax/r10d the pixel
    c.MovImm(W64, RSI, reinterpret_cast<uintptr_t>(p.src));
    c.MovImm(W64, RDI, reinterpret_cast<uintptr_t>(p.dst));
    c.MovImm(W32, R8, p.dstHeight);
    c.Op(Alu::Xor, W32, R9, R9);
    const size_t row = c.Position();
    c.MovImm(W32, R11, p.dstWidth);
    c.Op(Alu::Xor, W32, RCX, RCX);
    c.Op(Alu::Xor, W32, RDX, RDX);
    const size_t pixel = c.Position();
    switch (b) {
    case 1:
        c.LoadZxByte(RAX, Ptr(RSI, RDX, 1));
        c.Store(Width::W8, Ptr(RDI), RAX);
        break;
    case 2:
        c.LoadZxWord(RAX, Ptr(RSI, RDX, 2));
        c.Store(Width::W16, Ptr(RDI), RAX);
        break;
    case 3:
        c.Lea(W32, RAX, Ptr(RDX, RDX, 2));
        c.LoadZxWord(R10, Ptr(RSI, RAX, 1));
        c.Store(Width::W16, Ptr(RDI), R10);
        c.LoadZxByte(R10, Ptr(RSI, RAX, 1, 2));
        c.Store(Width::W8, Ptr(RDI, 2), R10);
        break;
    default:
        c.Load(W32, RAX, Ptr(RSI, RDX, 4));
        c.Store(W32, Ptr(RDI), RAX);
        break;
    }
    c.OpImm(Alu::Add, W64, RDI, b);
    if (fracX) {
        c.OpImm(Alu::Add, W32, RCX, int32_t(fracX << 16));
        c.OpImm(Alu::Adc, W32, RDX, int32_t(intX));
    } else if (intX) {
        c.OpImm(Alu::Add, W32, RDX, int32_t(intX));
    }
    c.Dec(W32, R11);
    c.JumpBack(Cond::Ne, pixel);
    if (fracY) {
        c.OpImm(Alu::Add, W32, R9, int32_t(fracY << 16));
        const size_t noCarry = c.JumpForward(Cond::Cc);
        AddImm64(c, RSI, p.srcPitch);
        c.PatchForward(noCarry);
    }
    AddImm64(c, RSI, int64_t(intY) * p.srcPitch);
    AddImm64(c, RDI, int64_t(p.dstPitch) - int64_t(b) * p.dstWidth);
    c.Dec(W32, R8);
    c.JumpBack(Cond::Ne, row);
    c.Ret();
}

ConversionArgs MakeConversionArgs(const ConversionParams& p)
{
    ConversionArgs a;
    a.src = p.src;
    a.dst = p.dst;
    a.srcPalette = p.srcPalette;
    a.dstPalette = p.dstPalette;
    a.srcAdvance = int64_t(p.srcPitch) - int64_t(BytesPerPixel(p.srcFormat)) * p.width;
    a.dstAdvance = int64_t(p.dstPitch) - int64_t(BytesPerPixel(p.dstFormat)) * p.width;
    a.height = p.height;
    return a;
}

CodeKey ConversionCodeKey(const ConversionParams& p)
{
    CodeKey k;
    k.words[0] = uint32_t(p.srcFormat);
    k.words[1] = uint32_t(p.dstFormat);
    k.words[2] = p.width;
    k.words[3] = EffectiveKey(p.dstFormat, p.key);
    k.words[4] = p.dstFormat == kFormatP8 ? p.dstPaletteCount : 0;
    k.words[5] = gUseAvx2.load() ? 1u : 0u;
    k.words[6] = 0x434F4E56;  // marks a conversion
    return k;
}

// ---- jobs ----

void ConversionJob::Setup(const ConversionParams& p)
{
    params_ = p;
    params_.key = EffectiveKey(p.dstFormat, p.key);
    directCopy_ = IsDirectCopy(p.srcFormat, p.dstFormat, params_.key);
    empty_ = p.width == 0 || p.height == 0 || BytesPerPixel(p.srcFormat) == 0 || BytesPerPixel(p.dstFormat) == 0;
    useGenerated_ = !empty_ && !directCopy_ && WantGenerated();
}

void ConversionJob::Run()
{
    if (empty_)
        return;
    if (directCopy_) {
        CopyRows(params_.src, params_.dst, params_.srcPitch, params_.dstPitch,
                 size_t(params_.width) * BytesPerPixel(params_.srcFormat), params_.height);
        return;
    }
    if (useGenerated_) {
        const CodeKey key = ConversionCodeKey(params_);
        CachedFunction fn = FindCachedCode(key);
        if (!fn) {
            thread_local CodeBuffer code;
            GenerateConversion(params_, code);
            fn = CacheCode(key, code.Data(), code.Size());
        }
        if (fn) {
            const ConversionArgs args = MakeConversionArgs(params_);
            fn(&args);
            return;
        }
    }
    ConvertReference(params_);
}

void ResizeJob::Setup(const ResizeParams& p)
{
    params_ = p;
    empty_ = p.dstWidth == 0 || p.dstHeight == 0 || p.srcWidth == 0 || p.srcHeight == 0 || p.bytesPerPixel < 1 ||
             p.bytesPerPixel > 4;
    useGenerated_ = !empty_ && WantGenerated();
    if (useGenerated_)
        GenerateResize(params_, code_);
}

void ResizeJob::Run()
{
    if (empty_)
        return;
    if (useGenerated_) {
        ExecutableCode exec;
        if (exec.Load(code_.Data(), code_.Size())) {
            exec.Call();
            return;
        }
    }
    ResizeReference(params_);
}

} // namespace qvd::codegen
