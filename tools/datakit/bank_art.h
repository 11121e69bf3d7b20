// Turns an inventory entry into a bank: lays the frames out on an image,
// paints every frame, and fills the frame records, hit boxes, core
// rectangles, pieces, spans and animations for the ".spb" writer.
#pragma once

#include "canvas.h"
#include "inventory.h"
#include "spb_writer.h"

namespace datakit {

struct FramePlace {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

struct BankLayout {
    int width = 128;
    int height = 128;
    std::vector<FramePlace> frames;
};

// Packs the frames in order into shelves on the smallest image whose tile
// grid is a power of two each way. Throws InventoryError naming the entry
// when the frames do not fit a 4096 x 4096 image.
BankLayout LayOutBank(const BankSpec& bank);

// Paints every frame of the bank.
Image PaintBank(const BankSpec& bank, const BankLayout& layout);

// The palette of palettised banks: index 0 transparent, a colour cube,
// greys. "level2" uses the 128-colour one (small).
std::vector<uint32_t> PicturePalette(bool small);

// The size an animation record gives its objects: the run's frame size,
// except for the parts (Boss 1's) that are larger than their pictures.
void AnimationSize(const BankSpec& bank, const FrameRun& run, int& width, int& height);

// The whole bank as the writer takes it.
zarn_writers::SpbBank BuildBank(const BankSpec& bank);

} // namespace datakit
