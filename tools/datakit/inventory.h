// The requirements inventory: what every graphics bank must hold, read from
// inventory.txt (kept in the tree beside this file and compiled in).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace datakit {

enum class BankKind { Permanent, PermanentSurface, LevelLayers, Background, Dynamic };

// A run of frames of one size: a named animation or frames looked up by number.
struct FrameRun {
    std::string animation; // empty: unnamed fixed frames
    int count = 0;
    int width = 0;
    int height = 0;
    std::string label;     // written small on the frames (type name or purpose)
    int ox = 0;            // the frames' draw offset ("@x,y" on the line)
    int oy = 0;
    // The frames' hit box ("box=x,y,w,h" on the line; w 0: the inner three
    // quarters of the frame). It may reach past a small frame: the soak
    // field's frames are never drawn, only their boxes are read.
    int boxX = 0, boxY = 0, boxW = 0, boxH = 0;
};

struct BankSpec {
    int id = -1;
    std::string name;
    BankKind kind = BankKind::Dynamic;
    int format = 4;
    bool streamed = false;
    bool pieces = false;
    bool spans = false; // row and column spans (takes a span block when loaded)
    std::string art;   // sprite, picture, glyphs, mosaic, layer, background
    std::string theme; // for layer and background: space, water, cave, machine
    std::vector<FrameRun> runs;
    int line = 0;      // line of the entry in its source

    int FrameCount() const;
};

// Thrown for an entry that would make an invalid file; the text names the entry.
class InventoryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr int kBankCount = 170;
constexpr int kMaxAnimations = 20;
constexpr int kMaxFrames = 360;
constexpr int kMaxAnimationName = 11;
constexpr int kMaxFrameSide = 1024;

// Parses the text form. Syntax errors and invalid entries throw InventoryError.
std::vector<BankSpec> ParseInventory(std::string_view text, const char* sourceName);

// Checks one entry against the file format and the game's lookups (names of
// 11 bytes, animations starting below frame 256, at most 20 animations and
// 360 frames, sizes that fit, the format-1 rule of "level2").
void ValidateBank(const BankSpec& bank);

// The inventory compiled into the program, parsed and checked: all 170 banks
// in id order, each name equal to the game's bank name of its id.
const std::vector<BankSpec>& BuiltInInventory();

// The text compiled into the program.
std::string_view BuiltInInventoryText();

} // namespace datakit
