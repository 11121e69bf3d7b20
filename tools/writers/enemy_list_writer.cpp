/*
 * Serializes enemy placements in two forms: readable text with sections, typed blocks and one
 * placement per line, and a compact binary list of fixed-size records. The text is built
 * completely in memory before WriteEnemyListText opens the file. The binary builder only returns
 * bytes and leaves storing them to the caller.
 */
#include "enemy_list_writer.h"

#include <cstdio>

namespace zarn_writers {

// A placement with x 100, form Plus, n 3, y 50 and parameters 1 and 2 becomes "100 + 3, 50 <1,
// 2>".
std::string BuildEnemyListText(const EnemyListSpec& spec)
{
    std::string t;
    const char* crlf = "\r\n";
    for (const EnemyListSpec::Section& s : spec.sections) {
        if (s.hasGlobalOffset) {
            t += "globaloffset " + std::to_string(s.gx) + ", " + std::to_string(s.gy) + crlf;
        }
        for (const PlacementBlock& b : s.blocks) {
            t += b.type + " {" + crlf;
            if (b.hasOffset) {
                t += "offset " + std::to_string(b.offsetX) + ", " + std::to_string(b.offsetY) + crlf;
            }
            for (const PlacementSpec& p : b.placements) {
                // Widening to 64 bits before negating matters for the smallest int32_t, whose
                // positive counterpart does not fit in 32 bits.
                t += p.x < 0 ? "-" + std::to_string(-int64_t(p.x)) : std::to_string(p.x);
                switch (p.form) {
                case PlacementSpec::Form::Plain:
                    break;
                case PlacementSpec::Form::Plus:
                    t += " + " + std::to_string(p.n);
                    break;
                case PlacementSpec::Form::Minus:
                    t += " - " + std::to_string(p.n);
                    break;
                case PlacementSpec::Form::MinusMinus:
                    t += " -- " + std::to_string(p.n);
                    break;
                }
                t += ", ";
                t += p.y < 0 ? "-" + std::to_string(-int64_t(p.y)) : std::to_string(p.y);
                if (!p.params.empty()) {
                    t += " <";
                    for (size_t i = 0; i < p.params.size(); ++i) {
                        // std::to_string promotes the byte to int, so it prints as a number and
                        // not as a character.
                        t += (i ? ", " : "") + std::to_string(p.params[i]);
                    }
                    t += ">";
                }
                t += crlf;
            }
            t += std::string("}") + crlf;
        }
    }
    return t;
}

bool WriteEnemyListText(const std::string& path, const EnemyListSpec& spec)
{
    const std::string text = BuildEnemyListText(spec);
    // Binary mode keeps the CR LF pairs as built; text mode on Windows would add another CR.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose runs first, so the file is closed even after a short write, and a failed final flush
    // also returns false.
    return std::fclose(f) == 0 && ok;
}

// Each record takes 12 bytes, and the 16-bit count allows at most 65535 of them. Negative
// coordinates are stored in two's complement.
std::vector<uint8_t> BuildEnlFile(const std::vector<EnlRecord>& records)
{
    std::vector<uint8_t> o;
    auto put16 = [&o](uint16_t v) {
        o.push_back(uint8_t(v));
        o.push_back(uint8_t(v >> 8));
    };
    put16(uint16_t(records.size()));
    for (const EnlRecord& r : records) {
        put16(uint16_t(r.triggerX));
        put16(uint16_t(r.xOffset));
        put16(uint16_t(r.y));
        o.insert(o.end(), r.p, r.p + 4);
        o.push_back(r.type);
        // Fills the record up to its 12 bytes.
        o.push_back(0);
    }
    return o;
}

} // namespace zarn_writers
