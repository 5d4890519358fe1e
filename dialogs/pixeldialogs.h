// The two pixel-array templates of the item property dialog: "PixCRRS"
// (crop, rotate and resample: the crop constraint of DefaultFill and the
// window's crop memory) and "PixQDOR" (pixel rectangularization: the target
// rectangle and resolution in the window, remembered for the whole run).
// They share ItemDialog, its change tracking and its dialog procedure.
#pragma once

#include "dialogs/itemdialog.h"

// The last confirmed rectangularization target of any window; all zero at start.
struct QuadTarget {
    double width, height, resolution;   // inches
    int32_t units, flags, margin;
};
extern QuadTarget QuadTargetMemory;

int InitCropDialog(ItemDialog* d);
int InitQuadDialog(ItemDialog* d);
// A check box of the two templates changed: the controls it governs are
// enabled or disabled in `d->fields`.
void UpdatePixelDialogControls(ItemDialog* d);
// The unit combo `combo` (the constraint's `crop.sizeUnit` or `quad.unit`)
// now selects `newUnit`: the fields it governs are converted from the unit
// shown before.
void ChangePixelDialogUnit(ItemDialog* d, ListFill* combo, int newUnit);
// As ConfirmItemDialog: 1 with `*result` = 1, or 0 with the refusal set and
// nothing stored.
int ConfirmCropDialog(ItemDialog* d, uint32_t* result);
int ConfirmQuadDialog(ItemDialog* d, uint32_t* result);
