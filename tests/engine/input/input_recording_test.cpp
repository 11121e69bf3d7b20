// Input recording and playback: the file's name and content, the level-run
// span, a scripted run played back step for step, and short, missing and
// garbage recordings.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "FileError.h"
#include "input/button_mask.h"
#include "input/input.h"
#include "input/input_recording.h"
#include "input/key_source.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// A fixed start time makes the record file's name predictable. The single-digit month, hour and
// minute show that no zeros are padded in.
const UtcTime kStart = {2026, 3, 7, 9, 5, 0};
const char* const kName = "inputrec(2026.3.7 9.5.0)";

// Builds the expected file content, four bytes per mask with the lowest first: 0x200 becomes 00 02
// 00 00.
std::vector<uint8_t> Bytes(const std::vector<uint32_t>& masks) {
    std::vector<uint8_t> out;
    for (uint32_t m : masks) {
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(m >> (8 * k)));
    }
    return out;
}

// The inverse of Bytes. One to three bytes left at the end are dropped, because the loop needs
// four bytes for a mask.
std::vector<uint32_t> Masks(const std::vector<uint8_t>& bytes) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        // The top byte is widened to unsigned before the shift; as a promoted int, a value of 0x80
        // or more would be shifted into the sign bit.
        out.push_back(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | static_cast<uint32_t>(bytes[i + 3]) << 24);
    }
    return out;
}

// Gives each test its own folder with recording already on and no level run open. Record mode, key
// source and working folder belong to the whole process, so TearDown has to reset them.
class InputRecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before InitInputRecordingAt, which moves the process into the test's folder.
        oldCwd_ = fs::current_path();
        previousSource_ = SetKeyStateSource(&keys_);
        while (InputInLevelRun()) EndInputLevelRun();
        InitInputRecordingAt(dir_.path().string(), kStart);
        state_ = InputState{};
    }
    void TearDown() override {
        while (InputInLevelRun()) EndInputLevelRun();
        // The spans are closed first, as ending a level run can still write pending records. The
        // working folder is restored last, before dir_ is destroyed, so the process is not left
        // standing in it.
        InputRecordMode = InputModeOff;
        SetKeyStateSource(previousSource_);
        fs::current_path(oldCwd_);
    }

    fs::path RecordPath() const { return dir_ / "inputrec" / kName; }
    // The number is the one passed to StartInputPlayback: 1 stands for the file inputrec1.
    fs::path PlaybackPath(int n) const { return dir_ / "inputrec" / ("inputrec" + std::to_string(n)); }

    // One frame of a level run: the live update, then the logic steps.
    void Frame(uint32_t buttons, int steps = 1) {
        // The buttons replace whatever was held before. Several steps would share this one live
        // update; with the default of one, a frame inside a recorded level run adds one four-byte
        // record.
        keys_.HoldButtons(buttons);
        UpdateLiveInput(state_);
        for (int i = 0; i < steps; ++i) StepInput(state_);
    }

    TempDir dir_;
    fs::path oldCwd_;
    ScriptedKeyStateSource keys_;
    KeyStateSource* previousSource_ = nullptr;
    InputState state_{};
};

TEST(InputRecordName, FormatHasNoPaddingAndNoTrailingDot) {
    EXPECT_EQ(FormatRecordFileName(kStart), kName);
    EXPECT_EQ(FormatRecordFileName({2027, 12, 31, 23, 59, 58}), "inputrec(2027.12.31 23.59.58)");
}

TEST(InputRecordName, CurrentUtcTimeIsPlausible) {
    const UtcTime t = CurrentUtcTime();
    EXPECT_GE(t.year, 2024);
    EXPECT_TRUE(t.month >= 1 && t.month <= 12);
    EXPECT_TRUE(t.day >= 1 && t.day <= 31);
    EXPECT_TRUE(t.hour >= 0 && t.hour <= 23);
    EXPECT_TRUE(t.minute >= 0 && t.minute <= 59);
    // 60 is allowed for a leap second.
    EXPECT_TRUE(t.second >= 0 && t.second <= 60);
}

