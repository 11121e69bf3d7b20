// Input recording and playback.
//
// Every run is recorded from start-up on into the folder "inputrec" of the
// program folder, in a file named after the start time in UTC,
// "inputrec(year.month.day hour.minute.second)" (no padding). The file is a
// headerless sequence of u32 little-endian ButtonMasks: one per logic step,
// and one per SyncInput inside a level run. Front-end screens record
// nothing, so a recording made with the title screens on lines up with its
// playback, which starts at a level (re)start.
//
// The recording is kept in memory and the file is rewritten through a
// temporary file and a rename (never truncated in place): whenever
// kInputFlushRecords records are pending, at every SyncInput of a level run,
// at the end of a level run, when playback starts or stops, and on
// FlushInputRecording (main calls it before exit).
//
// Playback reads "inputrec1" .. "inputrec5" from the same folder, one record
// per step; a file that ends (or ends in a partial record) stops the
// playback and the live keys take over at once. A file that cannot be opened
// is skipped for that step. The fast and slow keys are always live.
#pragma once

#include <cstdint>
#include <string>

enum InputRecordModeValue : uint8_t {
    InputModeOff = 0,
    InputModeRecording = 1,
    InputModePlayback = 2,
};

// Recording state.
extern uint8_t InputRecordMode;      // InputRecordModeValue
extern std::string RecordFileName;   // the file recorded to or played back
extern uint32_t PlaybackPosition;    // in records
extern std::string ProgramFolder;    // the folder of the program's file
extern uint8_t TriggerLatchA;        // 1 = armed
extern uint8_t TriggerLatchB;

constexpr uint32_t kInputFlushRecords = 256;
inline constexpr const char* kInputRecordFolder = "inputrec";

struct UtcTime {
    int year, month, day, hour, minute, second;
};

UtcTime CurrentUtcTime();

// "inputrec(%d.%d.%d %d.%d.%d)".
std::string FormatRecordFileName(const UtcTime& time);

// The folder of the running program's file.
std::string FindProgramFolder();

// At start-up: ProgramFolder = the program's folder, made the working folder
// for the rest of the run; "inputrec" created there; recording on, to the
// file named after the current UTC time.
void InitInputRecording();

// The same with the folder and the start time given. When a file of that
// name already exists (two runs in one second), "-2", "-3", ... is appended
// so that the earlier recording is kept.
void InitInputRecordingAt(const std::string& programFolder, const UtcTime& start);

// Writes the pending records. Returns false when the file could not be
// written (the records stay pending and are written by the next flush).
bool FlushInputRecording();
// The file the recording is written to (for messages).
std::string InputRecordingPath();

// Debug commands: play "inputrec<n>" (n 1..5) from its first record, or
// stop (input recording off). Both write a pending recording first.
void StartInputPlayback(int n);
void StopInputPlayback();

// Marks the span of a level run (PlayLevel's whole call, with its cards and
// its game-over screens): SyncInput records or plays back only inside it.
// The end writes the pending records.
void BeginInputLevelRun();
void EndInputLevelRun();
bool InputInLevelRun();

class InputLevelRunScope {
public:
    InputLevelRunScope() { BeginInputLevelRun(); }
    ~InputLevelRunScope() { EndInputLevelRun(); }
    InputLevelRunScope(const InputLevelRunScope&) = delete;
    InputLevelRunScope& operator=(const InputLevelRunScope&) = delete;
};

// The path of the folder that holds the recordings: ProgramFolder/inputrec,
// or ProgramFolder itself when that folder is missing.
std::string InputRecordFolderPath();

// Used by SyncInput and StepInput. In recording, appends m. In playback,
// reads the record at the playback position into *record and returns true;
// on a file that ends it sets the mode off and returns false; on a file
// that cannot be opened it returns false and stays in playback. The
// position advances in both cases. Off: returns false.
bool ExchangeInputRecord(uint32_t m, uint32_t* record);

// The number of records of this run's recording, written or pending.
uint32_t RecordedInputCount();
