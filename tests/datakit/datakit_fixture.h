// One generated data set shared by the tests of this executable
// (<tree>/bin is the program folder). Under CTest the set is written once
// per test run, by the datakit_write_tree setup test, and every test reads
// it from the folder named in ZARN_DATAKIT_TREE; run by hand (without that
// variable), the executable writes its own set into a temporary folder.
// The tests only read the shared set: a test that writes copies it first.
#pragma once

#include <filesystem>

#include "datakit.h"
#include "levelrun/frame_timer.h"

namespace datakit_test {

struct GeneratedTree {
    std::filesystem::path root;    // the parent folder
    std::filesystem::path program; // root / "bin"
    datakit::GenerateReport report;
};

// The shared set: read from ZARN_DATAKIT_TREE, or generated on first use
// (then removed at exit).
const GeneratedTree& SharedTree();

// Copies the shared tree into a fresh folder (for tests that write into it).
void CopyTree(const std::filesystem::path& to);

// Writes the data set into <folder>/data (replacing what was there) and the
// list of files written into <folder>/files.txt: the layout that SharedTree
// reads back from ZARN_DATAKIT_TREE.
void WriteTreeFolder(const std::filesystem::path& folder);

// The frame limiter's clock for a whole program run: every reading is one
// frame (17 ms) later, and sleeping only moves it on.
class SteadyFrameClock final : public FrameClock {
public:
    double Now() override { return now_ += 0.017; }
    void SleepMs(int ms) override { now_ += ms / 1000.0; }

private:
    double now_ = 100.0;
};

} // namespace datakit_test
