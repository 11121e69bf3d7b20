// The x86-64 encoder, and the generated conversions and resizes compared
// byte for byte with their C++ reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "codegen/conversion.h"
#include "codegen/x64_emitter.h"
#include "surface/pixel_formats.h"

using namespace qvd::codegen;
using namespace qvd::surface;

namespace {

// Writes the bytes as upper-case pairs with one space between them and none at the ends, the form
// the expected strings use; n bytes give 3n - 1 characters.
std::string Hex(const CodeBuffer& c)
{
    std::string s;
    // Room for a space, two digits and the terminator.
    char b[4];
    for (size_t i = 0; i < c.Size(); ++i) {
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", c.Data()[i]);
        s += b;
    }
    return s;
}

// One row of the encoder table: the instruction as text for the failure message, a function that
// emits it, and the bytes expected. The lambdas must stay without captures, or they no longer
// convert to the function pointer.
struct EncodingCase {
    const char* text;
    void (*emit)(CodeBuffer&);
    const char* bytes;
};

// Reference bytes as GNU as encodes the same instructions.
const EncodingCase kEncodings[] = {
    {"mov eax,[rsp+8]", [](CodeBuffer& c) { c.Load(Width::W32, RAX, Ptr(RSP, 8)); }, "8B 44 24 08"},
    {"mov eax,[rbp]", [](CodeBuffer& c) { c.Load(Width::W32, RAX, Ptr(RBP)); }, "8B 45 00"},
    {"mov eax,[rsi+rdx*4]", [](CodeBuffer& c) { c.Load(Width::W32, RAX, Ptr(RSI, RDX, 4)); }, "8B 04 96"},
    {"movzx eax,byte [rsi]", [](CodeBuffer& c) { c.LoadZxByte(RAX, Ptr(RSI)); }, "0F B6 06"},
    {"mov [rdi],ax", [](CodeBuffer& c) { c.Store(Width::W16, Ptr(RDI), RAX); }, "66 89 07"},
    {"mov [rdi+1],ah", [](CodeBuffer& c) { c.Store(Width::W8, Ptr(RDI, 1), AH); }, "88 67 01"},
    {"add rsi,4", [](CodeBuffer& c) { c.OpImm(Alu::Add, Width::W64, RSI, 4); }, "48 83 C6 04"},
    {"add rsi,0x12345", [](CodeBuffer& c) { c.OpImm(Alu::Add, Width::W64, RSI, 0x12345); }, "48 81 C6 45 23 01 00"},
    {"cmp rdi,r10", [](CodeBuffer& c) { c.Op(Alu::Cmp, Width::W64, RDI, R10); }, "4C 39 D7"},
    {"add dword [rsp-8],0x8000", [](CodeBuffer& c) { c.OpMemImm(Alu::Add, Width::W32, Ptr(RSP, -8), 0x8000); },
     "81 44 24 F8 00 80 00 00"},
    {"mov eax,[r12]", [](CodeBuffer& c) { c.Load(Width::W32, RAX, Ptr(R12)); }, "41 8B 04 24"},
    {"mov eax,[r13]", [](CodeBuffer& c) { c.Load(Width::W32, RAX, Ptr(R13)); }, "41 8B 45 00"},
    {"movzx edx,byte [r10+r14*4+3]", [](CodeBuffer& c) { c.LoadZxByte(RDX, Ptr(R10, R14, 4, 3)); },
     "43 0F B6 54 B2 03"},
    {"mov [rdi],r10w", [](CodeBuffer& c) { c.Store(Width::W16, Ptr(RDI), R10); }, "66 44 89 17"},
    {"mov [rdi+2],r10b", [](CodeBuffer& c) { c.Store(Width::W8, Ptr(RDI, 2), R10); }, "44 88 57 02"},
    {"mov [rdi],sil", [](CodeBuffer& c) { c.Store(Width::W8, Ptr(RDI), RSI); }, "40 88 37"},
    {"movabs rsi,0x123456789abc", [](CodeBuffer& c) { c.MovImm(Width::W64, RSI, 0x123456789abcull); },
     "48 BE BC 9A 78 56 34 12 00 00"},
    {"mov eax,0xff000000", [](CodeBuffer& c) { c.MovImm(Width::W32, RAX, 0xFF000000u); }, "B8 00 00 00 FF"},
    {"or eax,-1", [](CodeBuffer& c) { c.OpImm(Alu::Or, Width::W32, RAX, -1); }, "83 C8 FF"},
    {"and eax,0xff000000", [](CodeBuffer& c) { c.OpImm(Alu::And, Width::W32, RAX, int32_t(0xFF000000u)); },
     "81 E0 00 00 00 FF"},
    {"shl edx,8", [](CodeBuffer& c) { c.ShiftImm(Shift::Shl, Width::W32, RDX, 8); }, "C1 E2 08"},
    {"shr r11d,1", [](CodeBuffer& c) { c.ShiftImm(Shift::Shr, Width::W32, R11, 1); }, "41 D1 EB"},
    {"sar r15d,31", [](CodeBuffer& c) { c.ShiftImm(Shift::Sar, Width::W32, R15, 31); }, "41 C1 FF 1F"},
    {"bswap eax", [](CodeBuffer& c) { c.Bswap(Width::W32, RAX); }, "0F C8"},
    {"push r12", [](CodeBuffer& c) { c.Push(R12); }, "41 54"},
    {"pop rbx", [](CodeBuffer& c) { c.Pop(RBX); }, "5B"},
    {"inc r14d", [](CodeBuffer& c) { c.Inc(Width::W32, R14); }, "41 FF C6"},
    {"dec ecx", [](CodeBuffer& c) { c.Dec(Width::W32, RCX); }, "FF C9"},
    {"adc edx,3", [](CodeBuffer& c) { c.OpImm(Alu::Adc, Width::W32, RDX, 3); }, "83 D2 03"},
    {"lea eax,[rdx+rdx*2]", [](CodeBuffer& c) { c.Lea(Width::W32, RAX, Ptr(RDX, RDX, 2)); }, "8D 04 52"},
    {"xor r13d,r13d", [](CodeBuffer& c) { c.Op(Alu::Xor, Width::W32, R13, R13); }, "45 31 ED"},
    {"cmp r14d,256", [](CodeBuffer& c) { c.OpImm(Alu::Cmp, Width::W32, R14, 256); }, "41 81 FE 00 01 00 00"},
    {"movzx eax,word [rsi+rdx*2]", [](CodeBuffer& c) { c.LoadZxWord(RAX, Ptr(RSI, RDX, 2)); }, "0F B7 04 56"},
    {"mov byte [rdi],7", [](CodeBuffer& c) { c.StoreImm(Width::W8, Ptr(RDI), 7); }, "C6 07 07"},
    {"mov word [rdi+2],0x1234", [](CodeBuffer& c) { c.StoreImm(Width::W16, Ptr(RDI, 2), 0x1234); },
     "66 C7 47 02 34 12"},
    {"and al,0x0f", [](CodeBuffer& c) { c.OpImm(Alu::And, Width::W8, RAX, 0x0F); }, "80 E0 0F"},
    {"movdqu xmm0,[rsi]", [](CodeBuffer& c) { c.MovdquLoad(XMM0, Ptr(RSI)); }, "F3 0F 6F 06"},
    {"movdqu [rdi],xmm1", [](CodeBuffer& c) { c.MovdquStore(Ptr(RDI), XMM1); }, "F3 0F 7F 0F"},
    {"movq [rdi],xmm1", [](CodeBuffer& c) { c.MovqStore(Ptr(RDI), XMM1); }, "66 0F D6 0F"},
    {"movd xmm9,eax", [](CodeBuffer& c) { c.MovdToXmm(XMM9, RAX); }, "66 44 0F 6E C8"},
    {"pshufd xmm9,xmm9,0", [](CodeBuffer& c) { c.Pshufd(XMM9, XMM9, 0); }, "66 45 0F 70 C9 00"},
    {"pcmpeqd xmm1,xmm6", [](CodeBuffer& c) { c.Pcmpeqd(XMM1, XMM6); }, "66 0F 76 CE"},
    {"pandn xmm1,xmm0", [](CodeBuffer& c) { c.Pandn(XMM1, XMM0); }, "66 0F DF C8"},
    {"psrld xmm2,5", [](CodeBuffer& c) { c.Psrld(XMM2, 5); }, "66 0F 72 D2 05"},
    {"pslld xmm1,16", [](CodeBuffer& c) { c.Pslld(XMM1, 16); }, "66 0F 72 F1 10"},
    {"psrad xmm1,16", [](CodeBuffer& c) { c.Psrad(XMM1, 16); }, "66 0F 72 E1 10"},
    {"packssdw xmm1,xmm1", [](CodeBuffer& c) { c.Packssdw(XMM1, XMM1); }, "66 0F 6B C9"},
    {"pand xmm2,xmm10", [](CodeBuffer& c) { c.Pand(XMM2, XMM10); }, "66 41 0F DB D2"},
    {"pshufb xmm0,xmm14", [](CodeBuffer& c) { c.Pshufb(XMM0, XMM14); }, "66 41 0F 38 00 C6"},
    {"movq xmm13,rax", [](CodeBuffer& c) { c.MovqToXmm(XMM13, RAX); }, "66 4C 0F 6E E8"},
    {"punpcklqdq xmm14,xmm13", [](CodeBuffer& c) { c.Punpcklqdq(XMM14, XMM13); }, "66 45 0F 6C F5"},
    {"vmovdqu ymm0,[rsi]", [](CodeBuffer& c) { c.Vmovdqu256Load(XMM0, Ptr(RSI)); }, "C5 FE 6F 06"},
    {"vmovdqu [rdi+32],ymm9", [](CodeBuffer& c) { c.Vmovdqu256Store(Ptr(RDI, 32), XMM9); }, "C5 7E 7F 4F 20"},
    {"vmovdqu ymm1,[r8+rdx*4+64]", [](CodeBuffer& c) { c.Vmovdqu256Load(XMM1, Ptr(R8, RDX, 4, 64)); },
     "C4 C1 7E 6F 4C 90 40"},
    {"vmovdqu xmm0,[rsi]", [](CodeBuffer& c) { c.Vmovdqu128Load(XMM0, Ptr(RSI)); }, "C5 FA 6F 06"},
    {"vmovdqu [rdi+16],xmm9", [](CodeBuffer& c) { c.Vmovdqu128Store(Ptr(RDI, 16), XMM9); }, "C5 7A 7F 4F 10"},
    {"vmovdqu xmm3,[r13+32]", [](CodeBuffer& c) { c.Vmovdqu128Load(XMM3, Ptr(R13, 32)); }, "C4 C1 7A 6F 5D 20"},
    {"vmovq xmm1,[r8+rdx*4]", [](CodeBuffer& c) { c.VmovqLoad(XMM1, Ptr(R8, RDX, 4)); }, "C4 C1 7A 7E 0C 90"},
    {"vmovq [rdi],xmm0", [](CodeBuffer& c) { c.VmovqStore(Ptr(RDI), XMM0); }, "C5 F9 D6 07"},
    {"vmovq [r9+8],xmm12", [](CodeBuffer& c) { c.VmovqStore(Ptr(R9, 8), XMM12); }, "C4 41 79 D6 61 08"},
    {"vmovd xmm0,[rsi]", [](CodeBuffer& c) { c.VmovdLoad(XMM0, Ptr(RSI)); }, "C5 F9 6E 06"},
    {"vmovd [rdi],xmm0", [](CodeBuffer& c) { c.VmovdStore(Ptr(RDI), XMM0); }, "C5 F9 7E 07"},
    {"vmovd [r11+4],xmm10", [](CodeBuffer& c) { c.VmovdStore(Ptr(R11, 4), XMM10); }, "C4 41 79 7E 53 04"},
    {"vpor ymm0,ymm0,ymm7", [](CodeBuffer& c) { c.Vpor256(XMM0, XMM0, XMM7); }, "C5 FD EB C7"},
    {"vpand ymm4,ymm4,ymm15", [](CodeBuffer& c) { c.Vpand256(XMM4, XMM4, XMM15); }, "C4 C1 5D DB E7"},
    {"vpxor ymm9,ymm9,ymm12", [](CodeBuffer& c) { c.Vpxor256(XMM9, XMM9, XMM12); }, "C4 41 35 EF CC"},
    {"vpcmpeqd ymm4,ymm0,ymm6", [](CodeBuffer& c) { c.Vpcmpeqd256(XMM4, XMM0, XMM6); }, "C5 FD 76 E6"},
    {"vpbroadcastd ymm7,xmm7", [](CodeBuffer& c) { c.Vpbroadcastd256(XMM7, XMM7); }, "C4 E2 7D 58 FF"},
    {"vpbroadcastd ymm15,xmm15", [](CodeBuffer& c) { c.Vpbroadcastd256(XMM15, XMM15); }, "C4 42 7D 58 FF"},
    {"vpmaddwd ymm1,ymm1,ymm11", [](CodeBuffer& c) { c.Vpmaddwd256(XMM1, XMM1, XMM11); }, "C4 C1 75 F5 CB"},
    {"vpackssdw ymm1,ymm1,ymm5", [](CodeBuffer& c) { c.Vpackssdw256(XMM1, XMM1, XMM5); }, "C5 F5 6B CD"},
    {"vpsrld ymm1,ymm0,3", [](CodeBuffer& c) { c.Vpsrld256(XMM1, XMM0, 3); }, "C5 F5 72 D0 03"},
    {"vpslld ymm9,ymm1,16", [](CodeBuffer& c) { c.Vpslld256(XMM9, XMM1, 16); }, "C5 B5 72 F1 10"},
    {"vpsrad ymm1,ymm12,16", [](CodeBuffer& c) { c.Vpsrad256(XMM1, XMM12, 16); }, "C4 C1 75 72 E4 10"},
    {"vpermq ymm1,ymm1,0xd8", [](CodeBuffer& c) { c.Vpermq256(XMM1, XMM1, 0xD8); }, "C4 E3 FD 00 C9 D8"},
    {"vpermq ymm9,ymm12,0xd8", [](CodeBuffer& c) { c.Vpermq256(XMM9, XMM12, 0xD8); }, "C4 43 FD 00 CC D8"},
    {"vzeroupper", [](CodeBuffer& c) { c.Vzeroupper(); }, "C5 F8 77"},
    {"pxor xmm0,xmm4", [](CodeBuffer& c) { c.Pxor(XMM0, XMM4); }, "66 0F EF C4"},
    {"pmaddwd xmm1,xmm11", [](CodeBuffer& c) { c.Pmaddwd(XMM1, XMM11); }, "66 41 0F F5 CB"},
    {"punpcklwd xmm0,xmm5", [](CodeBuffer& c) { c.Punpcklwd(XMM0, XMM5); }, "66 0F 61 C5"},
    {"punpckhwd xmm1,xmm5", [](CodeBuffer& c) { c.Punpckhwd(XMM1, XMM5); }, "66 0F 69 CD"},
    {"punpcklwd xmm8,xmm5", [](CodeBuffer& c) { c.Punpcklwd(XMM8, XMM5); }, "66 44 0F 61 C5"},
    {"movd [rdi+20],xmm1", [](CodeBuffer& c) { c.MovdStore(Ptr(RDI, 20), XMM1); }, "66 0F 7E 4F 14"},
    {"movd [r11+8],xmm9", [](CodeBuffer& c) { c.MovdStore(Ptr(R11, 8), XMM9); }, "66 45 0F 7E 4B 08"},
    {"mov r8d,[rbp+48]", [](CodeBuffer& c) { c.Load(Width::W32, R8, Ptr(RBP, 48)); }, "44 8B 45 30"},
    {"mov r11,[rbp+32]", [](CodeBuffer& c) { c.Load(Width::W64, R11, Ptr(RBP, 32)); }, "4C 8B 5D 20"},
};

} // namespace

