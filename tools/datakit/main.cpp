// zarn_datakit <program-folder>: writes the placeholder data set into the
// program folder and its parent.
#include <chrono>
#include <cstdio>
#include <exception>

#include "datakit.h"

// Exits with 2 on a wrong argument count, 1 when generation throws a std::exception, and 0 on
// success, so calling scripts can tell them apart.
int main(int argc, char** argv)
{
    // argc counts the program name too, so a path with unquoted spaces ends here.
    if (argc != 2) {
        std::fprintf(stderr, "usage: zarn_datakit <program-folder>\n");
        return 2;
    }
    // Steady, so a system clock change cannot distort the reported time.
    const auto start = std::chrono::steady_clock::now();
    try {
        const datakit::GenerateReport report = datakit::Generate(argv[1]);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("zarn_datakit: %zu files written into %s and its parent in %.1f s\n", report.files.size(), argv[1], s);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zarn_datakit: %s\n", e.what());
        return 1;
    }
    return 0;
}
