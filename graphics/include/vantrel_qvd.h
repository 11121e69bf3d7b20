// vantrel_qvd: the graphics, window and input library's public interface.
//
// This is the one header a client includes. Every function and class member
// declared here with QVD_API is exported from libvantrel_qvd.so (139 names in
// all); nothing else of the library is visible. All exports are called from a
// single client thread; the library runs a thread of its own for the window
// and never calls back into the client.
//
// Calling order:
//   QVD_Init();
//   const QVD_Screen* s = QVD_SetVideoMode(mode, flags);   // once; later changes
//                                                          // go through QVD_ChangeVideoMode
//   per frame: QVD_UpdateInput(); drain QVD_GetEvent() until null (the ring
//              holds 64 events); read key states; QVD_ClearBuffers(...);
//              set render state, depth and clip; draw; QVD_NextFrame();
//   on event QVD_EVENT_DEVICELOST: QVD_RestoreGraphicsDevice();
//   QVD_Quit();
// Fonts, textures and device surfaces need QVD_SetVideoMode first; heap
// surfaces need only QVD_Init.
//
// Errors are reported only by throwing the utility library's Exception records
// (never by return codes). Objects returned by the create functions belong to
// the caller until freed with the matching free function; a null passed to a
// free function is ignored. Pointers returned by QVD_GetEvent,
// QVD_GetKeyState, QVD_GetOldKeyState, QVD_GetKeyName and QVD_GetScreen stay
// owned by the library.
//
// Colours are packed 0xAARRGGBB in a uint32_t everywhere.
#pragma once

#include <cstddef>
#include <cstdint>

// The utility library's string; crosses the boundary by const reference only
// (the library copies the text and never frees or keeps the caller's String).
class String;

#define QVD_API __attribute__((visibility("default")))

// Members of the value records are defined in this header, so that a client
// compiles them into itself (as the game does: it binds none of them), and
// are exported from the library as well: the library emits every one of them
// (QVD_EMIT_INLINE_EXPORTS is defined in the one library file that does).
#ifdef QVD_EMIT_INLINE_EXPORTS
#define QVD_INLINE_API __attribute__((visibility("default"), used))
#else
#define QVD_INLINE_API __attribute__((visibility("default")))
#endif

// ---------------------------------------------------------------------------
// Enumerations (32-bit)
// ---------------------------------------------------------------------------

// Pixel formats. Bits/bytes per pixel: NONE 0/0, P8 8/1, R5G6B5 16/2,
// A1R5G5B5 16/2, A4R4G4B4 16/2, R8G8B8 24/3, A8R8G8B8 32/4, X8R8G8B8 32/4.
enum QVD_FORMAT : int32_t {
    QVD_FORMAT_NONE = 0,
    QVD_FORMAT_P8 = 1,
    QVD_FORMAT_R5G6B5 = 2,
    QVD_FORMAT_A1R5G5B5 = 3,
    QVD_FORMAT_A4R4G4B4 = 4,
    QVD_FORMAT_R8G8B8 = 5,
    QVD_FORMAT_A8R8G8B8 = 6,
    QVD_FORMAT_X8R8G8B8 = 7,
};
inline constexpr int QVD_FORMAT_COUNT = 8;

// Lock modes: 2 read-only, 3 write (discard), any other value read-write.
enum QVD_LOCK_MODE : int32_t {
    QVD_LOCK_READWRITE = 1,
    QVD_LOCK_READ = 2,
    QVD_LOCK_WRITE = 3,
};

// Selectors of QVD_SetRenderState / QVD_GetRenderState.
enum QVD_RENDER_STATE : int32_t {
    QVD_RS_ALPHABLEND = 0,
    QVD_RS_ALPHAREF = 1,
    QVD_RS_DEPTHFUNC = 2,
    QVD_RS_FILTER = 3,
};

enum QVD_TEXTURE_FILTER_TYPE : int32_t {
    QVD_FILTER_POINT = 0,
    QVD_FILTER_LINEAR = 1,
};

