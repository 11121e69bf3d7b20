// Surfaces and textures: formats, colour converters, creation, locking,
// filling, copying, uploads, conversion and resizing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Exception.h"
#include "surface/pixel_formats.h"
#include "surface/surface_internal.h"
#include "surface_helpers.h"
#include "vantrel_qvd.h"

using namespace surface_tests;

namespace {

} // namespace

TEST(SurfaceFormats, HeapPitchIsRowBytesRoundedUpToEight)
{
    // Row bytes are width times pixel size: 3 x 2 = 6 and 5 x 1 = 5 both round up to 8, while 3 x
    // 3 = 9 needs 16.
    SurfaceHolder a{QVD_CreateSurface(3, 2, QVD_FORMAT_R5G6B5, 0)};
    EXPECT_EQ(a->pitch, 8);
    SurfaceHolder b{QVD_CreateSurface(5, 1, QVD_FORMAT_P8, 0)};
    EXPECT_EQ(b->pitch, 8);
    SurfaceHolder c{QVD_CreateSurface(3, 1, QVD_FORMAT_R8G8B8, 0)};
    EXPECT_EQ(c->pitch, 16);
    EXPECT_EQ(a->flags & QVD_SURFACE_SURFACE, QVD_SURFACE_SURFACE);
    EXPECT_NE(a->pixels, nullptr);  // heap surfaces always show their pixels
}

TEST(SurfaceFormats, ColourConvertersFollowTheFormatRules)
{
    // toPixel picks the direction: true sends in through FindPixel (ARGB to stored value), false
    // through FindColor (stored value to ARGB).
    struct Case {
        QVD_FORMAT format;
        bool toPixel;
        uint32_t in, out;
    };
    // Narrowing drops low bits: 0x80 becomes 16 in five bits and 32 in six, so grey 0x808080 packs
    // to 0x8410. Widening repeats them, so the nibbles of 0x1234 give 0x11223344. One-bit alpha is
    // set from 0x80 up and clear at 0x7F. Formats without alpha read back as opaque, yet X8R8G8B8
    // stores the top byte it is given.
    const Case cases[] = {
        {QVD_FORMAT_R5G6B5, true, 0xFF808080, 0x8410},     {QVD_FORMAT_R5G6B5, false, 0xF800, 0xFFFF0000},
        {QVD_FORMAT_A4R4G4B4, true, 0xFF102030, 0xF123},   {QVD_FORMAT_A4R4G4B4, false, 0x1234, 0x11223344},
        {QVD_FORMAT_A1R5G5B5, true, 0x80FF0000, 0xFC00},   {QVD_FORMAT_A1R5G5B5, true, 0x7FFF0000, 0x7C00},
        {QVD_FORMAT_A1R5G5B5, false, 0x8000, 0xFF000000},  {QVD_FORMAT_A1R5G5B5, false, 0x7FFF, 0x00FFFFFF},
        {QVD_FORMAT_R8G8B8, false, 0x00123456, 0xFF123456}, {QVD_FORMAT_X8R8G8B8, false, 0x00123456, 0xFF123456},
        {QVD_FORMAT_A8R8G8B8, false, 0x00123456, 0x00123456}, {QVD_FORMAT_X8R8G8B8, true, 0x80123456, 0x80123456},
        {QVD_FORMAT_R5G6B5, false, 0x001F, 0xFF0000FF},    {QVD_FORMAT_R5G6B5, false, 0x07E0, 0xFF00FF00},
    };
    for (const auto& c : cases) {
        SurfaceHolder s{QVD_CreateSurface(1, 1, c.format, 0)};
        EXPECT_EQ(c.toPixel ? s->FindPixel(c.in) : s->FindColor(c.in), c.out)
            << "format " << c.format << (c.toPixel ? " FindPixel " : " FindColor ") << std::hex << c.in;
    }
}

TEST(SurfaceFormats, NearestPaletteEntryPicksTheLaterOfEqualDistances)
{
    SurfaceHolder s{QVD_CreateSurface(1, 1, QVD_FORMAT_P8, 0)};
    s->palette->AddColor(0xFF000010);
    s->palette->AddColor(0xFF000030);
    // 0x20 is 16 above 0x10 and 16 below 0x30, so the tie goes to index 1. Below, 0x11 is 1 away
    // from the first entry and 31 from the second, so index 0 wins without a tie.
    EXPECT_EQ(s->FindPixel(0xFF000020), 1u);  // both 16 away
    EXPECT_EQ(s->FindPixel(0xFF000011), 0u);
    EXPECT_EQ(s->FindColor(1), 0xFF000030u);
    SurfaceHolder empty{QVD_CreateSurface(1, 1, QVD_FORMAT_P8, 0)};
    EXPECT_EQ(empty->FindPixel(0xFFFFFFFF), 0u);  // an empty palette gives index 0
}

