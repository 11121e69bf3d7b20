#include "datakit_fixture.h"

#include <memory>

#include "test_support.h"

namespace datakit_test {

namespace {

struct Holder {
    testing_support::TempDir dir;
    GeneratedTree tree;
};

} // namespace

const GeneratedTree& SharedTree()
{
    static std::unique_ptr<Holder> holder = [] {
        auto h = std::make_unique<Holder>();
        h->tree.root = h->dir.path();
        h->tree.program = h->dir.path() / "bin";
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

} // namespace datakit_test
