// The input exports and the input part's lifecycle hooks: set-up at
// QVD_SetVideoMode, the update in QVD_UpdateInput, release on command 2.
#include "core/clock.h"
#include "core/event_ring.h"
#include "core/library.h"
#include "core/subsystems.h"
#include "core/support.h"
#include "input/input_source.h"
#include "input/input_state.h"
#include "input/keys.h"
#include "vantrel_qvd.h"

namespace qvd::input {

namespace {

// The state is built on first use and never deleted, so the key arrays handed out below keep their
// addresses until the process ends.
InputState& State()
{
    static InputState* state = new InputState;
    return *state;
}

InputSource* g_source = nullptr;

void SetupHook()
{
    MutexLock lock(core::LibraryMutex());
    // The source is looked up here, once per set-up. The state keeps the pointer, so a later
    // SetInputSource does not change the source already in use.
    State().Setup(&CurrentInputSource(), core::CurrentClock().NowNanoseconds());
}

void UpdateHook()
{
    // Takes no lock itself, unlike SetupHook: the state's calls need the library mutex, so the
    // caller has to hold it already.
    InputState& s = State();
    s.Update(core::CurrentClock().NowNanoseconds(), core::Events());
    int32_t x = 0;
    int32_t y = 0;
    // Read after Update, so that the core gets the position of this update and not the one before.
    s.Mouse(&x, &y);
    core::SetInputMousePosition(x, y);
}

void ReleaseHook() { State().Release(); }

const core::SubsystemHooks kHooks = [] {
    core::SubsystemHooks h;
    h.name = "input";
    h.input_setup = SetupHook;
    h.input_update = UpdateHook;
    h.input_release = ReleaseHook;
    return h;
}();

}  // namespace

void SetInputSource(InputSource* source) { g_source = source; }

InputSource& CurrentInputSource() { return g_source != nullptr ? *g_source : SdlInputSource(); }

}  // namespace qvd::input

using qvd::input::State;

// The key arrays are read by the caller between updates on its own thread.
const uint8_t* QVD_GetKeyState() { return State().Keys(); }
// Each update swaps the two arrays: a pointer kept from QVD_GetKeyState shows the old keys after
// the next update, so both have to be fetched again.
const uint8_t* QVD_GetOldKeyState() { return State().OldKeys(); }

uint32_t QVD_GetKeyModifiers()
{
    qvd::Mutex& m = qvd::core::LibraryMutex();
    // Until the mutex is created there is nothing to lock, so the state is read directly; before
    // the first set-up that gives 0.
    if (!m.IsCreated()) {
        return State().Modifiers();
    }
    qvd::MutexLock lock(m);
    return State().Modifiers();
}

const char* QVD_GetKeyName(QVD_KEY code) { return qvd::input::KeyName(code); }

uint32_t QVD_GetMouseState(int32_t* x, int32_t* y)
{
    qvd::Mutex& m = qvd::core::LibraryMutex();
    if (!m.IsCreated()) {
        return State().Mouse(x, y);
    }
    qvd::MutexLock lock(m);
    return State().Mouse(x, y);
}

QVD_JoystickState* QVD_GetJoystickState(uint32_t index, QVD_JoystickState* state)
{
    qvd::Mutex& m = qvd::core::LibraryMutex();
    if (!m.IsCreated()) {
        return State().Joystick(index, state);
    }
    qvd::MutexLock lock(m);
    return State().Joystick(index, state);
}

uint32_t QVD_GetInputCapabilities()
{
    qvd::Mutex& m = qvd::core::LibraryMutex();
    if (!m.IsCreated()) {
        return State().Capabilities();
    }
    qvd::MutexLock lock(m);
    return State().Capabilities();
}

const qvd::core::SubsystemHooks& qvd::core::InputSubsystem() { return qvd::input::kHooks; }
