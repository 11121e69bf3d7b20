// QVD_SurfaceOrTexture locking, QVD_Surface and the surface creators.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "Exception.h"
#include "codegen/conversion.h"
#include "image/image_io.h"
#include "surface/pixel_formats.h"
#include "surface/surface_internal.h"
#include "vantrel_qvd.h"

using namespace qvd::surface;

namespace {

// Palette read for a P8 source that has none: every index reads black.
const uint32_t kNoPalette[256] = {};

[[noreturn]] void ThrowInternal(const char* message) { throw InternalException(message); }

// Clips one axis of a copy: the span [start, start + length) of a source
// srcSize long, to `to` of a destination dstSize long. False when nothing is
// left.
bool ClipCopyAxis(int64_t srcSize, int64_t dstSize, int64_t start, int64_t length, int64_t to, int64_t& from,
                  int64_t& at, int64_t& size)
{
    from = start;
    size = length;
    at = to;
    // the source: a start before the image moves the destination along
    if (from < 0) {
        // A start of -10 with length 50 and target 0 becomes from 0, size 40, at 10: the part
        // before the image is dropped and the rest keeps its place in the destination.
        at -= from;
        size += from;
        from = 0;
    }
    // What is left of the source may be zero or negative here. The final test on size rejects
    // that, so the steps between need no check of their own.
    size = std::min(size, srcSize - from);
    // the destination
    if (at >= dstSize)
        return false;
    // A target of -4 skips the first four source pixels: from grows by 4 while size shrinks by 4.
    // Their sum stays the same, so the source limit still holds and is not applied again.
    if (at < 0) {
        from -= at;
        size += at;
        at = 0;
    }
    size = std::min(size, dstSize - at);
    return size > 0;
}

// Clips a copy of the source rectangle `r` of a srcW x srcH image to (x, y)
// of a dstW x dstH image against both images. False when nothing is left.
bool ClipCopy(int64_t srcW, int64_t srcH, int64_t dstW, int64_t dstH, const QVGR::Rect& r, int x, int y,
              int64_t& sx, int64_t& sy, int64_t& dx, int64_t& dy, int64_t& w, int64_t& h)
{
    // When nothing is left on the x axis, the y axis is not worked out and sy, dy and h stay
    // unset. Callers may read the results only after true.
    return ClipCopyAxis(srcW, dstW, r.x, r.w, x, sx, dx, w) && ClipCopyAxis(srcH, dstH, r.y, r.h, y, sy, dy, h);
}

// Pixel memory of a surface or texture for reading without a lock (device
// images are always in memory here).
uint8_t* PixelMemory(QVD_SurfaceOrTexture* s, int32_t& pitch)
{
    // The image is asked first because the pixels field of a device object is set only while it is
    // locked. A heap surface keeps its pointer set from creation to release.
    if (DeviceImage* image = ImageOf(s)) {
        pitch = image->pitch;
        return image->bytes.get();
    }
    pitch = s->pitch;
    return static_cast<uint8_t*>(s->pixels);
}

// Both objects must be locked by the caller, as device images have no pixels pointer otherwise.
// Only the top left area common to both is converted, and an empty area or missing pixels end
// quietly without a job. A P8 destination needs its palette filled beforehand, because its entries
// and count go into the job.
void RunConversion(QVD_SurfaceOrTexture* src, const QVD_Palette* srcPalette, QVD_Surface* dst, uint32_t key)
{
    qvd::codegen::ConversionParams p;
    p.srcFormat = src->format;
    p.src = static_cast<const uint8_t*>(src->pixels);
    p.srcPitch = src->pitch;
    p.srcPalette = srcPalette ? srcPalette->colors : kNoPalette;
    p.dstFormat = dst->format;
    p.dst = static_cast<uint8_t*>(dst->pixels);
    p.dstPitch = dst->pitch;
    p.dstPalette = dst->palette ? dst->palette->colors : kNoPalette;
    p.dstPaletteCount = dst->palette ? std::min<uint32_t>(dst->palette->count, 256) : 0;
    p.width = std::min(src->width, dst->width);
    p.height = std::min(src->height, dst->height);
    p.key = key;
    if (p.width == 0 || p.height == 0 || !p.src || !p.dst)
        return;
    qvd::codegen::ConversionJob job;
    job.Setup(p);
    job.Run();
}

} // namespace