// Font load mode: bits 0-1 the glyph store, bits 2-3 the glyph pixel format
// (1 A4R4G4B4, 2 A8R8G8B8; other values throw). The game passes 8.
enum QVD_FONT_LOAD_MODE : int32_t {
    QVD_FONT_STORE_TEXTURE = 0,            // texture in the default pool
    QVD_FONT_STORE_TEXTURE_SYSTEMMEM = 1,  // texture with QVD_TEXTURE_SYSTEMMEM
    QVD_FONT_STORE_SURFACE = 2,            // heap surface
    QVD_FONT_STORE_SURFACE_D3D = 3,        // surface with QVD_SURFACE_D3D
    QVD_FONT_STORE_MASK = 0x3,
    QVD_FONT_FORMAT_A4R4G4B4 = 0x4,
    QVD_FONT_FORMAT_A8R8G8B8 = 0x8,
    QVD_FONT_FORMAT_MASK = 0xC,
};

// Depth compare functions of QVD_RenderState::depthFunc (the device numbering).
enum : int32_t {
    QVD_CMP_NEVER = 1,
    QVD_CMP_LESS = 2,
    QVD_CMP_EQUAL = 3,
    QVD_CMP_LESSEQUAL = 4,
    QVD_CMP_GREATER = 5,
    QVD_CMP_NOTEQUAL = 6,
    QVD_CMP_GREATEREQUAL = 7,
    QVD_CMP_ALWAYS = 8,
};

// Screen flags (QVD_SetVideoMode). Unknown bits are ignored.
enum : uint32_t {
    QVD_SCREEN_FULLSCREEN = 0x1,
    QVD_SCREEN_TRIPLEBUFFER = 0x2,  // two back buffers in full screen
    QVD_SCREEN_EXACTWINDOW = 0x4,   // the window size excludes frame and caption
    QVD_SCREEN_DEPTH24 = 0x8,       // 24-bit depth buffer instead of 16-bit
};

// Surface and texture flags.
enum : uint32_t {
    QVD_SURFACE_SURFACE = 0x1,       // a surface (always set by QVD_Surface::Create)
    QVD_SURFACE_CLEAR = 0x2,         // fill with opaque black at creation
    QVD_SURFACE_D3D = 0x4,           // device surface: pixels only while locked; uploadable
    QVD_SURFACE_TEXTURE = 0x8,       // a texture (set by QVD_Texture::Create)
    QVD_TEXTURE_RENDERTARGET = 0x10,
    QVD_TEXTURE_SYSTEMMEM = 0x20,    // lockable texture, source of UpdateTexture
};

// QVD_ClearBuffers "which" bits.
enum : uint32_t {
    QVD_CLEAR_COLOR = 0x1,
    QVD_CLEAR_DEPTH = 0x2,
};

// Event types (QVD_Event::type).
enum QVD_EVENT_TYPE : int32_t {
    QVD_EVENT_NONE = 0,
    QVD_EVENT_KEYDOWN = 1,
    QVD_EVENT_KEYUP = 2,
    QVD_EVENT_MOUSEMOVE = 3,
    QVD_EVENT_WHEELDOWN = 4,
    QVD_EVENT_WHEELUP = 5,
    QVD_EVENT_LBUTTONDOWN = 6,
    QVD_EVENT_LBUTTONUP = 7,
    QVD_EVENT_MBUTTONDOWN = 8,
    QVD_EVENT_MBUTTONUP = 9,
    QVD_EVENT_RBUTTONDOWN = 10,
    QVD_EVENT_RBUTTONUP = 11,
    QVD_EVENT_DEVICELOST = 12,
};

// Key modifier bits (QVD_GetKeyModifiers, event modifiers).
enum : uint32_t {
    QVD_MOD_LSHIFT = 0x1,
    QVD_MOD_RSHIFT = 0x2,
    QVD_MOD_LCTRL = 0x4,
    QVD_MOD_RCTRL = 0x8,
    QVD_MOD_LALT = 0x10,
    QVD_MOD_RALT = 0x20,
    QVD_MOD_CAPSLOCK = 0x40,
    QVD_MOD_NUMLOCK = 0x80,
    QVD_MOD_SCROLLLOCK = 0x100,
};