TEST(X64Encoder, EncodesEachInstructionAsTheAssemblerDoes)
{
    for (const auto& e : kEncodings) {
        // A fresh buffer for each row, so that the bytes compared are those of one instruction.
        // EXPECT lets the remaining rows run after a mismatch.
        CodeBuffer c;
        e.emit(c);
        EXPECT_EQ(Hex(c), e.bytes) << e.text;
    }
}

TEST(X64Encoder, BackwardJumpIsShortUpTo128BytesThenNear)
{
    CodeBuffer c;
    // 126 one-byte fillers and the 2-byte jump make 128 bytes, and the distance counts from the
    // end of the jump: 0 - 128 = -128, the lowest value a signed byte holds.
    for (int i = 0; i < 126; ++i)
        c.Byte(0x90);
    c.JumpBack(Cond::Ne, 0);  // distance -128 from the end of the 2-byte jump
    EXPECT_EQ(c.Size(), 128u);
    // 0x75 is the short jne, and 0x80 is -128 as a signed byte.
    EXPECT_EQ(c.Data()[126], 0x75);
    EXPECT_EQ(c.Data()[127], 0x80);

    CodeBuffer n;
    for (int i = 0; i < 127; ++i)
        n.Byte(0x90);
    n.JumpBack(Cond::Hi, 0);  // -129 does not fit: 0F 87 rel32
    // The near form takes 6 bytes, two of opcode and four of distance. The longer jump also moves
    // its own end, so the distance is -(127 + 6) = -133 and not -129.
    ASSERT_EQ(n.Size(), 133u);
    EXPECT_EQ(n.Data()[127], 0x0F);
    EXPECT_EQ(n.Data()[128], 0x87);
    int32_t rel;
    // The distance starts at offset 129, which is not aligned for an int32_t, so it is copied out
    // instead of read through a cast pointer.
    std::memcpy(&rel, n.Data() + 129, 4);
    EXPECT_EQ(rel, -133);
}