TEST(InputRecordName, ProgramFolderIsTheTestsFolder) {
    const fs::path folder = FindProgramFolder();
    // The folder is recognised by an entry called scores_tests, so renaming that entry breaks this
    // test.
    EXPECT_TRUE(fs::exists(folder / "scores_tests"));
}

TEST_F(InputRecordingTest, InitEntersTheFolderAndCreatesInputrec) {
    // The system reports the working folder with links resolved, so the expected path is resolved
    // too. ProgramFolder below keeps an absolute path as it was given.
    EXPECT_EQ(fs::current_path(), fs::canonical(dir_.path()));
    EXPECT_TRUE(fs::is_directory(dir_ / "inputrec"));
    EXPECT_EQ(InputRecordMode, InputModeRecording);
    EXPECT_EQ(RecordFileName, kName);
    EXPECT_EQ(ProgramFolder, dir_.path().string());
    EXPECT_EQ(LastFileError.code, FileError::None);
    // An existing folder is fine.
    InitInputRecordingAt(dir_.path().string(), {2026, 3, 7, 9, 5, 1});
    EXPECT_EQ(InputRecordMode, InputModeRecording);
}

TEST_F(InputRecordingTest, RelativeProgramFolderIsMadeAbsolute) {
    fs::create_directory(dir_ / "bin");
    InitInputRecordingAt("bin", kStart);  // relative to the working folder, dir_
    EXPECT_EQ(fs::path(ProgramFolder), fs::canonical(dir_ / "bin"));
    EXPECT_EQ(fs::current_path(), fs::canonical(dir_ / "bin"));
    BeginInputLevelRun();
    Frame(0x2);
    ASSERT_TRUE(FlushInputRecording());
    // The second init moves the recording along with the program folder. The name has no suffix,
    // because this folder holds no recording of that second yet.
    EXPECT_EQ(ReadFile(dir_ / "bin" / "inputrec" / kName), Bytes({0x2}));
}

TEST_F(InputRecordingTest, InitWithMissingFolderKeepsTheWorkingFolderAndStoresTheError) {
    const fs::path before = fs::current_path();
    InitInputRecordingAt((dir_ / "absent").string(), kStart);
    EXPECT_EQ(fs::current_path(), before);
    // The failure is reported through LastFileError and nothing is thrown.
    EXPECT_EQ(LastFileError.code, FileError::DirectoryNotFound);
}

TEST_F(InputRecordingTest, ThreeStepsGiveTwelveBytesPlusFourPerSyncInALevelRun) {
    {
        InputLevelRunScope run;
        Frame(0x1);
        Frame(0x3);
        Frame(0x10);
        ASSERT_TRUE(FlushInputRecording());
        EXPECT_EQ(ReadFile(RecordPath()), Bytes({0x1, 0x3, 0x10}));
        keys_.HoldButtons(0x200);
        // Inside a level run a sync adds a record just as a step does, here 0x200.
        SyncInput(state_);
    }
    // There was no flush after the sync, so leaving the scope must have written the fourth record.
    EXPECT_EQ(ReadFile(RecordPath()), Bytes({0x1, 0x3, 0x10, 0x200}));
    EXPECT_EQ(RecordedInputCount(), 4u);
}

TEST_F(InputRecordingTest, SyncOutsideALevelRunRecordsNothing) {
    keys_.HoldButtons(0x10);
    // 0x10 stays held from here into the level run, so the file's first record comes from the sync
    // at the level start and not from these two.
    SyncInput(state_);  // a front-end screen
    SyncInput(state_);
    EXPECT_EQ(RecordedInputCount(), 0u);
    {
        InputLevelRunScope run;
        SyncInput(state_);  // the level start
        Frame(0x2);
    }
    EXPECT_EQ(ReadFile(RecordPath()), Bytes({0x10, 0x2}));
}