// ---- QVD_SurfaceOrTexture ----

void* QVD_SurfaceOrTexture::Lock(QVD_LOCK_MODE mode)
{
    return Lock(mode, QVGR::Rect{0, 0, int32_t(width), int32_t(height)});
}

// Locks nest. The first call sets the pixels, pitch and mode; further calls only raise the count
// and return the same pointer, without looking at their mode or rectangle. The rectangle is
// checked for device images alone and never moves the returned pointer.
void* QVD_SurfaceOrTexture::Lock(QVD_LOCK_MODE mode, QVGR::Rect rect)
{
    if (lockCount > 0) {
        // The count stops at 255, since one more would wrap an 8-bit counter to 0, which means
        // unlocked.
        if (lockCount == 0xFF)
            ThrowInternal("QVD: Lock nested too deeply");
        ++lockCount;
        return pixels;
    }
    if (DeviceImage* image = ImageOf(this)) {
        // The sums are made in 64 bits so that a large x plus w cannot overflow. An empty
        // rectangle, or one ending exactly at the image edge, is accepted.
        if (rect.x < 0 || rect.y < 0 || rect.w < 0 || rect.h < 0 || int64_t(rect.x) + rect.w > width ||
            int64_t(rect.y) + rect.h > height)
            ThrowInternal("QVD: Lock rectangle outside the image");
        // pixels always address pixel (0, 0), whatever part is locked
        pixels = image->bytes.get();
        pitch = image->pitch;
        if (mode != QVD_LOCK_READ)
            image->argbStale = true;
    }
    lockMode = uint8_t(mode);
    lockCount = 1;
    return pixels;
}

void QVD_SurfaceOrTexture::Unlock()
{
    // An Unlock without a lock is ignored, so the count cannot drop below zero.
    if (lockCount == 0)
        return;
    if (--lockCount > 0)
        return;
    if (DeviceImage* image = ImageOf(this)) {
        // The sampling copy may have been rebuilt while the lock was held, before the last writes.
        // It is therefore marked stale again here, not just when the lock was taken.
        if (lockMode != QVD_LOCK_READ)
            image->argbStale = true;
        // The memory belongs to the image, so the borrowed pointer ends with the last lock. For a
        // heap surface pixels is the owning pointer and has to stay.
        pixels = nullptr;
        pitch = 0;
    }
}

// Copies the record as it stands, including pointers and lock state. No pixels are duplicated:
// afterwards both records refer to the same memory or device image.
QVD_SurfaceOrTexture& QVD_SurfaceOrTexture::operator=(const QVD_SurfaceOrTexture& other)
{
    width = other.width;
    height = other.height;
    pixels = other.pixels;
    pitch = other.pitch;
    format = other.format;
    lockCount = other.lockCount;
    lockMode = other.lockMode;
    flags = other.flags;
    object = other.object;
    return *this;
}

// ---- QVD_Surface ----

QVD_Surface::QVD_Surface() { Clear(); }

QVD_Surface::~QVD_Surface() { Free(); }

void* QVD_Surface::operator new(std::size_t size)
{
    return PoolOrHeapBlock(size, sizeof(QVD_Surface), AllocSurfaceBlock);
}

void QVD_Surface::operator delete(void* block) { FreeSurfaceBlock(block); }

QVD_Surface& QVD_Surface::operator=(const QVD_Surface& other)
{
    QVD_SurfaceOrTexture::operator=(other);
    palette = other.palette;
    return *this;
}

