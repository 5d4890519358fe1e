// Colour-filter-array patterns and de-mosaicing: the names and codes of the
// filter patterns of single-chip colour cameras, and the turning of a raw
// one-channel frame into a float colour image, for Bayer (red, green, blue)
// and complementary (cyan, yellow, magenta, green) filters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/pixelbuffer.h"

// Pattern codes: the kind in bits 0-3, the column phase in bits 8-11, the
// row phase in bits 16-19.
constexpr int kCfaKindNone = 0;
constexpr int kCfaKindBayer = 1;
constexpr int kCfaKindComplementary = 2;
constexpr int kCfaNameBytes = 12;   // the longest name with its NUL
inline int CfaKind(int code) { return code & 0xF; }
inline int CfaColumnPhase(int code) { return (code >> 8) & 0xF; }
inline int CfaRowPhase(int code) { return (code >> 16) & 0xF; }

// The code of the pattern whose name the text starts with (case ignored;
// what follows the name is ignored): "RG.GB" 1, "GR.BG" 0x101, "GB.RG"
// 0x10001, "BG.GR" 0x10101, "CY.GM.CY.MG" 2 and the other seven
// complementary phases. 0 for null or a text that names no pattern.
int CfaPatternCode(const char* text);

// The pattern of the cameras whose raw frames carry no pattern name, by
// the frame size (1392 x 1040, 2312 x 1720, 752 x 580, 659 x 494); 0 for
// any other size.
int CfaCodeOfFrameSize(int64_t width, int64_t height);

// Writes the name of a Bayer or complementary code into the buffer (an
// empty text for other kinds, or when the name does not fit). 0 for a null
// buffer, else 1.
int CfaPatternName(char* buffer, size_t size, int code);

// The Catmull-Rom value halfway between p1 and p2, raised to at least the
// smaller of them (never lowered): no interpolated sample undershoots its
// two nearest neighbours.
double CubicMidpointClamped(double p0, double p1, double p2, double p3);

// A new float colour (4,-32) image of a raw Bayer frame ((1,16), (1,-16),
// (1,32) or (1,-32); the samples of other one-channel types read as 0),
// whose pixel (x, y) lies behind the red filter when (x + column phase) and
// (y + row phase) are both even. The header is the frame's with the filter
// pattern name emptied; the display levels are set by ComputeDisplayLevels
// with the level mode, balanced, and given the mode's curve. The frame is
// left as it is. Null for a null frame, one with more than one channel, or
// no memory.
PixelBuffer* DemosaicRggb(const PixelBuffer* frame, int columnPhase, int rowPhase, int levelMode);

// The same for complementary filters ((1,16) and (1,-32) frames), with the
// row phase 0 to 3 in the four-row cell; colour is deepened by
// NormaliseChroma after the levels are balanced.
PixelBuffer* DemosaicCmyg(const PixelBuffer* frame, int columnPhase, int rowPhase, int levelMode);

// A new grey float colour image of a monochrome frame ((1,16) or (1,-32);
// other one-channel types give zero samples): B = G = R = the sample,
// count word 1, the frame's resolution and otherwise a fresh header, levels
// by ComputeDisplayLevels with the level mode and the mode's curve. Null
// for a null frame, one with more than one channel, or no memory.
PixelBuffer* MonoToColour(const PixelBuffer* frame, int levelMode);

// Fills, in place, the rows and columns that a sub-sampled readout skipped:
// factor 1 (every second row and column; (1,16) and (1,-32) frames) by the
// mean of the two known neighbours, factor 2 (three of every four; (1,16)
// only) by clamped cubics through the four nearest known lines. Known
// samples stand at multiples of 2 or 4. 0 for a null frame, more than one
// channel or another factor; 1 after a fill (other types stay unchanged).
int FillSkippedLines(PixelBuffer* frame, int factor);

// The curve parameter a de-mosaic gives its result for a level mode: 0 for
// 3 and up, about -1/3 for 0, about -5/3 for the others.
float CurveOfLevelMode(int levelMode);
