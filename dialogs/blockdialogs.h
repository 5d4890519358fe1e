// The Block menu's own settings dialogs without their windows: the ten
// fields of Build Component, the Reference ID increment of Block Copy, the
// layer set of the block and the block's rotate/scale/mirror transform.
// Each opens into a record with a member per control and its confirm reads
// the record back; the dialog procedure (isolation/win32/blockdialog.cpp)
// moves the records to and from the controls.
#pragma once

#include <string>

#include "core/editwindow.h"
#include "dialogs/fillers.h"
#include "resources/components.rh"
#include "resources/isolation.rh"

// The dialogs' controls are named in resources/components.rh and
// resources/isolation.rh.
constexpr int kBlockComponentFieldCount = 10;
// The characters of one field that go into the answer.
constexpr size_t kComponentFieldLimit = 254;

// "BlockComponent": COMPONENT_FIELD(n) and its label COMPONENT_LABEL(n).
struct BlockComponentFields {
    std::string fields[kBlockComponentFieldCount];   // P0-P9 as typed
    std::string labels[kBlockComponentFieldCount];   // empty keeps the template's label
};

// The labels: a schematic names the first field "Symbol:" and the last
// "PCB Pattern:"; fields 2 to 8 are named by the program's parameter names.
void OpenBlockComponentDialog(EditingWindow* window, BlockComponentFields* fields);
// What Confirm leaves for Build Component: "|" and each field's text, ten
// times, each field cut to kComponentFieldLimit characters.
std::string BlockComponentAnswer(const BlockComponentFields& fields);
// The answer into the window's ParameterBuffer, cut to what it holds.
// Answers 1, or 0 when it had to be cut.
int StoreBlockComponentAnswer(EditingWindow* window, const std::string& answer);

// "BlockCopy".
struct BlockCopyFields {
    std::string increment;   // as typed
};
// The increment typed; an empty or unreadable field gives 0, as Escape does.
int BlockCopyIncrement(const BlockCopyFields& fields);

// "BlockLayers".
struct BlockLayersFields {
    ListFill layers;   // every layer, the selected ones in `selected`
};
// Every layer in number order, the block's layers selected.
void OpenBlockLayersDialog(EditingWindow* window, BlockLayersFields* fields);
// "&All/None": all when none is selected, else none.
void ToggleAllBlockLayers(BlockLayersFields* fields);
// The selected layers replace the block's layer entries. 0 (nothing
// changes, the dialog stays open) when the window has no block.
int StoreBlockLayers(EditingWindow* window, const BlockLayersFields& fields);

// "BlockRotate".
struct BlockRotateFields {
    std::string rotation;   // as typed, in the unit chosen
    ListFill rotationUnit;  // kAngleUnitNames; the selection is the unit
    std::string scale;      // as typed
    std::string ratio;      // the read-only ratio field
    bool mirrorX = false;
    bool mirrorY = false;
    bool scaleXOnly = false;
    bool scaleYOnly = false;
};

// The window's transform: rotation with its unit, scale (0 shown as 1) and
// the four boxes.
void OpenBlockRotateDialog(EditingWindow* window, BlockRotateFields* fields);
// A box (BLOCK_MIRROR_X, BLOCK_MIRROR_Y, BLOCK_SCALE_X_ONLY or
// BLOCK_SCALE_Y_ONLY) set to `on`; when checked its partner (the other
// mirror, the other scale mode) is cleared.
void CheckTransformBox(BlockRotateFields* fields, int id, bool on);
// The unit combo's new choice: the rotation typed is converted into it.
void ChangeBlockRotateUnit(BlockRotateFields* fields, int unit);
// Confirm: stores rotation, scale and flags in the window and, when any of
// them changed, turns, scales and mirrors what Block Move or Block Copy
// carries by the change. Answers 1.
int ConfirmBlockRotate(EditingWindow* window, const BlockRotateFields& fields);
