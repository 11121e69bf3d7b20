/*
 * Checks the bank inventory along the way it is used: ParseInventory turns text into BankSpecs,
 * LayOutBank gives their frames places on a surface, PaintBank fills an image from that layout,
 * and BuildBank yields the form that is written. A bank is a sequence of runs, and a run doesn't
 * store its first frame number: that is the sum of the counts before it. Tests on the built-in
 * inventory use a bank's id as its index, which the first test confirms. The last tests add up
 * what the banks of a level need together, in surface bytes and in span blocks.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "bank_art.h"
#include "banks/sprite_bank.h"
#include "inventory.h"
#include "level_plan.h"
#include "objects/object_types.h"

namespace {

using datakit::BankSpec;
using datakit::BuiltInInventory;
using datakit::InventoryError;
using datakit::ParseInventory;

// Returns the first run with this name, or null if there is none. The pointer leads into
// bank.runs, so it must not outlive the bank. On a miss firstFrame is left as the caller set it.
const datakit::FrameRun* FindRun(const BankSpec& bank, const std::string& animation, int* firstFrame = nullptr)
{
    int f = 0;
    for (const datakit::FrameRun& run : bank.runs) {
        if (run.animation == animation) {
            if (firstFrame) *firstFrame = f;
            return &run;
        }
        // Added after the comparison, so f is the number of frames in front of the run being
        // looked at: behind a run of 80 frames the next one starts at 80.
        f += run.count;
    }
    return nullptr;
}

TEST(Inventory, HoldsAll170BanksUnderTheGamesNames)
{
    const auto& inv = BuiltInInventory();
    // Fatal on a mismatch, because the loop below indexes up to 169.
    ASSERT_EQ(inv.size(), 170u);
    for (int i = 0; i < 170; ++i) {
        // Other tests write inv[bank] with a bank id, which is right only while id and position
        // agree.
        EXPECT_EQ(inv[i].id, i);
        EXPECT_EQ(inv[i].name, BankNames[i]);
    }
}

TEST(Inventory, EveryTypeTableAnimationIsInItsBankInEveryLevel)
{
    // Filled here so that the test doesn't depend on another one having run first.
    FillObjectTypeTable();
    const auto& inv = BuiltInInventory();
    int pairs = 0;
    for (int type = 1; type < kObjectTypeCount; ++type) {
        const std::string anim = ObjectTypeTable[type].animation;
        // A set, so a type that has the same bank in all six levels is checked and counted once.
        std::set<int> banks;
        for (int level = 0; level < 6; ++level) {
            banks.insert(ObjectBankForLevel(type, level));
        }
        for (int bank : banks) {
            // Stops the test, since a negative bank would index in front of the inventory.
            ASSERT_GE(bank, 0) << ObjectTypeTable[type].name;
            EXPECT_NE(FindRun(inv[bank], anim), nullptr)
                << ObjectTypeTable[type].name << ": \"" << anim << "\" missing in " << inv[bank].name;
            ++pairs;
        }
    }
    // Keeps the test from passing on a nearly empty table: at least 206 pairs of type and bank
    // must have been looked up.
    EXPECT_GT(pairs, 205);
}

TEST(Inventory, EngineAnimationsAndFixedFramesArePresent)
{
    const auto& inv = BuiltInInventory();
    struct Need {
        int bank;
        const char* animation;
    };
    const Need named[] = {{0, "particles"}, {0, "beam_auflad"}, {0, "protec_up"}, {0, "protec_down"}, {0, "xray_up"},
                          {0, "xray_down"}, {0, "schuss"},      {0, "beam"},      {0, "rocket"},     {0, "bombs"},
                          {1, "powerupper"}, {2, "explo"},      {2, "explo_mid"}, {2, "hit"},      {3, "player"},
                          {4, "pod"},        {35, "stars"},     {36, "stars"},    {37, "stars"},   {38, "stars"},
                          {39, "stars"},     {40, "stars"}};
    // These are looked up by name, so only their presence counts, not their place or length.
    for (const Need& n : named) {
        EXPECT_NE(FindRun(inv[n.bank], n.animation), nullptr) << inv[n.bank].name << " " << n.animation;
    }
    struct Count {
        int bank;
        int frames;
    };
    // Frames looked up by number: the stage-clear card, the glyph fonts,
    // the ranking fonts, the credits pages and mosaic, the pod's three
    // loops and soak field, the bands of the backgrounds, the layer frames
    // of level 3 and the generated level-1 layer, the crosses.
    const Count counts[] = {{56, 60}, {6, 37}, {52, 175}, {16, 4}, {26, 300}, {17, 100}, {18, 100}, {19, 100},
                            {4, 180}, {35, 80}, {36, 80}, {39, 80}, {42, 80}, {43, 80}, {30, 44}, {34, 44},
                            {41, 13}, {117, 24}, {94, 60}, {1, 52}};
    // A minimum, not an exact count: 60 frames mean that numbers 0 to 59 exist, and a bank may
    // hold more.
    for (const Count& c : counts) {
        EXPECT_GE(inv[c.bank].FrameCount(), c.frames) << inv[c.bank].name;
    }
    // Frames 0..79 of the background banks are what the level effects draw:
    // the stars come after.
    int first = -1;
    // If "stars" were missing, first would stay -1 and the comparison below would fail too.
    FindRun(inv[35], "stars", &first);
    EXPECT_GE(first, 80);
}

TEST(Inventory, StreamedAndPalettisedBanksAreMarked)
{
    const auto& inv = BuiltInInventory();
    std::set<int> streamed;
    for (const BankSpec& b : inv) {
        if (b.streamed) streamed.insert(b.id);
    }
    // Compares the whole set, so a bank marked streamed by mistake fails just as a missing mark
    // does.
    EXPECT_EQ(streamed, (std::set<int>{3, 4, 68, 94, 131}));
    EXPECT_EQ(inv[29].format, 1);
    for (int id : {28, 29, 30, 31, 32, 33, 34, 41}) {
        EXPECT_TRUE(inv[id].pieces) << inv[id].name;
    }
}

// An entry that would make an invalid file is refused, naming the entry.
TEST(Inventory, InvalidEntriesAreRefusedWithTheEntryNamed)
{
    // The entry has a default, so a row names it only when its text is about a bank other than 12.
    struct Case {
        const char* text;
        const char* expect;
        const char* entry = "\"title3\" (bank 12)";
    };
    // Several rows sit just past a limit that LimitsThemselvesAreAccepted reaches: an animation
    // starting at frame 256 where 255 is allowed, and 361 frames where 360 are. The box rows give
    // three numbers, five numbers, a zero width, a negative x and a letter; each must be refused
    // as a bad box.
    const Case cases[] = {
        {"bank 12 title3 dynamic 4 - sprite\n  anim a_name_too_long 1 8x8\n", "name longer than 11"},
        {"bank 12 title3 dynamic 4 - sprite\n  frames 256 8x8\n  anim late 1 8x8\n", "starts at frame 256"},
        {"bank 12 title3 dynamic 4 - sprite\n  frames 361 8x8\n", "361 frames"},
        {"bank 12 title3 dynamic 2 - sprite\n  frames 1 8x8\n", "pixel format 2"},
        {"bank 29 level2 level 4 pieces layer:water\n  frames 1 8x8\n", "must be palettised", "\"level2\" (bank 29)"},
        {"bank 12 title3 dynamic 4 - sprite\n  frames 1 0x8\n", "frame size 0x8"},
        {"bank 12 title3 dynamic 4 - sprite\n  frames 1 2000x8\n", "frame size 2000x8"},
        {"bank 12 title3 dynamic 4 - sprite\n  anim a 1 8x8\n  anim a 1 8x8\n", "named twice"},
        {"bank 12 title3 dynamic 4 - sprite\n", "no frames"},
        {"bank 12 title3 sometimes 4 - sprite\n  frames 1 8x8\n", "unknown kind"},
        {"bank 12 title3 dynamic 4 shiny sprite\n  frames 1 8x8\n", "unknown flag"},
        {"bank 12 title3 dynamic 4 streamed sprite\n  frames 1 8x8\n", "streamed bank needs"},
        {"bank 12 title3 dynamic 4 - sprite\n  anim x 0 8x8\n", "frame count 0"},
        {"bank 12 title3 dynamic 4 - sprite\n  frames 1 8x8 box=0,0,8\n", "bad box"},
        {"bank 12 title3 dynamic 4 - sprite\n  frames 1 8x8 box=0,0,8,8,8\n", "bad box"},
        {"bank 12 title3 dynamic 4 - sprite\n  frames 1 8x8 box=0,0,0,8\n", "bad box"},
        {"bank 12 title3 dynamic 4 - sprite\n  frames 1 8x8 box=-1,0,8,8\n", "bad box"},
        {"bank 12 title3 dynamic 4 - sprite\n  frames 1 8x8 box=a,0,8,8\n", "bad box"},
    };
    for (const Case& c : cases) {
        // Caught by hand because the message matters as well as the type of the exception.
        try {
            ParseInventory(c.text, "case");
            // Reached only when the parser took the text. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const InventoryError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.entry), std::string::npos) << what;
            EXPECT_NE(what.find(c.expect), std::string::npos) << what;
        }
    }
    // Twenty-one animations.
    std::string many = "bank 12 title3 dynamic 4 - sprite\n";
    // The names a0 to a20 all differ and the frames add up to just 21, so neither the rule on
    // repeated names nor the one on the frame total is broken here.
    for (int i = 0; i < 21; ++i) {
        many += "  anim a" + std::to_string(i) + " 1 8x8\n";
    }
    EXPECT_THROW(ParseInventory(many, "case"), InventoryError);
}

TEST(Inventory, LimitsThemselvesAreAccepted)
{
    // Three limits at once: a name of 11 characters, an animation starting at frame 255, and 255 +
    // 105 = 360 frames in all.
    std::string text = "bank 12 title3 dynamic 4 - sprite\n  frames 255 8x8\n  anim abcdefghijk 105 8x8\n";
    const auto banks = ParseInventory(text, "case");
    ASSERT_EQ(banks.size(), 1u);
    EXPECT_EQ(banks[0].FrameCount(), 360);
}

TEST(Inventory, AFramesBoxAndOffsetAreReadInEitherPresence)
{
    // Three runs for three forms: box and offset, box alone, offset alone.
    const auto banks = ParseInventory("bank 12 title3 dynamic 4 - sprite\n  anim a 2 8x8 lbl box=1,2,30,40 @3,4\n"
                                      "  frames 1 16x16 box=0,0,5,6\n  frames 1 16x16 @-2,7\n",
                                      "case");
    ASSERT_EQ(banks[0].runs.size(), 3u);
    const datakit::FrameRun& a = banks[0].runs[0];
    EXPECT_EQ(a.label, "lbl");
    EXPECT_EQ((std::vector<int>{a.boxX, a.boxY, a.boxW, a.boxH, a.ox, a.oy}), (std::vector<int>{1, 2, 30, 40, 3, 4}));
    const datakit::FrameRun& b = banks[0].runs[1];
    EXPECT_EQ((std::vector<int>{b.boxX, b.boxY, b.boxW, b.boxH, b.ox, b.oy}), (std::vector<int>{0, 0, 5, 6, 0, 0}));
    const datakit::FrameRun& c = banks[0].runs[2];
    // A width of 0 marks a run without a box. It can't be mistaken for a written one, as the
    // parser refuses box=0,0,0,8.
    EXPECT_EQ((std::vector<int>{c.boxW, c.ox, c.oy}), (std::vector<int>{0, -2, 7}));
    // Written: the frames' and the animation's boxes as given, the default
    // box (the inner three quarters) where none is.
    const zarn_writers::SpbBank out = datakit::BuildBank(banks[0]);
    // One box per frame, not per run: 2 + 1 + 1 = 4. Index 1 is therefore the second frame of the
    // first run, and 2 and 3 are the single frames of the other two.
    ASSERT_EQ(out.hitBoxes.size(), 4u);
    EXPECT_EQ((std::vector<int>{out.hitBoxes[1].x, out.hitBoxes[1].y, out.hitBoxes[1].w, out.hitBoxes[1].h}),
              (std::vector<int>{1, 2, 30, 40}));
    EXPECT_EQ((std::vector<int>{out.hitBoxes[2].x, out.hitBoxes[2].y, out.hitBoxes[2].w, out.hitBoxes[2].h}),
              (std::vector<int>{0, 0, 5, 6}));
    // Three quarters of 16 is 12, which leaves a margin of (16 - 12) / 2 = 2 on each side.
    EXPECT_EQ((std::vector<int>{out.hitBoxes[3].x, out.hitBoxes[3].y, out.hitBoxes[3].w, out.hitBoxes[3].h}),
              (std::vector<int>{2, 2, 12, 12}));
    // Only the named run becomes an animation; the two plain "frames" runs add frames alone.
    ASSERT_EQ(out.animations.size(), 1u);
    EXPECT_EQ((std::vector<int>{out.animations[0].boxX, out.animations[0].boxY, out.animations[0].boxWidth,
                                out.animations[0].boxHeight}),
              (std::vector<int>{1, 2, 30, 40}));
}

// The pod's geometry is fixed in code: its map box (13, 23, 27 x 37) lies
// inside its frame, and its docking span (frame height - 56) must leave the
// ship's docking areas (ship height - 48 and - 40 high) room to meet it.
// Its soak-field frames' boxes cover the whole pod; the bank stays one
// 512 x 512 surface, as does the ship's.
TEST(Inventory, ThePodBankFitsItsFixedBoxesAndOneSurface)
{
    const BankSpec& pod = BuiltInInventory()[4];
    const BankSpec& ship = BuiltInInventory()[3];
    const datakit::FrameRun* body = FindRun(pod, "pod");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->count, 90);
    // The map box ends at 13 + 27 = 40 across and 23 + 37 = 60 down, so the frame must be at least
    // 40 x 60.
    EXPECT_GE(body->width, 13 + 27);
    EXPECT_GE(body->height, 23 + 37);
    const datakit::FrameRun* shipRun = FindRun(ship, "player");
    ASSERT_NE(shipRun, nullptr);
    // For example, a pod 62 high has a span of 6. With a ship 48 high the sum below is 6 + 8 = 14,
    // which is above 8.
    const int span = body->height - 56;
    EXPECT_GT(span + (shipRun->height - 40), 8) << "docking window";
    // Fixes the order as well as the number of runs: the body first, the soak field second. Their
    // 90 frames each make up the 180 that are looked up by number in this bank.
    ASSERT_EQ(pod.runs.size(), 2u);
    const datakit::FrameRun& soak = pod.runs[1];
    EXPECT_EQ(soak.count, 90);
    EXPECT_EQ((std::vector<int>{soak.boxX, soak.boxY, soak.boxW, soak.boxH}),
              (std::vector<int>{0, 0, body->width, body->height}));
    for (const BankSpec* b : {&pod, &ship}) {
        const datakit::BankLayout l = datakit::LayOutBank(*b);
        // Widened before the multiplication, so that the product is formed in 64 bits.
        EXPECT_LE(uint64_t(l.width) * l.height, 512u * 512u) << b->name;
    }
}

TEST(Inventory, FramesThatDoNotFitAnImageAreRefused)
{
    // The parser accepts this entry, as 300 frames and a side of 1024 are within its limits. The
    // refusal has to come from the layout, which would need 300 x 1,048,576 = 314,572,800 pixels.
    const auto banks = ParseInventory("bank 12 title3 dynamic 4 - sprite\n  frames 300 1024x1024\n", "case");
    try {
        datakit::LayOutBank(banks[0]);
        FAIL() << "laid out";
    } catch (const InventoryError& e) {
        EXPECT_NE(std::string(e.what()).find("title3"), std::string::npos);
    }
}

TEST(Inventory, LayoutKeepsFramesInsideAndApart)
{
    for (const BankSpec& b : BuiltInInventory()) {
        const datakit::BankLayout l = datakit::LayOutBank(b);
        ASSERT_EQ(l.frames.size(), static_cast<size_t>(b.FrameCount()));
        EXPECT_EQ(l.width % 128, 0);
        EXPECT_EQ(l.height % 128, 0);
        const int tw = l.width / 128, th = l.height / 128;
        // n & (n - 1) is 0 for a power of two: 4 & 3 gives 0, but 3 & 2 gives 2. Sides of 128, 256
        // or 512 pass, and 384, which is three times 128, does not.
        EXPECT_EQ(tw & (tw - 1), 0) << b.name;
        EXPECT_EQ(th & (th - 1), 0) << b.name;
        for (size_t i = 0; i < l.frames.size(); ++i) {
            const auto& f = l.frames[i];
            EXPECT_LE(f.x + f.w, l.width) << b.name;
            EXPECT_LE(f.y + f.h, l.height) << b.name;
            if (i > 0) {
                const auto& p = l.frames[i - 1];
                // Two frames are apart when one begins at or past the other's end on either axis.
                // Touching is allowed: a frame 8 wide at x 0 and the next at x 8 share no pixel.
                const bool apart = f.x >= p.x + p.w || f.y >= p.y + p.h || p.x >= f.x + f.w || p.y >= f.y + f.h;
                EXPECT_TRUE(apart) << b.name << " frame " << i;
            }
        }
    }
}

// Frames of one animation differ from each other, and different types'
// first frames differ (a person can tell them apart).
TEST(Inventory, PaintedFramesAreDistinct)
{
    const auto& inv = BuiltInInventory();
    for (int id : {0, 2, 3, 4, 44, 65, 69}) {
        const BankSpec& b = inv[id];
        const datakit::BankLayout l = datakit::LayOutBank(b);
        const datakit::Image img = datakit::PaintBank(b, l);
        // Copies one frame's pixels row by row from its place in the layout, so frames are
        // compared by content and not by position.
        auto frameBytes = [&](size_t f) {
            std::vector<uint32_t> px;
            const auto& p = l.frames[f];
            for (int y = 0; y < p.h; ++y)
                for (int x = 0; x < p.w; ++x) px.push_back(img.At(p.x + x, p.y + y));
            return px;
        };
        size_t f = 0;
        // Made anew for each bank, so first frames are compared within a bank and not across
        // banks.
        std::set<std::vector<uint32_t>> firsts;
        for (const auto& run : b.runs) {
            if (run.count > 1) {
                EXPECT_NE(frameBytes(f), frameBytes(f + 1)) << b.name << " " << run.animation;
            }
            // Unnamed runs and those narrower than 24 pixels are exempt from having to look
            // different.
            if (!run.animation.empty() && run.width >= 24) {
                EXPECT_TRUE(firsts.insert(frameBytes(f)).second) << b.name << " " << run.animation << " looks like another";
            }
            f += run.count;
        }
    }
}

} // namespace

namespace {

// Decoded surfaces of banks share a budget of 9,446,000 bytes (fatal error
// 21 beyond it). The placeholder banks keep well inside it in every level
// and in the front end.
uint64_t SurfaceBytes(int id)
{
    const BankSpec& b = BuiltInInventory()[id];
    const datakit::BankLayout l = datakit::LayOutBank(b);
    // One byte a pixel in format 1, two otherwise: a 512 x 512 surface takes 262,144 or 524,288
    // bytes.
    return uint64_t(l.width) * l.height * (b.format == 1 ? 1 : 2);
}

TEST(Inventory, DecodedSurfacesStayInsideThePoolBudget)
{
    constexpr uint64_t kBudget = 9446000;
    // Always held: slots 7..10 and the streamed ship and pod.
    uint64_t permanent = 0;
    for (int id : {5, 15, 56, 6, 3, 4}) {
        permanent += SurfaceBytes(id);
    }
    for (int level = 0; level < 6; ++level) {
        // Bank 57 + level is added by hand, on top of those the level's plan contributes below.
        uint64_t bytes = permanent + SurfaceBytes(57 + level);
        for (const datakit::LevelBank& b : datakit::PlanOfLevel(level).banks) {
            // A planned bank without sections is left out of the sum unless it is streamed.
            if (b.sections != 0 || BuiltInInventory()[b.bank].streamed) {
                bytes += SurfaceBytes(b.bank);
            }
        }
        EXPECT_LT(bytes, kBudget) << "level " << level + 1;
    }
    // Starts again from the permanent banks, so no level's banks are counted together with those
    // of the front end.
    uint64_t frontEnd = permanent;
    for (int id : {48, 49, 50, 51, 52, 8, 10, 11, 12, 13, 17, 18, 19, 20, 21, 22, 23, 24, 25}) {
        frontEnd += SurfaceBytes(id);
    }
    EXPECT_LT(frontEnd, kBudget);
}

} // namespace

namespace {

// A bank with spans holds one of the game's eight span blocks while it is
// loaded: no level may hold more at once (with the permanent banks).
TEST(Inventory, BanksWithSpansFitTheEightSpanBlocksOfEveryLevel)
{
    const auto& inv = BuiltInInventory();
    // None of the permanent banks may have spans; that is why the count for a level below can
    // start without them.
    for (int id = 0; id <= 4; ++id) {
        EXPECT_FALSE(inv[id].spans) << inv[id].name;
    }
    for (int id : {5, 15, 56, 6}) {
        EXPECT_FALSE(inv[id].spans) << inv[id].name;
    }
    for (int level = 0; level < 6; ++level) {
        int blocks = inv[57 + level].spans ? 1 : 0;
        for (const datakit::LevelBank& b : datakit::PlanOfLevel(level).banks) {
            // Counts each planned bank with spans whether or not it has sections, unlike the byte
            // budget above.
            blocks += inv[b.bank].spans ? 1 : 0;
        }
        EXPECT_LE(blocks, 8) << "level " << level + 1;
    }
    EXPECT_TRUE(inv[44].spans); // the level-2 splashes read them
}

} // namespace
