// datakit_write_tree <folder>: writes the data set that the data kit's tests
// share (see datakit_fixture.h); CTest runs it once, before those tests.
#include <cstdio>
#include <exception>

#include "datakit_fixture.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: datakit_write_tree <folder>\n");
        return 2;
    }
    try {
        datakit_test::WriteTreeFolder(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "datakit_write_tree: %s\n", e.what());
        return 1;
    }
    return 0;
}