// Input capability bits (QVD_GetInputCapabilities): joystick j is 0x4 << j.
enum : uint32_t {
    QVD_INPUT_KEYBOARD = 0x1,
    QVD_INPUT_MOUSE = 0x2,
    QVD_INPUT_JOYSTICK1 = 0x4,
    QVD_INPUT_JOYSTICK8 = 0x200,
};

// Key codes 0-511: 0-255 keyboard scan codes; 256 + 32*j + n for joystick j
// (n 0 left, 1 right, 2 up, 3 down, 4-19 buttons 1-16).
typedef uint32_t QVD_KEY;
inline constexpr int QVD_KEY_COUNT = 512;
inline constexpr QVD_KEY QVD_KEY_JOYSTICK_BASE = 256;

// ---------------------------------------------------------------------------
// Value records (plain data, copied by value)
// ---------------------------------------------------------------------------

namespace QVGR {
// x, y, width, height; width and height count pixels.
struct Rect {
    int32_t x;
    int32_t y;
    int32_t w;
    int32_t h;
};
}  // namespace QVGR

struct QVD_Point {
    int32_t x;
    int32_t y;
};

// Four 16-bit values: x, y, width, height (QVD_DrawQuad's texture part,
// QVD_SetScissor).
struct QVD_ShortRect {
    int16_t x;
    int16_t y;
    int16_t w;
    int16_t h;
};

// A requested video mode. Note the constructor's argument order
// (width, height, format, refresh) differs from the field order.
struct QVD_API QVD_VideoMode {
    int32_t width;
    int32_t height;
    int32_t refreshRate;  // Hz, 0 = any
    QVD_FORMAT format;

    QVD_INLINE_API QVD_VideoMode() {}  // fields left undefined
    QVD_INLINE_API QVD_VideoMode(int32_t width_, int32_t height_, QVD_FORMAT format_,
                                 int32_t refreshRate_)
        : width(width_), height(height_), refreshRate(refreshRate_), format(format_)
    {
    }
    QVD_VideoMode(const QVD_VideoMode&) = default;
    QVD_INLINE_API void Set(int32_t width_, int32_t height_, QVD_FORMAT format_,
                            int32_t refreshRate_)
    {
        width = width_;
        height = height_;
        format = format_;
        refreshRate = refreshRate_;
    }
    QVD_INLINE_API QVD_VideoMode& operator=(const QVD_VideoMode& other)
    {
        width = other.width;
        height = other.height;
        refreshRate = other.refreshRate;
        format = other.format;
        return *this;
    }
};

// The one screen record. After the device exists, format and refreshRate
// hold the display's actual values.
struct QVD_API QVD_Screen {
    uint32_t flags;
    QVD_FORMAT format;
    int32_t width;
    int32_t height;
    int32_t refreshRate;

    QVD_Screen() = default;
    QVD_Screen(const QVD_Screen&) = default;
    // flags, then width, height, format and refresh rate from the mode.
    QVD_INLINE_API void Set(const QVD_VideoMode& mode, uint32_t flags_)
    {
        flags = flags_;
        width = mode.width;
        height = mode.height;
        format = mode.format;
        refreshRate = mode.refreshRate;
    }
    QVD_INLINE_API QVD_Screen& operator=(const QVD_Screen& other)
    {
        flags = other.flags;
        format = other.format;
        width = other.width;
        height = other.height;
        refreshRate = other.refreshRate;
        return *this;
    }
};

// A colour as bytes blue, green, red, alpha: the packed 0xAARRGGBB word.
struct QVD_API QVD_RGBA {
    uint8_t b;
    uint8_t g;
    uint8_t r;
    uint8_t a;

