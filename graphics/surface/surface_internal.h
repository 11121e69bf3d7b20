// Internals of surfaces and textures shared by the library's parts: the
// device image behind textures and device surfaces, the object pools, and
// the views the raster device samples and renders into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "Exception.h"
#include "vantrel_qvd.h"

namespace qvd::render {
struct TextureAccess;
}

namespace qvd::surface {

// The pixels of a texture or of a device surface (QVD_SURFACE_D3D). Rows are
// padded to 8 bytes like heap surfaces. For sampling, formats other than
// A8R8G8B8 keep a 32-bit ARGB copy that is rebuilt after the pixels change.
struct DeviceImage {
    std::unique_ptr<uint8_t[]> bytes;
    int32_t pitch = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    int format = 0;
    bool renderTarget = false;
    std::vector<uint32_t> argb;  // sampling copy (formats other than A8R8G8B8)
    bool argbStale = true;

    uint8_t* Row(uint32_t y) { return bytes.get() + size_t(y) * size_t(pitch); }
};

DeviceImage* NewDeviceImage(uint32_t width, uint32_t height, int format, bool renderTarget);
void DeleteDeviceImage(DeviceImage* image);
inline DeviceImage* ImageOf(const QVD_SurfaceOrTexture* s) { return static_cast<DeviceImage*>(s->object); }
// The pixels of an object changed (write lock, upload, clear, render).
void MarkChanged(QVD_SurfaceOrTexture* s);

// The 32-bit ARGB texels of a texture for sampling; pitch in texels. Empty
// (null pixels) for a texture without an image.
struct ArgbView {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};
ArgbView SampleView(QVD_Texture* texture);
// The pixels a render-target texture is drawn into (32-bit formats only).
struct TargetPixels {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};
TargetPixels RenderTargetView(QVD_Texture* texture);

// Object pools of 1,024 surfaces and 1,024 textures; made on first use when
// QVD_Init has not made them.
void InitObjectPools();
void DestroyObjectPools();
uint32_t SurfacesInPool();
void* AllocSurfaceBlock();
void FreeSurfaceBlock(void* block);
void* AllocTextureBlock();
void FreeTextureBlock(void* block);
uint32_t TexturesInPool();
// Every field of the common record zero: no pixels, no image, not locked.
inline void ClearRecord(QVD_SurfaceOrTexture& s)
{
    s.width = 0;
    s.height = 0;
    s.pixels = nullptr;
    s.pitch = 0;
    s.format = 0;
    s.lockCount = 0;
    s.lockMode = 0;
    s.flags = 0;
    s.object = nullptr;
}

// operator new of the pooled classes: a block of the pool for the class
// itself, the general heap for any other size.
inline void* PoolOrHeapBlock(std::size_t size, std::size_t blockSize, void* (*alloc)())
{
    return size == blockSize ? alloc() : ::operator new(size);
}

// A new object, set up by make(*object); when that fails, the object is
// freed again (with free) and the fault passed on: an Exception as a plain
// Exception, anything else as it was.
template <typename T, typename Make>
T* MakeOrFree(void (*free)(T*), Make make)
{
    T* object = new T;
    try {
        make(*object);
    } catch (const Exception& e) {
        free(object);
        throw Exception(e);
    } catch (...) {
        free(object);
        throw;
    }
    return object;
}

// Render queue link: draws the queue when a queued batch uses the texture
// (before the texture's pixels are released or replaced).
void FlushIfTextureQueued(QVD_Texture* texture);
// Gives the render queue the views above (once; also done by QVD_Init).
void InstallTextureAccess();
// The access functions themselves (for tests that install them by hand).
qvd::render::TextureAccess SurfaceTextureAccess();

// Holds a lock of a surface or texture for a scope.
class ScopedLock {
public:
    ScopedLock(QVD_SurfaceOrTexture* s, QVD_LOCK_MODE mode) : s_(s) { s_->Lock(mode); }
    ~ScopedLock() { s_->Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    QVD_SurfaceOrTexture* s_;
};

// Fills rows of a pixel area with one pixel value (1, 2, 3 or 4 bytes).
void FillPixels(uint8_t* pixels, int32_t pitch, uint32_t width, uint32_t height, int bytesPerPixel,
                uint32_t value);

} // namespace qvd::surface