// The arguments are checked before Free, so a refused format or size leaves the old pixels and
// fields as they were. A width or height of zero is accepted, and a heap surface then has no pixel
// memory.
bool QVD_Surface::Create(uint32_t w, uint32_t h, QVD_FORMAT fmt, uint32_t createFlags)
{
    if (!IsPixelFormat(fmt))
        throw InternalException("QVD: Create surface: no such pixel format");
    if (w > 0xFFFF || h > 0xFFFF)
        throw InternalException("QVD: Create surface: size above 65535");
    Free();
    width = uint16_t(w);
    height = uint16_t(h);
    format = uint8_t(fmt);
    flags = uint8_t(createFlags | QVD_SURFACE_SURFACE);
    lockCount = 0;
    lockMode = 0;
    AllocatePixels();
    if (flags & QVD_SURFACE_CLEAR) {
        // The lock is what gives a device surface its pixels pointer. A new P8 surface still has
        // an empty palette, so FindPixel yields index 0 there.
        Lock(QVD_LOCK_WRITE);
        if (pixels)
            FillPixels(static_cast<uint8_t*>(pixels), pitch, width, height, BytesPerPixel(format),
                       FindPixel(0xFF000000u));
        Unlock();
        // The clear request applies to creation only. Without this, Resize, which passes flags on,
        // would fill a surface it is about to overwrite, and the comparison of flags in Convert
        // would not match.
        flags = uint8_t(flags & ~QVD_SURFACE_CLEAR);
    }
    return true;
}

// The old pixels are released before the file is read, so they are gone even if loading fails. A
// false result is left to the caller; QVD_CreateSurface turns it into an exception.
bool QVD_Surface::Create(const char* file, uint32_t createFlags)
{
    Free();
    return qvd::image::LoadSurface(*this, file, createFlags);
}

// Expects pixels, object and palette to be null, as Free leaves them, because the failure path
// releases whatever they hold.
void QVD_Surface::AllocatePixels()
{
    try {
        if (flags & QVD_SURFACE_D3D) {
            object = NewDeviceImage(width, height, format, false);
            pixels = nullptr;
            pitch = 0;
        } else {
            // Five R8G8B8 pixels take 15 bytes, which gives a pitch of 16. The parentheses after
            // new zero the memory, padding included.
            pitch = HeapPitch(width, format);
            const size_t size = size_t(pitch) * height;
            pixels = size > 0 ? new uint8_t[size]() : nullptr;
        }
        if (format == QVD_FORMAT_P8) {
            palette = new QVD_Palette;
            std::memset(palette->colors, 0, sizeof palette->colors);
            palette->count = 0;
        }
    } catch (const std::bad_alloc&) {
        const bool device = (flags & QVD_SURFACE_D3D) != 0;
        // The pixels may already exist when the palette is what could not be allocated, so
        // everything made so far is released before the exception leaves.
        DeallocatePixels();
        if (device)  // the device's "out of memory" result
            throw Exception("QVD: Allocate surface pixels", 0x8876017Cu);
        throw OutOfMemoryException("QVD: Allocate surface pixels");
    }
}

void QVD_Surface::DeallocatePixels()
{
    delete palette;
    palette = nullptr;
    // The object field decides who owns the memory. While a device surface is locked, pixels
    // points into the image's own bytes and must not reach delete[].
    if (object) {
        DeleteDeviceImage(ImageOf(this));
        object = nullptr;
    } else {
        delete[] static_cast<uint8_t*>(pixels);
    }
    pixels = nullptr;
}

// Width, height, format and flags keep their values. A second call releases nothing, because the
// pointers are null by then.
void QVD_Surface::Free()
{
    DeallocatePixels();
    pitch = 0;
    lockCount = 0;
    lockMode = 0;
}

// Forgets the pointers without releasing them, so a surface that holds pixels needs Free first.
void QVD_Surface::Clear()
{
    ClearRecord(*this);
    palette = nullptr;
}

