// Making and freeing EditingWindow records, and the list of all editing
// windows. A record is plain memory, zeroed, with a few defaults; its node in
// the list and its document ring are Cells.
#include "core/editwindow.h"

#include <cstdlib>
#include <cstring>

#include "core/datafile.h"
#include "core/options.h"

// Constant-initialised, so it is an empty ring before any code runs.
Cell EditingWindowList = {&EditingWindowList, 0, 0, 0, 0, {&EditingWindowList}, {&EditingWindowList}};

namespace {

void SetUnit(UnitEntry* unit, double factor, const char* name) {
    unit->factor = factor;
    std::strncpy(unit->name, name, sizeof unit->name - 1);
}

}  // namespace

EditingWindow* NewEditingWindowRecord(int editorKind, int showFlag) {
    auto* window = static_cast<EditingWindow*>(std::calloc(1, sizeof(EditingWindow)));
    if (!window) return nullptr;
    Cell* node = AllocTaggedCell(15);
    if (!node) {
        std::free(window);
        return nullptr;
    }
    int kind = editorKind & 0x0F;
    window->Header.subType = uint8_t(kind ? kind : kEditorText);
    MakeRingOfOne(&window->Header);
    window->Header.link = node;
    node->link = &window->Header;
    MakeRingOfOne(node);

    window->ShowFlag = showFlag & 0x0F;
    window->CreationTick = TimerTicks;
    window->OptionFlags = OptionFlags;
    window->PositionMode = kPositionModeNew;
    window->Monitor = (CurrentMonitor >= 0 && CurrentMonitor < MonitorTable.count) ? CurrentMonitor : 0;
    MakeRingOfOne(&window->GrabList);
    window->UnitDecimals = kDefaultUnitDecimals;
    SetUnit(&window->UnitsTable[0], 1.0, "\"");   // the inch, written as its mark
    SetUnit(&window->UnitsTable[1], 25.4, "mm");
    return window;
}

int FreeEditingWindowRecord(EditingWindow* window) {
    if (!window) return 0;
    Cell* node = window->Header.link;
    if (node) {
        ListUnlink(node);
        FreeCell(node);
    }
    FreeChain(window->ReferencePoints);
    FreeChain(&window->GrabList);   // the layers noted for what it carried
    ListUnlink(&window->Header);
    std::free(window);
    return 1;
}