TEST(X64Encoder, ForwardJumpIsPatchedAndRefusesDistancesBeyondShortRange)
{
    CodeBuffer c;
    // The jump is written before its target is known; the returned value names it for
    // PatchForward, which takes the current end of the buffer as the target.
    const size_t j = c.JumpForward(Cond::Eq);
    for (int i = 0; i < 127; ++i)
        c.Byte(0x90);
    c.PatchForward(j);
    EXPECT_EQ(c.Data()[0], 0x74);
    // 127 is the largest forward distance a signed byte holds. One filler more, as in the second
    // half of this test, has to throw instead of wrapping to a backward jump.
    EXPECT_EQ(c.Data()[1], 127);

    CodeBuffer far;
    const size_t k = far.JumpForward(Cond::Eq);
    for (int i = 0; i < 128; ++i)
        far.Byte(0x90);
    EXPECT_THROW(far.PatchForward(k), EncodingError);
}

TEST(X64Encoder, NearForwardJumpReachesBeyondShortRange)
{
    CodeBuffer c;
    // A byte ahead of the jump makes it start at offset 1, so patching has to use the returned
    // position and not the start of the buffer.
    c.Byte(0x90);
    const size_t j = c.JumpForwardNear(Cond::Ne);
    for (int i = 0; i < 256; ++i)
        c.Byte(0x90);
    c.PatchForwardNear(j);
    // Seven bytes print as 7 * 3 - 1 = 20 characters: the filler, the opcode and the distance 256,
    // lowest byte first.
    EXPECT_EQ(Hex(c).substr(0, 20), "90 0F 85 00 01 00 00");  // jne +0x100, as assembled

    CodeBuffer zero;
    const size_t z = zero.JumpForwardNear(Cond::Eq);
    // Patched at once, the jump targets the instruction right after itself, so its distance is 0.
    zero.PatchForwardNear(z);
    EXPECT_EQ(Hex(zero), "0F 84 00 00 00 00");
}

TEST(X64Encoder, RefusesHighByteRegisterBesideRexAndWideImmediates)
{
    CodeBuffer c;
    // R8 as a base needs a REX prefix, and with a REX prefix the register code of AH means SPL.
    // The pair has no encoding, so it must be refused.
    EXPECT_THROW(c.Store(Width::W8, Ptr(R8), AH), EncodingError);
    // A 64-bit add takes a sign-extended 32-bit immediate at most, and 0x100000000 needs 33 bits.
    EXPECT_THROW(c.OpImm(Alu::Add, Width::W64, RAX, 0x100000000ll), EncodingError);
    // RSP cannot be an index register, because its code in the index field means "no index".
    EXPECT_THROW(c.Load(Width::W32, RAX, Ptr(RSI, RSP, 1)), EncodingError);
}

