// The Block menu's own settings dialogs without their windows: the ten
// fields of Build Component, the Reference ID increment of Block Copy, the
// layer set of the block and the block's rotate/scale/mirror transform.
// Each opens into DialogValues and its confirm reads them back; the dialog
// procedure only copies them into the controls and back.
#pragma once

#include <string>

#include "core/editwindow.h"
#include "dialogs/dialogvalues.h"
#include "dialogs/itemdialog.h"

// "BlockComponent": fields 2510-2519 hold P0-P9, labels 2530-2539.
constexpr int kComponentFieldBase = 2510;
constexpr int kComponentLabelBase = 2530;
constexpr int kComponentFieldCount = 10;
constexpr int kComponentConfirm = 2959;
// The characters of one field that go into the answer.
constexpr size_t kComponentFieldLimit = 254;

// "BlockCopy"
constexpr int kCopyIncrementField = 4850;
constexpr int kCopyIncrementSpin = 4851;
constexpr int kCopyConfirm = 4959;

// "BlockLayers"
constexpr int kBlockLayerList = 4820;
constexpr int kBlockLayersConfirm = 4981;
constexpr int kBlockLayersAllNone = 4982;

// "BlockRotate"
constexpr int kRotateField = 4860;
constexpr int kRotateUnitCombo = 4864;
constexpr int kScaleField = 4870;
constexpr int kRatioField = 4874;   // read-only
constexpr int kMirrorXBox = 4881;
constexpr int kMirrorYBox = 4882;
constexpr int kScaleXOnlyBox = 4883;
constexpr int kScaleYOnlyBox = 4884;
constexpr int kRotateConfirm = 4969;

// The labels: a schematic names the first field "Symbol:" and the last
// "PCB Pattern:"; fields 2 to 8 are named by the program's parameter names.
void OpenBlockComponentDialog(EditingWindow* window, DialogValues* values);
// What Confirm leaves for Build Component: "|" and each field's text, ten
// times, each field cut to kComponentFieldLimit characters.
std::string BlockComponentAnswer(const DialogValues& values);
// The answer into the window's ParameterBuffer, cut to what it holds.
// Answers 1, or 0 when it had to be cut.
int StoreBlockComponentAnswer(EditingWindow* window, const std::string& answer);

// The increment typed; an empty or unreadable field gives 0, as Escape does.
int BlockCopyIncrement(const DialogValues& values);

// Every layer in number order, the block's layers selected.
void OpenBlockLayersDialog(EditingWindow* window, DialogValues* values);
// "&All/None": all when none is selected, else none.
void ToggleAllBlockLayers(DialogValues* values);
// The selected layers replace the block's layer entries. 0 (nothing
// changes, the dialog stays open) when the window has no block.
int StoreBlockLayers(EditingWindow* window, const DialogValues& values);

// The window's transform: rotation with its unit, scale (0 shown as 1) and
// the four boxes. The state is an item dialog without a template, so that
// the unit combo converts its field as the item dialogs' combos do.
void OpenBlockRotateDialog(EditingWindow* window, ItemDialog* d);
// A box was checked: its partner (the other mirror, the other scale mode)
// is cleared.
void CheckTransformBox(ItemDialog* d, int id, int on);
// Confirm: stores rotation, scale and flags in the window and, when any of
// them changed, turns, scales and mirrors what Block Move or Block Copy
// carries by the change. Answers 1.
int ConfirmBlockRotate(ItemDialog* d);
