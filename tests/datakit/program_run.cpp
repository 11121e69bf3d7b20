/*
 * Swaps the program's process-wide hooks for test ones, calls ZarnMain inside a try block, then
 * undoes the hooks roughly in reverse order. Whatever the run throws is turned into text in
 * `escaped`, so a return and an exception both reach the same restore code. The hooks are global,
 * so two runs cannot overlap in one process.
 */
#include "program_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "datakit_fixture.h"
#include "fatal.h"
#include "input/key_source.h"
#include "levelrun/level_run.h"
#include "library_fixture.h"
#include "startup/main_flow.h"
#include "vantrel_qvd.h"
#if ZARN_HAS_OBJECTS
#include "modules/game_modules.h"
#include "registry.h"
#endif

namespace datakit_test {

ProgramRun RunProgram(const std::filesystem::path& program, KeyStateSource& keys, void (*observer)())
{
    ProgramRun run;
    testing_support::FakeClock libraryClock;
    SteadyFrameClock frameClock;
    // Both clocks are locals of this function, so the pointers handed out here must be cleared
    // again before it returns.
    qvd::core::SetClock(&libraryClock);
    qvd::core::EnableFrameCapture(true);
    SetFrameClock(&frameClock);
#if ZARN_HAS_OBJECTS
    SetGameObjectsInstaller(InstallGameObjects);
#endif
    // No real window or sound device, whatever the test runner passes on;
    // and a fatal error ends the run with an exception instead of a stop.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const FatalHandler previousFatal = SetFatalHandler(FatalThrowHandler);
    KeyStateSource* previousKeys = SetKeyStateSource(&keys);
    const std::filesystem::path previousDir = std::filesystem::current_path();
    SetStepObserver(observer);
    testing::internal::CaptureStdout();
    try {
        run.status = ZarnMain(program.string());
    } catch (const FatalError& e) {
        run.escaped = "fatal error " + std::to_string(e.code) + "/" + std::to_string(e.sub);
    } catch (const std::exception& e) {
        run.escaped = e.what();
    } catch (...) {
        run.escaped = "an exception of another type";
    }
    // Placed after the handlers so that a run that threw still gives back what it had printed.
    run.console = testing::internal::GetCapturedStdout();
    SetStepObserver(nullptr);
    std::filesystem::current_path(previousDir);
    SetKeyStateSource(previousKeys);
    SetFatalHandler(previousFatal);
    SetFrameClock(nullptr);
    qvd::core::EnableFrameCapture(false);
    qvd::core::SetClock(nullptr);
    if (!run.escaped.empty()) {
        QVD_Quit(); // the run ended past the program's own exit
    }
    return run;
}

} // namespace datakit_test