TEST(X64Encoder, BufferGrowsFrom4096AndKeepsItsBytes)
{
    CodeBuffer c;
    c.Byte(0xAB);
    EXPECT_EQ(c.Capacity(), 4096u);
    for (int i = 0; i < 5000; ++i)
        c.Byte(uint8_t(i));
    // 5001 bytes have been written by now, so the first 4096 were outgrown and the capacity has
    // doubled once.
    EXPECT_EQ(c.Capacity(), 8192u);
    EXPECT_EQ(c.Data()[0], 0xAB);
    // The 0xAB in front shifts the loop's bytes by one: index 4999 holds i = 4998, which is 0x86
    // as a byte.
    EXPECT_EQ(c.Data()[4999], uint8_t(4998));
}

// ---- generated conversions against the reference ----

namespace {

// Fills destination buffers before a job, so that a byte written outside the rows shows up as a
// change.
constexpr uint8_t kCanary = 0xA5;

// A pixel area inside a larger buffer: padded areas are a rectangle that
// starts a few (odd) bytes into the buffer and has gaps after each row.
struct Area {
    std::vector<uint8_t> bytes;
    // Bytes from one row to the next, gap included.
    int32_t pitch = 0;
    size_t offset = 0;
    // Worked out from bytes on every call, so a copied or reassigned Area yields pointers into its
    // own buffer and never into the old one.
    uint8_t* pixels() { return bytes.data() + offset; }
};

// offset >= 0 starts the area that many bytes past a 64-byte boundary.
Area MakeArea(uint32_t w, uint32_t h, int format, bool padded, std::mt19937& rng, bool randomFill, int offset = -1)
{
    Area a;
    const int32_t tight = HeapPitch(w, format);
    // A padded pitch is 8 to 10 bytes over HeapPitch, so rows also start at odd addresses. A tight
    // one is exactly the row's bytes, with no rounding and no gap.
    a.pitch = padded ? tight + 8 + int32_t(rng() % 3) : int32_t(w * BytesPerPixel(format));
    a.offset = padded ? 1 + rng() % 7 : 0;
    // 16 spare bytes follow the last row to catch writes past the end. The extra 128 cover the way
    // to a 64-byte boundary, at most 63, plus the largest offset the tests pass, 65.
    a.bytes.assign(a.offset + size_t(a.pitch) * h + 16 + (offset >= 0 ? 128 : 0), kCanary);
    if (offset >= 0) {
        const auto base = reinterpret_cast<uintptr_t>(a.bytes.data());
        a.offset = size_t((64 - base % 64) % 64) + size_t(offset);
        // This only shrinks the vector, which keeps its storage. If it grew, the data could move
        // and the alignment just worked out would no longer hold.
        a.bytes.resize(a.offset + size_t(a.pitch) * h + 16);
    }
    // Only the pixels get random bytes; the gaps and the spare bytes keep the canary.
    if (randomFill)
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w * uint32_t(BytesPerPixel(format)); ++x)
                a.pixels()[size_t(y) * a.pitch + x] = uint8_t(rng());
    return a;
}

// A palette with the count to be used when it is the destination. The entries stay 256 long even
// for a small count, because a P8 source pixel may hold any index.
struct PaletteSet {
    const char* name;
    std::vector<uint32_t> entries;  // always 256 long
    uint32_t count;
};

// Returns the four palette shapes. Tests pick them by position, with 2 as the full palette and 0
// as the one with a single entry, so the order must be kept.
std::vector<PaletteSet> Palettes(std::mt19937& rng)
{
    std::vector<PaletteSet> sets;
    sets.push_back({"one entry", std::vector<uint32_t>(256, 0), 1});
    sets.back().entries[0] = 0xFF336699;
    sets.push_back({"two equal", std::vector<uint32_t>(256, 0), 2});
    // Both entries match equally well, so the choice between equal colours is exercised.
    sets.back().entries[0] = sets.back().entries[1] = 0x80808080;
    sets.push_back({"full", std::vector<uint32_t>(256, 0), 256});
    for (auto& e : sets.back().entries)
        e = rng();
    // CheckJob plants index 5 in P8 sources as the key pixel, so this entry has to hold the key
    // 0xFFFF00FF that the tests use.
    sets.back().entries[5] = 0xFFFF00FF;
    sets.back().entries[9] = 0xFFFF00FF;  // a duplicate: the later must win
    // With a count of 0 there is no entry to match; the generated code still has to agree with the
    // reference.
    sets.push_back({"empty", std::vector<uint32_t>(256, 0), 0});
    return sets;
}

// Runs one job both ways and compares every byte of the destination buffer,
// gaps and the bytes after the last row included.
// dstOffset >= 0 places the destination that many bytes past a 64-byte
// boundary (the vector loops align their stores). keyStep: the key colour is
// planted in every keyStep-th pixel of the source (1: all of them).
void CheckJob(int sf, int df, uint32_t w, uint32_t h, bool padded, uint32_t key, const PaletteSet& srcPal,
              const PaletteSet& dstPal, std::mt19937& rng, int dstOffset = -1, uint32_t keyStep = 3)
{
    Area src = MakeArea(w, h, sf, padded, rng, true);
    // plant the key colour in the source so that keyed pixels occur
    if (key != 0 && (key >> 24) != 0) {
        // A P8 source gets index 5, whose colour in the full palette is 0xFFFF00FF. Other formats
        // get the key converted to their own pixel value.
        const uint32_t kp = sf == kFormatP8 ? 5u : ColorToPixel(sf, key, nullptr, 0);
        // Odd rows start one pixel later, so keyed pixels fall into different columns: with a step
        // of 3 and width 7, row 0 gets 0, 3, 6 and row 1 gets 1, 4. With a step of 1 the start is
        // 1 % 1 = 0, so no pixel is left out.
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = y % 2 % keyStep; x < w; x += keyStep)
                StorePixel(src.pixels() + size_t(y) * src.pitch + x * BytesPerPixel(sf), BytesPerPixel(sf), kp);
    }
    Area expected = MakeArea(w, h, df, padded, rng, false, dstOffset);
    // The copy has the same pitch, offset and canary bytes, so afterwards the two differ only in
    // what the two conversions wrote.
    Area actual = expected;
    if (dstOffset >= 0) {
        // a copy has its own alignment: place the area the same way in it
        actual.bytes.assign(expected.bytes.size() + 128, kCanary);
        const auto base = reinterpret_cast<uintptr_t>(actual.bytes.data());
        actual.offset = size_t((64 - base % 64) % 64) + size_t(dstOffset);
        // Keeps as many bytes from the first pixel on as expected has, so the comparison below
        // works on equal lengths although the two offsets may differ.
        actual.bytes.resize(actual.offset + (expected.bytes.size() - expected.offset));
    }

    // Both conversions use this one set of parameters; only dst changes between them.
    ConversionParams p;
    p.srcFormat = sf;
    p.src = src.pixels();
    p.srcPitch = src.pitch;
    p.srcPalette = srcPal.entries.data();
    p.dstFormat = df;
    p.dstPitch = expected.pitch;
    p.dstPalette = dstPal.entries.data();
    p.dstPaletteCount = dstPal.count;
    p.width = w;
    p.height = h;
    p.key = key;

    p.dst = expected.pixels();
    ConvertReference(p);

    p.dst = actual.pixels();
    ConversionJob job;
    job.Setup(p);
    if (!job.DirectCopy()) {
        // A job that is not a plain copy must really run generated code. Without this check a
        // silent fall back to the reference would compare the reference with itself and pass.
        ASSERT_TRUE(job.UsesGeneratedCode());
    }
    job.Run();

    // Compared from the first pixel on, as the bytes before it can differ in number between the
    // two buffers.
    const std::vector<uint8_t> got(actual.bytes.begin() + ptrdiff_t(actual.offset), actual.bytes.end());
    const std::vector<uint8_t> want(expected.bytes.begin() + ptrdiff_t(expected.offset), expected.bytes.end());
    ASSERT_EQ(got, want) << "formats " << sf << " -> " << df << " size " << w << "x" << h
                                            << (padded ? " padded" : " tight") << " key " << std::hex << key
                                            << " palettes " << srcPal.name << "/" << dstPal.name << " offset "
                                            << dstOffset;
    // bytes outside the rows stay untouched
    const size_t rowBytes = size_t(w) * BytesPerPixel(df);
    // The comparison above leaves out the bytes before the area and would accept a stray write
    // made by both conversions alike, so the surroundings are checked against the canary as well.
    for (size_t i = 0; i < actual.offset; ++i)
        ASSERT_EQ(actual.bytes[i], kCanary);
    for (uint32_t y = 0; y < h; ++y)
        for (size_t x = rowBytes; x < size_t(expected.pitch); ++x)
            ASSERT_EQ(actual.pixels()[size_t(y) * expected.pitch + x], kCanary);
    for (size_t i = actual.offset + size_t(expected.pitch) * h; i < actual.bytes.size(); ++i)
        ASSERT_EQ(actual.bytes[i], kCanary);
}