    QVD_RGBA();  // left undefined; the one value-type member the game binds
    QVD_INLINE_API QVD_RGBA(uint8_t red, uint8_t green, uint8_t blue)  // alpha 255
        : b(blue), g(green), r(red), a(255)
    {
    }
    QVD_INLINE_API QVD_RGBA(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
        : b(blue), g(green), r(red), a(alpha)
    {
    }
    QVD_INLINE_API QVD_RGBA(uint32_t packed)
        : b(static_cast<uint8_t>(packed)),
          g(static_cast<uint8_t>(packed >> 8)),
          r(static_cast<uint8_t>(packed >> 16)),
          a(static_cast<uint8_t>(packed >> 24))
    {
    }
    QVD_RGBA(const QVD_RGBA&) = default;
    QVD_INLINE_API QVD_RGBA& operator=(const QVD_RGBA& other)
    {
        b = other.b;
        g = other.g;
        r = other.r;
        a = other.a;
        return *this;
    }
};

// 256 packed colours and a count.
struct QVD_API QVD_Palette {
    uint32_t colors[256];
    uint32_t count;

    QVD_INLINE_API QVD_Palette() : count(0) {}  // entries left as they are
    // entries[count] = colour, count + 1. Palettes are filled from image files
    // whose colour counts the caller may not check: a full palette ignores
    // further colours instead of writing past its end.
    QVD_INLINE_API void AddColor(uint32_t colour)
    {
        if (count < 256) {
            colors[count] = colour;
            ++count;
        }
    }
    // Ignores an index of 256 or more.
    QVD_INLINE_API void SetColor(uint32_t index, uint32_t colour)
    {
        if (index < 256) {
            colors[index] = colour;
        }
    }
    QVD_Palette(const QVD_Palette&) = default;
    QVD_INLINE_API QVD_Palette& operator=(const QVD_Palette& other)  // all 1,028 bytes
    {
        if (this != &other) {
            for (int i = 0; i < 256; ++i) {
                colors[i] = other.colors[i];
            }
            count = other.count;
        }
        return *this;
    }
};

// Render state record: blending 0/1, alpha-test reference, depth compare
// (QVD_CMP_*: 5 greater, 7 greater-or-equal), filter (QVD_TEXTURE_FILTER_TYPE).
struct QVD_RenderState {
    uint8_t alphaBlend;
    uint8_t alphaRef;
    int32_t depthFunc;
    int32_t filter;
};

// Input event (10 bytes). Fields a type does not name keep what the ring
// slot held before.
struct QVD_Event {
    uint8_t type;      // QVD_EVENT_TYPE
    uint8_t unused;
    uint8_t flag;      // 1: auto-repeated key-down or double click
    uint8_t scancode;  // key events
    uint16_t value1;   // key-down character (low byte first, high byte second) or mouse x
    uint16_t value2;   // modifiers of a key-down or button-down, or mouse y
    int16_t value3;    // wheel delta
};

// Joystick record filled by QVD_GetJoystickState; all zero for an absent stick.
struct QVD_JoystickState {
    int16_t x;
    int16_t y;
    int16_t oldX;
    int16_t oldY;
    uint32_t buttons;     // bit i = button i + 1
    uint32_t oldButtons;
};

// ---------------------------------------------------------------------------
// Library objects (created in the library's pools, freed through the library)
// ---------------------------------------------------------------------------

class QVD_Surface;
class QVD_Texture;
struct QVD_Internal;  // library-internal access to private members

// Common record of surfaces and textures. The client reads width, height,
// pixels and pitch (pixels and pitch after Lock).
class QVD_API QVD_SurfaceOrTexture {
public:
    uint16_t width;
    uint16_t height;
    void* pixels;       // pixel (0, 0); device objects only while locked
    int32_t pitch;      // bytes from one row to the next
    uint8_t format;     // QVD_FORMAT
    uint8_t lockCount;
    uint8_t lockMode;   // QVD_LOCK_MODE of the outermost lock
    uint8_t flags;
    void* object;       // the device image behind a texture or device surface

    void* Lock(QVD_LOCK_MODE mode);
    void* Lock(QVD_LOCK_MODE mode, QVGR::Rect rect);
    void Unlock();
    QVD_SurfaceOrTexture& operator=(const QVD_SurfaceOrTexture& other);

