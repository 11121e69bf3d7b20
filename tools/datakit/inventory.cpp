/*
 * Reads the text inventory of sprite banks into BankSpec records and checks them. A bank line
 * opens a record, and the anim and frames lines after it add frame runs to the latest one, so line
 * order matters. ValidateBank runs only after the whole text is read, since a bank's runs follow
 * its own line. The built-in text is parsed once into a list indexed by bank id, with exactly one
 * entry per id under the name the game uses. Problems are thrown as InventoryError with the place
 * and the entry.
 */
#include "inventory.h"
#include "banks/bank_ids.h"

#include <charconv>
#include <cstring>
#include <sstream>

#include "banks/sprite_bank.h"

namespace datakit {

int BankSpec::FrameCount() const
{
    int n = 0;
    for (const FrameRun& run : runs) {
        n += run.count;
    }
    return n;
}

namespace {

// The entry arrives already quoted where it has a name. A message reads like: inventory:12:
// inventory entry "stars" (bank 3): no frames.
[[noreturn]] void Fail(const char* source, int line, const std::string& entry, const std::string& what)
{
    std::ostringstream s;
    s << source << ":" << line << ": inventory entry " << entry << ": " << what;
    throw InventoryError(s.str());
}

// Runs of blanks count as one separator, so no empty words come back. Carriage returns are blanks
// too, which lets text with Windows line ends parse the same.
std::vector<std::string> Words(std::string_view line)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) {
            ++i;
        }
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') {
            ++j;
        }
        if (j > i) {
            out.emplace_back(line.substr(i, j - i));
        }
        i = j;
    }
    return out;
}

// The whole word must be a number: "12a", "+5" and an empty word fail, "-3" passes. After a
// failure out may still have been changed, as "12a" stores 12, so callers must not use it.
bool ToInt(const std::string& s, int& out)
{
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

// "64x32" gives 64 and 32; "64x32x2" fails because the rest after the first x is not a number. The
// range is left to ValidateBank.
bool ToSize(const std::string& s, int& w, int& h)
{
    const size_t x = s.find('x');
    return x != std::string::npos && ToInt(s.substr(0, x), w) && ToInt(s.substr(x + 1), h);
}

BankKind ToKind(const std::string& s, bool& ok)
{
    ok = true;
    if (s == "perm") return BankKind::Permanent;
    if (s == "permsurf") return BankKind::PermanentSurface;
    if (s == "level") return BankKind::LevelLayers;
    if (s == "bg") return BankKind::Background;
    if (s == "dynamic") return BankKind::Dynamic;
    // The kind returned with ok = false is only a filler; the caller has to test ok first.
    ok = false;
    return BankKind::Dynamic;
}

std::string EntryName(const BankSpec& bank)
{
    return "\"" + bank.name + "\" (bank " + std::to_string(bank.id) + ")";
}

} // namespace

// Throws at the first broken rule, so the order of the checks counts: later ones rely on earlier
// ones having passed.
void ValidateBank(const BankSpec& bank)
{
    const std::string entry = EntryName(bank);
    auto fail = [&](const std::string& what) { Fail("inventory", bank.line, entry, what); };
    if (bank.id < 0 || bank.id >= kBankCount) {
        fail("bank id outside 0..169");
    }
    if (bank.name.empty()) {
        fail("empty bank name");
    }
    if (bank.format != 1 && bank.format != 3 && bank.format != 4) {
        fail("pixel format " + std::to_string(bank.format) + " (1, 3 or 4)");
    }
    if (bank.runs.empty()) {
        fail("no frames");
    }
    // Running index of the first frame of the current run; after the loop it is the bank's total.
    int frame = 0;
    int animations = 0;
    for (const FrameRun& run : bank.runs) {
        const std::string what = run.animation.empty() ? "frames" : "animation \"" + run.animation + "\"";
        if (run.count < 1) {
            fail(what + ": frame count " + std::to_string(run.count));
        }
        if (run.width < 1 || run.height < 1 || run.width > kMaxFrameSide || run.height > kMaxFrameSide) {
            fail(what + ": frame size " + std::to_string(run.width) + "x" + std::to_string(run.height));
        }
        if (!run.animation.empty()) {
            ++animations;
            if (run.animation.size() > static_cast<size_t>(kMaxAnimationName)) {
                fail(what + ": name longer than 11 bytes");
            }
            // Only named runs are limited here. After runs of 200 and 100 frames the next starts
            // at 300: plain frames may, an animation may not.
            if (frame > 255) {
                fail(what + ": starts at frame " + std::to_string(frame) + " (the first frame is a byte)");
            }
            // Looks only at the runs before this one, so the second use of a name is the one
            // reported and a run is not compared with itself.
            for (const FrameRun& other : bank.runs) {
                if (&other == &run) {
                    break;
                }
                if (other.animation == run.animation) {
                    fail(what + ": named twice");
                }
            }
        }
        frame += run.count;
    }
    if (animations > kMaxAnimations) {
        fail(std::to_string(animations) + " animations (at most 20)");
    }
    if (frame > kMaxFrames) {
        fail(std::to_string(frame) + " frames (at most 360)");
    }
    // front() depends on the check for empty runs above.
    if (bank.streamed && bank.runs.front().animation.empty()) {
        fail("a streamed bank needs its animation 0 first");
    }
    if (bank.id == BankId::level2 && bank.format != 1) {
        fail("\"level2\" must be palettised (format 1)");
    }
}

