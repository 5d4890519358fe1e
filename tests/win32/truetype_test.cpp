// TrueType text through GDI under Wine: ink only in grey (no colour fringes
// that would read as halo marks), advances measured, the quarter turn and
// the mirror about the insertion point, an unknown face still drawn (the
// system substitutes one), and the halo marked around real glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "render/drawtexts.h"
#include "render/truetype.h"

namespace {

// The bounds start inside out, so the first ink pixel sets all four. Without ink, count stays 0
// and right lies left of left.
struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int count = 0;
    bool grey = true;
};

// The job is a copy: the caller's own stays as it was and does not receive `widest`. The buffer
// starts as zeros, which would count as ink, so the limits hold only if the drawing also fills the
// background.
Ink Render(TrueTypeText job, std::vector<uint32_t>& pixels) {
    pixels.assign(size_t(job.width) * size_t(job.height), 0);
    job.pixels = pixels.data();
    EXPECT_EQ(RenderTrueTypeText(&job), 1);
    Ink ink;
    for (int y = 0; y < job.height; y++)
        for (int x = 0; x < job.width; x++) {
            uint32_t p = pixels[size_t(y) * size_t(job.width) + size_t(x)] & 0xFFFFFF;
            uint32_t b = p & 0xFF, g = (p >> 8) & 0xFF, r = p >> 16;
            if (b != g || g != r) ink.grey = false;
            // Only the darker half counts as ink, so pale smoothed edges do not widen the bounds.
            // The grey test stands before this line and covers those edges too.
            if (b > 128) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            ink.count++;
        }
    return ink;
}

TrueTypeText Job(const char* face, const char* text) {
    TrueTypeText job = {};
    job.face = face;
    job.cellHeight = 30;
    job.width = 200;
    job.height = 200;
    // The insertion point is the middle of the picture, which leaves 100 pixels for text that runs
    // up or to the left.
    job.originX = 100;
    job.originY = 100;
    job.text = text;
    return job;
}

TEST(TrueTypeGdi, PlacedTurnedAndMirroredAboutTheInsertionPoint) {
    std::vector<uint32_t> pixels;
    Ink plain = Render(Job("Tahoma", "HHH"), pixels);
    ASSERT_GT(plain.count, 50);
    EXPECT_TRUE(plain.grey);
    EXPECT_GE(plain.left, 98);
    EXPECT_LE(plain.bottom, 101);   // on the baseline through the insertion point
    EXPECT_LT(plain.top, 90);

    // Drawn again from a job kept here, since Render measures into its copy. The buffer still has
    // the 200 x 200 size Render gave it.
    TrueTypeText job = Job("Tahoma", "HHH");
    job.pixels = pixels.data();
    RenderTrueTypeText(&job);
    EXPECT_GT(job.widest, plain.right - plain.left - 2);
    EXPECT_LT(job.widest, 120);

    TrueTypeText turned = Job("Tahoma", "HHH");
    // Rotation counts in whole turns, so 0.25 is a quarter. The width of the plain text must come
    // back as height, within 3 pixels.
    turned.rotation = 0.25;
    Ink up = Render(turned, pixels);
    EXPECT_LE(up.bottom, 101);      // runs upwards
    EXPECT_LE(up.right, 101);       // standing left of the insertion point
    EXPECT_NEAR(up.bottom - up.top, plain.right - plain.left, 3);

    TrueTypeText mirrored = Job("Tahoma", "HHH");
    mirrored.mirror = 1;
    Ink left = Render(mirrored, pixels);
    EXPECT_LE(left.right, 102);
    EXPECT_NEAR(left.right - left.left, plain.right - plain.left, 3);
}

TEST(TrueTypeGdi, LinesMonoSpacingAndUnknownFaces) {
    std::vector<uint32_t> pixels;
    // The byte 0xFF breaks the line. With the first baseline at 100 and a step of 40, the second
    // lies at 140, so ink below 130 proves the second line.
    TrueTypeText two = Job("Tahoma", "H\xFFH");
    two.lineStep = 40;
    Ink lines = Render(two, pixels);
    EXPECT_GT(lines.bottom, 130);

    TrueTypeText narrow = Job("Tahoma", "iiii"), wide = Job("Tahoma", "mmmm");
    // With mono set, four narrow letters must measure exactly as wide as four broad ones. Both
    // jobs may share one buffer because only `widest` is read.
    narrow.mono = wide.mono = 1;
    narrow.pixels = wide.pixels = pixels.data();
    RenderTrueTypeText(&narrow);
    RenderTrueTypeText(&wide);
    EXPECT_DOUBLE_EQ(narrow.widest, wide.widest);

    Ink substitute = Render(Job("No Such Face At All", "Hi"), pixels);
    EXPECT_GT(substitute.count, 10);
}

TEST(TrueTypeGdi, HaloAroundRealGlyphs) {
    std::vector<uint32_t> pixels(200 * 200);
    TrueTypeText job = Job("Tahoma", "Halo");
    job.pixels = pixels.data();
    ASSERT_EQ(RenderTrueTypeText(&job), 1);
    int inked = 0;
    for (uint32_t p : pixels) inked += (p & 0xFF) != 0xFF;
    MarkTextHalo(pixels.data(), 200, 200, 2);
    int marked = 0;
    // Black ink has a green byte of 0 as well and is counted here. The count can pass `inked`,
    // which includes the pale edges, only if marks reach beyond the glyphs.
    for (uint32_t p : pixels) marked += ((p >> 8) & 0xFF) == 0;
    EXPECT_GT(marked, inked);
}

}  // namespace