// Forces generated code for its tests. The engine and the AVX2 switch outlive a test, so TearDown
// puts both back, also when a failed assertion left a test half way.
class GeneratedEngine : public ::testing::Test {
protected:
    void SetUp() override { SetEngine(Engine::Generated); }
    void TearDown() override
    {
        SetEngine(Engine::Auto);
        SetAvx2Allowed(true);
    }
};

} // namespace

TEST_F(GeneratedEngine, EveryFormatPairMatchesReferenceOnOddSizesPitchesAndKeys)
{
    // The fixed seed gives the same pixels, gaps and offsets on every run, so a failure can be
    // repeated. Each call to rng moves the sequence on, so a new or reordered job changes the data
    // of those after it.
    std::mt19937 rng(1234);
    const uint32_t widths[] = {1, 2, 3, 4, 5, 7, 8, 13, 17, 33, 71};
    const uint32_t heights[] = {1, 3};
    const uint32_t keys[] = {0, 0x00FF00FF /* alpha 0: ignored */, 0xFFFF00FF, 0x80808080};
    const auto palettes = Palettes(rng);
    // with AVX2 where the processor has it, and with the SSE2 loops
    for (bool avx : {true, false}) {
        SetAvx2Allowed(avx);
        // The seven format numbers in all 49 pairs, same-format pairs included. The key table and
        // the rule cases below use the same plain numbers, for example 1 for P8, 2 for R5G6B5, 6
        // for A8 and 7 for X8.
        for (int sf = 1; sf <= 7; ++sf)
            for (int df = 1; df <= 7; ++df)
                for (uint32_t w : widths)
                    for (uint32_t h : heights)
                        for (bool padded : {false, true})
                            for (uint32_t key : keys) {
                                const PaletteSet& sp = palettes[2];
                                // Walks through the four palette shapes with the size instead of
                                // adding another loop: 1 x 1 gives 2 % 4 = 2, the full palette,
                                // and 3 x 1 gives 4 % 4 = 0, the one with a single entry.
                                const PaletteSet& dp = palettes[(w + h) % palettes.size()];
                                CheckJob(sf, df, w, h, padded, key, sp, dp, rng);
                                // A failed ASSERT inside CheckJob leaves only CheckJob, so the
                                // test has to stop by itself or thousands of further jobs would
                                // run and report.
                                if (HasFailure())
                                    return;
                            }
    }
}

TEST_F(GeneratedEngine, PaletteDestinationsMatchReferenceForEveryPaletteShape)
{
    std::mt19937 rng(99);
    const auto palettes = Palettes(rng);
    // Crosses each palette shape with each source format at one fixed size, where the test above
    // ties the shape to the size.
    for (const auto& dp : palettes)
        for (int sf = 1; sf <= 7; ++sf)
            for (uint32_t key : {0u, 0xFFFF00FFu}) {
                CheckJob(sf, kFormatP8, 9, 2, true, key, palettes[2], dp, rng);
                if (HasFailure())
                    return;
            }
}

TEST_F(GeneratedEngine, LargeAreaMatchesReference)
{
    std::mt19937 rng(7);
    const auto palettes = Palettes(rng);
    const int pairs[][2] = {{6, 6}, {7, 6}, {5, 6}, {1, 6}, {6, 4}, {5, 4}, {6, 2}, {2, 5}, {7, 5}, {4, 6}};
    for (bool avx : {true, false}) {
        SetAvx2Allowed(avx);
        for (auto& pr : pairs) {
            // 203 pixels are 12 steps of 16 with 11 left over, so a row runs through a long main
            // loop and still needs smaller pieces at its end.
            CheckJob(pr[0], pr[1], 203, 37, true, 0xFFFF00FF, palettes[2], palettes[2], rng);
            CheckJob(pr[0], pr[1], 203, 37, false, 0, palettes[2], palettes[2], rng);
        }
    }
}

// The vector loops of 32-bit pairs start each row with the pixels up to the
// destination's next 32-byte boundary (64-byte from 64 pixels a row on) and
// end it with pieces of 16, 8, 4, 2 and 1 pixels: every start offset, with
// rows short and long enough to leave each loop and piece empty or not.
TEST_F(GeneratedEngine, EveryDestinationAlignmentMatchesReference)
{
    std::mt19937 rng(55);
    const auto palettes = Palettes(rng);
    const int pairs[][2] = {{7, 6}, {6, 6}, {7, 7}, {6, 7}, {2, 5}, {2, 6}, {7, 5}};
    for (bool avx : {true, false}) {
        SetAvx2Allowed(avx);
        for (auto& pr : pairs)
            for (uint32_t w : {8u, 9u, 15u, 16u, 39u, 40u, 41u, 47u, 63u, 64u, 65u, 72u, 79u, 95u, 96u, 127u, 143u})
                for (int offset = 0; offset <= 64; offset += 4)
                    for (uint32_t key : {0u, 0xFFFF00FFu}) {
                        // Offsets in steps of 4 let 4-byte pixels reach the boundary after a whole
                        // number of pixels.
                        CheckJob(pr[0], pr[1], w, 3, true, key, palettes[2], palettes[2], rng, offset);
                        // One byte further on, and with tight rows, 4-byte pixels never land on a
                        // 32-byte boundary, so this covers rows whose stores cannot be aligned.
                        CheckJob(pr[0], pr[1], w, 2, false, key, palettes[2], palettes[2], rng, offset + 1);
                        if (HasFailure())
                            return;
                    }
    }
}

