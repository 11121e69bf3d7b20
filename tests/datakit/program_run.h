// The whole program run in-process on a data set: the library on a clock
// that moves only when slept on, frame capture, SDL's dummy drivers, the
// frame limiter on a steady clock, a fatal error thrown instead of a stop,
// the given key source, stdout captured. What the run returned, threw and
// printed comes back; the hooks are put back afterwards.
#pragma once

#include <filesystem>
#include <string>

class KeyStateSource;

namespace datakit_test {

struct ProgramRun {
    int status = -1;     // ZarnMain's result; -1 when it threw
    std::string escaped; // what escaped it ("fatal error 21/0", an exception's text), else empty
    std::string console; // stdout of the run

    // The last `bytes` of the console, for failure messages.
    std::string Tail(size_t bytes = 4000) const
    {
        return console.substr(console.size() > bytes ? console.size() - bytes : 0);
    }
};

// `observer`, when given, runs after every logic step.
ProgramRun RunProgram(const std::filesystem::path& program, KeyStateSource& keys, void (*observer)() = nullptr);

} // namespace datakit_test