TEST(SurfaceCreate, ClearFlagFillsOpaqueBlackAndIsDropped)
{
    for (QVD_FORMAT f : {QVD_FORMAT_A8R8G8B8, QVD_FORMAT_X8R8G8B8, QVD_FORMAT_A4R4G4B4, QVD_FORMAT_A1R5G5B5,
                         QVD_FORMAT_R5G6B5, QVD_FORMAT_R8G8B8}) {
        // The D3D flag makes the clear run on a device surface, whose pixels stay null until a
        // lock; hence the Lock before PixelAt.
        SurfaceHolder s{QVD_CreateSurface(3, 2, f, QVD_SURFACE_CLEAR | QVD_SURFACE_D3D)};
        EXPECT_EQ(s->flags & QVD_SURFACE_CLEAR, 0);
        s->Lock(QVD_LOCK_READ);
        // The check goes through FindColor because the stored value of opaque black differs by
        // format: 0xF000 in A4R4G4B4, 0 in R5G6B5. Both read back as 0xFF000000.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(s->FindColor(PixelAt(s.s, x, y)), 0xFF000000u) << "format " << f;
        s->Unlock();
    }
}

TEST(SurfaceCreate, BadFormatsAndSizesThrowAndGiveThePoolBlockBack)
{
    // The pool is compared with its count at the start, so surfaces held elsewhere don't matter.
    const uint32_t before = qvd::surface::SurfacesInPool();
    for (int f : {0, 8, -1}) {
        const Exception e = CaughtException([&] { QVD_CreateSurface(4, 4, QVD_FORMAT(f), 0); });
        EXPECT_EQ(e.kind, kExceptionInternal);
    }
    // Here the format is valid and the width alone is the reason for the throw.
    EXPECT_EQ(CaughtException([] { QVD_CreateSurface(70000, 1, QVD_FORMAT_P8, 0); }).kind, kExceptionInternal);
    EXPECT_EQ(qvd::surface::SurfacesInPool(), before);
    // A successful creation raises the count by exactly one, which shows that the unchanged count
    // above comes from blocks being returned and not from a counter that stands still.
    SurfaceHolder s{QVD_CreateSurface(1, 1, QVD_FORMAT_P8, 0)};
    EXPECT_EQ(qvd::surface::SurfacesInPool(), before + 1);
}

TEST(SurfaceCreate, ZeroSizedSurfaceHasNoPixelsAndConvertsToNothing)
{
    // One zero side is enough for an empty image, even with a height of 5. Convert must still
    // change the format, and Resize must cope with having no source pixel to read.
    SurfaceHolder s{QVD_CreateSurface(0, 5, QVD_FORMAT_A8R8G8B8, 0)};
    EXPECT_EQ(s->pixels, nullptr);
    s->Convert(QVD_FORMAT_R5G6B5, 0, 0);
    EXPECT_EQ(s->format, QVD_FORMAT_R5G6B5);
    s->Resize(QVGR::Rect{0, 0, 4, 4}, QVD_FILTER_POINT);
    EXPECT_EQ(s->width, 4);
}

TEST(SurfaceLock, DeviceSurfaceShowsPixelsOnlyWhileLockedAndNests)
{
    SurfaceHolder s{QVD_CreateSurface(4, 4, QVD_FORMAT_A8R8G8B8, QVD_SURFACE_D3D)};
    EXPECT_EQ(s->pixels, nullptr);
    EXPECT_EQ(s->pitch, 0);
    // The pitch describes the whole image row, 4 pixels x 4 bytes = 16, although the locked
    // rectangle is just 2 pixels wide.
    void* a = s->Lock(QVD_LOCK_WRITE, QVGR::Rect{1, 1, 2, 2});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(s->pitch, 16);
    EXPECT_EQ(s->lockMode, QVD_LOCK_WRITE);
    void* b = s->Lock(QVD_LOCK_READ);  // nested: same pointer, mode of the outer lock
    EXPECT_EQ(a, b);
    EXPECT_EQ(s->lockCount, 2);
    EXPECT_EQ(s->lockMode, QVD_LOCK_WRITE);
    // This takes the count from 2 to 1, so the pixels must stay visible; the next Unlock reaches 0
    // and hides pixels and pitch again.
    s->Unlock();
    EXPECT_EQ(s->pixels, a);
    s->Unlock();
    EXPECT_EQ(s->pixels, nullptr);
    EXPECT_EQ(s->pitch, 0);
    s->Unlock();  // an unlock too many is ignored
    EXPECT_EQ(s->lockCount, 0);
}

