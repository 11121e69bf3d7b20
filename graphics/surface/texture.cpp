// QVD_Texture: creation, release, uploads and the blits, and the texture
// creators.
#include <algorithm>
#include <cmath>
#include <new>

#include "Exception.h"
#include "render/draw_state.h"
#include "render/render_system.h"
#include "surface/pixel_formats.h"
#include "surface/surface_internal.h"
#include "vantrel_qvd.h"

using namespace qvd::surface;

namespace {

// The device's result code for a call it refuses, and for memory it lacks.
constexpr uint32_t kResultInvalidCall = 0x8876086C;
constexpr uint32_t kResultOutOfMemory = 0x8876017C;

// Packs both sizes into one number, the height from bit 14 up: 256 x 128 gives 256 + 2097152 =
// 2097408. The two can be told apart while the width is below 16384.
[[noreturn]] void ThrowCreateTexture(uint32_t w, uint32_t h, uint32_t format, uint32_t result)
{
    throw Exception("QVD: Create texture", w | (h << 14), format, result);
}

} // namespace

namespace qvd::surface {

void FlushIfTextureQueued(QVD_Texture* texture)
{
    // A null texture is accepted and flushes nothing.
    if (texture)
        qvd::render::FlushIfTextureQueued(texture);
}

} // namespace qvd::surface

QVD_Texture::QVD_Texture() { _Clear(); }

QVD_Texture::~QVD_Texture() { Free(); }

void* QVD_Texture::operator new(std::size_t size)
{
    return PoolOrHeapBlock(size, sizeof(QVD_Texture), AllocTextureBlock);
}

void QVD_Texture::operator delete(void* block) { FreeTextureBlock(block); }

// Copies the record only, so both textures then refer to the same device image.
QVD_Texture& QVD_Texture::operator=(const QVD_Texture& other)
{
    QVD_SurfaceOrTexture::operator=(other);
    return *this;
}

// The old image is released before the arguments are checked, so a refused call leaves the texture
// without an image, unlike QVD_Surface::Create. Zero sizes are refused here too.
bool QVD_Texture::Create(uint32_t w, uint32_t h, QVD_FORMAT fmt, uint32_t createFlags)
{
    InstallTextureAccess();
    Free();
    width = uint16_t(w);
    height = uint16_t(h);
    format = uint8_t(fmt);
    flags = uint8_t(createFlags | QVD_SURFACE_TEXTURE);
    pixels = nullptr;
    pitch = 0;
    lockCount = 0;
    lockMode = 0;
    const bool target = (createFlags & QVD_TEXTURE_RENDERTARGET) != 0;
    // The check uses the full 32-bit sizes, as the 16-bit fields set above would hide an overflow:
    // 65537 is stored as 1. A render target must have four bytes per pixel because it is drawn
    // into as 32-bit values.
    if (!IsPixelFormat(fmt) || w == 0 || h == 0 || w > 0xFFFF || h > 0xFFFF || (target && BytesPerPixel(fmt) != 4))
        ThrowCreateTexture(w, h, uint32_t(fmt), kResultInvalidCall);
    try {
        object = NewDeviceImage(w, h, fmt, target);
    } catch (const std::bad_alloc&) {
        ThrowCreateTexture(w, h, uint32_t(fmt), kResultOutOfMemory);
    }
    return true;
}

bool QVD_Texture::Create(const char* file, QVD_FORMAT fmt, uint32_t key, uint32_t createFlags)
{
    QVD_Surface* surface = QVD_CreateSurface(file, 0);
    try {
        // The surface must have the texture's format before CopyToTexture, which copies nothing on
        // a mismatch. For P8 this throws unless the file gave a P8 surface with a filled palette.
        surface->Convert(fmt, QVD_SURFACE_D3D, key);
        Create(surface->width, surface->height, fmt, createFlags);
        surface->CopyToTexture(this);
    } catch (...) {
        // The surface is only a carrier for the pixels and is freed on both paths.
        QVD_FreeSurface(surface);
        throw;
    }
    QVD_FreeSurface(surface);
    return true;
}

void QVD_Texture::Free()
{
    if (object) {
        // Queued batches still draw from this image, so the queue has to be flushed before the
        // image is deleted.
        FlushIfTextureQueued(this);
        DeleteDeviceImage(ImageOf(this));
    }
    object = nullptr;
    pixels = nullptr;
    pitch = 0;
    lockCount = 0;
    lockMode = 0;
}

void QVD_Texture::_Clear() { ClearRecord(*this); }