TEST_F(InputRecordingTest, NestedLevelRunSpansEndWithTheOuterOne) {
    keys_.HoldButtons(0x1);
    {
        InputLevelRunScope outer;
        {
            InputLevelRunScope inner;
            SyncInput(state_);
        }
        EXPECT_TRUE(InputInLevelRun());
        // Still recorded, since leaving the inner scope only closes the inner span. The file ends
        // up with one record from each scope, and the sync after both adds none.
        SyncInput(state_);
    }
    EXPECT_FALSE(InputInLevelRun());
    SyncInput(state_);
    EXPECT_EQ(ReadFile(RecordPath()), Bytes({0x1, 0x1}));
}

TEST_F(InputRecordingTest, FileIsWrittenWithoutExplicitFlushEveryBatch) {
    BeginInputLevelRun();
    // One record short of a full batch, so nothing may be on disk yet.
    for (uint32_t i = 0; i < kInputFlushRecords - 1; ++i) Frame(i & 0xF);
    EXPECT_FALSE(fs::exists(RecordPath()));
    // Completes the batch, and this step alone triggers the write.
    Frame(0x4);
    ASSERT_TRUE(fs::exists(RecordPath()));
    EXPECT_EQ(ReadFile(RecordPath()).size(), size_t{kInputFlushRecords} * 4);
    // Writing goes through a temporary name, which must be gone once the write is done.
    EXPECT_FALSE(fs::exists(RecordPath().string() + ".tmp"));
}

TEST_F(InputRecordingTest, FailedWriteKeepsTheRecordsPendingAndTheOldFile) {
    BeginInputLevelRun();
    Frame(0x1);
    ASSERT_TRUE(FlushInputRecording());
    Frame(0x2);
    fs::create_directory(RecordPath().string() + ".tmp");  // the temporary file cannot be made
    EXPECT_FALSE(FlushInputRecording());
    // The failed write leaves the earlier file whole, not truncated or half new.
    EXPECT_EQ(ReadFile(RecordPath()), Bytes({0x1}));
    fs::remove(RecordPath().string() + ".tmp");
    // Added after the failure, to show that the next write brings out the kept 0x2 first and then
    // 0x8, with no gap or duplicate.
    Frame(0x8);
    ASSERT_TRUE(FlushInputRecording());
    EXPECT_EQ(ReadFile(RecordPath()), Bytes({0x1, 0x2, 0x8}));
}

TEST_F(InputRecordingTest, TwoRunsInOneSecondKeepBothRecordings) {
    BeginInputLevelRun();
    Frame(0x1);
    EndInputLevelRun();
    // Same folder and same second. EndInputLevelRun has already put the first file on disk, so the
    // name is taken and the new recording gets the suffix -2. RecordPath() still means the first
    // file.
    InitInputRecordingAt(dir_.path().string(), kStart);
    EXPECT_EQ(RecordFileName, std::string(kName) + "-2");
    BeginInputLevelRun();
    Frame(0x2);
    EndInputLevelRun();
    EXPECT_EQ(ReadFile(RecordPath()), Bytes({0x1}));
    EXPECT_EQ(ReadFile(dir_ / "inputrec" / (std::string(kName) + "-2")), Bytes({0x2}));
}

