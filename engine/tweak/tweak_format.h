// The tweak text format over descriptor lists: built-in defaults, reading,
// writing, the 60-to-50 frames-per-second conversion and the byte image of
// the variables that the dumps hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tweak/tweak_entry.h"

class Parser;

// ---- Defaults.
void SetTweakDefault(const TweakEntry& entry);
void SetTweakDefaults(TweakList list);

// ---- Reading. The parser's tokenizer must be set up with SetupTweakTokenizer.
// A value line that cannot be read gives its variable the default and the
// rest of the line is skipped; a structural fault (a known group not followed
// by "{" and a line end, a special where a key is expected other than a
// group's closing "}", the end of the file inside a group, an unknown name
// followed by no special) throws ParseException whose message names the
// fault, the file and the line.
void SetupTweakTokenizer(Parser& parser);
void ReadTweakBlock(Parser& parser, bool topLevel, TweakList list);
// Reads the value after "=" into the entry's variable; throws ParseException.
void ReadTweakValue(Parser& parser, const TweakEntry& entry);

// ---- Writing. Line ends are CR LF. Indent -1 is the file level.
void WriteTweakBlock(std::string& out, const char* name, const char* comment, int indent, TweakList list);
void WriteTweakValue(std::string& out, const TweakEntry& entry);
// The whole text of a file with the given root list and head comments.
std::string FormatTweakFile(TweakList root, const char* headComment = nullptr);

// ---- Rate conversion to 50 frames per second, in place: times x 5/6,
// speeds x 6/5, accelerations x 7/5, over groups, tuples and lists.
// A non-zero value whose result is 0 keeps the 0 and is reported through
// `failures` (the key path and the value before the conversion); the
// conversion goes on with the rest.
struct TweakRateFailure {
    std::string key;
    int32_t value;
};
void ConvertTweakRate(const TweakEntry& entry, const std::string& path, std::vector<TweakRateFailure>& failures);
void ConvertTweakRates(TweakList list, const std::string& path, std::vector<TweakRateFailure>& failures);

// The converted value of one element (exposed for tests).
int32_t ConvertTweakTime(int32_t v);
int32_t ConvertTweakSpeed(int32_t v);
int32_t ConvertTweakAccel(int32_t v);

// ---- The variables as bytes: every variable of the list in list order, in
// its in-memory width (strings as their text and a terminating 0). This is
// the layout of the dumps and the snapshot the tests compare.
void AppendTweakVariableBytes(TweakList list, std::vector<uint8_t>& out);
