// The viewer of n-body data sets: a drawing (kind 4, FileTypeCode "AA")
// whose top-level Components of sub-type 255 are the time steps of a
// simulation, each holding a "Time:" line and one "|n|x|y|z|mass" line a
// body. The viewer turns the current step into scratch items: a pad a body,
// sized and coloured by its mass and seen in perspective, an axis line and
// a wire globe or a shaded cube. The frame index and the turn of the scene
// live in sub-cell 10 of the DefaultPix record, in memory only.
#pragma once

#include <cstdint>

#include "core/cell.h"
#include "core/editwindow.h"

constexpr uint16_t kFileTypeNBody = 0x4141;   // "AA"
constexpr uint8_t kNBodyFrameSubType = 0xFF;  // a time step: tag 15, sub-type 255
constexpr uint8_t kNBodyStateCode = 10;       // DefaultPix sub-cell: value frame, word A turn

// The viewer's layers, named by the import.
constexpr uint16_t kNBodyLayerStars = 2;
constexpr uint16_t kNBodyLayerLines = 3;
constexpr uint16_t kNBodyLayerCube = 4;
constexpr uint16_t kNBodyLayerFront = 5;
constexpr uint16_t kNBodyLayerBack = 6;

// The steps of StepNBodyTime.
constexpr int kNBodyNextFrame = 1;
constexpr int kNBodyPreviousFrame = -1;
constexpr int kNBodyTurnForward = 2;
constexpr int kNBodyTurnBack = -2;

// True for a data set the viewer plays: a drawing with the code "AA".
bool IsNBodyDataSet(const Cell* head);

// Steps the frame (1 next, -1 previous) or turns the scene by 1/360 turn
// (2 forward, -2 back) in the active document. 1 when something changed and
// the scene is to be drawn again; 0 at either end (a forward step at the end
// or at frame 65535 then stands on the last frame it can show), and without
// a document.
int StepNBodyTime(EditingWindow* window, int step);

// Rebuilds the scene of the current frame: the viewer's items (layers 2 to
// 6) are removed without undo, the undo and redo stacks emptied, the bodies,
// the axis and the globe (or, with the setting "Radador Cube" Yes, the cube)
// added. With a window: the frame's caption gives the time and the view is
// repainted. The DataFile given, else the window's active one. 0.
int DrawNBodyFrame(EditingWindow* window, Cell* head);

// The perspective of the scene: the point turned by spin c about z, by turn
// b about y and tilt a about x (all in turns); x and y become the drawing
// coordinates and z the depth (positive behind the centre).
void ProjectNBodyPoint(double& x, double& y, double& z, double a, double b, double c);

// A projected corner of the cube.
struct NBodyCorner {
    double x, y, depth;
};

// One filled face of the cube on layer 4: its bounds, its colour and the
// four corners as its outline. The new Fill, null when the pool gave out.
Cell* AddNBodyFace(Cell* head, const NBodyCorner* corners, int i1, int i2, int i3, int i4, uint32_t colour);

// The colour of a body of the mass: red for light ones through yellow and
// white to blue for heavy ones (0xRRGGBB).
uint32_t NBodyMassColour(double m);

// Reads `count` numbers of a body line, each after the one character that
// ended the last; false when one is missing or not finite.
bool ReadNBodyNumbers(const char*& cursor, double* values, int count);
