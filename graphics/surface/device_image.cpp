// Device images, the sampling and render-target views, object pools and
// the fill helper.
#include <cstring>
#include <mutex>

#include "Exception.h"
#include "MemoryRoutines.h"
#include "SmallBlockPool.h"
#include "core/library.h"
#include "core/subsystems.h"
#include "surface/pixel_formats.h"
#include "surface/surface_internal.h"

namespace qvd::surface {

// The caller owns the image and gives it back through DeleteDeviceImage. Pixels start zeroed; an
// image with no area gets no bytes, which the view functions below report as an empty view.
DeviceImage* NewDeviceImage(uint32_t width, uint32_t height, int format, bool renderTarget)
{
    auto* image = new DeviceImage;
    image->width = width;
    image->height = height;
    image->format = format;
    image->renderTarget = renderTarget;
    image->pitch = HeapPitch(width, format);
    const size_t size = size_t(image->pitch) * height;
    if (size > 0)
        image->bytes.reset(new uint8_t[size]());
    return image;
}

void DeleteDeviceImage(DeviceImage* image) { delete image; }

// To be called after writing to a surface's pixels, so that the next SampleView converts them
// again instead of using the cached copy.
void MarkChanged(QVD_SurfaceOrTexture* s)
{
    if (DeviceImage* image = ImageOf(s))
        image->argbStale = true;
}

// Gives 32-bit pixels for sampling. A8R8G8B8 is read in place, while other formats go through a
// converted copy kept with the image. The view owns nothing and points into the image, so it must
// not outlive it.
ArgbView SampleView(QVD_Texture* texture)
{
    ArgbView view;
    DeviceImage* image = texture ? ImageOf(texture) : nullptr;
    if (!image || !image->bytes)
        return view;
    view.width = int(image->width);
    view.height = int(image->height);
    if (image->format == kFormatA8R8G8B8) {
        view.pixels = reinterpret_cast<const uint32_t*>(image->bytes.get());
        // View pitches count pixels, not bytes: a 256-byte row becomes 64.
        view.pitch = image->pitch / 4;
        return view;
    }
    // The size test catches the first use, when no copy has been made yet.
    if (image->argbStale || image->argb.size() != size_t(image->width) * image->height) {
        image->argb.resize(size_t(image->width) * image->height);
        const int bpp = BytesPerPixel(image->format);
        for (uint32_t y = 0; y < image->height; ++y) {
            const uint8_t* row = image->Row(y);
            uint32_t* out = image->argb.data() + size_t(y) * image->width;
            for (uint32_t x = 0; x < image->width; ++x) {
                const uint32_t p = LoadPixel(row + size_t(x) * bpp, bpp);
                // a texture has no palette: P8 texels show their index as grey
                out[x] = image->format == kFormatP8 ? 0xFF000000u | (p * 0x010101u)
                                                    : PixelToColor(image->format, p, nullptr);
            }
        }
        image->argbStale = false;
    }
    view.pixels = image->argb.data();
    view.pitch = int(image->width);
    return view;
}

// Gives direct write access to the image's own bytes, so only 4-byte formats qualify; others get
// an empty view.
TargetPixels RenderTargetView(QVD_Texture* texture)
{
    TargetPixels view;
    DeviceImage* image = texture ? ImageOf(texture) : nullptr;
    if (!image || !image->bytes || BytesPerPixel(image->format) != 4)
        return view;
    view.pixels = reinterpret_cast<uint32_t*>(image->bytes.get());
    view.width = int(image->width);
    view.height = int(image->height);
    view.pitch = image->pitch / 4;
    // Marked before any drawing happens, since writes through the returned pointer are not
    // reported back.
    image->argbStale = true;
    return view;
}

// ---- pools ----

namespace {

SmallBlockPool gSurfacePool;
SmallBlockPool gTexturePool;

void InitPoolsHook()
{
    InitObjectPools();
    InstallTextureAccess();
}

// Only one hook is supplied, and it both readies the pools and installs the texture access.
const qvd::core::SubsystemHooks kHooks = {"surfaces", InitPoolsHook, nullptr, nullptr, nullptr, nullptr};

} // namespace

// Can be called repeatedly: a pool that already has storage is left alone, along with the blocks
// it has handed out.
void InitObjectPools()
{
    if (!gSurfacePool.storage)
        gSurfacePool.Init(uint16_t(sizeof(QVD_Surface)), 32);
    if (!gTexturePool.storage)
        gTexturePool.Init(uint16_t(sizeof(QVD_Texture)), 32);
}

void DestroyObjectPools()
{
    gSurfacePool.Destroy();
    gTexturePool.Destroy();
}

uint32_t SurfacesInPool() { return gSurfacePool.UsedCount(); }
uint32_t TexturesInPool() { return gTexturePool.UsedCount(); }

// Readies the pools itself, so it does not rely on the subsystem hook having run.
void* AllocSurfaceBlock()
{
    InitObjectPools();
    return gSurfacePool.Alloc();
}
// The block must come from AllocSurfaceBlock; textures have a separate pool with its own block
// size.
void FreeSurfaceBlock(void* p) { gSurfacePool.Free(p); }
void* AllocTextureBlock()
{
    InitObjectPools();
    return gTexturePool.Alloc();
}
void FreeTextureBlock(void* p) { gTexturePool.Free(p); }

// ---- fill ----

void FillPixels(uint8_t* pixels, int32_t pitch, uint32_t width, uint32_t height, int bytesPerPixel, uint32_t value)
{
    if (width == 0 || height == 0)
        return;
    const MemoryRoutines& m = qvd::core::LibraryMemoryRoutines();
    const size_t rowBytes = size_t(width) * size_t(bytesPerPixel);
    switch (bytesPerPixel) {
    case 1:
        m.FillMemoryRect8(pixels, pitch, rowBytes, height, uint8_t(value));
        break;
    case 2:
        m.FillMemoryRect16(pixels, pitch, rowBytes, height, uint16_t(value));
        break;
    case 3:  // no 24-bit routine: pixel by pixel (red, green, blue bytes)
        // The value 0x112233 is stored as the bytes 11 22 33. The row offset is computed as
        // signed, so a negative pitch steps backwards through memory.
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                StorePixel(pixels + ptrdiff_t(y) * pitch + x * 3, 3, value);
        break;
    case 4:
        m.FillMemoryRect32(pixels, pitch, rowBytes, height, value);
        break;
    // Other pixel sizes leave the memory untouched.
    default:
        break;
    }
}

} // namespace qvd::surface

// Lets code outside reach the hook table, which is local to this source.
const qvd::core::SubsystemHooks& qvd::core::SurfaceSubsystem() { return qvd::surface::kHooks; }