// Writes straight into the image, so no lock is needed. Without an image nothing happens.
void QVD_Texture::Clear(uint32_t colour)
{
    DeviceImage* image = ImageOf(this);
    if (!image || !image->bytes)
        return;
    // a texture has no palette: P8 textures are filled with index 0
    const uint32_t pixel = format == QVD_FORMAT_P8 ? 0u : ColorToPixel(format, colour, nullptr, 0);
    FillPixels(image->bytes.get(), image->pitch, image->width, image->height, BytesPerPixel(format), pixel);
    image->argbStale = true;
}

void QVD_Texture::UpdateTexture(QVD_Texture* destination)
{
    DeviceImage* from = ImageOf(this);
    DeviceImage* to = destination ? ImageOf(destination) : nullptr;
    // Copies only between two different images of equal size and format; anything else returns
    // without an error.
    if (!from || !to || from == to || from->width != to->width || from->height != to->height ||
        from->format != to->format || !from->bytes)
        return;
    // The row length leaves out the padding, and Row finds each row by its own image's pitch.
    const size_t rowBytes = size_t(from->width) * BytesPerPixel(from->format);
    for (uint32_t y = 0; y < from->height; ++y)
        std::copy(from->Row(y), from->Row(y) + rowBytes, to->Row(y));
    to->argbStale = true;
}

// ---- blits ----

void QVD_Texture::Blit(int x, int y, uint32_t colour)
{
    BlitPart_(QVGR::Rect{0, 0, int32_t(width), int32_t(height)}, QVGR::Rect{x, y, int32_t(width), int32_t(height)},
              colour);
}

void QVD_Texture::Blit(int x, int y, int w, int h, uint32_t colour)
{
    BlitPart_(QVGR::Rect{0, 0, int32_t(width), int32_t(height)}, QVGR::Rect{x, y, w, h}, colour);
}

void QVD_Texture::BlitPart(const QVGR::Rect& source, int x, int y, uint32_t colour)
{
    BlitPart_(source, QVGR::Rect{x, y, source.w, source.h}, colour);
}

void QVD_Texture::BlitPart(const QVGR::Rect& source, const QVGR::Rect& destination, uint32_t colour)
{
    BlitPart_(source, destination, colour);
}

namespace {

// Clips one axis of a stretched blit: the destination span [at, at + size)
// against the clip span [clipAt, clipAt + clipSize), moving the texel range
// [first, last) that maps onto it. Texel steps come from the unclipped sizes
// and are needed only after a cut (a cut of a one-pixel-wide blit always
// empties it). False when nothing is left.
bool ClipStretchAxis(int64_t& at, int64_t& size, int64_t clipAt, int64_t clipSize, int32_t sourceAt,
                     int32_t sourceSize, int32_t destinationSize, float& first, float& last)
{
    auto step = [&] { return float(sourceSize - 1) / float(destinationSize - 1); };
    first = float(sourceAt);
    last = float(sourceAt) + float(sourceSize);
    if (at < clipAt) {
        const int64_t c = clipAt - at;
        size -= c;
        if (size < 1)
            return false;
        // With 5 texels drawn 9 pixels wide the step is 4 / 8 = 0.5. If the blit starts at -4 and
        // the clip at 0, four pixels are cut, size becomes 5 and first moves from 0 to 2.
        first = float(sourceAt) + step() * float(c);
        at = clipAt;
    }
    if (at + size > clipAt + clipSize) {
        const int64_t c = at + size - (clipAt + clipSize);
        size -= c;
        if (size < 1)
            return false;
        // The right cut is measured after the left one, but its step still comes from the
        // unclipped sizes, so cutting both ends does not change the scale.
        last = float(sourceAt) + float(sourceSize) - step() * float(c);
    }
    return true;
}

} // namespace

// Shifts the destination by the drawing offset, cuts it to the clip and queues one quad. The sums
// are in 64 bits so that a position near the integer limit cannot overflow.
void QVD_Texture::BlitPart_(const QVGR::Rect& source, const QVGR::Rect& destination, uint32_t colour)
{
    if (destination.w < 1 || destination.h < 1)
        return;
    const auto& draw = qvd::render::Draw();
    int64_t x = int64_t(destination.x) + draw.dx;
    int64_t y = int64_t(destination.y) + draw.dy;
    int64_t w = destination.w;
    int64_t h = destination.h;
    float left, right, top, bottom;
    if (!ClipStretchAxis(x, w, draw.clip.x, draw.clip.w, source.x, source.w, destination.w, left, right) ||
        !ClipStretchAxis(y, h, draw.clip.y, draw.clip.h, source.y, source.h, destination.h, top, bottom))
        return;
    const float fx = float(x), fy = float(y), fw = float(w), fh = float(h);
    // Corners go top left, top right, bottom left, bottom right. The texture coordinates follow
    // the same order and are in texels, not fractions of the texture.
    const float xy[8] = {fx, fy, fx + fw, fy, fx, fy + fh, fx + fw, fy + fh};
    const float uv[8] = {left, top, right, top, left, bottom, right, bottom};
    const uint32_t colours[4] = {colour, colour, colour, colour};
    qvd::render::QueueQuad(qvd::render::kBatchTextured, this, xy, uv, colours);
}