// Rows made only of the key colour: every head piece, loop step and tail
// piece of the 32-bit pairs must clear the alpha of each of its pixels, at
// every destination alignment and for widths that use each piece.
TEST_F(GeneratedEngine, KeyIsAppliedToEveryPixelOfEveryRowPiece)
{
    std::mt19937 rng(56);
    const auto palettes = Palettes(rng);
    const int pairs[][2] = {{6, 6}, {7, 6}};
    for (bool avx : {true, false}) {
        SetAvx2Allowed(avx);
        // Up to 100 pixels a row covers widths below a single vector as well as those past the 64
        // pixels at which the 64-byte alignment begins.
        for (auto& pr : pairs)
            for (uint32_t w = 1; w <= 100; ++w)
                for (int offset = 0; offset < 64; offset += 4) {
                    // The last argument plants the key in each pixel. With the usual step of 3, a
                    // piece that skipped one position could go unnoticed when that position held
                    // another colour.
                    CheckJob(pr[0], pr[1], w, 2, true, 0xFFFF00FF, palettes[2], palettes[2], rng, offset, 1);
                    if (HasFailure())
                        return;
                }
    }
}

// A job's code is written once per thread and kind; later jobs of that kind
// with other pixels, pitches, heights and palettes run it again without
// touching page protections, and still match the reference exactly.
TEST_F(GeneratedEngine, CachedCodeIsReusedForOtherAddressesPitchesAndHeights)
{
    std::mt19937 rng(77);
    const auto palettes = Palettes(rng);
    // The formats and key the code is written for. The width is part of that too and stays at 45
    // throughout the test, or a second piece would be written.
    struct Kind {
        int sf, df;
        uint32_t key;
    };
    const Kind kinds[] = {{7, 6, 0}, {7, 6, 0xFFFF00FF}, {6, 6, 0xFFFF00FF}, {2, 5, 0}, {1, 6, 0},
                          {6, 1, 0xFFFF00FF}, {6, 4, 0}, {5, 6, 0x80808080}, {3, 2, 0}};
    for (bool avx : {true, false}) {
        SetAvx2Allowed(avx);
        for (const Kind& k : kinds) {
            // Starts each kind with an empty cache, so that exactly one piece must exist after its
            // first job.
            ForgetLoadedCode();
            CheckJob(k.sf, k.df, 45, 3, false, k.key, palettes[2], palettes[2], rng);
            ASSERT_EQ(CachedCodeCount(), 1u);
            // Taken after the first job, which had to write the code and make it executable. From
            // here on the number must stand still.
            const uint64_t protections = ProtectionChanges();
            std::vector<uint32_t> otherPalette(256);
            for (auto& e : otherPalette)
                e = rng();
            // Also 256 entries: for a P8 destination the count belongs to the kind, so a different
            // count would cause new code.
            const PaletteSet other{"other", otherPalette, 256};
            for (uint32_t h : {1u, 5u, 3u, 17u})
                for (bool padded : {true, false}) {
                    // Tight runs also move the destination: h % 8 * 4 puts it 4, 20, 12 and 4
                    // bytes past the boundary for the four heights. Padded runs keep the random
                    // offset of MakeArea.
                    CheckJob(k.sf, k.df, 45, h, padded, k.key, h % 2 ? other : palettes[2],
                             h % 2 ? palettes[2] : other, rng, padded ? -1 : int(h % 8) * 4);
                    if (HasFailure())
                        return;
                }
            EXPECT_EQ(ProtectionChanges(), protections) << k.sf << " -> " << k.df;
            EXPECT_EQ(CachedCodeCount(), 1u);
        }
    }
}

// Whatever the code depends on makes another kind: width, key, formats, the
// destination palette's count, the AVX2 switch. Things it does not depend on
// (a key the destination ignores, a palette count for a non-palette
// destination) share one.
TEST_F(GeneratedEngine, CodeKindsDifferInWhatTheCodeDependsOn)
{
    std::mt19937 rng(88);
    const auto palettes = Palettes(rng);
    ForgetLoadedCode();
    size_t expected = 0;
    // Runs one job and compares the cache size with a running total, so a wrong newKind also
    // upsets the runs after it. The eight new kinds must stay within kCachedCodeLimit, as the
    // count stops growing there.
    auto run = [&](int sf, int df, uint32_t w, uint32_t key, const PaletteSet& dp, bool newKind) {
        CheckJob(sf, df, w, 2, true, key, palettes[2], dp, rng);
        expected += newKind ? 1 : 0;
        EXPECT_EQ(CachedCodeCount(), expected) << sf << " -> " << df << " width " << w << " key " << key;
    };
    run(7, 6, 20, 0, palettes[2], true);
    run(7, 6, 21, 0, palettes[2], true);           // width
    run(7, 6, 20, 0xFFFF00FF, palettes[2], true);  // key
    run(7, 6, 20, 0xFF00FF00, palettes[2], true);  // another key
    run(7, 6, 20, 0x00FF00FF, palettes[2], false); // alpha 0: no key, as the first
    run(7, 2, 20, 0, palettes[2], true);           // destination format
    run(7, 2, 20, 0xFFFF00FF, palettes[2], false); // key ignored by R5G6B5
    run(7, 2, 20, 0, palettes[0], false);          // palette count unused
    run(6, 1, 20, 0, palettes[2], true);
    run(6, 1, 20, 0, palettes[0], true);           // palette count of a P8 destination
    // Repeats the very first job with the switch off, which must write a second piece. Switched on
    // again, the same job must find the first piece still in the cache.
    SetAvx2Allowed(false);
    run(7, 6, 20, 0, palettes[2], true);
    SetAvx2Allowed(true);
    run(7, 6, 20, 0, palettes[2], false);
}

