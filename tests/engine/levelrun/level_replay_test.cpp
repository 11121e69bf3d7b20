// A level run recorded through the real level loop and played back from the
// recording gives the same state hash after every logic step. Uses the
// level-run harness and its test fixture, over a small level file.
#include <filesystem>
#include <vector>

#include "level_files.h"
#include "spine_fixture.h"
#include "input/button_mask.h"
#include "input/input_recording.h"
#include "levelrun/headless_harness.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

class LevelReplay : public SpineTest {
protected:
    void SetUp() override {
        SpineTest::SetUp();
        oldCwd_ = fs::current_path();
        PrepareObjectTypes();
        spine_banks::WriteLevelBankFiles(files_.prog(), 0);  // what level 1 loads
        files_.Write(0, 20000, {});
    }
    void TearDown() override {
        InputRecordMode = InputModeOff;
        fs::current_path(oldCwd_);
        SpineTest::TearDown();
    }
    HeadlessRun Run(const std::vector<uint32_t>& liveMasks) {
        ResetPlayerRecords();
        Ship.lives = 3;
        return RunHeadlessLevel(liveMasks, 0, 0);
    }
    fs::path oldCwd_;
    spine_levels::LevelFiles files_;
};

TEST_F(LevelReplay, RecordedRunReplaysWithIdenticalHashes) {
    std::vector<uint32_t> script(200, 0);
    uint32_t x = 1;
    for (uint32_t& m : script) {
        x = x * 1103515245u + 12345u;
        m = (x >> 10) & 0x7F;  // directions and the fire buttons
    }
    const UtcTime start = {2026, 1, 1, 0, 0, 0};
    InitInputRecordingAt(files_.prog().string(), start);  // where the level files are
    const HeadlessRun recorded = Run(script);
    ASSERT_TRUE(FlushInputRecording());
    // One record per step, and one for the SyncInput of the level start.
    EXPECT_EQ(RecordedInputCount(), recorded.stepHashes.size() + 1);
    fs::copy_file(files_.prog() / "inputrec" / FormatRecordFileName(start), files_.prog() / "inputrec" / "inputrec1");

    StartInputPlayback(1);
    const std::vector<uint32_t> idle(script.size(), 0);
    const HeadlessRun replayed = Run(idle);
    EXPECT_EQ(replayed.stepHashes, recorded.stepHashes);

    // Without the recording the same idle keys give another run.
    InputRecordMode = InputModeOff;
    const HeadlessRun live = Run(idle);
    EXPECT_NE(live.stepHashes, recorded.stepHashes);
}

}  // namespace
