// The Query Items tool window's portable side: which item types it shows
// (one letter per type, upper case when shown, kept in the setting "Query
// Item Flags"), and the texts of each shown group for the items under the
// cross-hair. The window procedure (dialogs/win32/queryitems.cpp) only
// lays the groups out and moves these texts into its controls.
#pragma once

#include <cstdint>
#include <string>

#include "core/editwindow.h"

// The groups in their order; group k's controls are numbered from 1000 +
// 100 (k + 1).
enum QueryGroup {
    kQueryLines,
    kQueryArcs,
    kQueryPads,
    kQueryTexts,
    kQueryPixelArrays,
    kQueryFills,
    kQueryComponents,
    kQueryGroupCount,
};
constexpr int kQueryRowLimit = 9;   // rows of the largest group
// The rows of each group.
extern const int kQueryRowCount[kQueryGroupCount];

struct QueryItemsState {
    char letters[kQueryGroupCount] = {};   // "LaPTxfc": upper case shown, lower case hidden
    bool snap[kQueryGroupCount] = {};      // the snap check boxes of pads, texts and components
    bool saveFlags = false;                // not in GIS map and pixel windows
    std::string values[kQueryGroupCount][kQueryRowLimit];
};

// The flags a new window starts with: pixel arrays alone (16) in GIS map
// and pixel windows, else the setting, or lines, pads and texts (13) when
// it is empty.
uint32_t InitialQueryFlags(const EditingWindow* window);
// The window's state for the window's editor kind, its letters set from the
// flags.
QueryItemsState OpenQueryItems(const EditingWindow* window);
// The flag word of the letters (bit k for an upper-case letter k).
uint32_t QueryFlagsOf(const QueryItemsState& state);
bool QueryGroupShown(const QueryItemsState& state, int group);
// Type button k pressed: the group shown or hidden, and the flags saved
// unless the window is a GIS map or pixel one.
void ToggleQueryGroup(QueryItemsState& state, int group);
// The tooltip of the type button: "Lines are enabled" and the like.
std::string QueryTooltip(const QueryItemsState& state, int group);

// The update: for each shown group, the item of its type under the cursor
// and its texts (all empty when none); a checked snap moves the cross-hair
// onto the pad, text or component found. Nothing without a document.
void UpdateQueryItems(EditingWindow* window, QueryItemsState& state);

// The name of an anchor code: "Bottom Left" for 0, "Center" for 5, "Base
// Offset" for 15.
std::string AnchorName(int code);
