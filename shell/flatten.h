// "&Flatten": the drawing under the document's first image becomes a new
// pixel document of the window (output/flatten.h renders it), named after
// the document with "F_" and ".bmp", made from the empty pixel template and
// saved later as a BMP.
#pragma once

struct EditingWindow;

// 1 when the new document was made and shown, else 0 (after "Beop").
int FlattenDrawing(EditingWindow* window);
