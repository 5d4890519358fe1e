// What the image menu asks of the astro dialogs, which sit above commands/:
// the stacking wizard (astro/win32/stackdialog.cpp), the lunar sequencer
// (astro/win32/moondialog.cpp) and the camera window
// (astro/win32/camerawindow.cpp); natively astro/posix/ records the
// calls, so that commands/ includes nothing of astro/.
#pragma once

struct Cell;
struct EditingWindow;

// Runs the stacking wizard over the window, modally; a finished stack or
// accepted frame becomes a document of the window. 1 when a document came
// back, 0 when the wizard was escaped or could not open.
int OpenAstroStackWizard(EditingWindow* window);

// Runs the lunar sequencer's dialog over the window, modally; it closes when
// its run has ended or was escaped. 0 when it could not open.
int OpenMoonSequenceDialog(EditingWindow* window);

// Opens the window's camera window (modeless, over its frame), or closes it
// when it is open already. 0 when it could not open.
int OpenCameraWindow(EditingWindow* window);

// Runs the "Center Point" dialog over the window, modally, for the
// PixelArray the command resolved: it shows the Moon centre of the array's
// current image and, when confirmed, moves the window's zero point onto the
// pixel typed. 0 when it could not open.
int OpenMoonCenterDialog(EditingWindow* window, Cell* pixelArray);
