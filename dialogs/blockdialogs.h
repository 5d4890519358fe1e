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
#include "resources/components.rh"
#include "resources/isolation.rh"

// The dialogs' controls are named in resources/components.rh and
// resources/isolation.rh. "BlockComponent": fields COMPONENT_FIELD(0) to
// (9) hold P0-P9, with their labels; "BlockRotate"'s ratio field is
// read-only.
constexpr int kBlockComponentFieldCount = 10;
// The characters of one field that go into the answer.
constexpr size_t kComponentFieldLimit = 254;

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
