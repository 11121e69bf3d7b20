/*
 * Encodes x86-64 instructions as bytes appended to a CodeBuffer. An instruction is built in the
 * order the processor demands: operand-size or SSE prefix, REX, opcode, ModRM with optional SIB
 * and displacement, then the immediate; the AVX forms put a VEX prefix in place of the legacy
 * prefix, REX and escape bytes. Operands that the checks here find impossible to encode raise
 * EncodingError. Jumps work with offsets into the buffer: backward ones know their target, while
 * conditional forward ones are written with a zero displacement and patched once the code has
 * reached the target.
 */
#include "x64_emitter.h"

#include <algorithm>

namespace qvd::codegen {

namespace {

bool IsHighByte(uint8_t r) { return r >= AH && r <= BH; }
// Gives the three bits that fit a ModRM or opcode field. Register 13 yields 5, and its fourth bit
// travels separately through Ext into REX or VEX. High-byte registers are numbered 0x10 above
// their hardware code, so that offset is removed.
uint8_t Code(uint8_t r) { return IsHighByte(r) ? uint8_t(r - 0x10) : uint8_t(r & 7); }
// The upper bound keeps the high-byte numbers, which start above 15, from asking for an extension
// bit.
bool Ext(uint8_t r) { return r >= 8 && r < 16; }
bool FitsInt8(int64_t v) { return v >= -128 && v <= 127; }

// Indexed by the numeric value of Cond, so the order has to follow that enum. The near jumps
// derive their opcodes from the same table by adding 0x10.
constexpr uint8_t kShortJump[14] = {0x74, 0x75, 0x72, 0x73, 0x78, 0x79, 0x70,
                                    0x71, 0x77, 0x76, 0x7D, 0x7C, 0x7F, 0x7E};

// The 8-bit forms of spl, bpl, sil and dil exist only with a REX prefix.
bool NeedsRexAsByte(Width w, uint8_t r) { return w == Width::W8 && r >= RSP && r <= RDI; }

} // namespace

uint8_t ShortJumpOpcode(Cond c) { return kShortJump[static_cast<uint8_t>(c)]; }

// The vector's size serves as capacity, and size_ counts the bytes written. Storage starts at 4096
// bytes and doubles, so writing the byte at offset 4096 grows it to 8192.
void CodeBuffer::Reserve(size_t extra)
{
    const size_t needed = size_ + extra;
    if (needed <= bytes_.size())
        return;
    const size_t grown = bytes_.empty() ? 4096 : bytes_.size() * 2;
    bytes_.resize(std::max(needed, grown));
}

void CodeBuffer::Byte(uint8_t v)
{
    Reserve(1);
    bytes_[size_++] = v;
    highWater_ = std::max(highWater_, size_);
}
// The low byte goes first, and Dword and Qword build on this: Dword(0x12345678) appends 78 56 34
// 12.
void CodeBuffer::Word(uint16_t v)
{
    Byte(uint8_t(v));
    Byte(uint8_t(v >> 8));
}
void CodeBuffer::Dword(uint32_t v)
{
    Word(uint16_t(v));
    Word(uint16_t(v >> 16));
}
void CodeBuffer::Qword(uint64_t v)
{
    Dword(uint32_t(v));
    Dword(uint32_t(v >> 32));
}

// Has to run before Rex, because a REX prefix counts only when it stands directly before the
// opcode.
void CodeBuffer::Prefix16(Width w)
{
    if (w == Width::W16)
        Byte(0x66);
}

// The prefix is 0100WRXB in bits: operand size, then the fourth bit of reg, index and base. With w
// set, reg 9 and base 12 it is 0x40 + 8 + 4 + 1 = 0x4D. A plain 0x40 is left out unless force asks
// for it.
void CodeBuffer::Rex(bool w, uint8_t reg, uint8_t index, uint8_t base, bool force)
{
    uint8_t rex = 0x40;
    if (w)
        rex |= 8;
    if (reg != NO_REG && Ext(reg))
        rex |= 4;
    if (index != NO_REG && Ext(index))
        rex |= 2;
    if (base != NO_REG && Ext(base))
        rex |= 1;
    if (rex != 0x40 || force) {
        // With a REX prefix present, byte codes 4 to 7 select spl, bpl, sil and dil, so a
        // high-byte register has no encoding left.
        if ((reg != NO_REG && IsHighByte(reg)) || (base != NO_REG && IsHighByte(base)))
            throw EncodingError("x64 encoder: a high-byte register cannot take a REX prefix");
        Byte(rex);
    }
}

void CodeBuffer::ModRmReg(uint8_t reg, uint8_t rm) { Byte(uint8_t(0xC0 | (Code(reg) << 3) | Code(rm))); }

// Writes ModRM, an optional SIB and the shortest displacement. With reg 0, base 3, index 1, scale
// 4 and displacement 16, mod is 1, ModRM is 0x44, SIB is 0x80 + 0x08 + 3 = 0x8B, and the
// displacement is the single byte 0x10. The fourth bits of the registers must already have gone
// out through Rex or Vex.
void CodeBuffer::ModRmMem(uint8_t reg, const Mem& m)
{
    if (m.base == NO_REG || IsHighByte(m.base))
        throw EncodingError("x64 encoder: memory operand needs a base register");
    if (m.index == RSP)
        throw EncodingError("x64 encoder: rsp cannot be an index");
    const uint8_t b = m.base & 7;
    uint8_t mod;
    if (m.disp == 0 && b != 5)
        mod = 0;  // rbp and r13 as base always take a displacement (mod 0 would mean rip-relative)
    else if (FitsInt8(m.disp))
        mod = 1;
    else
        mod = 2;
    const uint8_t r = uint8_t(Code(reg) << 3);
    // The value 4 in the rm field announces a SIB byte, so rsp and r12 as base need one even
    // without an index.
    if (m.index == NO_REG && b != 4) {
        Byte(uint8_t((mod << 6) | r | b));
    } else {
        uint8_t ss;
        switch (m.scale) {
        case 1: ss = 0; break;
        case 2: ss = 1; break;
        case 4: ss = 2; break;
        case 8: ss = 3; break;
        default: throw EncodingError("x64 encoder: scale must be 1, 2, 4 or 8");
        }
        // Index code 4 without the extension bit means no index, which is why rsp is refused
        // above. Register r12 shares the low bits but sets that bit, so it works as an index.
        const uint8_t idx = m.index == NO_REG ? 4 : uint8_t(m.index & 7);
        Byte(uint8_t((mod << 6) | r | 4));
        Byte(uint8_t((ss << 6) | (idx << 3) | b));
    }
    if (mod == 1)
        Byte(uint8_t(int8_t(m.disp)));
    else if (mod == 2)
        Dword(uint32_t(m.disp));
}

// With regIsExt, reg is not a register but an opcode extension digit. It is then kept out of the
// REX decision, since a digit from 4 to 7 would otherwise look like spl to dil and force a
// needless prefix.
void CodeBuffer::EmitRR(Width w, uint8_t opcode8, uint8_t opcode, uint8_t reg, uint8_t rm, bool regIsExt)
{
    Prefix16(w);
    Rex(w == Width::W64, regIsExt ? uint8_t(NO_REG) : reg, NO_REG, rm,
        (!regIsExt && NeedsRexAsByte(w, reg)) || NeedsRexAsByte(w, rm));
    Byte(w == Width::W8 ? opcode8 : opcode);
    ModRmReg(reg, rm);
}

// As EmitRR, but the address registers supply the base and index bits of REX. They are full-width
// registers, so only reg can need the forced prefix.
void CodeBuffer::EmitRM(Width w, uint8_t opcode8, uint8_t opcode, uint8_t reg, const Mem& m, bool regIsExt)
{
    Prefix16(w);
    Rex(w == Width::W64, regIsExt ? uint8_t(NO_REG) : reg, m.index, m.base, !regIsExt && NeedsRexAsByte(w, reg));
    Byte(w == Width::W8 ? opcode8 : opcode);
    ModRmMem(reg, m);
}

// These opcodes take the source in the reg field and the destination in rm, hence the swapped
// arguments here and in Store. Load uses the opposite direction.
void CodeBuffer::Mov(Width w, Reg dst, Reg src) { EmitRR(w, 0x88, 0x89, src, dst); }
void CodeBuffer::Load(Width w, Reg dst, const Mem& src) { EmitRM(w, 0x8A, 0x8B, dst, src); }
void CodeBuffer::Store(Width w, const Mem& dst, Reg src) { EmitRM(w, 0x88, 0x89, src, dst); }

void CodeBuffer::MovImm(Width w, Reg dst, uint64_t imm)
{
    switch (w) {
    case Width::W8:
        Rex(false, NO_REG, NO_REG, dst, NeedsRexAsByte(w, dst));
        Byte(uint8_t(0xB0 + Code(dst)));
        Byte(uint8_t(imm));
        break;
    case Width::W16:
        Byte(0x66);
        Rex(false, NO_REG, NO_REG, dst, false);
        Byte(uint8_t(0xB8 + Code(dst)));
        Word(uint16_t(imm));
        break;
    case Width::W32:
        Rex(false, NO_REG, NO_REG, dst, false);
        Byte(uint8_t(0xB8 + Code(dst)));
        Dword(uint32_t(imm));
        break;
    case Width::W64:
        if (imm <= 0xFFFFFFFFull) {
            MovImm(Width::W32, dst, imm);  // a 32-bit write clears the upper half
        } else {
            Rex(true, NO_REG, NO_REG, dst, false);
            Byte(uint8_t(0xB8 + Code(dst)));
            Qword(imm);
        }
        break;
    }
}

// There is no 64-bit immediate store: with W64 the processor sign-extends the 32 bits, so
// 0xFFFFFFFF fills all eight bytes with ones.
void CodeBuffer::StoreImm(Width w, const Mem& dst, uint32_t imm)
{
    EmitRM(w, 0xC6, 0xC7, 0, dst, true);
    if (w == Width::W8)
        Byte(uint8_t(imm));
    else if (w == Width::W16)
        Word(uint16_t(imm));
    else
        Dword(imm);
}

// The result is written as 32 bits, which also clears the upper half of the 64-bit register. A
// high-byte source works only with a dst below 8, because a higher one needs REX and makes Rex
// throw.
void CodeBuffer::MovzxByte(Reg dst, Reg src8)
{
    Rex(false, dst, NO_REG, src8, NeedsRexAsByte(Width::W8, src8));
    Byte(0x0F);
    Byte(0xB6);
    ModRmReg(dst, src8);
}

void CodeBuffer::MovzxWord(Reg dst, Reg src16)
{
    Rex(false, dst, NO_REG, src16, false);
    Byte(0x0F);
    Byte(0xB7);
    ModRmReg(dst, src16);
}

void CodeBuffer::LoadZxByte(Reg dst, const Mem& src)
{
    Rex(false, dst, src.index, src.base, false);
    Byte(0x0F);
    Byte(0xB6);
    ModRmMem(dst, src);
}

void CodeBuffer::LoadZxWord(Reg dst, const Mem& src)
{
    Rex(false, dst, src.index, src.base, false);
    Byte(0x0F);
    Byte(0xB7);
    ModRmMem(dst, src);
}

void CodeBuffer::Lea(Width w, Reg dst, const Mem& src)
{
    if (w == Width::W8)
        throw EncodingError("x64 encoder: lea has no byte form");
    EmitRM(w, 0x8D, 0x8D, dst, src);
}

// The number of an operation times 8 is its byte opcode, and one more is the wider form: number 5
// gives 0x28 and 0x29. OpImm and OpMemImm use the same number as the extension digit.
void CodeBuffer::Op(Alu op, Width w, Reg dst, Reg src)
{
    const uint8_t base = uint8_t(static_cast<uint8_t>(op) * 8);
    EmitRR(w, base, uint8_t(base + 1), src, dst);
}

namespace {
// The immediate as the instruction sees it (sign-extended from the operand width).
int64_t ImmFor(Width w, int64_t imm)
{
    switch (w) {
    case Width::W8: return int8_t(imm);
    case Width::W16: return int16_t(imm);
    case Width::W32: return int32_t(imm);
    case Width::W64:
        if (imm < INT32_MIN || imm > INT32_MAX)
            throw EncodingError("x64 encoder: 64-bit immediate must fit 32 bits sign-extended");
        return imm;
    }
    return imm;
}
} // namespace

// Narrowing the immediate first lets more values take the one-byte form. For W32, 0xFFFFFFF0
// becomes -16 and fits; 128 does not fit and takes four bytes, or two for W16.
void CodeBuffer::OpImm(Alu op, Width w, Reg dst, int64_t imm)
{
    const int64_t v = ImmFor(w, imm);
    const uint8_t ext = static_cast<uint8_t>(op);
    if (w == Width::W8) {
        EmitRR(w, 0x80, 0x80, ext, dst, true);
        Byte(uint8_t(v));
    } else if (FitsInt8(v)) {
        EmitRR(w, 0x83, 0x83, ext, dst, true);
        Byte(uint8_t(v));
    } else {
        EmitRR(w, 0x81, 0x81, ext, dst, true);
        if (w == Width::W16)
            Word(uint16_t(v));
        else
            Dword(uint32_t(v));
    }
}

void CodeBuffer::OpMemImm(Alu op, Width w, const Mem& dst, int64_t imm)
{
    const int64_t v = ImmFor(w, imm);
    const uint8_t ext = static_cast<uint8_t>(op);
    if (w == Width::W8) {
        EmitRM(w, 0x80, 0x80, ext, dst, true);
        Byte(uint8_t(v));
    } else if (FitsInt8(v)) {
        EmitRM(w, 0x83, 0x83, ext, dst, true);
        Byte(uint8_t(v));
    } else {
        EmitRM(w, 0x81, 0x81, ext, dst, true);
        if (w == Width::W16)
            Word(uint16_t(v));
        else
            Dword(uint32_t(v));
    }
}

// Inc and Dec leave the carry flag alone, so a following carry-based condition still sees the
// result of an earlier instruction.
void CodeBuffer::Inc(Width w, Reg r) { EmitRR(w, 0xFE, 0xFF, 0, r, true); }
void CodeBuffer::Dec(Width w, Reg r) { EmitRR(w, 0xFE, 0xFF, 1, r, true); }

// A shift by one has an opcode of its own without a count byte, which saves a byte.
void CodeBuffer::ShiftImm(Shift op, Width w, Reg r, uint8_t count)
{
    const uint8_t ext = static_cast<uint8_t>(op);
    if (count == 1) {
        EmitRR(w, 0xD0, 0xD1, ext, r, true);
    } else {
        EmitRR(w, 0xC0, 0xC1, ext, r, true);
        Byte(count);
    }
}

// The 16-bit form has an undefined result on the processor, so it is refused along with the byte
// form.
void CodeBuffer::Bswap(Width w, Reg r)
{
    if (w != Width::W32 && w != Width::W64)
        throw EncodingError("x64 encoder: bswap needs 32 or 64 bits");
    Rex(w == Width::W64, NO_REG, NO_REG, r, false);
    Byte(0x0F);
    Byte(uint8_t(0xC8 + Code(r)));
}

// Push and pop work on 64 bits without REX.W; the prefix appears only for r8 to r15.
void CodeBuffer::Push(Reg r)
{
    Rex(false, NO_REG, NO_REG, r, false);
    Byte(uint8_t(0x50 + Code(r)));
}

void CodeBuffer::Pop(Reg r)
{
    Rex(false, NO_REG, NO_REG, r, false);
    Byte(uint8_t(0x58 + Code(r)));
}

void CodeBuffer::Ret() { Byte(0xC3); }

void CodeBuffer::Align(size_t boundary)
{
    // the recommended multi-byte no-operation forms, 1 to 8 bytes
    static const uint8_t kNops[8][8] = {
        {0x90},
        {0x66, 0x90},
        {0x0F, 0x1F, 0x00},
        {0x0F, 0x1F, 0x40, 0x00},
        {0x0F, 0x1F, 0x44, 0x00, 0x00},
        {0x66, 0x0F, 0x1F, 0x44, 0x00, 0x00},
        {0x0F, 0x1F, 0x80, 0x00, 0x00, 0x00, 0x00},
        {0x0F, 0x1F, 0x84, 0x00, 0x00, 0x00, 0x00, 0x00},
    };
    if (boundary < 2)
        return;
    // The outer remainder turns a full boundary into no padding. At size 35 with boundary 16 the
    // pad is 16 - 3 = 13, written as one 8-byte and one 5-byte form. Alignment counts from the
    // buffer's start, so it holds in memory only if the code is placed at an address at least as
    // aligned.
    size_t pad = (boundary - size_ % boundary) % boundary;
    while (pad > 0) {
        const size_t n = pad < 8 ? pad : 8;
        for (size_t i = 0; i < n; ++i)
            Byte(kNops[n - 1][i]);
        pad -= n;
    }
}

// Displacements count from the end of the jump, so the size of the form enters the sum: 2 bytes
// short, 6 near. For target 0, a jump at offset 126 gives -128 and is still short; at 127 it would
// be -129, so the near form is used with -133.
void CodeBuffer::JumpBack(Cond c, size_t target)
{
    const int64_t shortRel = int64_t(target) - int64_t(size_ + 2);
    if (FitsInt8(shortRel)) {
        Byte(ShortJumpOpcode(c));
        Byte(uint8_t(int8_t(shortRel)));
    } else {
        const int64_t nearRel = int64_t(target) - int64_t(size_ + 6);
        Byte(0x0F);
        Byte(uint8_t(ShortJumpOpcode(c) + 0x10));
        Dword(uint32_t(int32_t(nearRel)));
    }
}

void CodeBuffer::JumpBackAlways(size_t target)
{
    const int64_t shortRel = int64_t(target) - int64_t(size_ + 2);
    if (FitsInt8(shortRel)) {
        Byte(0xEB);
        Byte(uint8_t(int8_t(shortRel)));
    } else {
        Byte(0xE9);
        Dword(uint32_t(int32_t(int64_t(target) - int64_t(size_ + 5))));
    }
}

// Returns the offset of the jump for PatchForward. An offset stays valid when the buffer grows and
// its storage moves, which a pointer would not.
size_t CodeBuffer::JumpForward(Cond c)
{
    const size_t at = size_;
    Byte(ShortJumpOpcode(c));
    Byte(0);
    return at;
}

// Makes the current end of the buffer the target. A jump at 10 patched at size 40 gets 40 - 12 =
// 28. At most 127 bytes may lie between; longer stretches need JumpForwardNear, as the short form
// cannot be widened once code follows it.
void CodeBuffer::PatchForward(size_t jump)
{
    const int64_t rel = int64_t(size_) - int64_t(jump + 2);
    if (jump + 2 > size_ || rel > 127)
        throw EncodingError("x64 encoder: forward jump out of short range");
    bytes_[jump + 1] = uint8_t(rel);
}

size_t CodeBuffer::JumpForwardNear(Cond c)
{
    const size_t at = size_;
    Byte(0x0F);
    Byte(uint8_t(ShortJumpOpcode(c) + 0x10));
    Dword(0);
    return at;
}

// Pairs with JumpForwardNear, whose displacement starts two bytes into the jump. A jump at 100
// patched at size 400 gets 400 - 106 = 294, stored low byte first as 26 01 00 00.
void CodeBuffer::PatchForwardNear(size_t jump)
{
    if (jump + 6 > size_)
        throw EncodingError("x64 encoder: forward jump patched before its target");
    const uint32_t rel = uint32_t(int32_t(int64_t(size_) - int64_t(jump + 6)));
    for (int i = 0; i < 4; ++i)
        bytes_[jump + 2 + size_t(i)] = uint8_t(rel >> (8 * i));
}

// ---- SSE2 ----

void CodeBuffer::SseRR(uint8_t prefix, uint8_t opcode, uint8_t reg, uint8_t rm)
{
    // Here the prefix is part of the instruction's identity, not an operand size, and it must
    // still precede REX. Zero means none.
    if (prefix)
        Byte(prefix);
    Rex(false, reg, NO_REG, rm, false);
    Byte(0x0F);
    Byte(opcode);
    ModRmReg(reg, rm);
}

void CodeBuffer::SseRM(uint8_t prefix, uint8_t opcode, uint8_t reg, const Mem& m)
{
    if (prefix)
        Byte(prefix);
    Rex(false, reg, m.index, m.base, false);
    Byte(0x0F);
    Byte(opcode);
    ModRmMem(reg, m);
}

// Shifts by an immediate keep an extension digit in the reg field, so the register goes in rm and
// takes the base bit of REX.
void CodeBuffer::SseShift(uint8_t opcode, uint8_t ext, Xmm r, uint8_t count)
{
    Byte(0x66);
    Rex(false, NO_REG, NO_REG, r, false);
    Byte(0x0F);
    Byte(opcode);
    ModRmReg(ext, r);
    Byte(count);
}

// The xmm register sits in the reg field for loads and stores alike; the opcode alone decides the
// direction.
void CodeBuffer::MovdquLoad(Xmm dst, const Mem& src) { SseRM(0xF3, 0x6F, dst, src); }
void CodeBuffer::MovdquStore(const Mem& dst, Xmm src) { SseRM(0xF3, 0x7F, src, dst); }
void CodeBuffer::MovqLoad(Xmm dst, const Mem& src) { SseRM(0xF3, 0x7E, dst, src); }
void CodeBuffer::MovqStore(const Mem& dst, Xmm src) { SseRM(0x66, 0xD6, src, dst); }
void CodeBuffer::MovdToXmm(Xmm dst, Reg src) { SseRR(0x66, 0x6E, dst, src); }
void CodeBuffer::Pshufd(Xmm dst, Xmm src, uint8_t order)
{
    SseRR(0x66, 0x70, dst, src);
    Byte(order);
}
void CodeBuffer::Movdqa(Xmm dst, Xmm src) { SseRR(0x66, 0x6F, dst, src); }
void CodeBuffer::Por(Xmm dst, Xmm src) { SseRR(0x66, 0xEB, dst, src); }
void CodeBuffer::Pand(Xmm dst, Xmm src) { SseRR(0x66, 0xDB, dst, src); }
// The complement applies to dst, not src: the result is (not dst) and src. The mask therefore has
// to be in dst, where it is overwritten.
void CodeBuffer::Pandn(Xmm dst, Xmm src) { SseRR(0x66, 0xDF, dst, src); }
void CodeBuffer::Pcmpeqd(Xmm dst, Xmm src) { SseRR(0x66, 0x76, dst, src); }
// Packs with signed saturation, so a lane holding 0xF800 becomes 0x7FFF. Shifting left and then
// arithmetically right by 16 first turns it into 0xFFFFF800, which packs to 0xF800.
void CodeBuffer::Packssdw(Xmm dst, Xmm src) { SseRR(0x66, 0x6B, dst, src); }
void CodeBuffer::Pxor(Xmm dst, Xmm src) { SseRR(0x66, 0xEF, dst, src); }
void CodeBuffer::Punpcklqdq(Xmm dst, Xmm src) { SseRR(0x66, 0x6C, dst, src); }
void CodeBuffer::Punpcklwd(Xmm dst, Xmm src) { SseRR(0x66, 0x61, dst, src); }
void CodeBuffer::Punpckhwd(Xmm dst, Xmm src) { SseRR(0x66, 0x69, dst, src); }
void CodeBuffer::MovdStore(const Mem& dst, Xmm src) { SseRM(0x66, 0x7E, src, dst); }

// REX.W is what separates this from MovdToXmm, which shares the opcode but moves 32 bits.
void CodeBuffer::MovqToXmm(Xmm dst, Reg src)
{
    Byte(0x66);
    Rex(true, dst, NO_REG, src, false);
    Byte(0x0F);
    Byte(0x6E);
    ModRmReg(dst, src);
}

// Written out by hand because the opcode lies behind the two escape bytes 0F 38, while SseRR emits
// only 0F. The instruction belongs to SSSE3, not SSE2.
void CodeBuffer::Pshufb(Xmm dst, Xmm src)
{
    Byte(0x66);
    Rex(false, dst, NO_REG, src, false);
    Byte(0x0F);
    Byte(0x38);
    Byte(0x00);
    ModRmReg(dst, src);
}
// Multiplies signed 16-bit halves and adds each pair into a 32-bit lane: halves 3 and 5 with
// factors 2 and 4 give 6 + 20 = 26.
void CodeBuffer::Pmaddwd(Xmm dst, Xmm src) { SseRR(0x66, 0xF5, dst, src); }
void CodeBuffer::Psrld(Xmm r, uint8_t count) { SseShift(0x72, 2, r, count); }
void CodeBuffer::Pslld(Xmm r, uint8_t count) { SseShift(0x72, 6, r, count); }
void CodeBuffer::Psrad(Xmm r, uint8_t count) { SseShift(0x72, 4, r, count); }

// ---- AVX2 ----

// pp: 1 = 66, 2 = F3; map: 1 = 0F, 2 = 0F 38.
void CodeBuffer::Vex(uint8_t pp, uint8_t map, bool l, bool w, uint8_t reg, uint8_t vvvv, uint8_t index, uint8_t base)
{
    const bool r = Ext(reg);
    const bool x = index != NO_REG && Ext(index);
    const bool b = base != NO_REG && Ext(base);
    const uint8_t tail = uint8_t(((~vvvv & 0xF) << 3) | (l ? 4 : 0) | pp);
    // The two-byte form has no room for X, B, W or a map other than 1, so it serves only when none
    // of them is needed.
    if (!x && !b && map == 1 && !w) {
        Byte(0xC5);
        Byte(uint8_t((r ? 0 : 0x80) | tail));
    } else {
        Byte(0xC4);
        Byte(uint8_t((r ? 0 : 0x80) | (x ? 0 : 0x40) | (b ? 0 : 0x20) | map));
        Byte(uint8_t((w ? 0x80 : 0) | tail));
    }
}

// Sets the 256-bit length. An instruction without a second source passes 0 as vvvv, which
// inversion turns into the required 1111.
void CodeBuffer::VexRR(uint8_t pp, uint8_t map, uint8_t opcode, uint8_t reg, uint8_t vvvv, uint8_t rm)
{
    Vex(pp, map, true, false, reg, vvvv, NO_REG, rm);
    Byte(opcode);
    ModRmReg(reg, rm);
}

void CodeBuffer::VexRM(uint8_t pp, uint8_t map, uint8_t opcode, uint8_t reg, const Mem& m, bool l)
{
    Vex(pp, map, l, false, reg, 0, m.index, m.base);
    Byte(opcode);
    ModRmMem(reg, m);
}

void CodeBuffer::Vmovdqu256Load(Xmm dst, const Mem& src) { VexRM(2, 1, 0x6F, dst, src); }
void CodeBuffer::Vmovdqu256Store(const Mem& dst, Xmm src) { VexRM(2, 1, 0x7F, src, dst); }
// The 128-bit VEX loads clear the upper half of the ymm register, unlike their SSE counterparts,
// which leave it as it was.
void CodeBuffer::Vmovdqu128Load(Xmm dst, const Mem& src) { VexRM(2, 1, 0x6F, dst, src, false); }
void CodeBuffer::Vmovdqu128Store(const Mem& dst, Xmm src) { VexRM(2, 1, 0x7F, src, dst, false); }
void CodeBuffer::VmovqLoad(Xmm dst, const Mem& src) { VexRM(2, 1, 0x7E, dst, src, false); }
void CodeBuffer::VmovqStore(const Mem& dst, Xmm src) { VexRM(1, 1, 0xD6, src, dst, false); }
void CodeBuffer::VmovdLoad(Xmm dst, const Mem& src) { VexRM(1, 1, 0x6E, dst, src, false); }
void CodeBuffer::VmovdStore(const Mem& dst, Xmm src) { VexRM(1, 1, 0x7E, src, dst, false); }
void CodeBuffer::Vpor256(Xmm dst, Xmm a, Xmm b) { VexRR(1, 1, 0xEB, dst, a, b); }
void CodeBuffer::Vpand256(Xmm dst, Xmm a, Xmm b) { VexRR(1, 1, 0xDB, dst, a, b); }
void CodeBuffer::Vpxor256(Xmm dst, Xmm a, Xmm b) { VexRR(1, 1, 0xEF, dst, a, b); }
void CodeBuffer::Vpcmpeqd256(Xmm dst, Xmm a, Xmm b) { VexRR(1, 1, 0x76, dst, a, b); }
void CodeBuffer::Vpbroadcastd256(Xmm dst, Xmm src) { VexRR(1, 2, 0x58, dst, 0, src); }
void CodeBuffer::Vpmaddwd256(Xmm dst, Xmm a, Xmm b) { VexRR(1, 1, 0xF5, dst, a, b); }
// Packs within each 128-bit half, so the quarters come out as a low, b low, a high, b high.
// Vpermq256 with order 0xD8 picks quarters 0, 2, 1, 3 and restores a before b.
void CodeBuffer::Vpackssdw256(Xmm dst, Xmm a, Xmm b) { VexRR(1, 1, 0x6B, dst, a, b); }
// shifts by an immediate: the destination goes in vvvv, the opcode extension in reg
void CodeBuffer::Vpsrld256(Xmm dst, Xmm src, uint8_t count)
{
    VexRR(1, 1, 0x72, 2, dst, src);
    Byte(count);
}
void CodeBuffer::Vpslld256(Xmm dst, Xmm src, uint8_t count)
{
    VexRR(1, 1, 0x72, 6, dst, src);
    Byte(count);
}
void CodeBuffer::Vpsrad256(Xmm dst, Xmm src, uint8_t count)
{
    VexRR(1, 1, 0x72, 4, dst, src);
    Byte(count);
}
// Needs W set and map 3, so it calls Vex directly instead of VexRR. Each two bits of order choose
// the source quarter for one destination quarter, lowest first.
void CodeBuffer::Vpermq256(Xmm dst, Xmm src, uint8_t order)
{
    Vex(1, 3, true, true, dst, 0, NO_REG, src);
    Byte(0x00);
    ModRmReg(dst, src);
    Byte(order);
}

// Clears the upper halves of the ymm registers. It belongs after the last 256-bit instruction,
// before SSE code runs again, to avoid transition penalties; values still needed there must be
// stored first.
void CodeBuffer::Vzeroupper()
{
    Byte(0xC5);
    Byte(0xF8);
    Byte(0x77);
}

} // namespace qvd::codegen
