// Edits the shared tuning file ("../tweak/tweak.txt") of a program folder
// through the game's own reader and writer: registers the engine's groups,
// loads the file, runs `edit` on the loaded values and writes the file back.
// Throws std::runtime_error when the file does not load or cannot be written.
#pragma once

#include <filesystem>
#include <functional>

namespace datakit_test {

void EditSharedTuning(const std::filesystem::path& program, const std::function<void()>& edit);

} // namespace datakit_test
