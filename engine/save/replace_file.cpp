/*
 * Writes a file under a temporary name and renames it into place once complete.
 */
#include "save/replace_file.h"

#include <cstdio>

bool WriteFileReplacing(const std::string& path, const uint8_t* data, size_t size) {
    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // The call stands before `&& ok` so that it runs even after a failed write.
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
}