// A scripted run with the title screens before the level is recorded and
// played back from a level start: every step's masks are the same.
TEST_F(InputRecordingTest, RecordedRunPlaysBackStepForStep) {
    std::vector<uint32_t> script;
    uint32_t x = 12345;
    for (int i = 0; i < 600; ++i) {
        // A fixed seed and unsigned wraparound give the same script in each run, so a failing step
        // number can be reproduced.
        x = x * 1103515245u + 12345u;
        uint32_t m = (x >> 8) & 0x7FF;  // directions, fire buttons, Enter, fast, slow
        // Adds a bit above 0x7FF in 7 of the 600 frames: 0, 97, 194 and so on up to 582.
        if (i % 97 == 0) m |= ButtonPageUp;
        script.push_back(m);
    }

    // Recording: front end (not recorded), then the level run.
    keys_.HoldButtons(ButtonEnter);
    SyncInput(state_);
    SyncInput(state_);
    std::vector<InputState> recorded;
    {
        InputLevelRunScope run;
        keys_.HoldButtons(0x3);
        SyncInput(state_);
        // Entry 0 is the state after the sync, so script step i is compared with recorded[i + 1]
        // further down.
        recorded.push_back(state_);
        for (uint32_t m : script) {
            Frame(m);
            recorded.push_back(state_);
        }
    }
    // One record for the sync and 600 for the steps: 601 * 4 = 2404 bytes. The two syncs before
    // the level run would make it longer if they were recorded.
    ASSERT_EQ(ReadFile(RecordPath()).size(), (script.size() + 1) * 4);
    fs::copy_file(RecordPath(), PlaybackPath(1));

    // Playback from a level start, with other keys held live.
    StartInputPlayback(1);
    EXPECT_EQ(InputRecordMode, InputModePlayback);
    EXPECT_EQ(RecordFileName, "inputrec1");
    {
        InputLevelRunScope run;
        // Held live but absent from the recorded sync, which had 0x3, so a sync that read the keys
        // instead of the file would fail the next check.
        keys_.HoldButtons(ButtonA);
        SyncInput(state_);
        EXPECT_EQ(state_.stepMask, recorded[0].stepMask);
        EXPECT_EQ(state_.stepPressed, 0u);
        for (size_t i = 0; i < script.size(); ++i) {
            // The live keys hold the recording's fast and slow bits, which
            // playback always takes live.
            Frame(ButtonD | (script[i] & kButtonLiveDuringPlayback));
            ASSERT_EQ(state_.stepMask, recorded[i + 1].stepMask) << "step " << i;
            ASSERT_EQ(state_.stepPressed, recorded[i + 1].stepPressed) << "step " << i;
            ASSERT_EQ(state_.previousStepMask, recorded[i + 1].previousStepMask) << "step " << i;
        }
        // Reading the last record does not end playback. The end is noticed by the step that finds
        // no record left, which is the next one.
        EXPECT_EQ(InputRecordMode, InputModePlayback);
        EXPECT_EQ(PlaybackPosition, script.size() + 1);
        // Past the end: playback stops and the live keys take over at once.
        Frame(ButtonD);
        EXPECT_EQ(InputRecordMode, InputModeOff);
        EXPECT_EQ(state_.stepMask, uint32_t{ButtonD});
    }
    // The playback file is never written to.
    EXPECT_EQ(ReadFile(PlaybackPath(1)), ReadFile(RecordPath()));
}

TEST_F(InputRecordingTest, PlaybackOfATenByteFileGivesTwoStepsThenLive) {
    // Ten bytes are two whole records and two bytes over.
    std::vector<uint8_t> bytes = Bytes({0x1, 0x2});
    bytes.push_back(0x4);
    bytes.push_back(0x0);  // a partial third record
    WriteFile(PlaybackPath(2), bytes);
    StartInputPlayback(2);
    Frame(0x10);
    EXPECT_EQ(state_.stepMask, 0x1u);
    Frame(0x10);
    EXPECT_EQ(state_.stepMask, 0x2u);
    EXPECT_EQ(InputRecordMode, InputModePlayback);
    Frame(0x10);
    EXPECT_EQ(state_.stepMask, 0x10u);
    EXPECT_EQ(InputRecordMode, InputModeOff);
    // The step that found only the partial record moved the position on as well, so it stands at 3
    // and not 2.
    EXPECT_EQ(PlaybackPosition, 3u);
    Frame(0x20);
    EXPECT_EQ(state_.stepMask, 0x20u);
}

