// The key-state source of the game: the library's current key array.
#include "input/key_source.h"

#include "vantrel_qvd.h"

namespace {

class LibraryKeyStateSource final : public KeyStateSource {
public:
    const uint8_t* KeyStates() override { return QVD_GetKeyState(); }
    const uint8_t* OldKeyStates() override { return QVD_GetOldKeyState(); }
};

}  // namespace

KeyStateSource& LibraryKeyStates() {
    static LibraryKeyStateSource source;
    return source;
}
