// A small encoder of x86-64 instructions: just what the conversion and resize
// generators emit. Every operation appends one instruction to a CodeBuffer.
//
// Registers are numbered as the processor numbers them (rax 0 .. r15 15); the
// operand width is given with each operation. The high-byte registers ah, ch,
// dh and bh have their own numbers and cannot be used in an instruction that
// needs a REX prefix (the encoder refuses it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace qvd::codegen {

enum Reg : uint8_t {
    RAX = 0, RCX, RDX, RBX, RSP, RBP, RSI, RDI,
    R8, R9, R10, R11, R12, R13, R14, R15,
    AH = 0x14, CH, DH, BH,   // high-byte registers, width 8 only
    NO_REG = 0xFF,
};

enum Xmm : uint8_t { XMM0 = 0, XMM1, XMM2, XMM3, XMM4, XMM5, XMM6, XMM7, XMM8, XMM9, XMM10, XMM11, XMM12, XMM13, XMM14, XMM15 };

enum class Width : uint8_t { W8, W16, W32, W64 };

// base + index * scale + disp. The base is always a register.
struct Mem {
    Reg base;
    Reg index = NO_REG;
    uint8_t scale = 1;  // 1, 2, 4 or 8
    int32_t disp = 0;
};
inline Mem Ptr(Reg base, int32_t disp = 0) { return Mem{base, NO_REG, 1, disp}; }
inline Mem Ptr(Reg base, Reg index, uint8_t scale, int32_t disp = 0) { return Mem{base, index, scale, disp}; }

enum class Alu : uint8_t { Add = 0, Or = 1, Adc = 2, Sbb = 3, And = 4, Sub = 5, Xor = 6, Cmp = 7 };
enum class Shift : uint8_t { Rol = 0, Ror = 1, Shl = 4, Shr = 5, Sar = 7 };

// Condition codes in the generator's own numbering (index: name, short opcode):
// 0 eq 74, 1 ne 75, 2 cs 72, 3 cc 73, 4 mi 78, 5 pl 79, 6 vs 70, 7 vc 71,
// 8 hi 77, 9 ls 76, 10 ge 7D, 11 lt 7C, 12 gt 7F, 13 le 7E.
enum class Cond : uint8_t { Eq = 0, Ne, Cs, Cc, Mi, Pl, Vs, Vc, Hi, Ls, Ge, Lt, Gt, Le };
uint8_t ShortJumpOpcode(Cond c);

// Thrown for an instruction the encoder cannot express (a programming error
// of the generator, never a property of the data).
class EncodingError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class CodeBuffer {
public:
    CodeBuffer() = default;

    const uint8_t* Data() const { return bytes_.data(); }
    size_t Size() const { return size_; }
    size_t Capacity() const { return bytes_.size(); }
    size_t Position() const { return size_; }
    void Clear() { size_ = 0; }

    // data
    void Byte(uint8_t v);
    void Word(uint16_t v);
    void Dword(uint32_t v);
    void Qword(uint64_t v);

    // mov
    void Mov(Width w, Reg dst, Reg src);
    void MovImm(Width w, Reg dst, uint64_t imm);     // W64 with a value above 32 bits: movabs
    void Load(Width w, Reg dst, const Mem& src);
    void Store(Width w, const Mem& dst, Reg src);
    void StoreImm(Width w, const Mem& dst, uint32_t imm);
    void MovzxByte(Reg dst, Reg src8);               // movzx r32, r8
    void MovzxWord(Reg dst, Reg src16);              // movzx r32, r16
    void LoadZxByte(Reg dst, const Mem& src);        // movzx r32, byte [m]
    void LoadZxWord(Reg dst, const Mem& src);        // movzx r32, word [m]
    void Lea(Width w, Reg dst, const Mem& src);

    // arithmetic
    void Op(Alu op, Width w, Reg dst, Reg src);
    void OpImm(Alu op, Width w, Reg dst, int64_t imm);
    void OpMemImm(Alu op, Width w, const Mem& dst, int64_t imm);
    void Inc(Width w, Reg r);
    void Dec(Width w, Reg r);
    void ShiftImm(Shift op, Width w, Reg r, uint8_t count);
    void Bswap(Width w, Reg r);
    void Push(Reg r);
    void Pop(Reg r);
    void Ret();
    // Pads with no-operation instructions to a multiple of `boundary` bytes
    // (the code is placed on a page boundary).
    void Align(size_t boundary);

    // jumps: backward to a known position (short when it fits, else near);
    // forward short with a placeholder, patched once the target is known.
    void JumpBack(Cond c, size_t target);
    size_t JumpForward(Cond c);
    void PatchForward(size_t jump);     // target = current position; throws when out of reach
    // forward near (32-bit distance), for jumps over whole loops
    size_t JumpForwardNear(Cond c);
    void PatchForwardNear(size_t jump);
    void JumpBackAlways(size_t target);