uint32_t QVD_Surface::FindPixel(uint32_t colour) const
{
    if (format == QVD_FORMAT_P8)
        return palette ? NearestPaletteEntry(palette->colors, std::min<uint32_t>(palette->count, 256), colour) : 0;
    return ColorToPixel(format, colour, nullptr, 0);
}

uint32_t QVD_Surface::FindColor(uint32_t pixel) const
{
    if (format == QVD_FORMAT_P8)
        return palette ? palette->colors[pixel & 0xFF] : 0;
    return PixelToColor(format, pixel, nullptr);
}

void QVD_Surface::FillRect(const QVGR::Rect& rect, uint32_t pixel)
{
    // Clips in 64 bits to the surface: x -5 with width 10 fills columns 0 to 4. A negative width
    // or height puts the end before the start and counts as empty.
    const int64_t x0 = std::max<int64_t>(rect.x, 0);
    const int64_t y0 = std::max<int64_t>(rect.y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(rect.x) + rect.w, width);
    const int64_t y1 = std::min<int64_t>(int64_t(rect.y) + rect.h, height);
    if (x1 <= x0 || y1 <= y0)
        return;
    const int bpp = BytesPerPixel(format);
    if (bpp == 3)
        return;  // 24-bit surfaces are not filled
    // Tested after the clipping, so a fill that covers nothing is no error even on an unlocked
    // device surface.
    if (!pixels)
        ThrowInternal("QVD: FillRect on a surface that is not locked");
    uint8_t* start = static_cast<uint8_t*>(pixels) + y0 * pitch + x0 * bpp;
    FillPixels(start, pitch, uint32_t(x1 - x0), uint32_t(y1 - y0), bpp, pixel);
    MarkChanged(this);
}

void QVD_Surface::Copy(int x, int y, QVD_SurfaceOrTexture* destination)
{
    CopyRect(QVGR::Rect{0, 0, int32_t(width), int32_t(height)}, x, y, destination);
}

void QVD_Surface::CopyRect(const QVGR::Rect& source, int x, int y, QVD_SurfaceOrTexture* destination)
{
    if (!destination)
        return;
    int64_t sx, sy, dx, dy, w, h;
    // Clipping comes first: a copy that misses the destination returns before formats and locks
    // are checked. The destination's own size bounds it, so no row runs past either image.
    if (!ClipCopy(width, height, destination->width, destination->height, source, x, y, sx, sy, dx, dy, w, h))
        return;
    if (destination->format != format)
        ThrowInternal("QVD: CopyRect between different pixel formats");
    if (!pixels || !destination->pixels)
        ThrowInternal("QVD: CopyRect needs both images locked");
    const int bpp = BytesPerPixel(format);
    const uint8_t* from = static_cast<const uint8_t*>(pixels) + sy * pitch + sx * bpp;
    uint8_t* to = static_cast<uint8_t*>(destination->pixels) + dy * destination->pitch + dx * bpp;
    qvd::codegen::CopyRows(from, to, pitch, destination->pitch, size_t(w) * bpp, uint32_t(h));
    MarkChanged(destination);
}

void QVD_Surface::CopyToTexture(QVD_Texture* texture)
{
    CopyToTexture(texture, QVGR::Rect{0, 0, int32_t(width), int32_t(height)}, 0, 0);
}