// Each thread keeps at most kCachedCodeLimit pieces, dropping the least
// recently used; a dropped kind is written again and still exact.
TEST_F(GeneratedEngine, CacheKeepsTheMostRecentlyUsedKinds)
{
    std::mt19937 rng(66);
    const auto palettes = Palettes(rng);
    ForgetLoadedCode();
    // Six kinds more than fit, so six have to be dropped.
    const uint32_t kinds = uint32_t(kCachedCodeLimit) + 6;
    for (uint32_t w = 1; w <= kinds; ++w) {
        CheckJob(7, 6, w, 2, true, 0xFFFF00FF, palettes[2], palettes[2], rng);
        // Using width 1 again after each new width keeps it from ever being the least recently
        // used. Widths 2 to 7 are therefore the six dropped, although width 1 is older than all of
        // them.
        CheckJob(7, 6, 1, 2, true, 0xFFFF00FF, palettes[2], palettes[2], rng);  // keeps width 1 recent
        if (HasFailure())
            return;
    }
    EXPECT_EQ(CachedCodeCount(), kCachedCodeLimit);
    uint64_t before = ProtectionChanges();
    // Tight this time, where the loop used padded rows; the pitch is not part of the kind, so the
    // cached piece must still serve.
    CheckJob(7, 6, 1, 2, false, 0xFFFF00FF, palettes[2], palettes[2], rng);  // kept
    EXPECT_EQ(ProtectionChanges(), before);
    CheckJob(7, 6, 2, 2, false, 0xFFFF00FF, palettes[2], palettes[2], rng);  // dropped: written again
    // Writing code changes page protections, so a higher number shows that width 2 was no longer
    // cached.
    EXPECT_GT(ProtectionChanges(), before);
    // Bringing width 2 back must push out another piece, not enlarge the cache.
    EXPECT_EQ(CachedCodeCount(), kCachedCodeLimit);
}

