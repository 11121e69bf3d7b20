/*
 * Builds a small tree of tweak entries over the global Fix, with one root group that holds entries
 * of many kinds. Tests fetch the tree through FixtureRoot or FixtureGroup, spoil the variables
 * with ScrambleFixture and read one back as text with FixtureValueText. Fix is shared state, so
 * values set by one test stay until something writes them again.
 */
#include "tweak_fixture.h"

#include <cstring>
#include <stdexcept>

#include "tweak/tweak_format.h"

FixtureVars Fix;

namespace {

const TweakEntry kTupleParts[] = {
    TwInt("n", Fix.tupInt, 4),
    TwBool("on", Fix.tupBool, true),
};

const TweakEntry kInner[] = {
    TwInt("v", Fix.inner, 1),
};

const TweakEntry kFix[] = {
    TwBool("b", Fix.b, false, "Schalter"),
    TwInt("i", Fix.i, 5),
    TwTime("t", Fix.t, 60),
    TwSpeed("s", Fix.s, 512),
    TwAccel("a", Fix.a, 10),
    TwSignedInt("si", Fix.si, -3),
    TwIntList("il", Fix.il, 9),
    TwTimeList("tl", Fix.tl, 9),
    TwSpeedList("sl", Fix.sl, 9),
    TwAccelList("al", Fix.al, 9),
    TwByte("by", Fix.by, 7),
    TwByteList("bl", Fix.bl, 4),
    TwRangedByte("rb", Fix.rb, 12, 10, 20),
    TwMaskedByte("mb", Fix.mb, 0x03, 0x0F),
    TwColour("col", Fix.col, 0x102030),
    TwHex("hex", Fix.hex, 0xABCDEF01u),
    TwSize("size", Fix.size, 640, 480),
    TwString("str", Fix.str, "abc"),
    TwChoice("ch", Fix.ch, "1|2|3|4|5|6", 0),
    TwChoice("mode", Fix.mode, "Lo|Mid|HI", 1),
    TwTuple("tup", kTupleParts),
    TwHeading("Teile"),
    TwCommand("cmd", 3),
    TwGroup("inner", kInner),
    TwInt("sentinel", Fix.sentinel, 0),
};

const TweakEntry kRoot[] = {
    TwGroup("fix", kFix),
};

// Searches depth first and returns the first match, or null. A group's own name is compared before
// its children. Tuple parts are not entered, so "n" and "on" are not found.
const TweakEntry* Find(TweakList list, const char* key) {
    for (const TweakEntry& e : list) {
        if (std::strcmp(e.name, key) == 0) {
            return &e;
        }
        if (e.type == TweakType::Group) {
            if (const TweakEntry* inner = Find(e.Children(), key)) {
                return inner;
            }
        }
    }
    return nullptr;
}

} // namespace

TweakList FixtureRoot() { return kRoot; }
TweakList FixtureGroup() { return kFix; }

// Each value differs from the one in its table entry. Some also break the entry's limits: 99 lies
// outside 10 to 20 for rb, and 99 = 0x63 has bits outside mask 0x0F for mb.
void ScrambleFixture() {
    Fix.b = 7;
    Fix.i = Fix.t = Fix.s = Fix.a = Fix.si = 999;
    Fix.il.fill(999);
    Fix.tl.fill(999);
    Fix.sl.fill(999);
    Fix.al.fill(999);
    Fix.by = 99;
    Fix.bl.fill(99);
    Fix.rb = 99;
    Fix.mb = 99;
    Fix.col = 0x00999999;
    Fix.hex = 0x99999999u;
    Fix.size = {99, 99};
    Fix.str = "junk";
    Fix.ch = 4;
    Fix.mode = 2;
    Fix.tupInt = 999;
    Fix.tupBool = 0;
    Fix.inner = 999;
    Fix.sentinel = 999;
}

std::string FixtureValueText(const char* key) {
    const TweakEntry* e = Find(kRoot, key);
    if (e == nullptr) {
        throw std::runtime_error(std::string("no fixture key ") + key);
    }
    std::string out;
    WriteTweakValue(out, *e);
    return out;
}