TEST(SurfaceLock, PixelsAddressPixelZeroWhateverRectangleIsLocked)
{
    SurfaceHolder s{QVD_CreateSurface(4, 4, QVD_FORMAT_R5G6B5, QVD_SURFACE_D3D)};
    s->Lock(QVD_LOCK_WRITE);
    // The mark goes into pixel (0, 0), outside the rectangle locked next. If pixels pointed at
    // that rectangle's corner, PixelAt(0, 0) would read pixel (2, 3) instead, and the helpers
    // could not use image coordinates under a partial lock.
    SetPixelAt(s.s, 0, 0, 0x1234);
    s->Unlock();
    s->Lock(QVD_LOCK_READ, QVGR::Rect{2, 3, 1, 1});
    EXPECT_EQ(PixelAt(s.s, 0, 0), 0x1234u);
    s->Unlock();
}

TEST(SurfaceLock, RectangleOutsideTheImageThrows)
{
    SurfaceHolder s{QVD_CreateSurface(4, 4, QVD_FORMAT_A8R8G8B8, QVD_SURFACE_D3D)};
    // Rectangles are x, y, width, height: 3 + 2 = 5 passes the width of 4. Unlike fills and
    // copies, a lock is refused and not clipped.
    EXPECT_EQ(CaughtException([&] { s->Lock(QVD_LOCK_READ, QVGR::Rect{3, 0, 2, 1}); }).kind, kExceptionInternal);
    EXPECT_EQ(CaughtException([&] { s->Lock(QVD_LOCK_READ, QVGR::Rect{-1, 0, 1, 1}); }).kind, kExceptionInternal);
    // A refused lock does not count, so the caller owes no Unlock for it.
    EXPECT_EQ(s->lockCount, 0);
}

TEST(SurfaceFill, FillRectIsClippedUsesThePixelValueAndSkips24Bit)
{
    SurfaceHolder s{QVD_CreateSurface(4, 3, QVD_FORMAT_R5G6B5, 0)};
    // Clipping leaves columns 0 and 1 (-2 + 4 = 2 is the end) and rows 1 and 2. 0xABCD is stored
    // as it is, with no conversion from ARGB.
    s->FillRect(QVGR::Rect{-2, 1, 4, 10}, 0xABCD);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PixelAt(s.s, x, y), (y >= 1 && x < 2) ? 0xABCDu : 0u) << x << "," << y;
    // A 24-bit fill is skipped without an exception, so the pixels keep the zeros a heap surface
    // starts with.
    SurfaceHolder rgb{QVD_CreateSurface(2, 2, QVD_FORMAT_R8G8B8, 0)};
    rgb->FillRect(QVGR::Rect{0, 0, 2, 2}, 0xFFFFFF);
    EXPECT_EQ(PixelAt(rgb.s, 1, 1), 0u);
    // An unlocked device surface has no pixels to write, so a fill that hits the image throws.
    // Clipping comes first, which is why the fill at (5, 5) below returns quietly on the same
    // surface.
    SurfaceHolder dev{QVD_CreateSurface(2, 2, QVD_FORMAT_A8R8G8B8, QVD_SURFACE_D3D)};
    EXPECT_EQ(CaughtException([&] { dev->FillRect(QVGR::Rect{0, 0, 1, 1}, 1); }).kind, kExceptionInternal);
    dev->FillRect(QVGR::Rect{5, 5, 1, 1}, 1);  // nothing to fill: no lock needed
}

