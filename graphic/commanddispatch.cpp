// Stand-in of the graphic command dispatcher: records every call and does
// nothing else, until the dispatcher of the graphic commands takes its place.
#include "graphic/commanddispatch.h"

std::vector<DispatchedCall>& RecordedDispatches() {
    static std::vector<DispatchedCall> calls;
    return calls;
}

int DispatchGraphicCommand(EditingWindow* window, uint32_t commandCode, int32_t source) {
    RecordedDispatches().push_back({DispatchedCall::kCommand, commandCode, source});
    return 1;
}

int ZoomInAtCursor(EditingWindow* window, int step) {
    RecordedDispatches().push_back({DispatchedCall::kZoomIn, 0, step});
    return 1;
}

int ZoomOutAtCursor(EditingWindow* window, int step) {
    RecordedDispatches().push_back({DispatchedCall::kZoomOut, 0, step});
    return 1;
}
