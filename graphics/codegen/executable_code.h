// Runs generated machine code. The bytes are copied into pages mapped
// read-write, which are then switched to read-execute before the call:
// memory is never writable and executable at the same time. Each thread
// keeps its pages for the next job (switched back to read-write before they
// are written again), which saves mapping and unmapping them every time; a job whose code is
// byte for byte the last one's runs it where it is.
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

// Makes the next Load write its code even when it equals the last (for
// benchmarks that measure the whole cost of a job).
void ForgetLoadedCode();

// True when this build and processor run generated code at all.
bool GeneratedCodeSupported();

} // namespace qvd::codegen