namespace {

// A 6 x 4 A8R8G8B8 surface whose pixel (x, y) holds y * 16 + x.
QVD_Surface* NumberedSurface()
{
    // With x below 16 each number belongs to one pixel and tells where it came from: 37 = 2 * 16 +
    // 5 is pixel (5, 2). The caller owns the surface and must free it, here through a
    // SurfaceHolder.
    QVD_Surface* s = QVD_CreateSurface(6, 4, QVD_FORMAT_A8R8G8B8, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            SetPixelAt(s, x, y, uint32_t(y * 16 + x));
    return s;
}

} // namespace

TEST(SurfaceCopy, CopyRectClipsAgainstBothImages)
{
    SurfaceHolder src{NumberedSurface()};
    struct Case {
        const char* what;
        QVGR::Rect rect;
        int x, y;
        // expected destination (4 x 3, filled with 0xEE before) as source numbers, 0xEE untouched
        uint32_t expected[3][4];
    };
    // 0xEE is 238, well above the highest source number 3 * 16 + 5 = 53, so an untouched pixel
    // can't be taken for a copied one.
    const uint32_t E = 0xEE;
    // Cutting one image shifts the other. A destination x of -2 skips source columns 0 and 1, so
    // the row starts with 2. Rectangle {-1, -1, 3, 3} loses its first row and column, so pixel (0,
    // 0) lands at (1, 1) and not at (0, 0). Rectangle {4, 2, 5, 5} shrinks to 2 x 2 and begins
    // with 2 * 16 + 4 = 36.
    const Case cases[] = {
        {"negative x starts two columns in", {0, 0, 6, 1}, -2, 0, {{2, 3, 4, 5}, {E, E, E, E}, {E, E, E, E}}},
        {"cut at the destination's edges", {0, 0, 6, 4}, 2, 1, {{E, E, E, E}, {E, E, 0, 1}, {E, E, 16, 17}}},
        {"source beyond its right and bottom", {4, 2, 5, 5}, 0, 0, {{36, 37, E, E}, {52, 53, E, E}, {E, E, E, E}}},
        {"negative source start moves the destination", {-1, -1, 3, 3}, 0, 0, {{E, E, E, E}, {E, 0, 1, E}, {E, 16, 17, E}}},
        {"nothing past the destination", {0, 0, 2, 2}, 4, 0, {{E, E, E, E}, {E, E, E, E}, {E, E, E, E}}},
        {"source entirely outside", {6, 0, 2, 2}, 0, 0, {{E, E, E, E}, {E, E, E, E}, {E, E, E, E}}},
    };
    for (const auto& c : cases) {
        // Each case gets a new destination, so pixels copied by an earlier case can't pass for a
        // result of this one.
        SurfaceHolder dst{QVD_CreateSurface(4, 3, QVD_FORMAT_A8R8G8B8, 0)};
        dst->FillRect(QVGR::Rect{0, 0, 4, 3}, E);
        src->CopyRect(c.rect, c.x, c.y, dst.s);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(PixelAt(dst.s, x, y), c.expected[y][x]) << c.what << " at " << x << "," << y;
    }
}

TEST(SurfaceCopy, CopyRectRefusesOtherFormatsAndUnlockedImages)
{
    SurfaceHolder src{NumberedSurface()};
    SurfaceHolder small{QVD_CreateSurface(4, 4, QVD_FORMAT_R5G6B5, 0)};
    EXPECT_EQ(CaughtException([&] { src->CopyRect(QVGR::Rect{0, 0, 2, 2}, 0, 0, small.s); }).kind, kExceptionInternal);
    // The format matches here; what is missing is the lock. CopyRect and Copy don't lock a device
    // surface themselves, so the caller must do it first, as the next lines show.
    SurfaceHolder dev{QVD_CreateSurface(4, 4, QVD_FORMAT_A8R8G8B8, QVD_SURFACE_D3D)};
    EXPECT_EQ(CaughtException([&] { src->Copy(0, 0, dev.s); }).kind, kExceptionInternal);
    dev->Lock(QVD_LOCK_WRITE);
    // Moving the image one column left puts source pixel (1, 3) at (0, 3): 3 * 16 + 1 = 49.
    src->Copy(-1, 0, dev.s);
    EXPECT_EQ(PixelAt(dev.s, 0, 3), 49u);
    dev->Unlock();
}

TEST(SurfaceUpload, CopyToTextureClipsAndRefusesOtherFormats)
{
    SurfaceHolder src{NumberedSurface()};
    TextureHolder tex{QVD_CreateTexture(4, 4, QVD_FORMAT_A8R8G8B8, QVD_TEXTURE_SYSTEMMEM)};
    tex->Clear(0x000000EE);
    // The source has columns 4 and 5 left of the four asked for, and the texture has room for
    // column 3 alone. So one column of two rows arrives: 4 at (3, 1) and 16 + 4 = 20 at (3, 2).
    // The texture is not locked by the caller, in contrast to a device surface given to CopyRect.
    src->CopyToTexture(tex.t, QVGR::Rect{4, 0, 4, 2}, 3, 1);
    tex->Lock(QVD_LOCK_READ);
    EXPECT_EQ(PixelAt(tex.t, 3, 1), 4u);
    EXPECT_EQ(PixelAt(tex.t, 3, 2), 20u);
    EXPECT_EQ(PixelAt(tex.t, 2, 1), 0xEEu);
    EXPECT_EQ(PixelAt(tex.t, 3, 3), 0xEEu);
    tex->Unlock();
    // A texture of another format is left alone without an exception, where CopyRect throws; the
    // zeros it was created with remain.
    TextureHolder other{QVD_CreateTexture(4, 4, QVD_FORMAT_R5G6B5, 0)};
    src->CopyToTexture(other.t);
    other->Lock(QVD_LOCK_READ);
    EXPECT_EQ(PixelAt(other.t, 0, 0), 0u);
    other->Unlock();
}

TEST(SurfaceConvert, SameFormatFlagsAndNoKeyLeavesTheSurfaceUntouched)
{
    SurfaceHolder s{NumberedSurface()};
    // An unchanged pixel pointer stands for "nothing was rebuilt". Passing 0 and passing
    // QVD_SURFACE_SURFACE must count as the same request, because the surface carries that flag by
    // itself.
    void* before = s->pixels;
    s->Convert(QVD_FORMAT_A8R8G8B8, 0, 0);
    EXPECT_EQ(s->pixels, before);
    s->Convert(QVD_FORMAT_A8R8G8B8, QVD_SURFACE_SURFACE, 0);
    EXPECT_EQ(s->pixels, before);
}

TEST(SurfaceConvert, AskingForTheClearAtCreationIsStillNothingToDo)
{
    // A P8 surface with two equal palette entries: a conversion would match
    // every pixel again and move index 0 to the later entry.
    SurfaceHolder p8{QVD_CreateSurface(2, 1, QVD_FORMAT_P8, 0)};
    // Ties go to the later entry, so a second matching would turn index 0 into 1 with no visible
    // change of colour. Checking the indices reveals it.
    p8->palette->AddColor(0xFF112233);
    p8->palette->AddColor(0xFF112233);
    SetPixelAt(p8.s, 0, 0, 0);
    SetPixelAt(p8.s, 1, 0, 1);
    void* before = p8->pixels;
    p8->Convert(QVD_FORMAT_P8, QVD_SURFACE_CLEAR, 0);
    EXPECT_EQ(p8->pixels, before);
    // The clear flag must neither trigger work nor be stored in flags, or the next comparison of
    // flags would see a difference.
    EXPECT_EQ(p8->flags, QVD_SURFACE_SURFACE);
    EXPECT_EQ(PixelAt(p8.s, 0, 0), 0u);
    EXPECT_EQ(PixelAt(p8.s, 1, 0), 1u);

    SurfaceHolder d3d{QVD_CreateSurface(2, 2, QVD_FORMAT_A8R8G8B8, QVD_SURFACE_D3D | QVD_SURFACE_CLEAR)};
    ASSERT_EQ(d3d->flags, QVD_SURFACE_SURFACE | QVD_SURFACE_D3D);
    // An unlocked device surface shows null pixels, so the device object takes the place of the
    // pixel pointer as the sign that nothing was rebuilt.
    void* object = d3d->object;
    d3d->Convert(QVD_FORMAT_A8R8G8B8, QVD_SURFACE_D3D | QVD_SURFACE_CLEAR, 0);
    EXPECT_EQ(d3d->object, object);
    d3d->Convert(QVD_FORMAT_A8R8G8B8, QVD_SURFACE_SURFACE | QVD_SURFACE_D3D, 0);
    EXPECT_EQ(d3d->object, object);
    // A flag the surface does not have is work to do: here, heap pixels.
    d3d->Convert(QVD_FORMAT_A8R8G8B8, QVD_SURFACE_CLEAR, 0);
    EXPECT_EQ(d3d->object, nullptr);
    EXPECT_EQ(d3d->flags, QVD_SURFACE_SURFACE);
    // Heap pixels can be read without a lock, and the black from the clear at creation is still
    // there after the move.
    EXPECT_EQ(PixelAt(d3d.s, 1, 1), 0xFF000000u);
}

TEST(SurfaceConvert, KeyedConversionClearsAlphaOfKeyPixelsOnly)
{
    SurfaceHolder s{QVD_CreateSurface(2, 1, QVD_FORMAT_X8R8G8B8, 0)};
    SetPixelAt(s.s, 0, 0, 0x00FF00FF);
    SetPixelAt(s.s, 1, 0, 0x00123456);
    // The stored 0x00FF00FF has a zero top byte but reads as 0xFFFF00FF, since X8R8G8B8 counts as
    // opaque, and so equals the key. Its colour stays and its alpha becomes 0, while the other
    // pixel gains alpha 0xFF.
    s->Convert(QVD_FORMAT_A8R8G8B8, QVD_SURFACE_D3D, 0xFFFF00FF);
    EXPECT_EQ(s->format, QVD_FORMAT_A8R8G8B8);
    EXPECT_EQ(s->flags & QVD_SURFACE_D3D, QVD_SURFACE_D3D);
    // The result is a device surface, so its pixels are hidden until the lock below.
    EXPECT_EQ(s->pixels, nullptr);
    s->Lock(QVD_LOCK_READ);
    EXPECT_EQ(PixelAt(s.s, 0, 0), 0x00FF00FFu);
    EXPECT_EQ(PixelAt(s.s, 1, 0), 0xFF123456u);
    s->Unlock();
}

TEST(SurfaceConvert, PaletteConversionsMatchNearestAndKeepPalettes)
{
    SurfaceHolder s{QVD_CreateSurface(3, 1, QVD_FORMAT_A8R8G8B8, 0)};
    SetPixelAt(s.s, 0, 0, 0xFF000000);
    SetPixelAt(s.s, 1, 0, 0xFFF0F0F0);
    SetPixelAt(s.s, 2, 0, 0xFF202020);
    QVD_Palette pal;
    pal.AddColor(0xFF000000);
    pal.AddColor(0xFFFFFFFF);
    // Each channel of 0xF0F0F0 is 15 from white and 240 from black, so it gets index 1; 0x202020
    // is 32 from black and 223 from white, so it gets index 0.
    s->Convert(&pal);
    ASSERT_EQ(s->format, QVD_FORMAT_P8);
    ASSERT_NE(s->palette, nullptr);
    EXPECT_EQ(s->palette->count, 2u);
    EXPECT_EQ(PixelAt(s.s, 0, 0), 0u);
    EXPECT_EQ(PixelAt(s.s, 1, 0), 1u);
    EXPECT_EQ(PixelAt(s.s, 2, 0), 0u);
    // P8 to P8 through a change of flags keeps the palette and the indices
    s->Convert(QVD_FORMAT_P8, QVD_SURFACE_D3D, 0);
    ASSERT_NE(s->palette, nullptr);
    EXPECT_EQ(s->palette->count, 2u);
    s->Lock(QVD_LOCK_READ);
    EXPECT_EQ(PixelAt(s.s, 1, 0), 1u);
    s->Unlock();
    // and back to colours
    s->Convert(QVD_FORMAT_A8R8G8B8, 0, 0);
    // The way back goes through the palette: pixel 1 is now white and not the 0xF0F0F0 it started
    // as.
    EXPECT_EQ(PixelAt(s.s, 1, 0), 0xFFFFFFFFu);
}

TEST(SurfaceConvert, ConvertingToP8WithoutPaletteIsRefused)
{
    SurfaceHolder s{NumberedSurface()};
    EXPECT_EQ(CaughtException([&] { s->Convert(QVD_FORMAT_P8, 0, 0); }).kind, kExceptionInternal);
    // A palette without entries is refused just like a missing one, as there is no index to match
    // to.
    QVD_Palette empty;
    EXPECT_EQ(CaughtException([&] { s->Convert(&empty); }).kind, kExceptionInternal);
    // The refusal must come before anything is changed, so that the caller keeps a usable surface.
    EXPECT_EQ(s->format, QVD_FORMAT_A8R8G8B8);  // left as it was
}

TEST(SurfaceConvert, CreateSurfaceFromSourceConvertsAndUsesTheSourcePalette)
{
    SurfaceHolder p8{QVD_CreateSurface(2, 1, QVD_FORMAT_P8, 0)};
    p8->palette->AddColor(0xFF112233);
    p8->palette->AddColor(0x80445566);
    // Pixel 0 is not written: heap pixels start at zero, which is index 0 here. The alpha 0x80 of
    // entry 1 must survive the conversion, as palette colours carry their own alpha.
    SetPixelAt(p8.s, 1, 0, 1);
    SurfaceHolder argb{QVD_CreateSurface(p8.s, QVD_FORMAT_A8R8G8B8, 0, 0)};
    EXPECT_EQ(PixelAt(argb.s, 0, 0), 0xFF112233u);
    EXPECT_EQ(PixelAt(argb.s, 1, 0), 0x80445566u);
    TextureHolder tex{QVD_CreateTexture(2, 1, QVD_FORMAT_R5G6B5, 0)};
    tex->Clear(0xFFFF0000);
    SurfaceHolder fromTexture{QVD_CreateSurface(tex.t, QVD_FORMAT_X8R8G8B8, 0, 0)};
    EXPECT_EQ(PixelAt(fromTexture.s, 1, 0), 0x00FF0000u);  // R5G6B5 into a format without alpha: top byte 0
    // The texture was passed in unlocked, so a lock taken on it to read its pixels must be
    // released again.
    EXPECT_EQ(tex->lockCount, 0);
}

TEST(SurfaceResize, NearestPixelsForEveryPixelSizeAndPaletteKept)
{
    // The four formats have pixels of 1, 2, 3 and 4 bytes.
    for (QVD_FORMAT f : {QVD_FORMAT_P8, QVD_FORMAT_R5G6B5, QVD_FORMAT_R8G8B8, QVD_FORMAT_A8R8G8B8}) {
        SurfaceHolder s{QVD_CreateSurface(4, 4, f, 0)};
        // Sixteen entries give each of the pixel values 0 to 15 a palette index that exists.
        if (f == QVD_FORMAT_P8)
            for (int i = 0; i < 16; ++i)
                s->palette->AddColor(0xFF000000u | uint32_t(i));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                SetPixelAt(s.s, x, y, uint32_t(y * 4 + x));
        // Doubling repeats each pixel in a 2 x 2 block, so (5, 3) shows the old (2, 1), which is 1
        // * 4 + 2 = 6. The values are unblended even though the linear filter is asked for.
        s->Resize(QVGR::Rect{0, 0, 8, 8}, QVD_FILTER_LINEAR);
        ASSERT_EQ(s->width, 8);
        ASSERT_EQ(s->height, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(PixelAt(s.s, x, y), uint32_t((y / 2) * 4 + x / 2)) << "format " << f;
        // The second resize starts from the 8 x 8 result. Its columns 0, 2 and 5 came from
        // original columns 0, 1 and 2, so the last pixel is 2 * 4 + 2 = 10.
        s->Resize(QVGR::Rect{0, 0, 3, 3}, QVD_FILTER_POINT);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)  // step 8/3: columns and rows 0, 2, 5 of the 8 x 8
                EXPECT_EQ(PixelAt(s.s, x, y), uint32_t((y * 8 / 3 / 2) * 4 + (x * 8 / 3) / 2)) << "format " << f;
        if (f == QVD_FORMAT_P8) {
            ASSERT_NE(s->palette, nullptr);
            EXPECT_EQ(s->palette->count, 16u);
        }
    }
}

TEST(SurfaceResize, ZeroSizeGivesAnEmptySurface)
{
    SurfaceHolder s{NumberedSurface()};
    // Width 0 is accepted and the height of 3 is kept; a negative width is an error.
    s->Resize(QVGR::Rect{0, 0, 0, 3}, QVD_FILTER_POINT);
    EXPECT_EQ(s->width, 0);
    EXPECT_EQ(s->height, 3);
    EXPECT_EQ(CaughtException([&] { s->Resize(QVGR::Rect{0, 0, -1, 3}, QVD_FILTER_POINT); }).kind,
              kExceptionInternal);
}

// ---- textures ----

TEST(TextureCreate, FailureCarriesSizeFormatAndResult)
{
    const uint32_t before = qvd::surface::TexturesInPool();
    const Exception e = CaughtException([] { QVD_CreateTexture(0, 3, QVD_FORMAT_A8R8G8B8, 0); });
    EXPECT_STREQ(e.message, "QVD: Create texture");
    // value1 packs the size as width | height << 14, so 0 x 3 gives 49152 and the 8 x 8 below
    // gives 131080. value2 holds the format asked for.
    EXPECT_EQ(e.value1, 0u | (3u << 14));
    EXPECT_EQ(e.value2, uint32_t(QVD_FORMAT_A8R8G8B8));
    EXPECT_NE(e.value3, 0u);
    const Exception f = CaughtException([] { QVD_CreateTexture(8, 8, QVD_FORMAT_NONE, 0); });
    EXPECT_EQ(f.value1, 8u | (8u << 14));
    EXPECT_EQ(CaughtException([] { QVD_CreateTexture(8, 8, QVD_FORMAT_R5G6B5, QVD_TEXTURE_RENDERTARGET); }).value2,
              uint32_t(QVD_FORMAT_R5G6B5));
    // None of the three failed creations may keep its pool block.
    EXPECT_EQ(qvd::surface::TexturesInPool(), before);
}

TEST(TextureCreate, FlagsPixelsAndLocking)
{
    TextureHolder t{QVD_CreateTexture(5, 3, QVD_FORMAT_A4R4G4B4, QVD_TEXTURE_SYSTEMMEM)};
    EXPECT_EQ(t->flags, QVD_SURFACE_TEXTURE | QVD_TEXTURE_SYSTEMMEM);
    EXPECT_EQ(t->pixels, nullptr);
    // Clear takes an ARGB colour, not a stored value, and works without a lock: 0xFF102030 becomes
    // 0xF123.
    t->Clear(0xFF102030);
    t->Lock(QVD_LOCK_READWRITE);
    // 5 pixels x 2 bytes = 10, rounded up to 16.
    EXPECT_EQ(t->pitch, 16);
    EXPECT_EQ(PixelAt(t.t, 4, 2), 0xF123u);
    t->Unlock();
    EXPECT_EQ(t->pixels, nullptr);
}

TEST(TextureUpdate, UpdateTextureCopiesMatchingTexturesOnly)
{
    TextureHolder sys{QVD_CreateTexture(2, 2, QVD_FORMAT_A8R8G8B8, QVD_TEXTURE_SYSTEMMEM)};
    TextureHolder dst{QVD_CreateTexture(2, 2, QVD_FORMAT_A8R8G8B8, 0)};
    TextureHolder wrong{QVD_CreateTexture(2, 3, QVD_FORMAT_A8R8G8B8, 0)};
    sys->Clear(0x11223344);
    // Equal size and format: the contents are copied with neither texture locked by the caller.
    // The 2 x 3 texture after it doesn't match, so the call does nothing, throws nothing and
    // leaves its zeros.
    sys->UpdateTexture(dst.t);
    sys->UpdateTexture(wrong.t);
    dst->Lock(QVD_LOCK_READ);
    EXPECT_EQ(PixelAt(dst.t, 1, 1), 0x11223344u);
    dst->Unlock();
    wrong->Lock(QVD_LOCK_READ);
    EXPECT_EQ(PixelAt(wrong.t, 1, 1), 0u);
    wrong->Unlock();
}

TEST(TextureSampling, ViewsShowArgbAndFollowChanges)
{
    TextureHolder x8{QVD_CreateTexture(2, 1, QVD_FORMAT_X8R8G8B8, 0)};
    x8->Lock(QVD_LOCK_WRITE);
    SetPixelAt(x8.t, 0, 0, 0x00123456);
    x8->Unlock();
    auto v = qvd::surface::SampleView(x8.t);
    ASSERT_NE(v.pixels, nullptr);
    EXPECT_EQ(v.pixels[0], 0xFF123456u);  // alpha forced
    TextureHolder rgb{QVD_CreateTexture(1, 1, QVD_FORMAT_R5G6B5, 0)};
    rgb->Clear(0xFFFF0000);
    // This first view must be taken before the write below; otherwise the later check would not
    // show that an existing view follows a change.
    EXPECT_EQ(qvd::surface::SampleView(rgb.t).pixels[0], 0xFFFF0000u);
    rgb->Lock(QVD_LOCK_WRITE);
    SetPixelAt(rgb.t, 0, 0, 0x001F);
    rgb->Unlock();
    EXPECT_EQ(qvd::surface::SampleView(rgb.t).pixels[0], 0xFF0000FFu);  // rebuilt after the write lock
    TextureHolder argb{QVD_CreateTexture(3, 2, QVD_FORMAT_A8R8G8B8, QVD_TEXTURE_RENDERTARGET)};
    const auto t = qvd::surface::RenderTargetView(argb.t);
    ASSERT_NE(t.pixels, nullptr);
    // The pitch of a view counts pixels and not bytes: 3 x 4 = 12 bytes are padded to 16, which is
    // 4 pixels.
    EXPECT_EQ(t.pitch, 4);  // 3 pixels padded to 16 bytes
    // For A8R8G8B8 both views point at the same memory, so what is drawn into the target can be
    // sampled without a copy.
    EXPECT_EQ(qvd::surface::SampleView(argb.t).pixels, t.pixels);
}

TEST(ObjectPools, SurfacesAndTexturesComeFromTheirPools)
{
    const uint32_t s0 = qvd::surface::SurfacesInPool(), t0 = qvd::surface::TexturesInPool();
    // Raw pointers are used instead of holders because the counts must be read after the objects
    // are freed, still inside the test.
    std::vector<QVD_Surface*> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(QVD_CreateSurface(1, 1, QVD_FORMAT_A8R8G8B8, 0));
    QVD_Texture* t = QVD_CreateTexture(1, 1, QVD_FORMAT_A8R8G8B8, 0);
    EXPECT_EQ(qvd::surface::SurfacesInPool(), s0 + 40);
    EXPECT_EQ(qvd::surface::TexturesInPool(), t0 + 1);
    for (auto* s : many)
        QVD_FreeSurface(s);
    QVD_FreeTexture(t);
    // Freeing null is allowed and must not lower the counts; a holder left at its default null
    // pointer depends on it.
    QVD_FreeSurface(nullptr);
    QVD_FreeTexture(nullptr);
    EXPECT_EQ(qvd::surface::SurfacesInPool(), s0);
    EXPECT_EQ(qvd::surface::TexturesInPool(), t0);
}
