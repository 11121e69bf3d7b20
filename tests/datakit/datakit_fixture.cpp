/*
 * Supplies the one data set the tests share, either read back from a folder written earlier or
 * generated into a temporary one. WriteTreeFolder and ReadTreeFolder are two halves of one layout,
 * data/bin beside files.txt, so a change to one needs the same change in the other. SharedTree
 * picks the source once per process, and CopyTree copies whatever it picked.
 */
#include "datakit_fixture.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "test_support.h"

namespace datakit_test {

namespace {

struct Holder {
    std::unique_ptr<testing_support::TempDir> dir; // only when generated here
    GeneratedTree tree;
};

std::unique_ptr<Holder> ReadTreeFolder(const std::filesystem::path& folder)
{
    auto h = std::make_unique<Holder>();
    h->tree.root = folder / "data";
    h->tree.program = h->tree.root / "bin";
    std::ifstream list(folder / "files.txt");
    if (!list) {
        throw std::runtime_error("no data set in " + folder.string() + " (the datakit_write_tree test writes it)");
    }
    for (std::string line; std::getline(list, line);) {
        h->tree.report.files.push_back(line);
    }
    return h;
}

} // namespace

const GeneratedTree& SharedTree()
{
    // Built on the first call only; if that throws, the next call tries again. The holder owns the
    // temporary folder, which therefore lasts as long as the tree returned by reference.
    static std::unique_ptr<Holder> holder = [] {
        const char* folder = std::getenv("ZARN_DATAKIT_TREE");
        // A variable set to nothing counts as unset.
        if (folder != nullptr && *folder != '\0') {
            return ReadTreeFolder(folder);
        }
        auto h = std::make_unique<Holder>();
        h->dir = std::make_unique<testing_support::TempDir>();
        h->tree.root = h->dir->path();
        h->tree.program = h->dir->path() / "bin";
        datakit::GenerateOptions options;
        h->tree.report = datakit::Generate(h->tree.program, options);
        return h;
    }();
    return holder->tree;
}

void CopyTree(const std::filesystem::path& to)
{
    std::filesystem::copy(SharedTree().root, to, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

void WriteTreeFolder(const std::filesystem::path& folder)
{
    // The list goes in last, so that a set cut short is not taken for whole.
    const std::filesystem::path list = folder / "files.txt";
    std::filesystem::remove(list);
    const std::filesystem::path root = folder / "data";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    const datakit::GenerateReport report = datakit::Generate(root / "bin");
    std::ofstream out(folder / "files.txt.part", std::ios::trunc);
    for (const std::string& f : report.files) {
        out << f << '\n';
    }
    out.close();
    // Closing first flushes the buffer, so a late write error shows here, before the rename makes
    // the list count.
    if (!out) {
        throw std::runtime_error("cannot write " + (folder / "files.txt.part").string());
    }
    std::filesystem::rename(folder / "files.txt.part", list);
}

} // namespace datakit_test
