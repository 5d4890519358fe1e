// "&Flatten": the drawing under the document's first image becomes a new
// pixel document of the window (output/flatten.h renders it), named after
// the document with "F_" and ".bmp", made from the empty pixel template and
// saved later as a BMP.
#pragma once

// FlattenDrawing is declared with the image menu's other calls, which the
// 'A' commands reach from below the shell.
#include "commands/pixeledits.h"