    friend struct QVD_Internal;
};

class QVD_API QVD_Surface : public QVD_SurfaceOrTexture {
public:
    QVD_Palette* palette;  // P8 only, owned

    QVD_Surface();
    ~QVD_Surface();  // = Free
    QVD_Surface(const QVD_Surface&) = default;
    static void* operator new(std::size_t size);
    static void operator delete(void* block);
    QVD_Surface& operator=(const QVD_Surface& other);

    bool Create(uint32_t width, uint32_t height, QVD_FORMAT format, uint32_t flags);
    bool Create(const char* file, uint32_t flags);
    void Free();
    void Clear();
    uint32_t FindPixel(uint32_t colour) const;
    uint32_t FindColor(uint32_t pixel) const;
    void FillRect(const QVGR::Rect& rect, uint32_t pixel);
    void Copy(int x, int y, QVD_SurfaceOrTexture* destination);
    void CopyRect(const QVGR::Rect& source, int x, int y, QVD_SurfaceOrTexture* destination);
    void CopyToTexture(QVD_Texture* texture);
    void CopyToTexture(QVD_Texture* texture, const QVGR::Rect& rect, int x, int y);
    void Convert(QVD_FORMAT format, uint32_t flags, uint32_t key);
    void Convert(const QVD_Palette* palette);
    void Resize(const QVGR::Rect& rect, QVD_TEXTURE_FILTER_TYPE filter);
    void Save(const char* file);

private:
    void AllocatePixels();
    void DeallocatePixels();
    void TakeoverPixelsFromOtherSurfaceAndFreeIt(QVD_Surface* other);
    void _Convert(QVD_Surface* destination, uint32_t key);

    friend struct QVD_Internal;
};

class QVD_API QVD_Texture : public QVD_SurfaceOrTexture {
public:
    QVD_Texture();   // = _Clear
    ~QVD_Texture();  // = Free
    QVD_Texture(const QVD_Texture&) = default;
    static void* operator new(std::size_t size);
    static void operator delete(void* block);
    QVD_Texture& operator=(const QVD_Texture& other);

    bool Create(uint32_t width, uint32_t height, QVD_FORMAT format, uint32_t flags);
    bool Create(const char* file, QVD_FORMAT format, uint32_t key, uint32_t flags);
    void Free();
    void _Clear();
    void Clear(uint32_t colour);
    void UpdateTexture(QVD_Texture* destination);
    void Blit(int x, int y, uint32_t colour);
    void Blit(int x, int y, int w, int h, uint32_t colour);
    void BlitPart(const QVGR::Rect& source, int x, int y, uint32_t colour);
    void BlitPart(const QVGR::Rect& source, const QVGR::Rect& destination, uint32_t colour);
    void BlitPartNC(const QVGR::Rect& source, const QVGR::Rect& destination, uint32_t colour);
    void BlitPartTiled(const QVGR::Rect& source, const QVGR::Rect& destination, uint8_t mode,
                       uint32_t colour);

private:
    void BlitPart_(const QVGR::Rect& source, const QVGR::Rect& destination, uint32_t colour);

    friend struct QVD_Internal;
};

// One glyph of a font (characters 32 to 127).
struct QVD_Glyph {
    uint16_t texX;
    uint16_t texY;
    uint8_t width;
    uint8_t height;
    int8_t xOffset;
    int8_t yOffset;
    uint8_t advance;
};

// A font: 96 glyphs in one glyph store. The client reads height, cellHeight
// and lineStep. The pen's y is the top of the text line.
class QVD_API QVD_Font {
public:
    QVD_Glyph glyphs[96];
    uint8_t height;
    uint8_t ascend;
    uint8_t descend;
    uint8_t cellHeight;  // height + ascend + descend
    uint8_t gap;
    uint8_t lineStep;    // cellHeight + 2 * gap
    QVD_SurfaceOrTexture* store;  // QVD_Texture, or QVD_Surface when storeIsSurface
    uint8_t widestDigit;  // of space and 0-9
    uint8_t averageDigit;
    uint8_t widestAll;    // of all 96
    uint8_t averageAll;
    uint8_t widestHex;    // of space, 0-9 and A-F
    uint8_t averageHex;
    uint8_t storeIsSurface;
    uint8_t storeOwned;
    int32_t storeHeight;