std::vector<BankSpec> ParseInventory(std::string_view text, const char* sourceName)
{
    std::vector<BankSpec> banks;
    int lineNo = 0;
    size_t pos = 0;
    // The <= lets the empty piece after a final newline count as a line. Text without a final
    // newline ends because pos is then set one past the size.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // A # starts a comment anywhere in the line, so names and labels cannot contain one. Blank
        // and comment lines still count in lineNo, which keeps error positions right.
        const size_t hash = line.find('#');
        if (hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        std::vector<std::string> w = Words(line);
        if (w.empty()) {
            if (end == text.size()) break;
            continue;
        }
        if (w[0] == "bank") {
            BankSpec b;
            b.line = lineNo;
            // The keyword counts as a word, so six fields follow it, for example: bank 12 stars
            // level 3 pieces,spans sky:night. A lone "-" stands for no flags.
            if (w.size() != 7) {
                Fail(sourceName, lineNo, w.size() > 2 ? "\"" + w[2] + "\"" : "?", "bank line needs id, name, kind, format, flags, art");
            }
            b.name = w[2];
            bool ok = ToInt(w[1], b.id);
            if (!ok) {
                Fail(sourceName, lineNo, "\"" + b.name + "\"", "bad bank id \"" + w[1] + "\"");
            }
            b.kind = ToKind(w[3], ok);
            if (!ok) {
                Fail(sourceName, lineNo, EntryName(b), "unknown kind \"" + w[3] + "\"");
            }
            if (!ToInt(w[4], b.format)) {
                Fail(sourceName, lineNo, EntryName(b), "bad format \"" + w[4] + "\"");
            }
            if (w[5] != "-") {
                std::stringstream flags(w[5]);
                std::string f;
                while (std::getline(flags, f, ',')) {
                    if (f == "streamed") b.streamed = true;
                    else if (f == "pieces") b.pieces = true;
                    else if (f == "spans") b.spans = true;
                    else Fail(sourceName, lineNo, EntryName(b), "unknown flag \"" + f + "\"");
                }
            }
            // "sky:night" gives art "sky" and theme "night". Without a colon, find returns npos,
            // so the substr takes the whole word and the theme keeps its default.
            const size_t colon = w[6].find(':');
            b.art = w[6].substr(0, colon);
            if (colon != std::string::npos) {
                b.theme = w[6].substr(colon + 1);
            }
            banks.push_back(std::move(b));
            continue;
        }
        if (w[0] == "anim" || w[0] == "frames") {
            if (banks.empty()) {
                Fail(sourceName, lineNo, "?", "frames before the first bank line");
            }
            BankSpec& b = banks.back();
            FrameRun run;
            const bool named = w[0] == "anim";
            // Counts the keyword and the required words; a label may add one more. The optional
            // words are taken off the end, offset first and then box, so they have to be written
            // in the order box, offset. Comparing with need keeps the required words from being
            // removed.
            const size_t need = named ? 4 : 3;
            // An optional last word "@x,y": the frames' draw offset.
            if (w.size() > need && w.back().size() > 1 && w.back()[0] == '@') {
                // "@-4,8" sets ox to -4 and oy to 8; negative values are allowed, unlike in a box.
                const std::string off = w.back().substr(1);
                const size_t comma = off.find(',');
                if (comma == std::string::npos || !ToInt(off.substr(0, comma), run.ox) ||
                    !ToInt(off.substr(comma + 1), run.oy)) {
                    Fail(sourceName, lineNo, EntryName(b), "bad offset in " + w[0] + " line");
                }
                w.pop_back();
            }
            // Before it, an optional "box=x,y,w,h": the frames' hit box.
            if (w.size() > need && w.back().rfind("box=", 0) == 0) {
                std::stringstream parts(w.back().substr(4));
                std::string part;
                int* fields[4] = {&run.boxX, &run.boxY, &run.boxW, &run.boxH};
                int n = 0;
                while (std::getline(parts, part, ',')) {
                    // The test of n comes first, so a fifth value does not index past the array.
                    // Setting n to 5 marks a bad number or a surplus value alike, and only exactly
                    // 4 passes below.
                    if (n >= 4 || !ToInt(part, *fields[n])) {
                        n = 5;
                        break;
                    }
                    ++n;
                }
                if (n != 4 || run.boxX < 0 || run.boxY < 0 || run.boxW <= 0 || run.boxH <= 0) {
                    Fail(sourceName, lineNo, EntryName(b), "bad box in " + w[0] + " line");
                }
                w.pop_back();
            }
            if (w.size() < need || w.size() > need + 1) {
                Fail(sourceName, lineNo, EntryName(b), "bad " + w[0] + " line");
            }
            size_t i = 1;
            if (named) {
                run.animation = w[i++];
            }
            // i steps through the words in order; || evaluates left to right, so the count is read
            // before the size. "anim walk 8 32x48 W" gives 8 frames of 32 x 48 labelled W.
            if (!ToInt(w[i++], run.count) || !ToSize(w[i++], run.width, run.height)) {
                Fail(sourceName, lineNo, EntryName(b), "bad count or size in " + w[0] + " line");
            }
            // Without a label of its own, a run takes its animation name, which is empty for a
            // frames line.
            run.label = i < w.size() ? w[i] : run.animation;
            b.runs.push_back(std::move(run));
            continue;
        }
        Fail(sourceName, lineNo, "?", "unknown line \"" + w[0] + "\"");
    }
    for (const BankSpec& b : banks) {
        ValidateBank(b);
    }
    return banks;
}