// Applies the drawing offset but does not cut the quad to the clip or reject empty sizes. The
// texel range is therefore exactly the source rectangle.
void QVD_Texture::BlitPartNC(const QVGR::Rect& source, const QVGR::Rect& destination, uint32_t colour)
{
    const auto& draw = qvd::render::Draw();
    const float x = float(int64_t(destination.x) + draw.dx);
    const float y = float(int64_t(destination.y) + draw.dy);
    const float w = float(destination.w), h = float(destination.h);
    const float u0 = float(source.x), v0 = float(source.y);
    const float u1 = u0 + float(source.w), v1 = v0 + float(source.h);
    const float xy[8] = {x, y, x + w, y, x, y + h, x + w, y + h};
    const float uv[8] = {u0, v0, u1, v0, u0, v1, u1, v1};
    const uint32_t colours[4] = {colour, colour, colour, colour};
    qvd::render::QueueQuad(qvd::render::kBatchTextured, this, xy, uv, colours);
}

void QVD_Texture::BlitPartTiled(const QVGR::Rect& source, const QVGR::Rect& destination, uint8_t mode,
                                uint32_t colour)
{
    if (source.w <= 0 || source.h <= 0 || destination.w <= 0 || destination.h <= 0)
        return;
    const auto& draw = qvd::render::Draw();
    // The clip rectangle includes the drawing offset, while the tiles below are passed without it,
    // because BlitPart_ adds it to each one.
    const QVGR::Rect clip{destination.x + draw.dx, destination.y + draw.dy, destination.w, destination.h};
    // On false no clip was started, so the function must leave without QVD_EndClip. Past this
    // point every mode, even an unknown one, reaches the call at the end.
    if (!QVD_StartClip(clip))
        return;
    // Rounds up so that the tiles cover the whole destination: a height of 100 with tiles of 32
    // gives (100 + 31) / 32 = 4 rows. The last row spans 96 to 128 and the clip cuts it at 100.
    const int64_t rows = (int64_t(destination.h) + source.h - 1) / source.h;
    const int64_t cols = (int64_t(destination.w) + source.w - 1) / source.w;
    switch (mode) {
    case 0:
        BlitPart(source, destination, colour);
        break;
    // Mode 1 repeats the source downwards in one column, mode 2 sideways in one row and mode 3 in
    // both directions, each at its own size. Mode 0 stretches a single copy.
    case 1:
        for (int64_t r = 0; r < rows; ++r)
            BlitPart(source, destination.x, int(destination.y + r * source.h), colour);
        break;
    case 2:
        for (int64_t c = 0; c < cols; ++c)
            BlitPart(source, int(destination.x + c * source.w), destination.y, colour);
        break;
    case 3:
        for (int64_t r = 0; r < rows; ++r)
            for (int64_t c = 0; c < cols; ++c)
                BlitPart(source, int(destination.x + c * source.w), int(destination.y + r * source.h), colour);
        break;
    default:
        break;
    }
    QVD_EndClip();
}

// ---- creators ----

QVD_Texture* QVD_CreateTexture(uint32_t w, uint32_t h, QVD_FORMAT fmt, uint32_t createFlags)
{
    return MakeOrFree(QVD_FreeTexture, [&](QVD_Texture& t) { t.Create(w, h, fmt, createFlags); });
}

QVD_Texture* QVD_CreateTexture(const char* file, QVD_FORMAT fmt, uint32_t key, uint32_t createFlags)
{
    return MakeOrFree(QVD_FreeTexture, [&](QVD_Texture& t) { t.Create(file, fmt, key, createFlags); });
}

void QVD_FreeTexture(QVD_Texture* texture)
{
    // Null is accepted, so callers need no test of their own.
    if (!texture)
        return;
    delete texture;  // the destructor flushes a queue that uses it and releases the image
}