void QVD_Surface::CopyToTexture(QVD_Texture* texture, const QVGR::Rect& rect, int x, int y)
{
    // Unlike CopyRect, this needs no locks and does not throw on a format mismatch; it just copies
    // nothing. The caller has to convert the surface to the texture's format beforehand.
    if (!texture || rect.w < 1 || rect.h < 1 || !ImageOf(texture) || texture->format != format)
        return;
    int64_t sx, sy, dx, dy, w, h;
    if (!ClipCopy(width, height, texture->width, texture->height, rect, x, y, sx, sy, dx, dy, w, h))
        return;
    int32_t srcPitch, dstPitch;
    const uint8_t* src = PixelMemory(this, srcPitch);
    uint8_t* dst = PixelMemory(texture, dstPitch);
    if (!src || !dst)
        return;
    const int bpp = BytesPerPixel(format);
    qvd::codegen::CopyRows(src + sy * srcPitch + sx * bpp, dst + dy * dstPitch + dx * bpp, srcPitch, dstPitch,
                           size_t(w) * bpp, uint32_t(h));
    MarkChanged(texture);
}

void QVD_Surface::Convert(QVD_FORMAT newFormat, uint32_t newFlags, uint32_t key)
{
    // Nothing to do when a surface made with the requested flags would keep
    // the flags this one has: the surface bit is always added, and the clear
    // at creation is not kept.
    const uint8_t kept = uint8_t((newFlags | QVD_SURFACE_SURFACE) & ~uint32_t(QVD_SURFACE_CLEAR));
    if (newFormat == format && kept == flags && key == 0)
        return;
    // No palette is made up here. P8 can be reached only from a P8 surface with a filled palette,
    // which the new surface then receives before the conversion reads it.
    if (newFormat == QVD_FORMAT_P8 && !(format == QVD_FORMAT_P8 && palette && palette->count > 0))
        ThrowInternal("QVD: Convert to P8 needs a palette (use Convert with a palette)");
    QVD_Surface* destination = QVD_CreateSurface(width, height, newFormat, newFlags);
    if (newFormat == QVD_FORMAT_P8)
        *destination->palette = *palette;
    _Convert(destination, key);
}

void QVD_Surface::Convert(const QVD_Palette* newPalette)
{
    if (!newPalette || newPalette->count == 0)
        ThrowInternal("QVD: Convert to an empty palette");
    // The new palette is copied before the old one is deleted, so a surface may be given its own
    // palette here.
    QVD_Surface* destination = QVD_CreateSurface(width, height, QVD_FORMAT_P8, flags);
    *destination->palette = *newPalette;
    if (destination->palette->count > 256)
        destination->palette->count = 256;
    _Convert(destination, 0);
}

// Takes ownership of destination: it is either emptied and freed by the takeover or freed when the
// conversion throws. This surface keeps its old pixels until the conversion has succeeded.
void QVD_Surface::_Convert(QVD_Surface* destination, uint32_t key)
{
    try {
        {
            // The inner block ends both locks before the takeover. Otherwise the guard would
            // unlock a destination that has already been freed.
            ScopedLock d(destination, QVD_LOCK_WRITE);
            ScopedLock s(this, QVD_LOCK_READ);
            RunConversion(this, palette, destination, key);
        }
        TakeoverPixelsFromOtherSurfaceAndFreeIt(destination);
    } catch (...) {
        QVD_FreeSurface(destination);
        throw;
    }
}

// Moves the pointers instead of copying pixels. The other surface's pointers are nulled before it
// is freed, since its destructor would release the memory just taken over. Passing the surface
// itself is ignored, as its pixels would be deleted first.
void QVD_Surface::TakeoverPixelsFromOtherSurfaceAndFreeIt(QVD_Surface* other)
{
    if (!other || other == this)
        return;
    DeallocatePixels();
    width = other->width;
    height = other->height;
    object = other->object;
    palette = other->palette;
    pixels = other->pixels;
    pitch = other->pitch;
    format = other->format;
    flags = other->flags;
    other->object = nullptr;
    other->palette = nullptr;
    other->pixels = nullptr;
    QVD_FreeSurface(other);
}

