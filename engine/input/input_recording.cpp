/*
 * Collects one 32-bit mask per call in memory and writes the collection to a file in batches, or
 * feeds such a file back one record per call. InitInputRecordingAt picks the folder and file name
 * and starts recording; ExchangeInputRecord then acts according to InputRecordMode, which
 * StartInputPlayback and StopInputPlayback switch. Paths are built from ProgramFolder at the
 * moment of use, so pending bytes have to be flushed before the folder or the recording's name
 * changes.
 */
#include "input/input_recording.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "FileError.h"
#include "save/replace_file.h"

uint8_t InputRecordMode = InputModeOff;
std::string RecordFileName;
uint32_t PlaybackPosition = 0;
std::string ProgramFolder;
uint8_t TriggerLatchA = 1;
uint8_t TriggerLatchB = 1;

namespace {

namespace fs = std::filesystem;

// This run's recording: the file's whole content, and how much of it the
// file already holds.
std::vector<uint8_t> gRecorded;
// Equal to gRecorded.size() when the file is up to date; it moves forward only after a successful
// write.
size_t gWrittenBytes = 0;
size_t gFlushDueBytes = 0;  // the next automatic write, in bytes recorded
std::string gRecordingName;  // RecordFileName names the playback file while one plays

constexpr size_t kFlushBatchBytes = size_t{kInputFlushRecords} * 4;

// The playback file stays open between steps; it is opened again when the
// name changes or playback starts over at position 0.
std::FILE* gPlaybackFile = nullptr;
std::string gPlaybackFileName;
// Where the next read of the open file starts, kept so that reading in order needs no seek.
uint64_t gPlaybackFileOffset = 0;

void ClosePlaybackFile() {
    if (gPlaybackFile) std::fclose(gPlaybackFile);
    gPlaybackFile = nullptr;
}
// Records are exchanged by SyncInput only while this is above 0.
int gLevelRunDepth = 0;  // nested spans count once

void StoreFolderChangeError(const std::error_code& ec) {
    SetFileError(ec ? SystemCodeFromErrno(ec.value()) : 0);
}

std::string InFolder(const std::string& name) { return InputRecordFolderPath() + "/" + name; }

}  // namespace

UtcTime CurrentUtcTime() {
    using namespace std::chrono;
    // Time is cut to whole seconds, then to whole days for the date; the remainder is the time of
    // day.
    const auto now = floor<seconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> time{now - day};
    return UtcTime{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                   static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(time.hours().count()),
                   static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count())};
}

std::string FormatRecordFileName(const UtcTime& t) {
    char name[96];
    std::snprintf(name, sizeof name, "inputrec(%d.%d.%d %d.%d.%d)", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return name;
}

std::string FindProgramFolder() {
    std::error_code ec;
    // The link names the running executable. If it cannot be read, the working directory stands
    // in, and after that ".".
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path()) return exe.parent_path().string();
    const fs::path cwd = fs::current_path(ec);
    return ec ? std::string(".") : cwd.string();
}

std::string InputRecordFolderPath() {
    const std::string base = ProgramFolder.empty() ? std::string(".") : ProgramFolder;
    const std::string folder = base + "/" + kInputRecordFolder;
    std::error_code ec;
    // Checked on each call, so when the subfolder could not be created the files go into the
    // program folder itself.
    return fs::is_directory(folder, ec) ? folder : base;
}

void InitInputRecordingAt(const std::string& programFolder, const UtcTime& start) {
    FlushInputRecording();  // a previous recording of this process is kept
    // Absolute, so that the paths built from it survive the change of folder.
    std::error_code ec;
    const fs::path absolute = fs::absolute(programFolder, ec);
    ProgramFolder = ec ? programFolder : absolute.lexically_normal().string();
    fs::current_path(ProgramFolder, ec);
    // The result has to be stored here, because create_directory below overwrites ec.
    StoreFolderChangeError(ec);
    fs::create_directory(fs::path(ProgramFolder) / kInputRecordFolder, ec);  // an existing one is fine

    const std::string base = FormatRecordFileName(start);
    RecordFileName = base;
    const std::string folder = InputRecordFolderPath();
    // Two starts within the same second format to the same name, so the later one gets -2, the
    // next -3 and so on.
    for (int n = 2; n <= 99 && fs::exists(folder + "/" + RecordFileName, ec); ++n) {
        RecordFileName = base + "-" + std::to_string(n);
    }
    gRecordingName = RecordFileName;
    ClosePlaybackFile();
    gRecorded.clear();
    gWrittenBytes = 0;
    gFlushDueBytes = kFlushBatchBytes;
    PlaybackPosition = 0;
    InputRecordMode = InputModeRecording;
}

