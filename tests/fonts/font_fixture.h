// Shared pieces of the font tests: a folder with the free fonts under the
// game's names, a render device with the queue on it, and helpers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Exception.h"
#include "String.h"
#include "render/render_system.h"
#include "render_device_fixture.h"
#include "surface/surface_internal.h"
#include "test_support.h"
#include "vantrel_qvd.h"

namespace font_test {

// "arial.ttf" (Liberation Sans) and "font.ttf" (DejaVu Sans) in a fresh
// temporary folder.
class FontFolder {
public:
    FontFolder()
    {
        std::filesystem::copy_file(ZARN_FONT_SANS, dir_.path() / "arial.ttf");
        std::filesystem::copy_file(ZARN_FONT_DEJAVU, dir_.path() / "font.ttf");
    }
    std::string Path(const char* name) const { return (dir_.path() / name).string(); }
    const std::filesystem::path& Dir() const { return dir_.path(); }

private:
    testing_support::TempDir dir_;
};

struct FontDeleter {
    void operator()(QVD_Font* f) const { QVD_FreeFont(f); }
};
using FontPtr = std::unique_ptr<QVD_Font, FontDeleter>;

inline FontPtr MakeFont(const std::string& file, uint32_t height, uint32_t embolden,
                        int mode = 8)
{
    return FontPtr(QVD_CreateFont(String(file.c_str()), height, embolden,
                                  static_cast<QVD_FONT_LOAD_MODE>(mode)));
}

// The failure code of "QVD: Create font" thrown by the statement, or -1.
template <typename F>
int CreateFontCode(F&& f)
{
    try {
        f();
    } catch (const Exception& e) {
        if (std::string(e.message) == "QVD: Create font" && e.hasValue1) {
            return static_cast<int>(e.value1);
        }
        ADD_FAILURE() << "other exception: " << e.message;
        return -2;
    }
    return -1;
}

// A 640 x 480 device with the render queue on it (no library thread),
// sampling surfaces and textures, in the game's text state.
class RenderTest : public testing_support::RenderDeviceTest {
protected:
    void SetUp() override
    {
        StartRendering(qvd::surface::SurfaceTextureAccess());
        // The game's text state: blending, no alpha cut, depth greater.
        QVD_SetRenderState(QVD_RenderState{1, 0, QVD_CMP_GREATER, QVD_FILTER_POINT});
        QVD_SetZ(1000);
        qvd::render::FlushFrame();
    }
};

}  // namespace font_test
