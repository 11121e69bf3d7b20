// Runs generated machine code. The bytes are copied into pages mapped
// read-write, which are then switched to read-execute before the call:
// memory is never writable and executable at the same time.
//
// Conversions keep their finished code per thread and kind of job (below).
// Resizes go through ExecutableCode: each thread keeps one set of pages for
// the next job (switched back to read-write before they are written again),
// and a job whose code is byte for byte the last one's runs it where it is.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qvd::codegen {

class ExecutableCode {
public:
    ExecutableCode() = default;
    ~ExecutableCode();
    ExecutableCode(const ExecutableCode&) = delete;
    ExecutableCode& operator=(const ExecutableCode&) = delete;

    // Maps the code; false when the system refuses executable memory.
    bool Load(const uint8_t* code, size_t size);
    // Calls the loaded code as void(void).
    void Call() const;
    bool Loaded() const { return base_ != nullptr; }
    void Release();

private:
    void* base_ = nullptr;
};

// Finished code kept for reuse, per thread: each piece sits in pages of its
// own that were written once and then switched to read-execute for good, so
// running it again needs no system call. The key is the caller's description
// of everything the code depends on; the code takes the per-run values from
// the block it is called with.
using CachedFunction = void (*)(const void* args);
struct CodeKey {
    uint32_t words[8] = {};
    bool operator==(const CodeKey&) const = default;
};
// The code kept under the key in this thread, or nullptr.
CachedFunction FindCachedCode(const CodeKey& key);
// Maps pages, writes the code, switches them to read-execute and keeps them
// under the key (the least recently used piece goes when the cache is full);
// nullptr when the system refuses executable memory.
CachedFunction CacheCode(const CodeKey& key, const uint8_t* code, size_t size);
// Pieces this thread keeps, at most kCachedCodeLimit.
size_t CachedCodeCount();
constexpr size_t kCachedCodeLimit = 64;
// Protection changes (mprotect calls) this thread has made so far.
uint64_t ProtectionChanges();

// Makes the next jobs write their code again: drops this thread's cached
// pieces and makes the next Load write even code equal to the last (for
// benchmarks that measure the whole cost of a first job, and for tests).
void ForgetLoadedCode();

// True when this build and processor run generated code at all.
bool GeneratedCodeSupported();

} // namespace qvd::codegen
