// The library's support services: the loader, the mutex, sleep, timer and paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "Exception.h"
#include "FileError.h"
#include "String.h"
#include "core/support.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// The null entry ends the table, and a name's position is the index that Function() takes: index 0
// must return 1 and index 1 must return 2.
const char* const kFixtureNames[] = {"qvd_fixture_first", "qvd_fixture_second", nullptr};
// The first name resolves and the second does not, so a load with this table fails only because of
// its second entry.
const char* const kFixtureNamesWithMissing[] = {"qvd_fixture_first", "qvd_no_such_function",
                                                nullptr};
constexpr const char* kFixture = "libqvd_loader_fixture.so";

// Changes the current directory for one test and back.
class CurrentDirectoryGuard {
public:
    // old_ is initialised before the body runs, so it holds the directory from before the change.
    explicit CurrentDirectoryGuard(const fs::path& dir) : old_(fs::current_path())
    {
        fs::current_path(dir);
    }
    ~CurrentDirectoryGuard() { fs::current_path(old_); }

private:
    fs::path old_;
};

std::string ExecutableFolder()
{
    // On Linux /proc/self/exe links to the running program, so the result depends neither on the
    // current directory nor on how the program was started.
    return fs::canonical("/proc/self/exe").parent_path().string();
}

TEST(Loader, LoadsFromTheProgramFolderWhateverTheCurrentDirectory)
{
    testing_support::TempDir elsewhere;
    // Declared after the TempDir and so destroyed before it: the process has left the folder by
    // the time its owner goes away.
    CurrentDirectoryGuard cwd(elsewhere.path());
    qvd::DynamicLibrary lib;
    ASSERT_TRUE(qvd::LoadLibraryFunctions(lib, kFixture, kFixtureNames));
    EXPECT_EQ(fs::current_path(), elsewhere.path());  // never a chdir
    ASSERT_TRUE(lib.IsLoaded());
    ASSERT_EQ(lib.functions.size(), 2u);
    // Function() gives an address without a type, so the cast must match the fixture's real
    // signature. The assertions above stop the test before a bad address could be called.
    auto first = reinterpret_cast<int (*)()>(lib.Function(0));
    auto second = reinterpret_cast<int (*)()>(lib.Function(1));
    EXPECT_EQ(first(), 1);  // table order
    EXPECT_EQ(second(), 2);
    EXPECT_EQ(lib.Function(2), nullptr);

    // Already loaded: false, nothing looked up.
    EXPECT_FALSE(qvd::LoadLibraryFunctions(lib, "libdoes-not-exist.so", kFixtureNamesWithMissing));
    // Neither the library name nor the table could be loaded, so a plain false without an
    // exception shows that the loader stopped at the loaded state, and the two old addresses are
    // still in place.
    EXPECT_EQ(lib.functions.size(), 2u);

    qvd::FreeLoadedLibrary(lib);
    EXPECT_FALSE(lib.IsLoaded());
    EXPECT_TRUE(lib.functions.empty());
    qvd::FreeLoadedLibrary(lib);  // twice: nothing
}

TEST(Loader, LibraryWithAMissingFunctionIsNotLeftLoaded)
{
    qvd::DynamicLibrary lib;
    // Both rounds use the same object. If the first failure left it marked as loaded, the second
    // call would return false without throwing and reach FAIL.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            qvd::LoadLibraryFunctions(lib, kFixture, kFixtureNamesWithMissing);
            FAIL() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.kind, kExceptionLibraryLoad);
            EXPECT_STREQ(e.message, "Could not load function");
        }
        // Not "loaded" with a null address: the next attempt fails again.
        EXPECT_FALSE(lib.IsLoaded());
        EXPECT_TRUE(lib.functions.empty());
    }
    // The complete table still loads afterwards.
    EXPECT_TRUE(qvd::LoadLibraryFunctions(lib, kFixture, kFixtureNames));
    qvd::FreeLoadedLibrary(lib);
}

TEST(Loader, MissingLibraryThrows)
{
    qvd::DynamicLibrary lib;
    try {
        qvd::LoadLibraryFunctions(lib, "libqvd-no-such-library.so.9", kFixtureNames);
        FAIL() << "no exception";
    } catch (const LibraryLoadException& e) {
        EXPECT_EQ(e.kind, kExceptionLibraryLoad);
        EXPECT_STREQ(e.message, "Could not load library");
    }
    EXPECT_FALSE(lib.IsLoaded());
}

