// What the text painter needs of the platform to draw a document's TrueType
// font: one text rendered black on white, anti-aliased in grey (no colour
// fringes), into a top-down 32-bit bitmap, turned and mirrored about its
// insertion point. Windows answers with GDI (render/win32/truetype.cpp); the
// native build has a stand-in that draws each character as a solid block of
// its advance (render/posix/truetype.cpp), so that placement, culling,
// halos and blending are tested without a font engine.
#pragma once

#include <cstdint>

// Longest text drawn, in characters; the rest is ignored.
constexpr int kTrueTypeTextLimit = 1024;

struct TrueTypeText {
    // The font.
    const char* face;          // face name, without the "/B" "/I" suffixes
    int bold;                  // not 0: weight 700
    int italic;
    int32_t cellHeight;        // pixels of the font's cell height at 72 dots per inch
    // The bitmap, which the platform fills whole: width x height pixels,
    // white (0xFFFFFF) where there is no ink. Null: the text is measured
    // (widest) and nothing drawn; the placement is then not read.
    uint32_t* pixels;
    int32_t width, height;
    // Placement, in bitmap pixels with y down. The text is laid out from the
    // insertion point along +x, then turned counter-clockwise on screen by
    // the rotation and, when mirrored, flipped in x about the insertion point.
    double originX, originY;   // the insertion point
    double rotation;           // turns
    int mirror;
    double startX, startY;     // the first character's baseline point, from the insertion point
    double lineStep;           // a line break moves down by this, back to startX
    int mono;                  // every advance is the mean width of the letters A-Z and a-z,
                               // each glyph centred in it
    const char* text;          // 0xFF breaks lines; ends at a zero byte or kTrueTypeTextLimit
    // Out: the widest pen position reached on any line, minus startX.
    double widest;
};

// Renders the text into the bitmap, or only measures it when there is none.
// 1; 0 when the platform has no such font or cannot make the bitmap (the
// bitmap is then all white).
int RenderTrueTypeText(TrueTypeText* job);
