// The player side's picture tests: one frame drawn by the real draw lists on
// the headless library, captured, and compared pixel for pixel with a
// reviewed picture.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "library_fixture.h"
#include "png_snapshot.h"
#include "vantrel_qvd.h"
#include "draw/draw_lists.h"
#include "render/render_passes.h"

namespace player_test {

constexpr uint32_t kBackground = 0xFF102030u;

// The picture as 0xFFRRGGBB pixels; empty when it cannot be read.
inline std::vector<uint32_t> ReadRgbPng(const std::filesystem::path& file, int& width, int& height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        return {};
    }
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> pixels(size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        return {};
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    for (uint32_t& p : pixels) {
        p |= 0xFF000000u;
    }
    return pixels;
}

// The draw lists over the background in the passes' order (the cores, the
// sprites, the blended), presented and captured as 640 x 480 0xFFRRGGBB
// pixels. The depths are the caller's.
inline std::vector<uint32_t> DrawListsFrame()
{
    QVD_ClearBuffers(QVD_CLEAR_COLOR | QVD_CLEAR_DEPTH, kBackground, 0.0f);
    for (DrawList& list : CoreDrawLists) {
        DrawCores(list);
    }
    for (DrawList& list : SpriteDrawLists) {
        DrawSprites(list);
    }
    DrawBlended();
    std::vector<uint32_t> f = testing_support::PresentScreen();
    for (uint32_t& p : f) {
        p |= 0xFF000000u;
    }
    return f;
}

// Saves the frame as `savedAs` in the working directory, for review, and
// expects the reviewed 640 x 480 picture `golden` to have the same pixels.
inline void ExpectReviewedPicture(const std::vector<uint32_t>& frame, const std::filesystem::path& golden,
                                  const std::string& savedAs)
{
    testing_support::SaveRgbPng(savedAs, frame, 640, 480);
    int w = 0, h = 0;
    const std::vector<uint32_t> want = ReadRgbPng(golden, w, h);
    ASSERT_EQ(w, 640) << "no reviewed picture at " << golden << "; this run's is " << savedAs;
    ASSERT_EQ(h, 480);
    int differing = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
        differing += frame[i] != want[i] ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << "this run's picture: " << savedAs;
}

} // namespace player_test