TEST(Loader, FallsBackToTheSystemSearch)
{
    qvd::DynamicLibrary lib;
    // Only the address is compared with null and nothing is called, so no cast to the function's
    // type is needed.
    const char* const names[] = {"zlibVersion", nullptr};
    ASSERT_TRUE(qvd::LoadLibraryFunctions(lib, "libz.so.1", names));
    EXPECT_NE(lib.Function(0), nullptr);
    qvd::FreeLoadedLibrary(lib);
}

TEST(Loader, ProgramFolderCopyWinsOverTheSystemOne)
{
    // A folder that holds a copy of the fixture under a system library's name.
    testing_support::TempDir folder;
    fs::copy_file(fs::path(ExecutableFolder()) / kFixture, folder / "libz.so.1");
    // The override holds for the whole process, so it must be cleared again before any other test
    // asks for the program folder.
    qvd::SetModulePathForTesting(folder.path().c_str());
    qvd::DynamicLibrary lib;
    bool loaded = false;
    // Catching everything makes sure the override is cleared even if the load throws. loaded then
    // stays false and the assertion after the reset reports it.
    try {
        // The real zlib has no functions with the fixture's names, so success alone already shows
        // which copy was loaded.
        loaded = qvd::LoadLibraryFunctions(lib, "libz.so.1", kFixtureNames);
    } catch (...) {
    }
    qvd::SetModulePathForTesting(nullptr);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(reinterpret_cast<int (*)()>(lib.Function(1))(), 2);
    qvd::FreeLoadedLibrary(lib);
}

TEST(Paths, ModulePathIsTheExecutablesFolderWithoutSeparator)
{
    String path;
    qvd::GetModulePath(path);
    EXPECT_EQ(std::string(path.Text()), ExecutableFolder());
    EXPECT_NE(path.Text()[path.Length() - 1], '/');

    qvd::SetModulePathForTesting("/some/where");
    qvd::GetModulePath(path);
    EXPECT_STREQ(path.Text(), "/some/where");
    qvd::SetModulePathForTesting(nullptr);
}

TEST(Paths, CurrentDirectoryRoundTripAndFailure)
{
    testing_support::TempDir dir;
    String before;
    qvd::GetCurrentDir(before);
    EXPECT_EQ(std::string(before.Text()), fs::current_path().string());
    {
        // Built on the directory that is already current, so it changes nothing on entry and only
        // restores on exit, also when an ASSERT leaves the test early.
        CurrentDirectoryGuard restore(fs::current_path());
        ASSERT_TRUE(qvd::SetCurrentDir(String(dir.path().c_str())));
        EXPECT_EQ(LastFileError.code, FileError::None);
        String now;
        qvd::GetCurrentDir(now);
        // The system reports the current directory with symbolic links resolved, so the temporary
        // path must be resolved too before the two can be equal.
        EXPECT_EQ(fs::path(now.Text()), fs::canonical(dir.path()));
        EXPECT_FALSE(qvd::SetCurrentDir((dir.path() / "missing").c_str()));
        EXPECT_EQ(LastFileError.code, FileError::DirectoryNotFound);
        EXPECT_FALSE(qvd::SetCurrentDir(static_cast<const char*>(nullptr)));
        String still;
        qvd::GetCurrentDir(still);
        EXPECT_EQ(fs::path(still.Text()), fs::canonical(dir.path()));
    }
}

TEST(Timing, SecondReadingInARowIsNearlyZero)
{
    qvd::Timer t;
    t.Start();
    t.ElapsedSeconds();
    const double second = t.ElapsedSeconds();
    EXPECT_GE(second, 0.0);
    EXPECT_LT(second, 0.05);
    const long double a = qvd::GetSeconds();
    const long double b = qvd::GetSeconds();
    EXPECT_GE(b, a);  // monotonic
}

TEST(MutexTest, IsRecursiveAndExcludesOtherThreads)
{
    qvd::Mutex m;
    EXPECT_FALSE(m.Lock());  // not created yet
    ASSERT_TRUE(m.Create());
    ASSERT_TRUE(m.Lock());
    ASSERT_TRUE(m.Lock());  // the same thread again
    // Atomic because this thread reads it without holding the mutex while the other one may be
    // writing it.
    std::atomic<bool> entered{false};
    std::thread other([&] {
        m.Lock();
        entered = true;
        m.Unlock();
    });
    // Two locks need two unlocks: this one takes the hold count from 2 to 1.
    m.Unlock();
    // Still held once: the other thread cannot be inside.
    for (int i = 0; i < 1000; ++i) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(entered.load());
    m.Unlock();
    // Waiting here makes the final value of entered certain and keeps Close from running while the
    // other thread still uses the mutex.
    other.join();
    EXPECT_TRUE(entered.load());
    m.Close();
    EXPECT_FALSE(m.IsCreated());
}

}  // namespace