    QVD_Font();
    ~QVD_Font();  // = Free
    // A copy shares the glyph store but never owns it, as with assignment.
    QVD_Font(const QVD_Font& other) : QVD_Font() { *this = other; }
    static void* operator new(std::size_t size);
    static void operator delete(void* block);
    QVD_Font& operator=(const QVD_Font& other);

    bool Create(const String& file, uint32_t height, uint32_t embolden, QVD_FONT_LOAD_MODE mode);
    void Free();
    void Clear();
    void Print(int x, int y, const char* text, uint32_t colour);
    // Prints the zero-terminated text leftwards so that it ends at x.
    void PrintBW(int x, int y, const char* text, uint32_t colour);
    void PrintLine(int x, int y, const char** cursor, uint32_t colour);
    void PrintMW(int x, int y, int maximumWidth, const char* text, uint32_t colour);
    void PrintSrfc(int x, int y, const char* text, QVD_Surface* surface);
    int TextWidth(const char* text) const;
    int TextLineWidth(const char** cursor) const;
    int TextPartWidth(const char* text, int start, int count) const;
    int CharacterWidth(char c) const;
    void UseOtherTexture(QVD_Texture* texture, const QVD_Point& offset);

private:
    void CalculateWidestCharacters();
    void ClearTexCoords();

