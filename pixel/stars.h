// Star detection and star-field matching. Detection finds the stars of a
// float image and marks each with a circle (an Arc item, a StarMarker) on a
// layer reserved for them; matching finds the shift that superimposes most
// markers of two layers and leaves the matched pairs as the window's
// ReferencePointPair list (registration.h) for a fit.
//
// Both change the document's item ring. A worker thread that runs them on a
// document a window shows must hold the lock the repaint takes while it
// does (or work on a copy and hand it over): the caller's business.
#pragma once

#include <cstdint>

#include "core/cell.h"

struct EditingWindow;

constexpr int kMaxStarMarkers = 127;   // markers that survive a detection

// Deletes every StarMarker (a plain Arc item) on the layer, then marks the
// stars of the current image of the PixelArray item ((1,-32) or (4,-32)):
// peaks at the white level whose 36 nearest neighbours are not brighter and
// whose four direct neighbours reach a quarter of the way up from the low
// level, at least 32 pixels inside the edges. Keeps the 127 brightest,
// moves each to the brightness-weighted centre of its disc, removes
// overlapping markers, and answers how many are left. A null DataFile means
// the window's active one. 0, with nothing changed, without a window and
// DataFile, without a PixelArray with a current image, or for other types
// (then after the old markers went).
int DetectStars(EditingWindow* window, Cell* dataFile, Cell* item, uint16_t layer);

// Builds at *anchor (freeing the chain there first) the pairs of markers on
// layer B and the first marker on layer A within B's radius of B + shift;
// when at least a third of the smaller layer's markers found a partner,
// moves the shift by the mean residual. Answers the number of pairs, 0 when
// one layer has more than three times the markers of the other.
int ScoreStarOffset(EditingWindow* window, Cell* dataFile, uint16_t layerA, uint16_t layerB, double* shiftX,
                    double* shiftY, Cell** anchor);

// Tries every marker pair's shift near the guess (within the sum of their
// radii of it) and keeps the one that pairs most markers: its pairs become
// the window's ReferencePoints, and when at least a third of the smaller
// layer matched, the refined shift is written back. Answers the best count,
// 0 when refused (no window, too different marker counts).
int MatchStarFields(EditingWindow* window, Cell* dataFile, uint16_t layerA, uint16_t layerB, double* shiftX,
                    double* shiftY);