    // SSE2 (xmm registers, 128-bit)
    void MovdquLoad(Xmm dst, const Mem& src);
    void MovdquStore(const Mem& dst, Xmm src);
    void MovqLoad(Xmm dst, const Mem& src);      // low 64 bits, upper cleared
    void MovqStore(const Mem& dst, Xmm src);
    void MovdToXmm(Xmm dst, Reg src);            // movd xmm, r32
    void Pshufd(Xmm dst, Xmm src, uint8_t order);
    void Movdqa(Xmm dst, Xmm src);
    void Por(Xmm dst, Xmm src);
    void Pand(Xmm dst, Xmm src);
    void Pandn(Xmm dst, Xmm src);
    void Pcmpeqd(Xmm dst, Xmm src);
    void Psrld(Xmm r, uint8_t count);
    void Pslld(Xmm r, uint8_t count);
    void Psrad(Xmm r, uint8_t count);
    void Packssdw(Xmm dst, Xmm src);
    void Pxor(Xmm dst, Xmm src);
    void Punpcklqdq(Xmm dst, Xmm src);
    void MovqToXmm(Xmm dst, Reg src);            // movq xmm, r64
    void Pshufb(Xmm dst, Xmm src);               // SSSE3
    void MovdStore(const Mem& dst, Xmm src);     // movd [m], xmm (low 32 bits)
    void Punpcklwd(Xmm dst, Xmm src);
    void Punpckhwd(Xmm dst, Xmm src);

    // AVX2, 256-bit (ymm registers share the xmm numbers)
    void Vmovdqu256Load(Xmm dst, const Mem& src);
    void Vmovdqu256Store(const Mem& dst, Xmm src);
    // VEX-encoded 128-, 64- and 32-bit moves (the upper lanes of the ymm
    // register cleared on load), for the few pixels at the ends of a row
    void Vmovdqu128Load(Xmm dst, const Mem& src);
    void Vmovdqu128Store(const Mem& dst, Xmm src);
    void VmovqLoad(Xmm dst, const Mem& src);
    void VmovqStore(const Mem& dst, Xmm src);
    void VmovdLoad(Xmm dst, const Mem& src);
    void VmovdStore(const Mem& dst, Xmm src);
    void Vpor256(Xmm dst, Xmm a, Xmm b);
    void Vpand256(Xmm dst, Xmm a, Xmm b);
    void Vpxor256(Xmm dst, Xmm a, Xmm b);
    void Vpcmpeqd256(Xmm dst, Xmm a, Xmm b);
    void Vpbroadcastd256(Xmm dst, Xmm src);
    void Vpmaddwd256(Xmm dst, Xmm a, Xmm b);
    void Vpackssdw256(Xmm dst, Xmm a, Xmm b);
    void Vpsrld256(Xmm dst, Xmm src, uint8_t count);
    void Vpslld256(Xmm dst, Xmm src, uint8_t count);
    void Vpsrad256(Xmm dst, Xmm src, uint8_t count);
    void Vpermq256(Xmm dst, Xmm src, uint8_t order);
    void Vzeroupper();
    void Pmaddwd(Xmm dst, Xmm src);

private:
    void Reserve(size_t extra);
    void Rex(bool w, uint8_t reg, uint8_t index, uint8_t base, bool force);
    void ModRmReg(uint8_t reg, uint8_t rm);          // mod 11
    void ModRmMem(uint8_t reg, const Mem& m);
    void EmitRR(Width w, uint8_t opcode8, uint8_t opcode, uint8_t reg, uint8_t rm, bool regIsExt = false);
    void EmitRM(Width w, uint8_t opcode8, uint8_t opcode, uint8_t reg, const Mem& m, bool regIsExt = false);
    void Prefix16(Width w);
    void SseRR(uint8_t prefix, uint8_t opcode, uint8_t reg, uint8_t rm);
    void SseRM(uint8_t prefix, uint8_t opcode, uint8_t reg, const Mem& m);
    void SseShift(uint8_t opcode, uint8_t ext, Xmm r, uint8_t count);
    void Vex(uint8_t pp, uint8_t map, bool l, bool w, uint8_t reg, uint8_t vvvv, uint8_t index, uint8_t base);
    void VexRR(uint8_t pp, uint8_t map, uint8_t opcode, uint8_t reg, uint8_t vvvv, uint8_t rm);
    void VexRM(uint8_t pp, uint8_t map, uint8_t opcode, uint8_t reg, const Mem& m, bool l = true);

    std::vector<uint8_t> bytes_;
    size_t size_ = 0;
    size_t highWater_ = 0;
};

} // namespace qvd::codegen