void InitInputRecording() { InitInputRecordingAt(FindProgramFolder(), CurrentUtcTime()); }

bool FlushInputRecording() {
    if (gWrittenBytes == gRecorded.size()) return true;
    // After a failed write the next automatic attempt waits for another batch.
    gFlushDueBytes = gRecorded.size() + kFlushBatchBytes;
    // The whole recording is written each time, not just the new bytes. On failure gWrittenBytes
    // keeps its old value, so the next flush tries again with everything.
    if (!WriteFileReplacing(InFolder(gRecordingName), gRecorded.data(), gRecorded.size())) return false;
    gWrittenBytes = gRecorded.size();
    return true;
}

std::string InputRecordingPath() { return InFolder(gRecordingName); }

void StartInputPlayback(int n) {
    FlushInputRecording();
    // Clamped to 1..5 so that the number added to the name stays a single digit: 0 gives inputrec1
    // and 9 gives inputrec5.
    if (n < 1) n = 1;
    if (n > 5) n = 5;
    ClosePlaybackFile();
    InputRecordMode = InputModePlayback;
    PlaybackPosition = 0;
    RecordFileName = std::string("inputrec") + static_cast<char>('0' + n);
}

void StopInputPlayback() {
    FlushInputRecording();
    ClosePlaybackFile();
    InputRecordMode = InputModeOff;
}

void BeginInputLevelRun() { ++gLevelRunDepth; }

void EndInputLevelRun() {
    // The guard keeps an unmatched end from making the depth negative, which would cancel out the
    // next begin.
    if (gLevelRunDepth > 0) --gLevelRunDepth;
    FlushInputRecording();
}

bool InputInLevelRun() { return gLevelRunDepth > 0; }

uint32_t RecordedInputCount() { return static_cast<uint32_t>(gRecorded.size() / 4); }

bool ExchangeInputRecord(uint32_t m, uint32_t* record) {
    if (InputRecordMode == InputModeRecording) {
        // Lowest byte first, whatever the machine's own order: 0x210 is stored as 10 02 00 00, and
        // the playback branch puts the bytes together the same way.
        gRecorded.push_back(static_cast<uint8_t>(m));
        gRecorded.push_back(static_cast<uint8_t>(m >> 8));
        gRecorded.push_back(static_cast<uint8_t>(m >> 16));
        gRecorded.push_back(static_cast<uint8_t>(m >> 24));
        if (gRecorded.size() >= gFlushDueBytes) FlushInputRecording();
        return false;
    }
    if (InputRecordMode != InputModePlayback) return false;

    const uint64_t offset = uint64_t{PlaybackPosition} * 4;
    // Counted before the file is opened, so a step whose open fails still uses up its record and
    // the later ones keep their place.
    ++PlaybackPosition;
    if (gPlaybackFile && (offset == 0 || gPlaybackFileName != RecordFileName)) ClosePlaybackFile();
    if (!gPlaybackFile) {
        gPlaybackFile = std::fopen(InFolder(RecordFileName).c_str(), "rb");
        if (!gPlaybackFile) return false;  // skipped for this step; playback goes on
        gPlaybackFileName = RecordFileName;
        gPlaybackFileOffset = 0;
    }
    uint8_t bytes[4];
    size_t got = 0;
    // A seek happens only when the position does not follow on from the last read, for example
    // after a reopen in the middle of a playback.
    if (offset == gPlaybackFileOffset || std::fseek(gPlaybackFile, static_cast<long>(offset), SEEK_SET) == 0) {
        got = std::fread(bytes, 1, sizeof bytes, gPlaybackFile);
    }
    gPlaybackFileOffset = offset + got;
    // A partial record, a failed seek and a read error all count as the end. Returning false makes
    // the caller keep its live mask from this very step on.
    if (got < sizeof bytes) {
        ClosePlaybackFile();
        InputRecordMode = InputModeOff;  // the recording has ended: live keys from now on
        return false;
    }
    *record = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
              static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}
