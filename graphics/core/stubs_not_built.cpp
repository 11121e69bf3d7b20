// Stand-ins for the exports that are not built yet, so that the library
// links with every export of its interface from the start.
//
// Each one throws InternalException "QVD: not built yet: <name>" (destructors
// and class operator delete, which must not throw, do nothing; they are never
// reached because the constructors and operator new throw).
//
// Whoever implements an export deletes its stand-in from this file in the
// same change. When the file is empty, delete it.
#include "vantrel_qvd.h"

#include "core/not_built.h"

using qvd::core::ThrowNotBuiltYet;

// ---- Input (graphics/input) ----
const uint8_t* QVD_GetKeyState() { ThrowNotBuiltYet("QVD_GetKeyState"); }
const uint8_t* QVD_GetOldKeyState() { ThrowNotBuiltYet("QVD_GetOldKeyState"); }
uint32_t QVD_GetKeyModifiers() { ThrowNotBuiltYet("QVD_GetKeyModifiers"); }
const char* QVD_GetKeyName(QVD_KEY) { ThrowNotBuiltYet("QVD_GetKeyName"); }
uint32_t QVD_GetMouseState(int32_t*, int32_t*) { ThrowNotBuiltYet("QVD_GetMouseState"); }
QVD_JoystickState* QVD_GetJoystickState(uint32_t, QVD_JoystickState*) { ThrowNotBuiltYet("QVD_GetJoystickState"); }
uint32_t QVD_GetInputCapabilities() { ThrowNotBuiltYet("QVD_GetInputCapabilities"); }

// ---- Fonts (graphics/font) ----
QVD_Font* QVD_CreateFont(const String&, uint32_t, uint32_t, QVD_FONT_LOAD_MODE) { ThrowNotBuiltYet("QVD_CreateFont"); }
void QVD_FreeFont(QVD_Font*) { ThrowNotBuiltYet("QVD_FreeFont"); }
QVD_Font::QVD_Font() { ThrowNotBuiltYet("QVD_Font::QVD_Font"); }
QVD_Font::~QVD_Font() {}
void* QVD_Font::operator new(std::size_t) { ThrowNotBuiltYet("QVD_Font::operator new"); }
void QVD_Font::operator delete(void*) {}
QVD_Font& QVD_Font::operator=(const QVD_Font&) { ThrowNotBuiltYet("QVD_Font::operator="); }
bool QVD_Font::Create(const String&, uint32_t, uint32_t, QVD_FONT_LOAD_MODE) { ThrowNotBuiltYet("QVD_Font::Create"); }
void QVD_Font::Free() { ThrowNotBuiltYet("QVD_Font::Free"); }
void QVD_Font::Clear() { ThrowNotBuiltYet("QVD_Font::Clear"); }
void QVD_Font::ClearTexCoords() { ThrowNotBuiltYet("QVD_Font::ClearTexCoords"); }
void QVD_Font::CalculateWidestCharacters() { ThrowNotBuiltYet("QVD_Font::CalculateWidestCharacters"); }
void QVD_Font::Print(int, int, const char*, uint32_t) { ThrowNotBuiltYet("QVD_Font::Print"); }
void QVD_Font::PrintBW(int, int, const char*, uint32_t) { ThrowNotBuiltYet("QVD_Font::PrintBW"); }
void QVD_Font::PrintLine(int, int, const char**, uint32_t) { ThrowNotBuiltYet("QVD_Font::PrintLine"); }
void QVD_Font::PrintMW(int, int, int, const char*, uint32_t) { ThrowNotBuiltYet("QVD_Font::PrintMW"); }
void QVD_Font::PrintSrfc(int, int, const char*, QVD_Surface*) { ThrowNotBuiltYet("QVD_Font::PrintSrfc"); }
int QVD_Font::TextWidth(const char*) const { ThrowNotBuiltYet("QVD_Font::TextWidth"); }
int QVD_Font::TextLineWidth(const char**) const { ThrowNotBuiltYet("QVD_Font::TextLineWidth"); }
int QVD_Font::TextPartWidth(const char*, int, int) const { ThrowNotBuiltYet("QVD_Font::TextPartWidth"); }
int QVD_Font::CharacterWidth(char) const { ThrowNotBuiltYet("QVD_Font::CharacterWidth"); }
void QVD_Font::UseOtherTexture(QVD_Texture*, const QVD_Point&) { ThrowNotBuiltYet("QVD_Font::UseOtherTexture"); }