TEST_F(InputRecordingTest, ShortAndGarbageRecordings) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<uint32_t> steps;  // step masks while nothing but D (0x400000) is held live
    };
    const uint32_t D = ButtonD;
    // A file mask loses its undefined bits and the fast and slow bits: 0xFFFFFFFF & 0x7FFFFFF &
    // ~0xC00 is 0x7FFF3FF. D in a step list marks a step that fell back to the live keys, because
    // fewer than four bytes were left.
    const Case cases[] = {
        {"empty file", {}, {D, D}},
        {"one byte", {0xFF}, {D, D}},
        {"three bytes", {0x01, 0x02, 0x03}, {D, D}},
        {"undefined bits are dropped", Bytes({0xFFFFFFFF, 0xF8000001}), {0x7FFF3FF, 0x1, D}},
        {"fast and slow never come from the file", Bytes({0xC00, 0xC01}), {0x0, 0x1, D}},
        {"seven bytes", {0x08, 0, 0, 0, 0x04, 0, 0}, {0x8, D, D}},
    };
    for (const Case& c : cases) {
        WriteFile(PlaybackPath(3), c.bytes);
        StartInputPlayback(3);
        std::vector<uint32_t> seen;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            Frame(D);
            seen.push_back(state_.stepMask);
        }
        EXPECT_EQ(seen, c.steps) << c.what;
        // Each case runs at least one step beyond its whole records, so playback must have ended
        // by now.
        EXPECT_EQ(InputRecordMode, InputModeOff) << c.what;
    }
}

TEST_F(InputRecordingTest, PlaybackTakesFastAndSlowLive) {
    // The three steps show that the file's own 0x400 and 0x800 have no say: live fast turns 0x1
    // into 0x401, no live key turns 0x401 into 0x1, and both keys turn 0x801 into 0xC01.
    WriteFile(PlaybackPath(1), Bytes({0x1, 0x401, 0x801}));
    StartInputPlayback(1);
    Frame(ButtonFast);
    EXPECT_EQ(state_.stepMask, 0x401u);
    Frame(0);
    EXPECT_EQ(state_.stepMask, 0x1u);
    Frame(ButtonFast | ButtonSlow);
    EXPECT_EQ(state_.stepMask, 0xC01u);
}

TEST_F(InputRecordingTest, PlayedBackSyncClearsFastAndSlow) {
    WriteFile(PlaybackPath(4), Bytes({0xC05, 0x5}));
    StartInputPlayback(4);
    InputLevelRunScope run;
    keys_.HoldButtons(ButtonFast | ButtonEnter);
    SyncInput(state_);
    // Unlike a step, a played back sync does not take the live fast key either: 0xC05 becomes 0x5
    // although fast is held.
    EXPECT_EQ(state_.stepMask, 0x5u);
    EXPECT_EQ(state_.previousStepMask, 0x5u);
    EXPECT_EQ(state_.liveMask, uint32_t{ButtonFast | ButtonEnter});
    Frame(0);
    EXPECT_EQ(state_.stepMask, 0x5u);
    // The second record equals the mask left by the sync, so nothing counts as newly pressed.
    EXPECT_EQ(state_.stepPressed, 0u);
}

TEST_F(InputRecordingTest, MissingPlaybackFileSkipsStepsAndStaysInPlayback) {
    // Starting playback without a file is accepted. Steps then use the live keys and move the
    // position on, while a file that is merely too short ends playback.
    StartInputPlayback(5);
    Frame(0x2);
    Frame(0x2);
    EXPECT_EQ(state_.stepMask, 0x2u);
    EXPECT_EQ(InputRecordMode, InputModePlayback);
    EXPECT_EQ(PlaybackPosition, 2u);
    // The file appears: playback goes on at the position reached.
    WriteFile(PlaybackPath(5), Bytes({0x100, 0x100, 0x8, 0x4}));
    Frame(0x2);
    // The two steps without a file used up positions 0 and 1, so the 0x100 records are skipped and
    // the third record, 0x8, is played.
    EXPECT_EQ(state_.stepMask, 0x8u);
}