// Threads keep their own pieces: the same kind converted in several threads
// at once is exact in each.
TEST_F(GeneratedEngine, ThreadsRunTheirOwnCachedCode)
{
    std::vector<std::thread> threads;
    // Shared by the threads, hence atomic. It is captured by reference, so the threads must be
    // joined before it goes out of scope.
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &failures] {
            // A generator and palettes for each thread, since std::mt19937 must not be used from
            // several threads without locking.
            std::mt19937 rng(uint32_t(100 + t));
            const auto palettes = Palettes(rng);
            for (int i = 0; i < 20; ++i) {
                // The two calls swap padded and tight rows from round to round, so the cached
                // pieces run with changing pitches and addresses.
                CheckJob(7, 6, 203, 5, i % 2 == 0, 0xFFFF00FF, palettes[2], palettes[2], rng);
                CheckJob(2, 5, 203, 5, i % 2 == 1, 0, palettes[2], palettes[2], rng);
            }
            if (::testing::Test::HasFailure())
                ++failures;
            // Only two kinds are converted here, so a higher count would mean that pieces from
            // other threads are being counted.
            EXPECT_LE(CachedCodeCount(), 2u);
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST_F(GeneratedEngine, EmptyJobsWriteNothing)
{
    std::vector<uint8_t> src(64, 1), dst(64, kCanary);
    for (auto [w, h] : {std::pair{0u, 3u}, std::pair{3u, 0u}, std::pair{0u, 0u}}) {
        // Buffers, pitches and formats are valid, so the zero width or height alone must keep the
        // jobs from writing.
        ConversionParams p;
        p.srcFormat = kFormatA8R8G8B8;
        p.dstFormat = kFormatR5G6B5;
        p.src = src.data();
        p.dst = dst.data();
        p.srcPitch = p.dstPitch = 16;
        p.width = w;
        p.height = h;
        ConversionJob job;
        job.Setup(p);
        job.Run();
        // The same empty sizes as the destination of a resize, from a source that is not empty.
        ResizeParams r;
        r.bytesPerPixel = 4;
        r.src = src.data();
        r.dst = dst.data();
        r.srcPitch = r.dstPitch = 16;
        r.srcWidth = r.srcHeight = 2;
        r.dstWidth = w;
        r.dstHeight = h;
        ResizeJob rj;
        rj.Setup(r);
        rj.Run();
    }
    EXPECT_EQ(dst, std::vector<uint8_t>(64, kCanary));
}

// ---- the conversion rules themselves (reference and generated alike) ----

namespace {

// One pixel and its result, both as raw values in their own format: srcPixel in sf, expected in
// df. The key is always 0xAARRGGBB.
struct RuleCase {
    const char* what;
    int sf, df;
    uint32_t srcPixel;
    uint32_t key;
    uint32_t expected;
};

// Widening repeats bits: 0x1234 in A4R4G4B4 becomes 0x11223344. Narrowing keeps the top bits:
// 0xFF102030 becomes 0xF123, and for A1R5G5B5 alpha 0x80 sets the top bit while 0x7F does not. A
// keyed pixel keeps its colour and loses only its alpha, so 0xFF00FF ends as 0x0F0F in A4R4G4B4.
const RuleCase kRules[] = {
    {"X8 to A8 keyed pixel loses alpha", 7, 6, 0x00FF00FF, 0xFFFF00FF, 0x00FF00FF},
    {"X8 to A8 other pixel gets alpha", 7, 6, 0x00FF00FE, 0xFFFF00FF, 0xFFFF00FE},
    {"key with alpha 0 ignored", 7, 6, 0x00FF00FF, 0x00FF00FF, 0xFFFF00FF},
    {"key ignored for R5G6B5", 6, 2, 0xFFFF00FF, 0xFFFF00FF, 0xF81F},
    {"key ignored for X8", 6, 7, 0xFFFF00FF, 0xFFFF00FF, 0xFFFF00FF},
    {"R5G6B5 to X8 top byte 0", 2, 7, 0xF800, 0, 0x00FF0000},
    {"R5G6B5 to A8 alpha FF", 2, 6, 0x07E0, 0, 0xFF00FF00},
    {"A1R5G5B5 clear bit gives alpha 0", 3, 6, 0x7FFF, 0, 0x00FFFFFF},
    {"A4R4G4B4 widened", 4, 6, 0x1234, 0, 0x11223344},
    {"A8 to A4 keeps top nibbles", 6, 4, 0xFF102030, 0, 0xF123},
    {"A8 to A1", 6, 3, 0x80FF0000, 0, 0xFC00},
    {"A8 to A1 low alpha", 6, 3, 0x7FFF0000, 0, 0x7C00},
    {"keyed A4 destination", 5, 4, 0xFF00FF, 0xFFFF00FF, 0x0F0F},
};

} // namespace

TEST(ConversionRules, SinglePixelsFollowTheRules)
{
    // Expected values are written out and both engines are held to them. CheckJob only compares
    // the engines with each other and would miss a mistake they share.
    for (Engine e : {Engine::Reference, Engine::Generated}) {
        SetEngine(e);
        for (const auto& r : kRules) {
            uint8_t src[8] = {}, dst[8] = {};
            StorePixel(src, BytesPerPixel(r.sf), r.srcPixel);
            // No palettes are set, as no rule uses P8; a P8 case would need them here.
            ConversionParams p;
            p.srcFormat = r.sf;
            p.dstFormat = r.df;
            p.src = src;
            p.dst = dst;
            p.srcPitch = p.dstPitch = 8;
            p.width = p.height = 1;
            p.key = r.key;
            ConversionJob job;
            job.Setup(p);
            job.Run();
            EXPECT_EQ(LoadPixel(dst, BytesPerPixel(r.df)), r.expected) << r.what;
        }
    }
    // These tests do not use the GeneratedEngine fixture, so they must put the engine back
    // themselves.
    SetEngine(Engine::Auto);
}

TEST(ConversionRules, TwentyFourBitPixelsKeepRedGreenBlueByteOrder)
{
    for (Engine e : {Engine::Reference, Engine::Generated}) {
        SetEngine(e);
        const uint32_t argb = 0xFF112233;
        uint8_t a8[4];
        // In little-endian memory the pixel is 33 22 11 FF, while R8G8B8 stores 11 22 33. The
        // conversion therefore has to turn the bytes round and not just drop the fourth.
        std::memcpy(a8, &argb, 4);
        uint8_t rgb[3] = {};
        ConversionParams p;
        p.srcFormat = kFormatA8R8G8B8;
        p.dstFormat = kFormatR8G8B8;
        p.src = a8;
        p.dst = rgb;
        p.srcPitch = 4;
        p.dstPitch = 3;
        p.width = p.height = 1;
        ConversionJob job;
        job.Setup(p);
        job.Run();
        EXPECT_EQ(rgb[0], 0x11);
        EXPECT_EQ(rgb[1], 0x22);
        EXPECT_EQ(rgb[2], 0x33);
        uint8_t back[4] = {};
        p.srcFormat = kFormatR8G8B8;
        p.dstFormat = kFormatA8R8G8B8;
        p.src = rgb;
        p.dst = back;
        p.srcPitch = 3;
        p.dstPitch = 4;
        ConversionJob job2;
        job2.Setup(p);
        job2.Run();
        // The way back supplies alpha 0xFF, which the source pixel had as well, so all four bytes
        // must agree.
        EXPECT_EQ(std::memcmp(back, a8, 4), 0);
    }
    SetEngine(Engine::Auto);
}

TEST(ConversionRules, P8ToP8IsMatchedAgainNotCopied)
{
    for (Engine e : {Engine::Reference, Engine::Generated}) {
        SetEngine(e);
        std::vector<uint32_t> pal(256, 0);
        pal[0] = 0xFF000000;
        pal[1] = 0xFF000000;  // same colour: index 0 maps to the later entry 1
        pal[2] = 0xFFFFFFFF;
        // The destination starts with 9, an index outside the three entries, so a pixel that was
        // never written cannot pass for a result.
        uint8_t src[3] = {0, 1, 2}, dst[3] = {9, 9, 9};
        ConversionParams p;
        p.srcFormat = p.dstFormat = kFormatP8;
        p.src = src;
        p.dst = dst;
        p.srcPitch = p.dstPitch = 3;
        p.srcPalette = p.dstPalette = pal.data();
        p.dstPaletteCount = 3;
        p.width = 3;
        p.height = 1;
        ConversionJob job;
        job.Setup(p);
        // Even with one palette for both sides a byte copy would be wrong: it would leave index 0,
        // where matching gives the later equal entry 1.
        EXPECT_FALSE(job.DirectCopy());
        job.Run();
        EXPECT_EQ(dst[0], 1);
        EXPECT_EQ(dst[1], 1);
        EXPECT_EQ(dst[2], 2);
    }
    SetEngine(Engine::Auto);
}

// ---- resize ----

TEST_F(GeneratedEngine, ResizeMatchesReferenceForEveryPixelSize)
{
    std::mt19937 rng(5);
    // Together with the source sizes these enlarge, shrink and keep each axis, also in opposite
    // directions at once: 64 x 48 to 2 x 300 shrinks across and grows down.
    const std::pair<uint32_t, uint32_t> sizes[] = {{1, 1}, {4, 4}, {8, 8}, {3, 3}, {17, 5}, {5, 17}, {640, 2}, {2, 300}};
    for (int b = 1; b <= 4; ++b)
        for (auto [sw, sh] : {std::pair{1u, 1u}, std::pair{4u, 4u}, std::pair{7u, 3u}, std::pair{64u, 48u}})
            for (auto [dw, dh] : sizes) {
                // The row is rounded up to 8 bytes and widened again, so there is always a gap: 7
                // pixels of 3 bytes are 21, then 24, then a pitch of 32.
                const int32_t sp = int32_t((sw * b + 7) & ~7u) + 8;
                const int32_t dp = int32_t((dw * b + 7) & ~7u) + 4;
                std::vector<uint8_t> src(size_t(sp) * sh);
                for (auto& v : src)
                    v = uint8_t(rng());
                // Both buffers start as canary bytes, with 8 spare ones at the end. Comparing them
                // whole therefore also checks the gaps and the end.
                std::vector<uint8_t> expected(size_t(dp) * dh + 8, kCanary), actual = expected;
                ResizeParams r{b, src.data(), sp, sw, sh, expected.data(), dp, dw, dh};
                ResizeReference(r);
                // The reference has already filled expected; only the destination changes for the
                // generated run.
                r.dst = actual.data();
                ResizeJob job;
                job.Setup(r);
                ASSERT_TRUE(job.UsesGeneratedCode());
                job.Run();
                ASSERT_EQ(actual, expected) << "bpp " << b << " " << sw << "x" << sh << " -> " << dw << "x" << dh;
            }
}

TEST(ResizeRules, EnlargingRepeatsPixelsAndThreeOfFourTakesColumnsZeroOneTwo)
{
    for (Engine e : {Engine::Reference, Engine::Generated}) {
        SetEngine(e);
        uint32_t src[16];
        // Each pixel holds its own position, row * 4 + column, so a result tells which source
        // pixel it was taken from.
        for (uint32_t i = 0; i < 16; ++i)
            src[i] = i;
        uint32_t big[64] = {};
        ResizeParams r{4, reinterpret_cast<uint8_t*>(src), 16, 4, 4, reinterpret_cast<uint8_t*>(big), 32, 8, 8};
        ResizeJob job;
        job.Setup(r);
        job.Run();
        // Each source pixel fills a 2 x 2 block: x = 5, y = 3 comes from column 2 of row 1 and
        // must hold 1 * 4 + 2 = 6.
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x)
                ASSERT_EQ(big[y * 8 + x], (y / 2) * 4 + x / 2);
        uint32_t small[9] = {};
        ResizeParams s{4, reinterpret_cast<uint8_t*>(src), 16, 4, 4, reinterpret_cast<uint8_t*>(small), 12, 3, 3};
        ResizeJob job2;
        job2.Setup(s);
        job2.Run();
        // Stepping 4/3 and rounding down gives 0, 1 and 2 (from 0, 1.33 and 2.67), so the last row
        // and column are never taken and the corner small[8] is 2 * 4 + 2 = 10.
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 3; ++x)
                EXPECT_EQ(small[y * 3 + x], y * 4 + x);
    }
    SetEngine(Engine::Auto);
}
