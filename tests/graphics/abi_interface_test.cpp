// The shared library used as the game uses it: through its exports only,
// with the program's own copy of util. Exceptions thrown inside the library
// are caught here by type, and the lifecycle runs under SDL's dummy driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "Exception.h"
#include "String.h"
#include "vantrel_qvd.h"

namespace {

class AbiTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 0); }
    void TearDown() override { QVD_Quit(); }
};

TEST_F(AbiTest, LibraryExceptionIsCaughtByTypeInTheProgram)
{
    try {
        QVD_SetVideoMode(QVD_VideoMode(640, 480, QVD_FORMAT_X8R8G8B8, 0), 0x10);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.kind, kExceptionGeneral);
        EXPECT_STREQ(e.message, "QVD: QVD_SetVideoMode before QVD_Init");
    }
    QVD_Init();
    try {
        QVD_SetVideoMode(QVD_VideoMode(0, 480, QVD_FORMAT_X8R8G8B8, 0), 0x10);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.message, "Video mode not found");
    }
}

TEST_F(AbiTest, LifecycleThroughTheExportsRunsTwice)
{
    for (int round = 0; round < 2; ++round) {
        QVD_Init();
        const QVD_Screen* s =
            QVD_SetVideoMode(QVD_VideoMode(640, 480, QVD_FORMAT_X8R8G8B8, 0), 0x10);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->width, 640);
        EXPECT_EQ(s->height, 480);
        EXPECT_EQ(s, QVD_GetScreen());
        EXPECT_NE(QVD_GetWindowHandle(), nullptr);
        QVD_UpdateInput();
        while (QVD_GetEvent() != nullptr) {
        }
        QVD_Quit();
        EXPECT_EQ(QVD_GetWindowHandle(), nullptr);
    }
}

TEST_F(AbiTest, ValueTypesBehaveTheSameAcrossTheBoundary)
{
    QVD_RGBA c(1, 2, 3);
    uint32_t packed;
    std::memcpy(&packed, &c, sizeof packed);
    EXPECT_EQ(packed, 0xFF010203u);
    QVD_Palette p;
    p.AddColor(5);
    p.AddColor(6);
    EXPECT_EQ(p.count, 2u);
    QVD_Screen s;
    s.Set(QVD_VideoMode(640, 480, QVD_FORMAT_X8R8G8B8, 0), 0);
    EXPECT_EQ(s.format, QVD_FORMAT_X8R8G8B8);
    EXPECT_EQ(s.refreshRate, 0);
}

}  // namespace