TEST_F(InputRecordingTest, StartingPlaybackWritesThePendingRecordingAndStopsIt) {
    BeginInputLevelRun();
    Frame(0x1);
    Frame(0x2);
    WriteFile(PlaybackPath(1), Bytes({0x8}));
    // Writes the two pending records although the level run is still open, then leaves recording
    // for playback.
    StartInputPlayback(1);
    EXPECT_EQ(ReadFile(RecordPath()), Bytes({0x1, 0x2}));
    Frame(0x4);
    EXPECT_EQ(state_.stepMask, 0x8u);
    Frame(0x4);  // playback ends; nothing is recorded any more
    // Closing the span must add nothing to either file: the recording keeps its two records and
    // the playback file its one.
    EndInputLevelRun();
    EXPECT_EQ(ReadFile(RecordPath()), Bytes({0x1, 0x2}));
    EXPECT_EQ(ReadFile(PlaybackPath(1)), Bytes({0x8}));
}

TEST_F(InputRecordingTest, PendingRecordingNeverLandsInAPlaybackFile) {
    BeginInputLevelRun();
    Frame(0x1);
    fs::create_directory(RecordPath().string() + ".tmp");  // writes of the recording fail
    WriteFile(PlaybackPath(1), Bytes({0x8, 0x8}));
    // The pending record cannot be written here. RecordFileName now names the playback file, so
    // the record must stay tied to its own file or a later write would land in the wrong one.
    StartInputPlayback(1);
    Frame(0);
    // Gives the pending record another chance to be written while playback is still on, with one
    // of the two records unplayed.
    EndInputLevelRun();
    EXPECT_EQ(ReadFile(PlaybackPath(1)), Bytes({0x8, 0x8}));
    fs::remove(RecordPath().string() + ".tmp");
    // With the obstacle gone, the kept record reaches its original file even though playback was
    // started in between.
    ASSERT_TRUE(FlushInputRecording());
    EXPECT_EQ(ReadFile(RecordPath()), Bytes({0x1}));
}

TEST_F(InputRecordingTest, StopPlaybackReturnsToLiveInput) {
    WriteFile(PlaybackPath(1), Bytes({0x8, 0x8, 0x8}));
    StartInputPlayback(1);
    Frame(0x1);
    EXPECT_EQ(state_.stepMask, 0x8u);
    // Stops after one of three records. The mode goes to off and not back to recording.
    StopInputPlayback();
    EXPECT_EQ(InputRecordMode, InputModeOff);
    Frame(0x1);
    EXPECT_EQ(state_.stepMask, 0x1u);
}

TEST_F(InputRecordingTest, RecordingGoesToTheProgramFolderWhenInputrecIsMissing) {
    // This removes only an empty folder, which works because nothing has been recorded yet. The
    // write then falls back to the program folder.
    fs::remove(dir_ / "inputrec");
    BeginInputLevelRun();
    Frame(0x1);
    ASSERT_TRUE(FlushInputRecording());
    EXPECT_EQ(ReadFile(dir_ / kName), Bytes({0x1}));
}

TEST_F(InputRecordingTest, RecordedMasksAreLittleEndian) {
    BeginInputLevelRun();
    // The buttons are 0x4000000, 0x800000 and 0x1, together 0x4800001, so the lowest byte 01 comes
    // first in the file and 04 last.
    Frame(ButtonF10 | ButtonEscape | ButtonLeft);
    ASSERT_TRUE(FlushInputRecording());
    EXPECT_EQ(ReadFile(RecordPath()), (std::vector<uint8_t>{0x01, 0x00, 0x80, 0x04}));
    EXPECT_EQ(Masks(ReadFile(RecordPath())), (std::vector<uint32_t>{0x4800001}));
}

}  // namespace