    friend struct QVD_Internal;
};

// ---------------------------------------------------------------------------
// Lifecycle and frame
// ---------------------------------------------------------------------------

// Prepares the library; opens no window. Again after QVD_Quit works too.
QVD_API void QVD_Init();
// Closes the window, ends the library thread. Nothing when not initialised.
QVD_API void QVD_Quit();
// Starts the library thread, opens the window and creates the device.
QVD_API const QVD_Screen* QVD_SetVideoMode(const QVD_VideoMode& mode, uint32_t flags);
// Closes the window and device and opens them again in the new mode.
QVD_API const QVD_Screen* QVD_ChangeVideoMode(const QVD_VideoMode& mode, uint32_t flags);
// Re-creates the device after QVD_EVENT_DEVICELOST.
QVD_API void QVD_RestoreGraphicsDevice();
QVD_API const QVD_Screen* QVD_GetScreen();
// The window as an opaque handle (null without a window).
QVD_API void* QVD_GetWindowHandle();
QVD_API void QVD_SetWindowTitle(const char* text);
QVD_API void QVD_SetCursor();
QVD_API void QVD_LoadCursor();
QVD_API bool QVD_IsTextureFormatAvailable(QVD_FORMAT format);
QVD_API bool QVD_IsSurfaceFormatAvailable(QVD_FORMAT format);

// Draws the queued frame, presents it and waits for the next 60 Hz vertical blank.
QVD_API void QVD_NextFrame();
// Clears at once (not queued): bit 0 the colour buffer, bit 1 the depth buffer.
QVD_API void QVD_ClearBuffers(uint32_t which, uint32_t colour, float z);
QVD_API void QVD_SetRenderTarget(QVD_Texture* texture);
QVD_API QVD_Texture* QVD_CurrentRenderTarget();
QVD_API void QVD_SetRenderState(QVD_RENDER_STATE which, uint32_t value);
QVD_API void QVD_SetRenderState(const QVD_RenderState& state);
QVD_API uint32_t QVD_GetRenderState(QVD_RENDER_STATE which);
QVD_API void QVD_GetRenderState(QVD_RenderState* state);

// ---------------------------------------------------------------------------
// Drawing state and primitives
// ---------------------------------------------------------------------------

QVD_API void QVD_SetZ(int32_t z);
QVD_API void QVD_AddToZ(int32_t dz);
QVD_API int32_t QVD_GetZ();
QVD_API void QVD_Translate(int32_t dx, int32_t dy);
QVD_API void QVD_SetClipRect(const QVGR::Rect& rect);
QVD_API bool QVD_StartClip(const QVGR::Rect& rect);
QVD_API void QVD_SetClipRectP(int32_t left, int32_t top, int32_t right, int32_t bottom);
QVD_API void QVD_ResetClipRect();
QVD_API void QVD_EndClip();
QVD_API void QVD_GetClipRect(QVGR::Rect& rect);
QVD_API void QVD_SetScissor(const QVD_ShortRect& rect);
QVD_API void QVD_DrawRect(const QVGR::Rect& rect, uint32_t colour);
QVD_API void QVD_DrawRect4(const QVGR::Rect& rect, uint32_t topLeft, uint32_t topRight,
                           uint32_t bottomLeft, uint32_t bottomRight);
QVD_API void QVD_DrawGradientRectV(const QVGR::Rect& rect, uint32_t top, uint32_t bottom);
QVD_API void QVD_DrawGradientRectH(const QVGR::Rect& rect, uint32_t left, uint32_t right);
QVD_API void QVD_DrawGradientRect(const QVGR::Rect& rect, uint32_t c0, uint32_t c1, uint32_t c2,
                                  uint32_t c3);
QVD_API void QVD_DrawLine(const QVGR::Rect& rect, uint32_t colour);
QVD_API void QVD_DrawBox(const QVGR::Rect& rect, uint32_t colour);
// Corners in the order top-left, top-right, bottom-left, bottom-right.
QVD_API void QVD_DrawQuad(QVD_ShortRect part, QVD_Texture* texture, int32_t x0, int32_t y0,
                          int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                          uint32_t colour);
QVD_API void QVD_DrawQuad4(QVD_ShortRect part, QVD_Texture* texture, int32_t x0, int32_t y0,
                           int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                           int32_t y3, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3);

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

QVD_API void QVD_UpdateInput();
// The oldest waiting event, or null.
QVD_API QVD_Event* QVD_GetEvent();
// 512 bytes, 1 = held: the current and the previous update's key states.
QVD_API const uint8_t* QVD_GetKeyState();
QVD_API const uint8_t* QVD_GetOldKeyState();
QVD_API uint32_t QVD_GetKeyModifiers();
QVD_API const char* QVD_GetKeyName(QVD_KEY code);
// Writes the mouse position (client coordinates); returns the buttons (1 left, 2 middle, 4 right).
QVD_API uint32_t QVD_GetMouseState(int32_t* x, int32_t* y);
QVD_API QVD_JoystickState* QVD_GetJoystickState(uint32_t index, QVD_JoystickState* state);
QVD_API uint32_t QVD_GetInputCapabilities();

// ---------------------------------------------------------------------------
// Fonts, surfaces and textures
// ---------------------------------------------------------------------------

// height in pixels; embolden in hundredths of a pixel. Throws on failure.
QVD_API QVD_Font* QVD_CreateFont(const String& file, uint32_t height, uint32_t embolden,
                                 QVD_FONT_LOAD_MODE mode);
QVD_API void QVD_FreeFont(QVD_Font* font);

QVD_API QVD_Surface* QVD_CreateSurface(uint32_t width, uint32_t height, QVD_FORMAT format,
                                       uint32_t flags);
QVD_API QVD_Surface* QVD_CreateSurface(const char* file, uint32_t flags);
QVD_API QVD_Surface* QVD_CreateSurface(QVD_SurfaceOrTexture* source, QVD_FORMAT format,
                                       uint32_t flags, uint32_t unused);
QVD_API QVD_Texture* QVD_CreateTexture(uint32_t width, uint32_t height, QVD_FORMAT format,
                                       uint32_t flags);
QVD_API QVD_Texture* QVD_CreateTexture(const char* file, QVD_FORMAT format, uint32_t key,
                                       uint32_t flags);
QVD_API void QVD_FreeSurface(QVD_Surface* surface);
QVD_API void QVD_FreeTexture(QVD_Texture* texture);
