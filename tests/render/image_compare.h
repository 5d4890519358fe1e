// Golden images for rendering tests: a 32-bit 0x00RRGGBB raster is compared
// with tests/golden/render/<name>.png. On a mismatch the test writes
// <name>.new.png beside the golden image and names the first pixel that
// differs; with QV_UPDATE_GOLDEN=1 in the environment it writes the golden
// image instead, for a person to look at and commit.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// Writes the raster (rows top-down, `stride` pixels apart) as an 8-bit RGB
// PNG. false when the file cannot be written.
bool WriteRasterPng(const std::string& path, const uint32_t* pixels, int width, int height, int stride);

::testing::AssertionResult MatchesGolden(const std::string& name, const uint32_t* pixels, int width, int height,
                                         int stride);