// The static is filled on the first call and the reference stays valid afterwards. If the parse
// throws, the static stays unset and the next call tries again.
const std::vector<BankSpec>& BuiltInInventory()
{
    static const std::vector<BankSpec> banks = [] {
        std::vector<BankSpec> parsed = ParseInventory(BuiltInInventoryText(), "inventory.txt");
        std::vector<BankSpec> byId(kBankCount);
        for (BankSpec& b : parsed) {
            // An empty name marks a free slot, which works because ValidateBank has refused
            // entries without a name. The range test stands first so that a bad id does not index
            // the list.
            if (b.id < 0 || b.id >= kBankCount || !byId[b.id].name.empty()) {
                Fail("inventory.txt", b.line, EntryName(b), "bank id missing or given twice");
            }
            // Ties each id to the game's own table; a bank listed under the wrong number stops
            // here.
            if (b.name != BankNames[b.id]) {
                Fail("inventory.txt", b.line, EntryName(b), std::string("the game calls bank ") + std::to_string(b.id) + " \"" + BankNames[b.id] + "\"");
            }
            // Copied before the move, so the index does not come from an entry already moved from.
            const int id = b.id;
            byId[id] = std::move(b);
        }
        // Duplicates were refused above, so what remains is to find ids that no entry filled.
        for (int i = 0; i < kBankCount; ++i) {
            if (byId[i].name.empty()) {
                throw InventoryError("inventory.txt: bank " + std::to_string(i) + " \"" + BankNames[i] + "\" has no entry");
            }
        }
        return byId;
    }();
    return banks;
}

} // namespace datakit
