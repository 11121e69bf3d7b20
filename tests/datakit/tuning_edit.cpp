/*
 * Points the tweak system at a program folder, lets the caller change the loaded values in memory
 * and saves them under the same name and root.
 */
#include "tuning_edit.h"

#include <stdexcept>
#include <string>

#include "tweak/engine_tweak_groups.h"
#include "tweak/tweak_registry.h"
#include "tweak/tweak_set.h"

namespace datakit_test {

void EditSharedTuning(const std::filesystem::path& program, const std::function<void()>& edit)
{
    RegisterEngineTweakGroups();
    SetTweakWorkFolder(program);
    const std::string name = TweakFileName(TweakFileShared, 0);
    if (LoadTweakFile(name.c_str(), TweakFileRoot(TweakFileShared)) != TweakLoadResult::Loaded) {
        SetTweakWorkFolder({});
        throw std::runtime_error("the data kit's shared tweak file does not load: " + name);
    }
    edit();
    // The result is kept rather than tested at once, so the work folder is cleared before a failed
    // save throws.
    const bool saved = SaveTweakFile(name.c_str(), TweakFileRoot(TweakFileShared));
    SetTweakWorkFolder({});
    if (!saved) {
        throw std::runtime_error("cannot write " + name);
    }
}

} // namespace datakit_test
