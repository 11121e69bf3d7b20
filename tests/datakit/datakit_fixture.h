// One generated data set shared by the tests of this executable: written
// once into a temporary tree (<tree>/bin is the program folder).
#pragma once

#include <filesystem>

#include "datakit.h"

namespace datakit_test {

struct GeneratedTree {
    std::filesystem::path root;    // the parent folder
    std::filesystem::path program; // root / "bin"
    datakit::GenerateReport report;
};

// Generates on first use; the tree is removed at exit.
const GeneratedTree& SharedTree();

// Copies the shared tree into a fresh folder (for tests that write into it).
void CopyTree(const std::filesystem::path& to);

} // namespace datakit_test