// Only the width and height of the rectangle count; its position is ignored. The result is built
// in a separate surface, so a failure leaves this one unchanged.
void QVD_Surface::Resize(const QVGR::Rect& rect, QVD_TEXTURE_FILTER_TYPE filter)
{
    (void)filter;  // every filter resizes to the nearest pixel
    if (rect.w == width && rect.h == height)
        return;
    if (rect.w < 0 || rect.h < 0)
        ThrowInternal("QVD: Resize to a negative size");
    QVD_Surface* resized = QVD_CreateSurface(uint32_t(rect.w), uint32_t(rect.h), QVD_FORMAT(format), flags);
    try {
        // Resizing moves P8 indices without converting them, so they need the same palette to keep
        // their colours.
        if (palette && resized->palette)
            *resized->palette = *palette;
        {
            ScopedLock s(this, QVD_LOCK_READ);
            ScopedLock d(resized, QVD_LOCK_WRITE);
            qvd::codegen::ResizeParams p;
            p.bytesPerPixel = BytesPerPixel(format);
            p.src = static_cast<const uint8_t*>(pixels);
            p.srcPitch = pitch;
            p.srcWidth = width;
            p.srcHeight = height;
            p.dst = static_cast<uint8_t*>(resized->pixels);
            p.dstPitch = resized->pitch;
            p.dstWidth = resized->width;
            p.dstHeight = resized->height;
            // A heap surface with no area has no pixels. The resampling is then skipped, but the
            // takeover still sets the new size.
            if (p.src && p.dst) {
                qvd::codegen::ResizeJob job;
                job.Setup(p);
                job.Run();
            }
        }
        TakeoverPixelsFromOtherSurfaceAndFreeIt(resized);
    } catch (...) {
        QVD_FreeSurface(resized);
        throw;
    }
}

void QVD_Surface::Save(const char* file) { qvd::image::SaveSurface(*this, file); }

// ---- creators ----

QVD_Surface* QVD_CreateSurface(uint32_t w, uint32_t h, QVD_FORMAT fmt, uint32_t createFlags)
{
    return MakeOrFree(QVD_FreeSurface, [&](QVD_Surface& s) { s.Create(w, h, fmt, createFlags); });
}

QVD_Surface* QVD_CreateSurface(const char* file, uint32_t createFlags)
{
    return MakeOrFree(QVD_FreeSurface, [&](QVD_Surface& s) {
        // The throw happens inside the callback so that MakeOrFree frees the new surface.
        if (!s.Create(file, createFlags))
            qvd::image::ThrowNotRecognised(file);
    });
}

QVD_Surface* QVD_CreateSurface(QVD_SurfaceOrTexture* source, QVD_FORMAT fmt, uint32_t createFlags, uint32_t)
{
    // Wrapped as a plain Exception, the same type MakeOrFree passes on for faults raised further
    // down.
    if (!source)
        throw Exception(InternalException("QVD: Create surface from no source"));
    return MakeOrFree(QVD_FreeSurface, [&](QVD_Surface& s) {
        s.Create(source->width, source->height, fmt, createFlags);
        // Only surfaces have a palette field, so the flag must be tested before the cast. A P8
        // texture has no palette here, and its indices convert as black.
        const QVD_Palette* sourcePalette =
            (source->flags & QVD_SURFACE_SURFACE) ? static_cast<QVD_Surface*>(source)->palette : nullptr;
        if (fmt == QVD_FORMAT_P8) {
            if (!(source->format == QVD_FORMAT_P8 && sourcePalette && sourcePalette->count > 0))
                ThrowInternal("QVD: Convert to P8 needs a palette (use Convert with a palette)");
            *s.palette = *sourcePalette;
        }
        // The locks are released in reverse order when the callback ends, so the surface is handed
        // out unlocked.
        ScopedLock from(source, QVD_LOCK_READ);
        ScopedLock to(&s, QVD_LOCK_WRITE);
        RunConversion(source, sourcePalette, &s, 0);
    });
}

void QVD_FreeSurface(QVD_Surface* surface)
{
    if (!surface)
        return;
    delete surface;  // the destructor frees the pixels, operator delete the pool block
}
